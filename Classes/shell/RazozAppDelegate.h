#pragma once
// The application delegate: the launch sequence, life-cycle events, the app-wide state
// every screen reads (chosen city, last fix, databases), the first city choice, the
// guide's close and the login session.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/accounts/LoginDelegate.h"
#include "Classes/restaurant/CitySelectDelegate.h"
#include "Classes/shell/GuideViewDelegate.h"
#include "kit/location/Location.h"
#include "kit/ui/Application.h"

namespace kit {
class Database;
class NavigationController;
class ViewController;
class Window;
class Timer;
}  // namespace kit
class OnePageController;
class GuideViewController;
class AppUpdateManager;
class City;
class ThemeActivityModel;
class Login2ViewController;

class RazozAppDelegate : public kit::ApplicationDelegate,
                         public CitySelectDelegate,
                         public GuideViewDelegate,
                         public LoginDelegate,
                         public std::enable_shared_from_this<RazozAppDelegate> {
public:
    RazozAppDelegate();
    ~RazozAppDelegate() override;

    // The delegate of the shared application, or null when another delegate runs.
    static std::shared_ptr<RazozAppDelegate> shared();

    // Life cycle.
    bool applicationDidFinishLaunchingWithOptions(kit::Application*, const kit::LaunchOptions&) override;
    void applicationWillEnterForeground(kit::Application*) override;
    void applicationDidBecomeActive(kit::Application*) override;
    void applicationDidEnterBackground(kit::Application*) override;
    void applicationWillTerminate(kit::Application*) override;
    void applicationDidReceiveMemoryWarning(kit::Application*) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(kit::Application*, const std::string& token) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(kit::Application*, const std::string& error) override;
    void applicationDidReceiveRemoteNotification(kit::Application*, const kit::UserInfo& info) override;
    std::shared_ptr<kit::Window> window() const override { return window_; }
    // The window the launch fills (the launch makes one when none was given).
    void setWindow(std::shared_ptr<kit::Window> w) { window_ = std::move(w); }

    // Start-up steps.
    void initDatabase();
    // The @-friend database copied from the bundle into Documents (0600) when no copy is
    // there yet; a copy an older version left readable by all is made private. Any thread.
    static void copyFriendDatabase();
    void initializeUserDefaults();
    void initUserDb();
    void customNavigationBar();
    void installUncaughtExceptionHandler();

    // City choice and guide.
    void didSelectCity() override;
    void hideViewControllerWithBtnClicked(bool clicked) override;

    // Login session.
    void loginFromCtl(const std::shared_ptr<kit::ViewController>& from);
    void LoginSuccess(const std::string& userId) override;
    void LoginFail() override {}
    void devoLoginSuccess(const std::shared_ptr<ShareInfo>& info) override;
    void saveUserId(const std::string& uid, const std::string& password, const std::string& userName,
                    const std::string& loginType);
    void saveUserId(const std::string& uid, const std::string& password);
    void logOut();
    void autoRelocationTimer(kit::Timer* timer);

    // The session passwords ("vexa_psw", "vexa_password") live in the keychain, never in
    // the user defaults; readers of those keys ask here. "" when none is stored.
    static constexpr const char* kSessionKeychainService = "razoz.login-session";
    static std::string sessionPassword(const std::string& key);

    // How the process ends after an "update" launch (tests replace it).
    std::function<void(int)> exitProcess = [](int status) { std::exit(status); };

    // App-wide state (main thread unless marked).
    std::string currentCity;
    std::string currentCityName;
    std::string gpsCityKey;
    std::string gpsCityName;
    std::atomic<bool> reflashCity{false};
    std::shared_ptr<City> locationCity;
    std::optional<kit::Location> launchingLocation;
    std::atomic<int> launchingLocationTime{0};
    std::atomic<int> loginNearViewTimes{0};  // also reset by the nearby prefetch thread
    std::shared_ptr<ThemeActivityModel> topicInfo;

    std::shared_ptr<kit::Database> db;      // catalogue
    std::shared_ptr<kit::Database> userDb;  // user data; background jobs write it serialised

    std::shared_ptr<kit::NavigationController> cityNavigationController;
    std::shared_ptr<OnePageController> iphoneMain;
    std::shared_ptr<kit::NavigationController> onePageNavController;
    std::shared_ptr<GuideViewController> gc;
    std::shared_ptr<AppUpdateManager> appUpdateManager;
    std::shared_ptr<Login2ViewController> loginController;
    std::shared_ptr<kit::ViewController> loginFromController;

private:
    void showGuide();
    void showHome();
    void showCityList();
    // A navigation controller with the app's bar look once customNavigationBar ran.
    std::shared_ptr<kit::NavigationController> makeNavigation(const std::shared_ptr<kit::ViewController>& root);
    std::shared_ptr<kit::Window> window_;
    bool customBarLook_ = false;
};
