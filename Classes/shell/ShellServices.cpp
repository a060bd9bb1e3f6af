/*
 * Carries the work the application delegate runs at launch, activation, backgrounding and
 * termination. Launch handling first checks whether the app was opened from an update
 * notification, then registers push, starts the update check and runs background jobs. Activation
 * registers the statistics client and uploads its events; backgrounding and termination both send
 * the run summary.
 */
#include "Classes/shell/ShellServices.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/ExceptionReportting/UncaughtExceptionHandler.h"
#include "Classes/shell/AppUpdateManager.h"
#include "Classes/shell/PushTokenRegistration.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/data/Database.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"

bool ShellServices::openStoreForUpdateLaunch(const kit::UserInfo& launchOptions) {
    // Returns false when the notification key is absent, when its value is not a UserInfo (the
    // pointer form of any_cast yields null instead of throwing), or when the payload is not an
    // update notification.
    auto it = launchOptions.find(kLaunchOptionsRemoteNotificationKey);
    if (it == launchOptions.end()) return false;
    auto payload = std::any_cast<kit::UserInfo>(&it->second);
    if (!payload || !PushTokenRegistration::isUpdateNotification(*payload)) return false;
    AppUtils::openStorePage(AppUtils::storePageUrl(), "the update notification");
    return true;
}

std::shared_ptr<AppUpdateManager> ShellServices::didFinishLaunching(std::shared_ptr<kit::Database> userDb) {
    auto& app = kit::Application::shared();
    // Push registration asks for badge, sound and alert only while the stored push switch is on.
    if (kit::UserDefaults::standard().boolForKey(PushTokenRegistration::kApnsOpenKey))
        app.registerForRemoteNotificationTypes(kit::RemoteNotificationType::Badge | kit::RemoteNotificationType::Sound |
                                               kit::RemoteNotificationType::Alert);
    auto manager = AppUpdateManager::create();
    manager->checkUpdate();
    // Without multitasking the statistics client is registered and its events uploaded directly
    // during launch.
    if (!kit::Device::isMultitaskingSupported()) didBecomeActive();
    AppUtils::handleCheckDevoZorazOauthExpireTime(userDb);
    AppUtils::handleOtherShareItemsExpirationDateUpdate(userDb);
    AppUtils::handleGetShareTopicList();
    // A zero delay still defers the crash handlers until launch has handed control back to the run
    // loop.
    kit::RunLoop::main().postDelayed(kit::seconds(0), [] { installCrashHandlers(); });
    return manager;
}

void ShellServices::didBecomeActive() {
    auto reporting = Reporting::sharedInstance();
    reporting->registerApp(Reporting::kStatisticsAppKey, kStatisticsVersion);
    reporting->reportEvents();
}

void ShellServices::didEnterBackground() { Reporting::sharedInstance()->reportStartInfo(); }

void ShellServices::willTerminate() { Reporting::sharedInstance()->reportStartInfo(); }
