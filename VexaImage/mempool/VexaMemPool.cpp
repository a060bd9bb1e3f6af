/*
 * A fixed-count pool of equal buckets carved from one calloc block, with a descriptor and an
 * intrusive list item per bucket in two more arrays. Each bucket's own item moves between the free
 * and used lists, so alloc and free are list splices with no further allocation. Alloc takes the
 * free head and zeroes it; free appends the bucket at the free tail. Two process-wide pools serve
 * the warps: startPool makes them and cleanpool releases them, both under warpPoolMutex.
 */
#include "VexaImage/mempool/VexaMemPool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

int sf_sdlist_init(SDList* list, void (*callback)(void*)) {
    if (list == nullptr) return -1;
    list->count = 0;
    list->head = nullptr;
    list->tail = nullptr;
    list->freeCallback = callback;
    return 0;
}

// The item's old links are overwritten, so it must not still be on a list.
int sf_sdlist_append(SDList* list, void* data, SDListItem* item) {
    if (list == nullptr || item == nullptr) return -1;
    item->data = data;
    item->next = nullptr;
    item->previous = list->tail;
    if (list->tail != nullptr) {
        list->tail->next = item;
    } else {
        list->head = item;
    }
    list->tail = item;
    ++list->count;
    return 0;
}

// Assumes item is on this list; the removed item's own links are left as they were.
int sf_sdlist_remove(SDList* list, SDListItem* item) {
    if (list == nullptr || item == nullptr) return -1;
    if (item->next != nullptr) {
        item->next->previous = item->previous;
    } else {
        list->tail = item->previous;
    }
    if (item->previous != nullptr) {
        item->previous->next = item->next;
    } else {
        list->head = item->next;
    }
    // The pools' lists have no callback, so removal never frees bucket memory.
    if (list->freeCallback != nullptr) list->freeCallback(item->data);
    --list->count;
    if (list->count == 0) {
        list->head = nullptr;
        list->tail = nullptr;
    }
    return 0;
}

int sf_sdlist_remove_head(SDList* list) {
    if (list == nullptr || list->head == nullptr) return -1;
    return sf_sdlist_remove(list, list->head);
}

int sf_sdlist_clear(SDList* list) {
    if (list == nullptr) return -1;
    while (list->head != nullptr) sf_sdlist_remove_head(list);
    return 0;
}

// free accepts null, so this works on a partly made pool. Counts and lists are left for
// mempool_destroy to zero.
void mempool_free_blocks(MemPool* pool) {
    if (pool == nullptr) return;
    std::free(pool->data);
    pool->data = nullptr;
    std::free(pool->items);
    pool->items = nullptr;
    std::free(pool->descriptors);
    pool->descriptors = nullptr;
}

int mempool_init(MemPool* pool, int count, size_t size) {
    if (pool == nullptr || count <= 0 || size == 0) return 1;
    // The block must fit in memory's address range; nothing a warp needs comes close.
    if (size > kMaxImageBytes) return 1;
    pool->bucketSize = size;
    pool->data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(count), size));
    if (pool->data == nullptr) return 1;
    // Every failure after the data block exists goes through here, releasing all three arrays and
    // returning 1.
    auto fail = [pool](const char* what, int line) {
        std::printf("%s(%d) mempool_init(): %s\n", __FILE__, line, what);
        mempool_free_blocks(pool);
        return 1;
    };
    pool->items = static_cast<SDListItem*>(std::calloc(static_cast<size_t>(count), sizeof(SDListItem)));
    if (pool->items == nullptr) return fail("listpool is null", __LINE__);
    pool->descriptors = static_cast<MemBucket*>(std::calloc(static_cast<size_t>(count), sizeof(MemBucket)));
    if (pool->descriptors == nullptr) return fail("bucketpool is null", __LINE__);
    if (sf_sdlist_init(&pool->usedList, nullptr) != 0) return fail("Failed to initialize used list", __LINE__);
    if (sf_sdlist_init(&pool->freeList, nullptr) != 0) return fail("Failed to initialize free list", __LINE__);
    pool->freeCount = 0;
    // Buckets are appended in index order, so the first alloc hands out bucket 0 at the start of
    // the block.
    for (int i = 0; i < count; ++i) {
        MemBucket* bucket = &pool->descriptors[i];
        bucket->item = &pool->items[i];
        bucket->data = pool->data + static_cast<size_t>(i) * size;
        if (sf_sdlist_append(&pool->freeList, bucket, bucket->item) != 0) {
            return fail("Failed to add to free list", __LINE__);
        }
        ++pool->freeCount;
    }
    pool->usedCount = 0;
    pool->totalCount = count;
    return 0;
}

MemBucket* mempool_alloc(MemPool* pool) {
    if (pool == nullptr || pool->freeCount == 0 || pool->freeList.head == nullptr) return nullptr;
    SDListItem* item = pool->freeList.head;
    if (sf_sdlist_remove(&pool->freeList, item) != 0) {
        std::printf("Failure on sf_sdlist_remove\n");
        return nullptr;
    }
    --pool->freeCount;
    ++pool->usedCount;
    auto* bucket = static_cast<MemBucket*>(item->data);
    if (sf_sdlist_append(&pool->usedList, bucket, item) != 0) {
        std::printf("Failure on sf_sdlist_append\n");
        return nullptr;
    }
    // Zeroed on every alloc, not only by calloc, so a reused bucket never shows earlier bytes.
    std::memset(bucket->data, 0, pool->bucketSize);
    return bucket;
}

void mempool_free(MemPool* pool, MemBucket* bucket) {
    if (pool == nullptr || bucket == nullptr) return;
    if (sf_sdlist_remove(&pool->usedList, bucket->item) != 0) {
        std::printf("failure on remove from used_list");
        return;
    }
    --pool->usedCount;
    if (sf_sdlist_append(&pool->freeList, bucket, bucket->item) != 0) {
        std::printf("failure on add to free_list");
        return;
    }
    ++pool->freeCount;
}

int mempool_clean(MemPool* pool) {
    if (pool == nullptr) return -1;
    if (sf_sdlist_clear(&pool->usedList) != 0) return -1;
    pool->usedCount = 0;
    if (sf_sdlist_clear(&pool->freeList) != 0) return -1;
    pool->freeCount = 0;
    // Rebuilds from the descriptors, so buckets still in use become free. On a destroyed pool,
    // totalCount is 0 and both lists stay empty.
    for (int i = 0; i < pool->totalCount; ++i) {
        MemBucket* bucket = &pool->descriptors[i];
        if (sf_sdlist_append(&pool->freeList, bucket, bucket->item) != 0) return -1;
        ++pool->freeCount;
    }
    return 0;
}

int mempool_destroy(MemPool* pool) {
    if (pool == nullptr) return 1;
    mempool_free_blocks(pool);
    *pool = MemPool{};
    return 0;
}

namespace {
MemPool gPool1;  // guarded by warpPoolMutex()
MemPool gPool2;  // guarded by warpPoolMutex()

// Caller holds warpPoolMutex().
void cleanPoolsLocked() {
    mempool_clean(&gPool1);
    mempool_destroy(&gPool1);
    mempool_clean(&gPool2);
    mempool_destroy(&gPool2);
}
}  // namespace

MemPool& warpPool1() { return gPool1; }
MemPool& warpPool2() { return gPool2; }
std::mutex& warpPoolMutex() {
    // A function-local static is built once, on first use, even under concurrent first calls.
    static std::mutex m;
    return m;
}

void startPool(const _VexaImage* image) {
    std::lock_guard<std::mutex> lock(warpPoolMutex());
    // Started pools are released first, so a second start never strands the first blocks.
    if (gPool1.data != nullptr || gPool2.data != nullptr) cleanPoolsLocked();
    long long bytes = 0;
    if (image != nullptr) bytes = static_cast<long long>(image->nHeight) * image->nBytesPerRow;
    // A negative product compares above every size (unsigned), which the pool then refuses.
    size_t size = bytes < 0 ? ~size_t{0} : static_cast<size_t>(bytes);
    // A null image gives 0 bytes, which is raised to this floor.
    if (size < 20) size = 20;
    // Failures are only printed; an unmade pool makes mempool_alloc return null.
    if (mempool_init(&gPool1, kWarpPoolBuckets, size) != 0) std::printf("error in mempool initialization\n");
    if (mempool_init(&gPool2, 1, kProfileBucketBytes) != 0) std::printf("error in mempool initialization\n");
    std::printf("startPool\n");
}

void cleanpool() {
    std::lock_guard<std::mutex> lock(warpPoolMutex());
    cleanPoolsLocked();
    std::printf("cleanpool\n");
}

}  // namespace vexa
