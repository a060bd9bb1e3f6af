/*
 * Implements the state machine shared by all recognizers, plus the touch handling of tap, long
 * press, pan, pinch, rotation and swipe. The window feeds touches through the touches methods, and
 * each subclass decides when to call setState. setState applies the must-fail rule and the
 * delegate's veto. enterState then records the state, settles the recognizers waiting on this one
 * and runs the actions. A recognizer that must wait for another parks its result in held_ and
 * registers in the other's waiters_, to be sent or dropped later. Tap and long press post delayed
 * run-loop callbacks that reach the recognizer only through weak pointers.
 */
#include "kit/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/View.h"

namespace kit {

namespace {
double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Adds each touch not already present, so a touch reported twice is kept once, in order of first
// arrival.
void addTouches(std::vector<TouchPtr>& into, const Touches& t) {
    for (auto& x : t)
        if (std::find(into.begin(), into.end(), x) == into.end()) into.push_back(x);
}
// Erase-remove for each given touch; touches that are not present are ignored.
void removeTouches(std::vector<TouchPtr>& from, const Touches& t) {
    for (auto& x : t) from.erase(std::remove(from.begin(), from.end(), x), from.end());
}
}  // namespace

// An empty action is not stored, so a recognizer built without one has no actions until addTarget.
GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool e) {
    // Disabling a recognizer that holds no touches only clears the flag and leaves its state as it
    // was.
    enabled_ = e;
    // Switched off mid-touch: a running gesture is cancelled, an undecided one fails.
    if (!e && isActive()) setState(GestureState::Cancelled);
    else if (!e && state_ == GestureState::Possible && !touches_.empty()) enterState(GestureState::Failed);
}

// A disabled recognizer gets no touches; otherwise a live delegate decides, and without one every
// touch is accepted.
bool GestureRecognizer::shouldReceive(const Touch& t) {
    if (!enabled_) return false;
    if (auto d = delegate_.lock()) return d->gestureRecognizerShouldReceiveTouch(this, t);
    return true;
}

// Only a first recognition from Possible (Began or Ended) passes through the must-fail and
// delegate checks; every other transition goes straight to enterState.
void GestureRecognizer::setState(GestureState s) {
    if ((s == GestureState::Began || s == GestureState::Ended) && state_ == GestureState::Possible) {
        if (auto other = mustFail_.lock()) {
            // The required gesture is already active or has ended, so this one can never recognize
            // in this sequence.
            if (other->isActive() || other->state() == GestureState::Ended) {
                s = GestureState::Failed;
            } else if (other->state() == GestureState::Possible && other->isEnabled()) {
                // Undecided: hold the recognition until the other one fails or wins.
                firedLocation_ = centroid();
                // The centroid is kept so locationInView can still answer after reset clears the
                // touches; reset keeps hasFiredLocation_ while held_ is set.
                hasFiredLocation_ = true;
                held_ = s;
                // This recognizer is added to the other's waiters_ only if it is not already
                // listed there.
                auto me = weak_from_this();
                auto& w = other->waiters_;
                if (std::none_of(w.begin(), w.end(), [&](auto& x) { return x.lock() == me.lock(); })) w.push_back(me);
                // The state stays Possible and no action runs; releaseHeld sends the held state
                // later.
                return;
            }
        }
        // The delegate is asked only when the recognition would otherwise go ahead; its veto
        // becomes Failed, which still notifies waiters.
        if (s != GestureState::Failed) {
            if (auto d = delegate_.lock())
                if (!d->gestureRecognizerShouldBegin(this)) s = GestureState::Failed;
        }
    }
    enterState(s);
}

// Records the state without checks. Failed sends the held recognitions of waiters, while Began or
// Ended drops them; both happen before this recognizer's own actions run.
void GestureRecognizer::enterState(GestureState s) {
    state_ = s;
    // recognizedOnce_ stays set until reset, which tells waiters from it whether this gesture won.
    if (s == GestureState::Began || s == GestureState::Ended) recognizedOnce_ = true;
    if (s == GestureState::Failed) settleWaiters(true);
    else if (s == GestureState::Began || s == GestureState::Ended) settleWaiters(false);
    if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
        s == GestureState::Cancelled) {
        // Keep ourselves alive: an action may remove us from the view.
        auto keep = weak_from_this().lock();
        // Iterates a copy, so an action may add or remove targets without disturbing the loop.
        auto actions = actions_;
        for (auto& a : actions)
            if (a) a(*this);
    }
}

void GestureRecognizer::settleWaiters(bool otherFailed) {
    // The list is taken out before any waiter runs, so a waiter that registers again during its
    // actions lands in the fresh list; clear() makes the moved-from vector certainly empty.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& w : waiters)
        if (auto r = w.lock()) r->releaseHeld(otherFailed);
}

// Sends the held state only when send is true, meaning the awaited gesture failed; otherwise the
// held recognition is discarded with no action.
void GestureRecognizer::releaseHeld(bool send) {
    if (!held_) return;
    const GestureState s = *held_;
    held_.reset();
    if (!send) return;
    auto keep = weak_from_this().lock();
    // The prior state is saved so that a held Ended leaves the recognizer where it was, with
    // Failed turned back into Possible, rather than in Ended after its touches are gone.
    const GestureState before = state_;
    enterState(s);
    // A held discrete gesture is over once sent; the window already reset it.
    if (s == GestureState::Ended) state_ = before == GestureState::Failed ? GestureState::Possible : before;
}

// Called when a tap stops waiting for its next tap. Entering Failed from Possible sends the held
// recognitions of those waiting on it, and the state then returns to Possible for the next touch
// sequence.
void GestureRecognizer::giveUpWaiting() {
    if (state_ == GestureState::Possible) enterState(GestureState::Failed);
    state_ = GestureState::Possible;
}

// For tests: state_ is forced to Possible so setState applies its must-fail and delegate rules as
// for a fresh recognition. After a terminal state it returns to Possible, while Began or Changed
// stays.
void GestureRecognizer::fire(GestureState s, Point windowLocation) {
    firedLocation_ = windowLocation;
    hasFiredLocation_ = true;
    state_ = GestureState::Possible;
    setState(s);
    if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed) {
        state_ = GestureState::Possible;
    }
}

// Average of the window locations of the current touches, e.g. (0,0) and (10,20) give (5,10); with
// no touches the stored fired location is returned.
Point GestureRecognizer::centroid() const {
    if (touches_.empty()) return firedLocation_;
    Point c;
    for (auto& t : touches_) {
        c.x += t->windowLocation.x;
        c.y += t->windowLocation.y;
    }
    return {c.x / double(touches_.size()), c.y / double(touches_.size())};
}

// With no view the window point is returned; otherwise it is converted from window coordinates,
// with nullptr as the source.
Point GestureRecognizer::locationInView(const View* v) const {
    Point w = centroid();
    return v ? v->convertPointFrom(w, nullptr) : w;
}

// The base class only gathers touches: ended touches stay in touches_ until reset or cancel, so
// centroids taken at touchesEnded still include them.
void GestureRecognizer::touchesBegan(const Touches& t, const Event&) { addTouches(touches_, t); }
void GestureRecognizer::touchesMoved(const Touches&, const Event&) {}
void GestureRecognizer::touchesEnded(const Touches&, const Event&) {}
// A cancellation ends an active gesture as Cancelled, with actions. It fails an undecided one
// directly, without setState's checks, and then drops the cancelled touches.
void GestureRecognizer::touchesCancelled(const Touches& t, const Event&) {
    if (isActive()) setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible) enterState(GestureState::Failed);
    removeTouches(touches_, t);
}

void GestureRecognizer::reset() {
    // Those waiting for an undecided gesture go on, unless it may still come (more taps).
    if (!waiters_.empty() && !isAwaitingMore()) settleWaiters(!recognizedOnce_);
    // Per-sequence state is cleared; the fired location stays valid only while a recognition is
    // held, so the held one can still report where it happened.
    state_ = GestureState::Possible;
    touches_.clear();
    recognizedOnce_ = false;
    if (!held_) hasFiredLocation_ = false;
}

// --- tap

void TapGestureRecognizer::touchesBegan(const Touches& t, const Event& e) {
    GestureRecognizer::touchesBegan(t, e);
    // The next tap came in time.
    awaiting_ = false;
    // Bumping the round invalidates any next-tap timer already posted, even one that has not fired
    // yet.
    ++awaitRound_;
    if (state() != GestureState::Possible) return;
    // start_ is set only when these are the first touches of the sequence; a finger joining later
    // does not move it.
    if (touches_.size() == t.size()) start_ = centroid();
    // More fingers than required fail at once; fewer are judged when the touches end.
    if (int(touches_.size()) > numberOfTouchesRequired) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const Touches&, const Event&) {
    // Moving the centroid more than 10 points from the start fails the tap.
    if (state() == GestureState::Possible && dist(centroid(), start_) > 10) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touches& t, const Event&) {
    if (state() != GestureState::Possible) return;
    // The tap count comes from the first ended touch; an empty set counts as one tap.
    int taps = t.empty() ? 1 : t.front()->tapCount;
    // Example: with two taps required, a first tap ending with tapCount 1 within 10 points is
    // neither equal nor greater, so it waits; the second touch ending with tapCount 2 then ends
    // the gesture.
    if (int(touches_.size()) == numberOfTouchesRequired && taps == numberOfTapsRequired &&
        dist(centroid(), start_) <= 10) {
        setState(GestureState::Ended);
    } else if (taps > numberOfTapsRequired) {
        // Too many taps means this was part of a longer multiple tap.
        setState(GestureState::Failed);
    } else if (taps < numberOfTapsRequired && dist(centroid(), start_) <= 10) {
        // Wait for the next tap; without one in time the gesture fails.
        awaiting_ = true;
        // The captured round lets the timer tell whether this wait is still current; a new touch
        // or a newer wait increments it.
        const unsigned round = ++awaitRound_;
        std::weak_ptr<GestureRecognizer> weak = weak_from_this();
        RunLoop::current().postDelayed(seconds(kNextTapInterval), [weak, round] {
            auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
            // The timer is ignored if the recognizer is gone, its next tap came, or a newer wait
            // started.
            if (!self || !self->awaiting_ || self->awaitRound_ != round) return;
            self->awaiting_ = false;
            self->giveUpWaiting();
        });
    }
}

// --- long press

void LongPressGestureRecognizer::touchesBegan(const Touches& t, const Event& e) {
    GestureRecognizer::touchesBegan(t, e);
    if (state() != GestureState::Possible) return;
    // Start time and point are recorded only while undecided; the posted tick rechecks state,
    // touches and elapsed time, so a press that ended or failed meanwhile is ignored.
    beganAt_ = Clock::nowSeconds();
    start_ = centroid();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    RunLoop::current().postDelayed(seconds(minimumPressDuration), [weak] {
        if (auto self = weak.lock()) self->tick(Clock::nowSeconds());
    });
}

void LongPressGestureRecognizer::tick(double now) {
    // The 1e-9 slack lets a timer firing exactly at minimumPressDuration count despite rounding;
    // touches_ must be non-empty because reset clears them after an early release.
    if (state() == GestureState::Possible && !touches_.empty() && now - beganAt_ >= minimumPressDuration - 1e-9)
        setState(GestureState::Began);
}

// Moving beyond allowableMovement fails an undecided press; once begun, every move is reported as
// Changed without a limit.
void LongPressGestureRecognizer::touchesMoved(const Touches&, const Event&) {
    if (state() == GestureState::Possible && dist(centroid(), start_) > allowableMovement)
        setState(GestureState::Failed);
    else if (isActive())
        setState(GestureState::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const Touches&, const Event&) {
    // A last tick lets a press held long enough, whose timer has not run yet, begin just before it
    // ends, so it ends as Ended instead of failing.
    if (state() == GestureState::Possible) tick(Clock::nowSeconds());
    if (isActive()) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

// --- pan

void PanGestureRecognizer::touchesBegan(const Touches& t, const Event& e) {
    GestureRecognizer::touchesBegan(t, e);
    // Start, last point, time and velocity are reset only for the first touches of a sequence; a
    // finger added later shifts the centroid but keeps start_.
    if (touches_.size() == t.size()) {
        start_ = centroid();
        last_ = start_;
        lastTime_ = e.timestamp;
        velocity_ = {};
    }
}

void PanGestureRecognizer::touchesMoved(const Touches&, const Event& e) {
    Point c = centroid();
    double dt = e.timestamp - lastTime_;
    if (dt <= 0) dt = 1.0 / 60;  // a manual clock does not move between events
    // Velocity is the last step over its time: 5 points in a 1/60 s step give 300 points per
    // second.
    velocity_ = {(c.x - last_.x) / dt, (c.y - last_.y) / dt};
    last_ = c;
    lastTime_ = e.timestamp;
    int n = int(touches_.size());
    if (state() == GestureState::Possible) {
        // Begins only with a touch count in range and the centroid at least threshold (10 points
        // by default) from the start.
        if (n >= minimumNumberOfTouches && n <= maximumNumberOfTouches && dist(c, start_) >= threshold)
            setState(GestureState::Began);
    } else if (isActive()) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches& t, const Event&) {
    // The first ended touch ends the pan even if other fingers stay down; an undecided pan fails.
    if (isActive()) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
    (void)t;
}

void PanGestureRecognizer::touchesCancelled(const Touches& t, const Event& e) {
    GestureRecognizer::touchesCancelled(t, e);
}

Point PanGestureRecognizer::translationInView(const View* v) const {
    // After reset clears the touches, the last seen centroid is used.
    Point c = touches_.empty() ? last_ : centroid();
    if (!v) return {c.x - start_.x, c.y - start_.y};
    // Both ends are converted into the view, so the result is in its coordinates.
    Point a = v->convertPointFrom(start_, nullptr), b = v->convertPointFrom(c, nullptr);
    return {b.x - a.x, b.y - a.y};
}

// Moves start_ so that translationInView(v) afterwards returns t: the start becomes the current
// point minus t, computed in the view and converted back to the window. Example without a view:
// centroid (50,50) and t (0,0) put start_ at (50,50).
void PanGestureRecognizer::setTranslation(Point t, const View* v) {
    Point c = touches_.empty() ? last_ : centroid();
    if (v) {
        Point cv = v->convertPointFrom(c, nullptr);
        start_ = v->convertPointTo({cv.x - t.x, cv.y - t.y}, nullptr);
    } else {
        start_ = {c.x - t.x, c.y - t.y};
    }
}

Point PanGestureRecognizer::velocityInView(const View* v) const {
    if (!v) return velocity_;
    // The velocity is a vector, so the converted origin is subtracted from the converted velocity,
    // removing the view's offset from the result.
    Point a = v->convertPointFrom({0, 0}, nullptr), b = v->convertPointFrom(velocity_, nullptr);
    return {b.x - a.x, b.y - a.y};
}

// --- pinch and rotation use the first two touches

void PinchGestureRecognizer::touchesBegan(const Touches& t, const Event& e) {
    GestureRecognizer::touchesBegan(t, e);
    // Start distance and scale are set when the second touch arrives; a third finger changes
    // neither, and only the first two touches are ever measured.
    if (touches_.size() == 2) {
        startDistance_ = dist(touches_[0]->windowLocation, touches_[1]->windowLocation);
        scale = 1;
    }
}

void PinchGestureRecognizer::touchesMoved(const Touches&, const Event&) {
    // Needs two touches and a positive start distance, which also keeps the division below from
    // dividing by zero.
    if (touches_.size() < 2 || startDistance_ <= 0) return;
    double d = dist(touches_[0]->windowLocation, touches_[1]->windowLocation);
    double s = d / startDistance_;
    if (state() == GestureState::Possible) {
        // Begins after more than a 5% change: touches 100 points apart that move to 106 give a
        // scale of 1.06.
        if (std::fabs(s - 1) > 0.05) {
            scale = s;
            setState(GestureState::Began);
        }
    } else if (isActive()) {
        scale = s;
        setState(GestureState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const Touches&, const Event&) {
    // An undecided pinch is not failed when touches end; it stays Possible until reset.
    if (isActive()) setState(GestureState::Ended);
}

void RotationGestureRecognizer::touchesBegan(const Touches& t, const Event& e) {
    GestureRecognizer::touchesBegan(t, e);
    if (touches_.size() == 2) {
        Point a = touches_[0]->windowLocation, b = touches_[1]->windowLocation;
        // Angle in radians, within [-pi, pi], of the line from the first touch to the second.
        startAngle_ = std::atan2(b.y - a.y, b.x - a.x);
        lastAngle_ = startAngle_;
        rotation = 0;
    }
}

void RotationGestureRecognizer::touchesMoved(const Touches&, const Event&) {
    if (touches_.size() < 2) return;
    Point a = touches_[0]->windowLocation, b = touches_[1]->windowLocation;
    const double angle = std::atan2(b.y - a.y, b.x - a.x);
    // The turn since the last report, the short way round; a handler that set the rotation
    // back to 0 hears only what came after.
    double step = angle - lastAngle_;
    // Wrapping by 2 pi keeps the step the short way round: from 3.1 to -3.1 the raw step of -6.2
    // becomes about 0.08.
    if (step > M_PI) step -= 2 * M_PI;
    if (step < -M_PI) step += 2 * M_PI;
    if (state() == GestureState::Possible) {
        // Before beginning, the total turn since the start is wrapped the same way and must exceed
        // 0.05 radians.
        double r = angle - startAngle_;
        if (r > M_PI) r -= 2 * M_PI;
        if (r < -M_PI) r += 2 * M_PI;
        if (std::fabs(r) > 0.05) {
            rotation = r;
            lastAngle_ = angle;
            setState(GestureState::Began);
        }
    } else if (isActive()) {
        // Adding steps, instead of recomputing from startAngle_, keeps a handler's reset to 0 and
        // lets turns past half a circle keep accumulating.
        rotation += step;
        lastAngle_ = angle;
        setState(GestureState::Changed);
    }
}

void RotationGestureRecognizer::touchesEnded(const Touches&, const Event&) {
    if (isActive()) setState(GestureState::Ended);
}

// --- swipe

void SwipeGestureRecognizer::touchesBegan(const Touches& t, const Event& e) {
    GestureRecognizer::touchesBegan(t, e);
    // The start is set only for the first touches of the sequence.
    if (touches_.size() == t.size()) start_ = centroid();
}

void SwipeGestureRecognizer::touchesEnded(const Touches&, const Event&) {
    if (state() != GestureState::Possible) return;
    Point c = centroid();
    double dx = c.x - start_.x, dy = c.y - start_.y;
    bool ok = false;
    // Each allowed direction needs at least minimumDistance along its axis and less than half as
    // much across it, and several may be allowed at once. Example: dx 60 and dy 20 pass Right with
    // the default 50, since 20 < 30.
    if ((direction & SwipeDirection::Right) && dx >= minimumDistance && std::fabs(dy) < std::fabs(dx) / 2) ok = true;
    if ((direction & SwipeDirection::Left) && -dx >= minimumDistance && std::fabs(dy) < std::fabs(dx) / 2) ok = true;
    if ((direction & SwipeDirection::Down) && dy >= minimumDistance && std::fabs(dx) < std::fabs(dy) / 2) ok = true;
    if ((direction & SwipeDirection::Up) && -dy >= minimumDistance && std::fabs(dx) < std::fabs(dy) / 2) ok = true;
    // Decided once, when touches end: a failed direction test or any touch count other than
    // numberOfTouchesRequired fails the swipe.
    setState(ok && int(touches_.size()) == numberOfTouchesRequired ? GestureState::Ended : GestureState::Failed);
}

}  // namespace kit
