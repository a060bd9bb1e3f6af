#pragma once
// The decoration tool (tool view 2023): a kind chosen in the bottom bar slides up a picker
// panel with that kind's sticker grid; a decoration chosen there closes the panel and sits
// as a sticker in the middle of the photo. Stickers are dragged with one finger, turned and
// sized with two fingers or their rotate handle, faded with the opacity slider and removed
// with the garbage button; the no-decoration cell removes them all. Sure hands stickers and
// layer positions to the editor (on a spliced collage only the picture) and writes effect
// slot 3; cancel hands over nothing and puts back the kept stickers' opacity. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/beauty_view/scroll_base_view_change_delegate.h"
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"
#include "kit/foundation/NotificationCenter.h"

class BeautyMainViewController;
class LXPageControl;
class VexaSlider;
class scroll_view_base;
namespace kit {
class Label;
class PictureAsks;
}

class beauty_camera_decorate_view : public vexa_camera_beauaty_base_view,
                                    public scroll_base_view_change_delegate,
                                    public decorate_scroll_view_effect {
public:
    static constexpr const char* kNoDecoration = "beauty_noframe.png";
    static constexpr int kGarbageTag = 400;
    static constexpr int kPageControlTag = 9004;
    static constexpr int kHandleTag = 8888;
    static constexpr double kPanelDuration = 0.5;
    static constexpr double kLeastSide = 40, kMostSide = 600;

    // init_with_frame:
    explicit beauty_camera_decorate_view(const kit::Rect& frame);
    ~beauty_camera_decorate_view() override;
    void viewDidLoad() override;

    // The editor, from which the screen asks for its strips; not owned.
    void setCreate_scroll_delegate(std::weak_ptr<BeautyMainViewController> hub) { scrollDelegate_ = std::move(hub); }
    std::shared_ptr<BeautyMainViewController> create_scroll_delegate() const { return scrollDelegate_.lock(); }

    // After the base: garbage button and slider; only the decoration layer takes touches.
    void init_UI() override;
    void init_decorate_UI();
    // No strip comes in: the kinds fetch theirs.
    void init_with_scroll(kit::ViewPtr strip, const std::string& key);

    // --- kinds and the picker panel
    void smoke(kit::Button* sender);
    void cartoon(kit::Button* sender);
    void words(kit::Button* sender);
    void poster(kit::Button* sender);
    void popScroll(const kit::ViewPtr& strip);
    void pushScroll(kit::Button* sender);
    void recoverNormalState();
    void clear_decorate_scroll();
    void tranToLastPage();
    int currentScrollLastPage() const;
    void SavePageNumber(int page);
    void refreshScrollPage();
    void updatePageControl(int pages, int page);
    void updatePageControlWithScrollView(kit::ScrollView& strip);
    void scrollViewDidEndDecelerating(kit::ScrollView* scrollView) override;

    void decorate_scroll_view_effect_change(const std::string& key) override;
    void set_current_key(const std::string& key);

    // --- stickers
    std::shared_ptr<kit::ImageView> alloc_decorate(const kit::ImagePtr& picture, kit::Point centre);
    void set_decorate_focus(const std::shared_ptr<kit::View>& sticker);
    void set_decorate_unfocus(const std::shared_ptr<kit::View>& sticker);
    void delete_current_decorate();
    void delete_all_decorate();
    void sliderChange();
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesMoved(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void touchesCancelled(const kit::Touches& touches, const kit::Event& event) override;

    void pressedsure(kit::Button* sender) override;
    void pressedno(kit::Button* sender) override;

    // --- facilities nothing calls
    void set_special_mode_true() { specialMode_ = true; }
    void pressed_decorate_class(kit::Button* sender);
    void pressedscrollButton(kit::Button* sender) override;
    void scrollviewUp();
    void scrollviewDown();
    void finished_pinjie(const kit::ImagePtr& image) override;
    void finished_view(const kit::ImagePtr& image) override;
    const std::string& current_decorate_string() const { return currentDecorateString_; }
    void setCurrent_decorate_string(std::string s) { currentDecorateString_ = std::move(s); }

    // --- what tests look at
    double rate() { return view()->bounds().width() / 640; }
    const std::string& currentKey() const { return _current_key; }
    // A chosen sticker still decoding.
    bool stickerPending() const;
    const std::string& kind() const { return beautyType; }
    int rememberedPage(const std::string& kind) const;
    const std::shared_ptr<kit::View>& panel() const { return scrollBgView; }
    const std::shared_ptr<scroll_view_base>& strip() const { return decorate_scroll; }
    const std::shared_ptr<LXPageControl>& pageControl() const { return _pageControl; }
    const std::shared_ptr<kit::Button>& kindButton(int n) const { return buttons_[n - 1]; }
    const std::shared_ptr<kit::Label>& kindLabel(int n) const { return labels_[n - 1]; }
    const std::shared_ptr<kit::Button>& garbageButton() const { return decorate_garbage_btn; }
    const std::shared_ptr<VexaSlider>& opacitySlider() const { return decorate_touming_slider; }
    std::shared_ptr<kit::View> selectedSticker() const { return _current_imageView.lock(); }
    std::shared_ptr<kit::View> focusedHandle() const { return _decorate_trans_imageView.lock(); }
    bool selectionOn() const { return _is_touch_some_image_view; }

    // One step of the rotate handle (finger at q, then p; sticker centre c). False when the
    // step is ignored.
    bool handleStep(kit::Point q, kit::Point p);
    // One step of two fingers (previous q0, q1; now p0, p1). False when ignored.
    bool twoFingerStep(kit::Point q0, kit::Point q1, kit::Point p0, kit::Point p1);

private:
    void chooseKind(int n);
    void setKindLook(int chosen);
    void init_scroll_bg_view();
    void initLeftRight();
    std::shared_ptr<LXPageControl> makePageControl() const;
    void scaleSticker(kit::View& sticker, double factor);
    void applySizeLimit(kit::View& sticker);
    void leave();
    bool isSticker(const kit::View* v) const;

    std::weak_ptr<BeautyMainViewController> scrollDelegate_;
    std::string _current_key;
    // The chosen sticker's picture: one slot, so a later choice supersedes it.
    std::unique_ptr<kit::PictureAsks> pictures_;
    std::string beautyType;
    std::map<std::string, int> scrollCurrentPageDic;
    std::shared_ptr<scroll_view_base> decorate_scroll;
    std::shared_ptr<kit::View> scrollBgView;
    std::shared_ptr<kit::ImageView> scrollBg;
    std::shared_ptr<LXPageControl> _pageControl;
    std::shared_ptr<kit::Button> buttons_[4];
    std::shared_ptr<kit::Label> labels_[4];
    std::shared_ptr<kit::Button> decorate_garbage_btn;
    std::shared_ptr<VexaSlider> decorate_touming_slider;
    kit::Observation refreshObservation_;

    std::weak_ptr<kit::View> _current_imageView;
    std::weak_ptr<kit::View> _decorate_trans_imageView;
    bool _is_touch_some_image_view = false;
    std::vector<kit::TouchPtr> fingers_;  // live touches in the order they began
    // The kept stickers' picture opacity at entry, put back by cancel.
    std::vector<std::pair<std::weak_ptr<kit::View>, double>> keptOpacity_;
    bool specialMode_ = false;
    int decorateClass_ = 1;
    std::string currentDecorateString_;
};
