// Recognizers that wait for another to fail, turns reported step by step, and recognizers
// switched off in the middle of a touch.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// Action counts for the single-tap and double-tap recognizers.
struct Counted {
    int single = 0, twice = 0;
};

class WaitingTap : public ::testing::Test {
protected:
    // The single tap must wait for the double tap to fail, so a lone tap is held until the second
    // tap can no longer come.
    void SetUp() override {
        v = View::make(Rect(0, 0, 200, 200));
        driver.window().addSubview(v);
        tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { ++count.single; });
        dbl = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { ++count.twice; });
        dbl->numberOfTapsRequired = 2;
        tap->requireGestureRecognizerToFail(dbl);
        v->addGestureRecognizer(tap);
        v->addGestureRecognizer(dbl);
    }
    // Moves the manual clock, wakes the loops and pumps so timers that are now due run.
    void wait(double s) {
        clock.advance(seconds(s));
        RunLoop::wakeAll();
        driver.pump();
    }

    // Members are built in declaration order, so the clock is constructed before the driver and
    // destroyed after it.
    ManualClock clock;
    razoz::test::ScreenDriver driver;
    ViewPtr v;
    std::shared_ptr<TapGestureRecognizer> tap, dbl;
    Counted count;
};

TEST_F(WaitingTap, ASingleTapIsSentOnceTheSecondTapIsLate) {
    driver.window().tap({50, 50}, 1);
    driver.pump();
    EXPECT_EQ(count.single, 0);
    EXPECT_TRUE(tap->isWaitingForFailure());
    // Just under the next-tap interval the single tap is still held; 0.1 s more passes the
    // interval and it is sent.
    wait(TapGestureRecognizer::kNextTapInterval - 0.05);
    EXPECT_EQ(count.single, 0);
    wait(0.1);
    EXPECT_EQ(count.single, 1);
    EXPECT_EQ(count.twice, 0);
    EXPECT_FALSE(tap->isWaitingForFailure());
    // It is ready for the next one.
    driver.window().tap({50, 50}, 1);
    wait(1);
    EXPECT_EQ(count.single, 2);
}

TEST_F(WaitingTap, ADoubleTapDropsTheHeldSingleTap) {
    for (int i = 0; i < 3; ++i) {
        // A first tap followed by a second tap fires the double tap and drops the held single one,
        // three times over.
        driver.window().tap({50, 50}, 1);
        driver.window().tap({50, 50}, 2);
        wait(1);
    }
    EXPECT_EQ(count.twice, 3);
    EXPECT_EQ(count.single, 0);
}

TEST_F(WaitingTap, WithoutTheRuleASingleTapIsSentAtOnce) {
    // Passing nullptr clears the requirement, so the single tap fires at once.
    tap->requireGestureRecognizerToFail(nullptr);
    driver.window().tap({50, 50}, 1);
    EXPECT_EQ(count.single, 1);
}

TEST(GestureWait, ATapWaitingForAPanGoesOnWhenThePanFails) {
    razoz::test::ScreenDriver driver;
    auto v = View::make(Rect(0, 0, 200, 200));
    driver.window().addSubview(v);
    int taps = 0, pans = 0;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer&) { ++pans; });
    tap->requireGestureRecognizerToFail(pan);
    v->addGestureRecognizer(pan);
    v->addGestureRecognizer(tap);
    // A still tap makes the pan fail, so the waiting tap goes through.
    driver.window().tap({50, 50});
    EXPECT_EQ(taps, 1);
    // The drag is recognized as a pan, so the tap gets no further count.
    driver.window().drag({50, 50}, {50, 120}, 4);
    EXPECT_EQ(taps, 1);
    EXPECT_GT(pans, 0);
}

TEST(GestureWait, ATurnReportsOnlyWhatCameAfterTheHandlerReset) {
    razoz::test::ScreenDriver driver;
    auto v = View::make(Rect(0, 0, 300, 300));
    driver.window().addSubview(v);
    double total = 0;
    std::vector<double> cumulative;
    auto turn = std::make_shared<RotationGestureRecognizer>([&](GestureRecognizer& g) {
        auto& r = static_cast<RotationGestureRecognizer&>(g);
        total += r.rotation;
        // Zeroing rotation in the handler makes each report the turn since the last one. The
        // increments 0.1, 0.1, 0.1 add up to 0.3.
        r.rotation = 0;
    });
    v->addGestureRecognizer(turn);
    auto& w = driver.window();
    const Point c{150, 150};
    // Two fingers 100 apart on a horizontal line through c, each step turned about c to angle a.
    w.touchBegan(1, {c.x - 50, c.y});
    w.touchBegan(2, {c.x + 50, c.y});
    for (double a : {0.1, 0.2, 0.3}) {
        w.touchMoved(1, {c.x - 50 * std::cos(a), c.y - 50 * std::sin(a)});
        w.touchMoved(2, {c.x + 50 * std::cos(a), c.y + 50 * std::sin(a)});
    }
    EXPECT_NEAR(total, 0.3, 1e-9);
    w.touchEnded(1, {0, 0});
    w.touchEnded(2, {0, 0});
}

TEST(GestureWait, AScrollViewSwitchedOffMidTouchLeavesItsContentTheTouch) {
    razoz::test::ScreenDriver driver;
    auto column = View::make<ScrollView>(Rect(0, 0, 320, 400));
    column->setContentSize({320, 1000});
    driver.window().addSubview(column);
    struct Content : View {
        using View::View;
        int moved = 0, cancelled = 0;
        void touchesBegan(const Touches&, const Event&) override {
            // Scrolling is switched off while the content's touch is starting.
            if (auto sv = std::dynamic_pointer_cast<ScrollView>(superview())) sv->setScrollEnabled(false);
        }
        void touchesMoved(const Touches&, const Event&) override { ++moved; }
        void touchesCancelled(const Touches&, const Event&) override { ++cancelled; }
    };
    auto content = View::make<Content>(Rect(0, 0, 320, 200));
    column->addSubview(content);
    driver.window().drag({100, 100}, {100, 180}, 4);
    // Each of the 4 drag steps reaches the content, none is cancelled, and the offset stays at
    // zero.
    EXPECT_EQ(content->moved, 4);
    EXPECT_EQ(content->cancelled, 0);
    EXPECT_EQ(column->contentOffset(), Point(0, 0));
}

}  // namespace
