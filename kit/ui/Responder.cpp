/*
 * Implements first-responder switching and the default responder behaviour. becomeFirstResponder
 * makes the window's current holder resign, and gSwitching marks that resignation so
 * isSwitchingFirstResponder can tell it from a plain resign. The touch and motion handlers only
 * forward to nextResponder, so an event climbs until an override handles it.
 */
#include "kit/ui/Responder.h"

#include "kit/ui/Application.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
bool gSwitching = false;  // main thread only
}

// A null view gives the window coordinates unchanged.
Point Touch::locationInView(const View* v) const { return v ? v->convertPointFrom(windowLocation, nullptr) : windowLocation; }

Point Touch::previousLocationInView(const View* v) const {
    return v ? v->convertPointFrom(previousWindowLocation, nullptr) : previousWindowLocation;
}

bool Responder::isSwitchingFirstResponder() { return gSwitching; }

bool Responder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    Window* w = responderWindow();
    WindowPtr key;
    if (!w) {
        // Not in a window yet (called while a screen appears): the key window's.
        key = Application::shared().keyWindow();
        w = key.get();
    }
    if (!w) return false;
    // Asking again while already first responder succeeds without resigning anything.
    if (w->firstResponder() == this) return true;
    if (auto cur = w->firstResponder_.lock()) {
        if (!cur->canResignFirstResponder()) return false;
        // The flag covers only the resign call. If resigning returns false, this call fails and
        // the window is left as the resign left it.
        gSwitching = true;
        bool ok = cur->resignFirstResponder();
        gSwitching = false;
        if (!ok) return false;
    }
    w->setFirstResponder(this);
    return true;
}

// Clears this responder from every window holding it and reports success. An override returning
// false makes becomeFirstResponder fail.
bool Responder::resignFirstResponder() {
    for (auto& w : Application::shared().windows())
        if (w->firstResponder() == this) w->setFirstResponder(nullptr);
    return true;
}

bool Responder::isFirstResponder() const {
    for (auto& w : Application::shared().windows())
        if (w->firstResponder() == this) return true;
    return false;
}

void Responder::touchesBegan(const Touches& t, const Event& e) {
    if (auto n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const Touches& t, const Event& e) {
    if (auto n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const Touches& t, const Event& e) {
    if (auto n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const Touches& t, const Event& e) {
    if (auto n = nextResponder()) n->touchesCancelled(t, e);
}
void Responder::motionBegan(int motion) {
    if (auto n = nextResponder()) n->motionBegan(motion);
}
void Responder::motionEnded(int motion) {
    if (auto n = nextResponder()) n->motionEnded(motion);
}

}  // namespace kit
