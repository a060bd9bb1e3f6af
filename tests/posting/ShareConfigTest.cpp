// The share configuration list and the Devo Zoraz sign-in screen: rows and states, binding
// without the network check, unbinding, and the "devo" row each sign-in outcome leaves.
#include <gtest/gtest.h>

#include "Classes/posting/BQDevoOAuthSignInViewController.h"
#include "Classes/posting/ShareViewController.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace posting_test;

namespace {

// Each test gets a temporary home, a fixture server that settings point at, a freshly built share
// table, and the share screen pushed over a plain root controller, so the back item has somewhere
// to pop to.
class ShareConfig : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        makeShareTable();
        // Clears the own-community uid so that a value stored by an earlier test does not carry
        // into this one.
        kit::UserDefaults::standard().setString("vexa_uid", "");
        nav = driver.showInNavigation(std::make_shared<kit::ViewController>());
        screen = std::make_shared<ShareViewController>();
        nav->pushViewController(screen, false);
        // One pump completes the push, so the table exists before any cell is read.
        driver.pump();
    }
    // Reloads and lays out before fetching, so the cell reflects bindings changed since the last
    // read. It yields null for a row the table does not give.
    kit::TableViewCellPtr cell(int row) {
        screen->tableView->reloadData();
        driver.layout();
        return screen->tableView->cellForRowAtIndexPath({0, row});
    }
    // Returns the text of the label tagged kStateLabelTag, or "?" when the cell or label is
    // missing, so a failure shows as a wrong string instead of a crash.
    std::string state(int row) {
        auto c = cell(row);
        auto* label = c ? dynamic_cast<kit::Label*>(c->viewWithTag(ShareViewController::kStateLabelTag)) : nullptr;
        return label ? label->text() : "?";
    }
    // False when there is no cell or the driver cannot tap it; callers assert on the result.
    bool tapRow(int row) {
        auto c = cell(row);
        return c && driver.tap(c.get());
    }

    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::NavigationController> nav;
    std::shared_ptr<ShareViewController> screen;
};

}  // namespace

// Renren is bound with false as the second argument yet still shows the bound text, so that
// argument does not decide the state. The Vexa row's state follows the uid in user defaults.
TEST_F(ShareConfig, RowsInTheirOrderWithStates) {
    bind("qq");
    bind("renren", false);
    kit::UserDefaults::standard().setString("vexa_uid", "9");
    struct Case {
        int row;
        const char* title;
        const char* state;
    } cases[] = {{ShareViewController::kDevo, "分享到新浪微博", "未绑定"},
                 {ShareViewController::kTencent, "分享到腾讯微博", "已绑定"},
                 {ShareViewController::kVexa, "分享到VEXA微博", "已绑定"},
                 {ShareViewController::kRenren, "分享到人人网", "已绑定"},
                 {ShareViewController::kQZone, "分享到QQ空间", "未绑定"}};
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto row = cell(c.row);
        ASSERT_TRUE(row);
        // The title is found by scanning the cell's content labels for an exact text match,
        // whichever subview holds it.
        bool titled = false;
        for (auto& v : row->contentView().subviews())
            if (auto* l = dynamic_cast<kit::Label*>(v.get()); l && l->text() == c.title) titled = true;
        EXPECT_TRUE(titled);
        EXPECT_EQ(state(c.row), c.state);
    }
}

TEST_F(ShareConfig, WithoutNetworkATapStillBindsAndABoundRowUnbinds) {
    // With the network reported as none, a tap on an unbound row still opens the login dialog.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "none");
    // No network alert: the Renren login dialog opens at once.
    ASSERT_TRUE(tapRow(ShareViewController::kRenren));
    driver.pump();
    // Checks the whole alert history, so even an alert that was already dismissed would fail the
    // test.
    for (const auto& a : kit::Application::shared().alertHistory())
        EXPECT_NE(a->title(), "您的网络好像出问题了!请检查网络!");
    auto dialog = screen->presentedViewController();
    ASSERT_TRUE(dialog);
    // Closing the dialog without signing in leaves Renren unbound and records no event for it.
    dialog->dismissViewController(false);
    driver.pump();

    bind("devo");
    EXPECT_EQ(state(ShareViewController::kDevo), "已绑定");
    ASSERT_TRUE(tapRow(ShareViewController::kDevo));
    // A tap on a bound row asks before unbinding; the tag marks it as the devo unbind question.
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->title(), "确定取消绑定?");
    EXPECT_EQ(driver.alert()->tag(), ShareViewController::kUnbindDevoTag);
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    // Confirming clears both the bound flag and the sharing flag of the stored row.
    EXPECT_FALSE(stored("devo").on);
    EXPECT_FALSE(stored("devo").sharing);
    EXPECT_EQ(state(ShareViewController::kDevo), "未绑定");
    EXPECT_EQ(events(), std::vector<int>{102099});  // none for Renren
}

TEST_F(ShareConfig, OwnCommunityRowLogsOutAfterTheQuestionAndTheBackItemPops) {
    kit::UserDefaults::standard().setString("vexa_uid", "9");
    ASSERT_TRUE(tapRow(ShareViewController::kVexa));
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->message(), "确定注销？");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    // value_or("?") tells a key set to empty apart from a key that is missing: logging out stores
    // an empty uid rather than removing the key.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("vexa_uid").value_or("?"), "");
    EXPECT_EQ(state(ShareViewController::kVexa), "未绑定");

    auto back = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back && back->customView());
    // The back item is a custom view, so the tap goes to that view; the pop finishes on a later
    // turn, hence pumpUntil.
    ASSERT_TRUE(driver.tap(back->customView().get()));
    EXPECT_TRUE(driver.pumpUntil([&] { return nav->topViewController() != screen; }));
}

TEST(DevoSignIn, EachOutcomeLeavesTheDevoRow) {
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;  // the token hand-over goes there
    razoz::test::ScreenDriver driver;
    razoz::test::pointSettingsAt(server);
    makeShareTable();
    auto root = std::make_shared<kit::ViewController>();
    driver.show(root);
    // The screen holds the engine and the engine reports to the screen as its delegate; both links
    // are made before presenting.
    auto engine = DevoZorazEngine::initWithAppKey("key", "secret");
    auto screen = std::make_shared<BQDevoOAuthSignInViewController>();
    screen->setZorAzEngine(engine);
    engine->setDelegate(screen);
    root->presentViewController(screen, false);
    driver.pump();
    EXPECT_EQ(screen->view()->frame().size, kit::Screen::mainScreen().applicationFrame().size);

    // Signed in here: bound, not sending; the screen closes.
    engine->authorizeDidSucceedWithAccessToken("AT", "42", 3600);
    // The row is written on a later turn, after the token hand-over, so the test pumps until it is
    // bound.
    ASSERT_TRUE(driver.pumpUntil([&] { return stored("devo").on; }));
    EXPECT_EQ(stored("devo").token, "AT");
    EXPECT_EQ(stored("devo").uid, "42");
    EXPECT_FALSE(stored("devo").sharing);
    EXPECT_TRUE(driver.pumpUntil([&] { return !root->presentedViewController(); }));

    // Signed out: an empty, unbound row, not a missing one.
    screen->onLogOutButtonPressed();
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->message(), "登出成功！");
    // Reading straight through the DAO makes the assert fail if sign-out deleted the row instead
    // of clearing it.
    auto row = ShareInfoDao(UserDatabase::open()).loadShareInfo("devo");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->token, "");
    EXPECT_EQ(row->uid, "");
    EXPECT_FALSE(row->on);
    EXPECT_FALSE(row->sharing);
    driver.pressAlertButton("确定");

    struct Case {
        bool exclusive;
        const char* alert;  // none when empty
    } cases[] = {{false, ""}, {true, "请先登出！"}};
    for (const auto& c : cases) {
        // Counting the history before each case checks that exactly one new alert appears when the
        // user is exclusive and none otherwise.
        const size_t before = kit::Application::shared().alertHistory().size();
        engine->setIsUserExclusive(c.exclusive);
        screen->engineAlreadyLoggedIn(engine.get());
        const auto& history = kit::Application::shared().alertHistory();
        EXPECT_EQ(history.size(), before + (*c.alert ? 1 : 0));
        if (*c.alert) {
            EXPECT_EQ(history.back()->message(), c.alert);
        }
    }
}
