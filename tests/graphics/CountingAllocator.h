#pragma once
// What a thread really allocates, counted in this test binary's own malloc (it forwards to the C
// library's), so that a decoder's estimate is checked against every allocation the decoding
// libraries and the codecs make, not against the test's arithmetic.
#include <cstdint>

namespace razoz::test {

// False in a sanitizer build, whose own allocator stays in place: the counts are then not kept.
bool allocationsCounted();

// While one lives, the calling thread's allocations and frees are counted, by the usable size
// of each block. One at a time on a thread.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    // The most held at once above what was held when it began, and what is held now.
    uint64_t peak() const;
    int64_t held() const;
};

}  // namespace razoz::test
