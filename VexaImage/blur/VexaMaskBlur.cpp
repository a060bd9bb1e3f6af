#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "VexaImage/blur/VexaBlur.h"

namespace vexa {

int gaussBlurMask(unsigned char* bytes, int width, int height, double sigma, int radius) {
    std::printf("w:%d h:%d s:%f r:%d", width, height, sigma, radius);
    // The tool's radius is small; a larger one would make a huge kernel and a huge loop.
    if (bytes == nullptr || width <= 0 || height <= 0 || radius < 0 || radius > kMaxMaskBlurRadius) return 0;
    const size_t count = bufferSizeFor(width, height, 32);
    if (count == 0) return 0;
    try {
        std::vector<unsigned char> result(count, 0);
        const int size = radius * 2 + 1;
        const float d = static_cast<float>(2.0 * sigma * sigma);
        std::vector<float> kernel(static_cast<size_t>(size) * size);
        float sum = 0.0f;
        for (int i = -radius; i <= radius; ++i) {
            for (int j = -radius; j <= radius; ++j) {
                const float q = static_cast<float>(i * i + j * j) / d;
                const float k = static_cast<float>(std::exp(-static_cast<double>(q)));
                kernel[static_cast<size_t>(i + radius) * size + (j + radius)] = k;
                sum += k;
            }
        }
        std::vector<int> weights(kernel.size());
        for (size_t t = 0; t < kernel.size(); ++t) weights[t] = checkedInt(1000000.0f * (kernel[t] / sum));

        // Clamped tap positions: the borders repeat.
        std::vector<int> columns(static_cast<size_t>(width) + 2 * radius);
        for (int x = -radius; x < width + radius; ++x) columns[static_cast<size_t>(x + radius)] = clampInt(x, 0, width - 1);
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int64_t r = 0, g = 0, b = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const unsigned char* line = bytes + static_cast<size_t>(clampInt(y + i, 0, height - 1)) * row;
                    const int* w = &weights[static_cast<size_t>(i + radius) * size];
                    const int* col = &columns[static_cast<size_t>(x)];
                    for (int j = 0; j < size; ++j) {
                        const unsigned char* p = line + static_cast<size_t>(col[j]) * 4;
                        r += static_cast<int64_t>(w[j]) * p[0];
                        g += static_cast<int64_t>(w[j]) * p[1];
                        b += static_cast<int64_t>(w[j]) * p[2];
                    }
                }
                unsigned char* o = &result[static_cast<size_t>(y) * row + static_cast<size_t>(x) * 4];
                const int64_t sums[3] = {r, g, b};
                for (int c = 0; c < 3; ++c) {
                    const int64_t s = sums[c];
                    o[c] = s < -999999 ? 0 : (s >= 256000000 ? 255 : static_cast<unsigned char>(s / 1000000));
                }
                o[3] = 255;
            }
        }
        std::copy(result.begin(), result.end(), bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 0;
}

}  // namespace vexa
