#pragma once
// Holds every task thread of the shared worker pool until released (or gone): work posted
// meanwhile waits behind the holds, so a test sees what the main loop does without it.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "kit/foundation/WorkerPool.h"

namespace razoz::test {

class PoolHold {
public:
    PoolHold() {
        for (size_t i = 0; i < kit::WorkerPool::shared().threadLimit(); ++i)
            kit::WorkerPool::shared().post([gate = gate_] {
                std::unique_lock<std::mutex> lock(gate->mutex);
                gate->cv.wait(lock, [&] { return gate->open; });
            });
    }
    ~PoolHold() { release(); }
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

    void release() {
        {
            std::lock_guard<std::mutex> lock(gate_->mutex);
            gate_->open = true;
        }
        gate_->cv.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;  // guards open
        std::condition_variable cv;
        bool open = false;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

}  // namespace razoz::test
