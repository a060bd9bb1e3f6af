#pragma once
// The @-friend picker: one tab per network (own community, Devo Zoraz, Tencent Zoraz,
// Renren), each with its recently mentioned friends and all friends under index titles. A tap
// ticks a friend, pulling the list fetches the network again, saving hands the ticked friends
// of every network to the composer. Lists are built on a worker and handed to the main loop
// before the table reloads.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/posting/FriendSources.h"
#include "Classes/posting/FriendWrapper.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class HttpRequest;
class PullToRefreshHeader;
}  // namespace kit

using FriendDict = std::map<std::string, std::string>;

class ZorazFriend {
public:
    virtual ~ZorazFriend() = default;
    // One {"uid", "name", "partner_name"} per chosen friend.
    virtual void returnFriends(const std::vector<FriendDict>& friends) = 0;
    virtual void returnDownLoadState(bool) {}
};

// A row of the list: the record in a drawn view (name, tick, rounded avatar).
class FriendView : public kit::View {
public:
    // The avatar's side in points; the stored files hold no more than that at the screen's scale.
    static constexpr double kAvatarSide = 43;
    explicit FriendView(const kit::Rect& frame = {});
    void setFriendWrapper(std::shared_ptr<FriendWrapper> f);
    const std::shared_ptr<FriendWrapper>& friendWrapper() const { return friendWrapper_; }
    void setHighlighted(bool h);
    bool editing = false;
    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

private:
    void loadAvatar();
    std::shared_ptr<FriendWrapper> friendWrapper_;
    bool highlighted_ = false;
    kit::ImagePtr avatar_;  // rounded, once decoded off the main thread
    kit::PictureAsks avatarAsks_;
};

class CustomFriendCell : public kit::TableViewCell {
public:
    explicit CustomFriendCell(std::string reuseIdentifier);
    void setFriendWrapper(std::shared_ptr<FriendWrapper> f) { friendView->setFriendWrapper(std::move(f)); }
    void redisplay() { friendView->setNeedsDisplay(); }
    std::shared_ptr<FriendView> friendView;
};

class ZorazFriendViewCtl : public kit::ViewController,
                           public GetFriendShip,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "请选择要@的人";
    static constexpr const char* kTabDefault = "config_weibof_friend_selected_idx";
    static constexpr int kRecentTag = 5;
    static constexpr int kAllTag = 4;
    static const std::vector<std::string>& idx_partner_name();  // "VEXA", "devo", "qq", "renren"

    static std::shared_ptr<ZorazFriendViewCtl> initWithSelectedFriends(
        std::vector<std::shared_ptr<FriendWrapper>> friends);
    ~ZorazFriendViewCtl() override;

    void setAtEnable(int index, bool enable, bool share);
    void setVexaUid(std::string id) { uids_[0] = std::move(id); }
    void setDevoUid(std::string id) { uids_[1] = std::move(id); }
    void setQqUid(std::string id) { uids_[2] = std::move(id); }
    void setRenrenUid(std::string id) { uids_[3] = std::move(id); }
    const std::string& uid(int index) const { return uids_[index]; }
    void setQTokenKey(std::string t) { QTokenKey_ = std::move(t); }
    void setQTokenSecret(std::string t) { QTokenSecret_ = std::move(t); }
    void setDelegate(std::weak_ptr<ZorazFriend> d) { delegate_ = std::move(d); }

    std::map<std::string, bool>& getFriendDone() { return getFriendDone_; }
    bool hasTitles(const std::string& network) const;
    std::vector<std::shared_ptr<FriendWrapper>>& allSelectFriends() { return allSelectFriends_; }
    int default_idx() const { return default_idx_; }
    bool isFreshing() const { return freshing_; }
    bool showsAll(int index) const { return allView_[index]; }
    kit::TableView* table() const { return friend_tbl_.get(); }
    kit::PullToRefreshHeader* refreshHeader() const { return refreshHeaderView_.get(); }

    // Loads one network's lists from the friend database (on the calling thread); true when
    // the network has rows.
    bool tbl_data_init(const std::string& network, const std::string& uid);
    // Starts the network's source with the picker listening.
    void startSource(int index);
    void getFriends(int index);
    void getFriendFinish(int network) override;
    void getFriendErr(int network) override;
    void save();
    void cancel();
    // Pull to refresh: unticks every chosen friend and fetches the open network again.
    void pullToRefresh();

    static std::string getZorazImgFolder() { return DBOper::getZorazImgFolder(); }
    // The chosen-friends file of a network (a keyed archive of {"uid", "name"} entries):
    // writes the list when asked, then reads it back.
    static std::optional<std::vector<FriendDict>> sync_friend_selected_disk(const std::vector<FriendDict>& list,
                                                                            const std::string& network, bool write);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(kit::TableView*) override;
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    std::vector<std::string> sectionIndexTitlesForTableView(kit::TableView*) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 60; }
    double tableViewHeightForHeaderInSection(kit::TableView*, int) override;
    kit::ViewPtr tableViewViewForHeaderInSection(kit::TableView*, int section) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    // The pull-to-refresh header follows the list's drags.
    void scrollViewDidScroll(kit::ScrollView* sv) override;
    void scrollViewDidEndDragging(kit::ScrollView* sv, bool willDecelerate) override;

    // One network's lists as read from the database, built off the main loop.
    struct NetworkLists {
        std::vector<std::string> titles;
        std::map<std::string, std::vector<std::shared_ptr<FriendWrapper>>> byTitle;
        std::vector<std::shared_ptr<FriendWrapper>> recent;
    };
    // Any thread (the benchmark times it too).
    static std::optional<NetworkLists> readLists(const std::string& network, const std::string& uid);

private:
    void apply(const std::string& network, NetworkLists lists);

    ZorazFriendViewCtl() = default;
    void seg_ctrl_change(int index);
    void seg_ctrl_select_change(bool all);
    void seg_ctrl_setimg();
    void refreshHeaderLoading();
    void refreshHeaderLoadDone();
    void tbl_init_finish();
    void set_friend_selected();
    void get_friend_image(const std::shared_ptr<FriendWrapper>& f);
    // Scales and writes a decoded avatar on a worker, then marks it in the database.
    void storeAvatar(std::weak_ptr<FriendWrapper> wf, const std::string& body, kit::ImagePtr picture,
                     const std::string& uri, const std::string& key);
    const std::vector<std::shared_ptr<FriendWrapper>>& rowsOf(int section) const;
    std::string network() const { return idx_partner_name()[size_t(default_idx_)]; }

    std::weak_ptr<ZorazFriend> delegate_;
    std::string uids_[4];
    std::string QTokenKey_, QTokenSecret_;
    struct Enable {
        bool enable = false, share = false;
    };
    std::map<int, Enable> enable_idx_;
    int default_idx_ = 0;
    bool allView_[4] = {false, false, false, false};
    bool needFresh_ = false;
    bool freshing_ = false;
    std::map<std::string, std::vector<std::string>> allKeys_;
    std::map<std::string, std::map<std::string, std::vector<std::shared_ptr<FriendWrapper>>>> allFriendData_;
    std::map<std::string, std::vector<std::shared_ptr<FriendWrapper>>> allHadSelectedFriendData_;
    std::vector<std::shared_ptr<FriendWrapper>> allSelectFriends_;
    std::vector<std::shared_ptr<FriendWrapper>> tmpAllSelectFriends_;
    std::vector<std::shared_ptr<FriendWrapper>> selectedAtFriends_;
    std::map<std::string, bool> getFriendDone_;
    std::vector<std::shared_ptr<kit::HttpRequest>> networkQueue_;
    std::shared_ptr<kit::TableView> friend_tbl_;
    std::shared_ptr<kit::Button> tabs_[4];
    std::shared_ptr<kit::Button> recentBtn_, allBtn_;
    std::shared_ptr<kit::PullToRefreshHeader> refreshHeaderView_;
    std::shared_ptr<void> headerBridge_;  // the header's delegate, held here
    kit::PictureAsks avatarDownloads_;    // downloaded avatars, by partner key and file name
};
