/*
 * Shows every city from the local store, grouped into sections by initial letter, and lets the
 * user filter and pick one. viewDidLoad builds the search bar and table, loads cityArr and calls
 * buildSections. searchTextChanged reloads the store and rebuilds either the letter sections or a
 * single match section. The table callbacks read only sectionArr. When sectionArr is empty, they
 * show one no-match row 60 points high and no header. A selection writes the city to AppState and
 * the saved settings, then either tells the city-select delegate or dismisses.
 */
#include "Classes/restaurant/CityMoreViewController.h"

#include <cstring>

#include "Classes/base/AppState.h"
#include "Classes/restaurant/CityScreens.h"
#include "Classes/restaurant/model/CatalogueStores.h"
#include "Classes/restaurant/model/CityInitial.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {
const char* const kNoMatch = "暂时未开通您要查找的城市";
}

CityMoreViewController::CityMoreViewController() = default;

CityMoreViewController::~CityMoreViewController() = default;

void CityMoreViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void CityMoreViewController::navigationBarBtnAction(MyBarButtonItem* sender) {
    // Only button type 0 goes back; other navigation buttons do nothing here.
    if (sender && sender->buttonType() == 0) back();
}

void CityMoreViewController::loadView() {
    const kit::Rect frame = kit::Screen::mainScreen().applicationFrame();
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, frame.size.width, frame.size.height));
    root->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    setView(root);
}

void CityMoreViewController::viewDidLoad() {
    setEdgesForExtendedLayout(0);
    // The screen is handed to the bar and table as a weak delegate. Every closure below also
    // captures it weakly, so none of them keep the controller alive.
    auto self = std::dynamic_pointer_cast<CityMoreViewController>(selfController());
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget(
        [weak = std::weak_ptr<CityMoreViewController>(self)] {
            if (auto s = weak.lock()) s->back();
        }));

    searchBar = citylist::makeSearchBar();
    searchBar->setDelegate(std::weak_ptr<kit::SearchBarDelegate>(self));
    view()->addSubview(searchBar);

    // When the screen mode is at least 1136 pixels tall the table is 480 points high, otherwise
    // 392. It starts 44 points down, under the search bar.
    const bool tall = kit::Screen::mainScreen().currentModeSize().height >= 1136;
    auto tv = std::make_shared<citylist::CityTableView>(kit::Rect(0, 44, 320, tall ? 480 : 392),
                                                        kit::TableViewStyle::Grouped);
    tv->setBackgroundColor(kit::Color::clear());
    tv->onTouch = [weak = std::weak_ptr<CityMoreViewController>(self)] {
        if (auto s = weak.lock()) s->DismissSearchBar();
    };
    tv->setDataSource(std::weak_ptr<kit::TableViewDataSource>(self));
    tv->setDelegate(std::weak_ptr<kit::TableViewDelegate>(self));
    table = tv;
    view()->addSubview(table);

    // The store fills cityArr once here; searchTextChanged reloads it on every change.
    FdAllCity store;
    store.allCitys(cityArr);
    buildSections();
    table->reloadData();
}

void CityMoreViewController::buildSections() {
    titleArr.clear();
    sectionArr.clear();
    // Sections follow kLetters order. For example, cities with initials S, B and B give titles "B"
    // and "S", with the two B cities in the first section. A city whose initial is not one of
    // kLetters appears in no section.
    for (const char* letter = kLetters; *letter; ++letter) {
        std::vector<LocationPtr> cities;
        for (const auto& city : cityArr) {
            // A city with no name is tested as an empty string.
            if (cityInitial(city->name.value_or("")) == *letter) cities.push_back(city);
        }
        // Letters with no city get no section and no index title.
        if (cities.empty()) continue;
        titleArr.emplace_back(1, *letter);
        sectionArr.emplace_back(titleArr.back(), std::move(cities));
    }
}

void CityMoreViewController::searchTextChanged(const std::string& text) {
    // Starting from a fresh store read each time means a shorter query widens the matches again
    // instead of filtering the previous result.
    cityArr.clear();
    titleArr.clear();
    sectionArr.clear();
    FdAllCity store;
    store.allCitys(cityArr);
    if (text.empty()) {
        buildSections();
    } else {
        std::vector<LocationPtr> matches;
        for (const auto& city : cityArr) {
            if (cityMatchesSearch(city->name.value_or(""), text)) matches.push_back(city);
        }
        // With no match, sectionArr stays empty and the table falls back to its single no-match
        // row.
        if (!matches.empty()) {
            titleArr.push_back(searchSectionTitle(text));
            sectionArr.emplace_back(titleArr.back(), std::move(matches));
        }
    }
    if (table) table->reloadData();
}

void CityMoreViewController::DismissSearchBar() {
    if (searchBar) searchBar->resignFirstResponder();
}

void CityMoreViewController::scrollViewWillBeginDragging(kit::ScrollView*) { DismissSearchBar(); }

void CityMoreViewController::searchBarTextDidChange(kit::SearchBar*, const std::string& text) {
    searchTextChanged(text);
}

void CityMoreViewController::searchBarSearchButtonClicked(kit::SearchBar*) { DismissSearchBar(); }

void CityMoreViewController::searchBarCancelButtonClicked(kit::SearchBar*) { DismissSearchBar(); }

int CityMoreViewController::numberOfSectionsInTableView(kit::TableView*) {
    // An empty list still reports one section, so the no-match row has a place to appear.
    return sectionArr.empty() ? 1 : static_cast<int>(sectionArr.size());
}

int CityMoreViewController::tableViewNumberOfRowsInSection(kit::TableView*, int section) {
    if (sectionArr.empty()) return 1;
    return static_cast<int>(sectionArr[section].second.size());
}

kit::TableViewCellPtr CityMoreViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv,
                                                                              const kit::IndexPath& ip) {
    if (sectionArr.empty()) return citylist::makeCell(tv, kNoMatch);
    const auto& cities = sectionArr[ip.section].second;
    // An out-of-range row gets a blank cell rather than an indexing error.
    auto cell = citylist::makeCell(tv, ip.row < static_cast<int>(cities.size()) ? cities[ip.row]->name.value_or("") : "");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Blue);
    return cell;
}

// During a search this is the single search title; otherwise it is one letter per non-empty
// section.
std::vector<std::string> CityMoreViewController::sectionIndexTitlesForTableView(kit::TableView*) { return titleArr; }

double CityMoreViewController::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) {
    return sectionArr.empty() ? 60 : 45;
}

double CityMoreViewController::tableViewHeightForHeaderInSection(kit::TableView*, int) { return 30; }

kit::ViewPtr CityMoreViewController::tableViewViewForHeaderInSection(kit::TableView*, int section) {
    if (sectionArr.empty()) return nullptr;
    return citylist::makeHeader(sectionArr[section].first, 30, 5);
}

void CityMoreViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    if (tv) tv->deselectRowAtIndexPath(ip, true);
    // The no-match row and any stale index path fall through with no choice made.
    if (sectionArr.empty() || ip.section >= static_cast<int>(sectionArr.size())) return;
    const auto& cities = sectionArr[ip.section].second;
    if (ip.row >= static_cast<int>(cities.size())) return;
    const std::string key = cities[ip.row]->key.value_or("");
    const std::string name = cities[ip.row]->name.value_or("");
    // The city is written to the shared app state even when it equals the current one.
    if (auto app = AppState::shared()) {
        app->currentCity = key;
        app->currentCityName = name;
    }
    citylist::saveChosenCity(key, name);
    if (auto d = citySelectDelegate_.lock()) {
        // The controller is held through the report, because the delegate may take it off the
        // screen.
        auto keep = selfController();
        d->didSelectCity();
        return;
    }
    // Dismissal happens only when there is no live delegate.
    dismissViewController(true);
}
