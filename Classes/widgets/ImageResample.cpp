#include "Classes/widgets/ImageResample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "kit/graphics/PixelConvert.h"

using namespace kit;

namespace {

// Vertical weights are fixed point: a whole source row under a whole output pixel is 2^14,
// so a weight fits 16 bits (the row pass multiplies 16-bit lanes) and, as the weights of an
// output pixel sum to at most 2^14, its sums stay below 2^22: exact in 32-bit integers and
// in single-precision floats.
constexpr int kWeightBits = 14;
constexpr float kWeightOne = float(1 << kWeightBits);
// Beyond this side the fixed-point weights and the row sums could lose their exactness.
constexpr int kMaxSide = 1 << 16;

// The source pixels under each output pixel of one axis, with their share of its area.
struct AxisPlan {
    std::vector<int> first;        // per output pixel: first source index
    std::vector<int> count;        // per output pixel: taps (0: outside the picture)
    std::vector<int> at;           // per output pixel: where its taps start in the weights
    std::vector<float> weights;    // source area under the output pixel / its area
    std::vector<uint32_t> fixed;   // the same as fixed point, summing to the cover exactly
    std::vector<float> cover;      // share of the output pixel inside the picture
};

// Output pixel i of n covers [i, i + 1); the picture spans [d0, d0 + d) there and shows
// source pixels [0, s), in reverse when reversed.
void plan(AxisPlan& p, int n, double d0, double d, int s, bool reversed) {
    p.first.assign(size_t(n), 0);
    p.count.assign(size_t(n), 0);
    p.at.assign(size_t(n), 0);
    p.cover.assign(size_t(n), 0.f);
    p.weights.clear();
    p.fixed.clear();
    const double perOut = double(s) / d;  // source pixels per output pixel
    for (int i = 0; i < n; ++i) {
        const double a = std::max<double>(i, d0), b = std::min<double>(i + 1, d0 + d);
        p.at[size_t(i)] = int(p.weights.size());
        if (!(b > a)) continue;
        double ta = (a - d0) * perOut, tb = (b - d0) * perOut;
        if (reversed) {
            const double t = s - tb;
            tb = s - ta;
            ta = t;
        }
        ta = std::clamp(ta, 0.0, double(s));
        tb = std::clamp(tb, 0.0, double(s));
        const int j0 = std::min(int(std::floor(ta)), s - 1);
        const int j1 = std::max(j0, std::min(int(std::ceil(tb)) - 1, s - 1));
        const size_t start = p.weights.size();
        int largest = -1;
        for (int j = j0; j <= j1; ++j) {
            const double overlap = std::min<double>(j + 1, tb) - std::max<double>(j, ta);
            const float w = float(std::max(0.0, overlap) / perOut);
            p.weights.push_back(w);
            p.fixed.push_back(uint32_t(std::lround(double(w) * kWeightOne)));
            if (largest < 0 || w > p.weights[start + size_t(largest)]) largest = j - j0;
        }
        const double cover = b - a;
        // The fixed weights of a pixel sum to its cover exactly, so a flat area stays flat.
        int64_t sum = 0;
        for (size_t k = start; k < p.fixed.size(); ++k) sum += p.fixed[k];
        const int64_t want = std::lround(cover * kWeightOne);
        const int64_t fixedLargest = int64_t(p.fixed[start + size_t(largest)]) + (want - sum);
        p.fixed[start + size_t(largest)] = uint32_t(std::clamp<int64_t>(fixedLargest, 0, 1 << kWeightBits));
        p.first[size_t(i)] = j0;
        p.count[size_t(i)] = j1 - j0 + 1;
        p.cover[size_t(i)] = float(cover);
    }
}

// Where the stored pixel (u, v) lands in the picture as shown (x, y): u and v run along x
// and y, or along y and x when the sides swap, each forwards or reversed.
struct Addressing {
    bool swap, reverseU, reverseV;
};

Addressing addressingOf(ImageOrientation o) {
    switch (o) {
        case ImageOrientation::Up: return {false, false, false};
        case ImageOrientation::Down: return {false, true, true};
        case ImageOrientation::Left: return {true, true, false};
        case ImageOrientation::Right: return {true, false, true};
        case ImageOrientation::UpMirrored: return {false, true, false};
        case ImageOrientation::DownMirrored: return {false, false, true};
        case ImageOrientation::LeftMirrored: return {true, false, false};
        case ImageOrientation::RightMirrored: return {true, true, true};
    }
    return {false, false, false};
}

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

// Per-thread pass buffers: reused across calls, never shared.
struct Scratch {
    AxisPlan rows, columns;
    std::vector<uint32_t> sums;
};
thread_local Scratch scratch;

int pixelsFor(double points) {
    if (!(points > 0) || !std::isfinite(points)) return 0;
    return int(std::ceil(points - 1e-4));  // as image contexts round
}

// Adds row x weight to sums, byte by byte (weight below 2^16, products below 2^24).
void addWeightedRow(const uint8_t* __restrict row, uint16_t weight, int bytes, uint32_t* __restrict sums, bool first) {
    int k = 0;
#if defined(__SSE2__)
    // 16 bytes a step: widened to 16 bits, multiplied into low and high halves, joined as
    // 32-bit products.
    const __m128i zero = _mm_setzero_si128(), w = _mm_set1_epi16(short(weight));
    for (; k + 16 <= bytes; k += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        const __m128i halves[2] = {_mm_unpacklo_epi8(px, zero), _mm_unpackhi_epi8(px, zero)};
        for (int h = 0; h < 2; ++h) {
            const __m128i lo = _mm_mullo_epi16(halves[h], w), hi = _mm_mulhi_epu16(halves[h], w);
            __m128i* to = reinterpret_cast<__m128i*>(sums + k + 8 * h);
            const __m128i p0 = _mm_unpacklo_epi16(lo, hi), p1 = _mm_unpackhi_epi16(lo, hi);
            if (first) {
                _mm_storeu_si128(to, p0);
                _mm_storeu_si128(to + 1, p1);
            } else {
                _mm_storeu_si128(to, _mm_add_epi32(_mm_loadu_si128(to), p0));
                _mm_storeu_si128(to + 1, _mm_add_epi32(_mm_loadu_si128(to + 1), p1));
            }
        }
    }
#endif
    for (; k < bytes; ++k) {
        const uint32_t p = uint32_t(row[k]) * weight;
        sums[k] = first ? p : sums[k] + p;
    }
}

// Sums the stored rows under one output row, weighted, into sums (bytes as stored).
void sumRows(const uint8_t* base, size_t stride, int first, int count, const uint32_t* weights, int bytes,
             uint32_t* sums) {
    for (int j = 0; j < count; ++j)
        addWeightedRow(base + size_t(first + j) * stride, uint16_t(weights[j]), bytes, sums, j == 0);
}

// One output pixel from the row sums: the weighted columns, in the sums' fixed-point unit.
inline void sumColumns(const uint32_t* c, const float* w, int n, float out[4]) {
#if defined(__SSE2__)
    __m128 acc = _mm_setzero_ps();
    for (int k = 0; k < n; ++k, c += 4)
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c))),
                                         _mm_set1_ps(w[k])));
    _mm_storeu_ps(out, acc);
#else
    out[0] = out[1] = out[2] = out[3] = 0;
    for (int k = 0; k < n; ++k, c += 4)
        for (int ch = 0; ch < 4; ++ch) out[ch] += float(c[ch]) * w[k];
#endif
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

    const Addressing at = addressingOf(image->orientation());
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

    // 1:1 over the whole canvas: a copy in the order the orientation reads, which writes
    // every pixel, so the storage needs no clearing first.
    if (d.x() == 0 && d.y() == 0 && d.width() == alongX && d.height() == alongY && cw == alongX && ch == alongY) {
        const bool rgba = layout->r == 0 && layout->g == 1 && layout->b == 2 && layout->a == 3;
        const bool bgra = layout->b == 0 && layout->g == 1 && layout->r == 2 && layout->a == 3;
        const Placement place{at, cw, ch};
        return Image::createFilled(cw, ch, out, [&](uint8_t* dst) {
            uint32_t* const words = reinterpret_cast<uint32_t*>(dst);
            if (rgba && opaque) copyTurned<WordSwizzle<true, true>>(src, stride, sw, sh, place, words);
            else if (rgba) copyTurned<WordSwizzle<true, false>>(src, stride, sw, sh, place, words);
            else if (bgra && opaque) copyTurned<WordSwizzle<false, true>>(src, stride, sw, sh, place, words);
            else if (bgra) copyTurned<WordSwizzle<false, false>>(src, stride, sw, sh, place, words);
            else
                for (int v = 0; v < sh; ++v)
                    for (int u = 0; u < sw; ++u)
                        words[place(u, v)] = swizzle(src + size_t(v) * stride + size_t(u) * 4);
        });
    }

    // Pixels outside dest stay transparent.
    std::vector<uint8_t> bytes(out.bytesPerRow * size_t(ch));
    uint8_t* const dst = bytes.data();

    // Plans: the stored rows (v) and columns (u) under each output index of their canvas axis.
    Scratch& s = scratch;
    const int rowOutputs = at.swap ? cw : ch, columnOutputs = at.swap ? ch : cw;
    if (at.swap) {
        plan(s.rows, cw, d.x(), d.width(), sh, at.reverseV);
        plan(s.columns, ch, d.y(), d.height(), sw, at.reverseU);
    } else {
        plan(s.rows, ch, d.y(), d.height(), sh, at.reverseV);
        plan(s.columns, cw, d.x(), d.width(), sw, at.reverseU);
    }
    const int rowBytes = sw * 4;
    s.sums.resize(size_t(rowBytes));
    uint32_t* const sums = s.sums.data();
    // Row sums carry the fixed-point unit; the columns' weights are plain shares.
    const float scale = 1.0f / kWeightOne;
    // Output pixel steps: along the rows' axis and along the columns' axis.
    const size_t rowStep = at.swap ? 4 : out.bytesPerRow, columnStep = at.swap ? out.bytesPerRow : 4;
    for (int p = 0; p < rowOutputs; ++p) {
        const int rows = s.rows.count[size_t(p)];
        if (rows == 0) continue;
        sumRows(src, stride, s.rows.first[size_t(p)], rows, &s.rows.fixed[size_t(s.rows.at[size_t(p)])], rowBytes,
                sums);
        const float rowCover = s.rows.cover[size_t(p)];
        uint8_t* pixel = dst + size_t(p) * rowStep;
        for (int q = 0; q < columnOutputs; ++q, pixel += columnStep) {
            const int n = s.columns.count[size_t(q)];
            if (n == 0) continue;
            const uint32_t* c = sums + size_t(s.columns.first[size_t(q)]) * 4;
            const float* w = &s.columns.weights[size_t(s.columns.at[size_t(q)])];
            float acc[4];
            sumColumns(c, w, n, acc);
            uint8_t v[4];
            for (int ch4 = 0; ch4 < 4; ++ch4) v[ch4] = uint8_t(std::min(255.0f, acc[ch4] * scale + 0.5f));
            pixel[0] = v[layout->b];
            pixel[1] = v[layout->g];
            pixel[2] = v[layout->r];
            pixel[3] = opaque ? uint8_t(std::min(255.0f, rowCover * s.columns.cover[size_t(q)] * 255.0f + 0.5f))
                              : v[layout->a];
        }
    }
    return Image::create(cw, ch, out, std::move(bytes));
}
