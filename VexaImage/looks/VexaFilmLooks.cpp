/*
 * Builds 256-entry per-channel byte tables and runs the photo's bytes through them; channelRamps
 * and gradientMap both end in applyChannelTables. The tables come from linear ramps between two
 * colours or from gradient stops. The named looks chain level, curve, balance, saturation,
 * selective-colour and blend steps in a fixed order, so reordering them changes the result.
 * Recipes given a mask check its size first, so their final mask blend cannot refuse. An extra
 * layer is held by a ScopedImage, either a clone or a fresh photo-sized image whose pixels are
 * copied in before use.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "VexaImage/VexaColorSpace.h"
#include "VexaImage/VexaKernels.h"
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/looks/LookGeometry.h"
#include "VexaImage/looks/LookSteps.h"
#include "VexaImage/looks/VexaLooks.h"
#include "VexaImage/selective/VexaSelectiveColor.h"

namespace vexa {

using look::curve;
using look::samePhotoSize;

int applyChannelTables(_VexaImage* image, const int* red, const int* green, const int* blue, const int* alpha,
                       int length) {
    // Each table must hold exactly kTableLength entries, since every entry is read and clamped
    // below.
    if (image == nullptr || image->pData == nullptr || length != kTableLength) return 0;
    if (!red || !green || !blue || !alpha || !isRGBA32(image)) return 0;
    const int* tables[4] = {red, green, blue, alpha};
    // One byte-table pass per distinct table over the channels that use it (the vector
    // table form beats a lookup per byte even four times over).
    uint8_t luts[4][kTableLength];
    // Bit k stands for table k (red 0 to alpha 3) while that channel has not yet been mapped.
    unsigned pending = 0xF;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < kTableLength; ++i) luts[c][i] = clampByte(tables[c][i]);
    const size_t rowBytes = static_cast<size_t>(image->nWidth) * 4;
    const bool packed = static_cast<size_t>(image->nBytesPerRow) == rowBytes;
    for (int c = 0; c < 4; ++c) {
        // Channels with identical clamped tables are gathered into one mask and mapped in a single
        // pass. Three equal colour tables and a different alpha table therefore take two passes
        // instead of four.
        if (!((pending >> c) & 1u)) continue;
        unsigned bits = 0;
        for (int k = c; k < 4; ++k) {
            if (((pending >> k) & 1u) && std::equal(luts[c], luts[c] + kTableLength, luts[k])) bits |= 1u << k;
        }
        pending &= ~bits;
        // Rows without padding form one continuous run, so the whole record goes through a single
        // call; otherwise each row's padding is skipped.
        if (packed) {
            lookUpRecordBytes(image->pData, rowBytes * static_cast<size_t>(image->nHeight), luts[c], bits);
            continue;
        }
        for (int y = 0; y < image->nHeight; ++y)
            lookUpRecordBytes(image->pData + static_cast<size_t>(y) * image->nBytesPerRow, rowBytes, luts[c], bits);
    }
    return 1;
}

int channelRamps(_VexaImage* image, int darkRed, int darkGreen, int darkBlue, int darkAlpha, int lightRed,
                 int lightGreen, int lightBlue, int lightAlpha) {
    if (!isRGBA32(image)) return 0;
    const int dark[4] = {clampByte(darkRed), clampByte(darkGreen), clampByte(darkBlue), clampByte(darkAlpha)};
    const int light[4] = {clampByte(lightRed), clampByte(lightGreen), clampByte(lightBlue), clampByte(lightAlpha)};
    int tables[4][kTableLength];
    for (int c = 0; c < 4; ++c) {
        // This is dark plus i / 255 of the way to light. For example, red from 31 to 179 at i =
        // 128 gives (7905 + 18944) / 255 = 105. The numerator never goes negative, even when light
        // is below dark.
        for (int i = 0; i < kTableLength; ++i) tables[c][i] = (dark[c] * 255 + i * (light[c] - dark[c])) / 255;
    }
    return applyChannelTables(image, tables[0], tables[1], tables[2], tables[3], kTableLength);
}

int oldFilmCurve(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    const int points[] = {0, 0, 85, 105, 164, 218, 255, 255};
    int table[kTableLength];
    buildCurveTable(table, kTableLength, points, 4);
    return applyTableRgb(image, table, kTableLength);
}

int gradientMap(_VexaImage* image, const uint32_t* colors, const float* locations, int count) {
    if (!isRGBA32(image) || colors == nullptr || locations == nullptr || count < 2) return 0;
    // The first stop must sit at 0 and the last at 1, so the segments below cover the table from
    // index 0 up.
    if (!(locations[0] >= 0.0f && locations[0] <= 0.000001f)) return 0;
    if (!(locations[count - 1] >= 0.999999f && locations[count - 1] <= 1.0f)) return 0;
    for (int i = 0; i + 1 < count; ++i) {
        if (!(locations[i] < locations[i + 1])) return 0;
    }
    int tables[4][kTableLength] = {};
    // Byte of channel c (0 red, 1 green, 2 blue, 3 alpha) of stop j.
    auto byteOf = [&](int j, int c) {
        // The stops are 0xAARRGGBB words: red sits at shift 16, green at 8, blue at 0 and alpha at
        // 24.
        const int shift = c == 3 ? 24 : 16 - 8 * c;
        return static_cast<int>((colors[j] >> shift) & 0xFF);
    };
    for (int j = 0; j + 1 < count; ++j) {
        // Segment j covers table indices a to b - 1. For stops at 0, 0.5 and 1, the first segment
        // spans 0 to 126 and the second 127 to 254. Stops closer together than 1/255 give a == b,
        // so their loop is empty and nothing is divided by zero.
        const int a = static_cast<int>(locations[j] * 255);
        const int b = static_cast<int>(locations[j + 1] * 255);
        for (int k = a; k < b; ++k) {
            for (int c = 0; c < 4; ++c) tables[c][k] = (byteOf(j, c) * (b - k) + byteOf(j + 1, c) * (k - a)) / (b - a);
        }
    }
    // The segments stop short of their upper end, so index 255 takes the last stop directly.
    for (int c = 0; c < 4; ++c) tables[c][255] = byteOf(count - 1, c);
    return applyChannelTables(image, tables[0], tables[1], tables[2], tables[3], kTableLength);
}

int filterOldFilm(_VexaImage* image) {
    // Each step refuses on its own.
    adjustSaturation(image, -100);
    ScopedImage copy;
    // The copy is taken after desaturation, so the blend at 102 (about 40 %) brings back part of
    // the grey over the brown ramp made from it.
    if (cloneImage(copy.get(), image) == 0) return 0;
    // This maps each grey value onto a ramp from dark brown (31, 13, 4) to light brown (179, 70,
    // 10). Alpha runs from 255 to 255, so every alpha byte becomes 255.
    channelRamps(image, 31, 13, 4, 255, 179, 70, 10, 255);
    blendLayer(image, copy.get(), kChannelsAll, kBlendNormal, 102);
    oldFilmCurve(image);
    adjustContrast(image, 10);
    // The result only reports whether the photo had the format the steps need; a refused step
    // alone does not make it 0.
    return isRGBA32(image) ? 1 : 0;
}

int filterSunset(_VexaImage* image, const _VexaImage* mask) {
    if (!samePhotoSize(image, mask)) return 0;
    curve(image, kChannelsColour, {{0, 0}, {12, 11}, {153, 208}, {255, 255}});
    curve(image, kChannelRed, {{15, 0}, {255, 255}});
    curve(image, kChannelBlue, {{0, 0}, {255, 218}});
    curve(image, kChannelsColour, {{0, 42}, {255, 255}});
    adjustSaturation(image, -50);
    colorBalance(image, 10, 10, 0, -1, -5, 0, 0, -27, -6, 0);
    std::array<int, 36> all{};
    all[0] = -20;  // reds, cyan
    all[3] = 15;   // reds, black
    // The 36 amounts are nine colour ranges of four each, at index range * 4 + column. Column 0 is
    // cyan and column 3 is black, so this takes cyan out of the reds and adds black to them.
    selectiveColorAll(image, all, 0);
    // The mask goes on last at 158 (about 62 % of 255), over the graded photo.
    blendLayer(image, mask, kChannelsColour, kBlendNormal, 158);
    return 1;
}

int filterScratches(_VexaImage* image) {
    // Each step refuses on its own.
    adjustSaturationYellows(image, 20);
    adjustSaturationCyans(image, 16);
    adjustSaturationBlues(image, 25);
    adjustSaturationYellows(image, 15);
    adjustBrightness(image, 20);
    adjustContrast(image, 30);
    colorBalance(image, 0, -46, 0, 0, 0, 0, 0, 30, 0, 1);
    // As in filterOldFilm, the result only reports the photo's format.
    return isRGBA32(image) ? 1 : 0;
}

int filterNash(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    colorBalance(image, 5, -30, 19, 2, -25, 8, 20, 25, -14, 0);
    curve(image, kChannelRed, {{0, 0}, {130, 131}, {204, 220}, {255, 255}});
    curve(image, kChannelRed, {{30, 0}, {255, 245}});
    curve(image, kChannelBlue, {{0, 25}, {255, 220}});
    adjustLevels(image, kChannelsColour, 0, 235, 1.53);
    blendColor(image, 246, 237, 229, kChannelsColour, kBlendMultiply, 255);
    return 1;
}

int filterVale(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    curve(image, kChannelRed, {{2, 30}, {255, 255}});
    curve(image, kChannelGreen, {{0, 0}, {112, 117}, {255, 255}});
    curve(image, kChannelBlue, {{0, 8}, {255, 245}});
    curve(image, kChannelsColour, {{5, 0}, {255, 255}});
    adjustLevels(image, kChannelsAll, 15, 247, 1.43);
    blendColor(image, 253, 255, 245, kChannelsColour, kBlendMultiply, 255);
    return 1;
}

int filterWalden(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    curve(image, kChannelRed, {{45, 0}, {215, 255}});
    curve(image, kChannelBlue, {{0, 50}, {255, 238}});
    curve(image, kChannelsColour, {{10, 0}, {245, 255}});
    blendColor(image, 245, 230, 202, kChannelsColour, kBlendMultiply, 255);
    adjustLevels(image, kChannelsColour, 16, 255, 1.7);
    return 1;
}

int filterAmaro(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    const look::RadialPlacement at = look::amaroPlacement(image->nWidth, image->nHeight);
    const uint32_t colors[] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFF838383};
    const float locations[] = {0.0f, 0.8f, 1.0f};
    // Under colour burn, white leaves a pixel as it is. The gradient is white up to 0.8 of the
    // radius, so only the rim beyond it darkens, toward grey 0x83, at 90 of 255.
    blendRadialGradient(image, static_cast<int>(at.x), static_cast<int>(at.y), at.radius, colors, locations, 3,
                        kChannelsColour, kBlendColorBurn, 90);
    curve(image, kChannelRed, {{12, 7}, {250, 255}});
    curve(image, kChannelGreen, {{20, 0}, {225, 255}});
    curve(image, kChannelBlue, {{0, 10}, {255, 242}});
    curve(image, kChannelsColour, {{0, 5}, {75, 110}, {255, 255}});
    rotateHueHsl(image, 4);
    adjustSaturation(image, -10);
    adjustSaturationBlues(image, -10);
    return 1;
}

int filterWbFilm(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    blackWhiteMix(image, 40, 60, 40, 60, 20, 80);
    adjustBrightness(image, -25);
    adjustContrast(image, 10);
    return 1;
}

int filterBrightGreen(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    // The red curve dips in the middle (155 maps to 85), which takes red out of the mid tones and
    // leaves the ends fixed.
    curve(image, kChannelRed, {{0, 0}, {155, 85}, {172, 162}, {255, 255}});
    return 1;
}

int filterCountry(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    // One photo-sized layer is reused three times: a black-and-white copy, then the radial
    // gradient, then a graded copy. Each use overwrites it entirely, so the order of the copy and
    // gradient steps matters.
    ScopedImage layer = ScopedImage::create(image->nWidth, image->nHeight);
    if (!layer) return 0;
    _VexaImage* t = layer.get();
    copyImagePixels(t, image);
    blackWhiteMix(t, 40, 60, 40, 60, 20, 80);
    blendLayer(image, t, kChannelsColour, kBlendNormal, 102);
    // The gradient's centre stop has alpha 0 and its edge is a partly opaque brown grey, so the
    // multiply darkens mostly toward the rim.
    const uint32_t colors[] = {0x00FFFFFF, 0xAB7F786B};
    const float locations[] = {0.0f, 1.0f};
    radialGradientLayer(t, colors, locations, 2);
    blendLayer(image, t, kChannelsColour, kBlendMultiply, 150);
    blendColor(image, 182, 149, 103, kChannelsColour, kBlendNormal, 15);
    curve(image, kChannelsAll, {{0, 0}, {126, 115}, {255, 255}});
    adjustSaturationYellowsNarrow(image, 15);
    shiftYellowTones(image, 0.65f);
    adjustSaturationReds(image, 15);
    adjustSaturation(image, -50);

    // This snapshot holds all the grading so far; it is curved on its own and mixed back at 77
    // (about 30 %).
    copyImagePixels(t, image);
    curve(t, kChannelRed, {{0, 0}, {78, 86}, {113, 123}, {165, 186}, {255, 255}});
    curve(t, kChannelBlue, {{0, 0}, {75, 87}, {168, 170}, {255, 255}});
    curve(t, kChannelGreen, {{0, 0}, {92, 88}, {152, 163}, {255, 255}});
    curve(t, kChannelsColour, {{0, 0}, {134, 137}, {255, 255}});
    blendLayer(image, t, kChannelsColour, kBlendNormal, 77);
    adjustContrast(image, -5);
    curve(image, kChannelRed, {{0, 0}, {81, 86}, {158, 176}, {255, 255}});
    curve(image, kChannelBlue, {{0, 0}, {72, 75}, {179, 171}, {255, 255}});
    curve(image, kChannelGreen, {{0, 0}, {82, 69}, {168, 185}, {255, 255}});
    curve(image, kChannelsColour, {{0, 0}, {103, 78}, {167, 160}, {255, 255}});
    std::array<int, 36> all{};
    const int amounts[9][4] = {
        {-15, 0, 0, 0},      // reds
        {-70, -50, 50, 0},   // yellows
        {0, 0, 0, 0},        // greens
        {0, 0, 0, 0},        // cyans
        {0, 0, -30, 0},      // blues
        {0, 100, 100, 0},    // magentas
        {-20, -20, -40, -30},  // whites
        {0, 0, 0, 0},        // neutrals
        {0, 0, 0, 50},       // blacks
    };
    for (int r = 0; r < 9; ++r) {
        // The rows fill the flat array in the same range * 4 + column layout that
        // selectiveColorAll reads, with the ranges running from reds through to blacks.
        for (int k = 0; k < 4; ++k) all[r * 4 + k] = amounts[r][k];
    }
    selectiveColorAll(image, all, 0);
    return 1;
}

}  // namespace vexa
