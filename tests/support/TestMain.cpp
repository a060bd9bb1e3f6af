// Every test program's entry.
//
// The program gets an app home of its own before anything runs: whatever RAZOZ_HOME or HOME
// say, no test reads the user's settings or touches the user's files, and the settings a
// TempHome leaves behind are those of this empty home, not the user's.
//
// The picture door and the shared worker pool are shut down before the program's statics are torn down: its exit
// handler runs only after the statics made since the pool's first use (picture caches, drawing
// state) are gone, and work still running then could use them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Priority 101 runs ahead of every static initializer of the program, so nothing made at start
// (settings, paths) can see the environment's home first.
__attribute__((constructor(101))) void enterProcessHome() {
    const std::string base = razoz::test::temporaryFolder();
    const std::string home = razoz::test::makeTestHome(base);
    if (home.empty() || home.size() >= sizeof gProcessHome) {
        std::fprintf(stderr, "cannot make the test home in %s (TMPDIR)\n", base.c_str());
        std::abort();
    }
    std::memcpy(gProcessHome, home.c_str(), home.size() + 1);
    ::setenv("RAZOZ_HOME", gProcessHome, 1);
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
