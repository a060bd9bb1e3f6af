#include "Classes/shell/RazozAppDelegate.h"

#include "kit/data/Database.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

RazozAppDelegate::RazozAppDelegate() = default;
RazozAppDelegate::~RazozAppDelegate() = default;

std::shared_ptr<RazozAppDelegate> RazozAppDelegate::shared() {
    return std::dynamic_pointer_cast<RazozAppDelegate>(kit::Application::shared().delegate());
}

bool RazozAppDelegate::applicationDidFinishLaunchingWithOptions(kit::Application*, const kit::LaunchOptions&) {
    return true;
}
void RazozAppDelegate::applicationWillEnterForeground(kit::Application*) {}
void RazozAppDelegate::applicationDidBecomeActive(kit::Application*) {}
void RazozAppDelegate::applicationDidEnterBackground(kit::Application*) {}
void RazozAppDelegate::applicationWillTerminate(kit::Application*) {}
void RazozAppDelegate::applicationDidReceiveMemoryWarning(kit::Application*) {}
void RazozAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(kit::Application*,
                                                                                   const std::string&) {}
void RazozAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(kit::Application*,
                                                                                   const std::string&) {}
void RazozAppDelegate::applicationDidReceiveRemoteNotification(kit::Application*, const kit::UserInfo&) {}
void RazozAppDelegate::initDatabase() {}
void RazozAppDelegate::initializeUserDefaults() {}
void RazozAppDelegate::initUserDb() {}
void RazozAppDelegate::customNavigationBar() {}
void RazozAppDelegate::installUncaughtExceptionHandler() {}
void RazozAppDelegate::didSelectCity() {}
void RazozAppDelegate::hideViewControllerWithBtnClicked(bool) {}
void RazozAppDelegate::loginFromCtl(const std::shared_ptr<kit::ViewController>&) {}
void RazozAppDelegate::LoginSuccess(const std::string&) {}
void RazozAppDelegate::devoLoginSuccess(const std::shared_ptr<ShareInfo>&) {}
void RazozAppDelegate::saveUserId(const std::string&, const std::string&, const std::string&, const std::string&) {}
void RazozAppDelegate::saveUserId(const std::string&, const std::string&) {}
void RazozAppDelegate::logOut() {}
void RazozAppDelegate::autoRelocationTimer(kit::Timer*) {}
void RazozAppDelegate::showGuide() {}
void RazozAppDelegate::showHome() {}
