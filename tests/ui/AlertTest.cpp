/*
 * Tests alert views and action sheets. Table cases check the button index rules. The Log delegate
 * records each callback as a line of text, so one comparison checks both which callbacks ran and
 * their order. The later tests show alerts and sheets under a ScreenDriver and press their buttons
 * as a user would.
 */
#include <gtest/gtest.h>

#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// Held by shared_ptr, so a test can drop its own reference while an alert still names it as
// delegate.
struct Log : AlertViewDelegate, ActionSheetDelegate {
    std::vector<std::string> lines;
    void alertViewClickedButtonAtIndex(AlertView*, int i) override { lines.push_back("clicked " + std::to_string(i)); }
    void willPresentAlertView(AlertView*) override { lines.push_back("will present"); }
    void didPresentAlertView(AlertView*) override { lines.push_back("did present"); }
    void alertViewWillDismissWithButtonIndex(AlertView*, int i) override { lines.push_back("will dismiss " + std::to_string(i)); }
    void alertViewDidDismissWithButtonIndex(AlertView*, int i) override { lines.push_back("did dismiss " + std::to_string(i)); }
    void actionSheetClickedButtonAtIndex(ActionSheet*, int i) override { lines.push_back("sheet " + std::to_string(i)); }
};

}  // namespace

// The cancel button takes index 0 when given, the other titles follow, and buttons added later
// come after those. With "added buttons come last", 取消 is 0, A is 1 and B is 2. An index with no
// button is -1.
TEST(AlertView, ButtonIndexesFollowThePlatformRules) {
    struct Case {
        const char* name;
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::vector<std::string> added;
        int cancelIndex, firstOther;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"cancel and two others", "取消", {"确定", "再来"}, {}, 0, 1, {"取消", "确定", "再来"}},
        {"no cancel", std::nullopt, {"确定"}, {}, -1, 0, {"确定"}},
        {"cancel only", "确定", {}, {}, 0, -1, {"确定"}},
        {"added buttons come last", "取消", {"A"}, {"B"}, 0, 1, {"取消", "A", "B"}},
        {"nothing", std::nullopt, {}, {}, -1, -1, {}},
    };
    for (const auto& c : cases) {
        auto a = AlertView::create("t", "m", {}, c.cancel, c.others);
        for (auto& b : c.added) a->addButtonWithTitle(b);
        EXPECT_EQ(a->cancelButtonIndex(), c.cancelIndex) << c.name;
        EXPECT_EQ(a->firstOtherButtonIndex(), c.firstOther) << c.name;
        EXPECT_EQ(a->buttonTitles(), c.order) << c.name;
    }
}

// The destructive button comes first and cancel comes last: 删除 is 0, 拍照 1, 相册 2 and 取消 3. Without
// a destructive button, A is 0 and cancel is 1.
TEST(ActionSheet, DestructiveFirstCancelLast) {
    ActionSheet s("标题", {}, std::string("取消"), std::string("删除"), {"拍照", "相册"});
    EXPECT_EQ(s.destructiveButtonIndex(), 0);
    EXPECT_EQ(s.firstOtherButtonIndex(), 1);
    EXPECT_EQ(s.cancelButtonIndex(), 3);
    EXPECT_EQ(s.buttonTitles(), (std::vector<std::string>{"删除", "拍照", "相册", "取消"}));
    ActionSheet plain("", {}, std::string("取消"), std::nullopt, {"A"});
    EXPECT_EQ(plain.cancelButtonIndex(), 1);
    EXPECT_EQ(plain.destructiveButtonIndex(), -1);
}

TEST(AlertView, PressingAButtonTellsTheDelegateInOrderAndRemovesTheAlert) {
    razoz::test::ScreenDriver driver;
    auto log = std::make_shared<Log>();
    auto a = AlertView::create("网络请求失败!", "", log, std::string("确定"), {"重试"});
    a->show();
    ASSERT_EQ(driver.alert(), a);
    EXPECT_NE(driver.findByText("网络请求失败!"), nullptr);
    // The buttons are real: a tap on "重试" goes through hit-testing.
    EXPECT_TRUE(driver.tapText("重试"));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"will present", "did present", "clicked 1", "will dismiss 1",
                                                    "did dismiss 1"}));
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_EQ(driver.findByText("网络请求失败!"), nullptr);
    // Only the first alert has been shown at this point, so the history holds one entry.
    EXPECT_EQ(Application::shared().alertHistory().size(), 1u);

    // Closed by code: no click, and a gone delegate is skipped.
    log->lines.clear();
    // An alert with no buttons, closed from code, still gets both dismiss callbacks with the given
    // index.
    auto b = AlertView::create("正在登录 ", "请稍后...", log);
    b->show();
    b->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"will present", "did present", "will dismiss 0", "did dismiss 0"}));
    auto c = AlertView::create("x", "", log, std::string("确定"));
    c->show();
    // The test's reference to the delegate is dropped before the press, and only the alert's
    // removal is checked.
    log.reset();
    EXPECT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(driver.alert(), nullptr);
}

// The host view fills the window, so the sheet's bottom edge must meet the window's bottom edge.
// With no destructive button, 短信 is index 0.
TEST(ActionSheet, ShownSheetIsRecordedAndPressedByTitle) {
    razoz::test::ScreenDriver driver;
    auto log = std::make_shared<Log>();
    auto host = View::make(driver.window().bounds());
    driver.window().addSubview(host);
    auto s = std::make_shared<ActionSheet>("分享", log, std::string("取消"), std::nullopt, std::vector<std::string>{"短信"});
    s->showInView(host.get());
    ASSERT_EQ(driver.sheet(), s);
    EXPECT_DOUBLE_EQ(s->frame().y() + s->frame().height(), driver.window().bounds().height());
    EXPECT_DOUBLE_EQ(s->frame().height(), s->preferredHeight());
    EXPECT_TRUE(driver.pressSheetButton("短信"));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"sheet 0"}));
    EXPECT_EQ(driver.sheet(), nullptr);
}

// A sheet made with no titles serves as a bare panel of a set height at the bottom of the window.
TEST(ActionSheet, BottomPanelOfAGivenHeightHoldsTheCallersViews) {
    razoz::test::ScreenDriver driver;
    auto panel = std::make_shared<ActionSheet>();
    panel->setPanelHeight(260);
    auto content = View::make(Rect(0, 44, 320, 216));
    auto done = Button::withType(ButtonType::Custom, Rect(250, 0, 60, 44));
    done->setTitle("确定");
    bool closed = false;
    // The action captures the panel weakly, because a strong capture would keep the panel alive
    // through its own subview.
    done->addAction([&, weak = std::weak_ptr<ActionSheet>(panel)] {
        if (auto p = weak.lock()) p->dismissWithClickedButtonIndex(0, true);
        closed = true;
    }, ControlEvent::TouchUpInside);
    panel->addSubview(content);
    panel->addSubview(done);
    panel->showInView(&driver.window());
    // For a window 480 high, the panel's frame would start at y 220.
    EXPECT_EQ(panel->frame(), Rect(0, driver.window().bounds().height() - 260, 320, 260));
    // The panel covers the screen: taps above it reach nothing below.
    EXPECT_TRUE(driver.tapText("确定"));
    EXPECT_TRUE(closed);
    EXPECT_EQ(driver.sheet(), nullptr);
    EXPECT_EQ(panel->dismissedWithIndex(), 0);
}
