#pragma once
// One position fix of about a kilometre's accuracy for a delegate, within seven seconds.
// Stale (older than five seconds) and invalid fixes are dropped, every better fix is
// reported, and the fetch ends with a final fix or a failure. One fetcher, one fetch.
#include <memory>
#include <optional>
#include <string>

#include "kit/location/LocationManager.h"

namespace kit {
class Timer;
}
class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // Every accepted fix that is better than the ones before.
    virtual void locationManagerDidUpdateLocation(LocationManager*, const kit::Location& /*location*/) {}
    // The final fix, once.
    virtual void locationManagerDidReceiveLocation(LocationManager*, const kit::Location& /*location*/) {}
    // The fetch ended without any accepted fix.
    virtual void locationManagerDidFail(LocationManager*) {}
    // A delegate that only follows the better fixes answers false: it then gets them
    // until the time-out and never a final one.
    virtual bool wantsFinalLocation() const { return true; }
};

class LocationManager : public kit::LocationManagerDelegate, public std::enable_shared_from_this<LocationManager> {
public:
    static constexpr double kDesiredAccuracy = 1000;  // metres
    static constexpr double kMaxFixAge = 5;           // seconds
    static constexpr double kTimeOut = 7;             // seconds
    static constexpr const char* kTimedOutReason = "Timed Out";

    static std::shared_ptr<LocationManager> create(std::weak_ptr<::LocationManagerDelegate> delegate);
    ~LocationManager() override;

    bool locationServicesEnabled() const;
    // Starts the updates and the time-out; a second call is ignored.
    void getCurrentLocation();
    // Ends the fetch: by the time-out, by an error, or by the owner.
    void stopUpdatingLocation(const std::string& reason);

    std::shared_ptr<::LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<::LocationManagerDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<kit::LocationManager>& locationManager() const { return locationManager_; }
    void setLocationManager(std::shared_ptr<kit::LocationManager> m) { locationManager_ = std::move(m); }
    const std::optional<kit::Location>& bestEffortAtLocation() const { return bestEffortAtLocation_; }
    void setBestEffortAtLocation(std::optional<kit::Location> l) { bestEffortAtLocation_ = std::move(l); }
    bool bestEffortReturn() const { return bestEffortReturn_; }

    // The platform's reports.
    void locationManagerDidUpdateToLocation(kit::LocationManager*, const kit::Location& newLocation,
                                            const std::optional<kit::Location>& oldLocation) override;
    void locationManagerDidFailWithError(kit::LocationManager*, const kit::LocationError& error) override;

private:
    LocationManager() = default;
    void stopPlatformUpdates();

    std::weak_ptr<::LocationManagerDelegate> delegate_;
    std::shared_ptr<kit::LocationManager> locationManager_;
    std::optional<kit::Location> bestEffortAtLocation_;
    bool bestEffortReturn_ = false;
    bool started_ = false;
    // Set once the fetch reported its end, so a later time-out or error reports nothing.
    bool ended_ = false;
    std::shared_ptr<kit::Timer> timeOut_;
};
