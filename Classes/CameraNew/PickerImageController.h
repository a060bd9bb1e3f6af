#pragma once
// The crop step after a single pick: the photo under a ratio box (1:1, 4:3, 16:9) with the
// rest shaded; the user moves, pinches and turns the photo under the box and changes its
// brightness and contrast, then the part under the box goes to the editor or, without it, to
// the composer. Its layout ("PickerImageView", or "PickerImageView-iphone5" on the 4-inch
// screen) is built in code. The turn angle and the pan anchor are shared by both crop steps
// and reset when one loads. Main thread only; the turned cut and the full-size brightness pass
// run on workers and come back to a screen that may be gone.
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class Slider;
class Timer;
}  // namespace kit

// What the crop step tells the album picker.
class PickerImage {
public:
    virtual ~PickerImage() = default;
    virtual void pressedCancel() = 0;
    virtual void pressedOver(const kit::ImagePtr& photo) = 0;
};

class PickerImageController : public kit::ViewController {
public:
    static constexpr const char* kTitleKey = "图片选择";
    static constexpr int kLightTag = 15;
    static constexpr int kCompareTag = 16;
    static constexpr int kTurnTag = 1;
    static constexpr double kBottomBarHeight = 55;
    // Ratio codes.
    static constexpr int kLoaded = 0, kPlaced = 12, k11 = 11, k43 = 43, k169 = 169;

    explicit PickerImageController(std::string nibName = "PickerImageView");
    ~PickerImageController() override;
    const std::string& nibName() const { return nibName_; }

    void setSourceImage(kit::ImagePtr photo) { sourceImage = std::move(photo); }
    const kit::ImagePtr& getSourceImage() const { return sourceImage; }
    void setDelegate(std::weak_ptr<PickerImage> d) { delegate = std::move(d); }

    // The turn angle and pan anchor both crop steps share.
    static int turnAngle();
    static void setTurnAngle(int degrees);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Ratio choices and the 1:1 / 4:3 toggle.
    virtual void pressedButton11();
    virtual void pressedButton43();
    virtual void pressedButton169();
    virtual void pressedPickJingTou();
    void pressedCancel();
    void hiddenTooltipButton();
    void showTooltip();

    // Box geometry and pictures.
    virtual void initWH(const kit::ImagePtr& photo);
    virtual kit::ImagePtr drawFrame(double height, double width);
    kit::ImagePtr getCoverImage(kit::ImageView& box);
    void imageFitToBound();

    // Gestures and the turn.
    virtual void movieImageFun(kit::GestureRecognizer& pan);
    void scaleToPiece(kit::GestureRecognizer& pinch);
    void touchesMoved(const kit::Touches& touches, const kit::Event& event) override;
    virtual void turnpicchange(int senderTag);
    void fitToBound();
    void coverSnap();

    // Leaving with the cut.
    virtual void pressedPick();
    void clickShare();
    kit::ImagePtr createRateImage();
    void gotoBeautyMainWith(const kit::ImagePtr& image);

    // Brightness and contrast.
    void dealImageWithSlider(kit::Slider& slider);
    void touchUp();
    kit::ImagePtr getImageAfterResize();
    void overBigImage(const kit::ImagePtr& image);
    void SliderNotChange();

    // For tests and the tour.
    int ratioCode() const { return traveButton; }
    kit::ImageView* photoView() const { return imageView.get(); }
    kit::ImageView* boxView() const { return rateImageView.get(); }
    kit::ImageView* shadeView() const { return coverView.get(); }
    kit::ImageView* bubbleView() const { return percentImageView.get(); }
    kit::Label* bubbleLabel() const { return dataLabel.get(); }
    kit::ImageView* tooltipView() const { return tooltipImageView.get(); }
    kit::Slider* lightControl() const { return lightSlider.get(); }
    kit::Slider* compareControl() const { return compareSlider.get(); }
    kit::Button* cancelButton() const { return deleteButton.get(); }
    kit::Button* pickControl() const { return pickButton.get(); }
    kit::Button* shareControl() const { return shareButton.get(); }
    kit::Button* turnControl() const { return turnright.get(); }
    kit::Button* ratioControl() const { return rateButton.get(); }
    kit::Point boxCentre() const { return cp; }
    bool isCutting() const { return cutting_; }
    bool hasProgressOverlay() const { return alterView != nullptr; }
    const std::vector<kit::ImagePtr>& sliderCopies() const { return imageArray; }

protected:
    // The layout's controls, built in code for the screen size.
    virtual void buildLayout();
    void addPanAndPinch();
    void setImageToFrame();
    void chooseRatio(int code);
    // Box frame of the current ratio flag, centred on the box centre.
    void placeBox(double w, double h);
    // The photo view's transform: the turn, after an optional scale.
    void resetPhotoTransform(double scale);
    void endCut(const kit::ImagePtr& cut, bool toEditor);
    template <typename T>
    std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(selfController());
    }

    std::string nibName_;
    int traveButton = kLoaded;
    double width = 0, height = 0, width_169 = 0, height_169 = 0, zhengWidth = 0;
    double maxImageViewWidth = 0, maxImageViewHeight = 0;
    kit::Point cp;
    std::shared_ptr<kit::Button> rate11Button, rate43Button, rate169Button, rateButton;
    std::shared_ptr<kit::Button> pickButton, deleteButton, shareButton, turnright;
    std::shared_ptr<kit::ImageView> imageView, rateImageView, coverView, bottomImageView, bottomBar;
    std::shared_ptr<kit::Label> label, pickImgLabel;
    std::shared_ptr<kit::ImageView> tooltipImageView;
    std::shared_ptr<kit::Timer> tooltipTimer;
    int traceTip = 0;
    bool is11 = false, is43 = false, is169 = false;
    std::shared_ptr<kit::Slider> lightSlider, compareSlider;
    std::shared_ptr<kit::ImageView> percentImageView;
    std::shared_ptr<kit::Label> dataLabel;
    std::shared_ptr<kit::Timer> timer;
    int traceSliderValue = 0;
    std::vector<kit::ImagePtr> imageArray;
    std::shared_ptr<kit::View> alterView;
    std::weak_ptr<PickerImage> delegate;
    kit::ImagePtr sourceImage;

    // The pinch recognizer's scale when it last reported: its scale runs from the gesture's
    // start, so each step's factor is taken against it.
    double pinchScale_ = 1;
    // A cut on its way to the editor: further presses are ignored until it lands.
    bool cutting_ = false;
};
