/*
 * Shows a paged list of restaurants for a search. It builds a GB 18030-escaped search path and
 * takes each page from the disk cache, read whole on a worker thread, or else from the network
 * through a streaming feed reader, appending records to restaurants_. A generation counter guards
 * cached reads and the identity of parser_ guards network replies, so only the latest load can
 * change the list. updateView ends every load and chooses between rows, the empty-result view and
 * the notice label. The three filter tabs open an action sheet with pickers, and closing it stores
 * the choice, clears the list and searches again from row 0.
 */
#include "Classes/restaurant/ShopListViewController.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "Classes/base/AppState.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/KWXMapAnnotationViewController.h"
#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

// Alert and notice texts: kNoNetwork for an offline load, kParseFailed and kNetworkFailed for
// failures, kNoResult for an empty list, and kMoreIdle as the load-more row's title while no page
// is loading.
constexpr const char* kNoNetwork = "您的网络好像出问题了!请检查网络!";
constexpr const char* kParseFailed = "数据解析出错";
constexpr const char* kNetworkFailed = "网络出错";
constexpr const char* kNoResult = "没有找到结果";
constexpr const char* kMoreIdle = "显示更多";
// Reuse identifier of restaurant rows. Load-more rows use MoreTableCell's own identifier, and each
// dequeue is cast to its own cell type.
constexpr const char* kRestaurantCellId = "s";

// Colour of the filter tabs' titles.
const Color kGrey = Color::fromWords(153, 153, 153);

// Edges of the extended layout, as the platform numbers them.
constexpr unsigned kEdgeLeft = 1u << 1, kEdgeBottom = 1u << 2, kEdgeRight = 1u << 3;

// The platform's intValue: leading blanks, a sign, the digits that follow; 0 otherwise.
unsigned totalValue(const std::optional<std::string>& text) {
    // A missing text and a text with no leading digits both give 0.
    if (!text) return 0;
    const char* p = text->c_str();
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    // The sign is read only so that a negative count becomes 0: "  -12" gives 0, while " 42 rows"
    // skips the blanks, stops at the space after the digits and gives 42.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Accumulated in 64 bits and clamped after every digit, so a 30-digit count cannot wrap around
    // and reads as 4294967295.
    unsigned long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + unsigned(*p - '0');
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;  // a count that large only means "many"
    }
    return negative ? 0 : static_cast<unsigned>(v);
}

// The fields the list reads of each restaurant: every feed element but "up-down".
const std::array<const char*, 25> kListFields = {
    "id",       "title",     "discount", "address", "vouch",    "average", "location", "star",  "dish",
    "card",     "area",      "maindish", "tel",     "recomment", "intro",  "comment",  "blog-cnt", "pepsi",
    "distance", "service",   "produce",  "traffic", "park",     "shop-hours", "seat"};

}  // namespace

// A cached reply read as one document.
struct ShopListViewController::CachedPage {
    // False when the bytes are not a readable document, which makes cachedPageRead drop the cache
    // entry.
    bool parsed = false;
    // Stays 0 when the reply has no total element.
    unsigned total = 0;
    std::vector<RestaurantPtr> restaurants;
};

namespace {

// Worker thread: a whole cached reply. Records only come from a reply whose result is "0000".
// The bytes are the reply as it came, so its declared encoding is honoured, as the streaming
// reader honoured it when the reply was stored.
void parseCachedDocument(const std::string& bytes, std::vector<RestaurantPtr>& out, unsigned& total, bool& parsed) {
    // Reset first, so that a failed parse reports false whatever the caller passed in.
    parsed = false;
    auto doc = ShellXml::parse(bytes);
    if (!doc) return;
    parsed = true;
    const ShellXmlNode root = doc->root();
    // The total is taken whatever the result code is, while records need the code checked below.
    if (auto t = root.childText("total")) total = totalValue(*t);
    // childText gives an optional, so a reply without a result element compares unequal to "0000"
    // and yields no records.
    if (root.childText("result") == "0000") {
        for (const ShellXmlNode& node : doc->selectNodes("//xml/restaurant")) {
            auto r = Restaurant::create();
            for (const char* field : kListFields) {
                // fieldForFeedElement gives a member pointer into Restaurant. An element the node
                // lacks leaves that field unset.
                if (auto text = node.childText(field)) (*r).*(Restaurant::fieldForFeedElement(field)) = std::move(*text);
            }
            r->replaceTitle();
            out.push_back(std::move(r));
        }
    }
}

}  // namespace

ShopListViewController::ShopListViewController() {
    setTitle(kTitle);
    // Rows of the sort tab. Each id becomes currentVouch_ and is passed to searchPath as a sort
    // code: id "5" adds "&dis=1" and id "2" adds "&order=average".
    vouchArray_ = {PickItem::withNameAndId("默认排序", "0"), PickItem::withNameAndId("VEXA加盟餐厅", "1"),
                   PickItem::withNameAndId("优惠券餐厅", "5"), PickItem::withNameAndId("按价格排序", "2")};
}

ShopListViewController::~ShopListViewController() {
    // The reader may still run on its worker: it must find nobody to tell.
    if (parser_) parser_->setDelegate({});
}

// Later steps take shared and weak pointers to the controller through sharedAs, so it is created
// already owned by a shared_ptr.
std::shared_ptr<ShopListViewController> ShopListViewController::create() {
    return std::make_shared<ShopListViewController>();
}

// Before viewDidLoad, or when the tab strip is hidden, there is no strip to refresh. The strip
// reads the name when it asks for its tabs.
void ShopListViewController::setAreaName(std::string name) {
    areaName_ = std::move(name);
    refreshTabTitles();
}

void ShopListViewController::setDishName(std::string name) {
    dishName_ = std::move(name);
    refreshTabTitles();
}

// A null tabView_ makes this a no-op.
void ShopListViewController::refreshTabTitles() {
    // The strip asks for every tab again and replaces each with one titled from the names.
    if (tabView_) tabView_->updateTabs();
}

namespace {

// Every restaurant sort code and the query it adds; a value holds raw text, escaped by the
// request that sends it.
struct SortCode {
    const char* code;
    ShopListViewController::SortQuery query;
};
// Searched in order by sortQuery. Code "0" maps to an empty order value.
constexpr SortCode kSortCodes[] = {
    {"0", {"order", ""}},          {"1", {"vouch", "1"}},
    {"2", {"order", "average"}},   {"3", {"order", "produce"}},
    {"4", {"order", "service"}},   {"5", {"dis", "1"}},
    {"6", {"pepsi", "1"}},         {"7", {"order", "score"}},
    {"8", {"average_expense", "3"}}, {"9", {"average_expense", "4"}},
    {"10", {"res_style", "家庭聚会"}}, {"11", {"res_style", "情侣约会"}},
    {"12", {"res_style", "朋友聚会"}}, {"13", {"res_style", "随便吃吃"}},
};

}  // namespace

// An exact string match, so "05" or " 5" finds nothing and gives nullopt.
std::optional<ShopListViewController::SortQuery> ShopListViewController::sortQuery(const std::string& code) {
    for (const SortCode& c : kSortCodes) {
        if (code == c.code) return c.query;
    }
    return std::nullopt;
}

std::string ShopListViewController::sortSuffix(const std::string& code) {
    auto q = sortQuery(code);
    // For example "4" gives "&order=service" and "0" gives "&order=". An unknown code gives an
    // empty suffix.
    return q ? std::string("&") + q->key + "=" + q->value : std::string();
}

bool ShopListViewController::isListSortCode(const std::string& code) {
    // Only a single character from '0' to '6' passes, so "7" and "10" add no sort query in
    // searchPath.
    return code.size() == 1 && code[0] >= '0' && code[0] <= '6';
}

std::optional<std::string> ShopListViewController::searchPath(const std::string& city, const std::string& keyword,
                                                               const std::string& location, const std::string& vouch,
                                                               const std::string& discount, const std::string& dish) {
    // Each value on its own, so that "&", "=", "#" or "?" in a keyword cannot change the query.
    bool ok = true;
    auto escaped = [&ok](const std::string& value) {
        auto e = url::escapeValue(value, url::Encoding::Gb18030);
        if (!e) ok = false;
        return e.value_or("");
    };
    // The city key is always sent, even when empty. Every other key is sent only when it has a
    // value.
    std::string path = "FoodSearch/search.php?cd=" + escaped(city);
    if (!keyword.empty()) path += "&key=" + escaped(keyword);
    if (!location.empty()) path += "&lid=" + escaped(location);
    if (!discount.empty()) path += "&dis=" + escaped(discount);
    if (!dish.empty()) path += "&dishid=" + escaped(dish);
    // The sort suffix is appended as it comes from kSortCodes.
    if (isListSortCode(vouch)) path += sortSuffix(vouch);
    if (!ok) return std::nullopt;
    return path;
}

std::optional<std::string> ShopListViewController::starImageName(const OptText& star) {
    // Accepts one to three digits, which keeps the int far from overflow. "4" and "004" both give
    // "xx4.png", while "", "6", "4.5" and "1234" give nullopt.
    if (!star || star->empty() || star->size() > 3) return std::nullopt;
    int value = 0;
    for (char c : *star) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 5) return std::nullopt;
    return "xx" + std::to_string(value) + ".png";
}

// --- view ---

void ShopListViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    const double width = app.size.width, height = app.size.height;
    // The root is 44 points shorter than the application frame.
    auto root = View::make(Rect(0, 0, width, height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    setView(root);
}

void ShopListViewController::viewDidLoad() {
    const Rect app = Screen::mainScreen().applicationFrame();
    const double width = app.size.width, height = app.size.height;
    // Extended layout is set only on system 7 and later, where it leaves out the top edge.
    const bool system7 = Device::systemVersionNumber() >= 7.0;
    if (system7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgeLeft | kEdgeBottom | kEdgeRight);
    }
    titled_screen::setNavigationBar(*this);
    // The controller registers itself as the data source and delegate of the tab strip and the
    // table through this shared pointer.
    auto self = sharedAs<ShopListViewController>();
    View& root = *view();

    // Without the tab strip the table fills the root. With it, the strip takes the top 44 points,
    // a 1-point line sits at y 44, and the table starts at y 45.
    if (hiddenTabView_) {
        tableView_ = std::make_shared<TableView>(Rect(0, 0, width, height - 44), TableViewStyle::Plain);
        tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        if (isMap_) {
            // The button captures a weak pointer so that it cannot keep the controller alive.
            std::weak_ptr<ShopListViewController> weak = self;
            navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTarget(
                [weak] {
                    if (auto s = weak.lock()) s->showMap();
                },
                Image::named("show_map.png"), Image::named("show_map_over.png")));
        }
        noticeLabel_ = std::make_shared<Label>(Rect(0, 0, width, height - 44));
    } else {
        tableView_ = std::make_shared<TableView>(Rect(0, 45, width, height - 85), TableViewStyle::Plain);
        auto line = View::make(Rect(0, 44, width, 1));
        line->setBackgroundColor(Color::fromWords(232, 225, 202));
        line->setAlpha(0.5);
        root.addSubview(line);
        tabView_ = KWXTabView::createWithMarginLeft(Rect(0, 0, width, 44), 0, 0);
        tabView_->setBackgroundColor(Color::fromWords(246, 243, 233));
        tabView_->setDataSource(std::static_pointer_cast<KWXTabViewDataSource>(self));
        tabView_->setViewDelegate(std::static_pointer_cast<KWXTabViewDelegate>(self));
        // Three tabs: index 0 is the area, 1 the dish and 2 the sort, as tabViewItemForIndex
        // titles them.
        tabView_->setNumberOfTabs(3, tabSelectedIndex_);
        root.addSubview(tabView_);
        noticeLabel_ = std::make_shared<Label>(Rect(0, 0, width, height - 88));
    }

    // A clear background view and a clear table background let the root's colour show through.
    auto background = View::make(tableView_->bounds());
    background->setBackgroundColor(Color::clear());
    tableView_->setBackgroundView(background);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    root.addSubview(tableView_);

    // A 24-point spinner centred horizontally on a 320-point-wide screen.
    spinner_ = std::make_shared<ActivityIndicatorView>(Rect(148, 190, 24, 24), ActivityIndicatorStyle::Gray);
    root.addSubview(spinner_);

    noticeLabel_->setFont(Font::systemFont(16));
    noticeLabel_->setTextAlignment(TextAlignment::Center);
    noticeLabel_->setTextColor(Color::fromWords(137, 137, 137));
    noticeLabel_->setBackgroundColor(Color::clear());
    noticeLabel_->setHidden(true);
    root.addSubview(noticeLabel_);

    // Shown only for lists opened from the search bar, where updateView swaps it with the table.
    emptyResultView_ = View::make(Rect(0, 0, 320, 120));
    emptyResultView_->setCenter(Point{160, 130});
    auto empty = std::make_shared<Label>(Rect(0, 0, 320, 25));
    empty->setText("暂无结果");
    empty->setFont(Font::systemFont(18));
    empty->setTextAlignment(TextAlignment::Center);
    empty->setTextColor(Color::fromWords(102, 102, 102));
    empty->setBackgroundColor(Color::clear());
    emptyResultView_->addSubview(empty);
    emptyResultView_->setHidden(true);
    root.addSubview(emptyResultView_);
}

// Every use of the table, spinner and notice label checks for null, so loads finishing after
// unload touch no views.
void ShopListViewController::viewDidUnload() {
    tableView_.reset();
    spinner_.reset();
    noticeLabel_.reset();
}

// --- loading ---

void ShopListViewController::search(const std::string& city, const std::string& keyword, const std::string& location,
                                    const std::string& vouch, const std::string& discount, const std::string& dish,
                                    unsigned from, unsigned to) {
    // Every filter is stored so that queltActionSheetDismiss can repeat the search with one value
    // changed.
    currentCity_ = city;
    currentKeyword_ = keyword;
    currentLocation_ = location;
    currentVouch_ = vouch;
    currentDiscount_ = discount;
    currentDish_ = dish;
    auto path = searchPath(city, keyword, location, vouch, discount, dish);
    if (!path) {
        // Only text that is not UTF-8 gets here; nothing can be asked for it.
        Log::warning("search: a query value cannot be written in GB 18030");
        // Bumping the generation and detaching the reader drop any pending cached read or network
        // reply. updateView then settles the view on the rows already held.
        ++generation_;
        detachParser();
        updateView();
        return;
    }
    searchByPath(*path, from, to);
}

void ShopListViewController::searchByPath(const std::string& path, unsigned from, unsigned to) {
    loadPage(path, from, to);
}

// The delegate is cleared before the reader is released, so a reader still running cannot call
// back into this list.
void ShopListViewController::detachParser() {
    if (parser_) parser_->setDelegate({});
    parser_.reset();
}

// After detachParser, parser_ is null and every reader fails this test.
bool ShopListViewController::isCurrent(LibXMLParser* parser) const { return parser && parser == parser_.get(); }

void ShopListViewController::loadPage(const std::string& path, unsigned from, unsigned to) {
    currentPath_ = path;
    getStyle_ = kStyleByPath;
    // Earlier work is cut off before anything else, so that replies to the old request drop out
    // through isCurrent or the generation check.
    detachParser();
    const unsigned generation = ++generation_;

    // For example a path "FoodSearch/search.php?cd=X" with from 10 and to 10 gives
    // "MobileAPI/FoodSearch/search.php?cd=X&s=10&l=10". loadMore passes kPageSize as to.
    const std::string page = "MobileAPI/" + path + "&s=" + std::to_string(from) + "&l=" + std::to_string(to);
    // Both URLs are kept, because cachedPageRead may need them later when a cached reply turns out
    // damaged.
    pageWifiUrl_ = NetworkUtils::creatRequestWIFI2(page);
    pageWwanUrl_ = NetworkUtils::creatRequestWWAN2(page);
    const std::string& wifiUrl = pageWifiUrl_;
    const std::string& wwanUrl = pageWwanUrl_;
    // The URL carries the user's words.
    Log::debug("url :" + wifiUrl);

    std::optional<std::string> cached;
    // The cache is tried under the WiFi key first and then the WWAN key. cachedKey_ remembers
    // which one hit so that a damaged entry can be removed.
    for (const std::string* u : {&wifiUrl, &wwanUrl}) {
        cached = DiskCache::shared().data(RestaurantAbstractXMLParser::cacheKey(*u));
        if (cached) {
            cachedKey_ = RestaurantAbstractXMLParser::cacheKey(*u);
            break;
        }
    }
    auto unit = NetworkUnit::sharedInstance();
    // A cache hit is read even when offline. loading_ stays true so that loadMore waits until
    // cachedPageRead ends the load.
    if (cached) {
        loading_ = true;
        readCachedReply(std::move(*cached), generation);
        return;
    }
    if (unit->isNetworkDisable()) {
        showAlert(kNoNetwork, "");
        // A request this one replaced will never report: nothing is loading any more. And a
        // load-more row left spinning would never be tapped again.
        loading_ = false;
        if (spinner_) spinner_->stopAnimating();
        if (isLoadingMore_) {
            isLoadingMore_ = false;
            if (tableView_) tableView_->reloadData();
        }
        return;
    }
    requestFromNetwork(unit->isWifiEnable() ? wifiUrl : wwanUrl);
}

void ShopListViewController::requestFromNetwork(const std::string& url) {
    // The spinner only shows for a first page. During load-more, the load-more row shows the
    // progress.
    if (!isLoadingMore_ && spinner_) spinner_->startAnimating();
    if (noticeLabel_) noticeLabel_->setHidden(true);
    loading_ = true;
    // Each request gets its own reader, and isCurrent compares callbacks against it.
    parser_ = RestaurantAbstractXMLParser::create();
    parser_->setDelegate(std::static_pointer_cast<LibXMLParserDelegate>(sharedAs<ShopListViewController>()));
    parser_->setNeedCache(true);
    parser_->request(url);
}

void ShopListViewController::readCachedReply(std::string bytes, unsigned generation) {
    std::weak_ptr<ShopListViewController> weak = sharedAs<ShopListViewController>();
    // The worker owns the bytes and holds only a weak pointer, so a closed list is not kept alive.
    // The result returns to the main thread with the generation it was asked for.
    WorkerPool::shared().post([weak, generation, bytes = std::move(bytes)] {
        CachedPage page;
        parseCachedDocument(bytes, page.restaurants, page.total, page.parsed);
        performOnMainThread([weak, generation, page = std::move(page)]() mutable {
            if (auto self = weak.lock()) self->cachedPageRead(std::move(page), generation);
        });
    });
}

void ShopListViewController::cachedPageRead(CachedPage page, unsigned generation) {
    // A later request took over while the worker read.
    if (generation != generation_) return;
    if (!page.parsed) {
        // A damaged entry goes, and the network is asked when there is one.
        DiskCache::shared().remove(cachedKey_);
        // The retry keeps the same generation. From here on, parser_ decides which replies count.
        auto unit = NetworkUnit::sharedInstance();
        if (!unit->isNetworkDisable()) {
            requestFromNetwork(unit->isWifiEnable() ? pageWifiUrl_ : pageWwanUrl_);
            return;
        }
        // With no network the load ends without records and with a total of 0.
        showAlert("", kParseFailed);
    }
    // Appended rather than replaced, so a load-more page adds to the rows shown. A new filter
    // search clears restaurants_ before it asks.
    for (auto& r : page.restaurants) restaurants_.push_back(std::move(r));
    total_ = page.total;
    updateView();
}

void ShopListViewController::showAlert(const std::string& title, const std::string& message) {
    // An alert with one confirm button and no delegate.
    AlertView::create(title, message, {}, std::string("确定"))->show();
}

void ShopListViewController::showNotice(const std::string& text) {
    if (!noticeLabel_) return;
    noticeLabel_->setText(text);
    // An empty text hides the label.
    noticeLabel_->setHidden(text.empty());
}

void ShopListViewController::updateView() {
    isLoadingMore_ = false;
    loading_ = false;
    if (spinner_) spinner_->stopAnimating();
    if (tableView_) tableView_->reloadData();
    // Only no rows together with a total of 0 counts as empty. A reply that declares a total but
    // brings no records still shows the table.
    const bool empty = restaurants_.empty() && total_ == 0;
    // Lists opened from the search bar swap the table for emptyResultView_. Other lists use the
    // notice label.
    if (comeFromSearchBar_) {
        if (emptyResultView_) emptyResultView_->setHidden(!empty);
        if (tableView_) tableView_->setHidden(empty);
    } else {
        showNotice(empty ? kNoResult : "");
    }
}

// --- feed reader ---

void ShopListViewController::parserDidParseItems(LibXMLParser* parser, const std::vector<std::any>& items) {
    // Callbacks from a detached or replaced reader are ignored.
    if (!isCurrent(parser)) return;
    for (auto& r : LibXMLParser::itemsOf<Restaurant>(items)) restaurants_.push_back(std::move(r));
    // Each batch shows at once: the first rows appear while the rest still downloads.
    if (tableView_) tableView_->reloadData();
}

void ShopListViewController::parserDidParseTotal(LibXMLParser* parser, const std::optional<std::string>& total) {
    if (!isCurrent(parser)) return;
    total_ = totalValue(total);
}

void ShopListViewController::parserDidEndParsingData(LibXMLParser* parser) {
    if (!isCurrent(parser)) return;
    updateView();
}

void ShopListViewController::parserDidFailWithError(LibXMLParser* parser, const LibXMLParserError& error) {
    if (!isCurrent(parser)) return;
    // The load-more row goes back to idle on reload. When rows are already shown the error notice
    // stays hidden, so the list remains usable.
    isLoadingMore_ = false;
    loading_ = false;
    if (spinner_) spinner_->stopAnimating();
    if (tableView_) tableView_->reloadData();
    if (!restaurants_.empty()) showNotice("");
    else showNotice(error.isDownload() ? kNetworkFailed : kParseFailed);
}

// --- table ---

bool ShopListViewController::hasMoreRow() const {
    // The extra row needs more than 9 rows and fewer than the total. With 10 rows of 25 the table
    // has 11 rows, while 9 rows of 25 show no load-more row.
    return restaurants_.size() > 9 && restaurants_.size() < total_;
}

int ShopListViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    return static_cast<int>(restaurants_.size()) + (hasMoreRow() ? 1 : 0);
}

double ShopListViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    // With no restaurants, any row, the load-more row included, gets no height.
    if (restaurants_.empty()) return 0;
    return size_t(ip.row) < restaurants_.size() ? kRowHeight : kMoreRowHeight;
}

namespace {

void setPicture(ImageView& view, const std::optional<std::string>& name, bool halfSize) {
    // A missing name clears the picture and shrinks the frame to 0 by 0 at the same origin.
    // halfSize turns a 60 by 20 picture into a 30 by 10 frame. The cell lays itself out from these
    // frames.
    ImagePtr image = name ? Image::named(*name) : nullptr;
    view.setImage(image);
    Size size = image ? image->size() : Size{0, 0};
    if (halfSize) size = Size{size.width / 2, size.height / 2};
    view.setFrame(Rect(view.frame().origin, size));
}

std::optional<std::string> badgeIf(const OptText& flag, const char* name) {
    // Only the exact text "1" shows the badge. "0", "true" or a missing value hide it.
    if (flag && *flag == "1") return std::string(name);
    return std::nullopt;
}

}  // namespace

void ShopListViewController::showMarks(ShopListTableCell& cell, const Restaurant& r) {
    // The star picture is shown at half its size, and the badges at full size.
    setPicture(*cell.level(), starImageName(r.star), true);
    setPicture(*cell.vouch(), badgeIf(r.vouch, "join.png"), false);
    setPicture(*cell.discount(), badgeIf(r.discount, "discount.png"), false);
    setPicture(*cell.pepsi(), badgeIf(r.pepsi, "pepsi.png"), false);
}

TableViewCellPtr ShopListViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    // Rows past the restaurants are the load-more row.
    if (size_t(ip.row) >= restaurants_.size()) {
        auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier(MoreTableCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<MoreTableCell>(TableViewCellStyle::Default, MoreTableCell::kReuseIdentifier);
        // While a page loads, the cell shows its loading state and keeps its title. Only an idle
        // row is given kMoreIdle.
        cell->setLoadingMore(isLoadingMore_);
        if (!isLoadingMore_) cell->title()->setText(kMoreIdle);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ShopListTableCell>(tv->dequeueReusableCellWithIdentifier(kRestaurantCellId));
    if (!cell) cell = ShopListTableCell::create(kRestaurantCellId);
    cell->setBackgroundColor(Color::clear());
    const Restaurant& r = *restaurants_[size_t(ip.row)];
    cell->name()->setText(r.title.value_or(""));
    // The spend line is left empty when the restaurant has no average.
    cell->average()->setText(r.average && !r.average->empty() ? "人均:¥" + *r.average : "");
    cell->dish()->setText(r.dish.value_or(""));
    cell->area()->setText(r.area.value_or(""));
    showMarks(*cell, r);
    // Texts and picture sizes changed, so the cell lays out again before it is shown.
    cell->setNeedsLayout();
    return cell;
}

void ShopListViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    if (size_t(ip.row) < restaurants_.size()) {
        const RestaurantPtr& r = restaurants_[size_t(ip.row)];
        Log::info("餐厅名：" + r->title.value_or(""));
        auto detail = FoodStoreDetailController::create();
        // The detail page gets the same shared record the list holds. Without a navigation
        // controller nothing is pushed.
        detail->setModel(r);
        if (auto* nav = navigationController()) nav->pushViewController(detail, true);
    } else {
        loadMore();
    }
}

void ShopListViewController::scrollViewDidEndDragging(ScrollView* sv, bool) {
    // Dragging past the bottom triggers the next page. With content 900 points tall and bounds
    // 416, the limit is 484, so an offset of 500 loads more when at least kPageSize rows are held
    // and fewer than the total.
    const double limit = sv->contentSize().height - sv->bounds().size.height;
    if (sv->contentOffset().y > limit && restaurants_.size() >= kPageSize && restaurants_.size() < total_) loadMore();
}

void ShopListViewController::loadMore() {
    // A tap while a page loads would ask for the same page twice.
    if (isLoadingMore_ || loading_) return;
    // The table is reloaded first so that the load-more row shows its loading state right away.
    isLoadingMore_ = true;
    if (tableView_) tableView_->reloadData();
    // The next page starts at the number of rows held. Only a list loaded by path can page.
    if (getStyle_ == kStyleByPath) loadPage(currentPath_, static_cast<unsigned>(restaurants_.size()), kPageSize);
}

// --- filter tabs ---

void ShopListViewController::tabViewItemForIndex(KWXTabView* tv, int index) {
    // Tab 0 shows the area name, tab 1 the dish name and tab 2 the sort name, each in a 107 by 44
    // tab.
    const std::string& title = index == 0 ? areaName_ : index == 1 ? dishName_ : currentVouchName_;
    tv->setTabTitle(title, Font::systemFont(13), kGrey, TextAlignment::Center, LineBreakMode::TailTruncation, nullptr,
                    107, 44, index);
}

std::string ShopListViewController::pickerCityKey() const {
    // The app-wide city wins when set. Otherwise the city of the last search is used.
    if (auto app = AppState::shared(); app && !app->currentCity.empty()) return app->currentCity;
    return currentCity_;
}

void ShopListViewController::loadDistricts() {
    // Runs once per controller. Later tab taps reuse the lists built here.
    if (districtsLoaded_) return;
    districtsLoaded_ = true;
    auto app = AppState::shared();
    auto db = app ? app->db : nullptr;
    const std::string city = pickerCityKey();
    // The first district row carries the city key and the first dish row an empty id. Without a
    // database, only these rows exist.
    districtArray_ = {PickItem::withNameAndId("全部地区", city)};
    dishArray_ = {PickItem::withNameAndId("菜系", "")};
    if (db) {
        for (auto& item : TbLocationDao(db).pickerItems(city)) districtArray_.push_back(std::move(item));
        for (auto& item : TbDishDao(db).pickerItems()) dishArray_.push_back(std::move(item));
    }
    loadAreas();
}

void ShopListViewController::loadAreas() {
    areaArray_.clear();
    // A district index out of range leaves the area list empty.
    if (districtSelectedIndex_ >= districtArray_.size()) return;
    const PickItem& district = districtArray_[districtSelectedIndex_];
    // Only a district has areas; the whole-city row has a nine-digit key.
    if (district.itemId.size() < 10) return;
    // The first area row carries the district's own id, so choosing it searches the whole
    // district.
    areaArray_.push_back(PickItem::withNameAndId("全部商区", district.itemId));
    auto app = AppState::shared();
    if (app && app->db) {
        for (auto& item : TbLocationDao(app->db).pickerItems(district.itemId)) areaArray_.push_back(std::move(item));
    }
}

void ShopListViewController::tabViewDidSelected(KWXTabView*, int index) {
    // Tabs outside 0 to 2 open nothing.
    if (index < 0 || index > 2) return;
    tabSelectedIndex_ = index;
    selectedIndex_ = static_cast<unsigned>(index);
    loadDistricts();
    auto self = sharedAs<ShopListViewController>();

    // A taller sheet on system 7 and later.
    const double height = Device::systemVersionNumber() >= 7.0 ? 342 : 284;
    sheet_ = QueltActionSheet::create(height, "");
    sheet_->setQueltDelegate(std::static_pointer_cast<queltActionSheetDelegate>(self));
    const double content = sheet_->view()->bounds().size.height;

    // Both pickers are no taller than the sheet's content and at most 216 points. The location
    // picker has two columns, district and area.
    locationPicker_ = std::make_shared<PickerView>(Rect(0, 0, 320, std::min(216.0, content)));
    locationPicker_->setShowsSelectionIndicator(true);
    locationPicker_->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    locationPicker_->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    // The remembered rows are selected before the sheet shows, without animation.
    if (districtSelectedIndex_ < districtArray_.size()) locationPicker_->selectRow(int(districtSelectedIndex_), 0, false);
    if (areaSelectedIndex_ < areaArray_.size()) locationPicker_->selectRow(int(areaSelectedIndex_), 1, false);
    sheet_->view()->addSubview(locationPicker_);

    otherPicker_ = std::make_shared<PickerView>(Rect(0, 0, 320, std::min(216.0, content)));
    otherPicker_->setShowsSelectionIndicator(true);
    otherPicker_->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    otherPicker_->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    otherPicker_->setHidden(true);
    sheet_->view()->addSubview(otherPicker_);

    const Rect f = locationPicker_->frame();
    char buf[128];
    std::snprintf(buf, sizeof buf, "_locationPickerView.frame: {{%g, %g}, {%g, %g}}", f.x(), f.y(), f.size.width,
                  f.size.height);
    Log::debug(buf);

    // The sheet is shown in the navigation controller's view when there is one, else in this
    // controller's view.
    if (auto* nav = navigationController()) sheet_->showInView(nav->view().get());
    else sheet_->showInView(view().get());

    if (index == 0) {
        locationPicker_->setHidden(false);
        if (districtSelectedIndex_ < districtArray_.size()) locationPicker_->selectRow(int(districtSelectedIndex_), 0, true);
    } else {
        locationPicker_->setHidden(true);
        otherPicker_->setHidden(false);
        otherPicker_->reloadAllComponents();
        // Each of the dish and sort tabs remembers its own row.
        const unsigned row = index == 1 ? dishSelectedIndex_ : vouchSelectedIndex_;
        if (row < otherRows().size()) otherPicker_->selectRow(int(row), 0, true);
    }
}

const std::vector<PickItem>& ShopListViewController::otherRows() const {
    // Tab 1 gives the dish rows. Any other tab gives the sort rows, though tab 0 uses the location
    // picker instead.
    return selectedIndex_ == 1 ? dishArray_ : vouchArray_;
}

int ShopListViewController::numberOfComponentsInPickerView(PickerView* picker) {
    return picker == locationPicker_.get() ? 2 : 1;
}

int ShopListViewController::pickerViewNumberOfRowsInComponent(PickerView* picker, int component) {
    if (picker == locationPicker_.get()) return int(component == 0 ? districtArray_.size() : areaArray_.size());
    return int(otherRows().size());
}

double ShopListViewController::pickerViewWidthForComponent(PickerView* picker, int component) {
    // The district and area columns together are 300 points wide, the same as the single column.
    if (picker == locationPicker_.get()) return component == 0 ? 120 : 180;
    return 300;
}

std::optional<std::string> ShopListViewController::pickerViewTitleForRow(PickerView* picker, int row, int component) {
    const std::vector<PickItem>& rows = picker == locationPicker_.get()
                                            ? (component == 0 ? districtArray_ : areaArray_)
                                            : otherRows();
    // A row out of range has no title.
    if (row < 0 || size_t(row) >= rows.size()) return std::nullopt;
    return rows[size_t(row)].itemName;
}

void ShopListViewController::pickerViewDidSelectRow(PickerView* picker, int row, int component) {
    if (row < 0) return;
    if (picker == locationPicker_.get()) {
        if (component == 0) {
            // A new district rebuilds its areas and starts them at "all areas", row 0.
            districtSelectedIndex_ = unsigned(row);
            loadAreas();
            areaSelectedIndex_ = 0;
            picker->reloadAllComponents();
            if (!areaArray_.empty()) picker->selectRow(0, 1, true);
        } else {
            areaSelectedIndex_ = unsigned(row);
        }
    } else if (selectedIndex_ == 1) {
        dishSelectedIndex_ = unsigned(row);
    } else if (selectedIndex_ == 2) {
        vouchSelectedIndex_ = unsigned(row);
    }
    // Picker titles and the table are reloaded after every pick.
    picker->reloadAllComponents();
    if (tableView_) tableView_->reloadData();
}

void ShopListViewController::queltActionSheetDismiss() {
    std::string chosenName;
    bool chosen = false;
    // Each choice applies to the tab that opened the sheet, and only when its index is still in
    // range.
    if (selectedIndex_ == 1 && dishSelectedIndex_ < dishArray_.size()) {
        currentDish_ = dishArray_[dishSelectedIndex_].itemId;
        dishName_ = chosenName = dishArray_[dishSelectedIndex_].itemName;
        chosen = true;
    } else if (selectedIndex_ == 2 && vouchSelectedIndex_ < vouchArray_.size()) {
        currentVouch_ = vouchArray_[vouchSelectedIndex_].itemId;
        currentVouchName_ = chosenName = vouchArray_[vouchSelectedIndex_].itemName;
        chosen = true;
    } else if (selectedIndex_ == 0) {
        const PickItem* item = nullptr;
        // An area counts only past row 0. Row 0 carries the district's id anyway, and the
        // district's own name is shown instead.
        if (areaSelectedIndex_ > 0 && areaSelectedIndex_ < areaArray_.size()) item = &areaArray_[areaSelectedIndex_];
        else if (districtSelectedIndex_ < districtArray_.size()) item = &districtArray_[districtSelectedIndex_];
        if (item) {
            currentLocation_ = item->itemId;
            areaName_ = chosenName = item->itemName;
            chosen = true;
        }
    }
    // When nothing valid was chosen, the list and its filters stay as they were.
    if (!chosen) return;
    refreshTabTitles();
    // The old rows and total are cleared and shown gone before the new search starts from row 0.
    restaurants_.clear();
    total_ = 0;
    if (tableView_) tableView_->reloadData();
    search(currentCity_, currentKeyword_, currentLocation_, currentVouch_, currentDiscount_, currentDish_, 0, kPageSize);
}

// --- map ---

void ShopListViewController::showMap() {
    // The list keeps its rows and paging: the map gets a filtered copy.
    std::vector<RestaurantPtr> located;
    // Only rows whose location has exactly one comma go to the map. "31.2,121.4" is kept, while
    // "31.2" and "1,2,3" are left out.
    for (const auto& r : restaurants_) {
        if (!r->location || r->location->empty()) continue;
        const std::string& text = *r->location;
        const size_t comma = text.find(',');
        if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) continue;
        located.push_back(r);
    }
    if (located.empty()) {
        showAlert("没有GPS坐标无法显示地图模式！", "");
        return;
    }
    // The map gets the list's total as an int, along with the located rows.
    auto map = KWXMapAnnotationViewController::createWithRestaurants(std::move(located), int(total_), std::nullopt,
                                                                     std::nullopt, std::nullopt, std::nullopt,
                                                                     std::nullopt, std::nullopt, 0);
    if (auto* nav = navigationController()) nav->pushViewController(map, true);
}
