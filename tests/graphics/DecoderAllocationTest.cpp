// The cost of an outside decode, estimated from the header, against what decoding it really
// allocates: every block the libraries and the codecs take on the decoding thread, counted in
// this binary's malloc, so that what the estimate leaves out shows (a record a library keeps
// per frame, a side chunk it reads and keeps).
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "kit/graphics/Codecs.h"
#include "kit/graphics/OutsidePicture.h"
#include "tests/graphics/CountingAllocator.h"
#include "tests/graphics/PictureChecks.h"
#include "tests/graphics/PictureMakers.h"
#include "tests/support/FlatGif.h"
#include "tests/support/FlatPng.h"

using namespace kit;
using razoz::test::JpegLayout;
using Scans = razoz::test::JpegLayout::Scans;

namespace {

using DecoderAllocations = razoz::test::QuietLog;

std::string photoJpeg(const JpegLayout& layout) {
    return razoz::test::writeJpeg(layout, [&](int y, uint8_t* rgb) {
        for (int x = 0; x < layout.width * 3; ++x) rgb[x] = uint8_t(x * 7 + y * 3 + (x * y) % 13);
    });
}

std::string pngWith(std::vector<razoz::test::PngText> texts, std::string exif, bool interlaced = false) {
    razoz::test::PngLayout layout{300, 200, PNG_COLOR_TYPE_RGBA, 8, interlaced};
    layout.texts = std::move(texts);
    layout.exif = std::move(exif);
    return razoz::test::writePng(layout, [](int y) {
        std::vector<uint8_t> row(300 * 4);
        for (size_t x = 0; x < row.size(); ++x) row[x] = uint8_t(x * 5 + size_t(y));
        return row;
    });
}

// A GIF of `count` frames of 1 x 1 on a 1 x 1 screen, each with a colour table of its own.
std::string tinyFramesWithTables(int count) {
    std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    std::string frame("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x87", 10);
    frame += std::string(768, '\x40');
    frame += std::string("\x08\x04\x00\x01\x04\x04\x00", 7);  // codes of 9 bits: clear, 0, end
    for (int i = 0; i < count; ++i) gif += frame;
    return gif + ";";
}

// Room for what every decode allocates beside its estimate whatever the picture: log lines and
// the bookkeeping of an outside decode.
constexpr uint64_t kSlack = 16 << 10;

}  // namespace

TEST_F(DecoderAllocations, OutsideDecodesAllocateNoMoreThanTheirEstimate) {
    if (!razoz::test::allocationsCounted()) GTEST_SKIP() << "a sanitizer's allocator counts nothing here";
    const std::string sevenMegabytes(7 << 20, 'a');
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t budget;
        bool frames;  // decoded as an animation (of as many frames as the budget holds)
    };
    const Case cases[] = {
        {"baseline JPEG", photoJpeg({640, 480, 3, 2, 2, Scans::Baseline}), kOutsidePicturePixels, false},
        {"progressive JPEG", photoJpeg({640, 480, 3, 1, 1, Scans::Progressive}), kOutsidePicturePixels, false},
        {"progressive JPEG reduced", photoJpeg({640, 480, 3, 2, 2, Scans::Progressive}), 20000, false},
        {"a scan a component, reduced", photoJpeg({640, 480, 3, 2, 2, Scans::OneComponentEach}), 5000, false},
        {"PNG", pngWith({}, {}), kOutsidePicturePixels, false},
        {"interlaced PNG reduced", pngWith({}, {}, true), 10000, false},
        {"PNG behind a text of 7 MB", pngWith({{"Comment", sevenMegabytes, -1}}, {}), kOutsidePicturePixels, false},
        {"PNG behind compressed texts of 7 MB",
         pngWith({{"Comment", sevenMegabytes, 0}, {"Title", sevenMegabytes, 2}}, {}), kOutsidePicturePixels, false},
        {"PNG behind EXIF of 7 MB", pngWith({}, std::string("MM\0*", 4) + sevenMegabytes), kOutsidePicturePixels,
         false},
        {"GIF", razoz::test::flatGif(480, 480, {{0, 0, 480, 480}, {0, 0, 480, 480}}), kOutsidePicturePixels, false},
        {"GIF of 4000 frames with tables of their own", tinyFramesWithTables(4000), 4 * kOutsidePicturePixels, true},
        {"animated GIF", razoz::test::flatGif(300, 300, {{0, 0, 300, 300}, {0, 0, 300, 300}, {10, 10, 5, 5}}),
         4 * kOutsidePicturePixels, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t estimate = 0;
        std::string why;
        if (c.frames) {
            const auto h = readPictureHeader(c.bytes);
            ASSERT_TRUE(h);
            const uint64_t frames =
                codecs::gifFramesWithin(h->width, h->height, c.budget, kOutsidePictureWorkingBytes);
            const auto cost = codecs::gifDecodeCost(c.bytes, frames, &why);
            ASSERT_TRUE(cost) << why;
            estimate = cost->total();
        } else {
            const auto h = readPictureHeader(c.bytes);
            ASSERT_TRUE(h);
            const auto cost = h->format == PictureFormat::Jpeg  ? codecs::jpegDecodeCost(c.bytes, c.budget, &why)
                              : h->format == PictureFormat::Png ? codecs::pngDecodeCost(c.bytes, c.budget, &why)
                                                                : codecs::gifDecodeCost(c.bytes, 1, &why);
            ASSERT_TRUE(cost) << why;
            estimate = cost->total();
        }
        uint64_t peak = 0;
        {
            razoz::test::AllocationCount count;
            if (c.frames) {
                EXPECT_FALSE(decodeOutsideGif(c.bytes, c.budget).empty());
            } else {
                EXPECT_TRUE(decodeOutsidePicture(c.bytes, c.budget));
            }
            peak = count.peak();
        }
        EXPECT_LE(peak, estimate + kSlack) << "estimated " << estimate;
        EXPECT_LE(estimate, kOutsidePictureWorkingBytes);
    }
}
