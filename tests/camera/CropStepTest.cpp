// The crop steps: their box tables, the cover snap, both cuts on a picture with coloured
// corners, the shade, the bubble and the sizes, then the screens as a user drives them.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/CameraNew/NewPickerImageController.h"
#include "Classes/CameraNew/PickerImageController.h"
#include "Classes/CameraNew/model/CropGeometry.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

namespace cg = crop_geometry;
using picturetest::Rgba;

namespace {

// Tests the crop step in two layers. The pure crop_geometry functions come first, as tables of
// cases: box sizes for each ratio, cover snapping, the ratio and rotated cuts on a small picture
// with a distinct colour in each corner, the dimming shade, the box outline, the slider bubble
// texts and the output sizes. Then the PickerImageController and NewPickerImageController screens
// are pushed into a navigation stack and driven through a ScreenDriver. The turn angle is read
// through a static accessor, so it outlives a screen, and the tests expect each newly opened
// screen to reset it to 0. kTol is an absolute tolerance in points, enough for sizes that the
// tables give to four decimals.
constexpr double kTol = 0.01;

// Compares width and height separately, so a failing check says which side is off, each within
// kTol.
void expectSize(kit::Size got, double w, double h) {
    EXPECT_NEAR(got.width, w, kTol);
    EXPECT_NEAR(got.height, h, kTol);
}

// True only when all four components are finite, so one NaN or infinity from a zero-length side or
// a zero finger distance fails the check.
bool finite(const kit::Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// All opaque. The corner picture uses red, green, blue and white for its four corners and grey
// everywhere else, so reading a result's corners shows where each source corner ended up after a
// cut or a turn.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kGrey{128, 128, 128, 255};

// 8 x 6 with red, green, blue and white corner pixels (top left, top right, bottom left, bottom right).
kit::ImagePtr corners(int w = 8, int h = 6) {
    // Each pixel's colour depends only on its position. The checks run in order, so if w or h were
    // 1 and two corners fell on one pixel, the earlier colour would win, red first.
    return picturetest::painted(w, h, [w, h](int x, int y) {
        if (x == 0 && y == 0) return kRed;
        if (x == w - 1 && y == 0) return kGreen;
        if (x == 0 && y == h - 1) return kBlue;
        if (x == w - 1 && y == h - 1) return kWhite;
        return kGrey;
    });
}

// The four corner colours read back from a result, in the same order as the expected columns of
// the rotation table.
struct Corners {
    Rgba topLeft, topRight, bottomLeft, bottomRight;
};

Corners cornersOf(const kit::ImagePtr& p) {
    // Here w and h are the last pixel indices, not the sizes. For the 8 x 6 picture the reads are
    // (0,0), (7,0), (0,5) and (7,5).
    const int w = p->pixelWidth() - 1, h = p->pixelHeight() - 1;
    return {picturetest::at(p, 0, 0), picturetest::at(p, w, 0), picturetest::at(p, 0, h), picturetest::at(p, w, h)};
}

}  // namespace

TEST(CropBoxes, FirstStepBoxesFollowThePhotosShape) {
    struct Case {
        double W, H, side, w43, h43, w169, h169, viewW, viewH;
    };
    // Columns are the photo in pixels, then the expected side, the 4:3 box, the 16:9 box and the
    // fitted photo view, in points. For 2000 x 1000 the view is 320 x 160, the 4:3 box is 160 * 4
    // / 3 = 213.33 wide and the 16:9 box is 160 * 16 / 9 = 284.44 wide. For 1000 x 1120 the shape
    // is portrait and the height caps at 425: the view is 425 * 1000 / 1120 = 379.46 wide, the 4:3
    // box 425 * 3 / 4 = 318.75 wide and the 16:9 box 425 * 9 / 16 = 239.06 wide. A 1000 x 1090
    // photo is treated as square.
    const Case cases[] = {
        {1000, 1000, 320, 320, 240, 320, 180, 320, 320},
        {1000, 1090, 320, 320, 240, 320, 180, 320, 320},  // within a tenth of square
        {1000, 1120, 379.4643, 318.75, 425, 239.0625, 425, 379.4643, 425},
        {2000, 1000, 160, 213.3333, 160, 284.4444, 160, 320, 160},
        {1000, 2000, 212.5, 212.5, 283.3333, 212.5, 377.7778, 212.5, 425},
    };
    for (const Case& c : cases) {
        // The loop shares its assertions, so the trace labels each failure with the photo size of
        // its row.
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        const cg::Boxes b = cg::firstStepBoxes({c.W, c.H});
        EXPECT_NEAR(b.side, c.side, kTol);
        expectSize(b.box43, c.w43, c.h43);
        expectSize(b.box169, c.w169, c.h169);
        expectSize(b.photoView, c.viewW, c.viewH);
    }
}

TEST(CropBoxes, SecondStepBoxesAndTheSmallPhotoScale) {
    struct Case {
        double W, H, side, w43, h43, w169, h169, viewW, viewH, scale;
    };
    // The extra scale column is the scale at which a small photo is shown. 1000 x 1002 still
    // counts as square, but 1000 x 1003 turns portrait, with side 310 * 1000 / 1003 = 309.07 and a
    // 4:3 box 310 * 3 / 4 = 232.5 wide. The 320 x 240 photo is shown at scale 0.5: its view is 310
    // x 232.5 and its side is 232.5 / 2 = 116.25.
    const Case cases[] = {
        {1000, 1000, 310, 310, 232.5, 310, 174.375, 310, 310, 1},
        {1000, 1002, 310, 310, 232.5, 310, 174.375, 310, 310, 1},  // within 3 points: square
        {1000, 1003, 309.0728, 232.5, 310, 174.375, 310, 309.0728, 310, 1},
        {2000, 1000, 155, 206.6667, 155, 275.5556, 155, 310, 155, 1},
        {320, 240, 116.25, 155, 116.25, 155, 87.1875, 310, 232.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        // The two 310s are the width and height of the area the second step lays out in.
        const cg::SecondStepBoxes s = cg::secondStepBoxes({c.W, c.H}, 310, 310);
        EXPECT_NEAR(s.boxes.side, c.side, kTol);
        expectSize(s.boxes.box43, c.w43, c.h43);
        expectSize(s.boxes.box169, c.w169, c.h169);
        expectSize(s.boxes.photoView, c.viewW, c.viewH);
        EXPECT_DOUBLE_EQ(s.scale, c.scale);
    }
}

// A 1 x 4000 or 4000 x 1 photo would shrink one side toward zero. Every side of both steps must
// stay positive and finite, and so must fitting the view and refitting it after a turn.
TEST(CropBoxes, ExtremeShapesGiveFiniteBoxes) {
    for (kit::Size photo : {kit::Size{1, 4000}, kit::Size{4000, 1}}) {
        SCOPED_TRACE(testing::Message() << photo.width << " x " << photo.height);
        const cg::Boxes b = cg::firstStepBoxes(photo);
        const cg::Boxes s = cg::secondStepBoxes(photo, 310, 310).boxes;
        for (const cg::Boxes& x : {b, s}) {
            for (double v : {x.side, x.box43.width, x.box43.height, x.box169.width, x.box169.height, x.photoView.width,
                             x.photoView.height}) {
                EXPECT_TRUE(std::isfinite(v) && v > 0) << v;
            }
        }
        const kit::Size fitted = cg::fitToArea(b.photoView);
        EXPECT_TRUE(std::isfinite(fitted.width) && std::isfinite(fitted.height));
        // The view's width and height are passed swapped, which is the shape a quarter turn
        // produces.
        const auto refit = cg::refitAfterTurn({b.photoView.height, b.photoView.width}, b);
        EXPECT_TRUE(std::isfinite(refit.photoView.width) && std::isfinite(refit.boxes.side));
    }
}

TEST(CropCoverSnap, ClosesRightAndBottomGapsByWholePointsAndMatchesLeftAndTop) {
    const kit::Rect box{0, 0, 100, 100};
    struct Case {
        const char* name;
        kit::Rect photo, expected;
    };
    // A gap at the right or bottom is closed by whole points only. The photo at x -20.6 and 110
    // wide ends at 89.4, 10.6 short of 100. It moves 10 to -10.6 and is left 0.4 short. A left or
    // top edge inside the box moves exactly onto the box's edge.
    const Case cases[] = {
        {"right edge 10.6 short: 10 closed", {-20.6, -10, 110, 120}, {-10.6, -10, 110, 120}},
        {"bottom edge 3.4 short: 3 closed", {-5, -20.4, 120, 117}, {-5, -17.4, 120, 117}},
        {"left edge 15 inside", {15, -10, 200, 200}, {0, -10, 200, 200}},
        {"top edge 7.5 inside", {-10, 7.5, 200, 200}, {-10, 0, 200, 200}},
        {"covering already", {-5, -5, 120, 120}, {-5, -5, 120, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kit::Rect got = cg::coverSnap(c.photo, box);
        EXPECT_NEAR(got.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(got.y(), c.expected.y(), 1e-9);
        // Sizes are compared exactly, because the snap only moves the origin.
        EXPECT_EQ(got.size, c.expected.size);
    }
}

// The arguments are the picture, the photo's frame on screen and the box. Here an 80 x 60 frame
// over 8 x 6 pixels is 10 points per pixel, so the box at (40, 0, 40, 30) maps to pixels 4 to 7
// across and 0 to 2 down. That is a 4 x 3 cut whose top-right pixel is the green (7, 0).
TEST(CropCuts, TheRatioCutMapsTheBoxOntoThePicture) {
    const auto picture = corners();
    // The whole photo under a 4:3 box.
    auto whole = cg::ratioCut(picture, {0, 0, 80, 60}, {0, 0, 80, 60});
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->size(), (kit::Size{8, 6}));
    const Corners c = cornersOf(whole);
    EXPECT_EQ(c.topLeft, kRed);
    EXPECT_EQ(c.bottomRight, kWhite);
    // The right half's top: 4:3 of 4 pixels, green in its top-right corner.
    auto half = cg::ratioCut(picture, {0, 0, 80, 60}, {40, 0, 40, 30});
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->size(), (kit::Size{4, 3}));
    EXPECT_EQ(cornersOf(half).topRight, kGreen);
    // A box wholly beside the picture cuts nothing.
    EXPECT_EQ(cg::ratioCut(picture, {0, 0, 80, 60}, {200, 0, 40, 30}), nullptr);
}

TEST(CropCuts, ALargeCutLeavesAt640AndOneAboveThePhotoIsShorter) {
    // A square box over a square photo view of a 1000 x 1000 photo: the whole photo at 640.
    auto square = cg::ratioCut(pipelinetest::photo(1000, 1000), {0, 80, 320, 320}, {0, 80, 320, 320});
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->size(), (kit::Size{640, 640}));
    // 1000 x 1120 in 4:3: the portrait box reaches 33.3 points above the fitted photo.
    const kit::Rect photo{0, 33.3, 320, 358.4}, box{0.625, 0, 318.75, 425};
    const auto rect = cg::ratioCutRect(photo, box, {1000, 1120});
    ASSERT_TRUE(rect.has_value());
    EXPECT_LT(rect->y(), 0);
    auto cut = cg::ratioCut(pipelinetest::photo(1000, 1120), photo, box);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->pixelHeight(), 640);
    // A width-to-height ratio above 0.8, wider than 3:4's 0.75, shows that the part of the box
    // above the photo is not in the cut.
    EXPECT_GT(double(cut->pixelWidth()) / cut->pixelHeight(), 0.8) << "shorter than 3:4";
}

TEST(CropCuts, TheRotatedCutPutsEachCornerWhereTheTurnTakesIt) {
    const auto picture = corners();
    struct Case {
        int angle;
        Corners expected;
    };
    // 90 and -270, 180 and -180, and 270 and -90 expect the same corners, so negative angles count
    // the same as their positive equivalents modulo 360. At 90 the blue bottom-left corner moves
    // to the top-left, a clockwise quarter turn.
    const Case cases[] = {
        {90, {kBlue, kRed, kWhite, kGreen}},
        {-270, {kBlue, kRed, kWhite, kGreen}},
        {180, {kWhite, kBlue, kGreen, kRed}},
        {-180, {kWhite, kBlue, kGreen, kRed}},
        {270, {kGreen, kWhite, kRed, kBlue}},
        {-90, {kGreen, kWhite, kRed, kBlue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const bool quarter = cg::isQuarterTurn(c.angle);
        // A quarter turn swaps the sides: the turned 8 x 6 picture at 10 points per pixel fills a
        // 60 x 80 frame and gives a 6 x 8 cut.
        const kit::Rect frame = quarter ? kit::Rect{0, 0, 60, 80} : kit::Rect{0, 0, 80, 60};
        auto cut = cg::rotatedCut(picture, frame, frame, c.angle);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->size(), quarter ? (kit::Size{6, 8}) : (kit::Size{8, 6}));
        const Corners got = cornersOf(cut);
        EXPECT_EQ(got.topLeft, c.expected.topLeft);
        EXPECT_EQ(got.topRight, c.expected.topRight);
        EXPECT_EQ(got.bottomLeft, c.expected.bottomLeft);
        EXPECT_EQ(got.bottomRight, c.expected.bottomRight);
    }
    // A box starting left of and above the turned photo starts at its corner instead.
    const auto rect = cg::rotatedCutRect({10, 10, 60, 80}, {0, 0, 60, 60}, {8, 6}, 90);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->origin, (kit::Point{0, 0}));
    EXPECT_NEAR(rect->width(), rect->height(), 1e-9) << "a square box cuts a square";
}

TEST(CropShade, LeavesExactlyTheWholePointBoxClear) {
    // Each component is rounded to the nearest whole point, with 30.5 going up to 31: 10.4 becomes
    // 10, 19.6 becomes 20 and 40.2 becomes 40.
    const kit::Rect box = cg::snapped({10.4, 19.6, 30.5, 40.2});
    EXPECT_EQ(box, (kit::Rect{10, 20, 31, 40}));
    auto shade = cg::shadePicture(box, 100.7);
    ASSERT_NE(shade, nullptr);
    // The shade is 320 wide whatever the box. The height 100.7 gives 100 rows, so the fraction is
    // dropped.
    EXPECT_EQ(shade->size(), (kit::Size{320, 100}));
    struct Probe {
        int x, y, alpha;
    };
    // The clear area runs from x 10 to 40 and y 20 to 59, that is x + width and y + height
    // exclusive. Every probe outside it, including the shade's far corners, has alpha 102.
    const Probe probes[] = {{10, 20, 0},  {40, 59, 0},   {25, 40, 0},  {9, 20, 102},   {41, 20, 102},
                            {10, 19, 102}, {10, 60, 102}, {0, 0, 102}, {319, 99, 102}, {200, 40, 102}};
    for (const Probe& p : probes) {
        EXPECT_EQ(picturetest::alphaAt(shade, p.x, p.y), p.alpha) << p.x << ", " << p.y;
    }
}

TEST(CropBoxPicture, StrokesItsEdgesAndLeavesTheMiddleClear) {
    // The arguments are the size, a line width of 4 and the stroke colour.
    auto box = cg::boxPicture(40, 30, 4, kit::Color::fromWords(211, 26, 54));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), (kit::Size{40, 30}));
    EXPECT_EQ(picturetest::at(box, 20, 0), (Rgba{211, 26, 54, 255}));
    EXPECT_EQ(picturetest::at(box, 0, 15), (Rgba{211, 26, 54, 255}));
    EXPECT_EQ(picturetest::alphaAt(box, 20, 15), 0);
    // With a line width of 4, row 3 is already clear, so fewer than four rows of the stroke fall
    // inside the picture.
    EXPECT_EQ(picturetest::alphaAt(box, 20, 3), 0) << "two points of the line show";
}

TEST(CropSliders, BubbleTextsAndPreviewSizes) {
    struct Text {
        double value;
        bool brightness;
        const char* shown;
    };
    // Brightness is truncated and then doubled: 25.7 becomes 25, shown as "+50%". The sign follows
    // the raw value, so 0.4 shows "+0%" while 0 shows "0%" with no sign. Contrast is shown as
    // given.
    const Text texts[] = {{25.7, true, "+50%"}, {0.4, true, "+0%"}, {-10, true, "-20%"},
                          {0, true, "0%"},      {30, false, "+30%"}, {-30, false, "-30%"}};
    for (const Text& t : texts) EXPECT_EQ(cg::bubbleText(t.value, t.brightness), t.shown) << t.value;
    struct Preview {
        kit::Size in, out;
    };
    // Large photos end with the longer side at 320 (1600 x 1200 becomes 320 x 240). The 600 and
    // 400 shapes are halved. Both orientations are covered.
    const Preview previews[] = {{{1600, 1200}, {320, 240}},
                                {{1200, 1600}, {240, 320}},
                                {{600, 400}, {300, 200}},
                                {{400, 600}, {200, 300}}};
    for (const Preview& p : previews) EXPECT_EQ(cg::previewSize(p.in), p.out);
}

TEST(CropSizes, TheSecondStepBringsLargeCutsToAnEditorSize) {
    struct Case {
        kit::Size in;
        std::optional<kit::Size> out;
    };
    // Exact 4:3 and 16:9 cuts keep their shape with the longer side at 640. The 700 x 500 cut fits
    // neither and becomes 640 x 640. 600 x 450 is not above 640 and gives nullopt, meaning no
    // resize.
    const Case cases[] = {
        {{700, 500}, kit::Size{640, 640}}, {{600, 450}, std::nullopt},       {{1280, 960}, kit::Size{640, 480}},
        {{960, 1280}, kit::Size{480, 640}}, {{1280, 720}, kit::Size{640, 360}}, {{720, 1280}, kit::Size{360, 640}},
    };
    for (const Case& c : cases) EXPECT_EQ(cg::editorSize(c.in), c.out) << c.in.width << " x " << c.in.height;
    // The composer's size: the longer side exactly 640, smaller cuts enlarged.
    EXPECT_EQ(cg::longerSideTo640(pipelinetest::photo(400, 300))->size(), (kit::Size{640, 480}));
}

// --- the screens

namespace {

// Records how many times the screen reports a cancel, so a test can check the delegate got exactly
// one. pressedOver is ignored.
class RecordingPicker : public PickerImage {
public:
    int cancels = 0;
    void pressedCancel() override { ++cancels; }
    void pressedOver(const kit::ImagePtr&) override {}
};

class CropScreen : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        // SetUp runs after the members are built, so the small-screen setting is set again here.
        // It also resets the share picture name to its default, so the share test reads a code
        // stamped during that test.
        kit::Settings::shared().set(kit::Settings::kScreen, "3.5");
        ZorazShared::sharedData().setSharePicName(ZorazShared::kDefaultSharePicName);
    }
    void TearDown() override {
        // Waits until no progress overlay is found by its text, so an editor still being set up
        // does not carry its overlay into the next test. After that the screen setting goes back
        // to "4".
        driver.pumpUntil([&] { return driver.findByText(dealImagePart::kProgressText) == nullptr; });
        kit::Settings::shared().set(kit::Settings::kScreen, "4");
        PipelineTest::TearDown();
    }
    template <typename Screen = PickerImageController>
    std::shared_ptr<Screen> open(const kit::ImagePtr& photo) {
        // An editor opened before puts its progress overlay on the window until it is set up.
        driver.pumpUntil([&] { return driver.findByText(dealImagePart::kProgressText) == nullptr; });
        // Each call makes a new root and navigation controller, so an earlier screen stays alive
        // only through the pointer its caller holds.
        auto screen = std::make_shared<Screen>();
        // As the album picker pushes it: full screen.
        kit::Application::shared().setStatusBarHidden(true);
        // The photo and the delegate are set before the push, so the layout done when the screen
        // appears (on the pump) already has the photo.
        screen->setSourceImage(photo);
        screen->setDelegate(picker);
        root = std::make_shared<kit::ViewController>();
        nav = driver.showInNavigation(root);
        nav->pushViewController(screen, false);
        driver.pump();
        return screen;
    }
    template <typename T>
    std::shared_ptr<T> top() {
        // Returns null when the top controller is not a T, which lets tests poll until an editor
        // arrives.
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }
    // Returns the first recognizer whose kind matches the pinch flag, or null when none does.
    static kit::GestureRecognizer* recognizer(kit::View* v, bool pinch) {
        for (const auto& g : v->gestureRecognizers()) {
            const bool isPinch = dynamic_cast<kit::PinchGestureRecognizer*>(g.get()) != nullptr;
            if (isPinch == pinch) return g.get();
        }
        return nullptr;
    }

    // The 3.5-inch screen before the driver makes its window.
    struct SmallScreen {
        // Members are built in the order they are declared, so this member runs before driver and
        // the driver makes its window with the 3.5 setting already in place.
        SmallScreen() { kit::Settings::shared().set(kit::Settings::kScreen, "3.5"); }
    } smallScreen_;
    razoz::test::ScreenDriver driver;
    // Every screen this fixture opens gets the same picker as its delegate, so cancel counts add
    // up across screens.
    std::shared_ptr<RecordingPicker> picker = std::make_shared<RecordingPicker>();
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> nav;
};

}  // namespace

TEST_F(CropScreen, PlacesThePhotoAndStartsInTheNearestRatio) {
    struct Case {
        int W, H, ratio;
        kit::Size view, box;
    };
    // Each photo starts in the ratio nearest its shape. For 1000 x 1120 the 318.75 x 425 box is
    // snapped to 319 x 425, and for 2000 x 1000 the 213.33 box becomes 213. The shade always
    // covers the whole 320 x 425 area.
    const Case cases[] = {
        {1000, 1000, PickerImageController::k11, {320, 320}, {320, 320}},
        {1000, 1090, PickerImageController::k11, {320, 320}, {320, 320}},
        // The portrait 3:4 box, snapped to whole points, over a photo fitted to 320 wide.
        {1000, 1120, PickerImageController::k43, {320, 358.4}, {319, 425}},
        {2000, 1000, PickerImageController::k43, {320, 160}, {213, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        auto screen = open(pipelinetest::photo(c.W, c.H));
        EXPECT_EQ(screen->ratioCode(), c.ratio);
        expectSize(screen->photoView()->frame().size, c.view.width, c.view.height);
        EXPECT_EQ(screen->boxView()->frame().size, c.box);
        EXPECT_EQ(PickerImageController::turnAngle(), 0);
        // Back to front: photo, shade, box, then the controls.
        const auto& order = screen->view()->subviews();
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(order[0].get(), screen->photoView());
        EXPECT_EQ(order[1].get(), screen->shadeView());
        EXPECT_EQ(order[2].get(), screen->boxView());
        EXPECT_EQ(screen->shadeView()->frame(), (kit::Rect{0, 0, 320, 425}));
    }
}

TEST_F(CropScreen, TheToggleAndAChoiceDiscardZoomAndPanButKeepTheTurn) {
    auto screen = open(pipelinetest::photo(1600, 1200));
    ASSERT_EQ(screen->ratioCode(), PickerImageController::k43);
    // One tap on the toggle moves from 4:3 to 1:1, and the control's image changes with it.
    ASSERT_TRUE(driver.tap(screen->ratioControl()));
    EXPECT_EQ(screen->ratioCode(), PickerImageController::k11);
    EXPECT_EQ(screen->ratioControl()->imageForState(kit::ControlStates::Normal), kit::Image::named("1_1.png"));
    screen->photoView()->setTransform(kit::AffineTransform::scale(1.5, 1.5).translated(20, 10));
    // Choosing 16:9 drops the zoom and pan that were just set and leaves the identity transform.
    screen->pressedButton169();
    EXPECT_TRUE(screen->photoView()->transform().isIdentity());
    EXPECT_EQ(screen->ratioControl()->imageForState(kit::ControlStates::Highlighted),
              kit::Image::named("16-9_hover.png"));
    // The shade follows the box: its middle is clear.
    const kit::Point mid = screen->boxCentre();
    EXPECT_EQ(picturetest::alphaAt(screen->shadeView()->image(), int(mid.x), int(mid.y)), 0);
    // After a quarter turn and a 1.2 zoom, choosing 4:3 keeps only the rotation: a = 0 and |b| =
    // 1, with the scale gone.
    screen->turnpicchange(PickerImageController::kTurnTag);
    screen->photoView()->setTransform(screen->photoView()->transform().scaled(1.2, 1.2));
    screen->pressedButton43();
    const kit::AffineTransform t = screen->photoView()->transform();
    EXPECT_NEAR(t.a, 0, 1e-6);
    EXPECT_NEAR(std::fabs(t.b), 1, 1e-6) << "only the quarter turn stays";
}

TEST_F(CropScreen, TurnsCountInQuartersAndCoverTheBox) {
    auto screen = open(pipelinetest::photo(1000, 750));
    // Each tap adds 90 and wraps from 270 back to 0. After every turn the photo must still cover
    // the box at its left and top.
    for (int expected : {90, 180, 270, 0}) {
        ASSERT_TRUE(driver.tap(screen->turnControl()));
        EXPECT_EQ(PickerImageController::turnAngle(), expected);
        const kit::Rect photo = screen->photoView()->frame(), box = screen->boxView()->frame();
        EXPECT_LE(photo.x(), box.x() + 1e-9);
        EXPECT_LE(photo.y(), box.y() + 1e-9);
    }
    // Three turns from 0 reach 270, and tag 2 turns the other way: first to 180, then to 90.
    for (int i = 0; i < 3; ++i) screen->turnpicchange(PickerImageController::kTurnTag);
    screen->turnpicchange(2);
    EXPECT_EQ(PickerImageController::turnAngle(), 180);
    // One turn of the 4:3 photo: the box is the portrait 3:4 one.
    screen->turnpicchange(2);
    EXPECT_EQ(PickerImageController::turnAngle(), 90);
    EXPECT_GT(screen->boxView()->frame().height(), screen->boxView()->frame().width());
    // A new crop step starts unturned.
    auto next = open(pipelinetest::photo(300, 300));
    EXPECT_EQ(PickerImageController::turnAngle(), 0);
}

TEST_F(CropScreen, PinchShrinksBeyondThePhotosSizeAndEndsCoveringTheBox) {
    // The 300 x 225 photo is shown 320 wide, which is wider than its pixel width.
    auto screen = open(pipelinetest::photo(300, 225));
    auto* pinch = dynamic_cast<kit::PinchGestureRecognizer*>(recognizer(screen->photoView(), true));
    ASSERT_NE(pinch, nullptr);
    ASSERT_DOUBLE_EQ(screen->photoView()->frame().width(), 320);
    pinch->scale = 1.5;
    pinch->fire(kit::GestureState::Began);
    // When the pinch begins, a view wider than the photo's own pixel size comes back to 288
    // points.
    EXPECT_NEAR(screen->photoView()->frame().width(), 288, 1e-9) << "320 is wider than the 300-pixel photo";
    // Within the photo's own size the step is the recognizer's own, taken against its last scale.
    pinch->scale = 1.8;  // 1.2 times the last
    pinch->fire(kit::GestureState::Changed);
    EXPECT_NEAR(screen->photoView()->frame().width(), 288 * 1.2, 1e-6);
    // 0.9 / 1.8 halves the width, to below the box's width. On Ended the photo is widened back to
    // exactly the box's width and covers its left edge.
    pinch->scale = 0.9;  // half the last: narrower than the box
    pinch->fire(kit::GestureState::Changed);
    pinch->fire(kit::GestureState::Ended);
    const kit::Rect photo = screen->photoView()->frame(), box = screen->boxView()->frame();
    EXPECT_NEAR(photo.width(), box.width(), 1e-6);
    EXPECT_LE(photo.x(), box.x() + 1e-9);
}

TEST_F(CropScreen, DirectTouchesRefuseUncoveringMovesAndCoincidentFingers) {
    auto screen = open(pipelinetest::photo(1600, 1200));
    // The 1600 x 1200 photo fits 320 x 240. The 1:1 box is 240 x 240, the same height as the
    // photo, so only horizontal moves can keep it covered.
    screen->pressedButton11();  // 240 x 240 box on a 320 x 240 photo: horizontal moves only
    kit::ImageView* photo = screen->photoView();
    auto touch = [&](kit::Point now, kit::Point before, int id) {
        auto t = std::make_shared<kit::Touch>();
        t->id = id;
        t->phase = kit::TouchPhase::Moved;
        t->windowLocation = now;
        t->previousWindowLocation = before;
        // The touch's view is the photo view itself, taken from its self pointer.
        t->view = std::static_pointer_cast<kit::View>(photo->self());
        return t;
    };
    const kit::Rect start = photo->frame();
    auto move = [&](double dx) {
        kit::Touches ts{touch({160 + dx, 200}, {160, 200}, 1)};
        screen->touchesMoved(ts, kit::Event{0, ts});
    };
    // 50 points right would bring the photo's left edge inside the box, so the move is refused and
    // the frame stays as it was.
    move(50);
    EXPECT_EQ(photo->frame(), start) << "50 points right would uncover the box's left edge";
    move(-20);
    EXPECT_NEAR(photo->frame().x(), start.x() - 20, 1e-9);
    // Two fingers at one point: no ratio, no change, nothing undefined.
    const kit::Rect before = photo->frame();
    // In the first pair both previous points coincide, and in the second both current points do.
    // Either way one finger distance is zero, and the frame must stay finite and unchanged.
    for (auto [a, b] : {std::pair{kit::Point{100, 100}, kit::Point{100, 100}},
                        std::pair{kit::Point{120, 100}, kit::Point{80, 100}}}) {
        kit::Touches ts{touch({100, 100}, a, 1), touch({100, 100}, b, 2)};
        screen->touchesMoved(ts, kit::Event{0, {}});
        EXPECT_TRUE(finite(photo->frame()));
        EXPECT_EQ(photo->frame(), before);
    }
}

TEST_F(CropScreen, AnExtremePhotoPassesEveryStepWithoutAnUndefinedFrame) {
    for (kit::Size shape : {kit::Size{1, 4000}, kit::Size{4000, 1}}) {
        SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height);
        auto screen = open(pipelinetest::photo(int(shape.width), int(shape.height)));
        // The steps run in order on the same screen: each ratio, a turn and a turn back. Both
        // frames must stay finite after every step.
        for (auto step : std::initializer_list<std::function<void()>>{
                 [&] { screen->pressedButton11(); }, [&] { screen->pressedButton169(); },
                 [&] { screen->turnpicchange(PickerImageController::kTurnTag); }, [&] { screen->pressedButton43(); },
                 [&] { screen->turnpicchange(2); }}) {
            step();
            EXPECT_TRUE(finite(screen->photoView()->frame()));
            EXPECT_TRUE(finite(screen->boxView()->frame()));
        }
        // Picking the degenerate photo must still finish its cut. The pump waits until isCutting
        // is false.
        screen->pressedPick();
        driver.pumpUntil([&] { return !screen->isCutting(); });
        EXPECT_FALSE(screen->isCutting());
    }
}

TEST_F(CropScreen, PickHandsTheCutToTheEditorAndATurnedCutArrivesFromTheWorker) {
    auto screen = open(pipelinetest::photo(1000, 1000));
    // The unturned cut is handed over at once: right after the tap the editor is on top with a 640
    // x 640 image.
    ASSERT_TRUE(driver.tap(screen->pickControl()));
    auto editor = top<BeautyMainViewController>();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->originImage(), nullptr);
    EXPECT_EQ(editor->originImage()->size(), (kit::Size{640, 640}));
    nav->popViewController(false);
    driver.pump();

    auto turned = open(pipelinetest::photo(1000, 750));
    turned->turnpicchange(PickerImageController::kTurnTag);
    ASSERT_TRUE(driver.tap(turned->pickControl()));
    // A turned cut runs in the background. isCutting is true straight after the tap, and the
    // editor arrives only after pumping.
    EXPECT_TRUE(turned->isCutting());
    turned->pressedPick();  // a second press while the cut runs
    ASSERT_TRUE(driver.pumpUntil([&] { return top<BeautyMainViewController>() != nullptr; }));
    driver.pump();
    // Root, the turned crop screen and one editor make three. The second press during the cut
    // pushed nothing.
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "one editor per press";
    auto turnedEditor = top<BeautyMainViewController>();
    ASSERT_NE(turnedEditor->originImage(), nullptr);
    const kit::Size got = turnedEditor->originImage()->size();
    EXPECT_GT(got.height, got.width) << "the 4:3 photo turned is portrait";
}

TEST_F(CropScreen, ShareOpensTheComposerAt640AndStampsTheCode) {
    kit::ManualClock clock;
    auto screen = open(pipelinetest::photo(400, 300));
    ASSERT_TRUE(driver.tap(screen->shareControl()));
    auto composer = top<SendViewController>();
    ASSERT_NE(composer, nullptr);
    // The 400 x 300 photo is enlarged so its longer side is 640.
    EXPECT_EQ(composer->image()->size(), (kit::Size{640, 480}));
    const std::string code = ZorazShared::sharedData().sharePicName;
    // The stamped code is 30 characters: it starts with "FI", has '1' at index 22, and indices 2
    // to 14 must not all be '0'.
    ASSERT_EQ(code.size(), 30u);
    EXPECT_EQ(code[22], '1');
    EXPECT_EQ(code.substr(0, 2), "FI");
    EXPECT_NE(code.substr(2, 13), std::string(13, '0')) << "the time is stamped";
}

TEST_F(CropScreen, CancelGoesThroughTheDelegateAndTheTooltipLeavesAfterTwoTicks) {
    kit::ManualClock clock;
    auto screen = open(pipelinetest::photo(300, 200));
    // The tooltip is still shown after 3 seconds and hidden after 6, so it leaves on the second
    // tick of the manual clock.
    EXPECT_FALSE(screen->tooltipView()->isHidden());
    clock.advance(kit::seconds(3));
    driver.pump();
    EXPECT_FALSE(screen->tooltipView()->isHidden());
    clock.advance(kit::seconds(3));
    driver.pump();
    EXPECT_TRUE(screen->tooltipView()->isHidden());
    ASSERT_TRUE(driver.tap(screen->cancelButton()));
    EXPECT_EQ(picker->cancels, 1);
}

TEST_F(CropScreen, SlidersPreviewFromFixedCopiesAndTheFullPassReplacesThePhoto) {
    kit::ManualClock clock;
    const auto photo = pipelinetest::photo(80, 60);
    auto screen = open(photo);
    // A finger lifted before any change processes nothing.
    screen->touchUp();
    EXPECT_FALSE(screen->hasProgressOverlay());
    EXPECT_EQ(screen->photoView()->image(), photo);

    kit::Slider& light = *screen->lightControl();
    kit::Slider& compare = *screen->compareControl();
    light.setValue(25.7);
    screen->dealImageWithSlider(light);
    // The first slider change makes two copies. Copy 0 is the 40 x 30 preview, which previewSize
    // gives for 80 x 60.
    ASSERT_EQ(screen->sliderCopies().size(), 2u);
    const auto preview = screen->sliderCopies()[0];
    EXPECT_EQ(preview->size(), (kit::Size{40, 30}));
    EXPECT_EQ(screen->bubbleLabel()->text(), "+50%");
    EXPECT_FALSE(screen->bubbleView()->isHidden());
    compare.setValue(-30);
    screen->dealImageWithSlider(compare);
    EXPECT_EQ(screen->bubbleLabel()->text(), "-30%");
    // The light value 25.7 reaches the filter as 25. Brightness and contrast are both applied to
    // the same preview copy rather than one on top of the other.
    EXPECT_TRUE(pipelinetest::sameBytes(screen->photoView()->image(), ImageUtil::changeBrightnessContrast(preview, 25, -30)))
        << "both values on the same preview copy";
    // A ratio choice keeps the existing copies: the same pointer comes back.
    screen->pressedButton11();  // a choice does not renew the copies
    EXPECT_EQ(screen->sliderCopies()[0], preview);

    // Lifting the finger after a change shows the overlay and runs the full-size pass on the
    // original photo with the same two values.
    screen->touchUp();
    EXPECT_TRUE(screen->hasProgressOverlay());
    ASSERT_TRUE(driver.pumpUntil([&] { return !screen->hasProgressOverlay(); }));
    EXPECT_TRUE(pipelinetest::sameBytes(screen->photoView()->image(), ImageUtil::changeBrightnessContrast(photo, 25, -30)));
    // The bubble goes on the tick after a whole idle period.
    clock.advance(kit::seconds(2));
    driver.pump();
    EXPECT_FALSE(screen->bubbleView()->isHidden());
    clock.advance(kit::seconds(2));
    driver.pump();
    EXPECT_TRUE(screen->bubbleView()->isHidden());
}

TEST_F(CropScreen, TheSecondStepShowsSmallPhotosAtTheirScaleAndTurnsItsBox) {
    kit::ManualClock clock;
    auto screen = open<NewPickerImageController>(pipelinetest::photo(320, 240));
    // The second step shows its overlay at open and removes it on the tick after 0.2 seconds.
    EXPECT_TRUE(screen->hasProgressOverlay());
    clock.advance(kit::seconds(0.2));
    driver.pump();
    EXPECT_FALSE(screen->hasProgressOverlay());
    EXPECT_DOUBLE_EQ(screen->photoScale(), 0.5);
    EXPECT_EQ(screen->ratioCode(), PickerImageController::k43);
    expectSize(screen->boxView()->frame().size, 155, 116.25);
    // At scale 0.5 the bounds stay at 310 x 232.5 while the frame shows 155 x 116.25, so the
    // halving is in the view's transform, not its bounds.
    expectSize(screen->photoView()->bounds().size, 310, 232.5);
    expectSize(screen->photoView()->frame().size, 155, 116.25);
    ASSERT_TRUE(driver.tap(screen->clockwiseControl()));
    EXPECT_EQ(PickerImageController::turnAngle(), 90);
    expectSize(screen->boxView()->frame().size, 116.25, 155);
    // While turned, choosing 4:3 again keeps the box portrait.
    screen->pressedButton43();
    expectSize(screen->boxView()->frame().size, 116.25, 155);
    ASSERT_TRUE(driver.tap(screen->anticlockwiseControl()));
    EXPECT_EQ(PickerImageController::turnAngle(), 0);
}

TEST_F(CropScreen, TheSecondStepHandsANormalisedCutAndANarrow440PictureWhole) {
    kit::ManualClock clock;
    struct Case {
        int W, H;
        kit::Size expected;
        bool whole;  // the whole picture, filled to the editor's size
    };
    // A 440 x 900 photo is handed over whole, filled to 640 x 640, whatever the box. A 1600 x 1200
    // photo gives its 4:3 cut at 640 x 480. A 600 x 450 photo is handed over as cut.
    const Case cases[] = {
        {440, 900, {640, 640}, true},     // whatever the box
        {1600, 1200, {640, 480}, false},  // the 4:3 cut filled to the editor's size
        {600, 450, {600, 450}, false},    // small enough: as cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        const auto photo = pipelinetest::photo(c.W, c.H);
        auto screen = open<NewPickerImageController>(photo);
        // Waits out the 0.2-second opening overlay, so the overlay checked after the tap is the
        // one from the cut.
        clock.advance(kit::seconds(0.2));
        driver.pump();
        ASSERT_TRUE(driver.tap(screen->pickControl()));
        EXPECT_TRUE(screen->hasProgressOverlay());
        ASSERT_TRUE(driver.pumpUntil([&] { return top<BeautyMainViewController>() != nullptr; }));
        EXPECT_FALSE(screen->hasProgressOverlay());
        const auto handed = top<BeautyMainViewController>()->originImage();
        EXPECT_EQ(handed->size(), c.expected);
        if (c.whole) {
            EXPECT_TRUE(pipelinetest::sameBytes(handed, ImageUtil::fillSize(photo, c.expected)));
        }
    }
}
