// Touch focus and exposure of the capture controller: the tap and the drag, the conversion of
// a preview point to the camera's point of interest, the device settings, and the indicator
// frames' short animations.
#include <cmath>

#include "Classes/CameraNew/UIImagePickerAndAVCaptureController.h"
#include "kit/foundation/Log.h"
#include "kit/media/picker/CaptureVideoPreviewView.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableView.h"

namespace {

// The preview's size as the conversion assumes it, whatever the real one.
constexpr double kFrameWidth = 320, kFrameHeight = 480;
constexpr float kFrameRatio = 0.6666667f;

kit::Point centerOf(const kit::View& v) { return v.center(); }

}  // namespace

// Runs the step on the main loop after the delay. The closure keeps only a weak reference, so a
// pending step does not keep the controller alive, and it is dropped if the controller is gone by
// then.
void UIImagePickerAndAVCaptureController::after(double delay, void (UIImagePickerAndAVCaptureController::*step)()) {
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    kit::RunLoop::main().postDelayed(kit::seconds(delay), [weak, step] {
        if (auto self = weak.lock()) ((*self).*step)();
    });
}

// Stops both blink timers and also nulls them, so hasBlinkTimers() reports false and fountFouce
// may start a new blink.
void UIImagePickerAndAVCaptureController::invalidateBlinkTimers() {
    if (smallerAlpha) smallerAlpha->invalidate();
    if (normalAlpha) normalAlpha->invalidate();
    smallerAlpha.reset();
    normalAlpha.reset();
}

// Exact equality of centres. A frame counts as centred only after being put exactly on the local
// view's centre, as UIImageView2Center and focusAndExposure2Center do. False when the frame or the
// local view is absent.
bool UIImagePickerAndAVCaptureController::isCentred(const kit::ImageView* frame) const {
    return frame && localView && centerOf(*frame) == localView->center();
}

bool UIImagePickerAndAVCaptureController::bothCentred() const {
    return isCentred(focusFrame.get()) && isCentred(exposureFrame.get());
}

bool UIImagePickerAndAVCaptureController::eitherCentred() const {
    return isCentred(focusFrame.get()) || isCentred(exposureFrame.get());
}

void UIImagePickerAndAVCaptureController::setFramesScale(double scale) {
    for (auto* f : {focusFrame.get(), exposureFrame.get()})
        if (f) f->setTransform(kit::AffineTransform::scale(scale, scale));
}

void UIImagePickerAndAVCaptureController::setFramesAlpha(double alpha) {
    for (auto* f : {focusFrame.get(), exposureFrame.get()})
        if (f) f->setAlpha(alpha);
}

// --- touches

bool UIImagePickerAndAVCaptureController::gestureRecognizerShouldReceiveTouch(kit::GestureRecognizer*,
                                                                              const kit::Touch& touch) {
    auto v = touch.view.lock();
    // A touch whose view is already gone is accepted.
    if (!v) return true;
    // The overlay's controls keep their touches.
    return !(v->isKindOf<kit::NavigationBar>() || v->isKindOf<kit::Button>() || v->isKindOf<kit::Slider>() ||
             v->isKindOf<kit::TableView>());
}

void UIImagePickerAndAVCaptureController::tapToFocusAndExposure(kit::Point tapPoint) {
    // Reset before the conversion below, which calls setUIImageViewAlphaNormal; with a count of 0
    // that call cannot end a blink or schedule setLostUIImageView.
    flashCount = 0;
    kit::Point point = tapPoint;
    // While the photo view flag is set, the next tap is taken as a tap at the local view's centre,
    // and the flag is cleared.
    if (showPhotoView) {
        showPhotoView = false;
        if (localView) point = localView->center();
    }
    // Taps outside 0..320 by 0..420 are ignored; a tap at y 450 does nothing, and any blink keeps
    // running.
    if (!activeArea().contains(point)) return;
    const kit::Point poi = convertToPointOfInterestFromViewCoordinates(point);
    kit::Log::debug("tapToFocusAndExposure:" + std::to_string(poi.x) + " " + std::to_string(poi.y) +
                    " tapPoint:" + std::to_string(point.x) + " " + std::to_string(point.y));
    autoFocusAndExposureAtPoint(poi);
    UIImageView2Center(point);
    // Only taps in the centre zone (x 100 to 205, y 140 to 245) get the enlarged frames. For a tap
    // at (150, 200), both frames animate to the centre, then grow to scale 2 half a second later.
    if (centreZone().contains(point)) after(0.5, &UIImagePickerAndAVCaptureController::biggerUIImageView);
    invalidateBlinkTimers();
}

void UIImagePickerAndAVCaptureController::moveToExposure(kit::GestureState state, kit::Point location) {
    flashCount = 0;
    invalidateBlinkTimers();
    setFramesAlpha(1);
    if (focusFrame) focusFrame->setImage(kit::Image::named(kFocusImage));
    setFramesScale(1);
    // Only a drag in progress inside the active area moves a frame. The frames are reset to
    // opaque, default image and scale 1 on every call.
    if (state == kit::GestureState::Changed && activeArea().contains(location) && focusFrame && exposureFrame) {
        // The focus frame follows only when the finger is inside it and outside the exposure
        // frame. Over both frames, or over neither, the exposure frame follows.
        if (focusFrame->frame().contains(location) && !exposureFrame->frame().contains(location)) {
            focusFrame->setCenter(location);
            continuousFocusAtPoint(convertToPointOfInterestFromViewCoordinates(location));
        } else {
            exposureFrame->setCenter(location);
            exposureAtPoint(convertToPointOfInterestFromViewCoordinates(location));
        }
    }
    setFramesAlpha(1);
}

void UIImagePickerAndAVCaptureController::focusAndExposure2Center() {
    // (0.5, 0.5) is the middle of the camera's point-of-interest space. The exposure frame copies
    // the focus frame's centre, so both end up centred.
    autoFocusAndExposureAtPoint({0.5, 0.5});
    if (focusFrame && localView) focusFrame->setCenter(localView->center());
    if (exposureFrame && focusFrame) exposureFrame->setCenter(focusFrame->center());
}

kit::Point UIImagePickerAndAVCaptureController::convertToPointOfInterestFromViewCoordinates(kit::Point p) {
    // Each conversion also animates both frames back to scale 1 and full alpha, a side effect
    // every caller gets.
    setNormalUIImageView();
    setUIImageViewAlphaNormal();
    double x = p.x, y = p.y;
    // A mirrored preview is flipped horizontally against the assumed 320-wide frame.
    if (previewLayer_ && previewLayer_->isMirrored()) x = kFrameWidth - x;
    kit::Point result{0.5, 0.5};
    const auto gravity = previewLayer_ ? previewLayer_->videoGravity() : kit::VideoGravity::ResizeAspectFill;
    // The axes come out swapped: the first coordinate follows the view's y and the second the
    // inverted x. For example, (160, 240) gives (0.5, 0.5) and (0, 0) gives (0, 1).
    if (gravity == kit::VideoGravity::Resize) return {y / kFrameHeight, 1 - x / kFrameWidth};
    if (!avCaptureSession) return result;
    for (const auto& input : avCaptureSession->inputs()) {
        for (const auto& port : input->ports()) {
            if (port.mediaType != kit::CaptureDevice::kMediaTypeVideo) continue;
            const double w = port.cleanAperture.width, h = port.cleanAperture.height;
            // A port with a zero or negative aperture leaves this input's ports and keeps the
            // result found so far.
            if (w <= 0 || h <= 0) break;
            const float ratio = float(h / w);
            if (gravity == kit::VideoGravity::ResizeAspect) {
                if (ratio < kFrameRatio) {
                    const double x2 = kFrameHeight * ratio, bar = (kFrameWidth - x2) / 2;
                    // Letterboxed by width. For a 1920 by 1080 aperture, the ratio is 0.5625 and
                    // the picture is 270 wide, so there is a bar of 25 on each side. A tap at x 10
                    // falls in a bar and keeps (0.5, 0.5).
                    if (bar <= x && x <= bar + x2) result = {y / kFrameHeight, 1 - (x - bar) / x2};
                } else {
                    const double y2 = kFrameWidth / ratio, bar = (kFrameHeight - y2) / 2;
                    if (bar <= y && y <= bar + y2) result = {(y - bar) / y2, 1 - x / kFrameWidth};
                }
            } else {
                if (ratio < kFrameRatio) {
                    // Aspect fill crops top and bottom. For 1920 by 1080, y2 is about 568.9, so
                    // about 44.4 is cut at each end. (0, 0) maps to about (0.078, 1), and (160,
                    // 240) maps to (0.5, 0.5).
                    const double y2 = w * (kFrameWidth / h);
                    result = {(y + (y2 - kFrameHeight) / 2) / y2, (kFrameWidth - x) / kFrameWidth};
                } else {
                    const double x2 = h * (kFrameHeight / w);
                    result = {y / kFrameHeight, 1 - (x + (x2 - kFrameWidth) / 2) / x2};
                }
            }
            // Only the first video port of an input counts. A later input with a video port
            // overrides the result.
            break;
        }
    }
    return result;
}

// With no device this returns false silently. A failed lock is logged and reported to the delegate
// with the lock's error text. After true, the caller must unlock.
bool UIImagePickerAndAVCaptureController::lockDevice(const char* what) {
    if (!avCaptureDevice) return false;
    std::string error;
    if (avCaptureDevice->lockForConfiguration(&error)) return true;
    kit::Log::warning(std::string("camera: ") + what + ": " + error);
    if (auto d = getDelegate()) d->captureManagerDidFailWithError(this, error);
    return false;
}

void UIImagePickerAndAVCaptureController::exposureAtPoint(kit::Point point) {
    // A camera without exposure point-of-interest or continuous exposure support is left
    // untouched, without any report.
    if (!avCaptureDevice || !avCaptureDevice->isExposurePointOfInterestSupported() ||
        !avCaptureDevice->isExposureModeSupported(kit::ExposureMode::ContinuousAutoExposure))
        return;
    if (!lockDevice("exposure")) return;
    avCaptureDevice->setExposurePointOfInterest(point);
    avCaptureDevice->setExposureMode(kit::ExposureMode::ContinuousAutoExposure);
    avCaptureDevice->unlockForConfiguration();
}

void UIImagePickerAndAVCaptureController::continuousFocusAtPoint(kit::Point point) {
    if (!avCaptureDevice || !avCaptureDevice->isFocusPointOfInterestSupported() ||
        !avCaptureDevice->isFocusModeSupported(kit::FocusMode::ContinuousAutoFocus))
        return;
    if (!lockDevice("focus")) return;
    avCaptureDevice->setFocusPointOfInterest(point);
    avCaptureDevice->setFocusMode(kit::FocusMode::ContinuousAutoFocus);
    avCaptureDevice->unlockForConfiguration();
}

void UIImagePickerAndAVCaptureController::autoFocusAndExposureAtPoint(kit::Point point) {
    // The focus part and the exposure part are independent. Exposure is still set when focus is
    // unsupported or its lock failed, and each failed lock is reported separately.
    if (avCaptureDevice && avCaptureDevice->isFocusPointOfInterestSupported() &&
        avCaptureDevice->isFocusModeSupported(kit::FocusMode::AutoFocus) && lockDevice("focus")) {
        avCaptureDevice->setFocusPointOfInterest(point);
        // Continuous only where the camera offers it; otherwise a single focus at the point.
        if (avCaptureDevice->isFocusModeSupported(kit::FocusMode::ContinuousAutoFocus))
            avCaptureDevice->setFocusMode(kit::FocusMode::ContinuousAutoFocus);
        else
            avCaptureDevice->setFocusMode(kit::FocusMode::AutoFocus);
        avCaptureDevice->unlockForConfiguration();
    }
    exposureAtPoint(point);
}

void UIImagePickerAndAVCaptureController::UIImageView2Center(kit::Point point) {
    // Taps in the centre zone snap the frames to the local view's centre, which is what later
    // makes them count as centred. With no local view, the tap point is used.
    const kit::Point target = centreZone().contains(point) && localView ? localView->center() : point;
    kit::ViewAnimation::animate(0.5, [&] {
        for (auto* f : {focusFrame.get(), exposureFrame.get()})
            if (f) f->setCenter(target);
    });
}

// --- blink sequences, driven by a camera that reports its focus

void UIImagePickerAndAVCaptureController::startFouce() {
    if (focusFrame) focusFrame->setImage(kit::Image::named(kFocusImage));
    // Counts one pulse now and restores an eighth of a second later. The restore shows the reached
    // image only when this pulse brought the count to exactly 2.
    setBlueFrameAlphaSmaller();
    after(0.125, &UIImagePickerAndAVCaptureController::setBlueFrameAlphaNormal);
}

void UIImagePickerAndAVCaptureController::endFouce() {
    if (focusFrame && exposureFrame && localView) {
        const kit::Point c = localView->center();
        // A frame counts as away only when both its x and y differ from the centre; a frame
        // sharing either coordinate does not.
        auto away = [&](const kit::View& f) { return f.center().x != c.x && f.center().y != c.y; };
        if (away(*focusFrame) || away(*exposureFrame)) setFramesAlpha(1);
    }
    if (focusFrame) focusFrame->setImage(kit::Image::named(kFocusReachedImage));
    setBlueFrameAlphaNormal();
}

void UIImagePickerAndAVCaptureController::fountFouce() {
    // Blinks only while the camera is adjusting focus, both frames are centred and no blink is
    // already running.
    if (!avCaptureDevice || !avCaptureDevice->isAdjustingFocus() || !bothCentred() || smallerAlpha || normalAlpha)
        return;
    flashCount = 0;
    setUIImageViewAlphaNormal();
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    // Dims every half second and restores every second. The dimming timer stops itself on the tick
    // that brings the count to 2. The first restore tick after that stops the other timer and, if
    // a frame is still centred, schedules setLostUIImageView a second later.
    smallerAlpha = kit::Timer::scheduled(kit::seconds(0.5), true, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->smallerUIImageViewAlpha();
    });
    normalAlpha = kit::Timer::scheduled(kit::seconds(1.0), true, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->setUIImageViewAlphaNormal();
    });
}

void UIImagePickerAndAVCaptureController::fountFouce2() {
    invalidateBlinkTimers();
    flashCount = 0;
    if (bothCentred()) {
        // Centred frames: the focus frame jumps to double size without animation. The frames are
        // then hidden 2.5 seconds later (1.5 plus setLostUIImageView's 1), if both are still
        // centred.
        if (focusFrame) focusFrame->setTransform(kit::AffineTransform::scale(2, 2));
        after(1.5, &UIImagePickerAndAVCaptureController::setLostUIImageView);
    } else {
        // Off-centre frames only get the focus frame restored to its default image at full alpha
        // after 1.5 seconds.
        after(1.5, &UIImagePickerAndAVCaptureController::setLostUIImageViewnew);
    }
}

void UIImagePickerAndAVCaptureController::exposureEvent() {
    // Counts above 2 are reset; lower counts carry into this sequence.
    if (flashCount > 2) flashCount = 0;
    invalidateBlinkTimers();
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    // Starting from 0, the eighth-second tick counts 1, then 2 at 0.25 seconds, where the dimming
    // timer stops. The restore timer stops on its next tick with the count at 2.
    smallerAlpha = kit::Timer::scheduled(kit::seconds(0.125), true, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->setExposeFrameAlphaSmaller();
    });
    normalAlpha = kit::Timer::scheduled(kit::seconds(0.25), true, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->setExposeFrameAlphaNormal();
    });
}

// --- animation steps

void UIImagePickerAndAVCaptureController::setNormalUIImageView() {
    kit::ViewAnimation::animate(1.0, [this] { setFramesScale(1); });
}

void UIImagePickerAndAVCaptureController::biggerUIImageView() {
    kit::ViewAnimation::animate(0.5, [this] { setFramesScale(2); });
}

void UIImagePickerAndAVCaptureController::setUIImageViewAlphaNormal() {
    kit::ViewAnimation::animate(0.5, [this] { setFramesAlpha(1); });
    // This restore ends a blink only once the dimming has counted two pulses.
    if (flashCount == 2) {
        if (normalAlpha) normalAlpha->invalidate();
        normalAlpha.reset();
        // A frame still centred is faded out by the lost sequence: a second here, plus a second in
        // setLostUIImageView.
        if (eitherCentred()) after(1.0, &UIImagePickerAndAVCaptureController::setLostUIImageView);
    }
}

void UIImagePickerAndAVCaptureController::smallerUIImageViewAlpha() {
    // The pulse counter shared by every blink sequence; the second pulse ends the dimming timer.
    ++flashCount;
    kit::ViewAnimation::animate(0.5, [this] { setFramesAlpha(0.2); });
    if (flashCount == 2) {
        if (smallerAlpha) smallerAlpha->invalidate();
        smallerAlpha.reset();
    }
}

void UIImagePickerAndAVCaptureController::setLostUIImageView() {
    // The default image returns now. The frames are hidden a second later, and only if both are
    // centred then.
    after(1.0, &UIImagePickerAndAVCaptureController::setFocusAlpha);
    if (focusFrame) {
        focusFrame->stopAnimating();
        focusFrame->setImage(kit::Image::named(kFocusImage));
    }
}

void UIImagePickerAndAVCaptureController::setLostUIImageViewnew() {
    if (!focusFrame) return;
    focusFrame->stopAnimating();
    focusFrame->setImage(kit::Image::named(kFocusImage));
    focusFrame->setAlpha(1);
}

void UIImagePickerAndAVCaptureController::setFocusAlpha() {
    // Frames moved off-centre in the meantime stay visible.
    if (bothCentred()) setFramesAlpha(0);
}

void UIImagePickerAndAVCaptureController::setFrameLost() {
    kit::ViewAnimation::animate(0.125, [this] { setFramesAlpha(0); });
    flashCount = 0;
}

void UIImagePickerAndAVCaptureController::setBlueFrameAlphaSmaller() {
    ++flashCount;
    // A short shrink around the resting size, scale 2 when a frame is centred and 1 otherwise.
    // Despite the name, only the scale changes.
    const double scale = eitherCentred() ? 1.925 : 0.925;
    kit::ViewAnimation::animate(0.125, [this, scale] { setFramesScale(scale); });
}

void UIImagePickerAndAVCaptureController::setBlueFrameAlphaNormal() {
    if (flashCount == 2 && focusFrame) focusFrame->setImage(kit::Image::named(kFocusReachedImage));
    const bool both = bothCentred();
    kit::ViewAnimation::animate(0.125, [this, both] {
        setFramesAlpha(1);
        setFramesScale(both ? 2 : 1);
    });
    // Enlarged centred frames fade out a second after the pulse.
    if (both) after(1.0, &UIImagePickerAndAVCaptureController::setFrameLost);
}

void UIImagePickerAndAVCaptureController::setExposeFrameAlphaSmaller() {
    ++flashCount;
    // The same pulse as the focus one, applied to the exposure frame alone and keyed to whether it
    // alone is centred.
    const double scale = isCentred(exposureFrame.get()) ? 1.925 : 0.925;
    kit::ViewAnimation::animate(0.125, [this, scale] {
        if (exposureFrame) exposureFrame->setTransform(kit::AffineTransform::scale(scale, scale));
    });
    if (flashCount == 2) {
        if (smallerAlpha) smallerAlpha->invalidate();
        smallerAlpha.reset();
    }
}

void UIImagePickerAndAVCaptureController::setExposeFrameAlphaNormal() {
    const double scale = isCentred(exposureFrame.get()) ? 2 : 1;
    kit::ViewAnimation::animate(0.125, [this, scale] {
        // The alpha restore applies to both frames, even though only the exposure frame is scaled.
        setFramesAlpha(1);
        if (exposureFrame) exposureFrame->setTransform(kit::AffineTransform::scale(scale, scale));
    });
    if (flashCount == 2) {
        if (normalAlpha) normalAlpha->invalidate();
        normalAlpha.reset();
        // normalAlpha was just cleared, so this waits only on the dimming timer having stopped and
        // both frames being centred.
        if (!smallerAlpha && !normalAlpha && bothCentred())
            after(1.0, &UIImagePickerAndAVCaptureController::setFrameLost);
    }
}
