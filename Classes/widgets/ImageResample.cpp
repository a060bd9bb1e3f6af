#include "Classes/widgets/ImageResample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "kit/graphics/AreaResample.h"
#include "kit/graphics/PixelConvert.h"

using namespace kit;

namespace {

// Beyond this side the copy's addressing could overflow.
constexpr int kMaxSide = 1 << 16;

using Addressing = kit::resample::Axes;

// One stored pixel as the canvas keeps it: B G R A in memory, premultiplied.
struct Swizzle {
    int b, g, r, a;  // source byte of each output byte; a < 0: opaque
    uint32_t operator()(const uint8_t* p) const {
        const uint32_t alpha = a < 0 ? 255u : p[a];
        return uint32_t(p[b]) | uint32_t(p[g]) << 8 | uint32_t(p[r]) << 16 | alpha << 24;
    }
};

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
    Addressing at;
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
    const Addressing at = place.at;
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
#endif

// The 1:1 copy: rows stay rows (reversed as needed) or, when the sides swap, blocks are
// turned in registers.
template <class Swizzle>
void copyTurned(const uint8_t* src, size_t stride, int sw, int sh, const Placement& place, uint32_t* out) {
    const Addressing at = place.at;
    const int cw = place.cw, ch = place.ch;
    auto word = [&](int u, int v) {
        uint32_t w;
        std::memcpy(&w, src + size_t(v) * stride + size_t(u) * 4, 4);
        return Swizzle::one(w);
    };
    if (!at.swap) {
        for (int v = 0; v < sh; ++v) {
            const uint8_t* row = src + size_t(v) * stride;
            uint32_t* line = out + size_t(at.reverseV ? ch - 1 - v : v) * size_t(cw);
            int u = 0;
#if defined(__SSE2__)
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

int pixelsFor(double points) {
    if (!(points > 0) || !std::isfinite(points)) return 0;
    return int(std::ceil(points - 1e-4));  // as image contexts round
}

}  // namespace

ImagePtr ImageResample::drawOriented(const ImagePtr& image, Size canvas, const Rect& dest) {
    if (!image) return nullptr;
    const PixelFormat& f = image->format();
    const auto layout = pixels::layoutOf(f);
    if (!layout || layout->bytesPerPixel != 4 || f.grey || (layout->hasAlpha && !layout->premultiplied)) return nullptr;
    const int o = static_cast<int>(image->orientation());
    if (o < 0 || o > 7) return nullptr;
    const int cw = pixelsFor(canvas.width), ch = pixelsFor(canvas.height);
    const int sw = image->pixelWidth(), sh = image->pixelHeight();
    if (cw <= 0 || ch <= 0 || cw >= kMaxSide || ch >= kMaxSide || sw >= kMaxSide || sh >= kMaxSide) return nullptr;
    const Rect d = dest.standardized();
    if (!std::isfinite(d.x()) || !std::isfinite(d.y()) || !(d.width() > 0) || !(d.height() > 0)) return nullptr;

    const Addressing at = kit::resample::axesOf(image->orientation());
    // Source pixels along the canvas's x and y.
    const int alongX = at.swap ? sh : sw, alongY = at.swap ? sw : sh;
    // Enlarging is left to the drawing engine's filter (area averaging would show blocks).
    const double tolerance = 1e-6;
    if (d.width() > alongX * (1 + tolerance) || d.height() > alongY * (1 + tolerance)) return nullptr;
    // Past this reduction a row's fixed-point share gets too coarse: the engine draws it.
    if (double(alongX) / d.width() > 256 || double(alongY) / d.height() > 256) return nullptr;

    PixelFormat out;
    out.alpha = AlphaInfo::PremultipliedFirst;
    out.order = ByteOrder::Little32;
    out.bytesPerRow = size_t(cw) * 4;
    const uint8_t* const src = image->bytes();
    const size_t stride = image->bytesPerRow();

    const bool opaque = !layout->hasAlpha;
    const Swizzle swizzle{layout->b, layout->g, layout->r, opaque ? -1 : layout->a};

    // 1:1 at a whole-pixel offset, covering the whole canvas (a turn, or a crop): a copy of
    // the stored pixels under the canvas in the order the orientation reads, which writes
    // every pixel, so the storage needs no clearing first.
    const double ox = -d.x(), oy = -d.y();  // the canvas's place in the oriented picture
    if (d.width() == alongX && d.height() == alongY && ox == std::floor(ox) && oy == std::floor(oy) && ox >= 0 &&
        oy >= 0 && ox + cw <= alongX && oy + ch <= alongY) {
        // The stored rectangle under the canvas: canvas x runs along stored u, or v when the
        // sides swap, backwards where the orientation reverses it.
        const int wx = int(ox), wy = int(oy);
        const int along0 = at.swap ? (at.reverseV ? alongX - wx - cw : wx) : (at.reverseU ? alongX - wx - cw : wx);
        const int across0 = at.swap ? (at.reverseU ? alongY - wy - ch : wy) : (at.reverseV ? alongY - wy - ch : wy);
        const int u0 = at.swap ? across0 : along0, v0 = at.swap ? along0 : across0;
        const int su = at.swap ? ch : cw, sv = at.swap ? cw : ch;
        const uint8_t* const window = src + size_t(v0) * stride + size_t(u0) * 4;
        const bool rgba = layout->r == 0 && layout->g == 1 && layout->b == 2 && layout->a == 3;
        const bool bgra = layout->b == 0 && layout->g == 1 && layout->r == 2 && layout->a == 3;
        const Placement place{at, cw, ch};
        return Image::createFilled(cw, ch, out, [&](uint8_t* dst) {
            uint32_t* const words = reinterpret_cast<uint32_t*>(dst);
            if (rgba && opaque) copyTurned<WordSwizzle<true, true>>(window, stride, su, sv, place, words);
            else if (rgba) copyTurned<WordSwizzle<true, false>>(window, stride, su, sv, place, words);
            else if (bgra && opaque) copyTurned<WordSwizzle<false, true>>(window, stride, su, sv, place, words);
            else if (bgra) copyTurned<WordSwizzle<false, false>>(window, stride, su, sv, place, words);
            else
                for (int v = 0; v < sv; ++v)
                    for (int u = 0; u < su; ++u)
                        words[place(u, v)] = swizzle(window + size_t(v) * stride + size_t(u) * 4);
        });
    }

    bool drawn = false;
    ImagePtr scaled = Image::createFilled(cw, ch, out, [&](uint8_t* dst) {
        drawn = kit::resample::areaAverage(*image, at, d, cw, ch, kit::resample::Edges::Covered, dst, out.bytesPerRow);
        if (!drawn) std::memset(dst, 0, out.bytesPerRow * size_t(ch));
    });
    return drawn ? scaled : nullptr;
}
