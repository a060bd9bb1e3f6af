#include "tests/support/TimeScale.h"

#include <cstdlib>

#ifndef __has_feature
#define __has_feature(x) 0
#endif

namespace razoz::test {

namespace {

// ThreadSanitizer runs the code about ten times slower, AddressSanitizer two to three times.
#if defined(__SANITIZE_THREAD__) || __has_feature(thread_sanitizer)
constexpr double kBuildScale = 10;
#elif defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
constexpr double kBuildScale = 4;
#else
constexpr double kBuildScale = 1;
#endif

double fromEnvironment() {
    const char* text = std::getenv("RAZOZ_TEST_TIME_SCALE");
    if (!text) return 1;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Anything but a plain number of at least 1 (no waits shorter than written) is ignored.
    return end != text && *end == '\0' && value >= 1 && value <= 1000 ? value : 1;
}

}  // namespace

double timeScale() {
    static const double scale = kBuildScale * fromEnvironment();
    return scale;
}

}  // namespace razoz::test
