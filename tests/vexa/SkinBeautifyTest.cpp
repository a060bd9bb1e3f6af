/*
 * Tests the skin-beautify pipeline, from its record-level steps up to the ImageFilter presets: the
 * Otsu threshold, the skin chroma fold and cut-out, the high-pass detail layer, the merge of
 * smoothed skin, the parameter tables driven by size and strength, cosmetics composition and
 * refusals. Small helpers build solid RGBA records and read or write single pixels. Most checks
 * compare exact bytes worked out from the integer arithmetic.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VexaImage/beautify/VexaBeautify.h"
#include "VexaImage/face/ImageFilter.h"
#include "tests/vexa/LookTestPhotos.h"

using namespace looktest;

namespace {

// Writes pixels at i * 4 without nBytesPerRow, so it relies on rows of exactly w * 4 bytes in the
// record from create(w, h).
vexa::ScopedImage filled(int w, int h, int r, int g, int b, int a = 255) {
    vexa::ScopedImage img = vexa::ScopedImage::create(w, h);
    for (int i = 0; i < w * h; ++i) {
        unsigned char* p = img->pData + i * 4;
        p[0] = static_cast<unsigned char>(r), p[1] = static_cast<unsigned char>(g);
        p[2] = static_cast<unsigned char>(b), p[3] = static_cast<unsigned char>(a);
    }
    return img;
}

// Reads through nBytesPerRow, unlike filled, and widens the four bytes to ints so the vectors
// compare directly with the expected values.
std::vector<int> px(const vexa::ScopedImage& img, int x, int y) {
    const unsigned char* p = img->pData + static_cast<size_t>(y) * img->nBytesPerRow + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void setPx(vexa::ScopedImage& img, int x, int y, std::vector<int> v) {
    unsigned char* p = img->pData + static_cast<size_t>(y) * img->nBytesPerRow + x * 4;
    for (int c = 0; c < 4; ++c) p[c] = static_cast<unsigned char>(v[c]);
}

}  // namespace

TEST(Otsu, SmoothedHistogramThresholds) {
    // A single grey level of 100 thresholds at 100. All black gives 2, which reflects the
    // histogram smoothing named in the test.
    EXPECT_EQ(vexa::otsuThreshold(filled(20, 20, 100, 100, 100).get()), 100);
    EXPECT_EQ(vexa::otsuThreshold(filled(20, 20, 0, 0, 0).get()), 2);
    vexa::ScopedImage halves = filled(20, 20, 50, 50, 50);
    for (int y = 10; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) setPx(halves, x, y, {200, 200, 200, 255});
    }
    // With half the rows at 50 and half at 200, the threshold must fall from 50 up to just below
    // 200.
    const int t = vexa::otsuThreshold(halves.get());
    EXPECT_GE(t, 50);
    EXPECT_LT(t, 200);
    vexa::ScopedImage odd = filled(2, 2, 9, 9, 9);
    // Only the pixel size is changed, to 24 bits; that alone makes the call return -1, as a null
    // image does.
    odd->nBitsPerPixel = 24;
    EXPECT_EQ(vexa::otsuThreshold(odd.get()), -1);
    EXPECT_EQ(vexa::otsuThreshold(nullptr), -1);
}

TEST(CutOutSkin, ChromaFoldsAbove165) {
    // The streamed messages name the chroma each colour gives. Chroma above 165 is folded below it
    // (166 to 154, 200 to 120), 165 stays, grey maps to 128 and (0, 255, 255) to 16.
    EXPECT_EQ(vexa::skinChromaByte(87, 0, 0), 154) << "cr 166";
    EXPECT_EQ(vexa::skinChromaByte(164, 0, 0), 120) << "cr 200";
    EXPECT_EQ(vexa::skinChromaByte(85, 0, 0), 165) << "165 stays";
    EXPECT_EQ(vexa::skinChromaByte(255, 0, 0), 81) << "cr 239.9998";
    EXPECT_EQ(vexa::skinChromaByte(77, 77, 77), 128) << "grey";
    EXPECT_EQ(vexa::skinChromaByte(0, 255, 255), 16);
}

TEST(CutOutSkin, SkinBecomesTransparentBlackTheRestIsKept) {
    // Skin tone (chroma 160) on the left, blue sky (chroma 107) on the right.
    vexa::ScopedImage img = filled(8, 4, 60, 90, 200, 250);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) setPx(img, x, y, {220, 150, 120, 255});
    }
    // The skin half becomes transparent black; the sky half keeps its colour and its alpha of 250;
    // null is refused with 0.
    ASSERT_EQ(vexa::cutOutSkin(img.get()), 1);
    EXPECT_EQ(px(img, 0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(px(img, 3, 3), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(px(img, 4, 0), (std::vector<int>{60, 90, 200, 250}));
    EXPECT_EQ(vexa::cutOutSkin(nullptr), 0);
}

TEST(HighPass, DetailAroundTheOffset) {
    vexa::ScopedImage img = vexa::ScopedImage::create(4, 1);
    vexa::ScopedImage blurred = vexa::ScopedImage::create(4, 1);
    const int in[4][2] = {{100, 90}, {10, 250}, {255, 0}, {0, 255}};
    for (int i = 0; i < 4; ++i) {
        setPx(img, i, 0, {in[i][0], in[i][0], in[i][0], 17});
        setPx(blurred, i, 0, {in[i][1], in[i][1], in[i][1], 255});
    }
    // Detail is (image - blurred) / 2 + 128, truncated. Pixel 0 gives 10 / 2 + 128 = 133 and pixel
    // 1 gives -240 / 2 + 128 = 8; pixels 2 and 3 give 255.5 and 0.5, kept as 255 and 0. The
    // image's alpha of 17 is kept and the blurred alpha plays no part.
    ASSERT_EQ(vexa::highPass(img.get(), blurred.get(), 2.0, 128), 1);
    EXPECT_EQ(px(img, 0, 0), (std::vector<int>{133, 133, 133, 17}));
    EXPECT_EQ(px(img, 1, 0), (std::vector<int>{8, 8, 8, 17}));
    EXPECT_EQ(px(img, 2, 0), (std::vector<int>{255, 255, 255, 17})) << "255.5 truncated";
    EXPECT_EQ(px(img, 3, 0), (std::vector<int>{0, 0, 0, 17})) << "0.5 truncated";
    vexa::ScopedImage other = vexa::ScopedImage::create(3, 1);
    // A blurred image of another size is refused.
    EXPECT_EQ(vexa::highPass(img.get(), other.get(), 2.0, 128), 0);
}

TEST(HighPass, RectangleEdgesAreInclusiveAndStayInside) {
    vexa::ScopedImage img = filled(5, 4, 100, 100, 100);
    vexa::ScopedImage blurred = filled(5, 4, 80, 80, 80);
    // Arguments 1, 1, 2, 1 cover x 1 to 3 and y 1 to 2 inclusive, so the extents count pixels past
    // the start; inside, (100 - 80) / 2 + 128 = 138.
    ASSERT_EQ(vexa::highPassRect(img.get(), blurred.get(), 1, 1, 2, 1, 2.0, 128), 1);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_EQ(px(img, x, y)[0], inside ? 138 : 100) << x << "," << y;
        }
    }
    // A rectangle running past the image is cut at its edges.
    vexa::ScopedImage again = filled(5, 4, 100, 100, 100);
    // Start (3, 2) with extents of 10 is cut at the last column and row, so (4, 3) changes and (2,
    // 3), left of the start, does not.
    ASSERT_EQ(vexa::highPassRect(again.get(), blurred.get(), 3, 2, 10, 10, 2.0, 128), 1);
    EXPECT_EQ(px(again, 4, 3)[0], 138);
    EXPECT_EQ(px(again, 2, 3)[0], 100);
}

TEST(MergeSmoothedSkin, EdgesOfTheSkinMeetHalfWay) {
    // Smoothed 100, cut-out colour 40, original 200; one skin pixel at (4, 4).
    vexa::ScopedImage smoothed = filled(9, 9, 100, 100, 100, 7);
    vexa::ScopedImage cutout = filled(9, 9, 40, 40, 40);
    vexa::ScopedImage original = filled(9, 9, 200, 200, 200);
    setPx(cutout, 4, 4, {0, 0, 0, 0});
    // The expected values are half-way blends. The skin pixel gets 150, between smoothed 100 and
    // original 200, and keeps the smoothed alpha 7; its neighbour gets 70, between smoothed 100
    // and cut-out 40.
    ASSERT_EQ(vexa::mergeSmoothedSkin(smoothed.get(), cutout.get(), original.get()), 1);
    EXPECT_EQ(px(smoothed, 4, 4), (std::vector<int>{150, 150, 150, 7})) << "skin at an edge";
    EXPECT_EQ(px(smoothed, 5, 4)[0], 70) << "beside the skin";
    EXPECT_EQ(px(smoothed, 4, 6)[0], 70) << "two below the skin";
    EXPECT_EQ(px(smoothed, 3, 3)[0], 40) << "no skin among its eight neighbours";
    EXPECT_EQ(px(smoothed, 1, 1)[0], 200) << "near the border";
    EXPECT_EQ(px(smoothed, 7, 4)[0], 200) << "m + 2 reaches the width";
}

TEST(MergeSmoothedSkin, NoSkinGivesTheOriginalAllSkinKeepsTheSmoothed) {
    vexa::ScopedImage original = vexa::ScopedImage::create(9, 7);
    for (int i = 0; i < 9 * 7 * 4; ++i) original->pData[i] = static_cast<unsigned char>(i * 13 % 251);
    for (int i = 0; i < 9 * 7; ++i) original->pData[i * 4 + 3] = 255;
    vexa::ScopedImage smoothed = filled(9, 7, 1, 2, 3);
    vexa::ScopedImage cutout;
    // The cut-out is a copy of the opaque original, so no pixel has the transparent skin marking
    // and the merge yields the original's bytes.
    ASSERT_GT(vexa::cloneImage(cutout.get(), original.get()), 0u);
    ASSERT_EQ(vexa::mergeSmoothedSkin(smoothed.get(), cutout.get(), original.get()), 1);
    EXPECT_EQ(Bytes(smoothed->pData, smoothed->pData + 9 * 7 * 4),
              Bytes(original->pData, original->pData + 9 * 7 * 4));

    vexa::ScopedImage kept = filled(9, 7, 1, 2, 3);
    // Alpha 0 everywhere marks every pixel as skin, and the smoothed colour then survives even at
    // the border pixel (0, 0).
    vexa::ScopedImage allSkin = filled(9, 7, 0, 0, 0, 0);
    ASSERT_EQ(vexa::mergeSmoothedSkin(kept.get(), allSkin.get(), original.get()), 1);
    EXPECT_EQ(px(kept, 4, 3), (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(px(kept, 0, 0), (std::vector<int>{1, 2, 3, 255}));

    vexa::ScopedImage small = filled(8, 7, 0, 0, 0);
    EXPECT_EQ(vexa::mergeSmoothedSkin(kept.get(), allSkin.get(), small.get()), 0) << "original of another size";
}

TEST(SmoothSkin, StrengthGrowsWithTheSmallerSide) {
    struct Case {
        int w, h, radius, threshold;
        float sigma;
    };
    // Bands by the smaller side: up to 320 gives radius 10, threshold 15 and sigma 1.5; up to 640
    // raises the threshold to 20; up to 960 gives 14, 25 and 2.0; beyond that 18, 30 and 2.4. 900
    // x 640 stays in the second band because 640 is its smaller side.
    const Case cases[] = {{320, 480, 10, 15, 1.5f},  {321, 480, 10, 20, 1.5f}, {900, 640, 10, 20, 1.5f},
                          {641, 700, 14, 25, 2.0f},  {2000, 960, 14, 25, 2.0f}, {961, 1000, 18, 30, 2.4f}};
    for (const Case& c : cases) {
        const vexa::SmoothSkinParams p = vexa::smoothSkinParams(c.w, c.h);
        EXPECT_EQ(p.radius, c.radius) << c.w << "x" << c.h;
        EXPECT_EQ(p.threshold, c.threshold) << c.w << "x" << c.h;
        EXPECT_EQ(p.sigma, c.sigma) << c.w << "x" << c.h;
    }
}

TEST(BeautySkin, BlurStrengthThresholds) {
    struct Case {
        int blur, radius;
        float sigma;
        int amount;
    };
    // Radius and sigma step up at 20, 37, 47, 54 and 80. The amount is trunc(0.3 * blur) capped at
    // 30, so 19 gives 5, 53 gives 15, 79 gives 23, and both 100 and 250 give 30.
    const Case cases[] = {{1, 2, 0, 0},         {19, 2, 0, 5},        {20, 4, 0.5f, 6},     {36, 4, 0.5f, 10},
                          {37, 6, 0.55f, 11},   {46, 6, 0.55f, 13},   {47, 8, 0.6f, 14},    {53, 8, 0.6f, 15},
                          {54, 10, 0.65f, 16},  {79, 10, 0.65f, 23},  {80, 11, 0.7f, 24},   {100, 11, 0.7f, 30},
                          {250, 11, 0.7f, 30}};
    for (const Case& c : cases) {
        const vexa::SkinBlurSteps s = vexa::beautySkinBlurSteps(c.blur);
        EXPECT_EQ(s.radius, c.radius) << "blur " << c.blur;
        EXPECT_EQ(s.sigma, c.sigma) << "blur " << c.blur;
        EXPECT_EQ(s.amount, c.amount) << "blur " << c.blur;
    }
}

TEST(BeautySkin, HueBalance) {
    // Hue 50 is neutral and gives no balance at all.
    EXPECT_FALSE(vexa::beautySkinHueBalance(50).has_value());
    struct Case {
        int hue, cr, mg, yb;
    };
    // -9 matches 0 and 180 matches 100, so hues outside 0 to 100 act as the nearer end; 49 and 51
    // give the smallest shifts on either side of 50.
    const Case cases[] = {{49, -1, 0, 10}, {51, 1, 0, 0},    {0, -70, -30, 59},
                          {100, 70, 30, -40}, {-9, -70, -30, 59}, {180, 70, 30, -40}};
    for (const Case& c : cases) {
        const auto b = vexa::beautySkinHueBalance(c.hue);
        ASSERT_TRUE(b.has_value()) << c.hue;
        EXPECT_EQ(b->cyanRed, c.cr) << c.hue;
        EXPECT_EQ(b->magentaGreen, c.mg) << c.hue;
        EXPECT_EQ(b->yellowBlue, c.yb) << c.hue;
    }
}

TEST(BeautySkin, NeutralStrengthsChangeNothing) {
    const kit::ImagePtr in = photo(23, 17);
    // Zero strengths, with hue 50 for the user variant, return the input's bytes.
    EXPECT_EQ(bytesOf(ImageFilter::moreBeaute(in, 0, 0, 0)), bytesOf(in));
    EXPECT_EQ(bytesOf(ImageFilter::moreBeauteUser(in, 0, 0, 50)), bytesOf(in));
    // The third value of moreBeaute sharpens; the hue stays neutral.
    EXPECT_NE(bytesOf(ImageFilter::moreBeaute(in, 0, 0, 60)), bytesOf(in));
    EXPECT_NE(bytesOf(ImageFilter::moreBeauteUser(in, 0, 0, 60)), bytesOf(in));
}

TEST(BeautyCosmetics, ComposesStylesAndCopiesUnderVisiblePixels) {
    vexa::ScopedImage image = filled(3, 2, 0, 0, 200);
    vexa::ScopedImage decoration = filled(4, 2, 200, 0, 0, 128);
    setPx(decoration, 1, 0, {9, 9, 9, 0});
    // Type 2 is refused with 0 and leaves the decoration as it was.
    EXPECT_EQ(vexa::beautyCosmetics(image.get(), decoration.get(), 2), 0);
    EXPECT_EQ(px(decoration, 0, 0), (std::vector<int>{200, 0, 0, 128}));

    // Type 14 blends the photo's blue under the decoration's red to about half of each and keeps
    // the decoration's alpha. It skips pixels with alpha 0 and the column past the photo's width,
    // and it writes only into the decoration.
    ASSERT_EQ(vexa::beautyCosmetics(image.get(), decoration.get(), 14), 1);
    const auto mixed = px(decoration, 0, 0);
    EXPECT_NEAR(mixed[0], 100, 1);
    EXPECT_EQ(mixed[1], 0);
    EXPECT_NEAR(mixed[2], 100, 1);
    EXPECT_EQ(mixed[3], 128);
    EXPECT_EQ(px(decoration, 1, 0), (std::vector<int>{9, 9, 9, 0})) << "invisible pixels keep theirs";
    EXPECT_EQ(px(decoration, 3, 0), (std::vector<int>{200, 0, 0, 128})) << "beyond the photo";
    EXPECT_EQ(px(image, 0, 0), (std::vector<int>{0, 0, 200, 255})) << "the photo is not changed";
}

TEST(BeautyCosmetics, FaceReturnsTheDecorationForTypesAbove1) {
    const kit::ImagePtr in = photo(9, 7), decoration = solid(9, 7, 200, 10, 10, 128);
    EXPECT_EQ(ImageFilter::moreBeauteCosmetics(nullptr, decoration, 0, {}, {}, 0), nullptr);
    EXPECT_EQ(ImageFilter::moreBeauteCosmetics(in, nullptr, 0, {}, {}, 0), nullptr);
    // For type 2 the very same decoration pointer comes back.
    EXPECT_EQ(ImageFilter::moreBeauteCosmetics(in, decoration, 0, {}, {}, 2), decoration);
    const kit::ImagePtr styled = ImageFilter::moreBeauteCosmetics(in, decoration, 14, {}, {}, 1);
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->pixelWidth(), 9);
    EXPECT_NE(bytesOf(styled), bytesOf(decoration));
}

TEST(BeautyPresets, KeepSizeAndAlphaAndPassNil) {
    struct Preset {
        const char* name;
        std::function<kit::ImagePtr(const kit::ImagePtr&)> run;
    };
    const kit::ImagePtr moon = solid(50, 50, 30, 30, 60);
    const std::vector<Preset> presets = {
        {"default", ImageFilter::moreBeauteDefault},
        {"tuned", [](const kit::ImagePtr& p) { return ImageFilter::moreBeaute(p, 40, 50, 30); }},
        {"user", [](const kit::ImagePtr& p) { return ImageFilter::moreBeauteUser(p, 40, 50, 30); }},
        {"gray", ImageFilter::moreBeauteGray},
        {"moonlight", ImageFilter::moreBeauteMoonlight},
        {"slight", ImageFilter::moreBeauteSlight},
        {"fresh", ImageFilter::moreBeauteFresh},
        {"countryside", ImageFilter::moreBeauteCountryside},
        {"sexy", ImageFilter::moreBeauteSexy},
        {"moon", [&](const kit::ImagePtr& p) { return ImageFilter::moreBeauteMoon(p, moon); }},
        {"sweet", ImageFilter::moreBeauteSweet},
        {"abs", ImageFilter::moreBeauteABS},
        {"clear", ImageFilter::moreBeauteClear},
        {"little", ImageFilter::moreBeauteLittle},
        {"midd", ImageFilter::moreBeauteMidd},
        {"qx", ImageFilter::moreBeauteQx},
        {"candy", ImageFilter::moreBeauteCandy},
        {"wb", ImageFilter::moreBeauteWB},
        {"portrait", ImageFilter::portraitHDR},
    };
    // Each preset runs on a landscape and a portrait photo. The output must keep the size, be
    // fully opaque and differ from the input somewhere, and a null input must give null.
    for (const Preset& p : presets) {
        for (auto [w, h] : {std::pair{37, 23}, std::pair{23, 37}}) {
            const kit::ImagePtr in = photo(w, h);
            const kit::ImagePtr out = p.run(in);
            ASSERT_TRUE(out) << p.name;
            EXPECT_EQ(out->pixelWidth(), w) << p.name;
            EXPECT_EQ(out->pixelHeight(), h) << p.name;
            EXPECT_EQ(alphaOf(out), Bytes(static_cast<size_t>(w) * h, 255)) << p.name;
            EXPECT_GT(maxDifference(bytesOf(out), bytesOf(in)), 0) << p.name;
        }
        EXPECT_EQ(p.run(nullptr), nullptr) << p.name;
    }
    // Candy and Qx give identical bytes on the same photo.
    EXPECT_EQ(bytesOf(ImageFilter::moreBeauteCandy(photo())), bytesOf(ImageFilter::moreBeauteQx(photo())));
    const kit::ImagePtr in = photo();
    // The no-op preset returns a new image object holding the input's bytes.
    const kit::ImagePtr same = ImageFilter::moreBeauteNo(in);
    ASSERT_TRUE(same);
    EXPECT_NE(same, in);
    EXPECT_EQ(bytesOf(same), bytesOf(in));
}

TEST(BeautyRecipes, RefusedRecordsStayUntouched) {
    vexa::ScopedImage img = vexa::ScopedImage::create(4, 3);
    for (int i = 0; i < 48; ++i) img->pData[i] = static_cast<unsigned char>(i * 7);
    // Every recipe refuses the 24-bit record. The loop ignores the return value on it and checks
    // only that the 48 bytes are unchanged, then that null returns 0.
    img->nBitsPerPixel = 24;
    const Bytes before(img->pData, img->pData + 48);
    vexa::ScopedImage other = vexa::ScopedImage::create(4, 3);
    vexa::_VexaImage* o = other.get();
    const std::vector<std::function<int(vexa::_VexaImage*)>> recipes = {
        vexa::beautyDefault, vexa::beautyGray, vexa::beautyMoonlight, vexa::beautySlight, vexa::beautyFresh,
        vexa::beautyCountryside, vexa::beautySexy, vexa::beautySweet, vexa::beautySweetCore, vexa::beautyAbs,
        vexa::beautyAbsCore, vexa::beautyWb, vexa::beautyWbCore, vexa::beautyMidd, vexa::beautyQx,
        vexa::smoothSkin, vexa::smoothSkinVivid, vexa::cutOutSkin, vexa::portraitRedGreenCurve,
        vexa::filterPortraitHDR,
        [o](vexa::_VexaImage* r) { return vexa::beautyMoon(r, o); },
        [](vexa::_VexaImage* r) { return vexa::beautyToned(r, 70); },
        [](vexa::_VexaImage* r) { return vexa::beautySkin(r, 50, 50, 50, 20); },
        [](vexa::_VexaImage* r) { return vexa::beautySkinUser(r, 50, 50, 20); },
        [o](vexa::_VexaImage* r) { return vexa::beautyCosmetics(r, o, 0); },
    };
    for (size_t i = 0; i < recipes.size(); ++i) {
        recipes[i](img.get());
        EXPECT_EQ(Bytes(img->pData, img->pData + 48), before) << i;
        EXPECT_EQ(recipes[i](nullptr), 0) << i;
    }
}
