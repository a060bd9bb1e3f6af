/*
 * Runs one position fetch over the platform location manager for an app delegate. create registers
 * the fetcher as the platform's delegate through a weak pointer. getCurrentLocation then starts
 * the updates and a time-out timer, and each platform report is filtered before it reaches the app
 * delegate. The fetch ends at a fix within the desired accuracy, at the time-out, at an error
 * other than a transient one, or when the owner stops it. ended_ and bestEffortReturn_ keep that
 * end from being reported twice.
 */
#include "Classes/base/LocationManager.h"

#include <cstdio>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"

std::shared_ptr<LocationManager> LocationManager::create(std::weak_ptr<::LocationManagerDelegate> delegate) {
    // new rather than make_shared, because the constructor is private.
    std::shared_ptr<LocationManager> self(new LocationManager);
    self->delegate_ = std::move(delegate);
    self->locationManager_ = kit::LocationManager::create();
    self->locationManager_->setDesiredAccuracy(kDesiredAccuracy);
    // A weak pointer, so the platform does not keep the fetcher alive. It requires that self be
    // owned by a shared_ptr.
    self->locationManager_->setDelegate(std::weak_ptr<kit::LocationManagerDelegate>(self));
    return self;
}

LocationManager::~LocationManager() {
    // A pending time-out would fail to lock its weak pointer anyway; invalidating keeps it from
    // firing at all.
    if (timeOut_) timeOut_->invalidate();
    if (locationManager_) {
        locationManager_->stopUpdatingLocation();
        locationManager_->setDelegate({});
    }
}

bool LocationManager::locationServicesEnabled() const { return kit::LocationManager::locationServicesEnabled(); }

void LocationManager::getCurrentLocation() {
    if (started_ || !locationManager_) return;
    started_ = true;
    locationManager_->startUpdatingLocation();
    // Valid only because create makes the object owned by a shared_ptr. The timer holds a weak
    // pointer so that it does not prolong the fetcher's life.
    std::weak_ptr<LocationManager> weak = shared_from_this();
    timeOut_ = kit::Timer::scheduled(kit::seconds(kTimeOut), false, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->stopUpdatingLocation(kTimedOutReason);
    });
}

void LocationManager::stopPlatformUpdates() {
    if (!locationManager_) return;
    locationManager_->stopUpdatingLocation();
    // With the delegate cleared, reports that arrive after the stop no longer reach the fetcher.
    locationManager_->setDelegate({});
}

void LocationManager::locationManagerDidUpdateToLocation(kit::LocationManager*, const kit::Location& newLocation,
                                                         const std::optional<kit::Location>&) {
    // A fix stamped 6 seconds ago is older than kMaxFixAge (5) and is dropped.
    if (kit::Clock::nowSeconds() - newLocation.timestamp > kMaxFixAge) return;  // cached from an earlier fetch
    // A negative accuracy marks an invalid fix.
    if (newLocation.horizontalAccuracy < 0) return;
    // Only a strictly better fix passes; one of equal accuracy, or with a NaN accuracy, is
    // dropped.
    if (bestEffortAtLocation_ && !(newLocation.horizontalAccuracy < bestEffortAtLocation_->horizontalAccuracy)) return;

    auto d = delegate_.lock();
    if (d) d->locationManagerDidUpdateLocation(this, newLocation);
    bestEffortAtLocation_ = newLocation;

    const double desired = locationManager_ ? locationManager_->desiredAccuracy() : kDesiredAccuracy;
    char line[96];
    std::snprintf(line, sizeof line, "Accuracy %f %f ", newLocation.horizontalAccuracy, desired);
    kit::Log::debug(line);

    // An 800 m fix against 1000 m desired becomes final; a 1500 m fix only waits for a better one
    // or the time-out.
    if (newLocation.horizontalAccuracy <= desired) {
        d = delegate_.lock();  // the update above may have changed it
        if (d && d->wantsFinalLocation() && !bestEffortReturn_) {
            // Set before the delegate call, so a stop made from inside that call reports nothing
            // more.
            bestEffortReturn_ = true;
            ended_ = true;
            stopPlatformUpdates();
            d->locationManagerDidReceiveLocation(this, newLocation);
        }
    }
}

void LocationManager::locationManagerDidFailWithError(kit::LocationManager*, const kit::LocationError& error) {
    if (error.code == kit::LocationError::LocationUnknown) return;  // the service keeps trying
    kit::Log::info("location: " + error.localizedDescription);
    stopUpdatingLocation("Error");
}

void LocationManager::stopUpdatingLocation(const std::string& reason) {
    stopPlatformUpdates();
    // A stop after the end still turns the platform off but reports nothing.
    if (bestEffortReturn_ || ended_) return;
    ended_ = true;
    kit::Log::debug("location: stopped (" + reason + ")");
    auto d = delegate_.lock();
    if (!d) return;
    if (bestEffortAtLocation_) {
        // The best fix so far is final, however coarse.
        if (d->wantsFinalLocation()) d->locationManagerDidReceiveLocation(this, *bestEffortAtLocation_);
    } else {
        d->locationManagerDidFail(this);
    }
}
