#pragma once
// A fixed-bucket memory pool over one zero-filled block, with its free and used buckets on
// two intrusive doubly linked lists, and the two process-wide pools of the pooled warps.
// Pools and lists take no locks; the warp pools are guarded by warpPoolMutex().
#include <cstddef>
#include <mutex>

namespace vexa {

struct _VexaImage;

struct SDListItem {
    void* data = nullptr;
    SDListItem* next = nullptr;
    SDListItem* previous = nullptr;
};

struct SDList {
    int count = 0;
    SDListItem* head = nullptr;
    SDListItem* tail = nullptr;
    void (*freeCallback)(void*) = nullptr;  // called with an item's data when it is taken out
};

// 0 on success, -1 on failure (no list or no item).
int sf_sdlist_init(SDList* list, void (*callback)(void*));
int sf_sdlist_append(SDList* list, void* data, SDListItem* item);
int sf_sdlist_remove(SDList* list, SDListItem* item);
int sf_sdlist_remove_head(SDList* list);
int sf_sdlist_clear(SDList* list);

struct MemBucket {
    SDListItem* item = nullptr;  // the list item that carries this bucket
    void* reserved = nullptr;
    unsigned char* data = nullptr;
};

struct MemPool {
    unsigned char* data = nullptr;
    MemBucket* descriptors = nullptr;
    SDListItem* items = nullptr;
    int freeCount = 0;
    int usedCount = 0;
    int totalCount = 0;
    SDList freeList;
    SDList usedList;
    size_t bucketSize = 0;
};

// 0 when made; 1 for no pool, count or size 0, or memory that cannot be had (pool left
// released).
int mempool_init(MemPool* pool, int count, size_t size);
// A zeroed bucket, or null when none is free or the pool is not made.
MemBucket* mempool_alloc(MemPool* pool);
void mempool_free(MemPool* pool, MemBucket* bucket);
// Every bucket back on the free list in index order; 0, or -1.
int mempool_clean(MemPool* pool);
// Releases everything and zeroes the record; 0, or 1 for no pool.
int mempool_destroy(MemPool* pool);
void mempool_free_blocks(MemPool* pool);

// The warp pools: pool 1 of two buckets sized for one photo's pixels (at least 20 bytes),
// pool 2 of one 804-byte bucket (a bloat profile of 201 floats).
constexpr int kWarpPoolBuckets = 2;
constexpr size_t kProfileBucketBytes = 804;
constexpr int kMaxPooledBloatRadius = 200;

// Sizes pool 1 for the record (height * stride, pixels or not) and makes both pools. Pools
// that are already made are cleaned first.
void startPool(const _VexaImage* image);
void cleanpool();
// The pools themselves, for the pooled warps and the tests; hold warpPoolMutex() while using.
MemPool& warpPool1();
MemPool& warpPool2();
std::mutex& warpPoolMutex();

}  // namespace vexa
