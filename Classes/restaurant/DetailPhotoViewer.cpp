/*
 * Shows a picture full screen for the restaurant screens, and does nothing when there is no image.
 */
#include "Classes/restaurant/DetailPhotoViewer.h"

#include "Classes/community/FullScreenPhotoViewController.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"

namespace detail_photo {

void showFullScreen(kit::ViewController& from, const kit::ImagePtr& image, int row) {
    if (!image) return;
    auto viewer = FullScreenPhotoViewController::initWithImage(image, row);
    // Presents from the navigation controller when there is one, else from the screen itself, then
    // hides the status bar.
    kit::ViewController* presenter = from.navigationController();
    if (!presenter) presenter = &from;
    presenter->presentViewController(viewer, true);
    kit::Application::shared().setStatusBarHidden(true);
}

}  // namespace detail_photo
