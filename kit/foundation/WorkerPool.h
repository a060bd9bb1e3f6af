#pragma once
// A bounded set of worker threads for blocking work (files, network, parsing), so that a burst
// of requests never becomes a burst of threads. The pool owns its threads and joins them in
// shutdown(); nothing in the process runs on a detached thread.
//
// Two kinds of work, each with its own thread limit:
// - tasks (post, postTaskAndReply): short blocking work. Threads start on demand up to
//   threadLimit(); beyond it tasks wait in order. A task must never wait for other pool work.
// - long jobs (postLongJob): work that holds a thread for its life, e.g. a feed reader that runs
//   its own run loop until its download ends. Each gets a fresh thread (so a fresh run loop) that
//   ends with it; beyond longJobLimit() they wait in order. A long job may wait for tasks (its
//   download is one): tasks never queue behind long jobs, so that wait cannot deadlock.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "kit/foundation/RunLoop.h"

namespace kit {

class WorkerPool {
public:
    // Task threads: max(4, hardware threads); long jobs: 4 at a time.
    static size_t defaultThreadLimit();
    static constexpr size_t kDefaultLongJobLimit = 4;

    // The process's pool, created on first use and never destroyed; the app shuts it down at
    // exit. It also shuts down from an exit handler, so workers never outlive the process's
    // libraries.
    static WorkerPool& shared();
    // shutdown() on the shared pool (a no-op when it was never used).
    static void shutdownShared();

    // Limits of 0 count as 1.
    explicit WorkerPool(size_t threadLimit = defaultThreadLimit(), size_t longJobLimit = kDefaultLongJobLimit);
    // Shuts down (joins) if that has not happened yet.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues a task. False when refused (the pool is shutting down): the task is dropped unrun.
    bool post(std::function<void()> task);
    // Queues a job that keeps its thread until it returns. False when refused.
    bool postLongJob(std::function<void()> job);

    // Runs task() on a worker, then reply(target, result) on the run loop of the calling thread,
    // only if `target` (held weakly) is still alive then. Nothing is replied when the caller's
    // loop is gone. The result must be copyable (it travels in a posted function). False when
    // refused.
    template <typename T, typename Task, typename Reply>
    bool postTaskAndReply(const std::shared_ptr<T>& target, Task task, Reply reply);

    // Refuses new work from outside the pool, lets queued and running work finish (work in
    // progress may still queue its follow-up tasks), then joins every thread. Safe to call
    // more than once; must not be called from one of the pool's own threads (returns false).
    bool shutdown();

    size_t threadLimit() const;
    size_t longJobLimit() const;
    // Threads alive now (tasks and long jobs), for tests and diagnostics.
    size_t threadCount() const;
    // True on a thread of this pool.
    bool isPoolThread() const;
    // Work not done yet: queued and running tasks and long jobs, less the long jobs parked
    // (the script host waits for none before it calls the app idle).
    size_t busyCount() const;

    // Runs first on every new pool thread of every pool (e.g. to give it a signal stack).
    // Set once at start-up, before work is posted; nullptr for none.
    static void setThreadStartHook(void (*hook)());

    struct State;  // opaque; shared with the pool's threads

    // Held for a long job while it sleeps until another thread hands it work: a parked job is
    // not busy. Whoever hands the work over may end it, so the job counts busy at once.
    class Parked {
    public:
        explicit Parked(WorkerPool& pool);
        ~Parked();
        Parked(const Parked&) = delete;
        Parked& operator=(const Parked&) = delete;

    private:
        std::shared_ptr<State> state_;
    };

private:
    std::shared_ptr<State> state_;
};

template <typename T, typename Task, typename Reply>
bool WorkerPool::postTaskAndReply(const std::shared_ptr<T>& target, Task task, Reply reply) {
    std::weak_ptr<RunLoop> origin = RunLoop::currentShared();
    std::weak_ptr<T> weakTarget = target;
    return post([origin, weakTarget, task = std::move(task), reply = std::move(reply)]() mutable {
        using Result = std::invoke_result_t<Task&>;
        if constexpr (std::is_void_v<Result>) {
            task();
            auto loop = origin.lock();
            if (!loop) return;
            loop->post([weakTarget, reply = std::move(reply)]() mutable {
                if (auto t = weakTarget.lock()) reply(*t);
            });
        } else {
            Result result = task();
            auto loop = origin.lock();
            if (!loop) return;
            loop->post([weakTarget, reply = std::move(reply), result = std::move(result)]() mutable {
                if (auto t = weakTarget.lock()) reply(*t, std::move(result));
            });
        }
    });
}

}  // namespace kit
