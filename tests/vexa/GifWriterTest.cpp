/*
 * Checks the GIF writer at three levels: the bytes of one encoded frame, the LZW coder on its own,
 * and whole animations built from PNG files. Fields are read back at fixed offsets from the GIF
 * layout. That layout is a 6-byte signature, a 7-byte screen descriptor, a 768-byte palette, a
 * 19-byte loop extension, an 8-byte graphic control block and then the image descriptor. A small
 * LZW decoder written here turns the pixel data back into palette indices, so the encoder is
 * checked against a separate reading of its output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "PictureFixture.h"
#include "VexaImage/VexaGif.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Files.h"

namespace {

// Encodes one frame through vexa::gifEncode and returns its bytes; the header and trailer appear
// only when first and last are set, as the later-frame check below shows.
std::string encodeOne(std::vector<unsigned char> rgba, int w, int h, int sw, int sh, bool first, bool last,
                      int left = 0, int top = 0) {
    size_t n = 0;
    unsigned char* out = vexa::gifEncode(rgba.data(), 4, left, top, w, h, sw, sh, 0, false, 100, 0, first, last, &n);
    // Copies the buffer into a string before it is released with std::free, so callers never hold
    // the raw pointer.
    std::string s(reinterpret_cast<char*>(out), n);
    std::free(out);
    return s;
}

// Reads the little-endian 16-bit field at the given offset, the byte order GIF uses for sizes and
// offsets; bytes 0x04, 0x00 give 4.
int le16(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// Decodes GIF LZW sub-blocks back to indices (8-bit minimum code size).
std::vector<int> lzwDecode(const std::string& blocks) {
    // Strips the sub-block framing: each block is a length byte followed by that many bytes, and
    // the closing zero-length block adds nothing.
    std::string data;
    for (size_t i = 0; i < blocks.size();) {
        const size_t n = static_cast<unsigned char>(blocks[i]);
        data += blocks.substr(i + 1, n);
        i += n + 1;
    }
    // Entries 0..255 are the single indices, 256 is the clear code and 257 the end code, so
    // learned strings start at 258.
    std::vector<std::vector<int>> table;
    auto reset = [&] {
        table.assign(258, {});
        for (int i = 0; i < 256; ++i) table[i] = {i};
    };
    reset();
    std::vector<int> out;
    int width = 9;
    size_t bit = 0;
    int prev = -1;
    // Stops when fewer than width bits remain, so padding in the final byte is never read as a
    // code; codes are packed least significant bit first.
    while (bit + width <= data.size() * 8) {
        int code = 0;
        for (int b = 0; b < width; ++b, ++bit)
            code |= ((static_cast<unsigned char>(data[bit / 8]) >> (bit % 8)) & 1) << b;
        // A clear code drops every learned string and restarts at 9 bits; prev is reset because no
        // string is added for the code right after a clear.
        if (code == 256) {
            reset();
            width = 9;
            prev = -1;
            continue;
        }
        if (code == 257) break;
        std::vector<int> entry;
        // A code already in the table is emitted directly; a code one past the end is the string
        // being defined, which is the previous string plus its own first index.
        if (code < static_cast<int>(table.size())) {
            entry = table[code];
        } else {
            entry = table[prev];
            entry.push_back(table[prev][0]);
        }
        // Every code after the first adds the previous string extended by the first index of the
        // current one.
        if (prev >= 0) {
            std::vector<int> added = table[prev];
            added.push_back(entry[0]);
            table.push_back(added);
        }
        out.insert(out.end(), entry.begin(), entry.end());
        prev = code;
        // Widens once the next free code needs another bit: at 512 entries codes become 10 bits,
        // and width stops at 12.
        if (static_cast<int>(table.size()) == (1 << width) && width < 12) ++width;
    }
    return out;
}

}  // namespace

TEST(GifWriter, OneFrameHasEveryBlockInOrder) {
    const std::vector<unsigned char> red = {200, 10, 10, 255, 200, 10, 10, 255, 200, 10, 10, 255, 200, 10, 10, 255};
    // A 2x2 frame placed at (1, 2) on a 4x6 screen, both first and last, so one call yields a
    // complete file.
    const std::string g = encodeOne(red, 2, 2, 4, 6, true, true, 1, 2);
    ASSERT_EQ(g.substr(0, 6), "GIF89a");
    EXPECT_EQ(le16(g, 6), 4);
    EXPECT_EQ(le16(g, 8), 6);
    // Packed screen byte: a global palette is present with 256 entries, so the palette spans 768
    // bytes from offset 13.
    EXPECT_EQ(static_cast<unsigned char>(g[10]), 0xF7);
    // One colour: one palette entry (its cube cell's mean), the rest of the table zero.
    EXPECT_EQ(static_cast<unsigned char>(g[13]), 200);
    EXPECT_EQ(static_cast<unsigned char>(g[16]), 0);
    size_t at = 13 + 768;
    EXPECT_EQ(g.substr(at, 14), std::string("\x21\xFF\x0BNETSCAPE2.0", 14));
    at += 19;
    EXPECT_EQ(g.substr(at, 4), std::string("\x21\xF9\x04\x00", 4));
    // Stored in hundredths of a second.
    EXPECT_EQ(le16(g, at + 4), 10);  // 100 ms
    at += 8;
    // Image descriptor: left and top carry the placement (1, 2), and the packed byte at +9 is zero
    // because the first frame uses the global palette.
    EXPECT_EQ(static_cast<unsigned char>(g[at]), 0x2C);
    EXPECT_EQ(le16(g, at + 1), 1);
    EXPECT_EQ(le16(g, at + 3), 2);
    EXPECT_EQ(static_cast<unsigned char>(g[at + 9]), 0x00);
    EXPECT_EQ(g[at + 10], 8);
    EXPECT_EQ(g.back(), 0x3B);
    EXPECT_EQ(g[g.size() - 2], 0);
    // Pixel data lies between the code-size byte and the final terminator and trailer, hence the
    // 13 bytes excluded; all four pixels map to palette entry 0.
    EXPECT_EQ(lzwDecode(g.substr(at + 11, g.size() - at - 13)), (std::vector<int>{0, 0, 0, 0}));

    // A later frame carries its own table and no header or trailer.
    const std::string later = encodeOne(red, 2, 2, 4, 6, false, false);
    EXPECT_EQ(later.substr(0, 3), std::string("\x21\xF9\x04", 3));
    // Offset 17 is the packed byte of the later frame's image descriptor, right after its 8-byte
    // control block: local palette flag set, 256 entries.
    EXPECT_EQ(static_cast<unsigned char>(later[17]), 0x87);
    EXPECT_NE(later.back(), 0x3B);
}

TEST(GifWriter, BusyFrameFillsThePalette) {
    // 64 x 64 pixels over more than 256 bins.
    std::vector<unsigned char> px;
    // The three channels vary at different rates, so the colours spread over more cells than the
    // palette can hold.
    for (int i = 0; i < 64 * 64; ++i) {
        px.push_back(static_cast<unsigned char>((i * 7) & 0xFF));
        px.push_back(static_cast<unsigned char>((i * 13) & 0xFF));
        px.push_back(static_cast<unsigned char>((i / 64) * 4));
        px.push_back(255);
    }
    const std::string g = encodeOne(px, 64, 64, 64, 64, true, true);
    // Counts palette entries with any non-zero component.
    int nonZero = 0;
    for (int i = 0; i < 256; ++i) {
        const size_t e = 13 + 3 * i;
        nonZero += g[e] != 0 || g[e + 1] != 0 || g[e + 2] != 0;
    }
    EXPECT_GE(nonZero, 255);  // 256 entries (one may be black)
    // Reading the output back with kit's decoder confirms the full palette still gives a valid
    // one-frame file.
    const auto frames = kit::Image::decodeGif(g);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].image->pixelWidth(), 64);
}

TEST(GifWriter, LzwRoundTripsAcrossTheTableReset) {
    std::mt19937 rng(7);
    std::vector<unsigned char> random(20000), repetitive(30000);
    for (auto& b : random) b = static_cast<unsigned char>(rng());
    // Repeats 0,0,0,1,1,1 up to 4,4,4 with period 15, so ever longer strings enter the table.
    for (size_t i = 0; i < repetitive.size(); ++i) repetitive[i] = static_cast<unsigned char>((i / 3) % 5);
    for (const auto* input : {&random, &repetitive}) {
        size_t n = input->size();
        // n goes in as the input length and comes back as the output length.
        unsigned char* out = vexa::lzwEncode(input->data(), &n);
        ASSERT_NE(out, nullptr);
        const std::string blocks(reinterpret_cast<char*>(out), n);
        std::free(out);
        // Walks the sub-blocks by their length bytes; each must hold at most 254 bytes.
        for (size_t i = 0; i < blocks.size(); i += static_cast<unsigned char>(blocks[i]) + 1)
            ASSERT_LE(static_cast<unsigned char>(blocks[i]), 254);
        const std::vector<int> back = lzwDecode(blocks);
        ASSERT_EQ(back.size(), input->size());
        EXPECT_TRUE(std::equal(back.begin(), back.end(), input->begin()));
    }
}

TEST(GifWriter, FramesFromFilesCentredAndAMissingFrameLeavesNoFile) {
    const std::string dir = ::testing::TempDir() + "gifwriter";
    std::filesystem::create_directories(dir);
    const std::string small = dir + "/small.png", big = dir + "/big.png", out = dir + "/out.gif";
    // A 10x6 blue and a 50x8 red PNG serve as frame sources.
    ASSERT_TRUE(kit::files::writeAtomic(small, *picturetest::solid(10, 6, {0, 0, 255, 255})->pngData()));
    ASSERT_TRUE(kit::files::writeAtomic(big, *picturetest::solid(50, 8, {255, 0, 0, 255})->pngData()));
    // Screen 40 by 20 with a 250.7 ms delay, as the offsets and decoded delay below show.
    const ImageUtil::GifParams params{40, 20, 250.7};
    // The decoder wants a frame that fills the screen.
    const ImageUtil::GifParams exact{10, 6, 250.7};
    const std::vector<std::string> two = {small, small};
    ASSERT_EQ(ImageUtil::MakeGif(&two, &exact, &out), 0);
    const auto decoded = kit::Image::decodeGif(*kit::files::read(out));
    ASSERT_EQ(decoded.size(), 2u);
    // 250.7 ms is stored as 25 hundredths and read back as 0.25 s.
    EXPECT_DOUBLE_EQ(decoded[0].delay, 0.25);
    EXPECT_EQ(picturetest::at(decoded[1].image, 5, 3), (picturetest::Rgba{0, 0, 255, 255}));

    const std::vector<std::string> frames = {small, big};
    ASSERT_EQ(ImageUtil::MakeGif(&frames, &params, &out), 0);
    const std::string g = *kit::files::read(out);
    const size_t first = 13 + 768 + 19 + 8;
    EXPECT_EQ(le16(g, first + 1), 15);  // (40 - 10) / 2
    // Top offset (20 - 6) / 2.
    EXPECT_EQ(le16(g, first + 3), 7);
    // The wider frame starts at 0 instead of a wrapped negative offset.
    const size_t second = g.find(std::string("\x2C\x00\x00\x06\x00\x32\x00", 7));
    // Centring the 50-pixel frame on the 40-pixel screen would give (40 - 50) / 2 = -5, so the
    // descriptor sought has a left offset of zero.
    EXPECT_NE(second, std::string::npos);

    const std::string out2 = dir + "/broken.gif";
    const std::vector<std::string> missing = {small, dir + "/none.png"};
    // One frame file that cannot be read fails the whole call with -1, and no output file is
    // written.
    EXPECT_EQ(ImageUtil::MakeGif(&missing, &params, &out2), -1);
    EXPECT_FALSE(kit::files::exists(out2));
    const std::vector<std::string> none;
    EXPECT_EQ(ImageUtil::MakeGif(&none, &params, &out2), -1);
    EXPECT_EQ(ImageUtil::MakeGif(&frames, nullptr, &out2), -1);
    std::filesystem::remove_all(dir);
}
