#pragma once
// A function tests set to see where and when a piece of work runs; called from any thread.
#include <functional>
#include <mutex>
#include <utility>

class TestWatcher {
public:
    void set(std::function<void()> watcher) {
        std::lock_guard<std::mutex> lock(mutex_);
        watcher_ = std::move(watcher);
    }
    // Runs it outside the lock: it may wait for the test.
    void operator()() const {
        std::function<void()> watcher;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            watcher = watcher_;
        }
        if (watcher) watcher();
    }

private:
    mutable std::mutex mutex_;  // guards watcher_
    std::function<void()> watcher_;
};
