// The item-strip views' pipeline variants: the older key table, the sharpen-first dispatch
// at a size, frames picked by a size from the frame cache, and the collage pass.
#include <gtest/gtest.h>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "VexaImage/face/ImageBorder.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/ui/ImageView.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/FlatPng.h"

using pipelinetest::photo;
using pipelinetest::sameBytes;

namespace {

// Builds a picture of one colour everywhere, so a stray read of a mask or frame shows up as a flat
// colour.
kit::ImagePtr solid(int w, int h, picturetest::Rgba c) {
    return picturetest::painted(w, h, [=](int, int) { return c; });
}

}  // namespace

// Also creates the frame cache folder. The frame lookups below read files from it named as an
// aspect code followed by the key, such as 34fr.png.
class StripVariants : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        ASSERT_TRUE(kit::files::makeDirectories(DealImageDatabase::frameCacheFolder()));
    }
    // Writes a PNG into the frame cache under the exact name given, so each test controls which
    // aspect codes exist.
    void putCache(const std::string& name, const kit::ImagePtr& picture) {
        ASSERT_TRUE(kit::writePngFile(picture, kit::files::join(DealImageDatabase::frameCacheFolder(), name)));
    }
};

TEST_F(StripVariants, ColourOnlyTableMatchesTheLibraryCalls) {
    useOwnBundle();
    // The bundle PNGs are the masks that redsun and grandBleu are given directly. The same-named
    // JPEGs hold flat red, so reading any of them would make the table's result differ.
    const auto screen = photo(6, 6), overly = photo(5, 7), tb = photo(4, 4), m = photo(3, 5);
    putBundle("redsun_screen.png", screen);
    putBundle("redsun_overly.png", overly);
    putBundle("grandbleu_tb.png", tb);
    putBundle("grandbleu_m.png", m);
    // The pipeline's other masks, which this table must not read.
    for (const char* jpg : {"redsun_screen.jpg", "redsun_overly.jpg", "grandbleu_tb.jpg", "grandbleu_m.jpg"}) {
        putBundle(jpg, solid(4, 4, {250, 0, 0, 255}));
    }
    // The photo is 24x18, yet LomoFi and polaroid_y still receive a 640x640 size from the table.
    const auto p = photo(24, 18);
    struct Case {
        const char* key;
        kit::ImagePtr expected;
    };
    // Each row pairs a key with the direct library call that the table must reproduce byte for
    // byte.
    const Case cases[] = {
        {"beauty_LomoFi.jpg", ImageFilter::LomoFi(p, {640, 640})},
        {"beauty_Polariod_lightYellow.jpg", ImageFilter::polaroid_y(p, {640, 640})},
        {"beauty_Holyday.jpg", ImageFilter::toaster(p)},
        {"beauty_sun.jpg", ImageFilter::addSunset(p)},
        {"beauty_redsunmask.jpg", ImageFilter::redsun(p, screen, overly)},
        {"beauty_grandbleu.jpg", ImageFilter::grandBleu(p, tb, m)},
        {"beauty_brannan.png", ImageFilter::Brannan(p)},
        {"beauty_moreWhite.jpg", ImageFilter::foodWhite(p)},
        {"beauty_moreHot.jpg", ImageFilter::hotRed(p)},
        {"beauty_moreLight.jpg", ImageFilter::foodLighten(p)},
        {"gif_beauty_chuanyue.jpg", ImageFilter::zoomMotionBlur(p, 0, 0, 24, 18, 12, 9, 8, 1, 0)},
        // The pipeline's spelling and keys of no row leave the photo.
        {"beauty_brannan.jpg", p},
        {"beauty_smart.jpg", p},
        {"beauty_SourcePicture.jpg", p},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(c.expected);
        EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithColor(p, c.key), c.expected));
    }
    // Identity is by pointer: the none key returns the same picture object.
    EXPECT_EQ(dealImagePart::afterDealImageWithColor(p, "beauty_SourcePicture.jpg"), p);
    // A null photo gives null, even for a key that has a look.
    EXPECT_EQ(dealImagePart::afterDealImageWithColor(nullptr, "beauty_LomoFi.jpg"), nullptr);
}

TEST_F(StripVariants, ColourAndFrameSharpensFirstAndSmartStaysUnframed) {
    // The steps run on a worker thread because these calls read downloaded frame files.
    pipelinetest::offMainThread([&] {
        const auto p = photo(30, 40);
        // 34 is the 3:4 code of the {30, 40} request, prefixed to the frame key fr.png.
        putCache("34fr.png", photo(30, 40));
        // This is the sharpen-only step, 46, with the other three arguments zero; every non-smart
        // path below starts from it.
        const auto sharp = ImageUtil::changeBrightnessContrastSaturation2(p, 0, 0, 0.0f, 46);
        // No look and no frame still sharpens.
        auto plain = dealImagePart::afterDealImageWithSpecialColorFrame(p, "x", "beauty_SourcePicture.jpg",
                                                                        "beauty_SourcePicture.jpg", {30, 40});
        EXPECT_TRUE(sameBytes(plain, sharp));
        EXPECT_FALSE(sameBytes(plain, p));
        // "beauty_smart.jpg" at sharpen 64, never framed.
        auto smart = dealImagePart::afterDealImageWithSpecialColorFrame(p, "x", "beauty_smart.jpg", "fr.png", {30, 40});
        // The smart key uses its own arguments (18, 12, 8 and 64) in place of the 46 sharpen. It
        // skips the frame even though 34fr.png exists.
        EXPECT_TRUE(sameBytes(smart, ImageUtil::changeBrightnessContrastSaturation2(p, 18, 12, 8.0f, 64)));
        // A look on the sharpened photo, framed by the photo's own code at the given size.
        auto framed = dealImagePart::afterDealImageWithSpecialColorFrame(p, "x", "beauty_HDR.jpg", "fr.png", {60, 80});
        // The frame file is chosen by the 3:4 code of {60, 80}. That size, not the photo's 30x40,
        // is passed to the border.
        auto expected = ImageBorder::addBlackBackgroundFixedBorder(ImageFilter::portraitHDR(sharp),
                                                                   kit::Image::fromFile(kit::files::join(
                                                                       DealImageDatabase::frameCacheFolder(), "34fr.png")),
                                                                   {60, 80});
        EXPECT_TRUE(sameBytes(framed, expected));
        // A null photo gives null before any frame is looked up.
        EXPECT_EQ(dealImagePart::afterDealImageWithSpecialColorFrame(nullptr, "", "beauty_HDR.jpg", "fr.png", {1, 1}),
                  nullptr);
    });
}

TEST_F(StripVariants, ShortTurnedFileIsPassedOverForTheBundle) {
    pipelinetest::offMainThread([&] {
        useOwnBundle();
        const auto p = photo(30, 40);
        const auto tiny = solid(2, 2, {9, 9, 9, 255});
        // A cached PNG of at most 200 bytes is passed over. So 43sh.png is skipped, and the
        // bundle's 34sh.png, matching the request's 3:4 code, frames the photo.
        ASSERT_LE(tiny->pngData()->size(), 200u);
        putCache("43sh.png", tiny);
        const auto shipped = photo(30, 40);
        putBundle("34sh.png", shipped);
        const auto sharp = ImageUtil::changeBrightnessContrastSaturation2(p, 0, 0, 0.0f, 46);
        EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithSpecialColorFrame(p, "", "none", "sh.png", {30, 40}),
                              ImageBorder::addBlackBackgroundFixedBorder(sharp, shipped, {30, 40})));
        // A long one is taken, turned.
        const auto wide = photo(40, 30);
        putCache("43lg.png", wide);
        ASSERT_GT(wide->pngData()->size(), 200u);
        // No 34lg.png exists, so the landscape 43 file is taken and turned by type 6 to fit the
        // portrait request.
        EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithSpecialColorFrame(p, "", "none", "lg.png", {30, 40}),
                              ImageBorder::addBlackBackgroundFixedBorder(sharp, dealImagePart::rotateImage(wide, 6),
                                                                         {30, 40})));
    });
}

TEST_F(StripVariants, FrameOnlyPicksTheFrameByTheSizeNotThePhoto) {
    pipelinetest::offMainThread([&] {
        // The photo is landscape, but the {300, 400} request makes the code 34. So the portrait
        // frame is used, while the border gets the photo's 40x30.
        const auto p = photo(40, 30);  // 4:3
        const auto portraitFrame = photo(30, 40), landscapeFrame = solid(40, 30, {1, 2, 3, 255});
        putCache("34fr.png", portraitFrame);
        putCache("43fr.png", landscapeFrame);
        // The key's PNG form names the file; the photo keeps its own size.
        EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithFrame(p, "fr.jpg", {300, 400}),
                              ImageBorder::addBlackBackgroundFixedBorder(p, portraitFrame, {40, 30})));
        // The none key skips framing and returns the photo object itself.
        EXPECT_EQ(dealImagePart::afterDealImageWithFrame(p, "beauty_SourcePicture.jpg", {300, 400}), p);
        EXPECT_EQ(dealImagePart::afterDealImageWithFrame(nullptr, "fr.jpg", {300, 400}), nullptr);
        // A key that is no plain name finds no frame file: the photo on black.
        EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithFrame(p, "../fr.png", {300, 400}),
                              ImageBorder::addBlackBackgroundFixedBorder(p, nullptr, {40, 30})));
    });
}

TEST_F(StripVariants, FramePictureLookupsInTheFrameCache) {
    pipelinetest::offMainThread([&] {
        useOwnBundle();
        // No ratio: nothing, even for the none key.
        EXPECT_EQ(dealImagePart::getVEXAFrame("beauty_SourcePicture.jpg", nullptr, {200, 100}), nullptr);
        // A 3:4 request with the none key gives a 480x640 picture: 3:4 with 640 on the long side.
        auto clear = dealImagePart::getVEXAFrame("beauty_SourcePicture.jpg", nullptr, {300, 400});
        ASSERT_TRUE(clear);
        EXPECT_EQ(clear->pixelWidth(), 480);
        EXPECT_EQ(clear->pixelHeight(), 640);

        const auto exact = photo(30, 40), single = photo(20, 20), wide = photo(40, 30), shipped = photo(9, 12);
        // An exact code file for the request is returned as stored.
        putCache("34a.png", exact);
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("a.jpg", nullptr, {3, 4}), exact));
        putCache("11b.jpg", single);  // the one code present, key unchanged, unturned
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("b.jpg", nullptr, {3, 4}), single));
        putCache("43c.jpg", wide);
        // With both 43 and 11 files present, the 43 file is the one taken for the 3:4 request,
        // turned by type 6.
        putCache("11c.jpg", single);  // two codes: the turned one, turned
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("c.jpg", nullptr, {3, 4}), dealImagePart::rotateImage(wide, 6)));
        putBundle("34d.png", shipped);
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("d.jpg", nullptr, {3, 4}), shipped));
        // With no cache file for e.jpg, the bundle's be.png is returned.
        putBundle("be.png", shipped);
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("e.jpg", nullptr, {3, 4}), shipped));
        // none.jpg with a ratio gives nothing, unlike beauty_SourcePicture.jpg above, which gave a
        // blank 480x640 picture.
        EXPECT_EQ(dealImagePart::getVEXAFrame("none.jpg", nullptr, {3, 4}), nullptr);
    });
}

// A frame cache file declaring more than the picture budget decodes reduced to it, exact or
// turned, and frames the photo at the photo's size.
TEST_F(StripVariants, ACachedFrameDecodesWithinThePictureBudget) {
    pipelinetest::offMainThread([&] {
        // The declared 2400x1800 size is 4:3, hence the 43 prefix; only the header has to claim
        // that size.
        ASSERT_TRUE(kit::files::writeAtomic(kit::files::join(DealImageDatabase::frameCacheFolder(), "43big.png"),
                                            razoz::test::flatPng(2400, 1800)));
        const auto withinBudget = [](const kit::ImagePtr& p) {
            return p && uint64_t(p->pixelWidth()) * uint64_t(p->pixelHeight()) <= kit::kOutsidePicturePixels;
        };
        const auto landscape = photo(40, 30), portrait = photo(30, 40);
        // A {40, 30} request asks for code 43, which is the exact file.
        const auto exact = dealImagePart::getVEXAFrame("big.png", nullptr, {40, 30});
        ASSERT_TRUE(withinBudget(exact));
        const auto framed = dealImagePart::afterDealImageWithFrame(landscape, "big.png", {40, 30});
        ASSERT_TRUE(framed);
        // The border keeps the landscape photo's 40x30 size.
        EXPECT_EQ(framed->size(), landscape->size());
        EXPECT_TRUE(sameBytes(framed, ImageBorder::addBlackBackgroundFixedBorder(landscape, exact, {40, 30})));

        // A second code makes the 43 file the turned candidate for a 3:4 request, as in the
        // two-codes case of the lookup test.
        putCache("11big.png", photo(8, 8));
        const auto turned = dealImagePart::getVEXAFrame("big.png", nullptr, {30, 40});
        ASSERT_TRUE(withinBudget(turned));
        // The turned frame is portrait, with aspect code 34, so turning came after the reduction
        // and kept within the budget.
        EXPECT_EQ(dealImagePart::aspectCode(turned->size().width, turned->size().height), 34);
        const auto sharp = ImageUtil::changeBrightnessContrastSaturation2(portrait, 0, 0, 0.0f, 46);
        EXPECT_TRUE(sameBytes(dealImagePart::afterDealImageWithSpecialColorFrame(portrait, "", "none", "big.png", {30, 40}),
                              ImageBorder::addBlackBackgroundFixedBorder(sharp, turned, {30, 40})));
    });
}

TEST_F(StripVariants, CollageTilesTakeTheLookAndTheWholeIsFramedAtTwiceItsSize) {
    pipelinetest::offMainThread([&] {
        // The collage sits at (5, 5) with two side-by-side image views; its 40x30 shape gives the
        // code 43 for the frame key.
        auto collage = kit::View::make<kit::View>(kit::Rect{5, 5, 40, 30});
        auto left = kit::View::make<kit::ImageView>(kit::Rect{0, 0, 20, 30});
        auto right = kit::View::make<kit::ImageView>(kit::Rect{20, 0, 20, 30});
        collage->addSubview(left);
        collage->addSubview(right);
        const auto a = photo(20, 30), b = photo(20, 30);
        // An opaque frame over the whole: the framed picture is the frame's colour.
        putCache("43w.png", solid(80, 60, {200, 10, 20, 255}));
        // The look applies to each tile, while the frame key w.png applies to the whole. The
        // result is 80x60, twice the 40x30 collage.
        auto result = dealImagePart::dealView(collage, "beauty_HDR.jpg", "", "w.png", {a, b});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pixelWidth(), 80);
        EXPECT_EQ(result->pixelHeight(), 60);
        // The centre pixel (40, 30) is covered by the opaque frame, so it has exactly the frame's
        // colour.
        EXPECT_EQ(picturetest::at(result, 40, 30), (picturetest::Rgba{200, 10, 20, 255}));
        // Each tile shows its photo sharpened with the look; every frame is back.
        const auto tileA = ImageFilter::portraitHDR(ImageUtil::changeBrightnessContrastSaturation2(a, 0, 0, 0.0f, 46));
        EXPECT_TRUE(sameBytes(left->image(), tileA));
        EXPECT_EQ(collage->frame(), (kit::Rect{5, 5, 40, 30}));
        EXPECT_EQ(right->frame(), (kit::Rect{20, 0, 20, 30}));
        // A null view gives null, even with empty keys and no photos.
        EXPECT_EQ(dealImagePart::dealView(nullptr, "", "", "", {}), nullptr);
    });
}
