#include "kit/graphics/AreaResample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "kit/graphics/PixelConvert.h"

namespace kit::resample {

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
    bool anyOutside = false;       // some output pixel has no taps
};

// Output pixel i of n covers [i, i + 1); the picture spans [d0, d0 + d) there and shows
// source pixels [0, s), in reverse when reversed. Padded: the weights are shares of the
// covered part, so an edge pixel counts as wholly covered.
void plan(AxisPlan& p, int n, double d0, double d, int s, bool reversed, bool padded) {
    p.first.assign(size_t(n), 0);
    p.count.assign(size_t(n), 0);
    p.at.assign(size_t(n), 0);
    p.cover.assign(size_t(n), 0.f);
    p.weights.clear();
    p.fixed.clear();
    p.anyOutside = false;
    const double perOut = double(s) / d;  // source pixels per output pixel
    for (int i = 0; i < n; ++i) {
        const double a = std::max<double>(i, d0), b = std::min<double>(i + 1, d0 + d);
        p.at[size_t(i)] = int(p.weights.size());
        if (!(b > a)) {
            p.anyOutside = true;
            continue;
        }
        double ta = (a - d0) * perOut, tb = (b - d0) * perOut;
        if (reversed) {
            const double t = s - tb;
            tb = s - ta;
            ta = t;
        }
        ta = std::clamp(ta, 0.0, double(s));
        tb = std::clamp(tb, 0.0, double(s));
        const double cover = b - a;
        const double unit = padded ? perOut * cover : perOut;
        const int j0 = std::min(int(std::floor(ta)), s - 1);
        const int j1 = std::max(j0, std::min(int(std::ceil(tb)) - 1, s - 1));
        const size_t start = p.weights.size();
        int largest = -1;
        for (int j = j0; j <= j1; ++j) {
            const double overlap = std::min<double>(j + 1, tb) - std::max<double>(j, ta);
            const float w = float(std::max(0.0, overlap) / unit);
            p.weights.push_back(w);
            p.fixed.push_back(uint32_t(std::lround(double(w) * kWeightOne)));
            if (largest < 0 || w > p.weights[start + size_t(largest)]) largest = j - j0;
        }
        // The fixed weights of a pixel sum to its cover exactly, so a flat area stays flat.
        int64_t sum = 0;
        for (size_t k = start; k < p.fixed.size(); ++k) sum += p.fixed[k];
        const int64_t want = std::lround((padded ? 1.0 : cover) * kWeightOne);
        const int64_t fixedLargest = int64_t(p.fixed[start + size_t(largest)]) + (want - sum);
        p.fixed[start + size_t(largest)] = uint32_t(std::clamp<int64_t>(fixedLargest, 0, 1 << kWeightBits));
        p.first[size_t(i)] = j0;
        p.count[size_t(i)] = j1 - j0 + 1;
        p.cover[size_t(i)] = padded ? 1.f : float(cover);
    }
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

// The averaged components rounded to bytes (x / 2^14 + 0.5, cut to 0..255), as one word
// holding them in the stored order.
inline uint32_t packed(const float acc[4]) {
#if defined(__SSE2__)
    const __m128 x = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(acc), _mm_set1_ps(1.0f / kWeightOne)), _mm_set1_ps(0.5f));
    __m128i i = _mm_cvttps_epi32(x);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    return uint32_t(_mm_cvtsi128_si32(i));
#else
    uint8_t v[4];
    for (int ch = 0; ch < 4; ++ch) v[ch] = uint8_t(std::min(255.0f, acc[ch] * (1.0f / kWeightOne) + 0.5f));
    uint32_t w;
    std::memcpy(&w, v, 4);
    return w;
#endif
}

// The stored order of a packed word turned into the output's B G R A.
enum class Order { Rgba, Bgra, Other };

// Per-thread pass buffers: reused across calls, never shared.
struct Scratch {
    AxisPlan rows, columns;
    std::vector<uint32_t> sums;
};
thread_local Scratch scratch;

}  // namespace

Axes axesOf(ImageOrientation o) {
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

bool areaAverage(const Image& image, Axes axes, const Rect& dest, int w, int h, Edges edges, uint8_t* out,
                 size_t stride) {
    const PixelFormat& f = image.format();
    const auto layout = pixels::layoutOf(f);
    if (!out || !layout || layout->bytesPerPixel != 4 || f.grey || (layout->hasAlpha && !layout->premultiplied))
        return false;
    const int sw = image.pixelWidth(), sh = image.pixelHeight();
    if (w <= 0 || h <= 0 || w >= kMaxSide || h >= kMaxSide || sw <= 0 || sh <= 0 || sw >= kMaxSide ||
        sh >= kMaxSide || stride < size_t(w) * 4)
        return false;
    const Rect d = dest.standardized();
    if (!std::isfinite(d.x()) || !std::isfinite(d.y()) || !(d.width() > 0) || !(d.height() > 0)) return false;
    // Source pixels along the output's x and y.
    const int alongX = axes.swap ? sh : sw, alongY = axes.swap ? sw : sh;
    // Enlarging is left to the drawing engine's filter (area averaging would show blocks).
    const double tolerance = 1e-6;
    if (d.width() > alongX * (1 + tolerance) || d.height() > alongY * (1 + tolerance)) return false;
    // Past this reduction a row's fixed-point share gets too coarse: the engine draws it.
    if (double(alongX) / d.width() > 256 || double(alongY) / d.height() > 256) return false;

    const bool padded = edges == Edges::Padded;
    // Plans: the stored rows (v) and columns (u) under each output index of their axis.
    Scratch& s = scratch;
    const int rowOutputs = axes.swap ? w : h, columnOutputs = axes.swap ? h : w;
    if (axes.swap) {
        plan(s.rows, w, d.x(), d.width(), sh, axes.reverseV, padded);
        plan(s.columns, h, d.y(), d.height(), sw, axes.reverseU, padded);
    } else {
        plan(s.rows, h, d.y(), d.height(), sh, axes.reverseV, padded);
        plan(s.columns, w, d.x(), d.width(), sw, axes.reverseU, padded);
    }
    // Pixels outside dest stay clear.
    if (s.rows.anyOutside || s.columns.anyOutside)
        for (int y = 0; y < h; ++y) std::memset(out + size_t(y) * stride, 0, size_t(w) * 4);
    // Only the stored columns some output pixel reads are summed.
    int uLo = sw, uHi = 0;
    for (int q = 0; q < columnOutputs; ++q)
        if (const int n = s.columns.count[size_t(q)]; n > 0) {
            uLo = std::min(uLo, s.columns.first[size_t(q)]);
            uHi = std::max(uHi, s.columns.first[size_t(q)] + n);
        }
    if (uHi <= uLo) return true;
    const int rowBytes = (uHi - uLo) * 4;
    s.sums.resize(size_t(rowBytes));
    uint32_t* const sums = s.sums.data();
    const uint8_t* const src = image.bytes() + size_t(uLo) * 4;
    const size_t srcStride = image.bytesPerRow();
    const bool opaque = !layout->hasAlpha;
    const int lr = layout->r, lg = layout->g, lb = layout->b, la = opaque ? 3 : layout->a;
    const bool little = std::endian::native == std::endian::little;
    const Order order = !little                                               ? Order::Other
                        : lr == 0 && lg == 1 && lb == 2 && (opaque || la == 3) ? Order::Rgba
                        : lb == 0 && lg == 1 && lr == 2 && (opaque || la == 3) ? Order::Bgra
                                                                               : Order::Other;
    // Output pixel steps: along the rows' axis and along the columns' axis.
    const size_t rowStep = axes.swap ? 4 : stride, columnStep = axes.swap ? stride : 4;
    for (int p = 0; p < rowOutputs; ++p) {
        const int rows = s.rows.count[size_t(p)];
        if (rows == 0) continue;
        sumRows(src, srcStride, s.rows.first[size_t(p)], rows, &s.rows.fixed[size_t(s.rows.at[size_t(p)])], rowBytes,
                sums);
        const float rowCover = s.rows.cover[size_t(p)];
        uint8_t* pixel = out + size_t(p) * rowStep;
        for (int q = 0; q < columnOutputs; ++q, pixel += columnStep) {
            const int n = s.columns.count[size_t(q)];
            if (n == 0) continue;
            const uint32_t* c = sums + size_t(s.columns.first[size_t(q)] - uLo) * 4;
            const float* wt = &s.columns.weights[size_t(s.columns.at[size_t(q)])];
            float acc[4];
            sumColumns(c, wt, n, acc);
            uint32_t word = packed(acc);
            if (order == Order::Rgba) {
                word = (word & 0xFF00FF00u) | (word & 0xFFu) << 16 | (word >> 16 & 0xFFu);
            } else if (order == Order::Other) {
                uint8_t v[4], o[4];
                std::memcpy(v, &word, 4);
                o[0] = v[lb];
                o[1] = v[lg];
                o[2] = v[lr];
                o[3] = v[la];
                std::memcpy(&word, o, 4);
            }
            if (opaque) {
                // Without alpha of its own the picture is opaque wherever it covers.
                const float cover = rowCover * s.columns.cover[size_t(q)];
                const uint32_t a = cover >= 1.0f ? 255u : uint32_t(std::min(255.0f, cover * 255.0f + 0.5f));
                uint8_t o[4];
                std::memcpy(o, &word, 4);
                o[3] = uint8_t(a);
                std::memcpy(&word, o, 4);
            }
            std::memcpy(pixel, &word, 4);
        }
    }
    return true;
}

}  // namespace kit::resample
