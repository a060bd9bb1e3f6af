/*
 * Turns the context's colours, pattern tiles, gradients and pictures into engine sources: each
 * SourceFn sets one shared Cairo pattern on whatever Cairo context it is given. Pictures reach the
 * engine as ARGB32 surfaces that own malloc'd copies of their pixels. A picture shrunk by at least
 * 4:3 is first area-averaged by the resampler, so the engine only copies or bilinearly turns it.
 * Beside these sit the bridge from Path to the engine's path, 8-bit coverage canvases, a mask's
 * coverage, the half-plane paths for gradient ends and a three-round box blur.
 */
#include "kit/graphics/DrawingInternals.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "kit/graphics/AreaResample.h"
#include "kit/graphics/PixelConvert.h"

namespace kit::drawing {

namespace {

constexpr int kFar = 1 << 24;  // beyond any surface; keeps int arithmetic safe

// NaN and infinities go to -kFar or +kFar; holding coordinates within 2^24 keeps widths taken by
// subtracting two of them inside int.
int clampCoord(double v) {
    if (!std::isfinite(v)) return v > 0 ? kFar : -kFar;
    return int(std::clamp(v, double(-kFar), double(kFar)));
}

cairo_matrix_t cairoMatrix(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

using PatternPtr = std::shared_ptr<cairo_pattern_t>;

// Every SourceFn copy shares this one reference, so the pattern is destroyed only after the last
// copy goes.
PatternPtr wrap(cairo_pattern_t* p) { return PatternPtr(p, cairo_pattern_destroy); }

SourceFn fromPattern(PatternPtr p) {
    return [p](cairo_t* cr) { cairo_set_source(cr, p.get()); };
}

// A native surface over malloc'd words that it frees; null when it cannot be made.
cairo_surface_t* ownedSurface(unsigned char* data, int w, int h, int stride) {
    // On success the surface frees data with std::free when its last reference goes; on any
    // failure data is freed here. Either way the caller never frees it.
    cairo_surface_t* s = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, stride);
    static cairo_user_data_key_t key;
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &key, data, std::free) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        std::free(data);
        return nullptr;
    }
    return s;
}

// A native surface holding the picture's premultiplied pixels; null when it cannot be made.
cairo_surface_t* nativeSurface(const Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    // Zero or negative for a width the engine refuses.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    if (stride <= 0) return nullptr;
    // Every byte is written below, so the buffer is not cleared first.
    auto* data = static_cast<unsigned char*>(std::malloc(size_t(stride) * h));
    if (!data) return nullptr;
    pixels::toNative(image.bytes(), image.format(), w, h, data, size_t(stride));
    return ownedSurface(data, w, h, stride);
}

// A whole-pixel move uses nearest; otherwise None gives nearest, Low gives bilinear, and Default,
// Medium and High give the engine's good filter.
cairo_filter_t filterFor(InterpolationQuality q, const AffineTransform& m) {
    // A whole-pixel move copies pixels exactly.
    if (m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty))
        return CAIRO_FILTER_NEAREST;
    switch (q) {
        case InterpolationQuality::None: return CAIRO_FILTER_NEAREST;
        case InterpolationQuality::Low: return CAIRO_FILTER_BILINEAR;
        default: return CAIRO_FILTER_GOOD;
    }
}

// The engine's box filter takes over from bilinear sampling past this reduction; from there
// on an area average shows what it shows.
constexpr double kLeastReduction = 4.0 / 3.0;

// The picture reduced to about the device's pixel size, averaged once, then turned by the
// engine with bilinear sampling (at that size all its own filter would do).
std::optional<SourceFn> reducedThenTurned(const Image& image, const AffineTransform& m) {
    // Lengths of the transformed unit vectors, i.e. device pixels per stored pixel along each
    // axis; both must be at most 0.75. E.g. a 400x300 picture at scale 0.25 turned 30 degrees
    // gives perU = perV = 0.25 and a 100x75 average.
    const double perU = std::hypot(m.a, m.b), perV = std::hypot(m.c, m.d);
    if (!(perU * kLeastReduction <= 1 && perV * kLeastReduction <= 1)) return std::nullopt;
    const int pw = image.pixelWidth(), ph = image.pixelHeight();
    const int w = std::max(1, int(std::lround(pw * perU))), h = std::max(1, int(std::lround(ph * perV)));
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    if (stride <= 0) return std::nullopt;
    auto* data = static_cast<unsigned char*>(std::malloc(size_t(stride) * h));
    if (!data) return std::nullopt;
    if (!resample::areaAverage(image, {}, Rect(0, 0, w, h), w, h, resample::Edges::Covered, data, size_t(stride))) {
        std::free(data);
        return std::nullopt;
    }
    cairo_surface_t* s = ownedSurface(data, w, h, stride);
    if (!s) return std::nullopt;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    // Reduced pixels are first scaled back to stored pixels (400 / 100 = 4 in that example) and
    // then sent through m. The inverse is set because a pattern matrix maps device space to
    // pattern space.
    const AffineTransform reducedToDevice = AffineTransform::scale(double(pw) / w, double(ph) / h).concat(m);
    cairo_matrix_t at = cairoMatrix(reducedToDevice.inverted());
    cairo_pattern_set_matrix(p, &at);
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    return fromPattern(wrap(p));
}

// The picture reduced along the device's axes, averaged straight into the visible device
// pixels it covers and held there at 1:1; turned by other angles, reduced first. Nothing
// when the transform enlarges or reduces too little, or the resampler does not take the
// picture.
std::optional<SourceFn> areaAveragedSource(const Image& image, const AffineTransform& m, const IntRect& visible) {
    // Any NaN or infinite part makes the sum non-finite.
    if (!std::isfinite(m.a + m.b + m.c + m.d + m.tx + m.ty)) return std::nullopt;
    // Straight keeps u on device x and v on device y; turned swaps them, so stored rows run along
    // device y. Any other angle or shear is reduced first.
    const bool straight = m.b == 0 && m.c == 0, turned = m.a == 0 && m.d == 0;
    if (!straight && !turned) return reducedThenTurned(image, m);
    // Device pixels per stored pixel along u (a stored row) and v (down the rows).
    const double perU = straight ? m.a : m.b, perV = straight ? m.d : m.c;
    // Both axes must shrink by 4:3 or more: a scale of 0.5 qualifies, while 0.8 does not (0.8 x
    // 4/3 is about 1.07).
    if (!(std::abs(perU) * kLeastReduction <= 1 && std::abs(perV) * kLeastReduction <= 1)) return std::nullopt;
    const Rect dest = m.apply(Rect(0, 0, image.pixelWidth(), image.pixelHeight())).standardized();
    // The whole device pixels the picture touches, cut to the visible ones. When none are left, a
    // clear source is used, so nothing shows.
    const IntRect box = IntRect::around(dest).intersect(visible);
    if (box.empty()) return solidSource(Color::clear());
    const resample::Axes axes{turned, perU < 0, perV < 0};
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, box.width());
    if (stride <= 0) return std::nullopt;
    auto* data = static_cast<unsigned char*>(std::malloc(size_t(stride) * box.height()));
    if (!data) return std::nullopt;
    // The destination is moved to the box's origin, so the resampler writes pixels counted from
    // the box's corner.
    const Rect placed = dest.offsetBy(-box.x0, -box.y0);
    if (!resample::areaAverage(image, axes, placed, box.width(), box.height(), resample::Edges::Padded, data,
                               size_t(stride))) {
        std::free(data);
        return std::nullopt;
    }
    cairo_surface_t* s = ownedSurface(data, box.width(), box.height(), stride);
    if (!s) return std::nullopt;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    // Past its box the edge pixels repeat, as the engine's pictures do.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_matrix_t at;
    // Device pixel (x0, y0) reads surface pixel (0, 0); nearest sampling copies the averaged
    // pixels exactly at this 1:1 size.
    cairo_matrix_init_translate(&at, -box.x0, -box.y0);
    cairo_pattern_set_matrix(p, &at);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    return fromPattern(wrap(p));
}

void addStops(cairo_pattern_t* p, const Gradient& g) {
    const size_t n = g.colors.size();
    for (size_t i = 0; i < n; ++i) {
        // A colour without its own location is placed evenly by index, e.g. three colours and no
        // locations give 0, 0.5 and 1; a lone colour gives 0. Locations are held to 0..1, and
        // colours go in straight, not premultiplied.
        double at = i < g.locations.size() ? g.locations[i] : (n > 1 ? double(i) / double(n - 1) : 0.0);
        const Color& c = g.colors[i];
        cairo_pattern_add_color_stop_rgba(p, std::clamp(at, 0.0, 1.0), c.r, c.g, c.b, c.a);
    }
}

}  // namespace

// The smallest whole-pixel rect covering the rect, e.g. x 0.5..2.2 becomes 0..3; a null rect gives
// an empty one.
IntRect IntRect::around(const Rect& rect) {
    if (rect.isNull()) return {};
    Rect r = rect.standardized();
    return {clampCoord(std::floor(r.minX())), clampCoord(std::floor(r.minY())), clampCoord(std::ceil(r.maxX())),
            clampCoord(std::ceil(r.maxY()))};
}

A8Canvas::A8Canvas(const IntRect& b) : box(b) {
    // At least 1x1, so an empty box still gives a surface; the device offset lets drawing in
    // device coordinates land at the box's corner.
    surface = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(1, b.width()), std::max(1, b.height()));
    cairo_surface_set_device_offset(surface, -b.x0, -b.y0);
    cr = cairo_create(surface);
}

A8Canvas::~A8Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

std::vector<uint8_t> A8Canvas::take() {
    // Flushed before the raw bytes are read. The rows are copied without their stride padding, and
    // a failed surface gives all-zero coverage.
    cairo_surface_flush(surface);
    const int w = box.width(), h = box.height();
    std::vector<uint8_t> out(size_t(w) * h, 0);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return out;
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) std::memcpy(out.data() + size_t(y) * w, data + size_t(y) * stride, size_t(w));
    return out;
}

void replay(cairo_t* cr, const Path& path) {
    // The engine's earlier path is dropped first; the elements are replayed as given, with no
    // transform applied.
    cairo_new_path(cr);
    for (const Path::Element& e : path.elements()) {
        switch (e.kind) {
            case Path::Kind::Move: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
            case Path::Kind::Line: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
            case Path::Kind::Curve:
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                break;
            case Path::Kind::Close: cairo_close_path(cr); break;
        }
    }
}

SourceFn solidSource(const Color& c) {
    // One pixel holding our own premultiplied bytes, so the engine never rounds the colour.
    uint8_t rgba[4];
    c.toBytes(rgba);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    // Flushed before the pixel is written and marked dirty after, so the engine sees the new
    // bytes; repeat and nearest make that one pixel cover everything unchanged.
    cairo_surface_flush(s);
    pixels::rgbaPremultipliedToNative(rgba, cairo_image_surface_get_data(s), 1);
    cairo_surface_mark_dirty(s);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    return fromPattern(wrap(p));
}

SourceFn colorSource(const Color& c, const AffineTransform& toDevice, const AffineTransform&) {
    if (!c.pattern) return solidSource(c);
    const Image& image = *c.pattern;
    cairo_surface_t* s = nativeSurface(image);
    if (!s) return solidSource(Color::clear());
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    // Tiles stand upright from where the user origin lands, at the CTM's scale.
    const Point origin = toDevice.apply(Point{0, 0});
    const double sx = std::hypot(toDevice.a, toDevice.b) / image.scale();
    const double sy = std::hypot(toDevice.c, toDevice.d) / image.scale();
    const AffineTransform tile = AffineTransform::scale(sx, sy).concat(AffineTransform::translation(origin.x, origin.y));
    cairo_matrix_t m = cairoMatrix(tile.inverted());
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, filterFor(InterpolationQuality::Default, tile));
    return fromPattern(wrap(p));
}

// The gradient points are in user space; the inverse of toDevice maps device pixels back to them.
// Without pad, the engine leaves everything past the two ends transparent.
SourceFn linearGradientSource(const Gradient& g, Point start, Point end, const AffineTransform& toDevice, bool pad) {
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(p, g);
    cairo_pattern_set_extend(p, pad ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_matrix_t m = cairoMatrix(toDevice.inverted());
    cairo_pattern_set_matrix(p, &m);
    return fromPattern(wrap(p));
}

SourceFn radialGradientSource(const Gradient& g, Point c0, double r0, Point c1, double r1,
                              const AffineTransform& toDevice, bool pad) {
    // Negative radii are taken by their size.
    cairo_pattern_t* p = cairo_pattern_create_radial(c0.x, c0.y, std::abs(r0), c1.x, c1.y, std::abs(r1));
    addStops(p, g);
    cairo_pattern_set_extend(p, pad ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_matrix_t m = cairoMatrix(toDevice.inverted());
    cairo_pattern_set_matrix(p, &m);
    return fromPattern(wrap(p));
}

SourceFn imageSource(const Image& image, const AffineTransform& pixelToDevice, InterpolationQuality q,
                     const IntRect* visible) {
    // Area averaging is tried only when the visible rect is given and the quality is neither None
    // nor Low; when it declines, the engine samples the picture itself.
    if (visible && q != InterpolationQuality::None && q != InterpolationQuality::Low)
        if (auto direct = areaAveragedSource(image, pixelToDevice, *visible)) return *direct;
    cairo_surface_t* s = nativeSurface(image);
    if (!s) return solidSource(Color::clear());
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    // Edge pixels repeat outward so a scaled picture keeps crisp edges inside its rect.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_matrix_t m = cairoMatrix(pixelToDevice.inverted());
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, filterFor(q, pixelToDevice));
    return fromPattern(wrap(p));
}

// Stored pixel (0, 0) lands at the rect's top-left in a y-up space. E.g. a rect at (10, 20),
// 100x50, over a 200x100 picture sends (0, 0) to (10, 70) and (200, 100) to (110, 20).
AffineTransform imageToDevice(const Rect& rect, const Image& image, const AffineTransform& toDevice) {
    const Rect r = rect.standardized();
    return AffineTransform::scale(r.width() / image.pixelWidth(), -r.height() / image.pixelHeight())
        .concat(AffineTransform::translation(r.x(), r.y() + r.height()))
        .concat(toDevice);
}

std::vector<uint8_t> maskCoverage(const Image& mask, const AffineTransform& pixelToDevice, int w, int h,
                                  InterpolationQuality q) {
    const int mw = mask.pixelWidth(), mh = mask.pixelHeight();
    const auto layout = pixels::layoutOf(mask.format());
    // The alpha is used only when the format's layout has an alpha channel.
    const bool useAlpha = layout && layout->hasAlpha && layout->a >= 0;
    auto rgba = mask.rgbaPremultipliedBytes();
    // Coverage as the alpha of a colourless picture.
    std::vector<uint8_t> cov(size_t(mw) * mh * 4, 0);
    for (size_t i = 0, n = size_t(mw) * mh; i < n; ++i) {
        const uint8_t* p = &rgba[i * 4];
        // Otherwise luminance from weights 77, 150 and 29 that sum to 256, so white gives (255 x
        // 256 + 128) >> 8 = 255.
        const uint8_t c = useAlpha ? p[3] : uint8_t((p[0] * 77u + p[1] * 150u + p[2] * 29u + 128) >> 8);
        cov[i * 4 + 3] = c;
    }
    auto covImage = Image::createRGBA(mw, mh, std::move(cov));
    std::vector<uint8_t> out(size_t(w) * h, 0);
    if (!covImage) return out;
    // The canvas starts at device (0, 0). Pixels outside the mask's transformed rect stay 0, and
    // no visible rect is passed, so area averaging is not used here.
    A8Canvas canvas(IntRect{0, 0, w, h});
    SourceFn src = imageSource(*covImage, pixelToDevice, q);
    src(canvas.cr);
    replay(canvas.cr, Path::rect(Rect(0, 0, mw, mh)).transformed(pixelToDevice));
    cairo_fill(canvas.cr);
    return canvas.take();
}

Path halfPlane(Point start, Point end, bool beforeStart, const Rect& box) {
    Path p;
    if (box.isNull()) return p;
    // A zero-length axis has no direction, so the whole box is returned.
    const double dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
    if (len == 0) {
        p.addRect(box);
        return p;
    }
    const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    // The reach is the largest distance from any box corner to either point plus 1, so the strip
    // built from it covers the box whichever way it faces.
    double reach = 1;
    const Point corners[4] = {{box.minX(), box.minY()}, {box.maxX(), box.minY()}, {box.minX(), box.maxY()},
                              {box.maxX(), box.maxY()}};
    for (const Point& c : corners)
        reach = std::max({reach, std::hypot(c.x - start.x, c.y - start.y) + 1,
                          std::hypot(c.x - end.x, c.y - end.y) + 1});
    // Extended before the start: everything up to the end line; after the end: from the start line.
    const Point o = beforeStart ? end : start;
    const double dir = beforeStart ? -1 : 1;
    p.moveTo({o.x + nx * reach, o.y + ny * reach});
    p.lineTo({o.x - nx * reach, o.y - ny * reach});
    p.lineTo({o.x - nx * reach + dir * ux * reach, o.y - ny * reach + dir * uy * reach});
    p.lineTo({o.x + nx * reach + dir * ux * reach, o.y + ny * reach + dir * uy * reach});
    p.closeSubpath();
    return p;
}

void boxBlur(std::vector<uint8_t>& a, int w, int h, double sigma) {
    if (!(sigma >= 0.5) || w <= 0 || h <= 0) return;
    // The box width for three passes approaching a Gaussian of sigma: e.g. sigma 2 gives floor(2 x
    // 3 x 2.507 / 4 + 0.5) = 4, so r = 2 and a window of 5. A sigma below 0.5, or NaN, leaves the
    // buffer as it is.
    const int d = std::max(1, int(std::floor(sigma * 3 * std::sqrt(2 * 3.141592653589793) / 4 + 0.5)));
    const int r = std::max(1, d / 2);
    std::vector<uint8_t> tmp(a.size());
    auto pass = [&](const uint8_t* src, uint8_t* dst, int n, int count, size_t stride, size_t step) {
        const uint32_t div = uint32_t(2 * r + 1);
        for (int k = 0; k < count; ++k) {
            const uint8_t* s = src + size_t(k) * stride;
            uint8_t* o = dst + size_t(k) * stride;
            // Running sum over a window; outside the area counts as transparent.
            uint32_t sum = 0;
            for (int i = -r; i <= r; ++i)
                if (i >= 0 && i < n) sum += s[size_t(i) * step];
            for (int i = 0; i < n; ++i) {
                // Rounded division of the window's sum; then the sliding window drops the pixel at
                // i - r and takes in the one at i + r + 1.
                o[size_t(i) * step] = uint8_t((sum + div / 2) / div);
                const int out = i - r, in = i + r + 1;
                if (out >= 0) sum -= s[size_t(out) * step];
                if (in < n) sum += s[size_t(in) * step];
            }
        }
    };
    // Each round blurs the rows into tmp and then the columns back into a, so a holds the result
    // after all three rounds.
    for (int round = 0; round < 3; ++round) {
        pass(a.data(), tmp.data(), w, h, size_t(w), 1);
        pass(tmp.data(), a.data(), h, w, 1, size_t(w));
    }
}

}  // namespace kit::drawing
