#pragma once
// The editor's main screen (tool view 9997): the photo as a layer stack (photo, frame,
// decorations), a top bar with back, rotate and "保存与分享", and a scrolling bar of seven
// tools. It holds no edit state: every action ends in a request to the hub, and results of
// processing come back to it as a job delegate. The hub makes a new one each time it shows
// the main screen and releases it when a tool screen takes its place. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/beauty_view/model/vexa_camera_deal_img_delegate.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ViewController.h"

class BeautyMainViewController;
namespace kit {
class View;
class ImageView;
class Button;
class Label;
class ScrollView;
}  // namespace kit

class BeautyMainView : public kit::ViewController,
                       public vexa_camera_deal_img_delegate,
                       public kit::AlertViewDelegate {
public:
    // Tags of the tool buttons (also the captions' order in lableList).
    static constexpr int kToneTag = 0, kLightTag = 1, kSharpenTag = 2, kBlurTag = 3, kFrameTag = 4,
                         kDecorateTag = 6, kColourTag = 7;
    static constexpr int kRotateTag = 1;
    static constexpr int kBackAlertTag = 1011;
    static constexpr const char* kSaveTitle = "保存与分享";

    // The nib "BeautyMainView", with the hub view's frame.
    static std::shared_ptr<BeautyMainView> create(const kit::Rect& frame);

    void loadView() override;

    void setiPhoneView(std::weak_ptr<BeautyMainViewController> hub) { iphoneView = std::move(hub); }
    void initBeautyTopButton();
    void init_deault_beauty_view();

    kit::ImagePtr get_image_from_iphoneView() const;
    void seti_image_to_uiimageView();
    kit::Size fit_view(kit::Size size);
    void fit_uiimageView(kit::Size size);
    void fit_uiimageView1(kit::Size size);
    void set_allView_location(kit::View& stack);
    // The stack from the hub's saved layer positions; nothing unless all four are there.
    void init_allView(const vexa_camera_rotation_deal_process::Positions* positions);
    void recover_from_decorate_trans();
    void set_some_button_alpha();
    void some_UI_not_enble();
    void some_UI_enable();
    void set_scroll_content_szie();
    void getScrloffset(kit::Point offset);
    void pressedDown();

    void pressedColor();
    void pressedDecorate();
    void pressedFrame();
    void pressedVirtual();
    void pressedLight();
    void pressedBH();
    void pressedSharp();
    void pressedSpecail();
    void pressedPhoto();
    void pressedShare();
    void rotate();
    void dealImage();
    bool isEditingImg() const;
    bool isSourcePicture() const;

    void finished_img(const kit::ImagePtr& image) override;
    void finished_view(const kit::ImagePtr& image) override { finished_img(image); }
    void alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) override;

    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void touchesCancelled(const kit::Touches& touches, const kit::Event& event) override;

    // Operations no flow invokes.
    kit::ImagePtr getHekaFrameImage(const std::string& key) const;
    void set_uiimage_sub_view(const std::shared_ptr<kit::View>& v);
    void addReturnButton();
    void pressedReturn();
    void gotoShare();
    void gotoOtherViewAnimation();
    void comebackBeautyView();
    void pop_topview_bottomview_animation();
    void topview_bottomview_noanimation();

    // Read by the hub.
    const std::shared_ptr<kit::View>& allView() const { return allView_; }
    const std::shared_ptr<kit::ImageView>& uiimageView() const { return uiimageView_; }
    const std::shared_ptr<kit::ImageView>& frameImageView() const { return frameImageView_; }
    const std::shared_ptr<kit::ImageView>& decorateImageView() const { return decorateImageView_; }
    // The screen's own bars and buttons.
    const std::shared_ptr<kit::ImageView>& barView() const { return barView_; }
    const std::shared_ptr<kit::ImageView>& bottomImgView() const { return bottomImgView_; }
    const std::shared_ptr<kit::ScrollView>& buttonStrip() const { return beauty_button_scrollView; }
    const std::shared_ptr<kit::Button>& rotationButton() const { return rotationButton_; }
    const std::shared_ptr<kit::Button>& backButton() const { return beautyPhotoButton; }
    const std::shared_ptr<kit::Button>& saveAndShareButton() const { return saveAndShareButton_; }
    // By tag (0-7 as above); null for another tag.
    kit::Button* toolButton(int tag) const;
    const std::vector<std::shared_ptr<kit::Label>>& lableList() const { return lableList_; }

private:
    BeautyMainView() = default;
    std::shared_ptr<BeautyMainViewController> hub() const { return iphoneView.lock(); }
    std::shared_ptr<kit::Button> makeButton(const kit::Rect& frame, void (BeautyMainView::*action)());
    void openTool(int number);
    bool refuseInSplice(const char* message);
    double rate();
    void relayFrame(const kit::ImagePtr& photo);
    bool onStack(const kit::View* v) const;

    std::weak_ptr<BeautyMainViewController> iphoneView;
    kit::Rect frame_;
    std::shared_ptr<kit::View> allView_;
    std::shared_ptr<kit::ImageView> uiimageView_;
    std::shared_ptr<kit::ImageView> frameImageView_;
    std::shared_ptr<kit::ImageView> decorateImageView_;
    std::shared_ptr<kit::ImageView> barView_;
    std::shared_ptr<kit::Button> beautyPhotoButton;
    std::shared_ptr<kit::Button> rotationButton_;
    std::shared_ptr<kit::Button> saveAndShareButton_;
    std::shared_ptr<kit::ImageView> bottomImgView_;
    std::shared_ptr<kit::ScrollView> beauty_button_scrollView;
    std::vector<std::shared_ptr<kit::Button>> toolButtons_;
    std::vector<std::shared_ptr<kit::Label>> lableList_;
    // Nib tip elements, hidden by the top bar's set-up.
    std::shared_ptr<kit::ImageView> tooltipImageView, animateImageView, animateBGImageView;
    std::shared_ptr<kit::Button> tooltipXXButton;
    bool holding_ = false;
    uint64_t frameRelays_ = 0;  // a frame made for an earlier relayout is not fitted
};
