/*
 * Answers reachability queries from the network state stored in Settings, not from the system.
 * Each query maps that stored string to a state, then to a status that depends on the object's
 * kind. startNotifier subscribes to settings changes and remembers the calling run loop and the
 * current answer. settingsChanged then posts kChangedNotification to that loop, but only when the
 * answer differs from the last one. mutex_ guards loop_, last_ and observation_, and replaced
 * observations are released after the lock is dropped.
 */
#include "kit/net/Reachability.h"

#include <any>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"

namespace kit {
namespace {

enum class State { Wifi, Cellular, WifiNoInternet, None };

State currentState() {
    const std::string value = Settings::shared().get(Settings::kNetworkState);
    if (value == "wifi") return State::Wifi;
    if (value == "cellular") return State::Cellular;
    if (value == "wifi-no-internet") return State::WifiNoInternet;
    if (value == "none") return State::None;
    // Warn once per bad value rather than at every status query.
    static std::mutex warnedMutex;  // guards warned
    static std::string warned;
    std::lock_guard<std::mutex> lock(warnedMutex);
    if (warned != value) {
        warned = value;
        Log::warning("Reachability: unknown network state \"" + value + "\"; treating it as \"none\"");
    }
    return State::None;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(std::string hostName) {
    return std::make_shared<Reachability>(Kind::Host, std::move(hostName));
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::make_shared<Reachability>(Kind::Internet, std::string());
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
    return std::make_shared<Reachability>(Kind::LocalWiFi, std::string());
}

Reachability::Reachability(Kind kind, std::string hostName) : kind_(kind), hostName_(std::move(hostName)) {}

Reachability::~Reachability() { stopNotifier(); }

// For example, "wifi-no-internet" gives ReachableViaWiFi for LocalWiFi but NotReachable for
// Internet and Host, and Host also reports a connection required. Host reports that whenever
// neither Wi-Fi nor cellular has internet, "none" included.
Reachability::Answer Reachability::answer() const {
    const State state = currentState();
    const bool internet = state == State::Wifi || state == State::Cellular;
    const NetworkStatus route = state == State::Wifi ? ReachableViaWiFi
                                : state == State::Cellular ? ReachableViaWWAN
                                                           : NotReachable;
    switch (kind_) {
        case Kind::LocalWiFi:
            return {state == State::Wifi || state == State::WifiNoInternet ? ReachableViaWiFi : NotReachable, false};
        case Kind::Internet: return {route, false};
        case Kind::Host: return {route, !internet};
    }
    return {NotReachable, false};
}

NetworkStatus Reachability::currentReachabilityStatus() const { return answer().status; }

bool Reachability::connectionRequired() const { return answer().connectionRequired; }

bool Reachability::startNotifier() {
    auto loop = RunLoop::currentShared();
    std::weak_ptr<Reachability> weak = weak_from_this();
    if (weak.expired()) return false;  // not owned by a shared_ptr: nothing could be posted
    Observation fresh = NotificationCenter::defaultCenter().addObserver(
        "SettingsChangedNotification", [weak](const Notification& n) {
            auto key = std::any_cast<std::string>(&n.object);
            // A notification whose object is not a string is not filtered out; settingsChanged
            // then just compares answers.
            if (key && *key != Settings::kNetworkState) return;
            if (auto self = weak.lock()) self->settingsChanged();
        });
    Observation old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loop_ = loop;
        // Starting from the present answer means the first change reported is measured against the
        // state at start, not a stale one.
        last_ = answer();
        old = std::move(observation_);
        observation_ = std::move(fresh);
    }
    return true;  // `old` goes here, outside the lock
}

void Reachability::stopNotifier() {
    // Taking the observation out and letting it end at scope exit releases it outside the lock.
    Observation old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loop_.reset();
        old = std::move(observation_);
    }
}

bool Reachability::notifierStarted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return observation_.active();
}

void Reachability::settingsChanged() {
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Answer now = answer();
        // Unchanged answers post nothing: for an Internet kind, going from "wifi-no-internet" to
        // "none" stays NotReachable and is dropped.
        if (now == last_) return;
        last_ = now;
        loop = loop_.lock();
    }
    if (!loop) return;
    // Both captures are weak, so a queued post keeps neither this object nor the loop alive.
    loop->post([weak = weak_from_this(), loop = std::weak_ptr<RunLoop>(loop)] {
        auto self = weak.lock();
        if (!self) return;
        {
            // Delivered only while the notifier is still on this loop.
            std::lock_guard<std::mutex> lock(self->mutex_);
            // This drops posts made before a stopNotifier, or before a restart on a different
            // loop.
            if (!self->observation_.active() || self->loop_.lock() != loop.lock()) return;
        }
        NotificationCenter::defaultCenter().post(kChangedNotification, self);
    });
}

}  // namespace kit
