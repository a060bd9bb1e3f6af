#pragma once
// The material strip: a horizontal row of thumbnail cells for colour looks, frames and
// decorations, built from a pack manager's place, name and flag maps and a selected key.
// Built-in cells are placed at once; the others follow once a worker has read their bundle
// pictures and the picture door has answered for their downloaded ones, and the strip then
// posts "refreshScrollPage" and scrolls the selection into view. A cell placed before its
// downloaded picture is decoded shows an empty thumbnail until the door answers. A strip may
// carry a "下载更多" cell with a count badge. Cells show the download state of their item.
//
// Threads: every placement and state change runs on the main thread; a call from another
// thread (a pack manager's download worker) is handed to the main thread, so the worker's
// cells and a manager's appends never overlap. A download-success pass that arrives while
// a build is under way is held until the build's last cell is in. After teardown() (the
// owner letting go) no further cell is added.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/beauty_view/scroll_base_view_change_delegate.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"

namespace kit {
class Button;
class Label;
class PictureAsks;
}  // namespace kit
namespace material_pictures {
struct Found;
}

namespace strip_flag {
inline constexpr const char* kDownloaded = "0";
inline constexpr const char* kBuiltIn = "1";
inline constexpr const char* kKept = "2";
inline constexpr const char* kListed = "4";
inline constexpr const char* kLoading = "00";
}  // namespace strip_flag

// A cell's way back to its strip.
class _scroll_unit_change_effect {
public:
    virtual ~_scroll_unit_change_effect() = default;
    virtual void change_effect_by_key(const std::string& key) = 0;
    virtual void down_load_by_key(const std::string& key) = 0;
};

// One cell: the thumbnail of its item, its name under it, and over the thumbnail a mask for
// an item that is not ready (listed only, or loading).
class scroll_unit : public kit::ImageView {
public:
    static constexpr const char* kListedMask = "beauty_danamic_small.png";
    static constexpr const char* kWaitMask = "kandrel_item_wait.png";
    static constexpr const char* kLoadingMask = "kandrel_item_loading.png";
    static constexpr const char* kSpecialBackground = "beautyEffect.png";

    explicit scroll_unit(const kit::Rect& frame);

    // initWithFrame:with_name:with_image_key:with_flag: — nullptr without a key or a flag.
    // `thumb` is the item's picture when the caller has it; else the thumbnail stays empty
    // until the strip fills it (setThumbnail).
    static std::shared_ptr<scroll_unit> create(const kit::Rect& frame, const std::string& name, const std::string& key,
                                               const std::string& flag, kit::ImagePtr thumb = nullptr);
    // initWithSpecialFrame:... — the decoration grid's cell: no name, a framed thumbnail.
    static std::shared_ptr<scroll_unit> createSpecial(const kit::Rect& frame, const std::string& name,
                                                      const std::string& key, const std::string& flag,
                                                      kit::ImagePtr thumb = nullptr);

    const std::string& key() const { return _img_key; }
    const std::string& flag() const { return _img_flag; }
    void set_flag(const std::string& flag) { _img_flag = flag; }
    void setDelegate(std::weak_ptr<_scroll_unit_change_effect> d) { delegate_ = std::move(d); }
    const std::shared_ptr<kit::ImageView>& mask() const { return _mask_img_view; }
    const std::shared_ptr<kit::ImageView>& thumbnail() const { return thumb_; }
    const std::shared_ptr<kit::Label>& nameLabel() const { return label_; }
    void setThumbnail(const kit::ImagePtr& picture);

    // The download states; each only for the cell's own key.
    void set_sub_view_down_loading(const std::string& key);
    void set_sub_view_remove_by_key(const std::string& key);
    void set_sub_view_fail_by_key(const std::string& key);
    void set_sub_view_normal_download_fail(const std::string& key);

    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;

private:
    void init_view_with_name(const std::string& name, const kit::ImagePtr& thumb);
    void init_special_view_with_name(const kit::ImagePtr& thumb);
    void addMask(const kit::Rect& over);

    std::string _img_key;
    std::string _img_flag;
    std::shared_ptr<kit::ImageView> _mask_img_view;
    std::shared_ptr<kit::ImageView> thumb_;
    std::shared_ptr<kit::Label> label_;
    std::weak_ptr<_scroll_unit_change_effect> delegate_;
};

// Every strip is also what a pack manager drives (material_strip): the manager holds it
// weakly through the same object the screen shows.
class scroll_view_base : public kit::ScrollView, public _scroll_unit_change_effect, public material_strip {
public:
    using PlaceMap = std::map<std::string, int>;
    using TextMap = std::map<std::string, std::string>;

    static constexpr const char* kRefreshNotification = "refreshScrollPage";
    static constexpr const char* kMarkPicture = "choose_sate.png";
    static constexpr const char* kMoreTitle = "下载更多";
    static constexpr const char* kMorePicture = "dynamic_download_logo.png";
    static constexpr const char* kMorePictureNamed = "dynamic_download_logo2.png";
    static constexpr const char* kBadgePicture = "can_updatecount.png";
    static constexpr double kPitch = 56;

    explicit scroll_view_base(const kit::Rect& frame);
    ~scroll_view_base() override;

    // --- construction; the strip must be held by a shared pointer first (the build's
    // worker replies to it)
    // initWithFrame:with_pos:with_name:with_flag:with_key: — source cell, no download cell.
    void initWithFrame(const PlaceMap& pos, const TextMap& name, const TextMap& flag, const std::string& key);
    // initWithFrame:...with_count:with_key: — download cell first, then the source cell.
    virtual void initWithFrame(const PlaceMap& pos, const TextMap& name, const TextMap& flag, int count,
                               const std::string& key);
    // init_no_source_frame:... — download cell, no source cell.
    void init_no_source_frame(const PlaceMap& pos, const TextMap& name, const TextMap& flag, int count,
                              const std::string& key);
    // initWithNoSourceFrame:... — the source cell hidden to the left.
    void initWithNoSourceFrame(const PlaceMap& pos, const TextMap& name, const TextMap& flag,
                               const std::string& key);

    // --- rebuild (pack managers, after a download or deletion)
    void clear_and_reinit_pos(const PlaceMap& pos, const TextMap& name, const TextMap& flag, int count,
                              const std::string& key) override;
    void clear_and_reinit_pos(const PlaceMap& pos, const TextMap& name, const TextMap& flag, const std::string& key);

    // --- selection
    void change_effect_by_key(const std::string& key) override;
    void change_effect_bg_by_key(const std::string& key);
    void set_effect_key(const std::string& key) { _current_effect_key = key; }
    const std::string& currentKey() const { return _current_effect_key; }
    virtual void effect_had_change() {}

    // --- cells and badge
    // Appends one cell (a pack manager's newly downloaded item).
    void scroll_add_view_by_name(const std::string& name, const std::string& key, const std::string& flag) override;
    void minus_down_load_count_label() override;
    virtual void down_load(kit::Button* sender) { (void)sender; }
    void down_load_by_key(const std::string& key) override;
    virtual void down_load_img_by_key(const std::string& key) { (void)key; }
    virtual std::string return_source_str() const { return ""; }
    virtual std::string return_source_name() const { return ""; }

    // --- download states (every cell of the key)
    void downloading_by_key(const std::string& key) override;
    void down_load_success(const std::string& key) override;
    void down_load_fail(const std::string& key) override;
    void down_load_normal_fail(const std::string& key) override;
    kit::ViewPtr strip_view() override { return sharedAs<kit::View>(); }

    // The owner lets go: a running build adds nothing more and held passes are dropped.
    void teardown();

    // The change call goes to this object when it has the strip kind's interface.
    void setStripDelegate(std::weak_ptr<scroll_base_view_change_delegate> d);
    std::shared_ptr<scroll_base_view_change_delegate> stripDelegate() const { return stripDelegate_.lock(); }

    // --- what tests and owners look at
    const std::map<std::string, kit::Rect>& effectFrames() const { return _effect_frame_dic; }
    const TextMap& leftNeighbours() const { return change_left_effect_dic; }
    const TextMap& rightNeighbours() const { return change_right_effect_dic; }
    std::shared_ptr<scroll_unit> cellForKey(const std::string& key) const;
    std::vector<std::shared_ptr<scroll_unit>> cells() const;
    const std::shared_ptr<kit::ImageView>& selectionMark() const { return _effect_bg; }
    const std::shared_ptr<kit::Button>& downloadButton() const { return _down_load_btn; }
    const std::shared_ptr<kit::Label>& downloadMoreLabel() const { return downloadMoreLabel_; }
    const std::shared_ptr<kit::Label>& countLabel() const { return _down_load_count_label; }
    int count() const { return _count; }
    double pos() const { return _pos; }
    int unitCount() const { return _unit_count; }
    bool isBuilding() const { return _is_loading; }
    bool initOver() const { return _init_over; }

protected:
    // The build's record of the cells left to the worker.
    struct BuildRecord {
        std::vector<std::string> names, keys, flags;
        std::string key;  // the selected key when its cell was not made yet
    };

    void init_scroll_view_by_pos(const PlaceMap& pos, const TextMap& name, const TextMap& flag,
                                 const std::string& key);
    void init_scroll_no_source_view_by_pos(const PlaceMap& pos, const TextMap& name, const TextMap& flag,
                                           const std::string& key);
    // Adds one cell with its picture (nullptr: asked for through the door, see fillThumbnail).
    virtual void addCell(const std::string& name, const std::string& key, const std::string& flag,
                         kit::ImagePtr thumb);
    virtual void add_upload(int count);
    void increment_pos();
    void contentOffset_scroll();
    void clear_ub_view();
    void setCountText();
    // The worker's cells in, then the notification and the scroll.
    void finishBuild(uint64_t build, const BuildRecord& record, const std::vector<kit::ImagePtr>& thumbs);
    // Runs fn on the main thread: at once there, else queued while the strip lives.
    bool onMain(void (scroll_view_base::*fn)(const std::string&), const std::string& key);
    void startWorker(BuildRecord record);
    // Back on the main loop with what the worker found: the door asked for the rest.
    void askBuildPictures(uint64_t build, const BuildRecord& record, std::vector<material_pictures::Found> found);
    void cancelBuildAsks();
    // The cell's thumbnail from the door (a bundle picture at once), while the cell is shown.
    void fillThumbnail(const std::shared_ptr<scroll_unit>& cell);
    // A button's picture by key: the material folder's file through the door, else the bundle's.
    void askButtonPicture(const std::shared_ptr<kit::Button>& button, const std::string& key);
    void placeMark(const kit::Rect& frame);
    void selectOrDefer(const std::string& key, BuildRecord& record);
    static kit::Rect selectionRect(const kit::Rect& cell);

    std::string _current_effect_key;
    std::map<std::string, kit::Rect> _effect_frame_dic;
    TextMap change_left_effect_dic;
    TextMap change_right_effect_dic;
    std::shared_ptr<kit::ImageView> _effect_bg;
    double _pos = 0;
    double inteval = kPitch;
    int _unit_count = 0;
    std::shared_ptr<kit::Button> _down_load_btn;
    std::shared_ptr<kit::Label> downloadMoreLabel_;
    std::shared_ptr<kit::ImageView> badge_;
    std::shared_ptr<kit::Label> _down_load_count_label;
    int _count = 0;
    std::string _back_key;

    // Build state, main thread only.
    bool _is_loading = false;
    bool _init_over = false;
    bool _is_dealloc = false;
    uint64_t build_ = 0;  // a rebuild makes a build's pending end stale
    size_t buildAsks_ = 0;  // slots the last build asked under
    bool askThumbs_ = true;  // false while the build places cells whose pictures it asked for
    std::vector<std::string> heldSuccess_;

    std::weak_ptr<scroll_base_view_change_delegate> stripDelegate_;
    // The cells' and buttons' pictures; dropped with the strip, cancelled by a rebuild.
    std::unique_ptr<kit::PictureAsks> pictures_;
};

// The colour-look strip: source cell "原图".
class color_scroll_view : public scroll_view_base {
public:
    using scroll_view_base::scroll_view_base;
    static std::shared_ptr<color_scroll_view> create(const kit::Rect& frame, const PlaceMap& pos, const TextMap& name,
                                                     const TextMap& flag, const std::string& key);
    std::string return_source_str() const override { return "beauty_SourcePicture.jpg"; }
    std::string return_source_name() const override { return "原图"; }
    void effect_had_change() override;
    // The neighbour before or after the selected look (nothing calls these).
    void color_change_left();
    void color_change_right();
};

// The frame strip: source cell "无边框"; downloads go to the frame pack manager.
class frame_scroll_view : public scroll_view_base {
public:
    using scroll_view_base::scroll_view_base;
    std::string return_source_str() const override { return "beauty_noframe.png"; }
    std::string return_source_name() const override { return "无边框"; }
    void effect_had_change() override;
    void down_load(kit::Button* sender) override;
    void down_load_img_by_key(const std::string& key) override;
    void setShow_delegate(std::weak_ptr<frame_show_down_load_view_delegate> d) { show_delegate_ = std::move(d); }
    std::shared_ptr<frame_show_down_load_view_delegate> show_delegate() const { return show_delegate_.lock(); }

private:
    std::weak_ptr<frame_show_down_load_view_delegate> show_delegate_;
};

// One decoration pack's strip (the collage backgrounds).
class decorate_scroll_view : public scroll_view_base {
public:
    using scroll_view_base::scroll_view_base;
    std::string return_source_str() const override { return "beauty_noframe.png"; }
    std::string return_source_name() const override { return ""; }
    void effect_had_change() override;
    void down_load(kit::Button* sender) override;
    void down_load_img_by_key(const std::string& key) override;
    void setShow_delegate(std::weak_ptr<decorate_show_down_load_view_delegate> d) { show_delegate_ = std::move(d); }
    std::shared_ptr<decorate_show_down_load_view_delegate> show_delegate() const { return show_delegate_.lock(); }

protected:
    std::weak_ptr<decorate_show_down_load_view_delegate> show_delegate_;
};
