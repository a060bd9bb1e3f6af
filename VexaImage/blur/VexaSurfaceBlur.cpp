/*
 * Edge-preserving blur of 32-bit RGBA records in two separable passes: a pixel's colour channels
 * become a weighted mean of the taps in its row (image into a scratch copy), then in its column
 * (scratch copy back into the image). A tap's weight comes from a 256-entry table indexed by its
 * absolute difference from the centre value, so taps far off in value count little or not at all.
 * surfaceBlur picks a table per pixel from its brightness through two tone curves, while
 * surfaceBlurPair uses one table and limits the work to pixels near, or on, transparent pixels of
 * a same-sized guide. Alpha is not blurred.
 */
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/curves/VexaCurve.h"

namespace vexa {

namespace {

constexpr int kWeightCount = 256;
constexpr int kToneCount = 100;

inline unsigned char* rowOf(const _VexaImage* image, int y) {
    return image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
}

inline int absDiff(int a, int b) { return a > b ? a - b : b - a; }

// Weighted mean of taps with weights by difference from the centre value; fallback when
// the weights add up to less than 1.
template <typename TapAt>
inline uint8_t edgeMean(const int* table, int centre, int first, int last, TapAt tapAt, int fallback) {
    // Sums are 64-bit because surfaceBlurPair's radius can reach the image's full extent, with up
    // to 1000 * 255 added per tap.
    int64_t sumW = 0;
    int64_t sum = 0;
    for (int p = first; p <= last; ++p) {
        const int v = tapAt(p);
        const int w = table[absDiff(centre, v)];
        sumW += w;
        sum += static_cast<int64_t>(w) * v;
    }
    // In both callers the centre's own tap lies in first..last with difference 0, and table[0] is
    // 1000 for any threshold of 1 or more, so sumW is at least 1000 there.
    if (sumW < 1) return clampByte(fallback);
    // The quotient truncates: at threshold 10, taps 100 (weight 1000) and 110 (weight 600) give
    // 166000 / 1600 = 103.
    return clampByte(static_cast<int>(sum / sumW));
}

}  // namespace

// Linear ramp from 1000 at difference 0 down to 0 at 2.5 * threshold and beyond; for threshold 10
// the span is 25, so d = 5 gives 800 and d >= 25 gives 0.
int surfaceBlurWeights(int* table, int length, int threshold) {
    if (table == nullptr || length != kWeightCount) return 0;
    // With threshold 0 the span is 0 and each ratio is NaN or infinite; the comparison then takes
    // 1.0, so every weight is 0. Both callers pass 1 or more.
    const double span = 2.5 * threshold;
    for (int d = 0; d < kWeightCount; ++d) {
        const double ratio = d / span;
        table[d] = checkedInt(1000.0 * (1.0 - (ratio < 1.0 ? ratio : 1.0)));
    }
    return 1;
}

// Returns 0 only for a record that is not RGBA32 or a failed allocation; a zero amount or radius
// leaves the image unchanged and returns 1.
int surfaceBlur(_VexaImage* image, int radius, int amount, int level, int range) {
    if (!isRGBA32(image)) return 0;
    const int r = clampInt(radius, 0, 10);
    const int a = clampInt(amount, 0, 100);
    const int l = clampInt(level, 0, 255);
    const int rg = clampInt(range, 0, 255);
    if (a == 0 || r == 0) return 1;
    const int width = image->nWidth;
    const int height = image->nHeight;
    try {
        // tables[(k - 1) * 256 + d] is T_k[d].
        std::vector<int> tables(static_cast<size_t>(a) * kWeightCount);
        // Table k uses threshold k, so a pixel of strength s averages across differences below 2.5
        // * s.
        for (int k = 1; k <= a; ++k) surfaceBlurWeights(&tables[static_cast<size_t>(k - 1) * kWeightCount], kWeightCount, k);
        int hiCurve[kToneCount];
        int loCurve[kToneCount];
        // Both curves span 100 entries, from entry 0 = 0 to entry 99 = 100, passing through (50,
        // 30) or (50, 20).
        buildCurveTable3(hiCurve, kToneCount, 0, 50, 30, 100);
        buildCurveTable3(loCurve, kToneCount, 0, 50, 20, 100);

        // Grey values from lo to hi get the full amount. hi can pass 255 and lo can fall below 0;
        // v then never crosses them, and the spans of 1 keep the divisions defined.
        const int hi = l + rg;
        const int hiSpan = hi == 255 ? 1 : 255 - hi;
        const int lo = l - rg;
        const int loSpan = l == rg ? 1 : l - rg;
        auto strength = [&](const unsigned char* px) {
            const int v = (px[0] + px[1] + px[2]) / 3;
            int s = a;
            if (v > hi) {
                // With level 128 and range 50, hi is 178 and hiSpan 77; v = 216 gives t = 38 * 100
                // / 77 = 49 and reads hiCurve[51]. Just above hi the index is 99 (full amount); at
                // v = 255, t = 100 reads hiCurve[0] = 0.
                const int t = (v - hi) * 100 / hiSpan;
                s = a * hiCurve[clampInt(100 - t, 0, 99)] / 100;
            } else if (v < lo) {
                // Darker pixels fade the other way: v = 0 reads loCurve[0] = 0, and v just under
                // lo reads near entry 99.
                const int t = v * 100 / loSpan;
                s = a * loCurve[clampInt(t, 0, 99)] / 100;
            }
            // The curves stay within 0..100; the bound keeps a stray value inside the tables.
            return s > a ? a : s;
        };

        std::vector<uint8_t> temp(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const unsigned char* src = rowOf(image, y);
            uint8_t* out = &temp[static_cast<size_t>(y) * width * 4];
            for (int x = 0; x < width; ++x) {
                const unsigned char* own = src + x * 4;
                uint8_t* o = out + x * 4;
                const int s = strength(own);
                o[3] = own[3];
                if (s < 1) {
                    o[0] = own[0];
                    o[1] = own[1];
                    o[2] = own[2];
                    continue;
                }
                const int* table = &tables[static_cast<size_t>(s - 1) * kWeightCount];
                const int first = std::max(0, x - r);
                const int last = std::min(width - 1, x + r);
                for (int c = 0; c < 3; ++c)
                    o[c] = edgeMean(table, own[c], first, last, [&](int p) { return int{src[p * 4 + c]}; }, own[c]);
            }
        }
        // The column pass recomputes strength from the row-blurred copy, so it can differ from the
        // first pass; where it is below 1 the image keeps its original bytes, not the scratch
        // copy's.
        const size_t tempRow = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            unsigned char* dst = rowOf(image, y);
            const int first = std::max(0, y - r);
            const int last = std::min(height - 1, y + r);
            for (int x = 0; x < width; ++x) {
                const uint8_t* centre = &temp[static_cast<size_t>(y) * tempRow + static_cast<size_t>(x) * 4];
                const int s = strength(centre);
                if (s < 1) continue;
                const int* table = &tables[static_cast<size_t>(s - 1) * kWeightCount];
                for (int c = 0; c < 3; ++c) {
                    const size_t at = static_cast<size_t>(x) * 4 + c;
                    dst[at] = edgeMean(table, centre[c], first, last,
                                       [&](int p) { return int{temp[static_cast<size_t>(p) * tempRow + at]}; }, dst[at]);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// Returns 0 for a non-RGBA32 record or guide, differing sizes or a failed allocation; a threshold
// of 0 or less or a radius of 0 or less returns 1 with the image unchanged. Thresholds above 100
// act as 100.
int surfaceBlurPair(_VexaImage* image, const _VexaImage* guide, int radius, int threshold) {
    if (!isRGBA32(image) || !isRGBA32(guide)) return 0;
    // A guide of another size would be read outside its pixels.
    if (guide->nWidth != image->nWidth || guide->nHeight != image->nHeight) return 0;
    if (threshold < 0) return 1;
    const int t = std::min(threshold, 100);
    if (t == 0 || radius <= 0) return 1;
    const int width = image->nWidth;
    const int height = image->nHeight;
    // Taps beyond the image add nothing, so a larger radius acts as the image's extent.
    const int r = std::min(radius, std::max(width, height));
    try {
        int table[kWeightCount];
        surfaceBlurWeights(table, kWeightCount, t);
        // Running counts of transparent guide pixels along rows and down columns.
        std::vector<uint8_t> clear(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const unsigned char* g = rowOf(guide, y);
            for (int x = 0; x < width; ++x) clear[static_cast<size_t>(y) * width + x] = g[x * 4 + 3] == 0;
        }
        // Prefix counts: row y's entry x counts clear pixels in columns 0..x - 1, so a span's
        // count is one difference. The row 0 1 1 0 gives 0 0 1 2 2, and columns 0..3 hold 2 - 0 =
        // 2.
        std::vector<int> rowCount(static_cast<size_t>(width + 1) * height);
        std::vector<int> colCount(static_cast<size_t>(height + 1) * width);
        for (int y = 0; y < height; ++y) {
            int* rc = &rowCount[static_cast<size_t>(y) * (width + 1)];
            for (int x = 0; x < width; ++x) rc[x + 1] = rc[x] + clear[static_cast<size_t>(y) * width + x];
        }
        for (int x = 0; x < width; ++x) {
            int* cc = &colCount[static_cast<size_t>(x) * (height + 1)];
            for (int y = 0; y < height; ++y) cc[y + 1] = cc[y] + clear[static_cast<size_t>(y) * width + x];
        }
        // In the band when the guide has a transparent pixel within 3 columns on the same row, or
        // within r rows in the same column.
        auto inBand = [&](int x, int y) {
            const int* rc = &rowCount[static_cast<size_t>(y) * (width + 1)];
            const int* cc = &colCount[static_cast<size_t>(x) * (height + 1)];
            const int x0 = std::max(0, x - 3), x1 = std::min(width - 1, x + 3);
            const int y0 = std::max(0, y - r), y1 = std::min(height - 1, y + r);
            return rc[x1 + 1] - rc[x0] > 0 || cc[y1 + 1] - cc[y0] > 0;
        };

        std::vector<uint8_t> temp(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const unsigned char* src = rowOf(image, y);
            uint8_t* out = &temp[static_cast<size_t>(y) * width * 4];
            for (int x = 0; x < width; ++x) {
                const unsigned char* own = src + x * 4;
                uint8_t* o = out + x * 4;
                for (int c = 0; c < 4; ++c) o[c] = own[c];
                if (!inBand(x, y)) continue;
                const int first = std::max(0, x - r);
                const int last = std::min(width - 1, x + r);
                for (int c = 0; c < 3; ++c)
                    o[c] = edgeMean(table, own[c], first, last, [&](int p) { return int{src[p * 4 + c]}; }, own[c]);
            }
        }
        const size_t tempRow = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            unsigned char* dst = rowOf(image, y);
            const int first = std::max(0, y - r);
            const int last = std::min(height - 1, y + r);
            for (int x = 0; x < width; ++x) {
                // Only pixels whose guide pixel is transparent are written; elsewhere the image
                // keeps its original bytes, and the row-blurred values reach it only as column
                // taps.
                if (!clear[static_cast<size_t>(y) * width + x]) continue;
                const uint8_t* centre = &temp[static_cast<size_t>(y) * tempRow + static_cast<size_t>(x) * 4];
                for (int c = 0; c < 3; ++c) {
                    const size_t at = static_cast<size_t>(x) * 4 + c;
                    dst[at] = edgeMean(table, centre[c], first, last,
                                       [&](int p) { return int{temp[static_cast<size_t>(p) * tempRow + at]}; }, dst[at]);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int surfaceBlurImage(_VexaImage* image, int radius, int amount, int level, int range) {
    return surfaceBlur(image, radius, amount, level, range);
}

}  // namespace vexa
