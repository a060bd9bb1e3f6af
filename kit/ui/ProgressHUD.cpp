/*
 * Shows a dark rounded box centred over a view, holding a spinner, a tick or cross, or a custom
 * view above an optional label. Each setter rebuilds the subviews and lays them out at once.
 * contentSize feeds boxFrame, which both draw and layoutSubviews use, so the drawn box matches the
 * placed subviews. show registers the HUD with the application and fades it in. hide unregisters
 * it and fades it out, and a delayed hide uses a one-shot timer that any later show or hide
 * cancels.
 */
#include "kit/ui/ProgressHUD.h"

#include <algorithm>

#include "kit/foundation/RunLoop.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Path.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"

namespace kit {

namespace {
// The padding between the box edge and its content on every side.
constexpr double kMargin = 20;
constexpr double kAnimationSeconds = 0.3;
constexpr double kLabelGap = 8;
constexpr double kLabelHeight = 22;

// The white tick or cross of the mark modes, 37 points square.
class MarkView : public View {
public:
    MarkView(bool success) : View(Rect(0, 0, 37, 37)), success_(success) {
        setOpaque(false);
        setBackgroundColor(Color::clear());
    }
    bool success() const { return success_; }
    // Drawn in the view's own 37-point square with a 4-point white stroke: a two-segment tick for
    // success, otherwise two crossing strokes.
    void draw(BitmapContext& ctx, const Rect&) override {
        ctx.setStrokeColor(Color::white());
        ctx.setLineWidth(4);
        ctx.beginPath();
        if (success_) {
            ctx.moveTo(6, 19);
            ctx.lineTo(15, 28);
            ctx.lineTo(31, 9);
        } else {
            ctx.moveTo(8, 8);
            ctx.lineTo(29, 29);
            ctx.moveTo(29, 8);
            ctx.lineTo(8, 29);
        }
        ctx.strokePath();
    }

private:
    bool success_;
};
// Where a zooming HUD starts its way in and ends its way out.
const AffineTransform kZoomedOut = AffineTransform::scale(0.5, 0.5);
}  // namespace

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // The HUD starts transparent, and show() brings it to full alpha. The flexible mask keeps it
    // covering its host as the host resizes.
    setAlpha(0);
}

ProgressHUD::~ProgressHUD() { cancelDelayedHide(); }

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const ViewPtr& view, bool animated) {
    if (!view) return nullptr;
    // Sized to the host's bounds, so the box centres over the host.
    auto hud = View::make<ProgressHUD>(view->bounds());
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showWithText(const ViewPtr& view, std::string text) {
    if (!view) return nullptr;
    auto hud = View::make<ProgressHUD>(view->bounds());
    hud->mode_ = ProgressHUDMode::Indeterminate;
    hud->labelText_ = std::move(text);
    // The content is rebuilt before the HUD is added, so the first layout already has its spinner
    // and label.
    hud->rebuildContent();
    view->addSubview(hud);
    hud->show(true);
    return hud;
}

void ProgressHUD::hideWithResult(bool success, std::string text, double delay) {
    // Swaps in a mark and the new text at once, then hides with animation after the delay.
    mode_ = success ? ProgressHUDMode::SuccessMark : ProgressHUDMode::ErrorMark;
    labelText_ = std::move(text);
    rebuildContent();
    hide(true, delay);
}

void ProgressHUD::setCustomView(ViewPtr v) {
    // The old custom view leaves the HUD even when the mode is not CustomView.
    if (customView_) customView_->removeFromSuperview();
    customView_ = std::move(v);
    rebuildContent();
}

void ProgressHUD::setMode(ProgressHUDMode m) {
    mode_ = m;
    rebuildContent();
}

void ProgressHUD::setLabelText(std::string text) {
    labelText_ = std::move(text);
    rebuildContent();
}

void ProgressHUD::rebuildContent() {
    // Everything is torn down and made again. The custom view is added back only in CustomView
    // mode, and the label is sized to its text and left out when the text is empty. Layout then
    // runs at once, so the frames are current when a setter returns.
    if (modeView_) modeView_->removeFromSuperview();
    modeView_.reset();
    if (customView_) customView_->removeFromSuperview();
    switch (mode_) {
        case ProgressHUDMode::CustomView:
            if (customView_) addSubview(customView_);
            break;
        case ProgressHUDMode::Indeterminate: {
            auto spinner = std::make_shared<ActivityIndicatorView>(Rect(0, 0, 37, 37), ActivityIndicatorStyle::WhiteLarge);
            spinner->startAnimating();
            modeView_ = spinner;
            break;
        }
        case ProgressHUDMode::SuccessMark:
        case ProgressHUDMode::ErrorMark:
            modeView_ = View::make<MarkView>(mode_ == ProgressHUDMode::SuccessMark);
            break;
        case ProgressHUDMode::Text:
            break;
    }
    if (modeView_) addSubview(modeView_);
    if (label_) label_->removeFromSuperview();
    label_.reset();
    if (!labelText_.empty()) {
        auto label = std::make_shared<Label>(Rect(0, 0, 0, kLabelHeight));
        label->setText(labelText_);
        label->setFont(Font::boldSystemFont(16));
        label->setTextColor(Color::white());
        label->setBackgroundColor(Color::clear());
        label->setTextAlignment(TextAlignment::Center);
        label->sizeToFit();
        label_ = label;
        addSubview(label_);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

Size ProgressHUD::contentSize() const {
    const View* top = mode_ == ProgressHUDMode::CustomView ? customView_.get() : modeView_.get();
    Size size = top ? top->bounds().size : Size{0, 0};
    size.width = std::max(0.0, size.width);
    size.height = std::max(0.0, size.height);
    if (label_) {
        size.width = std::max(size.width, label_->bounds().width());
        // The gap is added only when both a top view and a label exist. For example, a 37 by 37
        // spinner and a 120 by 22 label give a width of 120 and a height of 37 + 8 + 22 = 67.
        size.height += (top ? kLabelGap : 0) + label_->bounds().height();
    }
    return size;
}

Rect ProgressHUD::boxFrame() const {
    const Size content = contentSize();
    // The margins add 40 each way, so the 120 by 67 content becomes a 160 by 107 box centred in
    // the bounds.
    const double w = content.width + 2 * kMargin;
    const double h = content.height + 2 * kMargin;
    return Rect(bounds().x() + (bounds().width() - w) / 2, bounds().y() + (bounds().height() - h) / 2, w, h);
}

void ProgressHUD::layoutSubviews() {
    const Rect box = boxFrame();
    const View* top = mode_ == ProgressHUDMode::CustomView ? customView_.get() : modeView_.get();
    // Views are placed from the top down, centred horizontally, with the first kMargin below the
    // box top and each next one kLabelGap after the previous.
    double y = box.y() + kMargin;
    for (View* v : {const_cast<View*>(top), label_.get()}) {
        if (!v) continue;
        const Size s = v->bounds().size;
        v->setCenter({box.x() + box.width() / 2, y + s.height / 2});
        y += s.height + kLabelGap;
    }
}

void ProgressHUD::draw(BitmapContext& ctx, const Rect&) {
    ctx.setFillColor(Color::rgba(0, 0, 0, 0.8));
    // Only the box is filled; the area around it stays clear because the HUD is not opaque.
    ctx.fill(Path::roundedRect(boxFrame(), 10));
}

// The label is a subview: its text shows through it.
std::vector<std::string> ProgressHUD::visibleTexts() const { return {}; }

void ProgressHUD::show(bool animated) {
    // Cancels any pending delayed hide, so a show after hideWithResult keeps the HUD up. The HUD
    // is added to the application only when it was not already showing.
    cancelDelayedHide();
    if (!showing_) Application::shared().addHUD(std::static_pointer_cast<ProgressHUD>(self()));
    showing_ = true;
    layoutIfNeeded();
    // A zooming HUD starts at half scale and grows back to identity together with the fade.
    if (animated && animationType_ == ProgressHUDAnimation::Zoom) setTransform(kZoomedOut);
    if (animated) {
        ViewAnimation::animate(kAnimationSeconds, [this] {
            setAlpha(1);
            setTransform(AffineTransform::identity());
        });
    } else {
        setAlpha(1);
        setTransform(AffineTransform::identity());
    }
}

void ProgressHUD::hide(bool animated) {
    cancelDelayedHide();
    // A hide on a HUD that is not showing does nothing beyond cancelling the timer.
    if (!showing_) return;
    showing_ = false;
    Application::shared().removeHUD(this);
    if (!animated) {
        setAlpha(0);
        finishHide();
        return;
    }
    // The HUD stays alive until its way out has played.
    auto keep = self();
    ViewAnimation::animate(
        kAnimationSeconds,
        [this] {
            setAlpha(0);
            if (animationType_ == ProgressHUDAnimation::Zoom) setTransform(kZoomedOut);
        },
        [keep, this](bool) {
            // Shown again meanwhile: it stays.
            if (!showing_) finishHide();
        });
}

void ProgressHUD::hide(bool animated, double delay) {
    cancelDelayedHide();
    std::weak_ptr<View> weak = self();
    // A negative delay counts as 0. The timer holds the HUD weakly, so a HUD that is released
    // before the timer fires is not touched by it.
    hideTimer_ = Timer::scheduled(seconds(std::max(0.0, delay)), false, [weak, animated](Timer&) {
        if (auto v = weak.lock()) static_cast<ProgressHUD&>(*v).hide(animated);
    });
}

void ProgressHUD::cancelDelayedHide() {
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_.reset();
}

void ProgressHUD::finishHide() {
    // Keeps the HUD alive across removeFromSuperview, which can drop the superview's reference, so
    // that wasHidden_ runs on a live object.
    auto keep = self();
    setTransform(AffineTransform::identity());
    if (removeOnHide_) removeFromSuperview();
    if (wasHidden_) wasHidden_();
}

}  // namespace kit
