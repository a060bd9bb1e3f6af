/*
 * Tests the colour-balance engine and the image-filter wrappers built on it. The low and mid
 * transfer curves feed colorBalanceBuildTables, which turns the per-range amounts held in
 * ColorBalanceParams into red, green and blue byte lookups. colorBalanceApply, or the one-call
 * colorBalance, then maps an image record through those lookups, and can optionally pull each
 * pixel back to its original HSL lightness. Params must go through colorBalanceInit before they
 * are built and applied. The later tests run ImageFilter's whiteBalance, colorBalance and food
 * looks on kit images and read the results back as bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/face/ImageFilter.h"
#include "tests/vexa/ColorTestImages.h"

using namespace vexa;
using namespace colortest;

// Pins the ends of both curves: low is 0.075 at 0, and mid is 0.667 at 127 and falls to zero at
// both 0 and 254, so midtone amounts act hardest near grey.
TEST(ColorBalance, TransferCurves) {
    EXPECT_DOUBLE_EQ(colorBalanceLow(0), 0.075);
    EXPECT_NEAR(colorBalanceLow(255), 1.075 - 1 / 16.9375, 1e-12) << "255 / 16 in floating point";
    EXPECT_DOUBLE_EQ(colorBalanceMid(127), 0.667);
    EXPECT_DOUBLE_EQ(colorBalanceMid(0), 0.0);
    EXPECT_NEAR(colorBalanceMid(254), 0.0, 1e-12);
}

// Each case sets the same amount on all three axes for one range, so the red, green and blue
// lookups must agree; entries are (input, expected) pairs. Fractions are dropped, not rounded:
// midtones +100 at 127 gives 127 + 100 * 0.667 = 193.7, stored as 193.
TEST(ColorBalance, LookupsByRange) {
    // Used directly as the index into each axis's per-range amounts, so the enumerator order is
    // the order of those arrays.
    enum Range { Shadows, Midtones, Highlights };
    struct Case {
        const char* what;
        Range range;
        double amount;
        std::vector<std::pair<int, int>> entries;
    };
    const Case cases[] = {
        // v + amount * low(v): low(0) = 0.075, low(128) = 1.075 - 1 / 9.
        {"shadows +100", Shadows, 100, {{0, 7}, {128, 224}, {255, 255}}},
        // v + amount * low(255 - v): the mirror image.
        {"shadows -100", Shadows, -100, {{0, 0}, {255, 247}, {127, 30}}},
        // s1 + amount * mid(s1): mid(127) = 0.667, mid(0) = 0, mid(255) slightly below 0.
        {"midtones +100", Midtones, 100, {{127, 193}, {0, 0}, {255, 253}}},
        {"midtones -30", Midtones, -30, {{127, 106}, {128, 107}}},
        // s2 + amount * low(255 - s2) when positive, low(s2) when negative.
        {"highlights -100", Highlights, -100, {{255, 153}, {0, 0}, {10, 0}}},
        {"highlights +100", Highlights, 100, {{0, 101}, {255, 255}}},
    };
    for (const Case& c : cases) {
        ColorBalanceParams params;
        // Init resets every amount first, so only the range set below differs from neutral.
        colorBalanceInit(&params);
        params.cyan_red[c.range] = c.amount;
        params.magenta_green[c.range] = c.amount;
        params.yellow_blue[c.range] = c.amount;
        // The build hands back the pointer it was given, which lets calls be chained as in the
        // later tests.
        ASSERT_EQ(colorBalanceBuildTables(&params), &params);
        for (auto [v, want] : c.entries) {
            EXPECT_EQ(params.red_lookup[v], want) << c.what << " at " << v;
            EXPECT_EQ(params.green_lookup[v], want) << c.what << " at " << v;
            EXPECT_EQ(params.blue_lookup[v], want) << c.what << " at " << v;
        }
    }
}

// Judging by the expected pixel, the nine amounts come as shadows, midtones and highlights for
// red, green and blue in turn, and the last argument is the lightness-keeping flag; here only the
// red and green midtones move, while blue and alpha stay.
TEST(ColorBalance, EachAxisDrivesItsOwnChannel) {
    ScopedImage img = makeImage(2, 2, {128, 128, 128, 200});
    ASSERT_EQ(colorBalance(img.get(), 0, 30, 0, 0, -30, 0, 0, 0, 0, 0), 1);
    // mid(128) = 0.667 * (1 - 1 / 127^2): 128 + 20.0 -> 148; 128 - 20.0 -> 107.
    EXPECT_EQ(pixel(img, 1, 1), (Rgba{148, 107, 128, 200}));
}

// With every amount neutral, the lookup is the identity, and applying it without preservation must
// leave every byte, alpha included, as it was.
TEST(ColorBalance, NeutralAmountsWithoutPreserveChangeNothing) {
    ScopedImage img = noise(17, 5);
    const Rgba before = bytes(img);
    ColorBalanceParams params;
    colorBalanceBuildTables(colorBalanceInit(&params));
    for (int v = 0; v < 256; ++v) ASSERT_EQ(params.red_lookup[v], v);
    ASSERT_EQ(colorBalanceApply(&params, img.get()), 1);
    EXPECT_EQ(bytes(img), before);
}

TEST(ColorBalance, PreservedLuminosityKeepsLightnessAndAlpha) {
    // White balance +0.5 on mid grey: lookups give (148, 128, 107), HSL (21, 41, 127);
    // lightness back to 128 gives (148, 127, 107).
    ScopedImage grey = row({{128, 128, 128, 66}});
    ASSERT_EQ(colorBalance(grey.get(), 0, 30, 0, 0, 0, 0, 0, -30, 0, 1), 1);
    EXPECT_EQ(pixel(grey, 0), (Rgba{148, 127, 107, 66}));

    // On noise, the round trip through HSL may shift lightness by at most 1, and alpha is never
    // written.
    ScopedImage img = noise(32, 8);
    const Rgba before = bytes(img);
    ASSERT_EQ(colorBalance(img.get(), 20, -40, 10, 30, 0, -25, -10, 50, 0, 1), 1);
    for (size_t i = 0; i < before.size(); i += 4) {
        const int was = hslLightness(before[i], before[i + 1], before[i + 2]);
        const int now = hslLightness(img->pData[i], img->pData[i + 1], img->pData[i + 2]);
        ASSERT_NEAR(now, was, 1) << "pixel " << i / 4;
        ASSERT_EQ(img->pData[i + 3], before[i + 3]);
    }
}

TEST(ColorBalance, RefusalsAndNulls) {
    EXPECT_EQ(colorBalanceInit(nullptr), nullptr);
    EXPECT_EQ(colorBalanceBuildTables(nullptr), nullptr);
    ColorBalanceParams params;
    colorBalanceBuildTables(colorBalanceInit(&params));
    EXPECT_EQ(colorBalanceApply(&params, nullptr), 0);
    EXPECT_EQ(colorBalanceApply(nullptr, nullptr), 0);
    EXPECT_EQ(colorBalance(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1), 0);

    // Only a missing record is refused; another depth is left as it is.
    ScopedImage grey8 = ScopedImage::create(8, 2, 8);
    std::fill(grey8->pData, grey8->pData + 16, uint8_t{90});
    // The 8-bit record is refused by apply, while colorBalance returns 1; byte 5 checks that none
    // of the filled bytes changed.
    EXPECT_EQ(colorBalanceApply(&params, grey8.get()), 0);
    EXPECT_EQ(colorBalance(grey8.get(), 0, 50, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(grey8->pData[5], 90);
}

// A single-threaded reference is computed first; six threads then each process their own record
// built by the same noise call, and every one must match, so no call may disturb another's tables
// or results.
TEST(ColorBalance, ConcurrentCallersGetTheSameResult) {
    ScopedImage reference = noise(64, 16);
    ASSERT_EQ(colorBalance(reference.get(), 10, 20, 30, -10, -20, -30, 5, 15, 25, 1), 1);
    const Rgba want = bytes(reference);

    std::vector<ScopedImage> images;
    for (int i = 0; i < 6; ++i) images.push_back(noise(64, 16));
    std::vector<std::thread> threads;
    for (auto& img : images) {
        // The raw pointer is captured, not the ScopedImage, because images keeps ownership until
        // after every join.
        _VexaImage* record = img.get();
        threads.emplace_back([record] { colorBalance(record, 10, 20, 30, -10, -20, -30, 5, 15, 25, 1); });
    }
    for (auto& t : threads) t.join();
    for (auto& img : images) EXPECT_EQ(bytes(img), want);
}

namespace {

// Builds a single-colour image with alpha 255, so the premultiplied bytes read back equal the
// straight colour.
kit::ImagePtr opaque(int width, int height, Rgba rgb) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width * height; ++i) bytes.insert(bytes.end(), {rgb[0], rgb[1], rgb[2], 255});
    return kit::Image::createRGBA(width, height, std::move(bytes));
}

// Reads back through the premultiplied accessor, which matches straight colour only because every
// source here is opaque.
Rgba firstPixel(const kit::ImagePtr& image) {
    const std::vector<uint8_t> b = image->rgbaPremultipliedBytes();
    return Rgba(b.begin(), b.begin() + 4);
}

}  // namespace

// Compares pointers: within 1e-5 of zero, whiteBalance returns the very same image; just above, it
// returns a new one; and null input gives null.
TEST(WhiteBalance, NearZeroIsTheSamePictureAndNilStaysNil) {
    auto photo = opaque(3, 2, {128, 128, 128});
    ASSERT_TRUE(photo);
    EXPECT_EQ(ImageFilter::whiteBalance(photo, 0.000009f), photo);
    EXPECT_EQ(ImageFilter::whiteBalance(photo, -0.000009f), photo);
    EXPECT_EQ(ImageFilter::whiteBalance(photo, 1e-5f), photo) << "the float nearest 1e-5 is below it";
    EXPECT_NE(ImageFilter::whiteBalance(photo, 1.01e-5f), photo);
    EXPECT_EQ(ImageFilter::whiteBalance(nullptr, 0.5f), nullptr);

    // 0.01 truncates both amounts to 0, yet the lightness-keeping pass still runs.
    auto tiny = ImageFilter::whiteBalance(photo, 0.01f);
    ASSERT_TRUE(tiny);
    EXPECT_NE(tiny, photo);
    EXPECT_EQ(firstPixel(tiny), (Rgba{128, 128, 128, 255}));
}

// +0.5 reproduces the colorBalance grey case with lightness kept, and -0.5 mirrors it with red and
// blue exchanged.
TEST(WhiteBalance, WarmsAndCoolsMidGrey) {
    struct Case {
        float value;
        Rgba want;
    };
    // +0.5: cyan-red +30, yellow-blue -30 on the midtones, lightness kept (worked by hand).
    const Case cases[] = {
        {0.5f, {148, 127, 107, 255}},
        {-0.5f, {107, 127, 148, 255}},
        {0.0f, {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        auto out = ImageFilter::whiteBalance(opaque(2, 2, {128, 128, 128}), c.value);
        ASSERT_TRUE(out);
        // The output keeps the input's size.
        EXPECT_EQ(out->pixelWidth(), 2);
        EXPECT_EQ(firstPixel(out), c.want) << c.value;
    }
}

// The face forwards the same ten arguments as EachAxisDrivesItsOwnChannel, so a kit image gets the
// same pixel, and null passes through as null.
TEST(WhiteBalance, ColorBalanceFace) {
    EXPECT_EQ(ImageFilter::colorBalance(nullptr, 0, 30, 0, 0, -30, 0, 0, 0, 0, 0), nullptr);
    auto out = ImageFilter::colorBalance(opaque(1, 1, {128, 128, 128}), 0, 30, 0, 0, -30, 0, 0, 0, 0, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(firstPixel(out), (Rgba{148, 107, 128, 255}));
}

TEST(FoodLooks, LightenBrightensAndWhiteCoolsTheHighlights) {
    EXPECT_EQ(ImageFilter::foodLighten(nullptr), nullptr);
    EXPECT_EQ(ImageFilter::foodWhite(nullptr), nullptr);

    // The lighten curve passes through (199, 245); grey keeps its saturation.
    auto light = ImageFilter::foodLighten(opaque(2, 1, {199, 199, 199}));
    ASSERT_TRUE(light);
    const Rgba l = firstPixel(light);
    EXPECT_NEAR(l[0], 245, 1);
    EXPECT_NEAR(l[1], 245, 1);
    EXPECT_NEAR(l[2], 245, 1);

    // White: red highlights -17 -> 237 before the curve, green and blue stay 255.
    auto white = ImageFilter::foodWhite(opaque(1, 1, {255, 255, 255}));
    ASSERT_TRUE(white);
    const Rgba w = firstPixel(white);
    // Red is only bounded here, below white but above 229, rather than pinned to one value.
    EXPECT_GT(w[0], 229);
    EXPECT_LT(w[0], 255);
    EXPECT_EQ(w[1], 255);
    EXPECT_EQ(w[2], 255);
    // Near black: red shadows fall to 0, green 5 sits on the curve's first point (y 0).
    auto dark = ImageFilter::foodWhite(opaque(1, 1, {5, 5, 5}));
    ASSERT_TRUE(dark);
    const Rgba d = firstPixel(dark);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 0);
    EXPECT_GT(d[2], 19) << "blue pushed up to 38 before the curve";
}
