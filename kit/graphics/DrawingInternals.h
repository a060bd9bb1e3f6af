#pragma once
// Helpers shared by the drawing code of the graphics library (internal; includes cairo).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <cairo.h>

#include "kit/graphics/BitmapContext.h"

namespace kit::drawing {

// Whole device pixels [x0, x1) x [y0, y1) in the engine's top-left space.
struct IntRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return empty() ? 0 : x1 - x0; }
    int height() const { return empty() ? 0 : y1 - y0; }
    IntRect intersect(const IntRect& o) const {
        IntRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        return r.empty() ? IntRect{} : r;
    }
    IntRect grow(int n) const { return empty() ? *this : IntRect{x0 - n, y0 - n, x1 + n, y1 + n}; }
    IntRect offset(int dx, int dy) const { return empty() ? *this : IntRect{x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    // The pixels a rect touches; clamped far outside any surface.
    static IntRect around(const Rect& r);
};

inline uint8_t mul255(unsigned a, unsigned b) { return uint8_t((a * b + 127) / 255); }
inline uint8_t nativeAlpha(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return uint8_t(w >> 24);
}
inline void setNativeAlphaOpaque(uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    w |= 0xFF000000u;
    std::memcpy(p, &w, 4);
}

// An 8-bit coverage surface over a box of device pixels, drawn in device coordinates.
struct A8Canvas {
    explicit A8Canvas(const IntRect& box);
    ~A8Canvas();
    A8Canvas(const A8Canvas&) = delete;
    A8Canvas& operator=(const A8Canvas&) = delete;
    // The coverage, rows packed (box width bytes each).
    std::vector<uint8_t> take();

    IntRect box;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

void replay(cairo_t* cr, const Path& devicePath);

// Sets a cairo source in device coordinates.
using SourceFn = std::function<void(cairo_t*)>;
SourceFn solidSource(const Color& c);
// Solid or pattern colour; a pattern tiles upright from the user origin.
SourceFn colorSource(const Color& c, const AffineTransform& toDevice, const AffineTransform& base);
SourceFn linearGradientSource(const Gradient& g, Point start, Point end, const AffineTransform& toDevice, bool pad);
SourceFn radialGradientSource(const Gradient& g, Point c0, double r0, Point c1, double r1,
                              const AffineTransform& toDevice, bool pad);
// The picture's pixels (origin top-left) mapped to the device by pixelToDevice. With the
// device pixels that may be painted given (visible), a reduction along the device's axes is
// area-averaged for those pixels alone instead of sampled by the engine's filter.
SourceFn imageSource(const Image& image, const AffineTransform& pixelToDevice, InterpolationQuality q,
                     const IntRect* visible = nullptr);

// Pixel space of the bitmap to the device for drawImage into a y-up user rect.
AffineTransform imageToDevice(const Rect& r, const Image& image, const AffineTransform& toDevice);
// Device-sized coverage (w x h) of a mask picture: alpha, or grey level without alpha.
std::vector<uint8_t> maskCoverage(const Image& mask, const AffineTransform& pixelToDevice, int w, int h,
                                  InterpolationQuality q);
// User-space region on the extended side of a one-sided linear gradient.
Path halfPlane(Point start, Point end, bool beforeStart, const Rect& userClipBox);
// Approximates a Gaussian of the given sigma with three box passes.
void boxBlur(std::vector<uint8_t>& a, int w, int h, double sigma);

}  // namespace kit::drawing
