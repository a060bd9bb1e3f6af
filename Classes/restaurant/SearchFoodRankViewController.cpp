/*
 * Shows three restaurant rankings for a city, each fetched page by page from an address built from
 * the ranking, the city, the first row and the row count. Every page request shows the copy stored
 * from an earlier download at once when one exists, and the new reply then only renews that file.
 * A pull-down refresh runs its own request beside a page request. Each reply is told apart by
 * pointer identity against the held request and by the "show" flag in its user info, so stale or
 * background replies never append rows. Parsed rows are appended to the list, and the row count of
 * the last parsed page decides whether the editor's ranking offers a further page.
 */
#include "Classes/restaurant/SearchFoodRankViewController.h"

#include <array>

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/TitledScreen.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"

using namespace kit;

namespace {

// The elements a ranking row gives its restaurant.
const std::array<const char*, 20> kFields = {"id",    "title",    "card",     "address",   "vouch",
                                             "average", "location", "area",   "star",      "dish",
                                             "maindish", "tel",     "intro",  "discount",  "recomment",
                                             "comment", "blog-cnt", "distance", "pepsi",   "up-down"};

// An untitled alert with a single confirm button, used for every failure this screen reports.
void alert(const std::string& message) { AlertView::create("", message, {}, std::string("确定"))->show(); }

// Matches a reply to the held request by identity, so a reply from a request that has been
// replaced or dropped finds no match and is ignored.
bool isRequest(const HttpRequestPtr& held, const HttpRequest& r) { return held && held.get() == &r; }

}  // namespace

SearchFoodRankCell::SearchFoodRankCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // The highlight drawn behind a selected row.
    auto selected = View::make(Rect(0, 0, 320, 44));
    selected->setBackgroundColor(Color::fromWords(246, 243, 233));
    setSelectedBackgroundView(selected);
    rankImgView_ = std::make_shared<ImageView>(Rect(290, 15, 11, 11));
    titleLab_ = std::make_shared<Label>(Rect(10, 13, 280, 20));
    titleLab_->setBackgroundColor(Color::clear());
    titleLab_->setFont(Font::systemFont(14));
    titleLab_->setTextColor(Color::fromWords(176, 62, 0));
    addSubview(rankImgView_);
    addSubview(titleLab_);
}

SearchFoodRankViewController::SearchFoodRankViewController() { setTitle(kTitle); }

// The request callbacks hold only weak pointers, so cancelling here is what stops both downloads
// once the screen goes away.
SearchFoodRankViewController::~SearchFoodRankViewController() {
    for (auto* r : {&rankRequest_, &changeRequest_}) {
        if (*r) (*r)->cancel();
    }
}

// Any index other than 0 or 1 is the combined ranking, so index 2 and stray values share a title
// and an address.
const char* SearchFoodRankViewController::rankingTitle(int ranking) {
    switch (ranking) {
        case 0: return "网友推荐榜";
        case 1: return "编辑推荐榜";
        default: return "综合榜";
    }
}

std::string SearchFoodRankViewController::rankingUrl(int ranking) {
    switch (ranking) {
        case 0: return NetworkUtils::creatRequestUrl("FoodSearch/user_recommend.php");
        case 1: return NetworkUtils::creatRequestUrl("FoodSearch/editor_recommend.php");
        default: return NetworkUtils::creatRequestUrl("FoodSearch/res_band.php");
    }
}

// For example, a city "bj" with from 10 and count 10 gives baseUrl?cd=bj&s=10&l=10.
std::string SearchFoodRankViewController::pageUrl(const std::string& baseUrl, const std::string& city, int from,
                                                  int count) {
    return baseUrl + "?cd=" + url::escapeValue(city) + "&s=" + std::to_string(from) + "&l=" + std::to_string(count);
}

// The hash covers the whole address, so each ranking, city and page has its own file.
std::string SearchFoodRankViewController::storedReplyPath(const std::string& url) {
    return files::join(files::join(Paths::documents(), "Xml"), VexaUtil::md5(url) + ".xml");
}

void SearchFoodRankViewController::loadView() { setView(View::make(Rect(0, 0, 320, 416))); }

// The bar takes the top 40 points and the table the remaining 376 of the 416-point root view.
void SearchFoodRankViewController::viewDidLoad() {
    titled_screen::setNavigationBar(*this);
    View& root = *view();
    auto self = sharedAs<SearchFoodRankViewController>();
    buttonBar_ = std::make_shared<DRNButtonBar>(
        std::vector<std::string>{rankingTitle(0), rankingTitle(1), rankingTitle(2)},
        std::static_pointer_cast<DRNButtonBarDelegate>(self), Rect(0, 0, 320, 40));
    buttonBar_->setBackgroundColor(Color::fromWords(254, 253, 248));
    root.addSubview(buttonBar_);

    tableView_ = std::make_shared<TableView>(Rect(0, 40, 320, 376), TableViewStyle::Plain);
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundView(View::make(Rect()));
    tableView_->setBackgroundColor(Color::fromWords(255, 253, 231));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    root.addSubview(tableView_);
    loadingAni_ = std::make_shared<ActivityIndicatorView>(Rect(145, 170, 24, 24), ActivityIndicatorStyle::Gray);
    loadingAni_->setHidesWhenStopped(true);
    tableView_->addSubview(loadingAni_);
    const double w = root.bounds().width();
    // The header sits above the table's content, so it shows only while the list is pulled down.
    refreshHeader_ = std::make_shared<PullToRefreshHeader>(Rect(0, -460, w, 460));
    refreshHeader_->setDelegate(std::static_pointer_cast<PullToRefreshHeaderDelegate>(self));
    tableView_->addSubview(refreshHeader_);
    refreshHeader_->refreshLastUpdatedDate();

    // The city must already be set, since ranking 0's first page is requested as soon as the view
    // loads.
    requestFoodStoreTable(rankingUrl(0), cityId_, 0, kPageSize);
}

// --- requests ---

HttpRequestPtr SearchFoodRankViewController::startRequest(const std::string& url, bool show, bool refresh) {
    auto request = HttpRequest::create(url);
    // Whether the reply goes on screen travels with its request: a refresh may run beside a
    // ranking whose stored copy is already shown.
    request->setUserInfo({{"url", url}, {"show", show ? "1" : "0"}, {"refresh", refresh ? "1" : "0"}});
    // A weak pointer keeps a pending request from holding the screen alive.
    std::weak_ptr<SearchFoodRankViewController> weak = sharedAs<SearchFoodRankViewController>();
    request->setCompletionCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->requestDone(r);
    });
    request->setFailedCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->requestError(r);
    });
    request->startAsynchronous();
    return request;
}

// Only the page request is replaced here, and a refresh that is running is left to finish.
void SearchFoodRankViewController::requestFoodStoreTable(const std::string& baseUrl, const std::string& city, int from,
                                                         int count) {
    const std::string url = pageUrl(baseUrl, city, from, count);
    Log::debug("print urlStr:" + url);
    // A missing file reads as empty, which means no stored copy.
    const std::string stored = files::read(storedReplyPath(url)).value_or("");
    if (changeRequest_) {
        changeRequest_->cancel();
        changeRequest_.reset();
    }
    bool show = true;
    // A further page never shows a stored copy, so its download is always the one that appends
    // rows.
    if (!isLoadingMore_) {
        if (loadingAni_) loadingAni_->startAnimating();
        if (!stored.empty()) {
            parseFoodRankXml(stored);
            // The fresh copy only renews the stored one for next time.
            show = false;
        }
    }
    changeRequest_ = startRequest(url, show, false);
}

// Failing to create the folder or to write the file is only logged, and the page has already been
// shown.
void SearchFoodRankViewController::keepReply(const std::string& url, const std::string& body) {
    // Only a whole document replaces the good copy: an error page or a cut reply never does.
    if (!ShellXml::parse(body)) return;
    const std::string path = storedReplyPath(url);
    const std::string folder = files::join(Paths::documents(), "Xml");
    if (!files::makeDirectories(folder) || !files::writeAtomic(path, body))
        Log::info("ranking reply not kept: " + folder);
}

// The refresh request is checked first, so a reply that is neither the refresh nor the current
// page returns without touching any state.
void SearchFoodRankViewController::requestDone(HttpRequest& r) {
    const bool refresh = isRequest(rankRequest_, r);
    if (refresh) rankRequest_.reset();
    else if (isRequest(changeRequest_, r)) changeRequest_.reset();
    else return;
    // The header is closed only while a pull-to-refresh is marked as running.
    if (refresh && reloading_) doneLoadingTableViewData();
    const int status = r.responseStatusCode();
    if (status < 200 || status > 299) {
        // An error status is a failed request, whatever its body says.
        if (loadingAni_) loadingAni_->stopAnimating();
        alert(refresh ? "刷新失败，请重试！" : "请求失败，请重试！");
        isLoadingMore_ = false;
        if (tableView_) tableView_->reloadData();
        return;
    }
    const auto& info = r.userInfo();
    // Only an exact 200 is stored. Other 2xx replies are shown but not kept.
    if (status == 200) keepReply(info.at("url"), r.responseData());
    // A reply marked not to show only renews the stored file, so the spinner has to be stopped
    // here instead of in the parser.
    if (info.at("show") == "1") {
        parseFoodRankXml(r.responseData());
    } else if (loadingAni_) {
        loadingAni_->stopAnimating();
    }
}

// A failed refresh always closes the header, and a failed page request only clears the load-more
// state, so its row is redrawn as "显示更多".
void SearchFoodRankViewController::requestError(HttpRequest& r) {
    const bool refresh = isRequest(rankRequest_, r);
    if (refresh) rankRequest_.reset();
    else if (isRequest(changeRequest_, r)) changeRequest_.reset();
    else return;
    if (loadingAni_) loadingAni_->stopAnimating();
    if (refresh) doneLoadingTableViewData();
    alert(refresh ? "刷新失败，请重试！" : "请求失败，请重试！");
    isLoadingMore_ = false;
    if (tableView_) tableView_->reloadData();
}

// Rows are appended, never replaced, so anything that starts a ranking over must clear
// foodStoreArr_ first.
bool SearchFoodRankViewController::parseFoodRankXml(const std::string& data) {
    if (loadingAni_) loadingAni_->stopAnimating();
    auto doc = ShellXml::parse(data);
    if (!doc) {
        alert("数据不存在或解析失败！");
        return false;
    }
    const auto rows = doc->selectNodes("/*/restaurant");
    // Only the count of this page is kept. For example, a full page of 10 keeps the load-more row,
    // and a later page of 4 removes it.
    recordNum_ = int(rows.size());
    for (const ShellXmlNode& node : rows) {
        auto r = Restaurant::create();
        for (const char* field : kFields) {
            // Each element present overwrites the matching member reached through a pointer to
            // member, and elements that are absent leave the member's default.
            if (auto text = node.childText(field)) (*r).*(Restaurant::fieldForFeedElement(field)) = std::move(*text);
        }
        r->replaceTitle();
        foodStoreArr_.push_back(std::move(r));
    }
    isLoadingMore_ = false;
    if (tableView_) tableView_->reloadData();
    return true;
}

// Choosing the tab already shown, or an index outside 0 to 2, does nothing.
void SearchFoodRankViewController::valueChange(DRNButtonBar* bar) {
    const int index = bar->selectedIndex();
    if (index == clmbarSelect_ || index < 0 || index > 2) return;
    clmbarSelect_ = index;
    // A further page of the ranking left behind is cancelled with it.
    isLoadingMore_ = false;
    if (tableView_) tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    if (!foodStoreArr_.empty()) {
        foodStoreArr_.clear();
        if (tableView_) tableView_->reloadData();
    }
    requestFoodStoreTable(rankingUrl(clmbarSelect_), cityId_, 0, kPageSize);
}

// The list is cleared before the request, so the refreshed first page replaces it instead of being
// appended to it.
void SearchFoodRankViewController::reloadTableViewDataSource() {
    reloading_ = true;
    foodStoreArr_.clear();
    if (tableView_) tableView_->reloadData();
    if (rankRequest_) rankRequest_->cancel();
    // The address is built by hand here with row 0 and 10 rows rather than through pageUrl.
    const std::string url = rankingUrl(clmbarSelect_) + "?cd=" + url::escapeValue(cityId_) + "&s=0&l=10";
    rankRequest_ = startRequest(url, true, true);
}

void SearchFoodRankViewController::doneLoadingTableViewData() {
    reloading_ = false;
    if (refreshHeader_ && tableView_) refreshHeader_->scrollViewDataSourceDidFinishedLoading(tableView_.get());
    Log::debug("stop");
}

// Only the editor's ranking pages, and only while the last parsed page was full.
bool SearchFoodRankViewController::hasMoreRow() const {
    return clmbarSelect_ == kEditorRanking && recordNum_ == kPageSize && !foodStoreArr_.empty();
}

void SearchFoodRankViewController::loadMore() {
    if (!hasMoreRow() || isLoadingMore_) return;
    isLoadingMore_ = true;
    if (tableView_) tableView_->reloadData();
    // The next page starts at the number of rows already shown. For example, after 20 rows it asks
    // for rows from 20.
    requestFoodStoreTable(rankingUrl(kEditorRanking), cityId_, int(foodStoreArr_.size()), kPageSize);
}

// --- table ---

int SearchFoodRankViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    return int(foodStoreArr_.size()) + (hasMoreRow() ? 1 : 0);
}

TableViewCellPtr SearchFoodRankViewController::getcellForMore(TableView* tv) {
    auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("more"));
    if (!cell) cell = std::make_shared<MoreTableCell>(TableViewCellStyle::Default, "more");
    cell->setLoadingMore(isLoadingMore_);
    cell->title()->setText(isLoadingMore_ ? "正在载入" : "显示更多");
    return cell;
}

TableViewCellPtr SearchFoodRankViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    // Any row past the restaurants is the load-more row.
    if (size_t(ip.row) >= foodStoreArr_.size()) return getcellForMore(tv);
    // The identifier is unique to each section and row, so a cell is reused only for the same
    // position.
    const std::string id = std::to_string(ip.section) + "-" + std::to_string(ip.row);
    auto cell = std::dynamic_pointer_cast<SearchFoodRankCell>(tv->dequeueReusableCellWithIdentifier(id));
    if (!cell) cell = std::make_shared<SearchFoodRankCell>(id);
    const Restaurant& r = *foodStoreArr_[size_t(ip.row)];
    cell->titleLab()->setText(std::to_string(ip.row + 1) + "    " + r.title.value_or(""));
    const std::string mark = r.upDown.value_or("");
    // A mark of "1" or "0" shows the rise icon, "-1" shows the fall icon, and any other value or
    // no value shows none.
    cell->rankImgView()->setImage(mark == "1" || mark == "0" ? Image::named("rankUp.png")
                                  : mark == "-1"             ? Image::named("rankDown.png")
                                                             : nullptr);
    // Separators appear once a restaurant row is drawn, and switching rankings hides them again.
    tv->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    return cell;
}

// A restaurant row opens its detail screen, and the load-more row asks for the next page. Either
// way the highlight is then cleared.
void SearchFoodRankViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    if (size_t(ip.row) < foodStoreArr_.size()) {
        auto detail = FoodStoreDetailController::create();
        detail->setModel(foodStoreArr_[size_t(ip.row)]);
        if (auto* nav = navigationController()) nav->pushViewController(detail, true);
    } else {
        loadMore();
    }
    tv->deselectRowAtIndexPath(ip, true);
}

// Scroll and drag events are passed on to the header, which decides when a pull is far enough to
// trigger a refresh.
void SearchFoodRankViewController::scrollViewDidScroll(ScrollView* sv) {
    if (refreshHeader_) refreshHeader_->scrollViewDidScroll(sv);
}

void SearchFoodRankViewController::scrollViewDidEndDragging(ScrollView* sv, bool) {
    if (refreshHeader_) refreshHeader_->scrollViewDidEndDragging(sv);
}
