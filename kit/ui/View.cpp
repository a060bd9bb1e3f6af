/*
 * Implements the view tree. Each view stores its center in superview coordinates, a bounds
 * rectangle and a transform, and derives its frame from these. The parent owns its subviews
 * through shared pointers, and each subview keeps a raw pointer back to its superview; moving a
 * view sends will/did superview and window callbacks around the change. Points convert upward
 * through toSuperview to the root and downward through fromSuperview. Window notification, hit
 * testing, layout, autoresizing and walkViews recurse over copies of the subview list, so
 * callbacks may edit the tree.
 */
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
// Center of a bounds rectangle; this is the point that the view's center_ corresponds to.
Point boundsCenter(const Rect& b) { return {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}; }
}  // namespace

View::View(const Rect& frame) { setFrame(frame); }

View::~View() {
    // Clears each subview's back pointer, because a subview still owned elsewhere would otherwise
    // point at this destroyed view.
    for (auto& v : subviews_) v->superview_ = nullptr;
    // Recognizers may outlive us in a window's touch record.
    for (auto& g : gestures_) g->attach(nullptr);
}

Rect View::frame() const {
    Rect local(bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
    // With no transform, the frame is the bounds size centered on center_, and the bounds origin
    // plays no part. Center (50, 40) and size 100x20 give (0, 30, 100, 20).
    if (transform_.isIdentity())
        return Rect(center_.x - bounds_.size.width / 2, center_.y - bounds_.size.height / 2, bounds_.size.width,
                    bounds_.size.height);
    // Bounding box of the corners mapped into the superview.
    Point c[4] = {{local.x(), local.y()},
                  {local.x() + local.width(), local.y()},
                  {local.x(), local.y() + local.height()},
                  {local.x() + local.width(), local.y() + local.height()}};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Bounding box of the four transformed corners, so a rotated view's frame grows to enclose it.
    for (int i = 0; i < 4; ++i) {
        Point p = toSuperview(c[i]);
        if (i == 0 || p.x < x0) x0 = p.x;
        if (i == 0 || p.y < y0) y0 = p.y;
        if (i == 0 || p.x > x1) x1 = p.x;
        if (i == 0 || p.y > y1) y1 = p.y;
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void View::setFrame(const Rect& f) {
    Size old = bounds_.size;
    Point frameCenter{f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
    if (transform_.isIdentity()) {
        bounds_.size = f.size;
        center_ = frameCenter;
    } else {
        // As the platform does: the bounds become the frame mapped back through the
        // transform, so a scaled or turned view put back at its own frame keeps its size.
        // A transform that cannot be undone leaves the size alone.
        AffineTransform linear = transform_;
        linear.tx = linear.ty = 0;
        const double det = linear.a * linear.d - linear.b * linear.c;
        // For example, with a scale of 2, a 200x100 frame gives 100x50 bounds.
        if (det != 0 && std::isfinite(det)) bounds_.size = linear.inverted().apply(Rect(0, 0, f.size.width, f.size.height)).size;
        // The translation lives in the transform, so it is taken off the center here.
        center_ = {frameCenter.x - transform_.tx, frameCenter.y - transform_.ty};
    }
    // Subview resizing, layout and redraw happen only when the size actually changed; a pure move
    // costs nothing more.
    if (!(old == bounds_.size)) {
        resizeSubviews(old);
        boundsSizeChanged(old);
        setNeedsLayout();
        setNeedsDisplay();
    }
}

void View::setBounds(const Rect& b) {
    Size old = bounds_.size;
    bounds_ = b;
    if (!(old == b.size)) {
        resizeSubviews(old);
        boundsSizeChanged(old);
        setNeedsDisplay();
    }
    // Layout is asked for even when only the origin changed, because the origin shifts where
    // subviews land through boundsCenter.
    setNeedsLayout();
}

void View::setCenter(Point c) { center_ = c; }

void View::setTransform(const AffineTransform& t) { transform_ = t; }

// Kept within 0 to 1; hitTest treats anything under 0.01 as invisible.
void View::setAlpha(double a) { alpha_ = std::clamp(a, 0.0, 1.0); }

void View::setHidden(bool h) { hidden_ = h; }

void View::setBackgroundColor(std::optional<Color> c) {
    backgroundColor_ = std::move(c);
    setNeedsDisplay();
}

void View::setContentMode(ContentMode m) {
    contentMode_ = m;
    setNeedsDisplay();
}

// Walks up the superviews until one reports itself as a window; returns null when the chain ends
// first.
Window* View::window() const {
    const View* v = this;
    while (v) {
        if (auto w = v->asWindow()) return const_cast<Window*>(w);
        v = v->superview_;
    }
    return nullptr;
}

void View::notifyWindowChange(Window* w) {
    willMoveToWindow(w);
    for (auto& s : std::vector<ViewPtr>(subviews_)) s->notifyWindowChange(w);
}

void View::addSubview(const ViewPtr& v) { insertSubview(v, subviews_.size()); }

void View::insertSubview(const ViewPtr& v, size_t index) {
    // Ignores null, the view itself and any of its ancestors, since adding those would form a
    // cycle.
    if (!v || v.get() == this || isDescendantOf(v.get())) return;
    // Keeps v alive even if its old parent's vector held the last reference during detach.
    auto keep = v;  // may be our own subview already
    Window* oldWindow = v->window();
    Window* newWindow = window();
    if (View* old = v->superview_) {
        // Same parent: the view is only reordered, with no callbacks. The index is adjusted for
        // the erased slot, so moving A in [A, B, C] to index 3 erases at 0, lowers the index to 2
        // and gives [B, C, A].
        if (old == this) {
            auto it = std::find(subviews_.begin(), subviews_.end(), v);
            size_t pos = size_t(it - subviews_.begin());
            subviews_.erase(it);
            if (index > pos) --index;
            subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), v);
            return;
        }
        // Detaches without notifications; the move's notifications are sent below, relative to the
        // new parent.
        v->detach(false);
    }
    v->willMoveToSuperview(this);
    // Window callbacks go out only when the move changes the window, and didMoveToWindow reaches
    // every view in the moved subtree after it is attached.
    if (oldWindow != newWindow) v->notifyWindowChange(newWindow);
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), v);
    v->superview_ = this;
    v->didMoveToSuperview();
    if (oldWindow != newWindow) walkViews(v.get(), [](View* d) { d->didMoveToWindow(); return true; });
    didAddSubview(v.get());
    setNeedsDisplay();
}

void View::insertSubviewBelow(const ViewPtr& v, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& s) { return s.get() == sibling; });
    // An unknown sibling puts v at the end, on top.
    insertSubview(v, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(const ViewPtr& v, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& s) { return s.get() == sibling; });
    insertSubview(v, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const View* v) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& s) { return s.get() == v; });
    if (it == subviews_.end()) return;
    // keep holds the view alive while it is out of the vector.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* v) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& s) { return s.get() == v; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
}

void View::exchangeSubviews(size_t a, size_t b) {
    // Out-of-range indices do nothing.
    if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

void View::detach(bool notify) {
    View* parent = superview_;
    if (!parent) return;
    // Holds this view alive, since the parent's vector may hold its last reference.
    auto keep = self();
    Window* oldWindow = window();
    // Will-callbacks run while the view is still attached, and did-callbacks run after it is gone;
    // without notify, only willRemoveSubview and the parent's redraw remain.
    parent->willRemoveSubview(this);
    if (notify) willMoveToSuperview(nullptr);
    if (notify && oldWindow) notifyWindowChange(nullptr);
    auto& sv = parent->subviews_;
    sv.erase(std::remove_if(sv.begin(), sv.end(), [&](const ViewPtr& s) { return s.get() == this; }), sv.end());
    superview_ = nullptr;
    if (notify) {
        didMoveToSuperview();
        if (oldWindow) walkViews(this, [](View* d) { d->didMoveToWindow(); return true; });
    }
    parent->setNeedsDisplay();
}

void View::removeFromSuperview() {
    // The window hears of the departure before the view leaves the tree, while window() can still
    // find it.
    if (auto w = window()) w->viewWillLeave(this);
    detach(true);
}

bool View::isDescendantOf(const View* v) const {
    if (!v) return false;
    // Starts at this view, so a view counts as its own descendant.
    for (const View* p = this; p; p = p->superview_)
        if (p == v) return true;
    return false;
}

View* View::viewWithTag(int tag) {
    View* found = nullptr;
    // Preorder search that stops at the first match, which may be this view; returns null when no
    // view has the tag.
    walkViews(this, [&](View* v) {
        if (v->tag_ == tag) {
            found = v;
            return false;
        }
        return true;
    });
    return found;
}

// Takes the offset from the bounds center, transforms it, then places it at center_. With bounds
// (0, 0, 100, 20), center (50, 40) and no transform, (10, 5) becomes (10, 35).
Point View::toSuperview(Point p) const {
    Point bc = boundsCenter(bounds_);
    Point d{p.x - bc.x, p.y - bc.y};
    Point t = transform_.apply(d);
    return {center_.x + t.x, center_.y + t.y};
}

Point View::fromSuperview(Point p) const {
    Point bc = boundsCenter(bounds_);
    Point d{p.x - center_.x, p.y - center_.y};
    // Inverse of toSuperview; the inversion is skipped when the transform is the identity.
    Point t = transform_.isIdentity() ? d : transform_.inverted().apply(d);
    return {bc.x + t.x, bc.y + t.y};
}

Point View::convertPointTo(Point p, const View* to) const {
    // Up to the window (or the root), then down to the target.
    for (const View* v = this; v; v = v->superview_) {
        if (v == to) return p;
        // The root's own coordinates are the reference, so the root's toSuperview is never
        // applied.
        if (!v->superview_) break;
        p = v->toSuperview(p);
    }
    // A null target means root coordinates; otherwise the point comes down from the root into
    // `to`.
    if (!to) return p;
    return to->convertPointFrom(p, nullptr);
}

Point View::convertPointFrom(Point p, const View* from) const {
    if (from) p = from->convertPointTo(p, nullptr);
    std::vector<const View*> chain;
    for (const View* v = this; v; v = v->superview_) chain.push_back(v);
    // chain.back() is the root; the root's bounds are the window's coordinates.
    for (size_t i = chain.size() - 1; i-- > 0;) p = chain[i]->fromSuperview(p);
    return p;
}

Rect View::convertRectTo(const Rect& r, const View* to) const {
    Point c[4] = {{r.x(), r.y()}, {r.x() + r.width(), r.y()}, {r.x(), r.y() + r.height()},
                  {r.x() + r.width(), r.y() + r.height()}};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        // A rectangle converts as the bounding box of its converted corners, so rotations enlarge
        // it.
        Point p = convertPointTo(c[i], to);
        if (i == 0 || p.x < x0) x0 = p.x;
        if (i == 0 || p.y < y0) y0 = p.y;
        if (i == 0 || p.x > x1) x1 = p.x;
        if (i == 0 || p.y > y1) y1 = p.y;
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    Point c[4] = {{r.x(), r.y()}, {r.x() + r.width(), r.y()}, {r.x(), r.y() + r.height()},
                  {r.x() + r.width(), r.y() + r.height()}};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        Point p = convertPointFrom(c[i], from);
        if (i == 0 || p.x < x0) x0 = p.x;
        if (i == 0 || p.y < y0) y0 = p.y;
        if (i == 0 || p.x > x1) x1 = p.x;
        if (i == 0 || p.y > y1) y1 = p.y;
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool View::pointInside(Point p, const Event*) const {
    // Half-open: with a bounds width of 100, x = 100 is outside.
    Rect b = bounds_.standardized();
    return p.x >= b.minX() && p.x < b.maxX() && p.y >= b.minY() && p.y < b.maxY();
}

View* View::hitTest(Point p, const Event* event) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    // Subviews are tested only when the point is inside this view, so any part of a subview beyond
    // these bounds never receives hits.
    if (!pointInside(p, event)) return nullptr;
    auto subs = subviews_;  // a hit test may not change the tree, but be safe
    // The frontmost subview is tried first, with the point converted into its coordinates.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (View* hit = (*it)->hitTest((*it)->fromSuperview(p), event)) return hit;
    }
    return this;
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a setNeedsLayout raised during layout waits for the
        // next pass.
        needsLayout_ = false;
        // A controller's view tells its controller around its own layout, like the platform.
        ViewController* vc = controller_;
        if (vc) vc->viewWillLayoutSubviews();
        layoutSubviews();
        // Skipped if layout changed the view's controller.
        if (vc && controller_ == vc) vc->viewDidLayoutSubviews();
    }
    // Subviews are visited whether or not this view itself needed layout.
    for (auto& s : std::vector<ViewPtr>(subviews_)) s->layoutIfNeeded();
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    // Keeps the frame's origin and takes the fitted size.
    setFrame(Rect(f.origin, s));
}

void View::draw(BitmapContext&, const Rect&) {}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g) return;
    // A recognizer belongs to one view, so it leaves its old view first.
    if (auto old = g->view()) old->removeGestureRecognizer(g.get());
    gestures_.push_back(g);
    g->attach(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
    auto it = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& x) { return x.get() == g; });
    if (it == gestures_.end()) return;
    (*it)->attach(nullptr);
    gestures_.erase(it);
}

Responder* View::nextResponder() const {
    // The controller comes before the superview in the responder chain.
    if (controller_) return controller_;
    return superview_;
}

void View::resizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_) return;
    for (auto& s : std::vector<ViewPtr>(subviews_)) s->applyAutoresizing(oldSize, bounds_.size);
}

void View::applyAutoresizing(Size oldP, Size newP) {
    unsigned m = autoresizingMask_;
    if (m == Autoresizing::None) return;
    Rect f = frame();
    auto axis = [](double pos, double len, double oldTotal, double newTotal, bool flexA, bool flexLen, bool flexB,
                   double& outPos, double& outLen) {
        double delta = newTotal - oldTotal;
        double a = pos, l = len, b = oldTotal - pos - len;
        // Flexible parts share the change in proportion to their current lengths. With a parent
        // width going from 300 to 400, x 50, width 100, right margin 150, and flexible width and
        // right margin, the sum is 250: the width gains 40 to reach 140, x stays 50, and the
        // margin takes the other 60.
        double flexSum = (flexA ? a : 0) + (flexLen ? l : 0) + (flexB ? b : 0);
        int flexCount = int(flexA) + int(flexLen) + int(flexB);
        outPos = pos;
        outLen = len;
        if (flexCount == 0) return;
        // Shares follow the current sizes, like the platform; equal shares when all are zero.
        auto share = [&](bool on, double part) {
            if (!on) return 0.0;
            return flexSum != 0 ? delta * part / flexSum : delta / flexCount;
        };
        // The trailing margin is whatever is left over, so only the position and length are
        // written back.
        outPos = a + share(flexA, a);
        outLen = l + share(flexLen, l);
    };
    double x, w, y, h;
    axis(f.x(), f.width(), oldP.width, newP.width, m & Autoresizing::FlexibleLeftMargin,
         m & Autoresizing::FlexibleWidth, m & Autoresizing::FlexibleRightMargin, x, w);
    axis(f.y(), f.height(), oldP.height, newP.height, m & Autoresizing::FlexibleTopMargin,
         m & Autoresizing::FlexibleHeight, m & Autoresizing::FlexibleBottomMargin, y, h);
    setFrame(Rect(x, y, w, h));
}

void walkViews(View* root, const std::function<bool(View*)>& visit) {
    if (!root) return;
    // Returns false to stop the whole walk.
    std::function<bool(View*)> rec = [&](View* v) {
        // Preorder; a false from visit ends the whole walk, not just the current branch.
        if (!visit(v)) return false;
        for (auto& s : std::vector<ViewPtr>(v->subviews())) {
            if (!rec(s.get())) return false;
        }
        return true;
    };
    rec(root);
}

}  // namespace kit
