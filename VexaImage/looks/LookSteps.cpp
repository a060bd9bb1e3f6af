#include "VexaImage/looks/LookSteps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <algorithm>

#include "VexaImage/curves/StopTables.h"
#include "VexaImage/math/VexaMath.h"

namespace vexa::look {

namespace {

// The pixels of the photo-sized radial layer (centre at half the size, radius to the
// corner) along one row: the distance is floor(sqrt(dx^2 + dy^2)) capped at the radius.
// It never falls as |dx| grows, so it is walked up exactly in integers instead of taking
// a root per pixel; the two halves of the row mirror each other.
// pixels[k] is the layer pixel at capped distance k.
void radialRow(unsigned char* row, int width, int cx, int64_t dy, const std::vector<uint32_t>& pixels) {
    const int64_t last = static_cast<int64_t>(pixels.size()) - 1;
    int64_t d = dy < 0 ? -dy : dy;
    int64_t s = dy * dy;             // dx^2 + dy^2
    int64_t next = (d + 1) * (d + 1);  // (d + 1)^2
    for (int64_t dx = 0;; ++dx) {
        const bool right = cx + dx < width, left = cx - dx >= 0;
        if (!right && !left) break;
        while (next <= s) {
            ++d;
            next += 2 * d + 1;
        }
        const uint32_t px = pixels[static_cast<size_t>(d > last ? last : d)];
        if (right) std::memcpy(row + (cx + dx) * 4, &px, 4);
        if (left) std::memcpy(row + (cx - dx) * 4, &px, 4);
        s += 2 * dx + 1;
    }
}

}  // namespace

int blendVignetteRows(_VexaImage* image, const uint32_t* colors, const float* locations, int count, ChannelMask mask,
                      BlendModeCode mode, int opacity) {
    const int width = image->nWidth, height = image->nHeight;
    const int cx = width / 2, cy = height / 2;
    // As radialGradientLayer sizes it.
    const int radius =
        checkedInt(std::sqrt(static_cast<double>(static_cast<int64_t>(cx) * cx + static_cast<int64_t>(cy) * cy)));
    if (colors == nullptr || radius < 0 || !validateStopLocations(locations, count)) return -1;
    RadialStops stops;
    if (!stops.build(radius, farthestDistance(0, 0, width, height, cx, cy), colors, locations, count)) return -1;
    // Only distances up to the radius have their own entry; every farther pixel takes the last.
    std::vector<uint32_t> pixels(std::min(stops.red.size(), static_cast<size_t>(radius) + 1));
    for (size_t k = 0; k < pixels.size(); ++k) {
        const unsigned char px[4] = {stops.red[k], stops.green[k], stops.blue[k], stops.alpha[k]};
        std::memcpy(&pixels[k], px, 4);
    }
    ScopedImage row = ScopedImage::create(width, 1);
    if (!row || pixels.empty()) return -1;
    for (int y = 0; y < height; ++y) {
        radialRow(row->pData, width, cx, static_cast<int64_t>(y) - cy, pixels);
        blendLayerRect(image, row.get(), 0, y, width, 1, 0, 0, width, 1, mask, mode, opacity);
    }
    return 1;
}

}  // namespace vexa::look
