#pragma once
// The older flow's camera picker that keeps the platform's own camera controls and adds an
// album button and a cancel button to its camera bar; the host hears shots and both buttons.
#include <memory>

#include "kit/media/picker/ImagePickerController.h"
#include "kit/ui/ViewController.h"

class CameraOverlayViewControllerDelegate {
public:
    virtual ~CameraOverlayViewControllerDelegate() = default;
    virtual void didTakePicture(const kit::ImagePtr& photo, kit::ImagePickerSourceType sourceType) = 0;
    virtual void didCancelTakingPicture() {}
    virtual void selectFromPhotoLib() {}
};

class CameraOverlayViewController : public kit::ViewController,
                                    public kit::ImagePickerControllerDelegate,
                                    public kit::NavigationControllerDelegate {
public:
    // Tags of the two buttons put into the camera bar.
    static constexpr int kAlbumTag = 901, kCancelTag = 902;

    // The picker is made here, with this controller as its delegate (so make it shared).
    static std::shared_ptr<CameraOverlayViewController> create();

    void setupImagePicker(kit::ImagePickerSourceType sourceType);
    void takePhoto();
    void cancelTakingPicture();
    void showPhotoLibrary();

    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController* picker,
                                                            const kit::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController* picker) override;
    void navigationControllerWillShowViewController(kit::NavigationController* nav, kit::ViewController* vc,
                                                    bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }

    const std::shared_ptr<kit::ImagePickerController>& imagePickerController() const { return imagePickerController_; }
    void setDelegate(std::weak_ptr<CameraOverlayViewControllerDelegate> d) { delegate_ = std::move(d); }

private:
    std::shared_ptr<kit::ImagePickerController> imagePickerController_;
    std::weak_ptr<CameraOverlayViewControllerDelegate> delegate_;
};
