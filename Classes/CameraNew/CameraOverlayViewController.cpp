/*
 * Wraps a platform image picker that create() makes, with this controller registered as both its
 * picker delegate and its navigation delegate. Picks, cancels and the two added bar buttons are
 * reported to the weak delegate_. A finished pick reports the photo and its source, then a cancel.
 * Each time the picker is about to show a screen in camera mode, the camera bar's last control is
 * swapped once for album and cancel buttons. Outside camera mode, the status bar is shown instead.
 */
#include "Classes/CameraNew/CameraOverlayViewController.h"

#include "kit/ui/Application.h"
#include "kit/ui/Button.h"

// A factory is used because the picker is given weak pointers to this controller, which needs an
// owning shared pointer to exist first.
std::shared_ptr<CameraOverlayViewController> CameraOverlayViewController::create() {
    auto c = std::make_shared<CameraOverlayViewController>();
    c->imagePickerController_ = std::make_shared<kit::ImagePickerController>();
    c->imagePickerController_->setPickerDelegate(c->weakAs<kit::ImagePickerControllerDelegate>());
    c->imagePickerController_->setDelegate(c->weakAs<kit::NavigationControllerDelegate>());
    return c;
}

void CameraOverlayViewController::setupImagePicker(kit::ImagePickerSourceType sourceType) {
    imagePickerController_->setSourceType(sourceType);
    // Only non-camera sources show the status bar here; the camera source leaves it as it is.
    if (sourceType != kit::ImagePickerSourceType::Camera) kit::Application::shared().setStatusBarHidden(false);
}

void CameraOverlayViewController::takePhoto() { imagePickerController_->takePicture(); }

void CameraOverlayViewController::cancelTakingPicture() {
    if (auto d = delegate_.lock()) d->didCancelTakingPicture();
}

void CameraOverlayViewController::showPhotoLibrary() {
    if (auto d = delegate_.lock()) d->selectFromPhotoLib();
}

void CameraOverlayViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    kit::ImagePickerController* picker, const kit::PickedMediaInfo& info) {
    // Keeps this controller alive while the delegate calls below may release it.
    auto keep = sharedAs<CameraOverlayViewController>();
    if (auto d = delegate_.lock()) {
        // Takes the source from the picker that sent the event, or from its own picker when none
        // is given.
        d->didTakePicture(info.originalImage, picker ? picker->sourceType() : imagePickerController_->sourceType());
        // A cancel always follows the photo, so the host closes the camera the same way after a
        // shot as after a cancel.
        d->didCancelTakingPicture();
    }
    kit::Application::shared().setStatusBarHidden(false);
    if (picker) picker->dismissViewController(true);
}

void CameraOverlayViewController::imagePickerControllerDidCancel(kit::ImagePickerController*) {
    if (auto d = delegate_.lock()) d->didCancelTakingPicture();
}

// Called as the picker is about to show each of its screens.
void CameraOverlayViewController::navigationControllerWillShowViewController(kit::NavigationController*,
                                                                             kit::ViewController*, bool) {
    if (imagePickerController_->sourceType() != kit::ImagePickerSourceType::Camera) {
        kit::Application::shared().setStatusBarHidden(false);
        return;
    }
    kit::View* bar = imagePickerController_->cameraBarView();
    // The album tag marks a bar that was already changed, so a repeat call does not remove another
    // of the bar's controls.
    if (!bar || bar->viewWithTag(kAlbumTag)) return;
    // The album and cancel buttons take the place of the bar's own cancel (its last control).
    if (!bar->subviews().empty()) bar->subviews().back()->removeFromSuperview();
    std::weak_ptr<CameraOverlayViewController> weak = sharedAs<CameraOverlayViewController>();
    // Each added button calls its member action through a weak pointer, so the picker's bar never
    // keeps this controller alive.
    auto add = [&](const kit::Rect& frame, int tag, void (CameraOverlayViewController::*action)()) {
        auto b = std::make_shared<kit::Button>(frame);
        b->setTag(tag);
        b->setBackgroundImage(kit::Image::named("devo.png"));
        b->addAction(
            [weak, action] {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            kit::ControlEvent::TouchUpInside);
        bar->addSubview(b);
    };
    // Album on the left at x = 10, cancel on the right at x = 280.
    add({10, 12, 54, 30}, kAlbumTag, &CameraOverlayViewController::showPhotoLibrary);
    add({280, 12, 54, 30}, kCancelTag, &CameraOverlayViewController::cancelTakingPicture);
}
