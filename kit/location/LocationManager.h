#pragma once
// The device's location service. A manager asks for updates and gets fixes or errors on
// the run loop of the thread that made it. Where the fixes come from is up to the
// LocationSimulator: the "simulatedPosition" setting by default, or whatever a test (or
// the host) hands out: fresh or stale fixes, failures, or silence.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/location/Location.h"

namespace kit {

class RunLoop;

struct LocationError {
    enum Code : int {
        LocationUnknown = 0,  // no position yet; the service keeps trying
        Denied = 1,           // the user or the device refused location services
        Network = 2,
    };
    int code = LocationUnknown;
    std::string localizedDescription;
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // `oldLocation` is the fix this manager delivered before, if any.
    virtual void locationManagerDidUpdateToLocation(LocationManager*, const Location& /*newLocation*/,
                                                    const std::optional<Location>& /*oldLocation*/) {}
    virtual void locationManagerDidFailWithError(LocationManager*, const LocationError& /*error*/) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // Desired accuracies in metres.
    static constexpr double kAccuracyBest = -1;
    static constexpr double kAccuracyNearestTenMeters = 10;
    static constexpr double kAccuracyHundredMeters = 100;
    static constexpr double kAccuracyKilometer = 1000;
    static constexpr double kAccuracyThreeKilometers = 3000;

    // Belongs to the calling thread's run loop; callbacks arrive there.
    static std::shared_ptr<LocationManager> create();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // Whether the device allows location services at all.
    static bool locationServicesEnabled();

    void setDelegate(std::weak_ptr<LocationManagerDelegate> d);
    std::shared_ptr<LocationManagerDelegate> delegate() const;
    void setDesiredAccuracy(double metres);
    double desiredAccuracy() const;

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const;
    // The last fix delivered to this manager.
    std::optional<Location> location() const;

private:
    friend class LocationSimulator;
    LocationManager() = default;
    // Run on the manager's loop; dropped when updates stopped meanwhile.
    void receive(const Location& fix);
    void receiveError(const LocationError& error);

    std::weak_ptr<RunLoop> loop_;
    mutable std::mutex mutex_;  // guards every field below (the simulator reads them from any thread)
    std::weak_ptr<LocationManagerDelegate> delegate_;
    double desiredAccuracy_ = kAccuracyBest;
    bool updating_ = false;
    std::optional<Location> last_;
};

// What the location service answers, process-wide. Tests change it and reset() it.
class LocationSimulator {
public:
    enum class Mode {
        Fix,     // each start gets one fresh fix of position() (none when it has none)
        Stale,   // each start gets position() time-stamped staleAge() seconds in the past
        Fail,    // each start fails with failureCode()
        Silent,  // nothing comes unless deliver() or fail() is called: a time-out for callers
    };

    static LocationSimulator& shared();

    void setServicesEnabled(bool enabled);
    bool servicesEnabled() const;
    void setMode(Mode mode);
    Mode mode() const;
    void setStaleAge(double seconds);
    double staleAge() const;
    void setFailureCode(int code);
    int failureCode() const;

    // A position of its own instead of the setting's (nullopt goes back to the setting).
    void setPosition(std::optional<Location> fix);
    // The position handed out, time-stamped now: the one set, else the "simulatedPosition"
    // setting ("latitude,longitude" or "latitude,longitude,accuracy"); none when that does
    // not parse.
    std::optional<Location> position() const;
    static std::optional<Location> parsePosition(const std::string& text);

    // To every manager that is updating now, on its own loop.
    void deliver(const Location& fix);
    void fail(int code);
    size_t updatingCount() const;

    // Services on, Mode::Fix, the setting's position.
    void reset();

private:
    friend class LocationManager;
    LocationSimulator() = default;
    void started(const std::shared_ptr<LocationManager>& m);
    std::vector<std::shared_ptr<LocationManager>> updating() const;

    mutable std::mutex mutex_;  // guards every field below
    bool enabled_ = true;
    Mode mode_ = Mode::Fix;
    double staleAge_ = 60;
    int failureCode_ = LocationError::Denied;
    std::optional<Location> position_;
    std::vector<std::weak_ptr<LocationManager>> managers_;
};

}  // namespace kit
