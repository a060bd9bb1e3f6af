#pragma once
// The application delegate: the launch sequence, life-cycle events, the first city choice,
// the guide's close and the login session. The app-wide state screens read is its AppState
// part, which it fills at launch.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Classes/base/AppState.h"
#include "Classes/base/CitySelectDelegate.h"
#include "Classes/base/GuideViewDelegate.h"
#include "Classes/base/LoginDelegate.h"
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
                         public AppState,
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
    void initializeUserDefaults();
    void initUserDb();
    void customNavigationBar();
    void installUncaughtExceptionHandler();

    // City choice and guide.
    void didSelectCity() override;
    void hideViewControllerWithBtnClicked(bool clicked) override;

    // Login session.
    void loginFromCtl(const std::shared_ptr<kit::ViewController>& from) override;
    void LoginSuccess(const std::string& userId) override;
    void LoginFail() override {}
    void devoLoginSuccess(const std::shared_ptr<ShareInfo>& info) override;
    void saveUserId(const std::string& uid, const std::string& password, const std::string& userName,
                    const std::string& loginType) override;
    void saveUserId(const std::string& uid, const std::string& password) override;
    void logOut();
    bool homeShown() const override { return iphoneMain != nullptr; }
    void autoRelocationTimer(kit::Timer* timer);

    // How the process ends after an "update" launch (tests replace it).
    std::function<void(int)> exitProcess = [](int status) { std::exit(status); };

    std::shared_ptr<kit::NavigationController> cityNavigationController;
    std::shared_ptr<OnePageController> iphoneMain;
    std::shared_ptr<kit::NavigationController> onePageNavController;
    std::shared_ptr<GuideViewController> gc;
    std::shared_ptr<AppUpdateManager> appUpdateManager;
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
