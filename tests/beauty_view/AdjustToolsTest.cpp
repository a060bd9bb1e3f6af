// The brightness/contrast, saturation/white-balance and sharpen tools driven as a user does:
// opening from the hub, moves and their previews, finger lifts and the hub's reprocessing,
// sure and cancel, touches on the photo.
#include <gtest/gtest.h>

#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/model/SliderPreviewWorker.h"
#include "Classes/beauty_view/vexa_camera_bh_white_view.h"
#include "Classes/beauty_view/vexa_camera_light_compare_view.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/beauty_view/vexa_camera_sharpen_view.h"
#include "kit/foundation/Files.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "tests/beauty_view/ToolFixtures.h"

using pipelinetest::photo;
using tooltest::expectNear;
using Light = vexa_camera_light_compare_view;
using Tone = vexa_camera_bh_white_view;
using Sharpen = vexa_camera_sharpen_view;

namespace {

// A user's move: the value, then the control's value-changed action.
void move(VexaSlider& s, float v) {
    // The value is set before the action is sent, so handlers read the new position.
    s.slider()->setValue(v);
    s.slider()->sendActionsForControlEvents(kit::ControlEvent::ValueChanged);
}
// TouchUpInside stands for the finger lift. In the tests it stores the value in the hub and starts
// the full-quality job.
void lift(VexaSlider& s) { s.slider()->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside); }

}  // namespace

// Uses the base fixture's editor_ hub, driver_, and pixels_, a recording pixel backend with a gate
// that can hold a pass. It also uses open<T> and settle().
class AdjustTools : public tooltest::ToolTest {
protected:
    // The photo in the hub and its opening job done.
    void withPhoto(int w, int h) {
        editor_->replaceSourceImage(photo(w, h));
    }
    // A reference into the hub's stored values. As the tests use them, index 0 is brightness, 1
    // contrast, 2 saturation, 3 sharpen and 4 white balance.
    std::vector<float>& values() { return editor_->ReturnSeniorValueArray(); }
    bool previewShown(const vexa_camera_senior_base_view& tool) {
        // Pumps until the tool's preview worker is idle and returns false if it never gets there.
        return driver_.pumpUntil([&] { return tool.previewWorker()->isIdle(); });
    }
};

TEST(AdjustToolTexts, ValueAndKelvinTexts) {
    struct Value {
        float v;
        const char* text;
    };
    // valueText truncates toward zero and adds "+" only when the result is above zero: 12.7 gives
    // +12, 0.9 gives 0 and -3.7 gives -3.
    for (const Value& c : {Value{12.7f, "+12%"}, Value{0.9f, "0%"}, Value{-3.7f, "-3%"}, Value{1.0f, "+1%"},
                           Value{-0.5f, "0%"}, Value{100, "+100%"}}) {
        EXPECT_EQ(vexa_camera_senior_base_view::valueText(c.v), c.text) << c.v;
    }
    struct Kelvin {
        float v;
        int kelvin;
    };
    // The kelvin shown is 5500 + 3000 * v, so -1 gives 2500, 0.25 gives 6250 and -0.5 gives 4000.
    for (const Kelvin& c : {Kelvin{-1, 2500}, Kelvin{0, 5500}, Kelvin{1, 8500}, Kelvin{-0.25f, 4750},
                            Kelvin{0.25f, 6250}, Kelvin{-0.5f, 4000}}) {
        EXPECT_EQ(Tone::CalculationValueToShow(c.v), c.kelvin) << c.v;
    }
}

TEST(AdjustToolTexts, SharpenLevelsSnapToTheNearestWithHalvesUp) {
    struct Case {
        float value;
        int level;
        float stored;
        int library;
    };
    // The range 0-70 has three steps of 70/3 ≈ 23.333. 11.6 is 0.497 steps and drops to level 0,
    // 11.7 is 0.501 and rises to 1, and 58.4 is 2.503 and rises to 3. The stored value is level *
    // 70/3 as a float, and int() of 46.666668 gives the library's 46.
    const Case cases[] = {{0, 0, 0, 0},           {11.6f, 0, 0, 0},         {11.7f, 1, 23.333334f, 23},
                          {23, 1, 23.333334f, 23}, {35, 2, 46.666668f, 46}, {58.3f, 2, 46.666668f, 46},
                          {58.4f, 3, 70, 70},      {70, 3, 70, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const int level = Sharpen::levelOf(c.value, 0, 70);
        EXPECT_EQ(level, c.level);
        const float stored = Sharpen::levelValue(level, 0, 70);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(int(stored), c.library);
    }
}

TEST_F(AdjustTools, ContainerByAspectAndBarsAtTheBottom) {
    struct Case {
        int w, h;
        kit::Rect container;  // y of the centred ones from the view's middle
        bool centred;
    };
    // The screen is 320 wide. A 3:4 photo fills the width at 426.67 high. A 9:16 photo is 240 wide
    // at the same height, 40 in from each side. A landscape photo is 320 wide with its height by
    // aspect, so 4:3 is 240 high and sits 120 above the middle.
    const Case cases[] = {
        {60, 80, {0, 0, 320, 426.66667}, false},    // 3:4 at the origin
        {90, 160, {40, 0, 240, 426.66666}, false},  // 9:16 centred at the top
        {80, 60, {0, -120, 320, 240}, true},        // 4:3 centred
        {80, 80, {0, -160, 320, 320}, true},        // square centred
        {100, 30, {0, -48, 320, 96}, true},         // other landscape: the width, its aspect
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        withPhoto(c.w, c.h);
        auto tool = open<Light>(BeautyMainViewController::kLight);
        ASSERT_NE(tool, nullptr);
        const double H = tool->view()->bounds().height();
        EXPECT_EQ(H, editor_->view()->bounds().height());
        kit::Rect expected = c.container;
        if (c.centred) expected = {expected.x(), H / 2 + expected.y(), expected.width(), expected.height()};
        expectNear(tool->allView()->frame(), expected);
        EXPECT_EQ(tool->uiimageView()->frame(), tool->allView()->bounds());
        // The bars slid in: the bottom bar flush with the bottom edge, the slider bar on it.
        EXPECT_EQ(tool->bottomBar()->frame(), (kit::Rect{0, H - 40, 320, 40}));
        EXPECT_EQ(tool->sliderBar()->frame(), (kit::Rect{0, H - 80, 320, 40}));
        const auto& subs = tool->view()->subviews();
        EXPECT_EQ(subs.back(), tool->bottomBar());
        settle();
    }
}

TEST_F(AdjustTools, SavedRecordsAndFrameFileAreAppliedOnlyWhenAllThreeExist) {
    withPhoto(80, 60);
    auto top = kit::View::make<kit::View>(kit::Rect{10, 20, 300, 225});
    auto image = kit::View::make<kit::View>(kit::Rect{0, 0, 300, 225});
    image->setTransform(kit::AffineTransform::rotation(0.5));
    auto frame = kit::View::make<kit::View>(kit::Rect{5, 5, 290, 215});
    // Stores the top view's frame, the image view's transform and the frame view's frame in the
    // hub. The fourth view is a default-made one.
    editor_->save_xy_transform(*top, *image, *frame, *kit::View::make<kit::View>());
    // With the frame picture also written, the tool applies all the saved records: it clips, takes
    // the top frame and the rotation, and shows the 8-pixel-wide frame picture.
    ASSERT_TRUE(kit::writePngFile(photo(8, 6), vexa_camera_rotation_deal_process::tmpFile("current_frameImage.png")));
    auto tool = open<Sharpen>(BeautyMainViewController::kSharpen);
    EXPECT_TRUE(tool->allView()->clipsToBounds());
    expectNear(tool->allView()->frame(), {10, 20, 300, 225});
    EXPECT_EQ(tool->uiimageView()->transform(), image->transform());
    expectNear(tool->frameImageView()->frame(), {5, 5, 290, 215});
    ASSERT_NE(tool->frameImageView()->image(), nullptr);
    EXPECT_EQ(tool->frameImageView()->image()->pixelWidth(), 8);

    // A corrupt frame file leaves the frame layer empty.
    ASSERT_TRUE(kit::files::writeAtomic(vexa_camera_rotation_deal_process::tmpFile("current_frameImage.png"), "junk"));
    auto again = open<Sharpen>(BeautyMainViewController::kSharpen);
    EXPECT_EQ(again->frameImageView()->image(), nullptr);
    settle();
}

TEST_F(AdjustTools, OpeningLabelHasNoPlusAndAMoveHasOne) {
    withPhoto(80, 60);
    values()[0] = 12.7f;
    auto tool = open<Light>(BeautyMainViewController::kLight);
    // The opening text is built from the stored 12.7 without a sign. The same position reached by
    // a move shows "+12%".
    EXPECT_EQ(tool->valueLabel()->text(), "12%");
    EXPECT_NE(driver_.findByText("明暗"), nullptr);
    move(*tool->lightSlider(), 12.7f);
    EXPECT_EQ(tool->valueLabel()->text(), "+12%");
    // Selecting contrast shows its slider, its value and its lit caption and button.
    values()[1] = -3.7f;
    ASSERT_TRUE(driver_.tap(tool->compareSelectButton().get()));
    EXPECT_TRUE(tool->lightSlider()->isHidden());
    EXPECT_FALSE(tool->compareSlider()->isHidden());
    EXPECT_EQ(tool->valueLabel()->text(), "0%");  // the contrast slider opened at 0
    EXPECT_EQ(tool->compareCaption()->textColor(), kit::Color::white());
    // The unselected caption takes the colour made from the words 216, 161, 160, while the
    // selected one is white.
    EXPECT_EQ(tool->lightCaption()->textColor(), kit::Color::fromWords(216, 161, 160));
    EXPECT_EQ(tool->compareSelectButton()->currentImage(), kit::Image::named("senior_right_over.png"));
    EXPECT_EQ(tool->lightSelectButton()->currentImage(), kit::Image::named("senior_left.png"));
    settle();
}

TEST_F(AdjustTools, MovesDuringAGatedPassGiveExactlyOneMorePassWithTheLastPositions) {
    withPhoto(80, 60);
    values() = {0, 0, 12.5f, 23.9f, 0.25f};
    auto tool = open<Light>(BeautyMainViewController::kLight);
    settle();
    ASSERT_TRUE(previewShown(*tool));
    // Clearing the recorded calls makes the indices below count only from this point.
    pixels_->clear();
    pixels_->closeGate();
    move(*tool->lightSlider(), 10.8f);
    ASSERT_TRUE(driver_.pumpUntil([&] { return pixels_->held() == 1; }));
    // These moves land while the first pass is held by the closed gate. Only the latest position
    // of each slider survives for the single next pass.
    for (float v : {20.2f, 30.5f, -7.9f}) move(*tool->lightSlider(), v);
    move(*tool->compareSlider(), 44.4f);
    pixels_->openGate();
    ASSERT_TRUE(driver_.pumpUntil([&] { return tool->previewWorker()->passCount() == 2; }));
    ASSERT_TRUE(previewShown(*tool));
    const auto adjusts = pixels_->calls("adjust");
    ASSERT_EQ(adjusts.size(), 2u);
    // Brightness 10.8 reaches the backend as 10 and the stored sharpen 23.9 as 23, while
    // saturation 12.5 passes unchanged.
    EXPECT_EQ(adjusts[0].args, (std::vector<double>{10, 0, 12.5, 23}));
    // The positions in between were never computed; the hub's other values come as they are.
    EXPECT_EQ(adjusts[1].args, (std::vector<double>{-7, 44, 12.5, 23}));
    EXPECT_EQ(adjusts[1].imageSize, (kit::Size{40, 30}));  // the half-size base
    const auto balances = pixels_->calls("whiteBalance");
    ASSERT_EQ(balances.size(), 2u);
    EXPECT_EQ(balances[1].args, (std::vector<double>{0.25}));
    // A move of the contrast slider alone keeps the current brightness position.
    move(*tool->compareSlider(), 5);
    ASSERT_TRUE(driver_.pumpUntil([&] { return tool->previewWorker()->passCount() == 3; }));
    EXPECT_EQ(pixels_->calls("adjust").back().args, (std::vector<double>{-7, 5, 12.5, 23}));
    // Moves change only the screen.
    EXPECT_EQ(values()[0], 0);
    EXPECT_EQ(values()[1], 0);
    ASSERT_TRUE(previewShown(*tool));
}

// The gate holds a preview of 20 while the lift stores 20 and its full-quality job reports first.
TEST_F(AdjustTools, APreviewOlderThanTheLastLiftNeverReplacesItsResult) {
    withPhoto(80, 60);
    auto tool = open<Light>(BeautyMainViewController::kLight);
    settle();
    pixels_->closeGate();
    move(*tool->lightSlider(), 20);
    ASSERT_TRUE(driver_.pumpUntil([&] { return pixels_->held() == 1; }));
    lift(*tool->lightSlider());
    EXPECT_EQ(values()[0], 20);
    settle();  // the lift's job reported
    const kit::ImagePtr lifted = tool->fullQualityResult();
    ASSERT_NE(lifted, nullptr);
    EXPECT_EQ(tool->uiimageView()->image(), lifted);
    pixels_->openGate();
    ASSERT_TRUE(previewShown(*tool));
    driver_.pump();
    // The held preview finishes after the lift and is dropped, so the lift's result stays on
    // screen.
    EXPECT_EQ(tool->uiimageView()->image(), lifted);
    // A move after the lift previews again.
    move(*tool->lightSlider(), 25);
    ASSERT_TRUE(driver_.pumpUntil([&] { return tool->uiimageView()->image() != lifted; }));
}

TEST_F(AdjustTools, SureHandsOverTheLastLiftsResultAndWaitsForIt) {
    withPhoto(80, 60);
    auto tool = open<Light>(BeautyMainViewController::kLight);
    settle();
    move(*tool->lightSlider(), 30);
    ASSERT_TRUE(previewShown(*tool));
    lift(*tool->lightSlider());
    // After this move the image view shows the 35 preview, but the value handed over must still
    // come from the full-quality job.
    move(*tool->lightSlider(), 35);  // a preview after the lift is on screen, not handed over
    // The lift's job has not reported yet: sure waits for it, the screen stays.
    ASSERT_TRUE(driver_.tap(tool->sureButton().get()));
    EXPECT_TRUE(tool->sureWaitsForJob());
    EXPECT_FALSE(tool->previewWorker()->isRunning());  // woken, it ends at once
    EXPECT_EQ(editor_->currentScreen(), tool);
    // Sure stores the slider's current position, 35, even though no lift followed that move.
    EXPECT_EQ(values()[0], 35);
    std::weak_ptr<Light> watched = tool;
    ASSERT_TRUE(driver_.pumpUntil([&] { return editor_->getTraveView() == BeautyMainViewController::kMainScreen; }));
    EXPECT_EQ(editor_->return_source_img_at_one(), tool->fullQualityResult());
    // Once the job reports, the hub goes back to its main screen holding the full-size
    // 80-pixel-wide result, and nothing else keeps the tool alive.
    EXPECT_EQ(editor_->return_source_img_at_one()->pixelWidth(), 80);  // full size, never the half-size preview
    tool.reset();
    EXPECT_TRUE(watched.expired());
}

TEST_F(AdjustTools, SureWithoutAMoveHandsOverTheOpeningResult) {
    withPhoto(80, 60);
    values()[0] = 4.5f;
    values()[1] = -8.25f;
    auto tool = open<Light>(BeautyMainViewController::kLight);
    settle();
    const kit::ImagePtr opening = tool->fullQualityResult();
    ASSERT_NE(opening, nullptr);
    ASSERT_TRUE(driver_.tap(tool->sureButton().get()));
    driver_.pump();
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kMainScreen);
    EXPECT_EQ(values()[0], 4.5f);
    EXPECT_EQ(values()[1], -8.25f);
    // With no move, the hub receives the full-quality result built at opening, and the stored
    // values stay exactly as they were.
    EXPECT_EQ(editor_->return_source_img_at_one(), opening);
}

TEST_F(AdjustTools, CancelRestoresTheOpeningValuesAndLeavesTheImages) {
    struct Case {
        int number;
        std::vector<float> after;
    };
    for (const Case& c : {Case{BeautyMainViewController::kLight, {1.5f, -2.5f, 3.5f, 23, 0.5f}},
                          Case{BeautyMainViewController::kTone, {1.5f, -2.5f, 3.5f, 23, 0.5f}},
                          Case{BeautyMainViewController::kSharpen, {1.5f, -2.5f, 3.5f, 23, 0.5f}}}) {
        SCOPED_TRACE(c.number);
        editor_->replaceSourceImage(photo(80, 60));
        values() = {1.5f, -2.5f, 3.5f, 23, 0.5f};
        const kit::ImagePtr working = editor_->getsourceImage();
        const int count = editor_->returnSourceImageCount();
        const kit::ImagePtr second = editor_->return_source_img_at_one();
        auto tool = std::dynamic_pointer_cast<vexa_camera_senior_base_view>(
            (editor_->createView(c.number), editor_->currentScreen()));
        settle();
        // Every slider of the tool moved and lifted.
        if (auto l = std::dynamic_pointer_cast<Light>(tool)) {
            for (auto* s : {l->lightSlider().get(), l->compareSlider().get()}) {
                move(*s, 40);
                lift(*s);
            }
        } else if (auto t = std::dynamic_pointer_cast<Tone>(tool)) {
            move(*t->bhSlider(), 40);
            lift(*t->bhSlider());
            t->WhiteBalanceSlider()->setValue(-0.75);
            t->WhiteBalanceSlider()->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
        } else if (auto s = std::dynamic_pointer_cast<Sharpen>(tool)) {
            move(*s->sharpenSlider(), 60);
            lift(*s->sharpenSlider());
        }
        // Each lift has changed at least one stored value, so the comparison after cancel proves a
        // real restore.
        EXPECT_NE(values(), c.after);
        settle();
        ASSERT_TRUE(driver_.tap(tool->cancelButton().get()));
        driver_.pump();
        EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kMainScreen);
        // Cancel puts back exactly the values held before opening, and leaves the working image,
        // the image count and the second image as they were.
        EXPECT_EQ(values(), c.after);
        EXPECT_EQ(editor_->getsourceImage(), working);
        EXPECT_EQ(editor_->returnSourceImageCount(), count);
        EXPECT_EQ(editor_->return_source_img_at_one(), second);
    }
}

TEST_F(AdjustTools, SaturationPreviewsTruncatedAndStoresAsGiven) {
    withPhoto(80, 60);
    values() = {3.9f, -4.9f, 0, 46.7f, -0.25f};
    auto tool = open<Tone>(BeautyMainViewController::kTone);
    settle();
    ASSERT_TRUE(previewShown(*tool));
    pixels_->clear();
    move(*tool->bhSlider(), 37.9f);
    EXPECT_EQ(tool->percentLabel()->text(), "+37%");
    ASSERT_TRUE(driver_.pumpUntil([&] { return pixels_->calls("whiteBalance").size() == 1; }));
    // The saturation preview truncates every value, 3.9 to 3, -4.9 to -4, 37.9 to 37 and 46.7 to
    // 46. It runs on a 320x240 base rather than half size.
    EXPECT_EQ(pixels_->calls("adjust").back().args, (std::vector<double>{3, -4, 37, 46}));
    EXPECT_EQ(pixels_->calls("adjust").back().imageSize, (kit::Size{320, 240}));  // 320 wide
    EXPECT_EQ(pixels_->calls("whiteBalance").back().args, (std::vector<double>{-0.25}));
    lift(*tool->bhSlider());
    // The lift stores 37.9 untruncated.
    EXPECT_EQ(values()[2], 37.9f);
    ASSERT_TRUE(previewShown(*tool));

    // White balance: the kelvin text rounded to a hundred on a move but not on select; the
    // preview keeps the current saturation position.
    ASSERT_TRUE(driver_.tap(tool->whitebalanceSelectButton().get()));
    EXPECT_TRUE(tool->bhSlider()->isHidden());
    EXPECT_FALSE(tool->whiteBalanceGroup()->isHidden());
    // Selecting white balance shows 4750K for the stored -0.25, not rounded.
    EXPECT_EQ(tool->percentLabel()->text(), "4750K");
    tool->WhiteBalanceSlider()->setValue(0.25);
    tool->WhiteBalanceSlider()->sendActionsForControlEvents(kit::ControlEvent::ValueChanged);
    // A move to 0.25 shows 6200K, although CalculationValueToShow gives 6250 for that value.
    EXPECT_EQ(tool->percentLabel()->text(), "6200K");
    ASSERT_TRUE(driver_.pumpUntil([&] { return pixels_->calls("whiteBalance").size() == 2; }));
    // The white-balance preview still uses the saturation position 37, and the saturation slider
    // keeps 37.9.
    EXPECT_EQ(pixels_->calls("adjust").back().args[2], 37);
    EXPECT_EQ(pixels_->calls("whiteBalance").back().args, (std::vector<double>{0.25}));
    EXPECT_EQ(tool->bhSlider()->get_slider_value(), 37.9f);
    ASSERT_TRUE(driver_.tap(tool->bhSelectButton().get()));
    EXPECT_EQ(tool->percentLabel()->text(), "+37%");
    ASSERT_TRUE(previewShown(*tool));
}

TEST_F(AdjustTools, SharpenPreviewsOnTheMainThreadWithoutWhiteBalance) {
    withPhoto(80, 60);
    values() = {2.5f, 0, 9.5f, 23, 0.8f};
    auto tool = open<Sharpen>(BeautyMainViewController::kSharpen);
    // The sharpen tool has no preview worker at all.
    EXPECT_EQ(tool->previewWorker(), nullptr);
    // Opening at 23: level 1, its mark hidden.
    for (int i = 0; i < Sharpen::kLevels; ++i) EXPECT_EQ(tool->marks()[i]->isHidden(), i == 1) << i;
    EXPECT_NE(driver_.findByText("轻度"), nullptr);
    settle();
    pixels_->clear();
    move(*tool->sharpenSlider(), 50.9f);
    // Computed before the move returns: no worker.
    ASSERT_EQ(pixels_->calls("adjust").size(), 1u);
    EXPECT_EQ(pixels_->calls("adjust")[0].args, (std::vector<double>{2, 0, 9.5, 50}));
    EXPECT_TRUE(pixels_->calls("whiteBalance").empty());
    // The 50.9 position is level 2, so only that level's mark is hidden.
    for (int i = 0; i < Sharpen::kLevels; ++i) EXPECT_EQ(tool->marks()[i]->isHidden(), i == 2) << i;
    lift(*tool->sharpenSlider());
    // The lift snaps both the slider and the stored value to level 2, 46.666668.
    EXPECT_EQ(tool->sharpenSlider()->get_slider_value(), 46.666668f);
    EXPECT_EQ(values()[3], 46.666668f);
    settle();
}

TEST_F(AdjustTools, CollageMovesPreviewNothingAndOtherDealTypesAskNothing) {
    withPhoto(80, 60);
    auto tool = open<Sharpen>(BeautyMainViewController::kSharpen);
    settle();
    // For deal types 2, 3 and 4, a move computes nothing. The lift still snaps 60 (2.57 steps) to
    // level 3 and stores 70.
    for (int type : {2, 3, 4}) {
        SCOPED_TRACE(type);
        tool->set_deal_image_type(type);
        pixels_->clear();
        move(*tool->sharpenSlider(), 60);
        EXPECT_TRUE(pixels_->calls("adjust").empty());
        lift(*tool->sharpenSlider());
        EXPECT_EQ(values()[3], 70);
        if (type != 2) {
            // For types 3 and 4 the progress text never appears.
            EXPECT_EQ(driver_.findByText(dealImagePart::kProgressText), nullptr);
        }
        settle();
    }
    // No collage view is held, so no job can report: sure does not wait for one.
    ASSERT_TRUE(driver_.tap(tool->sureButton().get()));
    EXPECT_FALSE(tool->sureWaitsForJob());
    driver_.pump();
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kMainScreen);
}

TEST_F(AdjustTools, ATouchOnThePhotoHidesBothBarsUntilItLifts) {
    withPhoto(80, 80);
    auto tool = open<Light>(BeautyMainViewController::kLight);
    settle();
    auto& window = driver_.window();
    // A touch starting on the photo hides both bars until that touch ends.
    window.touchBegan(1, tool->uiimageView()->convertPointTo({40, 40}, nullptr));
    EXPECT_TRUE(tool->sliderBar()->isHidden());
    EXPECT_TRUE(tool->bottomBar()->isHidden());
    window.touchEnded(1, tool->uiimageView()->convertPointTo({40, 40}, nullptr));
    EXPECT_FALSE(tool->sliderBar()->isHidden());
    EXPECT_FALSE(tool->bottomBar()->isHidden());
    // On the bars nothing changes.
    const kit::Point onBar = tool->bottomBar()->convertPointTo({70, 20}, nullptr);
    // The hit test first confirms the point lands on the bottom bar, so this touch counts as one
    // on the bars.
    ASSERT_EQ(window.hitTest(onBar), tool->bottomBar().get());
    window.touchBegan(2, onBar);
    EXPECT_FALSE(tool->bottomBar()->isHidden());
    EXPECT_FALSE(tool->sliderBar()->isHidden());
    window.touchEnded(2, onBar);
}

TEST_F(AdjustTools, AGoneScreenGetsNoPreviewAndItsWorkerEnds) {
    withPhoto(80, 60);
    auto tool = open<Light>(BeautyMainViewController::kLight);
    settle();
    // The gate holds the worker's first pass while the tool is dropped.
    pixels_->closeGate();
    move(*tool->lightSlider(), 10);
    ASSERT_TRUE(driver_.pumpUntil([&] { return pixels_->held() == 1; }));
    std::shared_ptr<SliderPreviewWorker> worker = tool->previewWorker();
    std::weak_ptr<Light> watched = tool;
    tool.reset();
    // Switching the hub to its main screen releases the last owner. The tool expires and its
    // worker stops running while the pass is still held.
    editor_->createView(BeautyMainViewController::kMainScreen);
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(worker->isRunning());
    pixels_->openGate();
    // The held pass still finishes, but no further pass follows, and the gone tool gets nothing.
    ASSERT_TRUE(driver_.pumpUntil([&] { return worker->passCount() == 1; }));
    driver_.pump();
    EXPECT_EQ(worker->passCount(), 1);
}
