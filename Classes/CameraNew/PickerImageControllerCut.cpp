// Leaving the crop step with the cut (to the editor or straight to the composer), and the
// brightness and contrast sliders with their preview, bubble and full-size pass.
#include <cmath>

#include "Classes/CameraNew/PickerImageController.h"
#include "Classes/CameraNew/model/CropGeometry.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/model/SharePicCode.h"
#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/widgets/VexaUtil.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

// Crops the unturned photo to the box. The photo image, its on-screen frame and the box frame all
// go to ratioCut, which does the mapping from screen to picture.
kit::ImagePtr PickerImageController::createRateImage() {
    return crop_geometry::ratioCut(imageView->image(), imageView->frame(), rateImageView->frame());
}

// An unturned photo is cut at once and sent to the editor. A turned photo is cut on the worker
// pool, and the reply comes back to this controller, which then calls endCut.
void PickerImageController::pressedPick() {
    // A press is dropped while a worker cut is pending, so only one cut ever reaches endCut.
    if (cutting_) return;
    if (turnAngle() == 0) {
        endCut(createRateImage(), true);
        return;
    }
    // The geometry is read here; the worker only draws.
    const kit::ImagePtr picture = imageView->image();
    const kit::Rect photo = imageView->frame(), box = rateImageView->frame();
    const int angle = turnAngle();
    // The flag is set before posting, so a second press or a share during the cut is ignored.
    cutting_ = true;
    const bool posted = kit::WorkerPool::shared().postTaskAndReply(
        selfController(), [picture, photo, box, angle] { return crop_geometry::rotatedCut(picture, photo, box, angle); },
        [](kit::ViewController& vc, kit::ImagePtr cut) {
            // The reply receives the controller registered through selfController(). The cast
            // depends on that controller being this class.
            auto& self = static_cast<PickerImageController&>(vc);
            self.cutting_ = false;
            self.endCut(cut, true);
        });
    // If the task could not be posted, no reply will ever clear the flag. It is cleared here so
    // the next press can start again.
    if (!posted) cutting_ = false;
}

// A null cut is only logged. A non-null cut with toEditor false is dropped with no effect.
void PickerImageController::endCut(const kit::ImagePtr& cut, bool toEditor) {
    if (!cut) {
        kit::Log::warning("crop: the box misses the photo; nothing to hand on");
        return;
    }
    if (toEditor) gotoBeautyMainWith(cut);
}

// The editor is built and given the image before the push. With no navigation controller it is
// built but never shown.
void PickerImageController::gotoBeautyMainWith(const kit::ImagePtr& image) {
    auto editor = BeautyMainViewController::create();
    editor->fromBili(image);
    if (auto* nav = navigationController()) nav->pushViewController(editor, false);
}

// Cuts the box out of the photo on the main thread. A turned photo goes through rotatedCut and an
// unturned one through createRateImage. The cut is then passed through longerSideTo640, a composer
// for it is pushed, and the shared post name is re-stamped. The cutting_ check stops a share from
// starting while a worker cut from pressedPick is pending.
void PickerImageController::clickShare() {
    if (cutting_) return;
    const int angle = turnAngle();
    const kit::ImagePtr cut = angle != 0 ? crop_geometry::rotatedCut(imageView->image(), imageView->frame(),
                                                                     rateImageView->frame(), angle)
                                         : createRateImage();
    // A null result from longerSideTo640 ends the share before any composer is pushed.
    const kit::ImagePtr shared = crop_geometry::longerSideTo640(cut);
    if (!shared) {
        kit::Log::warning("crop: the box misses the photo; nothing to share");
        return;
    }
    auto composer = SendViewController::initWithDate("分享", shared, 0, true, true, "normal", shared, 0, 0);
    if (auto* nav = navigationController()) nav->pushViewController(composer, false);
    ZorazShared& post = ZorazShared::sharedData();
    const kit::Size size = shared->size();
    // The name is rebuilt from its current value, the current time in seconds and the shared
    // image's width and height.
    post.setSharePicName(share_pic_code::stamp(post.sharePicName, kit::Clock::nowSeconds(), size.width, size.height));
}

// --- brightness and contrast

kit::ImagePtr PickerImageController::getImageAfterResize() {
    // The preview is the shown photo filled to previewSize of its own size. Null when no photo is
    // set.
    const kit::ImagePtr& picture = imageView->image();
    if (!picture) return nullptr;
    return ImageUtil::fillSize(picture, crop_geometry::previewSize(picture->size()));
}

// Slider moves adjust only the preview, so dragging stays cheap. The full-size pass waits for
// touchUp. The bubble follows the thumb of the slider that moved.
void PickerImageController::dealImageWithSlider(kit::Slider& slider) {
    percentImageView->setHidden(false);
    // The cache holds two entries, preview then full photo, and is filled once. touchUp runs its
    // full pass only when both entries exist.
    if (imageArray.empty()) {
        kit::ImagePtr preview = getImageAfterResize();
        kit::ImagePtr full = imageView->image();
        // If either image is missing, the cache stays empty. The next event tries again.
        if (!preview || !full) return;
        imageArray = {preview, full};
    }
    // Values are truncated toward zero, e.g. 12.9 gives 12 and -3.7 gives -3. Both sliders are
    // always applied together.
    const int light = int(std::trunc(lightSlider->value())), contrast = int(std::trunc(compareSlider->value()));
    // A failed adjust leaves the previous image on screen.
    if (kit::ImagePtr shown = ImageUtil::changeBrightnessContrast(imageArray[0], light, contrast))
        imageView->setImage(shown);
    // A slider event resets the idle flag, so the hide timer must tick twice more with no movement
    // before the bubble hides.
    traceSliderValue = 0;
    // Any tag other than kLightTag is treated as the contrast slider.
    const bool brightness = slider.tag() == kLightTag;
    kit::Slider& s = brightness ? *lightSlider : *compareSlider;
    dataLabel->setText(crop_geometry::bubbleText(s.value(), brightness));
    const kit::Rect f = s.frame();
    const double range = s.maximumValue() - s.minimumValue();
    // The thumb position is linear along the frame. For x 20, width 200, range -100..100 and value
    // 50: 20 + 200/200 × 150 = 170. A zero range puts the bubble at the frame's left edge.
    const double x = f.x() + (range > 0 ? f.width() / range * (s.value() - s.minimumValue()) : 0);
    percentImageView->setCenter({x, f.y() - view()->bounds().height() * 0.045833334});
}

// Once the cache is ready, the full-size adjust runs on the worker behind a progress overlay. The
// slider values are captured at this moment. Each touch-up also makes sure the idle timer is
// running.
void PickerImageController::touchUp() {
    if (imageArray.size() == 2) {
        alterView = VexaUtil::showProgressView(view().get());
        const kit::ImagePtr full = imageArray[1];
        const int light = int(std::trunc(lightSlider->value())), contrast = int(std::trunc(compareSlider->value()));
        const bool posted = kit::WorkerPool::shared().postTaskAndReply(
            selfController(), [full, light, contrast] { return ImageUtil::changeBrightnessContrast(full, light, contrast); },
            [](kit::ViewController& vc, kit::ImagePtr result) {
                static_cast<PickerImageController&>(vc).overBigImage(result);
            });
        // An unposted task sends no reply, so the overlay is dismissed here.
        if (!posted) VexaUtil::dismissshowProgressView(alterView);
    }
    // A running timer is kept, so repeated touch-ups never stack timers.
    if (!timer || !timer->isValid()) {
        // The timer holds only a weak reference. Once the controller is gone, ticks do nothing.
        auto weak = weakSelf<PickerImageController>();
        timer = kit::Timer::scheduled(kit::seconds(2.0), true, [weak](kit::Timer&) {
            if (auto self = weak.lock()) self->SliderNotChange();
        });
    }
}

// A null result keeps the preview-sized adjusted image on screen. The overlay is dismissed either
// way.
void PickerImageController::overBigImage(const kit::ImagePtr& image) {
    if (image) imageView->setImage(image);
    VexaUtil::dismissshowProgressView(alterView);
}

// Idle detection over two ticks. The first tick sets the flag to 1. The next tick, if no slider
// event has reset it, stops the timer and hides the bubble. The bubble therefore hides two to four
// seconds after the last movement.
void PickerImageController::SliderNotChange() {
    if (traceSliderValue == 1) {
        if (timer) timer->invalidate();
        timer.reset();
        percentImageView->setHidden(true);
        traceSliderValue = 0;
        return;
    }
    traceSliderValue = 1;
}
