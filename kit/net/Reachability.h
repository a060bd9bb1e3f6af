#pragma once
// Reachability probes, answered from the settings' network state (Settings::kNetworkState)
// instead of the system's flags, so that tests and the driver can switch networks at run
// time. The state is read at each call; nothing is cached.
//
//   network state       internet  local Wi-Fi  host  host needs a connection
//   "wifi"                 2          2         2          no
//   "cellular"             1          0         1          no
//   "wifi-no-internet"     0          2         0          yes
//   "none"                 0          0         0          yes
//
// Any other value counts as "none" (with a warning in the log).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "kit/foundation/NotificationCenter.h"

namespace kit {

class RunLoop;

enum NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    // Posted on the notifier's run loop when a started probe's answer changes; the object
    // is the probe (std::shared_ptr<kit::Reachability>).
    static constexpr const char* kChangedNotification = "NetworkReachabilityChangedNotification";

    enum class Kind { Host, Internet, LocalWiFi };

    static std::shared_ptr<Reachability> reachabilityWithHostName(std::string hostName);
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    // Answers only NotReachable or ReachableViaWiFi.
    static std::shared_ptr<Reachability> reachabilityForLocalWiFi();

    Kind kind() const { return kind_; }
    const std::string& hostName() const { return hostName_; }

    NetworkStatus currentReachabilityStatus() const;
    bool connectionRequired() const;

    // Attaches the notifier to the calling thread's run loop: a later change of the network
    // state posts kChangedNotification there (so never, if that loop does not run).
    // Starting again moves it to the calling thread's loop. Changes are noticed through
    // Settings::set; a reload of the settings file posts nothing.
    bool startNotifier();
    void stopNotifier();
    bool notifierStarted() const;

    Reachability(Kind kind, std::string hostName);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

private:
    struct Answer {
        NetworkStatus status;
        bool connectionRequired;
        bool operator==(const Answer&) const = default;
    };
    Answer answer() const;
    void settingsChanged();

    const Kind kind_;
    const std::string hostName_;
    mutable std::mutex mutex_;  // guards loop_, last_, observation_
    std::weak_ptr<RunLoop> loop_;
    Answer last_{NotReachable, false};
    Observation observation_;
};

}  // namespace kit
