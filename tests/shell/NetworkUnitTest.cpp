/*
 * Checks the shared network unit. Concurrent first calls get one instance. Answers are read afresh
 * from the network-state setting on each call, and isHostReach logs whether a connection is
 * needed. The host, internet and Wi-Fi reachability notifiers start one second after creation on
 * the creating thread's run loop. Time moves by a manual clock while real waits go through the
 * test time scale. A unit made on a thread whose loop never runs still answers queries but never
 * starts its notifiers or posts changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Classes/base/NetworkUnit.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace {

// Writes the run-time setting that the unit's answers follow in these tests.
void setState(const std::string& state) { kit::Settings::shared().set(kit::Settings::kNetworkState, state); }

// True as soon as any of the host, internet or Wi-Fi probes has started its notifier.
bool anyProbeStarted(const NetworkUnit& unit) {
    return unit.hostReach()->notifierStarted() || unit.internetReach()->notifierStarted() ||
           unit.wifiReach()->notifierStarted();
}

class NetworkUnitTest : public ::testing::Test {
protected:
    razoz::test::TempHome home_;
};

}  // namespace

TEST_F(NetworkUnitTest, ConcurrentFirstCallsShareOneInstance) {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<NetworkUnit*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Each thread counts itself in and spins until all eight arrive, so the first
            // sharedInstance calls race as closely as possible.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            seen[i] = NetworkUnit::sharedInstance().get();
        });
    for (auto& t : threads) t.join();
    EXPECT_NE(seen[0], nullptr);
    // A set of the eight pointers has size 1 only if every thread got the same instance.
    EXPECT_EQ(std::set<NetworkUnit*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(NetworkUnit::sharedInstance().get(), seen[0]);
}

TEST_F(NetworkUnitTest, AnswersFollowTheNetworkStateAtEachCall) {
    struct Case {
        const char* state;
        bool disabled, wifi;
        kit::NetworkStatus status;
    };
    // Wi-Fi enabled follows the link alone, while disabled and status follow the route:
    // wifi-no-internet reports Wi-Fi on, yet disabled and NotReachable.
    const std::vector<Case> cases = {
        {"wifi", false, true, kit::ReachableViaWiFi},
        {"wifi-no-internet", true, true, kit::NotReachable},  // Wi-Fi link up, no route
        {"cellular", false, false, kit::ReachableViaWWAN},
        {"none", true, false, kit::NotReachable},
    };
    auto unit = NetworkUnit::sharedInstance();
    for (const Case& c : cases) {
        setState(c.state);
        EXPECT_EQ(unit->isNetworkDisable(), c.disabled) << c.state;
        EXPECT_EQ(unit->isWifiEnable(), c.wifi) << c.state;
        EXPECT_EQ(unit->networkStatus(), c.status) << c.state;
    }
}

TEST_F(NetworkUnitTest, HostReachLogsWhetherAConnectionIsNeeded) {
    auto unit = NetworkUnit::sharedInstance();
    razoz::test::LogCapture log;
    setState("cellular");
    // On cellular isHostReach is false and logs that traffic uses the active cellular network;
    // with no network it is true and logs that a connection must be made first. Each take returns
    // only the lines logged since the last one.
    EXPECT_FALSE(unit->isHostReach());
    EXPECT_EQ(log.take(), std::vector<std::string>{
                              "Cellular data network is active.\n  Internet traffic will be routed through it."});
    setState("none");
    EXPECT_TRUE(unit->isHostReach());
    EXPECT_EQ(log.take(), std::vector<std::string>{
                              "Cellular data network is available.\n  Internet traffic will be routed through it "
                              "after a connection is established."});
}

TEST_F(NetworkUnitTest, NotifiersStartOneSecondAfterCreationAndOnlyLogChanges) {
    kit::ManualClock clock;
    auto& loop = kit::RunLoop::main();
    setState("wifi");
    auto unit = NetworkUnit::create();

    // Half of the one-second delay: after 0.5 s and a short loop run, no probe has started.
    clock.advance(kit::seconds(0.5));
    loop.runFor(razoz::test::scaled(0.02));
    EXPECT_FALSE(anyProbeStarted(*unit));
    // The second 0.5 s reaches the one-second mark; the loop then runs until the Wi-Fi notifier
    // starts, for at most a scaled 5 s.
    clock.advance(kit::seconds(0.5));
    ASSERT_TRUE(loop.runUntil([&] { return unit->wifiReach()->notifierStarted(); }, razoz::test::scaled(5)));
    EXPECT_TRUE(unit->hostReach()->notifierStarted());
    EXPECT_TRUE(unit->internetReach()->notifierStarted());

    razoz::test::LogCapture log;
    setState("cellular");  // all three probes change
    std::vector<std::string> lines;
    // Gathers log lines until at least six arrive, one pair per probe of this unit; the short run
    // after it picks up pairs from any other live unit.
    loop.runUntil(
        [&] {
            for (auto& l : log.take()) lines.push_back(l);
            return lines.size() >= 6;
        },
        razoz::test::scaled(5));
    loop.runFor(razoz::test::scaled(0.02));
    for (auto& l : log.take()) lines.push_back(l);
    // Every live monitor logs every probe's change: at least this one's three.
    ASSERT_GE(lines.size(), 6u);
    // Lines come in pairs, a change line then a status line, so the count is even and each pair is
    // checked in that order.
    ASSERT_EQ(lines.size() % 2, 0u);
    for (size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i], "reachabilityChanged");
        EXPECT_EQ(lines[i + 1], "network status is chang");
    }
    EXPECT_FALSE(unit->isWifiEnable());
}

TEST_F(NetworkUnitTest, MadeOnAThreadWhoseLoopNeverRunsStillAnswersButNeverNotifies) {
    kit::ManualClock clock;
    setState("wifi");
    std::shared_ptr<NetworkUnit> unit;
    // The unit is made on a short-lived thread whose run loop is never run, so its delayed start
    // has no loop to fire on.
    std::thread([&] { unit = NetworkUnit::create(); }).join();

    std::vector<const kit::Reachability*> posted;
    // Records the object of every posted reachability change, so the loop below can check none
    // came from this unit's probes.
    auto watch = kit::NotificationCenter::defaultCenter().addObserver(
        kit::Reachability::kChangedNotification, [&](const kit::Notification& n) {
            if (auto p = std::any_cast<std::shared_ptr<kit::Reachability>>(&n.object)) posted.push_back(p->get());
        });
    // Two seconds is past the one-second delay, yet running the main loop starts nothing, because
    // the start belongs to the other thread's loop.
    clock.advance(kit::seconds(2));
    kit::RunLoop::main().runFor(razoz::test::scaled(0.02));
    EXPECT_FALSE(anyProbeStarted(*unit));

    setState("wifi-no-internet");
    kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
    for (auto* p : posted) {
        EXPECT_NE(p, unit->hostReach().get());
        EXPECT_NE(p, unit->internetReach().get());
        EXPECT_NE(p, unit->wifiReach().get());
    }
    // Queries still read the current setting: wifi-no-internet gives disabled with Wi-Fi on.
    EXPECT_TRUE(unit->isNetworkDisable());
    EXPECT_TRUE(unit->isWifiEnable());
}
