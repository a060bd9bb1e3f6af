/*
 * Tests the doubly linked list and the bucket pool built on it, then the two shared warp pools
 * that ImageFilter starts and cleans. freeListOrder walks a pool's free list from its head so a
 * test can compare the order in which buckets will be handed out. The pool tests follow the pool's
 * life: init, alloc until empty, free, clean and destroy, checking the free and used counters at
 * each step. The warp pool tests read warpPool1 and warpPool2 only while holding warpPoolMutex,
 * and call cleanPool so that no pool is left started for the next test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PictureFixture.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/mempool/VexaMemPool.h"

using namespace vexa;

namespace {

// Casts each list item's data back to the bucket that owns it, so the result can be compared
// directly with pointers returned by mempool_alloc.
std::vector<MemBucket*> freeListOrder(const MemPool& pool) {
    std::vector<MemBucket*> order;
    for (SDListItem* i = pool.freeList.head; i != nullptr; i = i->next) order.push_back(static_cast<MemBucket*>(i->data));
    return order;
}

}  // namespace

TEST(SDList, AppendRemoveKeepsHeadTailAndCount) {
    SDList list;
    SDListItem a, b, c;
    int x = 1, y = 2, z = 3;
    ASSERT_EQ(sf_sdlist_init(&list, nullptr), 0);
    // Appending without an item node is refused, and the count of 3 checked below shows this call
    // added nothing.
    EXPECT_EQ(sf_sdlist_append(&list, &x, nullptr), -1);
    sf_sdlist_append(&list, &x, &a);
    sf_sdlist_append(&list, &y, &b);
    sf_sdlist_append(&list, &z, &c);
    EXPECT_EQ(list.count, 3);
    sf_sdlist_remove(&list, &b);  // middle
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.previous, &a);
    sf_sdlist_remove(&list, &c);  // tail
    EXPECT_EQ(list.tail, &a);
    sf_sdlist_remove(&list, &a);  // the only one
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    // Removing the head of an empty list reports -1 rather than touching the null head.
    EXPECT_EQ(sf_sdlist_remove_head(&list), -1);
}

TEST(MemPool, RefusesEmptySizes) {
    MemPool pool;
    // A zero bucket count, a zero bucket size and a null pool are each refused with 1. The pool
    // must then still read as empty, so a later alloc finds nothing to hand out.
    EXPECT_EQ(mempool_init(&pool, 0, 16), 1);
    EXPECT_EQ(mempool_init(&pool, 2, 0), 1);
    EXPECT_EQ(mempool_init(nullptr, 2, 16), 1);
    EXPECT_EQ(pool.data, nullptr);
    EXPECT_EQ(pool.totalCount, 0);
    EXPECT_EQ(mempool_alloc(&pool), nullptr);
    EXPECT_EQ(mempool_destroy(nullptr), 1);
}

TEST(MemPool, HandsOutInFreeListOrderZeroedAndCleansBackToIndexOrder) {
    MemPool pool;
    // Two buckets of 8 bytes, carved one after the other from one block: bucket 0 starts at
    // pool.data and bucket 1 at pool.data + 8.
    ASSERT_EQ(mempool_init(&pool, 2, 8), 0);
    MemBucket* b0 = mempool_alloc(&pool);
    MemBucket* b1 = mempool_alloc(&pool);
    ASSERT_NE(b0, nullptr);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b0->data, pool.data);
    EXPECT_EQ(b1->data, pool.data + 8);
    // With both buckets out, alloc returns null instead of growing the pool.
    EXPECT_EQ(mempool_alloc(&pool), nullptr);
    EXPECT_EQ(pool.usedCount, 2);
    EXPECT_EQ(pool.freeCount, 0);

    // The 77 written here must not survive a free and a fresh alloc: the same bucket comes back
    // with its bytes cleared.
    b0->data[3] = 77;
    mempool_free(&pool, b0);
    MemBucket* again = mempool_alloc(&pool);
    EXPECT_EQ(again, b0);
    EXPECT_EQ(again->data[3], 0);

    // Give bucket 1 back first: the free list is then 1, 0 until a clean.
    mempool_free(&pool, b1);
    mempool_free(&pool, again);
    EXPECT_EQ(freeListOrder(pool), (std::vector<MemBucket*>{b1, b0}));
    // One bucket is left in use, so clean must reclaim a used bucket as well as put the free ones
    // back into index order.
    mempool_alloc(&pool);
    ASSERT_EQ(mempool_clean(&pool), 0);
    EXPECT_EQ(pool.freeCount, pool.totalCount);
    EXPECT_EQ(pool.usedCount, 0);
    EXPECT_EQ(freeListOrder(pool), (std::vector<MemBucket*>{b0, b1}));
    // Destroy releases the block and zeroes the size, leaving a pool that init can take again.
    EXPECT_EQ(mempool_destroy(&pool), 0);
    EXPECT_EQ(pool.data, nullptr);
    EXPECT_EQ(pool.bucketSize, 0u);
}

TEST(MemPool, StartPoolSizesTheBucketsForThePhoto) {
    struct Case {
        kit::ImagePtr image;
        size_t bucket;
    };
    // One case is a real photo and one is a null image. A null image still starts both pools, with
    // a fixed bucket size for pool 1.
    const Case cases[] = {{picturetest::solid(640, 480, {1, 2, 3, 255}), 480u * 2563u}, {nullptr, 20u}};
    for (const Case& c : cases) {
        ImageFilter::startPool(c.image);
        {
            std::lock_guard<std::mutex> lock(warpPoolMutex());
            EXPECT_EQ(warpPool1().totalCount, 2);
            EXPECT_EQ(warpPool1().bucketSize, c.bucket);
            EXPECT_EQ(warpPool2().totalCount, 1);
            EXPECT_EQ(warpPool2().bucketSize, 804u);
        }
        // cleanPool releases pool 1's block and empties pool 2. The mutex is taken again before
        // these are read.
        ImageFilter::cleanPool();
        std::lock_guard<std::mutex> lock(warpPoolMutex());
        EXPECT_EQ(warpPool1().data, nullptr);
        EXPECT_EQ(warpPool2().totalCount, 0);
    }
}

TEST(MemPool, StartingStartedPoolsReplacesThem) {
    ImageFilter::startPool(picturetest::solid(8, 8, {0, 0, 0, 255}));
    // Starting again with a 16 x 4 photo replaces the 8 x 8 pools: the bucket size follows the
    // newer photo and both buckets are free.
    ImageFilter::startPool(picturetest::solid(16, 4, {0, 0, 0, 255}));
    {
        std::lock_guard<std::mutex> lock(warpPoolMutex());
        EXPECT_EQ(warpPool1().bucketSize, 4u * 67u);
        EXPECT_EQ(warpPool1().freeCount, 2);
    }
    ImageFilter::cleanPool();
}
