#pragma once
// Small steps shared by the look recipes.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "VexaImage/base/VexaImage.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/curves/VexaCurve.h"

namespace vexa::look {

// Both 32-bit with pixels and of one size.
inline bool samePhotoSize(const _VexaImage* image, const _VexaImage* other) {
    return isRGBA32(image) && isRGBA32(other) && image->nWidth == other->nWidth && image->nHeight == other->nHeight;
}

// applyCurve over 0..255 with (input, output) points.
inline int curve(_VexaImage* image, ChannelMask mask, std::initializer_list<std::pair<int, int>> points) {
    int xs[16], ys[16];
    int n = 0;
    for (const auto& [x, y] : points) {
        if (n == 16) return 0;
        xs[n] = x;
        ys[n] = y;
        ++n;
    }
    return applyCurve(image, mask, xs, ys, n, 256, 256);
}

// The layer of blendVignette made and blended a row at a time (no photo-sized layer);
// -1 when the stops are unusable or no row could be made, so the caller takes the
// whole-layer path.
int blendVignetteRows(_VexaImage* image, const uint32_t* colors, const float* locations, int count, ChannelMask mask,
                      BlendModeCode mode, int opacity);

// A layer of the photo's size painted by radialGradientLayer, blended, released.
template <size_t N>
int blendVignette(_VexaImage* image, const std::array<uint32_t, N>& colors, const std::array<float, N>& locations,
                  ChannelMask mask, BlendModeCode mode, int opacity) {
    if (!isRGBA32(image)) return 0;
    const int done = blendVignetteRows(image, colors.data(), locations.data(), static_cast<int>(N), mask, mode, opacity);
    if (done >= 0) return done;
    ScopedImage layer = ScopedImage::create(image->nWidth, image->nHeight);
    if (!layer) return 0;
    radialGradientLayer(layer.get(), colors.data(), locations.data(), static_cast<int>(N));
    return blendLayer(image, layer.get(), mask, mode, opacity);
}

}  // namespace vexa::look
