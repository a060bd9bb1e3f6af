/*
 * Checks pixels:: byte arithmetic against fixed expected values. Premultiplying computes c * a /
 * 255 rounded down. Unpremultiplying computes c * 255 / a rounded down, clamped to 255, and gives
 * 0 at alpha 0. The last two tests check that the native swizzles and toNative/fromNative map each
 * byte layout onto one 32-bit word and back unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kit/graphics/PixelConvert.h"

using namespace kit;

TEST(PixelConvert, PremultiplyTruncatesLikeThePixelLibrary) {
    struct Case {
        uint8_t c, a, premultiplied;
    };
    // {99, 128, 49}: 99 * 128 / 255 is 49.69, which is truncated to 49 where rounding would give
    // 50.
    const Case cases[] = {
        {255, 128, 128}, {255, 0, 0}, {255, 255, 255}, {99, 128, 49},  {199, 128, 99},
        {1, 128, 0},     {2, 128, 1}, {200, 1, 0},     {254, 254, 253}, {0, 200, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixels::premultiply(c.c, c.a), c.premultiplied) << int(c.c) << " at " << int(c.a);
}

TEST(PixelConvert, UnpremultiplyTruncatesClampsAndClearsZeroAlpha) {
    struct Case {
        uint8_t c, a, straight;
    };
    // {50, 128, 99}: 50 * 255 / 128 is 99.6, which becomes 99. {3, 2, 255}: 382 clamps to 255.
    const Case cases[] = {
        {50, 128, 99}, {100, 128, 199}, {0, 128, 0}, {128, 128, 255}, {10, 0, 0},
        {30, 255, 30}, {1, 2, 127},     {3, 2, 255},  // colour above alpha: clamped
        {127, 254, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixels::unpremultiply(c.c, c.a), c.straight) << int(c.c) << " at " << int(c.a);
}

TEST(PixelConvert, PremultipliedRoundTripLosesAtMostOne) {
    // Through straight alpha and back, every premultiplied value comes back or one below;
    // opaque and fully transparent pixels come back exactly.
    for (int a : {1, 2, 3, 17, 64, 127, 128, 129, 200, 254, 255}) {
        for (int c = 0; c <= a; ++c) {
            const int back = pixels::premultiply(pixels::unpremultiply(uint8_t(c), uint8_t(a)), uint8_t(a));
            ASSERT_TRUE(back == c || back == c - 1) << c << " at " << a << " came back " << back;
            if (a == 255) {
                ASSERT_EQ(back, c);
            }
        }
    }
    // 49 at alpha 128 unpremultiplies to 97 (49 * 255 / 128 = 97.6), which premultiplies back to
    // 48 (97 * 128 / 255 = 48.7): the one level lost.
    EXPECT_EQ(pixels::premultiply(pixels::unpremultiply(49, 128), 128), 48);
    EXPECT_EQ(pixels::unpremultiply(0, 0), 0);
}

TEST(PixelConvert, NativeWordsSwizzleBothWays) {
    const uint8_t rgba[8] = {10, 20, 30, 40, 255, 0, 128, 255};
    uint8_t native[8], back[8];
    pixels::rgbaPremultipliedToNative(rgba, native, 2);
    uint32_t w0;
    std::memcpy(&w0, native, 4);
    // In memory on a little-endian host this word is 30, 20, 10, 40, that is blue, green, red,
    // alpha.
    EXPECT_EQ(w0, 0x280A141Eu);  // A R G B in one word
    pixels::nativeToRGBAPremultiplied(native, back, 2);
    EXPECT_EQ(0, std::memcmp(rgba, back, 8));
}

TEST(PixelConvert, ToAndFromNativeKeepEveryContextFormat) {
    // One premultiplied pixel (r 90, g 60, b 30, a 120) in each layout a context may use.
    struct Case {
        AlphaInfo alpha;
        ByteOrder order;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {AlphaInfo::PremultipliedLast, ByteOrder::Default, {90, 60, 30, 120}},
        {AlphaInfo::PremultipliedFirst, ByteOrder::Default, {120, 90, 60, 30}},
        {AlphaInfo::PremultipliedFirst, ByteOrder::Little32, {30, 60, 90, 120}},
        {AlphaInfo::PremultipliedLast, ByteOrder::Little32, {120, 30, 60, 90}},
    };
    for (const Case& c : cases) {
        PixelFormat f;
        f.alpha = c.alpha;
        f.order = c.order;
        uint8_t native[4], out[4];
        pixels::toNative(c.bytes.data(), f, 1, 1, native, 4);
        uint32_t w;
        std::memcpy(&w, native, 4);
        // Every layout must yield the same word: alpha 120 (0x78), red 90 (0x5A), green 60 (0x3C)
        // and blue 30 (0x1E).
        EXPECT_EQ(w, 0x785A3C1Eu) << int(c.alpha) << "/" << int(c.order);
        pixels::fromNative(native, 4, 1, 1, out, f);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 4), c.bytes);
    }
}
