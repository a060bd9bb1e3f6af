#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "VexaImage/VexaClones.h"
#include "VexaImage/blur/ByteQuotient.h"
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/gpu/VexaGpu.h"
#include "VexaImage/mempool/VexaScratch.h"

#if defined(__GNUC__) && !defined(__clang__)
#define VEXA_IVDEP _Pragma("GCC ivdep")
#else
#define VEXA_IVDEP
#endif

namespace vexa {

namespace {

constexpr double kTwoPi = 6.283185307179586;

inline unsigned char* rowOf(const _VexaImage* image, int y) {
    return image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
}

// Integer weights for i = -r..r (index i + r); the exponent keeps the r^2 term on purpose.
std::vector<int> gaussWeights(float sigma, int radius) {
    const double s = sigma;
    std::vector<int> weights(static_cast<size_t>(radius) * 2 + 1);
    for (int i = -radius; i <= radius; ++i) {
        const double r2 = static_cast<double>(radius) * radius + static_cast<double>(i) * i;
        weights[static_cast<size_t>(i + radius)] = checkedInt(100000.0 * std::exp(-r2 / (2.0 * s * s)) / (kTwoPi * s * s));
    }
    return weights;
}

// One row (or column) of taps: sum of weight * value over the in-range taps, normalised
// by the full sum inside and by the in-range sum near the ends; own value when that is 0.
struct TapRange {
    int first;  // first tap position inside
    int last;   // last tap position inside
    int64_t norm;
};

inline TapRange tapRange(int pos, int radius, int lo, int hi, const std::vector<int>& w, int64_t total) {
    TapRange t{pos - radius < lo ? lo : pos - radius, pos + radius >= hi ? hi - 1 : pos + radius, 0};
    if (pos - radius >= lo && pos + radius < hi) {
        t.norm = total;
    } else {
        for (int p = t.first; p <= t.last; ++p) t.norm += w[static_cast<size_t>(p - pos + radius)];
    }
    return t;
}

bool channelOn(ChannelMask mask, int c) { return (mask >> c) & 1u; }

// Quotient of two non-negative sums; through doubles when both fit 32 bits, which is
// exact for quotients up to 255 and lets the loops vectorise.
inline uint8_t quotient(int32_t sum, int32_t norm) {
    return static_cast<uint8_t>(static_cast<int32_t>(static_cast<double>(sum) / static_cast<double>(norm)));
}
inline uint8_t quotient(int64_t sum, int64_t norm) { return static_cast<uint8_t>(sum / norm); }
// Single precision is exact too while sums stay below 2^24 and the divisor below 2^16:
// a quotient below 256 is then never rounded up across an integer.
inline uint8_t quotientSmall(int32_t sum, int32_t norm) {
    return static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(sum) / static_cast<float>(norm)));
}

// The interior with the radius fixed at compile time: every tap stays in registers and the
// quotient is taken in the same loop. taps[j] is tap j of 2r + 1, w the weights of taps
// 0..r (r the centre); the integer sums are the same as tap by tap. Nothing written is read.
template <int R>
VEXA_CLONES void fixedTapsRow(const uint8_t* const* taps, uint8_t* out, size_t n, const int16_t* w, float total) {
    const uint8_t* p[2 * R + 1];
    int16_t wk[R + 1];
    for (int j = 0; j <= 2 * R; ++j) p[j] = taps[j];
    for (int k = 0; k <= R; ++k) wk[k] = w[k];
    // 16 x 16 -> 32-bit products (one multiply pair a vector instead of 32-bit multiplies),
    // and the quotient through the reciprocal, exact for these sums (ByteQuotient.h).
    const int divisor = static_cast<int>(total);
    if (quotient::reciprocalFits(divisor)) {
        const float up = quotient::reciprocalUp(divisor);
        VEXA_IVDEP
        for (size_t t = 0; t < n; ++t) {
            int32_t acc = static_cast<int32_t>(wk[R]) * static_cast<int16_t>(p[R][t]);
            for (int k = 0; k < R; ++k)
                acc += static_cast<int32_t>(wk[k]) * static_cast<int16_t>(p[k][t] + p[2 * R - k][t]);
            out[t] = quotient::apply(up, acc);
        }
        return;
    }
    VEXA_IVDEP
    for (size_t t = 0; t < n; ++t) {
        int32_t acc = static_cast<int32_t>(wk[R]) * static_cast<int16_t>(p[R][t]);
        for (int k = 0; k < R; ++k) acc += static_cast<int32_t>(wk[k]) * static_cast<int16_t>(p[k][t] + p[2 * R - k][t]);
        out[t] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(acc) / total));
    }
}

constexpr int kMaxFixedRadius = 12;

// Runs the fixed form for radius r when there is one; false otherwise.
bool fixedTaps(int r, const uint8_t* const* taps, uint8_t* out, size_t n, const int16_t* w, float total) {
    switch (r) {
#define VEXA_FIXED_CASE(R) \
    case R:                \
        fixedTapsRow<R>(taps, out, n, w, total); \
        return true;
        VEXA_FIXED_CASE(1)
        VEXA_FIXED_CASE(2)
        VEXA_FIXED_CASE(3)
        VEXA_FIXED_CASE(4)
        VEXA_FIXED_CASE(5)
        VEXA_FIXED_CASE(6)
        VEXA_FIXED_CASE(7)
        VEXA_FIXED_CASE(8)
        VEXA_FIXED_CASE(9)
        VEXA_FIXED_CASE(10)
        VEXA_FIXED_CASE(11)
        VEXA_FIXED_CASE(12)
#undef VEXA_FIXED_CASE
        default:
            return false;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VEXA_TAPS_AVX2 1

// Any radius, 16 quotients a step: the taps at equal distance are added as 16-bit lanes,
// two such sums are interleaved so one multiply-add of 16-bit pairs gives both products
// summed into 32-bit lanes (the compiler's own loop multiplies 32-bit lanes instead), and
// the quotient goes through the reciprocal. Integer sums, so the grouping gives the same
// totals; the reciprocal is exact for them (ByteQuotient.h). The in-lane unpack order is
// undone by the in-lane packs.
__attribute__((target("avx2"))) inline __m256i pairSum(const uint8_t* const* taps, int r, int k, size_t t) {
    const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[k] + t)));
    if (k == r) return a;
    const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[2 * r - k] + t)));
    return _mm256_add_epi16(a, b);
}

// Weight pairs (w[k], w[k + 1]) as 32-bit lanes for the multiply-add; the centre pairs
// with 0 when it is left over.
__attribute__((target("avx2"))) inline __m256i weightPair(const int16_t* w, int r, int k) {
    const uint32_t high = k + 1 <= r ? static_cast<uint16_t>(w[k + 1]) : 0u;
    return _mm256_set1_epi32(static_cast<int32_t>((high << 16) | static_cast<uint16_t>(w[k])));
}

// The taps of 16 outputs at t added into lo / hi (32-bit sums in unpack order).
__attribute__((target("avx2"))) inline void addTaps(const uint8_t* const* taps, int r, size_t t,
                                                    const __m256i* pairs, __m256i& lo, __m256i& hi) {
    const __m256i zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 1 <= r; k += 2) {
        const __m256i a = pairSum(taps, r, k, t);
        const __m256i b = pairSum(taps, r, k + 1, t);
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), pairs[k / 2]));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), pairs[k / 2]));
    }
    if (k == r) {
        const __m256i a = pairSum(taps, r, r, t);
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, zero), pairs[k / 2]));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, zero), pairs[k / 2]));
    }
}

__attribute__((target("avx2"))) inline __m128i quotients16(__m256i lo, __m256i hi, __m256 up) {
    const __m256i qlo = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(lo), up));
    const __m256i qhi = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(hi), up));
    const __m256i q16 = _mm256_packus_epi32(qlo, qhi);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(q16, q16), 0x08));
}

constexpr int kMaxPairRadius = 96;

// out and n start at tap offset `from` (the 512-bit form hands over its tail).
__attribute__((target("avx2"))) void tapsRowAvx2(const uint8_t* const* taps, int r, uint8_t* out, size_t n,
                                                 const int16_t* w, float up, size_t from = 0) {
    const __m256 upv = _mm256_set1_ps(up);
    __m256i pairs[kMaxPairRadius / 2 + 1];
    for (int k = 0; k <= r; k += 2) pairs[k / 2] = weightPair(w, r, k);
    out -= from;
    n += from;
    size_t t = from;
    // Two blocks a step: independent sums keep both multiply-add units busy.
    for (; t + 32 <= n; t += 32) {
        __m256i lo0 = _mm256_setzero_si256(), hi0 = _mm256_setzero_si256();
        __m256i lo1 = _mm256_setzero_si256(), hi1 = _mm256_setzero_si256();
        addTaps(taps, r, t, pairs, lo0, hi0);
        addTaps(taps, r, t + 16, pairs, lo1, hi1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), quotients16(lo0, hi0, upv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t + 16), quotients16(lo1, hi1, upv));
    }
    for (; t + 16 <= n; t += 16) {
        __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
        addTaps(taps, r, t, pairs, lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), quotients16(lo, hi, upv));
    }
    for (; t < n; ++t) {
        int32_t acc = static_cast<int32_t>(w[r]) * taps[r][t];
        for (int k = 0; k < r; ++k) acc += static_cast<int32_t>(w[k]) * (taps[k][t] + taps[2 * r - k][t]);
        out[t] = quotient::apply(up, acc);
    }
}

#define VEXA_AVX512 __attribute__((target("avx512f,avx512bw")))

// The same with 32 outputs a block where the processor has 512-bit byte and word
// operations: half the shuffles per byte, which bound the 256-bit form.
VEXA_AVX512 inline __m512i pairSum512(const uint8_t* const* taps, int r, int k, size_t t) {
    const __m512i a = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[k] + t)));
    if (k == r) return a;
    const __m512i b = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[2 * r - k] + t)));
    return _mm512_add_epi16(a, b);
}

VEXA_AVX512 void tapsRowAvx512(const uint8_t* const* taps, int r, uint8_t* out, size_t n, const int16_t* w,
                               float up) {
    const __m512 upv = _mm512_set1_ps(up);
    __m512i pairs[kMaxPairRadius / 2 + 1];
    for (int k = 0; k <= r; k += 2) {
        const uint32_t high = k + 1 <= r ? static_cast<uint16_t>(w[k + 1]) : 0u;
        pairs[k / 2] = _mm512_set1_epi32(static_cast<int32_t>((high << 16) | static_cast<uint16_t>(w[k])));
    }
    const __m512i zero = _mm512_setzero_si512();
    size_t t = 0;
    for (; t + 32 <= n; t += 32) {
        __m512i lo = _mm512_setzero_si512(), hi = _mm512_setzero_si512();
        int k = 0;
        for (; k + 1 <= r; k += 2) {
            const __m512i a = pairSum512(taps, r, k, t);
            const __m512i b = pairSum512(taps, r, k + 1, t);
            lo = _mm512_add_epi32(lo, _mm512_madd_epi16(_mm512_unpacklo_epi16(a, b), pairs[k / 2]));
            hi = _mm512_add_epi32(hi, _mm512_madd_epi16(_mm512_unpackhi_epi16(a, b), pairs[k / 2]));
        }
        if (k == r) {
            const __m512i a = pairSum512(taps, r, r, t);
            lo = _mm512_add_epi32(lo, _mm512_madd_epi16(_mm512_unpacklo_epi16(a, zero), pairs[k / 2]));
            hi = _mm512_add_epi32(hi, _mm512_madd_epi16(_mm512_unpackhi_epi16(a, zero), pairs[k / 2]));
        }
        // The zero-masked forms: the plain ones start from an undefined register, which
        // this compiler reports as read uninitialised.
        const __m512i qlo = _mm512_maskz_cvttps_epi32(0xFFFF, _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(0xFFFF, lo), upv));
        const __m512i qhi = _mm512_maskz_cvttps_epi32(0xFFFF, _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(0xFFFF, hi), upv));
        // The in-lane pack undoes the in-lane unpacks; every quotient is at most 255.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + t),
                            _mm512_maskz_cvtepi16_epi8(0xFFFFFFFFu, _mm512_packus_epi32(qlo, qhi)));
    }
    // The rest by the 256-bit form.
    if (t < n) tapsRowAvx2(taps, r, out + t, n - t, w, up, t);
}

bool haveAvx512() {
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return yes;
}

bool haveAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

// True when the vector form above runs for these weights (radius up to kMaxPairRadius).
bool wideTapsFit(int64_t total, int radius) {
#ifdef VEXA_TAPS_AVX2
    return radius <= kMaxPairRadius && haveAvx2() && quotient::reciprocalFits(total);
#else
    (void)total;
    (void)radius;
    return false;
#endif
}

// One interior row of taps: the vector form when it fits, else the compile-time radius.
void interiorTaps(int r, const uint8_t* const* taps, uint8_t* out, size_t n, const int16_t* w, float total,
                  bool wide) {
#ifdef VEXA_TAPS_AVX2
    if (wide) {
        const float up = quotient::reciprocalUp(static_cast<int>(total));
        if (haveAvx512()) {
            tapsRowAvx512(taps, r, out, n, w, up);
        } else {
            tapsRowAvx2(taps, r, out, n, w, up);
        }
        return;
    }
#endif
    (void)wide;
    fixedTaps(r, taps, out, n, w, total);
}

// dst pixel = (dst & ~take) | (from & take) for `pixels` 4-byte pixels.
inline void keepChannels(uint8_t* dst, const uint8_t* from, size_t pixels, uint32_t take) {
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t d, f;
        std::memcpy(&d, dst + i * 4, 4);
        std::memcpy(&f, from + i * 4, 4);
        d = (d & ~take) | (f & take);
        std::memcpy(dst + i * 4, &d, 4);
    }
}

// The two passes over columns [x0, x1) and rows [y0, y1); Acc holds the weighted sums.
// Horizontal taps come from the whole row, vertical taps from rows [y0, y1) only. The
// weights are symmetric, so taps at equal distance share one product.
template <typename Acc>
VEXA_CLONES void separablePasses(_VexaImage* image, int x0, int y0, int x1, int y1, ChannelMask mask,
                                 const std::vector<int>& w, int radius, uint8_t* temp) {
    int64_t total64 = 0;
    for (int v : w) total64 += v;
    const Acc total = static_cast<Acc>(total64);
    const int width = image->nWidth;
    const int rw = x1 - x0;
    const size_t tempRow = static_cast<size_t>(rw) * 4;
    bool on[4];
    for (int c = 0; c < 4; ++c) on[c] = channelOn(mask, c);
    // The common all-channel case gets branch-free loops the compiler can vectorise.
    const bool allOn = on[0] && on[1] && on[2] && on[3];
    // Weights that fit 16 bits let the products use 16-bit multiplies (32-bit sums).
    bool narrow = sizeof(Acc) == 4;
    for (int v : w) narrow = narrow && v >= 0 && v <= INT16_MAX;
    // Every divisor is at most the full sum.
    const bool small = narrow && total64 < 65536;
    std::vector<Acc> acc(tempRow);
    // The fixed-radius interior: narrow weights, single-precision quotients, all channels.
    // The vector form takes almost any radius.
    const bool wide = small && wideTapsFit(total64, radius);
    // Channels that are off are computed too and then put back, a whole pixel word at a time.
    const bool fixed = small && total != 0 && radius >= 1 && (radius <= kMaxFixedRadius || wide);
    uint32_t onWord = 0;
    for (int c = 0; c < 4; ++c) {
        const unsigned char b = on[c] ? 0xFF : 0;
        std::memcpy(reinterpret_cast<unsigned char*>(&onWord) + c, &b, 1);
    }
    std::vector<uint8_t> rowOut(allOn ? 0 : tempRow);
    std::vector<int16_t> w16s(static_cast<size_t>(radius) + 1);
    std::vector<const uint8_t*> taps(static_cast<size_t>(radius) * 2 + 1);
    if (fixed)
        for (int k = 0; k <= radius; ++k) w16s[k] = static_cast<int16_t>(w[static_cast<size_t>(k)]);
    const float totalF = static_cast<float>(total);

    // Horizontal: interior columns [xi0, xi1) use the full sum, the others their in-range sum.
    const int xi0 = std::max(x0, radius);
    const int xi1 = std::min(x1, width - radius);
    for (int y = y0; y < y1; ++y) {
        const unsigned char* src = rowOf(image, y);
        uint8_t* out = &temp[static_cast<size_t>(y - y0) * tempRow];
        if (xi0 < xi1 && fixed) {
            const size_t n = static_cast<size_t>(xi1 - xi0) * 4;
            const unsigned char* base = src + static_cast<ptrdiff_t>(xi0 - radius) * 4;
            for (int j = 0; j <= 2 * radius; ++j) taps[j] = base + static_cast<ptrdiff_t>(j) * 4;
            uint8_t* o = out + static_cast<ptrdiff_t>(xi0 - x0) * 4;
            interiorTaps(radius, taps.data(), o, n, w16s.data(), totalF, wide);
            if (!allOn) keepChannels(o, src + static_cast<ptrdiff_t>(xi0) * 4, n / 4, ~onWord);
        } else if (xi0 < xi1) {
            const size_t n = static_cast<size_t>(xi1 - xi0) * 4;
            const unsigned char* base = src + static_cast<ptrdiff_t>(xi0 - radius) * 4;
            Acc* a = acc.data();
            const Acc wc = w[static_cast<size_t>(radius)];
            const unsigned char* centre = base + static_cast<ptrdiff_t>(radius) * 4;
            if (narrow) {
                const int16_t w16 = static_cast<int16_t>(wc);
                for (size_t t = 0; t < n; ++t) a[t] = static_cast<int32_t>(w16) * static_cast<int16_t>(centre[t]);
            } else {
                for (size_t t = 0; t < n; ++t) a[t] = wc * centre[t];
            }
            for (int k = 0; k < radius; ++k) {
                const Acc wk = w[static_cast<size_t>(k)];
                if (wk == 0) continue;
                const unsigned char* left = base + static_cast<ptrdiff_t>(k) * 4;
                const unsigned char* right = base + static_cast<ptrdiff_t>(2 * radius - k) * 4;
                if (narrow) {
                    const int16_t w16 = static_cast<int16_t>(wk);
                    for (size_t t = 0; t < n; ++t)
                        a[t] += static_cast<int32_t>(w16) * static_cast<int16_t>(left[t] + right[t]);
                } else {
                    for (size_t t = 0; t < n; ++t) a[t] += wk * static_cast<Acc>(left[t] + right[t]);
                }
            }
            uint8_t* o = out + static_cast<ptrdiff_t>(xi0 - x0) * 4;
            const unsigned char* own = src + static_cast<ptrdiff_t>(xi0) * 4;
            if (allOn && total != 0) {
                if (small) {
                    for (size_t t = 0; t < n; ++t) o[t] = quotientSmall(a[t], total);
                } else {
                    for (size_t t = 0; t < n; ++t) o[t] = quotient(a[t], total);
                }
            } else {
                for (size_t t = 0; t < n; ++t) o[t] = (on[t & 3] && total != 0) ? quotient(a[t], total) : own[t];
            }
        }
        // Only the end columns are left; the interior is skipped in one jump.
        for (int x = x0; x < x1; ++x) {
            if (x >= xi0 && x < xi1) {
                x = xi1 - 1;
                continue;
            }
            const TapRange t = tapRange(x, radius, 0, width, w, total64);
            const unsigned char* own = src + static_cast<ptrdiff_t>(x) * 4;
            uint8_t* o = out + static_cast<ptrdiff_t>(x - x0) * 4;
            for (int c = 0; c < 4; ++c) {
                if (!on[c] || t.norm == 0) {
                    o[c] = own[c];
                    continue;
                }
                Acc sum = 0;
                for (int p = t.first; p <= t.last; ++p) sum += static_cast<Acc>(w[static_cast<size_t>(p - x + radius)]) * src[p * 4 + c];
                o[c] = quotient(sum, static_cast<Acc>(t.norm));
            }
        }
    }

    // Vertical: whole rows of the temporary at a time.
    for (int y = y0; y < y1; ++y) {
        const TapRange t = tapRange(y, radius, y0, y1, w, total64);
        unsigned char* dst = rowOf(image, y) + static_cast<ptrdiff_t>(x0) * 4;
        const uint8_t* centre = &temp[static_cast<size_t>(y - y0) * tempRow];
        if (t.norm == 0) {
            for (size_t i = 0; i < tempRow; ++i)
                if (on[i & 3]) dst[i] = centre[i];
            continue;
        }
        if (fixed && t.first == y - radius && t.last == y + radius) {
            for (int j = 0; j <= 2 * radius; ++j) taps[j] = &temp[static_cast<size_t>(y - radius + j - y0) * tempRow];
            if (allOn) {
                interiorTaps(radius, taps.data(), dst, tempRow, w16s.data(), totalF, wide);
            } else {
                interiorTaps(radius, taps.data(), rowOut.data(), tempRow, w16s.data(), totalF, wide);
                keepChannels(dst, rowOut.data(), tempRow / 4, onWord);
            }
            continue;
        }
        Acc* a = acc.data();
        if (narrow && t.first == y - radius && t.last == y + radius) {
            // Interior row: rows at equal distance share one product (integer sums, same result).
            const int16_t wc = static_cast<int16_t>(w[static_cast<size_t>(radius)]);
            for (size_t i = 0; i < tempRow; ++i) a[i] = static_cast<int32_t>(wc) * static_cast<int16_t>(centre[i]);
            for (int k = 0; k < radius; ++k) {
                const int16_t w16 = static_cast<int16_t>(w[static_cast<size_t>(k)]);
                if (w16 == 0) continue;
                const uint8_t* up = &temp[static_cast<size_t>(y - radius + k - y0) * tempRow];
                const uint8_t* down = &temp[static_cast<size_t>(y + radius - k - y0) * tempRow];
                for (size_t i = 0; i < tempRow; ++i)
                    a[i] += static_cast<int32_t>(w16) * static_cast<int16_t>(up[i] + down[i]);
            }
        } else {
        std::fill(acc.begin(), acc.end(), Acc{0});
        for (int p = t.first; p <= t.last; ++p) {
            const Acc wp = w[static_cast<size_t>(p - y + radius)];
            if (wp == 0) continue;
            const uint8_t* tap = &temp[static_cast<size_t>(p - y0) * tempRow];
            if (narrow) {
                const int16_t w16 = static_cast<int16_t>(wp);
                for (size_t i = 0; i < tempRow; ++i) a[i] += static_cast<int32_t>(w16) * static_cast<int16_t>(tap[i]);
            } else {
                for (size_t i = 0; i < tempRow; ++i) a[i] += wp * tap[i];
            }
        }
        }
        const Acc norm = static_cast<Acc>(t.norm);
        if (allOn) {
            if (small) {
                for (size_t i = 0; i < tempRow; ++i) dst[i] = quotientSmall(a[i], norm);
            } else {
                for (size_t i = 0; i < tempRow; ++i) dst[i] = quotient(a[i], norm);
            }
        } else {
            for (size_t i = 0; i < tempRow; ++i)
                if (on[i & 3]) dst[i] = quotient(a[i], norm);
        }
    }
}

int separableBlur(_VexaImage* image, int x0, int y0, int x1, int y1, ChannelMask mask, float sigma, int radius) {
    if (radius < 0) return 0;
    if (x0 >= x1 || y0 >= y1) return 1;
    try {
        const std::vector<int> w = gaussWeights(sigma, radius);
        int64_t total = 0;
        for (int v : w) total += v;
        Scratch temp(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
        if (!temp) return 0;
        // 32-bit sums whenever the largest one fits.
        if (total * 255 * 2 <= INT32_MAX) separablePasses<int32_t>(image, x0, y0, x1, y1, mask, w, radius, temp.data());
        else separablePasses<int64_t>(image, x0, y0, x1, y1, mask, w, radius, temp.data());
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    return 1;
}

// The normalised 2-D grid in single precision, one level of the multi-radius blur.
std::vector<float> normalisedGrid(float sigma, int radius) {
    const int size = radius * 2 + 1;
    std::vector<float> grid(static_cast<size_t>(size) * size);
    const float twoSigma2 = 2.0f * sigma * sigma;
    const float area = 6.2831855f * sigma * sigma;
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i) {
        for (int k = -radius; k <= radius; ++k) {
            const float g = std::exp(static_cast<float>(-(i * i + k * k)) / twoSigma2) / area;
            grid[static_cast<size_t>(i + radius) * size + (k + radius)] = g;
            sum += g;
        }
    }
    for (float& g : grid) g /= sum;
    return grid;
}

// The unsharp step over one row of bytes for |a| <= INT32_MAX / 255.
VEXA_CLONES void unsharpRow32(unsigned char* __restrict p, const unsigned char* __restrict b, int n, int a, int t) {
    for (int i = 0; i < n; ++i) {
        const int v = p[i];
        const int d = v - b[i];
        const int moved = v + d * a / 100;
        const int clamped = moved < 0 ? 0 : (moved > 255 ? 255 : moved);
        p[i] = static_cast<unsigned char>(2 * (d < 0 ? -d : d) > t ? clamped : v);
    }
}

bool pairArgumentsFit(const void* h, const void* v, int size, int radius) {
    return h != nullptr && v != nullptr && radius >= 0 && radius <= kMaxGaussRadius && size == radius * 2 + 1;
}

}  // namespace

unsigned gaussKernelSize(double hint, double sigma) {
    if (hint > 1e-6) return static_cast<unsigned>(2 * std::ceil(std::min<double>(hint, kMaxGaussRadius)) + 1);
    // A NaN or infinite sigma would never meet the stopping test.
    if (std::fabs(sigma) <= 1e-6 || !std::isfinite(sigma)) return 3;
    auto g = [sigma](int i) {
        return std::exp(-static_cast<double>(i) * i / (2.0 * sigma * sigma)) / (sigma * 2.5066282746310002);
    };
    // The edge weight is the smallest of 2e + 1, so the test passes by f = 257 unless the
    // weights do not compute (a sigma whose square overflows).
    for (unsigned f = 5; f <= 257; f += 2) {
        const int e = static_cast<int>(f / 2);
        double s = 0.0;
        for (int i = -e; i <= e; ++i) s += g(i);
        const double w = g(e) / s;
        if (w < 0.00392156862745098 || w < 1e-6) return f - 2;
    }
    return 255;
}

int gaussianBlur(_VexaImage* image, ChannelMask mask, float sigma, int radius) {
    if (!isRGBA32(image)) return 0;
    radius = std::min(radius, kMaxGaussRadius);
    return separableBlur(image, 0, 0, image->nWidth, image->nHeight, mask, sigma, radius);
}

int eyeBlur(_VexaImage* image, int x, int y, int w, int h, ChannelMask mask, float sigma, int radius) {
    if (!isRGBA32(image)) return 0;
    radius = std::min(radius, kMaxGaussRadius);
    // Half-open and clipped to the image: nothing outside it is read or written.
    const int64_t x1 = static_cast<int64_t>(x) + (w > 0 ? w : 0);
    const int64_t y1 = static_cast<int64_t>(y) + (h > 0 ? h : 0);
    const int cx0 = x < 0 ? 0 : x;
    const int cy0 = y < 0 ? 0 : y;
    const int cx1 = static_cast<int>(x1 > image->nWidth ? image->nWidth : x1);
    const int cy1 = static_cast<int>(y1 > image->nHeight ? image->nHeight : y1);
    return separableBlur(image, cx0, cy0, cx1, cy1, mask, sigma, radius);
}

int gaussKernelPairFixed(int* horizontal, int* vertical, int size, float sigma, int radius) {
    if (!pairArgumentsFit(horizontal, vertical, size, radius)) return 0;
    const std::vector<float> grid = normalisedGrid(sigma, radius);
    for (int k = 0; k < size; ++k) {
        int row = 0;
        int column = 0;
        for (int j = 0; j < size; ++j) {
            row += checkedInt(1048576.0f * grid[static_cast<size_t>(k) * size + j]);
            column += checkedInt(1048576.0f * grid[static_cast<size_t>(j) * size + k]);
        }
        horizontal[k] = row;
        vertical[k] = column;
    }
    return 0;
}

int gaussKernelPairFloat(float* horizontal, float* vertical, int size, float sigma, int radius) {
    if (!pairArgumentsFit(horizontal, vertical, size, radius)) return 0;
    const std::vector<float> grid = normalisedGrid(sigma, radius);
    for (int k = 0; k < size; ++k) {
        float row = 0.0f;
        float column = 0.0f;
        for (int j = 0; j < size; ++j) {
            row += grid[static_cast<size_t>(k) * size + j];
            column += grid[static_cast<size_t>(j) * size + k];
        }
        horizontal[k] = row;
        vertical[k] = column;
    }
    return 0;
}

int multiRadiusBlurPass(_VexaImage* image, const _VexaImage* guide, ChannelMask mask, const int* radii,
                        const int* const* horizontal, const int* const* vertical, int levels) {
    if (!isRGBA32(image) || !isRGBA32(guide)) return 0;
    if (image->nWidth != guide->nWidth || image->nHeight != guide->nHeight) return 0;
    if (levels > 0 && (radii == nullptr || horizontal == nullptr || vertical == nullptr)) return 0;
    const int width = image->nWidth;
    const int height = image->nHeight;
    const int n = levels > 0 ? levels : 0;
    try {
        // Level per pixel, -1 for sharp.
        std::vector<int16_t> level(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const unsigned char* g = rowOf(guide, y);
            for (int x = 0; x < width; ++x) {
                const int l = n * g[x * 4];
                level[static_cast<size_t>(y) * width + x] = static_cast<int16_t>(l <= 254 ? -1 : l / 255 - 1);
            }
        }
        std::vector<uint8_t> temp(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const unsigned char* src = rowOf(image, y);
            uint8_t* out = &temp[static_cast<size_t>(y) * width * 4];
            for (int x = 0; x < width; ++x) {
                const int l = level[static_cast<size_t>(y) * width + x];
                const unsigned char* own = src + x * 4;
                uint8_t* o = out + x * 4;
                if (l < 0) {
                    for (int c = 0; c < 4; ++c) o[c] = own[c];
                    continue;
                }
                const int r = radii[l];
                const int* k = horizontal[l];
                const int first = x - r < 0 ? 0 : x - r;
                const int last = x + r >= width ? width - 1 : x + r;
                int64_t norm = 0;
                for (int p = first; p <= last; ++p) norm += k[p - x + r];
                for (int c = 0; c < 4; ++c) {
                    if (!channelOn(mask, c) || norm == 0) {
                        o[c] = own[c];
                        continue;
                    }
                    int64_t sum = 0;
                    for (int p = first; p <= last; ++p) sum += static_cast<int64_t>(k[p - x + r]) * src[p * 4 + c];
                    o[c] = static_cast<uint8_t>(sum / norm);
                }
            }
        }
        const size_t tempRow = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            unsigned char* dst = rowOf(image, y);
            for (int x = 0; x < width; ++x) {
                const int l = level[static_cast<size_t>(y) * width + x];
                if (l < 0) continue;
                const int r = radii[l];
                const int* k = vertical[l];
                const int first = y - r < 0 ? 0 : y - r;
                const int last = y + r >= height ? height - 1 : y + r;
                int64_t norm = 0;
                for (int p = first; p <= last; ++p) norm += k[p - y + r];
                for (int c = 0; c < 4; ++c) {
                    if (!channelOn(mask, c)) continue;
                    const size_t at = static_cast<size_t>(x) * 4 + c;
                    if (norm == 0) {
                        dst[x * 4 + c] = temp[static_cast<size_t>(y) * tempRow + at];
                        continue;
                    }
                    int64_t sum = 0;
                    for (int p = first; p <= last; ++p)
                        sum += static_cast<int64_t>(k[p - y + r]) * temp[static_cast<size_t>(p) * tempRow + at];
                    dst[x * 4 + c] = static_cast<uint8_t>(sum / norm);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int multiRadiusBlur(_VexaImage* image, const _VexaImage* guide, ChannelMask mask, int largestSigma) {
    if (!isRGBA32(image) || !isRGBA32(guide)) return 0;
    if (image->nWidth != guide->nWidth || image->nHeight != guide->nHeight) return 0;
    largestSigma = clampInt(largestSigma, 0, kMaxMultiRadiusSigma);
    const int n = largestSigma * 2;
    try {
        std::vector<int> radii(static_cast<size_t>(n));
        std::vector<std::vector<int>> hk(static_cast<size_t>(n));
        std::vector<std::vector<int>> vk(static_cast<size_t>(n));
        std::vector<const int*> hp(static_cast<size_t>(n));
        std::vector<const int*> vp(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            const float sigma = static_cast<float>((j + 1) * 0.5);
            const int size = static_cast<int>(gaussKernelSize(0, sigma));
            const int r = (size - 1) / 2;
            radii[static_cast<size_t>(j)] = r;
            hk[static_cast<size_t>(j)].assign(static_cast<size_t>(size), 0);
            vk[static_cast<size_t>(j)].assign(static_cast<size_t>(size), 0);
            gaussKernelPairFixed(hk[static_cast<size_t>(j)].data(), vk[static_cast<size_t>(j)].data(), size, sigma, r);
            hp[static_cast<size_t>(j)] = hk[static_cast<size_t>(j)].data();
            vp[static_cast<size_t>(j)] = vk[static_cast<size_t>(j)].data();
        }
        return multiRadiusBlurPass(image, guide, mask, radii.data(), hp.data(), vp.data(), n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int unsharpMask(_VexaImage* image, ChannelMask mask, double sigma, double amount, double threshold) {
    if (!isRGBA32(image)) return 0;
    sigma = clampDouble(sigma, -kMaxUnsharpSigma, kMaxUnsharpSigma);
    amount = clampDouble(amount, -25500, 25500);
    threshold = clampDouble(threshold, -1, 510);
    const size_t rowBytes = static_cast<size_t>(image->nWidth) * 4;
    Scratch blurredBytes(rowBytes * static_cast<size_t>(image->nHeight));
    if (!blurredBytes) return 0;
    _VexaImage blurredRecord{};
    initImage(&blurredRecord, image->nWidth, image->nHeight, 32, blurredBytes.data());
    blurredRecord.nBytesPerRow = static_cast<int>(rowBytes);
    for (int y = 0; y < image->nHeight; ++y)
        std::memcpy(blurredBytes.data() + y * rowBytes, rowOf(image, y), rowBytes);
    _VexaImage* const blurred = &blurredRecord;
    const int size = static_cast<int>(gaussKernelSize(0, sigma));
    if (gaussianBlur(blurred, mask, static_cast<float>(sigma), (size - 1) / 2) == 0) return 0;
    const int a = checkedInt(amount);
    const int t = checkedInt(threshold);
    // Channels left out of the blur are equal in both records, so their d is 0 and the
    // step leaves them as they are: no channel test is needed. Amounts whose products fit
    // 32 bits take the vector loop (the same truncated quotients).
    if (a >= -(INT32_MAX / 255) && a <= INT32_MAX / 255) {
        for (int y = 0; y < image->nHeight; ++y) unsharpRow32(rowOf(image, y), rowOf(blurred, y), image->nWidth * 4, a, t);
        return 1;
    }
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = rowOf(image, y);
        const unsigned char* b = rowOf(blurred, y);
        for (int i = 0; i < image->nWidth * 4; ++i) {
            if (!channelOn(mask, i & 3)) continue;
            const int d = p[i] - b[i];
            if (2 * (d < 0 ? -d : d) > t) p[i] = clampByte(p[i] + static_cast<int>(static_cast<int64_t>(d) * a / 100));
        }
    }
    return 1;
}

int gaussianBlurAuto(_VexaImage* image, ChannelMask mask, float sigma, int radius) {
    if (gpuEnabled() && gpuThreshold() > 2097151) return gaussianBlurGpu(image, mask, sigma, radius);
    return gaussianBlur(image, mask, sigma, radius);
}

int gaussianBlurSigma(_VexaImage* image, ChannelMask mask, float sigma) {
    const int size = static_cast<int>(gaussKernelSize(0, sigma));
    return gaussianBlurAuto(image, mask, sigma, (size - 1) / 2);
}

int multiRadiusBlurAuto(_VexaImage* image, const _VexaImage* guide, ChannelMask mask, int largestSigma) {
    if (gpuEnabled() && gpuThreshold() > 2097151) return multiRadiusBlurGpu();
    return multiRadiusBlur(image, guide, mask, largestSigma);
}

}  // namespace vexa
