/*
 * Lets the user pick a restaurant to relate to a post, from three sources: a history tab read from
 * ZorazSendRelateRestaurantLib's file, a nearby tab filled by GPS requests or a prefetched reply
 * file, and a keyword search with stored search words. A few flags choose what the table shows:
 * normalMode_ picks history (0) or nearby (1) outside search, and searchMode_ picks stored words
 * (0) or results (1) inside it. The row count, height, cell and selection methods all branch on
 * these flags in the same order, so a row index means the same thing in each of them. Requests,
 * the locator and the page timer reach the controller through weak pointers, so replies that
 * arrive after the screen is gone are dropped. Choosing a row hands the restaurant to delegate_
 * and dismisses the screen.
 */
#include "Classes/restaurant/SearNearFoodStoreViewController.h"

#include "Classes/base/AppState.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/posting/model/ZorazSendRelateRestaurantLib.h"
#include "Classes/restaurant/SearchViewController.h"
#include "Classes/restaurant/model/SearchRecordDao.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/UserLocationManager.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Text.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Controls.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using kit::Color;
using kit::Rect;

namespace {

// Shown by getLocation, requestGetNearFoodStoreList and keywordSearch whenever NetworkUnit reports
// the network disabled.
constexpr const char* kNoNetwork = "您的网络好像出问题了!请检查网络!";
// Text of the single status row when restaurantArr_ is empty: this one on the history tab,
// kWaiting on the nearby tab.
constexpr const char* kNoHistory = "您还没有关联餐厅呢！点击附近餐厅试试吧！";
constexpr const char* kWaiting = "请稍候...";
// Text of the last history row; selecting it deletes the history file.
constexpr const char* kClearHistory = "清空关联过的餐厅";
// Text of the last stored-words row; selecting it deletes every stored search record.
constexpr const char* kClearWords = "清空搜索记录";
constexpr const char* kNoResult = "暂无结果";
// Height of the clear rows, the more rows and the stored-word rows.
constexpr double kExtraRowHeight = 40;
constexpr int kStatusLabelTag = 100;
// The three named edges are OR-ed into one mask for setEdgesForExtendedLayout in viewDidLoad.
constexpr unsigned kEdgeLeft = 1u << 1, kEdgeBottom = 1u << 2, kEdgeRight = 1u << 3;
const Color kBarColour = Color::fromWords(245, 244, 232);

// Both show one button; alert puts the text in the title, messageAlert in the message body.
void alert(const std::string& title) { kit::AlertView::create(title, "", {}, std::string("确定"))->show(); }
void messageAlert(const std::string& message) { kit::AlertView::create("", message, {}, std::string("确定"))->show(); }

// Built on first use and then shared, so rowHeight measures with the same fonts the cells display.
const kit::Font& titleFont() {
    static const kit::Font f = kit::Font::boldSystemFont(15);
    return f;
}
const kit::Font& addressFont() {
    static const kit::Font f = kit::Font::named("Arial", 14);
    return f;
}

// Returns 0 for absent or empty text; otherwise the wrapped height at width 270, which is the
// labels' width, capped at maxHeight.
double wrappedHeight(const std::optional<std::string>& text, const kit::Font& font, double maxHeight) {
    if (!text || text->empty()) return 0;
    return kit::measureText(*text, font, {270, maxHeight}, kit::text::LineBreak::WordWrap).height;
}

// The platform's intValue of a total: leading digits, anything else 0.
unsigned totalValue(const std::string& text) {
    // Skips leading spaces and one '+', then reads digits until the first non-digit: " 25km" gives
    // 25, "-3" and "abc" give 0.
    unsigned long long v = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '+') ++i;
    // Each step is clamped to 0xFFFFFFFF, so "99999999999" gives 4294967295; v*10 stays far inside
    // 64 bits before the clamp.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + unsigned(text[i] - '0'), 0xFFFFFFFFull);
    return unsigned(v);
}

// A centred grey label tagged kStatusLabelTag, used for status text, clear rows and stored words.
std::shared_ptr<kit::Label> statusLabel(const Rect& frame, const std::string& text, const kit::Font& font) {
    auto label = std::make_shared<kit::Label>(frame);
    label->setTag(kStatusLabelTag);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(Color::gray(0.4));
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(kit::TextAlignment::Center);
    return label;
}

// Dequeues a cell by id or creates one, then strips it, because every caller adds its own label
// afterwards and a reused cell would otherwise keep the old one.
kit::TableViewCellPtr plainCell(kit::TableView* tv, const std::string& id) {
    auto cell = tv->dequeueReusableCellWithIdentifier(id);
    if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, id);
    // Reused rows start bare: each kind lays its own label.
    for (auto& sub : std::vector<kit::ViewPtr>(cell->contentView().subviews())) sub->removeFromSuperview();
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
    return cell;
}

}  // namespace

// ---- cell

SearNearFoodStoreCell::SearNearFoodStoreCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Adds a wrapping label of the given grey level to the content view and returns it.
    auto make = [this](double grey, const Rect& frame) {
        auto label = std::make_shared<kit::Label>(frame);
        label->setTextColor(Color::gray(grey));
        label->setBackgroundColor(Color::clear());
        label->setLineBreakMode(kit::LineBreakMode::WordWrap);
        label->setNumberOfLines(0);
        contentView().addSubview(label);
        return label;
    };
    titleLab = make(0.4, Rect(10, 5, 270, 30));
    // The address starts 0 high; layoutSubviews sizes it once the text is known.
    textLab = make(0.6, Rect(10, 35, 270, 0));
    setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
}

// The title gets at least 30 points, more if it wraps. A title measuring 18 keeps 30, so the
// address starts at y 35 as built; one measuring 48 moves the address to y 53.
void SearNearFoodStoreCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // A long name takes as many lines as it needs; the address starts below it.
    const double titleHeight = std::max(30.0, wrappedHeight(titleLab->text(), titleLab->font(), 400));
    titleLab->setFrame(Rect(10, 5, 270, titleHeight));
    textLab->setFrame(Rect(10, titleHeight + 5, 270, wrappedHeight(textLab->text(), textLab->font(), 300)));
}

// ---- screen

SearNearFoodStoreViewController::SearNearFoodStoreViewController() {
    // A launch-time location is reused only while isFresh accepts its stamp.
    setTitle(kTitle);
    auto app = AppState::shared();
    if (app && app->launchingLocation && isFresh(app->launchingLocationTime, currentStamp()))
        setCurrentLocation(*app->launchingLocation);
    // Otherwise the fix is taken once the screen is there to hear it (viewDidLoad).

    const bool existed = kit::files::exists(ShopRecordDao::databasePath());
    // existed is read before the Dao is made, so the table is created only when the database file
    // was absent before, and only if createDatabase succeeded.
    shopRecord_ = std::make_unique<ShopRecordDao>();
    if (shopRecord_->createDatabase() && !existed) shopRecord_->createTable();
}

SearNearFoodStoreViewController::~SearNearFoodStoreViewController() {
    // Both requests are cancelled, the timer stopped and the locator detached, so none of them
    // calls back into a destroyed controller.
    cancelNearbyRequest();
    cancelKeywordRequest();
    if (pageTimer_) pageTimer_->invalidate();
    if (locator_) {
        locator_->setDelegate({});
        locator_->stopUpdatingLocation("gone");
    }
}

// Stamps come from UserLocationManager, in the same units as launchingLocationTime and
// lastLocationTime_.
int SearNearFoodStoreViewController::currentStamp() { return UserLocationManager::locationStamp(kit::Clock::nowSeconds()); }

// A stamp of 0 counts as fresh. Otherwise the age must lie in [0, kFreshStamps]: a fix stamped 100
// is fresh at 100 + kFreshStamps and stale one stamp later, or at 99, when the clock went back.
bool SearNearFoodStoreViewController::isFresh(int fixStamp, int nowStamp) {
    if (fixStamp == 0) return true;
    const int diff = nowStamp - fixStamp;
    return diff >= 0 && diff <= kFreshStamps;
}

void SearNearFoodStoreViewController::viewDidLoad() {
    // Fixed layout: search bar at 0 to 44, tab bar at 44 to 77, table from 77 down.
    const Rect app = kit::Screen::mainScreen().applicationFrame();
    const double width = app.size.width, height = app.size.height;
    if (kit::Device::systemVersionNumber() >= 7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgeLeft | kEdgeBottom | kEdgeRight);
    }
    // Every delegate and closure gets this weak pointer, so the views and buttons do not keep the
    // controller alive.
    auto weak = weakAs<SearNearFoodStoreViewController>();
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->goBack();
    }));
    // The form for a restaurant the service does not know, named by the search field's text.
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle(std::string(kAddItemTitle), [weak] {
        if (auto s = weak.lock()) s->addRestaurantByUser();
    }));
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));

    searchBar_ = std::make_shared<kit::SearchBar>(Rect(0, 0, width, 44));
    searchBar_->setDelegate(weak);
    styleRestaurantSearchBar(*searchBar_);
    view()->addSubview(searchBar_);

    table_ = std::make_shared<kit::TableView>(Rect(0, 77, width, height - 88 - 33), kit::TableViewStyle::Plain);
    table_->setBackgroundColor(Color::clear());
    table_->setBackgroundView(std::make_shared<kit::View>());
    table_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    table_->setSeparatorColor(Color::fromWords(232, 225, 202));
    table_->setTableHeaderView(std::make_shared<kit::View>(Rect(0, 0, width, 1)));
    table_->setDataSource(weak);
    table_->setDelegate(weak);
    view()->addSubview(table_);

    // Index 0 is history and 1 is nearby, matching the branch in valueChange.
    tabBar_ = std::make_shared<DRNButtonBar>(std::vector<std::string>{kHistoryTab, kNearbyTab}, weak,
                                             Rect(0, 44, width, 33));
    tabBar_->setBackgroundColor(Color::clear());
    view()->addSubview(tabBar_);

    spinner_ = std::make_shared<kit::ActivityIndicatorView>(Rect(0, 0, 24, 24), kit::ActivityIndicatorStyle::Gray);
    spinner_->setHidesWhenStopped(true);
    // The spinner sits 5 points above the view's centre.
    spinner_->setCenter(kit::Point(view()->bounds().width() / 2, view()->bounds().height() / 2 - 5));
    view()->addSubview(spinner_);

    // The position is requested here only if the constructor found no fresh one; the history list
    // is loaded either way.
    if (!currentLocation_) getLocation(false);
    loadHistoryData();
}

void SearNearFoodStoreViewController::goBack() { dismissViewController(true); }

void SearNearFoodStoreViewController::addRestaurantByUser() {
    // The form is named from whatever the search field holds at the time of the tap.
    const std::string name = searchBar_ ? searchBar_->text() : std::string();
    cancelSearchBar();
    auto form = std::make_shared<AddRestaurantViewController>(
        1, std::static_pointer_cast<RestaurantPickerHost>(sharedAs<SearNearFoodStoreViewController>()));
    form->setResTitle(name);
    if (auto* nav = navigationController()) nav->pushViewController(form, true);
}

void SearNearFoodStoreViewController::startSpinner() {
    if (!spinner_) return;
    // Brought to the front because the search overlay is added later and would otherwise cover it.
    view()->bringSubviewToFront(spinner_.get());
    spinner_->startAnimating();
}

void SearNearFoodStoreViewController::stopSpinner() {
    if (spinner_) spinner_->stopAnimating();
}

void SearNearFoodStoreViewController::hideOverlay() {
    if (overlay_) overlay_->setHidden(true);
}

// ---- tabs

void SearNearFoodStoreViewController::valueChange(DRNButtonBar* bar) {
    // A tap on the tab already selected does nothing; a switch empties the list and scrolls to the
    // top before loading.
    if (!bar || bar->selectedIndex() == selectedIndex_) return;
    selectedIndex_ = bar->selectedIndex();
    restaurantArr_.clear();
    if (table_) table_->setContentOffset(kit::Point(0, 0));
    if (selectedIndex_ == 0) loadHistoryData();
    else loadLocationData();
}

void SearNearFoodStoreViewController::loadHistoryData() {
    // The nearby request is cancelled first, so a late reply cannot append nearby restaurants to
    // the history list.
    cancelNearbyRequest();
    tableViewDataMode_ = 0;
    normalMode_ = 0;
    if (table_) table_->reloadData();
    restaurantArr_.clear();
    // The writer replaces the file whole, so this sees the old or the new list.
    for (const auto& item : ZorazSendRelateRestaurantLib::load())
        if (item.restaurant) restaurantArr_.push_back(item.restaurant);
    // History has no paging: the total is just the number of entries kept.
    total_ = unsigned(restaurantArr_.size());
    if (table_) table_->reloadData();
}

void SearNearFoodStoreViewController::loadLocationData() {
    tableViewDataMode_ = 0;
    normalMode_ = 1;
    total_ = 0;
    if (table_) table_->reloadData();
    startSpinner();
    // Opens the gate in searchByCoordinate2D; each of the three paths below ends in a search once
    // a position is known.
    connectServerToSearch_ = true;
    if (!currentLocation_) {
        getLocation(false);
        return;
    }
    // lastLocationTime_ 0 means no stamp yet, so no check. The unsigned cast turns a negative age
    // into a huge one: stamp 100 read at 98 counts as stale and relocates.
    if (lastLocationTime_ != 0 && unsigned(currentStamp() - lastLocationTime_) > unsigned(kFreshStamps)) {
        reLocation();
        return;
    }
    searchByCoordinate2D(currentLocation_->latitude, currentLocation_->longitude);
}

// ---- locating

void SearNearFoodStoreViewController::getLocation(bool force) {
    // The network check comes first, so an offline tap alerts and stops the spinner even when a
    // lookup is running.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alert(kNoNetwork);
        stopSpinner();
        return;
    }
    // locationing_ keeps a second lookup from starting; force lets reLocation replace a position
    // already held.
    if (locationing_ || (!force && currentLocation_)) return;
    // With nearState_ 1 an empty nearby tab shows the waiting row instead of a blank one.
    nearState_ = 1;
    locationing_ = true;
    // The old locator is detached before it is replaced, so its late answer goes nowhere.
    if (locator_) locator_->setDelegate({});
    locator_ = ::LocationManager::create(
        std::static_pointer_cast<::LocationManagerDelegate>(sharedAs<SearNearFoodStoreViewController>()));
    if (locator_->locationServicesEnabled()) {
        locator_->getCurrentLocation();
    } else {
        // Nothing will come: the picker must be able to locate again.
        locationing_ = false;
        stopSpinner();
        alert("请先打开定位服务");
    }
}

void SearNearFoodStoreViewController::reLocation() {
    // The list is emptied first, so results for the old place do not mix with the new page.
    restaurantArr_.clear();
    if (table_) table_->reloadData();
    connectServerToSearch_ = true;
    getLocation(true);
}

void SearNearFoodStoreViewController::locationManagerDidReceiveLocation(::LocationManager*, const kit::Location& fix) {
    locationing_ = false;
    stopSpinner();
    auto app = AppState::shared();
    // The new reading is taken if there is none yet, no launch location, or it lies more than
    // kMinimumMove from the launch location; otherwise the current position stays.
    if (!currentLocation_ || !app || !app->launchingLocation || fix.distanceFrom(*app->launchingLocation) > kMinimumMove)
        setCurrentLocation(fix);
    if (currentLocation_) searchByCoordinate2D(currentLocation_->latitude, currentLocation_->longitude);
}

void SearNearFoodStoreViewController::locationManagerDidFail(::LocationManager*) {
    // Clearing locationing_ lets a later tab switch or reLocation try again.
    locationing_ = false;
    stopSpinner();
    alert("无法定位到您当前的位置");
}

void SearNearFoodStoreViewController::setCurrentLocation(const kit::Location& fix) {
    currentLocation_ = fix;
    // The stamp is what loadLocationData later checks against kFreshStamps.
    lastLocationTime_ = currentStamp();
    auto app = AppState::shared();
    // The shared launch location is replaced only when the new position differs from it and lies
    // more than kMinimumMove away.
    if (app && app->launchingLocation &&
        !(app->launchingLocation->latitude == fix.latitude && app->launchingLocation->longitude == fix.longitude) &&
        fix.distanceFrom(*app->launchingLocation) > kMinimumMove)
        UserLocationManager::sharedInstance()->setLaunchingLocation(fix);
}

// ---- nearby

void SearNearFoodStoreViewController::searchByCoordinate2D(double latitude, double longitude) {
    // Runs only after loadLocationData or reLocation opened the gate. A prefetched reply for these
    // coordinates stands in for the first page.
    if (!connectServerToSearch_) return;
    kit::Location at;
    at.latitude = latitude;
    at.longitude = longitude;
    if (auto prefetched = kit::files::read(UserLocationManager::prefetchPath(at))) {
        // The file stays for later visits unless readNearbyReply finds it empty or unreadable.
        readNearbyReply(*prefetched);
        if (table_) table_->reloadData();
        return;
    }
    requestGetNearFoodStoreList(latitude, longitude, 0, kPageSize);
}

void SearNearFoodStoreViewController::cancelNearbyRequest() {
    // After cancel the pointer is reset, so a second cancel does nothing.
    if (nearRequest_) nearRequest_->cancel();
    nearRequest_.reset();
}

void SearNearFoodStoreViewController::cancelKeywordRequest() {
    if (keywordRequest_) keywordRequest_->cancel();
    keywordRequest_.reset();
}

void SearNearFoodStoreViewController::requestGetNearFoodStoreList(double latitude, double longitude, int from, int count) {
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alert(kNoNetwork);
        isLoadingMore_ = false;
        stopSpinner();
        return;
    }
    kit::url::QueryBuilder q;
    // s is the offset and l the page size: the second page of 10 asks s=10, l=10.
    q.add("lat", latitude).add("long", longitude).add("s", from).add("l", count);
    // Only one nearby request is in flight; a new page cancels the one before.
    cancelNearbyRequest();
    nearRequest_ = kit::HttpRequest::create(q.appendTo(NetworkUtils::creatRequestUrl("FoodSearch/res_by_gps.php")));
    nearRequest_->setUserInfo({{"state", "0"}});
    nearRequest_->setTimeOutSeconds(90);
    nearRequest_->setFailOnHttpError(true);
    auto weak = weakAs<SearNearFoodStoreViewController>();
    nearRequest_->setCompletionCallback([weak](kit::HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        // Clearing isLoadingMore_ lets the next more row schedule another page.
        self->isLoadingMore_ = false;
        self->readNearbyReply(r.responseData());
        if (self->table_) self->table_->reloadData();
    });
    nearRequest_->setFailedCallback([weak](kit::HttpRequest&) {
        auto self = weak.lock();
        if (!self) return;
        self->isLoadingMore_ = false;
        self->stopSpinner();
        if (self->table_) self->table_->reloadData();
        messageAlert("请求服务器失败或没有数据！");
    });
    nearRequest_->startAsynchronous();
}

// Returns nothing when the bytes do not parse. hasTotal stays false without a total element, so
// callers keep the total they had. Each node matched by restaurants becomes one Restaurant.
std::optional<SearNearFoodStoreViewController::Reply> SearNearFoodStoreViewController::readReply(const std::string& bytes,
                                                                                                 const char* restaurants) {
    auto doc = ShellXml::parse(bytes);
    if (!doc) return std::nullopt;
    // Feed element names; each present one is copied into the field fieldForFeedElement names,
    // absent ones leave the field as created.
    static const char* const kFields[] = {"id",       "title",   "discount", "address",  "vouch",   "average", "area",
                                          "star",     "dish",    "card",     "location", "maindish", "tel",    "intro",
                                          "recomment", "comment", "blog-cnt", "pepsi",    "distance", "service", "produce"};
    Reply reply;
    if (auto total = doc->firstText("//xml/total")) {
        reply.hasTotal = true;
        reply.total = totalValue(*total);
    }
    for (const ShellXmlNode& node : doc->selectNodes(restaurants)) {
        auto r = Restaurant::create();
        for (const char* field : kFields)
            if (auto text = node.childText(field)) (*r).*(Restaurant::fieldForFeedElement(field)) = std::move(*text);
        reply.restaurants.push_back(std::move(r));
    }
    return reply;
}

void SearNearFoodStoreViewController::dropPrefetch() {
    // Removes the prefetched reply for the current position, so the next first page asks the
    // service.
    if (currentLocation_) kit::files::remove(UserLocationManager::prefetchPath(*currentLocation_));
}

// Pages accumulate: restaurants are appended, and the total is replaced only when the reply
// carries one.
void SearNearFoodStoreViewController::readNearbyReply(const std::string& bytes) {
    auto reply = readReply(bytes, "/*/restaurant");
    if (!reply) {
        messageAlert("数据解析失败！");
        // The next first page asks the service instead of this file.
        dropPrefetch();
        stopSpinner();
        return;
    }
    // An empty reply also drops the file, so it is not reused.
    if (reply->restaurants.empty()) dropPrefetch();
    if (reply->hasTotal) total_ = reply->total;
    for (auto& r : reply->restaurants) restaurantArr_.push_back(std::move(r));
    stopSpinner();
}

void SearNearFoodStoreViewController::moreNearRestaurant() {
    // Without a position there is nothing to ask; the flag is cleared so the more row can schedule
    // again.
    if (!currentLocation_) {
        isLoadingMore_ = false;
        return;
    }
    // The offset is the count already loaded: with 10 restaurants shown the request asks from 10.
    requestGetNearFoodStoreList(currentLocation_->latitude, currentLocation_->longitude, int(restaurantArr_.size()),
                                kPageSize);
}

// ---- search

void SearNearFoodStoreViewController::setBarsHidden(bool hidden) {
    // Animates in 0.2 s; hidden lets the table start at 44, right under the search bar; shown puts
    // it back below the tab bar.
    const Rect app = kit::Screen::mainScreen().applicationFrame();
    const double width = app.size.width, height = app.size.height;
    kit::ViewAnimation::animate(0.2, 0, kit::AnimationOptions::CurveEaseOut, [this, hidden, width, height] {
        if (auto* nav = navigationController()) nav->setNavigationBarHidden(hidden);
        if (tabBar_) tabBar_->setHidden(hidden);
        if (table_)
            table_->setFrame(hidden ? Rect(0, 44, width, height - 44) : Rect(0, 72, width, height - 88 - 33 + 5));
    });
}

void SearNearFoodStoreViewController::searchBarTextDidBeginEditing(kit::SearchBar* bar) {
    // A running keyword request is cancelled and the bars hidden whenever editing starts.
    stopSpinner();
    cancelKeywordRequest();
    setBarsHidden(true);
    showRestaurantCancelButton(*bar);
    // With a search already done its results stay; otherwise the stored words are loaded and
    // listed.
    if (isSearch_) return;
    tableViewDataMode_ = 1;
    searchMode_ = 0;
    words_.clear();
    if (shopRecord_) shopRecord_->selectSearchRecord(words_);
    searRecordHistory_ = words_;
    if (table_) table_->reloadData();
    // The dimming overlay appears only when there are no stored words to list.
    if (!words_.empty()) {
        hideOverlay();
        return;
    }
    const Rect app = kit::Screen::mainScreen().applicationFrame();
    // Any earlier overlay is removed first, so they do not stack.
    if (overlay_) overlay_->removeFromSuperview();
    overlay_ = std::make_shared<CustScrollView>(Rect(0, 44, app.size.width, app.size.height - 44));
    overlay_->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    overlay_->setSearchTableDelegate(std::static_pointer_cast<SearchTableDelegate>(sharedAs<SearNearFoodStoreViewController>()));
    view()->addSubview(overlay_);
}

void SearNearFoodStoreViewController::searchBarTextDidChange(kit::SearchBar*, const std::string& text) {
    // Each non-empty change starts a search from offset 0, and keywordSearch cancels the request
    // before it.
    if (!text.empty()) keywordSearch(text);
}

void SearNearFoodStoreViewController::searchBarSearchButtonClicked(kit::SearchBar* bar) {
    bar->resignFirstResponder();
    bar->setShowsCancelButton(false);
    const std::string word = bar->text();
    keywordSearch(word);
    // A word stored already keeps its place; that refusal is no failure to report.
    if (shopRecord_ && !word.empty()) shopRecord_->addSearchRecord(word);
}

std::optional<std::string> SearNearFoodStoreViewController::searchPath(const std::string& keyword, int start,
                                                                       const std::string& city) {
    // Each value on its own: "&", "#" or "=" in a keyword stays part of it.
    auto key = kit::url::escapeValue(keyword, kit::url::Encoding::Gb18030);
    auto cd = kit::url::escapeValue(city, kit::url::Encoding::Gb18030);
    if (!key || !cd) return std::nullopt;
    return "FoodSearch/search.php?key=" + *key + "&resname=1&s=" + std::to_string(start) + "&l=10&cd=" + *cd;
}

void SearNearFoodStoreViewController::keywordSearch(const std::string& word, int start) {
    // Offset 0 starts a new list; any other offset appends a page.
    if (start == 0) searchResults_.clear();
    startSpinner();
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alert(kNoNetwork);
        isLoadingMore_ = false;
        stopSpinner();
        return;
    }
    tableViewDataMode_ = 1;
    searchMode_ = 1;
    isSearch_ = true;
    auto app = AppState::shared();
    auto path = searchPath(word, start, app ? app->currentCity : std::string());
    // The previous request is cancelled before the path check, so a keyword that cannot be encoded
    // still stops it and redraws the current results.
    cancelKeywordRequest();
    if (!path) {
        kit::Log::warning("post restaurant search: the keyword cannot be written in GB 18030");
        isLoadingMore_ = false;
        stopSpinner();
        if (table_) table_->reloadData();
        return;
    }
    keywordRequest_ = kit::HttpRequest::create(NetworkUtils::creatRequestUrl(*path));
    keywordRequest_->setFailOnHttpError(true);
    auto weak = weakAs<SearNearFoodStoreViewController>();
    keywordRequest_->setCompletionCallback([weak](kit::HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        auto doc = ShellXml::parse(r.responseData());
        // The reply is parsed once to check that the root's result child is "0000", and again by
        // readReply for the restaurants.
        const bool ok = doc && doc->root().childText("result").value_or("") == "0000";
        if (ok) {
            auto reply = readReply(r.responseData(), "//xml/restaurant");
            if (reply) {
                // The total and results change only on an accepted reply; spinner, overlay and
                // loading flag are reset either way.
                self->searRecordTotal_ = reply->total;
                for (auto& rest : reply->restaurants) self->searchResults_.push_back(std::move(rest));
            }
        }
        self->isLoadingMore_ = false;
        self->stopSpinner();
        self->hideOverlay();
        if (self->table_) self->table_->reloadData();
    });
    keywordRequest_->setFailedCallback([weak](kit::HttpRequest&) {
        auto self = weak.lock();
        if (!self) return;
        // On failure the results and overlay are left as they were.
        self->isLoadingMore_ = false;
        self->stopSpinner();
    });
    keywordRequest_->startAsynchronous();
    // Redraws at once, so a new search shows its emptied list while the reply is pending.
    if (table_) table_->reloadData();
}

void SearNearFoodStoreViewController::keywordSearchMore() {
    // The offset is the count already shown: 10 results ask from 10.
    keywordSearch(searchBar_ ? searchBar_->text() : std::string(), int(searchResults_.size()));
}

void SearNearFoodStoreViewController::cancelSearchBar() {
    // Back to the tab lists: results and total are emptied so no search more row remains.
    tableViewDataMode_ = 0;
    cancelKeywordRequest();
    searchResults_.clear();
    searRecordTotal_ = 0;
    if (searchBar_) searchBar_->resignFirstResponder();
    setBarsHidden(false);
    isSearch_ = false;
    hideOverlay();
    if (searchBar_) searchBar_->setShowsCancelButton(false);
    if (table_) table_->reloadData();
}

void SearNearFoodStoreViewController::scrollViewWillBeginDecelerating(kit::ScrollView*) {
    // Scrolling drops the keyboard and the cancel button.
    if (!searchBar_) return;
    searchBar_->setShowsCancelButton(false);
    searchBar_->resignFirstResponder();
}

// ---- table

bool SearNearFoodStoreViewController::hasNearbyMoreRow() const {
    // A more row appears only when the total is at least 11 and exceeds what is loaded: total 25
    // with 10 loaded shows it, total 10 with 5 loaded does not.
    return total_ >= 11 && total_ > restaurantArr_.size();
}

bool SearNearFoodStoreViewController::hasSearchMoreRow() const {
    return searRecordTotal_ >= 11 && searRecordTotal_ > searchResults_.size();
}

double SearNearFoodStoreViewController::rowHeight(const Restaurant& r) {
    // Title and address heights, each with 10 points of padding, using the fonts the cells use.
    return wrappedHeight(r.title, titleFont(), 400) + 10 + wrappedHeight(r.address, addressFont(), 400) + 10;
}

int SearNearFoodStoreViewController::tableViewNumberOfRowsInSection(kit::TableView*, int) {
    // History always ends with its clear row: 3 restaurants give 4 rows, row 3 being the clear
    // row. Nearby adds a more row only when hasNearbyMoreRow allows it.
    if (!inSearch()) {
        if (restaurantArr_.empty()) return 1;
        const bool last = normalMode_ == 0 || hasNearbyMoreRow();
        return int(restaurantArr_.size()) + (last ? 1 : 0);
    }
    // Stored words end with their clear row, and give no rows at all when there are none.
    if (searchMode_ == 0) return words_.empty() ? 0 : int(words_.size()) + 1;
    // No results still gives one row, the no-result message.
    if (searchResults_.empty()) return 1;
    return int(searchResults_.size()) + (hasSearchMoreRow() ? 1 : 0);
}

double SearNearFoodStoreViewController::tableViewHeightForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    const size_t row = size_t(ip.row);
    if (!inSearch()) {
        // A lone status row fills the whole table height.
        if (restaurantArr_.empty()) return tv->bounds().height();
        return row < restaurantArr_.size() ? rowHeight(*restaurantArr_[row]) : kExtraRowHeight;
    }
    if (searchMode_ == 0) return kExtraRowHeight;
    if (searchResults_.empty()) return tv->bounds().height();
    return row < searchResults_.size() ? rowHeight(*searchResults_[row]) : kExtraRowHeight;
}

void SearNearFoodStoreViewController::scheduleNextPage(bool search) {
    // moreCell calls this on every redraw of the more row; the flag keeps it to one pending page,
    // and reply or error paths clear it.
    if (isLoadingMore_) return;
    isLoadingMore_ = true;
    if (pageTimer_) pageTimer_->invalidate();
    auto weak = weakAs<SearNearFoodStoreViewController>();
    // The next page is asked for one second after the more row appears, so reaching the bottom
    // loads more without a tap.
    pageTimer_ = kit::Timer::scheduled(kit::seconds(1), false, [weak, search](kit::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        if (search) self->keywordSearchMore();
        else self->moreNearRestaurant();
    });
}

kit::TableViewCellPtr SearNearFoodStoreViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv,
                                                                                      const kit::IndexPath& ip) {
    const size_t row = size_t(ip.row);
    const double width = tv->bounds().width();
    // setNeedsLayout makes layoutSubviews measure the new title and address before the row shows.
    auto restaurantCell = [&](const Restaurant& r, const std::string& id) {
        auto cell = std::dynamic_pointer_cast<SearNearFoodStoreCell>(tv->dequeueReusableCellWithIdentifier(id));
        if (!cell) cell = std::make_shared<SearNearFoodStoreCell>(id);
        cell->setBackgroundColor(Color::clear());
        cell->titleLab->setFont(titleFont());
        cell->titleLab->setText(r.title.value_or(""));
        cell->textLab->setFont(addressFont());
        cell->textLab->setText(r.address.value_or(""));
        cell->setNeedsLayout();
        return kit::TableViewCellPtr(cell);
    };
    auto moreCell = [&](bool search) {
        auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier(MoreTableCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<MoreTableCell>();
        // The loading state and its text follow isLoadingMore_ at the time the row is built.
        cell->setLoadingMore(isLoadingMore_);
        cell->title()->setText(isLoadingMore_ ? "正在载入" : "显示更多");
        scheduleNextPage(search);
        return kit::TableViewCellPtr(cell);
    };

    if (!inSearch()) {
        if (restaurantArr_.empty()) {
            // Nearby tab, empty, and no lookup started yet: a blank row.
            if (normalMode_ == 1 && nearState_ == 0) return plainCell(tv, "SearchHistoryCell");
            auto cell = plainCell(tv, "DataStatusCell");
            cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
            cell->contentView().addSubview(statusLabel(Rect(10, 0, width - 20, 44), normalMode_ == 0 ? kNoHistory : kWaiting,
                                                      kit::Font::systemFont(14)));
            return cell;
        }
        if (row < restaurantArr_.size())
            return restaurantCell(*restaurantArr_[row], "CellIdentifier_" + std::to_string(ip.section) + "_" + std::to_string(ip.row));
        // The last row is the more row on the nearby tab and the clear row on history.
        if (normalMode_ == 1) return moreCell(false);
        auto cell = plainCell(tv, "RelateRestaurantCell");
        cell->contentView().addSubview(statusLabel(Rect(10, 0, width - 20, 40), kClearHistory, kit::Font::boldSystemFont(16)));
        return cell;
    }
    if (searchMode_ == 0) {
        auto cell = plainCell(tv, "SearchHistoryCell");
        // Rows past the stored words are the one clear row.
        if (row < words_.size()) {
            auto label = statusLabel(Rect(10, 0, 310, 40), words_[row], kit::Font::systemFont(16));
            label->setTextAlignment(kit::TextAlignment::Left);
            cell->contentView().addSubview(label);
        } else {
            cell->contentView().addSubview(statusLabel(Rect(10, 0, width - 20, 40), kClearWords, kit::Font::boldSystemFont(16)));
        }
        return cell;
    }
    if (searchResults_.empty()) {
        auto cell = plainCell(tv, "NoResCell");
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        // The no-result text sits in a 320 by 120 box centred at 160, 130.
        auto box = std::make_shared<kit::View>(Rect(0, 0, 320, 120));
        box->setBackgroundColor(Color::clear());
        box->setCenter(kit::Point(160, 130));
        box->addSubview(statusLabel(Rect(0, 0, 320, 120), kNoResult, kit::Font::systemFont(18)));
        cell->contentView().addSubview(box);
        return cell;
    }
    if (row < searchResults_.size()) return restaurantCell(*searchResults_[row], "CellIdentifier");
    return moreCell(true);
}

void SearNearFoodStoreViewController::chooseRestaurant(const RestaurantPtr& r) {
    // The delegate hears only while it is alive; the screen is dismissed either way.
    if (auto d = delegate_.lock()) d->searNearFoodStoreWithRestaurant(r);
    dismissViewController(true);
}

void SearNearFoodStoreViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    // Branches in the same order as tableViewCellForRowAtIndexPath, so each row does what it
    // shows.
    tv->deselectRowAtIndexPath(ip, true);
    const size_t row = size_t(ip.row);
    if (!inSearch()) {
        // The lone status row does nothing.
        if (restaurantArr_.empty()) return;
        if (row < restaurantArr_.size()) return chooseRestaurant(restaurantArr_[row]);
        if (normalMode_ == 1) {
            // A tap asks at once: the pending timer is dropped, and the flag is set first so the
            // redrawn more row shows the loading text and does not schedule again.
            if (pageTimer_) pageTimer_->invalidate();
            isLoadingMore_ = true;
            tv->reloadData();
            moreNearRestaurant();
            return;
        }
        // Clearing history deletes the file that loadHistoryData reads, then empties the list.
        if (kit::files::exists(ZorazSendRelateRestaurantLib::path())) kit::files::remove(ZorazSendRelateRestaurantLib::path());
        restaurantArr_.clear();
        total_ = 0;
        tv->reloadData();
        return;
    }
    if (searchMode_ == 0) {
        // The clear row deletes every stored word and empties both word lists.
        if (row >= words_.size()) {
            if (shopRecord_) shopRecord_->deleteSearchRecord();
            words_.clear();
            searRecordHistory_.clear();
            tv->reloadData();
            return;
        }
        const std::string word = words_[row];
        searchBar_->resignFirstResponder();
        searchBar_->setShowsCancelButton(false);
        // Setting the text reports a change, which starts the search.
        searchBar_->setText(word);
        // If setting the text already started a request, none is made here; otherwise the word is
        // searched directly.
        if (!keywordRequest_) keywordSearch(word);
        return;
    }
    // The no-result row does nothing.
    if (searchResults_.empty()) return;
    if (row < searchResults_.size()) return chooseRestaurant(searchResults_[row]);
    // The search more row asks for the next page at once, as on the nearby tab.
    if (pageTimer_) pageTimer_->invalidate();
    isLoadingMore_ = true;
    tv->reloadData();
    keywordSearchMore();
}
