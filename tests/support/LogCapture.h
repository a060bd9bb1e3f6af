#pragma once
// The log lines written while it lives, from any thread: the one log capture of the tests. It
// puts back the sink and the level it found when it goes, also when an assertion ends the test
// early, so no sink outlives what it writes to.
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Log.h"

namespace razoz::test {

class LogCapture {
public:
    // Keeps the lines at `least` and above, and sets the log's level there while it lives (a test
    // sees what it asks for whatever RAZOZ_LOG_LEVEL says). Nothing reaches the standard error.
    explicit LogCapture(kit::Log::Level least = kit::Log::Level::Info);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines so far, in order.
    std::vector<std::string> lines() const;
    // Every line with its level.
    std::vector<std::pair<kit::Log::Level, std::string>> entries() const;
    // The lines so far, forgotten here.
    std::vector<std::string> take();
    void clear();
    bool empty() const;
    size_t size() const;
    // Whether any line holds the fragment.
    bool mentions(const std::string& fragment) const;
    // The level of every line holding the fragment, in order.
    std::vector<kit::Log::Level> levelsOf(const std::string& fragment) const;

private:
    mutable std::mutex mutex_;  // lines arrive on any thread
    std::vector<std::pair<kit::Log::Level, std::string>> entries_;
    kit::Log::Level least_;
    kit::Log::Level previousLevel_;
    kit::Log::Sink previous_;
};

}  // namespace razoz::test
