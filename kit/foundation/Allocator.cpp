#include "kit/foundation/Allocator.h"

#include <malloc.h>

#include <cstdlib>
#include <mutex>

namespace kit {
namespace {

// Buffers up to this size come from the heap rather than from a mapping of their own (the
// allocator's limit): a 2048 x 1536 photo's bytes stay below it, a camera photo's may not.
constexpr int kMappedFrom = 32 << 20;
// Free memory at the heap's top handed back only past this much: a few photo-sized buffers.
constexpr int kKeptFree = 64 << 20;

}  // namespace

void tuneAllocator() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // A setting from the environment wins: it is there to measure or rule out this one.
        if (std::getenv("GLIBC_TUNABLES")) return;
        mallopt(M_MMAP_THRESHOLD, kMappedFrom);
        mallopt(M_TRIM_THRESHOLD, kKeptFree);
#endif
    });
}

}  // namespace kit
