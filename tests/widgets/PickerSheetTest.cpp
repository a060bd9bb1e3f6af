/*
 * Checks QueltActionSheet, an action sheet with a 44-point black toolbar over a content view where
 * callers put a picker. Tests cover the blank buttons that give it height, the toolbar items, how
 * done and cancel dismiss and reach the quelt delegate, and where the shown sheet sits on the
 * window. The last test checks that the Ex* classes each carry a dictionary of std::any values.
 */
#include <gtest/gtest.h>

#include "Classes/widgets/QueltActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;

namespace {

// Owner records which quelt callback ran; Clicks records the index each dismissal reports.
struct Owner : queltActionSheetDelegate {
    std::vector<std::string> calls;
    void queltActionSheetDismiss() override { calls.push_back("dismiss"); }
    void queltActionSheetCancel() override { calls.push_back("cancel"); }
};

struct Clicks : ActionSheetDelegate {
    std::vector<int> dismissed;
    void actionSheetDidDismissWithButtonIndex(ActionSheet*, int index) override { dismissed.push_back(index); }
};

}  // namespace

// Blank " " buttons make up the asked height. The step lies between 89.9, which gives none, and
// 90.9, which gives one; 140 gives 2 and 260 gives 4. Zero and negative heights give none.
TEST(PickerSheet, BlankButtonsMakeItTallEnough) {
    struct Case {
        double height;
        int blanks;
    };
    const Case cases[] = {{260, 4}, {89, 0}, {90.9, 1}, {89.9, 0}, {40, 0}, {0, 0}, {-300, 0}, {140, 2}};
    for (const auto& c : cases) {
        auto sheet = QueltActionSheet::create(c.height, "t");
        EXPECT_EQ(sheet->numberOfButtons(), c.blanks) << c.height;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) EXPECT_EQ(sheet->buttonTitleAtIndex(i), " ");
    }
}

// For an asked 260 the content view is 260 - 44 = 216 tall under the toolbar. The title item sits
// between two flexible spaces and has no action.
TEST(PickerSheet, ToolbarWithCancelTitleDoneOverTheContentView) {
    auto sheet = QueltActionSheet::create(260, "选择城市");
    const auto& tb = sheet->toolBar();
    EXPECT_EQ(tb->frame(), Rect(0, 0, 320, 44));
    EXPECT_EQ(tb->barStyle(), BarStyle::Black);
    const auto& items = tb->items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->title(), "取消");
    EXPECT_EQ(items[0]->style(), BarButtonItemStyle::Bordered);
    EXPECT_EQ(items[1]->systemItem(), BarButtonSystemItem::FlexibleSpace);
    EXPECT_EQ(items[2]->title(), "选择城市");
    EXPECT_FALSE(items[2]->hasAction());
    EXPECT_EQ(items[3]->systemItem(), BarButtonSystemItem::FlexibleSpace);
    EXPECT_EQ(items[4]->title(), "确定");
    EXPECT_EQ(items[4]->style(), BarButtonItemStyle::Done);
    EXPECT_EQ(sheet->view()->frame(), Rect(0, 44, 320, 216));
    EXPECT_EQ(sheet->subviews().back(), sheet->view()) << "the content view is on top";
}

// Both toolbar buttons dismiss with index 0, so only the quelt delegate's dismiss or cancel call
// tells which one was pressed.
TEST(PickerSheet, DoneAndCancelBothDismissWithIndexZeroOnlyTheDelegateTellsThemApart) {
    razoz::test::TempHome home;
    struct Case {
        const char* press;
        const char* call;
    };
    for (const Case& c : {Case{"确定", "dismiss"}, Case{"取消", "cancel"}}) {
        razoz::test::ScreenDriver driver;
        auto owner = std::make_shared<Owner>();
        auto clicks = std::make_shared<Clicks>();
        auto sheet = QueltActionSheet::create(260, "时间");
        sheet->setQueltDelegate(owner);
        sheet->setDelegate(clicks);
        sheet->showInView(&driver.window());
        ASSERT_EQ(driver.sheet(), sheet);
        // The caller's picker goes into the content view and shows with the sheet.
        auto picker = std::make_shared<Label>(Rect(0, 0, 320, 100));
        picker->setText("2013-05-01");
        sheet->view()->addSubview(picker);
        EXPECT_NE(driver.findByText("2013-05-01"), nullptr);

        ASSERT_TRUE(driver.tapText(c.press)) << c.press;
        driver.pump();
        EXPECT_EQ(owner->calls, std::vector<std::string>{c.call});
        EXPECT_EQ(clicks->dismissed, std::vector<int>{0});
        EXPECT_EQ(driver.sheet(), nullptr);
        EXPECT_FALSE(sheet->isVisible());
    }
}

// Whatever height is asked, the shown sheet ends at the window's bottom, the wheel's bottom meets
// it, and the 44-point toolbar sits right on the wheel. The sheet is therefore 44 + wheel tall,
// e.g. 260 for a 216 wheel, not the asked 284 or 342.
TEST(PickerSheet, TheShownSheetEndsWithItsWheelOnTheWindowsBottomEdge) {
    razoz::test::TempHome home;
    struct Case {
        const char* screen;  // the 4-inch and the 3.5-inch screen
        double height;
        double asked;  // the heights the screens ask for before and from system 7
        double wheel;
    };
    const Case cases[] = {{"4", 568, 284, 216},   {"4", 568, 342, 216},   {"3.5", 480, 284, 216},
                          {"3.5", 480, 342, 216}, {"4", 568, 284, 240},   {"3.5", 480, 342, 298}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.asked << " " << c.wheel);
        razoz::test::ScopedSetting screen(Settings::kScreen, c.screen);
        {
            razoz::test::ScreenDriver driver;
            auto sheet = QueltActionSheet::create(c.asked, "");
            auto wheel = std::make_shared<PickerView>(Rect(0, 0, 320, c.wheel));
            sheet->view()->addSubview(wheel);
            sheet->showInView(&driver.window());
            driver.layout();
            const Rect window = driver.window().bounds();
            ASSERT_EQ(window.height(), c.height);
            const Rect w = wheel->convertRectTo(wheel->bounds(), &driver.window());
            const Rect bar = sheet->toolBar()->convertRectTo(sheet->toolBar()->bounds(), &driver.window());
            EXPECT_EQ(w.maxY(), window.maxY()) << "the wheel's lowest row is on the screen";
            EXPECT_EQ(w.height(), c.wheel);
            EXPECT_EQ(bar.maxY(), w.y()) << "the toolbar sits on the wheel";
            EXPECT_EQ(sheet->frame().maxY(), window.maxY());
            EXPECT_EQ(sheet->frame().y(), bar.y());
            EXPECT_EQ(sheet->view()->convertRectTo(sheet->view()->bounds(), &driver.window()).maxY(), window.maxY());
            // The wheel's own taps still land on it, not on the toolbar.
            EXPECT_EQ(driver.window().hitTest(Point(160, w.y() + 1)), wheel.get());
            EXPECT_EQ(driver.window().hitTest(Point(160, window.maxY() - 1)), wheel.get());
        }
    }
}

// With nothing added, the sheet keeps the asked 284 and its content view gets 284 - 44 = 240.
TEST(PickerSheet, AnEmptySheetIsAsTallAsAsked) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    auto sheet = QueltActionSheet::create(284, "");
    sheet->showInView(&driver.window());
    EXPECT_EQ(sheet->frame().height(), 284);
    EXPECT_EQ(sheet->frame().maxY(), driver.window().bounds().maxY());
    EXPECT_EQ(sheet->view()->frame(), Rect(0, 44, 320, 240));
}

// Quiet overrides neither callback; done() still hides the sheet and records index 0.
TEST(PickerSheet, ADelegateThatAnswersNeitherIsToldNothingAndTheSheetStillGoes) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    struct Quiet : queltActionSheetDelegate {};
    auto quiet = std::make_shared<Quiet>();
    auto sheet = QueltActionSheet::create(200, "");
    sheet->setQueltDelegate(quiet);
    sheet->showInView(&driver.window());
    sheet->done();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->dismissedWithIndex(), 0);

    // Items kept after the sheet is gone do nothing.
    auto items = QueltActionSheet::create(200, "")->toolBar()->items();
    items[0]->perform();
    items[4]->perform();
}

// Each class holds a string-keyed map of std::any. any_cast must name the stored type
// (std::string, int 7, double 1.5), since a mismatch throws std::bad_any_cast.
TEST(InfoCarriers, EachKeepsItsDictionary) {
    ExButton b(Rect(0, 0, 10, 10));
    b.setInfo({{"frontPageBannerInfo", std::string("entry")}});
    EXPECT_EQ(std::any_cast<std::string>(b.info().at("frontPageBannerInfo")), "entry");
    ExAlertView alert("t", "m");
    alert.setUserInfo({{"id", 7}});
    EXPECT_EQ(std::any_cast<int>(alert.userInfo().at("id")), 7);
    ExActionSheet sheet("s");
    sheet.setInfo({{"k", 1.5}});
    EXPECT_EQ(std::any_cast<double>(sheet.info().at("k")), 1.5);
}
