#include "kit/graphics/TurnCopy.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kit::resample {
namespace {

// The common stored layouts (R G B A or B G R A in memory) as word operations on
// little-endian words, one or four pixels at a time.
template <bool SwapRB, bool Opaque>
struct WordSwizzle {
    static constexpr bool kSwapRB = SwapRB, kOpaque = Opaque;
    static uint32_t one(uint32_t w) {
        if (SwapRB) w = (w & 0xFF00FF00u) | (w & 0xFFu) << 16 | (w >> 16 & 0xFFu);
        if (Opaque) w |= 0xFF000000u;
        return w;
    }
#if defined(__SSE2__)
    static __m128i four(__m128i w) {
        if (SwapRB) {
            // R and B are the low bytes of a word's two halves: swap the halves of those.
            const __m128i rb = _mm_and_si128(w, _mm_set1_epi32(0x00FF00FF));
            const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(rb, 0xB1), 0xB1);
            w = _mm_or_si128(_mm_andnot_si128(_mm_set1_epi32(0x00FF00FF), w), swapped);
        }
        if (Opaque) w = _mm_or_si128(w, _mm_set1_epi32(int(0xFF000000u)));
        return w;
    }
#endif
};

// Where stored (u, v) lands among the canvas's words (cw x ch, the stored picture turned).
struct Placement {
    Axes at;
    int cw, ch;
    ptrdiff_t operator()(int u, int v) const {
        const int x = at.swap ? (at.reverseV ? cw - 1 - v : v) : (at.reverseU ? cw - 1 - u : u);
        const int y = at.swap ? (at.reverseU ? ch - 1 - u : u) : (at.reverseV ? ch - 1 - v : v);
        return ptrdiff_t(y) * cw + x;
    }
};

#if defined(__SSE2__)
// Four stored rows of four pixels (from p, each next row step bytes on: negative to read
// them bottom up, which reverses the canvas rows) turned into four canvas rows of four
// (to, the next canvas rows rowStep words apart).
template <class Swizzle>
inline void turnBlock(const uint8_t* p, ptrdiff_t step, uint32_t* to, ptrdiff_t rowStep) {
    const __m128i q0 = Swizzle::four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m128i q1 = Swizzle::four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + step)));
    const __m128i q2 = Swizzle::four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * step)));
    const __m128i q3 = Swizzle::four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * step)));
    const __m128i t0 = _mm_unpacklo_epi32(q0, q1), t1 = _mm_unpacklo_epi32(q2, q3);
    const __m128i t2 = _mm_unpackhi_epi32(q0, q1), t3 = _mm_unpackhi_epi32(q2, q3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + rowStep), _mm_unpackhi_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * rowStep), _mm_unpacklo_epi64(t2, t3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * rowStep), _mm_unpackhi_epi64(t2, t3));
}

#define RESAMPLE_AVX2 __attribute__((target("avx2")))

// The same as word operations on eight pixels: one byte shuffle for the swap.
template <bool SwapRB, bool Opaque>
RESAMPLE_AVX2 inline __m256i eightSwizzled(__m256i w) {
    if (SwapRB)
        w = _mm256_shuffle_epi8(w, _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6,
                                                    5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15));
    if (Opaque) w = _mm256_or_si256(w, _mm256_set1_epi32(int(0xFF000000u)));
    return w;
}

// Eight stored rows of eight pixels turned into eight canvas rows of eight, as turnBlock.
// Each register is loaded as two halves, rows i and i + 4, so that only shuffles within
// the halves are left: a 4 x 4 turn in each half.
template <bool SwapRB, bool Opaque>
RESAMPLE_AVX2 inline void turnBlock8(const uint8_t* p, ptrdiff_t step, uint32_t* to, ptrdiff_t rowStep) {
    __m256i a[4], b[4];
    for (int i = 0; i < 4; ++i) {
        const uint8_t* top = p + i * step;
        const uint8_t* bottom = p + (i + 4) * step;
        a[i] = eightSwizzled<SwapRB, Opaque>(_mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom)), 1));
        b[i] = eightSwizzled<SwapRB, Opaque>(_mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 16))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 16)), 1));
    }
    for (int h = 0; h < 2; ++h) {
        const __m256i* const q = h ? b : a;
        uint32_t* const rows = to + 4 * h * rowStep;
        const __m256i t0 = _mm256_unpacklo_epi32(q[0], q[1]), t1 = _mm256_unpacklo_epi32(q[2], q[3]);
        const __m256i t2 = _mm256_unpackhi_epi32(q[0], q[1]), t3 = _mm256_unpackhi_epi32(q[2], q[3]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows), _mm256_unpacklo_epi64(t0, t1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + rowStep), _mm256_unpackhi_epi64(t0, t1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 2 * rowStep), _mm256_unpacklo_epi64(t2, t3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 3 * rowStep), _mm256_unpackhi_epi64(t2, t3));
    }
}

// The turned copy of the stored rows in bands of 32, then 16 and 8: every canvas row a band
// reaches gets two whole 64-byte lines. Returns the stored rows it copied.
template <class Swizzle>
RESAMPLE_AVX2 int turnBandsAvx2(const uint8_t* src, size_t stride, int sw, int sh, const Placement& place,
                                uint32_t* out) {
    constexpr bool swapRB = Swizzle::kSwapRB, opaque = Swizzle::kOpaque;
    constexpr int kAhead = 16;  // stored columns
    const Axes at = place.at;
    const int cw = place.cw, ch = place.ch;
    uint32_t* const rowOf = out + (at.reverseU ? ptrdiff_t(ch - 1) * cw : 0);
    const ptrdiff_t rowStep = at.reverseU ? -ptrdiff_t(cw) : ptrdiff_t(cw);
    const ptrdiff_t step = at.reverseV ? -ptrdiff_t(stride) : ptrdiff_t(stride);
    int v = 0;
    for (const int blocks : {4, 2, 1}) {
        for (; v + 8 * blocks <= sh; v += 8 * blocks) {
            int u = 0;
            for (; u + 8 <= sw; u += 8) {
                uint32_t* const line = rowOf + ptrdiff_t(u) * rowStep;
                // The canvas rows a band reaches lie far apart, beyond what the processor
                // fetches ahead by itself: ask for the lines of the blocks a few steps on.
                if (u + kAhead + 8 <= sw) {
                    const uint32_t* const ahead = line + kAhead * rowStep + (at.reverseV ? cw - 8 * blocks - v : v);
                    for (int k = 0; k < 8; ++k) {
                        for (int w = 0; w < 8 * blocks; w += 16)
                            _mm_prefetch(reinterpret_cast<const char*>(ahead + k * rowStep + w), _MM_HINT_T0);
                        _mm_prefetch(reinterpret_cast<const char*>(ahead + k * rowStep + 8 * blocks - 1), _MM_HINT_T0);
                    }
                }
                for (int b = 0; b < blocks; ++b) {
                    const int vb = v + 8 * b;
                    // Read bottom up when the canvas rows run reversed.
                    const uint8_t* p = src + size_t(at.reverseV ? vb + 7 : vb) * stride + size_t(u) * 4;
                    turnBlock8<swapRB, opaque>(p, step, line + (at.reverseV ? cw - 8 - vb : vb), rowStep);
                }
            }
            for (; u < sw; ++u)
                for (int i = 0; i < 8 * blocks; ++i) {
                    uint32_t w;
                    std::memcpy(&w, src + size_t(v + i) * stride + size_t(u) * 4, 4);
                    out[place(u, v + i)] = Swizzle::one(w);
                }
        }
    }
    return v;
}

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// One stored row onto one output row, eight words at a time (backwards when reversed).
// Returns the words it copied.
template <class Swizzle>
RESAMPLE_AVX2 int copyRowAvx2(const uint8_t* row, uint32_t* line, int sw, bool reverse) {
    const __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    int u = 0;
    // Forwards, the first few words one by one, so that no store splits a cache line.
    if (!reverse)
        for (; u < sw && (reinterpret_cast<uintptr_t>(line + u) & 31) != 0; ++u) {
            uint32_t w;
            std::memcpy(&w, row + size_t(u) * 4, 4);
            line[u] = Swizzle::one(w);
        }
    for (; u + 8 <= sw; u += 8) {
        __m256i p = eightSwizzled<Swizzle::kSwapRB, Swizzle::kOpaque>(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + size_t(u) * 4)));
        if (reverse) p = _mm256_permutevar8x32_epi32(p, backwards);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + (reverse ? sw - 8 - u : u)), p);
    }
    return u;
}
#endif

// The 1:1 copy: rows stay rows (reversed as needed) or, when the sides swap, blocks are
// turned in registers.
template <class Swizzle>
void copyWords(const uint8_t* src, size_t stride, int sw, int sh, const Placement& place, uint32_t* out) {
    const Axes at = place.at;
    const int cw = place.cw, ch = place.ch;
    auto word = [&](int u, int v) {
        uint32_t w;
        std::memcpy(&w, src + size_t(v) * stride + size_t(u) * 4, 4);
        return Swizzle::one(w);
    };
    if (!at.swap) {
#if defined(__SSE2__)
        const bool avx2 = hasAvx2();
#endif
        for (int v = 0; v < sh; ++v) {
            const uint8_t* row = src + size_t(v) * stride;
            uint32_t* line = out + size_t(at.reverseV ? ch - 1 - v : v) * size_t(cw);
            int u = 0;
#if defined(__SSE2__)
            if (avx2) u = copyRowAvx2<Swizzle>(row, line, sw, at.reverseU);
            for (; u + 4 <= sw; u += 4) {
                __m128i p = Swizzle::four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(u) * 4)));
                if (at.reverseU) p = _mm_shuffle_epi32(p, 0x1B);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + (at.reverseU ? cw - 4 - u : u)), p);
            }
#endif
            for (; u < sw; ++u) line[at.reverseU ? cw - 1 - u : u] = word(u, v);
        }
        return;
    }
    int v = 0;
#if defined(__SSE2__)
    if (hasAvx2()) v = turnBandsAvx2<Swizzle>(src, stride, sw, sh, place, out);
    // Canvas row of stored column u: rowOf + u * rowStep (words).
    uint32_t* const rowOf = out + (at.reverseU ? ptrdiff_t(ch - 1) * cw : 0);
    const ptrdiff_t rowStep = at.reverseU ? -ptrdiff_t(cw) : ptrdiff_t(cw);
    const ptrdiff_t step = at.reverseV ? -ptrdiff_t(stride) : ptrdiff_t(stride);
    // Sixteen stored rows at a time fill whole 64-byte lines of the canvas rows they reach.
    for (const int blocks : {4, 1}) {
        for (; v + 4 * blocks <= sh; v += 4 * blocks) {
            int u = 0;
            for (; u + 4 <= sw; u += 4) {
                uint32_t* const line = rowOf + ptrdiff_t(u) * rowStep;
                for (int b = 0; b < blocks; ++b) {
                    const int vb = v + 4 * b;
                    // Read bottom up when the canvas rows run reversed.
                    const uint8_t* p = src + size_t(at.reverseV ? vb + 3 : vb) * stride + size_t(u) * 4;
                    turnBlock<Swizzle>(p, step, line + (at.reverseV ? cw - 4 - vb : vb), rowStep);
                }
            }
            for (; u < sw; ++u)
                for (int i = 0; i < 4 * blocks; ++i) out[place(u, v + i)] = word(u, v + i);
        }
    }
#endif
    for (; v < sh; ++v)
        for (int u = 0; u < sw; ++u) out[place(u, v)] = word(u, v);
}

template <bool SwapRB, bool Opaque>
void copyAs(const uint8_t* src, size_t stride, int sw, int sh, const Placement& place, uint32_t* out) {
    copyWords<WordSwizzle<SwapRB, Opaque>>(src, stride, sw, sh, place, out);
}


}  // namespace

void copyTurned(const uint8_t* src, size_t stride, int sw, int sh, Axes axes, WordChange change, uint32_t* out) {
    if (sw <= 0 || sh <= 0) return;
    const Placement place{axes, axes.swap ? sh : sw, axes.swap ? sw : sh};
    if (change.swapRB && change.opaque) copyAs<true, true>(src, stride, sw, sh, place, out);
    else if (change.swapRB) copyAs<true, false>(src, stride, sw, sh, place, out);
    else if (change.opaque) copyAs<false, true>(src, stride, sw, sh, place, out);
    else copyAs<false, false>(src, stride, sw, sh, place, out);
}

ImagePtr turnedCopy(const ImagePtr& image, Axes axes) {
    if (!image) return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    PixelFormat format;
    const bool packed = image->format() == PixelFormat{8, 32, AlphaInfo::PremultipliedLast, ByteOrder::Default,
                                                       size_t(w) * 4, false};
    std::vector<uint8_t> converted;
    if (!packed) converted = image->rgbaPremultipliedBytes();
    const uint8_t* src = packed ? image->bytes() : converted.data();
    const int outW = axes.swap ? h : w, outH = axes.swap ? w : h;
    format.bytesPerRow = size_t(outW) * 4;
    return Image::createFilled(
        outW, outH, format,
        [&](uint8_t* bytes) { copyTurned(src, size_t(w) * 4, w, h, axes, {}, reinterpret_cast<uint32_t*>(bytes)); },
        image->scale());
}

}  // namespace kit::resample
