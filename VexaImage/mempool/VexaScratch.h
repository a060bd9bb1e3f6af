#pragma once
// Per-thread reusable memory for the temporaries of one pixel operation. A photo-sized
// temporary from the allocator is fresh pages on every call (the allocator hands large
// blocks back to the system), and faulting them in costs more than the work itself.
#include <cstddef>

namespace vexa {

class Scratch {
public:
    // Uninitialised bytes; data() is null when the memory cannot be had or the size is
    // beyond the record cap.
    explicit Scratch(size_t bytes);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    unsigned char* data() const { return data_; }
    size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

    // Drops what this thread keeps (tests, memory warnings).
    static void releaseCached();

private:
    unsigned char* data_ = nullptr;
    size_t capacity_ = 0;
    size_t size_ = 0;
};

}  // namespace vexa
