#pragma once
// The selective blur tool, tool view 2012. Over a reduced preview of the photo the user
// places a focus mask, a circle (inner and outer ring) or a straight band (inner and outer
// band at any angle): sharp inside the inner outline, blurred beyond the outer one, fading in
// between. Two strengths, and a slider for the ratio of the outer outline to the inner one.
// Sure turns the mask into a blur record, applies it to the full-size photo and lets the hub
// reprocess; cancel leaves the hub as it was; reset starts again from the unblurred photo.
//
// Preview jobs and the sure work run on kit's pool: the mask geometry is read on the main
// thread when a job starts, and a result reaches the screen through a weak pointer on the
// main thread. A composite lands only when its job was the one started last. The delayed
// preview after a gesture belongs to the screen and dies with it. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/beauty_view/model/SeniorVirualParam.h"
#include "Classes/beauty_view/model/vexa_camera_deal_img_delegate.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

class BeautyMainViewController;
class ToolPixels;
class VexaSlider;
namespace kit {
class Button;
class ImageView;
class PinchGestureRecognizer;
class RotationGestureRecognizer;
class Timer;
class View;
}  // namespace kit

class VirualOpertator : public kit::ViewController, public vexa_camera_deal_img_delegate {
public:
    static constexpr int kMainScreenNumber = 9997;
    static constexpr int kBandTag = 1;
    static constexpr int kCircleTag = 2;
    static constexpr int kStrengthTag = 3;
    static constexpr double kInnerRing = 120;
    static constexpr double kCircleRatio = 1.3;
    static constexpr double kBandRatio = 1.9;
    static constexpr int kSigma = 4;
    static constexpr double kGestureSettle = 1.5;  // seconds from a gesture's end to its preview
    static constexpr const char* kBlurResultName = "SourceImageAfterVirual";

    VirualOpertator();
    ~VirualOpertator() override;

    void viewDidLoad() override;

    // --- the opening, in the hub's order
    void setiPhoneView(std::weak_ptr<BeautyMainViewController> hub) { iphoneView = std::move(hub); }
    std::shared_ptr<BeautyMainViewController> hub() const { return iphoneView.lock(); }
    void InitVirualUI();
    void initTopView();
    void initSlier_with_Virual(int unused);
    // Sizes the hidden holder for the full-size photo, keeps it, builds the preview.
    void virualImageView(const kit::ImagePtr& photo);
    void miniatureSetImage(kit::ImageView& holder);

    // --- controls
    // Tag 1 band, 2 circle, 3 strength.
    void minz_click(int tag);
    void changeMinz(float ratio);
    // Hides the outlines and asks for a preview (dropped while one runs).
    void hiddminzview();
    void minz_reset();
    void pressedSure();
    void pressedDelete();

    // --- gestures and touches
    void rotatePiece(kit::RotationGestureRecognizer& gesture);
    void scalePiece(kit::PinchGestureRecognizer& gesture);
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesMoved(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void touchesCancelled(const kit::Touches& touches, const kit::Event& event) override;

    // --- results
    void finished_img(const kit::ImagePtr& image) override;
    void finished_view(const kit::ImagePtr& image) override { (void)image; }

    // --- records (blur record of the mask; apply the hub's last record)
    // The record of the current mask for the hub's working photo; nothing without a photo or
    // a preview to measure.
    std::optional<SeniorVirualParam> SaveVirualParam();
    // The hub's last record applied to the full-size photo the tool opened with; the source
    // itself when there is no record or it cannot be applied.
    kit::ImagePtr keepparam() const;
    void removeViuralimagefromdisk();
    void DimissAllVirualToolView();

    // --- facilities nothing in the editor calls
    void setVirualTran(kit::ValueDict transforms) { virualTran_ = std::move(transforms); }
    void set_from_which_view(int n) { from_which_view = n; }
    const std::shared_ptr<kit::ImageView>& minz_orginimage() const { return minz_orginimage_; }
    void fitToImageView(const kit::ImagePtr& image);

    // --- state (tests, the tour)
    const kit::ImagePtr& photo() const { return photo_; }
    bool isCircle() const { return isyuan; }
    int strength() const { return blurvalue; }
    double circleRatio() const { return yuanZoomValue; }
    double bandRatio() const { return fanZoomValue; }
    bool isIdle() const { return jobsRunning_ == 0; }
    const kit::ImagePtr& previewPicture() const { return previewPicture_; }
    const std::shared_ptr<kit::ImageView>& previewView() const { return minz_blurphoto; }
    const std::shared_ptr<kit::ImageView>& overlayHolder() const { return minz_psphoto; }
    const std::shared_ptr<kit::View>& innerOutline() const { return minzView; }
    const std::shared_ptr<kit::View>& outerOutline() const { return minzView1; }
    kit::Point bandCentre() const { return changfancenter; }
    const std::shared_ptr<VexaSlider>& slider() const { return ViualSlider; }
    const std::shared_ptr<kit::Button>& strengthButton() const { return MediumFuzzyButton; }
    const std::shared_ptr<kit::Button>& bandIcon() const { return bigSquareVirualButton; }
    const std::shared_ptr<kit::Button>& circleIcon() const { return bigCircularVirualButton; }
    const std::shared_ptr<kit::Button>& bandBackground() const { return SquareVirualButton; }
    const std::shared_ptr<kit::Button>& circleBackground() const { return CircularVirualButton; }
    const std::shared_ptr<kit::Button>& sureButton() const { return sureButton_; }
    const std::shared_ptr<kit::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<kit::ImageView>& sliderBar() const { return slider_bg; }
    const std::shared_ptr<kit::ImageView>& bottomBar() const { return bottom_bg; }
    const std::shared_ptr<kit::RotationGestureRecognizer>& rotationGesture() const { return rotationGesture_; }
    const std::shared_ptr<kit::PinchGestureRecognizer>& pinchGesture() const { return pinchGesture_; }
    bool hasDelayedPreview() const;
    // The band's turn, clockwise positive on screen, in -90..90 (from the inner band).
    double bandAngle() const;
    // The angle of a transform by the band rule.
    static double bandAngleOf(const kit::AffineTransform& t);
    // What a preview job would be given now: its mask call's numbers.
    struct MaskCall {
        bool circle = true;
        int radius1 = 0, radius2 = 0, cenx = 0, ceny = 0, sigma = kSigma, radius = 0;
        float angle = 0;
    };
    std::optional<MaskCall> previewMaskCall() const;

private:
    struct Geometry;
    Geometry measure() const;
    void startPreviewJob(bool withOverlay);
    void dealimage320_finish(uint64_t job, const kit::ImagePtr& overlay, const kit::ImagePtr& composite);
    void showBorders(bool shown);
    void setRing(kit::View& ring, kit::Size size, kit::Point centre);
    void setBandButtons(bool band);
    void removeBandGestures();
    void afterDelay();
    void slideOut(bool thenMain);
    void sureApplied(const kit::ImagePtr& blurred);
    std::shared_ptr<kit::Button> barButton(const kit::Rect& frame, const char* normal, const char* over,
                                           std::function<void()> act, kit::View& bar, bool centred);

    std::weak_ptr<BeautyMainViewController> iphoneView;
    std::shared_ptr<const ToolPixels> pixels_;
    std::shared_ptr<kit::ImageView> bottom_bg;
    std::shared_ptr<kit::ImageView> slider_bg;
    std::shared_ptr<VexaSlider> ViualSlider;
    std::shared_ptr<kit::Button> SquareVirualButton, bigSquareVirualButton;
    std::shared_ptr<kit::Button> CircularVirualButton, bigCircularVirualButton;
    std::shared_ptr<kit::Button> MediumFuzzyButton;
    std::shared_ptr<kit::Button> sureButton_, cancelButton_;
    bool isyuan = true;
    double yuanZoomValue = kCircleRatio;
    double fanZoomValue = kBandRatio;
    int32_t blurvalue = 3;
    std::shared_ptr<kit::ImageView> ViuralImageView;
    std::shared_ptr<kit::ImageView> minz_orginphoto;
    std::shared_ptr<kit::ImageView> minz_psphoto;
    std::shared_ptr<kit::ImageView> minz_blurphoto;
    std::shared_ptr<kit::View> minzView;
    std::shared_ptr<kit::View> minzView1;
    kit::Point changfancenter;
    // The pinch's height factor of the band since it was laid out (the mask counts it).
    double bandHeightScale_ = 1;
    std::shared_ptr<kit::RotationGestureRecognizer> rotationGesture_;
    std::shared_ptr<kit::PinchGestureRecognizer> pinchGesture_;
    std::vector<kit::ValueDict> VirualParamArry;
    std::shared_ptr<kit::View> alterLoad;
    int touchCount = 0;
    // The fingers down on the screen, by touch id (the platform delivers one finger a call).
    std::vector<kit::TouchPtr> fingers_;
    std::shared_ptr<kit::ImageView> minz_orginimage_;
    kit::ImagePtr photo_;
    kit::ImagePtr previewPicture_;
    std::shared_ptr<kit::Timer> delayed_;
    uint64_t lastJob_ = 0;
    int jobsRunning_ = 0;
    bool closing_ = false;
    kit::ValueDict virualTran_;
    int from_which_view = 0;
};
