#pragma once
// Time for everything that waits: timers, delayed calls, cache lifetimes, fix ages.
// Tests install a ManualClock and advance it instead of sleeping.
#include <chrono>
#include <cstdint>

namespace kit {

class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Duration = std::chrono::duration<double>;  // seconds

    static TimePoint now();
    // Seconds since 1970-01-01 UTC.
    static double nowSeconds();
    static double toSeconds(TimePoint t);
    static TimePoint fromSeconds(double seconds);
    static bool isManual();
};

// Replaces the real clock for as long as it lives (one at a time).
class ManualClock {
public:
    // Default start: 2013-03-01 12:00:00 UTC, a fixed, plausible moment.
    explicit ManualClock(Clock::TimePoint start = Clock::fromSeconds(1362139200.0));
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    Clock::TimePoint now() const;
    void advance(Clock::Duration by);
    void set(Clock::TimePoint to);
};

inline Clock::Duration seconds(double s) { return Clock::Duration(s); }

}  // namespace kit
