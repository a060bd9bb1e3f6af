/*
 * Declares the base for interactive views. It keeps a list of targets, each pairing an action with
 * an event mask and a token, next to enabled, selected, highlighted, tracking and touch-inside
 * flags. Subclasses shape a press through the virtual tracking hooks, whose defaults accept every
 * touch and do nothing at its end. The state setters are virtual, and by default stateChanged
 * marks the view for display and layout.
 */
#pragma once
// Controls: states and target-action. A touch that ends inside the bounds sends
// touch-up-inside; outside, touch-up-outside.
#include <functional>
#include <memory>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class Control;

class Control : public View {
public:
    // The action gets the sender and the event that fired.
    using Action = std::function<void(Control& sender, ControlEvents event)>;

    explicit Control(const Rect& frame = {});

    // Returns a token for removeTarget.
    int addTarget(Action action, ControlEvents events);
    // Shorthand for actions that ignore their arguments.
    int addAction(std::function<void()> fn, ControlEvents events);
    void removeTarget(int token);
    void removeAllTargets();
    // Targets registered for an event (tests).
    size_t targetCount(ControlEvents events) const;
    ControlEvents allControlEvents() const;
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    ControlState state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    enum class HorizontalAlignment { Center, Left, Right, Fill };
    enum class VerticalAlignment { Center, Top, Bottom, Fill };
    HorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    // Both alignment setters only flag layout, so a new alignment shows at the next layout pass
    // and not at once.
    void setContentHorizontalAlignment(HorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
    VerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(VerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }

    // Tracking hooks for subclasses (points in bounds coordinates).
    virtual bool beginTracking(Point p) { (void)p; return true; }
    virtual bool continueTracking(Point p) { (void)p; return true; }
    // inside tells whether the finger lifted within the bounds; Switch and PageControl do nothing
    // when it is false.
    virtual void endTracking(Point p, bool inside) { (void)p; (void)inside; }
    virtual void cancelTracking() {}

    void touchesBegan(const Touches& t, const Event& e) override;
    void touchesMoved(const Touches& t, const Event& e) override;
    void touchesEnded(const Touches& t, const Event& e) override;
    void touchesCancelled(const Touches& t, const Event& e) override;
    View* hitTest(Point p, const Event* e = nullptr) override;

protected:
    // An override that skips this base call also skips the redraw and relayout it asks for.
    virtual void stateChanged() { setNeedsDisplay(); setNeedsLayout(); }

private:
    // One registration: token is what removeTarget matches, and events is the mask of control
    // events that fire action.
    struct Target {
        int token;
        ControlEvents events;
        Action action;
    };
    std::vector<Target> targets_;
    // The first token handed out starts from 1.
    int nextToken_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    HorizontalAlignment hAlign_ = HorizontalAlignment::Center;
    VerticalAlignment vAlign_ = VerticalAlignment::Center;
};

}  // namespace kit
