#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "tests/support/TimeScale.h"

using namespace kit;
using razoz::test::scaled;

namespace {

// Holds tasks until opened; counts how many wait at once.
class Gate {
public:
    void pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        peak_ = std::max(peak_, waiting_);
        cv_.wait(lock, [&] { return open_; });
        --waiting_;
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    int waiting() {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_;
    }
    int peak() {
        std::lock_guard<std::mutex> lock(mutex_);
        return peak_;
    }

private:
    std::mutex mutex_;  // guards every field
    std::condition_variable cv_;
    bool open_ = false;
    int waiting_ = 0, peak_ = 0;
};

struct Screen {
    std::vector<int> results;
    std::set<std::thread::id> replyThreads;
};

}  // namespace

TEST(WorkerPool, HundredBlockingTasksUseAtMostTheLimitAndReplyOnTheCallersLoop) {
    WorkerPool pool(3);
    Gate gate;
    auto screen = std::make_shared<Screen>();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(pool.postTaskAndReply(
            screen,
            [&gate, i] {
                gate.pass();
                return i;
            },
            [](Screen& s, int result) {
                s.results.push_back(result);
                s.replyThreads.insert(std::this_thread::get_id());
            }));
    }
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return gate.waiting() == 3; }, scaled(5)));
    EXPECT_EQ(pool.threadCount(), 3u);
    gate.open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->results.size() == 100; }, scaled(10)));
    EXPECT_EQ(gate.peak(), 3);
    EXPECT_EQ(pool.threadCount(), 3u);
    std::sort(screen->results.begin(), screen->results.end());
    for (int i = 0; i < 100; ++i) EXPECT_EQ(screen->results[i], i);
    EXPECT_EQ(screen->replyThreads, (std::set<std::thread::id>{std::this_thread::get_id()}));
    EXPECT_TRUE(pool.shutdown());
    EXPECT_EQ(pool.threadCount(), 0u);
}

TEST(WorkerPool, ReplyGoesToTheLoopOfTheThreadThatPostedAndSkipsAGoneTarget) {
    WorkerPool pool(1);  // one thread: the replies come back in posting order
    Gate gate;
    std::atomic<bool> gonesTaskRan{false};
    std::thread::id posterThread, replyThread;
    int liveReplies = 0;
    std::jthread poster([&] {
        posterThread = std::this_thread::get_id();
        auto gone = std::make_shared<Screen>();
        auto live = std::make_shared<Screen>();
        pool.postTaskAndReply(
            gone,
            [&] {
                gate.pass();
                gonesTaskRan = true;
            },
            [&](Screen&) { ADD_FAILURE() << "a reply reached a gone target"; });
        pool.postTaskAndReply(live, [] {}, [&](Screen&) {
            ++liveReplies;
            replyThread = std::this_thread::get_id();
        });
        gone.reset();
        gate.open();
        RunLoop::current().runUntil([&] { return liveReplies == 1; }, scaled(5));
    });
    poster.join();
    EXPECT_TRUE(gonesTaskRan);
    EXPECT_EQ(liveReplies, 1);
    EXPECT_EQ(replyThread, posterThread);
}

TEST(WorkerPool, ShutdownRunsWhatWasAcceptedJoinsAndRefusesLatePosts) {
    WorkerPool pool(2);
    Gate gate;
    std::atomic<int> ran{0}, followUps{0};
    ASSERT_TRUE(pool.post([&] {
        gate.pass();
        // Work in progress may still hand on its follow-up while the pool stops.
        EXPECT_TRUE(pool.post([&] { ++followUps; }));
    }));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return gate.waiting() == 1; }, scaled(5)));

    std::jthread stopper([&] { EXPECT_TRUE(pool.shutdown()); });
    int accepted = 0;
    while (pool.post([&] { ++ran; })) ++accepted;  // refused once the shutdown began
    EXPECT_FALSE(pool.postLongJob([] {}));
    gate.open();
    stopper.join();

    EXPECT_EQ(ran, accepted);
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(pool.threadCount(), 0u);
    EXPECT_FALSE(pool.post([] {}));
    EXPECT_TRUE(pool.shutdown());  // again: nothing left to do
}

// A long job runs its own loop until a download (a task) replies; with every task thread and
// long-job slot in use, the jobs queue instead of starving the tasks they wait for.
TEST(WorkerPool, LongJobsWaitingForTasksNeitherStarveNorDeadlockThePool) {
    WorkerPool pool(1, 2);
    Gate gate;
    std::atomic<int> finished{0}, concurrent{0}, peak{0};
    std::mutex loopsMutex;  // guards loops
    std::vector<std::shared_ptr<RunLoop>> loops;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(pool.postLongJob([&] {
            const int now = ++concurrent;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
            auto loop = RunLoop::currentShared();
            {
                std::lock_guard<std::mutex> lock(loopsMutex);
                loops.push_back(loop);
            }
            auto job = std::make_shared<int>(0);
            pool.postTaskAndReply(
                job,
                [&] {
                    gate.pass();
                    return 1;
                },
                [](int& got, int value) { got = value; });
            loop->runUntil([&] { return *job == 1; }, scaled(10));
            if (*job == 1) ++finished;
            --concurrent;
        }));
    }
    // The single task thread is taken by the first download; the jobs beyond two wait.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return gate.waiting() == 1 && concurrent == 2; }, scaled(5)));
    EXPECT_EQ(pool.threadCount(), 3u);
    gate.open();
    EXPECT_TRUE(pool.shutdown());
    EXPECT_EQ(finished, 5);
    EXPECT_EQ(peak, 2);
    std::sort(loops.begin(), loops.end());
    EXPECT_EQ(std::unique(loops.begin(), loops.end()), loops.end()) << "each long job gets a fresh run loop";
    EXPECT_EQ(loops.size(), 5u);
}

TEST(WorkerPool, BusyCountsQueuedAndRunningWorkButNotParkedLongJobs) {
    WorkerPool pool(1, 1);
    Gate task, job, parkedUntil;
    std::atomic<bool> parked{false};
    EXPECT_EQ(pool.busyCount(), 0u);
    ASSERT_TRUE(pool.post([&] { task.pass(); }));
    ASSERT_TRUE(pool.post([] {}));  // queued behind the first on the one task thread
    ASSERT_TRUE(pool.postLongJob([&] {
        job.pass();
        WorkerPool::Parked rest(pool);
        parked = true;
        parkedUntil.pass();
    }));
    ASSERT_TRUE(pool.postLongJob([] {}));  // waits for the one long-job thread
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return task.waiting() == 1 && job.waiting() == 1; }, scaled(10)));
    EXPECT_EQ(pool.busyCount(), 4u);
    task.open();
    job.open();
    // The parked job still holds its thread, so the queued long job waits, yet neither is busy
    // once the tasks ran: only the queued one counts.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return parked && pool.busyCount() == 1; }, scaled(10)));
    parkedUntil.open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return pool.busyCount() == 0; }, scaled(10)));
    EXPECT_TRUE(pool.shutdown());
}
