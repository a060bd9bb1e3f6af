#include "kit/graphics/QuarterTurn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kit {

ImagePtr turnedClockwise(const ImagePtr& image, int quarters) {
    if (!image) return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    switch (((quarters % 4) + 4) % 4) {
        case 1:  // the left column becomes the top row
            return remapPixels(image, h, w, [h](int x, int y) { return std::pair{y, h - 1 - x}; });
        case 2:
            return remapPixels(image, w, h, [w, h](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; });
        case 3:
            return remapPixels(image, h, w, [w](int x, int y) { return std::pair{w - 1 - y, x}; });
        default:
            return remapPixels(image, w, h, [](int x, int y) { return std::pair{x, y}; });
    }
}

ImagePtr uprightPixels(const ImagePtr& image) {
    if (!image) return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    switch (image->orientation()) {
        case ImageOrientation::Up: return image;
        case ImageOrientation::Down: return turnedClockwise(image, 2);
        case ImageOrientation::Left: return turnedClockwise(image, 3);
        case ImageOrientation::Right: return turnedClockwise(image, 1);
        case ImageOrientation::UpMirrored:
            return remapPixels(image, w, h, [w](int x, int y) { return std::pair{w - 1 - x, y}; });
        case ImageOrientation::DownMirrored:
            return remapPixels(image, w, h, [h](int x, int y) { return std::pair{x, h - 1 - y}; });
        case ImageOrientation::LeftMirrored:  // transpose
            return remapPixels(image, h, w, [](int x, int y) { return std::pair{y, x}; });
        case ImageOrientation::RightMirrored:  // transverse
            return remapPixels(image, h, w, [w, h](int x, int y) { return std::pair{w - 1 - y, h - 1 - x}; });
    }
    return image;
}

}  // namespace kit
