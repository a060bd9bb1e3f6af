/*
 * Shows the guide as a paging scroll view of full-screen picture pages, one per image in
 * imageArray. loadView builds the scroll view and a hidden page control. viewDidLoad sizes the
 * content and makes the first two pages, and each later scroll makes the current page and its
 * neighbours on demand. Two flags decide when the close reaches the delegate: allPageViewed is set
 * when a scroll lands on the last page, and timeToHide is set by a drag and cleared by any scroll.
 * The delegate is told either from the last page's button or by a drag on the last page that moved
 * nothing.
 */
#include "Classes/shell/GuideViewController.h"

#include <cmath>

#include "kit/graphics/Color.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

namespace {

kit::Color pageColour() { return kit::Color::fromWords(254, 253, 248); }

// Only a single finger tapping once counts; anything else leaves the stored points as they were.
bool isSingleTap(const kit::Touches& touches) { return touches.size() == 1 && touches.front()->tapCount == 1; }

}  // namespace

GuideContentViewCotroller::GuideContentViewCotroller(int pageNumber) { (void)pageNumber; }

void GuideContentViewCotroller::loadView() {
    const kit::Rect bounds = kit::Screen::mainScreen().bounds();
    auto v = kit::View::make(bounds);
    v->setBackgroundColor(pageColour());
    contentImageView = kit::View::make<kit::ImageView>(bounds);
    contentImageView->setBackgroundColor(kit::Color::clear());
    v->addSubview(contentImageView);
    setView(v);
}

void GuideContentViewCotroller::touchesBegan(const kit::Touches& touches, const kit::Event& event) {
    // The point is recorded before the event goes on to the base controller.
    if (isSingleTap(touches)) beginPoint = touches.front()->locationInView(view().get());
    kit::ViewController::touchesBegan(touches, event);
}

void GuideContentViewCotroller::touchesEnded(const kit::Touches& touches, const kit::Event& event) {
    if (isSingleTap(touches)) endPoint = touches.front()->locationInView(view().get());
    kit::ViewController::touchesEnded(touches, event);
}

void GuideViewController::loadView() {
    const kit::Rect bounds = kit::Screen::mainScreen().bounds();
    auto v = kit::View::make(bounds);
    v->setBackgroundColor(pageColour());

    scrollView = kit::View::make<kit::ScrollView>(bounds);
    scrollView->setDelegate(std::weak_ptr<kit::ScrollViewDelegate>(sharedAs<GuideViewController>()));
    scrollView->setBackgroundColor(kit::Color::clear());
    scrollView->setCanCancelContentTouches(false);
    scrollView->setScrollEnabled(true);
    scrollView->setPagingEnabled(true);
    scrollView->setOpaque(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    v->addSubview(scrollView);

    pageControl = kit::View::make<kit::PageControl>(kit::Rect{0, bounds.height() - 100, bounds.width(), 20});
    std::weak_ptr<GuideViewController> weak = sharedAs<GuideViewController>();
    pageControl->addTarget(
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto self = weak.lock()) self->changePage();
        },
        kit::ControlEvent::ValueChanged);
    setView(v);
}

void GuideViewController::viewDidLoad() {
    kit::Application::shared().setStatusBarHidden(true, kit::StatusBarAnimation::Slide);
    allPageViewed = false;
    timeToHide = false;
    // The page count comes from imageArray, so the images must be set before the view loads.
    pageControl->setNumberOfPages(pageCount());
    pageControl->setCurrentPage(0);
    pageControl->setHidden(true);

    // One null slot per page. loadPage indexes this vector, so it is valid only after this line
    // has run.
    controllers.assign(imageArray.size(), nullptr);

    const kit::Size size = scrollView->frame().size;
    scrollView->setContentSize({size.width * pageCount(), size.height});
    loadPage(0);
    // With a single image, loadPage(1) stops at its range check.
    loadPage(1);
}

int GuideViewController::currentPage() const { return pageControl ? pageControl->currentPage() : 0; }

void GuideViewController::loadPage(int p) {
    if (p < 0 || p >= pageCount()) return;
    auto& page = controllers[static_cast<size_t>(p)];
    if (!page) {
        page = std::make_shared<GuideContentViewCotroller>(p);
        page->myDelegate = sharedAs<GuideViewController>();
    }
    const auto& pageView = page->view();
    // A page already in the scroll view is left alone, so the last page's button is added only
    // once.
    if (pageView->superview() == scrollView) return;

    const kit::Size size = scrollView->frame().size;
    // Page p sits at x = width × p; with a 320-point width, page 2 starts at x = 640.
    pageView->setFrame({size.width * p, 0, size.width, size.height});
    scrollView->addSubview(pageView);

    if (p == pageCount() - 1) {
        const bool fourInch = kit::Screen::mainScreen().currentModeSize() == kit::Size{640, 1136};
        auto button = kit::View::make<kit::Button>(kit::Rect{0, 0, kButtonWidth, kButtonHeight});
        button->setCenter({244, fourInch ? 534.0 : 446.0});
        button->setImage(kit::Image::named(fourInch ? "guideBtn-i5.png" : "guideBtn.png"));
        button->setImage(kit::Image::named(fourInch ? "guideBtn_over-i5.png" : "guideBtn_over.png"),
                         kit::ControlStates::Highlighted);
        std::weak_ptr<GuideViewController> weak = sharedAs<GuideViewController>();
        button->addTarget(
            [weak](kit::Control&, kit::ControlEvents) {
                if (auto self = weak.lock()) self->btnAction();
            },
            kit::ControlEvent::TouchUpInside);
        pageView->addSubview(button);
    }
    page->contentImageView->setImage(imageArray[static_cast<size_t>(p)]);
}

void GuideViewController::scrollViewDidScroll(kit::ScrollView* sv) {
    const double width = sv->frame().width();
    if (width <= 0) return;
    // The page changes once the offset passes half a page. With width 320: offset 0 gives
    // floor(-0.5) + 1 = 0, offset 479 gives 1, and offset 481 gives floor(1.003) + 1 = 2.
    const int page = static_cast<int>(std::floor((sv->contentOffset().x - width / 2) / width)) + 1;
    pageControl->setCurrentPage(page);
    // Reaching the last page this way is the only path that allows closing.
    if (pageCount() == page + 1) allPageViewed = true;
    // Neighbours out of range are ignored by loadPage.
    loadPage(page - 1);
    loadPage(page);
    loadPage(page + 1);
    // Any scroll clears the drag mark, so a drag that actually moves the pages does not close the
    // guide when it decelerates.
    timeToHide = false;
}

void GuideViewController::scrollViewWillBeginDragging(kit::ScrollView*) {
    pageControlUsed = false;
    timeToHide = true;
}

void GuideViewController::scrollViewDidEndDecelerating(kit::ScrollView*) {
    pageControlUsed = false;
    // A drag on the last page that moved nothing.
    if (timeToHide && currentPage() == pageCount() - 1) tellDelegate(false);
}

void GuideViewController::changePage() {
    const int page = currentPage();
    loadPage(page - 1);
    loadPage(page);
    loadPage(page + 1);
    const kit::Size size = scrollView->frame().size;
    // Shows the page the control points at, with animation, after making sure it and its
    // neighbours exist.
    scrollView->scrollRectToVisible({size.width * page, 0, size.width, size.height}, true);
    pageControlUsed = true;
}

void GuideViewController::btnAction() { hideViewControllerWithBtnClicked(false); }

void GuideViewController::hideViewControllerWithBtnClicked(bool clicked) {
    // Both conditions must hold: the last page was reached by scrolling, and it is the page shown
    // now.
    if (allPageViewed && currentPage() == pageCount() - 1) tellDelegate(clicked);
}

void GuideViewController::tellDelegate(bool clicked) {
    // The delegate usually lets go of the guide here; stay alive until the call returns.
    auto keep = sharedAs<GuideViewController>();
    if (auto d = myDelegate.lock()) d->hideViewControllerWithBtnClicked(clicked);
}
