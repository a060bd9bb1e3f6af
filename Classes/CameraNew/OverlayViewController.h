/*
 * Declares a camera controller that draws its own overlay and reports to a delegate it holds
 * weakly. The picker, album picker and controls are owned here, and read-only accessors expose
 * them.
 */
#pragma once
// The older flow's camera picker with its own controls over the preview instead of the
// platform's: a flash button, a front/back switch and a zoom slider from 1x to 2x.
#include <memory>

#include "kit/media/picker/ImagePickerController.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class Slider;
}  // namespace kit

// Only didTakePicture has to be implemented; cancel and finish default to doing nothing.
class OverlayViewControllerDelegate {
public:
    virtual ~OverlayViewControllerDelegate() = default;
    // zoom is the slider value (1–2) for camera photos and 1 for every other source.
    virtual void didTakePicture(const kit::ImagePtr& photo, kit::ImagePickerSourceType sourceType, float zoom) = 0;
    virtual void didCancelTakingPicture() {}
    virtual void didFinishWithCamera() {}
};

class OverlayViewController : public kit::ViewController,
                              public kit::ImagePickerControllerDelegate,
                              public kit::NavigationControllerDelegate {
public:
    static constexpr int kFlashTag = 368;

    // The only way to get a working controller: it creates the picker and registers the delegate.
    static std::shared_ptr<OverlayViewController> create();

    void setupImagePicker(kit::ImagePickerSourceType sourceType);
    void takePhoto();
    void done();
    void finishWithCamera();
    void openPhotoAlbum();
    void flashLight();
    void changeCameraMode();
    void scaleImage();

    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController* picker,
                                                            const kit::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController* picker) override;
    // Portrait only.
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }

    const std::shared_ptr<kit::ImagePickerController>& imagePickerController() const { return imagePickerController_; }
    const std::shared_ptr<kit::ImagePickerController>& albumPicker() const { return albumPicker_; }
    // Held weakly, so the delegate must be owned elsewhere; when it is gone, callbacks are
    // dropped.
    void setDelegate(std::weak_ptr<OverlayViewControllerDelegate> d) { delegate_ = std::move(d); }
    kit::Button* flashLightButton() const { return flashLightButton_.get(); }
    kit::Button* changeCameraButton() const { return changeCameraButton_.get(); }
    kit::Slider* scaleSlider() const { return scaleSlider_.get(); }

private:
    std::weak_ptr<OverlayViewControllerDelegate> delegate_;
    std::shared_ptr<kit::ImagePickerController> imagePickerController_;
    // Created anew each time openPhotoAlbum runs, replacing any earlier one.
    std::shared_ptr<kit::ImagePickerController> albumPicker_;
    std::shared_ptr<kit::Slider> scaleSlider_;
    std::shared_ptr<kit::Button> flashLightButton_, changeCameraButton_;
};
