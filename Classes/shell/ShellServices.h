#pragma once
// The shell services in the order the application delegate calls them:
//
//   didFinishLaunchingWithOptions:
//     if (ShellServices::openStoreForUpdateLaunch(options)) std::exit(0);   // after the badge reset
//     updateManager_ = ShellServices::didFinishLaunching(userDb);           // launch steps 9 to 13
//   applicationDidBecomeActive:     ShellServices::didBecomeActive();
//   applicationDidEnterBackground:  ShellServices::didEnterBackground();
//   applicationWillTerminate:       ShellServices::willTerminate();
//   remote notifications:           PushTokenRegistration (see its header)
#include <memory>

#include "kit/foundation/NotificationCenter.h"

namespace kit {
class Database;
}
class AppUpdateManager;

class ShellServices {
public:
    // The launch option that carries the notification the app was opened from (a UserInfo).
    static constexpr const char* kLaunchOptionsRemoteNotificationKey = "LaunchOptionsRemoteNotificationKey";
    // The protocol version the delegate registers the statistics client with.
    static constexpr const char* kStatisticsVersion = "2";

    // True when the app was opened from an "update" notification: the store page is open
    // and the caller ends the process at once with status 0.
    static bool openStoreForUpdateLaunch(const kit::UserInfo& launchOptions);
    // Push registration when "apns-open" is on, the update check (the returned manager is
    // kept by the caller), the statistics client when the device has no multitasking, the
    // three background jobs, and the crash handlers one run-loop turn later.
    static std::shared_ptr<AppUpdateManager> didFinishLaunching(std::shared_ptr<kit::Database> userDb);
    // Registers the statistics client and uploads its event log.
    static void didBecomeActive();
    // The run summary.
    static void didEnterBackground();
    static void willTerminate();

    ShellServices() = delete;
};
