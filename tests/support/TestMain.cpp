// Every test program's entry.
//
// The program gets an app home of its own before anything runs: whatever RAZOZ_HOME or HOME
// say, no test reads the user's settings or touches the user's files, and the settings a
// TempHome leaves behind are those of this empty home, not the user's.
//
// A death test's child (a copy of the program) makes its home inside the home of the program
// that started it: a child that dies on purpose cannot remove its own.
//
// At exit, after every static is gone, no home the program made may be left: something that
// writes there after its test (a worker, a late reply, a destructor) would leave it in TMPDIR.
//
// The picture door and the shared worker pool are shut down before the program's statics are
// torn down: the pool's exit handler runs only after the statics made since its first use
// (picture caches, drawing state) are gone, and work still running then could use them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "kit/foundation/Files.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Codecs.h"
#include "kit/net/OutsidePictures.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestMain.h"

namespace {
// Plain bytes: filled before any other static of the program is made (a string here would be
// constructed again after this).
char gProcessHome[PATH_MAX];

// Names the home of a running test program to the death tests' children it starts.
constexpr const char* kOuterHomeVariable = "RAZOZ_TEST_OUTER_HOME";

// True in a copy of the program that runs one death test's statement.
bool isDeathTestChild() {
    std::FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (!file) return false;
    std::string line;
    char chunk[1024];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) line.append(chunk, n);
    std::fclose(file);
    return line.find("--gtest_internal_run_death_test=") != std::string::npos;
}

// Lists a few of what is left in a home, to tell which work wrote it.
void describeLeftovers(const std::string& home) {
    std::error_code error;
    int shown = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(home, error);
         !error && it != std::filesystem::recursive_directory_iterator() && shown < 20; it.increment(error), ++shown)
        std::fprintf(stderr, "  %s\n", it->path().c_str());
}

// Runs after every static of the program is destroyed (registered before any was made).
void checkNoHomeLeft() {
    bool left = false;
    for (const std::string& home : razoz::test::testHomesMade()) {
        std::error_code error;
        if (!std::filesystem::exists(home, error)) continue;
        std::fprintf(stderr, "a test home was left behind at exit: %s%s\n", home.c_str(),
                     home == gProcessHome ? " (the program's own)" : "");
        describeLeftovers(home);
        std::filesystem::remove_all(home, error);
        left = true;
    }
    if (!left) return;
    std::fflush(nullptr);
    ::_exit(1);
}

// Priority 101 runs ahead of every static initializer of the program, so nothing made at start
// (settings, paths) can see the environment's home first.
__attribute__((constructor(101))) void enterProcessHome() {
    const char* outer = isDeathTestChild() ? std::getenv(kOuterHomeVariable) : nullptr;
    std::error_code error;
    const std::string base = outer && *outer && std::filesystem::is_directory(outer, error)
                                 ? std::string(outer)
                                 : razoz::test::temporaryFolder();
    const std::string home = razoz::test::makeTestHome(base);
    if (home.empty() || home.size() >= sizeof gProcessHome) {
        std::fprintf(stderr, "cannot make the test home in %s (TMPDIR)\n", base.c_str());
        std::abort();
    }
    std::memcpy(gProcessHome, home.c_str(), home.size() + 1);
    ::setenv("RAZOZ_HOME", gProcessHome, 1);
    ::setenv(kOuterHomeVariable, gProcessHome, 1);
    std::atexit(checkNoHomeLeft);
}
}  // namespace

namespace razoz::test {
const char* processHome() { return gProcessHome; }
void failOnMainThreadDecode() { ADD_FAILURE() << "an outside picture was decoded on the main thread"; }
}  // namespace razoz::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    kit::codecs::setMainThreadDecodeHandler(razoz::test::failOnMainThreadDecode);
    const int result = RUN_ALL_TESTS();
    kit::outside_pictures::shutdown();
    kit::WorkerPool::shutdownShared();
    kit::files::removeAll(gProcessHome);
    return result;
}
