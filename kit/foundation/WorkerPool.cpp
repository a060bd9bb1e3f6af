#include "kit/foundation/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "kit/foundation/Log.h"

namespace kit {

struct WorkerPool::State {
    State(size_t tasks, size_t longJobs) : threadLimit(std::max<size_t>(1, tasks)), longJobLimit(std::max<size_t>(1, longJobs)) {}

    const size_t threadLimit;
    const size_t longJobLimit;

    std::mutex mutex;  // guards every field below
    std::condition_variable workCv;  // a task was queued, or the pool closed
    std::condition_variable doneCv;  // a task, a long job or a thread ended
    std::deque<std::function<void()>> tasks;
    std::deque<std::function<void()>> longJobs;  // waiting for a long-job thread
    size_t taskThreads = 0;
    size_t idleTaskThreads = 0;
    size_t runningTasks = 0;
    size_t longThreads = 0;  // each runs one long job
    size_t parkedLongJobs = 0;
    bool stopping = false;   // refuses work from outside the pool
    bool closed = false;     // drained: refuses all work; task threads end
    std::vector<std::thread> threads;     // every thread not yet joined
    std::vector<std::thread::id> ended;   // long-job threads that returned, joined on the next reap
};

namespace {
// The pool whose thread this is (none on other threads).
thread_local const void* tPool = nullptr;
std::atomic<void (*)()> gThreadStartHook{nullptr};  // atomic: read by every new thread

void runThreadStartHook() {
    if (auto hook = gThreadStartHook.load()) hook();
}

void runTasks(const std::shared_ptr<WorkerPool::State>& s);
}  // namespace

size_t WorkerPool::defaultThreadLimit() {
    return std::max<size_t>(4, std::thread::hardware_concurrency());
}

WorkerPool& WorkerPool::shared() {
    // Never destroyed: threads of other statics' destructors may still post. The exit handler
    // joins the workers before the libraries they use are torn down.
    static WorkerPool* pool = [] {
        auto* p = new WorkerPool();
        std::atexit(&WorkerPool::shutdownShared);
        return p;
    }();
    return *pool;
}

void WorkerPool::shutdownShared() { shared().shutdown(); }

void WorkerPool::setThreadStartHook(void (*hook)()) { gThreadStartHook.store(hook); }

WorkerPool::WorkerPool(size_t threadLimit, size_t longJobLimit)
    : state_(std::make_shared<State>(threadLimit, longJobLimit)) {}

WorkerPool::~WorkerPool() {
    if (!shutdown()) {
        // Destroyed by its own worker: the threads cannot be joined from here.
        Log::error("WorkerPool: destroyed from one of its threads; its threads are left running");
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (auto& t : state_->threads) t.detach();
        state_->threads.clear();
    }
}

size_t WorkerPool::threadLimit() const { return state_->threadLimit; }
size_t WorkerPool::longJobLimit() const { return state_->longJobLimit; }

size_t WorkerPool::threadCount() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->taskThreads + state_->longThreads;
}

bool WorkerPool::isPoolThread() const { return tPool == state_.get(); }

size_t WorkerPool::busyCount() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const auto& s = *state_;
    const size_t all = s.tasks.size() + s.runningTasks + s.longJobs.size() + s.longThreads;
    return all > s.parkedLongJobs ? all - s.parkedLongJobs : 0;
}

WorkerPool::Parked::Parked(WorkerPool& pool) : state_(pool.state_) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->parkedLongJobs;
}

WorkerPool::Parked::~Parked() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    --state_->parkedLongJobs;
}

namespace {

bool refuses(const WorkerPool::State& s, bool fromPool) { return s.closed || (s.stopping && !fromPool); }

// Takes the threads of finished long jobs out for joining (outside the lock).
std::vector<std::thread> takeEnded(WorkerPool::State& s) {
    std::vector<std::thread> done;
    if (s.ended.empty()) return done;
    auto split = std::partition(s.threads.begin(), s.threads.end(), [&](const std::thread& t) {
        return std::find(s.ended.begin(), s.ended.end(), t.get_id()) == s.ended.end();
    });
    std::move(split, s.threads.end(), std::back_inserter(done));
    s.threads.erase(split, s.threads.end());
    s.ended.clear();
    return done;
}

void joinAll(std::vector<std::thread>& threads) {
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

void runTasks(const std::shared_ptr<WorkerPool::State>& s) {
    tPool = s.get();
    runThreadStartHook();
    std::unique_lock<std::mutex> lock(s->mutex);
    while (true) {
        if (!s->tasks.empty()) {
            auto task = std::move(s->tasks.front());
            s->tasks.pop_front();
            ++s->runningTasks;
            lock.unlock();
            task();
            task = nullptr;  // what it captured goes outside the lock
            lock.lock();
            --s->runningTasks;
            if (s->stopping) s->doneCv.notify_all();
            continue;
        }
        if (s->closed) break;
        ++s->idleTaskThreads;
        s->workCv.wait(lock);
        --s->idleTaskThreads;
    }
    --s->taskThreads;
    s->doneCv.notify_all();
}

// Runs one long job, then the queued ones each on a fresh thread; `s->longThreads` counts
// this thread until it hands over or ends.
void runLongJob(const std::shared_ptr<WorkerPool::State>& s, std::function<void()> job);

void startLongThread(const std::shared_ptr<WorkerPool::State>& s, std::function<void()> job) {
    // Caller holds the lock and counted the thread in longThreads.
    s->threads.emplace_back([s, job = std::move(job)]() mutable { runLongJob(s, std::move(job)); });
}

void runLongJob(const std::shared_ptr<WorkerPool::State>& s, std::function<void()> job) {
    tPool = s.get();
    runThreadStartHook();
    job();
    job = nullptr;
    std::lock_guard<std::mutex> lock(s->mutex);
    bool handedOver = false;
    while (!s->longJobs.empty() && !handedOver) {
        auto next = std::move(s->longJobs.front());
        s->longJobs.pop_front();
        try {
            startLongThread(s, std::move(next));
            handedOver = true;
        } catch (const std::system_error& e) {
            Log::error(std::string("WorkerPool: no thread for a queued long job: ") + e.what());
        }
    }
    if (!handedOver) --s->longThreads;
    s->ended.push_back(std::this_thread::get_id());
    s->doneCv.notify_all();
    s->workCv.notify_all();
}

}  // namespace

bool WorkerPool::post(std::function<void()> task) {
    if (!task) return false;
    auto& s = *state_;
    std::vector<std::thread> finished;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (refuses(s, isPoolThread())) return false;
        if (!isPoolThread()) finished = takeEnded(s);
        s.tasks.push_back(std::move(task));
        if (s.tasks.size() > s.idleTaskThreads && s.taskThreads < s.threadLimit) {
            try {
                s.threads.emplace_back([st = state_] { runTasks(st); });
                ++s.taskThreads;
            } catch (const std::system_error& e) {
                Log::error(std::string("WorkerPool: cannot start a thread: ") + e.what());
                if (s.taskThreads == 0) {
                    s.tasks.pop_back();
                    return false;
                }
            }
        }
        s.workCv.notify_one();
    }
    joinAll(finished);
    return true;
}

bool WorkerPool::postLongJob(std::function<void()> job) {
    if (!job) return false;
    auto& s = *state_;
    std::vector<std::thread> finished;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (refuses(s, isPoolThread())) return false;
        if (!isPoolThread()) finished = takeEnded(s);
        if (s.longThreads >= s.longJobLimit) {
            s.longJobs.push_back(std::move(job));
        } else {
            try {
                startLongThread(state_, std::move(job));
                ++s.longThreads;
            } catch (const std::system_error& e) {
                Log::error(std::string("WorkerPool: cannot start a thread: ") + e.what());
                return false;
            }
        }
    }
    joinAll(finished);
    return true;
}

bool WorkerPool::shutdown() {
    if (isPoolThread()) return false;
    auto& s = *state_;
    std::vector<std::thread> threads;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.stopping = true;
        // Work in progress may still queue follow-up tasks, so wait for all of it to end.
        s.doneCv.wait(lock, [&] {
            return s.tasks.empty() && s.runningTasks == 0 && s.longJobs.empty() && s.longThreads == 0;
        });
        s.closed = true;
        s.workCv.notify_all();
        s.doneCv.wait(lock, [&] { return s.taskThreads == 0; });
        threads.swap(s.threads);
        s.ended.clear();
    }
    joinAll(threads);
    return true;
}

}  // namespace kit
