/*
 * Reshapes a face in place with radial warps centred on points derived from the eyes and mouth.
 * Each FaceWarp kind pairs a radial profile, strength by distance built for the disc's radius,
 * with angular tables over 401 steps. faceWarp multiplies the two by a signed factor and hands the
 * per-pixel push to warp::pushAlongRadius. The faceShape functions build a Face from clamped
 * points, take the given rectangle or faceRect's, and run a fixed sequence of warps, some after
 * cheekUp. Each warp acts on the previous one's result, with factors scaled by strength and
 * rectangle width.
 */
#include "VexaImage/VexaFaceShape.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "VexaImage/VexaLiquefy2.h"

namespace vexa {

namespace {

using Profile = std::vector<float>;

// Radial profile builders: entries 0..count-1 of a profile for radius r; false when a piece
// would divide by zero.
bool formA(Profile& p, int r, double s1, double s2, float peak, bool sameSlope) {
    // Zero up to o = s1·r, rising to peak at e = s2·r, then falling: over e − o entries with
    // sameSlope, else over r − e + 1 so it nears 0 at r. With r = 100 and Oval1's 0.5, 0.75, 0.8:
    // o = 50, e = 75, and i = 60 and i = 90 both give 0.32.
    const int o = checkedInt(s1 * r), e = checkedInt(s2 * r);
    if (e - o <= 0) return false;
    const int fall = sameSlope ? e - o : r - e + 1;
    for (int i = 0; i < static_cast<int>(p.size()); ++i) {
        if (i <= o) {
            p[i] = 0;
        } else if (i <= e) {
            p[i] = peak * static_cast<float>(i - o) / static_cast<float>(e - o);
        } else {
            p[i] = peak - peak * static_cast<float>(i - e) / static_cast<float>(fall);
        }
    }
    return true;
}

// Triangle: zero up to o, peak at t, back to zero at u and beyond. Round1's 0.4, 0.6, 0.8 with r =
// 100 covers 40..80 and peaks at 60.
bool formB(Profile& p, int r, double s1, double s2, double s3, float peak) {
    const int o = checkedInt(s1 * r), t = checkedInt(s2 * r), u = checkedInt(s3 * r);
    if (t - o <= 0 || u - t <= 0) return false;
    for (int i = 0; i < static_cast<int>(p.size()); ++i) {
        if (i <= o) {
            p[i] = 0;
        } else if (i <= t) {
            p[i] = peak * static_cast<float>(i - o) / static_cast<float>(t - o);
        } else if (i <= u) {
            p[i] = peak - peak * static_cast<float>(i - t) / static_cast<float>(u - t);
        } else {
            p[i] = 0;
        }
    }
    return true;
}

// Fixed triangle from 0.1r to 0.9r, with 0.4 at its middle.
bool formC(Profile& p, int r) {
    const int m = checkedInt(0.1 * r), n = checkedInt(0.9 * r), mid = (m + n) / 2;
    if (mid - m <= 0 || n - mid <= 0) return false;
    for (int i = 0; i < static_cast<int>(p.size()); ++i) {
        if (i <= m) {
            p[i] = 0;
        } else if (i <= mid) {
            p[i] = 0.4f * static_cast<float>(i - m) / static_cast<float>(mid - m);
        } else if (i <= n) {
            p[i] = 0.4f - 0.4f * static_cast<float>(i - mid) / static_cast<float>(n - mid);
        } else {
            p[i] = 0;
        }
    }
    return true;
}

// Trapezoid of height 0.3. With r = 100 it rises over 10..20, holds to 40 and falls to 0 at 50.
bool formD(Profile& p, int r) {
    const int e = checkedInt(0.1 * r), o = checkedInt(0.5 * r), q = (o - e) / 4;
    const int plateauEnd = e + (o - e) * 3 / 4;
    if (q <= 0 || o - plateauEnd <= 0) return false;
    for (int i = 0; i < static_cast<int>(p.size()); ++i) {
        if (i <= e) {
            p[i] = 0;
        } else if (i <= e + q) {
            p[i] = 0.3f * static_cast<float>(i - e) / static_cast<float>(q);
        } else if (i <= plateauEnd) {
            p[i] = 0.3f;
        } else if (i <= o) {
            p[i] = 0.3f - 0.3f * static_cast<float>(i - plateauEnd) / static_cast<float>(o - plateauEnd);
        } else {
            p[i] = 0;
        }
    }
    return true;
}

using Angular = std::function<float(int)>;

// Piecewise-linear angular profiles over 0..400.
float oval1Q(int i) { return i <= 100 ? 0.2f + 0.002f * i : (i <= 268 ? 0.4f - (0.4f / 168) * (i - 100) : 0.0f); }
float oval1N(int i) { return i <= 134 ? 0.2f - (0.2f / 134) * i : 0.0f; }
float oval2Q(int i) {
    return i <= 80 ? 0.0f : (i <= 160 ? 0.00625f * (i - 80) : (i <= 280 ? 0.5f : 0.5f - (0.5f / 121) * (i - 280)));
}
// oval3Q and cone3Q keep rising to the end of the range, reaching nearly 0.5 and 0.6 at 400.
float oval3Q(int i) { return i <= 240 ? 0.0f : (i <= 320 ? 0.0025f * (i - 240) : 0.2f + (0.3f / 81) * (i - 320)); }
float square2Q(int i) { return i <= 120 ? 0.0f : (i <= 200 ? 0.00625f * (i - 120) : 0.5f - (0.5f / 201) * (i - 200)); }
float square3Q(int i) { return i <= 160 ? 0.0f : (i <= 280 ? 0.0025f * (i - 160) : 0.3f - (0.3f / 121) * (i - 280)); }
float round1Q(int i) { return i <= 160 ? 0.3f : (i <= 280 ? 0.3f - 0.0025f * (i - 160) : 0.0f); }
float round1N(int i) { return i <= 80 ? 0.3f - 0.00375f * i : 0.0f; }
float round2Q(int i) { return i <= 160 ? 0.0f : (i <= 320 ? 0.003125f * (i - 160) : 0.5f - (0.5f / 81) * (i - 320)); }
float cone1Q(int i) {
    return i <= 80 ? 0.3f + 0.005f * i : (i <= 200 ? 0.7f + 0.0025f * (i - 80) : 1.0f - (1.0f / 201) * (i - 200));
}
float cone1N(int i) { return i <= 134 ? 0.3f - (0.3f / 134) * i : 0.0f; }
float cone2Q(int i) { return i <= 40 ? 0.0f : (i <= 160 ? 0.005f * (i - 40) : (i <= 280 ? 0.6f - 0.005f * (i - 160) : 0.0f)); }
float cone3Q(int i) { return i <= 120 ? 0.0f : (i <= 320 ? 0.001f * (i - 120) : 0.2f + (0.4f / 81) * (i - 320)); }
float gold1Q(int i) { return i <= 160 ? 0.3f - (0.3f / 160) * i : 0.0f; }
float gold2Q(int i, bool rising) {
    if (i <= 120) return 0.0f;
    if (i <= 200) return 0.00375f * (i - 120);
    return rising ? 0.3f + (0.2f / 201) * (i - 200) : 0.3f - (0.2f / 201) * (i - 200);
}
float zero(int) { return 0.0f; }

// Decides negative angle indices: OneSided skips those pixels, TwoSided reads the n table, and
// Symmetric reads q at the mirrored index.
enum class Sides { OneSided, TwoSided, Symmetric };

struct Member {
    std::function<bool(Profile&, int)> radial;
    Angular q;
    Angular n;
    Sides sides;
};

// Binds each warp kind to its profiles. A falls to r, while A2 falls as steeply as it rose. A
// value not listed returns a Member with empty functions.
Member member(FaceWarp which) {
    using std::placeholders::_1;
    using std::placeholders::_2;
    auto A = [](double s1, double s2, float peak) {
        return [=](Profile& p, int r) { return formA(p, r, s1, s2, peak, false); };
    };
    auto A2 = [](double s1, double s2, float peak) {
        return [=](Profile& p, int r) { return formA(p, r, s1, s2, peak, true); };
    };
    auto B = [](double s1, double s2, double s3, float peak) {
        return [=](Profile& p, int r) { return formB(p, r, s1, s2, s3, peak); };
    };
    switch (which) {
        case FaceWarp::Oval1: return {A2(0.5, 0.75, 0.8f), oval1Q, oval1N, Sides::TwoSided};
        case FaceWarp::Oval2: return {A(0.6, 0.8, 0.6f), oval2Q, nullptr, Sides::OneSided};
        case FaceWarp::Oval3: return {A(0.6, 0.8, 0.6f), oval3Q, nullptr, Sides::OneSided};
        case FaceWarp::Square2: return {A(0.5, 0.7, 0.4f), square2Q, nullptr, Sides::OneSided};
        case FaceWarp::Square3: return {A(0.6, 0.8, 0.6f), square3Q, nullptr, Sides::OneSided};
        case FaceWarp::Round1: return {B(0.4, 0.6, 0.8, 0.4f), round1Q, round1N, Sides::TwoSided};
        case FaceWarp::Round2: return {A(0.6, 0.7, 0.4f), round2Q, nullptr, Sides::OneSided};
        case FaceWarp::Cone1: return {A(0.6, 0.8, 0.4f), cone1Q, cone1N, Sides::TwoSided};
        case FaceWarp::Cone2: return {B(0.5, 0.7, 0.9, 0.6f), cone2Q, nullptr, Sides::OneSided};
        case FaceWarp::Cone3: return {A(0.6, 0.8, 0.6f), cone3Q, nullptr, Sides::OneSided};
        case FaceWarp::Gold1: return {[](Profile& p, int r) { return formC(p, r); }, gold1Q, nullptr, Sides::Symmetric};
        case FaceWarp::Gold2Falling:
            return {[](Profile& p, int r) { return formD(p, r); }, [](int i) { return gold2Q(i, false); }, zero,
                    Sides::TwoSided};
        case FaceWarp::Gold2Rising:
            return {[](Profile& p, int r) { return formD(p, r); }, [](int i) { return gold2Q(i, true); }, zero,
                    Sides::TwoSided};
    }
    return {};
}

struct Face {
    IntPoint left, right, mouth;
    int64_t ed = 0;    // eye distance
    double tilt = 0;
    bool eyesApart = false;
    IntPoint c;   // eye centre
    IntPoint mc;  // midpoint of mouth and eye centre
};

// Clamps the three points, then derives the eye distance by integer square root and the tilt as
// asin(dy / ed). It also derives the eye centre and the midpoint between that centre and the
// mouth. eyesApart stays false when the eyes coincide, and warpAt then does nothing.
Face faceFrom(IntPoint left, IntPoint right, IntPoint mouth) {
    Face f;
    auto clampPoint = [](IntPoint p) { return IntPoint{warp::clampCoordinate(p.x), warp::clampCoordinate(p.y)}; };
    f.left = clampPoint(left), f.right = clampPoint(right), f.mouth = clampPoint(mouth);
    const int64_t dx = int64_t{f.right.x} - f.left.x, dy = int64_t{f.right.y} - f.left.y;
    f.ed = isqrt64(dx * dx + dy * dy);
    if (f.ed > 0) {
        const double sine = static_cast<double>(dy) / static_cast<double>(f.ed);
        f.eyesApart = sine >= -1.0 && sine <= 1.0;
        if (f.eyesApart) f.tilt = std::asin(sine);
    }
    f.c = {(f.left.x + f.right.x) / 2, (f.left.y + f.right.y) / 2};
    f.mc = {(f.mouth.x + f.c.x) / 2, (f.mouth.y + f.c.y) / 2};
    return f;
}

// The rectangle's diagonal length, squared in 64 bits before the integer root.
int diagonal(const FaceRect& r) {
    return static_cast<int>(isqrt64(int64_t{r.width} * r.width + int64_t{r.height} * r.height));
}

// The larger of p's horizontal distances to the rectangle's left and right edges, used as a warp
// radius.
int reachTo(const FaceRect& r, IntPoint p) {
    return static_cast<int>(std::max(int64_t{r.x} + r.width - p.x, int64_t{p.x} - r.x));
}

int factorOf(double v) { return checkedInt(v); }

// The rectangle given, or faceRect's when all four are 0.
FaceRect rectFor(const _VexaImage* image, FaceRect rect, const Face& f) {
    if (rect.x == 0 && rect.y == 0 && rect.width == 0 && rect.height == 0) {
        faceRect(image, &rect, 4, f.left, f.right, f.mouth.y);
    }
    return rect;
}

// The radius is clamped to ±kMaxWarpCoordinate before narrowing to int, and the face tilt always
// goes with it.
int warpAt(_VexaImage* image, FaceWarp which, IntPoint c, int64_t radius, int factor, const Face& f) {
    if (!f.eyesApart) return 0;
    return faceWarp(image, which, c.x, c.y, static_cast<int>(std::clamp<int64_t>(radius, -kMaxWarpCoordinate,
                                                                                   kMaxWarpCoordinate)),
                    factor, f.tilt);
}

}  // namespace

// Returns 0 for an unwarpable image, factor 0, a disc under radius 1 or a profile that can't be
// built. Returns 1 when the disc reaches no pixel, else pushAlongRadius's result.
int faceWarp(_VexaImage* image, FaceWarp which, int cx, int cy, int radius, int factor, double tilt) {
    if (!warp::warpable(image) || factor == 0) return 0;
    const warp::Disc d = warp::clampedDisc(image, cx, cy, radius);
    if (d.radius < 1) return 0;
    // Only the entries a pixel of the image can reach; two when none can.
    Profile radial(static_cast<size_t>(d.any ? d.reach : 1) + 1);
    const Member m = member(which);
    if (!m.radial(radial, d.radius)) return 0;
    if (!d.any) return 1;
    // The angular tables are sampled once, so the per-pixel callback reads arrays instead of
    // calling std::function.
    float q[401], n[401];
    for (int i = 0; i <= 400; ++i) {
        q[i] = m.q(i);
        n[i] = m.n ? m.n(i) : 0.0f;
    }
    const int count = static_cast<int>(radial.size());
    return warp::pushAlongRadius(image, d, [&](float dist, float ux, float uy) -> std::optional<float> {
        // asin of the vertical component alone gives mirrored left and right directions the same
        // angle, so one table covers both halves. Tilt is removed on the ux > 0 side and added on
        // the other so the mirror follows the eye line.
        double a = std::asin(static_cast<double>(uy));
        a = ux > 0 ? a - tilt : a + tilt;
        // 255 per radian maps ±π/2 to about ±400. When tilt pushes past, w = 410 folds to 390 and
        // −410 to −390, and the clamp keeps the index in range.
        int w = checkedInt(255 * a);
        if (w >= 401) w = 800 - w;
        if (w < -400) w = -w - 800;
        w = std::clamp(w, -400, 400);
        float value;
        if (w >= 0 || m.sides == Sides::Symmetric) {
            value = q[std::abs(w)];
        } else if (m.sides == Sides::TwoSided) {
            value = n[-w];
        } else {
            return std::nullopt;
        }
        // Push = angular value × factor × radial entry at the pixel's distance, with the distance
        // capped at the last entry.
        return value * static_cast<float>(factor) * radial[std::min(checkedInt(dist), count - 1)];
    });
}

// Eyes are ordered by x, and the box is built from h, half the eye spacing. It starts 1.5h left of
// the left eye and half the eye-to-mouth drop m above the eye line, never below 0. It is 5h wide
// and 2m tall, cut at the right and bottom edges. Eyes at x 100 and 200, y 200, with mouth y 300
// give (25, 150, 250, 200) in a large image.
int faceRect(const _VexaImage* image, FaceRect* out, int pointCount, IntPoint leftEye, IntPoint rightEye,
             int mouthY) {
    if (image == nullptr || out == nullptr || pointCount != 4) return 0;
    if (leftEye.x > rightEye.x) std::swap(leftEye, rightEye);
    const int64_t h = (int64_t{rightEye.x} - leftEye.x) / 2;
    const int64_t e = (int64_t{leftEye.y} + rightEye.y) / 2;
    const int64_t m = std::max<int64_t>(0, int64_t{mouthY} - e);
    const int64_t x = std::max<int64_t>(0, leftEye.x - 3 * h / 2);
    const int64_t y = e < m / 2 ? 0 : e - m / 2;
    const int64_t width = x + 5 * h > image->nWidth ? image->nWidth - x : 5 * h;
    const int64_t height = y + 2 * m > image->nHeight ? image->nHeight - y : 2 * m;
    auto fit = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    *out = {fit(x), fit(y), fit(width), fit(height)};
    return 1;
}

// Three warps centred on mc, each on the previous result. Factors scale with s and rect width per
// 300 pixels, so s = 30 on width 300 gives about 21, 25 and −18, the last over 1.1 times the
// reach.
int faceShapeOval(_VexaImage* image, FaceRect rect, IntPoint mouth, IntPoint left, IntPoint right, int s) {
    if (!isRGBA32(image) || s == 0) return 0;
    const Face f = faceFrom(left, right, mouth);
    rect = rectFor(image, rect, f);
    const double w = rect.width;
    const int reach = reachTo(rect, f.mc);
    warpAt(image, FaceWarp::Oval1, f.mc, reach, factorOf(s * 0.7 * w / 300), f);
    warpAt(image, FaceWarp::Oval2, f.mc, reach, factorOf(s * 0.84 * w / 300), f);
    warpAt(image, FaceWarp::Oval3, f.mc, checkedInt(1.1 * reach), factorOf(s * -0.6 * w / 300), f);
    return 1;
}

namespace {
// pointCa lies halfway from the eye centre to the mouth, pointCb a third of the way.
IntPoint pointCa(const Face& f) { return {(f.mouth.x + f.c.x) / 2, f.c.y + (f.mouth.y - f.c.y) / 2}; }
IntPoint pointCb(const Face& f) { return {f.c.x + (f.mouth.x - f.c.x) / 3, f.c.y + (f.mouth.y - f.c.y) / 3}; }
}  // namespace

// cheekUp at 70 runs first. Round1 and an opposite-sign Square2 follow at cb, with half the
// diagonal as radius, then Square3 at ca.
int faceShapeSquare(_VexaImage* image, FaceRect rect, IntPoint mouth, IntPoint left, IntPoint right, int s) {
    if (!isRGBA32(image) || s == 0) return 0;
    const Face f = faceFrom(left, right, mouth);
    rect = rectFor(image, rect, f);
    const double w = rect.width;
    const IntPoint ca = pointCa(f), cb = pointCb(f);
    cheekUp(image, f.left.x, f.left.y, f.right.x, f.right.y, f.mouth.x, f.mouth.y, 70);
    warpAt(image, FaceWarp::Round1, cb, diagonal(rect) / 2, factorOf(s * 1.7 * w / 300), f);
    warpAt(image, FaceWarp::Square2, cb, diagonal(rect) / 2, factorOf(s * -1.5 * w / 300), f);
    warpAt(image, FaceWarp::Square3, ca, checkedInt(1.1 * reachTo(rect, ca)), factorOf(s * 1.5 * w / 300), f);
    return 1;
}

// Like faceShapeSquare without Square3, with Round2 as the opposite-sign warp.
int faceShapeCircle(_VexaImage* image, FaceRect rect, IntPoint mouth, IntPoint left, IntPoint right, int s) {
    if (!isRGBA32(image) || s == 0) return 0;
    const Face f = faceFrom(left, right, mouth);
    rect = rectFor(image, rect, f);
    const double w = rect.width;
    const IntPoint cb = pointCb(f);
    cheekUp(image, f.left.x, f.left.y, f.right.x, f.right.y, f.mouth.x, f.mouth.y, 70);
    warpAt(image, FaceWarp::Round1, cb, diagonal(rect) / 2, factorOf(s * 1.5 * w / 300), f);
    warpAt(image, FaceWarp::Round2, cb, diagonal(rect) / 2, factorOf(s * -1.2 * w / 300), f);
    return 1;
}

// Cone2 and Cone3 factors come from 64-bit integer division of s·width, truncating toward zero. s
// = 30 on width 300 gives 45 for Cone1, 30 for Cone2 and −60 for Cone3.
int faceShapeCone(_VexaImage* image, FaceRect rect, IntPoint mouth, IntPoint left, IntPoint right, int s) {
    if (!isRGBA32(image) || s == 0) return 0;
    const Face f = faceFrom(left, right, mouth);
    rect = rectFor(image, rect, f);
    const int64_t sw = int64_t{s} * rect.width;
    const int reach = reachTo(rect, f.mc);
    warpAt(image, FaceWarp::Cone1, f.mc, reach, factorOf(s * 1.5 * rect.width / 300), f);
    warpAt(image, FaceWarp::Cone2, f.c, diagonal(rect) / 2, static_cast<int>(sw / 300), f);
    warpAt(image, FaceWarp::Cone3, f.mc, checkedInt(1.1 * reach), static_cast<int>(sw / -150), f);
    return 1;
}

// Only mode 2 acts, and output may be null. An eye-distance-to-mouth ratio in 0.88..0.92 reports
// {1, 10} and changes nothing. Otherwise it reports {0, 15} when wide (ratio above 0.8, or mouth
// on the eye centre) and {0, 5} when not, and warps only 32-bit images.
int faceShapeGold(_VexaImage* image, FaceRect rect, IntPoint eye1, IntPoint eye2, IntPoint mouth, int mode,
                  int* output) {
    if (image == nullptr || image->pData == nullptr || mode != 2) return 0;
    const Face f = faceFrom(eye1, eye2, mouth);
    rect = rectFor(image, rect, f);
    const int64_t mx = int64_t{f.mouth.x} - f.c.x, my = int64_t{f.mouth.y} - f.c.y;
    const int64_t v = isqrt64(mx * mx + my * my);
    // Mouth on the eye line: the eyes count as wide.
    const bool wide = v == 0 || static_cast<float>(f.ed) / static_cast<float>(v) > 0.8f;
    if (v != 0) {
        const float ratio = static_cast<float>(f.ed) / static_cast<float>(v);
        if (ratio >= 0.88f && ratio <= 0.92f) {
            if (output) output[0] = 1, output[1] = 10;
            return 1;
        }
    }
    if (output) output[0] = 0, output[1] = wide ? 15 : 5;
    if (!isRGBA32(image)) return 1;
    // g is 10 per 360 pixels of rect width. Wide faces pair a positive Gold1 at the eye centre
    // (radius ed) with a negative Gold2Rising at mc; otherwise the signs flip and Gold2Falling is
    // used.
    const int g = checkedInt(static_cast<float>(rect.width) * 10.0f / 360.0f);
    if (wide) {
        warpAt(image, FaceWarp::Gold1, f.c, f.ed, g, f);
        warpAt(image, FaceWarp::Gold2Rising, f.mc, diagonal(rect) / 2, -g, f);
    } else {
        warpAt(image, FaceWarp::Gold1, f.c, f.ed, -g, f);
        warpAt(image, FaceWarp::Gold2Falling, f.mc, diagonal(rect) / 2, g, f);
    }
    return 1;
}

// s = 10 is neutral and returns 0. Otherwise a = width·(2s − 20)/360: width 360 with s = 15 gives
// a = 10 and Gold2Rising at −10, while s = 5 gives −10 and Gold2Falling at +10. If a rounds to 0,
// or the image is not 32-bit, it returns 1 unchanged.
int faceShapeGoldDoing(_VexaImage* image, FaceRect rect, IntPoint eye1, IntPoint eye2, IntPoint mouth, int s) {
    if (image == nullptr || image->pData == nullptr || s == 10) return 0;
    const Face f = faceFrom(eye1, eye2, mouth);
    rect = rectFor(image, rect, f);
    const int a = checkedInt(static_cast<float>(rect.width) * static_cast<float>(2 * int64_t{s} - 20) / 360.0f);
    if (a == 0 || !isRGBA32(image)) return 1;
    warpAt(image, FaceWarp::Gold1, f.c, f.ed, a, f);
    warpAt(image, a < 0 ? FaceWarp::Gold2Falling : FaceWarp::Gold2Rising, f.mc, diagonal(rect) / 2, -a, f);
    return 1;
}

}  // namespace vexa
