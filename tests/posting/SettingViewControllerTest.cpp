/*
 * Drives the settings screen in a temporary home, with its network settings pointed at a fixture
 * server and the share-account table created first. The tests read each row's state label, tap
 * rows and alerts, and then check the stored accounts, user defaults, recorded statistics events,
 * server requests and opened URLs. They cover binding and unbinding accounts, the push switch,
 * logging out, clearing the cache on a manual clock, and the store-rating address. The last test
 * runs the same rule for four ways to the store page, first without and then with a store id.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Classes/posting/TencentZoraz.h"
#include "Classes/shell/PushTokenRegistration.h"
#include "Classes/shell/SettingViewController.h"
#include "Classes/shell/ShellServices.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using namespace posting_test;

namespace {

// Declared after the helpers, home, server and driver are built before SetUp and destroyed last,
// in reverse order; nav and screen go first. The share table is made before the screen exists.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        makeShareTable();
        screen = std::make_shared<SettingViewController>();
        nav = driver.showInNavigation(screen);
        driver.pump();
    }

    // The table is reloaded and laid out first, so the label shows the state stored now; the label
    // is found by tag, and "?" means no cell or no label.
    std::string state(int row) {
        screen->tableView->reloadData();
        driver.layout();
        auto cell = screen->tableView->cellForRowAtIndexPath({0, row});
        auto* label = cell ? dynamic_cast<kit::Label*>(cell->viewWithTag(SettingViewController::kStateLabelTag)) : nullptr;
        return label ? label->text() : "?";
    }
    // False when the row has no laid-out cell or the tap lands on nothing.
    bool tapRow(int row) {
        driver.layout();
        auto cell = screen->tableView->cellForRowAtIndexPath({0, row});
        return cell && driver.tap(cell.get());
    }

    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<SettingViewController> screen;
    std::shared_ptr<kit::NavigationController> nav;
};

}  // namespace

// An empty vexa_uid reads as unbound and a non-empty one as bound. A new binding on the kTencent
// row shows only after binder().reload, while the kDevo row shows at once.
TEST_F(Settings, RowsAndStateLabels) {
    EXPECT_EQ(screen->settingItems().size(), 12u);
    EXPECT_NE(driver.findByText("分享到VEXA微博"), nullptr);
    kit::UserDefaults::standard().setString("vexa_uid", "");
    EXPECT_EQ(state(SettingViewController::kVexa), "未绑定");
    kit::UserDefaults::standard().setString("vexa_uid", "9");
    EXPECT_EQ(state(SettingViewController::kVexa), "已绑定");
    EXPECT_EQ(state(SettingViewController::kTencent), "未绑定");
    bind("qq");
    screen->binder().reload(OutsideNetwork::Tencent);
    EXPECT_EQ(state(SettingViewController::kTencent), "已绑定");
    // A Devo login made elsewhere shows at once: its row is read again when drawn.
    bind("devo");
    EXPECT_EQ(state(SettingViewController::kDevo), "已绑定");
    // Only the push row shows its switch, set from the default.
    auto switches = driver.findAll<kit::Switch>();
    ASSERT_EQ(switches.size(), 1u);
    // No push default is set here, so the only switch starts off.
    EXPECT_FALSE(switches[0]->isOn());
}

// With the network state set to none, each of the three account rows shows only the network alert;
// no statistics event is recorded and the server gets no request.
TEST_F(Settings, WithoutNetworkOnlyTheAlert) {
    kit::Settings::shared().set(kit::Settings::kNetworkState, "none");
    for (int row : {SettingViewController::kVexa, SettingViewController::kDevo, SettingViewController::kTencent}) {
        ASSERT_TRUE(tapRow(row));
        auto alert = driver.alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "您的网络好像出问题了!请检查网络!");
        driver.pressAlertButton("确定");
    }
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(server.requestCount(), 0u);
}

// Confirming the unbind turns sending and sharing off but keeps the stored token, removes the
// OAuth data from the defaults and records exactly one statistics event.
TEST_F(Settings, UnbindingDevoKeepsItsToken) {
    bind("devo");
    kit::UserDefaults::standard().setString(ShareAccountBinder::kDevoOAuthDataKey, "x");
    EXPECT_EQ(state(SettingViewController::kDevo), "已绑定");
    ASSERT_TRUE(tapRow(SettingViewController::kDevo));
    auto alert = driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "确定取消绑定?");
    EXPECT_EQ(alert->tag(), SettingViewController::kUnbindDevoTag);
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    const ShareInfo devo = stored("devo");
    EXPECT_FALSE(devo.on);
    EXPECT_FALSE(devo.sharing);
    EXPECT_EQ(devo.token, "tok-devo");
    EXPECT_FALSE(kit::UserDefaults::standard().objectForKey(ShareAccountBinder::kDevoOAuthDataKey));
    EXPECT_EQ(state(SettingViewController::kDevo), "未绑定");
    EXPECT_EQ(events(), std::vector<int>{102099});

    // "取消" keeps the binding.
    bind("qq");
    screen->binder().reload(OutsideNetwork::Tencent);
    ASSERT_TRUE(tapRow(SettingViewController::kTencent));
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    EXPECT_TRUE(stored("qq").on);
}

// The binding runs a request token, the authorize page in a web view and an access token, all
// answered by the fixture server; the callback setting points at the server's /cb, so a link to it
// carrying a verifier ends the web step.
TEST_F(Settings, BindingTencentStoresTheAccount) {
    server.route("GET", "/cgi-bin/request_token", CannedReply::text("oauth_token=RT&oauth_token_secret=RS"));
    server.route("GET", "/cgi-bin/authorize", CannedReply::text("<title>授权</title>").withContentType("text/html"));
    server.route("GET", "/cgi-bin/access_token", CannedReply::text("oauth_token=AT&oauth_token_secret=AS&name=amy"));
    kit::Settings::shared().set(kit::Settings::kTencentCallbackUrl, server.url("/cb"));
    ASSERT_TRUE(tapRow(SettingViewController::kTencent));
    std::shared_ptr<TencentVerifyWebViewController> page;
    ASSERT_TRUE(waitFor([&] {
        page = std::dynamic_pointer_cast<TencentVerifyWebViewController>(nav->topViewController());
        return page && page->webView() && server.requestCount("/cgi-bin/authorize") == 1;
    }));
    page->webView()->userClickedLink(server.url("/cb?oauth_verifier=V"));
    ASSERT_TRUE(waitFor([&] { return stored("qq").on; }));
    // The stored uid comes from the name field of the access-token reply, and a new binding has
    // sharing on.
    EXPECT_EQ(stored("qq").uid, "amy");
    EXPECT_TRUE(stored("qq").sharing);
    EXPECT_TRUE(waitFor([&] { return nav->topViewController() == screen; }));
    EXPECT_EQ(state(SettingViewController::kTencent), "已绑定");
}

TEST_F(Settings, PushSwitchAndLogout) {
    kit::UserDefaults::standard().setBool("apns-open", true);
    screen->tableView->reloadData();
    driver.layout();
    auto* sw = driver.find<kit::Switch>();
    ASSERT_TRUE(sw);
    EXPECT_TRUE(sw->isOn());
    // It sits 10 points in from the right edge, inside its row.
    const kit::Rect inTable = sw->convertRectTo(sw->bounds(), screen->tableView.get());
    // The switch's right edge sits 10 points left of the table's right edge, and its size is 51 ×
    // 31.
    EXPECT_DOUBLE_EQ(inTable.x() + inTable.width(), screen->tableView->bounds().width() - 10);
    EXPECT_EQ(inTable.size, (kit::Size{51, 31}));
    ASSERT_TRUE(driver.tap(sw));
    EXPECT_FALSE(kit::UserDefaults::standard().boolForKey("apns-open"));

    kit::UserDefaults::standard().setString("vexa_uid", "9");
    kit::UserDefaults::standard().setString("vexa_name", "me");
    ASSERT_TRUE(tapRow(SettingViewController::kVexa));
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->message(), "确定注销？");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    // value_or("?") separates an emptied uid from a removed one: logging out leaves vexa_uid empty
    // and keeps vexa_name.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("vexa_uid").value_or("?"), "");
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("vexa_name").value_or(""), "me");
    EXPECT_EQ(state(SettingViewController::kVexa), "未绑定");
}

// Confirming removes the cached entry, then the success message waits on the manual clock: it is
// absent at 1.4 s and present at 1.5 s.
TEST_F(Settings, CacheMessageComesAfterItsDelay) {
    kit::ManualClock clock;
    ASSERT_TRUE(kit::DiskCache::shared().storeText("k", "v"));
    ASSERT_TRUE(tapRow(SettingViewController::kCache));
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->title(), "确定清除浏览缓存?");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    ASSERT_TRUE(waitFor([&] { return !kit::DiskCache::shared().contains("k") && screen->cacheMessageScheduled(); }));
    auto shown = [] {
        for (auto& h : kit::Application::shared().hudHistory())
            if (h->labelText() == "成功清除缓存") return true;
        return false;
    };
    driver.pump();
    clock.advance(kit::seconds(1.4));
    driver.pump();
    EXPECT_FALSE(shown());
    clock.advance(kit::seconds(0.1));
    EXPECT_TRUE(waitFor(shown));
}

// Presented modally inside its own navigation controller, the screen shows the title 设置, and its
// back item dismisses the whole presentation.
TEST(SettingsScreen, PresentedFromTheHomeItsBackItemCloses) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    makeShareTable();
    auto root = std::make_shared<kit::ViewController>();
    driver.show(root);
    auto screen = std::make_shared<SettingViewController>();
    root->presentViewController(kit::NavigationController::create(screen), false);
    driver.pump();
    auto* title = dynamic_cast<kit::Label*>(screen->navigationItem().titleView().get());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "设置");
    auto back = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back && back->customView());
    ASSERT_TRUE(driver.tap(back->customView().get()));
    EXPECT_TRUE(driver.pumpUntil([&] { return root->presentedViewController() == nullptr; }));
}

// With no store id there is no address at all. With an id and no host, version 7.0 gets the
// built-in scheme form; once a host is set, 7.0 gets host/app/id plus the id, and 6.1 gets the
// host's user-reviews path ending in id=, then the id.
TEST(SettingsStore, RatingAddressByVersion) {
    razoz::test::TempHome home;
    SettingViewController screen;
    // No product is built in: without a store id there is no address at all.
    EXPECT_EQ(SettingViewController::storeAddress(7.0), "");
    EXPECT_EQ(SettingViewController::storeAddress(6.1), "");
    kit::Settings::shared().set(kit::Settings::kStoreId, "razoz-demo");
    EXPECT_EQ(SettingViewController::storeAddress(7.0), "appstore://store/app/idrazoz-demo");
    kit::Settings::shared().set(kit::Settings::kStoreHost, "http://127.0.0.1:8080/demo/store");
    EXPECT_EQ(SettingViewController::storeAddress(7.0), "http://127.0.0.1:8080/demo/store/app/idrazoz-demo");
    EXPECT_EQ(SettingViewController::storeAddress(6.1),
              "http://127.0.0.1:8080/demo/store/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id="
              "razoz-demo");
}

// Every way to the store page keeps one rule: without a store id in the settings there is no
// page, nothing opens and one line in the log names the setting and the way; with one, that
// way's page opens.
TEST_F(Settings, EveryWayToTheStoreOpensItsPageOnlyWhenTheSettingsNameOne) {
    auto& app = kit::Application::shared();
    const kit::UserInfo update{{"server", kit::UserInfo{{"type", std::string("update")}}},
                               {"aps", kit::UserInfo{{"alert", std::string("2.0 来了")}}}};
    // Returns a closure, so each rating-row way sets its system version just before it taps the
    // row.
    auto system = [](const char* version) {
        return [version] { kit::Settings::shared().set(kit::Settings::kSystemVersion, version); };
    };
    auto tapRating = [&] { ASSERT_TRUE(tapRow(SettingViewController::kRate)); };
    struct Way {
        const char* name;
        std::function<void()> before;       // what leads there
        std::function<void()> take;
        const char* says;                   // in the log line when no page is named
        std::function<std::string()> page;  // once the settings name one
    };
    // Two ways go through the rating row under systems 7 and 6. One brings the app to the
    // foreground, receives the update payload and presses 马上升级 on the alert that follows; the last
    // passes the payload in the launch options.
    const Way ways[] = {
        {"the rating row, system 7", system("7.0"), tapRating, "rating row",
         [] { return SettingViewController::storeAddress(7.0); }},
        {"the rating row, system 6", system("6.1"), tapRating, "rating row",
         [] { return SettingViewController::storeAddress(6.1); }},
        {"the update alert",
         [&] {
             app.enterForeground();
             PushTokenRegistration::didReceiveRemoteNotification(update);
         },
         [&] { ASSERT_TRUE(driver.pressAlertButton("马上升级")); }, "update alert",
         [] { return AppUtils::storePageUrl(); }},
        {"an update notification at launch", [] {},
         [&] {
             EXPECT_TRUE(
                 ShellServices::openStoreForUpdateLaunch({{ShellServices::kLaunchOptionsRemoteNotificationKey, update}}));
         },
         "update notification", [] { return AppUtils::storePageUrl(); }},
    };
    // The host is the server's address without the trailing slash, so every opened page must start
    // with store, slash included.
    const std::string store = "http://" + server.hostAndPort() + "/demo/store/";
    kit::Settings::shared().set(kit::Settings::kStoreHost, store.substr(0, store.size() - 1));
    // Each way runs first with an empty store id, then with a named one; the opened-URL count is
    // taken before each way, and the log is captured only around take.
    for (const bool named : {false, true}) {
        kit::Settings::shared().set(kit::Settings::kStoreId, named ? "razoz-demo" : "");
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (named ? ", named" : ", none named"));
            way.before();
            const auto opened = app.openedURLs().size();
            razoz::test::LogCapture log;
            way.take();
            // An ASSERT inside a take lambda returns only from that lambda, so the fatal failure
            // is checked here before anything else.
            ASSERT_FALSE(HasFatalFailure());
            if (!named) {
                // With no id, nothing new opens and exactly one log line names both the way and
                // the kStoreId setting.
                EXPECT_EQ(app.openedURLs().size(), opened);
                const auto logged = log.lines();
                ASSERT_EQ(logged.size(), 1u);
                EXPECT_NE(logged[0].find(way.says), std::string::npos) << logged[0];
                EXPECT_NE(logged[0].find(kit::Settings::kStoreId), std::string::npos) << logged[0];
            } else {
                ASSERT_EQ(app.openedURLs().size(), opened + 1);
                EXPECT_EQ(app.openedURLs().back(), way.page());
                // rfind(store, 0) == 0 checks that the opened URL starts with the store host.
                EXPECT_EQ(app.openedURLs().back().rfind(store, 0), 0u) << app.openedURLs().back();
            }
        }
    }
}
