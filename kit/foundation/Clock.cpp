/*
 * Time comes from the system clock unless a ManualClock is alive; then every Clock::now reads one
 * shared time that the ManualClock's advance and set move. Each change to that shared state,
 * including the ManualClock going away, wakes every RunLoop so that waits recompute their
 * deadlines against the new time.
 */
#include "kit/foundation/Clock.h"

#include <atomic>
#include <mutex>

#include "kit/foundation/RunLoop.h"

namespace kit {
namespace {
// Guarded by gMutex: whether a manual clock is installed and its time.
std::mutex gMutex;
bool gManual = false;
Clock::TimePoint gManualNow;
}  // namespace

Clock::TimePoint Clock::now() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gManual) return gManualNow;
    return std::chrono::system_clock::now();
}

double Clock::nowSeconds() { return toSeconds(now()); }

double Clock::toSeconds(TimePoint t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

Clock::TimePoint Clock::fromSeconds(double seconds) {
    // The double seconds are cut to the clock's tick without rounding; 1.5 gives a point 1.5 s
    // after the epoch.
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds)));
}

bool Clock::isManual() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gManual;
}

ManualClock::ManualClock(Clock::TimePoint start) {
    std::lock_guard<std::mutex> lock(gMutex);
    gManual = true;
    gManualNow = start;
}

ManualClock::~ManualClock() {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gManual = false;
    }
    RunLoop::wakeAll();
}

Clock::TimePoint ManualClock::now() const { return Clock::now(); }

void ManualClock::advance(Clock::Duration by) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gManualNow += std::chrono::duration_cast<Clock::TimePoint::duration>(by);
    }
    RunLoop::wakeAll();
}

void ManualClock::set(Clock::TimePoint to) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gManualNow = to;
    }
    RunLoop::wakeAll();
}

}  // namespace kit
