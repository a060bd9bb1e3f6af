#pragma once
// The colour-look tool (tool view 2018): a look picked in the colour strip goes into effect
// slot 0 with its opacity and the photo is processed again; sure keeps the look and the
// processed picture, cancel puts back the look and the lists of the entry. The stacked-looks
// panel, its add button and the class tabs are built but stay out of the user's reach (the
// colour-effect list never holds more than the source entry); the opacity panel and the tip
// are never built. Main thread only, but for the previews of the looks, drawn on a worker.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/beauty_view/scroll_base_view_change_delegate.h"
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"
#include "kit/foundation/NotificationCenter.h"

class scroll_view_base;
namespace kit {
class Label;
class ScrollView;
}  // namespace kit

// Supplies the strip of another colour class (nobody is one in this system).
class create_color_scroll_delegate {
public:
    virtual ~create_color_scroll_delegate() = default;
    virtual kit::ViewPtr return_color_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                             const std::string& key, const std::string& cls) = 0;
};

class beauty_camera_color_view : public vexa_camera_beauaty_base_view,
                                 public scroll_base_view_change_delegate,
                                 public color_scroll_view_effect {
public:
    static constexpr const char* kSource = "beauty_SourcePicture.jpg";
    static constexpr const char* kHualiLook = "beauty_huali.jpg";
    static constexpr double kStripRise = 127, kBarRise = 40, kStripBackgroundRise = 70;
    static constexpr int kMostLooks = 3;

    // init_with_frame:
    explicit beauty_camera_color_view(const kit::Rect& frame);
    ~beauty_camera_color_view() override;
    void viewDidLoad() override;

    // After the base: no layer of the stack takes touches.
    void init_UI() override;
    // The strip (may be none) and the look in slot 0.
    void init_with_scroll(kit::ViewPtr strip, const std::string& key);

    void color_scroll_view_effect_change(const std::string& key) override;
    void finished_img(const kit::ImagePtr& image) override;
    void finished_view(const kit::ImagePtr& image) override;
    void pressedsure(kit::Button* sender) override;
    void pressedno(kit::Button* sender) override;
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;

    void set_current_key(const std::string& key) { _current_key = key; }
    void save_color_effect_to_iphoneView(const std::string& key);
    void save_color_effect_alpha_to_iphone(float alpha);
    void setIsEffectChangeed() { isEffectChanged = true; }
    // Drops a trailing source entry after others, with its opacity (keeps the lists parallel).
    void removeSourceEffect();
    // The frame picture to tmp/ (or its file removed) and the layer positions to the editor.
    void save_frame_image();
    void change_frame_by_color_name(const std::string& frameKey);
    void change_slider_hidden_state();
    void recover_colorEffectArry();
    void recover_color_alpha_arry();

    // --- the stacked looks
    void initButton();
    void deleteallButton();
    void deleteChoose(kit::Button* sender);
    void delete_one_color_effect_at_index(int index);
    void color_yes(kit::Button* sender);
    void add_new_colorEffect() { color_yes(nullptr); }
    void add_colorEffect_ColorEffectArry(const std::string& key);
    void save_color_effect_to_colorEffectArry(const std::string& key);

    // --- the class tabs
    void initLeftRight();
    void pressed_color_class(kit::Button* sender);
    void transteToLastColorClass(const std::string& key);
    void pressedscrollButton(kit::Button* sender) override;
    void scrollviewUp();
    void scrollviewDown();

    // --- hiding while the photo is touched
    void hidden_some_ui();
    void show_some_ui();
    void save_some_ui_hidden_state();
    void recover_some_ui_by_save_state();

    void setCreate_scroll_delegate(std::weak_ptr<create_color_scroll_delegate> d) { create_scroll_delegate_ = std::move(d); }
    std::shared_ptr<create_color_scroll_delegate> create_scroll_delegate() const { return create_scroll_delegate_.lock(); }

    // Design-space rate: view width / 640.
    double rate() { return view()->bounds().width() / 640; }
    const std::string& currentKey() const { return _current_key; }
    const std::string& lastKey() const { return _last_key; }
    bool effectChanged() const { return isEffectChanged; }
    const std::shared_ptr<scroll_view_base>& strip() const { return scroll_base; }
    const std::shared_ptr<kit::ScrollView>& stackPanel() const { return colorScrollview; }
    const std::vector<std::shared_ptr<kit::Button>>& rows() const { return colorbuttonlist; }
    const std::shared_ptr<kit::Button>& addButton() const { return color_yes_button; }
    const std::shared_ptr<kit::Button>& tab(int n) const { return tabs_[n - 1]; }
    const std::shared_ptr<kit::Label>& tabLabel(int n) const { return tabLabels_[n - 1]; }
    int currentClass() const { return _current_index; }

    // The strip's cells show the photo itself ("原图") and the photo in each look, drawn small
    // on a worker once the strip has all its cells; a cell keeps its own picture until then.
    // A new call (or the tool going) stops the previous job.
    void showLookPreviews();
    // Side of the previews in pixels (the cells' thumbnails are 40 points).
    static constexpr double kPreviewSide = 80;
    // Draws one preview: the small photo in the look of `key`, on a worker. Process-wide and
    // taken when a job starts; empty is the editor's own pipeline. Returns the one replaced.
    using PreviewLook = std::function<kit::ImagePtr(const kit::ImagePtr& photo, const std::string& key)>;
    static PreviewLook installPreviewLook(PreviewLook look);

private:
    struct PreviewJob;  // what the tool and its preview job share
    void askForProcessing() { deal_image_depend_type(); }
    void makeLookPreviews();
    void stopLookPreviews();
    void setTabImages(int current);

    std::shared_ptr<scroll_view_base> scroll_base;
    std::string _current_key;
    std::string _last_key;
    std::vector<std::string> pre_colorEffectArry;
    std::vector<float> pre_color_alpha_arry;
    bool isEffectChanged = false;
    std::shared_ptr<kit::ScrollView> colorScrollview;
    std::vector<std::shared_ptr<kit::Button>> colorbuttonlist;
    std::shared_ptr<kit::Button> color_yes_button;
    std::shared_ptr<kit::Button> tabs_[4];
    std::shared_ptr<kit::Label> tabLabels_[4];
    int _current_index = 1;
    std::weak_ptr<create_color_scroll_delegate> create_scroll_delegate_;
    std::map<std::string, bool> some_ui_hidden_state_dic;
    kit::Observation stripBuilt_;
    std::shared_ptr<PreviewJob> previews_;
    uint64_t frameChanges_ = 0;  // a frame made for an earlier change is not laid out
};
