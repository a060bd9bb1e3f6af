#pragma once
// The older flow's crop step: the photo fitted into a scroll view under a red crop window of
// 1:1, 4:3 or 16:9 chosen from a small side panel; the photo is dragged under the window and
// the cut opens the older beautify choice. Its layout is built in code.
#include <memory>
#include <string>

#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace kit
class CropView;

// The screen that opened the older flow; it gets the flow's context back to pick again.
class CropImageViewControllerDelegate {
public:
    virtual ~CropImageViewControllerDelegate() = default;
    virtual void showImagePicker(const kit::ValueDict& info) = 0;
};

// Told by the beautify choice when the flow closes.
class BeautifyImageDelegate {
public:
    virtual ~BeautifyImageDelegate() = default;
    virtual void popViewController() {}
};

// Told when another photo is wanted from the picker.
class CameraViewControllersDelegate {
public:
    virtual ~CameraViewControllersDelegate() = default;
    virtual void popViewCtr(kit::ViewController* controller, int sourceType, const std::string& date) {
        (void)controller, (void)sourceType, (void)date;
    }
};

class CropImageViewController : public kit::ViewController,
                                public BeautifyImageDelegate,
                                public CameraViewControllersDelegate {
public:
    static constexpr const char* kPhotoBrowser = "KWPhotoBrowser";
    static constexpr int kSquareTag = 356, kFourThreeTag = 366, kSixteenNineTag = 367;

    CropImageViewController(std::string nibName, bool retakePhoto);

    void setupOriginalImage(const kit::ImagePtr& photo, const std::string& day, int sourceType);
    void setMyInfo(kit::ValueDict info) { myInfo = std::move(info); }
    const kit::ValueDict& getMyInfo() const { return myInfo; }
    void setDelegate(std::weak_ptr<CropImageViewControllerDelegate> d) { delegate = std::move(d); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }

    void cancel();
    void selectRatio();
    void cropImage();
    void showOneOneRect() { showRatio(0); }
    void showFourThreeRect() { showRatio(1); }
    void showSixteenNineRect() { showRatio(2); }
    // The cut rectangle in the photo's points for the current choice and offset.
    kit::Rect cropRectangle() const;

    void popViewController() override;
    void popViewCtr(kit::ViewController* controller, int sourceType, const std::string& date) override;

    // For tests.
    kit::ScrollView* scroll() const { return scrollView.get(); }
    CropView* window() const { return cropView.get(); }
    kit::ImageView* ratioPanel() const { return ratioOptionImageView.get(); }
    kit::Button* ratioButton() const { return selectRatioButton.get(); }
    double displayRatio() const { return ratio; }
    int ratioType() const { return kRatioType; }

private:
    void showRatio(int code);
    bool fromPhotoBrowser() const;

    std::string nibName_;
    std::shared_ptr<kit::Button> cancelBarBtnItem, selectRatioBarBtnItem, confirmBarBtnItem;
    std::shared_ptr<kit::Label> label;
    std::shared_ptr<kit::ScrollView> scrollView;
    std::shared_ptr<kit::ImageView> imageView;
    std::shared_ptr<CropView> cropView;
    std::shared_ptr<kit::ImageView> ratioOptionImageView;
    kit::ImagePtr originalImage;
    std::string selectDay;
    int sourceType = 0;
    int kRatioType = -1;
    double ratio = 1;
    kit::ValueDict myInfo;
    std::shared_ptr<kit::Button> selectRatioButton;
    std::shared_ptr<kit::View> bgView;
    bool retakePhoto = false;
    std::weak_ptr<CropImageViewControllerDelegate> delegate;
};
