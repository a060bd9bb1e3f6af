#pragma once
// A member's work ("作品详情"): the title, every piece as a full-width picture with its caption,
// then the text, in one scrolling column. Pictures download two at a time into private
// temporary files, are turned upright and scaled to the screen's width on a worker, and are
// held in a ten-entry memory cache over the disk cache (unscaled there); a copy on disk is
// decoded on a worker too, its row measured from its header meanwhile.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/net/OutsidePictures.h"
#include "kit/graphics/Image.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/RequestQueue.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ProgressHUD;
}

// One piece of a work: a caption and the picture's address.
struct Piece {
    std::string title;
    std::string imageUrl;
};

class RichPicViewCell : public kit::TableViewCell {
public:
    explicit RichPicViewCell(std::string reuseIdentifier);
    void layoutSubviews() override;
    const std::shared_ptr<kit::ImageView>& pic() const { return pic_; }
    const std::shared_ptr<kit::Label>& title() const { return title_; }

private:
    std::shared_ptr<kit::ImageView> pic_;
    std::shared_ptr<kit::Label> title_;
};

// The scaling of the work pieces, and a two-kind picture cache (avatars, post pictures).
class ImagesManager {
public:
    // Turned upright first, then scaled to cover the size and cut around its centre.
    static kit::ImagePtr resizeImageToNewSize(const kit::ImagePtr& image, kit::Size newSize);
    // The size a piece is kept at: the screen's pixel width, aspect kept (heights truncated).
    static kit::Size pieceSize(const kit::ImagePtr& image);

    using Arrived = std::function<void(const kit::ImagePtr&)>;

    ImagesManager();
    // type 0: avatar, 1: post picture; nullptr for an empty address or another type. The kept
    // picture, else the placeholder; a disk-cache copy not kept yet is decoded and scaled off
    // the main thread, kept, and handed to `arrived` while the manager lives.
    kit::ImagePtr getImageWithUrl(const std::string& url, int type, Arrived arrived = {});

private:
    std::map<std::string, kit::ImagePtr> icons_, zorazImages_;
    kit::ImagePtr userPlaceholder_, hotPlaceholder_;
    kit::PictureAsks decodes_;  // by type and address
};

class RichPicViewController : public kit::ViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "作品详情";
    static constexpr size_t kMemoryLimit = 10;
    static constexpr int kConcurrentDownloads = 2;
    static constexpr int kContentTag = 1000;

    explicit RichPicViewController(std::string nibName = "RichPicViewController");
    ~RichPicViewController() override;

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }

    void setAid(const std::string& aid, const std::string& bid);
    void setItem_id(const std::string& itemId, const std::string& itemType);
    // Reads a work reply; false when it was not one (nothing changes then).
    bool parseXmlData(const std::string& data);

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    void scrollViewDidEndDecelerating(kit::ScrollView*) override;
    void goBack();

    const std::string& itemId() const { return itemId_; }
    const std::string& itemType() const { return itemType_; }
    const std::string& aid() const { return aid_; }
    const std::string& bid() const { return blogId_; }
    const std::string& blogTitle() const { return blogTitle_; }
    const std::string& content() const { return content_; }
    const std::string& userid() const { return userid_; }
    const std::string& userName() const { return userName_; }
    const std::vector<Piece>& items() const { return items_; }
    double contentHeight() const { return contentHeight_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return table_; }
    // Held in memory now, by address (tests).
    kit::ImagePtr memoryImage(const std::string& url) const;
    size_t memoryCount() const { return images_.size(); }
    const std::set<std::string>& imgsDownload() const { return imgsDownload_; }
    bool needToReloadData() const { return needToReloadData_; }
    // Pictures asked of the door and not answered yet (tests wait for none): an ask replaced
    // or dropped no longer counts.
    int picturesInWork() const { return int(diskDecodes_.pendingCount()); }

private:
    void requestWork(const std::string& path);
    void workFinished(kit::HttpRequest& r);
    void removeOverlay();
    kit::ImagePtr pictureFor(const std::string& url);
    void remember(const std::string& url, kit::ImagePtr image);
    bool checkIfNeedToDownload(const std::string& url);
    void addImageUrlToQueue(const std::string& url);
    void imgRequestFinished(kit::HttpRequest& r, const std::string& path);
    void pictureReady(const std::string& url, kit::ImagePtr scaled);
    void dropDownload(const std::string& slot);
    double pieceHeight(kit::Size picture, const std::string& caption) const;

    std::string nibName_;
    std::string aid_, blogId_, itemId_, itemType_;
    std::string blogTitle_, content_, userid_, userName_;
    std::vector<Piece> items_;
    double contentHeight_ = 30;
    kit::ImagePtr placeholder_;
    std::map<std::string, kit::ImagePtr> images_;
    std::set<std::string> imgsDownload_;
    kit::HttpRequestPtr request_;
    std::shared_ptr<kit::RequestQueue> queue_;
    std::shared_ptr<kit::TableView> table_;
    std::shared_ptr<kit::ProgressHUD> overlay_;
    bool needToReloadData_ = false;
    std::map<std::string, std::string> downloaded_;  // by slot: the downloaded file its ask holds until it ends
    kit::PictureAsks diskDecodes_;  // the disk cache's copies by key, downloads by "download:" and address
};
