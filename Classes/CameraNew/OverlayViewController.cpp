/*
 * Wraps a platform image picker and, for the camera, replaces its controls with an overlay that
 * carries this controller's own view plus flash, camera-switch and zoom controls. The controller
 * must come from create(), which builds the picker. setupImagePicker must run before takePhoto; it
 * picks the source and builds the overlay once. Each button and slider calls back through a weak
 * reference, so the controls never keep the controller alive. A picked photo goes to the delegate
 * with its source and zoom, then the delegate hears didFinishWithCamera; a cancel reaches it as
 * didCancelTakingPicture.
 */
#include "Classes/CameraNew/OverlayViewController.h"

#include "Classes/base/ImageScale.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"

std::shared_ptr<OverlayViewController> OverlayViewController::create() {
    auto c = std::make_shared<OverlayViewController>();
    c->imagePickerController_ = std::make_shared<kit::ImagePickerController>();
    // The picker is given the controller through weakAs, called right after make_shared so a
    // shared owner already exists, which is why construction goes through create().
    c->imagePickerController_->setPickerDelegate(c->weakAs<kit::ImagePickerControllerDelegate>());
    c->imagePickerController_->setAllowsEditing(true);
    return c;
}

void OverlayViewController::setupImagePicker(kit::ImagePickerSourceType sourceType) {
    kit::ImagePickerController& picker = *imagePickerController_;
    picker.setSourceType(sourceType);
    // This overrides the editing flag create() turned on, so every source set up here delivers the
    // unedited photo.
    picker.setAllowsEditing(false);
    // Library and album sources stop here and get no overlay or custom controls.
    if (sourceType != kit::ImagePickerSourceType::Camera) return;
    picker.setShowsCameraControls(false);
    // The overlay is made only when the picker has none, sized to the picker's view bounds.
    if (!picker.cameraOverlayView()) picker.setCameraOverlayView(kit::View::make(picker.view()->bounds()));
    const std::shared_ptr<kit::View>& overlay = picker.cameraOverlayView();
    overlay->setBackgroundColor(kit::Color::clear());
    // Set up once.
    if (!overlay->subviews().empty()) return;
    // This view is pinned to the overlay's bottom edge, 1 point short. For example, with O = 480
    // and V = 60 the frame is y 407, height 72, so its bottom is at 479 (O − V − 13 + V + 12 = O −
    // 1).
    const double O = overlay->bounds().height(), Ow = overlay->bounds().width(), V = view()->bounds().height();
    view()->setFrame({0, O - V - 13, Ow, V + 12});
    view()->setBackgroundColor(kit::Color::clear());
    overlay->addSubview(view());
    std::weak_ptr<OverlayViewController> weak = sharedAs<OverlayViewController>();
    // Turns a member function into a button action that locks the weak pointer first, so a press
    // after the controller is gone does nothing.
    auto on = [weak](void (OverlayViewController::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };
    const auto device = picker.cameraDevice();
    // The flash button exists only when the current device has a flash, so flashLightButton_ may
    // stay null and later code checks it.
    if (kit::ImagePickerController::isFlashAvailableForCameraDevice(device)) {
        flashLightButton_ = std::make_shared<kit::Button>(kit::Rect(10, 10, 80, 32));
        flashLightButton_->setTag(kFlashTag);
        flashLightButton_->setBackgroundColor(kit::Color::clear());
        flashLightButton_->setImage(kit::Image::named("flashlight.png"));
        flashLightButton_->addAction(on(&OverlayViewController::flashLight), kit::ControlEvent::TouchUpInside);
        overlay->addSubview(flashLightButton_);
    }
    changeCameraButton_ = std::make_shared<kit::Button>(kit::Rect(250, 10, 60, 32));
    changeCameraButton_->setBackgroundColor(kit::Color::clear());
    changeCameraButton_->setImage(kit::Image::named("switchcam.png"));
    changeCameraButton_->addAction(on(&OverlayViewController::changeCameraMode), kit::ControlEvent::TouchUpInside);
    overlay->addSubview(changeCameraButton_);
    auto sliderBack = std::make_shared<kit::ImageView>(kit::Rect(20, 390, 280, 20));
    sliderBack->setImage(kit::Image::named("sliderBg.png"));
    sliderBack->setUserInteractionEnabled(true);
    overlay->addSubview(sliderBack);
    // This frame is relative to sliderBack, not the overlay; its 210-point width matches the track
    // images scaled below.
    scaleSlider_ = std::make_shared<kit::Slider>(kit::Rect(35, -2, 210, 20));
    scaleSlider_->setBackgroundColor(kit::Color::clear());
    const kit::ImagePtr track = ImageScale::scaleToSize(kit::Image::named("area.png"), {210, 14});
    scaleSlider_->setMinimumTrackImage(track);
    scaleSlider_->setMaximumTrackImage(track);
    scaleSlider_->setThumbImage(ImageScale::scaleToSize(kit::Image::named("ball.png"), {16, 16}));
    // The 1–2 range is used by scaleImage as a preview zoom and reported as the zoom of a camera
    // photo.
    scaleSlider_->setMinimumValue(1);
    scaleSlider_->setMaximumValue(2);
    scaleSlider_->setContinuous(true);
    scaleSlider_->addAction(on(&OverlayViewController::scaleImage), kit::ControlEvent::ValueChanged);
    sliderBack->addSubview(scaleSlider_);
    auto minus = std::make_shared<kit::ImageView>(kit::Rect(10, 8, 13, 3));
    minus->setImage(kit::Image::named("-.png"));
    sliderBack->addSubview(minus);
    auto plus = std::make_shared<kit::ImageView>(kit::Rect(257, 3, 13, 13));
    plus->setImage(kit::Image::named("+.png"));
    sliderBack->addSubview(plus);
}

void OverlayViewController::takePhoto() { imagePickerController_->takePicture(); }

void OverlayViewController::done() {
    if (auto d = delegate_.lock()) d->didCancelTakingPicture();
}

void OverlayViewController::finishWithCamera() {
    if (auto d = delegate_.lock()) d->didFinishWithCamera();
}

// Sets the main picker to the library and presents a second library picker over it, with this
// controller as its delegate, so either picker's result comes back through the same callbacks.
void OverlayViewController::openPhotoAlbum() {
    imagePickerController_->setSourceType(kit::ImagePickerSourceType::PhotoLibrary);
    albumPicker_ = std::make_shared<kit::ImagePickerController>();
    albumPicker_->setSourceType(kit::ImagePickerSourceType::PhotoLibrary);
    albumPicker_->setPickerDelegate(weakAs<kit::ImagePickerControllerDelegate>());
    imagePickerController_->presentViewController(albumPicker_, true);
    kit::Application::shared().setStatusBarHidden(false);
}

// Off becomes On and any other mode becomes Off; the icon shows "flashlight.png" after turning on
// and "flashlight_close.png" after turning off.
void OverlayViewController::flashLight() {
    kit::ImagePickerController& picker = *imagePickerController_;
    const bool wasOff = picker.cameraFlashMode() == kit::ImagePickerCameraFlashMode::Off;
    picker.setCameraFlashMode(wasOff ? kit::ImagePickerCameraFlashMode::On : kit::ImagePickerCameraFlashMode::Off);
    if (flashLightButton_)
        flashLightButton_->setImage(kit::Image::named(wasOff ? "flashlight.png" : "flashlight_close.png"));
}

// The switch happens inside a 0.5-second flip transition: Rear goes to Front and any other device
// goes to Rear. The flash button is hidden on the front camera.
void OverlayViewController::changeCameraMode() {
    std::weak_ptr<OverlayViewController> weak = sharedAs<OverlayViewController>();
    kit::ViewAnimation::transition(
        imagePickerController_->view().get(), 0.5,
        kit::AnimationOptions::CurveLinear | kit::AnimationOptions::TransitionFlipFromLeft, [weak] {
            auto self = weak.lock();
            if (!self) return;
            kit::ImagePickerController& picker = *self->imagePickerController_;
            const bool toFront = picker.cameraDevice() == kit::ImagePickerCameraDevice::Rear;
            picker.setCameraDevice(toFront ? kit::ImagePickerCameraDevice::Front : kit::ImagePickerCameraDevice::Rear);
            if (self->flashLightButton_) self->flashLightButton_->setHidden(toFront);
        });
}

// Each slider change rebuilds the camera transform from the picker view's transform, so a value of
// 1.5 gives 1.5× that transform rather than compounding earlier changes. Without a slider the
// value is 1.
void OverlayViewController::scaleImage() {
    const double v = scaleSlider_ ? scaleSlider_->value() : 1;
    kit::ImagePickerController& picker = *imagePickerController_;
    picker.setCameraViewTransform(picker.view()->transform().scaled(v, v));
}

void OverlayViewController::imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController* picker,
                                                                               const kit::PickedMediaInfo& info) {
    // Holds a strong reference so the controller survives even if the delegate call releases it.
    auto keep = sharedAs<OverlayViewController>();
    if (auto d = delegate_.lock()) {
        // The source comes from the picker that delivered the photo, which may be the album
        // picker, and falls back to the main picker.
        const auto source = picker ? picker->sourceType() : imagePickerController_->sourceType();
        const float zoom = source == kit::ImagePickerSourceType::Camera && scaleSlider_ ? float(scaleSlider_->value()) : 1.0f;
        d->didTakePicture(info.originalImage, source, zoom);
    }
    // Runs even when no delegate is left, in which case it does nothing.
    finishWithCamera();
}

void OverlayViewController::imagePickerControllerDidCancel(kit::ImagePickerController*) { done(); }
