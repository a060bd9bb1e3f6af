// Every test program's entry.
//
// The program gets an app home of its own before anything runs: whatever RAZOZ_HOME or HOME
// say, no test reads the user's settings or touches the user's files, and the settings a
// TempHome leaves behind are those of this empty home, not the user's.
//
// The shared worker pool is shut down before the program's statics are torn down: its exit
// handler runs only after the statics made since the pool's first use (picture caches, drawing
// state) are gone, and work still running then could use them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "kit/foundation/Files.h"
#include "kit/foundation/WorkerPool.h"
#include "tests/support/TestMain.h"

namespace {
// Plain bytes: filled before any other static of the program is made.
char gProcessHome[64];

// Priority 101 runs ahead of every static initializer of the program, so nothing made at start
// (settings, paths) can see the environment's home first.
__attribute__((constructor(101))) void enterProcessHome() {
    std::snprintf(gProcessHome, sizeof gProcessHome, "/tmp/razoz-test-XXXXXX");
    if (!::mkdtemp(gProcessHome)) {
        std::perror("test home");
        std::abort();
    }
    ::setenv("RAZOZ_HOME", gProcessHome, 1);
}
}  // namespace

namespace razoz::test {
const char* processHome() { return gProcessHome; }
}  // namespace razoz::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    kit::WorkerPool::shutdownShared();
    kit::files::removeAll(gProcessHome);
    return result;
}
