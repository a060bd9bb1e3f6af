#pragma once
// A window: the root of a view tree, its root controller, the first responder, and the
// place touches enter (in window points).
#include <map>
#include <memory>

#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

namespace kit {

class Window : public View {
public:
    explicit Window(const Rect& frame);
    Window();
    ~Window() override;

    void setRootViewController(const ViewControllerPtr& vc);
    ViewControllerPtr rootViewController() const { return root_; }
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    double windowLevel() const { return level_; }
    void setWindowLevel(double l) { level_ = l; }

    // The first responder of this window (nullptr when none).
    Responder* firstResponder() const { return firstResponder_.lock().get(); }

    // Touch input. Ids tell fingers apart; the tap count is the host's (1 for a single tap).
    void touchBegan(int id, Point p, int tapCount = 1);
    void touchMoved(int id, Point p);
    void touchEnded(int id, Point p);
    void touchCancelled(int id);
    // A whole tap at a point.
    void tap(Point p, int tapCount = 1);
    // A finger moved from one point to another in steps.
    void drag(Point from, Point to, int steps = 10);
    // Live touches (tests).
    size_t activeTouchCount() const { return touches_.size(); }

    // The root controller's view and the views presented over it take the application
    // frame again (the whole window for full-screen layout), as the status bar came or went.
    void layoutForStatusBar();

    // Sends a shake to the first responder (or the root controller).
    void shake();

    // The tree a view's removal takes away: first responder and touches are let go.
    void viewWillLeave(View* v);

    // The status bar, when it shows, above the root view.
    void draw(BitmapContext& ctx, const Rect& rect) override;

protected:
    Window* asWindow() override { return this; }
    const Window* asWindow() const override { return this; }

private:
    friend class Responder;
    struct Active {
        TouchPtr touch;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        std::weak_ptr<View> target;
        bool cancelled = false;
        // Held back by a scroll view until the touch is known not to be a drag.
        bool delayed = false;
    };
    void deliverDelayedBegan(int id, const TouchPtr& touch);
    void setFirstResponder(Responder* r) { firstResponder_ = r ? r->weak_from_this() : std::weak_ptr<Responder>(); }
    void deliver(Active& a, TouchPhase phase);
    void checkRecognized(Active& a, const Event& e);

    ViewControllerPtr root_;
    std::weak_ptr<Responder> firstResponder_;
    double level_ = 0;
    std::map<int, Active> touches_;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace kit
