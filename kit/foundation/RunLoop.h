#pragma once
// Per-thread run loops: posted functions and timers run in order on the loop's own thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/foundation/Clock.h"

namespace kit {

class RunLoop;

// A one-shot or repeating timer on a run loop. The loop keeps the timer (and so
// whatever its callback captured) alive until it fires once or is invalidated.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // On the calling thread's loop.
    static std::shared_ptr<Timer> scheduled(Clock::Duration interval, bool repeats, Callback fn);
    static std::shared_ptr<Timer> scheduledOn(RunLoop& loop, Clock::Duration interval, bool repeats,
                                              Callback fn);

    // Safe from any thread and from inside the callback; releases the callback.
    void invalidate();
    bool isValid() const { return valid_.load(); }
    // Runs the callback now; a one-shot timer is then invalidated.
    void fire();
    Clock::TimePoint fireDate() const;
    Clock::Duration interval() const { return interval_; }
    bool repeats() const { return repeats_; }

    Timer(Clock::Duration interval, bool repeats, Callback fn);

private:
    friend class RunLoop;
    Callback takeCallbackCopy() const;

    Clock::Duration interval_;
    bool repeats_;
    std::atomic<bool> valid_{true};
    std::weak_ptr<RunLoop> loop_;
    mutable std::mutex mutex_;  // guards callback_, fireDate_
    Callback callback_;
    Clock::TimePoint fireDate_;
    uint64_t seq_ = 0;
};

class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    // The main thread's loop (the thread that started the process).
    static RunLoop& main();
    static std::shared_ptr<RunLoop> mainShared();
    // The calling thread's loop, created on first use.
    static RunLoop& current();
    static std::shared_ptr<RunLoop> currentShared();
    static bool isMainThread();
    // Makes every loop re-check its timers (the manual clock moved).
    static void wakeAll();

    // Safe from any thread.
    void post(std::function<void()> fn);
    std::shared_ptr<Timer> postDelayed(Clock::Duration delay, std::function<void()> fn);

    // Runs until stop() (call on the loop's thread).
    void run();
    // Pumps until the predicate holds or `timeout` of real time passed; returns the predicate.
    bool runUntil(const std::function<bool()>& pred, Clock::Duration timeout);
    // Pumps for a stretch of real time.
    void runFor(Clock::Duration d);
    // Runs what is due now; true when something ran.
    bool runOnce();
    // Ends the innermost run(); safe from any thread.
    void stop();

    bool isRunning() const { return depth_.load() > 0; }
    bool isCurrent() const { return std::this_thread::get_id() == thread_; }
    std::thread::id threadId() const { return thread_; }
    size_t timerCount() const;
    // Posted functions not yet run plus one-shot timers due within `horizon` (the script host
    // waits for none; repeating timers never run out, so they do not count).
    size_t pendingWork(Clock::Duration horizon) const;

    explicit RunLoop(std::thread::id owner);
    ~RunLoop();

private:
    friend class Timer;
    void addTimer(const std::shared_ptr<Timer>& t);
    void removeTimer(const Timer* t);
    void wake();
    void waitForWork(std::chrono::steady_clock::time_point deadline, uint64_t seenGeneration);

    std::thread::id thread_;
    mutable std::mutex mutex_;  // guards posts_, timers_, generation_, nextSeq_
    std::condition_variable cv_;
    std::deque<std::function<void()>> posts_;
    std::vector<std::shared_ptr<Timer>> timers_;
    uint64_t generation_ = 0;
    uint64_t nextSeq_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> depth_{0};
};

// Runs fn on the main loop. Without waiting it is always queued; with waiting it runs
// directly when already on the main thread, else blocks until the main loop ran it.
void performOnMainThread(std::function<void()> fn, bool waitUntilDone = false);
// Queues fn on another thread's loop.
void performOn(const std::shared_ptr<RunLoop>& loop, std::function<void()> fn);

// Wraps fn(T&) so it runs only while the target is alive.
template <typename T, typename F>
auto weakly(const std::shared_ptr<T>& target, F fn) {
    return [w = std::weak_ptr<T>(target), fn = std::move(fn)](auto&&... args) {
        if (auto self = w.lock()) fn(*self, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace kit
