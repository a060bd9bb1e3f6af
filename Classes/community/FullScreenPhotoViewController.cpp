/*
 * Shows one picture through the inherited photo viewer, built from a source made of that image
 * alone. When the viewer's bar-toggle notification arrives, it closes itself instead of toggling
 * bars. After the base layout, it repaints each page and its zoom view black. The image and row
 * passed in are kept as given for the caller to read back.
 */
#include "Classes/community/FullScreenPhotoViewController.h"

#include "Classes/community/OXAPhotoImageView.h"
#include "kit/ui/Application.h"

// The base is built first from sourceWithImage(image), so the image is still intact when myImage_
// takes it by move afterwards.
FullScreenPhotoViewController::FullScreenPhotoViewController(kit::ImagePtr image, int row)
    : OXAPhotoViewController(sourceWithImage(image)), myImage_(std::move(image)), myRow_(row) {}

std::shared_ptr<FullScreenPhotoViewController> FullScreenPhotoViewController::initWithImage(kit::ImagePtr image,
                                                                                            int row) {
    return create<FullScreenPhotoViewController>(std::move(image), row);
}

void FullScreenPhotoViewController::toggleBarsNotification(const kit::Notification&) {
    // The status bar is hidden before the animated dismissal starts.
    kit::Application::shared().setStatusBarHidden(true, kit::StatusBarAnimation::Slide);
    dismissViewController(true);
}

void FullScreenPhotoViewController::touchesEnded(const kit::Touches& touches, const kit::Event&) {
    // The tap count is read and nothing follows from it: the zoom view already acted on the tap.
    [[maybe_unused]] const int taps = touches.empty() ? 0 : touches.front()->tapCount;
}

void FullScreenPhotoViewController::viewDidLayoutSubviews() {
    OXAPhotoViewController::viewDidLayoutSubviews();
    // Null pages are skipped. Both the page and its zoom view are painted, so the page colour
    // can't show around a picture smaller than the screen.
    for (const auto& page : photoViews()) {
        if (!page) continue;
        page->setBackgroundColor(kit::Color::black());
        if (page->scrollView()) page->scrollView()->setBackgroundColor(kit::Color::black());
    }
}
