/*
 * Pins the colour conversions of vexa to exact values and bounded losses. Integer HSL runs on
 * 0-255 axes, fixed-point HSV keeps hue as degrees times 65536 with saturation out of 256, and
 * float HSL measures hue in turns. Hue rotation works on whole images, and the XYZ and Lab
 * functions pack a and b into the range 0 to 1. Worked cases fix single results, and round-trip
 * sweeps bound the loss from truncation. An exhaustive sweep checks rgbToHsl and hslToRgb against
 * statedHsl and statedRgb, and death tests show that null output pointers stop the process with an
 * assertion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "VexaImage/VexaColorSpace.h"
#include "tests/vexa/ColorTestImages.h"

using namespace vexa;
using namespace colortest;

namespace {

// Holds either an RGB or an HSL triple; the defaulted == and the operator<< let EXPECT_EQ compare
// and print it.
struct Triple {
    int a, b, c;
    bool operator==(const Triple&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Triple& t) {
    return os << "(" << t.a << ", " << t.b << ", " << t.c << ")";
}

// rgbToHsl rewrites its three ints in place, so the by-value copy is converted and returned.
Triple toHsl(Triple rgb) {
    rgbToHsl(&rgb.a, &rgb.b, &rgb.c);
    return rgb;
}
Triple toRgb(Triple hsl) {
    hslToRgb(&hsl.a, &hsl.b, &hsl.c);
    return hsl;
}

}  // namespace

TEST(IntegerHsl, WorkedConversions) {
    struct Case {
        Triple rgb, hsl;
    };
    // Worked: {200, 100, 50} has max 200 and min 50, so sum = 250, s = 150 * 255 / 250 = 153, l =
    // 125, and h = 50 * 425 / 1500 = 14.
    const Case forward[] = {
        {{255, 0, 0}, {0, 255, 127}},   {{0, 255, 0}, {85, 255, 127}},    {{0, 0, 255}, {170, 255, 127}},
        {{128, 128, 128}, {0, 0, 128}}, {{255, 0, 10}, {254, 255, 127}},  // hue -1 wraps by 255
        {{255, 255, 255}, {0, 0, 255}}, {{200, 100, 50}, {14, 153, 125}},
    };
    for (const Case& c : forward) EXPECT_EQ(toHsl(c.rgb), c.hsl) << c.rgb;

    // Worked: at l = 127, m2 = 127 * 510 = 64770 and m1 = 0, so red takes m2 / 255 = 254, one step
    // short of 255.
    const Case backward[] = {
        {{254, 0, 0}, {0, 255, 127}},  // the integer scaling loses one step
        {{90, 90, 90}, {0, 0, 90}},
        {{90, 90, 90}, {200, 0, 90}},
        {{148, 127, 107}, {21, 41, 128}},
    };
    for (const Case& c : backward) EXPECT_EQ(toRgb(c.hsl), c.rgb) << c.hsl;
}

TEST(IntegerHsl, RoundTripStaysWithinTheScalingLoss) {
    int worst = 0;
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 7) {
                const Triple back = toRgb(toHsl({r, g, b}));
                worst = std::max({worst, std::abs(back.a - r), std::abs(back.b - g), std::abs(back.c - b)});
                ASSERT_TRUE(back.a >= 0 && back.a <= 255 && back.b >= 0 && back.b <= 255 && back.c >= 0 &&
                            back.c <= 255);
            }
        }
    }
    // A hue step is 1/255 of the circle, about six channel steps on a saturated colour,
    // plus the truncations; a swapped channel or a wrong wrap would be off by far more.
    EXPECT_LE(worst, 8);
}

TEST(FixedHsv, WorkedConversions) {
    struct Case {
        int r, g, b;
        HsvFixed want;
    };
    // Saturation is the span times 256 over max: {200, 100, 100} gives 100 * 256 / 200 = 128.
    const Case cases[] = {
        {255, 0, 0, {0, 256, 255}},
        {0, 255, 0, {120 * 65536, 256, 255}},
        {0, 0, 255, {240 * 65536, 256, 255}},
        {255, 0, 1, {360 * 65536 - 15420, 256, 255}},  // 60 * (-65536 / 255), then a turn
        {100, 100, 100, {0, 0, 100}},
        {200, 100, 100, {0, 128, 200}},
    };
    for (const Case& c : cases) {
        HsvFixed got;
        rgbToHsvFixed(&got, c.r, c.g, c.b);
        EXPECT_EQ(got.hue, c.want.hue) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(got.saturation, c.want.saturation);
        EXPECT_EQ(got.value, c.want.value);
    }

    RgbBytes red, wrapped, grey;
    hsvToRgbFixed(&red, 0, 256, 255);
    hsvToRgbFixed(&wrapped, 360 * 65536, 256, 255);
    // With saturation 0 the hue of 77 is ignored and all three channels take the value 93.
    hsvToRgbFixed(&grey, 77, 0, 93);
    EXPECT_EQ((Rgba{red.red, red.green, red.blue}), (Rgba{255, 0, 0}));
    EXPECT_EQ((Rgba{wrapped.red, wrapped.green, wrapped.blue}), (Rgba{255, 0, 0})) << "a full turn is hue 0";
    EXPECT_EQ((Rgba{grey.red, grey.green, grey.blue}), (Rgba{93, 93, 93}));

    // Every sector on the way round, from the hue of a pure or mixed colour.
    for (Triple c :
         {Triple{255, 255, 0}, Triple{0, 255, 255}, Triple{255, 0, 255}, Triple{0, 255, 0}, Triple{0, 0, 255}}) {
        HsvFixed hsv;
        rgbToHsvFixed(&hsv, c.a, c.b, c.c);
        RgbBytes back;
        hsvToRgbFixed(&back, hsv.hue, hsv.saturation, hsv.value);
        EXPECT_EQ((Triple{back.red, back.green, back.blue}), c);
    }
}

TEST(FloatHsl, WorkedConversions) {
    HslFloat hsl;
    rgbToHslFloat(&hsl, 255, 0, 0);
    EXPECT_FLOAT_EQ(hsl.hue, 0.0f);
    EXPECT_FLOAT_EQ(hsl.saturation, 1.0f);
    EXPECT_FLOAT_EQ(hsl.lightness, 0.5f);
    rgbToHslFloat(&hsl, 255, 0, 10);
    EXPECT_LT(hsl.hue, 0.0f) << "no wrap: a red with more blue than green sits just below 0";
    rgbToHslFloat(&hsl, 0, 0, 255);
    EXPECT_FLOAT_EQ(hsl.hue, 4.0f / 6.0f);

    struct Case {
        float h, s, l;
        Rgba want;
    };
    // Results truncate: lightness 0.25 gives 127.5 green, stored as 127, and hue -0.01 gives 0.01
    // * 6 * 255 = 15.3 blue, stored as 15.
    const Case back[] = {
        {0.0f, 1.0f, 0.5f, {255, 0, 0}},
        {0.5f, 0.0f, 0.4f, {102, 102, 102}},
        {1.0f / 3.0f, 1.0f, 0.25f, {0, 127, 0}},
        {-0.01f, 1.0f, 0.5f, {255, 0, 15}},
    };
    for (const Case& c : back) {
        RgbBytes rgb;
        hslToRgbFloat(&rgb, c.h, c.s, c.l);
        EXPECT_EQ((Rgba{rgb.red, rgb.green, rgb.blue}), c.want) << c.h << "," << c.s << "," << c.l;
    }
}

TEST(HueRotation, BothFormsTurnRedToGreenAndKeepAlpha) {
    ScopedImage hsv = row({{255, 0, 0, 17}, {128, 128, 128, 18}});
    // rotateHueHsv returns 1 when it changes the image; the grey pixel has no hue, so it and both
    // alphas stay as they were.
    ASSERT_EQ(rotateHueHsv(hsv.get(), 120), 1);
    EXPECT_EQ(pixel(hsv, 0), (Rgba{0, 255, 0, 17}));
    EXPECT_EQ(pixel(hsv, 1), (Rgba{128, 128, 128, 18}));

    ScopedImage back = row({{255, 0, 0, 17}});
    ASSERT_EQ(rotateHueHsv(back.get(), -120), 1);
    EXPECT_EQ(pixel(back, 0), (Rgba{0, 0, 255, 17})) << "a negative hue gains a turn";

    ScopedImage hsl = row({{255, 0, 0, 17}});
    ASSERT_EQ(rotateHueHsl(hsl.get(), 120.0f), 1);
    EXPECT_EQ(pixel(hsl, 0), (Rgba{0, 255, 0, 17}));
}

TEST(HueRotation, ZeroDegreesAndRefusals) {
    ScopedImage img = noise(8, 4);
    const Rgba before = bytes(img);
    // Zero degrees returns 0 and leaves every byte untouched, unlike the float form below.
    EXPECT_EQ(rotateHueHsv(img.get(), 0), 0);
    EXPECT_EQ(bytes(img), before);

    // The float form converts every pixel there and back even for 0 degrees.
    ASSERT_EQ(rotateHueHsl(img.get(), 0.0f), 1);
    const Rgba after = bytes(img);
    for (size_t i = 0; i < before.size(); ++i) {
        if (i % 4 == 3) {
            ASSERT_EQ(after[i], before[i]);
        } else {
            ASSERT_NEAR(after[i], before[i], 1) << i;
        }
    }

    // Far-out amounts stay defined.
    EXPECT_EQ(rotateHueHsv(img.get(), 2000000000), 1);
    EXPECT_EQ(rotateHueHsl(img.get(), 1e30f), 1);

    EXPECT_EQ(rotateHueHsv(nullptr, 23), 0);
    EXPECT_EQ(rotateHueHsl(nullptr, 4.0f), 0);
    // A 24-bit image is refused by both forms, which return 0.
    ScopedImage grey24 = ScopedImage::create(3, 3, 24);
    EXPECT_EQ(rotateHueHsv(grey24.get(), 23), 0);
    EXPECT_EQ(rotateHueHsl(grey24.get(), 4.0f), 0);
}

TEST(Lab, XyzOfWhiteAndBlack) {
    double X, Y, Z;
    ConvertRGBToXYZ(255, 255, 255, &X, &Y, &Z);
    EXPECT_NEAR(X, 0.950467, 1e-9);
    EXPECT_NEAR(Y, 0.9999996, 1e-9);
    EXPECT_NEAR(Z, 1.0889694, 1e-9);
    ConvertRGBToXYZ(0, 0, 0, &X, &Y, &Z);
    EXPECT_EQ(X, 0.0);
    // Below the sRGB knee the transfer is linear: 10 / 255 / 12.92 on green.
    ConvertRGBToXYZ(0, 10, 0, &X, &Y, &Z);
    EXPECT_NEAR(Y, 0.715158 * 10 / 255.0 / 12.92, 1e-12);
}

TEST(Lab, PackedAxesAndTheD50White) {
    double L, a, b;
    ConvertXYZToLab(0, 0, 0, &L, &a, &b);
    EXPECT_EQ(L, 0.0);
    // A neutral colour has a and b of zero, which the packing stores as 0.5.
    EXPECT_EQ(a, 0.5);
    EXPECT_EQ(b, 0.5);

    // D65 white measured against the D50 white: a and b come out slightly negative,
    // which the packing wraps to just below 1.
    double X, Y, Z;
    ConvertRGBToXYZ(255, 255, 255, &X, &Y, &Z);
    ConvertXYZToLab(X, Y, Z, &L, &a, &b);
    EXPECT_NEAR(L, 1.0, 1e-5);
    EXPECT_NEAR(a, 0.99064, 1e-4);
    EXPECT_NEAR(b, 0.92399, 1e-4);

    ConvertLabToXYZ(0, 0.3, 0.7, &X, &Y, &Z);
    EXPECT_EQ(X + Y + Z, 0.0) << "L of 0 or less gives black";
}

TEST(Lab, BytesSurviveTheRoundTrip) {
    int worst = 0;
    // A step of 15 samples 18 values per channel, 5832 triples in all, including 0 and 255.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                double X, Y, Z, L, A, B;
                ConvertRGBToXYZ(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                static_cast<unsigned char>(b), &X, &Y, &Z);
                ConvertXYZToLab(X, Y, Z, &L, &A, &B);
                ConvertLabToXYZ(L, A, B, &X, &Y, &Z);
                unsigned char R, G, Bl;
                ConvertXYZToRGB(X, Y, Z, &R, &G, &Bl);
                worst = std::max({worst, std::abs(R - r), std::abs(G - g), std::abs(Bl - b)});
            }
        }
    }
    EXPECT_LE(worst, 1) << "truncation to bytes may lose one step";
}

TEST(Lab, RgbBytesAreClamped) {
    unsigned char r, g, b;
    ConvertXYZToRGB(2, 2, 2, &r, &g, &b);
    EXPECT_EQ((Rgba{r, g, b}), (Rgba{255, 255, 255}));
    ConvertXYZToRGB(-1, -1, -1, &r, &g, &b);
    EXPECT_EQ((Rgba{r, g, b}), (Rgba{0, 0, 0}));
    ConvertXYZToRGB(NAN, 0, 0, &r, &g, &b);
    EXPECT_EQ(g, 0) << "NaN never reaches a cast";
}

TEST(LabDeathTest, NullResultsStopTheProcess) {
    double v;
    unsigned char c;
    // The death messages are the text of the null checks on the output pointers.
    EXPECT_DEATH(ConvertRGBToXYZ(1, 2, 3, &v, nullptr, &v), "Y != \\(double \\*\\) NULL");
    EXPECT_DEATH(ConvertXYZToLab(1, 2, 3, &v, &v, nullptr), "b != \\(double \\*\\) NULL");
    EXPECT_DEATH(ConvertXYZToRGB(1, 2, 3, nullptr, &c, &c), "red != \\(unsigned char \\*\\) NULL");
}

namespace {

// The integer HSL steps exactly as stated, branch by branch.
Triple statedHsl(int r, int g, int b) {
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int sum = mx + mn;
    if (mx == mn) return {0, 0, sum / 2};
    // Saturation divides by the sum when lightness is below 128, and by 511 - sum otherwise.
    const int s = (mx - mn) * 255 / (sum < 256 ? sum : 511 - sum);
    // 425 / 10 = 42.5 = 255 / 6, so each of the six hue sectors spans 42.5 units of the 0-255
    // circle.
    const int d = (mx - mn) * 10;
    int h;
    if (r == mx) {
        h = (g - b) * 425 / d;
    } else if (g == mx) {
        h = (b - r) * 425 / d + 85;
    } else {
        h = (r - g) * 425 / d + 170;
    }
    if (h < 0) h += 255;
    if (h > 255) h -= 255;
    return {h, s, sum / 2};
}

Triple statedRgb(int h, int s, int l) {
    if (s == 0) return {l, l, l};
    // m1 and m2 are kept scaled by 255, and the value lambda divides by 255 only at the end to
    // limit truncation.
    const int m2 = l > 127 ? (s + l) * 255 - s * l : l * (s + 255);
    const int m1 = 510 * l - m2;
    const int diff = m2 - m1;
    auto value = [&](int t) {
        if (t < 0) t += 255;
        if (t > 255) t -= 255;
        int v;
        // The limits 42, 127 and 169 are the integer sector edges near 42.5, 127.5 and 170.
        if (t <= 42) {
            v = m1 + diff * t * 10 / 425;
        } else if (t <= 127) {
            v = m2;
        } else if (t <= 169) {
            v = m1 + diff * (170 - t) * 10 / 425;
        } else {
            v = m1;
        }
        return v / 255;
    };
    // Red sits 85 units, a third of the circle, ahead of the hue, and blue sits 85 units behind
    // it.
    return {value(h + 85), value(h), value(h - 85)};
}

}  // namespace

TEST(IntegerHsl, EveryByteTripleMatchesTheStatedSteps) {
    // The library's form is branch-free for speed; it must agree everywhere.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            for (int c = 0; c < 256; ++c) {
                const Triple want = statedHsl(a, b, c);
                Triple got{a, b, c};
                rgbToHsl(&got.a, &got.b, &got.c);
                // FAIL() returns from the test at the first mismatch, so a fault in the sweep
                // reports once instead of millions of times.
                if (!(got == want)) FAIL() << "rgbToHsl" << Triple{a, b, c} << " gave " << got << " not " << want;
                const Triple back = statedRgb(a, b, c);
                Triple inv{a, b, c};
                hslToRgb(&inv.a, &inv.b, &inv.c);
                if (!(inv == back)) FAIL() << "hslToRgb" << Triple{a, b, c} << " gave " << inv << " not " << back;
            }
        }
    }
    // Values outside the byte range take the signed arithmetic as stated.
    for (Triple t : {Triple{-300, 200, 100}, Triple{300, 40, 200}, Triple{10, 300, 100}, Triple{10, 200, 300},
                     Triple{10, -50, 100}, Triple{-20, 100, -5}}) {
        Triple got = t;
        hslToRgb(&got.a, &got.b, &got.c);
        EXPECT_EQ(got, statedRgb(t.a, t.b, t.c)) << t;
    }
}
