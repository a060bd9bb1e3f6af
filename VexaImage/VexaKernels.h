#pragma once
// Per-pixel colour kernels over 32-bit records, in place. Alpha is written only by
// applyTableChannels when the mask asks for it. 1 done, 0 refused (pixels untouched).
#include <cstddef>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

constexpr int kTableLength = 256;

int applyTableChannels(_VexaImage* image, const int* table, int tableLength, ChannelMask mask);

// The byte-table row kernel: n bytes of 4-byte records (n a multiple of 4), byte c of each
// record looked up in lut when bit c of channelBits is set, left as it is otherwise. The
// plain loop is the reference; the fast one uses byte permutes over the table's 64-byte
// slices where the processor has them (an AVX2 form with 16-byte shuffles and blends was
// no faster than the plain loop) and gives the same bytes.
void lookUpRecordBytesPlain(unsigned char* bytes, size_t n, const unsigned char* lut, unsigned channelBits);
void lookUpRecordBytes(unsigned char* bytes, size_t n, const unsigned char* lut, unsigned channelBits);
// One form by name, for the tests that check each; false (bytes untouched) when this
// processor or build lacks it.
enum class TableForm { Plain, Vbmi };
bool lookUpRecordBytesWith(TableForm form, unsigned char* bytes, size_t n, const unsigned char* lut,
                           unsigned channelBits);
int applyTableRgb(_VexaImage* image, const int* table, int tableLength);

// Input levels; black and white are truncated to whole numbers. A gamma outside
// 0.01..9.99 refuses the call.
int buildLevelsTable(int* table, int tableLength, double black, double white, double gamma);
int adjustLevels(_VexaImage* image, ChannelMask mask, double black, double white, double gamma);
// Output levels; low and high truncated. Always 1.
int buildOutputLevelsTable(int* table, int tableLength, double low, double high);
int adjustOutputLevels(_VexaImage* image, ChannelMask mask, double low, double high);

int invertChannels(_VexaImage* image, ChannelMask mask);

inline int greyAverage(int r, int g, int b) { return (r + g + b) / 3; }
inline int greyWeighted(int r, int g, int b) { return (307 * r + 604 * g + 113 * b) >> 10; }
// Mode 1 weighted grey, any other mode the plain average.
int desaturate(_VexaImage* image, int mode);

// Weights in percent for the six hue ranges.
int blackWhiteMix(_VexaImage* image, int reds, int yellows, int greens, int cyans, int blues, int magentas);

int adjustBrightness(_VexaImage* image, int amount);
int buildContrastTable(int* table, int tableLength, int amount);
int adjustContrast(_VexaImage* image, int amount);

int shiftYellowTones(_VexaImage* image, float strength);

// Six tables: red-to-other, red-to-red, green-to-other, green-to-green, blue-to-other,
// blue-to-blue.
int buildSaturationTables(int* redToOther, int* redToRed, int* greenToOther, int* greenToGreen, int* blueToOther,
                          int* blueToBlue, int tableLength, int amount);
int adjustSaturation(_VexaImage* image, int amount);
int adjustSaturationReds(_VexaImage* image, int amount);
int adjustSaturationGreens(_VexaImage* image, int amount);
int adjustSaturationBlues(_VexaImage* image, int amount);
int adjustSaturationCyans(_VexaImage* image, int amount);
int adjustSaturationYellows(_VexaImage* image, int amount);
int adjustSaturationYellowsNarrow(_VexaImage* image, int amount);

// Saturation in lightness terms, amount -100..100. Always 1.
void hslSaturatePixel(unsigned char* pixel, int amount255);
int adjustSaturationHsl(_VexaImage* image, int amount);

// Hue-band kernels (results kept within 0..255).
int saturationBandMagentas(_VexaImage* image, int amount);
int saturationBandBlues(_VexaImage* image, int amount);
int saturationBandReds(_VexaImage* image, int amount);

// One grey byte a pixel, weights 307/512/113 (white gives 232).
int extractGreyPlane(const _VexaImage* image, unsigned char* plane, size_t planeSize);
// Box blur of a plane, horizontal then vertical, window shrinking at the edges.
int boxBlurPlane(unsigned char* destination, const unsigned char* source, size_t planeSize, int width, int height,
                 int radius);

}  // namespace vexa
