/*
 * Keeps a per-thread stack of drawing targets. begin() pushes an image entry that owns its bitmap,
 * or has a null context when no bitmap could be made. push() adds a borrowed context. end() and
 * pop() each remove only their own kind from the top, so begins and pushes must unwind in reverse
 * order.
 */
#include "kit/graphics/ImageContext.h"

#include <cmath>
#include <memory>
#include <vector>

#include "kit/foundation/Log.h"

namespace kit {

namespace {

// The image flag decides whether end() or pop() may remove this entry.
struct Entry {
    std::unique_ptr<BitmapContext> owned;  // image contexts
    BitmapContext* ctx = nullptr;          // null for a context that could not be made
    double scale = 1;
    bool image = false;
};

// Each thread draws on its own stack, so workers need no lock.
thread_local std::vector<Entry> stack;

// Returns 0 for a zero, negative, NaN or infinite size. For example, 49.99999 rounds to 50, while
// 50.2 rounds to 51.
int pixelsFor(double points, double scale) {
    const double px = points * scale;
    if (!(px > 0) || !std::isfinite(px)) return 0;
    // Round up, forgiving the float error of computed sizes (49.99999 is 50).
    return int(std::ceil(px - 1e-4));
}

}  // namespace

void ImageContext::begin(Size size, bool opaque, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
    Entry e;
    e.scale = scale;
    e.image = true;
    const int w = pixelsFor(size.width, scale), h = pixelsFor(size.height, scale);
    if (w > 0 && h > 0) {
        PixelFormat f;
        f.alpha = opaque ? AlphaInfo::NoneSkipFirst : AlphaInfo::PremultipliedFirst;
        f.order = ByteOrder::Little32;
        e.owned = BitmapContext::create(w, h, f);
    }
    if (e.owned) {
        // Scales by the scale and flips y over the h pixel rows, so drawing in points has its
        // origin at the top-left.
        e.owned->setBaseCTM(AffineTransform{scale, 0, 0, -scale, 0, double(h)});
        e.ctx = e.owned.get();
    } else {
        Log::warning("ImageContext: no context for size " + std::to_string(size.width) + "x" +
                     std::to_string(size.height));
    }
    // The entry is pushed even without a context, so the matching end() still pops it.
    stack.push_back(std::move(e));
}

BitmapContext* ImageContext::current() { return stack.empty() ? nullptr : stack.back().ctx; }

ImagePtr ImageContext::image() {
    if (stack.empty() || !stack.back().image || !stack.back().ctx) return nullptr;
    return stack.back().ctx->makeImage(stack.back().scale);
}

void ImageContext::end() {
    if (stack.empty() || !stack.back().image) return;
    stack.pop_back();
}

void ImageContext::push(BitmapContext& ctx) {
    Entry e;
    e.ctx = &ctx;
    stack.push_back(std::move(e));
}

void ImageContext::pop() {
    if (stack.empty() || stack.back().image) return;
    stack.pop_back();
}

void ImageContext::drawImage(const ImagePtr& image, const Rect& rect, BlendMode mode, double alpha) {
    BitmapContext* ctx = current();
    if (!ctx || !image) return;
    // Saving first keeps the blend mode and alpha from lasting past this draw.
    ctx->saveGState();
    ctx->setBlendMode(mode);
    ctx->setAlpha(alpha);
    ctx->drawImageOriented(rect, image);
    ctx->restoreGState();
}

void ImageContext::drawImageAtPoint(const ImagePtr& image, Point p) {
    if (!image) return;
    const Size s = image->size();
    drawImage(image, Rect(p.x, p.y, s.width, s.height));
}

}  // namespace kit
