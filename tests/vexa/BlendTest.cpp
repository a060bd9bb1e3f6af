/*
 * Tests the per-byte blend kernels and the layer, solid-colour and radial-gradient compositors
 * built on them. blendByMode sends a mode code to its byte kernel, and codes it does not match,
 * such as 999, return the top byte. blendLayer and its rectangle form first mix the kernel result
 * with the base by the top pixel's alpha, then mix that with the base by opacity; they do this
 * only on the colour channels selected by the mask and never write alpha. The rectangle forms cut
 * both rectangles to both images. They refuse mismatched sizes, null records and other depths
 * without writing anything. referenceBlend restates the arithmetic so that the fast rows can be
 * compared byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VexaImage/blend/VexaBlend.h"
#include "tests/vexa/ColorTestImages.h"

using namespace vexa;
using namespace colortest;

namespace {

// Every named mode plus the raw code 1, which HandWorkedPairs shows returning the top byte, so
// loops over this list also cover an unnamed code.
const BlendModeCode kAllModes[] = {
    kBlendColorBurn,  kBlendColorDodge,  kBlendDarken,      kBlendDifference, kBlendExclusion, kBlendHardLight,
    kBlendLighten,    kBlendLinearLight, kBlendMultiply,    kBlendOverlay,    kBlendScreen,    kBlendSoftLight,
    kBlendVividLight, kBlendPinLight,    kBlendLinearDodge, kBlendLinearBurn, kBlendNormal,    1};

}  // namespace

TEST(BlendKernels, HandWorkedPairs) {
    struct Case {
        BlendModeCode mode;
        int s, d, want;
    };
    // Arguments are top s, then base d. Overlay 200 over 100 takes its dark branch because d is
    // below 128: 2 * 200 * 100 / 255 = 156.9, giving 157. Colour dodge 128 over 100 is 100 * 255 /
    // 127 = 200.8, giving 200. Pin light 200 over 100 is max(100, 2 * 200 - 255) = 145. Vivid
    // light with s = 255 flips from 0 to 255 as d goes from 0 to 1, an edge worth keeping pinned.
    const Case cases[] = {
        {kBlendMultiply, 255, 255, 255},
        {kBlendMultiply, 128, 128, 64},
        {kBlendMultiply, 0, 200, 0},
        {kBlendScreen, 0, 0, 0},
        {kBlendScreen, 255, 17, 255},
        {kBlendScreen, 128, 128, 192},
        {kBlendOverlay, 200, 100, 157},
        {kBlendOverlay, 100, 200, 188},
        {kBlendHardLight, 100, 200, 157},
        {kBlendHardLight, 200, 100, 188},
        {kBlendColorBurn, 0, 200, 0},
        {kBlendColorBurn, 128, 200, 146},
        {kBlendColorBurn, 10, 0, 0},
        {kBlendColorDodge, 255, 0, 255},
        {kBlendColorDodge, 128, 100, 200},
        {kBlendColorDodge, 200, 100, 255},
        {kBlendDarken, 50, 100, 50},
        {kBlendLighten, 50, 100, 100},
        {kBlendDifference, 50, 100, 50},
        {kBlendDifference, 100, 50, 50},
        {kBlendExclusion, 100, 200, 143},
        {kBlendExclusion, 255, 255, 0},
        {kBlendLinearLight, 100, 200, 145},
        {kBlendLinearLight, 255, 255, 255},
        {kBlendLinearLight, 0, 100, 0},
        {kBlendSoftLight, 200, 100, 134},  // 16 * sqrt(100) = 160
        {kBlendSoftLight, 50, 100, 64},
        {kBlendSoftLight, 128, 0, 0},
        {kBlendSoftLight, 255, 255, 255},
        {kBlendVividLight, 200, 100, 231},
        {kBlendVividLight, 50, 100, 0},
        {kBlendVividLight, 100, 200, 184},
        {kBlendVividLight, 255, 0, 0},
        {kBlendVividLight, 255, 1, 255},
        {kBlendVividLight, 0, 255, 0},
        {kBlendPinLight, 200, 100, 145},
        {kBlendPinLight, 100, 250, 200},
        {kBlendPinLight, 100, 50, 50},
        {kBlendLinearDodge, 200, 100, 255},
        {kBlendLinearDodge, 10, 20, 30},
        {kBlendLinearBurn, 200, 100, 45},
        {kBlendLinearBurn, 10, 20, 0},
        {kBlendNormal, 33, 200, 33},
        {1, 33, 200, 33},
        {999, 7, 200, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blendByMode(c.mode, static_cast<uint8_t>(c.s), static_cast<uint8_t>(c.d)), c.want)
            << "mode " << c.mode << " s " << c.s << " d " << c.d;
    }
    // The named kernels must give the same bytes as the dispatcher does for their modes.
    EXPECT_EQ(multiplyByte(128, 128), 64);
    EXPECT_EQ(softLightByte(200, 100), 134);
    EXPECT_EQ(vividLightByte(255, 0), 0);
}

// Checks all 65536 pairs for ordering rules rather than exact values, so a kernel can be reworked
// and still be caught if it overflows a byte or darkens where it should lighten.
TEST(BlendKernels, EachModeMovesTheBaseTheRightWayOverAllPairs) {
    // A wrapped or mis-signed intermediate shows up as a result on the wrong side of d.
    for (int s = 0; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) {
            const uint8_t S = static_cast<uint8_t>(s), D = static_cast<uint8_t>(d);
            const int lo = std::min(s, d), hi = std::max(s, d);
            ASSERT_LE(multiplyByte(S, D), lo) << s << "," << d;
            ASSERT_EQ(multiplyByte(S, D), multiplyByte(D, S));
            ASSERT_GE(screenByte(S, D), hi) << s << "," << d;
            ASSERT_EQ(screenByte(S, D), screenByte(D, S));
            ASSERT_EQ(minByte(S, D), lo);
            ASSERT_EQ(maxByte(S, D), hi);
            ASSERT_EQ(differenceByte(S, D), hi - lo);
            ASSERT_EQ(exclusionByte(S, D), exclusionByte(D, S));
            ASSERT_GE(colorDodgeByte(S, D), d) << s << "," << d;
            ASSERT_LE(colorBurnByte(S, D), d) << s << "," << d;
            ASSERT_GE(linearDodgeByte(S, D), hi);
            ASSERT_LE(linearBurnByte(S, D), lo);
            ASSERT_EQ(overlayByte(S, D), hardLightByte(D, S)) << "overlay is hard light with roles exchanged";
            // Light modes lighten for a top of 128 or more and darken below.
            for (BlendModeCode mode :
                 {kBlendHardLight, kBlendOverlay, kBlendSoftLight, kBlendVividLight, kBlendLinearLight}) {
                const int v = blendByMode(mode, S, D);
                // 128 is the split between a darkening and a lightening top for every light-style
                // mode in the list.
                if (s >= 128) {
                    ASSERT_GE(v, d) << "mode " << mode << " " << s << "," << d;
                } else {
                    ASSERT_LE(v, d) << "mode " << mode << " " << s << "," << d;
                }
            }
        }
    }
}

// The weights are in 16.16 fixed point and sum to 65536; the third argument weights the second
// byte and the fourth weights the first, so 32768 each gives (10 * 32768 + 200 * 32768) >> 16 =
// 105.
TEST(BlendKernels, Byte16Mix) {
    EXPECT_EQ(blendByte16(10, 200, 0, 65536), 10);
    EXPECT_EQ(blendByte16(10, 200, 65536, 0), 200);
    EXPECT_EQ(blendByte16(10, 200, 32768, 32768), 105);
}

// Opacity becomes l = opacity * 65536 / 255 and top alpha becomes t = a * 257, or 65536 when a is
// 255; the kernel result is mixed with the base by t first, then that with the base by l, and
// opacity is clamped to 0 through 255 beforehand.
TEST(BlendLayer, AlphaAndOpacityWeighTheKernel) {
    struct Case {
        const char* what;
        Rgba base, top;
        BlendModeCode mode;
        int opacity;
        Rgba want;
    };
    const Case cases[] = {
        {"multiply, opaque, full", {200, 128, 255, 50}, {0, 128, 255, 255}, kBlendMultiply, 255, {0, 64, 255, 50}},
        // w = 0, l = 32896: (200 * 32640) >> 16 = 99
        {"multiply at opacity 128", {200, 200, 200, 255}, {0, 0, 0, 255}, kBlendMultiply, 128, {99, 99, 99, 255}},
        // t = 128 * 257: (32896 * 255) >> 16 = 127
        {"normal, half-transparent top", {0, 0, 0, 10}, {255, 255, 255, 128}, kBlendNormal, 255, {127, 127, 127, 10}},
        {"transparent top leaves the base", {1, 2, 3, 4}, {255, 255, 255, 0}, kBlendScreen, 255, {1, 2, 3, 4}},
        {"opacity above 255 counts as 255", {200, 200, 200, 255}, {0, 0, 0, 255}, kBlendNormal, 999, {0, 0, 0, 255}},
        {"negative opacity counts as 0", {200, 200, 200, 255}, {0, 0, 0, 255}, kBlendNormal, -5, {200, 200, 200, 255}},
    };
    for (const Case& c : cases) {
        ScopedImage base = row({c.base});
        ScopedImage top = row({c.top});
        // The base's alpha comes through unchanged in every case, including under an opaque top.
        ASSERT_EQ(blendLayer(base.get(), top.get(), kChannelsAll, c.mode, c.opacity), 1) << c.what;
        EXPECT_EQ(pixel(base, 0), c.want) << c.what;
    }
}

// At opacity 0, and again when every top alpha is 0, both weights collapse to the base, so every
// mode must be a no-op.
TEST(BlendLayer, OpacityZeroAndTransparentLayersChangeNothingInAnyMode) {
    for (BlendModeCode mode : kAllModes) {
        ScopedImage base = noise(9, 7, 1);
        ScopedImage top = noise(9, 7, 2);
        const Rgba before = bytes(base);
        ASSERT_EQ(blendLayer(base.get(), top.get(), kChannelsAll, mode, 0), 1);
        EXPECT_EQ(bytes(base), before) << "mode " << mode;

        // Clears only the alpha byte of each top pixel; the colours stay random, so any kernel
        // output that leaked through would show.
        for (int i = 0; i < 9 * 7; ++i) top->pData[4 * i + 3] = 0;
        ASSERT_EQ(blendLayer(base.get(), top.get(), kChannelsAll, mode, 255), 1);
        EXPECT_EQ(bytes(base), before) << "mode " << mode;
    }
}

// Mask bits pick colour channels independently; kChannelAlpha on its own writes nothing, because
// alpha is never a blend target.
TEST(BlendLayer, MaskSelectsColourChannelsAndAlphaIsNeverWritten) {
    struct Case {
        ChannelMask mask;
        Rgba want;
    };
    const Case cases[] = {
        {kChannelBlue, {10, 20, 0, 40}},   {kChannelRed | kChannelGreen, {0, 0, 30, 40}},
        {kChannelsColour, {0, 0, 0, 40}},  {kChannelsAll, {0, 0, 0, 40}},
        {kChannelAlpha, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        ScopedImage base = row({{10, 20, 30, 40}});
        ScopedImage top = row({{0, 0, 0, 255}});
        ASSERT_EQ(blendLayer(base.get(), top.get(), c.mask, kBlendNormal, 255), 1);
        EXPECT_EQ(pixel(base, 0), c.want) << "mask " << c.mask;
    }
}

// A layer of another size, a null record on either side and a 24-bit layer are each refused with
// 0.
TEST(BlendLayer, RefusalsLeaveTheBaseUntouched) {
    ScopedImage base = noise(4, 4, 3);
    const Rgba before = bytes(base);
    ScopedImage smaller = noise(4, 3, 4);
    ScopedImage grey24 = ScopedImage::create(4, 4, 24);
    EXPECT_EQ(blendLayer(base.get(), smaller.get(), kChannelsAll, kBlendNormal, 255), 0);
    EXPECT_EQ(blendLayer(base.get(), nullptr, kChannelsAll, kBlendNormal, 255), 0);
    EXPECT_EQ(blendLayer(nullptr, base.get(), kChannelsAll, kBlendNormal, 255), 0);
    EXPECT_EQ(blendLayer(base.get(), grey24.get(), kChannelsAll, kBlendNormal, 255), 0);

    ScopedImage big = noise(100, 100, 5);
    ScopedImage layer = noise(100, 100, 6);
    const Rgba bigBefore = bytes(big);
    // The base rectangle is 100 by 100 and the layer rectangle 100 by 99; unequal rectangle sizes
    // are refused, even though both fit their images.
    EXPECT_EQ(blendLayerRect(big.get(), layer.get(), 0, 0, 100, 100, 0, 0, 100, 99, kChannelsAll, kBlendNormal, 255),
              0);
    EXPECT_EQ(blendLayerRect(big.get(), nullptr, 0, 0, 1, 1, 0, 0, 1, 1, kChannelsAll, kBlendNormal, 255), 0);
    // Refusals must happen before any write, so both bases match their snapshots.
    EXPECT_EQ(bytes(big), bigBefore);
    EXPECT_EQ(bytes(base), before);
}

TEST(BlendLayer, RectanglesAreCutToBothImages) {
    // Base rectangle (2, 2, 4, 4) against layer rectangle (-1, 0, 4, 4): only offset 1 of
    // each row lies inside both, i.e. base (3, y) takes layer (0, y - 2) for y = 2, 3.
    ScopedImage base = makeImage(4, 4, {9, 9, 9, 9});
    ScopedImage layer = ScopedImage::create(4, 4);
    // Red is the pixel index and green is 100 plus it, so each written pixel shows which layer
    // pixel it came from.
    for (int i = 0; i < 16; ++i) {
        uint8_t* p = layer->pData + 4 * i;
        p[0] = static_cast<uint8_t>(i);
        p[1] = static_cast<uint8_t>(100 + i);
        p[2] = 50;
        p[3] = 255;
    }
    ASSERT_EQ(blendLayerRect(base.get(), layer.get(), 2, 2, 4, 4, -1, 0, 4, 4, kChannelsAll, kBlendNormal, 255), 1);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            Rgba want{9, 9, 9, 9};
            if (x == 3 && y >= 2) {
                const int i = (y - 2) * 4;  // layer (0, y - 2)
                want = {static_cast<uint8_t>(i), static_cast<uint8_t>(100 + i), 50, 9};
            }
            EXPECT_EQ(pixel(base, x, y), want) << x << "," << y;
        }
    }

    // Entirely outside: done, nothing to do.
    const Rgba before = bytes(base);
    // A base rectangle wholly past the image clips to nothing, and that still counts as success.
    EXPECT_EQ(blendLayerRect(base.get(), layer.get(), 10, 10, 3, 3, 0, 0, 3, 3, kChannelsAll, kBlendNormal, 255), 1);
    EXPECT_EQ(bytes(base), before);
}

TEST(BlendColor, SolidColourOntoAClippedRectangle) {
    ScopedImage img = makeImage(3, 2, {128, 128, 128, 60});
    // The rectangle (1, -5, 10, 6) clips to columns 1 and 2 of row 0. Multiply gives 128 * 128 /
    // 255 = 64 for red, 0 for green and 128 for blue against 255, and alpha 60 is untouched.
    ASSERT_EQ(blendColorRect(img.get(), 128, 0, 255, 1, -5, 10, 6, kChannelsColour, kBlendMultiply, 255), 1);
    EXPECT_EQ(pixel(img, 0, 0), (Rgba{128, 128, 128, 60}));
    EXPECT_EQ(pixel(img, 1, 0), (Rgba{64, 0, 128, 60}));
    EXPECT_EQ(pixel(img, 2, 0), (Rgba{64, 0, 128, 60}));
    EXPECT_EQ(pixel(img, 0, 1), (Rgba{128, 128, 128, 60}));

    ScopedImage whole = makeImage(2, 2, {200, 200, 200, 255});
    // Normal at opacity 128 on green only: l = 32896, so 200 * (65536 - 32896) >> 16 = 99.
    ASSERT_EQ(blendColor(whole.get(), 0, 0, 0, kChannelGreen, kBlendNormal, 128), 1);
    EXPECT_EQ(pixel(whole, 1, 1), (Rgba{200, 99, 200, 255}));

    // Out-of-range colours are clamped to bytes, not wrapped.
    ScopedImage clamp = row({{10, 10, 10, 255}});
    ASSERT_EQ(blendColor(clamp.get(), 300, -4, 256, kChannelsAll, kBlendNormal, 255), 1);
    EXPECT_EQ(pixel(clamp, 0), (Rgba{255, 0, 255, 255}));

    EXPECT_EQ(blendColor(nullptr, 1, 2, 3, kChannelsAll, kBlendNormal, 255), 0);
    ScopedImage grey24 = ScopedImage::create(2, 2, 24);
    // Solid-colour blends refuse a 24-bit record just as layer blends do.
    EXPECT_EQ(blendColorRect(grey24.get(), 1, 2, 3, 0, 0, 1, 1, kChannelsAll, kBlendNormal, 255), 0);
}

TEST(BlendRadial, StopsByDistanceWithTheirAlpha) {
    // Centre (0, 0), radius 4, black to white: entries 0, 63, 127, 191, 255; the last stop
    // beyond the radius.
    ScopedImage img = makeImage(9, 1, {100, 100, 100, 77});
    // The high byte is alpha, so the first stop is opaque black and the second opaque white.
    const uint32_t colors[] = {0xFF000000u, 0xFFFFFFFFu};
    // Stop positions are fractions of the radius; a first stop other than 0 is refused further
    // down.
    const float ends[] = {0, 1};
    ASSERT_EQ(blendRadialGradient(img.get(), 0, 0, 4, colors, ends, 2, kChannelsAll, kBlendNormal, 255), 1);
    // Entry x is x / 4 of the way along, with fractions dropped: 255 * 1 / 4 = 63.75 gives 63.
    // Pixels past the radius keep the last stop.
    const int want[] = {0, 63, 127, 191, 255, 255, 255, 255, 255};
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(pixel(img, x), (Rgba{static_cast<uint8_t>(want[x]), static_cast<uint8_t>(want[x]),
                                       static_cast<uint8_t>(want[x]), 77}))
            << x;

    // A transparent end: the gradient's alpha weighs it in like a layer's.
    ScopedImage fade = makeImage(9, 1, {100, 100, 100, 255});
    const uint32_t fading[] = {0xFF000000u, 0x00000000u};
    ASSERT_EQ(
        blendRadialGradientRect(fade.get(), 0, 0, 4, fading, ends, 2, 0, 0, 3, 1, kChannelsAll, kBlendNormal, 255), 1);
    EXPECT_EQ(pixel(fade, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(fade, 2), (Rgba{50, 50, 50, 255}));  // alpha 127: (32897 * 100 + 32639 * 0) >> 16
    EXPECT_EQ(pixel(fade, 3), (Rgba{100, 100, 100, 255})) << "outside the rectangle";

    const Rgba before = bytes(img);
    const float bad[] = {0.2f, 1};
    // A first stop at 0.2, a negative radius and a null record are each refused, and img must
    // match its snapshot afterwards.
    EXPECT_EQ(blendRadialGradient(img.get(), 0, 0, 4, colors, bad, 2, kChannelsAll, kBlendNormal, 255), 0);
    EXPECT_EQ(blendRadialGradient(img.get(), 0, 0, -1, colors, ends, 2, kChannelsAll, kBlendNormal, 255), 0);
    EXPECT_EQ(blendRadialGradient(nullptr, 0, 0, 4, colors, ends, 2, kChannelsAll, kBlendNormal, 255), 0);
    EXPECT_EQ(bytes(img), before);
}

namespace {

// The compositing exactly as stated, branch by branch, one pixel at a time.
void referenceBlend(ScopedImage& base, const ScopedImage& top, ChannelMask mask, BlendModeCode mode, int opacity) {
    // Opacity in 16.16 fixed point: 255 gives exactly 65536, and 128 gives 32896.
    const int l = opacity * 65536 / 255;
    for (int i = 0; i < base->nWidth * base->nHeight; ++i) {
        uint8_t* p = base->pData + 4 * i;
        const uint8_t* q = top->pData + 4 * i;
        for (int c = 0; c < 3; ++c) {
            // Bit c selects channel c, red first; alpha (c = 3) is never visited, matching the
            // compositor.
            if (!(mask & (1u << c))) continue;
            const int d = p[c];
            // The kernel takes the top byte first and the base byte second, the same order as in
            // HandWorkedPairs.
            const int w = blendByMode(mode, q[c], p[c]);
            const int a = q[3];
            // An opaque top maps to exactly 65536 rather than 255 * 257 = 65535, so a full top
            // reproduces the kernel result with no loss.
            const int t = a == 255 ? 65536 : a * 257;
            const int A = t == 0 ? d : (a == 255 ? w : ((65536 - t) * d + t * w) >> 16);
            p[c] = static_cast<uint8_t>(l == 0 ? d : (l == 65536 ? A : (d * (65536 - l) + A * l) >> 16));
        }
    }
}

}  // namespace

// Covers every mode, four opacities and three masks, so that any shortcut the fast rows take for
// opaque tops or full opacity must match the general formula exactly.
TEST(BlendLayer, FastRowsGiveTheBytesOfTheStatedArithmetic) {
    // Rows 0-3 opaque (the kernel-only path), rows 4-7 with varied alpha.
    ScopedImage top = noise(37, 8, 7);
    for (int i = 0; i < 37 * 4; ++i) top->pData[4 * i + 3] = 255;
    for (BlendModeCode mode : kAllModes) {
        // 255 and 254 separate the full-opacity shortcut from the general path; 128 and 1 test mid
        // and tiny weights.
        for (int opacity : {255, 254, 128, 1}) {
            for (ChannelMask mask : {kChannelsAll, kChannelGreen, kChannelRed | kChannelBlue}) {
                ScopedImage fast = noise(37, 8, 8);
                ScopedImage slow = noise(37, 8, 8);
                ASSERT_EQ(blendLayer(fast.get(), top.get(), mask, mode, opacity), 1);
                referenceBlend(slow, top, mask, mode, opacity);
                ASSERT_EQ(bytes(fast), bytes(slow)) << "mode " << mode << " opacity " << opacity << " mask " << mask;
            }
        }
    }
}

// If the rows were read after being written, pixel 2 would take pixel 1's new value (10, 20, 30)
// instead of its original (100, 110, 120).
TEST(BlendLayer, ALayerSharingTheBasePixelsBlendsFromItsOriginalRow) {
    ScopedImage img = row({{10, 20, 30, 255}, {100, 110, 120, 255}, {200, 210, 220, 255}});
    // Shift by one pixel within the same record: each pixel takes its left neighbour's original.
    ASSERT_EQ(blendLayerRect(img.get(), img.get(), 1, 0, 2, 1, 0, 0, 2, 1, kChannelsAll, kBlendNormal, 255), 1);
    EXPECT_EQ(pixel(img, 1), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(pixel(img, 2), (Rgba{100, 110, 120, 255}));
}
