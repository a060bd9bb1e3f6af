/*
 * Drives gesture recognizers and animated image views from a simulated touch stream and a manual
 * clock. Touches come through a ScreenDriver window. Time-based behaviour waits until the
 * ManualClock is advanced, RunLoop::wakeAll wakes the loops, and the loop is pumped or run once.
 * Each recognizer's action reports its state into a States log, so tests compare the exact state
 * sequence. The tests cover tap counts and stillness, recognizers taking touches away from
 * buttons, long press timing, pan translation, swipe direction, and frame cycling with its
 * pending-work count.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// The action lambda captures this, so a States must outlive every recognizer built from its
// action().
struct States {
    std::vector<GestureState> seen;
    GestureRecognizer::Action action() {
        return [this](GestureRecognizer& g) { seen.push_back(g.state()); };
    }
};

// Lets buttons keep their taps, like the login screen's recognizer delegate.
struct NotOnButtons : GestureRecognizerDelegate {
    // Touches on a Button are refused, so the button keeps them. A view that has already gone lets
    // the recognizer receive the touch.
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer*, const Touch& t) override {
        auto v = t.view.lock();
        return !(v && v->isKindOf<Button>());
    }
};

}  // namespace

TEST(Gesture, TapNeedsItsTapCountAndStillness) {
    razoz::test::ScreenDriver driver;
    auto v = View::make(Rect(0, 0, 200, 200));
    driver.window().addSubview(v);
    States single, twice;
    auto tap = std::make_shared<TapGestureRecognizer>(single.action());
    auto dbl = std::make_shared<TapGestureRecognizer>(twice.action());
    dbl->numberOfTapsRequired = 2;
    v->addGestureRecognizer(tap);
    v->addGestureRecognizer(dbl);
    driver.tapAt({50, 50});
    EXPECT_EQ(single.seen, (std::vector<GestureState>{GestureState::Ended}));
    EXPECT_TRUE(twice.seen.empty());
    // A double tap fires only the two-tap recognizer; the single-tap log stays at one entry.
    driver.tapAt({50, 50}, 2);
    EXPECT_EQ(twice.seen, (std::vector<GestureState>{GestureState::Ended}));
    EXPECT_EQ(single.seen.size(), 1u);
    // A finger that wanders is no tap.
    driver.window().drag({50, 50}, {90, 50}, 4);
    EXPECT_EQ(single.seen.size(), 1u);
    // Tests may fire a recognizer directly, at a point.
    tap->fire(GestureState::Ended, {20, 30});
    EXPECT_EQ(single.seen.size(), 2u);
    EXPECT_EQ(tap->locationInView(v.get()), (Point{20, 30}));
}

TEST(Gesture, RecognizedTapCancelsTheButtonUnlessTheDelegateLetsItBe) {
    razoz::test::ScreenDriver driver;
    auto screen = View::make(Rect(0, 0, 320, 400));
    auto b = Button::withType(ButtonType::Custom, Rect(10, 10, 100, 40));
    int pressed = 0;
    b->addAction([&] { ++pressed; }, ControlEvent::TouchUpInside);
    screen->addSubview(b);
    driver.window().addSubview(screen);
    States hide;
    auto tap = std::make_shared<TapGestureRecognizer>(hide.action());
    screen->addGestureRecognizer(tap);
    // The recognized tap takes the touch from the button, so the button is not pressed.
    driver.tapAt({50, 30});
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(hide.seen.size(), 1u);
    auto d = std::make_shared<NotOnButtons>();
    tap->setDelegate(d);
    driver.tapAt({50, 30});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(hide.seen.size(), 1u);
    driver.tapAt({200, 300});
    EXPECT_EQ(hide.seen.size(), 2u);
}

TEST(Gesture, LongPressBeginsAfterItsDurationByTheClock) {
    // The clock is created before the driver, and time moves only when advance is called.
    ManualClock clock;
    razoz::test::ScreenDriver driver;
    auto v = View::make(Rect(0, 0, 200, 200));
    driver.window().addSubview(v);
    States press;
    auto lp = std::make_shared<LongPressGestureRecognizer>(press.action());
    lp->minimumPressDuration = 1.0;
    v->addGestureRecognizer(lp);
    driver.window().touchBegan(1, {50, 50});
    clock.advance(seconds(0.5));
    // Advancing the clock alone runs nothing; the loops are woken and pumped so due timers fire.
    RunLoop::wakeAll();
    driver.pump();
    EXPECT_TRUE(press.seen.empty());
    clock.advance(seconds(0.6));
    RunLoop::wakeAll();
    driver.pump();
    // Began fires only once 0.5 + 0.6 = 1.1 s has passed the 1.0 s minimum.
    EXPECT_EQ(press.seen, (std::vector<GestureState>{GestureState::Began}));
    driver.window().touchMoved(1, {52, 50});
    driver.window().touchEnded(1, {52, 50});
    // After Began, a move reports Changed and the lift reports Ended.
    EXPECT_EQ(press.seen, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    // Lifted too early: nothing.
    press.seen.clear();
    driver.window().touchBegan(2, {50, 50});
    driver.window().touchEnded(2, {50, 50});
    clock.advance(seconds(2));
    RunLoop::wakeAll();
    driver.pump();
    // A lift before the duration cancels the press, so even 2 s later nothing is reported.
    EXPECT_TRUE(press.seen.empty());
}

TEST(Gesture, PanReportsTranslationAndSwipeItsDirection) {
    razoz::test::ScreenDriver driver;
    auto v = View::make(Rect(0, 0, 320, 400));
    driver.window().addSubview(v);
    std::vector<Point> moves;
    auto pan = std::make_shared<PanGestureRecognizer>(
        [&](GestureRecognizer& g) { moves.push_back(static_cast<PanGestureRecognizer&>(g).translationInView(v.get())); });
    v->addGestureRecognizer(pan);
    driver.window().drag({100, 100}, {100, 160}, 3);
    ASSERT_GE(moves.size(), 3u);
    // A 60-point drag in 3 steps moves 20 per step. Translation is cumulative from the start
    // point, from (0, 20) to (0, 60).
    EXPECT_EQ(moves.front(), (Point{0, 20}));
    EXPECT_EQ(moves.back(), (Point{0, 60}));
    EXPECT_EQ(pan->state(), GestureState::Possible);  // reset once the finger lifted

    v->removeGestureRecognizer(pan.get());
    States left;
    auto swipe = std::make_shared<SwipeGestureRecognizer>(left.action());
    swipe->direction = SwipeDirection::Left;
    v->addGestureRecognizer(swipe);
    // A rightward drag does not match a left swipe.
    driver.window().drag({200, 100}, {260, 100}, 3);  // the wrong way
    EXPECT_TRUE(left.seen.empty());
    // 80 points left with 10 points of vertical drift still counts as a left swipe.
    driver.window().drag({200, 100}, {120, 110}, 3);
    EXPECT_EQ(left.seen, (std::vector<GestureState>{GestureState::Ended}));
}

TEST(ImageView, FrameAnimationCyclesByTheClockAndStopsAfterItsRepeats) {
    ManualClock clock;
    auto frame = [](uint8_t r) { return Image::createRGBA(1, 1, {r, 0, 0, 255}); };
    auto iv = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
    iv->setAnimationImages({frame(1), frame(2), frame(3)});
    iv->setAnimationDuration(0.3);
    // 3 frames over 0.3 s gives 0.1 s per frame. Two repeats cover 0.6 s, after which the
    // animation stops.
    iv->setAnimationRepeatCount(2);
    iv->startAnimating();
    EXPECT_TRUE(iv->isAnimating());
    std::vector<size_t> shown;
    for (int i = 0; i < 7; ++i) {
        // Sampled before each advance: samples at t = 0.0..0.6 read 0,1,2,0,1,2,0, and the last
        // falls on the end of the second cycle.
        shown.push_back(iv->currentFrameIndex());
        clock.advance(seconds(0.1));
        RunLoop::wakeAll();
        RunLoop::current().runOnce();
    }
    EXPECT_EQ(shown, (std::vector<size_t>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_FALSE(iv->isAnimating());
}

TEST(ImageView, GifFramesKeepTheirOwnDelaysAndAreNeverWorkUnderWay) {
    ManualClock clock;
    auto& loop = RunLoop::current();
    auto frame = [](uint8_t r) { return Image::createRGBA(1, 1, {r, 0, 0, 255}); };
    auto iv = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
    iv->setAnimationImages({frame(1), frame(2), frame(3)});
    // Frame 0 lasts 0.5 s, frame 1 lasts 0.2 s, and frame 2 lasts 0.1 s.
    iv->setAnimationFrameDurations({0.5, 0.2, 0.0});  // no delay of its own: a tenth of a second
    iv->startAnimating();
    // An endless animation is the view at rest: nothing for a script to wait out.
    EXPECT_EQ(loop.pendingWork(seconds(10)), 0u);
    std::vector<size_t> shown;
    // Cumulative times 0.4, 0.5, 0.7, 0.8, 1.3 fall on frames 0, 1, 2, 0, 1: frame 0 runs to 0.5,
    // frame 1 to 0.7, frame 2 to 0.8, then frame 0 again to 1.3.
    for (double step : {0.4, 0.1, 0.2, 0.1, 0.5}) {
        clock.advance(seconds(step));
        RunLoop::wakeAll();
        loop.runOnce();
        shown.push_back(iv->currentFrameIndex());
    }
    EXPECT_EQ(shown, (std::vector<size_t>{0, 1, 2, 0, 1}));
    EXPECT_EQ(loop.pendingWork(seconds(10)), 0u);
    iv->stopAnimating();
}
