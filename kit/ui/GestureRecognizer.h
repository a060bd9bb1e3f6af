#pragma once
// Gesture recognizers fed by the window's touches before the touched view sees them.
// Discrete gestures (tap, long press, swipe) end in Ended; continuous ones go
// Began, Changed..., Ended. A recognized gesture cancels the view's touches when
// cancelsTouchesInView is set.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/ui/Responder.h"

namespace kit {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer*) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer*, const Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer*,
                                                                                      GestureRecognizer*) {
        return false;
    }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer() = default;

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    void removeAllTargets() { actions_.clear(); }

    View* view() const { return view_; }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    // The gesture must fail before this one may recognize: while it is still undecided, this
    // one holds its recognition back and sends it once the other fails (a single tap waiting
    // out a double tap), or drops it when the other is recognized.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) { mustFail_ = other; }
    // A recognition held back for a gesture that has not failed yet.
    bool isWaitingForFailure() const { return held_.has_value(); }

    // Where the gesture is (the centroid of its touches) in a view's coordinates.
    Point locationInView(const View* v) const;
    size_t numberOfTouches() const { return touches_.size(); }

    // Tests: put the recognizer in a state at a window point and send its actions.
    void fire(GestureState s = GestureState::Ended, Point windowLocation = {});

    // Fed by the window.
    virtual void touchesBegan(const Touches& t, const Event& e);
    virtual void touchesMoved(const Touches& t, const Event& e);
    virtual void touchesEnded(const Touches& t, const Event& e);
    virtual void touchesCancelled(const Touches& t, const Event& e);
    // Called by the window when every touch ended; back to Possible.
    virtual void reset();
    // Time passed (long press); the window calls it from a timer.
    virtual void tick(double now) { (void)now; }

    bool shouldReceive(const Touch& t);
    // Another gesture won: a recognizer still possible fails.
    void fail() {
        if (state_ == GestureState::Possible) setState(GestureState::Failed);
    }
    bool isActive() const { return state_ == GestureState::Began || state_ == GestureState::Changed; }
    bool didRecognize() const { return recognizedOnce_; }

protected:
    // Moves to a state and sends the actions for Began, Changed, Ended and Cancelled.
    void setState(GestureState s);
    Point centroid() const;
    // True while the gesture may still be recognized after its touches ended (a tap waiting
    // for its next tap); those waiting for it to fail keep waiting through a reset.
    virtual bool isAwaitingMore() const { return false; }
    // A gesture that was awaiting more gave up: it fails, and those waiting for that go on.
    void giveUpWaiting();
    std::vector<TouchPtr> touches_;

private:
    friend class View;
    void attach(View* v) { view_ = v; }
    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool recognizedOnce_ = false;
    Point firedLocation_;
    bool hasFiredLocation_ = false;
    std::vector<Action> actions_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::weak_ptr<GestureRecognizer> mustFail_;
    // Recognizers holding their recognition until this one fails.
    std::vector<std::weak_ptr<GestureRecognizer>> waiters_;
    std::optional<GestureState> held_;
    void enterState(GestureState s);
    void settleWaiters(bool otherFailed);
    void releaseHeld(bool send);
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    // Seconds a tap of a multiple tap waits for the next one before the gesture fails.
    static constexpr double kNextTapInterval = 0.35;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    void touchesBegan(const Touches& t, const Event& e) override;
    void touchesMoved(const Touches& t, const Event& e) override;
    void touchesEnded(const Touches& t, const Event& e) override;

protected:
    bool isAwaitingMore() const override { return awaiting_; }

private:
    Point start_;
    bool awaiting_ = false;
    unsigned awaitRound_ = 0;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    void touchesBegan(const Touches& t, const Event& e) override;
    void touchesMoved(const Touches& t, const Event& e) override;
    void touchesEnded(const Touches& t, const Event& e) override;
    void tick(double now) override;

private:
    double beganAt_ = 0;
    Point start_;
};

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = 100;
    double threshold = 10;  // points moved before the pan begins
    // Movement since the pan began, in a view's coordinates (window coordinates for nullptr).
    Point translationInView(const View* v) const;
    void setTranslation(Point t, const View* v);
    // Points per second of the last move.
    Point velocityInView(const View* v) const;
    void touchesBegan(const Touches& t, const Event& e) override;
    void touchesMoved(const Touches& t, const Event& e) override;
    void touchesEnded(const Touches& t, const Event& e) override;
    void touchesCancelled(const Touches& t, const Event& e) override;

private:
    Point start_;      // window coordinates of the touch at the start
    Point last_;
    double lastTime_ = 0;
    Point velocity_;
};

class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double scale = 1;
    double velocity = 0;
    void touchesBegan(const Touches& t, const Event& e) override;
    void touchesMoved(const Touches& t, const Event& e) override;
    void touchesEnded(const Touches& t, const Event& e) override;

private:
    double startDistance_ = 0;
};

class RotationGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    // Radians turned since the gesture began, or since a handler set it (back to 0).
    double rotation = 0;
    void touchesBegan(const Touches& t, const Event& e) override;
    void touchesMoved(const Touches& t, const Event& e) override;
    void touchesEnded(const Touches& t, const Event& e) override;

private:
    double startAngle_ = 0;
    double lastAngle_ = 0;
};

namespace SwipeDirection {
enum : unsigned { Right = 1 << 0, Left = 1 << 1, Up = 1 << 2, Down = 1 << 3 };
}

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    unsigned direction = SwipeDirection::Right;
    int numberOfTouchesRequired = 1;
    double minimumDistance = 50;
    void touchesBegan(const Touches& t, const Event& e) override;
    void touchesEnded(const Touches& t, const Event& e) override;

private:
    Point start_;
};

}  // namespace kit
