#pragma once
// What a member's works list and follow / fan lists share: a count row, a row per record held
// (never more than the service's total), a load-more row, paging ten at a time by that row or
// by a drag past the end, and thumbnails fetched on a queue over the disk cache and decoded on
// workers (the table shows them once the page's have all come). One list
// request at a time: a new one cancels the last, whose late reply is never read.
#include <map>
#include <memory>
#include <string>

#include "kit/net/OutsidePictures.h"
#include "kit/graphics/Image.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/RequestQueue.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ActivityIndicatorView;
}

class PagedListScreen : public kit::ViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    static constexpr int kPageSize = 10;
    ~PagedListScreen() override;

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    void scrollViewDidEndDragging(kit::ScrollView* sv, bool willDecelerate) override;

    // A further page (the load-more row, or a drag past the end when `fromDrag`).
    void requestMore(bool fromDrag);
    void back();

    int total() const { return total_; }
    bool isLoading() const { return isLoading_; }
    bool firstReplyArrived() const { return firstReplyArrived_; }
    const std::shared_ptr<kit::TableView>& tv() const { return tv_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& loadingView() const { return loadingView_; }
    kit::ImagePtr iconFor(const std::string& url) const;

protected:
    PagedListScreen() = default;
    // The list's addresses and reading; readPage answers false for a body that is not XML.
    virtual std::string firstPageUrl() const = 0;
    virtual std::string pageUrl(size_t held) const = 0;
    virtual size_t heldCount() const = 0;
    virtual bool readPage(const std::string& body, bool first) = 0;
    virtual void firstPageFailed() {}
    virtual void firstPageUnreadable() {}
    // Rows.
    virtual double countRowHeight() const = 0;
    virtual double itemRowHeight() const = 0;
    virtual kit::TableViewCellPtr countCell(kit::TableView* tv) = 0;
    virtual kit::TableViewCellPtr itemCell(kit::TableView* tv, size_t index) = 0;
    virtual void itemSelected(size_t index) = 0;
    virtual std::string iconUrlAt(size_t index) const = 0;
    // The size in points the rows show a thumbnail at: it is decoded no larger.
    virtual kit::Size iconShownSize() const = 0;
    virtual void rowsCounted(double totalHeight) { (void)totalHeight; }

    void setTotal(int t) { total_ = t; }
    void loadIconWithUrlInBlog(size_t start);
    std::map<std::string, kit::ImagePtr>& icons() { return icon_; }
    kit::NavigationController* pushingNavigation() const;
    std::string title_;

private:
    void startList(const std::string& url, bool first);
    void listFinished(kit::HttpRequest& r, bool first, size_t heldBefore);
    void requestIcon(const std::string& url, size_t index);
    void processImgWithRequest(kit::HttpRequest& r);
    kit::PictureWish iconWish() const;
    void iconsSettled();
    void stopSpinner();

    std::shared_ptr<kit::TableView> tv_;
    std::shared_ptr<kit::ActivityIndicatorView> loadingView_;
    std::map<std::string, kit::ImagePtr> icon_;
    int total_ = 0;
    bool isLoading_ = false;
    bool firstReplyArrived_ = false;
    kit::HttpRequestPtr myRequest_;
    std::shared_ptr<kit::RequestQueue> queue_;
    kit::PictureAsks iconDecodes_;  // the disk cache's copies by key, replies by address
};
