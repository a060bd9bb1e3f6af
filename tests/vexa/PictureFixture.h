#pragma once
// Small pictures built in code and their pixels read back as RGBA (premultiplied, which
// for opaque pixels is the colour itself).
#include <cstdint>
#include <functional>
#include <vector>

#include "kit/graphics/Image.h"

namespace picturetest {

using Rgba = std::vector<int>;

// width x height with every pixel from colour(x, y) (straight RGBA).
inline kit::ImagePtr painted(int width, int height, const std::function<Rgba(int, int)>& colour) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = colour(x, y);
            uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(c[i] * c[3] / 255);
            p[3] = static_cast<uint8_t>(c[3]);
        }
    }
    return kit::Image::createRGBA(width, height, std::move(bytes));
}

inline kit::ImagePtr solid(int width, int height, Rgba colour) {
    return painted(width, height, [colour](int, int) { return colour; });
}

// Pixel (x, y) counted from the top left of the stored bitmap.
inline Rgba at(const kit::ImagePtr& image, int x, int y) {
    const std::vector<uint8_t> bytes = image->rgbaPremultipliedBytes();
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * image->pixelWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline int alphaAt(const kit::ImagePtr& image, int x, int y) { return at(image, x, y)[3]; }

}  // namespace picturetest
