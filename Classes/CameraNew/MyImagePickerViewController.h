#pragma once
// The album picker: one photo for the crop step (single mode), or two to eight for a collage
// (collage mode), gathered in a pick strip laid over the photo-library picker on the key window.
#include <memory>
#include <string>
#include <vector>

#include "Classes/CameraNew/PickerImageController.h"
#include "Classes/CameraNew/PintuViewController.h"
#include "Classes/beauty_view/PickStrip.h"
#include "Classes/beauty_view/picker_imageClass.h"
#include "kit/media/picker/ImagePickerController.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Window;
}  // namespace kit

class MyImagePickerViewController : public kit::ViewController,
                                    public kit::ImagePickerControllerDelegate,
                                    public kit::NavigationControllerDelegate,
                                    public PickerImage,
                                    public MyImagePickerDelegate,
                                    public picker_imageClassDelegate {
public:
    explicit MyImagePickerViewController(std::string nibName = "MyImagePickerViewController");
    ~MyImagePickerViewController() override;
    const std::string& nibName() const { return nibName_; }
    // True: collect photos for a collage; false: take one for the crop step.
    void set_is_come_from_cover_pin(bool collage) { _is_come_from_cover_pin = collage; }
    bool is_come_from_cover_pin() const { return _is_come_from_cover_pin; }

    const std::shared_ptr<PickedPhotoList>& getImageArray() const { return imageArray; }
    void setImageArray(std::shared_ptr<PickedPhotoList> photos) { imageArray = std::move(photos); }
    const std::shared_ptr<kit::ImagePickerController>& picker() const { return picsuper; }
    // The strip's top: 443 on the 4-inch screen, 355 otherwise.
    static double stripTop();
    // The collage start's resize: each photo aspect-filled to 640 on its long side (a photo
    // that cannot be resized stays as it is). Pictures only: any thread.
    static PickedPhotoList resizedForPuzzle(const PickedPhotoList& photos);

    void viewDidLoad() override;
    void viewDidUnload() override;

    // Photo-library picker.
    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController*,
                                                            const kit::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController*) override;
    void navigationControllerWillShowViewController(kit::NavigationController* nav, kit::ViewController* vc,
                                                    bool animated) override;
    // Crop step.
    void pressedCancel() override;
    void pressedOver(const kit::ImagePtr& photo) override;
    // Collage screen.
    void cancelMyImagePicker() override;
    // Pick strip.
    void deleteImageWithTag(int& index) override;

    // Buttons and bar items.
    void imagePickerOver();
    void cancel();
    void goBack();

    static constexpr const char* kTitle = "相册";
    static constexpr int kMaxPhotos = 8;
    static constexpr int kCellTag = PickStrip::kCellTag;
    static constexpr int kThumbTag = PickStrip::kThumbTag;
    static constexpr double kLongSide = 640;
    static constexpr const char* kTooManyText = "拼图最多只支持8张图片";
    static constexpr const char* kTooFewText = "最少需要2张图片";

private:
    void presentPicker();
    void displayMultiView();
    void addCell(size_t position, const kit::ImagePtr& photo);
    void showStrip(bool shown);
    void updateCount();
    void selectSingleImage(const kit::ImagePtr& photo);
    void resizeImageForPuzzleFromPicker();
    void pickerGotoPuzzle();
    void removeViewFromKeyWindow();
    void showAlert(const std::string& text);

    std::string nibName_;
    std::shared_ptr<kit::ImagePickerController> picsuper;
    std::weak_ptr<kit::Window> _keyWindow;
    bool _is_come_from_cover_pin = false;
    std::shared_ptr<PickedPhotoList> imageArray;
    std::unique_ptr<PickStrip> strip_;
    std::shared_ptr<kit::View> alterLoad;
};
