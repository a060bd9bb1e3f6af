#pragma once
// Whether any work off the main thread is still on its way: the shared worker pool's tasks and
// the picture door's decodes (whose answers are on the run loop once neither is busy).
#include <cstddef>

namespace razoz::test {

size_t backgroundBusyCount();
inline bool backgroundIdle() { return backgroundBusyCount() == 0; }

}  // namespace razoz::test
