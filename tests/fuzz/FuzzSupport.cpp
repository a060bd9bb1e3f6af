#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void quietLog() {
    static const bool once = [] {
        kit::Log::setSink([](kit::Log::Level, const std::string&) {});
        return true;
    }();
    (void)once;
}

const std::string& scratchDir() {
    // Kept for the whole process: the exit handler that removes the folder still reads it.
    static const std::string* dir = [] {
        std::string pattern = "/tmp/razoz-fuzz-XXXXXX";
        check(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        auto* made = new std::string(pattern);
        std::atexit([] { kit::files::removeAll(scratchDir()); });
        return made;
    }();
    return *dir;
}

}  // namespace razoz::fuzz
