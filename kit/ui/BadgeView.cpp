/*
 * Sizes and paints a pill-shaped text badge. Each change of text or scale refits the frame's size
 * from fittingSize, keeps its origin, and asks for a redraw. draw layers the frame, the fill, the
 * shine and then the centred text inside the bounds.
 */
#include "kit/ui/BadgeView.h"

#include <algorithm>

#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Path.h"
#include "kit/graphics/Text.h"

namespace kit {

namespace {
constexpr double kFontSize = 16;
constexpr double kPadding = 8;   // each side of the text, before scaling
constexpr double kFrameWidth = 2;
}  // namespace

// The badge starts transparent, ignores touches, and is sized to its initial text.
BadgeView::BadgeView(std::string text) : text_(std::move(text)) {
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(false);
    Rect f = frame();
    f.size = fittingSize();
    setFrame(f);
}

void BadgeView::setText(std::string t) {
    text_ = std::move(t);
    Rect f = frame();
    f.size = fittingSize();
    setFrame(f);
    setNeedsDisplay();
}

void BadgeView::setScale(double s) {
    // A zero or negative scale falls back to 1.
    scale_ = s > 0 ? s : 1.0;
    Rect f = frame();
    f.size = fittingSize();
    setFrame(f);
    setNeedsDisplay();
}

// Padding is counted once in the height but twice in the width, and the frame border is added only
// to the height. For example, text 20×19 at scale 1 with a frame gives h = (19+8)+4 = 31 and w =
// max(31, 36) = 36.
Size BadgeView::fittingSize() const {
    const Size text = measureText(text_, Font::boldSystemFont(kFontSize * scale_));
    const double h = (text.height + kPadding) * scale_ + (hasFrame_ ? 2 * kFrameWidth : 0);
    const double w = std::max(h, text.width + 2 * kPadding * scale_);
    return {w, h};
}

void BadgeView::draw(BitmapContext& ctx, const Rect&) {
    const Rect b = bounds();
    // A radius of half the height makes the ends fully round.
    const double r = b.height() / 2;
    if (hasFrame_) {
        ctx.setFillColor(frameColor_);
        ctx.fill(Path::roundedRect(b, r));
    }
    const double inset = hasFrame_ ? kFrameWidth : 0;
    // The fill sits inside the frame border. Its radius shrinks by the same inset and never drops
    // below 0.
    const Rect inner(b.x() + inset, b.y() + inset, b.width() - 2 * inset, b.height() - 2 * inset);
    ctx.setFillColor(fillColor_);
    ctx.fill(Path::roundedRect(inner, std::max(0.0, r - inset)));
    if (shining_) {
        // The shine is a quarter-opaque white over the upper half of the fill.
        ctx.setFillColor(Color::rgba(1, 1, 1, 0.25));
        ctx.fill(Path::roundedRect(Rect(inner.x(), inner.y(), inner.width(), inner.height() / 2), std::max(0.0, r - inset)));
    }
    const Font font = Font::boldSystemFont(kFontSize * scale_);
    const Size ts = measureText(text_, font);
    ctx.setFillColor(textColor_);
    drawText(ctx, text_, Point{b.x() + (b.width() - ts.width) / 2, b.y() + (b.height() - ts.height) / 2}, font);
}

}  // namespace kit
