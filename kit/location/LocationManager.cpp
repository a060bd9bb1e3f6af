/*
 * Implements location managers and the process-wide simulator that feeds them. A manager records
 * the run loop of the thread that created it; startUpdatingLocation registers it with the
 * simulator, which, by its mode and whether services are enabled, posts one fix or error onto that
 * loop, while deliver and fail post to every manager still updating. Posted callbacks hold only
 * weak pointers, so a manager destroyed meanwhile gets nothing, and receive drops whatever arrives
 * after stop. Each class guards its fields with its own mutex and releases it before calling
 * delegates.
 */
#include "kit/location/LocationManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"

namespace kit {

namespace {

constexpr double kSimulatedAccuracy = 65;  // metres, what a phone reports outdoors

// Codes outside the three named ones keep their number in the text: code 7 reads "The location
// service failed (7).".
std::string describe(int code) {
    switch (code) {
        case LocationError::LocationUnknown: return "The location is not known yet.";
        case LocationError::Denied: return "Location services are not allowed.";
        case LocationError::Network: return "The location service could not be reached.";
        default: return "The location service failed (" + std::to_string(code) + ").";
    }
}

// A run loop that is already gone drops the callback.
void postTo(const std::weak_ptr<RunLoop>& loop, std::function<void()> fn) {
    if (auto l = loop.lock()) performOn(l, std::move(fn));
}

// Only spaces are trimmed, and the rest must be one finite number: " 12.5 " parses, but "12.5x",
// "+12", "inf" and "nan" do not.
std::optional<double> number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    double d = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

}  // namespace

// --- LocationManager

std::shared_ptr<LocationManager> LocationManager::create() {
    // Built with new because the constructor is private; the loop taken here is where every
    // callback for this manager goes.
    std::shared_ptr<LocationManager> m(new LocationManager);
    m->loop_ = RunLoop::currentShared();
    return m;
}

LocationManager::~LocationManager() = default;

bool LocationManager::locationServicesEnabled() { return LocationSimulator::shared().servicesEnabled(); }

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> d) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = std::move(d);
}

std::shared_ptr<LocationManagerDelegate> LocationManager::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delegate_.lock();
}

void LocationManager::setDesiredAccuracy(double metres) {
    std::lock_guard<std::mutex> lock(mutex_);
    desiredAccuracy_ = metres;
}

double LocationManager::desiredAccuracy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return desiredAccuracy_;
}

void LocationManager::startUpdatingLocation() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A start while already updating does nothing, so the simulator gives no second answer.
        if (updating_) return;
        updating_ = true;
    }
    // Called after the lock is released, since the simulator reads this manager's state through
    // getters that take the same mutex.
    LocationSimulator::shared().started(shared_from_this());
}

void LocationManager::stopUpdatingLocation() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Answers already posted still reach the loop, but receive and receiveError drop them.
    updating_ = false;
}

bool LocationManager::isUpdatingLocation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return updating_;
}

std::optional<Location> LocationManager::location() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

void LocationManager::receive(const Location& fix) {
    // The previous fix and the delegate are copied under the lock and the delegate runs after it
    // is released, so it may call back into this manager without deadlock; old is empty on the
    // first fix.
    std::optional<Location> old;
    std::shared_ptr<LocationManagerDelegate> d;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!updating_) return;
        old = last_;
        last_ = fix;
        d = delegate_.lock();
    }
    if (d) d->locationManagerDidUpdateToLocation(this, fix, old);
}

void LocationManager::receiveError(const LocationError& error) {
    std::shared_ptr<LocationManagerDelegate> d;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!updating_) return;
        d = delegate_.lock();
    }
    if (d) d->locationManagerDidFailWithError(this, error);
}

// --- LocationSimulator

LocationSimulator& LocationSimulator::shared() {
    static LocationSimulator* s = new LocationSimulator;  // lives for the process
    return *s;
}

void LocationSimulator::setServicesEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    enabled_ = enabled;
}

bool LocationSimulator::servicesEnabled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return enabled_;
}

void LocationSimulator::setMode(Mode mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
}

LocationSimulator::Mode LocationSimulator::mode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mode_;
}

void LocationSimulator::setStaleAge(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    staleAge_ = seconds;
}

double LocationSimulator::staleAge() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return staleAge_;
}

void LocationSimulator::setFailureCode(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    failureCode_ = code;
}

int LocationSimulator::failureCode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failureCode_;
}

void LocationSimulator::setPosition(std::optional<Location> fix) {
    std::lock_guard<std::mutex> lock(mutex_);
    position_ = std::move(fix);
}

// Splits on every comma: "52.5, 13.4" gives accuracy 65, "52.5,13.4,10" gives 10, and four fields
// or an empty field give nothing.
std::optional<Location> LocationSimulator::parsePosition(const std::string& text) {
    std::vector<std::string_view> fields;
    std::string_view rest(text);
    while (true) {
        const auto comma = rest.find(',');
        fields.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (fields.size() != 2 && fields.size() != 3) return std::nullopt;
    auto lat = number(fields[0]);
    auto lon = number(fields[1]);
    // Latitude beyond 90 or longitude beyond 180 either way is rejected; the accuracy has no range
    // check, so a negative one parses.
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) return std::nullopt;
    Location fix;
    fix.latitude = *lat;
    fix.longitude = *lon;
    fix.horizontalAccuracy = kSimulatedAccuracy;
    if (fields.size() == 3) {
        auto acc = number(fields[2]);
        if (!acc) return std::nullopt;
        fix.horizontalAccuracy = *acc;
    }
    return fix;
}

std::optional<Location> LocationSimulator::position() const {
    std::optional<Location> fix;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fix = position_;
    }
    // With no position set the setting is read on every call, so a change to it applies to the
    // next start.
    if (!fix) {
        const auto text = Settings::shared().get(Settings::kSimulatedPosition);
        fix = parsePosition(text);
        // An empty setting gives no fix silently; only text that fails to parse is warned about.
        if (!fix && !text.empty()) Log::warning("location: the simulated position \"" + text + "\" does not parse");
    }
    // The timestamp is now, overwriting any timestamp on a position given to setPosition.
    if (fix) fix->timestamp = Clock::nowSeconds();
    return fix;
}

void LocationSimulator::started(const std::shared_ptr<LocationManager>& m) {
    Mode mode;
    bool enabled;
    double staleAge;
    int failureCode;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Drops expired entries and any earlier entry for this manager, so each live manager is
        // listed once.
        managers_.erase(std::remove_if(managers_.begin(), managers_.end(), [&](const auto& w) {
                            auto p = w.lock();
                            return !p || p == m;
                        }),
                        managers_.end());
        managers_.push_back(m);
        // Copied so the mode's work runs outside the lock, where position() takes it again.
        mode = mode_;
        enabled = enabled_;
        staleAge = staleAge_;
        failureCode = failureCode_;
    }
    std::weak_ptr<LocationManager> w = m;
    // The posted lambda holds only the weak pointer, never the manager itself.
    auto sendError = [&](int code) {
        postTo(m->loop_, [w, code] {
            if (auto self = w.lock()) self->receiveError(LocationError{code, describe(code)});
        });
    };
    // Disabled services answer Denied whatever the mode.
    if (!enabled) return sendError(LocationError::Denied);
    switch (mode) {
        case Mode::Fix:
        case Mode::Stale: {
            auto fix = position();
            if (!fix) return;  // no position known: the caller times out
            // With staleAge 60, a fix made at time T is stamped T - 60.
            if (mode == Mode::Stale) fix->timestamp -= staleAge;
            postTo(m->loop_, [w, f = *fix] {
                if (auto self = w.lock()) self->receive(f);
            });
            return;
        }
        case Mode::Fail: return sendError(failureCode);
        case Mode::Silent: return;
    }
}

// Only managers alive and updating are returned; the strong pointers let callers post after the
// lock is released.
std::vector<std::shared_ptr<LocationManager>> LocationSimulator::updating() const {
    std::vector<std::shared_ptr<LocationManager>> out;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& w : managers_) {
        if (auto m = w.lock(); m && m->isUpdatingLocation()) out.push_back(m);
    }
    return out;
}

void LocationSimulator::deliver(const Location& fix) {
    // fix is copied into each lambda, so it need not outlive this call.
    for (const auto& m : updating()) {
        postTo(m->loop_, [w = std::weak_ptr<LocationManager>(m), fix] {
            if (auto self = w.lock()) self->receive(fix);
        });
    }
}

void LocationSimulator::fail(int code) {
    for (const auto& m : updating()) {
        postTo(m->loop_, [w = std::weak_ptr<LocationManager>(m), code] {
            if (auto self = w.lock()) self->receiveError(LocationError{code, describe(code)});
        });
    }
}

size_t LocationSimulator::updatingCount() const { return updating().size(); }

// Forgets registered managers: one started before reset gets no deliver or fail until it stops and
// starts again.
void LocationSimulator::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    enabled_ = true;
    mode_ = Mode::Fix;
    staleAge_ = 60;
    failureCode_ = LocationError::Denied;
    position_.reset();
    managers_.clear();
}

}  // namespace kit
