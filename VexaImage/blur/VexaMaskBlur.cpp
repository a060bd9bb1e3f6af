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
        std::vector<int32_t> weights(kernel.size());
        for (size_t t = 0; t < kernel.size(); ++t) weights[t] = checkedInt(1000000.0f * (kernel[t] / sum));

        // Integer sums do not depend on their order, so the taps are gathered as the
        // kernel's symmetry allows: rows y - i and y + i first, then columns x - j and
        // x + j, each pair under its one weight. Sums stay below 255 * 10^6.
        const int pw = width + 2 * radius;  // a row with the borders repeated
        std::vector<uint8_t> padded(static_cast<size_t>(pw) * (height + 2 * radius) * 4);
        for (int py = 0; py < height + 2 * radius; ++py) {
            const unsigned char* src = bytes + static_cast<size_t>(clampInt(py - radius, 0, height - 1)) * width * 4;
            uint8_t* dst = &padded[static_cast<size_t>(py) * pw * 4];
            for (int px = 0; px < pw; ++px) {
                const unsigned char* p = src + static_cast<size_t>(clampInt(px - radius, 0, width - 1)) * 4;
                dst[px * 4] = p[0];
                dst[px * 4 + 1] = p[1];
                dst[px * 4 + 2] = p[2];
                dst[px * 4 + 3] = 0;
            }
        }
        const size_t rowBytes = static_cast<size_t>(pw) * 4;
        const size_t outBytes = static_cast<size_t>(width) * 4;
        std::vector<uint16_t> pair(rowBytes);
        std::vector<int32_t> acc(outBytes);
        const size_t row = outBytes;
        for (int y = 0; y < height; ++y) {
            std::fill(acc.begin(), acc.end(), 0);
            for (int i = 0; i <= radius; ++i) {
                const uint8_t* below = &padded[static_cast<size_t>(y + radius + i) * rowBytes];
                const uint8_t* above = &padded[static_cast<size_t>(y + radius - i) * rowBytes];
                if (i == 0) {
                    for (size_t t = 0; t < rowBytes; ++t) pair[t] = below[t];
                } else {
                    for (size_t t = 0; t < rowBytes; ++t) pair[t] = static_cast<uint16_t>(below[t] + above[t]);
                }
                const int32_t* w = &weights[static_cast<size_t>(i + radius) * size + radius];
                const uint16_t* centre = &pair[static_cast<size_t>(radius) * 4];
                int32_t* a = acc.data();
                const int32_t w0 = w[0];
                for (size_t t = 0; t < outBytes; ++t) a[t] += w0 * centre[t];
                for (int j = 1; j <= radius; ++j) {
                    const int32_t wj = w[j];
                    if (wj == 0) continue;
                    const uint16_t* left = centre - static_cast<ptrdiff_t>(j) * 4;
                    const uint16_t* right = centre + static_cast<ptrdiff_t>(j) * 4;
                    for (size_t t = 0; t < outBytes; ++t) a[t] += wj * (left[t] + right[t]);
                }
            }
            unsigned char* o = &result[static_cast<size_t>(y) * row];
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int32_t s = acc[static_cast<size_t>(x) * 4 + c];
                    o[x * 4 + c] = s < -999999 ? 0 : (s >= 256000000 ? 255 : static_cast<unsigned char>(s / 1000000));
                }
                o[x * 4 + 3] = 255;
            }
        }
        std::copy(result.begin(), result.end(), bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 0;
}

}  // namespace vexa
