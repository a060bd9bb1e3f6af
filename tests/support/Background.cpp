#include "tests/support/Background.h"

#include "kit/foundation/WorkerPool.h"
#include "kit/net/OutsidePictures.h"

namespace razoz::test {

size_t backgroundBusyCount() {
    // The pool first: its tasks may ask the door; the door's answers go to the run loop.
    return kit::WorkerPool::shared().busyCount() + kit::outside_pictures::busyCount();
}

}  // namespace razoz::test
