#pragma once
// Colour balance: each channel shifted along its opposing axis (cyan-red, magenta-green,
// yellow-blue) separately for shadows, midtones and highlights, optionally keeping each
// pixel's lightness.
#include <cstdint>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

struct ColorBalanceParams {
    int32_t preserve_luminosity = 0;
    double cyan_red[3] = {0, 0, 0};  // shadows, midtones, highlights; positive toward red
    double magenta_green[3] = {0, 0, 0};
    double yellow_blue[3] = {0, 0, 0};
    uint8_t red_lookup[256] = {};
    int32_t green_lookup[256] = {};
    int32_t blue_lookup[256] = {};
};

// The transfer curves, computed once for all threads.
double colorBalanceLow(int i);
double colorBalanceMid(int i);

// Zeroes the flag and the amounts; null in, null out.
ColorBalanceParams* colorBalanceInit(ColorBalanceParams* params);
// Fills the three lookups from the amounts; null in, null out.
ColorBalanceParams* colorBalanceBuildTables(ColorBalanceParams* params);
// Maps every pixel through the lookups; 0 for missing parameters or a record that is
// missing or not 32-bit. Alpha is kept.
int colorBalanceApply(const ColorBalanceParams* params, _VexaImage* image);
// Clears, fills, builds and applies a local parameter record; 0 only for a missing record.
int colorBalance(_VexaImage* image, double cyanRedShadows, double cyanRedMidtones, double cyanRedHighlights,
                 double magentaGreenShadows, double magentaGreenMidtones, double magentaGreenHighlights,
                 double yellowBlueShadows, double yellowBlueMidtones, double yellowBlueHighlights,
                 int preserveLuminosity);

// (min + max) / 2 of the three channels, in integers.
int hslLightness(int red, int green, int blue);

}  // namespace vexa
