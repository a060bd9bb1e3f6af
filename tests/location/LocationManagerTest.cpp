/*
 * Tests the location manager against the shared simulator, covering how a position setting is
 * parsed and when fixes reach a delegate. Fixes reach the delegate only on a later run-loop turn,
 * so each test starts a manager and then pumps the loop. The simulator is a process-wide singleton
 * whose mode, position and services switch persist, so the fixture resets it before and after
 * every test. The recorder keeps each fix with its previous location, each error code, and the
 * thread the last fix arrived on.
 */
#include "kit/location/LocationManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

using namespace kit;

namespace {

struct Recorder : LocationManagerDelegate {
    std::vector<Location> fixes;
    std::vector<std::optional<Location>> olds;
    std::vector<int> errors;
    std::thread::id thread;
    void locationManagerDidUpdateToLocation(LocationManager*, const Location& fix,
                                            const std::optional<Location>& old) override {
        fixes.push_back(fix);
        olds.push_back(old);
        // Only the thread of the last fix is kept, which is enough for the single-fix thread test.
        thread = std::this_thread::get_id();
    }
    void locationManagerDidFailWithError(LocationManager*, const LocationError& e) override {
        errors.push_back(e.code);
    }
};

class LocationService : public ::testing::Test {
protected:
    void SetUp() override { LocationSimulator::shared().reset(); }
    void TearDown() override { LocationSimulator::shared().reset(); }
    void pump() {
        // Runs five turns of the main loop, so callbacks queued by start, deliver or fail get to
        // run.
        for (int i = 0; i < 5; ++i) RunLoop::main().runOnce();
    }
    std::shared_ptr<LocationManager> started(const std::shared_ptr<Recorder>& r) {
        auto m = LocationManager::create();
        m->setDelegate(r);
        m->startUpdatingLocation();
        return m;
    }
    razoz::test::TempHome home;
    // Clock time does not move during a test, so timestamps can be compared exactly with
    // Clock::nowSeconds().
    ManualClock clock;
};

}  // namespace

TEST(LocationPosition, ParsesTheSettingForm) {
    struct Case {
        const char* text;
        bool ok;
        double lat, lon, acc;
    };
    // Two numbers give the default accuracy of 65, and a third number is the accuracy itself, even
    // when it is negative. Spaces are trimmed. Latitude past ±90, longitude past ±180, trailing
    // text, "nan", a missing part and a fourth part are all rejected.
    const Case cases[] = {
        {"31.230400,121.473700", true, 31.2304, 121.4737, 65},
        {" 39.9 , 116.4 ", true, 39.9, 116.4, 65},
        {"39.9,116.4,1500", true, 39.9, 116.4, 1500},
        {"-33.86,151.2,-1", true, -33.86, 151.2, -1},  // an invalid fix on purpose
        {"", false, 0, 0, 0},
        {"31.2", false, 0, 0, 0},
        {"31.2,", false, 0, 0, 0},
        {"abc,121", false, 0, 0, 0},
        {"31.2x,121", false, 0, 0, 0},
        {"91,0", false, 0, 0, 0},
        {"0,181", false, 0, 0, 0},
        {"1,2,3,4", false, 0, 0, 0},
        {"nan,1", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto fix = LocationSimulator::parsePosition(c.text);
        ASSERT_EQ(fix.has_value(), c.ok) << c.text;
        if (!fix) continue;
        EXPECT_DOUBLE_EQ(fix->latitude, c.lat) << c.text;
        EXPECT_DOUBLE_EQ(fix->longitude, c.lon) << c.text;
        EXPECT_DOUBLE_EQ(fix->horizontalAccuracy, c.acc) << c.text;
    }
}

TEST_F(LocationService, StartGetsTheSettingsFixOnTheNextLoopTurn) {
    Settings::shared().set(Settings::kSimulatedPosition, "39.904200,116.407400");
    auto r = std::make_shared<Recorder>();
    auto m = started(r);
    EXPECT_TRUE(r->fixes.empty()) << "never inside startUpdatingLocation";
    pump();
    ASSERT_EQ(r->fixes.size(), 1u);
    EXPECT_DOUBLE_EQ(r->fixes[0].latitude, 39.9042);
    EXPECT_DOUBLE_EQ(r->fixes[0].longitude, 116.4074);
    // A fix built from the setting is stamped with the current clock time, and as the first fix it
    // has no old location.
    EXPECT_DOUBLE_EQ(r->fixes[0].timestamp, Clock::nowSeconds());
    EXPECT_FALSE(r->olds[0].has_value());
    ASSERT_TRUE(m->location());
    EXPECT_DOUBLE_EQ(m->location()->latitude, 39.9042);

    // A later fix comes with the earlier one as the old location.
    Location next{40.0, 116.5, 30, Clock::nowSeconds()};
    LocationSimulator::shared().deliver(next);
    pump();
    ASSERT_EQ(r->fixes.size(), 2u);
    ASSERT_TRUE(r->olds[1]);
    EXPECT_DOUBLE_EQ(r->olds[1]->latitude, 39.9042);
}

TEST_F(LocationService, ModesAndTheServicesSwitch) {
    auto& sim = LocationSimulator::shared();
    {
        // In Stale mode, the fix is stamped 30 seconds before the current clock time.
        sim.setMode(LocationSimulator::Mode::Stale);
        sim.setStaleAge(30);
        auto r = std::make_shared<Recorder>();
        auto m = started(r);
        pump();
        ASSERT_EQ(r->fixes.size(), 1u);
        EXPECT_DOUBLE_EQ(r->fixes[0].timestamp, Clock::nowSeconds() - 30);
    }
    {
        sim.setMode(LocationSimulator::Mode::Fail);
        sim.setFailureCode(LocationError::Network);
        auto r = std::make_shared<Recorder>();
        auto m = started(r);
        pump();
        EXPECT_TRUE(r->fixes.empty());
        EXPECT_EQ(r->errors, std::vector<int>{LocationError::Network});
    }
    {
        sim.setMode(LocationSimulator::Mode::Silent);
        auto r = std::make_shared<Recorder>();
        auto m = started(r);
        pump();
        EXPECT_TRUE(r->fixes.empty());
        EXPECT_TRUE(r->errors.empty());
        // In Silent mode, nothing is delivered, yet the manager still counts as updating.
        EXPECT_EQ(sim.updatingCount(), 1u);
    }
    {
        // Services off: refused whatever the mode, and the switch is what managers report.
        sim.setMode(LocationSimulator::Mode::Fix);
        sim.setServicesEnabled(false);
        EXPECT_FALSE(LocationManager::locationServicesEnabled());
        auto r = std::make_shared<Recorder>();
        auto m = started(r);
        pump();
        EXPECT_TRUE(r->fixes.empty());
        // With services off, the Fix mode still gives only a Denied error.
        EXPECT_EQ(r->errors, std::vector<int>{LocationError::Denied});
    }
}

TEST_F(LocationService, NoUsablePositionMeansSilence) {
    // A setting that does not parse gives neither a fix nor an error.
    Settings::shared().set(Settings::kSimulatedPosition, "somewhere");
    auto r = std::make_shared<Recorder>();
    auto m = started(r);
    pump();
    EXPECT_TRUE(r->fixes.empty());
    EXPECT_TRUE(r->errors.empty());
    // A position set by a test wins over the setting.
    m->stopUpdatingLocation();
    LocationSimulator::shared().setPosition(Location{22.5, 114.0, 100, 0});
    // The position is set while the manager is stopped, and it is used at the next start.
    m->startUpdatingLocation();
    pump();
    ASSERT_EQ(r->fixes.size(), 1u);
    EXPECT_DOUBLE_EQ(r->fixes[0].horizontalAccuracy, 100);
}

TEST_F(LocationService, StoppedManagersAndGoneDelegatesGetNothing) {
    auto& sim = LocationSimulator::shared();
    sim.setMode(LocationSimulator::Mode::Silent);
    auto r1 = std::make_shared<Recorder>();
    auto r2 = std::make_shared<Recorder>();
    auto m1 = started(r1);
    auto m2 = started(r2);
    EXPECT_EQ(sim.updatingCount(), 2u);

    // Queued for both, then one stops before its loop runs.
    sim.deliver(Location{31, 121, 50, Clock::nowSeconds()});
    sim.fail(LocationError::Network);
    // The fix and the error are already queued for both managers. Stopping m1 before the loop runs
    // drops both for it, and it leaves the updating count.
    m1->stopUpdatingLocation();
    pump();
    EXPECT_TRUE(r1->fixes.empty());
    EXPECT_TRUE(r1->errors.empty());
    EXPECT_EQ(r2->fixes.size(), 1u);
    EXPECT_EQ(r2->errors.size(), 1u);
    EXPECT_EQ(sim.updatingCount(), 1u);

    // A delegate that went away, and a manager that went away, are skipped.
    r2.reset();
    sim.deliver(Location{31, 121, 50, Clock::nowSeconds()});
    pump();
    sim.deliver(Location{31, 121, 50, Clock::nowSeconds()});
    m2.reset();
    pump();
    EXPECT_EQ(sim.updatingCount(), 0u);
}

TEST_F(LocationService, CallbacksArriveOnTheCreatingThreadsLoop) {
    auto r = std::make_shared<Recorder>();
    std::atomic<bool> done{false};
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        auto m = LocationManager::create();
        m->setDelegate(r);
        m->startUpdatingLocation();
        // The worker runs its own loop, since the callbacks are queued on the loop of the thread
        // that created the manager.
        RunLoop::current().runUntil([&] { return !r->fixes.empty(); }, razoz::test::scaled(5));
        done = true;
    });
    // Joining before reading the recorder means the worker has stopped touching it.
    worker.join();
    ASSERT_TRUE(done);
    ASSERT_EQ(r->fixes.size(), 1u);
    EXPECT_EQ(r->thread, workerId);
}
