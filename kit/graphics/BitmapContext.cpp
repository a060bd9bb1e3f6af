/*
 * A drawing context over a bitmap that keeps its pixels in `native` as tightly packed
 * premultiplied 32-bit words and renders every operation with cairo. User-space calls become
 * device-space paths through the CTM followed by a flip of y about the bitmap height. Each draw
 * measures a box (shapeBox), reads caller bytes in (beforeDrawing), builds shape coverage times
 * clip coverage, lets cairo apply the operator to a copy of the box, blends that copy back by
 * coverage (composite), then writes the change out or records it as stale (afterDrawing). The
 * caller-format bytes are brought up to date lazily until data() hands them out; from then on, or
 * when the caller supplied the memory, every draw syncs both ways. saveGState and restoreGState
 * copy the whole State.
 */
#include "kit/graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <cairo.h>

#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"
#include "kit/graphics/DrawingInternals.h"
#include "kit/graphics/PixelConvert.h"

namespace kit {

using namespace drawing;

namespace {

// One clip entry; clipCoverage intersects every entry of the state in the order they were pushed.
struct ClipPath {
    Path path;  // device space
    FillRule rule;
};

// `on` is set only by setShadow, when the colour is visible or a pattern; drawShadow measures the
// offset and blur in the base space.
struct Shadow {
    bool on = false;
    Size offset;
    double blur = 0;
    Color color;
};

// The graphics state, copied whole onto the stack by saveGState. Copying shares the mask buffer
// through the shared_ptr. clipToMask always builds a new buffer, so a saved state keeps the mask
// it had.
struct State {
    AffineTransform ctm;
    Color fill = Color::black();
    Color stroke = Color::black();
    double lineWidth = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    double miterLimit = 10;
    double dashPhase = 0;
    std::vector<double> dashes;
    // Kept in [0, 1] by setAlpha; applied to the source in composite and to shadow strength in
    // drawShadow.
    double alpha = 1;
    BlendMode blend = BlendMode::Normal;
    Shadow shadow;
    InterpolationQuality interpolation = InterpolationQuality::Default;
    bool antialias = true;
    std::vector<ClipPath> clips;
    std::shared_ptr<const std::vector<uint8_t>> mask;  // device-sized coverage; none: all in
    // Integer device bounds of every clip so far. It is not clamped to the bitmap (draws clamp
    // it), and it is empty once everything is clipped away. create starts it at the full bitmap.
    IntRect clipBox;
};

// Any value outside the listed modes falls back to OVER.
cairo_operator_t operatorFor(BlendMode m) {
    switch (m) {
        case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
        case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
        case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
        case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
        case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
        case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
        case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
        case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::XOR: return CAIRO_OPERATOR_XOR;
        case BlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

// Only 8 bits per component in colour: 32 bits a pixel for premultiplied or skipped alpha, 8 for
// alpha-only. Straight alpha and every other kind are refused.
bool validFormat(const PixelFormat& f) {
    if (f.bitsPerComponent != 8 || f.grey) return false;
    switch (f.alpha) {
        case AlphaInfo::PremultipliedLast:
        case AlphaInfo::PremultipliedFirst:
        case AlphaInfo::NoneSkipFirst:
        case AlphaInfo::NoneSkipLast:
            return f.bitsPerPixel == 32;
        case AlphaInfo::Only:
            return f.bitsPerPixel == 8;
        default:
            return false;
    }
}

// What a drawing operation covers, before clipping.
struct Shape {
    // Everything covers the clip box with no path; gradients use it when they are padded on both
    // sides or on neither.
    enum class Kind { Fill, Stroke, Everything } kind = Kind::Everything;
    const Path* path = nullptr;  // device space
    FillRule rule = FillRule::Winding;
};

}  // namespace

// Private state of a BitmapContext: the two pixel stores, the graphics state and its stack, and
// the current path.
struct BitmapContext::Impl {
    int w = 0, h = 0;
    PixelFormat format;
    // Filled by layoutOf from the format; only bytesPerPixel is read here, for column offsets into
    // the caller's bytes.
    pixels::Layout layout;
    // Backing for `bytes` when create was given no memory; it stays empty until expose first runs.
    std::vector<uint8_t> own;
    uint8_t* bytes = nullptr;     // in the context's format; made on first need for own memory
    // w * h * 4 bytes with rows exactly w * 4 apart, whatever format.bytesPerRow is.
    std::vector<uint8_t> native;  // premultiplied 32-bit words, what the engine draws on
    // Until the bytes are handed out, native alone is kept current and the bytes catch up
    // on demand (stale: where they lag). Once out (or over caller memory), either side may
    // change between draws, so every draw reads them in and writes them back.
    bool exposed = false;
    // Bounding box of native changes not yet in `bytes`; empty means in step. It grows as a
    // bounding box, so it may cover pixels that did not change.
    IntRect stale;
    // Set only by setBaseCTM. Shadow offset and blur, and colour sources, are measured against it.
    AffineTransform base;
    State state;
    // Saved states; restoreGState does nothing on an empty stack.
    std::vector<State> stack;
    // Each point is mapped to device space when added, so changing the CTM later does not move
    // points already in the path.
    Path path;  // device space

    // Skip-alpha formats have no alpha. composite forces full alpha on every pixel it touches for
    // them, and create fills native that way.
    bool opaque() const {
        return format.alpha == AlphaInfo::NoneSkipFirst || format.alpha == AlphaInfo::NoneSkipLast;
    }
    // User space to the engine's top-left device space.
    AffineTransform toDevice() const { return state.ctm.concat(AffineTransform{1, 0, 0, -1, 0, double(h)}); }
    // A user-space point in device pixels, through the current CTM and the flip.
    Point device(double x, double y) const { return toDevice().apply(Point{x, y}); }

    // Converts caller-format pixels of r into native, one row at a time because the two stores
    // have different strides.
    void syncIn(const IntRect& r) {
        const size_t stride = format.bytesPerRow;
        for (int y = r.y0; y < r.y1; ++y) {
            PixelFormat f = format;
            pixels::toNative(bytes + y * stride + size_t(r.x0) * layout.bytesPerPixel, f, r.x1 - r.x0, 1,
                             native.data() + (size_t(y) * w + r.x0) * 4, size_t(w) * 4);
        }
    }
    // Before handing the bytes out: made, brought up to date, kept so from now on.
    uint8_t* expose() {
        // On owned memory the first call allocates the bytes and marks the whole bitmap stale, so
        // all of native is converted once.
        if (!bytes) {
            own.resize(format.bytesPerRow * size_t(h));
            bytes = own.data();
            stale = {0, 0, w, h};
        }
        if (!stale.empty()) syncOut(stale);
        stale = {};
        exposed = true;
        return bytes;
    }
    // When exposed, the caller may have written the bytes since the last draw, so the box is read
    // into native before cairo uses it.
    void beforeDrawing(const IntRect& r) {
        if (exposed) syncIn(r);
    }
    // When not exposed, the stale box grows to hold r. For example, stale {0,0,10,10} and r
    // {20,5,30,15} give {0,0,30,15}. An empty r leaves stale unchanged, and an empty stale simply
    // takes r.
    void afterDrawing(const IntRect& r) {
        if (exposed) {
            syncOut(r);
        } else if (stale.empty()) {
            stale = r;
        } else if (!r.empty()) {
            stale = {std::min(stale.x0, r.x0), std::min(stale.y0, r.y0), std::max(stale.x1, r.x1),
                     std::max(stale.y1, r.y1)};
        }
    }
    // Converts native pixels of r back into the caller's format, row by row.
    void syncOut(const IntRect& r) {
        const size_t stride = format.bytesPerRow;
        for (int y = r.y0; y < r.y1; ++y) {
            pixels::fromNative(native.data() + (size_t(y) * w + r.x0) * 4, size_t(w) * 4, r.x1 - r.x0, 1,
                               bytes + y * stride + size_t(r.x0) * layout.bytesPerPixel, format);
        }
    }

    IntRect shapeBox(const Shape& s) const;
    std::vector<uint8_t> shapeCoverage(const IntRect& box, const Shape& s, double alpha) const;
    std::vector<uint8_t> clipCoverage(const IntRect& box) const;
    void composite(const IntRect& box, const SourceFn& source, cairo_operator_t op,
                   const std::vector<uint8_t>& coverage, double alpha = 1);
    void draw(const SourceFn& source, const Shape& shape, bool withShadow = true,
              std::optional<BlendMode> blend = std::nullopt, std::optional<double> alpha = std::nullopt);
    void drawShadow(const SourceFn& source, const Shape& shape, const IntRect& shapeBounds);
    void applyStrokeStyle(cairo_t* cr) const;
    // A picture as a drawing source. Only the clip's pixels on the bitmap are ever painted,
    // unless a shadow (which reaches past them) is on.
    SourceFn pictureSource(const Image& image, const AffineTransform& pixelToDevice) const {
        // The clip box clamped to the bitmap, so that imageSource can limit its work to pixels
        // that can show.
        const IntRect visible = state.clipBox.intersect(IntRect{0, 0, w, h});
        return imageSource(image, pixelToDevice, state.interpolation, state.shadow.on ? nullptr : &visible);
    }
};

namespace {

// A surface that covers only the box takes device coordinates: with box.x0 = 100, device x 100
// lands on surface column 0.
void surfaceOffset(cairo_surface_t* s, const IntRect& box) { cairo_surface_set_device_offset(s, -box.x0, -box.y0); }

}  // namespace

// Everything returns the clip box as is. A fill returns its path bounds rounded out and
// intersected with the clip. A null or empty path gives an empty box.
IntRect BitmapContext::Impl::shapeBox(const Shape& s) const {
    if (s.kind == Shape::Kind::Everything) return state.clipBox;
    if (!s.path || s.path->isEmpty()) return {};
    if (s.kind == Shape::Kind::Fill) return IntRect::around(s.path->boundingBox()).intersect(state.clipBox);
    // Strokes: measure with the engine, which knows caps, joins and miters.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    // The path is replayed under the identity matrix, so it stays in device space. The matrix that
    // applyStrokeStyle sets afterwards shapes only the pen.
    replay(cr, *s.path);
    applyStrokeStyle(cr);
    double x0, y0, x1, y1;
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);  // in the pen's user space
    Rect user(x0, y0, x1 - x0, y1 - y0);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // Checked in negated form so that NaN extents also give an empty box; this runs after the
    // scratch objects are freed.
    if (!(x1 > x0) || !(y1 > y0)) return {};
    // cairo reports the extents in the pen matrix's user space, so they are mapped back to device
    // space through that same matrix.
    const Rect dev = AffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}.apply(user);
    return IntRect::around(dev).grow(1).intersect(state.clipBox);
}

void BitmapContext::Impl::applyStrokeStyle(cairo_t* cr) const {
    // The line width is in user units, so the pen uses the user-to-device transform. For example,
    // a CTM scaling by 2 makes a width of 1 stroke 2 device pixels wide.
    const AffineTransform t = toDevice();
    double width = state.lineWidth;
    const double det = t.a * t.d - t.b * t.c;
    // A singular or non-finite transform, or a width of zero or less, falls back to a
    // one-device-pixel pen under the identity matrix.
    if (width <= 0 || det == 0 || !std::isfinite(det)) {
        // A zero width strokes the thinnest line the device can show.
        cairo_identity_matrix(cr);
        width = 1;
    } else {
        cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
        cairo_set_matrix(cr, &m);
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, state.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : state.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, state.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : state.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, state.miterLimit);
    // An empty dash list turns dashing off in cairo, so the stroke is solid.
    cairo_set_dash(cr, state.dashes.data(), int(state.dashes.size()), state.dashPhase);
}

// Returns box.width() * box.height() coverage bytes for the shape, scaled by alpha clamped to [0,
// 1]. draw passes 1 and drawShadow passes the state's alpha.
std::vector<uint8_t> BitmapContext::Impl::shapeCoverage(const IntRect& box, const Shape& s, double alpha) const {
    A8Canvas canvas(box);
    cairo_t* cr = canvas.cr;
    if (!state.antialias) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, std::clamp(alpha, 0.0, 1.0));
    switch (s.kind) {
        case Shape::Kind::Everything:
            cairo_paint(cr);
            break;
        case Shape::Kind::Fill:
            replay(cr, *s.path);
            cairo_set_fill_rule(cr, s.rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr);
            break;
        case Shape::Kind::Stroke:
            replay(cr, *s.path);
            applyStrokeStyle(cr);
            cairo_stroke(cr);
            break;
    }
    return canvas.take();
}

// Clip paths are intersected by successive cairo_clip calls and then painted solid. With no clips,
// every byte is 255. The mask is then multiplied in.
std::vector<uint8_t> BitmapContext::Impl::clipCoverage(const IntRect& box) const {
    std::vector<uint8_t> cov;
    if (!state.clips.empty()) {
        A8Canvas canvas(box);
        cairo_t* cr = canvas.cr;
        if (!state.antialias) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        for (const ClipPath& c : state.clips) {
            replay(cr, c.path);
            cairo_set_fill_rule(cr, c.rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            // An empty path pushed by clip() leaves nothing inside the clip, so the whole box
            // reads 0.
            cairo_clip(cr);
        }
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_paint(cr);
        cov = canvas.take();
    } else {
        cov.assign(size_t(box.width()) * box.height(), 255);
    }
    if (state.mask) {
        const std::vector<uint8_t>& m = *state.mask;
        for (int y = box.y0; y < box.y1; ++y) {
            uint8_t* c = cov.data() + size_t(y - box.y0) * box.width();
            // The mask is indexed in whole-bitmap coordinates (row y, stride w), so the box must
            // lie inside the bitmap, as draw and drawShadow ensure.
            const uint8_t* mm = m.data() + size_t(y) * w + box.x0;
            for (int x = 0; x < box.width(); ++x) c[x] = mul255(c[x], mm[x]);
        }
    }
    return cov;
}

// Blends the operator's result over the box into native. Where coverage k is 0 the pixel is
// untouched, where it is 255 the pixel is replaced, and otherwise each byte mixes with rounding.
// For example, result 200, old 100 and k 128 give (25600 + 12700 + 127) / 255 = 150.
void BitmapContext::Impl::composite(const IntRect& box, const SourceFn& source, cairo_operator_t op,
                                    const std::vector<uint8_t>& coverage, double alpha) {
    const int bw = box.width(), bh = box.height();
    // The operator's full result over the box, then blended in by coverage: this keeps every
    // mode bounded by the shape, as the platform draws.
    // Every byte is copied in before it is read: no clearing first. Up to an editor photo's
    // size the buffer stays with the thread for the next draw (a fresh one faults in every
    // page again); larger ones go when the draw is done.
    constexpr size_t kKeptScratch = size_t(1280) * 1280 * 4;
    // The kept buffer only grows. It is freed before the larger one is allocated, so the two never
    // exist at once.
    thread_local std::unique_ptr<uint8_t[]> scratch;
    thread_local size_t scratchSize = 0;
    const size_t need = size_t(bw) * bh * 4;
    std::unique_ptr<uint8_t[]> once;
    // Boxes above 1280 * 1280 * 4 bytes use a buffer that is freed when this call returns.
    if (need > kKeptScratch) {
        once.reset(new uint8_t[need]);
    } else if (scratchSize < need) {
        scratch.reset();
        scratch.reset(new uint8_t[need]);
        scratchSize = need;
    }
    uint8_t* const result = once ? once.get() : scratch.get();
    // The box is copied from native because cairo operators combine the source with what is
    // already there.
    for (int y = 0; y < bh; ++y)
        std::memcpy(result + size_t(y) * bw * 4, native.data() + (size_t(box.y0 + y) * w + box.x0) * 4,
                    size_t(bw) * 4);
    // native already holds cairo's ARGB32 layout: premultiplied native-order words. The stride is
    // the box width times 4.
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(result, CAIRO_FORMAT_ARGB32, bw, bh, bw * 4);
    surfaceOffset(s, box);
    cairo_t* cr = cairo_create(s);
    // CLEAR needs no source; the paint clears the whole box, and coverage then bounds the result.
    if (op != CAIRO_OPERATOR_CLEAR) {
        if (alpha >= 1) {
            source(cr);
        } else {
            // The global alpha scales the source itself, whatever the mode.
            cairo_push_group(cr);
            source(cr);
            cairo_paint_with_alpha(cr, alpha);
            cairo_pop_group_to_source(cr);
        }
    }
    cairo_set_operator(cr, op);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flushes cairo's pending work before the bytes are read directly below.
    cairo_surface_flush(s);
    cairo_surface_destroy(s);

    const bool forceOpaque = opaque();
    for (int y = 0; y < bh; ++y) {
        uint8_t* d = native.data() + (size_t(box.y0 + y) * w + box.x0) * 4;
        const uint8_t* r = result + size_t(y) * bw * 4;
        const uint8_t* c = coverage.data() + size_t(y) * bw;
        for (int x = 0; x < bw; ++x) {
            const unsigned k = c[x];
            if (k == 0) continue;
            uint8_t* dp = d + x * 4;
            const uint8_t* rp = r + x * 4;
            if (k == 255) {
                std::memcpy(dp, rp, 4);
            } else {
                for (int i = 0; i < 4; ++i) dp[i] = uint8_t((rp[i] * k + dp[i] * (255 - k) + 127) / 255);
            }
            if (forceOpaque) setNativeAlphaOpaque(dp);
        }
    }
}

// Draws the shadow first, when on, then the shape over it, bounded by the clip and the bitmap.
void BitmapContext::Impl::draw(const SourceFn& source, const Shape& shape, bool withShadow,
                               std::optional<BlendMode> blend, std::optional<double> alphaOverride) {
    const double alpha = alphaOverride.value_or(state.alpha);
    const cairo_operator_t op = operatorFor(blend.value_or(state.blend));
    // With OVER, a source of zero alpha changes nothing, so the draw is skipped. The negated test
    // also catches NaN. Other modes, such as Copy, still act at zero alpha.
    if (!(alpha > 0) && op == CAIRO_OPERATOR_OVER) return;
    // The shadow's source area must not be cut by the clip, because the shadow lands offset. A
    // fill uses its raw path bounds; a stroke falls back to the clipped shapeBox.
    const IntRect unclipped = shape.kind == Shape::Kind::Everything
                                  ? state.clipBox
                                  : (shape.kind == Shape::Kind::Fill && shape.path
                                         ? IntRect::around(shape.path->boundingBox())
                                         : IntRect{});
    if (withShadow && state.shadow.on) drawShadow(source, shape, unclipped.empty() ? shapeBox(shape) : unclipped);
    const IntRect box = shapeBox(shape).intersect(IntRect{0, 0, w, h});
    if (box.empty()) return;
    beforeDrawing(box);
    // Coverage is built at full strength because composite applies alpha to the source itself.
    std::vector<uint8_t> cov = shapeCoverage(box, shape, 1.0);
    const std::vector<uint8_t> clip = clipCoverage(box);
    // Both vectors are built over the same box, so they match index for index.
    for (size_t i = 0; i < cov.size(); ++i) cov[i] = mul255(cov[i], clip[i]);
    composite(box, source, op, cov, alpha);
    afterDrawing(box);
}

void BitmapContext::Impl::drawShadow(const SourceFn& source, const Shape& shape, const IntRect& shapeBounds) {
    const Shadow& sh = state.shadow;
    // Offset and blur are measured in the base space.
    const AffineTransform flip{1, 0, 0, -1, 0, double(h)};
    const AffineTransform baseDevice = base.concat(flip);
    // Through the base transform and the flip, so a CTM set after setBaseCTM does not change where
    // the shadow falls.
    const Size off = baseDevice.apply(sh.offset);
    const double scale = std::sqrt(std::abs(baseDevice.a * baseDevice.d - baseDevice.b * baseDevice.c));
    // The blur is scaled by the base's area scale and halved to give sigma. For example, blur 4
    // with a base scaling by 2 gives scale 2, sigma 4 and reach ceil(12) + 1 = 13 pixels.
    const double sigma = sh.blur * scale / 2;
    const int reach = int(std::ceil(sigma * 3)) + 1;
    const int dx = int(std::lround(off.width)), dy = int(std::lround(off.height));
    // Only the part of the shape whose shadow can land on the clip matters.
    IntRect target = state.clipBox.intersect(IntRect{0, 0, w, h});
    // Only source pixels whose shadow can reach the visible target matter: the target is moved
    // back by the offset and grown by the reach. For example, with dx = 10 and target x range [0,
    // 100) at reach 13, source x spans [-23, 103) before meeting the shape bounds.
    IntRect src = shapeBounds.intersect(target.offset(-dx, -dy).grow(reach));
    if (src.empty()) return;
    // Grown again so the blur has room to spread past the shape.
    IntRect box = src.grow(reach);  // the blurred alpha, in shape position

    // The source's alpha through the shape's coverage.
    std::vector<uint8_t> cov = shapeCoverage(box, shape, state.alpha);
    // Zeroed so that the source painted onto it leaves exactly the source's own alpha in each
    // pixel.
    std::vector<uint8_t> layer(size_t(box.width()) * box.height() * 4, 0);
    cairo_surface_t* s = cairo_image_surface_create_for_data(layer.data(), CAIRO_FORMAT_ARGB32, box.width(),
                                                             box.height(), box.width() * 4);
    surfaceOffset(s, box);
    cairo_t* cr = cairo_create(s);
    source(cr);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    std::vector<uint8_t> alpha(cov.size());
    // The shadow's alpha is the source's alpha times the shape coverage, which already carries the
    // global alpha.
    for (size_t i = 0; i < cov.size(); ++i) alpha[i] = mul255(nativeAlpha(&layer[i * 4]), cov[i]);
    boxBlur(alpha, box.width(), box.height(), sigma);

    // Lands dx, dy away, coloured and clipped.
    const IntRect landed = box.offset(dx, dy).intersect(target);
    if (landed.empty()) return;
    beforeDrawing(landed);
    std::vector<uint8_t> shadowCov(size_t(landed.width()) * landed.height());
    const std::vector<uint8_t> clip = clipCoverage(landed);
    for (int y = landed.y0; y < landed.y1; ++y)
        for (int x = landed.x0; x < landed.x1; ++x) {
            const size_t i = size_t(y - landed.y0) * landed.width() + (x - landed.x0);
            // Reads the blurred alpha back at the pre-offset position. landed lies inside box
            // moved by (dx, dy), so the index stays in range.
            const uint8_t a = alpha[size_t(y - dy - box.y0) * box.width() + (x - dx - box.x0)];
            shadowCov[i] = mul255(a, clip[i]);
        }
    Color colour = sh.color;
    composite(landed, solidSource(colour), CAIRO_OPERATOR_OVER, shadowCov);
    afterDrawing(landed);
}

// ---------------------------------------------------------------------------

BitmapContext::BitmapContext(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
BitmapContext::~BitmapContext() = default;

// Refuses invalid formats and sizes. A bytesPerRow of 0 means tightly packed rows, and rows
// shorter than width * bpp are refused. native starts transparent, or with full alpha for skip
// formats. No caller-format bytes exist until data() asks for them.
std::unique_ptr<BitmapContext> BitmapContext::create(int width, int height, const PixelFormat& format) {
    if (!validFormat(format) || !codecs::sizeAllowed(width, height)) {
        Log::warning("BitmapContext: refused " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    PixelFormat f = format;
    const size_t bpp = f.bitsPerPixel / 8;
    if (f.bytesPerRow == 0) f.bytesPerRow = size_t(width) * bpp;
    if (f.bytesPerRow < size_t(width) * bpp) return nullptr;
    auto d = std::make_unique<Impl>();
    d->w = width;
    d->h = height;
    d->format = f;
    d->layout = *pixels::layoutOf(f);
    d->native.assign(size_t(width) * height * 4, 0);
    d->state.clipBox = {0, 0, width, height};
    if (d->opaque())
        for (size_t i = 0; i < d->native.size(); i += 4) setNativeAlphaOpaque(&d->native[i]);
    return std::unique_ptr<BitmapContext>(new BitmapContext(std::move(d)));
}

// With caller memory the context is exposed from the start, so every draw first reads its box from
// `data`. A null pointer falls back to owned memory.
std::unique_ptr<BitmapContext> BitmapContext::create(uint8_t* data, int width, int height, const PixelFormat& format) {
    if (!data) return create(width, height, format);
    if (!validFormat(format) || !codecs::sizeAllowed(width, height)) {
        Log::warning("BitmapContext: refused " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    PixelFormat f = format;
    const size_t bpp = f.bitsPerPixel / 8;
    if (f.bytesPerRow == 0) f.bytesPerRow = size_t(width) * bpp;
    if (f.bytesPerRow < size_t(width) * bpp) return nullptr;
    auto d = std::make_unique<Impl>();
    d->bytes = data;
    d->exposed = true;
    d->w = width;
    d->h = height;
    d->format = f;
    d->layout = *pixels::layoutOf(f);
    d->native.assign(size_t(width) * height * 4, 0);
    d->state.clipBox = {0, 0, width, height};
    return std::unique_ptr<BitmapContext>(new BitmapContext(std::move(d)));
}

int BitmapContext::width() const { return d_->w; }
int BitmapContext::height() const { return d_->h; }
const PixelFormat& BitmapContext::format() const { return d_->format; }
size_t BitmapContext::bytesPerRow() const { return d_->format.bytesPerRow; }
// Brings the bytes up to date and switches this context to syncing on every draw from now on.
uint8_t* BitmapContext::data() { return d_->expose(); }
const uint8_t* BitmapContext::data() const { return d_->expose(); }

// An exposed context copies its bytes. Otherwise the image is converted straight from native
// without creating or updating `bytes`, and any row padding past the used bytes is zeroed.
ImagePtr BitmapContext::makeImage(double scale, ImageOrientation orientation) const {
    const Impl& d = *d_;
    const size_t n = d.format.bytesPerRow * size_t(d.h);
    if (d.exposed)
        return Image::create(d.w, d.h, d.format, std::vector<uint8_t>(d.bytes, d.bytes + n), scale, orientation);
    // Straight from what was drawn, in one pass.
    const size_t used = size_t(d.w) * size_t(d.layout.bytesPerPixel);
    return Image::createFilled(
        d.w, d.h, d.format,
        [&](uint8_t* out) {
            pixels::fromNative(d.native.data(), size_t(d.w) * 4, d.w, d.h, out, d.format);
            if (d.format.bytesPerRow > used)
                for (int y = 0; y < d.h; ++y) std::memset(out + size_t(y) * d.format.bytesPerRow + used, 0, d.format.bytesPerRow - used);
        },
        scale, orientation);
}

// Pushes a full copy of the state, clips included; the current path is not part of it.
void BitmapContext::saveGState() { d_->stack.push_back(d_->state); }
void BitmapContext::restoreGState() {
    if (d_->stack.empty()) return;
    d_->state = std::move(d_->stack.back());
    d_->stack.pop_back();
}
void BitmapContext::translateCTM(double tx, double ty) { d_->state.ctm = d_->state.ctm.translated(tx, ty); }
void BitmapContext::scaleCTM(double sx, double sy) { d_->state.ctm = d_->state.ctm.scaled(sx, sy); }
void BitmapContext::rotateCTM(double r) { d_->state.ctm = d_->state.ctm.rotated(r); }
// t is applied to points before the current CTM.
void BitmapContext::concatCTM(const AffineTransform& t) { d_->state.ctm = t.concat(d_->state.ctm); }
AffineTransform BitmapContext::getCTM() const { return d_->state.ctm; }
AffineTransform BitmapContext::baseCTM() const { return d_->base; }
// Sets both the base and the current CTM.
void BitmapContext::setBaseCTM(const AffineTransform& t) { d_->base = d_->state.ctm = t; }
void BitmapContext::setFillColor(const Color& c) { d_->state.fill = c; }
void BitmapContext::setStrokeColor(const Color& c) { d_->state.stroke = c; }
const Color& BitmapContext::fillColor() const { return d_->state.fill; }
const Color& BitmapContext::strokeColor() const { return d_->state.stroke; }
void BitmapContext::setLineWidth(double w) { d_->state.lineWidth = w; }
void BitmapContext::setLineCap(LineCap c) { d_->state.cap = c; }
void BitmapContext::setLineJoin(LineJoin j) { d_->state.join = j; }
void BitmapContext::setMiterLimit(double l) { d_->state.miterLimit = l; }
void BitmapContext::setLineDash(double phase, std::vector<double> lengths) {
    // All-zero or negative dash lists draw solid, as the platform does.
    bool usable = !lengths.empty();
    // A NaN or negative length fails the test, and an all-zero list fails the sum test. For
    // example, {0, 0} draws solid.
    double sum = 0;
    for (double l : lengths) {
        if (!(l >= 0)) usable = false;
        sum += l;
    }
    if (!(sum > 0)) usable = false;
    d_->state.dashPhase = phase;
    d_->state.dashes = usable ? std::move(lengths) : std::vector<double>{};
}
// A non-finite alpha becomes 1; anything else is clamped to [0, 1].
void BitmapContext::setAlpha(double a) { d_->state.alpha = std::clamp(std::isfinite(a) ? a : 1.0, 0.0, 1.0); }
void BitmapContext::setBlendMode(BlendMode m) { d_->state.blend = m; }
BlendMode BitmapContext::blendMode() const { return d_->state.blend; }
void BitmapContext::setShadow(Size offset, double blur, std::optional<Color> color) {
    Shadow& s = d_->state.shadow;
    s.offset = offset;
    // A negative or non-finite blur becomes 0. The default colour is black at a third alpha.
    s.blur = std::max(0.0, std::isfinite(blur) ? blur : 0.0);
    s.color = color.value_or(Color::rgba(0, 0, 0, 1.0 / 3));
    s.on = s.color.a > 0 || s.color.isPattern();
}
void BitmapContext::clearShadow() { d_->state.shadow = Shadow{}; }
void BitmapContext::setInterpolationQuality(InterpolationQuality q) { d_->state.interpolation = q; }
void BitmapContext::setShouldAntialias(bool on) { d_->state.antialias = on; }

void BitmapContext::beginPath() { d_->path.clear(); }
// Each point is mapped to device space at once, through the CTM current at the time of the call.
void BitmapContext::moveTo(double x, double y) { d_->path.moveTo(d_->device(x, y)); }
void BitmapContext::lineTo(double x, double y) { d_->path.lineTo(d_->device(x, y)); }
void BitmapContext::curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    d_->path.curveTo(d_->device(c1x, c1y), d_->device(c2x, c2y), d_->device(x, y));
}
void BitmapContext::quadCurveTo(double cx, double cy, double x, double y) {
    d_->path.quadCurveTo(d_->device(cx, cy), d_->device(x, y));
}
void BitmapContext::closePath() { d_->path.closeSubpath(); }
void BitmapContext::addRect(const Rect& r) { d_->path.addPath(Path::rect(r).transformed(d_->toDevice())); }
void BitmapContext::addEllipseInRect(const Rect& r) {
    d_->path.addPath(Path::ellipse(r).transformed(d_->toDevice()));
}
void BitmapContext::addArc(double x, double y, double radius, double a0, double a1, bool clockwise) {
    // Built in user space so the arc follows the CTM, then joined to the current path.
    Path arc;
    // The current point is taken back to user space, so the arc starts from it under the present
    // CTM.
    if (auto cur = d_->path.currentPoint()) arc.moveTo(d_->toDevice().inverted().apply(*cur));
    arc.addArc({x, y}, radius, a0, a1, clockwise);
    Path dev = arc.transformed(d_->toDevice());
    // With a current point, the arc's first element is the move to that point, which the path
    // already has, so it is skipped.
    bool skipFirst = d_->path.currentPoint().has_value();
    for (const Path::Element& e : dev.elements()) {
        if (skipFirst) {
            skipFirst = false;
            continue;
        }
        if (e.kind == Path::Kind::Move) d_->path.moveTo(e.points[0]);
        else if (e.kind == Path::Kind::Line) d_->path.lineTo(e.points[0]);
        else if (e.kind == Path::Kind::Curve) d_->path.curveTo(e.points[0], e.points[1], e.points[2]);
    }
}
// With no current point, the arc starts at (x1, y1), and its first point becomes a move on the
// path.
void BitmapContext::addArcToPoint(double x1, double y1, double x2, double y2, double radius) {
    Path arc;
    auto cur = d_->path.currentPoint();
    const AffineTransform toUser = d_->toDevice().inverted();
    arc.moveTo(cur ? toUser.apply(*cur) : Point{x1, y1});
    arc.addArcToPoint({x1, y1}, {x2, y2}, radius);
    Path dev = arc.transformed(d_->toDevice());
    bool first = true;
    for (const Path::Element& e : dev.elements()) {
        if (first) {
            first = false;
            if (!cur) d_->path.moveTo(e.points[0]);
            continue;
        }
        if (e.kind == Path::Kind::Line) d_->path.lineTo(e.points[0]);
        else if (e.kind == Path::Kind::Curve) d_->path.curveTo(e.points[0], e.points[1], e.points[2]);
    }
}
void BitmapContext::addPath(const Path& p) { d_->path.addPath(p.transformed(d_->toDevice())); }
bool BitmapContext::isPathEmpty() const { return d_->path.isEmpty(); }
// The stored device point, returned in the user space of the present CTM.
std::optional<Point> BitmapContext::pathCurrentPoint() const {
    auto p = d_->path.currentPoint();
    if (!p) return std::nullopt;
    return d_->toDevice().inverted().apply(*p);
}

// Consumes the current path: it is cleared even when it is empty and nothing is drawn.
void BitmapContext::fillPath(FillRule rule) {
    Path p = std::move(d_->path);
    d_->path.clear();
    if (p.isEmpty()) return;
    Shape s{Shape::Kind::Fill, &p, rule};
    d_->draw(colorSource(d_->state.fill, d_->toDevice(), d_->base), s);
}

void BitmapContext::strokePath() {
    Path p = std::move(d_->path);
    d_->path.clear();
    if (p.isEmpty()) return;
    Shape s{Shape::Kind::Stroke, &p, FillRule::Winding};
    d_->draw(colorSource(d_->state.stroke, d_->toDevice(), d_->base), s);
}

// Takes a user-space path and leaves the current path untouched.
void BitmapContext::fill(const Path& path, FillRule rule) {
    if (path.isEmpty()) return;
    Path p = path.transformed(d_->toDevice());
    d_->draw(colorSource(d_->state.fill, d_->toDevice(), d_->base), Shape{Shape::Kind::Fill, &p, rule});
}

void BitmapContext::stroke(const Path& path) {
    if (path.isEmpty()) return;
    Path p = path.transformed(d_->toDevice());
    d_->draw(colorSource(d_->state.stroke, d_->toDevice(), d_->base), Shape{Shape::Kind::Stroke, &p, FillRule::Winding});
}

void BitmapContext::fillRect(const Rect& r) { fill(Path::rect(r)); }
void BitmapContext::strokeRect(const Rect& r) { stroke(Path::rect(r)); }
void BitmapContext::fillEllipseInRect(const Rect& r) { fill(Path::ellipse(r)); }
void BitmapContext::strokeEllipseInRect(const Rect& r) { stroke(Path::ellipse(r)); }

// Never casts a shadow. Alpha is forced to 1 so that the zero-alpha skip in draw cannot apply, and
// coverage bounds the clear to the rectangle within the clip.
void BitmapContext::clearRect(const Rect& r) {
    Path p = Path::rect(r).transformed(d_->toDevice());
    Shape s{Shape::Kind::Fill, &p, FillRule::Winding};
    d_->draw(solidSource(Color::clear()), s, false, BlendMode::Clear, 1.0);
}

// Consumes the current path. The clip box narrows to the path's rounded-out bounds, and the path
// is kept for exact coverage.
void BitmapContext::clip(FillRule rule) {
    Path p = std::move(d_->path);
    d_->path.clear();
    State& st = d_->state;
    if (p.isEmpty()) {
        // An empty path clips everything away.
        st.clipBox = {};
        st.clips.push_back({Path{}, rule});
        return;
    }
    st.clipBox = st.clipBox.intersect(IntRect::around(p.boundingBox()));
    st.clips.push_back({std::move(p), rule});
}

void BitmapContext::clipToRect(const Rect& r) {
    // The current path is set aside so that clipping to the rectangle leaves it as it was.
    Path saved = std::move(d_->path);
    d_->path.clear();
    addRect(r);
    clip();
    d_->path = std::move(saved);
}

// The mask is a whole-bitmap coverage buffer, multiplied into any earlier mask. A null mask or an
// empty rectangle replaces it with all zeros and empties the clip box.
void BitmapContext::clipToMask(const Rect& r, const ImagePtr& mask) {
    State& st = d_->state;
    const int w = d_->w, h = d_->h;
    if (!mask || r.isEmpty()) {
        st.clipBox = {};
        st.mask = std::make_shared<const std::vector<uint8_t>>(size_t(w) * h, 0);
        return;
    }
    // The mask's coverage, drawn the way drawImage would draw it.
    auto coverage = maskCoverage(*mask, imageToDevice(r, *mask, d_->toDevice()), w, h,
                                 d_->state.interpolation);
    if (st.mask) {
        const std::vector<uint8_t>& old = *st.mask;
        for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = mul255(coverage[i], old[i]);
    }
    st.mask = std::make_shared<const std::vector<uint8_t>>(std::move(coverage));
    Path area = Path::rect(r).transformed(d_->toDevice());
    st.clipBox = st.clipBox.intersect(IntRect::around(area.boundingBox()));
}

// The clip box is mapped back to the present user space; an empty clip returns the null rectangle.
Rect BitmapContext::clipBoundingBox() const {
    const IntRect& b = d_->state.clipBox;
    if (b.empty()) return Rect::null();
    return d_->toDevice().inverted().apply(Rect(b.x0, b.y0, b.width(), b.height()));
}

void BitmapContext::drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options) {
    if (g.colors.empty()) return;
    const AffineTransform t = d_->toDevice();
    const bool before = options & GradientDrawing::DrawsBeforeStartLocation;
    const bool after = options & GradientDrawing::DrawsAfterEndLocation;
    // The source is padded whenever either end is extended; the half-plane below then cuts away
    // the unwanted side.
    SourceFn source = linearGradientSource(g, start, end, t, before || after);
    if (before == after) {
        // Both ends padded, or neither (transparent past the stops).
        d_->draw(source, Shape{});
        return;
    }
    // One end only: pad both, clip to the half-plane on the extended side.
    Path half = halfPlane(start, end, before, clipBoundingBox()).transformed(t);
    d_->draw(source, Shape{Shape::Kind::Fill, &half, FillRule::Winding});
}

void BitmapContext::drawRadialGradient(const Gradient& g, Point c0, double r0, Point c1, double r1,
                                       unsigned options) {
    if (g.colors.empty()) return;
    const AffineTransform t = d_->toDevice();
    const bool before = options & GradientDrawing::DrawsBeforeStartLocation;
    const bool after = options & GradientDrawing::DrawsAfterEndLocation;
    SourceFn source = radialGradientSource(g, c0, r0, c1, r1, t, before || after);
    if (before == after) {
        d_->draw(source, Shape{});
        return;
    }
    // One end only: the padded side is outside the start circle (after) or inside the end
    // circle (before); exact for concentric circles, the common case.
    Path region;
    if (after) {
        Rect box = clipBoundingBox();
        if (box.isNull()) return;
        // Even-odd over a rectangle and the start circle covers everything outside the circle. The
        // rectangle spans the clip box and the circle, grown by 1, so the circle always lies
        // inside it.
        region.addRect(box.unionWith(Rect(c0.x - r0, c0.y - r0, 2 * r0, 2 * r0)).insetBy(-1, -1));
        region.addEllipse(Rect(c0.x - r0, c0.y - r0, 2 * r0, 2 * r0));
        Path dev = region.transformed(t);
        d_->draw(source, Shape{Shape::Kind::Fill, &dev, FillRule::EvenOdd});
    } else {
        // The inside of the end circle; the winding rule fills it.
        region.addEllipse(Rect(c1.x - r1, c1.y - r1, 2 * r1, 2 * r1));
        Path dev = region.transformed(t);
        d_->draw(source, Shape{Shape::Kind::Fill, &dev, FillRule::Winding});
    }
}

void BitmapContext::drawImage(const Rect& r, const ImagePtr& image) {
    if (!image || r.isEmpty()) return;
    // Maps image pixels into device space; the image's pixel rectangle, so mapped, is the area
    // filled.
    const AffineTransform m = imageToDevice(r, *image, d_->toDevice());
    Path area = Path::rect(Rect(0, 0, image->pixelWidth(), image->pixelHeight())).transformed(m);
    d_->draw(d_->pictureSource(*image, m), Shape{Shape::Kind::Fill, &area, FillRule::Winding});
}

void BitmapContext::drawImageOriented(const Rect& r, const ImagePtr& image) {
    if (!image || r.isEmpty()) return;
    const double pw = image->pixelWidth(), ph = image->pixelHeight();
    const AffineTransform orient = orientationTransform(image->orientation(), pw, ph);
    // A zero `a` in the orientation transform marks a quarter turn, which swaps the drawn width
    // and height. For example, a 400 x 300 picture turned a quarter draws as 300 x 400, so a 150 x
    // 200 rectangle scales it by 0.5 on each axis.
    const bool swapped = orient.a == 0;
    const double dw = swapped ? ph : pw, dh = swapped ? pw : ph;
    const Rect s = r.standardized();
    const AffineTransform m = orient.concat(AffineTransform::scale(s.width() / dw, s.height() / dh))
                                  .concat(AffineTransform::translation(s.x(), s.y()))
                                  .concat(d_->toDevice());
    Path area = Path::rect(Rect(0, 0, pw, ph)).transformed(m);
    d_->draw(d_->pictureSource(*image, m), Shape{Shape::Kind::Fill, &area, FillRule::Winding});
}

}  // namespace kit
