#pragma once
// The members who liked one photo, ten at a time, each with avatar, name, the time of the like
// and a follow button; the paged member-list base it stands on; the avatar downloader it shares
// with the reply list; and the like-count button.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/widgets/QueltActionSheet.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ActivityIndicatorView;
class ImageView;
class Label;
}  // namespace kit

class IconDownloaderDelegate {
public:
    virtual ~IconDownloaderDelegate() = default;
    // The downloader's row and its url.
    virtual void iconImageDidLoad(const kit::IndexPath& indexPath, const std::string& url) = 0;
};

// One picture from one address, decoded off the main thread. The disk cache keeps it (when asked) only
// for status 200 and bytes that decode; a failure tells nobody.
class IconDownloader : public std::enable_shared_from_this<IconDownloader> {
public:
    ~IconDownloader();
    void startDownload();
    void cancelDownload();

    std::string url;
    kit::ImagePtr icon;
    std::string identify;
    bool needCache = false;
    kit::IndexPath indexPathInTableView;
    std::weak_ptr<IconDownloaderDelegate> delegate;

    bool isDownloading() const { return imageConnection_ != nullptr || decodes_.pending("icon"); }

private:
    void finished(kit::HttpRequest& r);
    void decoded(const std::shared_ptr<const std::string>& bytes, int status, kit::ImagePtr image);
    kit::HttpRequestPtr imageConnection_;
    kit::PictureAsks decodes_;
};
using IconDownloaderPtr = std::shared_ptr<IconDownloader>;

// A 25-point header: "  共有", the count, then the suffix, each as wide as its text.
kit::ViewPtr makeCountHeader(double width, int count, const std::string& suffix, kit::Color words, kit::Color number);
// "vexa.png" (or a downloaded avatar) cut to 50 x 50 with rounded corners.
kit::ImagePtr roundedAvatar(const kit::ImagePtr& image);

struct YizanInfo {
    std::string userId, userName, userIcon, isFollowed, time;
};
using YizanInfoPtr = std::shared_ptr<YizanInfo>;

class BaseListViewController : public kit::ViewController, public IconDownloaderDelegate {
public:
    BaseListViewController();
    ~BaseListViewController() override;
    void loadView() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }

    kit::TableViewCellPtr cellForMore(kit::TableView* tv);
    void startDownload(const std::string& url, const kit::IndexPath& indexPath, const std::string& identify);
    void iconImageDidLoad(const kit::IndexPath& indexPath, const std::string& url) override;

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    int total() const { return total_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    const std::map<std::string, kit::ImagePtr>& userIcons() const { return userIcons_; }
    const std::map<std::string, IconDownloaderPtr>& imageDownloadsInProgress() const { return downloads_; }

protected:
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    int total_ = 0;
    bool isLoadingMore_ = false;
    std::map<std::string, kit::ImagePtr> userIcons_;
    std::map<std::string, IconDownloaderPtr> downloads_;
    kit::HttpRequestPtr request_;
};

class YizanListViewController : public BaseListViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
public:
    static constexpr int kPageSize = 10;

    YizanListViewController();
    void loadView() override;

    void getZanUserList(const std::string& imageId, const std::string& vid, unsigned from, unsigned count);
    void setTotalUser(unsigned count);
    void loadImagesForOnscreenRows();
    void back();
    void onUser(ExButton& avatar);
    void focus(ExButton& button);
    void cancelFocus(ExButton& button);

    const std::vector<YizanInfoPtr>& items() const { return items_; }
    const std::string& imageId() const { return imageId_; }
    void setImageId(std::string id) { imageId_ = std::move(id); }

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    kit::ViewPtr tableViewViewForFooterInSection(kit::TableView*, int) override;
    double tableViewHeightForFooterInSection(kit::TableView*, int) override { return 44; }
    void scrollViewDidEndDragging(kit::ScrollView*, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView*) override;

private:
    void requestDidFinish(kit::HttpRequest& r);
    void requestDidFail();
    void setFollow(ExButton& button, bool follow);
    void openMember(const std::string& userId);

    std::vector<YizanInfoPtr> items_;
    std::string imageId_;
    std::vector<kit::HttpRequestPtr> followRequests_;
};

// A like count: a small picture, the count and "赞过" after it.
class ZanNumButton : public ExButton {
public:
    explicit ZanNumButton(const kit::Rect& frame);
    void layoutSubviews() override;
    const std::shared_ptr<kit::Label>& title() const { return title_; }
    void setTitle(std::shared_ptr<kit::Label> t) { title_ = std::move(t); }
    const std::shared_ptr<kit::Label>& title2() const { return title2_; }
    const std::shared_ptr<kit::ImageView>& icon() const { return icon_; }

private:
    std::shared_ptr<kit::ImageView> icon_;
    std::shared_ptr<kit::Label> title_;
    std::shared_ptr<kit::Label> title2_;
};
