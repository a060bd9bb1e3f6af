/*
 * A shared place-list screen and two subclasses. LocationListViewController builds the table and
 * spinner, fetches a path through a CatalogueListFetch made on first use, parses the nodes an
 * XPath selects into Location entries, and hands a tapped entry to choose. DistrictViewController
 * lists a city's districts: a district whose next is "0" opens the shop result list, any other
 * pushes an AreaViewController for its areas. AreaViewController lists a district's areas or a
 * city's hot circles and opens the result list by area for any pick.
 */
#include "Classes/restaurant/DistrictViewController.h"

#include "Classes/base/AppState.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/AreaViewController.h"
#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

constexpr unsigned kEdgeLeft = 1u << 1, kEdgeBottom = 1u << 2, kEdgeRight = 1u << 3;

// A value that cannot be escaped becomes an empty string.
std::string escaped(const std::string& value) { return url::escapeValue(value, url::Encoding::Utf8).value_or(""); }

// Empty when there is no app state.
std::string currentCityKey() {
    auto app = AppState::shared();
    return app ? app->currentCity : std::string();
}

}  // namespace

LocationListViewController::LocationListViewController() = default;

LocationListViewController::~LocationListViewController() = default;

void LocationListViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    setView(root);
}

// On system 7.0 and later the view is laid out under the left, bottom and right edges only, with
// opaque bars excluded. The table and spinner are made here, sized from the application frame less
// 44.
void LocationListViewController::viewDidLoad() {
    const Rect app = Screen::mainScreen().applicationFrame();
    if (Device::systemVersionNumber() >= 7.0) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgeLeft | kEdgeBottom | kEdgeRight);
    }
    titled_screen::setNavigationBar(*this);
    auto self = sharedAs<LocationListViewController>();
    tableView_ = std::make_shared<TableView>(Rect(0, 0, app.size.width, app.size.height - 44), TableViewStyle::Plain);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    view()->addSubview(tableView_);
    spinner_ = std::make_shared<ActivityIndicatorView>(Rect(0, 0, 24, 24), ActivityIndicatorStyle::Gray);
    spinner_->setCenter(tableView_->center());
    view()->addSubview(spinner_);
}

// The XPath is copied into the client's closure; since the fetch is made only on the first call,
// every later fetch parses with that first XPath.
void LocationListViewController::fetch(const std::string& path, const char* xpath) {
    if (!fetch_) {
        std::weak_ptr<LocationListViewController> weak = sharedAs<LocationListViewController>();
        const std::string nodes = xpath;
        auto client = CatalogueListFetch::clientOf(weak, [nodes](LocationListViewController& self, const std::string& bytes) {
            return self.parseEntries(bytes, nodes.c_str());
        });
        fetch_ = std::make_unique<CatalogueListFetch>(std::move(client), CatalogueListFetch::Behaviour{});
    }
    view();
    fetch_->fetch(path);
}

int LocationListViewController::parseEntries(const std::string& bytes, const char* xpath) {
    // Only area nodes read a next child; circle entries leave it unset.
    const bool withNext = std::string(xpath) == "//xml/area";
    return readCatalogueReply(bytes, xpath, [this, withNext](const ShellXmlNode& node) {
        auto entry = std::make_shared<::Location>();
        entry->key = node.childText("key");
        entry->name = node.childText("name");
        if (withNext) entry->next = node.childText("next");
        entries_.push_back(std::move(entry));
    });
}

int LocationListViewController::tableViewNumberOfRowsInSection(TableView*, int) { return int(entries_.size()); }

TableViewCellPtr LocationListViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    const size_t row = size_t(ip.row);
    return SearchViewCell::nameRow(*tv, row < entries_.size() ? std::optional(entries_[row]->name.value_or("")) : std::nullopt);
}

void LocationListViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    if (size_t(ip.row) >= entries_.size()) return;
    // The entry stays alive while the next screen is made, whatever the list does.
    LocationPtr entry = entries_[size_t(ip.row)];
    choose(*entry);
}

// The entry's key goes in as the third search argument; byArea also sets get style 1. The list is
// pushed before its search starts.
void LocationListViewController::openResultList(const ::Location& entry, bool byArea) {
    auto list = ShopListViewController::create();
    list->setAreaName(entry.name.value_or(""));
    if (byArea) list->setGetStyle(1);
    if (auto* nav = navigationController()) nav->pushViewController(list, true);
    list->search(currentCityKey(), "", entry.key.value_or(""), "", "", "", 0, ShopListViewController::kPageSize);
}

// --- districts

DistrictViewController::DistrictViewController() { setTitle(kTitle); }

void DistrictViewController::getDistrictList(const std::string& city) {
    cityKey = city;
    // Example: city "sh" fetches "MobileAPI/FoodSearch/area.php?cd=sh".
    fetch("MobileAPI/FoodSearch/area.php?cd=" + escaped(city), "//xml/area");
}

int DistrictViewController::parseAreaData(const std::string& bytes) { return parseEntries(bytes, "//xml/area"); }

void DistrictViewController::choose(const ::Location& entry) {
    // Only next exactly "0" opens results directly; any other value, unset included, pushes the
    // district's areas.
    if (entry.next == "0") {
        openResultList(entry, false);
        return;
    }
    auto areas = std::make_shared<AreaViewController>();
    areas->setTitle(entry.name.value_or(""));
    if (auto* nav = navigationController()) nav->pushViewController(areas, true);
    areas->getAreaList(currentCityKey(), entry.key.value_or(""));
}

// --- areas

AreaViewController::AreaViewController() = default;

void AreaViewController::getAreaList(const std::string& city, const std::string& district) {
    // Same area service as districts, narrowed by the district key sent as lid.
    fetch("MobileAPI/FoodSearch/area.php?cd=" + escaped(city) + "&lid=" + escaped(district), "//xml/area");
}

void AreaViewController::getHotArea(const std::string& city, bool isRank) {
    // Example: isRank false gives "...circle.php?cd=sh&rank=" with an empty rank value.
    const std::string path = "MobileAPI/FoodSearch/circle.php?cd=" + escaped(city) + "&rank=" + (isRank ? "1" : "");
    Log::debug("url: " + path);
    fetch(path, "//xml/circle");
}

int AreaViewController::parseAreaData(const std::string& bytes) { return parseEntries(bytes, "//xml/area"); }

int AreaViewController::parseCircleData(const std::string& bytes) { return parseEntries(bytes, "//xml/circle"); }

// Every area or circle opens the result list by area; there is no deeper level.
void AreaViewController::choose(const ::Location& entry) { openResultList(entry, true); }
