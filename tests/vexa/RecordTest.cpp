/*
 * Tests the basic image record: row stride, creation limits, and the checks that make every filter
 * refuse a hand-made record whose fields are impossible. It also covers cloning and copying
 * between records, and premultiply and unpremultiply with their truncation and clamping. The two
 * integer square roots are compared with each other over the whole int range. Bad pixel
 * coordinates and bad root bit counts must stop the program through an assertion. Points, the
 * checked float conversions, random and the edge-clamped block fetch each get a small test of
 * their own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VexaImage/VexaSharpen.h"
#include "VexaImage/base/VexaImage.h"
#include "VexaImage/blur/VexaBlur.h"

using namespace vexa;

TEST(Record, StrideIsPaddedToFourBytes) {
    struct Case {
        int width, bits, stride;
    };
    // Stride is bytes per pixel times width, rounded up to a multiple of 4. For example, 5 px at
    // 24 bits is 15 bytes, giving 16. 1 px at 8 bits is 1 byte, giving 4.
    for (const Case c : {Case{5, 32, 20}, Case{5, 24, 16}, Case{5, 8, 8}, Case{1, 8, 4}, Case{3, 24, 12}}) {
        ScopedImage img = ScopedImage::create(c.width, 2, c.bits);
        ASSERT_TRUE(img) << c.width << "x" << c.bits;
        EXPECT_EQ(getImageStride(img.get()), c.stride) << c.width << "x" << c.bits;
        EXPECT_EQ(getPixelAddress(img.get(), 0, 1), img->pData + c.stride);
    }
}

TEST(Record, CreateRefusesBadOrHugeSizes) {
    struct Case {
        int w, h, bits;
    };
    // Zero or negative sides, zero bits, byte counts beyond int range (1<<30 x 4 x 4, or 65536 x
    // 65536 x 4) and sides above kMaxSide each give 0 and no buffer.
    for (const Case c :
         {Case{0, 10, 32}, Case{10, -1, 32}, Case{10, 10, 0}, Case{1 << 30, 4, 32}, Case{65536, 65536, 32},
          Case{kMaxSide + 1, 1, 32}, Case{1, kMaxSide + 1, 8}}) {
        _VexaImage img;
        EXPECT_EQ(createImage(&img, c.w, c.h, c.bits), 0u) << c.w << "x" << c.h;
        EXPECT_EQ(img.pData, nullptr);
    }
    _VexaImage ok;
    // The return value is the buffer size in bytes: 100 x 50 x 4 = 20000.
    EXPECT_EQ(createImage(&ok, 100, 50, 32), 20000u);
    freeImage(&ok);
    EXPECT_EQ(ok.pData, nullptr);
    freeImage(&ok);  // second free is harmless
}

TEST(Record, HandMadeRecordsWithImpossibleRowsAreRefused) {
    // 8 x 2 pixels over caller memory; only the fields are made wrong.
    std::vector<unsigned char> memory(8 * 4 * 2, 9);
    struct Case {
        const char* name;
        int32_t width, height, stride, bits;
    };
    // A 32-bit row of 8 px needs 32 bytes. A stride of 31 makes rows overlap, and a stride of
    // zero, a negative one or INT32_MAX is refused too.
    const Case cases[] = {
        {"rows overlapping", 8, 2, 31, 32},
        {"no stride", 8, 2, 0, 32},
        {"negative stride", 8, 2, -32, 32},
        {"stride beyond every buffer", 8, 2, INT32_MAX, 32},
        {"side above the cap", kMaxSide + 1, 1, (kMaxSide + 1) * 4, 32},
        {"bits not whole bytes", 8, 2, 32, 12},
    };
    for (const Case& c : cases) {
        _VexaImage record{memory.data(), c.width, c.height, c.stride, c.bits};
        EXPECT_FALSE(recordFits(&record)) << c.name;
        EXPECT_EQ(unpremultiplyAlpha(&record), 0) << c.name;
        EXPECT_EQ(gaussianBlur(&record, kChannelsAll, 2.0f, 3), 0) << c.name;
        EXPECT_EQ(sharpen(&record, 0, 0, 8, 2, 50), 0) << c.name;
    }
    // No refusing call wrote to the caller's memory.
    EXPECT_EQ(memory, std::vector<unsigned char>(8 * 4 * 2, 9));
    // A wider stride than the pixels need is a record that fits.
    _VexaImage padded{memory.data(), 4, 2, 32, 32};
    EXPECT_TRUE(recordFits(&padded));
    EXPECT_EQ(unpremultiplyAlpha(&padded), 1);
}

TEST(Record, CloneCopiesAndReplacesTheOldBuffer) {
    ScopedImage src = ScopedImage::create(3, 2);
    for (int i = 0; i < 24; ++i) src->pData[i] = static_cast<unsigned char>(i * 7);
    ScopedImage dst = ScopedImage::create(9, 9);  // held buffer must be freed (ASan checks)
    // Returns the copied byte count, 3 x 2 x 4 = 24, and takes the source's size and stride in
    // place of the 9 x 9 buffer.
    EXPECT_EQ(cloneImage(dst.get(), src.get()), 24u);
    EXPECT_EQ(dst->nWidth, 3);
    EXPECT_EQ(dst->nHeight, 2);
    EXPECT_EQ(dst->nBytesPerRow, 12);
    EXPECT_NE(dst->pData, src->pData);
    EXPECT_EQ(std::memcmp(dst->pData, src->pData, 24), 0);

    // Into itself: same pixels, new buffer, nothing read after free.
    EXPECT_EQ(cloneImage(src.get(), src.get()), 24u);
    EXPECT_EQ(std::memcmp(dst->pData, src->pData, 24), 0);

    _VexaImage empty;
    // A source with no pixels gives 0, and the destination keeps its size and buffer.
    EXPECT_EQ(cloneImage(dst.get(), &empty), 0u);
    EXPECT_EQ(dst->nWidth, 3);  // refused clone leaves the destination alone
}

TEST(Record, CopyPixelsNeedsMatchingSizes) {
    ScopedImage a = ScopedImage::create(100, 50);
    ScopedImage b = ScopedImage::create(100, 51);
    ScopedImage c = ScopedImage::create(100, 50);
    std::memset(a->pData, 7, 20000);
    std::memset(b->pData, 9, 20400);
    std::memset(c->pData, 3, 20000);
    // Sizes differ by one row, so nothing is copied: the first and last bytes of b stay 9.
    EXPECT_EQ(copyImagePixels(b.get(), a.get()), 0);
    EXPECT_EQ(b->pData[0], 9);
    EXPECT_EQ(b->pData[20399], 9);
    EXPECT_EQ(copyImagePixels(c.get(), a.get()), 1);
    EXPECT_EQ(c->pData[19999], 7);
    EXPECT_EQ(copyImagePixels(nullptr, a.get()), 0);

    ScopedImage grey = ScopedImage::create(100, 50, 8);
    // Matching width and height are not enough. An 8-bit source will not go into a 32-bit record.
    EXPECT_EQ(copyImagePixels(c.get(), grey.get()), 0);
}

TEST(Record, PremultiplyRoundTripTruncates) {
    struct Case {
        unsigned char in[4];
        unsigned char unpremultiplied[4];
    };
    // Unpremultiply truncates colour * 255 / alpha. For example, 50 x 255 / 128 = 99.6 gives 99.
    // Alpha 0 clears the pixel, and alpha 1 turns colour 1 into 255.
    const Case cases[] = {
        {{50, 100, 0, 128}, {99, 199, 0, 128}},
        {{10, 20, 30, 0}, {0, 0, 0, 0}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{1, 1, 1, 1}, {255, 255, 255, 1}},
    };
    for (const Case& c : cases) {
        unsigned char px[4];
        std::memcpy(px, c.in, 4);
        _VexaImage img;
        initImage(&img, 1, 1, 32, px);
        EXPECT_EQ(unpremultiplyAlpha(&img), 1);
        EXPECT_EQ(std::vector<int>(px, px + 4), std::vector<int>(c.unpremultiplied, c.unpremultiplied + 4));
    }
    unsigned char px[4] = {99, 199, 0, 128};
    _VexaImage img;
    initImage(&img, 1, 1, 32, px);
    EXPECT_EQ(premultiplyAlpha(&img), 1);
    // Premultiply also truncates: 99 x 128 / 255 = 49.7 gives 49, so the round trip from 50 ends
    // at 49.
    EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{49, 99, 0, 128}));

    unsigned char grey[4] = {1, 2, 3, 4};
    initImage(&img, 4, 1, 8, grey);
    // Only 32-bit records are premultiplied. The 8-bit record is refused and its bytes are left
    // alone.
    EXPECT_EQ(premultiplyAlpha(&img), 0);
    EXPECT_EQ(unpremultiplyAlpha(nullptr), 0);
    EXPECT_EQ(grey[0], 1);
}

TEST(Record, MalformedPremultipliedInputStaysInRange) {
    unsigned char px[4] = {200, 10, 10, 100};  // colour above alpha
    _VexaImage img;
    initImage(&img, 1, 1, 32, px);
    EXPECT_EQ(unpremultiplyAlpha(&img), 1);
    // Colour above alpha clamps at 255, since 200 x 255 / 100 = 510. The in-range channel gives 10
    // x 255 / 100 = 25.5, which becomes 25.
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 25);
}

TEST(Record, SqrtBits) {
    struct Case {
        int x, count, root;
    };
    // The cases fit floor(sqrt(x) * 2^(count - 15)). For example, x = 2 with count 19 gives 1.414
    // x 16 = 22.6, which becomes 22. 10000 with count 13 gives 100 / 4 = 25.
    for (const Case c : {Case{100, 15, 10}, Case{255, 19, 255}, Case{0, 15, 0}, Case{99, 15, 9}, Case{1, 19, 16},
                         Case{2, 19, 22}, Case{10000, 13, 25}, Case{2147483647, 15, 46340}, Case{4, 1, 0}}) {
        EXPECT_EQ(vexaSqrtBits(c.x, c.count), c.root) << c.x << "," << c.count;
    }
    // Count 30 must be defined (it runs under UBSan); its value is whatever the wrap gives.
    (void)vexaSqrtBits(2147483647, 30);
}

TEST(Record, FloorRootAgreesWithTheBitwiseRoot) {
    // Every square and its neighbours, where a rounding slip would show, and a sweep.
    for (int64_t r = 0; r <= 46340; ++r) {
        for (int64_t d : {-1, 0, 1}) {
            const int64_t x = r * r + d;
            // Skips only r = 0 with d = -1, where x would be negative.
            if (x < 0 || x > 2147483647) continue;
            ASSERT_EQ(vexaSqrtFloor(static_cast<int>(x)), vexaSqrtBits(static_cast<int>(x), 15)) << x;
        }
    }
    // A coarse sweep over the whole non-negative int range.
    for (int64_t x = 0; x <= 2147483647; x += 104729) {
        ASSERT_EQ(vexaSqrtFloor(static_cast<int>(x)), vexaSqrtBits(static_cast<int>(x), 15)) << x;
    }
    EXPECT_EQ(vexaSqrtFloor(2147483647), 46340);
}

TEST(RecordDeathTest, ProgrammingErrorsStop) {
    // The threadsafe style re-runs the test binary for each death check instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedImage img = ScopedImage::create(4, 3);
    // x equals the width, one past the last column. The pattern's escaped parentheses match the
    // assertion text.
    EXPECT_DEATH(getPixelAddress(img.get(), 4, 0), "\\(x >= 0\\) && \\(x < image->nWidth\\)");
    EXPECT_DEATH(getPixelAddress(img.get(), 0, -1), "\\(y >= 0\\) && \\(y < image->nHeight\\)");
    EXPECT_DEATH(vexaSqrtBits(-1, 15), "count <= 30");
    EXPECT_DEATH(vexaSqrtBits(1, 31), "count <= 30");
}

TEST(Record, Points) {
    IntPoint p;
    EXPECT_EQ(setPoint(&p, 3, -4), &p);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -4);
    EXPECT_EQ(pointsEqual(1, 2, 1, 2), 1);
    EXPECT_EQ(pointsEqual(1, 2, 2, 1), 0);
    // The difference is the first point minus the second: (10 - 3, 5 - 8) = (7, -3).
    pointDifference(&p, 10, 5, 3, 8);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, -3);
}

TEST(Record, CheckedIntNeverHitsAnUndefinedCast) {
    // Truncates toward zero. NaN gives 0, and values beyond int range saturate at INT_MAX or
    // INT_MIN.
    EXPECT_EQ(checkedInt(2.9), 2);
    EXPECT_EQ(checkedInt(-2.9), -2);
    EXPECT_EQ(checkedInt(std::nan("")), 0);
    EXPECT_EQ(checkedInt(1e30), 2147483647);
    EXPECT_EQ(checkedInt(-1e30f), -2147483647 - 1);
    EXPECT_EQ(checkedInt(-HUGE_VAL), -2147483647 - 1);
    // Clamps to 0..255, then truncates.
    EXPECT_EQ(byteFromFloat(300.5), 255);
    EXPECT_EQ(byteFromFloat(-0.5), 0);
    EXPECT_EQ(byteFromFloat(127.99), 127);
}

TEST(Record, RandomIsInUnitRange) {
    ::srandom(7);
    for (int i = 0; i < 1000; ++i) {
        const float r = ObjVexaMath::random();
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
    }
}

TEST(Record, FetchBlockClampsRowsAndColumns) {
    // 3 x 2 image, one byte a pixel, value = 10 * row + column.
    unsigned char px[8] = {0, 1, 2, 0, 10, 11, 12, 0};
    _VexaImage img;
    initImage(&img, 3, 2, 8, px);
    unsigned char out[4 * 3];
    // A 4 x 3 block at (-2, -1). Rows -1, 0 and 1 clamp to rows 0, 0 and 1, and columns -2 to 1
    // clamp to 0, 0, 0, 1, giving 0 0 0 1 twice, then 10 10 10 11.
    fetchBlockClamped(&img, out, -2, -1, 4, 3, 1);
    const unsigned char want[] = {0, 0, 0, 1, 0, 0, 0, 1, 10, 10, 10, 11};
    EXPECT_EQ(std::vector<int>(out, out + 12), std::vector<int>(want, want + 12));

    unsigned char inside[2 * 3];
    // Rows 0 to 2 read as 0, 1, 1, since row 2 clamps to the last row, 1.
    fetchBlockClamped(&img, inside, 1, 0, 2, 3, 1);  // x + width reaches the edge: per pixel
    const unsigned char want2[] = {1, 2, 11, 12, 11, 12};
    EXPECT_EQ(std::vector<int>(inside, inside + 6), std::vector<int>(want2, want2 + 6));

    unsigned char middle[1 * 2];
    // Column 1, rows 1 and 2. Row 2 clamps to row 1, so both bytes are 11.
    fetchBlockClamped(&img, middle, 1, 1, 1, 2, 1);  // whole rows copied in one piece
    EXPECT_EQ(middle[0], 11);
    EXPECT_EQ(middle[1], 11);
}
