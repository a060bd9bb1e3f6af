#pragma once
// The process's memory allocator setting, made once at start-up.

namespace kit {

// Keeps freed picture-sized buffers in the heap for the next one instead of handing them back
// to the system: a fresh buffer from the system faults in every page again, which costs a
// photo pass more than its arithmetic. Call before any thread starts; later calls do nothing.
void tuneAllocator();

}  // namespace kit
