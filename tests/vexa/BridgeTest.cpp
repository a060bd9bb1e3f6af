/*
 * Checks the conversions between kit images and the engine's _VexaImage record, and the helper
 * functions around them. UIImage2stImage fills a record with straight-alpha RGBA bytes whose size
 * comes from the image's point size. stImage2UIImage premultiplies those bytes by truncation and
 * takes the record's buffer, setting pData to null whether or not it succeeds, so freeStImage is
 * only needed on records that were never converted back. withRecord chains both steps around a
 * callback. The remaining tests cover raw-pixel helpers, solid masks and zero-filled bitmap
 * contexts, and show that null, too-short or non-32-bit input gives null rather than an image.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "VexaImage/face/ImageUtil.h"
#include "kit/graphics/BitmapContext.h"

using vexa::_VexaImage;

namespace {

// Widens the premultiplied bytes to int so they compare directly against vectors of int literals.
std::vector<int> bytesOf(const kit::ImagePtr& image) {
    const std::vector<uint8_t> b = image->rgbaPremultipliedBytes();
    return std::vector<int>(b.begin(), b.end());
}

}  // namespace

TEST(Bridge, RoundTripTruncatesThroughStraightAlpha) {
    auto image = kit::Image::createRGBA(2, 1, {255, 0, 0, 255, 128, 128, 128, 128});
    ASSERT_TRUE(image);
    _VexaImage rec;
    ImageUtil::UIImage2stImage(image, &rec);
    ASSERT_NE(rec.pData, nullptr);
    EXPECT_EQ(rec.nWidth, 2);
    EXPECT_EQ(rec.nHeight, 1);
    EXPECT_EQ(rec.nBitsPerPixel, 32);
    EXPECT_EQ(rec.nBytesPerRow, 8);
    // The grey pixel at alpha 128 unpremultiplies to 128 * 255 / 128 = 255 in every colour
    // channel.
    EXPECT_EQ(std::vector<int>(rec.pData, rec.pData + 8), (std::vector<int>{255, 0, 0, 255, 255, 255, 255, 128}));

    // Straight (99, 199, 0, 128) premultiplies to (49, 99, 0, 128) by truncation.
    rec.pData[4] = 99;
    rec.pData[5] = 199;
    rec.pData[6] = 0;
    auto back = ImageUtil::stImage2UIImage(&rec);
    EXPECT_EQ(rec.pData, nullptr);  // consumed
    ImageUtil::freeStImage(&rec);   // and a later free is harmless
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 2);
    // 99 * 128 / 255 = 49.7 gives 49 and 199 * 128 / 255 = 99.9 gives 99: both truncate, neither
    // rounds.
    EXPECT_EQ(bytesOf(back), (std::vector<int>{255, 0, 0, 255, 49, 99, 0, 128}));
}

TEST(Bridge, SizesComeFromPoints) {
    // 201 x 101 pixels at scale 2 is 100.5 x 50.5 points: a 100 x 50 record.
    std::vector<uint8_t> px(201 * 101 * 4, 255);
    auto image = kit::Image::createRGBA(201, 101, px, 2.0);
    ASSERT_TRUE(image);
    _VexaImage rec;
    ImageUtil::UIImage2stImage(image, &rec);
    ASSERT_NE(rec.pData, nullptr);
    EXPECT_EQ(rec.nWidth, 100);
    EXPECT_EQ(rec.nHeight, 50);
    // The source is all white, so whatever sampling fills the smaller record, its first byte stays
    // 255.
    EXPECT_EQ(rec.pData[0], 255);
    // fixSize truncates each axis on its own: 100.7 becomes 100 and 50.2 becomes 50.
    EXPECT_EQ(ImageUtil::fixSize({100.7, 50.2}), (kit::Size{100, 50}));
    ImageUtil::freeStImage(&rec);
    EXPECT_EQ(rec.pData, nullptr);
}

TEST(Bridge, StraightSourcesAreDrawnPremultiplied) {
    kit::PixelFormat straight;
    straight.alpha = kit::AlphaInfo::Last;
    straight.bytesPerRow = 4;
    auto image = kit::Image::create(1, 1, straight, {200, 100, 0, 255});
    ASSERT_TRUE(image);
    // Starts at 7 so the assertion below shows that GetPixData overwrites it with width * height *
    // 4 = 4.
    unsigned length = 7;
    unsigned char* bits = ImageUtil::GetPixData(image, &length);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(length, 4u);
    // The pixel is opaque, so its straight and premultiplied bytes are the same and pass through
    // unchanged.
    EXPECT_EQ(std::vector<int>(bits, bits + 4), (std::vector<int>{200, 100, 0, 255}));
    // The returned buffer belongs to the caller and is released with free.
    std::free(bits);
}

TEST(Bridge, NilAndEmptyRecords) {
    _VexaImage rec;
    ImageUtil::freeStImage(&rec);  // zero-filled: nothing to do
    ImageUtil::freeStImage(nullptr);
    EXPECT_EQ(ImageUtil::stImage2UIImage(&rec), nullptr);
    // A size without pixel data still converts to null.
    rec.nWidth = 5;
    rec.nHeight = 5;
    EXPECT_EQ(ImageUtil::stImage2UIImage(&rec), nullptr);  // failed conversion stays nil

    ImageUtil::UIImage2stImage(nullptr, &rec);
    EXPECT_EQ(rec.pData, nullptr);
    EXPECT_EQ(ImageUtil::copyImage(nullptr), nullptr);
    // The value 3 surviving the call shows a null image leaves the length untouched.
    unsigned length = 3;
    EXPECT_EQ(ImageUtil::GetPixData(nullptr, &length), nullptr);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(vexa::withRecord(nullptr, [](_VexaImage*) {}), nullptr);
}

TEST(Bridge, ForeignRecordsAreRefusedNotOverread) {
    vexa::ScopedImage grey = vexa::ScopedImage::create(4, 4, 8);
    // A record made as 8 bits per pixel is not the 32-bit RGBA layout that stImage2UIImage reads.
    _VexaImage rec = grey.release();
    EXPECT_EQ(ImageUtil::stImage2UIImage(&rec), nullptr);
    EXPECT_EQ(rec.pData, nullptr);  // consumed all the same
}

TEST(Bridge, PixelDataAndCopies) {
    const unsigned char straight[8] = {255, 0, 0, 128, 0, 0, 255, 255};
    // 7 bytes is one short of the 2 * 1 * 4 = 8 that a 2 x 1 image needs.
    EXPECT_EQ(ImageUtil::FromPixData(straight, 7, 2, 1), nullptr);
    auto fromPix = ImageUtil::FromPixData(straight, 8, 2, 1);
    ASSERT_TRUE(fromPix);
    // FromPixData reads its input as straight alpha, not premultiplied.
    EXPECT_EQ(fromPix->format().alpha, kit::AlphaInfo::Last);

    auto image = kit::Image::createRGBA(2, 1, {10, 20, 30, 255, 0, 0, 0, 0});
    auto copy = ImageUtil::copyImage(image);
    ASSERT_TRUE(copy);
    // The copy is a separate image object that holds the same bytes.
    EXPECT_NE(copy, image);
    EXPECT_EQ(bytesOf(copy), bytesOf(image));

    auto* bits = static_cast<unsigned char*>(std::malloc(4));
    std::memcpy(bits, "\x01\x02\x03\xff", 4);
    // The size {1.9, 1.2} truncates to 1 x 1, which matches the four bytes supplied.
    auto made = ImageUtil::imageWithBits(bits, {1.9, 1.2});
    ASSERT_TRUE(made);
    EXPECT_EQ(bytesOf(made), (std::vector<int>{1, 2, 3, 255}));
}

TEST(Bridge, WithRecordRunsTheRecipeOnStraightPixels) {
    auto image = kit::Image::createRGBA(1, 1, {64, 32, 0, 128});
    auto out = vexa::withRecord(image, [](_VexaImage* rec) {
        EXPECT_EQ(rec->pData[0], 127);  // 64 * 255 / 128
        rec->pData[1] = 0;
    });
    ASSERT_TRUE(out);
    // The callback's 127 premultiplies back to 127 * 128 / 255 = 63.7, giving 63; its zeroed green
    // stays 0.
    EXPECT_EQ(bytesOf(out), (std::vector<int>{63, 0, 0, 128}));
}

TEST(Bridge, SolidMasks) {
    struct Case {
        kit::Color color;
        std::vector<int> pixel;
    };
    for (const Case& c :
         {Case{kit::Color::fromWords(232, 225, 202), {232, 225, 202, 255}}, Case{kit::Color::clear(), {0, 0, 0, 0}},
          Case{kit::Color::rgba(1, 0, 0, 0.5), {128, 0, 0, 128}}}) {
        // A half-transparent red becomes 0.5 * 255 = 127.5 rounded to 128 for both alpha and
        // premultiplied red; the first and last pixels are checked so the fill is seen to cover
        // the whole mask.
        auto mask = ImageUtil::CreateMask(640, 88, c.color);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->pixelWidth(), 640);
        EXPECT_EQ(mask->pixelHeight(), 88);
        const auto px = bytesOf(mask);
        EXPECT_EQ(std::vector<int>(px.begin(), px.begin() + 4), c.pixel);
        EXPECT_EQ(std::vector<int>(px.end() - 4, px.end()), c.pixel);
    }
    EXPECT_EQ(ImageUtil::CreateMask(0, 10, kit::Color::black()), nullptr);
    // 2^20 x 2^20 is 2^40 pixels, and the call returns null instead of allocating them.
    EXPECT_EQ(ImageUtil::CreateMask(1u << 20, 1u << 20, kit::Color::black()), nullptr);
}

TEST(Bridge, BitmapContextsAreZeroFilledRGBA) {
    // 3.9 x 2.2 truncates to 3 x 2, which gives 3 * 4 = 12 bytes per row and 24 bytes in all, each
    // of them zero.
    auto context = vexa::createRGBABitmapContext(3.9, 2.2);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->width(), 3);
    EXPECT_EQ(context->height(), 2);
    EXPECT_EQ(context->bytesPerRow(), 12u);
    EXPECT_EQ(context->format().alpha, kit::AlphaInfo::PremultipliedLast);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(context->data()[i], 0);
    EXPECT_EQ(vexa::createRGBABitmapContext(0, 5), nullptr);
    // Both a zero width and a 1e6 x 1e6 size are refused with null.
    EXPECT_EQ(vexa::createRGBABitmapContext(1e6, 1e6), nullptr);
}

TEST(Bridge, OtherByteLayoutsArriveAsRGBA) {
    struct Case {
        kit::AlphaInfo alpha;
        kit::ByteOrder order;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        {kit::AlphaInfo::PremultipliedFirst, kit::ByteOrder::Default, {128, 100, 50, 25}},   // A R G B
        {kit::AlphaInfo::PremultipliedFirst, kit::ByteOrder::Little32, {25, 50, 100, 128}},  // B G R A
        {kit::AlphaInfo::PremultipliedLast, kit::ByteOrder::Default, {100, 50, 25, 128}},
    };
    for (const Case& c : cases) {
        kit::PixelFormat f;
        f.alpha = c.alpha;
        f.order = c.order;
        f.bytesPerRow = 4;
        // Each case stores the same premultiplied pixel in a different byte layout, so every case
        // must produce one RGBA result.
        auto image = kit::Image::create(1, 1, f, c.stored);
        ASSERT_TRUE(image);
        _VexaImage rec;
        ImageUtil::UIImage2stImage(image, &rec);
        ASSERT_NE(rec.pData, nullptr);
        // Straight: 100 * 255 / 128 = 199, 50 -> 99, 25 -> 49.
        EXPECT_EQ(std::vector<int>(rec.pData, rec.pData + 4), (std::vector<int>{199, 99, 49, 128}));
        ImageUtil::freeStImage(&rec);
    }
}
