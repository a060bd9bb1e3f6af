#pragma once
// Eye, nose and teeth retouch driven by the eye and mouth points, in place on 32-bit records.
#include <vector>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

// (307 R + 604 G + 113 B) >> 10.
int grayLevel(const unsigned char* pixel);
// Each colour scaled by (grey +- amount) / grey, clamped; grey 0 keeps the colour.
void brightenPixel(unsigned char* pixel, float amount);
void darkenPixel(unsigned char* pixel, float amount);
// Ascending, in place, elements first..last.
void quickSort(int* values, int first, int last);

// -1 refused (missing or non-32-bit image, all four eye coordinates 0), 0 done.
int removeDarkCircles(_VexaImage* image, int leftX, int leftY, int rightX, int rightY, int level);
// 1 done, 0 refused (missing or non-32-bit image, level 0). Rectangles clipped to the image.
int brightenEyes(_VexaImage* image, int leftX, int leftY, int rightX, int rightY, int level);
// -1 refused (missing or non-32-bit image, all four eye coordinates 0, an eye at or beyond
// the width or height), 0 done.
int baseHno(_VexaImage* image, int leftX, int leftY, int rightX, int rightY, int mouthX, int mouthY, int level);
int noseContour(_VexaImage* image, int x0, int top, int width, int height, double slope, int depth);
// Stop points as pairs x, y (count integers). 0 for a missing image, else 1.
int toothWhiten(_VexaImage* image, const int* stops, int count);
int findToothRunEnd(const _VexaImage* image, int x, int firstRow, const int* stops, int count);

}  // namespace vexa
