#pragma once
// A heads-up panel over a view: a rounded dark box in the middle holding a custom view,
// shown and hidden with a fade or a zoom. It can hide itself after a delay (kit::Clock).
// HUDs on screen are recorded on the application, so tests read and wait for them.
// The HUD's superview owns it while it shows; hiding removes it from there.
#include <functional>
#include <memory>
#include <string>

#include "kit/ui/View.h"

namespace kit {

class Timer;

// What the box shows above its label: a view of the caller's, a spinner, nothing (text only),
// or a drawn success or error mark.
enum class ProgressHUDMode { CustomView, Indeterminate, Text, SuccessMark, ErrorMark };
enum class ProgressHUDAnimation { Fade, Zoom };

class ProgressHUD : public View {
public:
    // Covers the given bounds (those of the view it will be added to).
    explicit ProgressHUD(const Rect& frame);
    ~ProgressHUD() override;

    // A new HUD over the whole of `view`, added to it and shown.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const ViewPtr& view, bool animated);

    // A spinner with the text over the whole of `view`, added to it and shown.
    static std::shared_ptr<ProgressHUD> showWithText(const ViewPtr& view, std::string text);

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode m);
    // The text under the mode's view (alone in text mode); empty for none.
    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string text);
    // Called once each time the HUD has finished hiding (after its way out when animated).
    void setHudWasHidden(std::function<void()> fn) { wasHidden_ = std::move(fn); }
    ProgressHUDAnimation animationType() const { return animationType_; }
    void setAnimationType(ProgressHUDAnimation a) { animationType_ = a; }
    // The view shown in the box (custom-view mode); the HUD owns it.
    const ViewPtr& customView() const { return customView_; }
    void setCustomView(ViewPtr v);
    // Whether hiding also takes the HUD out of its superview (yes by default).
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool r) { removeOnHide_ = r; }
    // The dark box around the custom view, in the HUD's coordinates.
    Rect boxFrame() const;

    // Shows (again); the HUD must be in a superview.
    void show(bool animated);
    void hide(bool animated);
    // Hides once `delay` seconds have passed on the clock; a later call replaces the wait.
    void hide(bool animated, double delay);
    // Ends the wait: the success or error mark with the text, hidden after `delay` seconds.
    void hideWithResult(bool success, std::string text, double delay = 1.0);
    bool isShowing() const { return showing_; }

    void layoutSubviews() override;
    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

private:
    void cancelDelayedHide();
    void finishHide();
    void rebuildContent();
    Size contentSize() const;

    ProgressHUDMode mode_ = ProgressHUDMode::CustomView;
    ProgressHUDAnimation animationType_ = ProgressHUDAnimation::Fade;
    ViewPtr customView_;
    ViewPtr modeView_;  // the spinner or mark the mode shows (owned)
    std::shared_ptr<View> label_;
    std::string labelText_;
    std::function<void()> wasHidden_;
    bool removeOnHide_ = true;
    bool showing_ = false;
    std::shared_ptr<Timer> hideTimer_;
};

}  // namespace kit
