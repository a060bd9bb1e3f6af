/*
 * Checks the scroll view's delegate call order, clamping and bouncing, paging, scrolling a rect
 * into view, zoom limits, and the holding back of content touches. Log records delegate calls as
 * lines and folds runs of scroll calls into one line, so expected sequences do not depend on how
 * many move events a drag makes. Drags go through the screen driver, and pump lets deceleration
 * and bounces finish before offsets are checked.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Clock.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

struct Log : ScrollViewDelegate {
    std::vector<std::string> lines;
    ViewPtr zoomView;
    void scrollViewWillBeginDragging(ScrollView*) override { lines.push_back("will drag"); }
    void scrollViewDidEndDragging(ScrollView*, bool d) override { lines.push_back(d ? "end drag, decelerate" : "end drag"); }
    void scrollViewWillBeginDecelerating(ScrollView*) override { lines.push_back("will decelerate"); }
    void scrollViewDidEndDecelerating(ScrollView* sv) override {
        // Offsets are truncated to int for the log.
        lines.push_back("stopped at " + std::to_string(int(sv->contentOffset().x)) + "," +
                        std::to_string(int(sv->contentOffset().y)));
    }
    void scrollViewDidScroll(ScrollView*) override {
        // A run of scroll calls is recorded once.
        if (lines.empty() || lines.back() != "scroll") lines.push_back("scroll");
    }
    ViewPtr viewForZoomingInScrollView(ScrollView*) override { return zoomView; }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(ScrollView, ADragGivesTheFingersDelegateSequence) {
    razoz::test::ScreenDriver driver;
    auto log = std::make_shared<Log>();
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));
    sv->setContentSize({320, 1000});
    sv->setDelegate(log);
    driver.window().addSubview(sv);

    driver.drag(sv.get(), 0, 150);  // the finger rests before lifting
    // A drag moves the offset by the same amount, and a resting finger ends without decelerating.
    EXPECT_EQ(sv->contentOffset(), (Point{0, 150}));
    EXPECT_EQ(log->lines, (Lines{"will drag", "scroll", "end drag"}));

    log->lines.clear();
    driver.drag(sv.get(), 0, 100, true);  // lifted while moving
    driver.pump();
    // A flick of 100 from 150 decelerates and stops at 250.
    EXPECT_EQ(log->lines, (Lines{"will drag", "scroll", "end drag, decelerate", "will decelerate", "stopped at 0,250"}));

    // Pulled past the end, it bounces back into range.
    log->lines.clear();
    driver.drag(sv.get(), 0, 800);
    // The limit is 1000 minus 400, which is 600; dragging 800 more goes past it, and the pump
    // bounces back to exactly 600.
    EXPECT_GT(sv->contentOffset().y, 600);
    driver.pump();
    EXPECT_EQ(sv->contentOffset(), (Point{0, 600}));
    EXPECT_EQ(log->lines.back(), "stopped at 0,600");

    // Horizontal movement does nothing when the content is not wider.
    driver.drag(sv.get(), 100, 0);
    EXPECT_EQ(sv->contentOffset().x, 0);
    sv->setScrollEnabled(false);
    driver.drag(sv.get(), 0, -100);
    // With scrolling disabled the drag leaves the offset at 600.
    EXPECT_EQ(sv->contentOffset().y, 600);
}

TEST(ScrollView, PagingSettlesOnAPage) {
    razoz::test::ScreenDriver driver;
    auto log = std::make_shared<Log>();
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 200));
    sv->setContentSize({320 * 4, 200});
    sv->setPagingEnabled(true);
    sv->setDelegate(log);
    driver.window().addSubview(sv);
    struct Case {
        double dx;
        bool flick;
        double expect;
    };
    // The cases run in order from the previous offset, with 320-point pages over 1280 of content.
    // 100 from 0 goes back to 0; 200 goes to 320; flicks of 60 go to 640 and then back to 320;
    // 2000 stops at the last page, 960.
    const Case cases[] = {
        {100, false, 0},     // less than half a page: back
        {200, false, 320},   // more than half: next
        {60, true, 640},     // a flick goes on, however short
        {-60, true, 320},
        {2000, false, 960},  // never past the last page
    };
    for (const auto& c : cases) {
        driver.drag(sv.get(), c.dx, 0, c.flick);
        driver.pump();
        EXPECT_EQ(sv->contentOffset().x, c.expect) << c.dx;
    }
}

TEST(ScrollView, ScrollRectToVisibleAndZoom) {
    auto log = std::make_shared<Log>();
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 100, 100));
    sv->setDelegate(log);
    sv->setContentSize({100, 500});
    sv->scrollRectToVisible(Rect(0, 300, 10, 50), false);
    // The rect spans 300 to 350 below a 100-point view, so the view scrolls just enough to show
    // its bottom: 350 minus 100 gives 250.
    EXPECT_EQ(sv->contentOffset().y, 250);
    sv->scrollRectToVisible(Rect(0, 260, 10, 10), false);
    // 260 to 270 already lies within 250 to 350, so the offset stays.
    EXPECT_EQ(sv->contentOffset().y, 250);
    sv->scrollRectToVisible(Rect(0, 10, 10, 10), false);
    // A rect above the view sets the offset to its top, 10.
    EXPECT_EQ(sv->contentOffset().y, 10);

    log->zoomView = View::make(Rect(0, 0, 100, 100));
    sv->addSubview(log->zoomView);
    sv->setMinimumZoomScale(1);
    sv->setMaximumZoomScale(3);
    sv->setZoomScale(5);
    // Scale 5 is clamped to the maximum 3, and the zoom view and content size grow to 100 times 3.
    EXPECT_EQ(sv->zoomScale(), 3);
    EXPECT_EQ(sv->contentSize(), (Size{300, 300}));
    EXPECT_EQ(log->zoomView->frame(), Rect(0, 0, 300, 300));
}

namespace {

// Content that acts the moment a finger lands on it, as the material strips' cells do.
struct Toucher : View {
    using View::View;
    std::vector<std::string> seen;
    void touchesBegan(const Touches&, const Event&) override { seen.push_back("began"); }
    void touchesMoved(const Touches&, const Event&) override { seen.push_back("moved"); }
    void touchesEnded(const Touches&, const Event&) override { seen.push_back("ended"); }
    void touchesCancelled(const Touches&, const Event&) override { seen.push_back("cancelled"); }
};

}  // namespace

// Held back, a drag that starts on the content moves the content and nothing else; a tap, or a
// finger that rests, still reaches it. A scroll view that does not hold touches back passes them on.
TEST(ScrollView, ContentNeverSeesATouchThatBecomesADrag) {
    ManualClock clock;
    razoz::test::ScreenDriver driver;
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 100));
    sv->setContentSize({1000, 100});
    auto cell = std::make_shared<Toucher>(Rect(200, 0, 100, 100));
    sv->addSubview(cell);
    sv->setDelaysContentTouches(true);
    driver.window().addSubview(sv);
    Window& w = driver.window();

    // The drag starts on the cell, which spans 200 to 300, yet the cell sees no touches at all
    // because content touches are held back.
    w.drag({250, 50}, {30, 50});
    EXPECT_EQ(cell->seen, (Lines{}));
    EXPECT_GT(sv->contentOffset().x, 100);
    driver.pump();
    // Returns the cell under x 250 for the tap checks.
    sv->setContentOffset({0, 0});

    w.tap({250, 50});
    EXPECT_EQ(cell->seen, (Lines{"began", "ended"}));

    cell->seen.clear();
    w.touchBegan(7, {250, 50});
    EXPECT_EQ(cell->seen, (Lines{}));
    // A finger resting 200 ms is handed to the cell as began once the driver pumps.
    clock.advance(std::chrono::milliseconds(200));
    driver.pump();
    EXPECT_EQ(cell->seen, (Lines{"began"}));
    w.touchEnded(7, {250, 50});
    EXPECT_EQ(cell->seen, (Lines{"began", "ended"}));

    cell->seen.clear();
    sv->setDelaysContentTouches(false);
    w.touchBegan(8, {250, 50});
    // Without the hold-back the cell gets began at once.
    EXPECT_EQ(cell->seen, (Lines{"began"}));
    w.touchEnded(8, {250, 50});
}
