/*
 * Retouches a face in 32-bit RGBA images from eye and mouth coordinates. It lifts dark circles
 * under each eye, sharpens the eyes by laying blur-and-high-pass detail back with overlay, shades
 * a nose contour, and whitens alpha-marked teeth. Most operations paint on a clone of the image
 * and blend it back, so a failed clone leaves the image as it was; toothWhiten alone writes in
 * place. grayLevel and scalePixel carry the brightness changes: channels scale by a ratio of grey
 * levels, so a pixel's grey moves while its channels move in proportion.
 */
#include "VexaImage/VexaFaceRetouch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "VexaImage/VexaLiquefy2.h"
#include "VexaImage/beautify/VexaBeautify.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/blur/VexaBlur.h"

namespace vexa {

namespace {

// Rows are nBytesPerRow apart with four bytes per pixel, and offsets are taken in ptrdiff_t so
// large images don't overflow int. There is no bounds check, so callers keep x and y inside the
// image.
inline unsigned char* at(const _VexaImage* image, int x, int y) {
    return image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow + static_cast<ptrdiff_t>(x) * 4;
}

// Multiplies each channel by target / grey so the pixel's grey level heads to target, and
// byteFromFloat turns each result back into a byte. A black pixel (grey 0) is left as it is, which
// also avoids dividing by zero.
void scalePixel(unsigned char* p, float target) {
    const int k = grayLevel(p);
    if (k == 0) return;
    for (int c = 0; c < 3; ++c) p[c] = byteFromFloat(static_cast<float>(p[c]) / static_cast<float>(k) * target);
}

// A divisor of 0 counts 1.
float divisor(int v) { return v == 0 ? 1.0f : static_cast<float>(v); }

// Half-open rectangle; empty when either span is zero or negative, which happens when clamped
// bounds cross.
struct Region {
    int x0, y0, x1, y1;  // x1, y1 exclusive
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Lifts the grey of region r in work toward a target taken from source, fading toward the region's
// edges. Only source is read, so each eye region sees the original pixels. f, 0..1, sets both how
// far the target leans toward the bright values and how far each pixel is pushed.
void retouchRegion(_VexaImage* work, const _VexaImage* source, const Region& r, float f) {
    if (r.empty()) return;
    std::vector<int> grey;
    grey.reserve(static_cast<size_t>(r.x1 - r.x0) * (r.y1 - r.y0));
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) grey.push_back(grayLevel(at(source, x, y)));
    const int n = static_cast<int>(grey.size());
    // Trimmed mean: the darkest and brightest sixth (c values each) are skipped. With n = 12, c =
    // 2, indices 2..9 give 8 values, which are divided by 4 * 12 / 6 = 8.
    quickSort(grey.data(), 0, n - 1);
    const int c = n / 6;
    double sum = 0;
    for (int i = c; i < n - c; ++i) sum += grey[i];
    const float mean = c >= n - c ? 0.0f : static_cast<float>(sum / divisor(4 * n / 6));
    // Fewer than six values: the brightest stands for the trimmed top.
    const int v = grey[std::min(n - c, n - 1)];
    // target lies between the trimmed mean and v: f = 0 gives the mean and f = 1 gives v. For
    // example, mean 100, v 160 and f 0.5 give 130.
    const int target = checkedInt(mean + f * (static_cast<float>(v) - mean));
    const int wr = r.x1 - r.x0, hr = r.y1 - r.y0;
    const float quarter = divisor(wr / 4);
    // Vertical weight rises from 0 to 1 over the first two sixths of the height and falls over the
    // last sixth. With hr = 60 the ramps cover rows 0..19 and 50..59 relative to y0.
    for (int y = r.y0; y < r.y1; ++y) {
        float vertical = 1.0f;
        if (y < r.y0 + 2 * hr / 6) {
            vertical = static_cast<float>(y - r.y0) / divisor(2 * hr / 6);
        } else if (y >= r.y0 + 5 * hr / 6) {
            vertical = static_cast<float>(r.y0 + hr - y) / divisor(hr / 6);
        }
        for (int x = r.x0; x < r.x1; ++x) {
            const int dx = x - r.x0;
            float o = 1.0f;
            // Horizontal weight ramps over the left and right quarters. wr = 20 gives o = 0.4 at
            // dx = 2 and 0.6 at dx = 17.
            if (dx < wr / 4) {
                o = static_cast<float>(dx) / quarter;
            } else if (dx >= wr - wr / 4) {
                o = static_cast<float>(wr - dx) / quarter;
            }
            o *= vertical;
            const unsigned char* s = at(source, x, y);
            unsigned char* p = at(work, x, y);
            const int k = grayLevel(s);
            // Black source pixels keep what work already holds, the cloned value.
            if (k == 0) continue;
            // Because of std::abs, k2 is at least k: pixels darker or lighter than target are both
            // lifted by f times their distance from it.
            const int k2 = checkedInt(static_cast<float>(k) + f * static_cast<float>(std::abs(target - k)));
            for (int ch = 0; ch < 3; ++ch) {
                const float colour = static_cast<float>(s[ch]);
                // Each channel is scaled by k2 / k and mixed with the original colour by weight o,
                // so the change fades out toward the region's borders.
                p[ch] = byteFromFloat(o * (colour / static_cast<float>(k) * static_cast<float>(k2)) +
                                      (1.0f - o) * colour);
            }
        }
    }
}

}  // namespace

// The weights add to 1024, so after the shift white gives 255 and every result stays within
// 0..255.
int grayLevel(const unsigned char* p) { return (307 * p[0] + 604 * p[1] + 113 * p[2]) >> 10; }

void brightenPixel(unsigned char* p, float amount) {
    scalePixel(p, static_cast<float>(grayLevel(p)) + amount);
}

void darkenPixel(unsigned char* p, float amount) {
    scalePixel(p, static_cast<float>(grayLevel(p)) - amount);
}

void quickSort(int* values, int first, int last) {
    // Any ascending sort gives the same values; this one has no worst-case recursion depth.
    if (values == nullptr || first >= last) return;
    std::sort(values + first, values + last + 1);
}

// Geometry comes from half the horizontal eye spacing, h. Each region spans q + s either side of
// the eye (about 4h/3 wide) and 2t rows starting u below the eye. With eyes 100 apart: h = 50, q =
// t = 25, s ≈ 8.3, giving a region about 67 wide and 50 tall starting about 6 rows under the eye.
int removeDarkCircles(_VexaImage* image, int x1, int y1, int x2, int y2, int level) {
    if (!isRGBA32(image)) return -1;
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) return -1;
    const float f = static_cast<float>(clampInt(level, 0, 100)) / 100.0f;
    const double h = std::floor((static_cast<double>(x2) - x1) * 0.5 + 0.5);
    const double q = h / 2;
    const double t = std::floor(q + 0.5);
    const double s = h / 6;
    const int u = checkedInt(t / 4);
    const int w = image->nWidth, hgt = image->nHeight;
    auto region = [&](int ex, int ey) {
        const int left = clampInt(checkedInt(ex - q - s), 0, w - 1);
        const int right = clampInt(checkedInt(ex + q + s), 0, w - 1);
        const int top = clampInt(checkedInt(static_cast<double>(ey) + u), 0, hgt - 1);
        const int bottom = clampInt(checkedInt(static_cast<double>(ey) + u + 2 * t), 0, hgt - 1);
        return Region{left, top, right, bottom};
    };
    ScopedImage work;
    // Both regions are painted into the clone from the untouched image, then the clone goes over
    // the image with normal blending at 100.
    if (cloneImage(work.get(), image) == 0) return -1;
    retouchRegion(work.get(), image, region(x1, y1), f);
    retouchRegion(work.get(), image, region(x2, y2), f);
    blendLayerCpu(image, work.get(), kChannelsColour, kBlendNormal, 100);
    return 0;
}

int brightenEyes(_VexaImage* image, int x1, int y1, int x2, int y2, int level) {
    if (!isRGBA32(image) || level == 0) return 0;
    x1 = warp::clampCoordinate(x1), y1 = warp::clampCoordinate(y1);
    x2 = warp::clampCoordinate(x2), y2 = warp::clampCoordinate(y2);
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    // e is the integer eye distance; each eye gets a box 2e/3 wide and e/2 tall centred on it.
    const int e = static_cast<int>(isqrt64(dx * dx + dy * dy));
    struct Rect {
        int x, y, w, h;
    };
    // Clipped to the image, the high-pass's inclusive right and bottom edges included.
    auto clip = [image](int x, int y, int w, int h) {
        const int left = std::max(0, x), top = std::max(0, y);
        const int right = std::min(image->nWidth - 1, x + w), bottom = std::min(image->nHeight - 1, y + h);
        // Width and height are right − left, not pixel counts. -1 marks a box wholly off the
        // image, while 0 still reaches the blur and high-pass but not the blend.
        return Rect{left, top, std::max(-1, right - left), std::max(-1, bottom - top)};
    };
    const Rect rects[2] = {clip(x1 - e / 3, y1 - e / 4, 2 * e / 3, e / 2), clip(x2 - e / 3, y2 - e / 4, 2 * e / 3, e / 2)};
    // a1/a2 receive the blurred copies and b1/b2 the detail layers, one pair per pass, all cloned
    // from the untouched image. A failed clone returns 0 before anything changes.
    ScopedImage a1, a2, b1, b2;
    if (!cloneImage(a1.get(), image) || !cloneImage(a2.get(), image) || !cloneImage(b1.get(), image) ||
        !cloneImage(b2.get(), image)) {
        return 0;
    }
    struct Pass {
        _VexaImage* blurred;
        _VexaImage* detail;
        float sigma;
        int radius;
        int opacity;
    };
    // Pass one is the wider blur with opacity up to 255 at level 100; pass two is narrower with
    // opacity up to 150. Level 50 gives roughly 128 and 75.
    const Pass passes[2] = {{a1.get(), b1.get(), 4.0f, 5, checkedInt(level / 100.0f * 255.0f)},
                            {a2.get(), b2.get(), 3.0f, 3, checkedInt(level / 100.0f * 150.0f)}};
    // Both boxes are blurred before either high-pass reads p.blurred, so where the boxes overlap
    // the detail comes from fully blurred pixels.
    for (const Pass& p : passes) {
        for (const Rect& r : rects) {
            if (r.w < 0 || r.h < 0) continue;
            eyeBlur(p.blurred, r.x, r.y, r.w, r.h, kChannelsColour, p.sigma, p.radius);
        }
        for (const Rect& r : rects) {
            if (r.w < 0 || r.h < 0) continue;
            highPassRect(p.detail, p.blurred, r.x, r.y, r.w, r.h, 2.0, 128);
        }
    }
    // Each detail layer is overlay-blended over its boxes, the first pass before the second, so
    // the second works on the first's result.
    for (const Pass& p : passes) {
        for (const Rect& r : rects) {
            if (r.w <= 0 || r.h <= 0) continue;
            blendLayerRectCpu(image, p.detail, r.x, r.y, r.w, r.h, r.x, r.y, r.w, r.h, kChannelsColour, kBlendOverlay,
                              p.opacity);
        }
    }
    return 1;
}

int baseHno(_VexaImage* image, int x1, int y1, int x2, int y2, int mouthX, int mouthY, int level) {
    if (!isRGBA32(image)) return -1;
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) return -1;
    const int w = image->nWidth, h = image->nHeight;
    if (x1 >= w || x2 >= w || y1 >= h || y2 >= h) return -1;
    x1 = warp::clampCoordinate(x1), y1 = warp::clampCoordinate(y1);
    x2 = warp::clampCoordinate(x2), y2 = warp::clampCoordinate(y2);
    mouthX = warp::clampCoordinate(mouthX), mouthY = warp::clampCoordinate(mouthY);
    const int depth = clampInt(level, 0, 100) / 3;
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const double ed = std::sqrt(dx * dx + dy * dy);
    // Eyes one above the other leave no columns for the contour.
    if (dx == 0) return 0;
    const double k = dy / dx;
    int x0 = checkedInt(x1 + ed * k / 1.5);
    int y0 = std::min(y1, y2);
    if (y1 == y2) x0 = x1, y0 = y1;
    const double cx = (static_cast<double>(x1) + x2) / 2, cy = (static_cast<double>(y1) + y2) / 2;
    const double toMouth = std::sqrt((mouthX - cx) * (mouthX - cx) + (mouthY - cy) * (mouthY - cy));
    const double halfEd = std::trunc(ed / 2);
    const int top = checkedInt(y0 - halfEd * 0.5);
    const int b = checkedInt(0.75 * toMouth + halfEd * 0.5);
    noseContour(image, x0, top, checkedInt(dx), b, k, depth);
    return 0;
}

// Paints on a copy over rows top..top+b−1, a columns per row. Each row is shifted left by
// round(rel·k) so the strip follows the eye line, and the copy goes back at opacity 178. Returns 0
// for a bad image or failed clone, else 1, including for an empty strip.
int noseContour(_VexaImage* image, int x0, int top, int a, int b, double k, int d) {
    if (!isRGBA32(image)) return 0;
    if (a <= 0 || b <= 0) return 1;
    ScopedImage copy;
    if (cloneImage(copy.get(), image) == 0) return 0;
    const float fa = static_cast<float>(a);
    // Columns are split into seventeenths. 8/17..9/17 is a brightened ridge; 3/17..8/17 and
    // 9/17..14/17 are darkened flanks peaking at 6/17 and 11/17; other columns are untouched.
    const float p3 = 3.0f * fa / 17, p6 = 6.0f * fa / 17, p8 = 8.0f * fa / 17, mid = fa * 8.5f / 17;
    const float p9 = 9.0f * fa / 17, p11 = 11.0f * fa / 17, p14 = 14.0f * fa / 17;
    const float fd = static_cast<float>(d);
    // Rows and columns are computed in 64 bits so top + b and x0 + jj can't overflow, and any off
    // the image are skipped.
    const int64_t rowEnd = std::min<int64_t>(int64_t{top} + b, image->nHeight);
    for (int64_t i = std::max<int64_t>(top, 0); i < rowEnd; ++i) {
        const int64_t shift = static_cast<int64_t>(std::floor(static_cast<double>(i - top) * k + 0.5));
        const int64_t rel = i - top;
        for (int jj = 0; jj < a; ++jj) {
            const int64_t column = int64_t{x0} + jj - shift;
            if (column < 0 || column >= image->nWidth) continue;
            unsigned char* p = at(copy.get(), static_cast<int>(column), static_cast<int>(i));
            const float j = static_cast<float>(jj);
            if (j >= p8 && j <= p9) {
                const float v = j < mid ? j - p8 : p9 - j;
                // A peaks at d in the ridge centre (v = a/34). B ramps over the first and last
                // sixth of rows to a plateau of 4A/6, so brightenPixel adds at most d/6; for
                // example, d = 33 gives 5.5.
                const int A = checkedInt(17.0f * fd * v / (fa / 2));
                int B;
                if (rel <= b / 6) {
                    B = static_cast<int>(4 * rel * A / b);
                } else if (rel <= 5 * b / 6) {
                    B = 4 * A / 6;
                } else {
                    B = static_cast<int>(4 * (b - rel) * A / b);
                }
                brightenPixel(p, static_cast<float>(B) / 4);
                continue;
            }
            float c;
            if (j >= p3 && j < p6) {
                // Each flank peaks at c = d: at j = 6a/17, 17d(3a/17)/(3a) = d.
                c = 17 * fd * (j - p3) / (3 * fa);
            } else if (j >= p6 && j < p8) {
                c = 17 * fd * (p8 - j) / (2 * fa);
            } else if (j > p9 && j <= p11) {
                c = 17 * fd * (j - p9) / (2 * fa);
            } else if (j > p11 && j <= p14) {
                c = 17 * fd * (p14 - j) / (3 * fa);
            } else {
                continue;
            }
            const int ci = checkedInt(c);
            const float quarterRows = divisor(b / 4);
            // The row factor ramps over the first and last quarter of b and is full in between.
            // Only 0.7 of it is applied, so d = 33 darkens by about 23 on the plateau.
            int f;
            if (rel < b / 4) {
                f = checkedInt(static_cast<float>(rel) / quarterRows * static_cast<float>(ci));
            } else if (rel < b - b / 4) {
                f = ci;
            } else {
                f = checkedInt(static_cast<float>(b - rel) / quarterRows * static_cast<float>(ci));
            }
            darkenPixel(p, 0.7f * static_cast<float>(f));
        }
    }
    blendLayerCpu(image, copy.get(), kChannelsColour, kBlendNormal, 178);
    return 1;
}

// Walks column x down from first and returns the row where the run ends. That is a row whose next
// row is transparent, a listed stop point, or a vertical sliver one pixel wide (opaque above and
// below, transparent left and right). Returns h if the run reaches the last row, and 0 for a start
// out of range or no end. The range checks keep every neighbour read inside the image.
int findToothRunEnd(const _VexaImage* image, int x, int first, const int* stops, int count) {
    const int h = image->nHeight;
    if (first < 1 || first > h - 1 || x < 1 || x > image->nWidth - 2) return 0;
    auto opaque = [image](int px, int py) { return at(image, px, py)[3] != 0; };
    auto isStop = [&](int py) {
        // Pairs are read only while both halves exist, so an odd trailing value is ignored; a null
        // list means no stops.
        for (int i = 0; stops != nullptr && i + 1 < count; i += 2)
            if (stops[i] == x && stops[i + 1] == py) return true;
        return false;
    };
    for (int i = first; i <= h - 2; ++i) {
        if (opaque(x, i) && !opaque(x, i + 1)) return i;
        if (isStop(i)) return i;
        if (opaque(x, i - 1) && opaque(x, i + 1) && !opaque(x - 1, i) && !opaque(x + 1, i)) return i;
    }
    return opaque(x, h - 1) ? h : 0;
}

// Alpha marks what to whiten. Each opaque run found in the interior columns has every colour
// raised by an amount peaking at its middle, then the scan resumes past the run's end. The top row
// and border columns never change.
int toothWhiten(_VexaImage* image, const int* stops, int count) {
    if (!isRGBA32(image)) return 0;
    const int w = image->nWidth, h = image->nHeight;
    for (int x = 1; x <= w - 2; ++x) {
        int y = 1;
        while (y <= h - 2) {
            if (at(image, x, y)[3] == 0) {
                ++y;
                continue;
            }
            const int e = findToothRunEnd(image, x, y + 1, stops, count);
            if (e == 0) {
                ++y;
                continue;
            }
            const int mid = (y + e) / 2, half = (e - y) / 2;
            for (int j = y; j < e && half > 0; ++j) {
                // For a run with y = 10 and e = 30: mid 20, half 10, cap 20. Row 10 gets 0, row 16
                // (g = 0.6, scaled to about 0.86) about 17, and rows 18..22 the full 20.
                float g = 1.0f - static_cast<float>(std::abs(j - mid)) / static_cast<float>(half);
                g = g > 0.7f ? 1.0f : g * 10.0f / 7.0f;
                // The cap grows with run length but stops at 50.
                const int amount = checkedInt(static_cast<float>(std::min(2 * half, 50)) * g);
                unsigned char* p = at(image, x, j);
                for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] + amount);
            }
            // Row e itself is not whitened; the scan continues after it, and e = h ends the
            // column.
            y = e + 1;
        }
    }
    return 1;
}

}  // namespace vexa
