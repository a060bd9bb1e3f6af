// The free collage and the splice column as the collage screen hosts them: pieces and
// templates, the pieces' gestures, the background strip and its keys, the own photo, the
// catalogue fetch that never holds up the screen, the download host, and the column's tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "Classes/CameraNew/PuzzleControllerView.h"
#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/material_strip_maker.h"
#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/down_load_code/DownloadHost.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "Classes/down_load_code/down_load_base.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Snapshot.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "tests/collage/CollageFixtures.h"
#include "tests/support/Background.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatPng.h"

namespace {

using collage_test::CollageScreen;
using collage_test::photosOf;
using collage_test::squares;

// The rotation angle of a transform with uniform scale: atan2(b, a). For a turn of 0.1 at scale 2,
// a = 2 cos 0.1 and b = 2 sin 0.1, so the result is 0.1.
double turnOf(const kit::AffineTransform& t) { return std::atan2(t.b, t.a); }
// The uniform scale factor, hypot(a, b). For the same transform this is 2, whatever the angle.
double scaleOf(const kit::AffineTransform& t) { return std::hypot(t.a, t.b); }

// Installs the material strips before each test and clears the strip maker after it, so no test
// sees another's strips.
class FreeCollage : public CollageScreen {
protected:
    void SetUp() override { material_strips::installStrips(); }
    void TearDown() override { material_strips::setMaker({}); }

    // Opens the screen, switches to free mode and pumps until the controller is built. The screen
    // is kept in collage for piece().
    std::shared_ptr<PuzzleControllerView> openFree(std::shared_ptr<std::vector<kit::ImagePtr>> photos,
                                                   const char* screen = "3.5") {
        collage = open(std::move(photos), screen);
        driver->tap(collage->tab(PintuViewController::kFreeMode));
        driver->pump();
        return collage->puzzleCon();
    }
    // A raw pointer into the current controller's piece array. It becomes invalid once that
    // controller is replaced.
    kit::ImageView* piece(size_t i) { return (*collage->puzzleCon()->imageViewArr())[i].get(); }

    std::shared_ptr<PintuViewController> collage;
};

TEST_F(FreeCollage, PiecesFollowTemplateZeroKeepingThePhotosShape) {
    for (const char* screen : {"3.5", "4"}) {
        SCOPED_TRACE(screen);
        const bool tall = std::string(screen) == "4";
        auto free = openFree(photosOf({{50, 100}, {200, 100}}), screen);
        // The 240 x 320 canvas is centred across the 320-point width at x 40. The taller screen
        // moves it from y 10 to 54.
        EXPECT_EQ(free->puzzle()->frame(), kit::Rect(40, tall ? 54 : 10, 240, 320));
        EXPECT_EQ(free->puzzle()->image(), nullptr) << "a free collage starts on the white canvas";
        // In free mode the container starts at y 25, not 35 as in shake mode. The 55-point bottom
        // bar sits at its foot.
        EXPECT_EQ(collage->puzzleView()->frame(), kit::Rect(0, 25, 320, tall ? 503 : 415));
        EXPECT_EQ(free->bottomBar()->frame(), kit::Rect(0, (tall ? 503 : 415) - 55, 320, 55));
        ASSERT_EQ(free->imageViewArr()->size(), 2u);
        // A photo twice as tall as wide in a slot 100 wide: 100 x 200.
        EXPECT_EQ(piece(0)->bounds().size, kit::Size(100, 200));
        // Template 0 puts piece 0's centre at (120, 80) and turns it by 0.1, while piece 1 is
        // turned by −0.1.
        EXPECT_EQ(piece(0)->center(), kit::Point(120, 80));
        EXPECT_NEAR(turnOf(piece(0)->transform()), 0.1, 1e-12);
        // The 200 x 100 photo in a slot 120 wide keeps its shape: 120 x 60.
        EXPECT_EQ(piece(1)->bounds().size, kit::Size(120, 60));
        EXPECT_NEAR(turnOf(piece(1)->transform()), -0.1, 1e-12);
        EXPECT_EQ(piece(0)->layer().borderWidth, 2);
        EXPECT_EQ(piece(0)->layer().borderColor, kit::Color::white());
        EXPECT_EQ(piece(0)->layer().cornerRadius, 3);
        EXPECT_TRUE(piece(0)->clipsToBounds());
        // Each piece has five gesture recognizers: pinch, turn, pan, single tap and double tap.
        EXPECT_EQ(piece(0)->gestureRecognizers().size(), 5u);
        for (const char* name : {"puzzle_free_left.png", "puzzle_free_right.png"}) {
            kit::View* arrow = nullptr;
            kit::walkViews(collage->puzzleView().get(), [&](kit::View* v) {
                if (v->accessibilityLabel() == name) arrow = v;
                return !arrow;
            });
            ASSERT_NE(arrow, nullptr);
            // The two arrows move down 44, from y 123 to 167, on the taller screen.
            EXPECT_EQ(arrow->frame().y(), tall ? 167 : 123);
        }
    }
}

TEST_F(FreeCollage, TemplatesAreHandedOutInTextFormForEveryCount) {
    for (size_t n = 2; n <= 8; ++n) {
        // Each count has three templates. Each template holds n centres, angles as text and widths
        // as text.
        const auto t = PuzzleControllerView::freePuzzleRect(n);
        ASSERT_EQ(t.centres.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(t.centres[k].size(), n);
            EXPECT_EQ(t.angles[k].size(), n);
            EXPECT_EQ(t.widths[k].size(), n);
            // Every centre lies inside the 240 x 320 canvas.
            for (auto& c : t.centres[k]) EXPECT_TRUE(kit::Rect(0, 0, 240, 320).contains(c)) << n;
        }
    }
    const auto five = PuzzleControllerView::freePuzzleRect(5);
    // Angles are written with six decimals, while widths are written as whole numbers.
    EXPECT_EQ(five.angles[1][4], "-0.200000");
    EXPECT_EQ(five.widths[0][0], "150");
    EXPECT_EQ(five.centres[2][3], kit::Point(180, 100));
    // Counts of 1 and 9 give empty tables.
    EXPECT_TRUE(PuzzleControllerView::freePuzzleRect(1).centres.empty());
    EXPECT_TRUE(PuzzleControllerView::freePuzzleRect(9).centres.empty());
}

TEST_F(FreeCollage, ArrowsCycleTheTemplatesBothWaysAndDropTheUsersChanges) {
    auto free = openFree(squares(3));
    // shows(t) parses the template's text with stod and checks each piece's centre, width and
    // angle, with a scale of exactly 1.
    auto shows = [&](int t) {
        const auto table = PuzzleControllerView::freePuzzleRect(3);
        for (size_t i = 0; i < 3; ++i) {
            if (piece(i)->center() != table.centres[size_t(t)][i]) return false;
            if (std::fabs(piece(i)->bounds().width() - std::stod(table.widths[size_t(t)][i])) > 1e-9) return false;
            if (std::fabs(turnOf(piece(i)->transform()) - std::stod(table.angles[size_t(t)][i])) > 1e-9) return false;
            if (std::fabs(scaleOf(piece(i)->transform()) - 1) > 1e-9) return false;
        }
        return true;
    };
    EXPECT_TRUE(shows(0));
    // Each round first scales piece 0 and moves piece 1. The right arrow then steps to 1, 2 and
    // wraps to 0, and every user change is dropped.
    for (int expected : {1, 2, 0}) {
        piece(0)->setTransform(piece(0)->transform().scaled(2, 2));
        piece(1)->setCenter({10, 10});
        free->changerightRect();
        EXPECT_EQ(free->templateIndex(), expected);
        EXPECT_TRUE(shows(expected)) << expected;
    }
    // The left arrow wraps from 0 to 2, and then steps down to 1.
    free->changeleftRect();
    EXPECT_EQ(free->templateIndex(), 2);
    EXPECT_TRUE(shows(2));
    free->changeleftRect();
    EXPECT_TRUE(shows(1));
}

TEST_F(FreeCollage, APinchStartsFromOneAndATurnAddsItsAngle) {
    auto free = openFree(squares(2, 200));
    kit::ImageView* p = piece(1);  // 120 x 120 at (120, 230), turned -0.1
    auto& w = driver->window();
    // Each finger moves on its own: the pinch's scale goes 1.1, 1.2, 1.35, 1.5, and each step
    // scales by 1 - (last scale - scale), the first from a last scale of 1.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const double before = scaleOf(p->transform());
        // The fingers start 50 apart. Moving them to 55, 60, 67.5 and 75 apart gives scales of
        // 1.1, 1.2, 1.35 and 1.5.
        const kit::Point c = centreOf(p);
        w.touchBegan(1, {c.x - 25, c.y});
        w.touchBegan(2, {c.x + 25, c.y});
        w.touchMoved(1, {c.x - 30, c.y});
        EXPECT_NEAR(scaleOf(p->transform()), before * 1.1, 1e-9);
        EXPECT_NEAR(PuzzleControllerView::lastPinchScale(), 1.1, 1e-9);
        w.touchMoved(2, {c.x + 30, c.y});
        w.touchMoved(1, {c.x - 37.5, c.y});
        w.touchMoved(2, {c.x + 37.5, c.y});
        // The steps are 1 − (1 − 1.1) = 1.1, 1 − (1.1 − 1.2) = 1.1, 1 − (1.2 − 1.35) = 1.15 and 1
        // − (1.35 − 1.5) = 1.15, and they multiply onto the scale from before.
        EXPECT_NEAR(scaleOf(p->transform()), before * 1.1 * 1.1 * 1.15 * 1.15, 1e-9);
        w.touchEnded(1, {c.x - 37.5, c.y});
        w.touchEnded(2, {c.x + 37.5, c.y});
        // Lifting both fingers resets the last scale to 1, so the second round again starts from
        // 1.
        EXPECT_EQ(PuzzleControllerView::lastPinchScale(), 1);
        EXPECT_NEAR(turnOf(p->transform()), -0.1, 1e-9);
    }
    EXPECT_EQ(p->superview()->subviews().back().get(), p) << "a gesture brings its piece to the front";

    // A turn of 0.2 in two steps, both fingers about the same middle.
    kit::ImageView* q = piece(0);
    free->puzzle()->bringSubviewToFront(q);
    const kit::Point d = centreOf(q);
    w.touchBegan(3, {d.x - 25, d.y});
    w.touchBegan(4, {d.x + 25, d.y});
    const double a = 0.2;
    // Both fingers turn 0.2 about d while staying 50 apart, so the angle rises from 0.1 to 0.3 and
    // the scale stays 1.
    const kit::Point f3(d.x - 25 * std::cos(a), d.y - 25 * std::sin(a)), f4(d.x + 25 * std::cos(a), d.y + 25 * std::sin(a));
    w.touchMoved(3, f3);
    w.touchMoved(4, f4);
    w.touchEnded(3, f3);
    w.touchEnded(4, f4);
    EXPECT_NEAR(turnOf(q->transform()), 0.1 + a, 1e-9);
    EXPECT_NEAR(scaleOf(q->transform()), 1, 1e-9);
}

TEST_F(FreeCollage, APanPutsThePieceUnderTheFingerWithoutTheGrabOffset) {
    auto free = openFree(squares(2, 200));
    kit::ImageView* p = piece(0);
    const kit::Point c = centreOf(p);
    auto& w = driver->window();
    // The finger grabs the piece 10 points off its centre in each direction, yet after the moves
    // the centre sits exactly under the finger, in canvas coordinates.
    w.touchBegan(1, {c.x + 10, c.y + 10});
    w.touchMoved(1, {c.x + 30, c.y + 30});
    w.touchMoved(1, {c.x + 40, c.y + 50});
    EXPECT_EQ(p->center(), free->puzzle()->convertPointFrom({c.x + 40, c.y + 50}, nullptr));
    w.touchEnded(1, {c.x + 40, c.y + 50});
}

TEST_F(FreeCollage, DoubleTapsEnlargeAndASingleTapWaitsOutTheSecondTap) {
    auto free = openFree(squares(2, 200));
    auto& w = driver->window();
    // A single tap brings a piece to the front, but only once no second tap came in time.
    kit::ImageView* lower = piece(1);
    // The piece is sent to the back so that the tap's effect can be seen.
    free->puzzle()->sendSubviewToBack(lower);
    w.tap(centreOf(lower), 1);
    driver->pump();
    EXPECT_NE(free->puzzle()->subviews().back().get(), lower) << "the single tap did not wait";
    // Only once the clock passes the next-tap interval does the single tap bring the piece to the
    // front, and it leaves the scale alone.
    advance(kit::TapGestureRecognizer::kNextTapInterval + 0.01);
    EXPECT_EQ(free->puzzle()->subviews().back().get(), lower);
    EXPECT_NEAR(scaleOf(lower->transform()), 1, 1e-9);

    // Each double tap enlarges by half again; its first tap never counts as a single tap.
    kit::ImageView* p = piece(0);
    free->puzzle()->sendSubviewToBack(p);
    const kit::Point c = centreOf(p);
    // Each double tap scales by 1.5, so three give 1.5³. The one-second advance keeps the pairs
    // from joining into longer tap runs.
    for (int i = 0; i < 3; ++i) {
        w.tap(c, 1);
        w.tap(c, 2);
        advance(1);
    }
    EXPECT_NEAR(scaleOf(p->transform()), 1.5 * 1.5 * 1.5, 1e-9);
    EXPECT_NEAR(turnOf(p->transform()), 0.1, 1e-9);
    EXPECT_EQ(free->puzzle()->subviews().back().get(), p);
}

TEST_F(FreeCollage, RenderIsFourHundredEightyWideAndPutsPiecesBack) {
    auto free = openFree(squares(4));
    // Piece 2 gets an extra scale and turn, and these must also be put back after the render.
    piece(2)->setTransform(piece(2)->transform().scaled(1.5, 1.5).rotated(0.4));
    std::vector<kit::Rect> frames;
    std::vector<kit::AffineTransform> turns;
    for (auto& p : *free->imageViewArr()) {
        frames.push_back(p->frame());
        turns.push_back(p->transform());
    }
    const kit::Rect canvas = free->puzzle()->frame();
    auto picture = free->makeImagePuzzle();
    ASSERT_NE(picture, nullptr);
    // 480 x 640 is twice the 240 x 320 canvas.
    EXPECT_EQ(picture->pixelWidth(), 480);
    EXPECT_EQ(picture->pixelHeight(), 640);
    EXPECT_EQ(free->puzzle()->frame(), canvas);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(piece(i)->frame(), frames[i]);
        EXPECT_EQ(piece(i)->transform(), turns[i]);
    }
    // The first piece's middle (140, 180 doubled) shows the photo; the white border lines it.
    EXPECT_FALSE(collage_test::pixel(picture, 140, 180).white());
    // No background is set, so the canvas corner renders white.
    EXPECT_TRUE(collage_test::pixel(picture, 2, 2).white());
}

// --- backgrounds

TEST_F(FreeCollage, BackgroundKeysPickTheirPictureOrChangeNothing) {
    auto free = openFree(squares(2));
    // A downloaded background's full picture in the material folder.
    const std::string folder = dealImagePart::materialFolder();
    ASSERT_TRUE(kit::files::makeDirectories(folder));
    auto downloaded = collage_test::solidPhoto({30, 40}, 3);
    // A downloaded background is stored in the material folder under the key's name with "big_" in
    // front of it.
    ASSERT_TRUE(kit::writePngFile(downloaded, folder + "/big_demo1234.png"));
    // A key ending in "thum" shows the bundle picture named without that suffix, as the first case
    // shows for bundle3.
    const auto bundle3 = kit::Image::named("puzzlebgimage_3.jpg");
    ASSERT_NE(bundle3, nullptr);
    const auto bundle0 = kit::Image::named("puzzlebgimage_0.jpg");
    struct Case {
        const char* key;
        kit::ImagePtr expected;  // the canvas's picture afterwards
    };
    // Each malformed or unknown key leaves the canvas on bundle3, the picture set by the case
    // before them.
    const kit::ImagePtr unchanged = bundle3;
    const Case cases[] = {
        {"puzzlebgimage_3thum.jpg", bundle3},
        {"beauty_noframe.png", nullptr},
        {"puzzlebgimage_0thum.jpg", bundle0},
        {"demo1234.png", nullptr},  // replaced below: decoded anew, on a worker
        {"beauty_noframe.png", nullptr},
        {"puzzlebgimage_3thum.jpg", bundle3},
        {"abc.jpg", unchanged},         // fewer than four characters before the dot
        {"noextension", unchanged},     // no dot
        {"a/bcdefgh.jpg", unchanged},   // no plain file name
        {"..../x.jpg", unchanged},
        {"missing9999.jpg", unchanged}, // neither in the bundle nor downloaded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        free->decorate_scroll_view_effect_change(c.key);
        // While the worker decodes, the canvas keeps the previous picture, bundle0. The wait
        // allows up to 30 s.
        if (std::string(c.key) == "demo1234.png") {
            EXPECT_EQ(free->puzzle()->image(), bundle0);  // until the worker has decoded it
            ASSERT_TRUE(driver->pumpUntil([&] { return free->puzzle()->image() != bundle0; }, std::chrono::seconds(30)));
            ASSERT_NE(free->puzzle()->image(), nullptr);
            EXPECT_EQ(free->puzzle()->image()->size(), kit::Size(30, 40));
        } else {
            EXPECT_EQ(free->puzzle()->image(), c.expected);
        }
    }
}

// A downloaded background declaring more than the picture budget arrives reduced to it once
// the pool has run; a choice made while it decodes stays when it arrives.
TEST_F(FreeCollage, ADownloadedBackgroundDecodesOnAWorkerWithinThePictureBudget) {
    auto free = openFree(squares(2));
    const std::string folder = dealImagePart::materialFolder();
    ASSERT_TRUE(kit::files::makeDirectories(folder));
    // A 2400 x 1800 flat PNG, written whole under the "big_" name.
    ASSERT_TRUE(kit::files::writeAtomic(folder + "/big_huge1234.png", razoz::test::flatPng(2400, 1800)));
    const auto bundle3 = kit::Image::named("puzzlebgimage_3.jpg");
    ASSERT_NE(bundle3, nullptr);
    const auto before = free->puzzle()->image();
    free->decorate_scroll_view_effect_change("huge1234.png");
    EXPECT_EQ(free->puzzle()->image(), before);
    ASSERT_TRUE(driver->pumpUntil([&] { return free->puzzle()->image() != before; }, std::chrono::seconds(30)));
    const auto shown = free->puzzle()->image();
    ASSERT_NE(shown, nullptr);
    // The decoded picture's pixel count must not exceed kOutsidePicturePixels.
    EXPECT_LE(uint64_t(shown->pixelWidth()) * uint64_t(shown->pixelHeight()), kit::kOutsidePicturePixels);
    EXPECT_EQ(dealImagePart::aspectCode(shown->size().width, shown->size().height), 43);

    // The decode of huge1234 starts and bundle3 is chosen before it ends.
    free->decorate_scroll_view_effect_change("beauty_noframe.png");
    free->decorate_scroll_view_effect_change("huge1234.png");
    free->decorate_scroll_view_effect_change("puzzlebgimage_3thum.jpg");
    EXPECT_EQ(free->puzzle()->image(), bundle3);
    // The wait lasts until the worker pool is idle and the main run loop has no work left, so a
    // late decode would already have arrived.
    ASSERT_TRUE(driver->pumpUntil(
        [] { return razoz::test::backgroundIdle() && kit::RunLoop::main().pendingWork({}) == 0; },
        std::chrono::seconds(30)));
    // bundle3 must still be shown, so the late decode never replaced a later choice.
    EXPECT_EQ(free->puzzle()->image(), bundle3);
}

TEST_F(FreeCollage, TheOwnPhotoKeyOpensTheLibraryAndItsPickIsCutToThreeByFour) {
    auto free = openFree(squares(2));
    // The own-photo key presents a library picker from the collage screen without editing, and the
    // canvas stays white until a pick.
    free->decorate_scroll_view_effect_change(PuzzleControllerView::kSelfKey);
    driver->pump();
    auto picker = collage->ownBackgroundPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(collage->presentedViewController(), picker);
    EXPECT_FALSE(picker->allowsEditing());
    EXPECT_EQ(picker->sourceType(), kit::ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(free->puzzle()->image(), nullptr);
    // The picker's screens get the app's items: cancel always, back only below the first.
    ASSERT_NE(picker->topViewController(), nullptr);
    EXPECT_NE(picker->topViewController()->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(picker->topViewController()->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
    // openCameraRoll pushes a second picker screen, which gets a back item.
    ASSERT_TRUE(picker->openCameraRoll());
    driver->pump();
    EXPECT_NE(picker->topViewController()->navigationItem().leftBarButtonItem(), nullptr);
    // backImagePicker pops the picker back to its first screen.
    collage->backImagePicker();
    driver->pump();
    EXPECT_EQ(picker->viewControllers().size(), 1u);

    kit::PickedMediaInfo info;
    info.originalImage = collage_test::solidPhoto({400, 300}, 1);
    // The 400 x 300 pick is cut to 3:4 at its full height: 300 × 3 / 4 = 225 wide.
    collage->imagePickerControllerDidFinishPickingMediaWithInfo(picker.get(), info);
    driver->pump();
    EXPECT_EQ(collage->presentedViewController(), nullptr);
    // A pick dismisses the picker and clears the screen's reference to it.
    EXPECT_EQ(collage->ownBackgroundPicker(), nullptr);
    ASSERT_NE(free->puzzle()->image(), nullptr);
    EXPECT_EQ(free->puzzle()->image()->size(), kit::Size(225, 300));

    // Cancel through the picker's own item dismisses and changes nothing.
    const auto shown = free->puzzle()->image();
    free->decorate_scroll_view_effect_change(PuzzleControllerView::kSelfKey);
    driver->pump();
    ASSERT_NE(collage->ownBackgroundPicker(), nullptr);
    // A cancel dismisses the picker and leaves the picture that was shown before.
    collage->cancelImagePicker();
    driver->pump();
    EXPECT_EQ(collage->presentedViewController(), nullptr);
    EXPECT_EQ(free->puzzle()->image(), shown);
}

TEST_F(FreeCollage, WithoutItsScreenTheOwnPhotoKeyIsAnOrdinaryKey) {
    auto view = PuzzleControllerView::create();
    auto bg = kit::View::make<kit::View>(kit::Rect(0, 0, 320, 415));
    // Built directly, with nullptr in place of a hosting screen, so there is nothing to present a
    // picker from.
    view->puzzleOfFree(*squares(2), bg, nullptr);
    view->decorate_scroll_view_effect_change("puzzlebgimage_1thum.jpg");
    const auto before = view->puzzle()->image();
    view->decorate_scroll_view_effect_change(PuzzleControllerView::kSelfKey);
    // Without that screen the own-photo key leaves the canvas as it was.
    EXPECT_EQ(view->puzzle()->image(), before);
}

TEST_F(FreeCollage, TheStripComesWhenTheCatalogueFetchEndsAndNeverHoldsTheScreen) {
    razoz::test::FixtureServer server;
    razoz::test::pointSettingsAt(server);
    std::mutex m;
    std::condition_variable cv;
    bool release = false, asked = false;
    // The handler runs on the server's thread. It signals that the request arrived and then blocks
    // until released, so the fetch stays unfinished.
    server.handle("GET", PuzzleControllerView::kCataloguePath, [&](const razoz::test::RecordedRequest&) {
        std::unique_lock lock(m);
        asked = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        return razoz::test::CannedReply::text("not here", 404);
    });
    auto free = openFree(squares(3));
    // The screen is up and answers while the host has not replied.
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return asked; });
    }
    // No strip exists while the fetch is pending.
    EXPECT_EQ(free->backgroundStrip(), nullptr);
    ASSERT_NE(free->decorateManager(), nullptr);
    // The manager's host is the free view itself, through its add_down_load_delegate base.
    EXPECT_EQ(free->decorateManager()->host().get(), static_cast<add_down_load_delegate*>(free.get()));
    EXPECT_EQ(free->decorateManager()->xmlLink(), server.url(PuzzleControllerView::kCataloguePath));
    EXPECT_EQ(free->decorateManager()->baseUrl(), server.url(PuzzleControllerView::kFilesPath));
    // The screen still reacts during the fetch: the right arrow moves to template 1.
    free->changerightRect();
    EXPECT_EQ(free->templateIndex(), 1);
    {
        // release is set under the lock and then notified, and the handler answers 404.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // The strip appears even though the fetch failed.
    ASSERT_TRUE(driver->pumpUntil([&] { return free->backgroundStrip() != nullptr; }));
    auto strip = std::dynamic_pointer_cast<decorate_scroll_view>(free->backgroundStrip());
    ASSERT_NE(strip, nullptr) << "the background pack manager's own strip";
    // The strip sits in the bottom bar, reaching 23 points above its top.
    EXPECT_EQ(strip->frame(), kit::Rect(0, -23, 320, 100));
    EXPECT_EQ(strip->superview(), free->bottomBar());
    ASSERT_TRUE(driver->pumpUntil([&] { return strip->initOver(); }));
    // The none cell, the ten built-in backgrounds and the own photo.
    for (const char* key : {PuzzleControllerView::kNoneKey, "puzzlebgimage_0thum.jpg", "puzzlebgimage_9thum.jpg",
                            PuzzleControllerView::kSelfKey}) {
        EXPECT_NE(strip->cellForKey(key), nullptr) << key;
    }
    // The given key is no item of the pack: the source cell stays selected.
    EXPECT_EQ(strip->currentKey(), PuzzleControllerView::kNoneKey);
    // A touch on a cell reaches the canvas.
    ASSERT_TRUE(driver->tap(strip->cellForKey("puzzlebgimage_0thum.jpg").get()));
    EXPECT_EQ(free->puzzle()->image(), kit::Image::named("puzzlebgimage_0.jpg"));
}

TEST_F(FreeCollage, AViewGoneBeforeItsCatalogueGetsNothing) {
    razoz::test::FixtureServer server;
    razoz::test::pointSettingsAt(server);
    std::mutex m;
    std::condition_variable cv;
    bool release = false, asked = false;
    server.handle("GET", PuzzleControllerView::kCataloguePath, [&](const razoz::test::RecordedRequest&) {
        std::unique_lock lock(m);
        asked = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        return razoz::test::CannedReply::text("not here", 404);
    });
    // Only the screen's controller holds the free view, so switching to splice must release it
    // while the fetch is still blocked.
    std::weak_ptr<PuzzleControllerView> gone = openFree(squares(2));
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return asked; });
    }
    driver->tap(collage->tab(PintuViewController::kSpliceMode));
    driver->pump();
    EXPECT_TRUE(gone.expired());
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // The fetch ends on its worker; the splice collage is untouched by it.
    ASSERT_TRUE(driver->pumpUntil([&] { return server.requestCount(PuzzleControllerView::kCataloguePath) == 1; }));
    driver->pump();
    EXPECT_EQ(collage->whichPuzzle(), PintuViewController::kSpliceMode);
}

// --- offered operations and the download host

TEST_F(FreeCollage, NumberedBackgroundsAndTheirMarks) {
    struct Case {
        int n;
        int r, g, b;  // -1: the bundle picture
    };
    // Numbers 0 to 4, 11 and 12 are generated 320 x 427 fills with the listed colour, 7 comes from
    // the bundle, and 10 gives nothing.
    const Case cases[] = {{0, 204, 204, 204}, {1, 234, 234, 234}, {2, 186, 184, 169}, {3, 170, 161, 156},
                          {4, 181, 183, 196}, {11, 255, 255, 255}, {12, 0, 0, 0},     {7, -1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        auto picture = PuzzleControllerView::getPuzzleBgImage(c.n);
        ASSERT_NE(picture, nullptr);
        if (c.r < 0) {
            EXPECT_EQ(picture, kit::Image::named("puzzlebgimage_7.jpg"));
            continue;
        }
        EXPECT_EQ(picture->size(), kit::Size(320, 427));
        const auto p = collage_test::pixel(picture, 100, 200);
        EXPECT_EQ(p, (collage_test::Rgba{c.r, c.g, c.b, 255}));
    }
    EXPECT_EQ(PuzzleControllerView::getPuzzleBgImage(10), nullptr);

    auto free = openFree(squares(2));
    auto first = kit::View::make<kit::Button>(kit::Rect(0, 0, 50, 50));
    // The button's tag picks the background. Tag 2 shows the generated fill of getPuzzleBgImage(2)
    // and shows mark 2.
    first->setTag(2);
    auto second = kit::View::make<kit::Button>(kit::Rect(0, 0, 50, 50));
    second->setTag(5);
    free->changePuzzleImage(first.get());
    ASSERT_NE(free->backgroundMark(2), nullptr);
    EXPECT_FALSE(free->backgroundMark(2)->isHidden());
    EXPECT_EQ(collage_test::pixel(free->puzzle()->image(), 1, 1), (collage_test::Rgba{186, 184, 169, 255}));
    // Tag 5 hides mark 2, shows mark 5 and loads bundle picture 5.
    free->changePuzzleImage(second.get());
    EXPECT_TRUE(free->backgroundMark(2)->isHidden());
    EXPECT_FALSE(free->backgroundMark(5)->isHidden());
    EXPECT_EQ(free->puzzle()->image(), kit::Image::named("puzzlebgimage_5.jpg"));
}

// A download that makes no network call. It records its key under the shared mutex, so the order
// in which the host runs its downloads can be read.
class Latch : public down_load_base {
public:
    Latch(std::string key, std::vector<std::string>& order, std::mutex& m)
        : down_load_base(std::move(key), {}, "http://127.0.0.1/"), order_(order), m_(m) {}
    void down_load() override {
        std::lock_guard lock(m_);
        order_.push_back(return_down_load_img_str());
    }

private:
    std::vector<std::string>& order_;
    std::mutex& m_;
};

TEST_F(FreeCollage, TheHostRunsQueuedDownloadsInOrderAndPutsThePanelOnTheKeyWindow) {
    auto free = openFree(squares(2));
    std::mutex m;
    std::vector<std::string> order;
    // Three downloads are queued at once. The wait lasts until all have run and the host reports
    // none left.
    for (const char* key : {"a.jpg", "b.jpg", "c.jpg"}) free->down_load_all_info(std::make_shared<Latch>(key, order, m));
    ASSERT_TRUE(driver->pumpUntil([&] {
        std::lock_guard lock(m);
        return order.size() == 3 && !free->downloadHost()->_all_down_load_info();
    }));
    EXPECT_EQ(order, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));

    auto panel = kit::View::make<down_load_base_view>(kit::Rect(0, 0, 320, 480));
    // The panel goes onto the key window, and the free collage's host keeps no reference to it.
    free->show_down_load_view(panel);
    EXPECT_EQ(panel->superview(), driver->windowPtr());
    EXPECT_EQ(free->downloadHost()->currentPanel(), nullptr) << "the free collage keeps no panel";
}

// --- splice column

TEST_F(FreeCollage, SpliceTilesAreThreeHundredTenWideWithFivePointGaps) {
    collage = open(photosOf({{640, 480}, {640, 480}}));
    driver->tap(collage->tab(PintuViewController::kSpliceMode));
    auto con = collage->puzzleCon();
    auto column = con->spliceScroll();
    ASSERT_NE(column, nullptr);
    // The column fills the container.
    EXPECT_EQ(column->frame(), collage->puzzleView()->bounds());
    EXPECT_EQ(column->contentSize(), kit::Size(320, 480));
    ASSERT_EQ(con->imageViewArr()->size(), 2u);
    // Tiles 310 wide take photo heights of 480 × 310 / 640 = 232.5. Gaps of 5 give the second tile
    // y 242.5 and a content height of 5 + 232.5 + 5 + 232.5 + 5 = 480.
    EXPECT_EQ((*con->imageViewArr())[0]->frame(), kit::Rect(5, 5, 310, 232.5));
    EXPECT_EQ((*con->imageViewArr())[1]->frame(), kit::Rect(5, 242.5, 310, 232.5));
    for (size_t i = 0; i < 2; ++i) {
        auto* tile = dynamic_cast<Mosaic*>((*con->imageViewArr())[i].get());
        ASSERT_NE(tile, nullptr);
        EXPECT_FALSE(tile->isUserInteractionEnabled());
        EXPECT_EQ(tile->index(), int(i));
        // allHeight is the two tiles' heights without the gaps: 2 × 232.5 = 465.
        EXPECT_EQ(tile->allHeight(), 465);
    }
    // No photos: only the gap.
    auto empty = PuzzleControllerView::create();
    empty->puzzleOfSplice({}, kit::View::make<kit::View>(kit::Rect(0, 0, 320, 440)), nullptr);
    // With no photos the content is a single 5-point gap.
    EXPECT_EQ(empty->spliceScroll()->contentSize(), kit::Size(320, 5));
}

TEST_F(FreeCollage, APlainTileDragGoesBackWhereItStarted) {
    collage = open(photosOf({{640, 480}, {640, 480}}));
    driver->tap(collage->tab(PintuViewController::kSpliceMode));
    auto con = collage->puzzleCon();
    auto tile = (*con->imageViewArr())[1];
    const kit::Rect start = tile->frame();
    // A hand-built touch aimed at tile 1, passed straight to the controller's touch handlers
    // without going through the window.
    auto touch = std::make_shared<kit::Touch>();
    touch->view = tile;
    touch->windowLocation = touch->previousWindowLocation = {100, 300};
    const kit::Touches ts{touch};
    con->imageTouchBegan(ts, {0, ts});
    // Scrolling is off while a tile is held, so the drag moves the tile rather than the column.
    EXPECT_FALSE(con->spliceScroll()->isScrollEnabled());
    touch->windowLocation = {110, 340};
    con->imageTouchMove(ts, {0, ts});
    // A move of (10, 40) shifts the tile by the same amount.
    EXPECT_EQ(tile->frame(), start.offsetBy(10, 40));
    con->imageTouchEnd(ts, {0, ts});
    // On release the tile returns to its start and scrolling comes back on.
    EXPECT_EQ(tile->frame(), start);
    EXPECT_TRUE(con->spliceScroll()->isScrollEnabled());
}

}  // namespace
