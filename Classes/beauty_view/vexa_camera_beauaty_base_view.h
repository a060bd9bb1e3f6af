#pragma once
// The common base of the editor's colour, frame and decoration pickers. Each picker gets
// its own copy of the layer stack (photo, frame, decorations), rebuilt from the hub's saved
// layer positions and decoration records, a confirm/delete bar and the background strip of
// its item list, both starting just below the visible area so the picker moves them in.
// The pickers override the hooks; the base's own hooks do nothing. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/beauty_view/model/vexa_camera_deal_img_delegate.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

class BeautyMainViewController;
namespace kit {
class Button;
class ImageView;
class View;
}  // namespace kit

// The picker's link to the editor's main view; nothing calls it.
class vexa_camera_deal_img_in_iphoneMainView_delegate {
public:
    virtual ~vexa_camera_deal_img_in_iphoneMainView_delegate() = default;
};

class vexa_camera_beauaty_base_view : public kit::ViewController, public vexa_camera_deal_img_delegate {
public:
    // initWithFrame: the view takes the frame and the pale rose background.
    explicit vexa_camera_beauaty_base_view(const kit::Rect& frame);

    void viewDidLoad() override;

    // The editor hub; not owned.
    void setiPhoneView(std::weak_ptr<BeautyMainViewController> hub) { iphonemainView = std::move(hub); }
    std::shared_ptr<BeautyMainViewController> hub() const { return iphonemainView.lock(); }
    void set_deal_image_type(int type) { deal_image_type = type; }
    int dealImageType() const { return deal_image_type; }
    void set_from_which_view(unsigned int n) { from_which_view = n; }
    unsigned int fromWhichView() const { return from_which_view; }
    void set_effect_arry(std::vector<std::string> effects) { effectArray = std::move(effects); }
    const std::vector<std::string>& effects() const { return effectArray; }

    // The layer stack, then the bar. Pickers call this first in their own.
    virtual void init_UI();
    void init_deault_view();
    // The hub's second working image when it holds two, else the first.
    kit::ImagePtr get_image_from_iphoneView() const;
    void seti_image_to_uiimageView();
    // Builds the stack for a photo size (a zero side keeps the size).
    kit::Size fit_view(kit::Size size);
    // Re-fits the stack to an image; a small image keeps its own size.
    void fit_uiimageView(const kit::ImagePtr& image);
    // Restores the stack from saved positions; nothing unless all four are there.
    void set_allView(const vexa_camera_rotation_deal_process::Positions* positions);
    // The hub's decoration views onto this stack's decoration layer, collected in order.
    void recover_from_decorate_trans();
    virtual void set_allView_location(kit::View& stack);
    void init_Sure_or_no_button();

    // Hooks: the base does nothing. `sender` may be null when a picker calls them itself.
    virtual void pressedsure(kit::Button* sender) { (void)sender; }
    virtual void pressedno(kit::Button* sender) { (void)sender; }
    virtual void pressedscrollButton(kit::Button* sender) { (void)sender; }

    // Reprocessing by deal type, this screen receiving: 1 the working photo, 2 the collage
    // views, anything else nothing.
    void deal_image_depend_type();

    std::optional<std::string> get_heka_img_rate(const kit::ImagePtr& image) const;
    // Whether a greeting-card word belongs to a frame of the stack; the hub holds no words.
    bool _is_heka_flag(const std::string& word) const;

    const std::shared_ptr<kit::View>& allView() const { return _allView; }
    const std::shared_ptr<kit::ImageView>& uiimageView() const { return uiimageView_; }
    void setUiimageView(std::shared_ptr<kit::ImageView> v) { uiimageView_ = std::move(v); }
    const std::shared_ptr<kit::ImageView>& frameImageView() const { return frameImageView_; }
    void setFrameImageView(std::shared_ptr<kit::ImageView> v) { frameImageView_ = std::move(v); }
    const std::shared_ptr<kit::ImageView>& decorateImageView() const { return decorateImageView_; }
    std::shared_ptr<vexa_camera_deal_img_in_iphoneMainView_delegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<vexa_camera_deal_img_in_iphoneMainView_delegate> d) { delegate_ = std::move(d); }
    std::vector<std::shared_ptr<kit::View>>& decorateArray() { return _decorate_array; }
    const std::shared_ptr<kit::ImageView>& bottomBar() const { return bottom_bg; }
    const std::shared_ptr<kit::Button>& confirmButton() const { return sureButton; }
    const std::shared_ptr<kit::Button>& cancelButton() const { return deleteButton; }
    const std::shared_ptr<kit::View>& stripBackground() const { return scroll_bg_view; }

protected:
    std::weak_ptr<BeautyMainViewController> iphonemainView;
    std::shared_ptr<kit::View> _allView;
    std::shared_ptr<kit::ImageView> uiimageView_;
    std::shared_ptr<kit::ImageView> frameImageView_;
    std::shared_ptr<kit::ImageView> decorateImageView_;
    std::vector<std::shared_ptr<kit::View>> _decorate_array;
    unsigned int from_which_view = 0;
    std::vector<std::string> effectArray;
    int deal_image_type = 0;
    std::weak_ptr<vexa_camera_deal_img_in_iphoneMainView_delegate> delegate_;
    std::shared_ptr<kit::ImageView> bottom_bg;
    std::shared_ptr<kit::Button> sureButton;
    std::shared_ptr<kit::Button> deleteButton;
    std::shared_ptr<kit::View> scroll_bg_view;

private:
    std::shared_ptr<kit::Button> barButton(const kit::Rect& frame, const char* image, const char* over,
                                           void (vexa_camera_beauaty_base_view::*hook)(kit::Button*));
    kit::Rect frame_;
};
