#include "VexaImage/mempool/VexaScratch.h"

#include <cstdlib>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

namespace {

// A few blocks per thread, none larger than a big photo's plane set: enough for the
// nested temporaries of one operation without holding on to much.
constexpr int kSlots = 4;
constexpr size_t kLargestKept = size_t{64} << 20;

struct Block {
    unsigned char* data = nullptr;
    size_t capacity = 0;
};

struct Cache {
    Block slots[kSlots];
    ~Cache() {
        for (Block& b : slots) std::free(b.data);
    }
};

Cache& cache() {
    thread_local Cache c;
    return c;
}

}  // namespace

Scratch::Scratch(size_t bytes) : size_(bytes) {
    // Nothing a record could need is larger than the record cap.
    if (bytes > kMaxImageBytes) {
        size_ = 0;
        return;
    }
    if (bytes == 0) bytes = 1;
    Cache& c = cache();
    // The smallest kept block that is big enough.
    int best = -1;
    for (int i = 0; i < kSlots; ++i) {
        const Block& b = c.slots[i];
        if (b.data != nullptr && b.capacity >= bytes && (best < 0 || b.capacity < c.slots[best].capacity)) best = i;
    }
    if (best >= 0) {
        data_ = c.slots[best].data;
        capacity_ = c.slots[best].capacity;
        c.slots[best] = Block{};
        return;
    }
    data_ = static_cast<unsigned char*>(std::malloc(bytes));
    capacity_ = data_ ? bytes : 0;
    if (data_ == nullptr) size_ = 0;
}

Scratch::~Scratch() {
    if (data_ == nullptr) return;
    if (capacity_ <= kLargestKept) {
        Cache& c = cache();
        // An empty slot, else the smallest kept block if this one is bigger.
        int slot = -1;
        for (int i = 0; i < kSlots; ++i) {
            if (c.slots[i].data == nullptr) {
                slot = i;
                break;
            }
            if (c.slots[i].capacity < capacity_ && (slot < 0 || c.slots[i].capacity < c.slots[slot].capacity)) slot = i;
        }
        if (slot >= 0) {
            std::free(c.slots[slot].data);
            c.slots[slot] = Block{data_, capacity_};
            return;
        }
    }
    std::free(data_);
}

void Scratch::releaseCached() {
    Cache& c = cache();
    for (Block& b : c.slots) {
        std::free(b.data);
        b = Block{};
    }
}

}  // namespace vexa
