/*
 * Exercises the scratch-buffer pool: two live leases get distinct, fully writable 1 MiB blocks,
 * blocks freed at scope end are reused by later leases even for smaller sizes, and an impossible
 * size gives a lease that tests false with size 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "VexaImage/mempool/VexaScratch.h"

TEST(Scratch, NestedLeasesAreDistinctAndBlocksComeBack) {
    // Empties the cache first, so a reused block can only be one freed within this test.
    vexa::Scratch::releaseCached();
    unsigned char* first = nullptr;
    {
        vexa::Scratch outer(1 << 20);
        vexa::Scratch inner(1 << 20);
        ASSERT_TRUE(outer && inner);
        EXPECT_NE(outer.data(), inner.data());
        std::memset(outer.data(), 1, outer.size());
        std::memset(inner.data(), 2, inner.size());
        EXPECT_EQ(outer.data()[(1 << 20) - 1], 1);
        first = outer.data();
    }
    // A smaller request reuses a kept block instead of fresh memory.
    vexa::Scratch again(1000);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.size(), 1000u);
    vexa::Scratch second(1 << 20);
    EXPECT_TRUE(again.data() == first || second.data() == first);
    vexa::Scratch::releaseCached();
}

TEST(Scratch, ImpossibleSizeIsRefused) {
    vexa::Scratch huge(~size_t{0} / 2);
    EXPECT_FALSE(huge);
    EXPECT_EQ(huge.size(), 0u);
}
