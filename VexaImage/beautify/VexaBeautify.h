#pragma once
// Skin beautify: the skin-smoothing core (skin cut-out, detail kept by a high pass, an
// edge-preserving blur guided by the skin) and the presets built on it. Record operations
// work in place and return 1 when done, 0 when refused (image untouched).
#include <optional>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

// --- skin-smoothing core ---
// Otsu's threshold of the grey (R + G + B) / 3 histogram after smoothing it in place;
// -1 for a missing or non-32-bit image.
int otsuThreshold(const _VexaImage* image);
// The chroma byte the skin cut-out thresholds: trunc(0.439215 R - 0.367789 G - 0.071426 B
// + 128), values above 165 folded to (64 - v) mod 256.
int skinChromaByte(int red, int green, int blue);
// Skin (chroma above Otsu's threshold) becomes transparent black; the rest is kept.
int cutOutSkin(_VexaImage* image);
// image = clamp(trunc(offset + (image - blurred) / divisor)) on R, G, B; alpha kept. Both
// 32-bit and of one size.
int highPass(_VexaImage* image, const _VexaImage* blurred, double divisor, int offset);
// The same on columns x..x+w and rows y..y+h (edges inclusive), clipped to both images.
int highPassRect(_VexaImage* image, const _VexaImage* blurred, int x, int y, int w, int h, double divisor,
                 int offset);
// Blends the smoothed skin back toward the original around the skin's edges (skin is a
// cut-out alpha of 0). All three 32-bit and of one size.
int mergeSmoothedSkin(_VexaImage* smoothed, const _VexaImage* cutout, const _VexaImage* original);

struct SmoothSkinParams {
    int radius = 0;
    int threshold = 0;
    float sigma = 0;
};
// Grows with the image's smaller side.
SmoothSkinParams smoothSkinParams(int width, int height);
int smoothSkin(_VexaImage* image);
// The detail comes back in vivid light instead of linear light.
int smoothSkinVivid(_VexaImage* image);

// --- presets ---
int beautyDefault(_VexaImage* image);
int beautyGray(_VexaImage* image);
int beautyMoonlight(_VexaImage* image);
int beautySlight(_VexaImage* image);
int beautyFresh(_VexaImage* image);
int beautyCountryside(_VexaImage* image);
int beautySexy(_VexaImage* image);
int beautySweet(_VexaImage* image);
int beautySweetCore(_VexaImage* image);
int beautyAbs(_VexaImage* image);
int beautyAbsCore(_VexaImage* image);
// Both 32-bit and of one size.
int beautyMoon(_VexaImage* image, const _VexaImage* mask);
int beautyWb(_VexaImage* image);
int beautyWbCore(_VexaImage* image);
int beautyToned(_VexaImage* image, int strength);
int beautyMidd(_VexaImage* image);
int beautyQx(_VexaImage* image);

// The tuned forms; every strength is clamped to 0..100 first.
struct SkinBlurSteps {
    int radius = 0;
    float sigma = 0;  // 0: no Gaussian
    int amount = 0;   // surface-blur amount
};
// The light-smoothing steps of a blur strength (not 0).
SkinBlurSteps beautySkinBlurSteps(int blur);
// Midtone colour balance of a hue strength; none at 50.
struct HueBalance {
    int cyanRed = 0;
    int magentaGreen = 0;
    int yellowBlue = 0;
};
std::optional<HueBalance> beautySkinHueBalance(int hue);
int beautySkin(_VexaImage* image, int light, int blur, int sharpen, int hue);
int beautySkinUser(_VexaImage* image, int light, int blur, int hue);

// Styles the photo by type and hands its colours to the decoration's visible pixels over
// their common area. Refuses a type of 2.
int beautyCosmetics(_VexaImage* image, _VexaImage* decoration, int type);

// The portrait tone recipe: unsharp mask, then one curve on red and green.
int portraitRedGreenCurve(_VexaImage* image);
int filterPortraitHDR(_VexaImage* image);

}  // namespace vexa
