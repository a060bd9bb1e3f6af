/*
 * Three views for the photo viewer. OXAPhotoImageView is one page: it holds an OXAPhotoScrollView
 * that zooms an image view, plus a spinner while the picture loads. It listens to the image loader
 * and posts a finished notification with the photo and a failed flag. The zoom view turns a single
 * tap into a delayed bar-toggle notification; a double tap zooms in, or, when already zoomed,
 * triggers the page's animated zoom reset. The page keeps the zoom view sized to the fitted
 * picture and recentres it after zooming. OXAPhotoCaptionView is a caption strip that scrolls long
 * text and slides in and out.
 */
#include "Classes/community/OXAPhotoImageView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/ViewController.h"

namespace oxa {

kit::Color pageColor() { return kit::Color::rgba(254 / 255.0, 253 / 255.0, 248 / 255.0); }

kit::Size screenSizeForOrientation() {
    kit::Size s = kit::Screen::mainScreen().bounds().size;
    const auto o = kit::Application::shared().statusBarOrientation();
    // In landscape, width and height swap, so the fit uses the sides as the user sees them.
    if (o == kit::InterfaceOrientation::LandscapeLeft || o == kit::InterfaceOrientation::LandscapeRight)
        std::swap(s.width, s.height);
    return s;
}

kit::Rect fittedFrame(kit::Size image) {
    const kit::Size screen = screenSizeForOrientation();
    const double w = image.width, h = image.height;
    // Larger than the screen on either side: shrunk until both sides fit, aspect kept.
    double scale = 1;
    if (w > screen.width) scale = screen.width / w;
    if (h > screen.height) scale = std::min(scale, screen.height / h);
    const double width = w * scale, height = h * scale;
    // Example: a 640x480 picture on a 320x480 portrait screen gets scale 0.5, size 320x240 and
    // origin (0, 120). A picture smaller than the screen keeps its size and is only centred.
    return {(screen.width - width) / 2, (screen.height - height) / 2, width, height};
}

}  // namespace oxa

namespace {

kit::Size shownSize(const kit::ImageView& v) {
    const auto& image = v.image();
    // No image counts as size zero, which fittedFrame turns into an empty frame at the screen
    // centre.
    return image ? image->size() : kit::Size{0, 0};
}

}  // namespace

// --- zoom view

OXAPhotoScrollView::OXAPhotoScrollView(const kit::Rect& frame) : kit::ScrollView(frame) {
    setScrollEnabled(true);
    setPagingEnabled(false);
    // Clipping is off, so zoomed content may draw past this view's frame.
    setClipsToBounds(false);
    setMaximumZoomScale(3.0);
    setMinimumZoomScale(1.0);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setAlwaysBounceVertical(false);
    setAlwaysBounceHorizontal(false);
    setBounces(true);
    setScrollsToTop(false);
    setBackgroundColor(oxa::pageColor());
    setAutoresizingMask(kit::Autoresizing::FlexibleLeftMargin | kit::Autoresizing::FlexibleRightMargin |
                        kit::Autoresizing::FlexibleTopMargin | kit::Autoresizing::FlexibleBottomMargin);
    setDecelerationRate(0.99);  // fast deceleration
}

void OXAPhotoScrollView::touchesEnded(const kit::Touches& touches, const kit::Event& event) {
    kit::ScrollView::touchesEnded(touches, event);
    if (touches.empty()) return;
    const auto& touch = touches.front();
    // A single tap waits kSingleTapDelay before toggling, so a following second tap can cancel it
    // and become a double tap.
    if (touch->tapCount == 1) {
        std::weak_ptr<OXAPhotoScrollView> weak = weakAs<OXAPhotoScrollView>();
        // Timers that already fired or were cancelled are dropped first, so the list holds only
        // pending ones.
        toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [](const auto& t) { return !t->isValid(); }),
                       toggles_.end());
        toggles_.push_back(kit::Timer::scheduled(
            std::chrono::duration_cast<kit::Clock::Duration>(std::chrono::duration<double>(oxa::kSingleTapDelay)),
            false, [weak](kit::Timer&) {
                if (auto self = weak.lock()) self->toggleBars();
            }));
    } else if (touch->tapCount == 2) {
        // The double tap cancels the toggle that its own first tap scheduled.
        cancelPendingToggles();
        zoomRectWithCenter(touch->locationInView(this));
    }
}

void OXAPhotoScrollView::cancelPendingToggles() {
    for (auto& t : toggles_) t->invalidate();
    toggles_.clear();
}

size_t OXAPhotoScrollView::pendingToggleCount() const {
    return size_t(std::count_if(toggles_.begin(), toggles_.end(), [](const auto& t) { return t->isValid(); }));
}

void OXAPhotoScrollView::toggleBars() { kit::NotificationCenter::defaultCenter().post(oxa::kToggleBarsNotification); }

void OXAPhotoScrollView::zoomRectWithCenter(kit::Point p) {
    // When already zoomed, the double tap only resets the zoom through the page, and only if the
    // superview is one.
    if (zoomScale() > 1) {
        if (auto page = std::dynamic_pointer_cast<OXAPhotoImageView>(superview())) page->killScrollViewZoom();
        return;
    }
    const kit::Rect f = frame();
    // The target rect is the frame divided by kDoubleTapZoom, centred on the tap and clamped to 0
    // at the top and left.
    kit::Size size{f.width() / oxa::kDoubleTapZoom, f.height() / oxa::kDoubleTapZoom};
    double x = std::max(p.x - size.width / 2, 0.0);
    double y = std::max(p.y - size.height / 2, 0.0);
    // A picture narrower (or shorter) than the page: taps near its edges zoom towards the middle.
    const double m = f.x(), t = f.y();
    // f.x and f.y are the margins left by the fitted frame. A tap in such a band shifts the rect
    // by the margin over the zoom factor, towards or away from the middle.
    if (m > 0 && (p.x < m || p.x > f.width() - m))
        x = p.x < f.width() * 0.5 ? x + m / oxa::kDoubleTapZoom : x - (size.width + m / oxa::kDoubleTapZoom);
    if (t > 0 && (p.y < t || p.y > f.height() - t))
        y = p.y < f.height() * 0.5 ? y + t / oxa::kDoubleTapZoom : y - (size.height + t / oxa::kDoubleTapZoom);
    zoomToRect(kit::Rect(x, y, size.width, size.height), true);
    // The zoom is applied at once; its end is reported as the platform does after the animation.
    if (auto d = delegate()) {
        auto zv = d->viewForZoomingInScrollView(this);
        d->scrollViewDidEndZooming(this, zv.get(), zoomScale());
    }
}

// --- page

std::shared_ptr<OXAPhotoImageView> OXAPhotoImageView::create(const kit::Rect& frame) {
    // setUp runs only after the page is owned by a shared pointer, which its weakAs call for the
    // delegate depends on.
    auto v = std::make_shared<OXAPhotoImageView>(frame);
    v->setUp();
    return v;
}

OXAPhotoImageView::OXAPhotoImageView(const kit::Rect& frame) : kit::View(frame) {}

void OXAPhotoImageView::setUp() {
    setBackgroundColor(oxa::pageColor());
    // Touches stay off until a picture is shown; setPhoto and the load callbacks switch them.
    setUserInteractionEnabled(false);
    setAutoresizingMask(kit::Autoresizing::FlexibleWidth | kit::Autoresizing::FlexibleHeight);
    scrollView_ = std::make_shared<OXAPhotoScrollView>(bounds());
    scrollView_->setBackgroundColor(oxa::pageColor());
    scrollView_->setDelegate(weakAs<OXAPhotoImageView>());
    addSubview(scrollView_);
    imageView_ = std::make_shared<kit::ImageView>(scrollView_->bounds());
    imageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
    // viewForZoomingInScrollView finds the image view by this tag.
    imageView_->setTag(oxa::kImageViewTag);
    scrollView_->addSubview(imageView_);
    activityView_ = std::make_shared<kit::ActivityIndicatorView>(
        kit::Rect(bounds().width() / 2 - 11, bounds().height() / 2 - 11, 22, 22), kit::ActivityIndicatorStyle::Gray);
    activityView_->setAutoresizingMask(kit::Autoresizing::FlexibleLeftMargin | kit::Autoresizing::FlexibleRightMargin |
                                       kit::Autoresizing::FlexibleTopMargin | kit::Autoresizing::FlexibleBottomMargin);
    addSubview(activityView_);
}

OXAPhotoImageView::~OXAPhotoImageView() {
    // A load still pending for the current photo is cancelled for this page.
    if (photo_) kit::ImageLoader::shared().cancelLoadForURL(photo_->URL(), this);
}

void OXAPhotoImageView::postFinished(bool failed) {
    kit::UserInfo info{{oxa::kPhotoKey, photo_}, {oxa::kFailedKey, failed}};
    kit::NotificationCenter::defaultCenter().post(oxa::kDidFinishLoadingNotification, info);
}

void OXAPhotoImageView::setPhoto(const OXAPhotoPtr& photo) {
    // A null photo or the same photo again changes nothing and posts no notification.
    if (!photo || photo == photo_) return;
    if (photo_) kit::ImageLoader::shared().cancelLoadForURL(photo_->URL(), this);
    photo_ = photo;
    kit::ImagePtr image = photo_->image();
    // A ready image is used at once. Otherwise the loader is asked, and this page is registered to
    // hear back through imageLoaderDidLoad or imageLoaderDidFail.
    if (!image) image = kit::ImageLoader::shared().imageForURL(photo_->URL(), weakAs<OXAPhotoImageView>());
    imageView_->setImage(image);
    // There are three outcomes. An image at hand is shown and success is posted at once. A URL
    // still to load shows the placeholder and spinner. No URL and no image shows the error
    // placeholder and posts nothing.
    if (image) {
        activityView_->stopAnimating();
        setUserInteractionEnabled(true);
        loading_ = false;
        postFinished(false);
    } else if (!photo_->URL().empty()) {
        loading_ = true;
        activityView_->startAnimating();
        setUserInteractionEnabled(false);
        imageView_->setImage(kit::Image::named("photo_placeholder.png"));
    } else {
        imageView_->setImage(kit::Image::named("error_placeholder.png"));
    }
    layoutScrollViewAnimated(false);
}

void OXAPhotoImageView::setupImageViewWithImage(const kit::ImagePtr& image) {
    loading_ = false;
    activityView_->stopAnimating();
    imageView_->setImage(image);
    layoutScrollViewAnimated(false);
    // The page fades in (opacity 0 to 1, 0.3 s, ease-out); the end state shows at once.
    ++fades_;
    kit::ViewAnimation::animate(0.3, 0, kit::AnimationOptions::CurveEaseOut, [this] { setAlpha(1); });
    setUserInteractionEnabled(true);
}

void OXAPhotoImageView::imageLoaderDidLoad(const std::string& url, const kit::ImagePtr& image) {
    // Callbacks for another URL, such as one for a photo replaced meanwhile, are ignored, as is a
    // null image.
    if (!photo_ || url != photo_->URL() || !image) return;
    setupImageViewWithImage(image);
    postFinished(false);
}

void OXAPhotoImageView::imageLoaderDidFail(const std::string& url) {
    if (!photo_ || url != photo_->URL()) return;
    imageView_->setImage(kit::Image::named("error_placeholder.png"));
    // The photo object itself is marked failed, not only this page.
    photo_->setFailed(true);
    layoutScrollViewAnimated(false);
    setUserInteractionEnabled(false);
    activityView_->stopAnimating();
    loading_ = false;
    postFinished(true);
}

void OXAPhotoImageView::layoutScrollViewAnimated(bool animated) {
    auto apply = [this] {
        // This is the unzoomed state: the zoom view takes the picture's fitted frame, its content
        // is the same size at offset zero, and the image fills it.
        scrollView_->setFrame(oxa::fittedFrame(shownSize(*imageView_)));
        scrollView_->setContentSize(scrollView_->bounds().size);
        scrollView_->setContentOffset({0, 0});
        imageView_->setFrame(scrollView_->bounds());
    };
    if (!animated) {
        apply();
        return;
    }
    kit::ViewAnimation::beginAnimations();
    // The tiny duration runs the change as an animation that ends almost at once.
    kit::ViewAnimation::setAnimationDuration(0.0001);
    apply();
    kit::ViewAnimation::commitAnimations();
}

void OXAPhotoImageView::layoutSubviews() {
    kit::View::layoutSubviews();
    // Relayout happens only at scale 1, so a zoomed picture is not snapped back by layout passes.
    if (scrollView_ && scrollView_->zoomScale() == 1) layoutScrollViewAnimated(true);
}

kit::ViewPtr OXAPhotoImageView::viewForZoomingInScrollView(kit::ScrollView* sv) {
    auto* v = sv->viewWithTag(oxa::kImageViewTag);
    return v ? v->self() : nullptr;
}

void OXAPhotoImageView::scrollViewDidEndZooming(kit::ScrollView* sv, kit::View*, double scale) {
    if (sv != scrollView_.get()) return;
    // A zoom back to 1 or less returns to the fitted layout.
    if (scale <= 1) {
        layoutScrollViewAnimated(true);
        return;
    }
    const kit::Rect f = imageView_->frame();
    const kit::Rect b = bounds();
    // The zoom view is sized to the zoomed image, capped at the page bounds, and centred. Example:
    // with a 320x480 page and an image frame ending at 640x360, the zoom view becomes 320x360 at
    // (0, 60).
    const double width = f.maxX() > b.width() ? b.width() : f.maxX();
    const double height = f.maxY() > b.height() ? b.height() : f.maxY();
    const kit::Rect old = scrollView_->frame();
    const kit::Rect now(b.width() / 2 - width / 2, b.height() / 2 - height / 2, width, height);
    scrollView_->setFrame(now);
    if (!(old == now)) {
        kit::Point o = scrollView_->contentOffset();
        // When the frame moved, each axis of the content offset is reduced by how far the origin
        // shifted on that axis, never below zero.
        o.y = std::max(0.0, o.y - std::fabs(now.y() - old.y()));
        o.x = std::max(0.0, o.x - std::fabs(now.x() - old.x()));
        scrollView_->setContentOffset(o);
    }
}

void OXAPhotoImageView::rotateToOrientation() {
    if (scrollView_->zoomScale() > 1) {
        const kit::Rect iv = imageView_->frame();
        const kit::Rect b = bounds();
        const double height = std::min(iv.height() + iv.x(), b.height());
        const double width = std::min(iv.width() + iv.y(), b.width());
        scrollView_->setFrame(kit::Rect(b.width() / 2 - width / 2, b.height() / 2 - height / 2, width, height));
    } else {
        // An unzoomed page simply refits to the new screen sides.
        layoutScrollViewAnimated(false);
    }
}

void OXAPhotoImageView::killScrollViewZoom() {
    if (scrollView_->zoomScale() <= 1) return;
    std::weak_ptr<OXAPhotoImageView> weak = weakAs<OXAPhotoImageView>();
    kit::ViewAnimation::beginAnimations();
    kit::ViewAnimation::setAnimationDuration(oxa::kKillZoomDuration);
    // The scale is reset only once the animation stops, in reallyKillZoom, so what animates is the
    // frame shrinking to the fitted size.
    kit::ViewAnimation::setAnimationDidStopAction([weak](const std::string&, bool) {
        if (auto self = weak.lock()) self->reallyKillZoom();
    });
    scrollView_->setFrame(oxa::fittedFrame(shownSize(*imageView_)));
    imageView_->setFrame(scrollView_->bounds());
    kit::ViewAnimation::commitAnimations();
}

void OXAPhotoImageView::reallyKillZoom() {
    scrollView_->setZoomScale(1.0, false);
    imageView_->setFrame(scrollView_->bounds());
    layoutScrollViewAnimated(false);
}

kit::Size OXAPhotoImageView::sizeForPopoverOf(std::optional<kit::Size> image) {
    // Without an image, the popover is 480 square.
    if (!image) return {480, 480};
    double c = image->width, d = image->height;
    // Examples: 960x640 is wider, so h = 320 and the result is 480x320. 960x480 gives h = 240,
    // under 320, so 320x160. A tall 600x900 becomes 320x480 and then passes the small-size check
    // unchanged.
    if (c > 480 || d > 480) {
        if (d < c) {
            const double h = std::floor(d * 480 / c);
            return h >= 320 ? kit::Size{480, h} : kit::Size{320, h / 1.5};
        }
        c = std::floor(c * 480 / d);
        d = 480;
    }
    // Any side under 320 is scaled by the larger of c/320 and d/320. Example: 200x100 gives k =
    // 0.625 and a size of 320x160.
    if (c < 320 || d < 320) {
        const double k = std::max(c / 320, d / 320);
        return {c / k, d / k};
    }
    return {c, d};
}

kit::Size OXAPhotoImageView::sizeForPopover() const {
    const auto& image = imageView_->image();
    return sizeForPopoverOf(image ? std::optional<kit::Size>(image->size()) : std::nullopt);
}

// --- caption strip

namespace {
kit::Font captionFont() { return kit::Font::systemFont(12); }
}  // namespace

OXAPhotoCaptionView::OXAPhotoCaptionView(const kit::Rect& frame) : kit::View(frame) {
    setAutoresizingMask(kit::Autoresizing::FlexibleWidth);
    scroll_ = std::make_shared<kit::ScrollView>(kit::Rect(0, 8, 320, 75));
    scroll_->setContentSize({320, 77});
    addSubview(scroll_);
    textLabel_ = std::make_shared<kit::Label>(kit::Rect(10, 0, 300, 75));
    textLabel_->setAutoresizingMask(kit::Autoresizing::FlexibleLeftMargin | kit::Autoresizing::FlexibleWidth |
                                    kit::Autoresizing::FlexibleRightMargin);
    textLabel_->setBackgroundColor(kit::Color::clear());
    textLabel_->setTextAlignment(kit::TextAlignment::Left);
    textLabel_->setTextColor(kit::Color::gray(0.6));
    textLabel_->setFont(captionFont());
    textLabel_->setShadowColor(kit::Color::black());
    textLabel_->setShadowOffset({0, 1});
    textLabel_->setLineBreakMode(kit::LineBreakMode::WordWrap);
    textLabel_->setNumberOfLines(0);
    scroll_->addSubview(textLabel_);
}

double OXAPhotoCaptionView::getTextHeight(const std::string& text, const kit::Font& font) {
    if (text.empty()) return 0;
    // Text is measured wrapping at 300 wide and capped at 400 high; empty text is 0 high.
    const kit::Size s = kit::measureText(text, font, kit::Size{300, 400}, kit::text::LineBreak::WordWrap);
    return std::min(s.height, 400.0);
}

void OXAPhotoCaptionView::layoutSubviews() {
    setNeedsDisplay();
    const double h = getTextHeight(textLabel_->text(), captionFont());
    textLabel_->setFrame(kit::Rect(10, 0, 300, h));
    scroll_->setContentSize({320, h});
}

void OXAPhotoCaptionView::draw(kit::BitmapContext& ctx, const kit::Rect&) {
    ctx.setStrokeColor(kit::Color::rgba(0.7254902, 0.7254902, 0.7254902, 0.8));
    ctx.beginPath();
    ctx.moveTo(0, 0);
    ctx.lineTo(bounds().width(), 0);
    ctx.strokePath();
}

void OXAPhotoCaptionView::setCaptionText(const std::string& text, bool hidden) {
    // Empty or whitespace-only text clears the label and hides the strip, whatever hidden says.
    const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    if (!blank) {
        setHidden(hidden);
        const double h = getTextHeight(text, captionFont());
        textLabel_->setFrame(kit::Rect(10, 0, 300, h));
        scroll_->setContentSize({320, h});
        textLabel_->setText(text);
    } else {
        textLabel_->setText("");
        setHidden(true);
    }
}

void OXAPhotoCaptionView::setCaptionHidden(bool hidden) {
    // Nothing happens when already in that state; hidden_ holds the last requested state.
    if (hidden == hidden_) return;
    const kit::Rect screen = kit::Screen::mainScreen().bounds();
    auto* parent = this->parent();
    const double parentHeight = parent ? parent->bounds().height() : screen.height();
    kit::ViewAnimation::beginAnimations();
    kit::ViewAnimation::setAnimationDuration(0.2);
    if (hidden) {
        kit::ViewAnimation::setAnimationCurve(kit::AnimationCurve::EaseIn);
        // Hiding slides the strip just below the parent's bottom edge, or the screen's when there
        // is no parent, keeping its size.
        setFrame(kit::Rect(0, parentHeight, bounds().width(), bounds().height()));
    } else {
        kit::ViewAnimation::setAnimationCurve(kit::AnimationCurve::EaseOut);
        // Showing sets the strip 88 high with its top 123 above the screen bottom, full screen
        // width.
        setFrame(kit::Rect(0, screen.height() - 123, screen.width(), 88));
    }
    kit::ViewAnimation::commitAnimations();
    hidden_ = hidden;
}
