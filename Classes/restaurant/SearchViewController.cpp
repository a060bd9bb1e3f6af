/*
 * Runs the restaurant search page: a table of hot areas and hot dishes for the current city, a
 * search bar that lists stored search words and server suggestions, and a dimmed cover that closes
 * the bar when touched. Hot information comes either from the disk cache, keyed by the MD5 of its
 * URL, or from an HTTP request, and only a reply that parses is cached. showsWords() picks between
 * two table modes: a word list from searRecordArr_ with one extra row at the end, or sections
 * built from dataDict_. isSearch_ marks that the bar holds typed text, and it decides whether the
 * last word row clears the stored record or loads more suggestions. Callbacks capture a weak
 * pointer, so a page that is gone ignores late replies.
 */
#include "Classes/restaurant/SearchViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/restaurant/DishListViewController.h"
#include "Classes/restaurant/DistrictViewController.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/restaurant/SuggestionWords.h"
#include "Classes/restaurant/model/SearchRecordDao.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/TitledScreen.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Log.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using kit::Color;
using kit::Rect;

namespace {

const Color kBackground = Color::fromWords(254, 253, 248);
const Color kBarColour = Color::fromWords(245, 244, 232);
const Color kWordGrey = Color::fromWords(102, 102, 102);
constexpr int kLabelTag = 100;
constexpr double kTitleRowHeight = 50;
constexpr double kRowHeight = 40;
// The platform's rectangle edges.
constexpr unsigned kEdgeLeft = 1u << 1, kEdgeBottom = 1u << 2, kEdgeRight = 1u << 3;
constexpr const char* kNoNetwork = "您的网络好像出问题了!请检查网络!";

// Returns empty when no AppState exists; the result goes into request paths as the city.
std::string cityKey() {
    auto app = AppState::shared();
    return app ? app->currentCity : std::string();
}

bool systemSevenOrLater() { return kit::Device::systemVersionNumber() >= 7; }

}  // namespace

// ---- cover

CustScrollView::CustScrollView(const Rect& frame) : kit::ScrollView(frame) {}

// keep holds a strong reference to this view until the handler returns, whatever the delegate does
// meanwhile.
void CustScrollView::touchesBegan(const kit::Touches& touches, const kit::Event& event) {
    auto keep = self();
    kit::ScrollView::touchesBegan(touches, event);
    if (auto d = searchTableDelegate_.lock()) d->DismissSearchBar();
}

void styleRestaurantSearchBar(kit::SearchBar& bar) {
    // Later systems centre the placeholder; the blanks keep it to the left.
    bar.setPlaceholder(systemSevenOrLater() ? "输入餐厅名、菜式名或地址                      "
                                            : "输入餐厅名、菜式名或地址");
    bar.setBackgroundColor(kBarColour);
    bar.setTintColor(kBarColour);
    bar.setBackgroundImage(ImageUtil::CreateMask(640, 88, kBarColour));
}

// Both states get the same image, so the button looks the same when pressed.
void showRestaurantCancelButton(kit::SearchBar& bar) {
    bar.setShowsCancelButton(true, true);
    if (auto* cancel = bar.cancelButton()) {
        auto image = kit::Image::named("otherImage.png");
        cancel->setBackgroundImage(image, kit::ControlStates::Normal);
        cancel->setBackgroundImage(image, kit::ControlStates::Highlighted);
    }
}

// ---- page

SearchViewController::SearchViewController() { setTitle(kTitle); }

// Cancelling stops the hot information callbacks, and detaching releases the suggestion request.
SearchViewController::~SearchViewController() {
    if (searRequest_) searRequest_->cancel();
    suggestions_.detach();
}

void SearchViewController::loadView() {
    auto frame = kit::Screen::mainScreen().applicationFrame();
    auto root = std::make_shared<kit::View>(frame);
    const double width = frame.size.width;
    const double height = frame.size.height;
    // The table starts below the 44-point search bar placed at the top.
    table_ = std::make_shared<SearchTableView>(Rect(0, 44, width, height - 40));
    // Stretches with the page, so the rows at the end can scroll into sight under a bar.
    table_->setAutoresizingMask(kit::Autoresizing::FlexibleWidth | kit::Autoresizing::FlexibleHeight);
    searchBar_ = std::make_shared<kit::SearchBar>(Rect(0, 0, 320, 44));
    root->addSubview(table_);
    root->addSubview(searchBar_);
    setView(root);
}

// On systems from 7 on, the top edge is left out of the extended layout, so content is kept out
// from under the top bar.
void SearchViewController::viewDidLoad() {
    if (systemSevenOrLater()) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgeLeft | kEdgeBottom | kEdgeRight);
    }
    navigationItem().setTitleView(MyBarButtonItem::titleView(kTitle));
    titled_screen::setPopBackItem(*this);

    // Delegates are weak so that the table and the bar do not keep the page alive.
    auto weak = weakAs<SearchViewController>();
    view()->setBackgroundColor(kBackground);
    table_->setBackgroundColor(Color::clear());
    table_->setDelegate(weak);
    table_->setDataSource(weak);
    table_->setSearchTableDelegate(weak);
    table_->setSeparatorColor(Color::fromWords(227, 226, 213));

    searchBar_->setDelegate(weak);
    styleRestaurantSearchBar(*searchBar_);

    spinner_ = std::make_shared<kit::ActivityIndicatorView>(Rect(145, 190, 30, 30), kit::ActivityIndicatorStyle::Gray);
    spinner_->setHidesWhenStopped(true);
    view()->addSubview(spinner_);

    // Hot information loads as the last step, after the spinner exists to be started.
    initResourceWithCurrentCity(cityKey());
}

void SearchViewController::viewDidUnload() {
    searchBar_.reset();
    table_.reset();
}

void SearchViewController::alert(const std::string& title) {
    kit::AlertView::create(title, "", {}, std::string("确定"))->show();
}

// ---- hot information

void SearchViewController::initResourceWithCurrentCity(const std::string& city) {
    // Old groups are dropped and the table emptied before fetching, so a new city never shows the
    // previous city's rows.
    if (!dataDict_.empty()) {
        dataDict_.clear();
        if (table_) table_->reloadData();
    }
    const std::string url = NetworkUtils::creatRequestUrl(SearchReplies::hotInfoPath(city));
    kit::Log::info("找餐厅列表:" + url);

    // The cache key is the MD5 of the full URL, the same key requestDidFinish stores under, so
    // each city has its own entry.
    const std::string key = kit::Digest::md5Hex(url);
    if (auto cached = kit::DiskCache::shared().data(key); cached && !cached->empty()) {
        // A cached copy that no longer parses is removed so that the next call fetches again.
        // Either way, nothing is requested now.
        if (!parseSearchShopXml(*cached)) kit::DiskCache::shared().remove(key);
        return;
    }
    // With no cache and no network, only the alert appears and the table stays empty.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alert(kNoNetwork);
        return;
    }
    if (spinner_) spinner_->startAnimating();
    // A request still running for an earlier city is cancelled so that its reply cannot overwrite
    // this one.
    if (searRequest_) searRequest_->cancel();
    searRequest_ = kit::HttpRequest::create(url);
    searRequest_->setUserInfo({{"reqUrl", url}});
    searRequest_->setTimeOutSeconds(30);
    // A timeout is retried once, and HTTP error codes go to the failed callback instead of being
    // parsed.
    searRequest_->setNumberOfTimesToRetryOnTimeout(1);
    searRequest_->setFailOnHttpError(true);
    auto weak = weakAs<SearchViewController>();
    searRequest_->setCompletionCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestDidFinish(r);
    });
    searRequest_->setFailedCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestDidFail(r);
    });
    searRequest_->startAsynchronous();
}

void SearchViewController::requestDidFinish(kit::HttpRequest& request) {
    // Only replies that parse are cached, under the URL kept in userInfo, for kHotInfoLifetime.
    if (!parseSearchShopXml(request.responseData())) return;
    auto it = request.userInfo().find("reqUrl");
    if (it == request.userInfo().end()) return;
    kit::DiskCache::shared().storeDataInBackground(kit::Digest::md5Hex(it->second), request.sharedResponseData(), kHotInfoLifetime);
}

void SearchViewController::requestDidFail(kit::HttpRequest&) {
    if (spinner_) spinner_->stopAnimating();
    alert("请求失败，请重试!");
}

// Stops the spinner on every path. Each status other than Accepted shows its own alert and returns
// false, which stops requestDidFinish from caching and makes the cached copy be removed.
bool SearchViewController::parseSearchShopXml(const std::string& bytes) {
    if (spinner_) spinner_->stopAnimating();
    HotInfo info = SearchReplies::readHotInfo(bytes);
    switch (info.status) {
        case HotInfo::Status::Accepted:
            break;
        case HotInfo::Status::Empty:
        case HotInfo::Status::NoContent:
            alert("暂无内容!");
            return false;
        case HotInfo::Status::NotXml:
            alert("网络堵车，请稍后再试!");
            return false;
        case HotInfo::Status::Failed:
            alert("网络请求失败!");
            return false;
    }
    // groups holds three lists in order, but the table builds sections from only the first two.
    dataDict_ = std::move(info.groups);
    if (table_) table_->reloadData();
    return true;
}

// ---- suggestions

void SearchViewController::searchKeyRequest(const std::string& encodedKeyword, int from, int length) {
    // suggestions_ holds the running request and the loadingMore flag; from is the offset of the
    // first word wanted.
    auto weak = weakAs<SearchViewController>();
    suggestions_.start(cityKey(), encodedKeyword, from, length, kit::HttpRequest::kDefaultTimeOutSeconds,
                       [weak](kit::HttpRequest& r) {
                           if (auto self = weak.lock()) self->requestDone(r);
                       });
}

void SearchViewController::detachSuggestionRequest() { suggestions_.detach(); }

void SearchViewController::requestDone(kit::HttpRequest& request) {
    // When merge reports false, loading stops and isSearch_ is cleared, so the last row no longer
    // offers more words.
    if (!suggestion_words::merge(request.responseData(), suggestions_.loadingMore, searRecordArr_)) {
        suggestions_.loadingMore = false;
        isSearch_ = false;
        if (table_) table_->reloadData();
        return;
    }
    // The cover hides while the word list is shown and comes back when there is no list.
    if (showsWords()) {
        if (custScroll_) custScroll_->setHidden(true);
    } else if (custScroll_) {
        custScroll_->setHidden(false);
    }
    suggestions_.loadingMore = false;
    if (table_) table_->reloadData();
}

// ---- search mode

void SearchViewController::showCover() {
    // Any earlier cover is removed first so that covers never stack.
    if (custScroll_) custScroll_->removeFromSuperview();
    custScroll_ = std::make_shared<CustScrollView>(Rect(0, 44, 320, 416));
    custScroll_->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    custScroll_->setSearchTableDelegate(weakAs<SearchViewController>());
    view()->addSubview(custScroll_);
}

// Leaves search mode: it shows the navigation bar, clears isSearch_, and hides the cover, the
// cancel button and the keyboard. It does not reload the table, so callers do that themselves.
void SearchViewController::tableViewReload() {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
    isSearch_ = false;
    if (custScroll_) custScroll_->setHidden(true);
    if (searchBar_) {
        searchBar_->setShowsCancelButton(false, true);
        searchBar_->resignFirstResponder();
    }
}

void SearchViewController::DismissSearchBar() {
    // A visible cover while nothing is typed leaves search mode entirely; otherwise only the
    // keyboard and the cancel button are dismissed.
    if (custScroll_ && !custScroll_->isHidden() && !isSearch_) {
        tableViewReload();
        return;
    }
    if (searchBar_) {
        searchBar_->setShowsCancelButton(false, true);
        searchBar_->resignFirstResponder();
    }
}

void SearchViewController::searchBarTextDidBeginEditing(kit::SearchBar* bar) {
    Reporting::sharedInstance()->pushEvent(109080, "");
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, true);
    showRestaurantCancelButton(*bar);
    // While a search is typed, the words on screen are kept. Otherwise the stored words are read
    // newest first, and when showsWords() is false the cover is shown instead.
    if (isSearch_) return;
    searRecordArr_ = SearchRecordDao().allItems();
    if (showsWords()) {
        if (custScroll_) custScroll_->setHidden(true);
        table_->reloadData();
    } else {
        showCover();
    }
}

void SearchViewController::searchBarTextDidChange(kit::SearchBar*, const std::string& text) {
    // Any change enters search mode, and clearing the text leaves it and empties the list.
    isSearch_ = true;
    if (!text.empty()) {
        // Each change asks again for the first page, from offset 0.
        searchKeyRequest(SearchReplies::encodeKeyword(text), 0, kPageSize);
        return;
    }
    tableViewReload();
    searRecordArr_.clear();
    table_->reloadData();
}

void SearchViewController::searchBarSearchButtonClicked(kit::SearchBar* bar) {
    const std::string word = bar->text();
    // The platform's search key stays disabled while the bar is empty.
    if (word.empty()) return;
    tableViewReload();
    openResultList(word);
    bar->setText("");
    // A word that is already stored fails the UNIQUE rule, so it keeps its old place in the list.
    SearchRecordDao().insert(word);
    searRecordArr_.clear();
    tableViewReload();
    table_->reloadData();
}

// Clears the text and the words, reloads the table, then leaves search mode.
void SearchViewController::searchBarCancelButtonClicked(kit::SearchBar* bar) {
    searRecordArr_.clear();
    bar->setText("");
    table_->reloadData();
    tableViewReload();
}

void SearchViewController::openResultList(const std::string& word) {
    suggestion_words::openResultList(navigationController(), cityKey(), word, kPageSize);
}

// ---- table

int SearchViewController::numberOfSectionsInTableView(kit::TableView*) {
    if (showsWords()) return 1;
    // Only two sections are shown, hot areas and hot dishes, and no data gives no sections.
    return dataDict_.empty() ? 0 : 2;
}

int SearchViewController::tableViewNumberOfRowsInSection(kit::TableView*, int section) {
    // One row per word, plus a last row that clears the record or loads more.
    if (showsWords()) return static_cast<int>(searRecordArr_.size()) + 1;
    if (section < 0 || section >= static_cast<int>(dataDict_.size())) return 0;
    // A title row, one row per item, then a more row. A group of 5 items gives 7 rows: rows 1 to 5
    // for items and row 6 for more.
    return static_cast<int>(dataDict_[static_cast<size_t>(section)].size()) + 2;
}

double SearchViewController::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    if (showsWords()) return kRowHeight;
    return ip.row == 0 ? kTitleRowHeight : kRowHeight;
}

kit::TableViewCellPtr SearchViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv,
                                                                          const kit::IndexPath& ip) {
    if (showsWords()) {
        const int count = static_cast<int>(searRecordArr_.size());
        const bool last = ip.row == count;
        // The load-more cell appears only while searching and when the count is a multiple of
        // kPageSize, meaning the last page came back full. A count of 0 also passes this test.
        if (last && isSearch_ && count % kPageSize == 0) return suggestion_words::moreCell(*tv, suggestions_.loadingMore);
        auto cell = tv->dequeueReusableCellWithIdentifier("searRecord");
        if (!cell) {
            cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "searRecord");
            cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
            auto label = std::make_shared<kit::Label>(Rect(10, 0, 310, 40));
            label->setTag(kLabelTag);
            label->setFont(kit::Font::systemFont(14));
            label->setTextColor(kWordGrey);
            label->setBackgroundColor(Color::clear());
            cell->contentView().addSubview(label);
        }
        auto* label = dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(kLabelTag));
        // The last row offers to clear the record, except while searching, when it stays blank.
        if (last) {
            label->setTextAlignment(kit::TextAlignment::Center);
            label->setText(isSearch_ ? "" : "清空搜索记录");
        } else {
            label->setTextAlignment(kit::TextAlignment::Left);
            label->setText(searRecordArr_[static_cast<size_t>(ip.row)]);
        }
        return cell;
    }

    const auto& group = dataDict_[static_cast<size_t>(ip.section)];
    if (ip.row == 0) {
        auto cell = tv->dequeueReusableCellWithIdentifier("title");
        if (!cell) {
            cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "title");
            cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
            cell->contentView().setBackgroundColor(Color::fromWords(249, 239, 213));
            auto label = std::make_shared<kit::Label>(Rect(0, 0, 320, 50));
            label->setTag(kLabelTag);
            label->setFont(kit::Font::systemFont(16));
            label->setTextColor(kWordGrey);
            label->setBackgroundColor(Color::clear());
            cell->contentView().addSubview(label);
        }
        auto* label = dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(kLabelTag));
        // Section kAreas gets the hot area title, and any other section gets the hot dish title.
        label->setText(ip.section == SearchReplies::kAreas ? "  热点商区" : "  热点菜系");
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SearchViewCell>(tv->dequeueReusableCellWithIdentifier("searchCell"));
    if (!cell) cell = std::make_shared<SearchViewCell>(kit::TableViewCellStyle::Default, "searchCell");
    // Item rows start at 1, under the title row, and an index past the group's end is the more
    // row.
    const size_t item = static_cast<size_t>(ip.row - 1);
    cell->titleLab()->setText(item < group.size() ? group[item].name : "更多");
    return cell;
}

void SearchViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    if (showsWords()) {
        // Any running suggestion request is detached before navigating, so its reply no longer
        // lands in this list.
        detachSuggestionRequest();
        wordRowSelected(ip.row);
        return;
    }
    tv->deselectRowAtIndexPath(ip, true);
    detachSuggestionRequest();
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
    hotRowSelected(ip);
}

void SearchViewController::hotRowSelected(const kit::IndexPath& ip) {
    // Taps on the title row, or on sections outside dataDict_, do nothing.
    if (ip.row == 0 || ip.section < 0 || ip.section >= static_cast<int>(dataDict_.size())) return;
    const auto& group = dataDict_[static_cast<size_t>(ip.section)];
    const size_t item = static_cast<size_t>(ip.row - 1);
    const bool more = item >= group.size();
    auto* nav = navigationController();
    const std::string city = cityKey();
    // In the area section, the more row opens the district list and an item opens a shop list
    // searched by that area's key. Any other section opens the dish list, or a shop list searched
    // by the dish key passed in a different argument.
    if (ip.section == SearchReplies::kAreas) {
        Reporting::sharedInstance()->pushEvent(109078, "");
        if (more) {
            auto districts = std::make_shared<DistrictViewController>();
            if (nav) nav->pushViewController(districts, true);
            districts->getDistrictList(city);
            return;
        }
        auto list = ShopListViewController::create();
        list->setAreaName(group[item].name);
        if (nav) nav->pushViewController(list, true);
        list->search(city, "", group[item].key, "", "", "", 0, kPageSize);
        return;
    }
    Reporting::sharedInstance()->pushEvent(109079, "");
    if (more) {
        auto dishes = std::make_shared<DishListViewController>();
        dishes->setStyle(2);
        if (nav) nav->pushViewController(dishes, true);
        dishes->getDishList(city, "food", 0, kPageSize);
        return;
    }
    auto list = ShopListViewController::create();
    list->setAreaName("全部地区");
    list->setDishName(group[item].name);
    if (nav) nav->pushViewController(list, true);
    list->search(city, "", "", "", "", group[item].key, 0, kPageSize);
}

void SearchViewController::wordRowSelected(int row) {
    const int count = static_cast<int>(searRecordArr_.size());
    // An empty list ignores every tap, including the last row, and rows past count are ignored
    // too.
    if (count == 0 || row < 0 || row > count) return;
    // A word row opens results for that word, stores it again and leaves search mode.
    if (row < count) {
        const std::string word = searRecordArr_[static_cast<size_t>(row)];
        openResultList(word);
        SearchRecordDao().insert(word);
        if (searchBar_) searchBar_->setText("");
        searRecordArr_.clear();
        tableViewReload();
        table_->reloadData();
        return;
    }
    // When not searching, the last row clears the list on screen and then every stored word.
    if (!isSearch_) {
        if (searchBar_) searchBar_->setText("");
        searRecordArr_.clear();
        table_->reloadData();
        tableViewReload();
        SearchRecordDao().removeAll();
        return;
    }
    // While searching, more words load only after a full page, and the next request starts at the
    // current count. For example, if kPageSize were 10 and 20 words were shown, the next request
    // would ask for 10 from offset 20.
    if (count % kPageSize != 0) return;
    // The flag is set and the table reloaded first, so the more cell shows its loading state while
    // the request runs.
    suggestions_.loadingMore = true;
    table_->reloadData();
    searchKeyRequest(SearchReplies::encodeKeyword(searchBar_ ? searchBar_->text() : ""), count, kPageSize);
}
