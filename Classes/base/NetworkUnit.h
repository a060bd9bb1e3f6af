#pragma once
// The process-wide answer to "is there a network?" and "is it Wi-Fi?", asked before
// nearly every request. Status queries read the probes at each call, from any thread.
#include <memory>
#include <mutex>

#include "kit/foundation/NotificationCenter.h"
#include "kit/net/Reachability.h"

class NetworkUnit : public std::enable_shared_from_this<NetworkUnit> {
public:
    // The one instance, made on first use under a lock on the class; never released.
    static std::shared_ptr<NetworkUnit> sharedInstance();
    // A separate monitor; its notifiers start one second later on the calling thread's loop.
    static std::shared_ptr<NetworkUnit> create();

    bool isNetworkDisable() const;
    bool isWifiEnable() const;
    kit::NetworkStatus networkStatus() const;
    // The fixed-host probe's connection-required flag; logs which of the two cases holds.
    bool isHostReach() const;

    // Starts the change notifiers of the host, internet and Wi-Fi probes, in that order.
    void startNotifier();
    // Only logs: callers ask for the status when they need it.
    void reachabilityChanged(const kit::Notification& note);

    std::shared_ptr<kit::Reachability> hostReach() const;
    void setHostReach(std::shared_ptr<kit::Reachability> r);
    std::shared_ptr<kit::Reachability> internetReach() const;
    void setInternetReach(std::shared_ptr<kit::Reachability> r);
    std::shared_ptr<kit::Reachability> wifiReach() const;
    void setWifiReach(std::shared_ptr<kit::Reachability> r);

    // The outside host the fixed-host probe watches.
    static constexpr const char* kProbeHostName = "www.example.com";

    NetworkUnit();
    NetworkUnit(const NetworkUnit&) = delete;
    NetworkUnit& operator=(const NetworkUnit&) = delete;

private:
    void init();

    mutable std::mutex mutex_;  // guards the three probes
    std::shared_ptr<kit::Reachability> hostReach_;
    std::shared_ptr<kit::Reachability> internetReach_;
    std::shared_ptr<kit::Reachability> wifiReach_;
    kit::Observation changedObservation_;
};
