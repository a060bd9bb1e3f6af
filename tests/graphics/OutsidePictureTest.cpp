// Pictures from outside decode within a pixel budget: larger ones are reduced while they
// decode, and nothing of their declared size is ever made.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "tests/graphics/PictureChecks.h"
#include "tests/graphics/PictureMakers.h"
#include "tests/support/FlatGif.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"

using namespace kit;
using razoz::test::flatGif;
using razoz::test::flatPng;
using razoz::test::greyPng;
using razoz::test::halvesJpeg;
using razoz::test::pixelAt;
using razoz::test::repeatedFrame;

namespace {

uint64_t pixelsOf(const ImagePtr& img) { return uint64_t(img->pixelWidth()) * uint64_t(img->pixelHeight()); }

using OutsidePicture = razoz::test::QuietLog;

}  // namespace

TEST_F(OutsidePicture, LargePicturesComeOutWithinTheBudget) {
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t budget;
        int width, height;  // as declared
    };
    const Case cases[] = {
        {"PNG of 4000 x 4000 in a few KB", flatPng(4000, 4000), kOutsidePicturePixels, 4000, 4000},
        {"PNG avatar of 4000 x 4000", flatPng(4000, 4000), kOutsideIconPixels, 4000, 4000},
        {"PNG of very long rows", flatPng(60000, 20), kOutsideIconPixels, 60000, 20},
        {"interlaced PNG of 3000 x 3000", flatPng(3000, 3000, 0xFF, true), kOutsideIconPixels, 3000, 3000},
        {"camera-sized JPEG", halvesJpeg(4000, 3000), kOutsidePicturePixels, 4000, 3000},
        {"JPEG past what the library's eighth reaches", halvesJpeg(640, 480), 1000, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name).find("few KB") != std::string::npos) {
            EXPECT_LT(c.bytes.size(), 32u * 1024);
        }
        ImagePtr image = decodeOutsidePicture(c.bytes, c.budget, 2.0);
        ASSERT_TRUE(image);
        EXPECT_LE(pixelsOf(image), c.budget);
        EXPECT_GT(pixelsOf(image), c.budget / 8);  // reduced no further than it must
        // At the scale asked, so that it measures as little in points; its shape is kept.
        EXPECT_EQ(image->scale(), 2.0);
        EXPECT_NEAR(double(image->pixelWidth()) / image->pixelHeight(), double(c.width) / c.height,
                    double(c.width) / c.height * 0.1);
    }
}

TEST_F(OutsidePicture, PicturesWithinTheBudgetDecodeAsBefore) {
    const std::string png = flatPng(300, 200), jpeg = halvesJpeg(300, 200);
    for (const std::string* bytes : {&png, &jpeg}) {
        ImagePtr plain = Image::decode(*bytes, 2.0), bounded = decodeOutsidePicture(*bytes, 300 * 200, 2.0);
        ASSERT_TRUE(plain && bounded);
        EXPECT_EQ(bounded->pixelWidth(), 300);
        EXPECT_EQ(bounded->pixelHeight(), 200);
        EXPECT_EQ(bounded->scale(), 2.0);
        EXPECT_EQ(bounded->format(), plain->format());
        EXPECT_EQ(bounded->rgbaPremultipliedBytes(), plain->rgbaPremultipliedBytes());
    }
}

TEST_F(OutsidePicture, ReducedPixelsAverageWhatTheyCover) {
    // Left half black, right half white, each side 20 pixels: reduced by 4, a black and a
    // white side of 5 pixels each.
    const std::vector<uint8_t> halves{0x00, 0x00, 0x0F, 0xFF, 0xFF};
    const std::string png = greyPng(40, 8, [&](int) { return halves; });
    ImagePtr image = decodeOutsidePicture(png, 40, 1.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 10);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(pixelAt(image, 1, 1), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 8, 0), (std::vector<uint8_t>{255, 255, 255, 255}));

    // A JPEG reduced past the library's eighth keeps its red and blue halves.
    ImagePtr photo = decodeOutsidePicture(halvesJpeg(640, 480), 1000, 1.0);
    ASSERT_TRUE(photo);
    const auto left = pixelAt(photo, 2, photo->pixelHeight() / 2);
    const auto right = pixelAt(photo, photo->pixelWidth() - 3, photo->pixelHeight() / 2);
    EXPECT_GT(left[0], 230);
    EXPECT_LT(left[2], 25);
    EXPECT_GT(right[2], 230);
    EXPECT_LT(right[0], 25);
    EXPECT_EQ(left[3], 255);

    // Transparent pixels add no colour to the average, only their alpha.
    std::string clearAndRed = *Image::createRGBA(2, 1, {255, 0, 0, 255, 0, 0, 0, 0})->pngData();
    ImagePtr mixed = decodeOutsidePicture(clearAndRed, 1, 1.0);
    ASSERT_TRUE(mixed);
    ASSERT_EQ(pixelsOf(mixed), 1u);
    auto straight = std::vector<uint8_t>(mixed->bytes(), mixed->bytes() + 4);
    EXPECT_EQ(straight, (std::vector<uint8_t>{255, 0, 0, 128}));
}

TEST_F(OutsidePicture, WhatCannotBeReducedSafelyIsRefused) {
    const std::string big = flatPng(3000, 3000);
    std::string corrupt = big;
    corrupt[corrupt.size() / 2] ^= 0x55;
    const std::pair<const char*, std::string> cases[] = {
        {"truncated PNG", big.substr(0, big.size() / 2)},
        {"corrupt PNG", corrupt},
        {"truncated JPEG", halvesJpeg(3000, 2000).substr(0, 4000)},
        {"GIF screen past the budget", flatGif(1100, 1000, {{0, 0, 1100, 1000}})},
        // Refused from its header: reducing it would still inflate every row.
        {"PNG of 8000 x 8000 in a few KB", flatPng(8000, 8000)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        lines.clear();
        EXPECT_FALSE(decodeOutsidePicture(bytes, kOutsideIconPixels));
        EXPECT_FALSE(lines.empty());
    }
}

TEST_F(OutsidePicture, GifFramesPastTheScreenAreNotDecodedThere) {
    // Three frames of 8000 x 8000 on a screen of one pixel: only what the screen shows of them
    // is decoded, a row each at most.
    const std::string gif = repeatedFrame(flatGif(1, 1, {{0, 0, 8000, 8000}}), 3);
    EXPECT_LT(gif.size(), 256u * 1024);
    const uint64_t before = codecs::decodeWork().gifPixels;
    const auto frames = Image::decodeGif(gif);
    EXPECT_LE(codecs::decodeWork().gifPixels - before, 3u * 8000);
    for (const auto& frame : frames) EXPECT_EQ(pixelsOf(frame.image), 1u);
    ImagePtr first = decodeOutsidePicture(gif, kOutsideIconPixels);
    EXPECT_LE(codecs::decodeWork().gifPixels - before, 4u * 8000);
    ASSERT_TRUE(first);
    EXPECT_EQ(pixelsOf(first), 1u);

    // A frame reaching below the screen is cut there, and the frames after it still come.
    const std::string tall = flatGif(4, 4, {{0, 0, 4, 9}});
    const uint64_t start = codecs::decodeWork().gifPixels;
    const auto cut = Image::decodeGif(repeatedFrame(tall, 2));
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(codecs::decodeWork().gifPixels - start, 2u * 16);
    EXPECT_EQ(pixelAt(cut[1].image, 3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(OutsidePicture, ReducedPngsHaveTheColoursOfWholeOnes) {
    // 16-bit samples without a gamma chunk are linear, 8-bit ones sRGB unless a gAMA chunk says
    // otherwise; both come out sRGB. Flat pictures: reducing them averages equal pixels.
    struct Case {
        const char* name;
        razoz::test::PngLayout layout;
        std::vector<uint8_t> pixel;  // packed samples
        int grey;                    // what the whole picture shows, +-1
    };
    const Case cases[] = {
        {"16-bit grey 0x8080", {64, 64, PNG_COLOR_TYPE_GRAY, 16}, {0x80, 0x80}, 186},
        {"8-bit grey 128 with gamma 1.0", {64, 64, PNG_COLOR_TYPE_GRAY, 8, false, 1.0}, {128}, 186},
        {"8-bit grey 128", {64, 64, PNG_COLOR_TYPE_GRAY, 8}, {128}, 128},
        {"16-bit grey 0x8080 with gamma 1/2.2", {64, 64, PNG_COLOR_TYPE_GRAY, 16, false, 1 / 2.2}, {0x80, 0x80}, 128},
        {"16-bit RGB, interlaced", {64, 64, PNG_COLOR_TYPE_RGB, 16, true}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 186},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> row;
        for (int x = 0; x < c.layout.width; ++x) row.insert(row.end(), c.pixel.begin(), c.pixel.end());
        const std::string png = razoz::test::writePng(c.layout, [&](int) { return row; });
        const uint64_t pixels = uint64_t(c.layout.width) * c.layout.height;
        for (ImagePtr image : {Image::decode(png), decodeOutsidePicture(png, pixels), decodeOutsidePicture(png, pixels / 4)}) {
            ASSERT_TRUE(image);
            const auto p = pixelAt(image, 3, 5);
            EXPECT_NEAR(p[0], c.grey, 1) << image->pixelWidth();
            EXPECT_EQ(p[0], p[2]);
            EXPECT_EQ(p[3], 255);
        }
    }
}

TEST_F(OutsidePicture, ReducedPngsOfAnyFormatAverageWhatTheWholeOneShows) {
    // Blocks of 2 x 2 equal pixels reduced by 2: every reduced pixel is the whole picture's
    // pixel there, whatever the samples, gamma and alpha.
    struct Case {
        const char* name;
        razoz::test::PngLayout layout;
        int channels;
    };
    const Case cases[] = {
        {"16-bit RGBA", {16, 12, PNG_COLOR_TYPE_RGBA, 16}, 4},
        {"16-bit grey and alpha with gamma 1.0", {16, 12, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 1.0}, 2},
        {"8-bit RGBA with gamma 0.8", {16, 12, PNG_COLOR_TYPE_RGBA, 8, false, 0.8}, 4},
        {"8-bit RGB, interlaced", {16, 12, PNG_COLOR_TYPE_RGB, 8, true}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bytes = c.layout.bitDepth / 8;
        const std::string png = razoz::test::writePng(c.layout, [&](int y) {
            std::vector<uint8_t> row;
            for (int x = 0; x < c.layout.width; ++x)
                for (int ch = 0; ch < c.channels; ++ch) {
                    // Never clear: a clear pixel keeps no colour once averaged.
                    const int v = ch == c.channels - 1 && c.channels % 2 == 0 ? 160 + (x / 2) * 12 : (x / 2) * 31 + (y / 2) * 17 + ch * 40;
                    for (int b = 0; b < bytes; ++b) row.push_back(uint8_t(v & 0xFF));
                }
            return row;
        });
        const ImagePtr whole = Image::decode(png);
        const ImagePtr reduced = decodeOutsidePicture(png, uint64_t(c.layout.width) * c.layout.height / 4);
        ASSERT_TRUE(whole && reduced);
        ASSERT_EQ(reduced->pixelWidth(), c.layout.width / 2);
        for (int y = 0; y < reduced->pixelHeight(); ++y)
            for (int x = 0; x < reduced->pixelWidth(); ++x) {
                const uint8_t* want = whole->bytes() + (size_t(y * 2) * whole->pixelWidth() + size_t(x * 2)) * 4;
                const uint8_t* got = reduced->bytes() + (size_t(y) * reduced->pixelWidth() + size_t(x)) * 4;
                ASSERT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(want, want + 4)) << x << "," << y;
            }
    }
}

TEST_F(OutsidePicture, InterlacedPngsReduceToWhatThePlainOnesReduceTo) {
    // The same picture written plainly and interlaced, of odd sizes so that the passes and the
    // blocks end part way: reduced by 3, every byte is the same.
    struct Case {
        const char* name;
        razoz::test::PngLayout layout;
        int channels;
    };
    const Case cases[] = {
        {"8-bit RGBA", {203, 157, PNG_COLOR_TYPE_RGBA, 8}, 4},
        {"16-bit grey and alpha", {203, 157, PNG_COLOR_TYPE_GRAY_ALPHA, 16}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bytes = c.layout.bitDepth / 8;
        const auto row = [&](int y) {
            std::vector<uint8_t> r;
            for (int x = 0; x < c.layout.width; ++x)
                for (int ch = 0; ch < c.channels; ++ch)
                    for (int b = 0; b < bytes; ++b) r.push_back(uint8_t(x * 7 + y * 13 + ch * 50 + b * 3 + (x * y) % 11));
            return r;
        };
        razoz::test::PngLayout interlaced = c.layout;
        interlaced.interlaced = true;
        const std::string plainPng = razoz::test::writePng(c.layout, row);
        const std::string interlacedPng = razoz::test::writePng(interlaced, row);
        const uint64_t budget = 68 * 53;  // a third on each side
        const ImagePtr plain = decodeOutsidePicture(plainPng, budget), fromPasses = decodeOutsidePicture(interlacedPng, budget);
        ASSERT_TRUE(plain && fromPasses);
        EXPECT_EQ(fromPasses->pixelWidth(), 68);
        EXPECT_EQ(fromPasses->pixelHeight(), 53);
        EXPECT_EQ(fromPasses->format(), plain->format());
        EXPECT_EQ(std::vector<uint8_t>(fromPasses->bytes(), fromPasses->bytes() + fromPasses->byteCount()),
                  std::vector<uint8_t>(plain->bytes(), plain->bytes() + plain->byteCount()));
    }
}

TEST_F(OutsidePicture, JpegsAreReducedNoMoreThanTheyMust) {
    // The library's eighths, any of them: the largest output within the budget.
    struct Case {
        uint32_t width, height;
        uint64_t budget;
        uint32_t outWidth, outHeight;
    };
    const Case cases[] = {
        {6000, 4000, kOutsidePicturePixels, 2250, 1500},  // 3/8, where halves gave 1500 x 1000
        {2500, 2500, kOutsideIconPixels, 938, 938},       // 3/8, where halves gave 625 x 625
        {4000, 3000, kOutsidePicturePixels, 2000, 1500},  // 4/8
        {1000, 1000, 999999, 875, 875},                   // 7/8 of one pixel too many
        {300, 200, 300 * 200, 300, 200},                  // whole
        {640, 480, 1000, 27, 20},                         // 1/8, then a third
    };
    for (const Case& c : cases) {
        const auto size = codecs::jpegOutputSize(c.width, c.height, c.budget);
        EXPECT_EQ(size.width, c.outWidth) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.outHeight) << c.width << "x" << c.height;
    }
    // A real one: 6/8 of 1000 x 800 fits half a million pixels, where halves gave 500 x 400.
    ImagePtr photo = decodeOutsidePicture(halvesJpeg(1000, 800), 500000);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->pixelWidth(), 750);
    EXPECT_EQ(photo->pixelHeight(), 600);
    EXPECT_GT(pixelAt(photo, 10, 300)[0], 230);
    EXPECT_GT(pixelAt(photo, 740, 300)[2], 230);
}

TEST_F(OutsidePicture, ALongGifShowsItsFirstFramesAsFarAsTheBudgetGoes) {
    // 200 frames of 480 x 480: too many together for an animation, but one shows, and an
    // animation plays as many as its budget holds. Only those frames are decoded.
    const std::string gif = repeatedFrame(flatGif(480, 480, {{0, 0, 480, 480}}), 200);
    EXPECT_LT(gif.size(), 200u * 1024);
    const uint64_t frame = 480 * 480;
    EXPECT_TRUE(Image::decodeGif(gif).empty());

    uint64_t before = codecs::decodeWork().gifPixels;
    ImagePtr first = decodeOutsidePicture(gif, kOutsidePicturePixels);
    ASSERT_TRUE(first);
    EXPECT_EQ(pixelsOf(first), frame);
    EXPECT_EQ(codecs::decodeWork().gifPixels - before, frame);

    before = codecs::decodeWork().gifPixels;
    const auto frames = decodeOutsideGif(gif, kOutsidePicturePixels);
    EXPECT_EQ(frames.size(), kOutsidePicturePixels / frame);
    EXPECT_EQ(codecs::decodeWork().gifPixels - before, frames.size() * frame);

    // The plain decode wants the first frame only and decodes no other.
    const std::string three = repeatedFrame(flatGif(40, 30, {{0, 0, 40, 30}}), 3);
    before = codecs::decodeWork().gifPixels;
    ASSERT_TRUE(Image::decode(three));
    EXPECT_EQ(codecs::decodeWork().gifPixels - before, 40u * 30);
}

TEST_F(OutsidePicture, AFileTooLargeToBeADownloadIsRefusedUnread) {
    razoz::test::TempHome home;
    const std::string path = home.path() + "/material.png";
    const std::string png = flatPng(8, 8);
    ASSERT_TRUE(files::writeAtomic(path, png));
    ASSERT_TRUE(decodeOutsidePictureFile(path, kOutsideIconPixels));
    // The same picture with a long tail past the bound (a sparse file: nothing is written).
    ASSERT_EQ(::truncate(path.c_str(), off_t(kOutsidePictureFileBytes + 1)), 0);
    EXPECT_FALSE(decodeOutsidePictureFile(path, kOutsideIconPixels));
    ASSERT_EQ(::truncate(path.c_str(), off_t(kOutsidePictureFileBytes)), 0);
    EXPECT_TRUE(decodeOutsidePictureFile(path, kOutsideIconPixels)) << "a PNG's tail past its end is ignored";
}
