/*
 * Runs the nearby-restaurant screen. The constructor builds three picker lists (radius, cuisines
 * read from the database, sort order) and may adopt the app-wide launch fix; viewDidLoad builds
 * the tab bar, table, spinner and notice label, then searches with the held fix, relocates, or
 * asks for a location. Location callbacks store the fix and call searchByCoordinate2D, which leads
 * to searchByLatitude; that builds a GB 18030 URL and starts a streaming parser whose callbacks
 * append rows to restaurants_ and set total_. Callbacks from any parser other than parser_ are
 * ignored. Paging asks for the next ten rows from offset restaurants_.size(), while a tab choice
 * clears everything and restarts from offset 0.
 */
#include "Classes/restaurant/NearViewController.h"

#include <cstdio>
#include <fstream>
#include <mutex>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/KWXMapAnnotationViewController.h"
#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/TitledScreen.h"
#include "Classes/widgets/UserLocationManager.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

// Shown when NetworkUnit reports the network disabled, once in viewDidLoad and again before each
// request.
constexpr const char* kNoNetwork = "您的网络好像出问题了!请检查网络!";
// Page size: the first page asks for rows 0..9 and each later page starts at the count of rows
// already held.
constexpr unsigned kPage = 10;
// Edge bits passed together to setEdgesForExtendedLayout on system 7.0 and later; 1u << 0 is not
// among them.
constexpr unsigned kEdgeLeft = 1u << 1, kEdgeBottom = 1u << 2, kEdgeRight = 1u << 3;

// One-button alert with no delegate, so nothing runs when it closes.
void alert(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }

std::string fixed(double v) { return url::formatFixed(v, 6); }

// The platform's intValue of a total.
unsigned totalValue(const std::optional<std::string>& text) {
    // No total text counts as 0, and so does text starting with '-'. Leading spaces and one '+'
    // are skipped, and reading stops at the first non-digit: " +42abc" gives 42.
    if (!text) return 0;
    unsigned long long v = 0;
    size_t i = 0;
    while (i < text->size() && (*text)[i] == ' ') ++i;
    if (i < text->size() && (*text)[i] == '-') return 0;
    if (i < text->size() && (*text)[i] == '+') ++i;
    // The value is clamped at 0xFFFFFFFF, so "99999999999" gives 4294967295 rather than wrapping.
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) v = std::min(v * 10 + unsigned((*text)[i] - '0'), 0xFFFFFFFFull);
    return unsigned(v);
}

// Used only for the timestamps in log lines.
std::string nowText() { return DateText::format(Clock::nowSeconds(), "yyyy-MM-dd HH:mm:ss", DateText::kServerZone); }

// One writer at a time; lines go to the log file off the main thread.
std::mutex logMutex;  // guards the log file

}  // namespace

// Fills the picker lists, counts this opening and may take the launch fix. No request goes out
// here, because connectServerToSearch_ stays false until viewDidLoad.
NearViewController::NearViewController() {
    setTitle(kTitle);
    // Each id is the radius in metres and is sent as the "d" query value.
    distanceArray_ = {PickItem::withNameAndId("500米", "500"), PickItem::withNameAndId("1000米", "1000"),
                      PickItem::withNameAndId("2000米", "2000"), PickItem::withNameAndId("3000米", "3000"),
                      PickItem::withNameAndId("5000米", "5000")};
    // The first cuisine row has an empty id, which means no cuisine filter: cuisineArgument then
    // returns an empty string and requestUrl leaves "dish" out.
    dishArray_ = {PickItem::withNameAndId("菜系", "")};
    auto app = AppState::shared();
    if (app && app->db) {
        // Database cuisines are added only when the app state and its db exist; otherwise the
        // cuisine picker offers just "菜系".
        for (auto& item : TbDishDao(app->db).pickerItems()) dishArray_.push_back(std::move(item));
    }
    // Sort ids are turned into a query key and value by ShopListViewController::sortQuery.
    vouchArray_ = {PickItem::withNameAndId("按人气排序", "7"),  PickItem::withNameAndId("按距离排序", "0"),
                   PickItem::withNameAndId("按价格排序", "2"),  PickItem::withNameAndId("VEXA加盟餐厅", "1"),
                   PickItem::withNameAndId("价格便宜", "8"),    PickItem::withNameAndId("宴请推荐", "9"),
                   PickItem::withNameAndId("家庭聚会", "10"),   PickItem::withNameAndId("情侣约会", "11"),
                   PickItem::withNameAndId("朋友聚会", "12"),   PickItem::withNameAndId("随便吃吃", "13")};
    // Without app state, no opening is counted and no launch fix is taken.
    if (!app) return;
    // Each construction raises the shared count. From the sixth opening on, isStale reports stale
    // whatever the stamps are.
    const int openings = ++app->loginNearViewTimes;
    // Example: with a fix stamped 101230 at the third opening, a current stamp of 101234
    // (difference 4) adopts the fix and 101236 (difference 6) does not.
    if (app->launchingLocation && !isStale(app->launchingLocationTime, currentStamp(), openings))
        setCurrentLocation(*app->launchingLocation);
    // A stale or missing fix is taken once the view is there (no search goes out before).
}

// The parser is detached and the location manager loses its delegate before stopping, so no
// callback can reach this object while it is being destroyed.
NearViewController::~NearViewController() {
    detachParser();
    if (locationManager_) {
        locationManager_->setDelegate({});
        locationManager_->stopUpdatingLocation("gone");
    }
}

bool NearViewController::isStale(int fixStamp, int nowStamp, int openings) {
    // The opening count is checked first, so it makes even an unstamped fix stale.
    if (openings >= 6) return true;
    // A stamp of 0 means none was recorded, and such a fix counts as fresh.
    if (fixStamp == 0) return false;
    const int diff = nowStamp - fixStamp;
    // The stamps are compared as plain integers; a current stamp below the fix stamp also counts
    // as stale.
    return diff > 5 || diff < 0;
}

int NearViewController::currentStamp() { return UserLocationManager::locationStamp(Clock::nowSeconds()); }

// Tab 0 gives the radii and tab 1 the cuisines; any other index gives the sort orders.
const std::vector<PickItem>& NearViewController::rowsOfTab(int tab) const {
    return tab == 0 ? distanceArray_ : tab == 1 ? dishArray_ : vouchArray_;
}

// --- view

void NearViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    // The root view is the application frame less 44 points of height.
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    setView(root);
}

void NearViewController::viewDidLoad() {
    const Rect app = Screen::mainScreen().applicationFrame();
    const double width = app.size.width, height = app.size.height;
    // On 7.0 and later, content is not laid out under opaque bars.
    if (Device::systemVersionNumber() >= 7.0) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgeLeft | kEdgeBottom | kEdgeRight);
    }
    titled_screen::setNavigationBar(*this);
    auto self = sharedAs<NearViewController>();
    // The map button captures a weak pointer, so the button does not keep the controller alive.
    std::weak_ptr<NearViewController> weak = self;
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTarget(
        [weak] {
            if (auto s = weak.lock()) s->showInMapView();
        },
        Image::named("show_map.png"), Image::named("show_map_over.png")));

    View& root = *view();
    // Three tabs, whose titles come from tabViewItemForIndex (radius, cuisine, order).
    tabView_ = KWXTabView::createWithMarginLeft(Rect(0, 0, width, 44), 0, 0);
    tabView_->setBackgroundColor(Color::fromWords(246, 243, 233));
    tabView_->setDataSource(std::static_pointer_cast<KWXTabViewDataSource>(self));
    tabView_->setViewDelegate(std::static_pointer_cast<KWXTabViewDelegate>(self));
    tabView_->setNumberOfTabs(3, 0);
    root.addSubview(tabView_);
    // A half-transparent 1-point rule at y 44; the table starts just below it at y 45.
    auto line = View::make(Rect(0, 44, width, 1));
    line->setBackgroundColor(Color::fromWords(232, 225, 202));
    line->setAlpha(0.5);
    root.addSubview(line);

    tableView_ = std::make_shared<TableView>(Rect(0, 45, width, height - 84 - 45), TableViewStyle::Plain);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    root.addSubview(tableView_);
    spinner_ = std::make_shared<ActivityIndicatorView>(Rect(0, 0, 24, 24), ActivityIndicatorStyle::Gray);
    // The spinner sits over the centre of the table.
    spinner_->setCenter(tableView_->center());
    root.addSubview(spinner_);
    // The notice label starts hidden; only showNotice with non-empty text shows it.
    noticeLabel_ = std::make_shared<Label>(Rect(0, 7, width, height - 88));
    noticeLabel_->setTextAlignment(TextAlignment::Center);
    noticeLabel_->setTextColor(Color::fromWords(137, 137, 137));
    noticeLabel_->setFont(Font::systemFont(16));
    noticeLabel_->setNumberOfLines(0);
    noticeLabel_->setBackgroundColor(Color::clear());
    noticeLabel_->setHidden(true);
    root.addSubview(noticeLabel_);

    // Enabling search here means a fix that arrives before the view exists does not start a
    // request.
    connectServerToSearch_ = true;
    if (currentLocation_) {
        // The stamp difference is cast to unsigned, so a negative gap becomes huge and also
        // relocates. Example: last 101230, now 101236 gives 6, so the screen relocates; now 101233
        // searches with the held fix.
        if (lastLocationTime_ != 0 && unsigned(currentStamp() - lastLocationTime_) >= 6) reLocation();
        else searchByCoordinate2D(currentLocation_->latitude, currentLocation_->longitude);
    } else {
        // With no held fix, the screen asks for a location without forcing.
        getLocation(false);
    }
    // This alert comes on top of the search path, which shows its own alert when it meets no
    // network.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) alert(kNoNetwork);
}

// Drops the views and the results. The held fix and connectServerToSearch_ stay, so the next
// viewDidLoad can search at once.
void NearViewController::viewDidUnload() {
    tableView_.reset();
    spinner_.reset();
    noticeLabel_.reset();
    tabView_.reset();
    total_ = 0;
    restaurants_.clear();
}

void NearViewController::stopSpinner() {
    if (spinner_) spinner_->stopAnimating();
}

void NearViewController::showNotice(const std::string& text) {
    if (!noticeLabel_) return;
    noticeLabel_->setText(text);
    // Empty text hides the label instead of showing a blank one.
    noticeLabel_->setHidden(text.empty());
}

// --- locating

void NearViewController::getLocation(bool force) {
    // The spinner starts even when this call returns early; it does not start during load-more,
    // whose row shows its own progress.
    if (!isLoadingMore_ && spinner_) spinner_->startAnimating();
    // Only one locating run at a time. Without force, a held fix is enough and no new request is
    // made.
    if (locationing_ || (!force && currentLocation_)) return;
    locationing_ = true;
    // A new manager is made on each run, replacing any earlier one.
    locationManager_ = ::LocationManager::create(std::static_pointer_cast<::LocationManagerDelegate>(
        sharedAs<NearViewController>()));
    if (locationManager_->locationServicesEnabled()) {
        showNotice("");
        loging("location start: " + nowText());
        locationManager_->getCurrentLocation();
    } else {
        // Nothing will come: the screen can try again later.
        locationing_ = false;
        stopSpinner();
        alert("请先打开定位服务");
    }
}

// Clears the list and the total and redraws before forcing a new fix, so old rows never sit beside
// the new position.
void NearViewController::reLocation() {
    restaurants_.clear();
    total_ = 0;
    if (tableView_) tableView_->reloadData();
    getLocation(true);
}

void NearViewController::locationManagerDidReceiveLocation(::LocationManager*, const kit::Location& fix) {
    loging("location DidReceive: " + nowText());
    locationing_ = false;
    stopSpinner();
    auto app = AppState::shared();
    // The new fix replaces the held one when there is no held fix, no app state or no launch fix,
    // or when the new fix is more than 100 m from the launch fix. At 60 m the held fix and its
    // stamp are kept.
    const bool replace = !currentLocation_ || !app || !app->launchingLocation ||
                         fix.distanceFrom(*app->launchingLocation) > kMinimumMove;
    if (replace) setCurrentLocation(fix);
    // The search runs with the held fix even when it was not replaced; before viewDidLoad it does
    // nothing.
    if (currentLocation_) searchByCoordinate2D(currentLocation_->latitude, currentLocation_->longitude);
}

void NearViewController::locationManagerDidFail(::LocationManager*) {
    // The screen must stay able to locate again.
    locationing_ = false;
    stopSpinner();
    alert("无法定位到您当前的位置");
}

// Stores the fix, its six-decimal strings and the stamp that viewDidLoad later compares against.
void NearViewController::setCurrentLocation(const kit::Location& fix) {
    currentLocation_ = fix;
    currentLatitude = fixed(fix.latitude);
    currentLongtitude = fixed(fix.longitude);
    lastLocationTime_ = currentStamp();
    auto app = AppState::shared();
    // The fix goes back to the city service only when a launch fix exists, differs from it
    // exactly, and is more than kMinimumMove metres away.
    if (app && app->launchingLocation && !(app->launchingLocation->latitude == fix.latitude &&
                                           app->launchingLocation->longitude == fix.longitude) &&
        fix.distanceFrom(*app->launchingLocation) > kMinimumMove)
        UserLocationManager::sharedInstance()->setLaunchingLocation(fix);
}

// --- requests

std::optional<std::string> NearViewController::requestUrl(const std::string& latitude, const std::string& longtitude,
                                                          unsigned from, unsigned count, const std::string& distance,
                                                          const std::string& vouch, const std::string& dish) {
    // Each value is escaped on its own; ok() turns false when any value cannot be written in GB
    // 18030.
    url::QueryBuilder q(url::Encoding::Gb18030);
    // "s" is the first row offset and "l" the number of rows asked for.
    q.add("lat", latitude).add("long", longtitude).add("s", (long long)from).add("l", (long long)count);
    q.add("d", distance);
    // A sort id may add a key and value or nothing at all.
    if (auto sort = ShopListViewController::sortQuery(vouch)) q.add(sort->key, sort->value);
    // "dish" is added only when non-empty.
    if (!dish.empty()) q.add("dish", dish);
    if (!q.ok()) return std::nullopt;
    return q.appendTo(NetworkUtils::creatRequestUrl("FoodSearch/res_by_gps.php"));
}

// Does nothing until viewDidLoad sets the flag. It clears the rows, not total_, and asks for the
// first page with the current filters.
void NearViewController::searchByCoordinate2D(double latitude, double longitude) {
    if (!connectServerToSearch_) return;
    restaurants_.clear();
    if (spinner_) spinner_->startAnimating();
    searchByLatitude(fixed(latitude), fixed(longitude), 0, kPage, currentDistance, currentVouch, cuisineArgument());
}

// The delegate is cleared before cancel, so a cancelled parser cannot call back.
void NearViewController::detachParser() {
    if (parser_) {
        parser_->setDelegate({});
        parser_->cancel();
    }
    parser_.reset();
}

void NearViewController::searchByLatitude(const std::string& latitude, const std::string& longtitude, unsigned from,
                                          unsigned count, const std::string& distance, const std::string& vouch,
                                          const std::string& dish) {
    // Without network the request is dropped before any current* value changes, and the load-more
    // state and spinner are reset.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alert(kNoNetwork);
        isLoadingMore_ = false;
        stopSpinner();
        return;
    }
    start_ = Clock::nowSeconds();
    // The navigation bar buttons are enabled again for the request.
    if (auto left = navigationItem().leftBarButtonItem()) left->setEnabled(true);
    if (auto right = navigationItem().rightBarButtonItem()) right->setEnabled(true);
    showNotice("");
    // The reader of the last request stops: no row of an older query may land.
    detachParser();
    auto url = requestUrl(latitude, longtitude, from, count, distance, vouch, dish);
    if (url) {
        Log::debug("near url: " + *url);
        loging("connect start: " + nowText());
        parser_ = RestaurantAbstractXMLParser::create();
        parser_->setDelegate(std::static_pointer_cast<LibXMLParserDelegate>(sharedAs<NearViewController>()));
        parser_->request(*url);
    } else {
        // A URL that cannot be built resets the load-more state and the spinner and shows no
        // notice.
        Log::warning("nearby: a query value cannot be written in GB 18030");
        isLoadingMore_ = false;
        stopSpinner();
    }
    // The values are stored even when no request went out, and later pages and the map reuse them.
    currentLatitude = latitude;
    currentLongtitude = longtitude;
    currentDistance = distance;
    currentVouch = vouch;
    currentDish = dish;
}

// The path is built on the caller's thread and the write runs on the worker pool; the mutex keeps
// two posted lines from writing to the file at once.
void NearViewController::loging(const std::string& line) {
    const std::string path = files::join(Paths::documents(), kLogName);
    WorkerPool::shared().post([path, line] {
        std::lock_guard<std::mutex> lock(logMutex);
        // Past the limit the log starts afresh.
        const bool fresh = files::size(path).value_or(0) > kLogLimit;
        files::ensurePrivateFile(path);
        std::ofstream out(path, fresh ? std::ios::trunc : std::ios::app);
        out << line << "\n";
    });
}

// Appends to restaurants_ without clearing it and without redrawing the table.
void NearViewController::parseXmlData(const std::string& data) {
    auto dropPrefetch = [this] {
        if (currentLocation_) files::remove(UserLocationManager::prefetchPath(*currentLocation_));
    };
    auto doc = ShellXml::parse(data);
    if (!doc) {
        AlertView::create("", "数据解析失败！", {}, std::string("确定"))->show();
        dropPrefetch();
        stopSpinner();
        return;
    }
    // total_ comes from the document total, with totalValue's rules.
    total_ = totalValue(doc->firstText("//xml/total"));
    static const char* const kFields[] = {"id",       "title",   "discount", "address",   "vouch",    "average",
                                          "area",     "star",    "dish",     "card",      "location", "maindish",
                                          "tel",      "intro",   "recomment", "comment",  "blog-cnt", "pepsi",
                                          "distance", "service", "produce",  "traffic",   "park",     "shop-hours",
                                          "seat"};
    // Each restaurant element under the root gives one row. Each listed child found is copied into
    // its matching member, and missing children leave members untouched.
    const auto nodes = doc->selectNodes("/*/restaurant");
    for (const ShellXmlNode& node : nodes) {
        auto r = Restaurant::create();
        for (const char* field : kFields) {
            if (auto text = node.childText(field)) (*r).*(Restaurant::fieldForFeedElement(field)) = std::move(*text);
        }
        r->replaceTitle();
        restaurants_.push_back(std::move(r));
    }
    if (nodes.empty()) dropPrefetch();
    stopSpinner();
}

// --- reader

void NearViewController::parserDidParseItems(LibXMLParser* parser, const std::vector<std::any>& items) {
    // Stale parsers are ignored, so rows from an older query never mix in.
    if (!isCurrent(parser)) return;
    loging("connect end: " + nowText());
    loging("parser item: " + nowText());
    for (auto& r : LibXMLParser::itemsOf<Restaurant>(items)) restaurants_.push_back(std::move(r));
    // total_ becomes the count of rows held.
    total_ = unsigned(restaurants_.size());
    if (tableView_) tableView_->reloadData();
}

void NearViewController::parserDidParseTotal(LibXMLParser* parser, const std::optional<std::string>& total) {
    if (!isCurrent(parser)) return;
    loging("didParseTotal: " + total.value_or(""));
    // The reply's total replaces total_ and decides whether the more-row appears.
    total_ = totalValue(total);
    Log::info("didParseTotal " + std::to_string(total_) + " ");
}

void NearViewController::parserDidEndParsingData(LibXMLParser* parser) {
    if (!isCurrent(parser)) return;
    loging("parser end: " + nowText());
    // The load-more flag is reset before the redraw, so the more-row goes back to "显示更多".
    isLoadingMore_ = false;
    stopSpinner();
    if (tableView_) tableView_->reloadData();
    if (restaurants_.empty() && total_ == 0) {
        // With nothing found at 500 m the notice suggests a wider radius; at any other radius it
        // says nothing was found.
        showNotice(currentDistance == "500" ? "请扩大附近范围, \r\n选择左上角的1000米或2000米试试看!" : "没有找到相关餐厅");
    } else {
        showNotice("");
    }
    char buf[64];
    // Time from the start of the request to the end of parsing.
    std::snprintf(buf, sizeof buf, "require duration: %f", Clock::nowSeconds() - start_);
    Log::info(buf);
}

void NearViewController::parserDidFailWithError(LibXMLParser* parser, const LibXMLParserError&) {
    if (!isCurrent(parser)) return;
    isLoadingMore_ = false;
    stopSpinner();
    if (tableView_) tableView_->reloadData();
    // A failure shows a notice only when no rows are held; rows from earlier pages stay in place.
    showNotice(restaurants_.empty() ? "暂时没有相关餐厅呢！" : "");
}

// --- table

bool NearViewController::hasMoreRow() const { return total_ >= 11 && total_ > restaurants_.size(); }

int NearViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    // One extra row while total_ is at least 11 and above the rows held: a total of 25 with 10
    // rows gives 11 rows, and a total of 10 gives none.
    return int(restaurants_.size()) + (hasMoreRow() ? 1 : 0);
}

double NearViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    // Restaurant rows are 90 high; the more-row is 40, or 0 when there are no restaurants.
    if (size_t(ip.row) < restaurants_.size()) return 90;
    return restaurants_.empty() ? 0 : 40;
}

TableViewCellPtr NearViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    // Rows past the restaurants are the more-row, which shows progress while a page loads.
    if (size_t(ip.row) >= restaurants_.size()) {
        auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("more"));
        if (!cell) cell = std::make_shared<MoreTableCell>(TableViewCellStyle::Default, "more");
        cell->title()->setTextColor(Color::gray(0.4));
        cell->setLoadingMore(isLoadingMore_);
        if (!isLoadingMore_) cell->title()->setText("显示更多");
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ShopListTableCell>(tv->dequeueReusableCellWithIdentifier("s"));
    if (!cell) cell = ShopListTableCell::create("s");
    cell->setShopListStyle(1);
    cell->setBackgroundColor(Color::clear());
    const Restaurant& r = *restaurants_[size_t(ip.row)];
    cell->name()->setText(r.title.value_or(""));
    // Average price gets the "人均:" prefix and distance an "m" suffix; empty or missing values show
    // nothing.
    cell->average()->setText(r.average && !r.average->empty() ? "人均:" + *r.average : "");
    cell->dish()->setText(r.dish.value_or(""));
    cell->area()->setText("");
    cell->distance()->setText(r.distance && !r.distance->empty() ? *r.distance + "m" : "");
    ShopListViewController::showMarks(*cell, r);
    cell->setNeedsLayout();
    return cell;
}

void NearViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    // Restaurant rows push the detail screen with that row's model, and any other row loads more.
    tv->deselectRowAtIndexPath(ip, true);
    if (size_t(ip.row) < restaurants_.size()) {
        auto detail = FoodStoreDetailController::create();
        detail->setModel(restaurants_[size_t(ip.row)]);
        if (auto* nav = navigationController()) nav->pushViewController(detail, true);
        return;
    }
    loadMore();
}

void NearViewController::loadMore() {
    // Ignored while a page loads or when there is no fix to page from.
    if (isLoadingMore_ || !currentLocation_) return;
    isLoadingMore_ = true;
    // Redraws first so the more-row shows its loading state.
    if (tableView_) tableView_->reloadData();
    requestNextPage();
}

void NearViewController::requestNextPage() {
    // Example: with 20 rows held this asks for s=20 and l=10 with the stored filters.
    searchByLatitude(fixed(currentLocation_->latitude), fixed(currentLocation_->longitude),
                     unsigned(restaurants_.size()), kPage, currentDistance, currentVouch, currentDish);
}

void NearViewController::scrollViewDidEndDragging(ScrollView* sv, bool) {
    // The limit is the content height minus the visible height, so an offset above it means the
    // list was dragged past its end. Paging also needs at least a full first page and fewer rows
    // than the total.
    const double limit = sv->contentSize().height - sv->bounds().size.height;
    if (sv->contentOffset().y > limit && !isLoadingMore_ && restaurants_.size() >= kPage &&
        restaurants_.size() < total_)
        loadMore();
}

// --- filter tabs

void NearViewController::tabViewItemForIndex(KWXTabView* tv, int index) {
    // Tab titles come from the current radius title, cuisine name and order name.
    const std::string& title = index == 0 ? currentDistanceTitle : index == 1 ? currentDishName : currentVouchName;
    tv->setTabTitle(title, Font::systemFont(13), Color::gray(0.6), TextAlignment::Center,
                    LineBreakMode::TailTruncation, nullptr, 107, 44, index);
}

void NearViewController::tabViewDidSelected(KWXTabView*, int index) {
    // Indexes outside 0..2 are ignored. The sheet is rebuilt on each tap.
    if (index < 0 || index > 2) return;
    tabSelectedIndex_ = index;
    selectedIndex_ = unsigned(index);
    auto self = sharedAs<NearViewController>();
    const double height = Device::systemVersionNumber() >= 7.0 ? 342 : 284;
    sheet_ = QueltActionSheet::create(height, "");
    sheet_->setQueltDelegate(std::static_pointer_cast<queltActionSheetDelegate>(self));
    // The picker is at most 216 points high, less when the sheet is smaller.
    picker_ = std::make_shared<PickerView>(Rect(0, 0, 320, std::min(216.0, sheet_->view()->bounds().size.height)));
    picker_->setShowsSelectionIndicator(true);
    picker_->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    picker_->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    sheet_->view()->addSubview(picker_);
    // The picker reopens on the row last chosen for this tab, when that row still exists.
    if (selectedIndexOfTab_[index] < rowsOfTab(index).size()) picker_->selectRow(int(selectedIndexOfTab_[index]), 0, false);
    if (auto* nav = navigationController()) sheet_->showInView(nav->view().get());
    else sheet_->showInView(view().get());
}

// Row counts and titles follow the tab that opened the sheet.
int NearViewController::pickerViewNumberOfRowsInComponent(PickerView*, int) {
    return int(rowsOfTab(int(selectedIndex_)).size());
}

std::optional<std::string> NearViewController::pickerViewTitleForRow(PickerView*, int row, int) {
    const auto& rows = rowsOfTab(int(selectedIndex_));
    if (row < 0 || size_t(row) >= rows.size()) return std::nullopt;
    return rows[size_t(row)].itemName;
}

void NearViewController::pickerViewDidSelectRow(PickerView*, int row, int) {
    // The choice is only recorded here; it takes effect when the sheet closes.
    if (row >= 0) selectedIndexOfTab_[selectedIndex_] = unsigned(row);
}

void NearViewController::queltActionSheetDismiss() {
    const auto& rows = rowsOfTab(int(selectedIndex_));
    const unsigned row = selectedIndexOfTab_[selectedIndex_];
    // An out-of-range row changes nothing and sends no request.
    if (row >= rows.size()) return;
    const PickItem& item = rows[row];
    if (selectedIndex_ == 0) {
        currentDistance = item.itemId;
        // The title is built from the id, for example "2000" gives "附近2000米".
        currentDistanceTitle = "附近" + item.itemId + "米";
    } else if (selectedIndex_ == 1) {
        currentDish = item.itemId;
        currentDishName = item.itemName;
    } else if (!item.itemId.empty()) {
        currentVouch = item.itemId;
        currentVouchName = item.itemName;
    }
    if (tabView_) tabView_->updateTabs();
    // Every choice clears the list and restarts from offset 0 at the stored coordinates.
    restaurants_.clear();
    total_ = 0;
    isLoadingMore_ = false;
    if (tableView_) tableView_->reloadData();
    if (spinner_) spinner_->startAnimating();
    searchByLatitude(currentLatitude, currentLongtitude, 0, kPage, currentDistance, currentVouch, cuisineArgument());
    Reporting::sharedInstance()->pushEvent(109076, "");
}

// --- map

void NearViewController::showInMapView() {
    // The map gets the rows held, the total and the current query values.
    auto map = KWXMapAnnotationViewController::createWithRestaurants(restaurants_, int(total_), currentLatitude,
                                                                     currentLongtitude, currentDistance, currentDiscount,
                                                                     currentVouch, currentDish, 0);
    if (auto* nav = navigationController()) nav->pushViewController(map, true);
    Reporting::sharedInstance()->pushEvent(109077, "");
}

bool NearViewController::isCurrent(LibXMLParser* parser) const {
    // After detachParser, parser_ is empty, so every callback is treated as stale.
    return parser && parser == static_cast<LibXMLParser*>(parser_.get());
}
