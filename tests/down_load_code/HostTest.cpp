// The download host: one worker per queue, the order of the queue, and the walks that connect
// a shown panel's progress bars to the queued downloads. The test downloaders wait at a gate
// the test opens, so every interleaving below is forced, not timed.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Classes/down_load_code/DownloadHost.h"
#include "Classes/down_load_code/UIProgressBar.h"
#include "Classes/down_load_code/down_load_base.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Controls.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/support/TimeScale.h"

namespace {

// What the downloaders did, in order, and on which threads.
struct Journal {
    std::mutex mutex;
    std::condition_variable changed;
    // Keys in the order each downloader entered and left its download().
    std::vector<std::string> started, finished;
    // Thread ids of every note; a single id means all the downloads ran on one thread.
    std::set<std::thread::id> threads;
    // Counted by the host's worker-ended hook, which SetUp installs.
    int workersEnded = 0;

    // Appends under the lock and wakes every waiter, so waitFor sees each change.
    void note(std::vector<std::string>& list, const std::string& key) {
        std::lock_guard lock(mutex);
        list.push_back(key);
        threads.insert(std::this_thread::get_id());
        changed.notify_all();
    }
    // Waits for an event the test has made certain to come.
    template <typename Pred>
    void waitFor(Pred pred) {
        // The predicate is checked under the lock, so a note made before the wait is not missed.
        std::unique_lock lock(mutex);
        changed.wait(lock, pred);
    }
};

// A gate each downloader waits at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    // Opening is permanent: every waiter, now or later, passes.
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    // Blocks the worker until the gate opens. The predicate also lets through a release that came
    // before the call.
    void pass() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return open; });
    }
};

class GateDownloader : public down_load_base {
public:
    // No files and a loopback base URL: this downloader fetches nothing and only records and
    // waits.
    GateDownloader(std::string key, Journal& journal, std::shared_ptr<Gate> gate)
        : down_load_base(std::move(key), {}, "http://127.0.0.1/"), journal_(journal), gate_(std::move(gate)) {}
    void down_load() override {
        // The note uses the key it was made with, which return_down_load_img_str gives back, as
        // the journals below show.
        journal_.note(journal_.started, return_down_load_img_str());
        // A downloader made without a gate runs straight through.
        if (gate_) gate_->pass();
        // The end is reported to whichever panel is the progress delegate now.
        if (auto panel = progress_delegate()) panel->down_load_change_state_end(return_down_load_img_str());
        journal_.note(journal_.finished, return_down_load_img_str());
    }

private:
    Journal& journal_;
    std::shared_ptr<Gate> gate_;
};

// A panel with a bar for each of its keys; counts what it is asked and told.
class TestPanel : public down_load_base_view {
public:
    TestPanel(std::set<std::string> keys) : down_load_base_view(kit::Rect(0, 0, 320, 480)), keys_(std::move(keys)) {}
    // Counts every lookup. Keys outside the set get null; the others get a bar made once on first
    // lookup and hidden, so a test can see when the host shows it.
    std::shared_ptr<UIProgressBar> return_progress_view_by_key(const std::string& key) override {
        ++asked;
        if (!keys_.count(key)) return nullptr;
        auto& bar = bars[key];
        if (!bar) {
            bar = kit::View::make<UIProgressBar>();
            bar->setHidden(true);
        }
        return bar;
    }
    // Called on the worker's thread, so the list is guarded by the panel's mutex.
    void down_load_change_state_end(const std::string& key) override {
        std::lock_guard lock(mutex);
        ended.push_back(key);
    }
    int asked = 0;
    std::map<std::string, std::shared_ptr<UIProgressBar>> bars;
    std::mutex mutex;
    std::vector<std::string> ended;

private:
    std::set<std::string> keys_;
};

class Remover : public down_load_base_view_removeFromView {
public:
    explicit Remover(std::shared_ptr<DownloadHost> host) : host_(std::move(host)) {}
    // Counts each close and forwards it to the host, as a panel's close would.
    void down_load_base_view_removeFromSuperView() override {
        ++calls;
        host_->down_load_base_view_removeFromSuperView();
    }
    int calls = 0;

private:
    std::shared_ptr<DownloadHost> host_;
};

class DownloadHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host is created with a shared owner, which it keeps while a worker runs.
        host_ = DownloadHost::create(owner_, hostOptions());
        host_->setWorkerEndedHook([this] {
            std::lock_guard lock(journal_.mutex);
            ++journal_.workersEnded;
            journal_.changed.notify_all();
        });
    }
    // Virtual, so a fixture could give other options; by default panels go under parent_.
    virtual DownloadHost::Options hostOptions() {
        DownloadHost::Options o;
        o.panelParent = [this] { return parent_; };
        return o;
    }
    std::shared_ptr<GateDownloader> downloader(const std::string& key, std::shared_ptr<Gate> gate = nullptr) {
        return std::make_shared<GateDownloader>(key, journal_, std::move(gate));
    }
    void waitWorkersEnded(int n) {
        journal_.waitFor([&] { return journal_.workersEnded >= n; });
    }

    Journal journal_;
    // A test drops this pointer to check that the worker keeps the owner alive.
    std::shared_ptr<int> owner_ = std::make_shared<int>(7);
    std::shared_ptr<kit::View> parent_ = kit::View::make(kit::Rect(0, 0, 320, 480));
    std::shared_ptr<DownloadHost> host_;
};

TEST_F(DownloadHostTest, ThreeQueuedQuicklyRunInOrderOnOneWorker) {
    auto gate = std::make_shared<Gate>();
    // All three share one gate, so a.png waits inside download() while b and c are queued behind
    // it.
    host_->down_load_all_info(downloader("a.png", gate));
    host_->down_load_all_info(nullptr);  // ignored
    host_->down_load_all_info(downloader("b.png", gate));
    host_->down_load_all_info(downloader("c.png", gate));
    journal_.waitFor([&] { return journal_.started.size() == 1; });
    // The running head stays in the queue until its download returns.
    ASSERT_TRUE(host_->_all_down_load_info().has_value());
    // Three entries: a at the head, plus b and c.
    EXPECT_EQ(host_->_all_down_load_info()->size(), 3u);
    gate->release();
    // One worker ending is enough because it drains the whole queue before it ends.
    waitWorkersEnded(1);
    EXPECT_EQ(journal_.finished, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(journal_.threads.size(), 1u);
    EXPECT_EQ(host_->workersStarted(), 1u);
    // After draining, the queue reads as none, not as an empty list.
    EXPECT_FALSE(host_->_all_down_load_info().has_value());
}

TEST_F(DownloadHostTest, AppendsFromTwoThreadsIntoNoQueueStartOneWorker) {
    auto gate = std::make_shared<Gate>();
    // Two threads append at once into a host with no queue; only one of them may start a worker.
    std::thread other([&] { host_->down_load_all_info(downloader("x.png", gate)); });
    host_->down_load_all_info(downloader("y.png", gate));
    other.join();
    gate->release();
    waitWorkersEnded(1);
    EXPECT_EQ(journal_.finished.size(), 2u);
    EXPECT_EQ(host_->workersStarted(), 1u);
}

TEST_F(DownloadHostTest, OneQueuedRightAfterTheWorkerFoundTheQueueEmptyStartsANewWorker) {
    bool queuedLate = false;
    // Replaces SetUp's hook for this test.
    host_->setWorkerEndedHook([&] {
        std::unique_lock lock(journal_.mutex);
        const bool first = !queuedLate;
        queuedLate = true;
        // The journal mutex is released around the call, so the new worker can note its start
        // without waiting on this thread.
        lock.unlock();
        // Still on the first worker's thread, its queue just dropped.
        if (first) host_->down_load_all_info(downloader("late.png"));
        lock.lock();
        ++journal_.workersEnded;
        journal_.changed.notify_all();
    });
    // No gate: the first worker drains at once and reaches the hook.
    host_->down_load_all_info(downloader("early.png"));
    waitWorkersEnded(2);
    EXPECT_EQ(journal_.finished, (std::vector<std::string>{"early.png", "late.png"}));
    // The late item came after the first worker had finished with the queue, so a second worker
    // was started for it.
    EXPECT_EQ(host_->workersStarted(), 2u);
}

TEST_F(DownloadHostTest, TheWorkerKeepsTheOwnerUntilTheQueueIsDrainedAndLetsGoOnTheMainThread) {
    auto gate = std::make_shared<Gate>();
    host_->down_load_all_info(downloader("a.png", gate));
    // The weak pointer watches the owner after the test drops its own reference.
    std::weak_ptr<int> weakOwner = owner_;
    owner_.reset();
    journal_.waitFor([&] { return journal_.started.size() == 1; });
    // While the worker waits at the gate, the host still holds the owner.
    EXPECT_FALSE(weakOwner.expired());
    gate->release();
    waitWorkersEnded(1);
    // The main run loop must run for the last reference to go.
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return weakOwner.expired(); }, razoz::test::scaled(5)));
}

TEST_F(DownloadHostTest, TheWiringWalkNeedsAPanelAndAQueue) {
    auto gate = std::make_shared<Gate>();
    auto panel = std::make_shared<TestPanel>(std::set<std::string>{"a.png", "c.png"});
    auto remover = std::make_shared<Remover>(host_);

    // A panel but no queue: the panel is not even asked.
    host_->show_down_load_view(panel, remover);
    host_->down_load_view_did_need_to_update();
    EXPECT_EQ(panel->asked, 0);
    // The panel is closed, so the next phase starts with no panel.
    host_->down_load_base_view_removeFromSuperView();

    // A queue but no panel: nobody gets a bar.
    auto a = downloader("a.png", gate), b = downloader("b.png", gate), c = downloader("c.png", gate);
    // All three share one gate, so a runs while b and c wait in the queue.
    for (const auto& d : {a, b, c}) host_->down_load_all_info(d);
    journal_.waitFor([&] { return journal_.started.size() == 1; });
    host_->down_load_view_did_need_to_update();
    // Without a panel the walk gives nobody a bar.
    EXPECT_EQ(a->_return_progressed_view(), nullptr);

    // Both: every queued downloader is looked up, the running one included; those the panel
    // shows get its bar (shown) and the panel as their progress delegate.
    host_->show_down_load_view(panel, remover);
    host_->down_load_view_did_need_to_update();
    // Three lookups, one each for a, b and c, though a is already running.
    EXPECT_EQ(panel->asked, 3);
    EXPECT_EQ(a->_return_progressed_view(), panel->bars["a.png"]);
    EXPECT_FALSE(panel->bars["a.png"]->isHidden());
    EXPECT_EQ(a->progress_delegate().get(), panel.get());
    // b is not in the panel's key set, so it gets neither a bar nor a delegate.
    EXPECT_EQ(b->_return_progressed_view(), nullptr);
    EXPECT_EQ(b->progress_delegate(), nullptr);
    EXPECT_EQ(c->progress_delegate().get(), panel.get());
    gate->release();
    waitWorkersEnded(1);
    std::lock_guard lock(panel->mutex);
    // Only a and c, the two wired to the panel, reported their ends to it, in queue order.
    EXPECT_EQ(panel->ended, (std::vector<std::string>{"a.png", "c.png"}));
}

TEST_F(DownloadHostTest, ClosingThePanelMidDownloadLeavesItRunningWithoutProgressCalls) {
    auto gate = std::make_shared<Gate>();
    auto panel = std::make_shared<TestPanel>(std::set<std::string>{"a.png"});
    auto remover = std::make_shared<Remover>(host_);
    host_->show_down_load_view(panel, remover);
    // The panel is placed under the parent from the options and becomes the host's current panel.
    EXPECT_EQ(panel->superview(), parent_);
    EXPECT_EQ(host_->currentPanel(), panel);
    auto a = downloader("a.png", gate);
    host_->down_load_all_info(a);
    journal_.waitFor([&] { return journal_.started.size() == 1; });
    host_->down_load_view_did_need_to_update();
    // The update walk wires the running downloader to the panel.
    ASSERT_EQ(a->progress_delegate().get(), panel.get());

    // Opened from a strip, "下载" closes the panel and tells the host itself.
    panel->pressed_down_load();
    EXPECT_EQ(remover->calls, 1);
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(host_->currentPanel(), nullptr);
    // Closing the panel also cleared the running downloader's progress delegate.
    EXPECT_EQ(a->progress_delegate(), nullptr);
    panel->pressed_down_load();  // a second close tells nobody
    EXPECT_EQ(remover->calls, 1);

    gate->release();
    waitWorkersEnded(1);
    EXPECT_EQ(journal_.finished, std::vector<std::string>{"a.png"});
    std::lock_guard lock(panel->mutex);
    // a finished after the close, and with its delegate cleared the panel heard no end.
    EXPECT_TRUE(panel->ended.empty());
}

TEST_F(DownloadHostTest, APanelThatHasGoneReadsAsNone) {
    auto remover = std::make_shared<Remover>(host_);
    {
        auto panel = std::make_shared<TestPanel>(std::set<std::string>{});
        host_->show_down_load_view(panel, remover);
        panel->removeFromSuperview();  // taken off without its close: nothing tells the host
    }
    // Once the test's only pointer goes at the brace, the host reports no current panel.
    EXPECT_EQ(host_->currentPanel(), nullptr);
    host_->down_load_view_did_need_to_update();  // nothing to walk
}

TEST_F(DownloadHostTest, AnItemQueuedFromTheShownPanelHasItsBarBeforeItsWorkerRuns) {
    auto panel = std::make_shared<TestPanel>(std::set<std::string>{"quick.png"});
    auto remover = std::make_shared<Remover>(host_);
    host_->show_down_load_view(panel, remover);
    host_->down_load_all_info(downloader("quick.png"));  // no gate: it may end at once
    waitWorkersEnded(1);
    std::lock_guard lock(panel->mutex);
    // The end reached the panel, so a's wiring was in place before its worker ran.
    EXPECT_EQ(panel->ended, std::vector<std::string>{"quick.png"});
}

TEST_F(DownloadHostTest, AnyManagersPanelClosingRunsTheReleaseWalk) {
    auto gate = std::make_shared<Gate>();
    auto panel = std::make_shared<TestPanel>(std::set<std::string>{"a.png"});
    auto remover = std::make_shared<Remover>(host_);
    host_->show_down_load_view(panel, remover);
    auto a = downloader("a.png", gate);
    host_->down_load_all_info(a);
    // Queued while the panel is shown, a is wired at once, without an update walk.
    ASSERT_EQ(a->progress_delegate().get(), panel.get());
    // The notification alone clears this host's panel and the delegates of its queued downloaders.
    kit::NotificationCenter::defaultCenter().post("down_load_base_will_remove_from_superview");
    EXPECT_EQ(host_->currentPanel(), nullptr);
    EXPECT_EQ(a->progress_delegate(), nullptr);
    // The gate is opened so the worker can end before the fixture is torn down.
    gate->release();
    waitWorkersEnded(1);
}

// The editors share one panel slot; a host that does not record panels only adds them.
TEST(DownloadHostOptions, SharedSlotAndUnrecordedPanels) {
    razoz::test::ScreenDriver driver;
    // A shown controller provides the key window that panels fall back to.
    driver.show(std::make_shared<kit::ViewController>());
    auto owner = std::make_shared<int>(1);
    DownloadHost::Options shared;
    shared.sharedPanelSlot = true;
    // Two hosts with the same owner share one panel slot.
    auto first = DownloadHost::create(owner, shared), second = DownloadHost::create(owner, shared);
    auto panel = kit::View::make<TestPanel>(std::set<std::string>{});
    auto remover = std::make_shared<Remover>(first);
    first->show_down_load_view(panel, remover);
    EXPECT_EQ(panel->window(), &driver.window());  // no parent given: the key window
    // The second host sees the panel the first one showed.
    EXPECT_EQ(second->currentPanel(), panel);
    second->down_load_base_view_removeFromSuperView();
    // Closing through the second host empties the slot for the first as well.
    EXPECT_EQ(first->currentPanel(), nullptr);
    panel->removeFromSuperview();

    DownloadHost::Options collage;
    // A host set not to record panels only adds them to the window.
    collage.recordsPanel = false;
    auto plain = DownloadHost::create(owner, collage);
    auto other = kit::View::make<TestPanel>(std::set<std::string>{});
    plain->show_down_load_view(other, remover);
    EXPECT_EQ(other->window(), &driver.window());
    EXPECT_EQ(plain->currentPanel(), nullptr);
    // It neither remembers the panel nor makes itself the panel's remove delegate, though a
    // Remover was passed.
    EXPECT_EQ(other->removeDelegate(), nullptr);
    other->removeFromSuperview();
}

}  // namespace
