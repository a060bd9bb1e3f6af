/*
 * Pins the arithmetic of the picture adjustment and sharpening routines to exact bytes.
 * Picture-level calls through ImageUtil take RGBA images built by opaquePicture and are compared
 * via picturePixels. Record-level calls work on ScopedImage records from the fixture, whose bytes
 * are copied before and after each call. The sharpen tests check worked values, the untouched
 * border, region clipping and a separate destination. Two tests rebuild the expected output from
 * the public tables (SharpenTables, the saturation and contrast luts) and require the library's
 * own passes to match byte for byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VexaImage/VexaAdjust.h"
#include "VexaImage/VexaSharpen.h"
#include "VexaImage/face/ImageUtil.h"
#include "tests/vexa/RecordFixture.h"

using namespace vexa;
using vexatest::bytes;
using vexatest::makeRecord;
using vexatest::patch;
using vexatest::Pixel;
using vexatest::pixelAt;

namespace {

kit::ImagePtr opaquePicture(int w, int h, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> px;
    // Packs RGB triples into opaque RGBA; the i + 2 bound skips a trailing incomplete triple.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) px.insert(px.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return kit::Image::createRGBA(w, h, px);
}

std::vector<int> picturePixels(const kit::ImagePtr& image) {
    // Copied into ints so gtest prints the bytes as numbers and they compare against the int lists
    // below.
    const auto b = image->rgbaPremultipliedBytes();
    return std::vector<int>(b.begin(), b.end());
}

// 3 x 3 record of one channel layout: centre value, the rest `around`.
ScopedImage cross(int bitsPerPixel, int centre, int around) {
    ScopedImage img = ScopedImage::create(3, 3, bitsPerPixel);
    // bitsPerPixel is 8, 16, 24 or 32 here, giving 1 to 4 bytes per pixel, each set to the same
    // value.
    const int bpp = bitsPerPixel / 8;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            unsigned char* p = img->pData + y * img->nBytesPerRow + x * bpp;
            for (int c = 0; c < bpp; ++c) p[c] = static_cast<unsigned char>(x == 1 && y == 1 ? centre : around);
            // With 2 or 4 bytes the last one is alpha and gets 10 + x + 3y, a different value from
            // 10 to 18 for each pixel, so any change to alpha shows up.
            if (bpp == 2 || bpp == 4) p[bpp - 1] = static_cast<unsigned char>(10 + x + 3 * y);  // alpha
        }
    }
    return img;
}

}  // namespace

TEST(Adjust, EditorAdjustmentReturnsTheSamePictureWhenNeutral) {
    auto photo = opaquePicture(2, 1, {10, 20, 30, 200, 100, 50});
    // All-zero settings and a saturation of 0.000001 return the very same image pointer, while
    // 0.00002 below yields a new image whose pixels still equal the input.
    EXPECT_EQ(ImageUtil::changeBrightnessContrastSaturation2(photo, 0, 0, 0.0f, 0), photo);
    EXPECT_EQ(ImageUtil::changeBrightnessContrastSaturation2(photo, 0, 0, 0.000001f, 0), photo);
    auto touched = ImageUtil::changeBrightnessContrastSaturation2(photo, 0, 0, 0.00002f, 0);
    ASSERT_TRUE(touched);
    EXPECT_NE(touched, photo);
    EXPECT_EQ(picturePixels(touched), picturePixels(photo));  // the identity pass still runs
    // A null picture gives null whatever the settings.
    EXPECT_EQ(ImageUtil::changeBrightnessContrastSaturation2(nullptr, 5, 5, 5.0f, 5), nullptr);
}

TEST(Adjust, EditorAdjustmentArithmetic) {
    struct Case {
        int brightness, contrast;
        float saturation;
        std::vector<uint8_t> in;
        std::vector<int> want;
    };
    // Row four: −20 takes 10 to 0 (clamped), 30 to 10 and 255 to 235. Row five: 128 + 2 × (100 −
    // 128) = 72 and 128 + 2 × 72 = 272, clamped to 255. Row three: +300 saturates every channel at
    // 255.
    const Case cases[] = {
        // The editor's "smart" values on one pixel, worked through the tables by hand.
        {18, 12, 8.0f, {100, 150, 200}, {106, 176, 246, 255}},
        {0, -100, 40.0f, {3, 250, 77}, {128, 128, 128, 255}},  // slope 0: everything 128
        {300, 0, 0.0f, {10, 0, 255}, {255, 255, 255, 255}},
        {-20, 0, 0.0f, {10, 30, 255}, {0, 10, 235, 255}},
        {0, 100, 0.0f, {100, 128, 200}, {72, 128, 255, 255}},  // slope 2 around 128
    };
    for (const Case& c : cases) {
        auto out = ImageUtil::changeBrightnessContrastSaturation2(opaquePicture(1, 1, c.in), c.brightness, c.contrast,
                                                                  c.saturation, 0);
        ASSERT_TRUE(out);
        EXPECT_EQ(picturePixels(out), c.want) << c.brightness << "/" << c.contrast << "/" << c.saturation;
    }

    ScopedImage img = patch();
    // Saturation −100 must leave each of the first 256 pixels grey, with red, green and blue
    // equal.
    ASSERT_EQ(adjustBrightnessContrastSaturation(img.get(), 0, 0, -100.0f), 1);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(img->pData[i * 4], img->pData[i * 4 + 1]);
        EXPECT_EQ(img->pData[i * 4 + 1], img->pData[i * 4 + 2]);
    }
    ScopedImage grey = ScopedImage::create(2, 2, 8);
    // A record with one byte per pixel is refused with 0.
    EXPECT_EQ(adjustBrightnessContrastSaturation(grey.get(), 5, 5, 5.0f), 0);
}

TEST(Adjust, EditorTablesSurviveAbsurdValues) {
    ScopedImage img = patch(4, 4);
    // Extreme ints, a float near its limit and NaN must still produce usable tables and return 1.
    EXPECT_EQ(adjustBrightnessContrastSaturation(img.get(), 2147483647, -2147483647, 3e38f), 1);
    EXPECT_EQ(adjustBrightnessContrastSaturation(img.get(), -2147483647, 2147483647, std::nanf("")), 1);
}

TEST(Adjust, EditorSharpenRuns) {
    std::vector<uint8_t> rgb(9 * 3, 50);
    // The centre pixel is index 4 of the 3 × 3, so its red byte sits at 4 × 3 in the RGB list and
    // at 4 × 4 in the RGBA output.
    rgb[4 * 3] = 100;  // red of the centre
    auto out = ImageUtil::changeBrightnessContrastSaturation2(opaquePicture(3, 3, rgb), 0, 0, 0.0f, 50);
    ASSERT_TRUE(out);
    // Sharpen 50 raises the centre red from 100 to 150 against neighbours of 50, the value
    // SharpenArithmetic expects for the same case.
    EXPECT_EQ(picturePixels(out)[4 * 4], 150);
}

TEST(Adjust, SharpenArithmetic) {
    struct Case {
        int percent, centre, around, want;
    };
    // Each case is a centre value against eight equal neighbours: percent 0 leaves 100 unchanged,
    // −100 softens it to 75, 100 overshoots and clamps at 255, and a centre of 0 against 255 stays
    // clamped at 0.
    for (const Case& c : {Case{50, 100, 50, 150}, Case{30, 100, 50, 122}, Case{100, 100, 50, 255}, Case{50, 0, 255, 0},
                          Case{0, 100, 50, 100}, Case{-100, 100, 50, 75}}) {
        for (int bits : {8, 16, 24, 32}) {
            ScopedImage img = cross(bits, c.centre, c.around);
            const auto before = bytes(img);
            ASSERT_EQ(sharpen(img.get(), 0, 0, 3, 3, c.percent), 1);
            const int bpp = bits / 8;
            // Colour bytes per pixel: with 2 bytes only the first is colour and with 4 the first
            // three, the last being alpha; with 1 or 3 bytes every byte is colour.
            const int colours = (bpp == 2) ? 1 : (bpp == 4 ? 3 : bpp);
            for (int i = 0; i < 9; ++i) {
                const int x = i % 3, y = i / 3;
                for (int ch = 0; ch < bpp; ++ch) {
                    const size_t at = y * img->nBytesPerRow + x * bpp + ch;
                    // Only the centre pixel has all eight neighbours, so it alone can change, and
                    // only in its colour bytes.
                    const bool centreColour = i == 4 && ch < colours;
                    EXPECT_EQ(img->pData[at], centreColour ? c.want : before[at])
                        << "percent " << c.percent << " bits " << bits << " pixel " << i << " byte " << ch;
                }
            }
        }
    }
}

TEST(Adjust, SharpenNeverTouchesTheOutermostRowsAndColumns) {
    for (int percent : {23, 46, 64, 100, 150}) {
        ScopedImage img = patch(7, 5);
        const auto before = bytes(img);
        ASSERT_EQ(sharpen(img.get(), 0, 0, 7, 5, percent), 1);
        bool interiorChanged = false;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const Pixel now = pixelAt(img, x, y);
                // 7 pixels of 4 bytes make a 28-byte row in the copy.
                const unsigned char* was = &before[y * 28 + x * 4];
                const bool edge = x == 0 || y == 0 || x == 6 || y == 4;
                for (int ch = 0; ch < 4; ++ch) {
                    // Border pixels and the alpha byte must stay; interiorChanged confirms that
                    // the pass changed something.
                    if (edge || ch == 3) {
                        EXPECT_EQ(now[ch], was[ch]) << percent << " at " << x << "," << y;
                    } else if (now[ch] != was[ch]) {
                        interiorChanged = true;
                    }
                }
            }
        }
        EXPECT_TRUE(interiorChanged) << percent;
    }
}

TEST(Adjust, SharpenSmallAndPartialRegions) {
    ScopedImage tiny = patch(2, 2);
    auto before = bytes(tiny);
    // 2 × 2 and 2 × 9 have no pixel with neighbours on every side, so nothing changes.
    EXPECT_EQ(sharpen(tiny.get(), 0, 0, 2, 2, 80), 1);
    EXPECT_EQ(bytes(tiny), before);

    ScopedImage flat = patch(2, 9);
    before = bytes(flat);
    EXPECT_EQ(sharpen(flat.get(), 0, 0, 2, 9, 80), 1);
    EXPECT_EQ(bytes(flat), before);

    // A region inside the picture: pixels outside it stay, its own border stays.
    ScopedImage img = patch(8, 8);
    before = bytes(img);
    // The region spans x 2 to 5 and y 1 to 5; its one-pixel border stays, which leaves x 3 to 4
    // and y 2 to 4 as the only pixels allowed to differ.
    ASSERT_EQ(sharpen(img.get(), 2, 1, 4, 5, 60), 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inner = x >= 3 && x <= 4 && y >= 2 && y <= 4;
            if (inner) continue;
            EXPECT_EQ(pixelAt(img, x, y), (Pixel{before[(y * 8 + x) * 4], before[(y * 8 + x) * 4 + 1],
                                                 before[(y * 8 + x) * 4 + 2], before[(y * 8 + x) * 4 + 3]}))
                << x << "," << y;
        }
    }

    // A region reaching past the picture is clipped, not overrun (ASan watches).
    ScopedImage whole = patch(6, 6);
    ScopedImage clipped = patch(6, 6);
    ASSERT_EQ(sharpen(whole.get(), 0, 0, 6, 6, 40), 1);
    // Clipped to the 6 × 6 picture, this region becomes the whole picture and must match the
    // direct call.
    ASSERT_EQ(sharpen(clipped.get(), -3, -3, 100, 100, 40), 1);
    EXPECT_EQ(bytes(whole), bytes(clipped));
}

TEST(Adjust, SharpenRegionWritesIntoAnotherRecord) {
    ScopedImage src = patch(9, 7);
    ScopedImage inPlace = patch(9, 7);
    ScopedImage dst = ScopedImage::create(9, 7);
    // Zeroing the destination shows that sharpenRegion also writes the border it does not filter,
    // since only then can it equal the in-place result.
    std::memset(dst->pData, 0, 9 * 7 * 4);
    ASSERT_EQ(sharpenRegion(dst.get(), src.get(), 0, 0, 9, 7, 46), 1);
    ASSERT_EQ(sharpen(inPlace.get(), 0, 0, 9, 7, 46), 1);
    EXPECT_EQ(bytes(dst), bytes(inPlace));
    // The source itself is read only.
    EXPECT_EQ(bytes(src), bytes(patch(9, 7)));

    // A null destination, a null source or a null record each return 0.
    EXPECT_EQ(sharpenRegion(nullptr, src.get(), 0, 0, 9, 7, 46), 0);
    EXPECT_EQ(sharpenRegion(dst.get(), nullptr, 0, 0, 9, 7, 46), 0);
    EXPECT_EQ(sharpen(nullptr, 0, 0, 1, 1, 46), 0);
}

TEST(Adjust, BrightnessContrastOnPictureBytes) {
    auto photo = opaquePicture(3, 1, {10, 100, 200, 0, 128, 255, 30, 60, 90});
    // Neutral settings return the input pointer; a null picture returns null.
    EXPECT_EQ(ImageUtil::changeBrightnessContrast(photo, 0, 0), photo);
    EXPECT_EQ(ImageUtil::changeBrightnessContrast(nullptr, 1, 1), nullptr);

    struct Case {
        int brightness, contrast;
        std::vector<int> want;
    };
    // With −20, 10 becomes 0, 100 becomes 80 and 200 becomes 180; contrast −100 flattens every
    // channel to 63; alpha stays 255 throughout.
    for (const Case& c : {Case{-20, 0, {0, 80, 180, 255, 0, 108, 235, 255, 10, 40, 70, 255}},
                          Case{0, 50, {0, 118, 255, 255, 0, 160, 255, 255, 13, 58, 103, 255}},
                          Case{0, -100, {63, 63, 63, 255, 63, 63, 63, 255, 63, 63, 63, 255}}}) {
        auto out = ImageUtil::changeBrightnessContrast(photo, c.brightness, c.contrast);
        ASSERT_TRUE(out);
        EXPECT_EQ(picturePixels(out), c.want) << c.brightness << "/" << c.contrast;
        EXPECT_EQ(out->format(), photo->format());
    }

    // Layouts other than colour-first are brought to RGBA first; scale and size are kept.
    kit::PixelFormat argb;
    argb.alpha = kit::AlphaInfo::PremultipliedFirst;
    argb.bytesPerRow = 8;
    // Two alpha-first pixels at scale 2 whose colours equal photo's first two pixels, so the −20
    // result must equal the first eight expected bytes of that case above.
    auto first = kit::Image::create(2, 1, argb, {255, 10, 100, 200, 255, 0, 128, 255}, 2.0);
    ASSERT_TRUE(first);
    auto out = ImageUtil::changeBrightnessContrast(first, -20, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(picturePixels(out), (std::vector<int>{0, 80, 180, 255, 0, 108, 235, 255}));
    EXPECT_EQ(out->scale(), 2.0);
    EXPECT_EQ(out->pixelWidth(), 2);

    // +300 saturates red 10 at 255, and zero brightness returns the same pointer.
    auto brighter = ImageUtil::changeBrightness(photo, 300);
    ASSERT_TRUE(brighter);
    EXPECT_EQ(picturePixels(brighter)[0], 255);
    EXPECT_EQ(ImageUtil::changeBrightness(photo, 0), photo);
}

TEST(Adjust, ContrastFactorRoundsHalfAwayFromZero) {
    auto photo = opaquePicture(4, 1, {0, 100, 127, 128, 129, 200, 255, 255, 255, 60, 70, 80});
    struct Case {
        float factor;
        std::vector<int> want;
    };
    // Expected bytes for factors 1, 2 and 0.5 on channel values that include 127, 128 and 129 and
    // both ends of the range.
    for (const Case& c : {Case{1.0f, {0, 100, 127, 255, 129, 130, 201, 255, 255, 255, 255, 255, 60, 70, 80, 255}},
                          Case{2.0f, {0, 73, 127, 255, 129, 131, 255, 255, 255, 255, 255, 255, 0, 13, 33, 255}},
                          Case{0.5f, {64, 114, 128, 255, 128, 129, 164, 255, 192, 192, 192, 255, 94, 99, 104, 255}}}) {
        auto out = ImageUtil::changeContrast(photo, c.factor);
        ASSERT_TRUE(out);
        EXPECT_EQ(picturePixels(out), c.want) << c.factor;
    }
}

TEST(Adjust, OlderCombinedAdjustment) {
    auto photo = opaquePicture(1, 1, {200, 100, 50});
    // Neutral brightness, contrast and saturation return the input pointer even with a sharpen
    // amount of 50.
    EXPECT_EQ(ImageUtil::changeBrightnessContrastSaturationSharpen(photo, 0, 0, 0.0f, 50), photo);
    auto bright = ImageUtil::changeBrightnessContrastSaturationSharpen(photo, 10, 0, 0.0f, 50);
    ASSERT_TRUE(bright);
    // Brightness 10 adds 10 to each channel, so 200, 100 and 50 become 210, 110 and 60; a 1 × 1
    // picture has no interior pixel for sharpen to change.
    EXPECT_EQ(picturePixels(bright), (std::vector<int>{210, 110, 60, 255}));
    auto grey = ImageUtil::changeBrightnessContrastSaturationSharpen(photo, 0, 0, -100.0f, 50);
    ASSERT_TRUE(grey);
    const auto g = picturePixels(grey);
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
    EXPECT_EQ(ImageUtil::changeBrightnessContrastSaturationSharpen(nullptr, 1, 1, 1.0f, 1), nullptr);
}

// The filter exactly as stated, pixel by pixel from the two tables: the fast row code
// must give the same bytes for every pixel size, percent and value width.
TEST(Adjust, SharpenMatchesTheStraightforwardFilter) {
    for (int bits : {8, 16, 24, 32}) {
        for (int percent : {1, 23, 46, 64, 75, 76, 90, 99, 100, 250, -40, -100000}) {
            const int w = 37, h = 11, bpp = bits / 8;
            ScopedImage img = ScopedImage::create(w, h, bits);
            // A linear congruential sequence, seeded from percent and bits so each combination
            // gets different bytes, fills all nBytesPerRow × h bytes.
            unsigned state = 99u + static_cast<unsigned>(percent * 7 + bits);
            for (int i = 0; i < img->nBytesPerRow * h; ++i) {
                state = state * 1103515245u + 12345u;
                img->pData[i] = static_cast<unsigned char>(state >> 16);
            }
            const auto src = bytes(img);
            const SharpenTables t(percent);
            std::vector<unsigned char> want = src;
            const int colours = bpp == 2 ? 1 : (bpp == 4 ? 3 : bpp);
            const int stride = img->nBytesPerRow;
            // The border rows and columns are skipped, so they keep their copied bytes.
            for (int y = 1; y < h - 1; ++y) {
                for (int x = 1; x < w - 1; ++x) {
                    for (int c = 0; c < colours; ++c) {
                        int neighbours = 0;
                        for (int dy = -1; dy <= 1; ++dy) {
                            for (int dx = -1; dx <= 1; ++dx) {
                                if (dx || dy)
                                    neighbours += t.negativeTable[src[(y + dy) * stride + (x + dx) * bpp + c]];
                            }
                        }
                        // The centre's positiveTable entry minus the eight neighbours'
                        // negativeTable entries, plus 4 so the shift by 3 rounds to the nearest
                        // eighth; negatives clamp to 0 and the result to 255.
                        const int v = t.positiveTable[src[y * stride + x * bpp + c]] - neighbours + 4;
                        want[y * stride + x * bpp + c] = v < 0 ? 0 : static_cast<unsigned char>(std::min(255, v >> 3));
                    }
                }
            }
            ASSERT_EQ(sharpen(img.get(), 0, 0, w, h, percent), 1);
            EXPECT_EQ(bytes(img), want) << "bits " << bits << " percent " << percent;
        }
    }
}

// The editor pass computed in lanes must give the bytes of the stated tables.
TEST(Adjust, EditorPassMatchesItsTables) {
    struct Setting {
        int brightness, contrast;
        float saturation;
    };
    const Setting settings[] = {{0, 0, 0.0f},          {18, 12, 8.0f},     {-40, -30, -55.5f}, {255, 100, 100.0f},
                                {-300, -100, -100.0f}, {7, 150, 0.00002f}, {0, -170, 33.3f},   {90, 45, 3000.0f},
                                {-12, 3, 1e6f}};  // the last runs the table path
    for (const Setting& s : settings) {
        ScopedImage img = patch(64, 16);  // 4096 bytes: every value many times
        const auto before = bytes(img);
        SaturationLuts luts;
        // The reference uses the same table builders as the library, so only the way the pass
        // applies them is under test.
        buildSaturationLuts(&luts, s.saturation);
        uint8_t lut[256];
        buildContrastLut(lut, s.contrast);
        std::vector<unsigned char> want = before;
        for (size_t i = 0; i < want.size(); i += 4) {
            // Brightness is clamped to ±255 before it is added, then each channel is clamped to a
            // byte.
            const int r = clampByte(want[i] + clampInt(s.brightness, -255, 255));
            const int g = clampByte(want[i + 1] + clampInt(s.brightness, -255, 255));
            const int b = clampByte(want[i + 2] + clampInt(s.brightness, -255, 255));
            // Each output channel sums its own channel's table with the "other" tables of the
            // remaining two, is clamped, then goes through the contrast table; the alpha byte at i
            // + 3 is left alone.
            want[i] = lut[clampByte(luts.redToRed[r] + luts.greenToOther[g] + luts.blueToOther[b])];
            want[i + 1] = lut[clampByte(luts.redToOther[r] + luts.greenToGreen[g] + luts.blueToOther[b])];
            want[i + 2] = lut[clampByte(luts.redToOther[r] + luts.greenToOther[g] + luts.blueToBlue[b])];
        }
        ASSERT_EQ(adjustBrightnessContrastSaturation(img.get(), s.brightness, s.contrast, s.saturation), 1);
        EXPECT_EQ(bytes(img), want) << s.brightness << "/" << s.contrast << "/" << s.saturation;
    }
}
