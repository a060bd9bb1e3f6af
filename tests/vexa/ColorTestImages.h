#pragma once
// Small records built in code for the colour tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "VexaImage/base/VexaImage.h"

namespace colortest {

using Rgba = std::vector<uint8_t>;

// A width x height record filled from packed RGBA bytes (repeated when shorter).
inline vexa::ScopedImage makeImage(int width, int height, const Rgba& bytes) {
    vexa::ScopedImage img = vexa::ScopedImage::create(width, height);
    const size_t n = static_cast<size_t>(width) * height * 4;
    for (size_t i = 0; i < n; ++i) img->pData[i] = bytes[i % bytes.size()];
    return img;
}

// One-pixel-high record of the given pixels.
inline vexa::ScopedImage row(std::initializer_list<Rgba> pixels) {
    Rgba bytes;
    for (const Rgba& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
    return makeImage(static_cast<int>(pixels.size()), 1, bytes);
}

inline Rgba pixel(const vexa::ScopedImage& img, int x, int y = 0) {
    const uint8_t* p = img->pData + static_cast<size_t>(y) * img->nBytesPerRow + static_cast<size_t>(x) * 4;
    return Rgba(p, p + 4);
}

inline Rgba bytes(const vexa::ScopedImage& img) {
    return Rgba(img->pData, img->pData + static_cast<size_t>(img->nBytesPerRow) * img->nHeight);
}

// Deterministic varied pixels (alpha varied too).
inline vexa::ScopedImage noise(int width, int height, uint32_t seed = 12345) {
    vexa::ScopedImage img = vexa::ScopedImage::create(width, height);
    uint32_t s = seed;
    for (size_t i = 0; i < static_cast<size_t>(width) * height * 4; ++i) {
        s = s * 1664525u + 1013904223u;
        img->pData[i] = static_cast<uint8_t>(s >> 24);
    }
    return img;
}

}  // namespace colortest
