/*
 * Implements Control's target list, state flags and touch tracking. Targets are kept in
 * registration order with a token each; sendActionsForControlEvents calls every target whose mask
 * shares a bit with the event. The touch handlers keep highlighted_ and touchInside_ in step with
 * the first touch, drive the begin, continue, end and cancel tracking hooks, then send the
 * matching events; each flag change goes through stateChanged().
 */
#include "kit/ui/Control.h"

#include <algorithm>

namespace kit {

Control::Control(const Rect& frame) : View(frame) {}

int Control::addTarget(Action action, ControlEvents events) {
    // Each call takes the next counter value, so a token names one registration and removeTarget
    // drops just that one.
    int token = nextToken_++;
    targets_.push_back({token, events, std::move(action)});
    return token;
}

int Control::addAction(std::function<void()> fn, ControlEvents events) {
    // Wraps a plain callback; an empty fn is accepted and does nothing when fired.
    return addTarget([fn = std::move(fn)](Control&, ControlEvents) { if (fn) fn(); }, events);
}

void Control::removeTarget(int token) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.token == token; }),
                   targets_.end());
}

void Control::removeAllTargets() { targets_.clear(); }

size_t Control::targetCount(ControlEvents events) const {
    // Counts targets sharing any bit with the mask, not only exact matches.
    return size_t(std::count_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.events & events; }));
}

ControlEvents Control::allControlEvents() const {
    ControlEvents all = 0;
    for (auto& t : targets_) all |= t.events;
    return all;
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    // The sender stays alive while its actions run, even if one removes it.
    auto keep = self();
    // Dispatch runs over a copy, so actions that add or remove targets affect only later sends.
    auto targets = targets_;
    // Each set bit is sent in turn from the lowest, with only that bit as the event; a target
    // listening for two bits fired together runs twice. The loop ends when the shift moves the bit
    // out of the word.
    for (unsigned bit = 1; bit != 0; bit <<= 1) {
        if (!(events & bit)) continue;
        for (auto& t : targets)
            if ((t.events & bit) && t.action) t.action(*this, bit);
    }
}

void Control::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Disabling also drops highlight and tracking, reported by the single stateChanged below.
    if (!e) {
        highlighted_ = false;
        tracking_ = false;
    }
    stateChanged();
}

void Control::setSelected(bool s) {
    if (selected_ == s) return;
    selected_ = s;
    stateChanged();
}

void Control::setHighlighted(bool h) {
    if (highlighted_ == h) return;
    highlighted_ = h;
    stateChanged();
}

ControlState Control::state() const {
    ControlState s = ControlStates::Normal;
    if (highlighted_) s |= ControlStates::Highlighted;
    if (!enabled_) s |= ControlStates::Disabled;
    if (selected_) s |= ControlStates::Selected;
    return s;
}

View* Control::hitTest(Point p, const Event* e) {
    View* hit = View::hitTest(p, e);
    return hit;
}

void Control::touchesBegan(const Touches& t, const Event&) {
    if (!enabled_ || t.empty()) return;
    // Only the first touch is tracked.
    Point p = t.front()->locationInView(this);
    touchInside_ = true;
    // tracking_ records whether the subclass hook wants to keep following this touch.
    tracking_ = beginTracking(p);
    setHighlighted(true);
    ControlEvents ev = ControlEvent::TouchDown;
    if (t.front()->tapCount > 1) ev |= ControlEvent::TouchDownRepeat;
    sendActionsForControlEvents(ev);
}

void Control::touchesMoved(const Touches& t, const Event&) {
    if (!enabled_ || t.empty()) return;
    Point p = t.front()->locationInView(this);
    bool inside = pointInside(p);
    bool was = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    // Once a hook returns false, tracking stays off for the rest of this touch.
    if (tracking_) tracking_ = continueTracking(p);
    ControlEvents ev = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Enter and exit compare with the previous move, so each is sent once per crossing of the
    // edge.
    if (inside && !was) ev |= ControlEvent::TouchDragEnter;
    if (!inside && was) ev |= ControlEvent::TouchDragExit;
    sendActionsForControlEvents(ev);
}

void Control::touchesEnded(const Touches& t, const Event&) {
    if (!enabled_ || t.empty()) return;
    Point p = t.front()->locationInView(this);
    bool inside = pointInside(p);
    touchInside_ = inside;
    setHighlighted(false);
    // Holds the control alive through endTracking and the actions, either of which may remove it.
    auto keep = self();
    if (tracking_) endTracking(p, inside);
    tracking_ = false;
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const Touches&, const Event&) {
    // TouchCancel is sent only if a touch was in progress and the control is still enabled.
    bool was = tracking_ || highlighted_;
    setHighlighted(false);
    if (tracking_) cancelTracking();
    tracking_ = false;
    if (was && enabled_) sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace kit
