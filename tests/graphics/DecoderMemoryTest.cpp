// What a decoder holds besides the picture it makes is known from the header and bounded: a
// multi-scan JPEG's coefficients, an interlaced PNG's sums, a GIF's canvas; and the outside
// decodes in flight hold no more than one budget together.
#include <gtest/gtest.h>

#include <png.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Codecs.h"
#include "kit/graphics/OutsidePicture.h"
#include "tests/graphics/PictureChecks.h"
#include "tests/graphics/PictureMakers.h"
#include "tests/support/FlatGif.h"
#include "tests/support/FlatPng.h"

using namespace kit;
using razoz::test::JpegLayout;
using Scans = razoz::test::JpegLayout::Scans;

namespace {

// A photo-like JPEG of the kind asked, small in pixels.
std::string jpegOf(const JpegLayout& layout) {
    return razoz::test::writeJpeg(layout, [&](int y, uint8_t* rgb) {
        for (int x = 0; x < layout.width * 3; ++x) rgb[x] = uint8_t(x * 7 + y * 3 + (x * y) % 13);
    });
}

using DecoderMemory = razoz::test::QuietLog;

}  // namespace

TEST_F(DecoderMemory, AJpegsCoefficientsCountFromItsHeader) {
    // Small pictures declaring large sizes: the estimate is arithmetic on the header. A picture
    // of several scans keeps every coefficient of the whole picture (64 of 2 bytes a block,
    // blocks rounded up to the sampling) whatever the scale; one of one scan keeps rows.
    struct Case {
        const char* name;
        JpegLayout kind;
        int width, height;  // declared
        uint64_t coefficients;
        bool accepted;  // within what one outside picture may hold
    };
    constexpr uint64_t kBlock = 128;
    const Case cases[] = {
        {"progressive 4:4:4, 8192 x 8192", {64, 48, 3, 1, 1, Scans::Progressive}, 8192, 8192, 3 * 1024 * 1024 * kBlock, false},
        {"progressive 4:2:0, 8192 x 8192", {64, 48, 3, 2, 2, Scans::Progressive}, 8192, 8192,
         (1024 * 1024 + 2 * 512 * 512) * kBlock, false},
        {"progressive grey, 8192 x 8192", {64, 48, 1, 1, 1, Scans::Progressive}, 8192, 8192, 1024 * 1024 * kBlock, false},
        {"a component a scan, 4:4:4, 8192 x 8192", {64, 48, 3, 1, 1, Scans::OneComponentEach}, 8192, 8192,
         3 * 1024 * 1024 * kBlock, false},
        {"progressive 4:2:0 phone photo, 4000 x 3000", {64, 48, 3, 2, 2, Scans::Progressive}, 4000, 3000,
         (500 * 376 + 2 * 250 * 188) * kBlock, true},
        {"progressive 4:4:4, 4000 x 3000", {64, 48, 3, 1, 1, Scans::Progressive}, 4000, 3000, 3 * 500 * 375 * kBlock, true},
        {"progressive 4:2:2, 4001 x 3001", {64, 48, 3, 2, 1, Scans::Progressive}, 4001, 3001,
         (502 * 376 + 2 * 251 * 376) * kBlock, true},
        {"progressive grey, 4096 x 4096", {64, 48, 1, 1, 1, Scans::Progressive}, 4096, 4096, 512 * 512 * kBlock, true},
        {"a component a scan, 4:2:0, 4000 x 3000", {64, 48, 3, 2, 2, Scans::OneComponentEach}, 4000, 3000,
         (500 * 376 + 2 * 250 * 188) * kBlock, true},
        {"baseline 4:4:4, 8192 x 8192", {64, 48, 3, 1, 1, Scans::Baseline}, 8192, 8192, 0, true},
        {"baseline 4:2:0, 8000 x 8000", {64, 48, 3, 2, 2, Scans::Baseline}, 8000, 8000, 0, true},
        {"baseline grey, 65000 x 1000", {64, 48, 1, 1, 1, Scans::Baseline}, 65000, 1000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpeg = razoz::test::withDeclaredSize(jpegOf(c.kind), c.width, c.height);
        const auto cost = codecs::jpegDecodeCost(jpeg, kOutsidePicturePixels);
        ASSERT_TRUE(cost);
        EXPECT_EQ(cost->coefficientBytes, c.coefficients);
        // The rest, rows and tables, is small beside the picture.
        EXPECT_LT(cost->decoderBytes - cost->coefficientBytes, 2u << 20);
        EXPECT_EQ(cost->pictureBytes, uint64_t(cost->width) * cost->height * 4);
        EXPECT_LE(uint64_t(cost->width) * cost->height, kOutsidePicturePixels);
        EXPECT_EQ(cost->total() <= kOutsidePictureWorkingBytes, c.accepted) << cost->total();
        EXPECT_EQ(isOutsidePicture(jpeg), c.accepted);
        if (!c.accepted) {
            // Refused from the header, before any scan.
            lines.clear();
            EXPECT_FALSE(decodeOutsidePicture(jpeg, kOutsidePicturePixels));
            EXPECT_TRUE(lines.mentions("decoding it takes")) << (lines.empty() ? "" : lines.lines().back());
        }
    }
}

TEST_F(DecoderMemory, TheJpegLibraryFailsRatherThanGoPastTheEstimate) {
    // Real pictures of every kind of several scans decode with the library held to the
    // estimate of its memory, and fail cleanly, before the coefficients are allocated, when
    // it is held to less.
    struct Case {
        const char* name;
        JpegLayout kind;
        uint64_t budget;
    };
    const Case cases[] = {
        {"progressive 4:4:4", {320, 240, 3, 1, 1, Scans::Progressive}, kOutsidePicturePixels},
        {"progressive 4:2:0 at 3/8", {320, 240, 3, 2, 2, Scans::Progressive}, 12000},
        {"progressive 4:2:2 at 5/8", {333, 250, 3, 2, 1, Scans::Progressive}, 33000},
        {"progressive grey", {320, 240, 1, 1, 1, Scans::Progressive}, kOutsidePicturePixels},
        {"a component a scan, past 1/8", {320, 240, 3, 2, 2, Scans::OneComponentEach}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpeg = jpegOf(c.kind);
        const auto cost = codecs::jpegDecodeCost(jpeg, c.budget);
        ASSERT_TRUE(cost);
        ASSERT_GT(cost->coefficientBytes, 0u);
        const ImagePtr held = codecs::decodeJpeg(jpeg, 1.0, c.budget, cost->decoderBytes);
        ASSERT_TRUE(held);
        EXPECT_EQ(uint32_t(held->pixelWidth()), cost->width);
        EXPECT_EQ(uint32_t(held->pixelHeight()), cost->height);
        const ImagePtr outside = decodeOutsidePicture(jpeg, c.budget);
        ASSERT_TRUE(outside);
        EXPECT_EQ(outside->rgbaPremultipliedBytes(), held->rgbaPremultipliedBytes());

        lines.clear();
        EXPECT_FALSE(codecs::decodeJpeg(jpeg, 1.0, c.budget, cost->coefficientBytes / 2));
        EXPECT_TRUE(lines.mentions("Backing store")) << (lines.empty() ? "" : lines.lines().back());
    }
    // So would an estimate too low for 400 MB of coefficients: nothing of them is allocated.
    const std::string huge =
        razoz::test::withDeclaredSize(jpegOf({64, 48, 3, 1, 1, Scans::Progressive}), 8192, 8192);
    lines.clear();
    EXPECT_FALSE(codecs::decodeJpeg(huge, 1.0, kOutsidePicturePixels, 64 << 20));
    EXPECT_TRUE(lines.mentions("Backing store"));
}

TEST_F(DecoderMemory, PngAndGifCostsFromTheHeader) {
    // An interlaced PNG reduced holds the sums of every output pixel until its last pass, as
    // many as fit beside the picture; a plain one a row of them. A GIF's first frame holds its
    // canvas and a copy.
    const auto png = [](int width, int height, bool interlaced) {
        std::string bytes = razoz::test::writePng({8, 8, PNG_COLOR_TYPE_RGBA, 8, interlaced},
                                                  [](int) { return std::vector<uint8_t>(32, 0x80); });
        for (int i = 0; i < 4; ++i) {  // the header's size; the pixels are not read
            bytes[16 + size_t(i)] = char(uint32_t(width) >> (24 - 8 * i));
            bytes[20 + size_t(i)] = char(uint32_t(height) >> (24 - 8 * i));
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t budget;
        uint32_t width, height;  // of the picture made
        uint64_t held;           // of the decoder's bytes, what grows with the picture
    };
    const std::string longGif = razoz::test::flatGif(480, 480, {{0, 0, 480, 480}, {0, 0, 480, 480}});
    const Case cases[] = {
        {"PNG 4096 x 4096", png(4096, 4096, false), kOutsidePicturePixels, 2048, 2048, 2048 * 32},
        {"interlaced PNG 4096 x 4096", png(4096, 4096, true), kOutsidePicturePixels, 2048, 2048, 2048ull * 2048 * 16},
        {"interlaced PNG 4096 x 4096 as an icon", png(4096, 4096, true), kOutsideIconPixels, 1024, 1024,
         1024ull * 1024 * 16},
        {"interlaced PNG 3000 x 1000 within the budget", png(3000, 1000, true), kOutsidePicturePixels, 3000, 1000, 0},
        {"GIF of 480 x 480", longGif, kOutsidePicturePixels, 480, 480, 2 * 480 * 480 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cost = codecs::looksLikeGif(c.bytes) ? codecs::gifDecodeCost(c.bytes, 1)
                                                             : codecs::pngDecodeCost(c.bytes, c.budget);
        ASSERT_TRUE(cost);
        EXPECT_EQ(cost->width, c.width);
        EXPECT_EQ(cost->height, c.height);
        EXPECT_EQ(cost->pictureBytes, uint64_t(c.width) * c.height * 4);
        EXPECT_GE(cost->decoderBytes, c.held);
        EXPECT_LT(cost->decoderBytes - c.held, 1u << 20);  // rows and tables
        EXPECT_LE(cost->total(), kOutsidePictureWorkingBytes);
    }
}

