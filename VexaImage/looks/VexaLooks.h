#pragma once
// The recipe functions behind the named looks. Each works in place on the photo's record
// (masks and overlays after it) and returns 1 when done, 0 when refused (photo untouched).
// A recipe given a second image refuses when either is missing, not 32-bit or of another
// size, unless its comment says that only the photo is tested (its mask blends then
// refuse on their own).
#include <cstdint>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

// --- classic looks ---
// Test nothing: their steps refuse one by one.
int filterXProII(_VexaImage* image);
int filterLomoFi(_VexaImage* image);
int filter1977(_VexaImage* image, const _VexaImage* overlay);
int filterStudio(_VexaImage* image);
// Tests only the photo.
int filterCerbbeanNoon(_VexaImage* image, const _VexaImage* overlay);
int filterPolaroidG(_VexaImage* image);
int filterPolaroidY(_VexaImage* image);
int filterLomo(_VexaImage* image);
int filterFoodColor(_VexaImage* image);
int filterMagickPurple(_VexaImage* image, const _VexaImage* mask);
int filterHDR(_VexaImage* image);
int filterHDRDarkenBlue(_VexaImage* image, const _VexaImage* mask);
int filterHDRRed(_VexaImage* image);
int filterBrannan(_VexaImage* image);
// Pencil sketch: grey, eroded over a (2r+1)^2 window (radius clamped to 1..10), colour-
// dodged onto the inverted grey.
int filterSketch(_VexaImage* image, int radius);

// --- colour-fever kernels (image, then a layer of its size; alpha kept) ---
// p + a * p * q / 65025, at most 255.
int addLayerProduct(_VexaImage* image, const _VexaImage* layer);
// p + a * q / 255, at most 255.
int addLayerByAlpha(_VexaImage* image, const _VexaImage* layer);
// Mixed toward the layer by the image pixel's brightness; the layer's alpha plays no part.
int mixLayerByBrightness(_VexaImage* image, const _VexaImage* layer);
// Mixed toward the layer by the image pixel's grey (R + G + B) / 3.
int mixLayerByGrey(_VexaImage* image, const _VexaImage* layer);

// --- film and tone looks ---
// Each pixel's four bytes through their own tables; length must be 256.
int applyChannelTables(_VexaImage* image, const int* red, const int* green, const int* blue, const int* alpha,
                       int length);
// Every channel ramped linearly from the dark colour (at 0) to the light one (at 255);
// colour values are bytes, clamped to 0..255.
int channelRamps(_VexaImage* image, int darkRed, int darkGreen, int darkBlue, int darkAlpha, int lightRed,
                 int lightGreen, int lightBlue, int lightAlpha);
int oldFilmCurve(_VexaImage* image);
// Per-channel tables from 0xAARRGGBB stops; refuses unless the locations run strictly
// upward from 0 to 1 (within 1e-6).
int gradientMap(_VexaImage* image, const uint32_t* colors, const float* locations, int count);
// Steps refuse one by one.
int filterOldFilm(_VexaImage* image);
int filterSunset(_VexaImage* image, const _VexaImage* mask);
// Steps refuse one by one.
int filterScratches(_VexaImage* image);
int filterNash(_VexaImage* image);
int filterVale(_VexaImage* image);
int filterWalden(_VexaImage* image);
int filterAmaro(_VexaImage* image);
int filterWbFilm(_VexaImage* image);
int filterBrightGreen(_VexaImage* image);
int filterCountry(_VexaImage* image);

// --- mask looks: only the photo is tested unless said; mask blends refuse on their own ---
// Colour times the colour word's channels, mixed by amount percent; with preserve the
// input's lightness (times 245 / 256) is put back. 0 only for a missing record.
int hslColorShift(_VexaImage* image, uint32_t color, int amount, int preserve);
// All three present and 32-bit.
bool checkThreeImages(const _VexaImage* a, const _VexaImage* b, const _VexaImage* c);
int filterRedsun(_VexaImage* image);
int filterPro(_VexaImage* image, const _VexaImage* mask);
// Steps refuse one by one.
int filterPureWhite(_VexaImage* image, const _VexaImage* mask);
// Steps refuse one by one.
int filterSimpleElegant(_VexaImage* image, const _VexaImage* mask, const _VexaImage* mask1);
int filterTrudirect(_VexaImage* image);
// The mask is accepted and not used.
int filterDarkGreen(_VexaImage* image, const _VexaImage* mask);
// Steps refuse one by one.
int filterPinkWorld(_VexaImage* image, const _VexaImage* mask, const _VexaImage* mask1);
int filterSplit(_VexaImage* image);
int filterLomo2(_VexaImage* image, const _VexaImage* mask);
int filterGradientBlue(_VexaImage* image);
// Refuses a missing mask too.
int filterLightenGreen(_VexaImage* image, const _VexaImage* mask);
int filterLightenGreen2(_VexaImage* image, const _VexaImage* mask);
int filterSimpleElegant3(_VexaImage* image, const _VexaImage* mask, const _VexaImage* mask1);
// The per-pixel tone of the second light-green look (red and green only).
int lightenGreen2Red(int r);
int lightenGreen2Green(int g);

}  // namespace vexa
