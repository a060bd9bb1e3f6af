#pragma once
// A fresh app home for one test: points kit::Paths (and the settings) at a temporary
// folder and removes it afterwards. Every service host (and the mail relay) points at a
// loopback port where nothing listens, so a test that forgets to point them at its own
// server fails at once instead of reaching a real name.
#include <string>

namespace razoz::test {

// Where the test homes are made: TMPDIR, or /tmp when it is unset or empty.
std::string temporaryFolder();
// A new empty folder razoz-test-XXXXXX in base; "" when it cannot be made.
std::string makeTestHome(const std::string& base);

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::string& path() const { return path_; }

    // Where the hosts point until a test points them elsewhere: port 1 needs root to
    // listen on, so nothing there answers.
    static constexpr const char* kClosedHost = "127.0.0.1:1";

private:
    std::string path_;
    std::string previous_;
};

}  // namespace razoz::test
