/*
 * Routes raw touches, by id, to the view under the finger and to the gesture recognizers on it and
 * its ancestors, and tracks each live touch in touches_ until it ends or is cancelled. A
 * recognizer that recognizes fails the others and may cancel the view's touch. Inside a scrolling
 * scroll view that delays content touches, the view's touchesBegan is held back and sent on a
 * timer or at lift, unless a drag takes the touch first. The window also places the root
 * controller's view and sends its appearance calls, synthesizes taps and drags, sends shakes to
 * the first responder, and cancels touches when their views leave it.
 */
#include "kit/ui/Window.h"

#include <algorithm>
#include <set>

#include "kit/foundation/Clock.h"
#include "kit/ui/Application.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Screen.h"

namespace kit {

namespace {

// How long a scroll view holds a touch on its content before the content sees it begin.
constexpr auto kContentTouchDelay = std::chrono::milliseconds(150);

// The scroll view that holds touches on this view's content back, if any: a touch that turns
// into a drag must never reach the content (a cell that acts when touched would act on it).
bool contentTouchesDelayed(View* hit) {
    // The nearest ancestor scroll view with scrolling enabled decides; one with scrolling disabled
    // is passed over and the search goes on upward.
    for (View* v = hit->parent(); v; v = v->parent())
        if (auto* sv = dynamic_cast<ScrollView*>(v); sv && sv->isScrollEnabled()) return sv->delaysContentTouches();
    return false;
}

// Where a window-level controller's view goes: under the status bar when it shows.
Rect frameFor(const ViewController& vc, const Rect& windowBounds) {
    // A full-screen controller or a hidden status bar gets the whole window; otherwise the view
    // gets the screen's application frame.
    if (vc.wantsFullScreenLayout() || Application::shared().isStatusBarHidden()) return windowBounds;
    return Screen::mainScreen().applicationFrame();
}

}  // namespace

Window::Window(const Rect& frame) : View(frame) {}
Window::Window() : Window(Screen::mainScreen().bounds()) {}

Window::~Window() = default;

void Window::setRootViewController(const ViewControllerPtr& vc) {
    if (root_ == vc) return;
    // Appearance calls are sent only while the window is key and not hidden; otherwise views are
    // swapped silently.
    bool shown = isKeyWindow() && !isHidden();
    if (root_) {
        if (shown) root_->beginAppearance(false, false);
        // The old root's view is removed only if it is still this window's child, so a view moved
        // elsewhere is left where it is.
        if (root_->isViewLoaded() && root_->view()->parent() == this) root_->view()->removeFromSuperview();
        if (shown) root_->endAppearance();
    }
    root_ = vc;
    if (!vc) return;
    const ViewPtr& v = vc->view();
    v->setFrame(frameFor(*vc, bounds()));
    if (shown) vc->beginAppearance(true, false);
    // Index 0 puts the root view below every other subview of the window.
    insertSubview(v, 0);
    if (shown) vc->endAppearance();
}

void Window::layoutForStatusBar() {
    setNeedsDisplay();
    // Walks the root and then each presented controller, skipping any whose view is not loaded or
    // is not a direct child of the window.
    for (ViewController* vc = root_.get(); vc; vc = vc->presented_.get()) {
        if (!vc->isViewLoaded() || vc->view()->parent() != this) continue;
        const ViewPtr& v = vc->view();
        v->setFrame(frameFor(*vc, bounds()));
        v->layoutIfNeeded();
    }
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    auto self = std::static_pointer_cast<Window>(View::self());
    Application::shared().setKeyWindow(self);
    // The visibility check keeps a second makeKeyWindow from repeating the root's appearance
    // calls.
    if (root_ && !root_->isVisible()) {
        root_->beginAppearance(true, false);
        root_->endAppearance();
    }
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::deliver(Active& a, TouchPhase phase) {
    auto target = a.target.lock();
    if (!target || a.cancelled) return;
    Touches ts{a.touch};
    Event e{a.touch->timestamp, ts};
    switch (phase) {
        case TouchPhase::Began: target->touchesBegan(ts, e); break;
        case TouchPhase::Moved: target->touchesMoved(ts, e); break;
        case TouchPhase::Ended: target->touchesEnded(ts, e); break;
        case TouchPhase::Cancelled: target->touchesCancelled(ts, e); break;
        default: break;
    }
}

// Only the first recognizer that has recognized acts. Each other one fails unless either delegate
// allows the two together. If it cancels touches in view, the touch is marked cancelled once, so
// its view hears nothing more.
void Window::checkRecognized(Active& a, const Event& e) {
    for (auto& r : a.recognizers) {
        GestureState s = r->state();
        bool recognized = s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
        if (!recognized) continue;
        for (auto& other : a.recognizers) {
            if (other == r) continue;
            bool together = false;
            if (auto d = r->delegate())
                together = d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(r.get(), other.get());
            if (!together)
                if (auto d = other->delegate())
                    together = d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other.get(), r.get());
            if (!together) other->fail();
        }
        if (r->cancelsTouchesInView() && !a.cancelled) {
            auto target = a.target.lock();
            // A held-back touch never began for its view: there is nothing to cancel.
            if (target && !a.delayed) {
                Touches ts{a.touch};
                target->touchesCancelled(ts, e);
            }
            a.cancelled = true;
        }
        break;
    }
}

void Window::touchBegan(int id, Point p, int tapCount) {
    if (Application::shared().isIgnoringInteractionEvents()) return;
    // Reusing a live id cancels the old touch before the new one starts.
    if (touches_.count(id)) touchCancelled(id);
    auto touch = std::make_shared<Touch>();
    touch->id = id;
    touch->phase = TouchPhase::Began;
    touch->tapCount = tapCount;
    touch->timestamp = Clock::nowSeconds();
    touch->windowLocation = p;
    touch->previousWindowLocation = p;
    touch->window = std::static_pointer_cast<Window>(View::self());
    View* hit = hitTest(p);
    if (!hit) return;
    touch->view = hit->self();

    Active a;
    a.touch = touch;
    a.target = hit->self();
    // Recognizers are gathered from the hit view upward, innermost first; failed, disabled or
    // refusing ones are left out.
    for (View* v = hit; v;) {
        for (auto& g : v->gestureRecognizers())
            if (g->isEnabled() && g->state() != GestureState::Failed && g->shouldReceive(*touch)) a.recognizers.push_back(g);
        v = v->parent();
    }
    Touches ts{touch};
    Event e{touch->timestamp, ts};
    // The entry is stored before recognizers run, so a handler that cancels this touch finds it.
    auto& slot = touches_[id] = std::move(a);
    // Iterates over a copy, since a handler may cancel the touch and erase the entry that owns the
    // list.
    for (auto& g : std::vector(slot.recognizers))
        if (g->state() == GestureState::Possible || g->isActive()) g->touchesBegan(ts, e);
    if (!touches_.count(id)) return;
    checkRecognized(touches_[id], e);
    // The timer holds the window weakly. deliverDelayedBegan checks that the touch is still the
    // same and still held.
    if (!touches_[id].cancelled && contentTouchesDelayed(hit)) {
        touches_[id].delayed = true;
        std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(View::self());
        RunLoop::main().postDelayed(kContentTouchDelay, [weak, id, touch] {
            if (auto self = weak.lock()) self->deliverDelayedBegan(id, touch);
        });
        return;
    }
    deliver(touches_[id], TouchPhase::Began);
}

void Window::deliverDelayedBegan(int id, const TouchPtr& touch) {
    auto it = touches_.find(id);
    // The same finger, still held back: no drag took it in the meantime.
    if (it == touches_.end() || it->second.touch != touch || !it->second.delayed) return;
    it->second.delayed = false;
    // The target is shown Began even if the finger has moved since; the real phase is restored
    // afterwards.
    TouchPhase phase = touch->phase;
    touch->phase = TouchPhase::Began;
    deliver(it->second, TouchPhase::Began);
    touch->phase = phase;
}

void Window::touchMoved(int id, Point p) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Active& a = it->second;
    a.touch->previousWindowLocation = a.touch->windowLocation;
    a.touch->windowLocation = p;
    a.touch->phase = TouchPhase::Moved;
    a.touch->timestamp = Clock::nowSeconds();
    Touches ts{a.touch};
    Event e{a.touch->timestamp, ts};
    // Copied for the same reason as in touchBegan; the entry is looked up again afterwards.
    auto recognizers = a.recognizers;
    for (auto& g : recognizers)
        if (g->state() == GestureState::Possible || g->isActive()) g->touchesMoved(ts, e);
    it = touches_.find(id);
    if (it == touches_.end()) return;
    checkRecognized(it->second, e);
    // A held-back touch sends no moves, since its view has not yet seen it begin.
    if (!it->second.delayed) deliver(it->second, TouchPhase::Moved);
}

void Window::touchEnded(int id, Point p) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // A copy, so the delivery below still works if a handler erases the entry.
    Active a = it->second;
    a.touch->previousWindowLocation = a.touch->windowLocation;
    a.touch->windowLocation = p;
    a.touch->phase = TouchPhase::Ended;
    a.touch->timestamp = Clock::nowSeconds();
    Touches ts{a.touch};
    Event e{a.touch->timestamp, ts};
    for (auto& g : a.recognizers)
        if (g->state() == GestureState::Possible || g->isActive()) g->touchesEnded(ts, e);
    checkRecognized(a, e);
    if (a.delayed && !a.cancelled) {
        // Lifted before the hold ran out and never dragged: the content sees the whole tap.
        deliverDelayedBegan(id, a.touch);
        // Its answer may have let the target go or taken the touch.
        if (!touches_.count(id)) return;
    }
    deliver(a, TouchPhase::Ended);
    touches_.erase(id);
    // Recognizers are reset only when no touch is left, and only those this touch used.
    if (touches_.empty())
        for (auto& g : a.recognizers) g->reset();
}

void Window::touchCancelled(int id) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Active a = it->second;
    // The entry is erased before any callback, so re-entrant calls for this id do nothing.
    touches_.erase(it);
    a.touch->phase = TouchPhase::Cancelled;
    Touches ts{a.touch};
    Event e{a.touch->timestamp, ts};
    for (auto& g : a.recognizers) g->touchesCancelled(ts, e);
    // A touch still held back never began for its view, so the view is not sent a cancel.
    if (!a.delayed) deliver(a, TouchPhase::Cancelled);
    if (touches_.empty())
        for (auto& g : a.recognizers) g->reset();
}

void Window::tap(Point p, int tapCount) {
    // Synthetic taps take ids upward from 1000 and drags from 5000, so they do not collide until
    // 4000 taps have been made.
    static int next = 1000;
    int id = next++;
    touchBegan(id, p, tapCount);
    touchEnded(id, p);
}

void Window::drag(Point from, Point to, int steps) {
    static int next = 5000;
    int id = next++;
    // A step count below 1 is treated as 1: one move straight to the end point.
    if (steps < 1) steps = 1;
    touchBegan(id, from);
    for (int i = 1; i <= steps; ++i) {
        // E.g. from (0,0) to (100,0) in 4 steps, the moves go to x = 25, 50, 75 and 100, and the
        // touch then ends at (100,0).
        double f = double(i) / steps;
        touchMoved(id, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    touchEnded(id, to);
}

void Window::shake() {
    Responder* r = firstResponder();
    // With no first responder, the top presented controller of the root gets the shake.
    if (!r && root_) r = topPresentedController(root_).get();
    if (!r) return;
    auto keep = r->weak_from_this().lock();  // a handler of the first half may let it go
    r->motionBegan(1);
    r->motionEnded(1);
}

void Window::viewWillLeave(View* v) {
    // A first responder inside the departing subtree resigns, so focus does not stay on a view
    // that has left the window.
    if (auto fr = firstResponder_.lock()) {
        if (auto fv = dynamic_cast<View*>(fr.get()); fv && fv->isDescendantOf(v)) fr->resignFirstResponder();
    }
    std::vector<int> gone;
    for (auto& [id, a] : touches_) {
        auto t = a.target.lock();
        // Touches whose target is already gone are cancelled too. Ids are collected first because
        // touchCancelled erases from touches_.
        if (!t || t->isDescendantOf(v)) gone.push_back(id);
    }
    for (int id : gone) touchCancelled(id);
}

}  // namespace kit
