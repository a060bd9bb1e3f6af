#pragma once
// View animations. The changes made inside an animation take effect at once (they are the
// views' new values); the will-start and did-stop callbacks and the completion run on the
// next loop turn, in that order, as if the animation had played.
#include <functional>
#include <string>

namespace kit {

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

namespace AnimationOptions {
enum : unsigned {
    LayoutSubviews = 1 << 0,
    AllowUserInteraction = 1 << 1,
    BeginFromCurrentState = 1 << 2,
    Repeat = 1 << 3,
    Autoreverse = 1 << 4,
    CurveEaseInOut = 0 << 16,
    CurveEaseIn = 1 << 16,
    CurveEaseOut = 2 << 16,
    CurveLinear = 3 << 16,
    TransitionNone = 0 << 20,
    TransitionFlipFromLeft = 1 << 20,
    TransitionFlipFromRight = 2 << 20,
    TransitionCurlUp = 3 << 20,
    TransitionCurlDown = 4 << 20,
    TransitionCrossDissolve = 5 << 20,
};
}

// What the last committed animation asked for (tests and the window host).
struct AnimationRecord {
    std::string id;
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    double repeatCount = 0;
    bool autoreverses = false;
    unsigned options = 0;
};

class ViewAnimation {
public:
    // Begin/commit blocks (they nest; the outermost commit schedules the callbacks).
    static void beginAnimations(const std::string& id = {});
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    // The delegate's will-start and did-stop (callers capture their delegate weakly).
    static void setAnimationWillStartAction(std::function<void(const std::string& id)> fn);
    static void setAnimationDidStopAction(std::function<void(const std::string& id, bool finished)> fn);
    static void commitAnimations();
    static bool isInsideAnimationBlock();

    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // Block style: the changes run now; the completion gets finished = true next turn.
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void transition(View* view, double duration, unsigned options, const std::function<void()>& animations,
                           std::function<void(bool finished)> completion = {});

    static int committedCount();
    static AnimationRecord lastCommitted();
};

}  // namespace kit
