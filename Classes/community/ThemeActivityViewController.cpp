/*
 * Lists community topics a page at a time. viewDidLoad builds the table and asks for offset 0.
 * getTopicPageFrom shows any cached copy of a page at once and then requests the page over the
 * network. Both paths parse with parseTopicXml into temporaries, splice the page into items_ with
 * placePage, and reload the table. The reply's total decides whether a trailing "more" row
 * appears. Tapping that row fetches from the current item count, and tapping a topic pushes its
 * keyword's feed; isLoadingNew and isLoadingMore are cleared whenever a request finishes or fails.
 */
#include "Classes/community/ThemeActivityViewController.h"

#include <algorithm>
#include <climits>

#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/StringHelper.h"
#include "Classes/community/TopicBlogListViewController.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/foundation/Log.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {
constexpr int kLabelTag = 11;
// Used as both the normal and the highlighted text colour, so a selected row's keyword does not
// change colour.
const Color kText = Color::fromWords(105, 104, 100);
}  // namespace

ThemeActivityViewController::ThemeActivityViewController() { setTitle(kTitle); }
ThemeActivityViewController::~ThemeActivityViewController() = default;

void ThemeActivityViewController::viewDidLoad() {
    RequestUIViewController::viewDidLoad();
    // The nav button's closure holds only a weak pointer, so it cannot keep the controller alive.
    std::weak_ptr<ThemeActivityViewController> weak = sharedAs<ThemeActivityViewController>();
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) self->goBack();
    }));
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));
    const Rect frame = Screen::mainScreen().applicationFrame();
    tableView_ = std::make_shared<TableView>(Rect(0, 0, frame.width(), frame.height() - 44), TableViewStyle::Plain);
    tableView_->setBackgroundView(View::make(tableView_->bounds()));
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorColor(Color::fromWords(227, 226, 208));
    auto self = weak.lock();
    // The controller serves as the table's own data source and delegate through the locked shared
    // pointer, which requires that it is already owned by a shared_ptr.
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    view()->addSubview(tableView_);
    // The first page starts at offset 0, which also marks isLoadingNew once the network is
    // available.
    getTopicPageFrom(0, kPageSize);
}

void ThemeActivityViewController::goBack() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

int ThemeActivityViewController::parseTopicXml(std::string_view reply,
                                               std::vector<std::shared_ptr<ThemeActivityModel>>& array, int& total) {
    // A reply that does not parse gives -2, and a root whose "result" child is missing or not
    // "0000" gives -1; in both cases array and total are left as they were.
    auto doc = ShellXml::parse(reply);
    if (!doc) return -2;
    if (doc->root().childText("result") != std::optional<std::string>("0000")) return -1;
    for (const ShellXmlNode& node : doc->selectNodes("//xml/topic")) {
        auto topic = std::make_shared<ThemeActivityModel>();
        // A missing child reads as "", so every model field ends up set, possibly empty.
        auto child = [&node](const char* name) { return node.childText(name).value_or(""); };
        topic->resID = child("res-id");
        topic->resName = child("res-title");
        topic->topicId = child("id");
        topic->title = child("title");
        topic->content = child("content");
        topic->endTime = child("end-time");
        topic->join = child("join");
        topic->click = child("click");
        topic->imageUrl = child("image");
        topic->keyword = child("keyword");
        array.push_back(std::move(topic));
    }
    // A negative count leaves total unchanged. A huge one is clamped, so 5000000000 becomes
    // 2147483647.
    const long long n = StringHelper::longLongValue(doc->root().childText("total").value_or(""));
    if (n >= 0) total = int(std::min<long long>(n, INT_MAX));
    return 0;
}

void ThemeActivityViewController::placePage(int offset, std::vector<std::shared_ptr<ThemeActivityModel>> page) {
    // Example: with 25 items, offset 20 and a page of 10, at = 20 and [20, 25) is erased before 10
    // are inserted, giving 30. An offset of 40 clamps to 25 and only appends, and a negative
    // offset becomes 0.
    const size_t at = std::min(items_.size(), size_t(std::max(offset, 0)));
    // What this offset held before (an earlier copy of the page) makes way for the reply.
    items_.erase(items_.begin() + long(at), items_.begin() + long(std::min(items_.size(), at + page.size())));
    items_.insert(items_.begin() + long(at), page.begin(), page.end());
}

void ThemeActivityViewController::getTopicPageFrom(int offset, int count) {
    const std::string path = "MobileAPI/DizeVude/topic_list.php?s=" + std::to_string(offset) +
                             "&l=" + std::to_string(count) + "&channel=app_food";
    // Both URLs are built because a cached copy may sit under either; only one is then fetched,
    // chosen by the current connection.
    const std::string wifi = NetworkUtils::creatRequestWIFI2(path), wwan = NetworkUtils::creatRequestWWAN2(path);
    // Parsing into page and newTotal keeps items_ and total untouched when the cached copy is bad.
    // A bad copy is evicted under the md5 of each URL, the same key form that topicRequestFinished
    // stores under.
    if (auto cached = VexaUtil::getCachedData({wifi, wwan})) {
        std::vector<std::shared_ptr<ThemeActivityModel>> page;
        int newTotal = total;
        if (parseTopicXml(*cached, page, newTotal) != 0) {
            Log::info("cachedData parse err");
            DiskCache::shared().remove(StringHelper::md5(wifi));
            DiskCache::shared().remove(StringHelper::md5(wwan));
        } else {
            placePage(offset, std::move(page));
            total = newTotal;
            isLoadingNew = isLoadingMore = false;
            if (tableView_) tableView_->reloadData();
        }
    }
    // The network request runs even after a cache hit, so the cached page is later replaced in
    // place by the fresh one at the same offset.
    auto unit = NetworkUnit::sharedInstance();
    // With no network the method returns after the alert, before setting any flag here.
    if (unit->isNetworkDisable()) {
        showAlertWithNoNetwork();
        return;
    }
    if (offset == 0) isLoadingNew = true;
    const std::string url = unit->isWifiEnable() ? wifi : wwan;
    Log::debug("topics " + url);
    auto request = createRequest(
        url, [this, offset](HttpRequest& r) { topicRequestFinished(r, offset); },
        [this](HttpRequest&) { topicRequestFailed(); }, 60, {{"blogUrl", StringHelper::md5(url)}});
    request->startAsynchronous();
}

void ThemeActivityViewController::topicRequestFinished(HttpRequest& r, int offset) {
    if (r.responseStatusCode() == 200 && !r.error()) {
        std::vector<std::shared_ptr<ThemeActivityModel>> page;
        int newTotal = total;
        if (parseTopicXml(r.responseData(), page, newTotal) != 0) {
            Log::info("parse err");
        } else {
            // A fresh first page drops everything, so pages from an earlier list cannot linger
            // past it; any other offset replaces only the span it overlaps.
            if (offset == 0) items_.clear();
            placePage(offset, std::move(page));
            total = newTotal;
            auto key = r.userInfo().find("blogUrl");
            // Only a parsed, successful reply is stored, in the background, under the md5 key
            // passed in userInfo.
            if (key != r.userInfo().end() && !key->second.empty()) DiskCache::shared().storeDataInBackground(key->second, r.sharedResponseData());
        }
    }
    // Flags are cleared and the table reloaded even on a bad status or a parse error, so the more
    // row stops showing its loading state.
    isLoadingNew = isLoadingMore = false;
    if (tableView_) tableView_->reloadData();
}

void ThemeActivityViewController::topicRequestFailed() {
    showAlertWhenFail();
    isLoadingNew = isLoadingMore = false;
    if (tableView_) tableView_->reloadData();
}

int ThemeActivityViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    const int n = int(items_.size());
    // Example: total 25 with 10 items gives 11 rows, the last being the more row; a total of 10 or
    // less never adds one.
    return n + (total > 10 && n < total ? 1 : 0);
}

TableViewCellPtr ThemeActivityViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    // Any row past the items is the more row, which reflects isLoadingMore in both its spinner and
    // its text.
    if (size_t(ip.row) >= items_.size()) {
        auto more = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier(MoreTableCell::kReuseIdentifier));
        if (!more) {
            more = std::make_shared<MoreTableCell>();
            more->setBackgroundColor(Color::clear());
        }
        more->setLoadingMore(isLoadingMore);
        more->title()->setText(isLoadingMore ? "正在载入" : "显示更多");
        return more;
    }
    // Subviews are added only to a newly made cell; on reuse the label is found again by
    // kLabelTag.
    auto cell = tv->dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
        cell->setBackgroundColor(Color::clear());
        auto selected = View::make(cell->bounds());
        selected->setBackgroundColor(Color::fromWords(246, 243, 233));
        cell->setSelectedBackgroundView(selected);
        auto label = View::make<Label>(Rect(10, 15, cell->contentView().bounds().width() - 20, 20));
        label->setFont(Font::systemFont(15));
        label->setTextColor(kText);
        label->setHighlightedTextColor(kText);
        label->setBackgroundColor(Color::clear());
        label->setTag(kLabelTag);
        cell->contentView().addSubview(label);
        auto arrow = View::make<ImageView>(Rect(300, 21, 5, 8));
        arrow->setImage(Image::named("cellRightArrow.png"));
        cell->contentView().addSubview(arrow);
    }
    if (auto* label = dynamic_cast<Label*>(cell->contentView().viewWithTag(kLabelTag)))
        label->setText("#" + items_[size_t(ip.row)]->keyword + "#");
    return cell;
}

void ThemeActivityViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    if (tv) tv->deselectRowAtIndexPath(ip, true);
    if (size_t(ip.row) < items_.size()) {
        const auto& topic = *items_[size_t(ip.row)];
        auto feed = std::make_shared<TopicBlogListViewController>();
        // The feed is pushed before it gets the keyword, since it sets its title whether or not
        // its view has loaded. Without a navigation controller it is still set up but never shown.
        if (auto* nav = navigationController()) nav->pushViewController(feed, true);
        feed->setUpTopicListWithKeyword(topic.keyword);
        return;
    }
    // Marking loading and reloading first lets the more row show its loading text. The next page
    // then starts at the current item count.
    isLoadingMore = true;
    if (tableView_) tableView_->reloadData();
    getTopicPageFrom(int(items_.size()), kPageSize);
}
