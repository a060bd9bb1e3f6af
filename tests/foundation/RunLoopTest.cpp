/*
 * Tests the run loop and main-thread work. A ManualClock decides when delayed posts and timers
 * fall due, while real waits stay bounded by scaled time limits. Due work fires in date order,
 * with ties in scheduling order. A repeating timer skips missed ticks. Invalidation drops a
 * pending call and its captures. Workers hand work to the main loop or to a loop of their own.
 * MainWork measures main-thread processor time per outermost piece and keeps the longest stretches
 * with their step and screen.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/MainWork.h"
#include "kit/foundation/RunLoop.h"
#include "tests/support/TimeScale.h"

using namespace kit;
using razoz::test::scaled;

namespace {
// Processor time of the calling thread: it advances only while the thread works, not while it
// sleeps.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
}  // namespace

TEST(RunLoop, TimersAndDelayedPostsFireInDateOrderByTheManualClock) {
    // While the clock exists, due dates move only when advance is called.
    ManualClock clock;
    auto& loop = RunLoop::main();
    std::vector<std::string> order;
    auto late = loop.postDelayed(seconds(3), [&] { order.push_back("delayed-3"); });
    auto early = Timer::scheduled(seconds(1), false, [&](Timer&) { order.push_back("timer-1"); });
    // Due at the same time as timer-1 but scheduled later, so it fires after it.
    auto tie = loop.postDelayed(seconds(1), [&] { order.push_back("delayed-1"); });
    loop.post([&] { order.push_back("posted"); });

    // The predicate is never true, so the loop runs until the time limit; only the immediate post
    // is due.
    loop.runUntil([] { return false; }, scaled(0.05));
    EXPECT_EQ(order, (std::vector<std::string>{"posted"}));  // nothing is due yet

    // One second makes timer-1 and delayed-1 due; delayed-3 waits for the later advance, which
    // brings the total to 6 s.
    clock.advance(seconds(1));
    loop.runUntil([&] { return order.size() == 3; }, scaled(1));
    clock.advance(seconds(5));
    loop.runUntil([&] { return order.size() == 4; }, scaled(1));
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer-1", "delayed-1", "delayed-3"}));
    // One-shot timers leave the loop once they fire.
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(RunLoop, RepeatingTimerSkipsMissedTicksAndStopsWhenInvalidated) {
    ManualClock clock;
    auto& loop = RunLoop::main();
    int ticks = 0;
    auto t = Timer::scheduled(seconds(1), true, [&](Timer& self) {
        // The timer invalidates itself from inside its own callback on the third tick.
        if (++ticks == 3) self.invalidate();
    });
    clock.advance(seconds(1));
    loop.runUntil([&] { return ticks == 1; }, scaled(1));
    // Now 4.5 s: the ticks due at 2, 3 and 4 s fire once in all, and the next stays on the 1 s
    // grid at 5 s, 0.5 s away.
    clock.advance(seconds(3.5));  // three ticks missed: fires once, next on the grid
    loop.runUntil([&] { return ticks == 2; }, scaled(1));
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(Clock::toSeconds(t->fireDate()) - Clock::toSeconds(clock.now()), 0.5);
    clock.advance(seconds(0.5));
    loop.runUntil([&] { return ticks == 3; }, scaled(1));
    // Ten more seconds must bring no tick from an invalidated timer.
    clock.advance(seconds(10));
    loop.runFor(scaled(0.05));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(t->isValid());
}

TEST(RunLoop, InvalidatedTimerReleasesItsTargetAndNeverCalls) {
    ManualClock clock;
    auto target = std::make_shared<int>(0);
    std::weak_ptr<int> watch = target;
    // The function holds its own copy of target, so target.reset() alone cannot free the int.
    auto t = RunLoop::main().postDelayed(seconds(1), [target] { ++*target; });
    target.reset();
    EXPECT_FALSE(watch.expired());  // the pending call keeps its target alive
    // Invalidation drops the stored function at once, and its captured pointer with it.
    t->invalidate();
    EXPECT_TRUE(watch.expired());
    clock.advance(seconds(2));
    // Running past the due date afterwards must not call the dropped function.
    RunLoop::main().runFor(scaled(0.02));
}

TEST(RunLoop, WeaklyBoundCallSkipsAGoneTarget) {
    auto target = std::make_shared<int>(0);
    int calls = 0;
    // The wrapped function gets the int only while the target is alive.
    auto fn = weakly(target, [&](int& v) { ++v, ++calls; });
    fn();
    target.reset();
    // The target is gone, so this call is skipped and calls stays at 1.
    fn();
    EXPECT_EQ(calls, 1);
}

TEST(RunLoop, WorkerResultReachesTheMainLoop) {
    std::atomic<bool> onMain{false};
    int result = 0;
    std::jthread worker([&] {
        int computed = 6 * 7;
        // computed is captured by value because the worker has ended before the main loop runs
        // this function.
        performOnMainThread([&, computed] {
            result = computed;
            onMain = RunLoop::isMainThread();
        });
    });
    // Joining first shows that the function only waits in the queue until the main loop runs.
    worker.join();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return result != 0; }, scaled(5)));
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(onMain);
}

TEST(RunLoop, PerformOnMainWaitingRunsDirectlyOnMainAndBlocksAWorker) {
    bool direct = false;
    // On the main thread, waiting runs the function right away, with no loop turn.
    performOnMainThread([&] { direct = true; }, true);
    EXPECT_TRUE(direct);

    std::atomic<int> stage{0};
    std::jthread worker([&] {
        performOnMainThread([&] { stage = 1; }, true);
        // Stage 2 only if the function finished before the waiting call returned; -1 otherwise.
        stage = stage == 1 ? 2 : -1;  // ran before we resumed
    });
    // The main loop must run for the blocked worker to go on, so the join comes after it.
    const bool resumed = RunLoop::main().runUntil([&] { return stage == 2; }, scaled(5));
    worker.join();
    ASSERT_TRUE(resumed);
}

TEST(RunLoop, WorkerLoopRunsItsOwnPostsUntilStopped) {
    std::shared_ptr<RunLoop> workerLoop;
    std::atomic<bool> ready{false}, finished{false};
    std::atomic<int> done{0};
    std::jthread worker([&] {
        // The worker's own loop is handed to the main thread, with ready telling it the pointer is
        // set.
        workerLoop = RunLoop::currentShared();
        ready = true;
        workerLoop->run();
        finished = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return ready.load(); }, scaled(5)));
    EXPECT_FALSE(workerLoop->isCurrent());
    performOn(workerLoop, [&] { ++done; });
    // Posts run in order, so done reaches 2 before this stop ends run() and sets finished.
    performOn(workerLoop, [&] { ++done; workerLoop->stop(); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished.load(); }, scaled(5)));
    worker.join();
    EXPECT_EQ(done, 2);
}

TEST(RunLoop, PendingWorkCountsPostsAndOneShotTimersWithinTheHorizon) {
    ManualClock clock;
    auto& loop = RunLoop::main();
    // Drains posts left by earlier tests, so the counts below start at zero.
    loop.runUntil([&] { return loop.pendingWork(seconds(0)) == 0; }, scaled(1));
    auto soon = loop.postDelayed(seconds(2), [] {});
    auto later = loop.postDelayed(seconds(10), [] {});
    auto ticking = Timer::scheduled(seconds(1), true, [](Timer&) {});
    loop.post([] {});
    EXPECT_EQ(loop.pendingWork(seconds(0)), 1u);   // the post only
    EXPECT_EQ(loop.pendingWork(seconds(3)), 2u);   // and the timer due in 2 s
    EXPECT_EQ(loop.pendingWork(seconds(60)), 3u);  // never the repeating one
    // Runs the immediate post, which leaves only timed items.
    loop.runOnce();
    soon->invalidate();
    EXPECT_EQ(loop.pendingWork(seconds(3)), 0u);
    clock.advance(seconds(8));
    // After 8 s, later is 2 s away, inside the 3 s horizon.
    EXPECT_EQ(loop.pendingWork(seconds(3)), 1u);
    later->invalidate();
    ticking->invalidate();
    EXPECT_EQ(loop.pendingWork(seconds(60)), 0u);
}

// The longest piece is kept for the whole process: each part outlasts what came before, so
// the measure must name it.
TEST(RunLoop, LongestMainThreadWorkIsNamedByItsOutermostPiece) {
    auto& loop = RunLoop::main();
    // Work, not waiting: the measure counts the main thread's processor time.
    auto outlast = [] {
        // Busy for 50 ms of processor time beyond the current longest, so this run must become the
        // new longest.
        const double until = threadSeconds() + MainWork::longest().seconds + 0.05;
        while (threadSeconds() < until) {
        }
    };
    double before = MainWork::longest().seconds;
    loop.post(outlast);
    loop.runOnce();
    EXPECT_STREQ(MainWork::longest().what, "a posted function");
    // Slightly under 0.05 allows for clock granularity.
    EXPECT_GT(MainWork::longest().seconds, before + 0.049);

    // Work run inside another piece counts as that piece.
    before = MainWork::longest().seconds;
    {
        // The posted function runs inside this named piece, so its time counts under this name.
        MainWork piece("the outer piece");
        loop.post(outlast);
        loop.runOnce();
    }
    EXPECT_STREQ(MainWork::longest().what, "the outer piece");
    EXPECT_GT(MainWork::longest().seconds, before + 0.049);

    // Another thread's work is not the main thread's.
    before = MainWork::longest().seconds;
    // A worker's piece, though longer than 50 ms of its own processor time, must leave the
    // main-thread record unchanged.
    std::thread([] {
        MainWork piece("a worker's job");
        const double until = threadSeconds() + 0.06;
        while (threadSeconds() < until) {
        }
    }).join();
    EXPECT_EQ(MainWork::longest().seconds, before);

    // Waiting is not working: a piece that sleeps past the longest does not become it.
    before = MainWork::longest().seconds;
    // Sleeps 50 ms longer than the longest piece but uses almost no processor time, so the record
    // stays.
    loop.post([before] { std::this_thread::sleep_for(std::chrono::duration<double>(before + 0.05)); });
    loop.runOnce();
    EXPECT_EQ(MainWork::longest().seconds, before);
}

// The summary names each long stretch by the step under way and the screen it ended on; the
// screen is asked when the stretch is kept, and the kept ones come longest first.
TEST(RunLoop, LongStretchesKeepTheirStepAndScreen) {
    auto& loop = RunLoop::main();
    auto outlast = [] {
        // Each run lasts 20 ms more than the longest so far, so the second stretch outlasts the
        // first.
        const double until = threadSeconds() + MainWork::longest().seconds + 0.02;
        while (threadSeconds() < until) {
        }
    };
    std::string screen = "the list";
    // The namer reads the local screen; it is cleared below before screen goes out of scope.
    MainWork::setScreenNamer([&] { return screen; });
    MainWork::setStep("part.txt line 3 (tap 登录)");
    loop.post([&] {
        outlast();
        // The screen changes inside the stretch; it is asked when the stretch is kept, so "the
        // detail" is recorded.
        screen = "the detail";  // the tap opened another screen
    });
    loop.runOnce();
    MainWork::setStep("part.txt line 4 (idle)");
    loop.post(outlast);
    loop.runOnce();
    MainWork::setScreenNamer({});
    // Clearing the step and the namer keeps them from tagging later tests' stretches.
    MainWork::setStep({});

    const auto kept = MainWork::longestStretches();
    ASSERT_GE(kept.size(), 2u);
    ASSERT_LE(kept.size(), MainWork::kKept);
    // Kept stretches are at most kKept and come longest first.
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_GE(kept[i - 1].seconds, kept[i].seconds);
    EXPECT_EQ(kept[0].step, "part.txt line 4 (idle)");
    EXPECT_EQ(kept[0].screen, "the detail");
    EXPECT_EQ(kept[1].step, "part.txt line 3 (tap 登录)");
    EXPECT_EQ(kept[1].screen, "the detail");
    EXPECT_STREQ(kept[1].what, "a posted function");
}
