#pragma once
// One time scale for every wait of the tests: how long a test waits for an event or lets work
// settle, the fixture server's delays, and the time-outs a test gives the code it drives. A
// sanitizer build runs several times slower, a busy or slow machine may too; a test of a time-out
// stretches both sides alike, so only the order of events counts, never a margin.
#include <chrono>

#include "kit/foundation/Clock.h"

namespace razoz::test {

// The build's own factor (1, larger under the sanitizers) times RAZOZ_TEST_TIME_SCALE when that
// names a number of at least 1.
double timeScale();

// `seconds` of test time in real time.
inline kit::Clock::Duration scaled(double seconds) { return kit::Clock::Duration(seconds * timeScale()); }
template <typename Rep, typename Period>
kit::Clock::Duration scaled(std::chrono::duration<Rep, Period> d) {
    return scaled(std::chrono::duration<double>(d).count());
}

}  // namespace razoz::test
