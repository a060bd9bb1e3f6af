/*
 * Looks built as fixed chains of colour steps on RGBA32 images: curves, saturation, selective
 * colour, colour balance and layer blends with caller-supplied masks. They run in the order
 * written because each step reads the pixels the previous one left. hslColorShift is the one step
 * done here pixel by pixel: it multiplies each channel by a colour and mixes the product with the
 * original by an amount. Most looks test isRGBA32 first and return 0 on refusal; the others let
 * each step refuse on its own and report the test at the end.
 */
#include <array>
#include <cstdint>

#include "VexaImage/VexaColorSpace.h"
#include "VexaImage/VexaKernels.h"
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/looks/LookSteps.h"
#include "VexaImage/looks/VexaLooks.h"
#include "VexaImage/selective/VexaSelectiveColor.h"

namespace vexa {

using look::blendVignette;
using look::curve;

namespace {

// Clamps before the narrowing cast, so a mix that falls outside 0..255 cannot wrap.
int toByteRange(int64_t v) { return static_cast<int>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

// Each channel v becomes about v*m/255, where m is the colour's matching byte (bits 16..23 red,
// 8..15 green, 0..7 blue). The product is then mixed with v by amount percent. No image or no
// pixels gives 0.
int hslColorShift(_VexaImage* image, uint32_t color, int amount, int preserve) {
    if (image == nullptr || image->pData == nullptr) return 0;
    if (!isRGBA32(image)) return 1;
    // 64-bit so that no amount can overflow; the callers' amounts are small.
    const int64_t k = (int64_t{amount} * 255 / 100) * 65536 / 255;
    const int64_t kk = 65536 - k;
    const int m[3] = {static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                      static_cast<int>(color & 0xFF)};
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            int out[3];
            for (int c = 0; c < 3; ++c) {
                const int v = p[c];
                const int mc = m[c] * v;
                // Rounded division by 255 without a divide. For m 255 and v 200, mc is 51000,
                // (51000+128)>>8 is 199 and (51000+199+128)>>8 is 200, so a full colour channel
                // leaves the byte unchanged.
                const int t = (mc + ((mc + 128) >> 8) + 128) >> 8;
                out[c] = k == 0 ? v : (k == 65536 ? t : toByteRange((t * k + v * kk) >> 16));
            }
            if (preserve) {
                // Lightness is read from the unshifted pixel and scaled by 245/256. The result
                // keeps that lightness while taking the shifted hue and saturation. The bytes are
                // written only afterwards, because this line reads p.
                const int lightness = hslLightness(p[0], p[1], p[2]) * 245 >> 8;
                rgbToHsl(&out[0], &out[1], &out[2]);
                out[2] = lightness;
                hslToRgb(&out[0], &out[1], &out[2]);
            }
            for (int c = 0; c < 3; ++c) p[c] = clampByte(out[c]);
        }
    }
    return 1;
}

bool checkThreeImages(const _VexaImage* a, const _VexaImage* b, const _VexaImage* c) {
    return isRGBA32(a) && isRGBA32(b) && isRGBA32(c);
}

int filterRedsun(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    rotateHueHsv(image, 23);
    adjustSaturation(image, 58);
    return 1;
}

int filterPro(_VexaImage* image, const _VexaImage* mask) {
    if (!isRGBA32(image)) return 0;
    curve(image, kChannelsColour, {{0, 0}, {77, 46}, {182, 173}, {255, 255}});
    adjustSaturation(image, 15);
    adjustSaturationReds(image, -5);
    // selectiveColorAll takes nine groups of four values, and group g starts at g*4. Groups 3, 4,
    // 6 and 7 stay zero.
    std::array<int, 36> all{};
    const int reds[] = {-5, 10, 0, 0}, yellows[] = {-30, 0, 0, 0}, greens[] = {0, -10, -20, 0},
              magentas[] = {-10, 15, 50, 0};
    for (int k = 0; k < 4; ++k) {
        all[0 * 4 + k] = reds[k];
        all[1 * 4 + k] = yellows[k];
        all[2 * 4 + k] = greens[k];
        all[5 * 4 + k] = magentas[k];
    }
    all[8 * 4 + 3] = 30;  // blacks, black
    selectiveColorAll(image, all, 0);
    blendLayer(image, mask, kChannelsColour, kBlendMultiply, 255);
    return 1;
}

int filterPureWhite(_VexaImage* image, const _VexaImage* mask) {
    // Each step refuses on its own; the result says whether the photo was worked on.
    curve(image, kChannelBlue, {{0, 20}, {200, 255}});
    curve(image, kChannelsColour, {{0, 50}, {255, 245}});
    adjustSaturation(image, -25);
    curve(image, kChannelsColour, {{0, 0}, {62, 73}, {128, 128}, {255, 255}});
    blendLayer(image, mask, kChannelsColour, kBlendOverlay, 255);
    return isRGBA32(image) ? 1 : 0;
}

// There is no format test up front, and the result only reports whether the image is RGBA32. The
// strengths 153 and 39 are 60% and about 15% of 255.
int filterSimpleElegant(_VexaImage* image, const _VexaImage* mask, const _VexaImage* mask1) {
    curve(image, kChannelsColour, {{0, 46}, {248, 254}});
    curve(image, kChannelRed, {{0, 0}, {236, 254}});
    curve(image, kChannelGreen, {{0, 0}, {250, 255}});
    curve(image, kChannelBlue, {{0, 16}, {255, 255}});
    blendLayer(image, mask, kChannelsColour, kBlendScreen, 153);
    blendLayer(image, mask1, kChannelsColour, kBlendColorBurn, 39);
    return isRGBA32(image) ? 1 : 0;
}

int filterTrudirect(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    curve(image, kChannelsColour, {{0, 0}, {36, 23}, {217, 241}, {255, 255}});
    curve(image, kChannelRed, {{0, 0}, {100, 135}, {130, 160}, {255, 255}});
    curve(image, kChannelBlue, {{0, 0}, {89, 130}, {165, 150}, {255, 255}});
    return 1;
}

int filterDarkGreen(_VexaImage* image, const _VexaImage* /*mask*/) {
    if (!isRGBA32(image)) return 0;
    // Reds, greens, blues, cyans, magentas, yellows.
    const std::array<int, 24> hues = {-9, -40, 25, 15, 0, 25, -45, -30, 0, 0, 0, 0,
                                      -100, -100, 31, -25, 0, 0, 0, 0, -5, 44, -45, -100};
    // Six groups of four in the order of the comment above; a group's values start at group*4.
    selectiveColorHues(image, hues);
    selectiveColorTones(image, {-7, -3, 0, 0, 94, -4, -16, 8});
    curve(image, kChannelRed, {{0, 0}, {16, 0}, {137, 106}, {182, 195}, {255, 255}});
    curve(image, kChannelGreen, {{0, 0}, {43, 21}, {128, 128}, {196, 197}, {255, 255}});
    curve(image, kChannelBlue, {{0, 0}, {59, 85}, {158, 165}, {255, 255}});
    curve(image, kChannelsColour, {{0, 0}, {32, 19}, {99, 96}, {191, 219}, {255, 255}});
    return 1;
}

// hslColorShift runs first, with amount 55 and lightness kept, so the later curves work on the
// shifted colours.
int filterPinkWorld(_VexaImage* image, const _VexaImage* mask, const _VexaImage* mask1) {
    hslColorShift(image, 0xFFAC7A33, 55, 1);
    curve(image, kChannelBlue, {{0, 0}, {235, 255}});
    curve(image, kChannelsColour, {{0, 45}, {255, 255}});
    curve(image, kChannelsColour, {{0, 0}, {128, 128}, {165, 190}, {255, 255}});
    curve(image, kChannelsColour, {{0, 0}, {123, 134}, {255, 255}});
    adjustSaturationGreens(image, -20);
    colorBalance(image, 0, 0, 0, 0, 0, 0, 0, 50, 0, 1);
    blendLayer(image, mask, kChannelsColour, kBlendMultiply, 255);
    blendLayer(image, mask1, kChannelsColour, kBlendScreen, 255);
    return isRGBA32(image) ? 1 : 0;
}

int filterSplit(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    desaturate(image, 0);
    curve(image, kChannelsColour, {{0, 0}, {130, 90}, {255, 255}});
    return 1;
}

int filterLomo2(_VexaImage* image, const _VexaImage* mask) {
    if (!isRGBA32(image)) return 0;
    blendColor(image, 24, 9, 245, kChannelsColour, kBlendExclusion, 64);
    // Only groups 0 and 1 are set, at all[0..3] and all[4..7].
    std::array<int, 36> all{};
    const int reds[] = {-60, -5, 0, 0}, yellows[] = {-30, 10, 20, 0};
    for (int k = 0; k < 4; ++k) {
        all[k] = reds[k];
        all[4 + k] = yellows[k];
    }
    selectiveColorAll(image, all, 0);
    // A copy taken after the selective-colour step gets its own curves and is laid back at 102,
    // which is 40% of 255. If the copy cannot be made, this step is skipped and the look still
    // applies the mask and returns 1.
    ScopedImage layer = ScopedImage::create(image->nWidth, image->nHeight);
    if (layer) {
        _VexaImage* t = layer.get();
        copyImagePixels(t, image);
        curve(t, kChannelRed, {{0, 0}, {97, 70}, {141, 150}, {255, 255}});
        curve(t, kChannelGreen, {{0, 0}, {81, 51}, {141, 138}, {255, 255}});
        curve(t, kChannelBlue, {{0, 0}, {70, 70}, {173, 169}, {255, 255}});
        curve(t, kChannelsColour, {{0, 0}, {63, 51}, {126, 159}, {255, 255}});
        blendLayer(image, t, kChannelsColour, kBlendNormal, 102);
    }
    blendLayer(image, mask, kChannelsColour, kBlendNormal, 255);
    return 1;
}

int filterGradientBlue(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    curve(image, kChannelsColour, {{0, 32}, {255, 255}});
    adjustSaturation(image, -25);
    return 1;
}

int filterLightenGreen(_VexaImage* image, const _VexaImage* mask) {
    // Unlike the other looks, this one returns 0 before touching the photo when the mask or its
    // pixels are missing.
    if (!isRGBA32(image) || mask == nullptr || mask->pData == nullptr) return 0;
    blendLayer(image, mask, kChannelsColour, kBlendOverlay, 255);
    blendVignette<3>(image, {0xFFECFFC6, 0x80ECFFC6, 0x00009B58}, {0.0f, 0.5f, 1.0f}, kChannelsColour,
                     kBlendOverlay, 105);
    curve(image, kChannelsColour, {{20, 0}, {215, 255}});
    curve(image, kChannelGreen, {{0, 0}, {245, 255}});
    curve(image, kChannelBlue, {{0, 15}, {255, 255}});
    curve(image, kChannelsColour, {{0, 40}, {255, 255}});
    blendColor(image, 0, 177, 221, kChannelsColour, kBlendOverlay, 64);
    return 1;
}

// Red tone table. Bytes up to 22 drop by 15, floored at 0. Bytes 23..246 drop by 15 and gain
// (r-7)/16: 100 becomes 85+5 = 90 and 246 becomes 231+14 = 245. From 247 the byte is kept, so
// every result fits a byte.
int lightenGreen2Red(int r) {
    if (r <= 22) return r - 15 > 0 ? r - 15 : 0;
    if (r <= 246) return r - 15 + (r - 7) / 16;
    return r;
}

// Green tone table: the drop shrinks by one per band. 29 becomes 24, 30 becomes 26 and 229 becomes
// 228; from 230 the byte is kept.
int lightenGreen2Green(int g) {
    if (g <= 29) return g - 5 > 0 ? g - 5 : 0;
    if (g <= 79) return g - 4;
    if (g <= 129) return g - 3;
    if (g <= 179) return g - 2;
    if (g <= 229) return g - 1;
    return g;
}

int filterLightenGreen2(_VexaImage* image, const _VexaImage* mask) {
    if (!isRGBA32(image)) return 0;
    // Tables are built once per call, so the pixel pass is two lookups; blue and alpha are left
    // alone.
    int red[kTableLength], green[kTableLength];
    for (int i = 0; i < kTableLength; ++i) {
        red[i] = lightenGreen2Red(i);
        green[i] = lightenGreen2Green(i);
    }
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            p[0] = static_cast<unsigned char>(red[p[0]]);
            p[1] = static_cast<unsigned char>(green[p[1]]);
        }
    }
    curve(image, kChannelsColour, {{0, 0}, {68, 42}, {128, 128}, {192, 216}, {255, 255}});
    adjustLevels(image, kChannelsColour, 20, 255, 1.2);
    blendLayer(image, mask, kChannelsColour, kBlendLighten, 255);
    return 1;
}

// Every channel is curved twice, the second set on top of the first. The blend strengths 192 and
// 64 are about 75% and 25% of 255.
int filterSimpleElegant3(_VexaImage* image, const _VexaImage* mask, const _VexaImage* mask1) {
    if (!isRGBA32(image)) return 0;
    curve(image, kChannelsColour, {{0, 0}, {131, 142}, {255, 255}});
    curve(image, kChannelRed, {{0, 0}, {131, 115}, {255, 255}});
    curve(image, kChannelGreen, {{0, 0}, {123, 135}, {255, 255}});
    curve(image, kChannelBlue, {{0, 0}, {72, 58}, {255, 255}});
    curve(image, kChannelRed, {{0, 24}, {140, 146}, {244, 255}});
    curve(image, kChannelGreen, {{30, 0}, {255, 244}});
    curve(image, kChannelBlue, {{0, 31}, {134, 119}, {255, 255}});
    curve(image, kChannelsColour, {{0, 40}, {255, 255}});
    blendLayer(image, mask, kChannelsColour, kBlendSoftLight, 192);
    blendLayer(image, mask1, kChannelsColour, kBlendOverlay, 64);
    return 1;
}

}  // namespace vexa
