/*
 * Scrolls by moving the bounds origin, and each change runs offsetChanged and the delegate's
 * scrollViewDidScroll. A pan drives onPan, which follows the finger from the drag's starting
 * offset. The pan's end goes to endDragging, which chooses whether to decelerate; if so, a
 * callback passed to transitions::finish runs settle, which snaps to a page and clamps. A pinch
 * sets the zoom, which scales the delegate's zooming view and derives the content size from it.
 * simulateDrag sends a touch sequence through the window, so it takes the same gesture path.
 */
#include "kit/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Transition.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
// A drag released at 300 points per second decelerates. At 200 it decelerates only when out of
// range or off a page.
constexpr double kFlickSpeed = 250;  // points per second
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<PanGestureRecognizer>([](GestureRecognizer& g) {
        if (auto sv = dynamic_cast<ScrollView*>(g.view())) sv->onPan();
    });
    addGestureRecognizer(pan_);
    auto pinch = std::make_shared<PinchGestureRecognizer>([](GestureRecognizer& g) {
        auto sv = dynamic_cast<ScrollView*>(g.view());
        auto& p = static_cast<PinchGestureRecognizer&>(g);
        // Unless maxZoom_ exceeds minZoom_, the pinch is ignored entirely, including its end.
        if (!sv || sv->maxZoom_ <= sv->minZoom_) return;
        if (g.state() == GestureState::Began) {
            sv->zooming_ = true;
            // p.scale is relative to the pinch's start: a start zoom of 2 with a scale of 1.5 asks
            // for 3, which setZoomScale then clamps.
            sv->pinchStart_ = sv->zoom_;
        }
        sv->setZoomScale(sv->pinchStart_ * p.scale);
        if (g.state() == GestureState::Ended || g.state() == GestureState::Cancelled) {
            sv->zooming_ = false;
            if (auto d = sv->delegate_.lock()) {
                auto zv = d->viewForZoomingInScrollView(sv);
                d->scrollViewDidEndZooming(sv, zv.get(), sv->zoom_);
            }
        }
    });
    addGestureRecognizer(pinch);
}

ScrollView::~ScrollView() = default;

void ScrollView::didMoveToWindow() {}

void ScrollView::boundsSizeChanged(Size) { offsetChanged(); }

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    setNeedsLayout();
    offsetChanged();
}

void ScrollView::setScrollEnabled(bool e) {
    scrollEnabled_ = e;
    pan_->setEnabled(e);
}

// A top inset of 65 makes -65 the lowest y.
Point ScrollView::minimumOffset() const { return {-inset_.left, -inset_.top}; }

Point ScrollView::maximumOffset() const {
    double mx = contentSize_.width + inset_.right - bounds().width();
    double my = contentSize_.height + inset_.bottom - bounds().height();
    Point mn = minimumOffset();
    // Content shorter than the bounds falls back to the minimum: 300 high in bounds 480 gives
    // max(0, -180) = 0.
    return {std::max(mn.x, mx), std::max(mn.y, my)};
}

Point ScrollView::clampedOffset(Point p) const {
    Point mn = minimumOffset(), mx = maximumOffset();
    return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
}

void ScrollView::setContentOffset(Point p, bool animated) {
    Rect b = bounds();
    // An unchanged offset sends no scroll callbacks, but animated still queues the
    // end-of-animation callback.
    bool changed = !(b.origin == p);
    if (changed) {
        b.origin = p;
        setBounds(b);
        offsetChanged();
        if (auto d = delegate_.lock()) d->scrollViewDidScroll(this);
    }
    if (animated) {
        std::weak_ptr<View> weak = self();
        transitions::finish(true, [weak] {
            auto sv = std::static_pointer_cast<ScrollView>(weak.lock());
            if (!sv) return;
            if (auto d = sv->delegate_.lock()) d->scrollViewDidEndScrollingAnimation(sv.get());
        });
    }
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
    Point o = contentOffset();
    Size s = bounds().size;
    // Each axis moves as little as needed. With bounds 480 high at y 0, a rect at y 500 of height
    // 100 gives min(500, 120) = 120. A rect taller than the bounds aligns its top edge.
    if (r.x() < o.x) o.x = r.x();
    else if (r.x() + r.width() > o.x + s.width) o.x = std::min(r.x(), r.x() + r.width() - s.width);
    if (r.y() < o.y) o.y = r.y();
    else if (r.y() + r.height() > o.y + s.height) o.y = std::min(r.y(), r.y() + r.height() - s.height);
    setContentOffset(clampedOffset(o), animated);
}

void ScrollView::onPan() {
    auto& p = *pan_;
    GestureState st = p.state();
    auto keep = self();
    if (st == GestureState::Began) {
        dragging_ = true;
        tracking_ = true;
        decelerating_ = false;
        dragStartOffset_ = contentOffset();
        if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(this);
    }
    if (st == GestureState::Began || st == GestureState::Changed) {
        Point t = p.translationInView(nullptr);
        // An axis follows the finger only when the content exceeds the bounds or bouncing is
        // forced. Otherwise that coordinate stays put.
        bool canX = contentSize_.width > bounds().width() || alwaysBounceHorizontal_;
        bool canY = contentSize_.height > bounds().height() || alwaysBounceVertical_;
        // Dragging down 80 from y 0 gives -80.
        Point o{canX ? dragStartOffset_.x - t.x : contentOffset().x, canY ? dragStartOffset_.y - t.y : contentOffset().y};
        if (!bounces_) o = clampedOffset(o);
        setContentOffset(o);
    } else if (st == GestureState::Ended || st == GestureState::Cancelled) {
        Point v = p.velocityInView(nullptr);
        endDragging(std::hypot(v.x, v.y) > kFlickSpeed);
    }
}

void ScrollView::endDragging(bool flick) {
    dragging_ = false;
    tracking_ = false;
    Point o = contentOffset();
    bool outside = !(clampedOffset(o) == o);
    bool pagedOff = false;
    if (paging_) {
        double w = bounds().width(), h = bounds().height();
        // Off a page means not a whole multiple of the bounds size: x 160 in bounds 320 wide is
        // off.
        pagedOff = (w > 0 && std::fmod(o.x, w) != 0) || (h > 0 && std::fmod(o.y, h) != 0);
    }
    // Without a flick, an out-of-range offset or an off-page offset, the drag ends in place with
    // no settle and no deceleration callbacks.
    bool decelerate = flick || outside || pagedOff;
    auto keep = self();
    if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(this, decelerate);
    if (!decelerate) return;
    decelerating_ = true;
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDecelerating(this);
    std::weak_ptr<View> weak = self();
    transitions::finish(true, [weak, flick] {
        auto sv = std::static_pointer_cast<ScrollView>(weak.lock());
        // A new drag clears decelerating_ in onPan, so a settle queued before it is dropped.
        if (!sv || !sv->decelerating_) return;
        sv->flicked_ = flick;
        sv->settle();
    });
}

void ScrollView::settle() {
    Point o = contentOffset();
    if (paging_) {
        auto page = [&](double off, double start, double size, double maxOff) {
            if (size <= 0) return off;
            // A flick moves one page from the start page once the offset has moved over a point.
            // With width 320 and start 0, a release at 100 rounds to page 0, but a flick gives
            // page 1 at x 320.
            double startPage = std::round(start / size);
            double p = std::round(off / size);
            if (flicked_) {
                if (off > start + 1) p = startPage + 1;
                else if (off < start - 1) p = startPage - 1;
            }
            // This clamp ignores insets; clampedOffset below applies them.
            return std::clamp(p * size, 0.0, std::max(0.0, maxOff));
        };
        Point mx = maximumOffset();
        o = {page(o.x, dragStartOffset_.x, bounds().width(), mx.x), page(o.y, dragStartOffset_.y, bounds().height(), mx.y)};
    }
    setContentOffset(clampedOffset(o));
    decelerating_ = false;
    if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(this);
}

void ScrollView::setZoomScale(double s, bool) {
    s = std::clamp(s, minZoom_, maxZoom_);
    auto d = delegate_.lock();
    ViewPtr zv = d ? d->viewForZoomingInScrollView(this) : nullptr;
    zoom_ = s;
    if (zv) {
        Size base = zv->bounds().size;
        zv->setTransform(AffineTransform::scale(s, s));
        // A 100 x 50 view at scale 2 is centred at 100, 50 and the content size becomes 200 x 100.
        // Without a zooming view, only zoom_ changes.
        zv->setCenter({base.width * s / 2, base.height * s / 2});
        contentSize_ = {base.width * s, base.height * s};
    }
    if (d) d->scrollViewDidZoom(this);
    offsetChanged();
}

void ScrollView::zoomToRect(const Rect& r, bool animated) {
    if (r.width() <= 0 || r.height() <= 0) return;
    // The scale fits the rect relative to the current zoom: bounds 320 x 480 and a 160 x 160 rect
    // at zoom 1 give min(2, 3) = 2.
    double s = std::min(bounds().width() / r.width(), bounds().height() / r.height()) * zoom_;
    setZoomScale(s, animated);
    setContentOffset(clampedOffset({r.x() * s / zoom_, r.y() * s / zoom_}), animated);
}

void ScrollView::simulateDrag(double dx, double dy, bool flick) {
    Window* w = window();
    Rect vis = convertRectTo(bounds(), nullptr);
    // Without a window no touches are sent.
    if (!w) return;
    // Start at the edge the finger moves away from, so long drags begin on the view.
    auto start = [](double lo, double len, double d) {
        if (d < 0) return lo + len - 1;
        if (d > 0) return lo + 1;
        return lo + len / 2;
    };
    Point from{start(vis.x(), vis.width(), dx), start(vis.y(), vis.height(), dy)};
    // Ids start at 7000 and rise with each call, so simulated touches never share an id.
    static int next = 7000;
    int id = next++;
    w->touchBegan(id, from);
    const int steps = 10;
    // Ten equal moves: dx 100 steps the finger 10 points each time.
    for (int i = 1; i <= steps; ++i) w->touchMoved(id, {from.x + dx * i / steps, from.y + dy * i / steps});
    Point to{from.x + dx, from.y + dy};
    if (!flick) w->touchMoved(id, to);  // the finger rests before it lifts
    w->touchEnded(id, to);
}

}  // namespace kit
