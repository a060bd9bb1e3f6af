#pragma once
// "餐厅列表": the restaurants answering one query of the community service, ten at a time.
// Openers either pass a restaurant search (search) or a ready request path (searchByPath),
// after setting the title and the three flags. A cached reply is shown before the network
// is asked; the last row loads the next page; three filter tabs restart the search.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/restaurant/model/CatalogueStores.h"
#include "Classes/restaurant/model/LibXMLParser.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/KWXTabView.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class RestaurantAbstractXMLParser;
class ShopListTableCell;

class ShopListViewController : public kit::ViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public LibXMLParserDelegate,
                               public KWXTabViewDataSource,
                               public KWXTabViewDelegate,
                               public kit::PickerViewDataSource,
                               public kit::PickerViewDelegate,
                               public queltActionSheetDelegate {
public:
    static constexpr const char* kTitle = "餐厅列表";
    static constexpr unsigned kPageSize = 10;
    static constexpr double kRowHeight = 90;
    static constexpr double kMoreRowHeight = 45;
    // getStyle once a page was asked for by path; further pages load only then.
    static constexpr int kStyleByPath = 9;

    ShopListViewController();
    ~ShopListViewController() override;
    static std::shared_ptr<ShopListViewController> create();

    // Set before the view loads.
    void setHiddenTabView(bool hidden) { hiddenTabView_ = hidden; }
    bool hiddenTabView() const { return hiddenTabView_; }
    void setIsMap(bool isMap) { isMap_ = isMap; }
    bool isMap() const { return isMap_; }
    // 1 for a list opened from the area picker.
    void setGetStyle(int style) { getStyle_ = style; }
    void setComeFromSearchBar(bool fromSearchBar) { comeFromSearchBar_ = fromSearchBar; }
    bool comeFromSearchBar() const { return comeFromSearchBar_; }
    // Titles of the area and cuisine tabs, for openers that search by an area or a cuisine.
    void setAreaName(std::string name);
    void setDishName(std::string name);

    // Keeps the six texts as the current query, builds the search path and loads the page.
    void search(const std::string& city, const std::string& keyword, const std::string& location,
                const std::string& vouch, const std::string& discount, const std::string& dish, unsigned from,
                unsigned to);
    // Loads one page of a ready path ("FoodSearch/...?..."; its values already escaped).
    void searchByPath(const std::string& path, unsigned from, unsigned to);
    // The map button: the rows that carry a position go to the result map.
    void showMap();
    // Loads the page after the rows loaded so far (the load-more row's action).
    void loadMore();

    // A restaurant sort code ("0".."13") as its query key and raw value; none for another code.
    struct SortQuery {
        const char* key;
        const char* value;
    };
    static std::optional<SortQuery> sortQuery(const std::string& code);
    // The query suffix of a sort code as text ("&order=score"); empty for another code.
    static std::string sortSuffix(const std::string& code);
    // The result list and the result map send only the codes "0".."6".
    static bool isListSortCode(const std::string& code);
    // "FoodSearch/search.php?cd=..." with each value escaped on its own in GB 18030; none
    // when a value cannot be written in GB 18030.
    static std::optional<std::string> searchPath(const std::string& city, const std::string& keyword,
                                                 const std::string& location, const std::string& vouch,
                                                 const std::string& discount, const std::string& dish);
    // The star picture of a `star` text: "xx0.png".."xx5.png", none for anything else.
    static std::optional<std::string> starImageName(const OptText& star);
    // The star and the three badges of a restaurant row (also the nearby list's rows).
    static void showMarks(ShopListTableCell& cell, const Restaurant& r);

    // Read by tests and by the map screen.
    const std::vector<RestaurantPtr>& restaurants() const { return restaurants_; }
    unsigned total() const { return total_; }
    const std::string& currentCity() const { return currentCity_; }
    const std::string& currentKeyword() const { return currentKeyword_; }
    const std::string& currentLocation() const { return currentLocation_; }
    const std::string& currentVouch() const { return currentVouch_; }
    const std::string& currentVouchName() const { return currentVouchName_; }
    const std::string& currentDiscount() const { return currentDiscount_; }
    const std::string& currentDish() const { return currentDish_; }
    const std::string& dishName() const { return dishName_; }
    const std::string& areaName() const { return areaName_; }
    const std::string& currentPath() const { return currentPath_; }
    int getStyle() const { return getStyle_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    // A page request (network or cache) is under way.
    bool isLoading() const { return loading_; }
    int tabSelectedIndex() const { return tabSelectedIndex_; }
    unsigned selectedIndex() const { return selectedIndex_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    const std::shared_ptr<kit::Label>& noticeLabel() const { return noticeLabel_; }
    const std::shared_ptr<kit::View>& emptyResultView() const { return emptyResultView_; }
    const std::shared_ptr<KWXTabView>& tabView() const { return tabView_; }
    const std::shared_ptr<QueltActionSheet>& pickerSheet() const { return sheet_; }
    const std::shared_ptr<kit::PickerView>& locationPickerView() const { return locationPicker_; }
    const std::shared_ptr<kit::PickerView>& otherPickerView() const { return otherPicker_; }

    // The view life cycle.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    // Table.
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool decelerate) override;

    // Feed reader.
    void parserDidParseItems(LibXMLParser*, const std::vector<std::any>& items) override;
    void parserDidParseTotal(LibXMLParser*, const std::optional<std::string>& total) override;
    void parserDidEndParsingData(LibXMLParser*) override;
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError& error) override;

    // Filter tabs, pickers and their sheet.
    void tabViewItemForIndex(KWXTabView* tabView, int index) override;
    void tabViewDidSelected(KWXTabView* tabView, int index) override;
    int numberOfComponentsInPickerView(kit::PickerView*) override;
    int pickerViewNumberOfRowsInComponent(kit::PickerView*, int component) override;
    double pickerViewWidthForComponent(kit::PickerView*, int component) override;
    std::optional<std::string> pickerViewTitleForRow(kit::PickerView*, int row, int component) override;
    void pickerViewDidSelectRow(kit::PickerView*, int row, int component) override;
    void queltActionSheetDismiss() override;

    // The picker rows as loaded so far.
    const std::vector<PickItem>& districtArray() const { return districtArray_; }
    const std::vector<PickItem>& areaArray() const { return areaArray_; }
    const std::vector<PickItem>& dishArray() const { return dishArray_; }
    const std::vector<PickItem>& vouchArray() const { return vouchArray_; }

private:
    struct CachedPage;
    void loadPage(const std::string& path, unsigned from, unsigned to);
    void requestFromNetwork(const std::string& url);
    void readCachedReply(std::string bytes, unsigned generation);
    void cachedPageRead(CachedPage page, unsigned generation);
    void updateView();
    void detachParser();
    bool isCurrent(LibXMLParser* parser) const;
    std::string pickerCityKey() const;
    void refreshTabTitles();
    const std::vector<PickItem>& otherRows() const;
    void loadDistricts();
    void loadAreas();
    void showAlert(const std::string& title, const std::string& message);
    void showNotice(const std::string& text);
    bool hasMoreRow() const;

    std::vector<RestaurantPtr> restaurants_;
    unsigned total_ = 0;
    std::string currentCity_;
    std::string currentKeyword_;
    std::string currentLocation_;
    std::string currentVouch_ = "0";
    std::string currentVouchName_ = "默认排序";
    std::string currentDiscount_ = "0";
    std::string currentDish_;
    std::string dishName_ = "菜系";
    std::string areaName_ = "全部地区";
    std::string currentPath_;
    int getStyle_ = 0;
    bool isLoadingMore_ = false;
    bool comeFromSearchBar_ = false;
    bool hiddenTabView_ = false;
    bool isMap_ = false;
    int tabSelectedIndex_ = 0;
    unsigned selectedIndex_ = 0;

    std::vector<PickItem> districtArray_, areaArray_, dishArray_, vouchArray_;
    bool districtsLoaded_ = false;
    unsigned districtSelectedIndex_ = 0;
    unsigned areaSelectedIndex_ = 0;
    unsigned dishSelectedIndex_ = 0;
    unsigned vouchSelectedIndex_ = 0;

    // Every page request gets the next number; a reply of an older one is dropped.
    unsigned generation_ = 0;
    bool loading_ = false;
    std::string pageWifiUrl_, pageWwanUrl_, cachedKey_;
    std::shared_ptr<RestaurantAbstractXMLParser> parser_;

    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::shared_ptr<kit::Label> noticeLabel_;
    std::shared_ptr<kit::View> emptyResultView_;
    std::shared_ptr<KWXTabView> tabView_;
    std::shared_ptr<QueltActionSheet> sheet_;
    std::shared_ptr<kit::PickerView> locationPicker_;
    std::shared_ptr<kit::PickerView> otherPicker_;
};
