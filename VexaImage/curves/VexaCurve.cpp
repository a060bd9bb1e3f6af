/*
 * Builds tone curves and colour gradients for RGBA32 records. Curves become 256-entry int tables,
 * either by a chord-length Hermite spline drawn as a polyline whose x gaps are then filled
 * linearly, or by a natural cubic spline evaluated at each integer x; the apply functions clamp a
 * table into a byte lookup and map the masked colour channels through it, leaving alpha alone.
 * Gradient stops become four per-channel byte tables indexed by distance, and the radial fill
 * looks up each pixel's integer distance from the centre in them. clipRect, farthestDistance and
 * RadialStops::build run in that order, so the tables cover every distance the clipped rectangle
 * reaches.
 */
#include "VexaImage/curves/VexaCurve.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "VexaImage/curves/StopTables.h"

namespace vexa {

namespace {

// Maps the masked colour channels of every pixel through a byte table.
void mapColourChannels(_VexaImage* image, ChannelMask mask, const uint8_t* lut) {
    // Mask bits select bytes 0, 1 and 2 as red, green and blue; byte 3 is left alone.
    const bool r = mask & kChannelRed, g = mask & kChannelGreen, b = mask & kChannelBlue;
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            if (r) p[0] = lut[p[0]];
            if (g) p[1] = lut[p[1]];
            if (b) p[2] = lut[p[2]];
        }
    }
}

// Table values are unclamped ints; a byte cannot hold 256 or -1, so they are clamped
// here instead of wrapping.
void clampedLut(const int* table, uint8_t* lut) {
    for (int i = 0; i < 256; ++i) lut[i] = clampByte(table[i]);
}

// Above 256 becomes 254 and below 0 becomes 1, while 0 through 256 pass unchanged; clampedLut
// later turns 256 into 255.
int splineRule(int v) {
    if (v > 256) return 254;
    if (v < 0) return 1;
    return v;
}

// Visits the points of the chord-length spline through the given points, in drawing order.
template <typename Visit>
void drawChordSpline(ChordSpline& cs, Visit&& visit) {
    // Needs a count of 2 or more, since ratio[segs - 1] is written; buildCurveTable checks this
    // and buildCurveTable3 passes 3.
    const int n = cs.count;
    const int segs = n - 1;
    for (int i = 0; i < segs; ++i) {
        cs.dx[i] = cs.x[i + 1] - cs.x[i];
        cs.dy[i] = cs.y[i + 1] - cs.y[i];
    }
    std::vector<float> length(segs);
    for (int i = 0; i < segs; ++i) length[i] = std::sqrt(cs.dx[i] * cs.dx[i] + cs.dy[i] * cs.dy[i]);
    // ratio[i] is segment i's length over segment i + 1's; the last segment's ratio is 1.
    for (int i = 0; i < segs - 1; ++i) cs.ratio[i] = length[i] / length[i + 1];
    cs.ratio[segs - 1] = 1.0f;

    // Tridiagonal tangent system, shared by x and y.
    for (int i = 0; i < n; ++i) {
        cs.sub[i] = 1.0f;
        if (i == 0) {
            cs.diag[i] = 2.0f;
            cs.super[i] = cs.ratio[0];
        } else if (i == n - 1) {
            cs.diag[i] = 2.0f * cs.ratio[n - 2];
            cs.super[i] = 0.0f;
        } else {
            const float rp = cs.ratio[i - 1];
            cs.diag[i] = 2.0f * rp * (rp + 1.0f);
            cs.super[i] = cs.ratio[i] * (rp * rp);
        }
    }
    // Solves for one coordinate by 10 Jacobi sweeps from the guess rhs / diag; each sweep reads
    // only the previous sweep's values, so the order of i does not matter, and the result is an
    // approximation after a fixed number of sweeps.
    auto solve = [&](const std::vector<float>& d, std::vector<float>& out) {
        std::vector<float> rhs(n), prev(n);
        for (int i = 0; i < n; ++i) {
            if (i == 0) {
                rhs[i] = 3.0f * d[0];
            } else if (i == n - 1) {
                rhs[i] = 3.0f * d[n - 2];
            } else {
                const float rp = cs.ratio[i - 1];
                rhs[i] = 3.0f * (d[i - 1] + d[i] * (rp * rp));
            }
            out[i] = rhs[i] / cs.diag[i];
        }
        for (int sweep = 0; sweep < 10; ++sweep) {
            prev = out;
            for (int i = 0; i < n; ++i) {
                float v = rhs[i];
                if (i > 0) v = v - cs.sub[i] * prev[i - 1];
                if (i < n - 1) v = v - cs.super[i] * prev[i + 1];
                out[i] = v / cs.diag[i];
            }
        }
    };
    solve(cs.dx, cs.tangentX);
    solve(cs.dy, cs.tangentY);
    for (int i = 0; i < segs; ++i) {
        // A segment's end tangent is the next point's tangent scaled by the segment's length
        // ratio.
        cs.endTangentX[i] = cs.tangentX[i + 1] * cs.ratio[i];
        cs.endTangentY[i] = cs.tangentY[i + 1] * cs.ratio[i];
    }

    for (int i = 0; i < segs; ++i) {
        // Steps follow the larger of |dx| and |dy|, one per four units and at least one: dx 64 and
        // dy 10 draw the start point plus 16 points at t = 1/16 through 1.
        const float c = std::abs(checkedInt(cs.dx[i])) > std::abs(checkedInt(cs.dy[i])) ? cs.dx[i] : cs.dy[i];
        int steps = checkedInt(std::fabs(c) * 0.25f);
        if (steps < 1) steps = 1;
        visit(checkedInt(cs.x[i]), checkedInt(cs.y[i]));
        for (int u = 1; u <= steps; ++u) {
            const float t = static_cast<float>(u) / static_cast<float>(steps);
            const float t2 = t * t;
            const float t3 = t2 * t;
            // Hermite basis: h1 weighs the segment's rise, h2 the start tangent and h3 the end
            // tangent, so t = 1 gives h1 = 1, h2 = h3 = 0 and lands on the next point.
            const float h1 = 3.0f * t2 - 2.0f * t3;
            const float h2 = t3 - 2.0f * t2 + t;
            const float h3 = t3 - t2;
            const float px = cs.x[i] + cs.dx[i] * h1 + cs.tangentX[i] * h2 + cs.endTangentX[i] * h3;
            const float py = cs.y[i] + cs.dy[i] * h1 + cs.tangentY[i] * h2 + cs.endTangentY[i] * h3;
            visit(checkedInt(px), checkedInt(py));
        }
    }
}

void initChord(ChordSpline& cs, const int* points, int count) {
    cs.count = count;
    for (auto* v : {&cs.x, &cs.y, &cs.dx, &cs.dy, &cs.tangentX, &cs.tangentY, &cs.endTangentX, &cs.endTangentY,
                    &cs.ratio, &cs.sub, &cs.diag, &cs.super}) {
        v->assign(count, 0.0f);
    }
    // The polyline takes a step per four units of a segment, so points are taken within
    // kMaxCurveCoordinate: tables hold bytes or percents, and far-off points only cost time.
    for (int i = 0; i < count; ++i) {
        cs.x[i] = static_cast<float>(clampInt(points[2 * i], -kMaxCurveCoordinate, kMaxCurveCoordinate));
        cs.y[i] = static_cast<float>(clampInt(points[2 * i + 1], -kMaxCurveCoordinate, kMaxCurveCoordinate));
    }
}

// Fills each run of unset (-1) entries linearly between its two set neighbours.
void fillGaps(int* table, int size) {
    // Needs table[0] and the last entry set, as both callers do before calling. Each unset entry k
    // between set entries p and q takes table[p] + (table[q] - table[p]) * (k - p) / (q - p), with
    // 0.5 added before checkedInt, then is clamped to int.
    int p = 0;
    for (int q = 1; q < size; ++q) {
        if (table[q] == -1) continue;
        if (q > p + 1) {
            const double vp = table[p], vq = table[q];
            for (int k = p + 1; k < q; ++k) {
                const double step = (vq - vp) * static_cast<double>(k - p) / static_cast<double>(q - p) + 0.5;
                const long long v = static_cast<long long>(vp) + checkedInt(step);
                table[k] = static_cast<int>(v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v));
            }
        }
        p = q;
    }
}

// Accepts 2 or more points running from (0, 0) to (255, 255), with every coordinate in 0..255 and
// x strictly increasing.
bool curvePointsValid(const int* xs, const int* ys, int count) {
    if (xs == nullptr || ys == nullptr || count < 2) return false;
    if (xs[0] != 0 || xs[count - 1] != 255 || ys[0] != 0 || ys[count - 1] != 255) return false;
    for (int i = 0; i < count; ++i) {
        if (xs[i] < 0 || xs[i] > 255 || ys[i] < 0 || ys[i] > 255) return false;
        if (i + 1 < count && xs[i] >= xs[i + 1]) return false;
    }
    return true;
}

int applyChordCurve(_VexaImage* image, ChannelMask mask, const int* xs, const int* ys, int count) {
    if (!isRGBA32(image) || !curvePointsValid(xs, ys, count)) return 0;
    std::vector<int> points(2 * count);
    for (int i = 0; i < count; ++i) {
        points[2 * i] = xs[i];
        points[2 * i + 1] = ys[i];
    }
    int table[256];
    buildCurveTable(table, 256, points.data(), count);
    uint8_t lut[256];
    clampedLut(table, lut);
    mapColourChannels(image, mask, lut);
    return 1;
}

}  // namespace

// Second derivatives of the natural cubic spline (zero at both ends), by forward elimination of
// the tridiagonal system over rows 1..count - 2, then back substitution. With fewer than 3 points
// all are 0 and each segment is a straight chord. x must strictly increase, as h divides.
void splineSecondDerivatives(const float* x, const float* y, int count, float* y2) {
    for (int i = 0; i < count; ++i) y2[i] = 0.0f;
    if (count < 3) return;
    std::vector<float> diag(count), rhs(count);
    for (int j = 1; j < count - 1; ++j) {
        const float hPrev = x[j] - x[j - 1];
        const float h = x[j + 1] - x[j];
        diag[j] = 2.0f * (x[j + 1] - x[j - 1]);
        rhs[j] = 6.0f * ((y[j + 1] - y[j]) / h - (y[j] - y[j - 1]) / hPrev);
        if (j > 1) {
            const float m = hPrev / diag[j - 1];
            diag[j] = diag[j] - m * hPrev;
            rhs[j] = rhs[j] - m * rhs[j - 1];
        }
    }
    y2[count - 2] = rhs[count - 2] / diag[count - 2];
    for (int j = count - 3; j >= 1; --j) y2[j] = (rhs[j] - (x[j + 1] - x[j]) * y2[j + 1]) / diag[j];
}

// t is the fraction of the way from x[j] to x[j + 1]; t = 0 gives y[j] and t = 1 gives y[j + 1].
float splineValueAt(const float* x, const float* y, const float* y2, int j, int i) {
    const float h = x[j + 1] - x[j];
    const float t = (static_cast<float>(i) - x[j]) / h;
    const float s = 1.0f - t;
    return h * h * (y2[j + 1] * (t * t * t - t) + y2[j] * (s * s * s - s)) / 6.0f + s * y[j] + t * y[j + 1];
}

// Each segment fills from its start x up to the next point's x, clipped to 0..size; entries from
// the last x on take the last y unchanged, and entries before the first x repeat the value at the
// first x. A single point (100, 40) thus gives 40 everywhere.
int buildSplineTable(int* table, int size, const int* points, int count) {
    if (table == nullptr || points == nullptr || size < 1 || count < 1) return 0;
    for (int i = 0; i + 1 < count; ++i) {
        if (points[2 * i] >= points[2 * i + 2]) return 0;  // a zero-width segment would divide by zero
    }
    std::vector<float> x(count), y(count), y2(count);
    for (int i = 0; i < count; ++i) {
        x[i] = static_cast<float>(points[2 * i]);
        y[i] = static_cast<float>(points[2 * i + 1]);
    }
    splineSecondDerivatives(x.data(), y.data(), count, y2.data());
    const int firstX = points[0];
    const int lastX = points[2 * (count - 1)];
    const int lastY = points[2 * (count - 1) + 1];
    for (int j = 0; j + 1 < count; ++j) {
        const int from = points[2 * j] < 0 ? 0 : points[2 * j];
        const int to = points[2 * j + 2] > size ? size : points[2 * j + 2];
        for (int i = from; i < to; ++i)
            table[i] = splineRule(checkedInt(splineValueAt(x.data(), y.data(), y2.data(), j, i)));
    }
    for (int i = lastX < 0 ? 0 : lastX; i < size; ++i) table[i] = lastY;
    if (firstX > 0) {
        int first;
        if (firstX < size) {
            first = table[firstX];
        } else {
            // When the first x lies past the table, the first y is used through splineRule, or the
            // only point's y.
            first = count == 1 ? lastY : splineRule(points[1]);
        }
        for (int i = 0; i < firstX && i < size; ++i) table[i] = first;
    }
    return 1;
}

// Rescales points to bytes with (v + 1) * 256 / range - 1, so in a range of 100, 49 becomes 127
// and 99 becomes 255, and writes the rescaled values back into the caller's arrays.
int applyCurve(_VexaImage* image, ChannelMask mask, int* xPoints, int* yPoints, int count, int xRange, int yRange) {
    if (!isRGBA32(image) || xPoints == nullptr || yPoints == nullptr || count < 1) return 0;
    if (xRange <= 0 || yRange <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        if (xPoints[i] < 0 || xPoints[i] > xRange || yPoints[i] < 0 || yPoints[i] > yRange) return 0;
        if (i + 1 < count && xPoints[i] >= xPoints[i + 1]) return 0;
    }
    std::vector<int> points(2 * count);
    for (int i = 0; i < count; ++i) {
        xPoints[i] = checkedInt((xPoints[i] + 1) * 256.0 / xRange - 1);
        yPoints[i] = checkedInt((yPoints[i] + 1) * 256.0 / yRange - 1);
        points[2 * i] = xPoints[i];
        points[2 * i + 1] = yPoints[i];
    }
    int table[256];
    if (!buildSplineTable(table, 256, points.data(), count)) return 0;
    uint8_t lut[256];
    clampedLut(table, lut);
    mapColourChannels(image, mask, lut);
    return 1;
}

int buildCurveTable(int* table, int size, const int* points, int count) {
    if (table == nullptr || points == nullptr || size < 2 || count < 2) return 0;
    ChordSpline cs;
    initChord(cs, points, count);
    for (int i = 0; i < size; ++i) table[i] = -1;
    int lastUsed = -1;
    // Only a visit at an x past the last one kept is stored, so a curve that doubles back keeps
    // its earlier points, and x outside 0..size - 1 is dropped.
    drawChordSpline(cs, [&](int x, int y) {
        if (x > lastUsed && x < size) {
            table[x] = y;
            lastUsed = x;
        }
    });
    // The ends are forced to the first and last points' y before the gaps are filled.
    table[0] = points[1];
    table[size - 1] = points[2 * count - 1];
    fillGaps(table, size);
    return 1;
}

int buildCurveTable3(int* table, int size, int firstY, int middleX, int middleY, int lastY) {
    if (table == nullptr || size < 2) return 0;
    const int points[6] = {0, firstY, clampInt(middleX, 0, size - 1), middleY, size - 1, lastY};
    ChordSpline cs;
    initChord(cs, points, 3);
    for (int i = 0; i < size; ++i) table[i] = -1;
    // Unlike buildCurveTable, a later visit at the same x overwrites an earlier one.
    drawChordSpline(cs, [&](int x, int y) {
        if (x >= 0 && x < size) table[x] = y;
    });
    // Entry 0 is set to 0 whatever firstY is; the last entry is lastY.
    table[0] = 0;
    table[size - 1] = lastY;
    fillGaps(table, size);
    return 1;
}

int applyRgbCurve(_VexaImage* image, const int* xPoints, const int* yPoints, int count) {
    return applyChordCurve(image, kChannelRed | kChannelGreen | kChannelBlue, xPoints, yPoints, count);
}

int applyChannelCurve(_VexaImage* image, ChannelMask mask, const int* xPoints, const int* yPoints, int count) {
    return applyChordCurve(image, mask, xPoints, yPoints, count);
}

// Mixes a toward b by k / 255 with rounding; x + x / 256 then >> 8 stands in for division by 255.
// For a 0, b 255, k 128: x = 32768 and (32768 + 128) >> 8 = 128.
int blendByte(int a, int b, int k) {
    if (k == 255) return b;
    if (k == 0) return a;
    const int x = (255 - k) * a + k * b + 128;
    return (x + x / 256) >> 8;
}

int skinToneCurve(_VexaImage* image, int strength) {
    if (!isRGBA32(image)) return 0;
    strength = clampInt(strength, 0, 100);
    // Strength 100 lifts the point at 160 to 190; the ends and (32, 32) stay fixed.
    const int points[8] = {0, 0, 32, 32, 160, 160 + strength * 30 / 100, 255, 255};
    int table[256];
    buildCurveTable(table, 256, points, 4);
    uint8_t lut[256];
    clampedLut(table, lut);
    // Each channel is first blended toward its fixed target by up to 25/255, then mapped through
    // the curve; both steps are folded into one table per channel, and alpha is left alone.
    const int k = strength * 25 / 100;
    static constexpr int kTarget[3] = {221, 94, 69};
    uint8_t mix[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) mix[c][v] = lut[clampByte(blendByte(v, kTarget[c], k))];
    }
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            p[0] = mix[0][p[0]];
            p[1] = mix[1][p[1]];
            p[2] = mix[2][p[2]];
        }
    }
    return 1;
}

int skinToneCurve2(_VexaImage* image, int strength) {
    if (!isRGBA32(image)) return 0;
    strength = clampInt(strength, 0, 100);
    // At strength 100 the points become (192, 225), (123, 103) and (115, 125). Red passes through
    // all three curves in order; green and blue skip the second.
    const int p1[8] = {0, 0, 10, 13, 192, 192 + strength * 33 / 100, 255, 255};
    const int p2[6] = {0, 0, 123, 123 - strength * 20 / 100, 255, 255};
    const int p3[6] = {0, 0, 115, 115 + strength * 10 / 100, 255, 255};
    int t1[256], t2[256], t3[256];
    buildCurveTable(t1, 256, p1, 4);
    buildCurveTable(t2, 256, p2, 3);
    buildCurveTable(t3, 256, p3, 3);
    uint8_t l1[256], l2[256], l3[256], red[256], other[256];
    clampedLut(t1, l1);
    clampedLut(t2, l2);
    clampedLut(t3, l3);
    for (int v = 0; v < 256; ++v) {
        red[v] = l3[l2[l1[v]]];
        other[v] = l3[l1[v]];
    }
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            p[0] = red[p[0]];
            p[1] = other[p[1]];
            p[2] = other[p[2]];
        }
    }
    return 1;
}

int validateStopLocations(const float* locations, int count) {
    if (locations == nullptr || count < 1) return 0;
    // First exactly 0, last exactly 1, all within 0..1 and non-decreasing. The negated comparisons
    // make a NaN location fail and be rejected.
    if (!(locations[0] == 0.0f) || !(locations[count - 1] == 1.0f)) return 0;
    for (int i = 0; i < count; ++i) {
        if (!(locations[i] >= 0.0f && locations[i] <= 1.0f)) return 0;
        if (i + 1 < count && locations[i] > locations[i + 1]) return 0;
    }
    return 1;
}

bool fillStopTables(uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* alpha, int size, int filled,
                    const uint32_t* colors, const float* locations, int count) {
    if (red == nullptr || green == nullptr || blue == nullptr || alpha == nullptr || colors == nullptr) return false;
    if (size < 1 || filled < 1 || filled > size || !validateStopLocations(locations, count)) return false;
    // Colours are packed with alpha in bits 24..31, red 16..23, green 8..15 and blue 0..7.
    auto channel = [](uint32_t c, int shift) { return static_cast<int64_t>((c >> shift) & 0xFF); };
    const float span = static_cast<float>(size - 1);
    for (int i = 0; i + 1 < count; ++i) {
        // Stops that land on the same entry are skipped. Entry k mixes the colours by (p1 - k) and
        // (k - p0) over p1 - p0, truncating: with size 256 and stops at 0 and 1, entry 128 takes
        // (c0 * 127 + c1 * 128) / 255 per channel.
        const int64_t p0 = checkedInt(span * locations[i]);
        const int64_t p1 = checkedInt(span * locations[i + 1]);
        if (p0 >= p1) continue;
        const uint32_t c0 = colors[i], c1 = colors[i + 1];
        // Entries from filled on are not written, so only what the caller allocated is touched.
        const int64_t end = p1 < filled ? p1 : filled;
        for (int64_t k = p0; k < end; ++k) {
            auto mix = [&](int shift) {
                return static_cast<uint8_t>((channel(c0, shift) * (p1 - k) + channel(c1, shift) * (k - p0)) /
                                            (p1 - p0));
            };
            red[k] = mix(16);
            green[k] = mix(8);
            blue[k] = mix(0);
            alpha[k] = mix(24);
        }
    }
    // Segments stop short of p1, so the last entry takes the last colour here, but only when the
    // table is full.
    if (filled == size) {
        const uint32_t last = colors[count - 1];
        red[size - 1] = static_cast<uint8_t>(channel(last, 16));
        green[size - 1] = static_cast<uint8_t>(channel(last, 8));
        blue[size - 1] = static_cast<uint8_t>(channel(last, 0));
        alpha[size - 1] = static_cast<uint8_t>(channel(last, 24));
    }
    return true;
}

int buildStopTables(uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* alpha, int size, const uint32_t* colors,
                    const float* locations, int count) {
    return fillStopTables(red, green, blue, alpha, size, size, colors, locations, count) ? 1 : 0;
}

// Floor of the Euclidean length, e.g. 3 and 4 give 5. Clamping each axis to INT_MAX keeps both
// squares and their sum within 64 bits.
int radialDistance(int64_t dx, int64_t dy) {
    // Beyond 2^31 - 1 on an axis the distance saturates anyway; within it the squares fit.
    constexpr int64_t kAxis = INT_MAX;
    dx = dx < -kAxis ? -kAxis : (dx > kAxis ? kAxis : dx);
    dy = dy < -kAxis ? -kAxis : (dy > kAxis ? kAxis : dy);
    const int64_t sum = dx * dx + dy * dy;
    if (sum <= INT_MAX) return vexaSqrtFloor(static_cast<int>(sum));
    // The double root can be off by one, so it is nudged to the exact floor: 50000 and 50000 give
    // a sum of 5 * 10^9 and 70710.
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(sum)));
    while (r > 0 && r * r > sum) --r;
    while ((r + 1) * (r + 1) <= sum) ++r;
    return r > INT_MAX ? INT_MAX : static_cast<int>(r);
}

// Radius 1000 with a farthest distance of 300 allocates 301 entries but spreads the stops over
// 1001, as a full table would.
bool RadialStops::build(int radius, int maxDistance, const uint32_t* colors, const float* locations, int count) {
    if (radius < 0 || maxDistance < 0 || maxDistance > kMaxStopDistance) return false;
    // Only indices up to min(distance, radius) are ever read, so a huge radius costs no
    // more memory than the rectangle's farthest corner needs.
    const int filled = (maxDistance < radius ? maxDistance : radius) + 1;
    try {
        red.assign(filled, 0);
        green.assign(filled, 0);
        blue.assign(filled, 0);
        alpha.assign(filled, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // radius + 1 below would overflow at INT_MAX.
    if (radius == INT_MAX) return false;
    return fillStopTables(red.data(), green.data(), blue.data(), alpha.data(), radius + 1, filled, colors, locations,
                          count);
}

bool clipRect(const _VexaImage* image, int& left, int& top, int& width, int& height) {
    // 64-bit ends keep left + width from overflowing; a negative width or height leaves nothing
    // and returns false with the arguments untouched.
    int64_t x0 = left, y0 = top, x1 = static_cast<int64_t>(left) + width, y1 = static_cast<int64_t>(top) + height;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > image->nWidth) x1 = image->nWidth;
    if (y1 > image->nHeight) y1 = image->nHeight;
    if (x1 <= x0 || y1 <= y0) return false;
    left = static_cast<int>(x0);
    top = static_cast<int>(y0);
    width = static_cast<int>(x1 - x0);
    height = static_cast<int>(y1 - y0);
    return true;
}

// Per axis, the larger distance from the centre to the rectangle's first or last pixel, then their
// combined floor distance.
int farthestDistance(int left, int top, int width, int height, int centerX, int centerY) {
    auto far = [](int64_t lo, int64_t hi, int64_t c) {
        const int64_t a = c - lo < 0 ? lo - c : c - lo;
        const int64_t b = c - hi < 0 ? hi - c : c - hi;
        return a > b ? a : b;
    };
    return radialDistance(far(left, static_cast<int64_t>(left) + width - 1, centerX),
                          far(top, static_cast<int64_t>(top) + height - 1, centerY));
}

int radialGradientFill(_VexaImage* image, int left, int top, int width, int height, int centerX, int centerY,
                       int radius, const uint32_t* colors, const float* locations, int count) {
    if (!isRGBA32(image) || radius < 0 || colors == nullptr || !validateStopLocations(locations, count)) return 0;
    // The centre is clamped to the range StopTables.h describes, keeping the farthest distance
    // within the bound RadialStops::build checks.
    centerX = clampInt(centerX, kMinRadialCentre, kMaxRadialCentre);
    centerY = clampInt(centerY, kMinRadialCentre, kMaxRadialCentre);
    // A rectangle entirely off the record draws nothing and returns 1.
    if (!clipRect(image, left, top, width, height)) return 1;
    RadialStops stops;
    if (!stops.build(radius, farthestDistance(left, top, width, height, centerX, centerY), colors, locations, count)) {
        return 0;
    }
    for (int y = top; y < top + height; ++y) {
        unsigned char* p =
            image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow + static_cast<ptrdiff_t>(left) * 4;
        const int64_t dy = static_cast<int64_t>(y) - centerY;
        for (int x = left; x < left + width; ++x, p += 4) {
            int d = radialDistance(static_cast<int64_t>(x) - centerX, dy);
            // d is at most the farthest distance and at most radius, so it stays below the tables'
            // filled size.
            if (d > radius) d = radius;
            p[0] = stops.red[d];
            p[1] = stops.green[d];
            p[2] = stops.blue[d];
            p[3] = stops.alpha[d];
        }
    }
    return 1;
}

int radialGradientLayer(_VexaImage* image, const uint32_t* colors, const float* locations, int count) {
    if (image == nullptr) return 0;
    // A 300 x 400 record gets centre (150, 200) and radius 250, the half-diagonal.
    const int cx = image->nWidth / 2, cy = image->nHeight / 2;
    const int radius =
        checkedInt(std::sqrt(static_cast<double>(static_cast<int64_t>(cx) * cx + static_cast<int64_t>(cy) * cy)));
    return radialGradientFill(image, 0, 0, image->nWidth, image->nHeight, cx, cy, radius, colors, locations, count);
}

}  // namespace vexa
