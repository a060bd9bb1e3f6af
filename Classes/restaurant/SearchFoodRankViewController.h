#pragma once
// "餐厅排行榜": three rankings of a city's restaurants on a button bar, each row the place,
// the name and a rise or fall mark. Each ranking page's reply is kept under Documents/Xml and
// shown at once the next time while a fresh copy downloads; the list refreshes when pulled
// down, and only the editor's ranking pages by ten. The opener sets the city after making it.
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PullToRefreshHeader.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class SearchFoodRankCell : public kit::TableViewCell {
public:
    explicit SearchFoodRankCell(std::string reuseIdentifier);

    const std::shared_ptr<kit::ImageView>& rankImgView() const { return rankImgView_; }
    const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }

private:
    std::shared_ptr<kit::ImageView> rankImgView_;
    std::shared_ptr<kit::Label> titleLab_;
};

class SearchFoodRankViewController : public kit::ViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate,
                                     public DRNButtonBarDelegate,
                                     public kit::PullToRefreshHeaderDelegate {
public:
    static constexpr const char* kTitle = "餐厅排行榜";
    static constexpr int kPageSize = 10;
    static constexpr int kEditorRanking = 1;
    static constexpr double kRowHeight = 45;

    SearchFoodRankViewController();
    ~SearchFoodRankViewController() override;

    void setCityId(std::string city) { cityId_ = std::move(city); }
    const std::string& cityId() const { return cityId_; }

    // The bar title and request address of ranking 0, 1 or 2.
    static const char* rankingTitle(int ranking);
    static std::string rankingUrl(int ranking);
    // The page's address: the ranking's, then the city (escaped), the first row and the count.
    static std::string pageUrl(const std::string& baseUrl, const std::string& city, int from, int count);
    // Where the reply of a page address is kept: Documents/Xml/<md5 of the address>.xml.
    static std::string storedReplyPath(const std::string& url);

    void requestFoodStoreTable(const std::string& baseUrl, const std::string& city, int from, int count);
    // False (with the alert) for data that is not an XML document; the list is kept then.
    bool parseFoodRankXml(const std::string& data);
    void valueChange(DRNButtonBar* bar) override;
    void reloadTableViewDataSource();
    void doneLoadingTableViewData();
    // The editor's next page (the load-more row's action).
    void loadMore();

    void loadView() override;
    void viewDidLoad() override;

    // Read by tests.
    const std::vector<RestaurantPtr>& foodStoreArr() const { return foodStoreArr_; }
    int clmbarSelect() const { return clmbarSelect_; }
    int recordNum() const { return recordNum_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool isReloading() const { return reloading_; }
    bool isRequesting() const { return changeRequest_ || rankRequest_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<DRNButtonBar>& buttonBar() const { return buttonBar_; }
    const std::shared_ptr<kit::PullToRefreshHeader>& refreshHeader() const { return refreshHeader_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& loadingAni() const { return loadingAni_; }

    // Table.
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewDidScroll(kit::ScrollView*) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool decelerate) override;

    // Pull-to-refresh header.
    void pullToRefreshHeaderDidTriggerRefresh(kit::PullToRefreshHeader*) override { reloadTableViewDataSource(); }
    bool pullToRefreshHeaderIsLoading(kit::PullToRefreshHeader*) override { return reloading_; }

private:
    bool hasMoreRow() const;
    kit::HttpRequestPtr startRequest(const std::string& url, bool show, bool refresh);
    void requestDone(kit::HttpRequest& request);
    void requestError(kit::HttpRequest& request);
    void keepReply(const std::string& url, const std::string& body);
    kit::TableViewCellPtr getcellForMore(kit::TableView* tv);

    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::ActivityIndicatorView> loadingAni_;
    std::string cityId_;
    std::vector<RestaurantPtr> foodStoreArr_;
    bool reloading_ = false;
    bool isLoadingMore_ = false;
    int clmbarSelect_ = 0;
    int recordNum_ = 0;
    std::shared_ptr<kit::PullToRefreshHeader> refreshHeader_;
    std::shared_ptr<DRNButtonBar> buttonBar_;
    kit::HttpRequestPtr rankRequest_;    // the running refresh
    kit::HttpRequestPtr changeRequest_;  // the running ranking page
};
