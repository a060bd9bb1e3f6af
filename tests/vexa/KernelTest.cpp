/*
 * Checks the per-pixel kernels in VexaKernels against exact bytes worked out by hand, mostly by
 * running one kernel on a single-pixel record through afterKernel. The table builders for
 * contrast, levels and saturation are read entry by entry, and the table apply functions are
 * checked for honouring the channel mask and clamping. A refusal test confirms that short tables,
 * out-of-range parameters and null images return 0 without changing pixels. The box blur is
 * compared everywhere with a brute-force separable window mean that truncates at each stage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "VexaImage/VexaKernels.h"
#include "tests/vexa/RecordFixture.h"

using namespace vexa;
using vexatest::bytes;
using vexatest::makeRecord;
using vexatest::onePixel;
using vexatest::patch;
using vexatest::Pixel;
using vexatest::pixelAt;

namespace {

// Table that maps each of the 256 levels to itself.
std::vector<int> identityTable() {
    std::vector<int> t(256);
    std::iota(t.begin(), t.end(), 0);
    return t;
}

// A kernel run on one pixel; the pixel it leaves.
template <class Fn>
Pixel afterKernel(Pixel in, Fn&& fn) {
    // The kernel gets a fresh 1x1 record and the pixel is read back afterwards; the kernel's
    // return value is dropped, so cases that care check it inside fn.
    ScopedImage img = onePixel(in[0], in[1], in[2], in[3]);
    fn(img.get());
    return pixelAt(img, 0, 0);
}

}  // namespace

TEST(Kernel, TablesHonourTheMask) {
    std::vector<int> inverse(256);
    // Inverse table: 10 becomes 245 and 40 becomes 215.
    for (int i = 0; i < 256; ++i) inverse[i] = 255 - i;
    struct Case {
        ChannelMask mask;
        Pixel want;
    };
    // Only masked channels take the table: with red and blue only, green keeps 20 and alpha keeps
    // 40.
    for (const Case& c :
         {Case{kChannelsAll, {245, 235, 225, 215}}, Case{kChannelsColour, {245, 235, 225, 40}},
          Case{kChannelRed | kChannelBlue, {245, 20, 225, 40}}, Case{kChannelAlpha, {10, 20, 30, 215}}}) {
        EXPECT_EQ(
            afterKernel({10, 20, 30, 40}, [&](_VexaImage* i) { applyTableChannels(i, inverse.data(), 256, c.mask); }),
            c.want)
            << c.mask;
    }
    // The RGB form leaves alpha at 40.
    EXPECT_EQ(afterKernel({10, 20, 30, 40}, [&](_VexaImage* i) { applyTableRgb(i, inverse.data(), 256); }),
              (Pixel{245, 235, 225, 40}));

    // Out-of-range entries from a caller's table are stored clamped.
    std::vector<int> wild(256, 300);
    // Index 20 is the green input, so green reads -7 and is stored as 0, while red and blue read
    // 300 and are stored as 255.
    wild[20] = -7;
    EXPECT_EQ(afterKernel({10, 20, 30, 40}, [&](_VexaImage* i) { applyTableRgb(i, wild.data(), 256); }),
              (Pixel{255, 0, 255, 40}));
}

TEST(Kernel, RefusedCallsLeavePixelsUntouched) {
    ScopedImage img = patch(4, 4);
    const auto before = bytes(img);
    auto table = identityTable();
    table[0] = 1;
    std::vector<int> shortTable(255, 0);
    // A table shorter than 256 entries is refused.
    EXPECT_EQ(applyTableChannels(img.get(), shortTable.data(), 255, kChannelsAll), 0);
    EXPECT_EQ(applyTableChannels(img.get(), nullptr, 256, kChannelsAll), 0);
    EXPECT_EQ(applyTableRgb(nullptr, table.data(), 256), 0);
    // Gamma 0.005, 10.0 and NaN are each refused.
    EXPECT_EQ(adjustLevels(img.get(), kChannelsColour, 10, 200, 0.005), 0);
    EXPECT_EQ(adjustLevels(img.get(), kChannelsColour, 10, 200, 10.0), 0);
    EXPECT_EQ(adjustLevels(img.get(), kChannelsColour, 10, 200, std::nan("")), 0);
    std::vector<unsigned char> plane(15);
    // A 15-byte plane is one byte short for the 4x4 image.
    EXPECT_EQ(extractGreyPlane(img.get(), plane.data(), plane.size()), 0);
    EXPECT_EQ(bytes(img), before);

    // A record created with 8 as its third argument; every colour kernel below refuses it and a
    // null record.
    ScopedImage grey = ScopedImage::create(4, 4, 8);
    std::memset(grey->pData, 9, 16);
    for (auto op :
         {+[](_VexaImage* i) { return invertChannels(i, kChannelsAll); },
          +[](_VexaImage* i) { return desaturate(i, 1); }, +[](_VexaImage* i) { return adjustBrightness(i, 5); },
          +[](_VexaImage* i) { return adjustContrast(i, 5); }, +[](_VexaImage* i) { return adjustSaturation(i, 5); },
          +[](_VexaImage* i) { return shiftYellowTones(i, 0.65f); },
          +[](_VexaImage* i) { return saturationBandReds(i, -50); },
          +[](_VexaImage* i) { return blackWhiteMix(i, 40, 60, 40, 60, 20, 80); }}) {
        EXPECT_EQ(op(grey.get()), 0);
        EXPECT_EQ(op(nullptr), 0);
    }
    // The byte still holds the memset value 9, so no refused call wrote to it.
    EXPECT_EQ(grey->pData[5], 9);
}

TEST(Kernel, ContrastTable) {
    struct Case {
        int amount;
        int index;
        int entry;
    };
    // Amount 0 is the identity; at 100, 128 maps to 193 and 200 saturates at 255; at -100 every
    // entry is 63. Amounts of 500 and -500 give the same entries as 100 and -100.
    for (const Case c : {Case{0, 0, 0}, Case{0, 200, 200}, Case{100, 0, 0}, Case{100, 128, 193}, Case{100, 200, 255},
                         Case{-100, 0, 63}, Case{-100, 255, 63}, Case{50, 10, 0}, Case{50, 128, 160},
                         Case{500, 128, 193}, Case{-500, 77, 63}}) {
        int table[256];
        ASSERT_EQ(buildContrastTable(table, 256, c.amount), 1);
        EXPECT_EQ(table[c.index], c.entry) << "amount " << c.amount << " index " << c.index;
    }
    int table[10];
    // A 10-entry table is refused.
    EXPECT_EQ(buildContrastTable(table, 10, 20), 0);
}

TEST(Kernel, LevelsTables) {
    struct Case {
        double black, white, gamma;
        int index, entry;
    };
    // With black 50 and white 225, index 137 maps to 87 * 255 / 175 = 126.8, truncated to 126;
    // indices at or below black give 0. Black equal to white splits at 100, giving 0 at 100 and
    // 255 at 101. Gamma 2 lifts the curve: (64 / 255)^(1/2) * 255 = 127.7, so 127. The fractional
    // 50.9 and 225.7 still give 126, as 50 and 225 do.
    for (const Case c : {Case{50, 225, 1.0, 50, 0}, Case{50, 225, 1.0, 137, 126}, Case{50, 225, 1.0, 225, 255},
                         Case{50, 225, 1.0, 20, 0}, Case{100, 100, 1.0, 100, 0}, Case{100, 100, 1.0, 101, 255},
                         Case{0, 255, 2.0, 64, 127}, Case{50.9, 225.7, 1.0, 137, 126},
                         Case{100, 200, 0.5, 50, 0}}) {  // even power of a negative base still gives 0
        int table[256];
        ASSERT_EQ(buildLevelsTable(table, 256, c.black, c.white, c.gamma), 1);
        EXPECT_EQ(table[c.index], c.entry) << c.black << "," << c.white << "," << c.gamma << " @" << c.index;
    }
    int out[256];
    // Output levels map 0..255 onto 20..200: 128 becomes 20 + 128 * 180 / 255 = 110.4, and 20.7
    // acts as 20.
    ASSERT_EQ(buildOutputLevelsTable(out, 256, 20.7, 200), 1);
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[128], 110);
    EXPECT_EQ(out[255], 200);

    // Only red is levelled: 137 becomes 126, as in the table case above.
    EXPECT_EQ(afterKernel({137, 137, 137, 9}, [](_VexaImage* i) { adjustLevels(i, kChannelRed, 50, 225, 1.0); }),
              (Pixel{126, 137, 137, 9}));
    // Alpha 9 becomes 20 + 9 * 180 / 255 = 26.4, truncated to 26.
    EXPECT_EQ(afterKernel({0, 255, 0, 9}, [](_VexaImage* i) { adjustOutputLevels(i, kChannelsAll, 20, 200); }),
              (Pixel{20, 200, 20, 26}));  // the alpha bit is honoured by the table apply
    // A null image with the full 0..255 output range counts as done.
    EXPECT_EQ(adjustOutputLevels(nullptr, kChannelsAll, 0, 255), 1);
}

TEST(Kernel, InvertAndGrey) {
    // Alpha stays 40 even with kChannelsAll.
    EXPECT_EQ(afterKernel({10, 20, 30, 40}, [](_VexaImage* i) { invertChannels(i, kChannelsAll); }),
              (Pixel{245, 235, 225, 40}));
    // Mode 1 turns pure red 255 into 76, while mode 0 gives 255 / 3 = 85, the plain mean.
    EXPECT_EQ(afterKernel({255, 0, 0, 7}, [](_VexaImage* i) { desaturate(i, 1); }), (Pixel{76, 76, 76, 7}));
    EXPECT_EQ(afterKernel({255, 0, 0, 7}, [](_VexaImage* i) { desaturate(i, 0); }), (Pixel{85, 85, 85, 7}));
    EXPECT_EQ(afterKernel({255, 255, 255, 7}, [](_VexaImage* i) { desaturate(i, 1); }), (Pixel{255, 255, 255, 7}));

    // A fully transparent white pixel and an opaque green one.
    ScopedImage img = makeRecord(2, 1, {{255, 255, 255, 0}, {0, 100, 0, 255}});
    std::vector<unsigned char> plane(2);
    ASSERT_EQ(extractGreyPlane(img.get(), plane.data(), 2), 1);
    EXPECT_EQ(plane[0], 232);
    EXPECT_EQ(plane[1], 50);
}

TEST(Kernel, BlackWhiteMixPicksTheHueWeights) {
    // reds 40, yellows 60, greens 40, cyans 60, blues 20, magentas 80: the film look.
    struct Case {
        Pixel in;
        int grey;
    };
    for (const Case& c : {Case{{200, 100, 50, 1}, 120},  // 50 + (60*50 + 40*100 + 50) / 100
                          Case{{200, 50, 100, 1}, 130},  // magenta mid: 50 + (80*50 + 40*100 + 50) / 100
                          Case{{50, 200, 100, 1}, 120},  // cyan mid: 50 + (60*50 + 40*100 + 50) / 100
                          Case{{100, 200, 50, 1}, 120},  // yellow mid: 50 + (60*50 + 40*100 + 50) / 100
                          Case{{100, 50, 200, 1}, 110},  // blue, magenta mid: 50 + (80*50 + 20*100 + 50) / 100
                          Case{{50, 100, 200, 1}, 100},  // blue, cyan mid: 50 + (60*50 + 20*100 + 50) / 100
                          Case{{90, 90, 90, 1}, 90}}) {
        // All three colour channels receive the mixed grey, and alpha 1 is kept.
        EXPECT_EQ(afterKernel(c.in, [](_VexaImage* i) { blackWhiteMix(i, 40, 60, 40, 60, 20, 80); }),
                  (Pixel{c.grey, c.grey, c.grey, 1}))
            << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
    // Weights far above 100 saturate instead of wrapping.
    EXPECT_EQ(afterKernel({200, 100, 50, 1}, [](_VexaImage* i) { blackWhiteMix(i, 900, 900, 0, 0, 0, 0); }),
              (Pixel{255, 255, 255, 1}));
}

TEST(Kernel, BrightnessAndContrast) {
    EXPECT_EQ(adjustBrightness(nullptr, 0), 1);  // nothing to do counts as done
    EXPECT_EQ(adjustContrast(nullptr, 0), 1);
    // Brightness 300 pushes every channel past 255, where it saturates.
    EXPECT_EQ(afterKernel({10, 250, 128, 3}, [](_VexaImage* i) { adjustBrightness(i, 300); }),
              (Pixel{255, 255, 255, 3}));
    // -20 stops red at 0 and lowers the others by 20.
    EXPECT_EQ(afterKernel({10, 250, 128, 3}, [](_VexaImage* i) { adjustBrightness(i, -20); }), (Pixel{0, 230, 108, 3}));
    // Contrast -100 flattens each channel to 63, the entry the contrast table holds at -100.
    EXPECT_EQ(afterKernel({10, 250, 128, 3}, [](_VexaImage* i) { adjustContrast(i, -100); }), (Pixel{63, 63, 63, 3}));
}

TEST(Kernel, SaturationMatrixAndBands) {
    EXPECT_EQ(adjustSaturation(nullptr, 0), 1);
    ScopedImage img = patch();
    const auto before = bytes(img);
    // Amount 0 leaves the image as it was.
    EXPECT_EQ(adjustSaturation(img.get(), 0), 1);
    EXPECT_EQ(bytes(img), before);
    // -100 removes all saturation: each pixel turns grey and keeps its alpha.
    ASSERT_EQ(adjustSaturation(img.get(), -100), 1);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Pixel p = pixelAt(img, x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            EXPECT_EQ(p[3], before[(y * 16 + x) * 4 + 3]);
        }
    }

    // amount 50 counts three times: factor 2.5, k -1.5.
    int ro[256], rr[256], go[256], gg[256], bo[256], bb[256];
    ASSERT_EQ(buildSaturationTables(ro, rr, go, gg, bo, bb, 256, 50), 1);
    EXPECT_EQ(ro[100], -46);  // trunc(-1.5 * 0.3086 * 100)
    EXPECT_EQ(rr[100], 203);  // trunc((2.5 - 0.4629) * 100)
    // Entries may exceed the byte range: bb at 200 is 475.
    EXPECT_EQ(bb[200], 475);
    // A table length below 256 is refused.
    EXPECT_EQ(buildSaturationTables(ro, rr, go, gg, bo, bb, 128, 50), 0);

    using Op = int (*)(_VexaImage*, int);
    struct Case {
        Op op;
        Pixel in;
        bool changes;
    };
    const Case cases[] = {
        {adjustSaturationReds, {200, 200, 10, 255}, false},  // red not strictly largest
        {adjustSaturationReds, {200, 100, 10, 255}, true},
        {adjustSaturationGreens, {100, 200, 10, 255}, true},
        {adjustSaturationGreens, {200, 100, 10, 255}, false},
        {adjustSaturationBlues, {10, 100, 200, 255}, true},
        {adjustSaturationBlues, {10, 200, 200, 255}, false},
        {adjustSaturationCyans, {10, 100, 200, 255}, true},
        {adjustSaturationCyans, {100, 100, 200, 255}, false},
        {adjustSaturationYellows, {200, 100, 10, 255}, true},
        {adjustSaturationYellows, {200, 10, 10, 255}, false},
        {adjustSaturationYellowsNarrow, {200, 150, 100, 255}, true},   // 50 / 50 = 1
        {adjustSaturationYellowsNarrow, {200, 110, 100, 255}, false},  // 90 / 10 = 9
    };
    for (const Case& c : cases) {
        // Each band runs at -60; the case holds when the pixel changes exactly when expected.
        const Pixel out = afterKernel(c.in, [&](_VexaImage* i) { EXPECT_EQ(c.op(i, -60), 1); });
        EXPECT_EQ(out != c.in, c.changes) << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
}

TEST(Kernel, SaturationInLightnessTerms) {
    struct Case {
        int amount;
        Pixel in, want;
    };
    for (const Case& c :
         {Case{50, {200, 100, 50, 9}, {250, 84, 0, 9}}, Case{-50, {200, 100, 50, 9}, {163, 112, 87, 9}},
          Case{100, {80, 80, 80, 9}, {80, 80, 80, 9}}, Case{-100, {200, 100, 50, 9}, {125, 125, 125, 9}},
          Case{30, {120, 100, 90, 9}, {126, 98, 84, 9}}}) {
        // Amount 100 leaves a grey pixel grey, and -100 takes 200, 100, 50 to 125, the mean of its
        // largest and smallest channels.
        EXPECT_EQ(afterKernel(c.in, [&](_VexaImage* i) { EXPECT_EQ(adjustSaturationHsl(i, c.amount), 1); }), c.want)
            << c.amount;
    }
}

TEST(Kernel, YellowTones) {
    struct Case {
        Pixel in, want;
    };
    for (const Case& c : {Case{{100, 100, 50, 1}, {100, 100, 100, 1}},    // R = G: turns grey
                          Case{{200, 190, 10, 1}, {200, 200, 200, 1}},    // d1 / d2 >= 3
                          Case{{200, 50, 40, 1}, {200, 50, 40, 1}},       // d2 / d1 > 2
                          Case{{200, 150, 100, 1}, {200, 166, 132, 1}},   // scaled by the strength
                          Case{{200, 180, 150, 1}, {200, 192, 172, 1}},   // d2 / d1 = 0
                          Case{{180, 200, 150, 1}, {192, 200, 172, 1}},   // green the largest
                          Case{{50, 100, 200, 1}, {50, 100, 200, 1}}}) {  // blue not the smallest
        // Strength 0.65 throughout; the cases cover both the branches that shift the pixel and
        // those that return it unchanged.
        EXPECT_EQ(afterKernel(c.in, [](_VexaImage* i) { shiftYellowTones(i, 0.65f); }), c.want)
            << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
}

TEST(Kernel, HueBands) {
    using Op = int (*)(_VexaImage*, int);
    struct Case {
        Op op;
        int amount;
        Pixel in, want;
    };
    const Case cases[] = {
        {saturationBandMagentas, -50, {200, 50, 100, 1}, {157, 50, 86, 1}},  // h 0.5
        {saturationBandMagentas, -50, {110, 10, 100, 1}, {60, 10, 55, 1}},   // h 9: whole shifts
        {saturationBandMagentas, -50, {150, 50, 150, 1}, {100, 50, 100, 1}},
        {saturationBandMagentas, 100, {250, 50, 250, 1}, {255, 50, 255, 1}},  // kept within bytes
        {saturationBandMagentas, -50, {50, 100, 200, 1}, {50, 100, 200, 1}},
        {saturationBandBlues, -50, {50, 100, 200, 1}, {50, 82, 144, 1}},
        {saturationBandBlues, 50, {50, 100, 200, 1}, {106, 137, 200, 1}},
        {saturationBandBlues, -50, {50, 100, 110, 1}, {50, 100, 110, 1}},   // g 0.2
        {saturationBandBlues, -100, {50, 150, 181, 1}, {50, 151, 181, 1}},  // g 0.31 is past 0.3
        {saturationBandBlues, -50, {100, 100, 200, 1}, {100, 100, 150, 1}},
        {saturationBandBlues, 50, {100, 100, 200, 1}, {150, 150, 200, 1}},
        {saturationBandBlues, 100, {10, 10, 250, 1}, {250, 250, 250, 1}},
        {saturationBandReds, -50, {200, 100, 50, 1}, {144, 82, 50, 1}},
        {saturationBandReds, -100, {181, 150, 50, 1}, {181, 150, 50, 1}},  // g 0.31 is within 0.33
        {saturationBandReds, 50, {200, 80, 80, 1}, {200, 140, 140, 1}},
        {saturationBandReds, -500, {200, 80, 80, 1}, {80, 80, 80, 1}},  // amount clamped to -100
    };
    for (const Case& c : cases) {
        // Each op must report 1, even when the amount or the result has to be clamped.
        EXPECT_EQ(afterKernel(c.in, [&](_VexaImage* i) { EXPECT_EQ(c.op(i, c.amount), 1); }), c.want)
            << c.amount << " on " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
}

TEST(Kernel, BoxBlurMatchesTheWindowMeanEverywhere) {
    // Brute force over the in-plane part of each window, truncating as the blur does; a
    // narrow plane and one wide enough for whole vector blocks of whole windows.
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{173, 9}, std::pair{301, 5}}) {
        // Pseudo-random plane from a linear congruential generator, keeping its top byte; the
        // fixed seed gives the same data on every run.
        std::vector<unsigned char> plane(w * h);
        unsigned state = 7;
        for (auto& v : plane) {
            state = state * 1664525u + 1013904223u;
            v = static_cast<unsigned char>(state >> 24);
        }
        // 128 is the widest window with 16-bit sums, 129 the narrowest past it; 10 and 16
        // have a 16-bit multiplier, 8 and 101 divide through the float reciprocal.
        for (int r : {0, 1, 2, 3, 8, 10, 16, 18, 40, 101, 128, 129}) {
            std::vector<unsigned char> out(w * h);
            // Radius 0 is accepted; the reference then reproduces the plane itself.
            ASSERT_EQ(boxBlurPlane(out.data(), plane.data(), out.size(), w, h, r), 1);
            int mismatches = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Separable: rows are averaged first, then the columns of those averages.
                    int colSum = 0, colCount = 0;
                    // The window is clipped to the plane, so edge pixels average fewer values.
                    for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy, ++colCount) {
                        int rowSum = 0, rowCount = 0;
                        for (int xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); ++xx, ++rowCount)
                            rowSum += plane[yy * w + xx];
                        // Each row mean is truncated before the column mean, which is truncated
                        // again.
                        colSum += rowSum / rowCount;
                    }
                    if (out[y * w + x] != colSum / colCount) ++mismatches;
                }
            }
            EXPECT_EQ(mismatches, 0) << "radius " << r << " width " << w;
        }
    }
}

TEST(Kernel, BoxBlurShrinksAtTheEdges) {
    // Width 5, height 1, radius 1: pixel 1 averages 0, 0, 255 to 85, while pixel 0 averages only
    // the two zeros.
    const unsigned char line[5] = {0, 0, 255, 0, 0};
    unsigned char out[5];
    ASSERT_EQ(boxBlurPlane(out, line, 5, 5, 1, 1), 1);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{0, 85, 85, 85, 0}));

    unsigned char square[9] = {0, 0, 0, 0, 90, 0, 0, 0, 0};
    ASSERT_EQ(boxBlurPlane(square, square, 9, 3, 3, 1), 1);  // in place works too
    // Corner: row means 0 and 45 give 22; edge: 0 and 30 give 15; centre: 0, 30 and 0 give 10.
    EXPECT_EQ(std::vector<int>(square, square + 9), (std::vector<int>{22, 15, 22, 15, 10, 15, 22, 15, 22}));

    unsigned char big[4] = {10, 20, 30, 40};
    // Radius 1000 covers the whole 2x2 plane: row means 15 and 35, then 25.
    ASSERT_EQ(boxBlurPlane(out, big, 4, 2, 2, 1000), 1);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{25, 25, 25, 25}));

    // Refused: a size of 4 for a 5x1 plane, a null output and a negative radius.
    EXPECT_EQ(boxBlurPlane(out, line, 4, 5, 1, 1), 0);
    EXPECT_EQ(boxBlurPlane(nullptr, line, 5, 5, 1, 1), 0);
    EXPECT_EQ(boxBlurPlane(out, line, 5, 5, 1, -1), 0);
}
