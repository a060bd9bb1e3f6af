// The launch as a user meets it (city list, guide, home), the "update" launch, the login
// session and the hand-offs of the login screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/ExceptionReportting/UncaughtExceptionHandler.h"
#include "Classes/accounts/Login2ViewController.h"
#include "Classes/posting/model/ShareInfo.h"
#include "Classes/restaurant/CityViewController.h"
#include "Classes/shell/GuideViewController.h"
#include "Classes/shell/OnePageController.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "Classes/shell/SettingViewController.h"
#include "Classes/shell/ShellServices.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using razoz::test::CannedReply;

// Both routes are counted in the update-launch case, which expects no request to either. The topic
// list is also the download whose file finishLaunch waits for.
constexpr const char* kTopicList = "/dedide/dodoziva/API/tam_sel/topic_list_utf8.xml";
constexpr const char* kUpdateCheck = "/dedide/dodoziva/MobileAPI/Other/update_check.php";

// Each case drives a RazozAppDelegate against server_'s canned replies, inside driver_'s window
// and a TempHome that freshHome can replace between the rows of a table.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        freshHome();
        // These routes live on server_, which outlives every freshHome, so table-driven cases that
        // start a new home keep them. freshHome runs first, while nothing has launched, so it has
        // no topic list to wait for.
        server_.route("GET", kTopicList,
                      CannedReply::xml("<xml><result>0000</result><topic><item intro=\"d\">k</item></topic></xml>"));
        server_.route("POST", "/dedide/dodoziva/phone_tj_post.php", CannedReply::text("ok"));
        server_.route("GET", "/dedide/dodoziva/phone_tj.php", CannedReply::text("ok"));
        server_.route("GET", kUpdateCheck, CannedReply::xml("<xml><result>0000</result><info><update>0</update></info></xml>"));
    }

    // Runs before the fields are destroyed, so the last launch's jobs end while its TempHome still
    // exists.
    void TearDown() override { finishLaunch(); }

    // The launch's background jobs end inside the home they started in.
    void finishLaunch() {
        // Read once, before waiting. launch sets launchedServices_ only when exitProcess was not
        // called, and a launch that exited never fetches the topic list, so waiting for that file
        // would end only in a timeout.
        const bool jobs = launchedServices_;
        // A stall is reported through EXPECT_TRUE, and the cleanup below still runs.
        EXPECT_TRUE(driver_.pumpUntil([&] {
            return (!jobs || kit::files::exists(AppUtils::topicListPath())) &&
                   Reporting::sharedInstance()->uploadsInFlight() == 0;
        }));
        // Cleared because freshHome replaces the home next. A stale true would make the following
        // finishLaunch wait for a topic list file the new home never gets.
        launchedServices_ = false;
        driver_.pump();
        // Both handlers are removed, so the next launch has to install them again; the
        // notification cases check this through getUncaughtExceptionHandler.
        removeCrashHandlers();
        setUncaughtExceptionHandler(nullptr);
    }

    // A new app home (and a new application) for the next case of a table.
    void freshHome() {
        // The old home's background jobs must end before that home is destroyed below.
        finishLaunch();
        kit::Application::shared().reset();
        home_.reset();
        home_.emplace();
        razoz::test::pointSettingsAt(server_);
        // Cleared so launch judges launchedServices_ by this home's launch alone.
        exitStatus_.reset();
    }

    std::shared_ptr<RazozAppDelegate> launch(const kit::LaunchOptions& options = {}) {
        auto d = std::make_shared<RazozAppDelegate>();
        d->setWindow(driver_.windowPtr());
        // The recorder stands in for ending the process, so an exiting launch only leaves its
        // status in exitStatus_.
        d->exitProcess = [this](int status) { exitStatus_ = status; };
        kit::Application::shared().setDelegate(d);
        kit::Application::shared().launch(options);
        // A launch that called exitProcess has started no services, as the update case checks, so
        // finishLaunch must not wait for them.
        launchedServices_ = !exitStatus_;
        // One turn of the loop, so work the launch posted runs before the caller's checks.
        driver_.pump();
        return d;
    }

    // Writes the same two-element CurrentCity array, key then name, that choosing a city stores in
    // the first case. It is synchronized before the launch reads it.
    void saveCity(const std::string& key, const std::string& name) {
        kit::UserDefaults::standard().setArray("CurrentCity", {kit::Value(key), kit::Value(name)});
        kit::UserDefaults::standard().synchronize();
    }

    razoz::test::FixtureServer server_;
    razoz::test::ScreenDriver driver_;
    // Optional, so freshHome can destroy one home and build the next within a single case.
    std::optional<razoz::test::TempHome> home_;
    // Set only by the exitProcess hook; empty means the launch ran on.
    std::optional<int> exitStatus_;
    bool launchedServices_ = false;
};

// ---------------------------------------------------------------- launch

TEST_F(AppDelegateTest, FirstLaunchGoesFromTheCityListThroughTheGuideToTheHome) {
    // A fresh home has no CurrentCity, so the launch roots the window in the city list rather than
    // the home.
    auto d = launch();
    ASSERT_TRUE(d->cityNavigationController);
    EXPECT_EQ(driver_.window().rootViewController(), d->cityNavigationController);
    EXPECT_TRUE(driver_.findByText(CityViewController::kTitle));
    EXPECT_FALSE(d->iphoneMain);
    EXPECT_EQ(kit::Application::shared().statusBarStyle(), kit::StatusBarStyle::BlackOpaque);
    EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber(), 0);

    // Choosing a city stores its key and name as the CurrentCity pair and is expected to leave
    // reflashCity off.
    ASSERT_TRUE(driver_.tapText("上海"));
    driver_.pump();
    EXPECT_EQ(d->currentCity, "101003001");
    EXPECT_FALSE(d->reflashCity);
    auto saved = kit::UserDefaults::standard().arrayForKey("CurrentCity");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (kit::ValueArray{kit::Value("101003001"), kit::Value("上海")}));
    // The first choice brings the guide, once; the home comes when it closes.
    ASSERT_TRUE(d->gc);
    // The guide's view is tagged 1000 and placed in driver_'s window. showGuideView_1.3 already
    // reads false, which is what limits the guide to one showing.
    EXPECT_EQ(d->gc->view()->tag(), 1000);
    EXPECT_EQ(d->gc->view()->window(), &driver_.window());
    EXPECT_FALSE(driver_.findByText(CityViewController::kTitle));
    EXPECT_FALSE(kit::UserDefaults::standard().boolForKey("showGuideView_1.3"));
    EXPECT_FALSE(d->iphoneMain);

    auto guide = d->gc;
    // Each drag moves 320 points, once per page after the first, so the scroll ends on the last
    // page. The loop below keeps the last Button, in findAll's order, that lies inside the guide's
    // view.
    for (int page = 1; page < guide->pageCount(); ++page) driver_.drag(guide->scrollView.get(), 320, 0);
    auto buttons = driver_.findAll<kit::Button>();
    kit::Button* close = nullptr;
    for (auto* b : buttons)
        if (b->isDescendantOf(guide->view().get())) close = b;
    ASSERT_TRUE(close);
    ASSERT_TRUE(driver_.tap(close));
    driver_.pump();
    // Closing releases gc and takes the guide's view out of the window. Only then are the home and
    // its navigation controller created and made root.
    EXPECT_FALSE(d->gc);
    EXPECT_FALSE(guide->view()->window());
    ASSERT_TRUE(d->iphoneMain && d->onePageNavController);
    EXPECT_EQ(driver_.window().rootViewController(), d->onePageNavController);
    EXPECT_TRUE(d->iphoneMain->isVisible());
}

TEST_F(AppDelegateTest, SavedCityLaunchesIntoTheHomeWithTheGuideOnlyWhileItsFlagIsOn) {
    struct Case {
        const char* name;
        kit::ValueArray saved;
        std::optional<bool> guideFlag;  // nothing: never stored (the start-up default)
        bool home, guide;
    };
    // A city key with an empty name counts as no saved city: the launch goes to the city list and
    // shows no guide.
    const Case cases[] = {
        {"saved city, guide seen", {"101001001", "北京"}, false, true, false},
        {"saved city, guide not seen", {"101001001", "北京"}, std::nullopt, true, true},
        {"saved city without a name", {"101001001", ""}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshHome();
        kit::UserDefaults::standard().setArray("CurrentCity", c.saved);
        // The flag is written only when the row has one, so the nullopt row tests the value the
        // launch assumes when nothing was stored.
        if (c.guideFlag) kit::UserDefaults::standard().setBool("showGuideView_1.3", *c.guideFlag);
        auto d = launch();
        EXPECT_EQ(bool(d->iphoneMain), c.home);
        EXPECT_EQ(bool(d->gc), c.guide);
        EXPECT_EQ(bool(d->cityNavigationController), !c.home);
        if (c.home) {
            EXPECT_EQ(d->currentCity, "101001001");
            EXPECT_EQ(d->currentCityName, "北京");
            EXPECT_EQ(driver_.window().rootViewController(), d->onePageNavController);
        }
        if (c.guide) {
            // The guide is the window's topmost subview, above the home.
            EXPECT_EQ(driver_.window().subviews().back(), d->gc->view());
        }
        // As the next launch reads it.
        kit::UserDefaults::resetForHome();
        // Whenever the home was reached, the reloaded flag must be false, so a guide shown at this
        // launch is not shown again at the next.
        EXPECT_FALSE(kit::UserDefaults::standard().boolForKey("showGuideView_1.3") && c.home);
    }
}

TEST_F(AppDelegateTest, ClosingTheGuideAfterLaunchKeepsTheOneHomePage) {
    for (bool clicked : {false, true}) {
        SCOPED_TRACE(clicked ? "closed towards the album" : "closed");
        freshHome();
        saveCity("101003001", "上海");
        auto d = launch();
        ASSERT_TRUE(d->gc && d->iphoneMain);
        auto first = d->iphoneMain;
        auto nav = d->onePageNavController;

        d->hideViewControllerWithBtnClicked(clicked);
        driver_.pump();
        // Either way gc is released and the home built at launch stays: the same controller and
        // the same navigation controller, still root.
        EXPECT_FALSE(d->gc);
        EXPECT_EQ(d->iphoneMain, first);
        EXPECT_EQ(d->onePageNavController, nav);
        EXPECT_EQ(driver_.window().rootViewController(), nav);
        // Counts the home's view in the view tree. With the album pushed over it, that view is
        // expected to be out of the tree.
        int homes = 0;
        for (auto* v : driver_.findAll<kit::View>())
            if (v == first->view().get()) ++homes;
        EXPECT_EQ(homes, clicked ? 0 : 1);
        // The album for beautify goes over the home only when the close asks for it.
        EXPECT_EQ(nav->viewControllers().size(), clicked ? 2u : 1u);
        if (clicked) {
            EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
        }
    }
}

TEST_F(AppDelegateTest, UpdateNotificationAtLaunchOpensTheStoreAndEndsBeforeAnyServiceStarts) {
    // A remote notification whose server dictionary has the type "update".
    const kit::UserInfo update{{"server", kit::UserInfo{{"type", std::string("update")}}}};
    // Set beforehand, so the expectation below shows that the exit path still clears the badge.
    kit::Application::shared().setApplicationIconBadgeNumber(3);
    kit::Settings::shared().set(kit::Settings::kStoreId, "razoz-demo");
    auto d = launch({{ShellServices::kLaunchOptionsRemoteNotificationKey, update}});
    // exitProcess is expected to be called with status 0 during the launch itself.
    ASSERT_TRUE(exitStatus_);
    EXPECT_EQ(*exitStatus_, 0);
    EXPECT_EQ(kit::Application::shared().openedURLs(), std::vector<std::string>{"appstore://store/app/idrazoz-demo"});
    EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber(), 0);
    // "apns-open" is on by default, yet nothing after the exit ran.
    EXPECT_EQ(kit::Application::shared().remoteRegistrationCount(), 0);
    EXPECT_FALSE(d->appUpdateManager);
    // A pump gives any posted request the chance to reach the server before the counts are read.
    driver_.pump();
    EXPECT_EQ(server_.requestCount(kUpdateCheck), 0u);
    EXPECT_EQ(server_.requestCount(kTopicList), 0u);
    EXPECT_NE(getUncaughtExceptionHandler(), &uncaughtExceptionCallback);
}

TEST_F(AppDelegateTest, OtherNotificationsAtLaunchAndPushSwitchedOff) {
    // Push is switched off in the defaults, so no remote registration is expected.
    kit::UserDefaults::standard().setBool("apns-open", false);
    const kit::UserInfo news{{"server", kit::UserInfo{{"type", std::string("news")}}}};
    auto d = launch({{ShellServices::kLaunchOptionsRemoteNotificationKey, news}});
    EXPECT_FALSE(exitStatus_);
    EXPECT_TRUE(kit::Application::shared().openedURLs().empty());
    EXPECT_EQ(kit::Application::shared().remoteRegistrationCount(), 0);
    // A type other than "update" neither exits nor opens a URL, and the update manager is created.
    EXPECT_TRUE(d->appUpdateManager);
    // The crash handlers come one loop turn after the launch.
    EXPECT_TRUE(driver_.pumpUntil([] { return getUncaughtExceptionHandler() == &uncaughtExceptionCallback; }));
}

TEST_F(AppDelegateTest, LifeCycleEventsReachTheirServices) {
    server_.route("GET", "/dedide/dodoziva/MobileAPI/ApplePush/token_save.php",
                  CannedReply::xml("<xml><result>0000</result></xml>"));
    saveCity("101003001", "上海");
    // The simulator is shared by every case, so it is reset here and again at the end. The fixed
    // position gives the foreground relocation a fix.
    kit::LocationSimulator::shared().reset();
    kit::LocationSimulator::shared().setPosition(kit::Location{31.2304, 121.4737, 10, 0});
    auto d = launch();
    // Counts the summaries sent so far: phone_tj.php requests whose query carries sub_type=env.
    auto runSummaries = [&] {
        size_t n = 0;
        for (const auto& r : server_.requestsTo("/dedide/dodoziva/phone_tj.php"))
            if (r.query.find("sub_type=env") != std::string::npos) ++n;
        return n;
    };
    auto& app = kit::Application::shared();

    // Going to the background is expected to send one summary, and terminating sends a second.
    app.enterBackground();
    EXPECT_TRUE(driver_.pumpUntil([&] { return runSummaries() == 1; }));
    // Back in the foreground the device is located again.
    EXPECT_FALSE(d->launchingLocation);
    app.enterForeground();
    EXPECT_TRUE(driver_.pumpUntil([&] { return d->launchingLocation.has_value(); }));
    app.terminate();
    EXPECT_TRUE(driver_.pumpUntil([&] { return runSummaries() == 2; }));

    // A two-byte token, 0x0a 0x0b, is stored as upper-case hex, "0A0B". The case waits for
    // token-send to turn true as the sign it was sent.
    app.deliverDeviceToken(std::string("\x0a\x0b", 2));
    EXPECT_TRUE(driver_.pumpUntil(
        [&] { return kit::UserDefaults::standard().boolForKey("token-send"); }));
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("deviceToken"), "0A0B");
    kit::LocationSimulator::shared().reset();
}

// ---------------------------------------------------------------- login session

class LoginSessionTest : public ::testing::Test {
protected:
    // Raw text of the defaults file, or empty when it cannot be read, searched for values that
    // must not be written.
    std::string storedDefaultsText() { return kit::files::read(kit::UserDefaults::standard().filePath()).value_or(""); }

    // Declared before delegate_, so the delegate is destroyed while its home still exists.
    razoz::test::TempHome home_;
    RazozAppDelegate delegate_;
};

TEST_F(LoginSessionTest, PasswordsGoToTheKeychainAndLogOutOnlyClearsTheUserNumber) {
    // The four-argument form's password is read back under vexa_psw. The two-argument form's
    // password comes back under vexa_password and leaves name and type as the first call wrote
    // them.
    delegate_.saveUserId("20001", "pw-by-name", "lin", "ByUserName");
    delegate_.saveUserId("20001", "pw-bound");
    auto& defaults = kit::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey("vexa_uid"), "20001");
    EXPECT_EQ(defaults.stringForKey("vexa_name"), "lin");
    EXPECT_EQ(defaults.stringForKey("vexa_type"), "ByUserName");
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_psw"), "pw-by-name");
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_password"), "pw-bound");
    // Never in the defaults, neither in memory nor in their file.
    EXPECT_FALSE(defaults.objectForKey("vexa_psw"));
    EXPECT_FALSE(defaults.objectForKey("vexa_password"));
    const std::string file = storedDefaultsText();
    EXPECT_NE(file.find("20001"), std::string::npos);  // written at all
    EXPECT_EQ(file.find("pw-by-name"), std::string::npos);
    EXPECT_EQ(file.find("pw-bound"), std::string::npos);
    // Only session passwords are handed out.
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_uid"), "");

    // Logs out, then reloads the defaults from the home as a new launch would. Only vexa_uid is
    // emptied; name, type and both keychain passwords survive.
    delegate_.logOut();
    kit::UserDefaults::resetForHome();
    auto& after = kit::UserDefaults::standard();
    EXPECT_EQ(after.stringForKey("vexa_uid"), "");
    EXPECT_EQ(after.stringForKey("vexa_name"), "lin");
    EXPECT_EQ(after.stringForKey("vexa_type"), "ByUserName");
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_psw"), "pw-by-name");
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_password"), "pw-bound");
}

TEST_F(LoginSessionTest, DevoSignInIsStoredAsTheProvidersSingleRow) {
    // The user database must exist before a sign-in can be stored.
    delegate_.initUserDb();
    delegate_.devoLoginSuccess(std::make_shared<ShareInfo>("devo", "t1", "", "oauth", "u1", true, true));
    // The same provider and user again, with token t2 and sharing off, replaces the first row
    // rather than adding one. The null sign-in after it leaves that row unchanged.
    delegate_.devoLoginSuccess(std::make_shared<ShareInfo>("devo", "t2", "", "oauth", "u1", true, false));
    delegate_.devoLoginSuccess(nullptr);
    auto row = ShareInfoDao(delegate_.userDb).loadShareInfo("devo");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->token, "t2");
    EXPECT_FALSE(row->sharing);
    // The count covers the whole table, so an extra row from any of the three calls would show.
    auto rs = delegate_.userDb->executeQuery("select count(*) from share_info");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.integer(0), 1);
}

// A screen of another class that asks for a login.
class OtherScreen : public kit::ViewController {
public:
    void viewDidLoad() override {
        table = kit::View::make<kit::TableView>(view()->bounds());
        view()->addSubview(table);
    }
    std::shared_ptr<kit::TableView> table;
};

class LoginHandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new delegate for each case, registered as the application's delegate.
        delegate_ = std::make_shared<RazozAppDelegate>();
        kit::Application::shared().setDelegate(delegate_);
    }
    razoz::test::TempHome home_;
    razoz::test::ScreenDriver driver_;
    std::shared_ptr<RazozAppDelegate> delegate_;
};

TEST_F(LoginHandOffTest, LoginScreenIsPresentedAndSuccessClosesIt) {
    struct Case {
        const char* name;
        std::shared_ptr<kit::ViewController> screen;
        // A function, because each table exists only once its screen's view has loaded after
        // showInNavigation.
        std::function<kit::TableView*()> table;
        bool reloaded;
    };
    auto settings = std::make_shared<SettingViewController>();
    auto other = std::make_shared<OtherScreen>();
    const Case cases[] = {
        {"settings screen", settings, [&] { return settings->tableView.get(); }, true},
        {"any other screen", other, [&] { return other->table.get(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round gets its own navigation controller, so the presentation checks see only this
        // round's login.
        auto nav = driver_.showInNavigation(c.screen);
        driver_.pump();
        kit::TableView* table = c.table();
        ASSERT_TRUE(table);
        const int reloadsBefore = table->reloadCount();

        // The login screen is presented, animated, from the caller's navigation controller. The
        // delegate becomes its loginDelegate, and the caller is kept in loginFromController.
        delegate_->loginFromCtl(c.screen);
        driver_.pump();
        ASSERT_TRUE(delegate_->loginController);
        EXPECT_EQ(delegate_->loginController->loginDelegate(), delegate_);
        EXPECT_EQ(delegate_->loginFromController, c.screen);
        EXPECT_TRUE(nav->presentedViewController());
        EXPECT_TRUE(driver_.findByText(Login2ViewController::kTitle));
        EXPECT_TRUE(c.screen->lastPresentationAnimated());

        // A successful login dismisses the login screen. Only the settings screen's table is
        // reloaded afterwards.
        delegate_->LoginSuccess("20001");
        driver_.pump();
        EXPECT_FALSE(nav->presentedViewController());
        EXPECT_EQ(table->reloadCount() > reloadsBefore, c.reloaded);
    }
}

}  // namespace
