// The collage screen driven as a user drives it: its modes and tabs, the shake layouts and
// their hint and sound, shake editing by touch, cancel to each opener, and the three renders.
#include <gtest/gtest.h>

#include <set>

#include "Classes/CameraNew/model/PintuShakeLayouts.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "kit/media/AudioPlayer.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "tests/collage/CollageFixtures.h"

namespace {

using collage_test::CollageScreen;
using collage_test::photosOf;
using collage_test::squares;

// Collects the cells' frames in cell order, so a whole layout compares against one entry of the
// layout tables in a single EXPECT_EQ.
std::vector<kit::Rect> cellFrames(const PintuViewController& c) {
    std::vector<kit::Rect> out;
    for (auto& cell : c.cells()) out.push_back(cell->frame());
    return out;
}

// --- opening and modes

TEST_F(CollageScreen, OpensInShakeModeWithTheCanvasAndButtonsPlacedForEachScreen) {
    // Expected geometry for one screen size. The container is always at y 35, 320 wide. canvasY is
    // the canvas's y inside it, and buttonsY is the y of each of the three buttons.
    struct Case {
        const char* screen;
        double canvasY, buttonsY, containerHeight;
    };
    // Going from the 3.5 to the 4 inch screen moves the canvas down 40 (10 to 50) and the buttons
    // down 65 (352 to 417), and makes the container 88 taller (391 to 479).
    for (const Case& c : {Case{"3.5", 10, 352, 391}, Case{"4", 50, 417, 479}}) {
        SCOPED_TRACE(c.screen);
        // open replaces the fixture's driver, root and nav on each call, so the second case runs
        // on a new navigation stack.
        auto collage = open(squares(4), c.screen);
        EXPECT_EQ(collage->whichPuzzle(), PintuViewController::kShakeMode);
        EXPECT_TRUE(collage->shakeEnabled());
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
        EXPECT_EQ(collage->puzzleView()->frame(), kit::Rect(0, 35, 320, c.containerHeight));
        EXPECT_EQ(collage->shakeCanvas()->frame(), kit::Rect(0, c.canvasY, 320, 320));
        for (const char* name : {"larger.png", "smaller.png", "change.png"}) {
            kit::View* b = nullptr;
            // Buttons are found by accessibility label. The visitor's return value turns false
            // once a match is stored in b.
            kit::walkViews(collage->puzzleView().get(), [&](kit::View* v) {
                if (v->accessibilityLabel() == name) b = v;
                return !b;
            });
            ASSERT_NE(b, nullptr) << name;
            EXPECT_EQ(b->frame().y(), c.buttonsY) << name;
        }
        // The cells are built on the next turn, in the initial layout.
        ASSERT_EQ(collage->cells().size(), 4u);
        // With four photos, the cells must match pintu_shake::initialLayout(4) exactly, in order.
        EXPECT_EQ(cellFrames(*collage), *pintu_shake::initialLayout(4));
        EXPECT_EQ(collage->shakeHint()->superview(), collage->puzzleView());
        // The hint sits inside the container, centred on the canvas rather than on the container.
        EXPECT_EQ(collage->shakeHint()->center(), collage->shakeCanvas()->center());
        ASSERT_NE(collage->shakeSound(), nullptr);
        // The shake sound exists from the start, at half volume.
        EXPECT_FLOAT_EQ(collage->shakeSound()->volume(), 0.5f);
    }
}

TEST_F(CollageScreen, TabsShowTheModeShownAndReenteringItDoesNothing) {
    auto collage = open(squares(3));
    // Title colour of the tabs not shown. The shown tab's title is white.
    const kit::Color other = kit::Color::fromWords(216, 161, 160);
    // check walks tabs 1 to 3 and expects white only on the tab of the mode shown.
    auto check = [&](int shown) {
        for (int m = 1; m <= 3; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(collage->tab(m)->titleColorForState(kit::ControlStates::Normal),
                      m == shown ? kit::Color::white() : other);
        }
    };
    check(1);
    auto canvas = collage->shakeCanvas();
    // Tapping the tab of the mode already shown must keep the very same canvas object, so entering
    // the current mode is a no-op.
    driver->tap(collage->tab(1));
    driver->pump();
    EXPECT_EQ(collage->shakeCanvas(), canvas) << "the shake tab in shake mode rebuilt the canvas";

    driver->tap(collage->tab(2));
    driver->pump();
    EXPECT_EQ(collage->whichPuzzle(), 2);
    EXPECT_FALSE(collage->shakeEnabled());
    check(2);
    // free1 is the controller built for free mode. A second tap on tab 2 must not replace it.
    auto free1 = collage->puzzleCon();
    driver->tap(collage->tab(2));
    EXPECT_EQ(collage->puzzleCon(), free1);

    driver->tap(collage->tab(3));
    driver->pump();
    EXPECT_EQ(collage->whichPuzzle(), 3);
    check(3);
    // Splice mode builds its own controller, and the free one's canvas is taken out of the window.
    EXPECT_NE(collage->puzzleCon(), free1);
    EXPECT_EQ(free1->puzzle()->window(), nullptr) << "the free collage stayed on screen";

    // Free -> shake -> free builds a fresh controller each time; shake releases it.
    driver->tap(collage->tab(2));
    auto free2 = collage->puzzleCon();
    driver->tap(collage->tab(1));
    driver->pump();
    // Shake mode keeps no free or splice controller, and it builds a new canvas rather than
    // reusing the first one.
    EXPECT_EQ(collage->puzzleCon(), nullptr);
    EXPECT_TRUE(collage->shakeEnabled());
    EXPECT_NE(collage->shakeCanvas(), canvas);
    driver->tap(collage->tab(2));
    EXPECT_NE(collage->puzzleCon(), free2);
    // A rebuilt free controller starts again at template 0, whatever was shown before.
    EXPECT_EQ(collage->puzzleCon()->templateIndex(), 0);
}

TEST_F(CollageScreen, CancelTellsOnlyTheOpenerOfThisScreen) {
    for (bool fromCamera : {true, false}) {
        SCOPED_TRACE(fromCamera ? "camera" : "album picker");
        // A new Opener for each round, so both counters start at zero. open passes this member on
        // as the callback delegate for the camera, or as the picker delegate otherwise.
        opener = std::make_shared<collage_test::Opener>();
        auto collage = open(squares(2), "3.5", fromCamera);
        // goBack pops to root and tells only the delegate that was set. The other counter must
        // stay at zero.
        collage->goBack();
        driver->pump();
        EXPECT_EQ(nav->topViewController(), root);
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_EQ(opener->cameraCalls, fromCamera ? 1 : 0);
        EXPECT_EQ(opener->pickerCalls, fromCamera ? 0 : 1);
    }
}

TEST_F(CollageScreen, OperationsNoScreenSendsReenterTheModeOrDismiss) {
    auto collage = open(squares(3));
    // The mode shown: its entry returns at once.
    auto canvas = collage->shakeCanvas();
    // In shake mode beautyCallBackFunc returns at once, so the canvas object is unchanged.
    collage->beautyCallBackFunc();
    EXPECT_EQ(collage->shakeCanvas(), canvas);
    // After a switch to splice, the same call keeps the splice controller.
    driver->tap(collage->tab(PintuViewController::kSpliceMode));
    auto splice = collage->puzzleCon();
    collage->beautyCallBackFunc();
    EXPECT_EQ(collage->puzzleCon(), splice);
    // A screen without its view does nothing.
    PintuViewController unloaded;
    unloaded.beautyCallBackFunc();
    EXPECT_FALSE(unloaded.isViewLoaded());

    // back: the navigation controller's modal screen goes, without animation.
    nav->presentViewController(std::make_shared<kit::ViewController>(), false);
    driver->pump();
    ASSERT_NE(nav->presentedViewController(), nullptr);
    collage->back();
    driver->pump();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // back dismisses without animation; lastDismissalAnimated records the flag of the last
    // dismissal.
    EXPECT_FALSE(nav->lastDismissalAnimated());
}

// --- shake layouts

TEST_F(CollageScreen, HintGoesAfterThreeSecondsOrAtTheFirstChange) {
    auto collage = open(squares(5));
    // The manual clock decides timing: at 2.9 s the hint is still shown, and by 3.1 s it has gone.
    advance(2.9);
    EXPECT_NE(collage->shakeHint()->superview(), nullptr);
    advance(0.2);
    EXPECT_EQ(collage->shakeHint()->superview(), nullptr);

    // A second screen on a new stack, since the first one's hint has already gone.
    auto again = open(squares(5));
    // The random source gets the number of layouts and returns an index. A fixed 3 selects
    // layoutList(5)[3].
    again->setRandomSource([](size_t) { return size_t(3); });
    // One change removes the hint at once, plays the sound once and commits the change animation
    // of 0.3 s.
    again->changeshake();
    EXPECT_EQ(again->shakeHint()->superview(), nullptr);
    EXPECT_EQ(again->shakeSound()->playCount(), 1);
    EXPECT_EQ(cellFrames(*again), (*pintu_shake::layoutList(5))[3]);
    EXPECT_EQ(kit::ViewAnimation::lastCommitted().id, PintuViewController::kChangeAnimation);
    EXPECT_DOUBLE_EQ(kit::ViewAnimation::lastCommitted().duration, 0.3);
}

TEST_F(CollageScreen, ASeededChangeOfThreePhotosAlwaysLeavesTheThreeColumns) {
    auto collage = open(squares(3));
    const auto columns = cellFrames(*collage);
    // A linear congruential sequence seeded with 7. size_t arithmetic wraps modulo its width, and
    // (seed >> 8) % count always stays below count.
    size_t seed = 7;
    collage->setRandomSource([&seed](size_t count) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % count;
    });
    // Each layout is flattened to x, y, width, height per cell, so distinct layouts can be counted
    // in a set.
    std::set<std::vector<double>> seen;
    for (int i = 0; i < 20; ++i) {
        collage->changeshake();
        const auto now = cellFrames(*collage);
        // No change may ever leave the initial three-column layout.
        EXPECT_NE(now, columns);
        std::vector<double> key;
        for (auto& r : now) key.insert(key.end(), {r.x(), r.y(), r.width(), r.height()});
        seen.insert(key);
    }
    // More than one distinct layout in 20 changes shows that the picks follow the source.
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(CollageScreen, ChangeRefitsPhotosAndKeepsTheirZoom) {
    // The six-photo example: a 640 x 360 photo in the first 154 x 102 cell.
    auto photos = squares(6);
    (*photos)[0] = collage_test::solidPhoto({640, 360}, 9);
    auto collage = open(photos);
    // A reference into photoViews, so it still names the first view after the changes.
    auto& view = collage->photoViews()[0];
    // Initially the 640 x 360 photo covers its 154 x 102 cell. Height 102 sets the scale 102 /
    // 360, so the width is 640 × 102 / 360 = 181.333.
    EXPECT_NEAR(view->frame().width(), 181.333, 1e-3);
    EXPECT_DOUBLE_EQ(view->frame().height(), 102);
    collage->setRandomSource([](size_t) { return size_t(11); });  // layout 12: the same cells
    collage->changeshake();
    // After a change the photo is refit to the cell's width: 360 × 154 / 640 = 86.625 tall,
    // centred at y (102 − 86.625) / 2 = 7.6875.
    EXPECT_EQ(view->frame(), kit::Rect(0, (102 - 86.625) / 2, 154, 86.625));

    // A zoom sets a transform on the view. The next change must leave that transform as it was.
    collage->zoomBigImageView();
    const kit::AffineTransform zoomed = view->transform();
    collage->changeshake();
    EXPECT_EQ(view->transform(), zoomed);
}

TEST_F(CollageScreen, ShakingChangesTheLayoutOnlyInShakeModeAndNotAfterConfirming) {
    auto collage = open(squares(2));
    // With the source fixed at 1, each change selects layoutList(2)[1].
    collage->setRandomSource([](size_t) { return size_t(1); });  // one above the other
    const auto start = cellFrames(*collage);
    // A shake of the window starts the same change as the change button.
    driver->window().shake();
    EXPECT_EQ(cellFrames(*collage), (*pintu_shake::layoutList(2))[1]);

    // A shake in free mode must not be remembered: going back to shake builds a canvas that must
    // still show the starting layout.
    driver->tap(collage->tab(2));
    driver->window().shake();
    driver->tap(collage->tab(1));
    driver->pump();
    EXPECT_EQ(cellFrames(*collage), start) << "a shake in free mode reached the new shake canvas";

    // Confirmed and back from the editor: shaking does nothing, the change button still works.
    collage->goBeauty();
    driver->pump();
    ASSERT_NE(std::dynamic_pointer_cast<BeautyMainViewController>(nav->topViewController()), nullptr);
    nav->popViewController(false);
    driver->pump();
    driver->window().shake();
    EXPECT_EQ(cellFrames(*collage), start);
    collage->changeshake();
    EXPECT_EQ(cellFrames(*collage), (*pintu_shake::layoutList(2))[1]);
    // Until a mode switch and back.
    driver->tap(collage->tab(3));
    driver->tap(collage->tab(1));
    driver->pump();
    driver->window().shake();
    EXPECT_EQ(cellFrames(*collage), (*pintu_shake::layoutList(2))[1]);
}

TEST_F(CollageScreen, PhotoListsOutsideTwoToEightBuildNothing) {
    // Counts 0, 1 and 9 are all outside 2 to 8. Shake mode then builds no cells, and the change
    // and zoom calls must run on the empty canvas without effect.
    for (size_t n : {size_t(0), size_t(1), size_t(9)}) {
        SCOPED_TRACE(n);
        auto collage = open(squares(n));
        EXPECT_TRUE(collage->cells().empty());
        collage->changeshake();
        collage->zoomBigImageView();
        driver->tap(collage->tab(2));
        ASSERT_NE(collage->puzzleCon(), nullptr);
        // Free mode builds no pieces for these counts, while splice still makes one tile per
        // photo, even for 0 or 9.
        EXPECT_TRUE(collage->puzzleCon()->imageViewArr()->empty());
        driver->tap(collage->tab(3));
        EXPECT_EQ(collage->puzzleCon()->imageViewArr()->size(), n);
    }
}

// --- shake editing

TEST_F(CollageScreen, ATouchMarksItsCellAndTheZoomButtonsFollowIt) {
    auto collage = open(squares(4, 100));
    // Colour of the border that marks the touched cell.
    const kit::Color mark = kit::Color::fromWords(240, 67, 47);
    // Before any touch the zoom buttons act on the first photo.
    collage->zoomBigImageView();
    // A 100-point square photo covers the 154-wide cell at width 154, and one zoom step scales it
    // by 1.1.
    EXPECT_NEAR(collage->photoViews()[0]->frame().width(), 154 * 1.1, 1e-9);
    // The zoom marks the cell it acted on with a 2-point border.
    EXPECT_EQ(collage->cells()[0]->layer().borderWidth, 2);

    // A tap on the third photo's centre makes it the touched photo. Only its cell keeps the border
    // and the mark colour; the others get width 0 and a clear colour.
    driver->tapAt(centreOf(collage->photoViews()[2].get()));
    EXPECT_EQ(collage->touchedPhoto(), 2);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(collage->cells()[i]->layer().borderWidth, i == 2 ? 2 : 0) << i;
        EXPECT_EQ(collage->cells()[i]->layer().borderColor, i == 2 ? mark : kit::Color::clear()) << i;
    }
    // A touch beside the photos takes the mark away.
    driver->tapAt({160, 470 - 60});
    EXPECT_EQ(collage->cells()[2]->layer().borderWidth, 0);
}

TEST_F(CollageScreen, ZoomStopsAtFourTimesTheCellEitherWay) {
    auto collage = open(squares(4, 100));
    auto& v = collage->photoViews()[0];
    const double cell = collage->cells()[0]->frame().width();
    int steps = 0;
    // Zooms until a step leaves the width unchanged. The 100-step cap ends the loop if the limit
    // never holds.
    for (; steps < 100; ++steps) {
        const double before = v->frame().width();
        collage->zoomBigImageView();
        if (v->frame().width() == before) break;
    }
    // Growth stops at the first step past four cells: the last width is above 4 × cell, but before
    // its 1.1 step it was not.
    EXPECT_GT(v->frame().width(), 4 * cell);
    EXPECT_LT(v->frame().width() / 1.1, 4 * cell + 1e-9);
    // Shrinking by 0.9 a step stops likewise, at the first width below a quarter of the cell.
    for (steps = 0; steps < 200; ++steps) {
        const double before = v->frame().width();
        collage->zoomSmallImageView();
        if (v->frame().width() == before) break;
    }
    EXPECT_LT(4 * v->frame().width(), cell);
    EXPECT_GE(4 * v->frame().width() / 0.9, cell - 1e-9);
}

TEST_F(CollageScreen, ADragMovesThePhotoUntilItWouldLeaveLessThanTwentyPoints) {
    auto collage = open(photosOf({{200, 200}, {200, 200}}));  // 310 x 310 views in 154 x 310 cells
    auto& v = collage->photoViews()[0];
    const kit::Rect start = v->frame();
    auto& w = driver->window();
    const kit::Point p = centreOf(v.get());
    // Finger 1 goes down on the first photo's centre, and a 30-point move shifts its frame by
    // exactly 30.
    w.touchBegan(1, p);
    w.touchMoved(1, {p.x + 30, p.y});
    EXPECT_EQ(v->frame(), start.offsetBy(30, 0));
    // Further than the width minus 20 from the cell's corner (-48 + 400 > 310 - 20): back to
    // where the finger came down.
    w.touchMoved(1, {p.x + 30 + 400, p.y});
    EXPECT_EQ(v->frame(), start);
    w.touchCancelled(1);

    // Whole points toward zero: an origin of -290.9 counts as 290, inside the rule.
    v->setFrame({-270, 0, 310, 310});
    // q is the point (20, 100) of cell 0 in window coordinates, so the moves below are exact
    // offsets from the frame set just above.
    const kit::Point q = windowPoint(collage->cells()[0].get(), {20, 100});
    w.touchBegan(2, q);
    // −270 − 20.9 gives −290.9. Truncating toward zero gives 290, which is not more than 310 − 20
    // = 290, so the move stands.
    w.touchMoved(2, {q.x - 20.9, q.y});
    EXPECT_NEAR(v->frame().x(), -290.9, 1e-9);
    // −291.9 truncates to 291, which is more than 290, so the frame returns to −270, where it was
    // when finger 2 came down.
    w.touchMoved(2, {q.x - 21.9, q.y});
    EXPECT_EQ(v->frame().x(), -270) << "an origin of -291.9 is more than 310 - 20 away";
    w.touchCancelled(2);
}

TEST_F(CollageScreen, DroppingAPhotoOnAnotherCellSwapsThemOnEitherScreen) {
    for (const char* screen : {"3.5", "4"}) {
        SCOPED_TRACE(screen);
        // The first photo is 640 x 480 and the other three are 100-point squares, so a swap shows
        // in the view sizes.
        auto collage = open(photosOf({{640, 480}, {100, 100}, {100, 100}, {100, 100}}), screen);
        auto a = collage->photoViews()[0], d = collage->photoViews()[3];
        auto photoA = a->image(), photoD = d->image();
        auto& w = driver->window();
        const kit::Point from = centreOf(a.get());
        // Near the cell's bottom edge: a drop point off by the canvas's place would miss it.
        const kit::Point to = windowPoint(collage->cells()[3].get(), {77, 150});
        w.touchBegan(1, from);
        // A one-point move before lifting, so the touch counts as a drag and not a tap.
        w.touchMoved(1, {from.x + 1, from.y + 1});
        w.touchEnded(1, to);
        EXPECT_EQ(a->image(), photoD);
        EXPECT_EQ(d->image(), photoA);
        // Half the new picture's size, centred in its own cell and cut by it.
        EXPECT_EQ(d->frame().size, kit::Size(320, 240));
        EXPECT_EQ(d->center(), kit::Point(77, 77));
        // a now shows a 100-point square, which halves to 50 x 50.
        EXPECT_EQ(a->frame().size, kit::Size(50, 50));
    }
}

TEST_F(CollageScreen, NoSwapOverTheOwnCellOutsideAllCellsOrWithTwoFingers) {
    auto collage = open(squares(4, 100));
    std::vector<kit::ImagePtr> before;
    for (auto& v : collage->photoViews()) before.push_back(v->image());
    // Compares each view's picture by pointer with the pictures saved before the drops.
    auto same = [&] {
        for (size_t i = 0; i < before.size(); ++i)
            if (collage->photoViews()[i]->image() != before[i]) return false;
        return true;
    };
    auto& w = driver->window();
    const kit::Point from = centreOf(collage->photoViews()[0].get());
    struct Case {
        const char* name;
        kit::Point to;
    };
    // A point 2 above the canvas's bottom edge, in the gap under the cells rather than inside any
    // cell.
    const kit::Point canvasBelow = windowPoint(collage->shakeCanvas().get(), {160, 318});
    for (const Case& c : {Case{"own cell", {from.x + 20, from.y + 20}}, Case{"outside", {160, 20}},
                          Case{"gap at the canvas's bottom", canvasBelow}}) {
        SCOPED_TRACE(c.name);
        // Each case is a single finger going down on photo 0 and lifting at its drop point.
        w.touchBegan(1, from);
        w.touchEnded(1, c.to);
        EXPECT_TRUE(same());
    }
    // Two fingers down: the one lifted over another cell does not drop.
    const kit::Point other = centreOf(collage->cells()[3].get());
    // While finger 2 is still down, lifting finger 1 over cell 3 must not swap.
    w.touchBegan(1, from);
    w.touchBegan(2, centreOf(collage->photoViews()[1].get()));
    w.touchEnded(1, other);
    EXPECT_TRUE(same());
    // Finger 2 is cancelled so that the window holds no touches afterwards.
    w.touchCancelled(2);
}

// --- renders

TEST_F(CollageScreen, ShakeRenderIsSixHundredFortySquareWithTenPixelMarginsAndPutsViewsBack) {
    for (const char* screen : {"3.5", "4"}) {
        SCOPED_TRACE(screen);
        auto collage = open(squares(4, 50), screen);
        // The zoom marks cell 0 with a border, so the render has a mark to leave out.
        collage->zoomBigImageView();
        // Cell frames, photo frames, transforms and the canvas frame are saved so that every one
        // can be compared after the render.
        const auto cells = cellFrames(*collage);
        std::vector<kit::Rect> photos;
        std::vector<kit::AffineTransform> turns;
        for (auto& v : collage->photoViews()) {
            photos.push_back(v->frame());
            turns.push_back(v->transform());
        }
        const kit::Rect canvas = collage->shakeCanvas()->frame();
        auto picture = collage->renderShakeCollage();
        ASSERT_NE(picture, nullptr);
        // 640 pixels is twice the 320-point canvas, on either screen.
        EXPECT_EQ(picture->pixelWidth(), 640);
        EXPECT_EQ(picture->pixelHeight(), 640);
        auto white = [&](int x, int y) { return collage_test::pixel(picture, x, y).white(); };
        // The outer 10 pixels are white. (11, 11) already lies inside the first photo, and x 319
        // falls in the white gap between the cells.
        EXPECT_TRUE(white(5, 320)) << "the margin";
        EXPECT_TRUE(white(9, 9));
        EXPECT_FALSE(white(11, 11)) << "the first photo";
        EXPECT_TRUE(white(319, 100)) << "the gap between cells";
        EXPECT_EQ(cellFrames(*collage), cells);
        for (size_t i = 0; i < photos.size(); ++i) {
            EXPECT_EQ(collage->photoViews()[i]->frame(), photos[i]);
            EXPECT_EQ(collage->photoViews()[i]->transform(), turns[i]);
        }
        EXPECT_EQ(collage->shakeCanvas()->frame(), canvas);
        // After the render, cell 0's border is 0 and shaking is off.
        EXPECT_EQ(collage->cells()[0]->layer().borderWidth, 0) << "the mark was rendered";
        EXPECT_FALSE(collage->shakeEnabled());
    }
}

TEST_F(CollageScreen, SpliceRenderIsFourHundredFortyWideAndHandedOverInADisplayView) {
    // Three 310 x 310 tiles: content 320 x 950 -> 440 x 1306.25.
    auto collage = open(squares(3, 100));
    driver->tap(collage->tab(3));
    auto column = collage->puzzleCon()->spliceScroll();
    ASSERT_NE(column, nullptr);
    // The content size set here drives the height: 960 × 440 / 320 = 1320 pixels.
    column->setContentSize({320, 960});
    std::vector<kit::Rect> frames;
    for (auto& t : *collage->puzzleCon()->imageViewArr()) frames.push_back(t->frame());
    auto r = collage->renderSpliceCollage();
    ASSERT_NE(r.picture, nullptr);
    EXPECT_EQ(r.picture->pixelWidth(), 440);
    EXPECT_EQ(r.picture->pixelHeight(), 1320);
    ASSERT_NE(r.display, nullptr);
    // The display view is 142 wide, and its height keeps the picture's proportions: 142 × 1320 /
    // 440 = 426.
    EXPECT_EQ(r.display->frame(), kit::Rect(0, 0, 142, 426));
    ASSERT_EQ(r.display->subviews().size(), 1u);
    // Its one subview is an image view showing the same picture object, filling the display's
    // bounds.
    auto* shown = dynamic_cast<kit::ImageView*>(r.display->subviews()[0].get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->image(), r.picture);
    EXPECT_EQ(shown->frame(), r.display->bounds());
    // Every tile returns to its old frame and to the column after the render.
    for (size_t i = 0; i < frames.size(); ++i) {
        auto& t = (*collage->puzzleCon()->imageViewArr())[i];
        EXPECT_EQ(t->frame(), frames[i]);
        EXPECT_EQ(t->superview(), column);
    }
    // The tiles scaled by 440 / 320: the first one starts 6.875 pixels down.
    EXPECT_EQ(collage_test::pixel(r.picture, 200, 3).a, 0);
    EXPECT_EQ(collage_test::pixel(r.picture, 200, 10).a, 255);
}

TEST_F(CollageScreen, ConfirmOpensTheEditorWithTheModesPicture) {
    struct Case {
        int mode;
        int traveView;
    };
    for (const Case& c : {Case{1, BeautyMainViewController::kMainScreen}, Case{2, BeautyMainViewController::kMainScreen},
                          Case{3, BeautyMainViewController::kCollageEntry}}) {
        SCOPED_TRACE(c.mode);
        auto collage = open(squares(3));
        driver->tap(collage->tab(c.mode));
        driver->pump();
        collage->goBeauty();
        // The overlay is up before the pump, and it is gone once the pump has run the render and
        // the push.
        EXPECT_NE(collage->progressOverlay(), nullptr) << "the overlay shows before the render";
        driver->pump();
        EXPECT_EQ(collage->progressOverlay(), nullptr);
        auto editor = std::dynamic_pointer_cast<BeautyMainViewController>(nav->topViewController());
        ASSERT_NE(editor, nullptr);
        // The collage stays directly below the editor in the stack.
        EXPECT_EQ(nav->viewControllers()[nav->viewControllers().size() - 2], collage);
        EXPECT_TRUE(nav->isNavigationBarHidden());
        // Splice (mode 3) opens the editor with whichPuzzle 3. The other two modes open it with 0.
        EXPECT_EQ(editor->whichPuzzle(), c.mode == 3 ? 3 : 0);
    }
}

TEST_F(CollageScreen, ARenderWithoutAPictureStaysOnTheCollage) {
    // A 1 x 640 photo makes a splice column far beyond the pixel cap.
    auto collage = open(photosOf({{1, 640}, {640, 1}}));
    driver->tap(collage->tab(3));
    auto column = collage->puzzleCon()->spliceScroll();
    const kit::Size content = column->contentSize();
    EXPECT_GT(content.height, 190000);
    // The render gives no picture. The overlay still goes, no editor is pushed, and the tiles and
    // content size are left as they were.
    collage->goBeauty();
    driver->pump();
    EXPECT_EQ(collage->progressOverlay(), nullptr);
    EXPECT_EQ(nav->topViewController(), collage);
    for (auto& t : *collage->puzzleCon()->imageViewArr()) EXPECT_EQ(t->superview(), column);
    EXPECT_EQ(column->contentSize(), content);
}

TEST_F(CollageScreen, ExtremePhotosBuildEveryModeWithoutHugePictures) {
    auto collage = open(photosOf({{1, 640}, {640, 1}, {640, 640}}));
    ASSERT_EQ(collage->cells().size(), 3u);
    // Even the 1 and 640 point extremes leave every photo view with a positive width and height.
    for (auto& v : collage->photoViews()) {
        EXPECT_GT(v->frame().width(), 0);
        EXPECT_GT(v->frame().height(), 0);
    }
    auto shake = collage->renderShakeCollage();
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->pixelWidth(), 640);
    driver->tap(collage->tab(2));
    // The free render stays 480 x 640 with the same extreme photos.
    auto free = collage->puzzleCon()->makeImagePuzzle();
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->pixelWidth(), 480);
    EXPECT_EQ(free->pixelHeight(), 640);
}

}  // namespace
