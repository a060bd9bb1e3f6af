// Pictures from outside decode within a pixel budget: larger ones are reduced while they
// decode, and nothing of their declared size is ever made.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "tests/graphics/PictureChecks.h"
#include "tests/support/FlatGif.h"
#include "tests/support/FlatPng.h"

using namespace kit;
using razoz::test::flatGif;
using razoz::test::flatPng;
using razoz::test::pixelAt;

namespace {

// An RGB JPEG of the given size: red on the left half, blue on the right.
std::string halvesJpeg(int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = unsigned(width);
    cinfo.image_height = unsigned(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x) row[size_t(x) * 3 + (x < width / 2 ? 0 : 2)] = 255;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// The same GIF with its one frame given `count` times: header, screen and a two-colour
// table take 19 bytes, the trailer one.
std::string repeatedFrame(const std::string& gif, int count) {
    const std::string frame = gif.substr(19, gif.size() - 20);
    std::string out = gif.substr(0, 19);
    for (int i = 0; i < count; ++i) out += frame;
    return out + gif.back();
}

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
    const std::string png = flatPng(40, 8, halves);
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
        {"interlaced PNG", flatPng(3000, 3000, 0xFF, true)},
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
    const uint64_t before = codecs::decodedGifPixels();
    const auto frames = Image::decodeGif(gif);
    EXPECT_LE(codecs::decodedGifPixels() - before, 3u * 8000);
    for (const auto& frame : frames) EXPECT_EQ(pixelsOf(frame.image), 1u);
    ImagePtr first = decodeOutsidePicture(gif, kOutsideIconPixels);
    EXPECT_LE(codecs::decodedGifPixels() - before, 4u * 8000);
    if (first) {
        EXPECT_EQ(pixelsOf(first), 1u);
    }

    // A frame reaching below the screen is cut there, and the frames after it still come.
    const std::string tall = flatGif(4, 4, {{0, 0, 4, 9}});
    const uint64_t start = codecs::decodedGifPixels();
    const auto cut = Image::decodeGif(repeatedFrame(tall, 2));
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(codecs::decodedGifPixels() - start, 2u * 16);
    EXPECT_EQ(pixelAt(cut[1].image, 3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
}
