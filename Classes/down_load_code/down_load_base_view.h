#pragma once
// The download panel of one material pack: a paged grid of the items its manager offers,
// whose icons a worker of the panel fetches one by one, and a paged grid of the downloaded
// items to delete ("管理已下载"). It reports the chosen keys to its manager, shows each
// item's progress ("下载完毕", "下载失败") and closes on the back button, after "下载" when it
// was opened from a strip, and after a confirmed deletion. The frame and decoration panels
// differ only in how they report the choice.
//
// Main thread only, except the icon worker (it only fetches, writes and decodes files and
// hands each cell to the main thread), the manage cells' icons (decoded on the worker pool,
// shown when ready) and the two progress calls, which come on the download worker and are
// handed to the main thread too. Downloaded files decode within the icon budget.
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/down_load_code/down_load_base.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

namespace kit {
class Button;
class ImageView;
class Label;
class PictureAsks;
}  // namespace kit
class LXPageControl;
class UIProgressBar;

// The host's side: the panel has left the screen.
class down_load_base_view_removeFromView {
public:
    virtual ~down_load_base_view_removeFromView() = default;
    virtual void down_load_base_view_removeFromSuperView() = 0;
};

// The manager's side of its panel.
class down_load_base_view_delegate {
public:
    virtual ~down_load_base_view_delegate() = default;
    // Every path by which the panel leaves the screen passes here first.
    virtual void down_load_base_will_remove_from_superview() = 0;
};

class down_load_base_view : public kit::View,
                            public down_load_data_for_change_progress,
                            public kit::ScrollViewDelegate,
                            public kit::AlertViewDelegate {
public:
    static constexpr const char* kDefaultTitle = "装饰素材";
    static constexpr const char* kManageTitle = "已下载素材";
    static constexpr const char* kDone = "下载完毕";
    static constexpr const char* kFailed = "下载失败";
    static constexpr const char* kNoneLeft = "(已经没有了，全部都下载完了哦)";
    static constexpr const char* kNoneDownloaded = "(还没有已下载的)";
    static constexpr int kTitleTag = 999;
    static constexpr int kDeleteAlertTag = 10101;
    // Icons narrower or lower than this are left out.
    static constexpr int kMinIconPixels = 50;

    struct Lists {
        const std::vector<std::string>* offers = nullptr;  // required
        const std::vector<std::string>* bigIcons = nullptr;
        const std::vector<std::string>* manage = nullptr;  // required
        const std::vector<std::string>* offerNames = nullptr;
        const std::vector<std::string>* manageNames = nullptr;
        std::string baseUrl;  // required
        bool noStrip = false;
    };

    // initWithFrame:with_download_array:...:with_flag: — none when the offer keys, the
    // manage keys or the base URL is missing. The icon worker starts at once.
    template <typename T>
    static std::shared_ptr<T> initWithFrame(const kit::Rect& frame, const Lists& lists) {
        if (!lists.offers || !lists.manage || lists.baseUrl.empty()) return nullptr;
        auto panel = kit::View::make<T>(frame);
        panel->build(lists);
        return panel;
    }

    explicit down_load_base_view(const kit::Rect& frame);
    ~down_load_base_view() override;

    void setTitleText(const std::string& text);
    const std::string& titleText() const { return titleText_; }
    // Hooks the managers call; they do nothing.
    void set_close_show() {}
    void set_some_info_before_goto_xml() {}
    void init_change() {}

    // The bar of an offered item, lent to its download (the cell then takes no taps and
    // shows no name); none for a key without a label.
    virtual std::shared_ptr<UIProgressBar> return_progress_view_by_key(const std::string& key);
    void down_load_change_state_end(const std::string& key) override;
    void down_load_change_state_fail(const std::string& key) override;

    void setDelegate(std::weak_ptr<down_load_base_view_delegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<down_load_base_view_delegate> delegate() const { return delegate_.lock(); }
    void setRemove_delegate(std::weak_ptr<down_load_base_view_removeFromView> d) { remove_delegate_ = std::move(d); }
    std::shared_ptr<down_load_base_view_removeFromView> remove_delegate() const { return remove_delegate_.lock(); }
    std::shared_ptr<down_load_base_view_removeFromView> removeDelegate() const { return remove_delegate(); }

    // The buttons' actions.
    void pressed_delete();  // back
    void pressed_down_load();
    void delete_event();
    void manage_event();
    void search_had_download_event();
    void selectAllItem();
    void pressed_down_load_array(int tag);
    void pressed_delete_array(int tag);
    // Leave once the icon worker has ended, reporting the selection first (or only leaving);
    // nothing while it still runs.
    void chect_state_change_down_load();
    void check_delete_event();
    void chect_state_change_delete();
    // Close towards another screen: the manager and the host are told and let go. The cover
    // variant also tells the counts to refresh and leaves; the photo variant stays on screen.
    virtual void pressed_goto_cover() {}
    virtual void pressed_goto_photo() {}
    static constexpr const char* kCountChanged = "change_number";

    // The page dots of a grid (after a deceleration, a mode change, and once after creation).
    void updatePageControlWithScrollView(kit::ScrollView* grid);

    void scrollViewDidEndDecelerating(kit::ScrollView* scrollView) override;
    void alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) override;

    // What a test or the tour reads.
    const std::vector<std::string>& downloadSelection() const { return _want_down_load_array; }
    const std::vector<std::string>& deleteSelection() const { return _want_delete_array; }
    bool inManageMode() const;
    // A downloaded file an offer cell may show (read by the icon worker).
    struct IconFile;
    // The icon worker has ended and every offer cell's picture has come and been placed.
    bool iconWorkerDone() const;
    // Offered keys placed in the grid, by slot.
    std::vector<std::string> placedKeys() const;
    const std::shared_ptr<kit::ScrollView>& downloadGrid() const { return _down_load_scrollview; }
    const std::shared_ptr<kit::ScrollView>& manageGrid() const { return _manager_scrollview; }
    std::shared_ptr<kit::Label> labelForKey(const std::string& key) const;
    std::shared_ptr<kit::ImageView> checkMarkForKey(const std::string& key) const;
    const std::shared_ptr<LXPageControl>& pageControl() const { return _pageControl; }
    static kit::Rect design(const kit::Rect& r);

protected:
    // Tells the manager and the host that the panel goes, and forgets both.
    void letGoOfDelegates();
    void stopIconWorker() { _is_over_flag = true; }
    // Subclasses report the choice to their manager.
    virtual void down_load(const std::vector<std::string>& selection) { (void)selection; }
    virtual void delete_downloaded(const std::vector<std::string>& selection) { (void)selection; }

private:
    struct Slot {
        kit::Rect button, check, label, manageLabel;
    };
    void build(const Lists& lists);
    void buildFrame();
    void buildLabels();
    void buildDownloadGrid();
    void buildManageGrid();
    void down_load_by_array();
    // Places an offered item's cell in slot n (main thread).
    void placeCell(int n, size_t offerIndex, const kit::ImagePtr& picture);
    // The offer cells' pictures come from the picture door and are placed in offer order.
    struct IconQueue;
    void askIcon(size_t offerIndex, std::vector<IconFile> files);
    void askIconFile(size_t offerIndex);
    void placeReadyIcons();
    void iconsListed(bool stopped);
    void showEmptyText(kit::ScrollView& grid, const char* text);
    // A manage cell's downloaded icon, decoded on a worker and shown when ready.
    void showDownloadedIcon(const std::shared_ptr<kit::Button>& button, const std::string& path,
                            const std::string& key);
    void leaveScreen();
    void tellManagerLeaving();
    void dismissOverlay();
    void finish(const std::string& key, bool failed);
    Slot slot(int n) const;
    int cellsPerPage() const;
    double gridHeight() const;  // S, in design units

    std::vector<std::string> _down_load_array;
    std::optional<std::vector<std::string>> _down_load_120_array;
    std::optional<std::vector<std::string>> _download_name_array;
    std::vector<std::string> _manager_array;
    std::optional<std::vector<std::string>> _download_manager_array;
    std::string _download_base_url;
    std::vector<std::string> _want_down_load_array;
    std::vector<std::string> _want_delete_array;
    std::map<std::string, std::shared_ptr<kit::Label>> _down_load_label_dic;
    std::map<std::string, std::shared_ptr<kit::ImageView>> _download_effect_array;
    std::map<int, size_t> _down_load_reflect;
    std::map<std::string, std::string> _mask_img_view_dic;
    std::vector<std::shared_ptr<kit::ImageView>> _delete_effect_array;
    std::shared_ptr<kit::ScrollView> _down_load_scrollview, _manager_scrollview;
    std::shared_ptr<kit::View> _load_move_image_view;
    std::shared_ptr<kit::ImageView> sucaiBar;
    std::shared_ptr<kit::Button> downloadButton, delete_button, manage_frame_button, xx_button, select_all_button;
    std::shared_ptr<LXPageControl> _pageControl;
    std::shared_ptr<kit::View> _down_load_alter_view;  // no path shows one yet
    std::string titleText_;
    bool _did_pressed_show = false;
    std::atomic<bool> _is_over_flag{false};  // set on the main thread, read by the icon worker
    bool _did_xx = false;
    std::atomic<bool> _download_over_flag{true};
    std::weak_ptr<down_load_base_view_delegate> delegate_;
    std::weak_ptr<down_load_base_view_removeFromView> remove_delegate_;
    std::unique_ptr<IconQueue> icons_;
    std::unique_ptr<kit::PictureAsks> pictures_;  // dropped with the panel
};

// The frame manager's side of the frame panel.
class frame_down_load_delegate : public virtual down_load_base_view_delegate {
public:
    virtual void down_load_frame(const std::vector<std::string>& keys) { (void)keys; }
    virtual void delete_down_load_frame(const std::vector<std::string>& keys) { (void)keys; }
};

class decorate_down_load_delegate : public virtual down_load_base_view_delegate {
public:
    virtual void down_load_decorate(const std::vector<std::string>& keys) { (void)keys; }
    virtual void delete_down_load_decorate(const std::vector<std::string>& keys) { (void)keys; }
};

class frame_down_load_view : public down_load_base_view {
public:
    using down_load_base_view::down_load_base_view;
    void pressed_goto_cover() override;

protected:
    void down_load(const std::vector<std::string>& selection) override;
    void delete_downloaded(const std::vector<std::string>& selection) override;
};

class decorate_down_load_view : public down_load_base_view {
public:
    using down_load_base_view::down_load_base_view;
    void pressed_goto_cover() override;
    void pressed_goto_photo() override;

protected:
    void down_load(const std::vector<std::string>& selection) override;
    void delete_downloaded(const std::vector<std::string>& selection) override;
};
