/*
 * Lets the user pick a city, from the GPS-located city, a list of hot cities, or a name search.
 * viewDidLoad shows the GPS city from AppState if both its key and name are known; otherwise it
 * starts locating. The first fix asks a CurrentCityXMLParser for the city, and
 * parserDidEndParsingData stores the result. In normal mode, section 0 is the GPS row and section
 * 1 is the hot cities, with a final more-cities row that pushes CityMoreViewController. In search
 * mode, isKey is set and one section holds the matches. takeCity records a changed city and close
 * leaves the screen.
 */
#include "Classes/restaurant/CityViewController.h"

#include <cstdio>

#include "Classes/base/AppState.h"
#include "Classes/restaurant/CityMoreViewController.h"
#include "Classes/restaurant/CityScreens.h"
#include "Classes/restaurant/model/CatalogueStores.h"
#include "Classes/restaurant/model/CityInitial.h"
#include "Classes/restaurant/model/CityXMLParser.h"
#include "Classes/restaurant/model/CurrentCityXMLParser.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {

const char* const kGpsHeader = "GPS定位";
const char* const kHotHeader = "热门城市";

}  // namespace

CityViewController::CityViewController() { setTitle(kit::Bundle::main().localizedString(kTitle)); }

CityViewController::~CityViewController() {
    // Delegates are cleared before cancelling, so no reader callback reaches a controller that is
    // being destroyed.
    if (parser) {
        parser->setDelegate({});
        parser->cancel();
    }
    if (currentParser) {
        currentParser->setDelegate({});
        currentParser->cancel();
    }
    stopLocating();
}

// Appends to citys without clearing, so each call adds another copy of the database rows.
void CityViewController::getCityFromDb() {
    auto app = AppState::shared();
    if (!app) return;
    TbCityDao dao(app->db);
    for (const auto& city : dao.allCity()) {
        auto l = std::make_shared<Location>();
        l->key = city.key;
        l->name = city.name;
        kit::Log::debug("key: " + city.key + " name:" + city.name);
        citys.push_back(std::move(l));
    }
}

void CityViewController::getCity() {
    // Any earlier city reader is detached and cancelled, so only the newest one reports.
    if (parser) {
        parser->setDelegate({});
        parser->cancel();
    }
    parser = CityXMLParser::create();
    parser->setIdentify("allCity");
    parser->setDelegate(std::dynamic_pointer_cast<LibXMLParserDelegate>(selfController()));
    parser->getCityList();
}

void CityViewController::goBack() {
    // With settingStatus the screen is popped off the navigation stack; otherwise it dismisses
    // itself.
    if (settingStatus) {
        if (auto nav = navigationController()) nav->popViewController(true);
    } else {
        dismissViewController(true);
    }
}

// --- View

void CityViewController::loadView() {
    const kit::Rect frame = kit::Screen::mainScreen().applicationFrame();
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, frame.size.width, frame.size.height));
    root->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    setView(root);
}

void CityViewController::viewDidLoad() {
    displayStyle = 0;
    setEdgesForExtendedLayout(0);
    const kit::Rect frame = kit::Screen::mainScreen().applicationFrame();
    auto self = std::dynamic_pointer_cast<CityViewController>(selfController());

    searchBar = citylist::makeSearchBar();
    searchBar->setDelegate(std::weak_ptr<kit::SearchBarDelegate>(self));
    view()->addSubview(searchBar);

    auto tv = std::make_shared<citylist::CityTableView>(
        kit::Rect(0, 44, frame.size.width, frame.size.height - 88), kit::TableViewStyle::Grouped);
    tv->setBackgroundColor(kit::Color::clear());
    tv->onTouch = [weak = std::weak_ptr<CityViewController>(self)] {
        if (auto s = weak.lock()) s->DismissSearchBar();
    };
    tv->setDataSource(std::weak_ptr<kit::TableViewDataSource>(self));
    tv->setDelegate(std::weak_ptr<kit::TableViewDelegate>(self));
    table = tv;
    view()->addSubview(table);

    navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
    // Only with oneLocationCity is a back button shown.
    if (oneLocationCity) {
        navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget(
            [weak = std::weak_ptr<CityViewController>(self)] {
                if (auto s = weak.lock()) s->goBack();
            }));
    }

    auto app = AppState::shared();
    // Both the key and the name must be present to skip locating; either one missing starts a new
    // location request.
    if (app && !app->gpsCityKey.empty() && !app->gpsCityName.empty()) {
        gpsString = app->gpsCityName;
        located = true;
    } else {
        gpsString = kLocating;
        located = false;
        locate();
    }
    loadHotCities();
    table->reloadData();
}

void CityViewController::loadHotCities() {
    FdAllCity store;
    store.getCitys(hotCityArr);
    auto more = std::make_shared<Location>();
    // The last hot-city row is this nameless-keyed "more" entry. tableViewDidSelectRowAtIndexPath
    // recognises it by position, not by content.
    more->name = kMoreCities;
    hotCityArr.push_back(std::move(more));
}

// --- Locating

void CityViewController::locate() {
    // Any earlier manager is detached first, so a second locate() never leaves two managers
    // reporting.
    stopLocating();
    if (!kit::LocationManager::locationServicesEnabled()) {
        // With location services off, no manager is created and the GPS row keeps its locating
        // text.
        kit::AlertView::create("请先打开定位服务", "", {}, std::string("确定"))->show();
        return;
    }
    locationManager = kit::LocationManager::create();
    locationManager->setDelegate(std::dynamic_pointer_cast<kit::LocationManagerDelegate>(selfController()));
    locationManager->setDesiredAccuracy(kit::LocationManager::kAccuracyBest);
    locationManager->startUpdatingLocation();
}

void CityViewController::stopLocating() {
    if (!locationManager) return;
    locationManager->setDelegate({});
    locationManager->stopUpdatingLocation();
    locationManager.reset();
}

void CityViewController::locationManagerDidUpdateToLocation(kit::LocationManager* manager, const kit::Location& fix,
                                                            const std::optional<kit::Location>&) {
    // Only the first fix is used; updates stop here but the manager stays until stopLocating.
    if (manager) manager->stopUpdatingLocation();
    char lat[64];
    char lon[64];
    // Coordinates are sent as six-decimal text, for example a latitude of 39.9042 becomes
    // "39.904200".
    std::snprintf(lat, sizeof lat, "%f", fix.latitude);
    std::snprintf(lon, sizeof lon, "%f", fix.longitude);
    if (currentParser) {
        currentParser->setDelegate({});
        currentParser->cancel();
    }
    currentParser = CurrentCityXMLParser::create();
    currentParser->setIdentify("currentCity");
    currentParser->setDelegate(std::dynamic_pointer_cast<LibXMLParserDelegate>(selfController()));
    currentParser->getCityWithLatitude(lat, lon);
}

void CityViewController::locationManagerDidFailWithError(kit::LocationManager*, const kit::LocationError& error) {
    kit::AlertView::create("无法定位您所在的城市", error.localizedDescription, {}, std::string("确定"))->show();
}

// --- GPS-city reader

void CityViewController::parserDidParseItems(LibXMLParser* p, const std::vector<std::any>& items) {
    if (!p) return;
    // Items are routed by the reader's identify string. Batches from a replaced current-city
    // reader are ignored.
    if (p->identify == "localCity") {
        for (auto& city : LibXMLParser::itemsOf<City>(items)) citys.push_back(city);
    } else if (p->identify == "currentCity" && p == currentParser.get()) {
        // Each batch replaces the list, so at the end only the last batch delivered is left.
        currentCitys.clear();
        for (auto& city : LibXMLParser::itemsOf<City>(items)) currentCitys.push_back(city);
    }
}

void CityViewController::parserDidEndParsingData(LibXMLParser* p) {
    // Only the live current-city reader's end updates the GPS row.
    if (!p || p->identify != "currentCity" || p != currentParser.get()) return;
    // With no city returned, gpsString keeps its previous text, but the table is still redrawn.
    if (!currentCitys.empty()) {
        const auto& first = currentCitys.front();
        const std::string key = first->key.value_or("");
        const std::string name = first->name.value_or("");
        // A first city missing its key or name marks the GPS row as unlocatable and leaves
        // AppState unchanged.
        if (!key.empty() && !name.empty()) {
            gpsString = name;
            if (auto app = AppState::shared()) {
                app->gpsCityKey = key;
                app->gpsCityName = name;
            }
            located = true;
        } else {
            gpsString = kCannotLocate;
            located = false;
        }
    }
    if (table) table->reloadData();
}

// A failed lookup changes nothing, so the GPS row keeps showing its locating text.
void CityViewController::parserDidFailWithError(LibXMLParser*, const LibXMLParserError&) {}

// --- Search

void CityViewController::searchBarTextDidChange(kit::SearchBar*, const std::string& text) { searchTextChanged(text); }

void CityViewController::searchBarSearchButtonClicked(kit::SearchBar* bar) {
    if (bar) bar->resignFirstResponder();
}

void CityViewController::searchTextChanged(const std::string& text) {
    // Both lists are cleared first. During a search, hotCityArr holds every city from the store
    // and selCityArr holds the matches; an empty query restores the hot list with its more row.
    hotCityArr.clear();
    selCityArr.clear();
    if (!text.empty()) {
        isKey = true;
        FdAllCity store;
        store.allCitys(hotCityArr);
        for (const auto& city : hotCityArr) {
            if (cityMatchesSearch(city->name.value_or(""), text)) selCityArr.push_back(city);
        }
    } else {
        isKey = false;
        loadHotCities();
    }
    if (table) table->reloadData();
}

void CityViewController::DismissSearchBar() {
    if (searchBar) searchBar->resignFirstResponder();
}

void CityViewController::scrollViewWillBeginDragging(kit::ScrollView*) { DismissSearchBar(); }

// --- Table

int CityViewController::numberOfSectionsInTableView(kit::TableView*) { return isKey ? 1 : 2; }

int CityViewController::tableViewNumberOfRowsInSection(kit::TableView*, int section) {
    // An empty match list still gives one row, which shows the no-match text.
    if (isKey) return selCityArr.empty() ? 1 : static_cast<int>(selCityArr.size());
    return section == 0 ? 1 : static_cast<int>(hotCityArr.size());
}

kit::TableViewCellPtr CityViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv,
                                                                          const kit::IndexPath& ip) {
    std::string text;
    if (isKey) {
        // The no-match row shows kNoMatch; otherwise the row's city name is shown, empty when the
        // city has none.
        text = selCityArr.empty() ? kNoMatch : selCityArr[ip.row]->name.value_or("");
    } else if (ip.section == 0) {
        text = gpsString;
    } else if (ip.row < static_cast<int>(hotCityArr.size())) {
        text = hotCityArr[ip.row]->name.value_or("");
    }
    return citylist::makeCell(tv, text);
}

double CityViewController::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) {
    // Only the no-match row is 60 points high; every other row is 45.
    return isKey && selCityArr.empty() ? 60 : 45;
}

double CityViewController::tableViewHeightForHeaderInSection(kit::TableView*, int) { return 45; }

kit::ViewPtr CityViewController::tableViewViewForHeaderInSection(kit::TableView*, int section) {
    if (isKey) return nullptr;
    // The header view is 33 points high with its label 15 points down, inside a header slot of 45
    // points.
    return citylist::makeHeader(section == 0 ? kGpsHeader : kHotHeader, 33, 15);
}

void CityViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    if (tv) tv->deselectRowAtIndexPath(ip, true);
    auto app = AppState::shared();
    if (isKey) {
        // The no-match row and out-of-range rows choose nothing.
        if (selCityArr.empty() || ip.row >= static_cast<int>(selCityArr.size())) return;
        const auto& city = selCityArr[ip.row];
        takeCity(city->key.value_or(""), city->name.value_or(""));
        return;
    }
    if (ip.section == 1) {
        kit::Log::debug("行:" + std::to_string(ip.row) + " 数组count:" + std::to_string(hotCityArr.size()));
        // With four hot cities plus the more entry, the array has 5 items, so row 4 opens the
        // all-cities screen.
        if (ip.row == static_cast<int>(hotCityArr.size()) - 1) {
            auto more = std::make_shared<CityMoreViewController>();
            // At first launch nothing presents the city list: the all-cities choice reports
            // to the same delegate instead of waiting for a dismissal that cannot come.
            if (!oneLocationCity) more->setCitySelectDelegate(citySelectDelegate);
            if (auto nav = navigationController()) nav->pushViewController(more, true);
            return;
        }
        if (ip.row >= static_cast<int>(hotCityArr.size())) return;
        const auto& city = hotCityArr[ip.row];
        takeCity(city->key.value_or(""), city->name.value_or(""));
        return;
    }
    // The GPS row is selectable only after a successful lookup, with both key and name stored in
    // AppState.
    if (!located || !app || app->gpsCityKey.empty() || app->gpsCityName.empty()) return;
    takeCity(app->gpsCityKey, app->gpsCityName);
}

void CityViewController::takeCity(const std::string& key, const std::string& name) {
    if (auto app = AppState::shared()) {
        // Re-choosing the current city skips the refresh flag and the save, but still closes the
        // screen.
        if (key != app->currentCity) {
            app->reflashCity = true;
            app->currentCity = key;
            app->currentCityName = name;
            citylist::saveChosenCity(key, name);
        }
    }
    close();
}

void CityViewController::close() {
    // With oneLocationCity the screen only dismisses itself; the city-select delegate is not told.
    if (oneLocationCity) {
        dismissViewController(true);
        return;
    }
    // Keep this screen alive through the report: the delegate may take it off the window.
    auto keep = selfController();
    if (auto d = citySelectDelegate.lock()) d->didSelectCity();
    // The pop happens after the delegate report, on whatever navigation controller is still
    // attached.
    if (auto nav = navigationController()) nav->popViewController(true);
}
