#pragma once
// "关联餐厅": the restaurant a post is about, chosen from the restaurants of earlier posts, from
// those near the device (ten a page, the launch prefetch first) or by a keyword search in the
// chosen city, whose words are kept. The choice goes to the delegate (the composer).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/base/LocationManager.h"
#include "Classes/restaurant/AddRestaurantViewController.h"
#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/Label.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ActivityIndicatorView;
class HttpRequest;
class Timer;
}  // namespace kit
class CustScrollView;
class ShopRecordDao;

// The composer hears the chosen restaurant through the same answer the add-restaurant screen uses.
using SearNearFoodStoreDelegate = RestaurantPickDelegate;

// A restaurant row: its name above its address, both wrapped by words.
class SearNearFoodStoreCell : public kit::TableViewCell {
public:
    explicit SearNearFoodStoreCell(std::string reuseIdentifier);

    std::shared_ptr<kit::Label> titleLab;
    std::shared_ptr<kit::Label> textLab;

    void layoutSubviews() override;
};

class SearNearFoodStoreViewController : public kit::ViewController,
                                        public kit::TableViewDataSource,
                                        public kit::TableViewDelegate,
                                        public kit::SearchBarDelegate,
                                        public DRNButtonBarDelegate,
                                        public ::LocationManagerDelegate,
                                        public SearchTableDelegate,
                                        public RestaurantPickerHost {
public:
    static constexpr const char* kTitle = "关联餐厅";
    static constexpr const char* kHistoryTab = "关联过的餐厅";
    static constexpr const char* kNearbyTab = "附近餐厅";
    static constexpr const char* kAddItemTitle = "添加";
    static constexpr int kPageSize = 10;
    // A fix older than this many "ddHHmm" units is taken again.
    static constexpr int kFreshStamps = 20;
    static constexpr double kMinimumMove = 100;  // metres
    static constexpr const char* kWordsTable =
        "create table if not exists searchRecord (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,shopName text "
        "UNIQUE);";

    SearNearFoodStoreViewController();
    ~SearNearFoodStoreViewController() override;

    std::shared_ptr<SearNearFoodStoreDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearNearFoodStoreDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<RestaurantPickDelegate> pickDelegate() const override { return delegate_.lock(); }

    void viewDidLoad() override;
    void goBack();
    // Ends a search and opens the add-restaurant form with the search field's text.
    void addRestaurantByUser();

    // Whether a fix stamped `fixStamp` ("ddHHmm" as a number; 0 is none) may still be used at `nowStamp`.
    static bool isFresh(int fixStamp, int nowStamp);
    // The keyword search's path, each value escaped on its own in GB 18030; none when a value
    // cannot be written in it.
    static std::optional<std::string> searchPath(const std::string& keyword, int start, const std::string& city);
    // A nearby or search reply's restaurants ("total" and the elements found by `restaurants`).
    struct Reply {
        unsigned total = 0;
        bool hasTotal = false;
        std::vector<RestaurantPtr> restaurants;
    };
    static std::optional<Reply> readReply(const std::string& bytes, const char* restaurants);

    void loadHistoryData();
    void loadLocationData();
    void getLocation(bool force);
    void reLocation();
    void setCurrentLocation(const kit::Location& fix);
    void searchByCoordinate2D(double latitude, double longitude);
    void requestGetNearFoodStoreList(double latitude, double longitude, int from, int count);
    void moreNearRestaurant();
    void keywordSearch(const std::string& word, int start = 0);
    void keywordSearchMore();
    void cancelSearchBar();

    // Tab bar, locator, overlay.
    void valueChange(DRNButtonBar* bar) override;
    void locationManagerDidReceiveLocation(::LocationManager*, const kit::Location& location) override;
    void locationManagerDidFail(::LocationManager*) override;
    void DismissSearchBar() override { cancelSearchBar(); }

    // Search bar.
    void searchBarTextDidBeginEditing(kit::SearchBar*) override;
    void searchBarTextDidChange(kit::SearchBar*, const std::string& text) override;
    void searchBarSearchButtonClicked(kit::SearchBar*) override;
    void searchBarCancelButtonClicked(kit::SearchBar*) override { cancelSearchBar(); }

    // Table.
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewWillBeginDecelerating(kit::ScrollView*) override;

    // Read by tests.
    int selectedIndex() const { return selectedIndex_; }
    const std::vector<RestaurantPtr>& restaurantArr() const { return restaurantArr_; }
    const std::vector<RestaurantPtr>& searchResults() const { return searchResults_; }
    const std::vector<std::string>& searRecordArr() const { return words_; }
    unsigned total() const { return total_; }
    unsigned searRecordTotal() const { return searRecordTotal_; }
    int tableViewDataMode() const { return tableViewDataMode_; }
    int tableViewDataModeSearchMode() const { return searchMode_; }
    bool isSearch() const { return isSearch_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool locationing() const { return locationing_; }
    int nearState() const { return nearState_; }
    int lastLocationTime() const { return lastLocationTime_; }
    const std::optional<kit::Location>& currentLocation() const { return currentLocation_; }
    const std::shared_ptr<kit::TableView>& table() const { return table_; }
    const std::shared_ptr<kit::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<DRNButtonBar>& tabBar() const { return tabBar_; }
    const std::shared_ptr<CustScrollView>& overlay() const { return overlay_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    // The height of a restaurant row.
    static double rowHeight(const Restaurant& r);

private:
    bool inSearch() const { return tableViewDataMode_ == 1; }
    bool showsWords() const { return inSearch() && searchMode_ == 0; }
    bool hasNearbyMoreRow() const;
    bool hasSearchMoreRow() const;
    void startSpinner();
    void stopSpinner();
    void hideOverlay();
    void readNearbyReply(const std::string& bytes);
    void dropPrefetch();
    void cancelNearbyRequest();
    void cancelKeywordRequest();
    void scheduleNextPage(bool search);
    void chooseRestaurant(const RestaurantPtr& r);
    void setBarsHidden(bool hidden);
    static int currentStamp();

    std::weak_ptr<SearNearFoodStoreDelegate> delegate_;
    int selectedIndex_ = 0;
    std::vector<RestaurantPtr> restaurantArr_;
    unsigned total_ = 0;
    int tableViewDataMode_ = 0;
    int normalMode_ = 0;
    int searchMode_ = 0;
    std::vector<std::string> searRecordHistory_;
    std::vector<std::string> words_;
    std::vector<RestaurantPtr> searchResults_;
    unsigned searRecordTotal_ = 0;
    bool isSearch_ = false;
    bool isLoadingMore_ = false;
    bool connectServerToSearch_ = false;
    bool locationing_ = false;
    int nearState_ = 0;
    std::optional<kit::Location> currentLocation_;
    int lastLocationTime_ = 0;
    std::unique_ptr<ShopRecordDao> shopRecord_;
    std::shared_ptr<::LocationManager> locator_;
    std::shared_ptr<kit::HttpRequest> nearRequest_;
    std::shared_ptr<kit::HttpRequest> keywordRequest_;
    std::shared_ptr<kit::Timer> pageTimer_;
    std::shared_ptr<kit::SearchBar> searchBar_;
    std::shared_ptr<DRNButtonBar> tabBar_;
    std::shared_ptr<kit::TableView> table_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::shared_ptr<CustScrollView> overlay_;
};
