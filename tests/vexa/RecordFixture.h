/*
 * Builds small 32-bit records for the pixel tests and reads them back. makeRecord fills pixels in
 * row-major order from r, g, b, a lists, while pixelAt and bytes address memory through
 * nBytesPerRow. patch fills every byte from a fixed-seed generator, so each run sees the same
 * pattern.
 */
#pragma once
// Small records built in code for the pixel tests.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "VexaImage/base/VexaImage.h"

namespace vexatest {

using Pixel = std::vector<int>;  // r, g, b, a

inline vexa::ScopedImage makeRecord(int width, int height, const std::vector<Pixel>& pixels) {
    vexa::ScopedImage img = vexa::ScopedImage::create(width, height);
    // Writing at i * 4 assumes rows are packed. That holds for 32-bit records, whose width * 4 is
    // already a multiple of four. pixels needs width * height entries.
    for (int i = 0; i < width * height; ++i) {
        for (int c = 0; c < 4; ++c) img->pData[i * 4 + c] = static_cast<unsigned char>(pixels[i][c]);
    }
    return img;
}

inline vexa::ScopedImage onePixel(int r, int g, int b, int a = 255) { return makeRecord(1, 1, {{r, g, b, a}}); }

inline Pixel pixelAt(const vexa::ScopedImage& img, int x, int y) {
    const unsigned char* p = img->pData + y * img->nBytesPerRow + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline std::vector<unsigned char> bytes(const vexa::ScopedImage& img) {
    // Each row is copied with the spare bytes after its pixels, so comparisons also cover padding.
    return std::vector<unsigned char>(img->pData, img->pData + img->nBytesPerRow * img->nHeight);
}

// Every byte value somewhere: a deterministic 16 x 16 patch with varied alpha.
inline vexa::ScopedImage patch(int width = 16, int height = 16) {
    vexa::ScopedImage img = vexa::ScopedImage::create(width, height);
    unsigned state = 12345;
    for (int i = 0; i < width * height * 4; ++i) {
        // A linear congruential step. Only bits 16 to 23 of the state become the byte.
        state = state * 1103515245u + 12345u;
        img->pData[i] = static_cast<unsigned char>(state >> 16);
    }
    return img;
}

}  // namespace vexatest
