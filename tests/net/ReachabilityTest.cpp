/*
 * Tests for Reachability probes, driven by writing a network-state string into the shared
 * Settings. The fixture creates a host probe, an internet probe and a Wi-Fi probe. ChangeRecorder
 * subscribes to the change notification and logs which of its probes posted it and on which
 * thread, holding a mutex because delivery can happen on a worker thread. Each test sets a state,
 * then pumps a run loop with runUntil or runFor so that posted notifications get delivered. The
 * tests expect a notification only when a started probe's status changes, delivered on the loop of
 * the thread that started it.
 */
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/net/Reachability.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

using kit::Reachability;

namespace {

// The probes read this key back, so each call here can change what they report.
void setState(const std::string& state) { kit::Settings::shared().set(kit::Settings::kNetworkState, state); }

// Records the change notifications of the given probes, with the thread they arrived on.
class ChangeRecorder {
public:
    explicit ChangeRecorder(std::vector<std::shared_ptr<Reachability>> probes) : probes_(std::move(probes)) {
        observation_ = kit::NotificationCenter::defaultCenter().addObserver(
            Reachability::kChangedNotification, [this](const kit::Notification& n) {
                // Taking any_cast of a pointer yields null instead of throwing when the object
                // holds another type, so notifications from anything but a Reachability are
                // ignored.
                auto probe = std::any_cast<std::shared_ptr<Reachability>>(&n.object);
                if (!probe) return;
                for (auto& p : probes_)
                    if (p == *probe) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        seen_.push_back({p.get(), std::this_thread::get_id()});
                    }
            });
    }
    struct Seen {
        const Reachability* probe;
        std::thread::id thread;
    };
    // Returns a copy taken under the lock, so callers can iterate while another thread keeps
    // appending.
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    size_t count() { return seen().size(); }

private:
    std::vector<std::shared_ptr<Reachability>> probes_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
    kit::Observation observation_;
};

class ReachabilityTest : public ::testing::Test {
protected:
    razoz::test::TempHome home_;  // drops the run-time network state afterwards
    std::shared_ptr<Reachability> host_ = Reachability::reachabilityWithHostName("www.example.com");
    std::shared_ptr<Reachability> internet_ = Reachability::reachabilityForInternetConnection();
    std::shared_ptr<Reachability> wifi_ = Reachability::reachabilityForLocalWiFi();
};

}  // namespace

TEST_F(ReachabilityTest, ProbesAnswerTheNetworkState) {
    // One row per state string, giving each probe's expected status and the host probe's
    // connectionRequired.
    struct Case {
        const char* state;
        kit::NetworkStatus host, internet, wifi;
        bool connectionRequired;
    };
    const std::vector<Case> cases = {
        {"wifi", kit::ReachableViaWiFi, kit::ReachableViaWiFi, kit::ReachableViaWiFi, false},
        {"cellular", kit::ReachableViaWWAN, kit::ReachableViaWWAN, kit::NotReachable, false},
        {"wifi-no-internet", kit::NotReachable, kit::NotReachable, kit::ReachableViaWiFi, true},
        {"none", kit::NotReachable, kit::NotReachable, kit::NotReachable, true},
        {"Wi-Fi", kit::NotReachable, kit::NotReachable, kit::NotReachable, true},  // unknown: none
    };
    for (const Case& c : cases) {
        setState(c.state);
        EXPECT_EQ(host_->currentReachabilityStatus(), c.host) << c.state;
        EXPECT_EQ(internet_->currentReachabilityStatus(), c.internet) << c.state;
        EXPECT_EQ(wifi_->currentReachabilityStatus(), c.wifi) << c.state;
        EXPECT_EQ(host_->connectionRequired(), c.connectionRequired) << c.state;
    }
}

TEST_F(ReachabilityTest, StartedNotifierPostsEachChangeOnItsLoop) {
    setState("wifi");
    ChangeRecorder recorder({host_, internet_, wifi_});
    ASSERT_TRUE(internet_->startNotifier());
    ASSERT_TRUE(wifi_->startNotifier());  // host_ is never started
    auto& loop = kit::RunLoop::main();

    setState("wifi-no-internet");  // internet 2 -> 0, Wi-Fi stays 2
    EXPECT_EQ(recorder.count(), 0u);   // posted to the loop, not delivered in place
    // Only the internet probe changed, so pumping the main loop should deliver exactly one record.
    ASSERT_TRUE(loop.runUntil([&] { return recorder.count() == 1; }, razoz::test::scaled(5)));
    EXPECT_EQ(recorder.seen()[0].probe, internet_.get());

    setState("wifi-no-internet");  // no change
    kit::Settings::shared().set(kit::Settings::kApiHostWifi, "other.example");  // another key
    setState("cellular");          // internet 0 -> 1 and Wi-Fi 2 -> 0
    ASSERT_TRUE(loop.runUntil([&] { return recorder.count() == 3; }, razoz::test::scaled(5)));
    // After the third record arrives, the loop runs a little longer so that extra notifications
    // would show up. None should come from the repeated state or the unrelated key, and none from
    // host_, which was never started.
    loop.runFor(razoz::test::scaled(0.05));
    EXPECT_EQ(recorder.count(), 3u);
    // Both notifiers were started on this thread, so delivery happens here through the main loop.
    for (auto& s : recorder.seen()) EXPECT_EQ(s.thread, std::this_thread::get_id());

    wifi_->stopNotifier();
    internet_->stopNotifier();
    EXPECT_FALSE(wifi_->notifierStarted());
    // "none" would change the internet probe's status, but with both notifiers stopped nothing may
    // be recorded.
    setState("none");
    loop.runFor(razoz::test::scaled(0.05));
    EXPECT_EQ(recorder.count(), 3u);
}

TEST_F(ReachabilityTest, NotifierBelongsToTheThreadThatStartedIt) {
    setState("wifi");
    ChangeRecorder recorder({internet_});
    std::shared_ptr<kit::RunLoop> workerLoop;
    std::atomic<bool> started{false};
    // The worker takes its own loop, starts the notifier on it and then blocks in run until it is
    // stopped.
    std::thread worker([&] {
        workerLoop = kit::RunLoop::currentShared();
        internet_->startNotifier();
        started = true;
        workerLoop->run();
    });
    while (!started) std::this_thread::yield();
    const auto workerId = workerLoop->threadId();

    setState("none");
    // The main loop only waits here; delivery happens on the worker thread. A timeout is caught by
    // the size check below.
    kit::RunLoop::main().runUntil([&] { return recorder.count() == 1; }, razoz::test::scaled(5));
    // Without stop, run never returns and join would hang.
    workerLoop->stop();
    worker.join();
    auto seen = recorder.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, workerId);
}

TEST_F(ReachabilityTest, NotifierOnALoopThatNeverRunsPostsNothing) {
    setState("wifi");
    ChangeRecorder recorder({internet_});
    // The thread ends right after starting the notifier, so its loop never delivers the change;
    // status queries still read the current state.
    std::thread([&] { internet_->startNotifier(); }).join();  // that thread's loop never ran
    setState("cellular");
    kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
    EXPECT_EQ(recorder.count(), 0u);
    EXPECT_EQ(internet_->currentReachabilityStatus(), kit::ReachableViaWWAN);
}
