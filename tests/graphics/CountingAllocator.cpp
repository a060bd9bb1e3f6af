/*
 * Wraps the C allocation functions so that each forwards to the C library's own and, while an
 * AllocationCount lives on the calling thread, adds each returned block's usable size to a
 * thread-local total, subtracts it on free, and keeps the highest total reached. In a sanitizer
 * build the wrappers are left out and allocationsCounted reports false.
 */
#include "tests/graphics/CountingAllocator.h"

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RAZOZ_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define RAZOZ_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// Plain thread-locals of the executable: reading them allocates nothing.
thread_local bool counting = false;
thread_local int64_t heldNow = 0;
thread_local int64_t heldPeak = 0;

[[maybe_unused]] void added(void* p) {
    if (!counting || !p) return;
    heldNow += int64_t(malloc_usable_size(p));
    // The peak only ever rises while counting; it is reset only by a new AllocationCount.
    heldPeak = std::max(heldPeak, heldNow);
}

[[maybe_unused]] void removed(void* p) {
    if (counting && p) heldNow -= int64_t(malloc_usable_size(p));
}

}  // namespace

#ifndef RAZOZ_OWN_ALLOCATOR

extern "C" {

void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    added(p);
    return p;
}

void free(void* p) {
    removed(p);
    __libc_free(p);
}

void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    added(p);
    return p;
}

void* realloc(void* old, size_t size) {
    // The old block's size is read before the call, since after a move or free it can no longer be
    // asked.
    const int64_t before = counting && old ? int64_t(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, size);
    // A null return with a nonzero size means failure and the old block is kept, so nothing is
    // subtracted; with size 0 a null return means the old block was freed.
    if (p || size == 0) heldNow -= counting ? before : 0;
    if (p) added(p);
    return p;
}

void* reallocarray(void* old, size_t count, size_t size) {
    size_t bytes = 0;
    // An overflowing product fails before realloc, leaving the old block untouched and uncounted.
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(old, bytes);
}

void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    added(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    // Alignment must be a power of two and a multiple of the pointer size: 24 fails, since 24 & 23
    // is 16.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }

// Rounds the size up to whole 4096-byte pages: 5000 becomes 8192.
void* pvalloc(size_t size) { return memalign(4096, (size + 4095) / 4096 * 4096); }

}  // extern "C"

#endif

namespace razoz::test {

bool allocationsCounted() {
#ifdef RAZOZ_OWN_ALLOCATOR
    return false;
#else
    return true;
#endif
}

AllocationCount::AllocationCount() {
    // Blocks freed here that were allocated before counting began push heldNow below zero, which
    // is why the totals are signed.
    heldNow = heldPeak = 0;
    counting = true;
}

AllocationCount::~AllocationCount() { counting = false; }

uint64_t AllocationCount::peak() const { return uint64_t(heldPeak); }

int64_t AllocationCount::held() const { return heldNow; }

}  // namespace razoz::test
