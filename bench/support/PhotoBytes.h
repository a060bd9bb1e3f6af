#pragma once
// The photo-like picture of the app-side benchmarks, as straight RGBA bytes: smooth ramps with
// a little repeatable noise, opaque.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// `seed` drives the noise; `phase` shifts the blue wave, so two pictures of a size differ.
inline std::vector<uint8_t> photoBytes(int width, int height, unsigned seed, double phase) {
    std::vector<uint8_t> px(size_t(width) * height * 4);
    unsigned state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28) - 8;
            uint8_t* p = &px[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(std::clamp(x * 255 / width + noise, 0, 255));
            p[1] = uint8_t(std::clamp(y * 255 / height - noise, 0, 255));
            p[2] = uint8_t(std::clamp(128 + int(100 * std::sin(x * 0.01 + y * 0.02 + phase)) + noise, 0, 255));
            p[3] = 255;
        }
    return px;
}

inline std::vector<uint8_t> photoBytes(int width, int height) { return photoBytes(width, height, 2024, 0); }

}  // namespace bench
