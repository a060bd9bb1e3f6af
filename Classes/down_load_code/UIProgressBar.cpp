/*
 * Draws a progress bar as a two-tone rounded track with a rounded fill over it whose right edge
 * comes from fillEnd. Every setter stores its value and calls setNeedsDisplay, so the next draw
 * uses it.
 */
#include "Classes/down_load_code/UIProgressBar.h"

#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Path.h"

UIProgressBar::UIProgressBar(const kit::Rect& frame) : kit::View(frame) { setBackgroundColor(kit::Color::clear()); }

void UIProgressBar::setMinValue(float v) {
    minValue_ = v;
    setNeedsDisplay();
}
void UIProgressBar::setMaxValue(float v) {
    maxValue_ = v;
    setNeedsDisplay();
}
void UIProgressBar::setCurrentValue(float v) {
    currentValue_ = v;
    setNeedsDisplay();
}
void UIProgressBar::setLineColor(const kit::Color& c) {
    lineColor_ = c;
    setNeedsDisplay();
}
void UIProgressBar::setProgressColor(const kit::Color& c) {
    progressColor_ = c;
    setNeedsDisplay();
}
void UIProgressBar::setProgressRemainingColor(const kit::Color& c) {
    progressRemainingColor_ = c;
    setNeedsDisplay();
}
void UIProgressBar::setNewRect(const kit::Rect& frame) {
    setFrame(frame);
    setNeedsDisplay();
}

// With w = 200, h = 20 (c = 10), max 1 and current 0.5, f = 100, giving 110. Current 0.02 gives f
// = 4, which is raised to c = 10. Any f past w - c = 190 gives w - 4 = 196. currentValue_ is
// divided by the range without subtracting minValue_.
std::optional<double> UIProgressBar::fillEnd() const {
    const double w = bounds().width(), c = bounds().height() / 2;
    const double range = double(maxValue_) - double(minValue_);
    // A bar without a range is either empty or full.
    const double f = range > 0 ? w * currentValue_ / range : (currentValue_ > 0 ? w : 0);
    if (f <= 0) return std::nullopt;
    if (f < c) return c;
    if (f <= w - c) return f + c;
    return w - 4;
}

namespace {

// Fills the path in two halves: the upper one (down to y = mid) lighter.
void fillHalves(kit::BitmapContext& ctx, const kit::Path& path, const kit::Color& color, double upperAlpha, double mid,
                double width, double height) {
    ctx.saveGState();
    ctx.clipToRect(kit::Rect(0, 0, width, mid));
    ctx.setFillColor(kit::Color::rgba(color.r, color.g, color.b, color.a * upperAlpha));
    ctx.fill(path);
    ctx.restoreGState();
    ctx.saveGState();
    ctx.clipToRect(kit::Rect(0, mid, width, height - mid));
    ctx.setFillColor(color);
    ctx.fill(path);
    ctx.restoreGState();
}

}  // namespace

void UIProgressBar::draw(kit::BitmapContext& ctx, const kit::Rect&) {
    const double w = bounds().width(), h = bounds().height(), c = h / 2;
    // At 8 or less in either dimension, the inset of 4 on each side would leave no room for the
    // fill.
    if (w <= 8 || h <= 8) return;
    ctx.setLineWidth(2);
    ctx.setStrokeColor(lineColor_);
    // The track is inset by 2, so the 2-wide stroke stays inside the bounds; the radius is clamped
    // at 0.
    const kit::Path track = kit::Path::roundedRect(kit::Rect(2, 2, w - 4, h - 4), std::max(0.0, c - 2));
    fillHalves(ctx, track, progressRemainingColor_, 0.7, c, w, h);
    ctx.stroke(track);
    auto end = fillEnd();
    // The fill starts at x = 4, so an end at or below 4 would give it no width.
    if (!end || *end <= 4) return;
    const kit::Path fill = kit::Path::roundedRect(kit::Rect(4, 4, *end - 4, h - 8), std::max(0.0, c - 4));
    fillHalves(ctx, fill, progressColor_, 0.78, c, w, h);
}
