#pragma once
// The city list: the city found by GPS, the hot cities and a row that opens every city, with
// a search by part of a name or by the first letter of its pinyin reading. A choice goes into
// the application delegate's city state and the saved "CurrentCity".
#include <memory>
#include <string>
#include <vector>

#include "Classes/base/CitySelectDelegate.h"
#include "Classes/restaurant/model/LibXMLParser.h"
#include "Classes/restaurant/model/Location.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class CityXMLParser;
class CurrentCityXMLParser;

class CityViewController : public kit::ViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public kit::SearchBarDelegate,
                           public kit::LocationManagerDelegate,
                           public LibXMLParserDelegate {
public:
    static constexpr const char* kTitle = "城市列表";
    static constexpr const char* kMoreCities = "更多城市...";
    static constexpr const char* kLocating = "正在定位城市..";
    static constexpr const char* kCannotLocate = "无法定位当前所在城市";
    static constexpr const char* kNoMatch = "暂时未开通您要查找的城市";
    static constexpr const char* kPlaceholder = "输入城市名或首字母查询";
    static constexpr int kCellLabelTag = 100;

    // Made through std::make_shared (the screen hands weak pointers of itself around).
    CityViewController();
    ~CityViewController() override;

    // Set by the opener before the screen shows.
    void setCitySelectDelegate(std::weak_ptr<CitySelectDelegate> d) { citySelectDelegate = std::move(d); }
    void setOneLocationCity(bool on) { oneLocationCity = on; }
    void setSettingStatus(bool on) { settingStatus = on; }
    void setDisplayStyle(int style) { displayStyle = style; }
    // Loads the hot cities into `citys` (not shown) and logs them.
    void getCityFromDb();
    // Starts the city catalogue feed; its reply does not change the screen.
    void getCity();
    void goBack();

    // Locating the device and its city: the first fix goes to the GPS-city reader.
    void locate();
    void locationManagerDidUpdateToLocation(kit::LocationManager*, const kit::Location& fix,
                                            const std::optional<kit::Location>& old) override;
    void locationManagerDidFailWithError(kit::LocationManager*, const kit::LocationError& error) override;

    // The search text changed (also the search bar's own report).
    void searchTextChanged(const std::string& text);

    // Life cycle.
    void loadView() override;
    void viewDidLoad() override;

    // Table.
    int numberOfSectionsInTableView(kit::TableView*) override;
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForHeaderInSection(kit::TableView*, int section) override;
    kit::ViewPtr tableViewViewForHeaderInSection(kit::TableView*, int section) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewWillBeginDragging(kit::ScrollView*) override;

    // Search bar.
    void searchBarTextDidChange(kit::SearchBar*, const std::string& text) override;
    void searchBarSearchButtonClicked(kit::SearchBar*) override;
    // A touch on the table ends the search bar's editing.
    void DismissSearchBar();

    // GPS-city reader.
    void parserDidParseItems(LibXMLParser*, const std::vector<std::any>& items) override;
    void parserDidEndParsingData(LibXMLParser*) override;
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError&) override;

    // State (main thread).
    std::vector<LocationPtr> hotCityArr;
    std::vector<LocationPtr> selCityArr;
    std::vector<LocationPtr> currentCitys;
    std::vector<LocationPtr> citys;
    std::string gpsString;
    bool located = false;
    bool isKey = false;
    bool oneLocationCity = false;
    bool settingStatus = false;
    std::weak_ptr<CitySelectDelegate> citySelectDelegate;
    int displayStyle = 0;

    std::shared_ptr<CityXMLParser> parser;
    std::shared_ptr<CurrentCityXMLParser> currentParser;
    std::shared_ptr<kit::LocationManager> locationManager;
    std::shared_ptr<kit::SearchBar> searchBar;
    std::shared_ptr<kit::TableView> table;

private:
    void loadHotCities();
    void takeCity(const std::string& key, const std::string& name);
    void close();
    void stopLocating();
};
