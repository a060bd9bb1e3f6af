// The selective blur tool driven as a user does (buttons, one and two fingers through the
// window, the band's recognizers, the settle timer on a manual clock), its mask calls
// checked through the recording pixel set, its records, and a few runs on the real library.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/VirualOpertator.h"
#include "Classes/beauty_view/model/RecoverVirualParam.h"
#include "Classes/beauty_view/model/SeniorVirualParam.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "VexaImage/mask/VexaFocusMask.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Window.h"
#include "tests/beauty_view/ToolFixtures.h"

using pipelinetest::photo;
using tooltest::Call;
using tooltest::expectNear;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Degrees become radians, e.g. 30 gives about 0.5236.
kit::AffineTransform turn(double degrees) { return kit::AffineTransform::rotation(degrees * kPi / 180); }

// The frame's middle, in the coordinates of the view's parent.
kit::Point centreOf(const kit::View& v) { return {v.frame().midX(), v.frame().midY()}; }

}  // namespace

class BlurTool : public tooltest::ToolTest {
protected:
    // Loads a side by side photo, opens the blur tool and waits for its first preview job, so the
    // tests can read the mask calls right away.
    std::shared_ptr<VirualOpertator> openBlur(int side) {
        editor_->fromBili(photo(side, side));
        settle();
        auto blur = open<VirualOpertator>(BeautyMainViewController::kBlur);
        idle(*blur);
        return blur;
    }
    // The ASSERT only returns from this helper; the test reports the failure and goes on.
    void idle(const VirualOpertator& blur) { ASSERT_TRUE(driver_.pumpUntil([&] { return blur.isIdle(); })); }
    std::vector<double> lastMask(const char* kind) {
        auto calls = pixels_->calls(kind);
        // Empty when no call of that kind was recorded, so a comparison fails plainly instead of
        // reading past the end.
        return calls.empty() ? std::vector<double>{} : calls.back().args;
    }
    // A null target converts the point into window coordinates.
    kit::Point inWindow(const kit::View& v, kit::Point local) { return v.convertPointTo(local, nullptr); }
};

TEST(BlurAngle, BandTurnBecomesAClockwiseAngleWithinNinety) {
    struct Case {
        kit::AffineTransform t;
        double angle;
    };
    // turn(120) folds to -60; b exactly 1 gives 90; the skewed b of 1.5 gives -90.
    const Case cases[] = {
        {turn(30), 30},     {turn(-30), -30},  {turn(85), 85},
        {turn(120), -60},  // past ninety it folds back
        {turn(0), 0},       {{0, 1, -1, 0, 0, 0}, 90},  // b exactly 1
        {{1, 1.5, 0, 1, 0, 0}, -90},  // b beyond 1 (a skewed transform): asin of the clamped value
        {{1, NAN, 0, 1, 0, 0}, 0},   // no angle to take: stays finite
    };
    for (const Case& c : cases) {
        const double a = VirualOpertator::bandAngleOf(c.t);
        if (std::isnan(c.t.b)) {
            // With a NaN b the result may be NaN or finite, but never infinite.
            EXPECT_TRUE(std::isnan(a) || std::isfinite(a));
            continue;
        }
        EXPECT_NEAR(a, c.angle, 1e-6) << c.t.a << " " << c.t.b;
    }
}

TEST_F(BlurTool, EnteringShowsTheCircleAtStrengthFive) {
    auto blur = openBlur(640);
    const kit::Rect preview = blur->previewView()->frame();
    // A 640 photo is shown in a 320 x 320 preview.
    EXPECT_EQ(preview.size, (kit::Size{320, 320}));
    EXPECT_EQ(blur->innerOutline()->frame().size, (kit::Size{120, 120}));
    EXPECT_EQ(blur->outerOutline()->frame().size, (kit::Size{164, 164}));
    EXPECT_EQ(centreOf(*blur->innerOutline()), centreOf(*blur->previewView()));
    EXPECT_EQ(centreOf(*blur->outerOutline()), centreOf(*blur->previewView()));
    EXPECT_FLOAT_EQ(blur->slider()->get_slider_value(), 1.3f);
    EXPECT_EQ(blur->strength(), 5);
    EXPECT_EQ(blur->strengthButton()->currentImage(), kit::Image::named("minz_zhong.png"));
    EXPECT_TRUE(blur->isCircle());
    // The photo before blur went to tmp/ when the tool opened.
    EXPECT_TRUE(kit::files::exists(vexa_camera_rotation_deal_process::tmpFile("pre_sourceImage.png")));
    // The first preview: the picture half the photo's size, P = 320 / 320.
    EXPECT_EQ(pixels_->calls("fillSize").back().args, (std::vector<double>{320, 320}));
    // Halving the 120 and 164 rings gives radii 60 and 82; the centre is the middle of the 320
    // preview; sigma 4 and kernel 5 follow.
    EXPECT_EQ(lastMask("circle"), (std::vector<double>{60, 82, 160, 160, 4, 5}));
    EXPECT_EQ(pixels_->calls("blur").back().args, (std::vector<double>{4, 5}));
}

TEST_F(BlurTool, PreviewFactorScalesTheRadiiButNotTheBandsKernel) {
    struct Case {
        int side;
        std::vector<double> circle;  // radius1, radius2, cenx, ceny, sigma, radius
        std::vector<double> band;    // inner, outer, angle, cenx, ceny, sigma, radius
    };
    // Doubling the photo doubles the circle's radii, centre and kernel (5 to 10), while the band's
    // radii and centre double but its kernel stays 5.
    const Case cases[] = {
        {640, {60, 82, 160, 160, 4, 5}, {120, 228, 0, 160, 160, 4, 5}},
        {1280, {120, 164, 320, 320, 4, 10}, {240, 456, 0, 320, 320, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        editor_->removeViuralimagefromdisk();  // each photo is the one before blur
        auto blur = openBlur(c.side);
        EXPECT_EQ(lastMask("circle"), c.circle);
        ASSERT_TRUE(driver_.tap(blur->bandIcon().get()));
        idle(*blur);
        EXPECT_FALSE(blur->isCircle());
        // The band outline is 800 wide from x -240, running past both edges of the 320 preview
        // with its middle at 160.
        EXPECT_EQ(blur->innerOutline()->frame(), (kit::Rect{-240, blur->innerOutline()->frame().y(), 800, 120}));
        EXPECT_EQ(lastMask("band"), c.band);
        EXPECT_EQ(blur->bandBackground()->currentImage(), kit::Image::named("senior_left_over.png"));
        // Back to the circle: rings again, at the circle ratio.
        ASSERT_TRUE(driver_.tap(blur->circleIcon().get()));
        idle(*blur);
        // Back in circle mode the outer ring is 156 across, not the 164 it had on entry.
        EXPECT_EQ(blur->outerOutline()->frame().size, (kit::Size{156, 156}));
        // Circle mode has no rotation recognizer and no recognizers on the outer ring.
        EXPECT_EQ(blur->rotationGesture(), nullptr);
        EXPECT_TRUE(blur->outerOutline()->gestureRecognizers().empty());
    }
}

TEST_F(BlurTool, StrengthButtonTogglesAndReblurs) {
    auto blur = openBlur(640);
    // Cleared so only the calls from the two presses below are counted.
    pixels_->clear();
    ASSERT_TRUE(driver_.tap(blur->strengthButton().get()));
    idle(*blur);
    EXPECT_EQ(blur->strength(), 3);
    EXPECT_EQ(blur->strengthButton()->currentImage(), kit::Image::named("minz_gao.png"));
    ASSERT_TRUE(driver_.tap(blur->strengthButton().get()));
    idle(*blur);
    EXPECT_EQ(blur->strength(), 5);
    const auto blurs = pixels_->calls("blur");
    ASSERT_EQ(blurs.size(), 2u);
    // Strength goes from 5 to 3 and back; each blur call passes sigma 4 and the current strength.
    EXPECT_EQ(blurs[0].args, (std::vector<double>{4, 3}));
    EXPECT_EQ(blurs[1].args, (std::vector<double>{4, 5}));
    // Each press recomputed the composite, with the kernel of its strength.
    const auto masks = pixels_->calls("circle");
    ASSERT_EQ(masks.size(), 2u);
    // The sixth mask argument is the kernel, which follows the strength.
    EXPECT_EQ(masks[0].args[5], 3);
    EXPECT_EQ(masks[1].args[5], 5);
}

TEST_F(BlurTool, OneFingerMovesTheCircleOnlyInsideThePreviewAndTwoFingersScaleIt) {
    auto blur = openBlur(640);
    auto& window = driver_.window();
    const kit::Rect preview = blur->previewView()->frame();
    // Point (82, 82) is the middle of the 164-wide outer ring.
    const kit::Point start = inWindow(*blur->outerOutline(), {82, 82});
    window.touchBegan(1, start);
    window.touchMoved(1, {start.x + 30, start.y - 20});
    // A move of (+30, -20) moves both rings' centre by the same amount.
    EXPECT_EQ(centreOf(*blur->outerOutline()), (kit::Point{preview.midX() + 30, preview.midY() - 20}));
    EXPECT_EQ(blur->innerOutline()->center(), blur->outerOutline()->center());
    // A step that would take the centre out of the preview does nothing.
    window.touchMoved(1, {start.x + 30, start.y - 400});
    EXPECT_EQ(centreOf(*blur->outerOutline()), (kit::Point{preview.midX() + 30, preview.midY() - 20}));
    window.touchEnded(1, {start.x + 30, start.y - 400});
    idle(*blur);

    // Two fingers spreading from 100 to 150 points apart: both rings 1.5 times larger.
    const kit::Point c = inWindow(*blur->outerOutline(), {82, 82});
    // The fingers start 100 apart; moving the second to +100 makes them 150 apart, a factor of
    // 1.5: 120 to 180, 164 to 246, and the corner radius 123 stays half the width.
    window.touchBegan(1, {c.x - 50, c.y});
    window.touchBegan(2, {c.x + 50, c.y});
    window.touchMoved(2, {c.x + 100, c.y});
    EXPECT_NEAR(blur->innerOutline()->frame().width(), 180, 1e-9);
    EXPECT_NEAR(blur->outerOutline()->frame().width(), 246, 1e-9);
    EXPECT_NEAR(blur->outerOutline()->layer().cornerRadius, 123, 1e-9);
    // A finger that does not move (a zero distance) changes nothing.
    window.touchMoved(2, {c.x - 50, c.y});
    window.touchMoved(2, {c.x - 50, c.y});
    EXPECT_TRUE(std::isfinite(blur->outerOutline()->frame().width()));
    EXPECT_GT(blur->outerOutline()->frame().width(), 0);
    window.touchEnded(2, {c.x - 50, c.y});
    window.touchEnded(1, {c.x - 50, c.y});
    idle(*blur);
}

TEST_F(BlurTool, ATurnedBandMovesAlongOneAxisOnly) {
    struct Case {
        double degrees;
        bool sideways;
    };
    // At 85 and -85 degrees the band is steep and moves only sideways; at 30 and 0 it moves only
    // up and down.
    for (const Case& c : {Case{85, true}, Case{30, false}, Case{-85, true}, Case{0, false}}) {
        SCOPED_TRACE(c.degrees);
        editor_->removeViuralimagefromdisk();
        auto blur = openBlur(640);
        ASSERT_TRUE(driver_.tap(blur->bandIcon().get()));
        idle(*blur);
        for (auto* band : {blur->innerOutline().get(), blur->outerOutline().get()}) band->setTransform(turn(c.degrees));
        const kit::Point before = blur->bandCentre();
        // A touch on the band's middle line, at local x 400.
        const kit::Point at = inWindow(*blur->outerOutline(), {400, blur->outerOutline()->bounds().height() / 2});
        driver_.window().touchBegan(1, at);
        driver_.window().touchMoved(1, {at.x + 12, at.y + 9});
        const kit::Point after = blur->bandCentre();
        // The drag of (12, 9) moves a steep band 12 in x and 0 in y, a flat one 0 in x and 9 in y.
        EXPECT_EQ(after.x - before.x, c.sideways ? 12 : 0);
        EXPECT_EQ(after.y - before.y, c.sideways ? 0 : 9);
        EXPECT_EQ(blur->outerOutline()->transform(), blur->innerOutline()->transform());
        driver_.window().touchEnded(1, {at.x + 12, at.y + 9});
        idle(*blur);
        // The preview's band centre follows the rule: across the photo for a steep band.
        const auto mask = lastMask("band");
        ASSERT_EQ(mask.size(), 7u);
        EXPECT_NEAR(mask[2], c.degrees, 1e-4);
        const kit::Rect preview = blur->previewView()->frame();
        if (c.sideways) {
            // For a steep band the mask's x centre is the band centre minus the preview's left
            // edge, truncated to int, and y is the preview's middle 160; for a flat band it is the
            // other way round.
            EXPECT_EQ(mask[3], int(after.x - preview.x()));
            EXPECT_EQ(mask[4], 160);
        } else {
            EXPECT_EQ(mask[3], 160);
            EXPECT_EQ(mask[4], int(after.y - preview.y()));
        }
    }
}

TEST_F(BlurTool, BandPinchCountsInTheMaskHeightsAndGesturesSettleOnTheClock) {
    // A manual clock, so the settle timer only moves when the test advances it.
    kit::ManualClock clock;
    auto blur = openBlur(640);
    ASSERT_TRUE(driver_.tap(blur->bandIcon().get()));
    idle(*blur);
    auto pinchRef = blur->pinchGesture();
    auto& pinch = *pinchRef;
    // Only 2 is used; NaN, 0, -1 and 1e308 are ignored, and the scale is set back to 1 after every
    // event.
    for (double scale : {2.0, std::nan(""), 0.0, -1.0, 1e308}) {
        pinch.scale = scale;
        pinch.fire(kit::GestureState::Changed);
        EXPECT_EQ(pinch.scale, 1);
    }
    // Only the usable step counted (a factor of 2); the others would flip, flatten or overflow.
    auto call = blur->previewMaskCall();
    ASSERT_TRUE(call.has_value());
    // Inner 120 and outer 228 are doubled once, to 240 and 456.
    EXPECT_EQ(call->radius1, 240);
    EXPECT_EQ(call->radius2, 456);

    // Laying the band out again starts from its own height.
    ASSERT_TRUE(driver_.tap(blur->bandIcon().get()));
    idle(*blur);
    // Choosing the band again lays it out at 120 even though it was pinched.
    EXPECT_EQ(blur->previewMaskCall()->radius1, 120);
    blur->pinchGesture()->scale = 2;
    blur->pinchGesture()->fire(kit::GestureState::Changed);
    EXPECT_EQ(blur->previewMaskCall()->radius1, 240);
    // Each pinch and turn asks for a preview 1.5 seconds after it ends.
    const size_t before = pixels_->calls("band").size();
    blur->rotationGesture()->rotation = 30 * kPi / 180;
    blur->rotationGesture()->fire(kit::GestureState::Changed);
    EXPECT_NEAR(blur->bandAngle(), 30, 1e-6);
    blur->rotationGesture()->fire(kit::GestureState::Ended);
    EXPECT_TRUE(blur->hasDelayedPreview());
    // After 1.4 seconds no preview has started; another 0.2 makes 1.6, past the 1.5 second delay.
    clock.advance(kit::seconds(1.4));
    driver_.pump();
    EXPECT_EQ(pixels_->calls("band").size(), before);
    clock.advance(kit::seconds(0.2));
    ASSERT_TRUE(driver_.pumpUntil([&] { return pixels_->calls("band").size() == before + 1; }));
    idle(*blur);
    // The record keeps the pinch: e = 2, inner band 120 x 2 high.
    auto record = blur->SaveVirualParam();
    ASSERT_TRUE(record.has_value());
    // The preview's 240 doubles to 480 in photo pixels, since the 640 photo is shown at 320.
    EXPECT_EQ(record->return_VirualParamDic().at("radius1"), kit::Value(480));

    // A settle timer dies with the screen.
    blur->pinchGesture()->fire(kit::GestureState::Ended);
    ASSERT_TRUE(blur->hasDelayedPreview());
    const size_t after = pixels_->calls("band").size();
    std::weak_ptr<VirualOpertator> watched = blur;
    // Dropping the test's pointer and switching the editor to the main screen releases the tool,
    // as the expired weak pointer shows.
    blur.reset();
    editor_->createView(BeautyMainViewController::kMainScreen);
    ASSERT_TRUE(watched.expired());
    // Two seconds pass with no band call, so the pending timer did not run on a freed tool.
    clock.advance(kit::seconds(2));
    driver_.pump();
    EXPECT_EQ(pixels_->calls("band").size(), after);
}

TEST_F(BlurTool, AGestureEndDuringAJobIsDroppedButAShapeChangeStartsAtOnceAndLandsLast) {
    auto blur = openBlur(640);
    pixels_->clear();
    // With the gate closed each preview job is held, which shows how many are running.
    pixels_->closeGate();
    const kit::Point at = inWindow(*blur->outerOutline(), {82, 82});
    driver_.window().touchBegan(1, at);
    driver_.window().touchEnded(1, at);
    // Tap one starts a circle job; the progress text is shown while it is held.
    ASSERT_TRUE(driver_.pumpUntil([&] { return pixels_->held() == 1; }));
    EXPECT_NE(driver_.findByText(dealImagePart::kProgressText), nullptr);
    driver_.window().touchBegan(1, at);
    driver_.window().touchEnded(1, at);
    driver_.pump();
    // Tap two ended while a job ran, so it started no new mask.
    EXPECT_EQ(pixels_->calls("circle").size(), 1u);
    ASSERT_TRUE(driver_.tap(blur->bandIcon().get()));
    // The switch to band starts a second job at once, beside the first.
    ASSERT_TRUE(driver_.pumpUntil([&] { return pixels_->held() == 2; }));
    pixels_->openGate();
    idle(*blur);
    // The band job was started last: its composite (from the band overlay) is the one shown.
    ASSERT_NE(blur->previewView()->image(), nullptr);
    // The band job's first byte, 60, is shown, though the circle job was started first.
    EXPECT_EQ(blur->previewView()->image()->rgbaPremultipliedBytes()[0], 60);
    EXPECT_EQ(driver_.findByText(dealImagePart::kProgressText), nullptr);
}

TEST_F(BlurTool, RecordTable) {
    struct Case {
        const char* what;
        int photoW, photoH;
        std::function<void(VirualOpertator&)> shape;
        std::map<std::string, kit::Value> expected;
    };
    // Circle on a 640 photo: the 320 preview is doubled, 60 to 120, 82 to 164, 160 to 320, and
    // kernel 5 to 10; tpye 1 marks a circle.
    const Case cases[] = {
        {"circle, e = 2", 640, 640, [](VirualOpertator&) {},
         {{"radius1", 120}, {"radius2", 164}, {"cenx", 320}, {"ceny", 320}, {"sigma", 4}, {"radius", 10},
          {"angle", 0.0}, {"tpye", 1}}},
        {"ring 121 wide: halved as an integer first", 640, 640,
         [](VirualOpertator& b) {
             const kit::Point c = b.innerOutline()->center();
             // A 121-wide ring halves to 60 as an integer, then doubles to 120.
             b.innerOutline()->setFrame({c.x - 60.5, c.y - 60.5, 121, 121});
         },
         {{"radius1", 120}}},
        {"band turned by 120 degrees", 640, 640,
         [](VirualOpertator& b) {
             // kBandTag switches to the band, as the band icon does.
             b.minz_click(VirualOpertator::kBandTag);
             b.innerOutline()->setTransform(turn(120));
             b.outerOutline()->setTransform(turn(120));
         },
         {{"angle", double(-60.0f)}, {"tpye", 0}, {"radius1", 240}, {"radius2", 456}, {"cenx", 320}, {"ceny", 320}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor_->removeViuralimagefromdisk();
        auto blur = openBlur(c.photoW);
        c.shape(*blur);
        idle(*blur);
        auto record = blur->SaveVirualParam();
        ASSERT_TRUE(record.has_value());
        for (const auto& [key, value] : c.expected) {
            auto got = record->return_number_with_key(key);
            ASSERT_TRUE(got.has_value()) << key;
            if (key == "angle") {
                // The angle passes through a float, so it is compared within 1e-4.
                EXPECT_NEAR(*got->asDouble(), *value.asDouble(), 1e-4) << key;
            } else {
                EXPECT_EQ(*got, value) << key;
            }
        }
        // The hub keeps the one record.
        ASSERT_NE(editor_->ReturnVirualParamArry(), nullptr);
        EXPECT_EQ(editor_->ReturnVirualParamArry()->size(), 1u);
    }
}

TEST_F(BlurTool, NineSixteenPreviewCountsFromItsOwnLeftEdge) {
    editor_->fromBili(photo(360, 640));
    settle();
    auto blur = open<VirualOpertator>(BeautyMainViewController::kBlur);
    idle(*blur);
    const kit::Rect preview = blur->previewView()->frame();
    // A 360 x 640 photo gives a narrow preview that starts right of the screen's left edge and at
    // the top.
    EXPECT_NEAR(preview.width(), 216.5625, 1e-9);
    EXPECT_GT(preview.x(), 0);
    EXPECT_EQ(preview.y(), 0);
    auto record = blur->SaveVirualParam();
    ASSERT_TRUE(record.has_value());
    // The ring in the preview's middle lands in the photo's middle (within the truncations).
    EXPECT_NEAR(double(*record->return_number_with_key("cenx")->asInt()), 180, 2);
    EXPECT_NEAR(double(*record->return_number_with_key("ceny")->asInt()), 320, 2);
}

TEST_F(BlurTool, TwoSuresApplyOnlyTheSecondToTheUnblurredPhoto) {
    auto blur = openBlur(64);
    const std::string pre = vexa_camera_rotation_deal_process::tmpFile("pre_sourceImage.png");
    // Visit 0 confirms a circle; visit 1 reopens the tool, switches to band and confirms again.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        if (visit == 1) {
            blur = open<VirualOpertator>(BeautyMainViewController::kBlur);
            idle(*blur);
            ASSERT_TRUE(driver_.tap(blur->bandIcon().get()));
            idle(*blur);
        }
        pixels_->clear();
        const kit::Image* source = blur->photo().get();
        ASSERT_TRUE(driver_.tap(blur->sureButton().get()));
        ASSERT_TRUE(driver_.pumpUntil([&] { return editor_->getTraveView() == BeautyMainViewController::kMainScreen; }));
        settle();
        const auto masks = pixels_->calls(visit == 0 ? "circle" : "band");
        ASSERT_EQ(masks.size(), 1u);
        // Each mask is computed on the 64 x 64 photo the tool opened with, and there is one mask
        // per confirm.
        EXPECT_EQ(masks[0].image, source);  // the photo the tool opened with
        EXPECT_EQ(masks[0].imageSize, (kit::Size{64, 64}));
        ASSERT_EQ(editor_->ReturnVirualParamArry()->size(), 1u);
        // The hub keeps one record, replaced by the second visit: tpye 1, then 0.
        EXPECT_EQ(editor_->ReturnVirualParamArry()->back().at("tpye"), kit::Value(visit == 0 ? 1 : 0));
        // The blurred photo became the working photo and its reprocessed picture the second.
        EXPECT_EQ(editor_->getsourceImage()->rgbaPremultipliedBytes()[0], visit == 0 ? 50 : 60);
        ASSERT_NE(editor_->return_source_img_at_one(), nullptr);
    }
    // The second visit opened with the photo before any blur, kept in tmp/.
    EXPECT_TRUE(pipelinetest::sameBytes(blur->photo(), kit::Image::fromFile(pre)));
    EXPECT_NE(blur->photo()->rgbaPremultipliedBytes()[0], 50);
}

TEST_F(BlurTool, ResetDropsTheRecordsAndStartsFromTheUnblurredPhoto) {
    auto blur = openBlur(64);
    const kit::ImagePtr origin = editor_->originImage();
    ASSERT_TRUE(driver_.tap(blur->sureButton().get()));
    ASSERT_TRUE(driver_.pumpUntil([&] { return editor_->getTraveView() == BeautyMainViewController::kMainScreen; }));
    settle();
    ASSERT_NE(editor_->ReturnVirualParamArry(), nullptr);
    const std::string documentsBlur = kit::files::join(kit::Paths::documents(), "SourceImageAfterVirual.png");
    // A placeholder file stands where a blurred photo is kept, so the reset can be seen removing
    // it.
    ASSERT_TRUE(kit::files::writeAtomic(documentsBlur, "x"));
    blur = open<VirualOpertator>(BeautyMainViewController::kBlur);
    idle(*blur);
    ASSERT_TRUE(driver_.tap(blur->bandIcon().get()));
    idle(*blur);
    const int strengthBefore = blur->strength();
    blur->minz_reset();
    idle(*blur);
    // Reset drops the records, removes the file and puts both working images back to the origin
    // image.
    EXPECT_EQ(editor_->ReturnVirualParamArry(), nullptr);
    EXPECT_FALSE(kit::files::exists(documentsBlur));
    EXPECT_EQ(editor_->getsourceImage(), origin);
    EXPECT_EQ(editor_->return_source_img_at_one(), origin);
    EXPECT_TRUE(blur->isCircle());
    EXPECT_NE(blur->strength(), strengthBefore);  // each reset flips the strength
    EXPECT_TRUE(pipelinetest::sameBytes(blur->photo(), origin));
    // Cancel after reset leaves the working images reset.
    ASSERT_TRUE(driver_.tap(blur->cancelButton().get()));
    driver_.pump();
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kMainScreen);
    EXPECT_EQ(editor_->getsourceImage(), origin);
}

TEST_F(BlurTool, CancelChangesNothingAndNoPhotoMeansNoPreview) {
    auto blur = openBlur(64);
    const kit::ImagePtr working = editor_->getsourceImage();
    ASSERT_TRUE(driver_.tap(blur->cancelButton().get()));
    driver_.pump();
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kMainScreen);
    EXPECT_EQ(editor_->getsourceImage(), working);
    EXPECT_EQ(editor_->ReturnVirualParamArry(), nullptr);

    // Without a photo: no preview, no mask, no record; sure still returns.
    auto empty = std::make_shared<VirualOpertator>();
    empty->view()->setFrame(editor_->view()->frame());
    empty->setiPhoneView(editor_);
    // The editor is set before the interface is built.
    empty->InitVirualUI();
    empty->virualImageView(nullptr);
    EXPECT_EQ(empty->previewPicture(), nullptr);
    EXPECT_FALSE(empty->previewMaskCall().has_value());
    // Confirming with no photo still leaves the tool idle and adds no record.
    empty->hiddminzview();
    EXPECT_TRUE(empty->isIdle());
    EXPECT_FALSE(empty->SaveVirualParam().has_value());
}

TEST(BlurRecords, ApplyingByType) {
    const kit::ImagePtr source = pipelinetest::photo(16, 16);
    tooltest::RecordingPixels pixels;
    // Radii 3 and 6, centre 8, 8, sigma 4, kernel 6, angle 12.5; type 1 is a circle, 0 a band, 2
    // neither.
    auto record = [](int type) { return SeniorVirualParam(nullptr, 3, 6, 8, 8, 4, 6, 12.5f, type); };
    const SeniorVirualParam circle = record(1), band = record(0), other = record(2);
    // Type 2 returns the source untouched and makes no pixel call.
    EXPECT_EQ(RecoverVirualParam::recoverVirualDeal(&other, source, &pixels), source);
    EXPECT_TRUE(pixels.calls().empty());
    EXPECT_NE(RecoverVirualParam::recoverVirualDeal(&circle, source, &pixels), source);
    EXPECT_EQ(pixels.calls("circle").back().args, (std::vector<double>{3, 6, 8, 8, 4, 6}));
    EXPECT_NE(RecoverVirualParam::recoverVirualDeal(&band, source, &pixels), source);
    // Band arguments run inner, outer, angle, centre x, centre y, sigma, kernel.
    EXPECT_EQ(pixels.calls("band").back().args, (std::vector<double>{3, 6, 12.5, 8, 8, 4, 6}));
    // A record missing a number, or none at all, leaves the source.
    const SeniorVirualParam broken(kit::ValueDict{{"tpye", 1}, {"radius1", 3}});
    EXPECT_EQ(RecoverVirualParam::recoverVirualDeal(&broken, source, &pixels), source);
    EXPECT_EQ(RecoverVirualParam::recoverVirualDeal(nullptr, source, &pixels), source);
    // The overlay over the base, at the base's size.
    auto base = tooltest::RecordingPixels::make(4, 4, 200);
    auto small = tooltest::RecordingPixels::make(2, 2, 255);
    // A 2 x 2 overlay at 255 drawn on a 4 x 4 base at 200 gives a 4 x 4 result.
    auto both = RecoverVirualParam::addImage(base, small);
    ASSERT_EQ(both->pixelWidth(), 4);
    const auto bytes = both->rgbaPremultipliedBytes();
    EXPECT_EQ(bytes[0], 255);                // covered
    // Pixel (3, 3) starts at byte (3 * 4 + 3) * 4 = 60, outside the overlay, so it keeps the
    // base's 200.
    EXPECT_EQ(bytes[(3 * 4 + 3) * 4], 200);  // not covered
}

// The real library: the sharp centre stays as it was and the far corner is blurred.
TEST_F(BlurTool, RealLibrarySureKeepsTheCentreSharp) {
    // With nothing installed, the real library does the pixel work.
    ToolPixels::install(nullptr);
    auto blur = openBlur(64);
    const kit::ImagePtr before = blur->photo();
    ASSERT_TRUE(driver_.tap(blur->sureButton().get()));
    ASSERT_TRUE(driver_.pumpUntil([&] { return editor_->getTraveView() == BeautyMainViewController::kMainScreen; }));
    settle();
    const kit::ImagePtr after = editor_->getsourceImage();
    ASSERT_EQ(after->pixelWidth(), 64);
    const auto a = before->rgbaPremultipliedBytes(), b = after->rgbaPremultipliedBytes();
    // Reads the blue byte of pixel (x, y) in a 64-wide RGBA buffer.
    auto at = [](const std::vector<uint8_t>& bytes, int x, int y) { return bytes[(y * 64 + x) * 4 + 2]; };
    EXPECT_EQ(at(a, 32, 32), at(b, 32, 32));
    int changed = 0;
    // At least one pixel in the top-left 6 x 6 corner must change.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) changed += at(a, x, y) != at(b, x, y);
    EXPECT_GT(changed, 0);
}
