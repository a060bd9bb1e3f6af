// The vectorised row loops against plain step-by-step references, on pictures wide enough
// for whole vector blocks and their tails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "VexaImage/HslInt.h"
#include "VexaImage/VexaColorSpace.h"
#include "VexaImage/VexaKernels.h"
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/blur/ByteQuotient.h"
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/looks/LookSteps.h"
#include "VexaImage/looks/VexaLooks.h"
#include "tests/vexa/ColorTestImages.h"

using namespace vexa;
using namespace colortest;

TEST(ColorBalanceRows, KeptLightnessMatchesThePlainConversionsForEveryColour) {
    // Scrambled lookups decouple the looked-up colour from the lightness it keeps; every
    // colour of 2^24 goes through once, 64 rows of 4096 at a time.
    ColorBalanceParams params;
    colorBalanceInit(&params);
    params.preserve_luminosity = 1;
    for (int v = 0; v < 256; ++v) {
        params.red_lookup[v] = static_cast<uint8_t>((v * 7 + 3) & 255);
        params.green_lookup[v] = (v * 13 + 100) & 255;
        params.blue_lookup[v] = 255 - v;
    }
    const int width = 4096, rows = 64;
    ScopedImage img = ScopedImage::create(width, rows);
    std::vector<unsigned char> before(static_cast<size_t>(width) * rows * 4);
    int mismatches = 0;
    for (int chunk = 0; chunk < (1 << 24) / (width * rows); ++chunk) {
        for (int i = 0; i < width * rows; ++i) {
            const int colour = chunk * width * rows + i;
            unsigned char* p = img->pData + static_cast<size_t>(i) * 4;
            p[0] = static_cast<unsigned char>(colour >> 16);
            p[1] = static_cast<unsigned char>(colour >> 8);
            p[2] = static_cast<unsigned char>(colour);
            p[3] = static_cast<unsigned char>(i);
        }
        std::copy_n(img->pData, before.size(), before.begin());
        ASSERT_EQ(colorBalanceApply(&params, img.get()), 1);
        for (int i = 0; i < width * rows && mismatches < 5; ++i) {
            const unsigned char* q = &before[static_cast<size_t>(i) * 4];
            int r = params.red_lookup[q[0]], g = params.green_lookup[q[1]], b = params.blue_lookup[q[2]];
            hslint::rgbToHslWith<false>(&r, &g, &b, nullptr);
            b = hslLightness(q[0], q[1], q[2]);
            hslint::hslToRgbWith<false>(&r, &g, &b);
            const Rgba want{clampByte(r), clampByte(g), clampByte(b), q[3]};
            const unsigned char* p = img->pData + static_cast<size_t>(i) * 4;
            if (Rgba(p, p + 4) != want) {
                ++mismatches;
                ADD_FAILURE() << "colour " << int(q[0]) << "," << int(q[1]) << "," << int(q[2]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(HslRows, RowConversionMatchesThePlainDivisionsForEveryColour) {
    // All 2^24 colours, 4096 a row, converted out of place (and in place for some rows);
    // alpha passes through.
    const int width = 4096;
    std::vector<unsigned char> in(static_cast<size_t>(width) * 4), out(in.size());
    int mismatches = 0;
    for (int chunk = 0; chunk < (1 << 24) / width && mismatches < 5; ++chunk) {
        for (int i = 0; i < width; ++i) {
            const int colour = chunk * width + i;
            in[i * 4] = static_cast<unsigned char>(colour >> 16);
            in[i * 4 + 1] = static_cast<unsigned char>(colour >> 8);
            in[i * 4 + 2] = static_cast<unsigned char>(colour);
            in[i * 4 + 3] = static_cast<unsigned char>(i * 7);
        }
        rgbToHslRow(in.data(), out.data(), width);
        std::vector<unsigned char> same = out;
        if (chunk % 64 == 0) {
            same = in;
            rgbToHslRow(same.data(), same.data(), width);
        }
        for (int i = 0; i < width; ++i) {
            int h = in[i * 4], s = in[i * 4 + 1], l = in[i * 4 + 2];
            hslint::rgbToHslWith<false>(&h, &s, &l, nullptr);
            const Rgba want{static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(l), in[i * 4 + 3]};
            if (Rgba(&out[i * 4], &out[i * 4 + 4]) != want || Rgba(&same[i * 4], &same[i * 4 + 4]) != want) {
                ++mismatches;
                ADD_FAILURE() << "colour " << int(in[i * 4]) << "," << int(in[i * 4 + 1]) << "," << int(in[i * 4 + 2]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(SketchRows, WidePhotoMatchesTheRecipeStepByStep) {
    // Mostly opaque with some see-through pixels (every third row wholly opaque), wider
    // than a vector block and not a multiple of one; flat runs make eroded values of 255
    // and 0 too.
    const int w = 70, h = 13, radius = 2;
    ScopedImage photo = noise(w, h, 4242);
    for (int i = 0; i < w * h; ++i) {
        unsigned char* p = photo->pData + static_cast<size_t>(i) * 4;
        if (i % 5 != 0 || (i / w) % 3 == 0) p[3] = 255;
        if (i % 37 < 6) p[0] = p[1] = p[2] = 255;
        if (i % 53 < 3) p[0] = p[1] = p[2] = 0;
    }
    ScopedImage grey = ScopedImage::create(w, h);
    copyImagePixels(grey.get(), photo.get());
    desaturate(grey.get(), 0);
    ScopedImage layer = ScopedImage::create(w, h);
    copyImagePixels(layer.get(), photo.get());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int m = 255;
            for (int yy = std::max(0, y - radius); yy <= std::min(h - 1, y + radius); ++yy)
                for (int xx = std::max(0, x - radius); xx <= std::min(w - 1, x + radius); ++xx)
                    m = std::min(m, static_cast<int>(grey->pData[(yy * w + xx) * 4]));
            unsigned char* p = layer->pData + (y * w + x) * 4;
            p[0] = p[1] = p[2] = static_cast<unsigned char>(m);
        }
    }
    invertChannels(grey.get(), kChannelsAll);
    blendLayer(grey.get(), layer.get(), kChannelsAll, kBlendColorDodge, 255);

    ASSERT_EQ(filterSketch(photo.get(), radius), 1);
    EXPECT_EQ(bytes(photo), bytes(grey));
}

TEST(GaussianRows, AllChannelsAtOnceMatchTheChannelByChannelPasses) {
    // Every channel on takes the fixed-radius interior loops; a colour-only and an
    // alpha-only mask take the tap-by-tap ones. Radii past the fixed range are included.
    const int w = 75, h = 40;
    for (float sigma : {0.8f, 1.5f, 4.0f}) {
        for (int radius = 1; radius <= 14; ++radius) {
            ScopedImage all = noise(w, h, 77);
            ScopedImage colour = noise(w, h, 77);
            ScopedImage alpha = noise(w, h, 77);
            ASSERT_EQ(gaussianBlur(all.get(), kChannelsAll, sigma, radius), 1);
            ASSERT_EQ(gaussianBlur(colour.get(), kChannelsColour, sigma, radius), 1);
            ASSERT_EQ(gaussianBlur(alpha.get(), kChannelAlpha, sigma, radius), 1);
            int mismatches = 0;
            for (int i = 0; i < w * h * 4; ++i)
                if (all->pData[i] != ((i & 3) == 3 ? alpha : colour)->pData[i]) ++mismatches;
            EXPECT_EQ(mismatches, 0) << "sigma " << sigma << " radius " << radius;
        }
    }
}

TEST(QuotientRows, MultipliesGiveTheTruncatedQuotientForEveryCountTheyAccept) {
    // Both forms are monotone in s, so checking both ends of every quotient's run of sums
    // (q d and q d + d - 1, the last run ending at 255 d) covers every s in 0..255 d.
    int accepted = 0;
    for (int d = 1; d <= 257; ++d) {
        quotient::Magic16 magic;
        if (!quotient::magic16(d, &magic)) continue;
        ++accepted;
        for (int q = 0; q <= 255; ++q) {
            ASSERT_EQ(quotient::apply(magic, static_cast<uint16_t>(q * d)), q) << "d " << d;
            ASSERT_EQ(quotient::apply(magic, static_cast<uint16_t>(std::min(q * d + d - 1, 255 * d))), q) << "d " << d;
        }
    }
    EXPECT_GT(accepted, 25);
    quotient::Magic16 unused;
    EXPECT_FALSE(quotient::magic16(1, &unused));
    EXPECT_FALSE(quotient::magic16(258, &unused));
    int d = 1;
    for (; quotient::reciprocalFits(d); ++d) {
        const float up = quotient::reciprocalUp(d);
        for (int q = 0; q <= 255; ++q) {
            const int low = q * d, high = std::min(q * d + d - 1, 255 * d);
            ASSERT_EQ(quotient::apply(up, low), q) << "d " << d;
            ASSERT_EQ(quotient::apply(up, high), q) << "d " << d;
        }
    }
    EXPECT_GT(d, 26000);
}

namespace {

// The vignette as a whole photo-sized layer, then one blend.
template <size_t N>
void wholeLayerVignette(_VexaImage* image, const std::array<uint32_t, N>& colors, const std::array<float, N>& locations,
                        ChannelMask mask, BlendModeCode mode, int opacity) {
    ScopedImage layer = ScopedImage::create(image->nWidth, image->nHeight);
    ASSERT_EQ(radialGradientLayer(layer.get(), colors.data(), locations.data(), static_cast<int>(N)), 1);
    ASSERT_EQ(blendLayer(image, layer.get(), mask, mode, opacity), 1);
}

}  // namespace

TEST(VignetteRows, RowByRowLayerMatchesTheWholeLayer) {
    // Odd and even sizes put the centre on and between pixels; one-pixel sides have only
    // half a row or column; a stop with its own alpha shows the layer's alpha is kept.
    const std::array<uint32_t, 4> grey = {0xFFFFFFFF, 0xFFDCDCDC, 0xFFC8C8C8, 0xFF646464};
    const std::array<float, 4> greyAt = {0.0f, 0.5f, 0.6f, 1.0f};
    const std::array<uint32_t, 3> tinted = {0x00FF8040, 0x80A0F010, 0xC0203080};
    const std::array<float, 3> tintedAt = {0.0f, 0.3f, 1.0f};
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{8, 1}, std::pair{37, 23}, std::pair{64, 48},
                               std::pair{23, 64}}) {
        ScopedImage rows = noise(w, h, 5);
        ScopedImage whole = noise(w, h, 5);
        ASSERT_EQ(look::blendVignette(rows.get(), grey, greyAt, kChannelsColour, kBlendMultiply, 128), 1);
        wholeLayerVignette(whole.get(), grey, greyAt, kChannelsColour, kBlendMultiply, 128);
        EXPECT_EQ(bytes(rows), bytes(whole)) << w << "x" << h;
        ASSERT_EQ(look::blendVignette(rows.get(), tinted, tintedAt, kChannelRed | kChannelBlue, kBlendOverlay, 255), 1);
        wholeLayerVignette(whole.get(), tinted, tintedAt, kChannelRed | kChannelBlue, kBlendOverlay, 255);
        EXPECT_EQ(bytes(rows), bytes(whole)) << w << "x" << h << " tinted";
    }
}

TEST(VignetteRows, LomoFiMatchesItsStepsOneByOne) {
    // Its tones go through one table built from a ramp, its vignette a row at a time.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{64, 48}}) {
        ScopedImage fast = noise(w, h, 9);
        ScopedImage steps = noise(w, h, 9);
        ASSERT_EQ(filterLomoFi(fast.get()), 1);
        adjustLevels(steps.get(), kChannelsColour, 45, 225, 1.0);
        blendColor(steps.get(), 255, 255, 255, kChannelsColour, kBlendOverlay, 204);
        wholeLayerVignette<4>(steps.get(), {0xFFFFFFFF, 0xFFDCDCDC, 0xFFC8C8C8, 0xFF646464}, {0.0f, 0.5f, 0.6f, 1.0f},
                              kChannelsColour, kBlendMultiply, 128);
        EXPECT_EQ(bytes(fast), bytes(steps)) << w << "x" << h;
    }
}

TEST(TableRows, ChannelTablesMatchALookupPerByte) {
    // Distinct, shared and out-of-range tables (clamped), on packed rows and on rows with
    // spare bytes after them, which must stay as they were.
    int tables[4][256];
    for (int v = 0; v < 256; ++v) {
        tables[0][v] = (v * 37 + 11) % 256;
        tables[1][v] = 300 - 2 * v;  // clamps at both ends
        tables[2][v] = tables[0][v];
        tables[3][v] = 255 - v;
    }
    const int width = 83, height = 7;
    for (int spare : {0, 12}) {
        const int stride = width * 4 + spare;
        std::vector<unsigned char> bytes(static_cast<size_t>(stride) * height);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>((i * 7 + i / 97) & 255);
        std::vector<unsigned char> want = bytes;
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * 4; ++i) {
                unsigned char& b = want[static_cast<size_t>(y) * stride + i];
                b = clampByte(tables[i & 3][b]);
            }
        _VexaImage record{};
        initImage(&record, width, height, 32, bytes.data());
        record.nBytesPerRow = stride;
        ASSERT_EQ(applyChannelTables(&record, tables[0], tables[1], tables[2], tables[3], 256), 1);
        EXPECT_EQ(bytes, want) << "spare " << spare;
    }
}

TEST(TableRows, ShufflesMatchThePlainLoopForEveryByteAndChannelSet) {
    // Every byte value in every channel position, at lengths that leave each kind of
    // vector tail; tables that scramble the bytes so a wrong slice shows.
    std::vector<unsigned char> source(4 * 256 + 4 * 37);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>((i * 5 + i / 256) & 255);
    unsigned char tables[3][256];
    for (int v = 0; v < 256; ++v) {
        tables[0][v] = static_cast<unsigned char>(255 - v);
        tables[1][v] = static_cast<unsigned char>((v * 167 + 13) & 255);
        tables[2][v] = static_cast<unsigned char>(v ^ 0xA5);
    }
    for (const auto& lut : tables) {
        for (unsigned bits = 0; bits < 16; ++bits) {
            for (size_t n : {size_t{0}, size_t{4}, size_t{28}, size_t{60}, size_t{64}, size_t{124}, size_t{1024},
                             source.size()}) {
                const std::vector<unsigned char> before(source.begin(), source.begin() + static_cast<ptrdiff_t>(n));
                std::vector<unsigned char> plain = before;
                lookUpRecordBytesPlain(plain.data(), n, lut, bits);
                std::vector<unsigned char> fast = before;
                lookUpRecordBytes(fast.data(), n, lut, bits);
                ASSERT_EQ(fast, plain) << "channels " << bits << " length " << n;
                // The permute form itself, where this processor runs it.
                fast = before;
                if (lookUpRecordBytesWith(TableForm::Vbmi, fast.data(), n, lut, bits)) {
                    ASSERT_EQ(fast, plain) << "permutes, channels " << bits << " length " << n;
                }
            }
        }
    }
}
