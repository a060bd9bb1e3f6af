/*
 * Keeps the shared accelerometer's last reading and hands each new one to the delegate; hold turns
 * the four ways of holding the phone into readings of 1 g along one axis.
 */
#include "kit/media/Accelerometer.h"

#include "kit/foundation/Clock.h"

namespace kit {

Accelerometer& Accelerometer::sharedAccelerometer() {
    static Accelerometer* shared = new Accelerometer();  // lives for the process
    return *shared;
}

void Accelerometer::accelerate(double x, double y, double z) {
    // Stored before the delegate runs, so lastAcceleration already shows this reading during the
    // callback.
    last_ = {x, y, z, Clock::nowSeconds()};
    // A copy is handed on, so the delegate keeps this reading even if it calls accelerate again.
    const Acceleration reading = last_;
    if (auto d = delegate()) d->accelerometerDidAccelerate(this, reading);
}

void Accelerometer::hold(Holding holding) {
    switch (holding) {
        case Holding::Upright: accelerate(0, -1); break;
        case Holding::UpsideDown: accelerate(0, 1); break;
        case Holding::OnLeftSide: accelerate(-1, 0); break;
        case Holding::OnRightSide: accelerate(1, 0); break;
    }
}

}  // namespace kit
