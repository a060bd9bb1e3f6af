// The work of one decode is bounded, pinned by counts: a JPEG's scans, a PNG's rows, a GIF's
// records and pixels; a decode asked to stop gives nothing; a header is read as the decoder
// reads it.
#include <gtest/gtest.h>

#include <png.h>

#include <atomic>
#include <string>
#include <vector>

#include "kit/graphics/Codecs.h"
#include "kit/graphics/OutsidePicture.h"
#include "tests/graphics/PictureChecks.h"
#include "tests/graphics/PictureMakers.h"
#include "tests/support/FlatGif.h"
#include "tests/support/FlatPng.h"

using namespace kit;
using razoz::test::flatGif;
using razoz::test::JpegLayout;
using razoz::test::repeatedFrame;
using razoz::test::repeatedLastScan;
using Scans = razoz::test::JpegLayout::Scans;
using codecs::kMaxJpegScans;

namespace {

using DecodeBounds = razoz::test::QuietLog;

std::string photoJpeg(const JpegLayout& layout) {
    return razoz::test::writeJpeg(layout, [&](int y, uint8_t* rgb) {
        for (int x = 0; x < layout.width * 3; ++x) rgb[x] = uint8_t(x * 7 + y * 3 + (x * y) % 13);
    });
}

// The scans the calling thread begins while `decode` runs.
template <typename Decode>
uint64_t scansOf(Decode decode) {
    const uint64_t before = codecs::decodeWork().jpegScans;
    decode();
    return codecs::decodeWork().jpegScans - before;
}

// A GIF of `count` frames of 1 x 1, each with a colour table of its own of 256 colours when
// localTables, on a 1 x 1 screen.
std::string tinyFrames(int count, bool localTables) {
    std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif += std::string("\xff\x00\x00\x00\x00\xff", 6);  // red and blue
    // The codes of 9 bits clear, 0 and end, lowest bit first.
    const std::string data("\x08\x04\x00\x01\x04\x04\x00", 7);
    std::string frame("\x2c\x00\x00\x00\x00\x01\x00\x01\x00", 9);
    frame += localTables ? '\x87' : '\x00';
    if (localTables) frame += std::string(768, '\x40');
    frame += data;
    for (int i = 0; i < count; ++i) gif += frame;
    return gif + ";";
}

// The PNG with the chunks between its header and its first rows given `count` times.
std::string sideChunksRepeated(const std::string& png, int count) {
    constexpr size_t kAfterHeader = 8 + 25;
    const size_t pixels = png.find("IDAT") - 4;
    std::string out = png.substr(0, kAfterHeader);
    for (int i = 0; i < count; ++i) out += png.substr(kAfterHeader, pixels - kAfterHeader);
    return out + png.substr(pixels);
}

}  // namespace

TEST_F(DecodeBounds, AJpegsScansAreBoundedAndAHostileProgressionIsRefusedAtOnce) {
    // The hostile shape: a progressive picture whose last scan comes again and again. A
    // repeated refinement scan is a bogus progression: an outside picture is refused as that
    // scan begins, a picture of the user's own at the scan limit. A repeated band at full
    // precision gives no warning: both stop at the limit. Within the limit, repeating such a
    // band changes nothing.
    struct Case {
        const char* name;
        JpegLayout layout;
        int repeats;
        bool outsideDecodes, ownDecodes;
        int outsideScans, ownScans;  // past the picture's own; -1: to the limit
    };
    const JpegLayout refined{64, 48, 3, 2, 2, Scans::Progressive}, bands{64, 48, 3, 2, 2, Scans::SpectralOnly};
    const Case cases[] = {
        {"refinement scan 40000 more times", refined, 40000, false, false, 1, -1},
        {"refinement scan once more", refined, 1, false, true, 1, 1},
        {"full-precision band 40000 more times", bands, 40000, false, false, -1, -1},
        {"full-precision band up to the limit", bands, kMaxJpegScans - 4, true, true, kMaxJpegScans - 4,
         kMaxJpegScans - 4},
        {"full-precision band one past the limit", bands, kMaxJpegScans - 3, false, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plain = photoJpeg(c.layout);
        const std::string jpeg = repeatedLastScan(plain, c.repeats);
        ImagePtr whole;
        const uint64_t own = scansOf([&] { whole = Image::decode(plain); });
        ASSERT_TRUE(whole);
        ASSERT_EQ(own, c.layout.scans == Scans::SpectralOnly ? 4u : 10u);
        const auto expected = [&](int past) { return past < 0 ? uint64_t(kMaxJpegScans) + 1 : own + uint64_t(past); };

        ImagePtr outside;
        lines.clear();
        EXPECT_EQ(scansOf([&] { outside = decodeOutsidePicture(jpeg, kOutsidePicturePixels); }),
                  expected(c.outsideScans));
        EXPECT_EQ(bool(outside), c.outsideDecodes);
        if (!outside) {
            EXPECT_TRUE(lines.mentions("JPEG not decoded")) << lines.size();
        }
        ImagePtr mine;
        EXPECT_EQ(scansOf([&] { mine = Image::decode(jpeg); }), expected(c.ownScans));
        EXPECT_EQ(bool(mine), c.ownDecodes);
        if (c.outsideDecodes) {
            EXPECT_EQ(outside->rgbaPremultipliedBytes(), whole->rgbaPremultipliedBytes());
        }
    }
}

TEST_F(DecodeBounds, JpegFrameTypesTheLibraryRefusesHaveNoHeader) {
    // Lossless, hierarchical and their arithmetic forms are refused by the decoder; the header
    // reader, and the check that a reply is a picture, say so too.
    const std::string baseline = photoJpeg({64, 48, 3, 2, 2, Scans::Baseline});
    const size_t sof = baseline.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    const std::pair<uint8_t, bool> markers[] = {
        {0xC0, true},  {0xC1, true},  {0xC2, true},  {0xC3, false}, {0xC5, false}, {0xC6, false}, {0xC7, false},
        {0xC9, true},  {0xCA, true},  {0xCB, false}, {0xCD, false}, {0xCE, false}, {0xCF, false},
    };
    for (const auto& [marker, taken] : markers) {
        SCOPED_TRACE(int(marker));
        std::string jpeg = baseline;
        jpeg[sof + 1] = char(marker);
        const auto header = readPictureHeader(jpeg);
        EXPECT_EQ(bool(header), taken);
        EXPECT_EQ(isOutsidePicture(jpeg), taken);
        if (header) {
            EXPECT_EQ(header->width, 64u);
            EXPECT_EQ(header->height, 48u);
        }
    }
    EXPECT_TRUE(Image::decode(baseline));
}

TEST_F(DecodeBounds, ADecodeAskedToStopGivesNothingAndDoesNoWork) {
    const std::string jpeg = photoJpeg({64, 48, 3, 2, 2, Scans::Progressive});
    const std::string png = razoz::test::flatPng(300, 200, 0x0F), interlaced = razoz::test::flatPng(300, 200, 0x0F, true);
    const std::string gif = repeatedFrame(flatGif(40, 30, {{0, 0, 40, 30}}), 3);
    std::atomic<bool> stop{true}, goOn{false};
    for (const std::string* bytes : {&jpeg, &png, &interlaced, &gif}) {
        const codecs::DecodeWork before = codecs::decodeWork();
        {
            DecodeStopScope scope(stop);
            lines.clear();
            EXPECT_FALSE(decodeOutsidePicture(*bytes, kOutsidePicturePixels));
            EXPECT_TRUE(lines.mentions("stopped"));
            EXPECT_TRUE(decodeOutsideGif(*bytes, 4 * kOutsidePicturePixels).empty());
            EXPECT_FALSE(Image::decode(*bytes));
            {
                // The innermost scope holds.
                DecodeStopScope inner(goOn);
                EXPECT_TRUE(decodeOutsidePicture(*bytes, kOutsidePicturePixels));
            }
            const codecs::DecodeWork now = codecs::decodeWork();
            EXPECT_FALSE(decodeOutsidePicture(*bytes, kOutsidePicturePixels));
            // Nothing was decoded: no row, no pixel, no scan past the first.
            EXPECT_EQ(codecs::decodeWork().pngRows, now.pngRows);
            EXPECT_EQ(codecs::decodeWork().gifPixels, now.gifPixels);
            EXPECT_LE(codecs::decodeWork().jpegScans - now.jpegScans, 1u);
        }
        EXPECT_GT(codecs::decodeWork().jpegScans + codecs::decodeWork().pngRows + codecs::decodeWork().gifPixels,
                  before.jpegScans + before.pngRows + before.gifPixels);
        EXPECT_TRUE(decodeOutsidePicture(*bytes, kOutsidePicturePixels)) << "no scope: no stop";
    }
}

TEST_F(DecodeBounds, AGifIsWalkedForABoundedNumberOfRecords) {
    struct Case {
        const char* name;
        std::string gif;
        bool firstFrameShows;
        uint64_t framesPlayed;  // within four photo budgets
    };
    const Case cases[] = {
        // Looking for a frame that fills the screen ends at the bound.
        {"a dot, then 20000 more, none filling", repeatedFrame(flatGif(100, 100, {{0, 0, 1, 1}}), 20001), false, 0},
        // An animation of more frames than are ever played plays the first ones.
        {"20000 frames of one pixel", tinyFrames(20000, false), true, codecs::kMaxGifFrames},
        {"20000 frames with colour tables of their own", tinyFrames(20000, true), true, codecs::kMaxGifFrames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t before = codecs::decodeWork().gifRecords;
        EXPECT_EQ(bool(decodeOutsidePicture(c.gif, kOutsidePicturePixels)), c.firstFrameShows);
        // The check walks as far as it must; the decode of the first frame, one record.
        EXPECT_LE(codecs::decodeWork().gifRecords - before, codecs::kMaxGifRecords + 1);
        before = codecs::decodeWork().gifRecords;
        EXPECT_EQ(decodeOutsideGif(c.gif, 4 * kOutsidePicturePixels).size(), c.framesPlayed);
        EXPECT_LE(codecs::decodeWork().gifRecords - before, 2 * codecs::kMaxGifRecords);
        before = codecs::decodeWork().gifRecords;
        EXPECT_EQ(Image::decodeGif(c.gif).size(), c.framesPlayed);
        EXPECT_LE(codecs::decodeWork().gifRecords - before, 2 * codecs::kMaxGifRecords);
    }
}

TEST_F(DecodeBounds, AnAnimationPlaysTheFramesItsCostAllows) {
    // Four photo budgets of frames, as the animation screen asks: the frames played and the
    // cost of decoding them are one arithmetic, so that a screen of 2048 x 2048 plays what fits
    // beside its canvas rather than nothing.
    struct Case {
        int side;
        uint64_t frames;
    };
    const Case cases[] = {{2048, 3}, {2040, 4}, {1024, 16}, {4096, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::string gif = repeatedFrame(flatGif(c.side, c.side, {{0, 0, c.side, c.side}}), 20);
        const uint64_t budget = 4 * kOutsidePicturePixels;
        const uint64_t fit = codecs::gifFramesWithin(uint32_t(c.side), uint32_t(c.side), budget,
                                                     kOutsidePictureWorkingBytes);
        EXPECT_EQ(fit, c.frames);
        // As many as fit: one more would not, by its pixels or by its cost.
        const uint64_t pixels = uint64_t(c.side) * uint64_t(c.side);
        if (fit > 0) {
            EXPECT_LE(codecs::gifCost(uint32_t(c.side), uint32_t(c.side), fit).total(), kOutsidePictureWorkingBytes);
        }
        EXPECT_TRUE((fit + 1) * pixels > budget ||
                    codecs::gifCost(uint32_t(c.side), uint32_t(c.side), fit + 1).total() > kOutsidePictureWorkingBytes);
        EXPECT_EQ(decodeOutsideGif(gif, budget).size(), c.frames);
    }
}

TEST_F(DecodeBounds, APngBehindLargeSideChunksShows) {
    // Text, compressed text and EXIF before the pixels are skipped unread: the picture shows
    // however many of them there are, as in a browser, and they count for nothing.
    const auto withTexts = [](std::vector<razoz::test::PngText> texts, std::string exif) {
        razoz::test::PngLayout layout{64, 64, PNG_COLOR_TYPE_RGB, 8};
        layout.texts = std::move(texts);
        layout.exif = std::move(exif);
        return razoz::test::writePng(layout, [](int y) { return std::vector<uint8_t>(64 * 3, uint8_t(y * 3)); });
    };
    // Within libpng's bound on a chunk's size.
    const std::string sevenMegabytes(7 << 20, 'a');
    const std::pair<const char*, std::string> cases[] = {
        {"16 compressed texts of 7 MB each",
         sideChunksRepeated(withTexts({{"Comment", sevenMegabytes, 0}, {"Title", sevenMegabytes, 2}}, {}), 8)},
        {"a text of 7 MB", withTexts({{"Comment", sevenMegabytes, -1}}, {})},
        {"EXIF of 7 MB", withTexts({}, std::string("MM\0*", 4) + sevenMegabytes)},
        {"1000 texts", sideChunksRepeated(withTexts({{"Comment", "a few words", -1}}, {}), 1000)},
    };
    const std::string plain = withTexts({}, {});
    const ImagePtr want = Image::decode(plain);
    ASSERT_TRUE(want);
    const uint64_t plainCost = codecs::pngDecodeCost(plain, kOutsidePicturePixels)->total();
    for (const auto& [name, png] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(codecs::pngDecodeCost(png, kOutsidePicturePixels)->total(), plainCost);
        EXPECT_TRUE(isOutsidePicture(png));
        const ImagePtr image = decodeOutsidePicture(png, kOutsidePicturePixels);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->rgbaPremultipliedBytes(), want->rgbaPremultipliedBytes());
    }
}

TEST_F(DecodeBounds, APngsWorkEndsWithItsLastRow) {
    // Rows are read to the last, once each; an outside PNG of more than its bound of pixels is
    // refused before any row.
    const std::string png = razoz::test::flatPng(4000, 4000);
    const std::string huge = razoz::test::flatPng(4097, 4096);
    uint64_t before = codecs::decodeWork().pngRows;
    ASSERT_TRUE(decodeOutsidePicture(png, kOutsidePicturePixels));
    EXPECT_EQ(codecs::decodeWork().pngRows - before, 4000u);
    before = codecs::decodeWork().pngRows;
    EXPECT_FALSE(decodeOutsidePicture(huge, kOutsidePicturePixels));
    EXPECT_EQ(codecs::decodeWork().pngRows - before, 0u);
    EXPECT_FALSE(isOutsidePicture(huge));
}
