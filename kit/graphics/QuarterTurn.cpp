#include "kit/graphics/QuarterTurn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kit {
namespace {

// dst(x', y') = src(x, y) through a per-axis mapping; tiles keep both sides in cache.
template <typename Map>
ImagePtr remap(const ImagePtr& image, int outW, int outH, Map map) {
    const int w = image->pixelWidth();
    // Read in place when the pixels are packed RGBA already; else from a converted copy.
    const bool packed =
        image->format() == PixelFormat{8, 32, AlphaInfo::PremultipliedLast, ByteOrder::Default, size_t(w) * 4, false};
    std::vector<uint8_t> converted;
    if (!packed) converted = image->rgbaPremultipliedBytes();
    const auto* src = reinterpret_cast<const uint32_t*>(packed ? image->bytes() : converted.data());
    PixelFormat format;
    format.bytesPerRow = size_t(outW) * 4;
    return Image::createFilled(
        outW, outH, format,
        [&](uint8_t* bytes) {
            auto* dst = reinterpret_cast<uint32_t*>(bytes);
            constexpr int kTile = 32;
            for (int ty = 0; ty < outH; ty += kTile) {
                for (int tx = 0; tx < outW; tx += kTile) {
                    const int yEnd = std::min(outH, ty + kTile), xEnd = std::min(outW, tx + kTile);
                    for (int y = ty; y < yEnd; ++y) {
                        uint32_t* row = dst + size_t(y) * outW;
                        for (int x = tx; x < xEnd; ++x) {
                            const auto [sx, sy] = map(x, y);
                            row[x] = src[size_t(sy) * w + sx];
                        }
                    }
                }
            }
        },
        image->scale());
}

}  // namespace

ImagePtr turnedClockwise(const ImagePtr& image, int quarters) {
    if (!image) return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    switch (((quarters % 4) + 4) % 4) {
        case 1:  // the left column becomes the top row
            return remap(image, h, w, [h](int x, int y) { return std::pair{y, h - 1 - x}; });
        case 2:
            return remap(image, w, h, [w, h](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; });
        case 3:
            return remap(image, h, w, [w](int x, int y) { return std::pair{w - 1 - y, x}; });
        default:
            return remap(image, w, h, [](int x, int y) { return std::pair{x, y}; });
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
            return remap(image, w, h, [w](int x, int y) { return std::pair{w - 1 - x, y}; });
        case ImageOrientation::DownMirrored:
            return remap(image, w, h, [h](int x, int y) { return std::pair{x, h - 1 - y}; });
        case ImageOrientation::LeftMirrored:  // transpose
            return remap(image, h, w, [](int x, int y) { return std::pair{y, x}; });
        case ImageOrientation::RightMirrored:  // transverse
            return remap(image, h, w, [w, h](int x, int y) { return std::pair{w - 1 - y, h - 1 - x}; });
    }
    return image;
}

}  // namespace kit
