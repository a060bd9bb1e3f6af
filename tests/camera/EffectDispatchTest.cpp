// The key table, the opacity mix, the lomo draw and the animated overlay of the dispatch.
#include <functional>
#include <set>

#include "VexaImage/face/ImageBorder.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Bundle.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/View.h"
#include "tests/camera/PipelineFixtures.h"

using namespace pipelinetest;

namespace {

// Checks that the effect dispatch, given a key, runs the library call written beside it in a table
// and returns a result byte for byte equal to that call, with and without the opacity argument.
// The opacity mix is compared with a view snapshot of the same two layers, the lomo draws are
// scripted through an injected random source, and the animated overlay is followed call by call
// against materials the test puts in place, reading the frame counter after each call. kNone fills
// every slot that should take no part.
const std::string kNone = dealImagePart::kNoEffect;

kit::ImagePtr bundlePicture(const char* name) {
    // Returns null when the bundle has no resource of that name. A row then passes null to its
    // call and gets whatever the library returns for it.
    auto path = kit::Bundle::main().pathForResource(name, "");
    return path ? kit::Image::fromFile(*path) : nullptr;
}

using Call = std::function<kit::ImagePtr(const kit::ImagePtr&)>;

// key is exactly the string given to the dispatch. call computes the result the dispatch is
// expected to give.
struct Row {
    const char* key;
    Call call;
};

// The size passed by the rows whose calls take one.
const kit::Size k640{640, 640};

// Each row's library call with the row's arguments, written out directly.
std::vector<Row> sharedRows() {
    // Rows capture this so each call loads its masks by name when it runs.
    auto b = bundlePicture;
    return {
        {"beauty_LomoFi.jpg", [](auto& p) { return ImageFilter::LomoFi(p, k640); }},
        {"beauty_f1997.jpg", [](auto& p) { return ImageFilter::f1977(p, k640); }},
        {"beauty_Studio.jpg", [](auto& p) { return ImageFilter::studio(p, k640); }},
        {"beauty_xProII.jpg", [](auto& p) { return ImageFilter::xProIIFilter(p, k640); }},
        {"beauty_Color_CerbbeanNoon.jpg", [](auto& p) { return ImageFilter::cerbbeanNoon(p, k640); }},
        {"beauty_Polariod_lightGreen.jpg", [](auto& p) { return ImageFilter::polaroid_g(p, k640); }},
        {"beauty_Polariod_lightYellow.jpg", [](auto& p) { return ImageFilter::polaroid_y(p, k640); }},
        {"beauty_serious_red.jpg", [b](auto& p) { return ImageFilter::colorFeverRed(p, b("fire.png")); }},
        {"beauty_serious_yellow.jpg", [b](auto& p) { return ImageFilter::colorFeverYellow(p, b("fire.png")); }},
        {"beauty_sketch.jpg", [](auto& p) { return ImageFilter::sketch(p, k640); }},
        {"beauty_turnAround.jpg", [b](auto& p) { return ImageFilter::colorFeverRed3(p, b("fire2.png")); }},
        {"beauty_oldAndWhite.jpg", [b](auto& p) { return ImageFilter::colorFeverGray(p, b("fire.png")); }},
        {"beauty_overFlowLight.jpg", [b](auto& p) { return ImageFilter::colorFeverRed2(p, b("fire3.png")); }},
        {"beauty_oldTimer.jpg", [b](auto& p) { return ImageFilter::colorFeverGreen(p, b("fire.png")); }},
        {"beauty_greenIntoImage.jpg", [b](auto& p) { return ImageFilter::colorFeverGreen2(p, b("fire4.png")); }},
        {"beauty_sun.jpg", [](auto& p) { return ImageFilter::addSunset(p); }},
        {"beauty_viderOver.jpg", [b](auto& p) { return ImageFilter::colorFeverYellow2(p, b("fire.png")); }},
        {"kandrel_sp_effect_holiday.jpg", [](auto& p) { return ImageFilter::toaster(p); }},
        {"kandrel_sp_effect_whitening.jpg", [](auto& p) { return ImageFilter::moreBeauteDefault(p); }},
        // 48 x 36: the rectangle is the photo, the centre (24, 18), the length 48 / 3.
        {"gif_beauty_chuanyue.jpg", [](auto& p) { return ImageFilter::zoomMotionBlur(p, 0, 0, 48, 36, 24, 18, 16, 1, 0); }},
        {"beauty_HDRBreak.jpg", [](auto& p) { return ImageFilter::HDRDarkenBlue(p); }},
        {"beauty_HDRRed.jpg", [](auto& p) { return ImageFilter::HDRRed(p); }},
        {"beauty_foodColor.jpg", [](auto& p) { return ImageFilter::foodColor(p); }},
        {"beauty_magicPurple.jpg", [](auto& p) { return ImageFilter::magickPurple(p); }},
        {"beauty_HDRSerious.jpg", [](auto& p) { return ImageFilter::HDR(p); }},
        {"beauty_redsunmask.jpg",
         [b](auto& p) { return ImageFilter::redsun(p, b("redsun_screen.jpg"), b("redsun_overly.jpg")); }},
        {"beauty_grandbleu.jpg",
         [b](auto& p) { return ImageFilter::grandBleu(p, b("grandbleu_tb.jpg"), b("grandbleu_m.jpg")); }},
        {"beauty_scratches.jpg", [](auto& p) { return ImageFilter::scratches(p); }},
        {"beauty_brannan.jpg", [](auto& p) { return ImageFilter::Brannan(p); }},
        {"beauty_HDR.jpg", [](auto& p) { return ImageFilter::portraitHDR(p); }},
        {"beauty_foodColor2.jpg",
         [](auto& p) { return ImageUtil::changeBrightnessContrastSaturation2(p, 18, 12, 8.653846f, 46); }},
        {"beauty_nash.jpg", [](auto& p) { return ImageFilter::nash(p); }},
        {"beauty_vale.jpg", [](auto& p) { return ImageFilter::vale(p); }},
        {"beauty_walden.jpg", [](auto& p) { return ImageFilter::walden(p); }},
        {"beauty_amaro.jpg", [](auto& p) { return ImageFilter::amaro(p); }},
        {"beauty_purewhite.jpg", [b](auto& p) { return ImageFilter::pureWhite(p, b("pure_white.jpg")); }},
        {"beauty_simpleelegant.jpg",
         [b](auto& p) { return ImageFilter::simpleElegant(p, b("simple_elegant1.jpg"), b("simple_elegant2.jpg")); }},
        {"beauty_trudirect.jpg",
         [b](auto& p) { return ImageFilter::trudirect(p, b("tru_mask1.jpg"), b("tru_mask2.jpg")); }},
        {"beauty_darkgreen.jpg", [b](auto& p) { return ImageFilter::darkGreen(p, b("darkg_mask.jpg")); }},
        {"beauty_brightGreen.jpg", [](auto& p) { return ImageFilter::brightGreen(p); }},
        {"beauty_lightengreen2.jpg", [](auto& p) { return ImageFilter::lightengreen2(p); }},
        {"beauty_wbFilm.jpg", [](auto& p) { return ImageFilter::wbFilm(p); }},
        {"beauty_lightengreen.jpg", [](auto& p) { return ImageFilter::lightengreen(p); }},
        {"beauty_gradientBlue.jpg", [](auto& p) { return ImageFilter::gradientBlue(p); }},
        {"beauty_pro.jpg", [b](auto& p) { return ImageFilter::pro(p, b("pro_mask.png")); }},
        {"beauty_simpleElegant3.jpg", [](auto& p) { return ImageFilter::simpleElegant3(p); }},
        {"beauty_lomo2.jpg", [b](auto& p) { return ImageFilter::lomo2(p, b("lomo_mask.png")); }},
        {"beauty_pinkWorld.jpg",
         [b](auto& p) { return ImageFilter::pinkWorld(p, b("pink_mask1.jpg"), b("pink_mask2.jpg")); }},
        {"beauty_split.jpg",
         [b](auto& p) { return ImageFilter::split(p, b("split_mask1.jpg"), b("split_mask2.jpg")); }},
        {"beauty_country.jpg", [](auto& p) { return ImageFilter::country(p); }},
    };
}

// Keys the dispatch handles only in its form with opacity. In the form without it, the test
// expects the photo pointer back.
std::vector<Row> opacityOnlyRows() {
    return {
        {"beauty_smart.jpg",
         [](auto& p) { return ImageUtil::changeBrightnessContrastSaturation2(p, 18, 12, 8.0f, 46); }},
        {"beauty_huali.jpg",
         [](auto& p) {
             return ImageFilter::pro(ImageFilter::vivo(p, bundlePicture("vivo_mask.jpg")), bundlePicture("pro_mask.png"));
         }},
    };
}

// The Part's canvas for the mix, rendered by the view renderer.
kit::ImagePtr canvasSnapshot(const kit::ImagePtr& des, const kit::ImagePtr& src, float alpha) {
    // The reference for the mix. src sits below and des above at the given alpha, both stretched
    // to src's size, and the snapshot at scale 1.0 keeps one pixel per point.
    const kit::Size s = src->size();
    auto canvas = std::make_shared<kit::View>(kit::Rect(0, 0, s.width, s.height));
    auto below = std::make_shared<kit::ImageView>(kit::Rect(0, 0, s.width, s.height));
    below->setImage(src);
    auto above = std::make_shared<kit::ImageView>(kit::Rect(0, 0, s.width, s.height));
    above->setImage(des);
    above->setAlpha(alpha);
    canvas->addSubview(below);
    canvas->addSubview(above);
    return kit::snapshot(canvas.get(), 1.0);
}

}  // namespace

class EffectDispatch : public PipelineTest {};

TEST_F(EffectDispatch, EveryRowCallsItsLookWithTheRowsArguments) {
    const kit::ImagePtr p = photo(48, 36);
    for (const Row& row : sharedRows()) {
        SCOPED_TRACE(row.key);
        // The expected result comes from the row's own call on the same photo, so the dispatch
        // must reproduce exactly those bytes.
        const kit::ImagePtr expected = row.call(p);
        ASSERT_TRUE(expected);
        // If a look left the photo as it was, applying it and skipping it could not be told apart.
        ASSERT_FALSE(sameBytes(expected, p)) << "the look should change the photo";
        EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, row.key, kNone), expected));
        // At full opacity the mix hands back the look.
        EXPECT_EQ(maxDifference(dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, row.key, kNone, 1.0f),
                                expected),
                  0);
    }
    for (const Row& row : opacityOnlyRows()) {
        SCOPED_TRACE(row.key);
        const kit::ImagePtr expected = row.call(p);
        ASSERT_TRUE(expected);
        // These rows must match byte for byte at opacity 1.0, the only form that knows them.
        EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, row.key, kNone, 1.0f),
                              expected));
        // The form without opacity has no such row: the photo itself.
        EXPECT_EQ(dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, row.key, kNone), p);
    }
}

TEST_F(EffectDispatch, KeysOutsideTheTableTakeNoOperation) {
    const kit::ImagePtr p = photo(8, 6);
    // Exact spelling, case and extension; "none" in both slots is the photo itself.
    EXPECT_EQ(dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, kNone, kNone, 0.5f), p);
    // Wrong case, another extension, a path prefix and the empty string all fail to match. The
    // form without opacity returns the same pointer, and the form with opacity returns the same
    // bytes.
    for (const char* key : {"beauty_lomofi.jpg", "beauty_LomoFi.png", "../beauty_LomoFi.jpg", ""}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, key, kNone), p);
        EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, key, kNone, 0.5f), p));
    }
    // The special argument is never consulted.
    EXPECT_EQ(dealImagePart::afterDealImageWithSpecialColorFrame(p, "kandrel_sp_effect_holiday.jpg", kNone, kNone), p);
    // A null photo gives a null result in both forms.
    EXPECT_FALSE(dealImagePart::afterDealImageWithSpecialColorFrame(nullptr, kNone, "beauty_HDR.jpg", kNone, 1.0f));
    EXPECT_FALSE(dealImagePart::afterDealImageWithSpecialColorFrame(nullptr, kNone, "beauty_HDR.jpg", kNone));
    EXPECT_DOUBLE_EQ(dealImagePart::return_color_toumin("beauty_xProII.jpg"), 1.0);
}

TEST_F(EffectDispatch, MixDrawsTheCanvasBytes) {
    const kit::ImagePtr src = photo(9, 7);
    const kit::ImagePtr des = ImageFilter::HDRRed(src);
    const kit::ImagePtr small = photo(3, 2);  // stretched to src's size
    // Of src's size but partly see-through: even at full opacity src shows through it.
    const kit::ImagePtr veiled =
        picturetest::painted(9, 7, [](int x, int y) { return Rgba{200, 30, 90, x == 4 && y == 3 ? 255 : 100}; });
    for (float alpha : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(alpha);
        for (const kit::ImagePtr& over : {des, small, veiled}) {
            // Alpha is passed by pointer, and a null pointer gives a null result.
            const kit::ImagePtr mixed = dealImagePart::get_image_by_alpha(&alpha, over, src);
            ASSERT_TRUE(mixed);
            EXPECT_EQ(mixed->pixelWidth(), 9);
            EXPECT_EQ(mixed->pixelHeight(), 7);
            // The over image may be the same size as src, stretched from 3 x 2, or part
            // transparent; in every case the result is 9 x 7 and within 1 of the canvas snapshot
            // in each channel.
            EXPECT_LE(maxDifference(mixed, canvasSnapshot(over, src, alpha)), 1);
        }
    }
    float none = 0.0f, full = 1.0f, half = 0.5f;
    EXPECT_TRUE(sameBytes(dealImagePart::get_image_by_alpha(&none, des, src), src));
    EXPECT_TRUE(sameBytes(dealImagePart::get_image_by_alpha(&full, des, src), des));
    const auto mid = dealImagePart::get_image_by_alpha(&half, des, src);
    // At alpha 0.5 each colour channel at columns 0, 4 and 8 of row 3 is within 1 of the average
    // of src and des. c runs over the three colour channels only.
    for (int x : {0, 4, 8}) {
        const Rgba a = picturetest::at(src, x, 3), b = picturetest::at(des, x, 3), m = picturetest::at(mid, x, 3);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[c], (a[c] + b[c]) / 2.0, 1.0);
    }
    EXPECT_FALSE(dealImagePart::get_image_by_alpha(nullptr, des, src));
    EXPECT_FALSE(dealImagePart::get_image_by_alpha(&half, nullptr, src));
    // Opacity 0 through the dispatch: the photo (unframed here).
    EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithSpecialColorFrame(src, kNone, "beauty_HDRRed.jpg", kNone, 0),
                          src));
}

TEST_F(EffectDispatch, LomoDrawsTakeEachFlagOnceBetweenRefills) {
    const kit::ImagePtr p = photo(8, 6);
    std::vector<kit::ImagePtr> byFlag;
    // lomo4 for each flag from 0 to 3. flagOf finds which flag a dispatch result came from, or -1
    // if none match.
    for (int f = 0; f < 4; ++f) byFlag.push_back(ImageFilter::lomo4(p, f));
    auto flagOf = [&](const kit::ImagePtr& out) {
        for (int f = 0; f < 4; ++f)
            if (sameBytes(out, byFlag[f])) return f;
        return -1;
    };
    // Slots drawn: 2, then 2 (empty) and 0, then 2 (empty) and 3, then 1; then a refill.
    std::vector<int> script{2, 2, 0, 2, 3, 1, 2};
    size_t next = 0;
    dealImagePart::setRandomSource([&](int upper) {
        EXPECT_EQ(upper, 4);
        // The modulo wraps the script, so draws after the last entry start again at its first.
        return script[next++ % script.size()];
    });
    // Creating the overlay refills the table before the first draw. The same overlay is dismissed
    // at the end.
    auto overlay = dealImagePart::showProgressView();  // refills the table
    std::vector<int> flags;
    // The lomo4 and lomo2 keys draw from the same table, so the four flags come out in order
    // across both keys.
    for (const char* key : {"kandrel_sp_effect_lomo4.png", "kandrel_sp_effect_lomo2.png", "kandrel_sp_effect_lomo4.png",
                            "kandrel_sp_effect_lomo2.png"})
        flags.push_back(flagOf(dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, key, kNone)));
    EXPECT_EQ(flags, (std::vector<int>{2, 0, 3, 1}));
    // A fifth draw finds every slot empty: the table is refilled, nothing waits.
    EXPECT_EQ(flagOf(dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, "kandrel_sp_effect_lomo4.png", kNone)),
              2);
    dealImagePart::dismissProgressionAlter(overlay);
}

TEST_F(EffectDispatch, AnimatedOverlayNamesAndCounter) {
    // The overlay runs off the main thread, so the whole check runs there too.
    pipelinetest::offMainThread([&] {
        const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
        // Solid 4 x 4 materials. The colour at the result's centre shows which frame was laid over
        // the photo.
        putMaterial("330_0gif_test.png", picturetest::solid(4, 4, red));
        putMaterial("330_1gif_test.png", picturetest::solid(4, 4, green));
        putMaterial("330_0Rgif_test.png", picturetest::solid(4, 4, blue));
        putMaterial("165_0gif_test.png", picturetest::solid(4, 4, yellow));
        putMaterial("330_1gifpack", picturetest::solid(4, 4, green));
        const kit::ImagePtr square = photo(251, 251), landscape = photo(251, 188), narrow = photo(250, 250);
        auto overlaid = [](const kit::ImagePtr& p, const char* key) {
            const kit::ImagePtr out = dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, key, kNone, 1.0f);
            EXPECT_EQ(out->pixelWidth(), p->pixelWidth());
            return picturetest::at(out, p->pixelWidth() / 2, p->pixelHeight() / 2);
        };
        struct Step {
            const kit::ImagePtr& photo;
            const char* key;
            Rgba colour;
            int counterAfter;
        };
        // A 251-wide square uses the 330 names, a 250-wide photo uses 165, and the 251 x 188
        // landscape uses the R form. The counter advances on each call. When the next frame's name
        // is not found, the call goes back to frame 0 and the counter becomes 1. A key ending in
        // jpg loses that ending before the lookup.
        const Step steps[] = {
            {square, "gif_test.jpg", red, 1},       // 330_0gif_test.png
            {square, "gif_test.jpg", green, 2},     // 330_1gif_test.png
            {square, "gif_test.jpg", red, 1},       // 330_2 is missing: back to frame 0
            {landscape, "gif_test.jpg", blue, 1},   // 4:3 takes the R form; 330_1R is missing
            {narrow, "gif_test.jpg", yellow, 1},    // 250 wide: 165; 165_1 is missing
            {square, "gifpack", green, 2},          // a key not ending in jpg is used whole
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.key) + " at counter " + std::to_string(dealImagePart::overlayFrameCounter()));
            EXPECT_EQ(overlaid(step.photo, step.key), step.colour);
            EXPECT_EQ(dealImagePart::overlayFrameCounter(), step.counterAfter);
        }
        // A key that is no plain file name finds no frame: the photo stays, the counter wraps.
        EXPECT_EQ(overlaid(square, "gif/../test.jpg"), picturetest::at(square, 125, 125));
        EXPECT_EQ(dealImagePart::overlayFrameCounter(), 1);
        // The zoom row wins over the overlay rule.
        EXPECT_EQ(overlaid(square, "gif_beauty_chuanyue.jpg"),
                  picturetest::at(ImageFilter::zoomMotionBlur(square, 0, 0, 251, 251, 125, 125, 83, 1, 0), 125, 125));
        // initGifCount sets the counter back to 0.
        dealImagePart::initGifCount();
        EXPECT_EQ(dealImagePart::overlayFrameCounter(), 0);
    });
}
