// The turned copy moves whole words in register blocks, with bands and tails for the sides
// that are not a multiple of the block: every output word must be the stored word the plain
// addressing names, for every way the axes can run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/graphics/QuarterTurn.h"
#include "kit/graphics/TurnCopy.h"

using namespace kit;
using kit::resample::Axes;

namespace {

// Distinct words, so a word moved to the wrong place always shows.
std::vector<uint8_t> numbered(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        const uint32_t word = 0x9E3779B9u * uint32_t(i + 1);
        std::memcpy(&px[size_t(i) * 4], &word, 4);
    }
    return px;
}

// The stored (u, v) that output (x, y) shows, straight from the axes' meaning.
uint32_t expectedWord(const std::vector<uint8_t>& px, int w, int h, Axes a, int x, int y) {
    const int along = a.swap ? y : x, across = a.swap ? x : y;
    const int u = a.reverseU ? w - 1 - along : along, v = a.reverseV ? h - 1 - across : across;
    uint32_t word;
    std::memcpy(&word, &px[(size_t(v) * w + u) * 4], 4);
    return word;
}

std::vector<Axes> everyAxes() {
    std::vector<Axes> all;
    for (int i = 0; i < 8; ++i) all.push_back({bool(i & 4), bool(i & 2), bool(i & 1)});
    return all;
}

}  // namespace

TEST(TurnCopy, EveryWordLandsWhereTheAxesSayForEveryShape) {
    // Sides below, at and past the 4-, 8- and 32-pixel blocks, with tails on both axes.
    const std::pair<int, int> shapes[] = {{1, 1}, {3, 70}, {70, 3}, {37, 45}, {64, 40}, {8, 8}, {33, 17}};
    for (const auto& [w, h] : shapes) {
        const auto px = numbered(w, h);
        for (const Axes a : everyAxes()) {
            const int ow = a.swap ? h : w, oh = a.swap ? w : h;
            std::vector<uint32_t> out(size_t(ow) * oh, 0);
            resample::copyTurned(px.data(), size_t(w) * 4, w, h, a, {}, out.data());
            int wrong = 0;
            for (int y = 0; y < oh; ++y)
                for (int x = 0; x < ow; ++x) wrong += out[size_t(y) * ow + x] != expectedWord(px, w, h, a, x, y);
            EXPECT_EQ(wrong, 0) << w << "x" << h << " swap " << a.swap << " u " << a.reverseU << " v " << a.reverseV;
        }
    }
}

TEST(TurnCopy, WordChangesApplyToEveryWordAndRowPaddingIsSkipped) {
    const int w = 21, h = 19;
    const size_t stride = size_t(w) * 4 + 12;
    std::vector<uint8_t> padded(stride * h, 0xEE);
    const auto px = numbered(w, h);
    for (int v = 0; v < h; ++v) std::memcpy(&padded[size_t(v) * stride], &px[size_t(v) * w * 4], size_t(w) * 4);
    for (const Axes a : {Axes{}, Axes{true, true, false}}) {
        for (const resample::WordChange c : {resample::WordChange{true, false}, resample::WordChange{false, true},
                                             resample::WordChange{true, true}}) {
            std::vector<uint32_t> out(size_t(w) * h);
            resample::copyTurned(padded.data(), stride, w, h, a, c, out.data());
            const int ow = a.swap ? h : w;
            int wrong = 0;
            for (int y = 0; y < (a.swap ? w : h); ++y)
                for (int x = 0; x < ow; ++x) {
                    uint32_t want = expectedWord(px, w, h, a, x, y);
                    if (c.swapRB) want = (want & 0xFF00FF00u) | (want & 0xFFu) << 16 | (want >> 16 & 0xFFu);
                    if (c.opaque) want |= 0xFF000000u;
                    wrong += out[size_t(y) * ow + x] != want;
                }
            EXPECT_EQ(wrong, 0) << "swap " << a.swap << " rb " << c.swapRB << " opaque " << c.opaque;
        }
    }
}

TEST(TurnCopy, OtherFormatsAreReadAsTheirPremultipliedBytesAndTheScaleIsKept) {
    const int w = 13, h = 9;
    // Opaque B G R A words: the same picture as R G B A once read.
    std::vector<uint8_t> bgra = numbered(w, h), rgba(bgra.size());
    for (size_t i = 0; i < bgra.size(); i += 4) {
        bgra[i + 3] = 255;
        rgba[i] = bgra[i + 2], rgba[i + 1] = bgra[i + 1], rgba[i + 2] = bgra[i], rgba[i + 3] = 255;
    }
    PixelFormat first;
    first.alpha = AlphaInfo::PremultipliedFirst;
    first.order = ByteOrder::Little32;
    const ImagePtr asBgra = Image::create(w, h, first, bgra, 2.0);
    const ImagePtr asRgba = Image::createRGBA(w, h, rgba, 2.0);
    const Axes turn{true, false, true};
    const ImagePtr a = resample::turnedCopy(asBgra, turn), b = resample::turnedCopy(asRgba, turn);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pixelWidth(), h);
    EXPECT_EQ(a->pixelHeight(), w);
    EXPECT_EQ(a->scale(), 2.0);
    EXPECT_EQ(a->rgbaPremultipliedBytes(), b->rgbaPremultipliedBytes());
    EXPECT_FALSE(resample::turnedCopy(nullptr, turn));
    // A quarter turn clockwise: the bottom-left stored pixel becomes the top-left one.
    const ImagePtr cw = turnedClockwise(asRgba, 1);
    EXPECT_EQ(std::vector<uint8_t>(cw->bytes(), cw->bytes() + 4),
              std::vector<uint8_t>(&rgba[size_t(h - 1) * w * 4], &rgba[size_t(h - 1) * w * 4] + 4));
}
