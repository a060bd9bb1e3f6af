// Every test program's entry. The shared worker pool is shut down before the program's statics
// are torn down: its exit handler runs only after the statics made since the pool's first use
// (picture caches, drawing state) are gone, and work still running then could use them.
#include <gtest/gtest.h>

#include "kit/foundation/WorkerPool.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    kit::WorkerPool::shutdownShared();
    return result;
}
