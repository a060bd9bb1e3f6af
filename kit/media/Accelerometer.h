#pragma once
// The phone's shared accelerometer: tests and the window host's keys say how the phone is
// held (x, y, z in g); the delegate hears each reading on the calling thread. Holding it
// upright reads (0, -1, 0); upside down (0, 1, 0); turned on its left side (-1, 0, 0); on
// its right side (1, 0, 0). Main thread only.
#include <memory>

namespace kit {

class Accelerometer;

struct Acceleration {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;  // seconds, kit::Clock
};

class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate() = default;
    virtual void accelerometerDidAccelerate(Accelerometer*, const Acceleration&) {}
};

class Accelerometer {
public:
    static Accelerometer& sharedAccelerometer();

    void setDelegate(std::weak_ptr<AccelerometerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<AccelerometerDelegate> delegate() const { return delegate_.lock(); }
    // Recorded; readings come when they are given, not by the interval.
    double updateInterval() const { return interval_; }
    void setUpdateInterval(double seconds) { interval_ = seconds; }

    // A reading: kept as the last one and handed to the delegate, when there is one.
    void accelerate(double x, double y, double z = 0);
    const Acceleration& lastAcceleration() const { return last_; }

    // The four ways to hold the phone.
    enum class Holding { Upright, UpsideDown, OnLeftSide, OnRightSide };
    void hold(Holding holding);

private:
    Accelerometer() = default;
    std::weak_ptr<AccelerometerDelegate> delegate_;
    double interval_ = 0.1;
    Acceleration last_{0, -1, 0, 0};
};

}  // namespace kit
