#pragma once
// Tone curves (a natural spline and a chord-length spline, each made into a 256-entry
// table) and colour-stop gradients with the radial layers painted from them.
#include <cstdint>
#include <vector>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

// Natural cubic spline through the points, evaluated at every whole x. Rescales the
// caller's points to 256 x 256 (a range of 256 changes nothing), then maps the masked
// colour channels (bits 1, 2, 4) through the table. 0, arrays untouched, when the record
// is not 32-bit, a range is not positive, or a point is out of its range or not strictly
// after the one before.
int applyCurve(_VexaImage* image, ChannelMask mask, int* xPoints, int* yPoints, int count, int xRange, int yRange);

// The natural-spline table; points are (x, y) pairs, x strictly increasing. Entries
// are left unclamped apart from the spline's own 254/1 rule. 0 for a missing table or no
// points.
int buildSplineTable(int* table, int size, const int* points, int count);
// Second derivatives of the natural spline (zero at both ends) into y2 (count values).
void splineSecondDerivatives(const float* x, const float* y, int count, float* y2);
// Value of segment j at whole x = i, before truncation.
float splineValueAt(const float* x, const float* y, const float* y2, int j, int i);

// Working state of the chord-length spline.
struct ChordSpline {
    int count = 0;
    std::vector<float> x, y, dx, dy, tangentX, tangentY, endTangentX, endTangentY, ratio, sub, diag, super;
};

// Points of the chord-length spline are taken within +-kMaxCurveCoordinate.
constexpr int kMaxCurveCoordinate = 32767;

// The chord-length spline drawn as a polyline and filled in linearly; points are
// (x, y) pairs. Values are not clamped beyond kMaxCurveCoordinate. 0 for a missing table, a size below 2 or fewer
// than two points.
int buildCurveTable(int* table, int size, const int* points, int count);
// The same through (0, firstY), (middleX clamped to the table, middleY), (size - 1, lastY),
// with entry 0 set to 0.
int buildCurveTable3(int* table, int size, int firstY, int middleX, int middleY, int lastY);

// One chord-spline curve from (0, 0) to (255, 255) on red, green and blue / on the masked
// colour channels.
int applyRgbCurve(_VexaImage* image, const int* xPoints, const int* yPoints, int count);
int applyChannelCurve(_VexaImage* image, ChannelMask mask, const int* xPoints, const int* yPoints, int count);

// Skin-tone passes of the beautify presets; strength is clamped to the tools' 0..100.
int skinToneCurve(_VexaImage* image, int strength);
int skinToneCurve2(_VexaImage* image, int strength);
// Mix of two bytes by k / 255 with rounding.
int blendByte(int a, int b, int k);

// Colour stops: 0xAARRGGBB colours at locations 0..1; valid when the first location is 0,
// the last is 1, all lie within 0..1 and none exceeds a later one.
int validateStopLocations(const float* locations, int count);
int buildStopTables(uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* alpha, int size, const uint32_t* colors,
                    const float* locations, int count);
// Paints every pixel of the rectangle (clipped to the record) from the stop tables at its
// distance from the centre, the last stop beyond the radius. 0 when the record is not
// 32-bit, the radius is negative or the stops are not valid. The centre is taken within
// kMaxSide of the record (StopTables.h).
int radialGradientFill(_VexaImage* image, int left, int top, int width, int height, int centerX, int centerY,
                       int radius, const uint32_t* colors, const float* locations, int count);
// The fill over the whole record from its centre out to its corners.
int radialGradientLayer(_VexaImage* image, const uint32_t* colors, const float* locations, int count);

// Distance helper shared with the radial blend: vexaSqrtBits(dx^2 + dy^2, 15), without
// overflowing for far-away centres; saturates at INT_MAX.
int radialDistance(int64_t dx, int64_t dy);

}  // namespace vexa
