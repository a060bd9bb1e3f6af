#pragma once
// Stands in for a screen's page-read watcher while it lives: counts the reads that start on the
// main thread and off it, and holds a few of those that start on a worker there until opened (or
// until it goes), so that a test can act while a page is being read.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "kit/foundation/RunLoop.h"

namespace razoz::test {

class PageReads {
public:
    using Install = void (*)(std::function<void()>);

    // Holds `toHold` reads after the first `toPass` of the workers' reads.
    explicit PageReads(Install install, size_t toHold = 0, size_t toPass = 0) : install_(install) {
        state_->toHold = toHold;
        state_->toPass = toPass;
        install_([state = state_] { state->started(); });
    }
    ~PageReads() {
        open();
        install_(nullptr);
    }
    PageReads(const PageReads&) = delete;
    PageReads& operator=(const PageReads&) = delete;

    size_t onMain() const { return state_->onMain.load(); }
    size_t offMain() const { return state_->offMain.load(); }
    // Reads held on their worker now.
    size_t held() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->held;
    }
    // Lets the held reads go, and every later one.
    void open() {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->open = true;
        }
        state_->cv.notify_all();
    }

private:
    // Shared with the workers, which may still hold a copy of the watcher after it is removed.
    struct State {
        std::atomic<size_t> onMain{0}, offMain{0};
        std::mutex mutex;  // guards toPass, toHold, held and open
        std::condition_variable cv;
        size_t toPass = 0, toHold = 0, held = 0;
        bool open = false;

        void started() {
            if (kit::RunLoop::isMainThread()) {
                ++onMain;  // never held: the main thread would wait for itself
                return;
            }
            ++offMain;
            std::unique_lock<std::mutex> lock(mutex);
            if (toPass > 0) {
                --toPass;
                return;
            }
            if (open || toHold == 0) return;
            --toHold;
            ++held;
            cv.wait(lock, [this] { return open; });
            --held;
        }
    };
    Install install_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace razoz::test
