/*
 * Draws one picture placed by its content mode, or steps through a list of frames on a run-loop
 * timer. There are two ways to time frames: one repeating timer at an even step, or a chain of
 * timers where each frame's timer schedules the next with that frame's own delay. A non-null
 * timer_ is what makes the view animating. advance moves the frame and counts cycles,
 * stopAnimating drops the timer, and displayedImage reads both. contentRect is the placement used
 * when drawing.
 */
#include "kit/ui/ImageView.h"

#include <algorithm>

namespace kit {

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(ImagePtr image) : ImageView(image, nullptr) {}

// With no image the view starts with a zero size at the origin.
ImageView::ImageView(ImagePtr image, ImagePtr highlighted)
    : View(Rect({0, 0}, image ? image->size() : Size{})), image_(std::move(image)), highlightedImage_(std::move(highlighted)) {
    setUserInteractionEnabled(false);
}

ImageView::~ImageView() {
    // The timer's callback holds only a weak pointer, so it must be invalidated here or it would
    // keep firing after the view is gone.
    if (timer_) timer_->invalidate();
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    // Stopping first means a second start never leaves the old timer running beside the new one.
    stopAnimating();
    frameIndex_ = 0;
    cyclesDone_ = 0;
    // Per-frame delays are used only when there is exactly one per frame; otherwise the duration
    // is split evenly.
    if (frameDurations_.size() == animationImages_.size()) {
        scheduleFrame();
        setNeedsDisplay();
        return;
    }
    // With no duration, frames run at 30 a second: for 12 frames that is 0.4 s in all, each frame
    // about 0.033 s; a 2.4 s duration gives 0.2 s each.
    double duration = animationDuration_ > 0 ? animationDuration_ : double(animationImages_.size()) / 30.0;
    double step = duration / double(animationImages_.size());
    std::weak_ptr<View> weak = self();
    timer_ = Timer::scheduled(seconds(step), true, [weak](Timer& t) {
        auto v = std::static_pointer_cast<ImageView>(weak.lock());
        if (!v) {
            t.invalidate();
            return;
        }
        v->advance();
    });
    setNeedsDisplay();
}

void ImageView::scheduleFrame() {
    // A frame without a delay of its own stays a tenth of a second, as GIF viewers do.
    double d = frameDurations_[std::min(frameIndex_, frameDurations_.size() - 1)];
    // Delays of 0.01 s or less, and NaN, fall back to 0.1 s.
    if (!(d > 0.01)) d = 0.1;
    std::weak_ptr<View> weak = self();
    // Repeating, though each frame's timer fires once: the animation is the view at rest, not
    // work under way that a script waiting for the app to be idle should wait out.
    timer_ = Timer::scheduled(seconds(d), true, [weak](Timer& t) {
        t.invalidate();
        auto v = std::static_pointer_cast<ImageView>(weak.lock());
        // stopAnimating resets timer_, so a pending frame finds it empty and does nothing.
        if (!v || !v->timer_) return;
        v->advance();
        // advance may have stopped the animation on its last cycle, so the next frame is scheduled
        // only if the timer is still set.
        if (v->timer_) v->scheduleFrame();
    });
}

void ImageView::advance() {
    if (animationImages_.empty()) {
        stopAnimating();
        return;
    }
    ++frameIndex_;
    // Example: with 3 frames and a repeat count of 2, the sixth advance wraps to frame 0, sees two
    // cycles done, and stops.
    if (frameIndex_ >= animationImages_.size()) {
        frameIndex_ = 0;
        ++cyclesDone_;
        if (repeatCount_ > 0 && cyclesDone_ >= repeatCount_) stopAnimating();
    }
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    setNeedsDisplay();
}

ImagePtr ImageView::displayedImage() const {
    // Frames are shown only while animating; the clamp covers a frame list shortened
    // mid-animation.
    if (timer_ && !animationImages_.empty()) return animationImages_[std::min(frameIndex_, animationImages_.size() - 1)];
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

Rect contentRect(ContentMode mode, const Rect& b, Size c) {
    double bw = b.width(), bh = b.height();
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // A zero or negative content size fills the bounds, which avoids dividing by zero.
            if (c.width <= 0 || c.height <= 0) return b;
            double sx = bw / c.width, sy = bh / c.height;
            // Example: for bounds 200×100 and content 50×50, sx = 4 and sy = 2. Fit uses 2, giving
            // 100×100 at x + 50. Fill uses 4, giving 200×200 at y − 50.
            double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            double w = c.width * s, h = c.height * s;
            return Rect(b.x() + (bw - w) / 2, b.y() + (bh - h) / 2, w, h);
        }
        default:
            break;
    }
    // The other modes keep the content's size, centred by default, with one or both edges then
    // pinned; content larger than the bounds spills past them.
    double x = b.x() + (bw - c.width) / 2, y = b.y() + (bh - c.height) / 2;
    switch (mode) {
        case ContentMode::Top: y = b.y(); break;
        case ContentMode::Bottom: y = b.y() + bh - c.height; break;
        case ContentMode::Left: x = b.x(); break;
        case ContentMode::Right: x = b.x() + bw - c.width; break;
        case ContentMode::TopLeft: x = b.x(); y = b.y(); break;
        case ContentMode::TopRight: x = b.x() + bw - c.width; y = b.y(); break;
        case ContentMode::BottomLeft: x = b.x(); y = b.y() + bh - c.height; break;
        case ContentMode::BottomRight: x = b.x() + bw - c.width; y = b.y() + bh - c.height; break;
        default: break;
    }
    return Rect(x, y, c.width, c.height);
}

}  // namespace kit
