/*
 * Tests the tone-curve, skin-tone and colour-stop routines through their tables and through pixels
 * of small images built in code. Most curve tests apply a curve to a 256-wide grey ramp. Because
 * column i holds grey i, reading column i gives table entry i. The natural-spline path goes
 * through applyCurve and buildSplineTable. The chord path goes through buildCurveTable,
 * buildCurveTable3, applyRgbCurve and applyChannelCurve. Refusal cases check the 0 return and also
 * that pixels and point arrays are unchanged byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "VexaImage/curves/VexaCurve.h"
#include "tests/vexa/ColorTestImages.h"

using namespace vexa;
using namespace colortest;

namespace {

// A 256 x 1 grey ramp with alpha 77, so a table shows up entry by entry.
ScopedImage greyRamp() {
    // The ramp is one row high, so pixel i starts at byte 4 * i without any row stride.
    ScopedImage img = ScopedImage::create(256, 1);
    for (int i = 0; i < 256; ++i) {
        img->pData[4 * i] = img->pData[4 * i + 1] = img->pData[4 * i + 2] = static_cast<uint8_t>(i);
        // Alpha 77 is neither 0 nor 255, so any write to the alpha channel shows up.
        img->pData[4 * i + 3] = 77;
    }
    return img;
}

// Ignores nBytesPerRow, so it is only valid on row 0; every caller passes a one-row ramp.
int channelAt(const ScopedImage& img, int x, int c) { return img->pData[4 * x + c]; }

}  // namespace

// Each case runs on a fresh ramp with kChannelsAll. Every listed input grey must come out on R, G
// and B, and the spline must hit its own points exactly, e.g. column 13 becomes 9 and column 199
// becomes 245.
TEST(NaturalCurve, WorkedTablesThroughPixels) {
    struct Case {
        std::vector<int> x, y;
        std::vector<std::pair<int, int>> entries;  // value in -> value out
    };
    const Case cases[] = {
        {{0, 255}, {0, 255}, {{0, 0}, {1, 1}, {77, 77}, {128, 128}, {254, 254}, {255, 255}}},
        {{0, 13, 199, 255}, {0, 9, 245, 255}, {{0, 0}, {13, 9}, {199, 245}, {255, 255}}},
    };
    for (const Case& c : cases) {
        ScopedImage img = greyRamp();
        // Copies into mutable vectors because applyCurve can rewrite the caller's point arrays
        // when rescaling them.
        std::vector<int> x = c.x, y = c.y;
        // The last two arguments are the x and y ranges; at 256 the rescale trunc((v + 1) * 256 /
        // 256 - 1) gives v back, so the points are used as given.
        ASSERT_EQ(applyCurve(img.get(), kChannelsAll, x.data(), y.data(), static_cast<int>(x.size()), 256, 256), 1);
        for (auto [in, out] : c.entries) {
            for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(channelAt(img, in, ch), out) << "entry " << in;
            EXPECT_EQ(channelAt(img, in, 3), 77) << "alpha is never written";
        }
    }
}

TEST(NaturalCurve, EntriesBeforeTheFirstPointRepeatIt) {
    ScopedImage img = greyRamp();
    int x[] = {5, 128, 255}, y[] = {40, 150, 255};
    // The first point is at x 5, so entries 0 to 4 repeat its y of 40 instead of extending the
    // spline below it.
    ASSERT_EQ(applyCurve(img.get(), kChannelsColour, x, y, 3, 256, 256), 1);
    EXPECT_EQ(channelAt(img, 5, 0), 40);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(channelAt(img, i, 0), 40) << i;
}

TEST(NaturalCurve, MaskSelectsChannels) {
    ScopedImage img = greyRamp();
    int x[] = {0, 255}, y[] = {255, 0};  // inverting curve
    // Only blue goes through the inverting curve: pixel 10 keeps red and green at 10, blue becomes
    // 255 - 10 = 245, and alpha stays 77.
    ASSERT_EQ(applyCurve(img.get(), kChannelBlue, x, y, 2, 256, 256), 1);
    EXPECT_EQ(pixel(img, 10), (Rgba{10, 10, 245, 77}));
}

TEST(NaturalCurve, OvershootAbove256BecomesTheQuirky254AndExactly256Saturates) {
    // The spline through (128, 256) rises above 256 after it: those entries are 254 by
    // the spline's own rule; 256 itself must not wrap to 0 in a byte.
    int points[] = {0, 0, 128, 256, 255, 256};
    int table[256];
    // buildSplineTable takes interleaved x, y pairs and their count. The table holds ints, so
    // values above 255 survive here.
    ASSERT_EQ(buildSplineTable(table, 256, points, 3), 1);
    EXPECT_EQ(table[128], 256);
    EXPECT_EQ(table[200], 254);
    EXPECT_EQ(table[255], 256);

    ScopedImage img = greyRamp();
    int x[] = {0, 128, 255}, y[] = {0, 256, 256};
    ASSERT_EQ(applyCurve(img.get(), kChannelsColour, x, y, 3, 256, 256), 1);
    // Entry 128 is 256 in the table but 255 in the pixel; entry 200's 254 passes unchanged.
    EXPECT_EQ(channelAt(img, 128, 0), 255);
    EXPECT_EQ(channelAt(img, 200, 0), 254);
    EXPECT_EQ(channelAt(img, 255, 0), 255);
}

TEST(NaturalCurve, PointsAreRescaledToTheirRangesInTheCallersArrays) {
    ScopedImage img = greyRamp();
    int x[] = {0, 50, 100}, y[] = {0, 50, 100};
    ASSERT_EQ(applyCurve(img.get(), kChannelsColour, x, y, 3, 100, 100), 1);
    // trunc((v + 1) * 256 / 100 - 1)
    EXPECT_EQ(x[0], 1);
    // Range 100 against a 256 table: 50 becomes trunc(51 * 2.56 - 1) = trunc(129.56) = 129, and
    // 100 becomes trunc(257.56) = 257.
    EXPECT_EQ(x[1], 129);
    EXPECT_EQ(x[2], 257);
    EXPECT_EQ(y[2], 257);
    // The last point lies past the table: nothing is written beyond it, values stay bytes.
    EXPECT_EQ(channelAt(img, 0, 0), 1);
    // The rescaled points (1, 1), (129, 129) and (257, 257) are collinear, so written entries
    // equal their column.
    EXPECT_EQ(channelAt(img, 129, 0), 129);
    EXPECT_EQ(channelAt(img, 255, 0), 255);
}

TEST(NaturalCurve, BadPointsRefuseAndTouchNothing) {
    struct Case {
        const char* what;
        std::vector<int> x, y;
        int xRange, yRange;
    };
    const Case cases[] = {
        {"x not strictly increasing", {0, 100, 100, 255}, {0, 50, 60, 255}, 256, 256},
        {"x decreasing", {0, 200, 100}, {0, 1, 2}, 256, 256},
        {"negative x", {-1, 100, 255}, {0, 50, 255}, 256, 256},
        {"y above its range", {0, 100, 255}, {0, 257, 255}, 256, 256},
        {"last x above its range", {0, 100, 300}, {0, 50, 255}, 256, 256},
        {"last y negative", {0, 100, 255}, {0, 50, -1}, 256, 256},
        {"zero range", {0}, {0}, 0, 256},
        {"no points", {}, {}, 256, 256},
    };
    // Each case also compares x and y after the call, so validation must reject the points before
    // they are rescaled in place.
    for (const Case& c : cases) {
        ScopedImage img = greyRamp();
        const Rgba before = bytes(img);
        std::vector<int> x = c.x, y = c.y;
        EXPECT_EQ(
            applyCurve(img.get(), kChannelsAll, x.data(), y.data(), static_cast<int>(x.size()), c.xRange, c.yRange), 0)
            << c.what;
        EXPECT_EQ(bytes(img), before) << c.what;
        EXPECT_EQ(x, c.x) << c.what << ": arrays untouched";
        EXPECT_EQ(y, c.y) << c.what;
    }
    int x[] = {0, 255}, y[] = {0, 255};
    // A null image is refused before the points are even looked at.
    EXPECT_EQ(applyCurve(nullptr, kChannelsAll, x, y, 2, 256, 256), 0);
    ScopedImage grey24 = ScopedImage::create(4, 4, 24);
    // An image created with 24 as the third argument is refused, so only the default four-byte
    // pixel layout is curved.
    EXPECT_EQ(applyCurve(grey24.get(), kChannelsAll, x, y, 2, 256, 256), 0);
}

TEST(ChordCurve, TablesPassThroughTheirPoints) {
    int identity[] = {0, 0, 255, 255};
    int table[256];
    // buildCurveTable takes interleaved pairs; two points (0, 0) and (255, 255) give table[i] = i.
    ASSERT_EQ(buildCurveTable(table, 256, identity, 2), 1);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i) << i;

    // Collinear points are the identity too (the skin curve at strength 0).
    int line[] = {0, 0, 32, 32, 160, 160, 255, 255};
    ASSERT_EQ(buildCurveTable(table, 256, line, 4), 1);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i) << i;

    int bent[] = {0, 0, 64, 100, 192, 200, 255, 255};
    ASSERT_EQ(buildCurveTable(table, 256, bent, 4), 1);
    EXPECT_EQ(table[64], 100);
    EXPECT_EQ(table[192], 200);
    // For points whose y rises with x, neighbouring entries never decrease, so the interpolation
    // does not dip between points.
    for (int i = 1; i < 256; ++i) EXPECT_GE(table[i], table[i - 1]) << "a rising curve stays rising at " << i;

    // A null table or a single point returns 0.
    EXPECT_EQ(buildCurveTable(nullptr, 256, bent, 4), 0);
    EXPECT_EQ(buildCurveTable(table, 256, bent, 1), 0);
}

TEST(ChordCurve, ThreePointFormStartsAtZeroAndClampsItsMiddle) {
    int table[256];
    // With arguments 50, 128, 200, 255, entry 128 is 200 and entry 255 is 255, yet entry 0 is
    // forced to 0 rather than 50.
    ASSERT_EQ(buildCurveTable3(table, 256, 50, 128, 200, 255), 1);
    EXPECT_EQ(table[0], 0) << "entry 0 is 0, not the first y";
    EXPECT_EQ(table[128], 200);
    EXPECT_EQ(table[255], 255);

    // A middle x past the end lands on the last entry: degenerate, but defined.
    ASSERT_EQ(buildCurveTable3(table, 256, 50, 1000, 200, 77), 1);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 77);
    EXPECT_EQ(buildCurveTable3(nullptr, 256, 0, 1, 2, 3), 0);
}

TEST(ChordCurve, RgbAndChannelCurvesCheckTheirPoints) {
    struct Case {
        const char* what;
        std::vector<int> x, y;
    };
    const Case refused[] = {
        {"first point not (0, 0)", {5, 255}, {0, 255}},
        {"first y not 0", {0, 255}, {3, 255}},
        {"last point not (255, 255)", {0, 254}, {0, 255}},
        {"last y not 255", {0, 255}, {0, 250}},
        {"x not increasing", {0, 100, 100, 255}, {0, 10, 20, 255}},
        {"middle y above 255", {0, 100, 255}, {0, 300, 255}},
        {"middle y negative", {0, 100, 255}, {0, -3, 255}},
    };
    // Both entry points share the same rule: the first point is (0, 0), the last is (255, 255), x
    // rises strictly, and middle y stays within 0 to 255. Each refused set is tried on both calls
    // against one ramp.
    for (const Case& c : refused) {
        ScopedImage img = greyRamp();
        const Rgba before = bytes(img);
        EXPECT_EQ(applyRgbCurve(img.get(), c.x.data(), c.y.data(), static_cast<int>(c.x.size())), 0) << c.what;
        EXPECT_EQ(applyChannelCurve(img.get(), kChannelsAll, c.x.data(), c.y.data(), static_cast<int>(c.x.size())), 0)
            << c.what;
        EXPECT_EQ(bytes(img), before) << c.what;
    }

    ScopedImage img = greyRamp();
    const int x[] = {0, 64, 192, 255}, y[] = {0, 100, 200, 255};
    ASSERT_EQ(applyChannelCurve(img.get(), kChannelGreen, x, y, 4), 1);
    // Only green is mapped: pixel 64 gets green 100, while red and blue stay 64.
    EXPECT_EQ(pixel(img, 64), (Rgba{64, 100, 64, 77}));
    ASSERT_EQ(applyRgbCurve(img.get(), x, y, 4), 1);
    EXPECT_EQ(pixel(img, 192)[0], 200);
    // The first call already mapped green at column 192 to 200. applyRgbCurve maps it again, so it
    // must equal what red gets from input 200.
    EXPECT_EQ(pixel(img, 192)[1], pixel(img, 200)[0]) << "green went through the curve twice";
}

TEST(ChordCurve, OvershootingCurvesAreClampedWhenApplied) {
    struct Case {
        std::vector<int> x, y;
        bool above;  // overshoots above 255, else below 0
    };
    const Case cases[] = {
        {{0, 30, 60, 255}, {0, 200, 255, 255}, true},
        {{0, 100, 110, 255}, {0, 250, 5, 255}, false},
    };
    for (const Case& c : cases) {
        std::vector<int> points;
        for (size_t i = 0; i < c.x.size(); ++i) {
            points.push_back(c.x[i]);
            points.push_back(c.y[i]);
        }
        int table[256];
        ASSERT_EQ(buildCurveTable(table, 256, points.data(), 4), 1);
        const int extreme = c.above ? *std::max_element(table, table + 256) : *std::min_element(table, table + 256);
        // Guards the fixture itself: the chord table must really leave 0 to 255, or the clamp
        // check below proves nothing.
        ASSERT_TRUE(c.above ? extreme > 255 : extreme < -1) << "fixture must overshoot: " << extreme;

        ScopedImage img = greyRamp();
        ASSERT_EQ(applyRgbCurve(img.get(), c.x.data(), c.y.data(), 4), 1);
        // Pixels get each table entry clamped to 0 to 255, column by column.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(channelAt(img, i, 0), std::clamp(table[i], 0, 255)) << i;
    }
}

TEST(SkinTone, BlendByteMixesWithRounding) {
    EXPECT_EQ(blendByte(100, 200, 0), 100);
    // Weights 0 and 255 return the two inputs exactly.
    EXPECT_EQ(blendByte(100, 200, 255), 200);
    EXPECT_EQ(blendByte(100, 200, 128), 150);  // (38428 + 150) >> 8
    // The exact mix 221 * 25 / 255 is 21.67; the result 22 shows rounding, not truncation.
    EXPECT_EQ(blendByte(0, 221, 25), 22);
}

TEST(SkinTone, StrengthZeroKeepsPixelsAndStrengthPullsTowardSkin) {
    ScopedImage img = noise(16, 8);
    const Rgba before = bytes(img);
    // Strength 0 must leave every byte of the noise image alone, alpha included.
    ASSERT_EQ(skinToneCurve(img.get(), 0), 1);
    EXPECT_EQ(bytes(img), before);

    ScopedImage black = row({{0, 0, 0, 9}});
    ASSERT_EQ(skinToneCurve(black.get(), 100), 1);
    // k = 25: (22, 9, 7) before the (near-linear low end of the) curve.
    const Rgba p = pixel(black, 0);
    EXPECT_NEAR(p[0], 22, 1);
    EXPECT_NEAR(p[1], 9, 1);
    EXPECT_NEAR(p[2], 7, 1);
    // Alpha 9 passes through untouched.
    EXPECT_EQ(p[3], 9);

    ScopedImage grey = row({{128, 128, 128, 255}});
    ASSERT_EQ(skinToneCurve2(grey.get(), 100), 1);
    const Rgba g = pixel(grey, 0);
    EXPECT_LT(g[0], g[1]) << "red also goes through the darkening middle curve";
    // Green and blue of a mid-grey stay equal; only red differs from them.
    EXPECT_EQ(g[1], g[2]);

    EXPECT_EQ(skinToneCurve(nullptr, 50), 0);
    ScopedImage grey24 = ScopedImage::create(2, 2, 24);
    // Both skin-tone variants refuse a null image and the 24 layout.
    EXPECT_EQ(skinToneCurve2(grey24.get(), 50), 0);
}

TEST(ColorStops, LocationValidation) {
    struct Case {
        std::vector<float> locations;
        int valid;
    };
    const Case cases[] = {
        {{0, 1}, 1},       {{0, 0.5f, 0.5f, 1}, 1}, {{0, 0.6f, 0.5f, 1}, 0}, {{0.1f, 1}, 0}, {{0, 0.9f}, 0},
        {{0, 1.5f, 1}, 0}, {{0, -0.2f, 1}, 0},      {{0, NAN, 1}, 0},        {{}, 0},
    };
    for (const Case& c : cases) {
        // Valid locations start at exactly 0, end at exactly 1, never decrease (repeats allowed),
        // and stay within 0 to 1. NaN and an empty list are refused.
        EXPECT_EQ(validateStopLocations(c.locations.data(), static_cast<int>(c.locations.size())), c.valid)
            << ::testing::PrintToString(c.locations);
    }
}

TEST(ColorStops, TablesInterpolateEveryChannel) {
    uint8_t r[256], g[256], b[256], a[256];
    const uint32_t blackToWhite[] = {0xFF000000u, 0xFFFFFFFFu};
    const float ends[] = {0, 1};
    // Colours are packed with alpha in the top byte, then red, green and blue, as the three-stop
    // case below shows with 0x00FF0000 reading as red 255 and alpha 0.
    ASSERT_EQ(buildStopTables(r, g, b, a, 256, blackToWhite, ends, 2), 1);
    for (int k = 0; k < 256; ++k) {
        ASSERT_EQ(r[k], k);
        ASSERT_EQ(g[k], k);
        ASSERT_EQ(b[k], k);
        ASSERT_EQ(a[k], 255);
    }

    // Three stops in 11 entries: positions 0, 5, 10; channels and alpha separately.
    const uint32_t three[] = {0x00FF0000u, 0x8000FF00u, 0xFF0000FFu};
    const float at[] = {0, 0.5f, 1};
    // With 11 entries the stops fall at 0, 5 and 10. Entry 2 is 2/5 of the way from stop 0 to stop
    // 1: red 255 * 3/5 = 153, green 102, and alpha 128 * 2/5 = 51.2 becomes 51.
    ASSERT_EQ(buildStopTables(r, g, b, a, 11, three, at, 3), 1);
    EXPECT_EQ((Rgba{r[0], g[0], b[0], a[0]}), (Rgba{255, 0, 0, 0}));
    EXPECT_EQ((Rgba{r[2], g[2], b[2], a[2]}), (Rgba{153, 102, 0, 51}));  // (c0 * 3 + c1 * 2) / 5
    EXPECT_EQ((Rgba{r[5], g[5], b[5], a[5]}), (Rgba{0, 255, 0, 128}));
    EXPECT_EQ((Rgba{r[10], g[10], b[10], a[10]}), (Rgba{0, 0, 255, 255}));

    const float bad[] = {0, 0.6f};
    EXPECT_EQ(buildStopTables(r, g, b, a, 11, blackToWhite, bad, 2), 0);
    // Bad locations and a null channel table are both refused.
    EXPECT_EQ(buildStopTables(r, nullptr, b, a, 11, blackToWhite, ends, 2), 0);
}

TEST(ColorStops, RadialLayerFromTheCentreToTheCorners) {
    ScopedImage img = makeImage(100, 50, {1, 2, 3, 4});
    const uint32_t colors[] = {0xFF000000u, 0x80FFFFFFu};
    const float ends[] = {0, 1};
    // The layer replaces every byte of the {1, 2, 3, 4} fill, alpha included.
    ASSERT_EQ(radialGradientLayer(img.get(), colors, ends, 2), 1);
    // Centre (50, 25), radius trunc(sqrt(50^2 + 25^2)) = 55: entry k = 255 * k / 55.
    EXPECT_EQ(pixel(img, 50, 25), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(img, 0, 0), (Rgba{255, 255, 255, 128})) << "distance 55: the last stop";
    EXPECT_EQ(pixel(img, 99, 49), (Rgba{250, 250, 250, 130})) << "distance 54";
    // Alpha mixes too: 255 - 127 * 10 / 55 = 231.9 becomes 231.
    EXPECT_EQ(pixel(img, 60, 25), (Rgba{46, 46, 46, 231})) << "distance 10";
}

TEST(ColorStops, RadialFillClipsItsRectangleAndPaintsTheLastStopBeyondTheRadius) {
    ScopedImage img = makeImage(6, 4, {9, 9, 9, 9});
    const uint32_t colors[] = {0xFF000000u, 0xFFFFFFFFu};
    const float ends[] = {0, 1};
    // The rectangle hangs off the top-left; the centre lies outside the image.
    ASSERT_EQ(radialGradientFill(img.get(), -3, -3, 6, 5, -1, 0, 2, colors, ends, 2), 1);
    EXPECT_EQ(pixel(img, 0, 0), (Rgba{127, 127, 127, 255})) << "distance 1 of 2";
    // Pixel (2, 1) is sqrt(3^2 + 1^2) = 3.16 away, which is past the radius, so it gets the last
    // stop.
    EXPECT_EQ(pixel(img, 2, 1), (Rgba{255, 255, 255, 255})) << "beyond the radius";
    // Column 3 is -3 + 6, the first column past the rectangle.
    EXPECT_EQ(pixel(img, 3, 0), (Rgba{9, 9, 9, 9})) << "outside the rectangle";
    EXPECT_EQ(pixel(img, 0, 2), (Rgba{9, 9, 9, 9}));

    // A huge radius needs no huge tables: only reachable entries are built.
    ASSERT_EQ(radialGradientFill(img.get(), 0, 0, 6, 4, 0, 0, 1 << 30, colors, ends, 2), 1);
    // Pixel (0, 0) is the centre itself, so it is the first stop.
    EXPECT_EQ(pixel(img, 0, 0), (Rgba{0, 0, 0, 255}));

    const Rgba before = bytes(img);
    const float bad[] = {0, 0.5f};
    EXPECT_EQ(radialGradientFill(img.get(), 0, 0, 6, 4, 1, 1, 5, colors, bad, 2), 0);
    EXPECT_EQ(radialGradientFill(img.get(), 0, 0, 6, 4, 1, 1, -1, colors, ends, 2), 0);
    EXPECT_EQ(radialGradientLayer(nullptr, colors, ends, 2), 0);
    // Refused calls (locations not ending at 1, a negative radius, a null image) leave the image
    // as it was.
    EXPECT_EQ(bytes(img), before);
}
