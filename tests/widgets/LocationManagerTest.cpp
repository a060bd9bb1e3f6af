/*
 * Drives LocationManager's one-shot fetch through the shared LocationSimulator and a manual clock,
 * recording every delegate call in a Journal. Each case starts a fetch, feeds it Steps (fixes of a
 * chosen age and accuracy, platform errors, or clock advances), pumps the main run loop after each
 * step, and compares the journal. Together the cases pin the rules for dropping a fix, reporting
 * an update, ending with a final fix or a failure, and the time-out.
 */
#include "Classes/base/LocationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "tests/support/TempHome.h"

using kit::LocationSimulator;

namespace {

// Events are strings carrying the accuracy cast to int. wantsFinal lets a test turn down the final
// report.
struct Journal : LocationManagerDelegate {
    std::vector<std::string> events;
    bool wantsFinal = true;
    void locationManagerDidUpdateLocation(LocationManager*, const kit::Location& l) override {
        events.push_back("update " + std::to_string(int(l.horizontalAccuracy)));
    }
    void locationManagerDidReceiveLocation(LocationManager*, const kit::Location& l) override {
        events.push_back("final " + std::to_string(int(l.horizontalAccuracy)));
    }
    void locationManagerDidFail(LocationManager*) override { events.push_back("fail"); }
    bool wantsFinalLocation() const override { return wantsFinal; }
};

// What happens during a fetch: a fix of an age and accuracy, a platform error, or time passing.
struct Step {
    enum Kind { Fix, Error, Wait } kind;
    double a = 0;  // Fix: age in seconds; Error: code; Wait: seconds
    double b = 0;  // Fix: accuracy in metres
};
Step fix(double age, double accuracy) { return {Step::Fix, age, accuracy}; }
Step error(int code) { return {Step::Error, double(code)}; }
Step wait(double s) { return {Step::Wait, s}; }

class OneShotFix : public ::testing::Test {
protected:
    // The simulator is a shared singleton, reset in both SetUp and TearDown, so nothing one test
    // delivers or sets reaches the next.
    void SetUp() override {
        LocationSimulator::shared().reset();
        LocationSimulator::shared().setMode(LocationSimulator::Mode::Silent);
    }
    void TearDown() override { LocationSimulator::shared().reset(); }
    // Several turns give callbacks that are queued by earlier callbacks a chance to run before the
    // test checks.
    void pump() {
        for (int i = 0; i < 5; ++i) kit::RunLoop::main().runOnce();
    }
    void run(const std::vector<Step>& steps) {
        for (const auto& s : steps) {
            switch (s.kind) {
                case Step::Fix:
                    // The timestamp is now minus the age, so fix(6, 100) is six seconds old when
                    // it arrives.
                    LocationSimulator::shared().deliver(
                        kit::Location{31.23, 121.47, s.b, kit::Clock::nowSeconds() - s.a});
                    break;
                case Step::Error: LocationSimulator::shared().fail(int(s.a)); break;
                case Step::Wait:
                    // After the manual clock moves, wakeAll lets waiting run loops see the new
                    // time, so a time-out that is now due fires in the pump that follows.
                    clock.advance(kit::seconds(s.a));
                    kit::RunLoop::wakeAll();
                    break;
            }
            pump();
        }
    }
    razoz::test::TempHome home;
    kit::ManualClock clock;
};

}  // namespace

TEST_F(OneShotFix, FiltersAndEndsAsTheRulesSay) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // Traced rules: fixes up to 5 s old are taken. Accuracy of 1000 m or better ends the fetch.
    // After the first update only a strictly better accuracy is reported, so a second 1500 and a
    // 1600 are dropped. The time-out falls at 7 s, not at 6.9. Denied fails at once and ends the
    // fetch. LocationUnknown is not a failure. A Network error after a fix delivers that fix as
    // final.
    const std::vector<Case> cases = {
        {"a fix 6 s old is dropped, one 4 s old is taken", {fix(6, 100), fix(4, 100)}, {"update 100", "final 100"}},
        {"a fix exactly 5 s old is still taken", {fix(5, 200)}, {"update 200", "final 200"}},
        {"an invalid fix is dropped", {fix(0, -1), wait(7)}, {"fail"}},
        {"1500 m then 800 m", {fix(0, 1500), fix(0, 800)}, {"update 1500", "update 800", "final 800"}},
        {"the same accuracy again is dropped", {fix(0, 1500), fix(0, 1500), fix(0, 1600)}, {"update 1500"}},
        {"exactly 1000 m is final", {fix(0, 1000)}, {"update 1000", "final 1000"}},
        {"only 1500 m: delivered at the time-out", {fix(0, 1500), wait(6.9), wait(0.1)}, {"update 1500", "final 1500"}},
        {"nothing: failure at the time-out, not before", {wait(6.9), wait(0.1)}, {"fail"}},
        {"refused before any fix: failure at once, the time-out adds nothing",
         {error(kit::LocationError::Denied), wait(7), fix(0, 100)},
         {"fail"}},
        {"position not known yet is no failure", {error(kit::LocationError::LocationUnknown), fix(0, 50)},
         {"update 50", "final 50"}},
        {"an error after a coarse fix delivers that fix", {fix(0, 2000), error(kit::LocationError::Network), wait(7)},
         {"update 2000", "final 2000"}},
        {"the final fix is delivered once", {fix(0, 500), fix(0, 100), fix(0, 50), error(2), wait(7)},
         {"update 500", "final 500"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto journal = std::make_shared<Journal>();
        auto fetcher = LocationManager::create(journal);
        fetcher->getCurrentLocation();
        pump();
        run(c.steps);
        EXPECT_EQ(journal->events, c.expected);
        // The fetcher is dropped and the clock pushed 10 s past the time-out, so nothing pending
        // from this case can land in the next case's journal.
        fetcher.reset();
        run({wait(10)});
    }
}

// A final fix stops the platform updates, clears the manager's delegate and brings the simulator's
// updating count from 1 to 0.
TEST_F(OneShotFix, AFinalFixStopsTheUpdates) {
    auto journal = std::make_shared<Journal>();
    auto fetcher = LocationManager::create(journal);
    fetcher->getCurrentLocation();
    EXPECT_TRUE(fetcher->locationManager()->isUpdatingLocation());
    EXPECT_EQ(LocationSimulator::shared().updatingCount(), 1u);
    run({fix(0, 800)});
    EXPECT_TRUE(fetcher->bestEffortReturn());
    EXPECT_FALSE(fetcher->locationManager()->isUpdatingLocation());
    EXPECT_EQ(fetcher->locationManager()->delegate(), nullptr);
    EXPECT_EQ(LocationSimulator::shared().updatingCount(), 0u);
}

// Without the final report, improving fixes are still reported until the 7 s time-out, which stops
// updating. The later 10 m fix goes unheard, and the best effort stays at 300 m.
TEST_F(OneShotFix, ADelegateWithoutTheFinalReportFollowsFixesUntilTheTimeOut) {
    auto journal = std::make_shared<Journal>();
    journal->wantsFinal = false;
    auto fetcher = LocationManager::create(journal);
    fetcher->getCurrentLocation();
    run({fix(0, 900), fix(0, 300), wait(7), fix(0, 10)});
    EXPECT_EQ(journal->events, (std::vector<std::string>{"update 900", "update 300"}));
    EXPECT_FALSE(fetcher->locationManager()->isUpdatingLocation());
    ASSERT_TRUE(fetcher->bestEffortAtLocation());
    EXPECT_EQ(fetcher->bestEffortAtLocation()->horizontalAccuracy, 300);
}

// The first fetcher is destroyed at the end of its block and the second loses its delegate.
// Neither reports the fix or the time-out.
TEST_F(OneShotFix, ReleasedOrDetachedFetchersReportNothing) {
    auto journal = std::make_shared<Journal>();
    {
        auto fetcher = LocationManager::create(journal);
        fetcher->getCurrentLocation();
    }
    run({fix(0, 100), wait(8)});
    auto fetcher = LocationManager::create(journal);
    fetcher->getCurrentLocation();
    fetcher->setDelegate({});
    run({fix(0, 100), wait(8)});
    EXPECT_TRUE(journal->events.empty());
}

// With services off, one pump is enough to see the failure; no time-out has to pass.
TEST_F(OneShotFix, ServicesOffFailsAtOnce) {
    LocationSimulator::shared().setServicesEnabled(false);
    auto journal = std::make_shared<Journal>();
    auto fetcher = LocationManager::create(journal);
    EXPECT_FALSE(fetcher->locationServicesEnabled());
    fetcher->getCurrentLocation();
    pump();
    EXPECT_EQ(journal->events, std::vector<std::string>{"fail"});
}
