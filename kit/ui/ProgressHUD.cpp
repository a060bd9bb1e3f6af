#include "kit/ui/ProgressHUD.h"

#include <algorithm>

#include "kit/foundation/RunLoop.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Path.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"

namespace kit {

namespace {
constexpr double kMargin = 20;
constexpr double kAnimationSeconds = 0.3;
// Where a zooming HUD starts its way in and ends its way out.
const AffineTransform kZoomedOut = AffineTransform::scale(0.5, 0.5);
}  // namespace

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setAlpha(0);
}

ProgressHUD::~ProgressHUD() { cancelDelayedHide(); }

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const ViewPtr& view, bool animated) {
    if (!view) return nullptr;
    auto hud = View::make<ProgressHUD>(view->bounds());
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

void ProgressHUD::setCustomView(ViewPtr v) {
    if (customView_) customView_->removeFromSuperview();
    customView_ = std::move(v);
    if (customView_) addSubview(customView_);
    setNeedsLayout();
    layoutIfNeeded();
}

Rect ProgressHUD::boxFrame() const {
    const Size content = customView_ ? customView_->bounds().size : Size{0, 0};
    const double w = std::max(0.0, content.width) + 2 * kMargin;
    const double h = std::max(0.0, content.height) + 2 * kMargin;
    return Rect(bounds().x() + (bounds().width() - w) / 2, bounds().y() + (bounds().height() - h) / 2, w, h);
}

void ProgressHUD::layoutSubviews() {
    if (!customView_) return;
    const Rect box = boxFrame();
    customView_->setCenter({box.x() + box.width() / 2, box.y() + box.height() / 2});
}

void ProgressHUD::draw(BitmapContext& ctx, const Rect&) {
    ctx.setFillColor(Color::rgba(0, 0, 0, 0.8));
    ctx.fill(Path::roundedRect(boxFrame(), 10));
}

std::vector<std::string> ProgressHUD::visibleTexts() const { return {}; }

void ProgressHUD::show(bool animated) {
    cancelDelayedHide();
    if (!showing_) Application::shared().addHUD(std::static_pointer_cast<ProgressHUD>(self()));
    showing_ = true;
    layoutIfNeeded();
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
    hideTimer_ = Timer::scheduled(seconds(std::max(0.0, delay)), false, [weak, animated](Timer&) {
        if (auto v = weak.lock()) static_cast<ProgressHUD&>(*v).hide(animated);
    });
}

void ProgressHUD::cancelDelayedHide() {
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_.reset();
}

void ProgressHUD::finishHide() {
    setTransform(AffineTransform::identity());
    if (removeOnHide_) removeFromSuperview();
}

}  // namespace kit
