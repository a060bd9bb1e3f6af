/*
 * Stores the photo's display size and a proportion code. On each draw while shown, it recomputes
 * the window from them, strokes it in red at width 2 and keeps it in cropRect. setupRectWidth must
 * come first, as it turns showing on and asks for a redraw.
 */
#include "Classes/CameraNew/CropView.h"

#include <algorithm>

#include "kit/graphics/BitmapContext.h"

namespace {

// Height over width of the window's long side.
double factor(int type) { return type == 1 ? 0.75 : type == 2 ? 0.5625 : 1; }

}  // namespace

CropView::CropView(const kit::Rect& frame) : kit::View(frame) {
    setBackgroundColor(kit::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void CropView::setupRectWidth(double width, double height, int type) {
    width_ = width;
    height_ = height;
    type_ = type;
    setShowRect(true);
}

kit::Rect CropView::windowRect() const {
    if (type_ == 0) {
        const double s = std::min(width_, height_);
        return {(320 - s) / 2, (406 - s) / 2, s, s};
    }
    if (type_ == 1 || type_ == 2) {
        const double r = factor(type_);
        // The long side keeps its length and the other side is scaled: type 1 with 300 x 200 gives
        // 300 x 225, placed at (10, 90.5).
        const kit::Size size = height_ > width_ ? kit::Size{height_ * r, height_} : kit::Size{width_, width_ * r};
        return {(320 - size.width) / 2, (406 - size.height) / 2, size.width, size.height};
    }
    return {};
}

void CropView::draw(kit::BitmapContext& ctx, const kit::Rect& rect) {
    kit::View::draw(ctx, rect);
    if (!showRect_) return;
    cropRect_ = windowRect();
    ctx.setStrokeColor(kit::Color::rgba(1, 0, 0, 1));
    ctx.setLineWidth(2);
    ctx.strokeRect(cropRect_);
}
