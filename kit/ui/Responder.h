#pragma once
// The responder chain and touches: a touch goes to the view it hit and walks up the
// chain (superview, or the controller that owns the view) until someone handles it.
#include <memory>
#include <vector>

#include "kit/graphics/Geometry.h"

namespace kit {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    double timestamp = 0;  // seconds, kit::Clock
    Point windowLocation;
    Point previousWindowLocation;
    std::weak_ptr<View> view;  // the view the touch began in
    std::weak_ptr<Window> window;

    Point locationInView(const View* v) const;
    Point previousLocationInView(const View* v) const;
};

using TouchPtr = std::shared_ptr<Touch>;
using Touches = std::vector<TouchPtr>;

struct Event {
    double timestamp = 0;
    Touches allTouches;
};

class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return nullptr; }
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // Defaults pass the touches up the chain.
    virtual void touchesBegan(const Touches& touches, const Event& event);
    virtual void touchesMoved(const Touches& touches, const Event& event);
    virtual void touchesEnded(const Touches& touches, const Event& event);
    virtual void touchesCancelled(const Touches& touches, const Event& event);
    // Shake and other motion (the host maps a key to it): began, then ended.
    virtual void motionBegan(int motion);
    virtual void motionEnded(int motion);

    template <typename T>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <typename T>
    std::weak_ptr<T> weakAs() {
        return sharedAs<T>();
    }

    // True while a new first responder makes the old one resign (the keyboard stays up).
    static bool isSwitchingFirstResponder();

protected:
    // The window whose first responder this would be.
    virtual Window* responderWindow() const { return nullptr; }
};

}  // namespace kit
