#pragma once
// "附近餐厅": the restaurants within a radius of the device, ten at a time, with radius, cuisine
// and order tabs, and a switch to the result map. It reuses the app-wide launch fix while that
// is fresh (stamps "ddHHmm" in Shanghai time, at most 5 apart, fewer than six openings since the
// prefetch) and hands a new fix more than 100 m away back to the city service.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/base/LocationManager.h"
#include "Classes/restaurant/model/CatalogueStores.h"
#include "Classes/restaurant/model/LibXMLParser.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/KWXTabView.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/location/Location.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class RestaurantAbstractXMLParser;

class NearViewController : public kit::ViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public LibXMLParserDelegate,
                           public KWXTabViewDataSource,
                           public KWXTabViewDelegate,
                           public kit::PickerViewDataSource,
                           public kit::PickerViewDelegate,
                           public queltActionSheetDelegate,
                           public LocationManagerDelegate {
public:
    static constexpr const char* kTitle = "附近餐厅";
    static constexpr const char* kLogName = "near-view-controller-loging";
    static constexpr size_t kLogLimit = 256 * 1024;
    static constexpr double kMinimumMove = 100;  // metres

    NearViewController();
    ~NearViewController() override;

    // Copying setters; openers set them between construction and the push.
    void setCurrentVouch(std::string v) { currentVouch = std::move(v); }
    void setCurrentVouchName(std::string v) { currentVouchName = std::move(v); }
    void setCurrentDish(std::string v) { currentDish = std::move(v); }
    void setCurrentDishName(std::string v) { currentDishName = std::move(v); }
    void setCurrentDistance(std::string v) { currentDistance = std::move(v); }
    void setCurrentDistanceTitle(std::string v) { currentDistanceTitle = std::move(v); }
    void setCurrentDiscount(std::string v) { currentDiscount = std::move(v); }
    void setCurrentLatitude(std::string v) { currentLatitude = std::move(v); }
    void setCurrentLongtitude(std::string v) { currentLongtitude = std::move(v); }
    // Kept for openers; the screen starts its search by itself.
    void startToLocateAndSearch() {}

    // A launch fix is stale when its stamp is set and the current stamp minus it is above 5 or
    // negative, or when this is the sixth opening or later.
    static bool isStale(int fixStamp, int nowStamp, int openings);
    // The stamp of now ("ddHHmm" in Shanghai, from the clock).
    static int currentStamp();

    // The request URL of one page: each value escaped on its own in GB 18030; none when a value
    // cannot be written so.
    static std::optional<std::string> requestUrl(const std::string& latitude, const std::string& longtitude,
                                                 unsigned from, unsigned count, const std::string& distance,
                                                 const std::string& vouch, const std::string& dish);

    void searchByLatitude(const std::string& latitude, const std::string& longtitude, unsigned from, unsigned count,
                          const std::string& distance, const std::string& vouch, const std::string& dish);
    void searchByCoordinate2D(double latitude, double longitude);
    void getLocation(bool force);
    void reLocation();
    void setCurrentLocation(const kit::Location& fix);
    void showInMapView();
    void showMap() { showInMapView(); }
    void loging(const std::string& line);
    // A nearby reply read as one document (kept beside the streaming path; the screen's own
    // flow does not use it). A reply that does not read, or holds no restaurant, takes the
    // launch prefetch file of the held fix with it.
    void parseXmlData(const std::string& data);
    void loadMore();

    // Read by tests and the map.
    const std::vector<RestaurantPtr>& restaurants() const { return restaurants_; }
    unsigned total() const { return total_; }
    const std::optional<kit::Location>& currentLocation() const { return currentLocation_; }
    int lastLocationTime() const { return lastLocationTime_; }
    bool locationing() const { return locationing_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    const std::shared_ptr<kit::Label>& noticeLabel() const { return noticeLabel_; }
    const std::shared_ptr<KWXTabView>& tabView() const { return tabView_; }
    const std::shared_ptr<kit::PickerView>& picker() const { return picker_; }
    const std::vector<PickItem>& rowsOfTab(int tab) const;

    std::string currentLatitude, currentLongtitude;
    std::string currentDistance = "1000";
    std::string currentDistanceTitle = "附近1000米";
    std::string currentDiscount = "0";
    std::string currentVouch = "7";
    std::string currentVouchName = "按人气排序";
    std::string currentDish;
    std::string currentDishName = "菜系";

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool decelerate) override;

    void parserDidParseItems(LibXMLParser*, const std::vector<std::any>& items) override;
    void parserDidParseTotal(LibXMLParser*, const std::optional<std::string>& total) override;
    void parserDidEndParsingData(LibXMLParser*) override;
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError& error) override;

    void locationManagerDidReceiveLocation(LocationManager*, const kit::Location& location) override;
    void locationManagerDidFail(LocationManager*) override;

    void tabViewItemForIndex(KWXTabView* tabView, int index) override;
    void tabViewDidSelected(KWXTabView* tabView, int index) override;
    int numberOfComponentsInPickerView(kit::PickerView*) override { return 1; }
    int pickerViewNumberOfRowsInComponent(kit::PickerView*, int component) override;
    std::optional<std::string> pickerViewTitleForRow(kit::PickerView*, int row, int component) override;
    void pickerViewDidSelectRow(kit::PickerView*, int row, int component) override;
    void queltActionSheetDismiss() override;

private:
    bool hasMoreRow() const;
    bool isCurrent(LibXMLParser* parser) const;
    void detachParser();
    void stopSpinner();
    void showNotice(const std::string& text);
    void requestNextPage();
    std::string cuisineArgument() const { return currentDish.empty() ? std::string() : currentDishName; }

    std::vector<RestaurantPtr> restaurants_;
    unsigned total_ = 0;
    std::optional<kit::Location> currentLocation_;
    int lastLocationTime_ = 0;
    bool isLoadingMore_ = false;
    bool connectServerToSearch_ = false;
    bool locationing_ = false;
    double start_ = 0;
    std::vector<PickItem> distanceArray_, dishArray_, vouchArray_;
    unsigned selectedIndexOfTab_[3] = {0, 0, 0};
    unsigned selectedIndex_ = 0;
    int tabSelectedIndex_ = 0;
    std::shared_ptr<RestaurantAbstractXMLParser> parser_;
    std::shared_ptr<LocationManager> locationManager_;

    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::shared_ptr<kit::Label> noticeLabel_;
    std::shared_ptr<KWXTabView> tabView_;
    std::shared_ptr<QueltActionSheet> sheet_;
    std::shared_ptr<kit::PickerView> picker_;
};
