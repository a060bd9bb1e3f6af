#pragma once
// The editor hub: holds a photo while it is beautified. It owns the editing state (working
// photos, effect slots, adjustment values, stacks, saved layer positions, decoration
// records), shows one screen at a time inside its view (the main screen, tool view 9997,
// or one tool screen), starts processing jobs for the screens, and composes and hands on
// the finished picture ("保存与分享"). Main thread only, except its background set-up.
// Lists are handed out live: a screen that changes an entry changes the editor's state.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/beauty_view/BeautyEditorHub.h"
#include "Classes/beauty_view/PintuViewCallBackDelegate.h"
#include "Classes/beauty_view/deal_image_with_param.h"
#include "Classes/beauty_view/model/decorate_xy_tran.h"
#include "Classes/beauty_view/scroll_base_view_change_delegate.h"
#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "Classes/posting/SendViewController.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

class BeautyMainView;
class color_main_manager;
class decorate_main_manager;
class DealImageDatabase;
class DownloadHost;
class frame_main_manager;
class VirualOpertator;
class vexa_camera_light_compare_view;
class vexa_camera_bh_white_view;
class vexa_camera_sharpen_view;
class beauty_camera_frame_view;
class beauty_camera_color_view;
class beauty_camera_decorate_view;
namespace kit {
class Button;
class View;
class Window;
}  // namespace kit

class BeautyMainViewController : public kit::ViewController,
                                 public BeautyEditorHub,
                                 public ShowBeautyDelegate,
                                 public deal_image_editor_state,
                                 public scroll_base_view_change_delegate,
                                 public add_down_load_delegate,
                                 public down_load_base_view_removeFromView {
public:
    // Tool view numbers.
    static constexpr int kCreated = 9995;
    static constexpr int kMainScreen = 9997;
    static constexpr int kCollageEntry = 10001;
    static constexpr int kBlur = 2012;
    static constexpr int kLight = 2013;
    static constexpr int kTone = 2014;
    static constexpr int kSharpen = 2015;
    static constexpr int kFrames = 2017;
    static constexpr int kColours = 2018;
    static constexpr int kDecorations = 2023;

    static constexpr const char* kNoEffect = "beauty_SourcePicture.jpg";
    static constexpr const char* kSaveFile = "beauty_share_save_image_ajsdhksdf.png";
    static constexpr const char* kPreBlurFile = "pre_sourceImage.png";
    static constexpr const char* kBlurResultName = "SourceImageAfterVirual";

    // initWithNibName:bundle: — the start state, the material database, no frame file; then
    // the material set-up starts, unless the caller starts it later (init_thread_download).
    enum class MaterialSetUp { Start, Later };
    static std::shared_ptr<BeautyMainViewController> create(MaterialSetUp setUp = MaterialSetUp::Start);
    ~BeautyMainViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Off the navigation stack: the frame file of this editor goes.
    void viewDidDisappear(bool animated) override;

    // --- entries
    // Camera and crop step: the photo becomes the working photo and the origin; main screen.
    void fromBili(const kit::ImagePtr& photo);
    // Collage screen: kind 3 is a spliced collage (splice mode for the editor's life).
    void fromPintu(const std::shared_ptr<kit::View>& collage, int traveView, int whichPuzzle);
    void setImageViewOfBeautyNew(const std::shared_ptr<kit::View>& collage);
    void setImageViewOfSubBeauty();
    void showBeauty() override { createView(kMainScreen); }
    void setCallBackDelegate(std::weak_ptr<PintuViewCallBackDelegate> d) { callBackDelegate = std::move(d); }
    std::shared_ptr<PintuViewCallBackDelegate> getCallBackDelegate() const { return callBackDelegate.lock(); }
    void setTraveView(int n) { traveView = n; }
    int getTraveView() const { return traveView; }
    int whichPuzzle() const { return whichPuzzle_; }

    // Shows the screen of a tool view number; an unknown number leaves an empty view and
    // keeps the number.
    void createView(int number) override;
    // Pops the editor, then tells the call-back delegate.
    void goPreviousView();
    // Display size of a photo in the editor (the editor view's width as base).
    kit::Size fit_view(kit::Size size) const;
    // Deletes the blur result and the photo before blur from tmp/.
    void removeViuralimagefromdisk();
    // The background set-up (friend database, leftovers); run by viewDidLoad on a worker.
    void allInit();

    // --- state (lists handed out live)
    std::vector<std::string>& return_effectArry() { return effectArray; }
    std::vector<float>& ReturnSeniorValueArray() { return seniorValueArray; }
    const std::vector<std::string>& return_colorEffectArry() const override { return colorEffectArry; }
    const std::vector<std::string>& return_specialEffectArry() const override { return specialEffectArry; }
    const std::vector<float>& get_special_alpha() const override { return alpha_value_arry; }
    std::vector<std::string>& colorStack() { return colorEffectArry; }
    std::vector<std::string>& specialStack() { return specialEffectArry; }
    std::vector<float>& specialAlpha() { return alpha_value_arry; }
    std::vector<decorate_xy_tran_ptr>& ReturnDecorateTransform() { return decorate_tmp_tran_dic; }
    std::vector<std::shared_ptr<kit::View>>& ReturnDecorateImageView() { return decorate_tmp_imageview_dic; }

    // Blur parameter list (the blur tool's records); kept by reference.
    using VirualParams = std::shared_ptr<std::vector<kit::ValueDict>>;
    void SetViuralParamArry(const VirualParams& list);
    const VirualParams& ReturnVirualParamArry() const { return SeniorVirualArry; }
    void SetViuralParamArryNull() { SeniorVirualArry.reset(); }

    // Working images: entry 0 the working photo, entry 1 the second working image.
    kit::ImagePtr getsourceImage() const;
    kit::ImagePtr return_source_img_at_one() const;
    int returnSourceImageCount() const { return int(sourceImageViewOfBeauty_ShareViewArray.size()); }
    kit::ImagePtr get_image_from_iphoneView() const;
    void replaceSourceImage(const kit::ImagePtr& photo);
    void replaceSourceImageAtOne(const kit::ImagePtr& photo);
    void resetVirualImage();
    void replaceImageOfArray(const kit::ImagePtr& photo);
    kit::ImagePtr originImage() const;

    // Saved layer positions and decoration records.
    void save_xy_transform(const kit::View& top, const kit::View& image, const kit::View& frame,
                           const kit::View& decorate);
    // Nothing when empty.
    const std::map<std::string, decorate_xy_tran_ptr>* get_senior_xy_transform() const;
    void save_xy_transform_with_decorate_array(const std::vector<std::shared_ptr<kit::View>>& views);

    // Flags.
    void set_is_pinjie(bool b) { is_pinjie = b; }
    bool return_flag_is_pinjie() const { return is_pinjie; }
    void set_more_rate_frame_flag(bool b) { more_rate_frame_flag = b; }
    bool return_more_rate_frame_flag() const { return more_rate_frame_flag; }
    void set_deal_image_type(int t) { deal_image_type = t; }
    int get_deal_image_type() const { return deal_image_type; }
    void savebottomscrlOffset(double x, double y) { beautymainscrlOffset = {x, y}; }
    kit::Point bottomScrollOffset() const { return beautymainscrlOffset; }
    bool get_bs_over_flag() const { return bs_over_flag.load(); }
    float touming() const { return touming_value; }
    // The greeting-card word lookup: the editor holds no words, so nothing answers.
    bool return_heka_word_dic_by_key(const std::string& key) const {
        (void)key;
        return false;
    }

    // Processing requests: each builds one job from the state and starts it.
    void deal_img_with_param(const kit::ImagePtr& photo, std::weak_ptr<vexa_camera_deal_img_delegate> d, int type);
    void deal_juge_with_exit_virual_image(std::weak_ptr<vexa_camera_deal_img_delegate> d, int type);
    void deal_pingjie_image(std::weak_ptr<vexa_camera_deal_img_delegate> d);
    void deal_superimposed_image(std::weak_ptr<vexa_camera_deal_img_delegate> d);
    void deal_more_image_withview(const std::shared_ptr<kit::View>& unused,
                                  std::weak_ptr<vexa_camera_deal_img_delegate> d, int type);
    // The job a request would start, built but not started (the requests use it).
    std::shared_ptr<deal_image_with_param> makePhotoJob(const kit::ImagePtr& photo,
                                                        std::weak_ptr<vexa_camera_deal_img_delegate> d, int type);

    // --- materials: the set-up makes the managers on a worker and reads their catalogues;
    // the editor is their download host.
    // Starts the set-up on a worker that holds the editor weakly between its steps.
    void init_thread_download() override;
    // The set-up on the calling thread; returns at once while another runs.
    void download_special_frame();
    void down_load_all_info(const std::shared_ptr<down_load_base>& downloader) override;
    void show_down_load_view(const std::shared_ptr<down_load_base_view>& panel) override;
    void down_load_view_did_need_to_update() override;
    void down_load_base_view_removeFromSuperView() override;
    const std::shared_ptr<DownloadHost>& downloadHost() const { return downloadHost_; }
    // The material host's address of a path.
    static std::string materialUrl(const std::string& path);

    // --- strips and catalogue facts, forwarded to the material managers (made by the
    // material set-up on a worker); a manager not made yet answers nothing.
    using StripDelegate = std::weak_ptr<scroll_base_view_change_delegate>;
    using NameDic = std::map<std::string, std::string>;
    std::shared_ptr<color_main_manager> color_main() const;
    void set_color_main(std::shared_ptr<color_main_manager> manager);
    std::shared_ptr<frame_main_manager> frame_main() const;
    void set_frame_main(std::shared_ptr<frame_main_manager> manager);
    std::shared_ptr<decorate_main_manager> decorate_smoke_main() const;
    std::shared_ptr<decorate_main_manager> decorate_words_main() const;
    std::shared_ptr<decorate_main_manager> decorate_lovely_main() const;
    std::shared_ptr<decorate_main_manager> decorate_poster_main() const;
    // Index 0 smoke, 1 words, 2 cartoon, 3 poster.
    void set_decorate_main(int index, std::shared_ptr<decorate_main_manager> manager);
    // The colour strip of "_class_1" with the editor as its delegate (tool and class unused).
    std::shared_ptr<kit::View> return_img_color_scroll(StripDelegate tool, const std::string& key, const std::string& cls);
    std::shared_ptr<kit::View> return_color_scroll(StripDelegate delegate, const std::string& key, const std::string& cls);
    // The "_class_1" strips of the manager's variants 1 and 2, as above (tool and class unused).
    std::shared_ptr<kit::View> return_2_color_scroll(StripDelegate tool, const std::string& key, const std::string& cls);
    std::shared_ptr<kit::View> return_4_color_scroll(StripDelegate tool, const std::string& key, const std::string& cls);
    std::optional<NameDic> return_color_name_dic(const std::string& cls) const;
    std::optional<std::string> return_color_name_by_key(const std::string& key) const;
    // The same name, " " where the manager answers "无".
    std::optional<std::string> return_name_by_key(const std::string& key) const;
    std::optional<std::string> get_frame_by_color_key(const std::string& key) const;
    // 1 to 4: the first of "_class_1" .. "_class_4" naming the key; 1 when none does.
    int colorNameTag(const std::string& key) const;
    // The frame strip for the key with the editor as delegate (the argument is unused).
    std::shared_ptr<kit::View> return_frame_scroll(StripDelegate unused, const std::string& key);
    // The type the frame strip is built with: 1 on a spliced collage, else 2.
    int frameStripType() const { return is_pinjie ? 1 : 2; }
    std::shared_ptr<kit::View> return_decorate_smoke_scroll(StripDelegate delegate, const std::string& key);
    std::shared_ptr<kit::View> return_decorate_words_scroll(StripDelegate delegate, const std::string& key);
    std::shared_ptr<kit::View> return_decorate_cartoon_scroll(StripDelegate delegate, const std::string& key);
    std::shared_ptr<kit::View> return_decorate_poster_scroll(StripDelegate delegate, const std::string& key);
    // "_class_1" smoke, "_class_2" words, "_class_3" cartoon (the editor as delegate); no
    // strip for any other class.
    std::shared_ptr<kit::View> return_decorate_scroll(StripDelegate delegate, const std::string& key, const std::string& cls);
    // Every manager lets go of its strip.
    void clear_scroll_and_db_main() override;

    // --- save and share
    void goNextView();
    // The composed picture (main thread); nil when the saved positions are incomplete.
    kit::ImagePtr compose_beauty_img();
    void refresh_shareView_img(const kit::ImagePtr& picture, std::optional<std::string> png);
    void startSaveImageToAlbum(const kit::ImagePtr& picture, std::optional<std::string> png);
    void imageDidFinishSaving(const std::string& error);
    void gotoShareView(const kit::ImagePtr& picture);
    void reportThread();
    void recover_from_decorate_trans(kit::View& decorate);
    static constexpr const char* kSavedNotice = "图片已保存";
    // The save tip (the window's view kSaveTipTag): the "don't remind" switch flips and shows
    // its state in the tip's picture kSaveTipSwitchImageTag and stores it under
    // kAlertSaveKey; the confirm button takes the tip away. Nothing builds the tip here.
    static constexpr int kSaveTipTag = 10001;
    static constexpr int kSaveTipSwitchImageTag = 100;
    static constexpr const char* kAlertSaveKey = "alert-save";
    void checkAction(kit::Button* sender);
    void sureBtn(kit::Button* sender);

    // --- screens (for the screens and tests)
    const std::shared_ptr<BeautyMainView>& mainScreen() const { return beautyView; }
    std::shared_ptr<kit::ViewController> currentScreen() const;
    const std::vector<std::shared_ptr<kit::View>>& collageViews() const { return cameraView1; }
    const std::vector<kit::ImagePtr>& collagePhotos() const { return cameraImageArray; }
    const std::shared_ptr<kit::View>& saveOverlay() const { return alterView; }

protected:
    BeautyMainViewController();

private:
    template <typename T>
    std::weak_ptr<T> weakAs() {
        return std::dynamic_pointer_cast<T>(selfController());
    }
    void releaseScreen(int number);
    void buildScreen(int number, int leaving);
    void composeAndSave();
    void storeTwice(const kit::ImagePtr& photo);
    // The application window the editor shows its notices on.
    std::shared_ptr<kit::Window> hostWindow() const;

    std::weak_ptr<PintuViewCallBackDelegate> callBackDelegate;
    std::map<std::string, kit::ImagePtr> imageDic;
    std::shared_ptr<BeautyMainView> beautyView;
    std::vector<std::string> effectArray;
    std::vector<kit::ImagePtr> sourceImageViewOfBeauty_ShareViewArray;
    std::vector<std::shared_ptr<kit::View>> cameraView1;
    std::vector<kit::ImagePtr> cameraImageArray;
    std::vector<float> seniorValueArray;
    VirualParams SeniorVirualArry;
    std::shared_ptr<DealImageDatabase> dbHandle;
    std::weak_ptr<kit::Window> window;
    int deal_image_type = 1;
    bool is_pinjie = false;
    kit::Point beautymainscrlOffset{0, 0};
    float touming_value = 1.0f;
    std::atomic<bool> bs_over_flag{false};  // written by the background set-up
    bool more_rate_frame_flag = true;
    std::vector<std::string> specialEffectArry;
    std::vector<std::string> colorEffectArry;
    std::vector<float> alpha_value_arry;
    std::map<std::string, decorate_xy_tran_ptr> senior_xy_transform;
    std::vector<decorate_xy_tran_ptr> decorate_tmp_tran_dic;
    std::vector<std::shared_ptr<kit::View>> decorate_tmp_imageview_dic;
    std::shared_ptr<kit::View> alterView;
    kit::ImagePtr beuaty_img;
    std::shared_ptr<decorate_main_manager> decorate_main(int index) const;

    // The manager slots and the set-up's lock, shared with the set-up worker, which never
    // holds the editor itself: a gone editor ends the set-up at its next step.
    struct Materials {
        std::mutex network_lock;           // guards the material set-up
        mutable std::mutex managers_lock;  // guards the slots below (the worker writes them)
        std::shared_ptr<color_main_manager> color;
        std::shared_ptr<frame_main_manager> frame;
        std::shared_ptr<decorate_main_manager> decorate[4];
    };
    static void runSetUp(const std::weak_ptr<BeautyMainViewController>& editor, Materials& materials);
    std::shared_ptr<Materials> materials_ = std::make_shared<Materials>();
    std::shared_ptr<DownloadHost> downloadHost_;
    std::shared_ptr<VirualOpertator> virualView;
    std::shared_ptr<vexa_camera_light_compare_view> light_compare_view;
    std::shared_ptr<vexa_camera_bh_white_view> bh_white_view;
    std::shared_ptr<vexa_camera_sharpen_view> sharpen_view;
    std::shared_ptr<beauty_camera_frame_view> frame_view;
    std::shared_ptr<beauty_camera_color_view> color_view;
    std::shared_ptr<beauty_camera_decorate_view> decorate_view;
    int traveView = kCreated;
    int whichPuzzle_ = 0;
};
