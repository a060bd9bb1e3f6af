/*
 * Runs a paged, full-screen photo viewer over a photo source. A horizontally paging scroll view
 * holds one OXAPhotoImageView per photo in photoViews_, created or reused only for the pages
 * around the current one. A caption strip, a bottom tab bar and two arrow buttons are kept in step
 * by moveToPhotoAtIndex and setViewState. pageIndex_ is the shared cursor: scroll callbacks, the
 * arrows and rotation all move it and then re-lay the pages around it. Page views report back
 * through the notification center, toggling the bars on a tap and reporting load results, which
 * observeNotices wires up with weak references. Bar styles are saved on the first appearance and
 * restored on disappearance, and an action sheet saves or mails the current picture.
 */
#include "Classes/community/OXAPhotoViewController.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ScreenOpener.h"
#include "Classes/base/ShellXml.h"
#include "Classes/community/OXAPhotoImageView.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Screen.h"

namespace {

// Only the two landscape values count, so portrait and any other orientation value take the
// portrait branch in callers.
bool isLandscape(kit::InterfaceOrientation o) {
    return o == kit::InterfaceOrientation::LandscapeLeft || o == kit::InterfaceOrientation::LandscapeRight;
}

// Builds the grey 14-point caption with a clear background that sits inside each tab bar button.
std::shared_ptr<kit::Label> barLabel(const kit::Rect& frame, const char* text) {
    auto l = std::make_shared<kit::Label>(frame);
    l->setText(text);
    l->setTextColor(kit::Color::gray(0.4));
    l->setFont(kit::Font::systemFont(14));
    l->setBackgroundColor(kit::Color::clear());
    return l;
}

// Gives nullopt when the image cannot be found, so callers pass no pattern colour rather than one
// built from a missing image.
std::optional<kit::Color> patternNamed(const char* name) {
    if (auto image = kit::Image::named(name)) return kit::Color::withPattern(image);
    return std::nullopt;
}

}  // namespace

// A null source is replaced by an empty one, so every later numberOfPhotos or photoAtIndex call
// has a source to ask.
OXAPhotoViewController::OXAPhotoViewController(OXAPhotoSourcePtr source) : photoSource_(std::move(source)) {
    if (!photoSource_) photoSource_ = std::make_shared<OXAQuickPhotoSource>(std::vector<OXAPhotoPtr>{});
    setWantsFullScreenLayout(true);
}

// Cancels each of the three request slots that currently holds a request, so no completion arrives
// for a controller being destroyed.
OXAPhotoViewController::~OXAPhotoViewController() {
    for (auto* r : {&zuopinReq_, &blogIdReq_, &zanReq_})
        if (*r) (*r)->cancel();
}

// Both observers capture a weak pointer, so the center does not keep the controller alive; once it
// is gone, lock fails and the notice is dropped.
void OXAPhotoViewController::observeNotices() {
    auto weak = weakAs<OXAPhotoViewController>();
    auto& center = kit::NotificationCenter::defaultCenter();
    toggleObservation_ = center.addObserver(oxa::kToggleBarsNotification, [weak](const kit::Notification& n) {
        if (auto self = weak.lock()) self->toggleBarsNotification(n);
    });
    finishObservation_ = center.addObserver(oxa::kDidFinishLoadingNotification, [weak](const kit::Notification& n) {
        if (auto self = weak.lock()) self->photoViewDidFinishLoading(n);
    });
}

std::shared_ptr<OXAPhotoViewController> OXAPhotoViewController::initWithPhotoSource(OXAPhotoSourcePtr source) {
    return create(std::move(source));
}

// Wraps one photo in a one-element source, so the pager shows a single page and no page title.
std::shared_ptr<OXAPhotoViewController> OXAPhotoViewController::initWithPhoto(OXAPhotoPtr photo) {
    return create(std::make_shared<OXAQuickPhotoSource>(std::vector<OXAPhotoPtr>{std::move(photo)}));
}

// Wraps an in-memory image in a one-photo source.
OXAPhotoSourcePtr OXAPhotoViewController::sourceWithImage(kit::ImagePtr image) {
    return std::make_shared<OXAQuickPhotoSource>(std::vector<OXAPhotoPtr>{OXAQuickPhoto::initWithImage(std::move(image))});
}

std::shared_ptr<OXAPhotoViewController> OXAPhotoViewController::initWithImage(kit::ImagePtr image) {
    return create(sourceWithImage(std::move(image)));
}

std::shared_ptr<OXAPhotoViewController> OXAPhotoViewController::initWithImageURL(std::string url) {
    return initWithPhoto(OXAQuickPhoto::initWithImageURL(std::move(url)));
}

// --- building

void OXAPhotoViewController::viewDidLoad() {
    // The call helper turns a member function into a closure holding only a weak pointer. The
    // buttons live in the controller's view, so a strong capture would keep the controller alive
    // through its own subviews.
    auto weak = weakAs<OXAPhotoViewController>();
    auto call = [weak](void (OXAPhotoViewController::*fn)()) {
        return [weak, fn] {
            if (auto self = weak.lock()) ((*self).*fn)();
        };
    };
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget(call(&OXAPhotoViewController::goBack)));
    const auto& v = view();
    v->setBackgroundColor(kit::Color::black());
    setWantsFullScreenLayout(true);

    // Each piece is built only when absent, so a load after viewDidUnload rebuilds the scroll and
    // caption views that it reset.
    if (!scrollView_) {
        scrollView_ = std::make_shared<kit::ScrollView>(v->bounds());
        scrollView_->setDelegate(weak);
        scrollView_->setAutoresizingMask(kit::Autoresizing::FlexibleWidth | kit::Autoresizing::FlexibleHeight |
                                         kit::Autoresizing::FlexibleLeftMargin | kit::Autoresizing::FlexibleRightMargin |
                                         kit::Autoresizing::FlexibleTopMargin | kit::Autoresizing::FlexibleBottomMargin);
        scrollView_->setMultipleTouchEnabled(true);
        scrollView_->setScrollEnabled(true);
        scrollView_->setDirectionalLockEnabled(true);
        scrollView_->setCanCancelContentTouches(true);
        scrollView_->setDelaysContentTouches(true);
        scrollView_->setClipsToBounds(true);
        scrollView_->setAlwaysBounceHorizontal(true);
        scrollView_->setBounces(true);
        // Paging stops the scroll view on whole screen widths, which is what centerPhotoIndex
        // assumes when it rounds the offset to a page.
        scrollView_->setPagingEnabled(true);
        scrollView_->setShowsHorizontalScrollIndicator(false);
        scrollView_->setShowsVerticalScrollIndicator(false);
        scrollView_->setBackgroundColor(v->backgroundColor());
        v->addSubview(scrollView_);
    }
    if (!captionView_) {
        // Starts as a one-point strip at the bottom edge; setupScrollViewContentSize later gives
        // it its real frame.
        captionView_ = std::make_shared<OXAPhotoCaptionView>(kit::Rect(0, v->bounds().height(), v->bounds().width(), 1));
        captionView_->setBackgroundColor(patternNamed("tabBarBgView.png"));
        v->addSubview(captionView_);
    }
    if (!tabBarView_) {
        // The tab bar starts hidden; moveToPhotoAtIndex shows it for photos that have a URL and
        // have not failed.
        tabBarView_ = std::make_shared<kit::View>(kit::Rect(0, 445, 320, 35));
        tabBarView_->setHidden(true);
        tabBarView_->setBackgroundColor(patternNamed("voteCntBg.jpg"));
        auto shop = std::make_shared<kit::Button>(kit::Rect(35, 3, 65, 32));
        shop->setTag(pageIndex_);
        shop->addAction(call(&OXAPhotoViewController::selectShopAction), kit::ControlEvent::TouchUpInside);
        shop->addSubview(barLabel(kit::Rect(3, 0, 65, 32), kShopTitle));
        tabBarView_->addSubview(shop);
        auto more = std::make_shared<kit::Button>(kit::Rect(268, 3, 65, 32));
        more->addAction(call(&OXAPhotoViewController::actionButtonHit), kit::ControlEvent::TouchUpInside);
        more->addSubview(barLabel(kit::Rect(10, 0, 65, 32), kMoreTitle));
        tabBarView_->addSubview(more);
        auto checkShop = std::make_shared<kit::ImageView>(kit::Rect(15, 11, 17, 17));
        checkShop->setImage(kit::Image::named("checkShopImg.png"));
        tabBarView_->addSubview(checkShop);
        auto moreImage = std::make_shared<kit::ImageView>(kit::Rect(258, 11, 17, 17));
        moreImage->setImage(kit::Image::named("moreImg.png"));
        tabBarView_->addSubview(moreImage);
        v->addSubview(tabBarView_);
    }

    // The arrow pair is rebuilt on every load, and leftBut_ and rightBut_ always point at the pair
    // now in the navigation bar.
    auto arrows = std::make_shared<kit::View>(kit::Rect(8, 0, 100, 44));
    leftBut_ = std::make_shared<kit::Button>(kit::Rect(15, 4, 35, 35));
    leftBut_->setBackgroundImage(kit::Image::named("downPageArrow.png"));
    leftBut_->addAction(call(&OXAPhotoViewController::moveBack), kit::ControlEvent::TouchUpInside);
    arrows->addSubview(leftBut_);
    rightBut_ = std::make_shared<kit::Button>(kit::Rect(58, 4, 35, 35));
    rightBut_->setBackgroundImage(kit::Image::named("upPageArrow.png"));
    rightBut_->addAction(call(&OXAPhotoViewController::moveForward), kit::ControlEvent::TouchUpInside);
    arrows->addSubview(rightBut_);
    navigationItem().setRightBarButtonItem(kit::BarButtonItem::withCustomView(arrows));

    // One empty slot per photo, with a negative count clamped to zero; page views fill slots
    // lazily as pages come near.
    photoViews_.assign(size_t(std::max(0, photoSource_->numberOfPhotos())), nullptr);
    setupScrollViewContentSize();
    // Content size is set first, so scrolling to a page frame past the first screen has room to
    // reach it.
    moveToPhotoAtIndex(pageIndex_, false);
}

void OXAPhotoViewController::viewDidUnload() {
    photoViews_.clear();
    scrollView_.reset();
    captionView_.reset();
}

void OXAPhotoViewController::viewWillAppear(bool) {
    auto& app = kit::Application::shared();
    auto nav = navigationController();
    // Styles are recorded only once, so a second appearance does not record the viewer's own black
    // bar as the style to restore.
    if (!storedOldStyles_) {
        oldStatusBarStyle_ = int(app.statusBarStyle());
        if (nav) {
            const auto& bar = nav->navigationBar();
            oldNavBarStyle_ = int(bar.barStyle());
            oldNavBarTintColor_ = bar.tintColor();
            oldNavBarTranslucent_ = bar.isTranslucent();
        }
        storedOldStyles_ = true;
    }
    // Applies a black, translucent bar with no tint while the viewer is visible.
    if (nav) {
        nav->navigationBar().setTintColor(std::nullopt);
        nav->navigationBar().setBarStyle(kit::BarStyle::Black);
        nav->navigationBar().setTranslucent(true);
    }
}

void OXAPhotoViewController::viewWillDisappear(bool animated) {
    if (auto nav = navigationController()) {
        // Puts back the styles saved on first appearance, including the status bar style that
        // setupToolbar changes.
        nav->navigationBar().setBarStyle(kit::BarStyle(oldNavBarStyle_));
        nav->navigationBar().setTintColor(oldNavBarTintColor_);
        nav->navigationBar().setTranslucent(oldNavBarTranslucent_);
    }
    kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle(oldStatusBarStyle_), animated);
}

bool OXAPhotoViewController::shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) {
    // iPad allows every orientation; other devices allow all but upside-down portrait.
    if (kit::Device::userInterfaceIdiom() == kit::UserInterfaceIdiom::Pad) return true;
    return o != kit::InterfaceOrientation::PortraitUpsideDown;
}

void OXAPhotoViewController::willRotateToInterfaceOrientation(kit::InterfaceOrientation to, double) {
    // rotating_ stops scrollViewDidScroll from moving pageIndex_ while the content size changes
    // under the scroll view.
    rotating_ = true;
    if (isLandscape(to) && scrollView_) {
        const kit::Size s = kit::Screen::mainScreen().bounds().size;
        // Screen bounds are taken as portrait, so the sides swap: on a 320×480 screen with 5
        // photos the content becomes 2400×320.
        scrollView_->setContentSize({s.height * double(photoViews_.size()), s.width});
    }
    // Non-current pages are hidden so they do not show at the edges during the rotation animation.
    for (size_t i = 0; i < photoViews_.size(); ++i)
        if (photoViews_[i] && int(i) != pageIndex_) photoViews_[i]->setHidden(true);
}

void OXAPhotoViewController::willAnimateRotationToInterfaceOrientation(kit::InterfaceOrientation, double) {
    // Each loaded page re-fits its picture to the new orientation.
    for (auto& p : photoViews_)
        if (p) p->rotateToOrientation();
}

void OXAPhotoViewController::didRotateFromInterfaceOrientation(kit::InterfaceOrientation) {
    // Re-sizes the content for the new orientation, re-places the pages around pageIndex_, then
    // clears rotating_ last, so scroll events from this repositioning cannot change the page.
    setupScrollViewContentSize();
    moveToPhotoAtIndex(pageIndex_, false);
    if (auto page = viewAt(pageIndex_); page && scrollView_) scrollView_->scrollRectToVisible(page->frame(), true);
    for (auto& p : photoViews_)
        if (p) p->setHidden(false);
    rotating_ = false;
}

// --- paging

std::shared_ptr<OXAPhotoImageView> OXAPhotoViewController::viewAt(int index) const {
    // Returns null for an index out of range and for a page whose view has not been loaded.
    if (index < 0 || size_t(index) >= photoViews_.size()) return nullptr;
    return photoViews_[size_t(index)];
}

void OXAPhotoViewController::setupScrollViewContentSize() {
    // The status bar orientation decides the swap. On a 320×480 portrait screen the caption
    // becomes 320×88 at y 357, ending 35 points above the bottom, which is the tab bar's height.
    kit::Size s = kit::Screen::mainScreen().bounds().size;
    if (isLandscape(kit::Application::shared().statusBarOrientation())) std::swap(s.width, s.height);
    if (scrollView_) scrollView_->setContentSize({s.width * photoSource_->numberOfPhotos(), s.height});
    if (captionView_) captionView_->setFrame(kit::Rect(0, s.height - 123, s.width, 88));
}

int OXAPhotoViewController::centerPhotoIndex() const {
    if (!scrollView_) return 0;
    const double width = scrollView_->frame().width();
    if (width <= 0) return 0;
    // Rounds the offset to the nearest page. With width 320 and offset 500, floor(340/320) + 1
    // gives 2; offset 0 gives floor(-0.5) + 1 = 0. Zero width gives 0.
    return int(std::floor((scrollView_->contentOffset().x - width * 0.5) / width)) + 1;
}

kit::Rect OXAPhotoViewController::pageFrame(int page) const {
    const kit::Size s = scrollView_->bounds().size;
    // Pages before the current one shift left by kPageGap and pages after it shift right, leaving
    // a gap on each side of the current page while swiping.
    double x = s.width * page;
    if (page < pageIndex_) x -= kPageGap;
    else if (page > pageIndex_) x += kPageGap;
    return {x, 0, s.width, s.height};
}

void OXAPhotoViewController::moveToPhotoAtIndex(int index, bool animated) {
    const int n = photoSource_->numberOfPhotos();
    // An index out of range or a missing scroll view leaves every piece of state unchanged.
    if (index < 0 || index >= n || !scrollView_) return;
    // Both arrows follow the index; a single photo keeps the back arrow as it was.
    if (n == 1) {
        rightBut_->setEnabled(false);
    } else {
        leftBut_->setEnabled(index >= 1);
        rightBut_->setEnabled(index < n - 1);
    }
    // pageIndex_ must be set before the page loads, because pageFrame places pages relative to it.
    pageIndex_ = index;
    setViewState();
    // loadScrollViewWithPage ignores pages out of range, so the first and last photos load just
    // two pages here.
    loadScrollViewWithPage(index - 1);
    loadScrollViewWithPage(index);
    loadScrollViewWithPage(index + 1);
    if (auto page = viewAt(index)) scrollView_->scrollRectToVisible(page->frame(), animated);
    auto photo = photoSource_->photoAtIndex(index);
    // The restaurant tab bar shows only for a loaded photo with a non-empty URL that has not
    // failed.
    if (tabBarView_) tabBarView_->setHidden(!photo || photo->didFail() || photo->URL().empty());
    // Neighbours lose their zoom, so swiping to them shows the fitted picture.
    if (auto next = viewAt(index + 1); next && index + 1 < n) next->killScrollViewZoom();
    if (auto prev = viewAt(index - 1); prev && index >= 1) prev->killScrollViewZoom();
}

void OXAPhotoViewController::loadScrollViewWithPage(int page) {
    const int n = photoSource_->numberOfPhotos();
    // Pages outside the source or outside photoViews_ are ignored, which lets callers pass index -
    // 1 and index + 1 freely.
    if (page < 0 || page >= n || size_t(page) >= photoViews_.size() || !scrollView_) return;
    auto& slot = photoViews_[size_t(page)];
    if (!slot) {
        // A view with no parent is taken from another slot and swapped in, emptying that slot. For
        // example, a detached view in slot 7 moves to page 3, and slot 7 becomes null.
        if (auto reused = dequeuePhotoView()) {
            const int old = reused->tag();
            if (old >= 0 && size_t(old) < photoViews_.size()) std::swap(photoViews_[size_t(old)], slot);
        }
    }
    if (!slot) {
        const kit::Size s = scrollView_->bounds().size;
        slot = OXAPhotoImageView::create(kit::Rect(0, 0, s.width, s.height));
    }
    auto pageView = slot;  // setPhoto may reach code that reads the list
    pageView->setPhoto(photoSource_->photoAtIndex(page));
    // A reused view was detached, and a view already in the scroll view is not added twice.
    if (!pageView->parent()) scrollView_->addSubview(pageView);
    pageView->setFrame(pageFrame(page));
}

void OXAPhotoViewController::layoutScrollViewSubviews() {
    const int n = photoSource_->numberOfPhotos();
    // Covers pageIndex_ - 1 through pageIndex_ + 2, loading missing pages and re-framing all four,
    // since pageFrame changes whenever pageIndex_ does.
    for (int page = pageIndex_ - 1; page <= pageIndex_ + 2; ++page) {
        if (page < 0 || page >= n) continue;
        if (!viewAt(page)) loadScrollViewWithPage(page);
        if (auto v = viewAt(page)) v->setFrame(pageFrame(page));
    }
}

std::shared_ptr<OXAPhotoImageView> OXAPhotoViewController::dequeuePhotoView() {
    // Returns the first view that has no parent, tagged with its slot so loadScrollViewWithPage
    // can swap it out, or null when every view is attached.
    for (size_t i = 0; i < photoViews_.size(); ++i) {
        auto& v = photoViews_[i];
        if (v && !v->parent()) {
            v->setTag(int(i));
            return v;
        }
    }
    return nullptr;
}

void OXAPhotoViewController::enqueuePhotoViewAtIndex(int index) {
    for (size_t i = 0; i < photoViews_.size(); ++i) {
        auto& v = photoViews_[i];
        if (!v) continue;
        // Views more than one page from index are detached and get tag -1 but stay in photoViews_,
        // where dequeuePhotoView can find them; nearby views get tag 0.
        if (int(i) < index - 1 || int(i) > index + 1) {
            v->prepareForReusue();
            v->removeFromSuperview();
        } else {
            v->setTag(0);
        }
    }
}

void OXAPhotoViewController::scrollViewDidScroll(kit::ScrollView* sv) {
    // Only the paging scroll view counts. Once the nearest page changes during a drag, pageIndex_
    // follows and neighbours are re-framed, except while rotating.
    if (sv != scrollView_.get()) return;
    const int c = centerPhotoIndex();
    if (c != pageIndex_ && !rotating_ && c >= 0 && c < photoSource_->numberOfPhotos()) {
        pageIndex_ = c;
        layoutScrollViewSubviews();
    }
}

void OXAPhotoViewController::scrollViewDidEndDecelerating(kit::ScrollView* sv) {
    if (sv != scrollView_.get()) return;
    const int c = centerPhotoIndex();
    if (c < 0 || c >= photoSource_->numberOfPhotos()) return;
    // barsHidden_ is cleared before moveToPhotoAtIndex, so setViewState sets the new caption as
    // shown.
    barsHidden_ = false;
    moveToPhotoAtIndex(c, true);
    layoutScrollViewSubviews();
}

void OXAPhotoViewController::moveForward() {
    const int n = photoSource_->numberOfPhotos();
    // Arrows are pre-set from pageIndex_: with 5 photos at page 3 the forward arrow goes off. The
    // target comes from the scroll position, and moveToPhotoAtIndex resets both arrows when it is
    // in range.
    if (pageIndex_ + 1 >= n - 1) rightBut_->setEnabled(false);
    leftBut_->setEnabled(true);
    moveToPhotoAtIndex(centerPhotoIndex() + 1, false);
    setViewState();
}

void OXAPhotoViewController::moveBack() {
    // At page 1 the back arrow turns off, since the move lands on page 0.
    if (pageIndex_ - 2 < 0) leftBut_->setEnabled(false);
    rightBut_->setEnabled(true);
    moveToPhotoAtIndex(centerPhotoIndex() - 1, false);
    setViewState();
}

void OXAPhotoViewController::setViewState() {
    const int n = photoSource_->numberOfPhotos();
    // Title reads "3 of 7" at page index 2 of 7 photos, and is empty for one photo or none.
    setTitle(n < 2 ? std::string() : std::to_string(pageIndex_ + 1) + " of " + std::to_string(n));
    if (captionView_) {
        auto photo = photoSource_->photoAtIndex(pageIndex_);
        // The caption's hidden state follows barsHidden_, so new text does not reappear while the
        // bars are hidden.
        captionView_->setCaptionText(photo ? photo->caption() : std::string(), barsHidden_);
    }
}

// --- bars

void OXAPhotoViewController::setStatusBarHidden(bool hidden, bool animated) {
    // Fades when animated, otherwise switches at once.
    kit::Application::shared().setStatusBarHidden(hidden, animated ? kit::StatusBarAnimation::Fade
                                                                   : kit::StatusBarAnimation::None);
}

void OXAPhotoViewController::setBarsHidden(bool hidden, bool animated) {
    // Hiding when already hidden does nothing; showing always re-applies, even when the bars are
    // already shown.
    if (hidden && barsHidden_) return;
    setStatusBarHidden(hidden, animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(hidden, animated);
    if (tabBarView_) {
        // The tab bar's hiding runs inside a 0.2 s ease-in animation block.
        kit::ViewAnimation::beginAnimations();
        kit::ViewAnimation::setAnimationDuration(0.2);
        kit::ViewAnimation::setAnimationCurve(kit::AnimationCurve::EaseIn);
        tabBarView_->setHidden(hidden);
        kit::ViewAnimation::commitAnimations();
    }
    if (captionView_) captionView_->setCaptionHidden(hidden);
    barsHidden_ = hidden;
}

void OXAPhotoViewController::toggleBarsNotification(const kit::Notification&) { setBarsHidden(!barsHidden_, true); }

void OXAPhotoViewController::photoViewDidFinishLoading(const kit::Notification& n) {
    // Any other kind of object is ignored. A missing or non-bool failed entry counts as success.
    // Every page view posts this, so neighbour preloads also land here.
    const auto* info = std::any_cast<kit::UserInfo>(&n.object);
    if (!info) return;
    bool failed = false;
    if (auto it = info->find(oxa::kFailedKey); it != info->end()) {
        if (const bool* b = std::any_cast<bool>(&it->second)) failed = *b;
    }
    kit::Log::info(failed ? "image failed loading" : "image success loading");
    // barsHidden_ takes the load result before setBarsHidden runs, then the title and caption are
    // refreshed for the current page.
    barsHidden_ = failed;
    setBarsHidden(failed, true);
    setViewState();
}

// --- sheet: save, copy, mail

kit::ImagePtr OXAPhotoViewController::currentImage() const {
    // Null when no page is loaded, the page is still loading, it has no photo, or the photo
    // failed; otherwise whatever its image view holds.
    auto page = viewAt(pageIndex_);
    if (!page || page->isLoading() || !page->photo() || page->photo()->didFail()) return nullptr;
    return page->imageView()->image();
}

void OXAPhotoViewController::actionButtonHit() {
    // Save is always offered; mail is added only when the device can send mail.
    const bool mail = kit::MailComposeViewController::canSendMail();
    std::vector<std::string> others{kSavePhoto};
    if (mail) others.push_back(kSendMail);
    auto sheet = std::make_shared<kit::ActionSheet>("", weakAs<OXAPhotoViewController>(), std::string(kCancel),
                                                    std::nullopt, others);
    sheet->setActionSheetStyle(kit::ActionSheetStyle::BlackTranslucent);
    sheet->showInView(view().get());
    // Bars hide while the sheet is up; the click handler shows them again.
    setBarsHidden(true, true);
}

void OXAPhotoViewController::actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) {
    // Bars return for every button, including cancel.
    setBarsHidden(false, true);
    if (index == sheet->cancelButtonIndex()) return;
    // Matching is by button title, so the localized constant and the plain English titles both
    // choose an action.
    const std::string title = sheet->buttonTitleAtIndex(index);
    if (title == kSavePhoto || title == "Save") savePhoto();
    else if (title == "Copy") copyPhoto();
    else if (title == kSendMail || title == "Email") emailPhoto();
}

void OXAPhotoViewController::savePhoto() {
    // One alert reports both outcomes.
    auto showResult = [](bool ok) {
        kit::AlertView::create("", ok ? kSaved : kSaveFailed, {}, std::string(kConfirm))->show();
    };
    auto image = currentImage();
    auto data = image ? image->pngData() : std::nullopt;
    // A missing image or failed PNG encoding reports failure at once, without touching the album.
    if (!data) {
        showResult(false);
        return;
    }
    kit::PhotoAlbum::shared().writeImageDataToSavedPhotosAlbum(
        std::move(*data), std::nullopt,
        [showResult](std::optional<std::string> assetUrl, std::string) { showResult(assetUrl.has_value()); });
}

void OXAPhotoViewController::copyPhoto() {
    auto image = currentImage();
    // With no image, the pasteboard is left unchanged and nothing is shown.
    if (auto data = image ? image->pngData() : std::nullopt)
        kit::Pasteboard::generalPasteboard().setData(std::move(*data), kit::Pasteboard::kTypePng);
}

void OXAPhotoViewController::emailPhoto() {
    auto image = currentImage();
    auto data = image ? image->pngData() : std::nullopt;
    // Returns silently when there is no picture to attach.
    if (!data) return;
    auto composer = std::make_shared<kit::MailComposeViewController>();
    composer->setSubject(kMailSubject);
    composer->addAttachmentData(std::move(*data), "image/png", "Photo.png");
    composer->setMailComposeDelegate(weakAs<OXAPhotoViewController>());
    presentViewController(composer, true);
}

void OXAPhotoViewController::mailComposeControllerDidFinish(kit::MailComposeViewController*,
                                                            kit::MailComposeResult result, const std::string&) {
    // The composer is always dismissed; only a failed send shows an alert, while cancel, saved and
    // sent stay silent.
    dismissViewController(true);
    if (result == kit::MailComposeResult::Failed)
        kit::AlertView::create("", kMailFailed, {}, std::string("OK"))->show();
}

// --- restaurant tab, votes, toolbar

void OXAPhotoViewController::selectShopAction() {
    // The list depends on newStage_ and is indexed by pageIndex_; an index out of range or a
    // missing navigation controller does nothing.
    const auto& list = newStage_ ? nBigImgArr_ : blogArr_;
    if (pageIndex_ < 0 || size_t(pageIndex_) >= list.size()) return;
    auto nav = navigationController();
    if (!nav) return;
    nav->pushViewController(ScreenOpener::restaurantDetail(list[size_t(pageIndex_)].resId), true);
}

void OXAPhotoViewController::requestVoteCount(std::shared_ptr<kit::HttpRequest>& slot, const std::string& url,
                                              bool readReply) {
    // Any earlier request in the slot is cancelled before replacement, so each slot has one
    // request in flight.
    if (slot) slot->cancel();
    slot = kit::HttpRequest::create(url);
    auto weak = weakAs<OXAPhotoViewController>();
    // Only requests that read their reply get a completion, which holds a weak pointer and feeds
    // reqFinish.
    if (readReply) {
        slot->setCompletionCallback([weak](kit::HttpRequest& r) {
            if (auto self = weak.lock()) self->reqFinish(r.responseString());
        });
    }
    slot->startAsynchronous();
}

void OXAPhotoViewController::refreshionCntVote() {
    // Each request is sent only when pageIndex_ is within its own list, so zero, one or two
    // requests may start.
    if (pageIndex_ >= 0 && size_t(pageIndex_) < blogIdArr_.size()) {
        const std::string base = NetworkUtils::creatOtherRequestUrl("MobileAPI/FoodSearch/get_grade_info.php");
        requestVoteCount(blogIdReq_, base + "?gid=" + blogIdArr_[size_t(pageIndex_)].gid, true);
    }
    if (pageIndex_ >= 0 && size_t(pageIndex_) < nBigImgArr_.size()) {
        const std::string base = NetworkUtils::creatRequestUrl("FoodSearch/res_beauty_photo.php");
        requestVoteCount(zuopinReq_, base + "?s=" + std::to_string(pageIndex_) + "&l=1", true);
    }
}

void OXAPhotoViewController::reqFinish(const std::string& body) {
    auto doc = ShellXml::parse(body);
    // Unparsable replies raise an alert with the controller as its delegate.
    if (!doc) {
        kit::AlertView::create("", kRemoteDataError, weakAs<OXAPhotoViewController>(), std::string(kConfirm))->show();
        return;
    }
    std::string count;
    // The count stays empty unless a photo element with vote-cnt text exists; it is only logged.
    if (auto photo = doc->root().firstChild("photo"))
        if (auto vote = photo->childText("vote-cnt")) count = *vote;
    kit::Log::info("voteCnt:" + count);
}

void OXAPhotoViewController::setupToolbar() {
    auto weak = weakAs<OXAPhotoViewController>();
    auto call = [weak](void (OXAPhotoViewController::*fn)()) {
        return [weak, fn](kit::BarButtonItem&) {
            if (auto self = weak.lock()) ((*self).*fn)();
        };
    };
    // This status bar change is undone by the style that viewWillDisappear restores.
    kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::BlackTranslucent, true);
    auto action = kit::BarButtonItem::withSystemItem(kit::BarButtonSystemItem::Action,
                                                     call(&OXAPhotoViewController::actionButtonHit));
    // With fewer than two photos only the action item is shown, pushed right by a flexible space.
    if (photoSource_->numberOfPhotos() < 2) {
        setToolbarItems({kit::BarButtonItem::flexibleSpace(), action});
        return;
    }
    auto left = kit::BarButtonItem::withImage(kit::Image::named("oxapv_left.png"), kit::BarButtonItemStyle::Plain,
                                              call(&OXAPhotoViewController::moveBack));
    auto right = kit::BarButtonItem::withImage(kit::Image::named("oxapv_right.png"), kit::BarButtonItemStyle::Plain,
                                               call(&OXAPhotoViewController::moveForward));
    // Flexible spaces on both sides centre the arrows 80 points apart; the leading fixed space
    // offsets the trailing action item.
    setToolbarItems({kit::BarButtonItem::fixedSpace(40), kit::BarButtonItem::flexibleSpace(), left,
                     kit::BarButtonItem::fixedSpace(80), right, kit::BarButtonItem::flexibleSpace(), action});
}

void OXAPhotoViewController::goBack() {
    // goBack serves a pushed viewer, while done serves a presented one.
    if (auto nav = navigationController()) nav->popViewController(true);
}

void OXAPhotoViewController::done() { dismissViewController(true); }

double OXAPhotoViewController::getTextHeight(const std::string& text, const kit::Font& font) {
    return OXAPhotoCaptionView::getTextHeight(text, font);
}
