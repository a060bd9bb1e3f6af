/*
 * Builds each beauty preset as a fixed chain of steps applied in place in the order written, each
 * acting on the result of the one before. A preset starts with a smoothing pass, either the light
 * surface-blur smoothing or the full skin-smoothing core, and then runs curves, levels,
 * saturation, colour balance and colour or layer blends. The tuned forms turn 0..100 strengths
 * into step parameters through beautySkinBlurSteps and beautySkinHueBalance, and skip a step whose
 * strength is 0 or whose hue is 50. The cosmetics entry styles a composed copy and writes its
 * colours into the decoration. The portrait recipe applies one curve table to red and green only.
 */
#include <algorithm>
#include <array>

#include "VexaImage/VexaColorSpace.h"
#include "VexaImage/VexaKernels.h"
#include "VexaImage/VexaSharpen.h"
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/beautify/VexaBeautify.h"
#include "VexaImage/beautify/VexaSkinSteps.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/looks/LookSteps.h"
#include "VexaImage/looks/VexaLooks.h"
#include "VexaImage/selective/VexaSelectiveColor.h"

namespace vexa {

using look::curve;
using skin::lightSmooth;

namespace {

// This gate is weaker than isRGBA32: it refuses only a null image or a null pixel buffer, so the
// presets that use it leave the format to the steps called after it.
bool present(const _VexaImage* image) { return image != nullptr && image->pData != nullptr; }

// Colour balance that moves only the midtones.
void midtones(_VexaImage* image, int cyanRed, int magentaGreen, int yellowBlue, int preserve) {
    colorBalance(image, 0, cyanRed, 0, 0, magentaGreen, 0, 0, yellowBlue, 0, preserve);
}

// A copy of the image, changed by step, blended back over it.
template <typename Step>
void blendChangedCopy(_VexaImage* image, Step step, BlendModeCode mode, int opacity) {
    ScopedImage copy;
    // If the copy cannot be made, the image is left as it is and nothing signals it to the caller.
    if (cloneImage(copy.get(), image) == 0) return;
    step(copy.get());
    // The changed copy is the top layer, so opacity 191 of 255 keeps about a quarter of the
    // unchanged image.
    blendLayer(image, copy.get(), kChannelsColour, mode, opacity);
}

}  // namespace

int beautyDefault(_VexaImage* image) {
    if (!present(image)) return 0;
    // This runs an Otsu-guided surface blur (radius 10, amount 21) and a radius-1 Gaussian at
    // sigma 0.65. The unsmoothed image is then laid back at 98 of 255, so about 38% of the
    // original returns.
    lightSmooth(image, 10, 21, 0.65f, true, 98);
    skinToneCurve(image, 70);
    skinToneCurve2(image, 70);
    // Sharpening covers the whole frame and runs only for a 32-bit image.
    if (isRGBA32(image)) sharpen(image, 0, 0, image->nWidth, image->nHeight, 15);
    midtones(image, -7, -3, 14, 1);
    return 1;
}

int beautyGray(_VexaImage* image) {
    if (!present(image)) return 0;
    lightSmooth(image, 8, 15, 0.5f, false, 100);
    blackWhiteMix(image, 15, 112, 93, 60, 20, -106);
    curve(image, kChannelsColour, {{0, 0}, {16, 3}, {107, 139}, {125, 171}, {149, 202}, {192, 236}, {255, 255}});
    return 1;
}

int beautyMoonlight(_VexaImage* image) {
    if (!present(image)) return 0;
    lightSmooth(image, 10, 16, 0.5f, false, 100);
    // A blurred copy is screened over at 191 of 255. It is taken after the smoothing, so the glow
    // is built from the smoothed image.
    blendChangedCopy(
        image, [](_VexaImage* copy) { gaussianBlurSigma(copy, kChannelsColour, 3.5f); }, kBlendScreen, 191);
    curve(image, kChannelsColour, {{0, 0}, {60, 65}, {128, 128}, {255, 255}});
    curve(image, kChannelsColour, {{0, 0}, {128, 138}, {255, 255}});
    adjustSaturationReds(image, -5);
    adjustSaturationYellows(image, -3);
    return 1;
}

int beautySlight(_VexaImage* image) {
    if (!present(image)) return 0;
    lightSmooth(image, 8, 15, 0.7f, false, 100);
    curve(image, kChannelsColour, {{0, 0}, {128, 150}, {255, 255}});
    adjustSaturationReds(image, -8);
    adjustSaturationYellows(image, -15);
    return 1;
}

int beautyFresh(_VexaImage* image) {
    if (!present(image)) return 0;
    lightSmooth(image, 6, 12, 0.8f, false, 100);
    curve(image, kChannelsColour, {{0, 0}, {128, 170}, {255, 255}});
    adjustSaturation(image, -25);
    adjustSaturationReds(image, -10);
    adjustSaturationYellows(image, -10);
    return 1;
}

int beautyCountryside(_VexaImage* image) {
    if (!present(image)) return 0;
    lightSmooth(image, 6, 12, 0.7f, false, 100);
    curve(image, kChannelsColour, {{0, 0}, {128, 170}, {255, 255}});
    adjustSaturationReds(image, -20);
    adjustSaturationYellows(image, -25);
    // The selective-colour adjustments form one flat table of 36 values, all zero except the two
    // set below.
    std::array<int, 36> all{};
    all[2] = 75;   // reds, yellow
    all[6] = -20;  // yellows, yellow
    selectiveColorAll(image, all, 1);
    hslColorShift(image, 0xFFFAFA1B, 10, 1);
    return 1;
}

int beautySexy(_VexaImage* image) {
    if (!present(image)) return 0;
    // This is the full skin-smoothing core: detail is restored in linear light and the original is
    // laid back at 70 of 255.
    smoothSkin(image);
    curve(image, kChannelsColour, {{0, 0}, {123, 142}, {255, 255}});
    adjustLevels(image, kChannelsColour, 5, 246, 1.0);
    // Each pixel makes a round trip from RGB to XYZ to Lab and back, for 32-bit images only. Rows
    // are walked by nBytesPerRow, so padded rows are stepped over correctly.
    if (isRGBA32(image)) {
        for (int y = 0; y < image->nHeight; ++y) {
            unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
            for (int x = 0; x < image->nWidth; ++x, p += 4) {
                double X, Y, Z, L, a, b;
                ConvertRGBToXYZ(p[0], p[1], p[2], &X, &Y, &Z);
                ConvertXYZToLab(X, Y, Z, &L, &a, &b);
                b = a - 0.05;
                ConvertLabToXYZ(L, a, b, &X, &Y, &Z);
                ConvertXYZToRGB(X, Y, Z, &p[0], &p[1], &p[2]);
            }
        }
    }
    adjustSaturation(image, -15);
    curve(image, kChannelsColour, {{0, 0}, {124, 132}, {255, 255}});
    hslColorShift(image, 0xFF1DCBEA, 10, 1);
    curve(image, kChannelsColour, {{0, 0}, {123, 135}, {255, 255}});
    curve(image, kChannelsColour, {{0, 0}, {66, 55}, {128, 128}, {255, 255}});
    return 1;
}

int beautySweetCore(_VexaImage* image) {
    // The core has colour steps only, with no smoothing. Both beautySweet and beautyCosmetics
    // (type 11) call it.
    if (!isRGBA32(image)) return 0;
    adjustSaturationReds(image, -27);
    adjustSaturationYellows(image, -15);
    // The per-channel endpoint moves come first: red and green reach 255 earlier and blue's black
    // is lifted to 16. Shared curves on all three colours follow.
    curve(image, kChannelRed, {{0, 0}, {236, 255}});
    curve(image, kChannelGreen, {{0, 0}, {250, 255}});
    curve(image, kChannelBlue, {{0, 16}, {250, 255}});
    curve(image, kChannelsColour, {{0, 48}, {248, 255}});
    curve(image, kChannelsColour, {{0, 0}, {119, 133}, {255, 255}});
    curve(image, kChannelsColour, {{0, 0}, {128, 128}, {186, 190}, {255, 255}});
    adjustBrightness(image, 14);
    // A fixed colour is overlaid at 102 of 255 (40%); blendColor does this through per-channel
    // lookup tables.
    blendColor(image, 134, 156, 209, kChannelsColour, kBlendOverlay, 102);
    return 1;
}

int beautySweet(_VexaImage* image) {
    if (!present(image)) return 0;
    lightSmooth(image, 8, 15, 0.5f, false, 100);
    beautySweetCore(image);
    return 1;
}

int beautyAbsCore(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    blendColor(image, 244, 203, 193, kChannelsColour, kBlendSoftLight, 76);
    adjustLevels(image, kChannelsColour, 9, 244, 1.11);
    adjustSaturationHsl(image, 21);
    curve(image, kChannelsColour, {{0, 0}, {51, 42}, {149, 161}, {255, 255}});
    midtones(image, 0, -6, -17, 1);
    return 1;
}

int beautyAbs(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    // The core smoothing runs first, then the colour steps, both on the same image.
    smoothSkin(image);
    beautyAbsCore(image);
    return 1;
}

int beautyMoon(_VexaImage* image, const _VexaImage* mask) {
    // The call is refused unless the mask matches the photo. The mask is screened over last, at
    // full opacity, through the CPU blend directly.
    if (!look::samePhotoSize(image, mask)) return 0;
    smoothSkin(image);
    blendColor(image, 200, 151, 53, kChannelsColour, kBlendSoftLight, 181);
    channelMixer(image, kChannelsColour, {120, 0, 0, 0, 0, 100, 0, 0, 0, 0, 100, 0});
    curve(image, kChannelsColour, {{0, 0}, {65, 50}, {190, 210}, {255, 255}});
    blendColor(image, 255, 255, 255, kChannelsColour, kBlendOverlay, 102);
    blendColor(image, 0, 109, 255, kChannelsColour, kBlendSoftLight, 204);
    blendLayerCpu(image, mask, kChannelsColour, kBlendScreen, 255);
    return 1;
}

int beautyWbCore(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    // The image is desaturated first, so the curve and the levels (black point 30, gamma 0.91)
    // shape a grey image.
    desaturate(image, 1);
    curve(image, kChannelsColour, {{0, 0}, {61, 92}, {127, 178}, {255, 255}});
    adjustLevels(image, kChannelsColour, 30, 255, 0.91);
    return 1;
}

int beautyWb(_VexaImage* image) {
    if (!present(image)) return 0;
    smoothSkin(image);
    beautyWbCore(image);
    return 1;
}

int beautyToned(_VexaImage* image, int strength) {
    if (!isRGBA32(image)) return 0;
    // This uses the full core and a caller-chosen tone strength. The midtone balance passes 0 as
    // the preserve argument, where beautyDefault passes 1.
    smoothSkin(image);
    skinToneCurve(image, strength);
    skinToneCurve2(image, strength);
    midtones(image, -7, -3, 14, 0);
    return 1;
}

int beautyMidd(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    // These are the same tone steps as beautyToned at strength 70, run after the vivid-light form
    // of the core.
    smoothSkinVivid(image);
    skinToneCurve(image, 70);
    skinToneCurve2(image, 70);
    midtones(image, -7, -3, 14, 0);
    return 1;
}

int beautyQx(_VexaImage* image) {
    if (!present(image)) return 0;
    smoothSkin(image);
    // A copy brightened by the curve 129 to 157 is mixed back at 128 of 255, about half and half.
    blendChangedCopy(
        image, [](_VexaImage* copy) { curve(copy, kChannelsColour, {{0, 0}, {129, 157}, {255, 255}}); },
        kBlendNormal, 128);
    curve(image, kChannelRed, {{0, 0}, {134, 121}, {255, 255}});
    curve(image, kChannelBlue, {{0, 19}, {255, 242}});
    adjustLevels(image, kChannelsColour, 14, 255, 1.08);
    curve(image, kChannelsColour, {{0, 0}, {144, 178}, {255, 255}});
    // As the last step, a levels-stretched copy (gamma 2.03) is soft-lit over the result at full
    // opacity.
    blendChangedCopy(
        image, [](_VexaImage* copy) { adjustLevels(copy, kChannelsColour, 15, 246, 2.03); }, kBlendSoftLight, 255);
    return 1;
}

SkinBlurSteps beautySkinBlurSteps(int blur) {
    // f is blur times 30, so amount is blur times 3 / 10, truncated. For example, blur 40 gives f
    // 1200, amount 12, radius 6 and sigma 0.55. Blur 1 gives f 30, amount 0, radius 2 and no
    // Gaussian.
    const int f = clampInt(blur, 0, 100) * 30;
    SkinBlurSteps steps;
    steps.amount = f / 100;
    // Bands by f: below 600 (blur under 20) only the surface blur runs. Above that, the radius
    // grows through 4, 6, 8 and 10, reaching 11 from f 2400 (blur 80).
    if (f < 600) {
        steps.radius = 2;
    } else if (f < 1100) {
        steps.radius = 4, steps.sigma = 0.5f;
    } else if (f < 1400) {
        steps.radius = 6, steps.sigma = 0.55f;
    } else if (f < 1600) {
        steps.radius = 8, steps.sigma = 0.6f;
    } else if (f < 2400) {
        steps.radius = 10, steps.sigma = 0.65f;
    } else {
        steps.radius = 11, steps.sigma = 0.7f;
    }
    return steps;
}

std::optional<HueBalance> beautySkinHueBalance(int hue) {
    hue = clampInt(hue, 0, 100);
    // Hue 50 is neutral and returns no balance, so the caller skips colour balance entirely.
    if (hue == 50) return std::nullopt;
    HueBalance b;
    // Integer division truncates toward zero. Hue 30 gives -28, -12 and 59 - 30 = 29; hue 80 gives
    // 42, 18 and -24. The two sides of yellowBlue use different formulas, so hue 49 gives 10 while
    // hue 51 gives 0.
    b.cyanRed = (hue - 50) * 7 / 5;
    b.magentaGreen = (hue - 50) * 3 / 5;
    b.yellowBlue = hue < 50 ? 59 - hue : (50 - hue) * 4 / 5;
    return b;
}

int beautySkin(_VexaImage* image, int light, int blur, int sharpenAmount, int hue) {
    // Strengths are clamped here as well, so 150 acts as 100 and -5 acts as 0.
    if (!isRGBA32(image)) return 0;
    light = clampInt(light, 0, 100);
    blur = clampInt(blur, 0, 100);
    sharpenAmount = clampInt(sharpenAmount, 0, 100);
    if (blur != 0) {
        const SkinBlurSteps steps = beautySkinBlurSteps(blur);
        ScopedImage copy;
        // If the copy fails, the blur is skipped and the tone, sharpen and hue steps still run.
        if (cloneImage(copy.get(), image) != 0) {
            // The Otsu level comes from the untouched copy, since the surface blur changes the
            // image itself.
            surfaceBlur(image, steps.radius, steps.amount, otsuThreshold(copy.get()), 45);
            if (steps.sigma > 0) gaussianBlurAuto(image, 7, steps.sigma, 1);
            // The untouched copy is laid back at 100 of 255, so about 39% of the original returns.
            blendLayer(image, copy.get(), kChannelsAll, kBlendNormal, 100);
        }
    }
    if (light != 0) {
        skinToneCurve(image, light);
        skinToneCurve2(image, light);
    }
    // The sharpen amount is halved: 100 becomes 50, and 1 becomes 0 by integer division.
    if (sharpenAmount != 0) sharpen(image, 0, 0, image->nWidth, image->nHeight, sharpenAmount * 50 / 100);
    if (const auto balance = beautySkinHueBalance(hue)) {
        midtones(image, balance->cyanRed, balance->magentaGreen, balance->yellowBlue, 1);
    }
    return 1;
}

int beautySkinUser(_VexaImage* image, int light, int blur, int hue) {
    if (!isRGBA32(image)) return 0;
    light = clampInt(light, 0, 100);
    blur = clampInt(blur, 0, 100);
    // Blur sets how little of the original is laid back. Blur 40 gives opacity 255 - 102 = 153;
    // blur 100 gives 0, so only the smoothed result remains.
    if (blur != 0) skin::smoothSkinWith(image, kBlendLinearLight, 255 - blur * 255 / 100);
    if (light != 0) {
        skinToneCurve(image, light);
        skinToneCurve2(image, light);
    }
    if (const auto balance = beautySkinHueBalance(hue)) {
        // The balance is the same as in beautySkin, but the preserve argument is 0 here instead of
        // 1.
        midtones(image, balance->cyanRed, balance->magentaGreen, balance->yellowBlue, 0);
    }
    return 1;
}

int beautyCosmetics(_VexaImage* image, _VexaImage* decoration, int type) {
    // Type 2 is refused outright. The decoration is written to, while the photo is only read
    // through its copy.
    if (!isRGBA32(image) || !isRGBA32(decoration) || type == 2) return 0;
    ScopedImage work;
    if (cloneImage(work.get(), image) == 0) return 0;
    // Only the top-left area that both images cover is used, so differing sizes are accepted: a
    // 400x300 photo with a 500x200 decoration works on 400x200.
    const int w = std::min(image->nWidth, decoration->nWidth);
    const int h = std::min(image->nHeight, decoration->nHeight);
    // The decoration is laid over the copy through its own alpha, so the styling below runs on the
    // composed picture.
    blendLayerRect(work.get(), decoration, 0, 0, w, h, 0, 0, w, h, kChannelsColour, kBlendNormal, 255);
    // Types 4, 11, 12 and 13 pick a preset's steps, and the other types from 0 to 10 get the light
    // smoothing. Any other type leaves the composed copy unstyled.
    if (type == 4) {
        beautySexy(work.get());
    } else if (type == 11) {
        beautySweetCore(work.get());
    } else if (type == 12) {
        beautyAbsCore(work.get());
    } else if (type == 13) {
        beautyWbCore(work.get());
    } else if (type >= 0 && type <= 10) {
        lightSmooth(work.get(), 10, 21, 0.45f, true, 98);
    }
    // Only decoration pixels with non-zero alpha take the styled colours. Their alpha is kept, so
    // transparent areas stay untouched.
    for (int y = 0; y < h; ++y) {
        unsigned char* d = decoration->pData + static_cast<size_t>(y) * decoration->nBytesPerRow;
        const unsigned char* s = work->pData + static_cast<size_t>(y) * work->nBytesPerRow;
        for (int x = 0; x < w; ++x, d += 4, s += 4) {
            if (d[3] != 0) d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
    }
    return 1;
}

int portraitRedGreenCurve(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    // The points are x, y pairs: 64 maps to 50 and 128 stays put, which darkens the shadows of red
    // and green. Blue and alpha are not touched.
    const int points[] = {0, 0, 64, 50, 128, 128, 255, 255};
    int table[kTableLength];
    buildCurveTable(table, kTableLength, points, 4);
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            p[0] = clampByte(table[p[0]]);
            p[1] = clampByte(table[p[1]]);
        }
    }
    return 1;
}

int filterPortraitHDR(_VexaImage* image) {
    // The unsharp mask runs before any format check; the curve step's check decides the value
    // returned.
    unsharpMask(image, kChannelsColour, 10, 50, 0);
    return portraitRedGreenCurve(image);
}

}  // namespace vexa
