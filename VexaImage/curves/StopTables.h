#pragma once
// Helpers shared by the radial gradient fill and the radial blend.
#include <cstdint>
#include <vector>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

// Builds entries 0..filled - 1 of stop tables of the given size (the last entry too when
// filled == size). False for missing pointers or invalid stops.
bool fillStopTables(uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* alpha, int size, int filled,
                    const uint32_t* colors, const float* locations, int count);

// Radial fills take their centre within kMaxSide of the record on every side (a tool's
// centre lies on the photo), so no pixel is farther than kMaxStopDistance from it.
constexpr int kMinRadialCentre = -kMaxSide;
constexpr int kMaxRadialCentre = 2 * kMaxSide;
constexpr int kMaxStopDistance = 1 << 18;

// Stop tables of radius + 1 entries, built only as far as a pixel can reach; false for a
// negative radius or a distance outside 0..kMaxStopDistance.
struct RadialStops {
    std::vector<uint8_t> red, green, blue, alpha;
    bool build(int radius, int maxDistance, const uint32_t* colors, const float* locations, int count);
};

// Intersects the rectangle with the record; false when nothing is left.
bool clipRect(const _VexaImage* image, int& left, int& top, int& width, int& height);
// Distance from the centre to the rectangle's farthest pixel.
int farthestDistance(int left, int top, int width, int height, int centerX, int centerY);

}  // namespace vexa
