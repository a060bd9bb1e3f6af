/*
 * Holds three reachability probes (a fixed host, the internet at large, and local Wi-Fi) and
 * answers status queries by reading them at each call. sharedInstance or create builds a unit, and
 * init registers for change notices, makes the probes under mutex_, and schedules startNotifier
 * one second later. Every query and startNotifier reach the probes through the locked getters, so
 * a setter may swap or clear a probe from another thread while queries run.
 */
#include "Classes/base/NetworkUnit.h"

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"

namespace {
std::mutex gSharedMutex;  // the lock on the class: guards gShared
std::shared_ptr<NetworkUnit>* gShared = nullptr;
}  // namespace

std::shared_ptr<NetworkUnit> NetworkUnit::sharedInstance() {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    // The lock means two threads racing on first use still build exactly one unit.
    if (!gShared) gShared = new std::shared_ptr<NetworkUnit>(create());  // lives for the process
    return *gShared;
}

std::shared_ptr<NetworkUnit> NetworkUnit::create() {
    // The unit must be owned by a shared_ptr before init runs, because init calls
    // shared_from_this.
    auto unit = std::make_shared<NetworkUnit>();
    unit->init();
    return unit;
}

NetworkUnit::NetworkUnit() = default;

void NetworkUnit::init() {
    // The returned observation is kept in the member, so the registration lasts as long as the
    // unit does.
    changedObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        kit::Reachability::kChangedNotification,
        kit::weakly(shared_from_this(), [](NetworkUnit& self, const kit::Notification& n) { self.reachabilityChanged(n); }));
    {
        // The getters and setters read and write these same three members under this lock.
        std::lock_guard<std::mutex> lock(mutex_);
        hostReach_ = kit::Reachability::reachabilityWithHostName(kProbeHostName);
        internetReach_ = kit::Reachability::reachabilityForInternetConnection();
        wifiReach_ = kit::Reachability::reachabilityForLocalWiFi();
    }
    // The notifiers belong to the creating thread's loop; on a thread whose loop never
    // runs they never start, and the status queries answer all the same.
    kit::Timer::scheduled(kit::seconds(1.0), false,
                          kit::weakly(shared_from_this(), [](NetworkUnit& self, kit::Timer&) { self.startNotifier(); }));
}

namespace {
// A probe taken away through a setter answers like an unreachable one.
kit::NetworkStatus statusOf(const std::shared_ptr<kit::Reachability>& probe) {
    return probe ? probe->currentReachabilityStatus() : kit::NotReachable;
}
}  // namespace

// A missing internet probe counts as no network, so this answers true.
bool NetworkUnit::isNetworkDisable() const { return statusOf(internetReach()) == kit::NotReachable; }

bool NetworkUnit::isWifiEnable() const { return statusOf(wifiReach()) == kit::ReachableViaWiFi; }

kit::NetworkStatus NetworkUnit::networkStatus() const { return statusOf(internetReach()); }

// True means the host probe reports that a connection must first be set up; with no host probe
// this answers false.
bool NetworkUnit::isHostReach() const {
    auto probe = hostReach();
    const bool required = probe && probe->connectionRequired();
    if (!required)
        kit::Log::info("Cellular data network is active.\n  Internet traffic will be routed through it.");
    else
        kit::Log::info(
            "Cellular data network is available.\n  Internet traffic will be routed through it after a connection "
            "is established.");
    return required;
}

void NetworkUnit::startNotifier() {
    // The list holds copies taken through the getters, so mutex_ is not held while each notifier
    // starts, and a cleared probe is skipped.
    for (auto& probe : {hostReach(), internetReach(), wifiReach()})
        if (probe) probe->startNotifier();
}

void NetworkUnit::reachabilityChanged(const kit::Notification&) {
    kit::Log::info("reachabilityChanged");
    kit::Log::info("network status is chang");
}

std::shared_ptr<kit::Reachability> NetworkUnit::hostReach() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller keeps the probe alive even if a setter replaces it meanwhile.
    return hostReach_;
}

void NetworkUnit::setHostReach(std::shared_ptr<kit::Reachability> r) {
    std::lock_guard<std::mutex> lock(mutex_);
    hostReach_ = std::move(r);
}

std::shared_ptr<kit::Reachability> NetworkUnit::internetReach() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return internetReach_;
}

void NetworkUnit::setInternetReach(std::shared_ptr<kit::Reachability> r) {
    std::lock_guard<std::mutex> lock(mutex_);
    internetReach_ = std::move(r);
}

std::shared_ptr<kit::Reachability> NetworkUnit::wifiReach() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return wifiReach_;
}

void NetworkUnit::setWifiReach(std::shared_ptr<kit::Reachability> r) {
    std::lock_guard<std::mutex> lock(mutex_);
    wifiReach_ = std::move(r);
}
