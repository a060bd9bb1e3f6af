#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "VexaImage/VexaClones.h"
#include "VexaImage/blur/VexaBlur.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vexa {

namespace {

// Colour bytes only: alpha is not blurred (every output alpha is 255).
constexpr int kLanes = 3;

// The rows y - i and y + i of the padded colour bytes added (row y alone for i == 0).
VEXA_CLONES void addRowPair(uint16_t* __restrict pair, const uint8_t* below, const uint8_t* above, size_t n,
                            bool single) {
    if (single) {
        for (size_t t = 0; t < n; ++t) pair[t] = below[t];
    } else {
        for (size_t t = 0; t < n; ++t) pair[t] = static_cast<uint16_t>(below[t] + above[t]);
    }
}

// acc[t] += w[0] * centre[t] + sum over j of w[j] * (centre[t - 3j] + centre[t + 3j]),
// four columns a pass so the running sums are loaded and stored less often.
VEXA_CLONES void addColumnTaps(int32_t* __restrict acc, const uint16_t* __restrict centre, const int32_t* w,
                               int radius, size_t n) {
    int j = 1;
    {
        const int32_t w0 = w[0];
        for (size_t t = 0; t < n; ++t) acc[t] += w0 * centre[t];
    }
    for (; j + 3 <= radius; j += 4) {
        const int32_t w1 = w[j], w2 = w[j + 1], w3 = w[j + 2], w4 = w[j + 3];
        const uint16_t* l1 = centre - static_cast<ptrdiff_t>(j) * kLanes;
        const uint16_t* r1 = centre + static_cast<ptrdiff_t>(j) * kLanes;
        const uint16_t* l2 = l1 - kLanes;
        const uint16_t* r2 = r1 + kLanes;
        const uint16_t* l3 = l2 - kLanes;
        const uint16_t* r3 = r2 + kLanes;
        const uint16_t* l4 = l3 - kLanes;
        const uint16_t* r4 = r3 + kLanes;
        for (size_t t = 0; t < n; ++t) {
            acc[t] += w1 * (l1[t] + r1[t]) + w2 * (l2[t] + r2[t]) + w3 * (l3[t] + r3[t]) + w4 * (l4[t] + r4[t]);
        }
    }
    for (; j <= radius; ++j) {
        const int32_t wj = w[j];
        const uint16_t* left = centre - static_cast<ptrdiff_t>(j) * kLanes;
        const uint16_t* right = centre + static_cast<ptrdiff_t>(j) * kLanes;
        for (size_t t = 0; t < n; ++t) acc[t] += wj * (left[t] + right[t]);
    }
}

#if defined(__x86_64__)
// The same sums with two taps a multiply: each 32-bit lane takes w[k] * tap k + w[k + 1] *
// tap k + 1 in one instruction, from 16-bit taps (at most 1020) and 16-bit weights. Only for
// rows whose weights are all below 2^15; the integer sums, and so the bytes, are the same.
// Tap k (the centre, or the two columns k away added) of 16 lanes from t, its quarters in
// the order 0 2 1 3: the unpacks below then give lanes 0-7 and 8-15 in order.
__attribute__((target("avx2"))) inline __m256i tapOf(const uint16_t* centre, int k, size_t t) {
    const auto* left = reinterpret_cast<const __m256i*>(centre + t - static_cast<ptrdiff_t>(k) * kLanes);
    const auto* right = reinterpret_cast<const __m256i*>(centre + t + static_cast<ptrdiff_t>(k) * kLanes);
    const __m256i v =
        k == 0 ? _mm256_loadu_si256(left) : _mm256_add_epi16(_mm256_loadu_si256(left), _mm256_loadu_si256(right));
    return _mm256_permute4x64_epi64(v, 0xD8);
}

__attribute__((target("avx2"))) void addColumnTapPairs(int32_t* __restrict acc, const uint16_t* __restrict centre,
                                                        const int32_t* w, int radius, size_t n) {
    size_t t = 0;
    for (; t + 16 <= n; t += 16) {
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + t));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + t + 8));
        for (int k = 0; k <= radius; k += 2) {
            const bool pairOfTwo = k + 1 <= radius;
            const __m256i a = tapOf(centre, k, t), b = pairOfTwo ? tapOf(centre, k + 1, t) : _mm256_setzero_si256();
            const __m256i weights =
                _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(pairOfTwo ? w[k + 1] : 0) << 16 |
                                                   static_cast<uint32_t>(w[k])));
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + t), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + t + 8), high);
    }
    for (; t < n; ++t) {
        const uint16_t* at = centre + t;
        int32_t sum = w[0] * at[0];
        for (int k = 1; k <= radius; ++k) sum += w[k] * (at[-k * kLanes] + at[k * kLanes]);
        acc[t] += sum;
    }
}

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// Every weight of a kernel row out to `radius` fits a signed 16-bit multiplier.
bool shortWeights(const int32_t* w, int radius) {
    for (int k = 0; k <= radius; ++k)
        if (w[k] < 0 || w[k] > 32767) return false;
    return true;
}
#endif

// Quotients by 10^6 back into RGBA records, alpha 255. Sums are never negative.
VEXA_CLONES void storeRow(unsigned char* __restrict out, const int32_t* __restrict acc, int width) {
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < kLanes; ++c) {
            const uint32_t s = static_cast<uint32_t>(acc[x * kLanes + c]);
            out[x * 4 + c] = s >= 256000000u ? 255 : static_cast<unsigned char>(s / 1000000u);
        }
        out[x * 4 + 3] = 255;
    }
}

}  // namespace

int gaussBlurMask(unsigned char* bytes, int width, int height, double sigma, int radius) {
    // Once a call, never inside the loops below.
    std::printf("w:%d h:%d s:%f r:%d", width, height, sigma, radius);
    // The tool's radius is small; a larger one would make a huge kernel and a huge loop.
    if (bytes == nullptr || width <= 0 || height <= 0 || radius < 0 || radius > kMaxMaskBlurRadius) return 0;
    const size_t count = bufferSizeFor(width, height, 32);
    if (count == 0) return 0;
    try {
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

        // Why not a separable pass: the weights are rounded one by one, so the grid is not
        // the product of a row and a column (at sigma 4, radius 13, 676 of the 729 weights
        // differ from w(i,0) * w(0,j) / w(0,0)), and the sums reach 255 * 10^6, beyond
        // what single precision holds exactly. The 2-D sum is kept; being integer it does
        // not depend on its order, so the taps are gathered as the kernel's symmetry
        // allows: rows y - i and y + i first, then columns x - j and x + j, each pair under
        // its one weight. Every weight is at most 10^6, the pairs at most 510, and the
        // sums below 255 * 10^6 < 2^31. A row or column whose weights all round to zero
        // adds nothing and is skipped.
        int reach = radius;
        while (reach > 0 && weights[static_cast<size_t>(radius + reach) * size + radius] == 0) --reach;
        std::vector<int> columns(static_cast<size_t>(radius) + 1);
        for (int i = 0; i <= radius; ++i) {
            int last = radius;
            while (last > 0 && weights[static_cast<size_t>(i + radius) * size + radius + last] == 0) --last;
            columns[static_cast<size_t>(i)] = last;
        }
        // The colour bytes with the borders repeated; the rows of the record are then
        // written in place, all their taps being read from this copy.
        const int pw = width + 2 * radius;
        const size_t rowBytes = static_cast<size_t>(pw) * kLanes;
        std::vector<uint8_t> padded(rowBytes * (height + 2 * radius));
        for (int py = 0; py < height + 2 * radius; ++py) {
            const unsigned char* src = bytes + static_cast<size_t>(clampInt(py - radius, 0, height - 1)) * width * 4;
            uint8_t* dst = &padded[static_cast<size_t>(py) * rowBytes];
            for (int px = 0; px < pw; ++px) {
                const unsigned char* p = src + static_cast<size_t>(clampInt(px - radius, 0, width - 1)) * 4;
                dst[px * kLanes] = p[0];
                dst[px * kLanes + 1] = p[1];
                dst[px * kLanes + 2] = p[2];
            }
        }
        const size_t outLanes = static_cast<size_t>(width) * kLanes;
        std::vector<bool> pairedTaps(static_cast<size_t>(radius) + 1, false);
#if defined(__x86_64__)
        for (int i = 0; i <= radius; ++i)
            pairedTaps[static_cast<size_t>(i)] =
                hasAvx2() && shortWeights(&weights[static_cast<size_t>(i + radius) * size + radius],
                                          columns[static_cast<size_t>(i)]);
#endif
        std::vector<uint16_t> pair(rowBytes);
        std::vector<int32_t> acc(outLanes);
        for (int y = 0; y < height; ++y) {
            std::fill(acc.begin(), acc.end(), 0);
            for (int i = 0; i <= reach; ++i) {
                const uint8_t* below = &padded[static_cast<size_t>(y + radius + i) * rowBytes];
                const uint8_t* above = &padded[static_cast<size_t>(y + radius - i) * rowBytes];
                addRowPair(pair.data(), below, above, rowBytes, i == 0);
                const int32_t* w = &weights[static_cast<size_t>(i + radius) * size + radius];
                const int reachOfRow = columns[static_cast<size_t>(i)];
#if defined(__x86_64__)
                if (pairedTaps[static_cast<size_t>(i)]) {
                    addColumnTapPairs(acc.data(), &pair[static_cast<size_t>(radius) * kLanes], w, reachOfRow,
                                      outLanes);
                    continue;
                }
#endif
                addColumnTaps(acc.data(), &pair[static_cast<size_t>(radius) * kLanes], w, reachOfRow, outLanes);
            }
            storeRow(bytes + static_cast<size_t>(y) * width * 4, acc.data(), width);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 0;
}

}  // namespace vexa
