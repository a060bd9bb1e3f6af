/*
 * Shows one topic as a table: section 0 holds a head row with the topic's title and text, and
 * section 1 holds the recommended restaurants plus a load-more row. Each page comes through
 * getRelated, which first reads the disk cache under either network's URL. It asks the network
 * only when online and the cache has no readable reply; the streaming parser then adds rows
 * through the delegate callbacks, and loadingEnded clears both loading flags. parser_,
 * restaurants_, total_ and the flags are shared by the cache and network paths, and any callback
 * from a parser other than parser_ is dropped. A separate request queue downloads the topic
 * picture into files tracked in downloadFiles_ until they are read.
 */
#include "Classes/restaurant/SubjectDetailViewController.h"

#include <array>
#include <cctype>

#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "Classes/restaurant/model/TopicPictureFile.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/TitledScreen.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Text.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

// The elements a cached page gives each restaurant.
const std::array<const char*, 25> kFields = {
    "id",     "title",   "discount",  "address", "vouch",   "average", "area",     "star",     "dish",
    "card",   "location", "maindish", "tel",     "intro",   "recomment", "comment", "blog-cnt", "pepsi",
    "distance", "service", "produce", "traffic", "park",    "shop-hours", "seat"};

// Reads the leading decimal count of a feed text: a missing text gives 0, leading blanks are
// skipped, reading stops at the first non-digit, and the value is capped at 0x7FFFFFFF. For
// example, " 42abc" gives 42 and "-5" gives 0.
int countOf(const std::optional<std::string>& text) {
    if (!text) return 0;
    long long v = 0;
    size_t i = 0;
    while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i]))) ++i;
    for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])); ++i) {
        v = v * 10 + ((*text)[i] - '0');
        if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    }
    return int(v);
}

// The height a text needs when wrapped by words into a 300-point width; the 20000-point limit
// leaves the height effectively unbounded.
double textHeight(const std::string& text, const Font& font) {
    return measureText(text, font, Size(300, 20000), text::LineBreak::WordWrap).height;
}

}  // namespace

// --- the head row ---

SubjectDetailTableCell::SubjectDetailTableCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    icon_ = std::make_shared<ImageView>();
    title_ = std::make_shared<Label>();
    title_->setFont(Font::boldSystemFont(15));
    title_->setTextColor(Color::fromWords(105, 104, 100));
    title_->setTextAlignment(TextAlignment::Left);
    title_->setBackgroundColor(Color::clear());
    content_ = std::make_shared<Label>();
    content_->setFont(Font::systemFont(14));
    content_->setTextColor(Color::fromWords(238, 51, 0));
    content_->setHighlightedTextColor(Color::white());
    content_->setTextAlignment(TextAlignment::Left);
    content_->setBackgroundColor(Color::clear());
    content_->setOpaque(true);
    content_->setLineBreakMode(LineBreakMode::WordWrap);
    content_->setNumberOfLines(0);
    related_ = std::make_shared<Label>();
    related_->setFont(Font::systemFont(16));
    related_->setTextColor(Color::gray());
    related_->setTextAlignment(TextAlignment::Left);
    related_->setText("  推荐餐厅");
    if (auto bg = Image::named("searchOneCellBg.jpg")) related_->setBackgroundColor(Color::withPattern(bg));
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    spinner_->setHidesWhenStopped(true);
    for (const ViewPtr& v : {ViewPtr(icon_), ViewPtr(title_), ViewPtr(content_), ViewPtr(related_), ViewPtr(spinner_)})
        contentView().addSubview(v);
}

// The same 300-point measure as heightForSubject, so the row height and this layout agree.
double SubjectDetailTableCell::getContentHeight() const {
    const std::string& text = content_->text();
    return text.empty() ? 10 : textHeight(text, content_->font()) + 10;
}

void SubjectDetailTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    const double x = contentView().frame().x();
    const double c = getContentHeight();
    // Vertical layout: the title occupies 5..30, the text starts at 30 with height c, the "推荐餐厅"
    // strip starts at c+34 and is 44 tall, and the spinner sits 3 points into the strip. With no
    // text, c is 10, so the strip ends at 88, inside the 89-point row.
    title_->setFrame(Rect(x + 10, 5, 300, 25));
    content_->setFrame(Rect(x + 10, 30, 300, c));
    related_->setFrame(Rect(x, c + 34, 320, 44));
    const Size own = spinner_->frame().size;
    spinner_->setFrame(Rect(135, c + 37, own.width, own.height));
}

// --- the screen ---

SubjectDetailViewController::SubjectDetailViewController() { setTitle(kTitle); }

// The parser is detached and the queue's delegates are cleared before cancelling, so no callback
// reaches a screen being destroyed. Any downloaded file not yet read is deleted.
SubjectDetailViewController::~SubjectDetailViewController() {
    detachParser();
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
    for (const std::string& path : downloadFiles_) files::remove(path);
}

void SubjectDetailViewController::detachParser() {
    if (!parser_) return;
    // A late batch of the page it read must not reach the list.
    parser_->setDelegate({});
    parser_->cancel();
    parser_.reset();
}

void SubjectDetailViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    setView(View::make(Rect(0, 0, app.size.width, app.size.height)));
}

void SubjectDetailViewController::viewDidLoad() {
    titled_screen::setNavigationBar(*this);
    View& root = *view();
    root.setBackgroundColor(Color::fromWords(254, 253, 248));
    const double w = root.bounds().width(), h = root.bounds().height();
    auto self = sharedAs<SubjectDetailViewController>();
    // The table leaves 44 points at the bottom of the view.
    tableView_ = std::make_shared<TableView>(Rect(0, 0, w, h - 44), TableViewStyle::Plain);
    tableView_->setBackgroundView(View::make(Rect()));
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    root.addSubview(tableView_);
    // The first page is requested only when a subject was set before the view loaded.
    if (subject_) getRelated(subject_->subjectID, 0, kPageSize);
}

void SubjectDetailViewController::viewDidUnload() {
    ViewController::viewDidUnload();
    tableView_.reset();
}

// --- pages ---

std::string SubjectDetailViewController::relatedPath(const std::string& topicId, int from, int count) {
    // from and count become the "s" and "l" query values; for example, the second page is
    // s=10&l=10.
    return "MobileAPI/FoodSearch/discover_relate.php?tid=" + url::escapeValue(topicId) + "&s=" + std::to_string(from) +
           "&l=" + std::to_string(count);
}

std::optional<std::string> SubjectDetailViewController::getCachedData(const std::vector<std::string>& urls) {
    return VexaUtil::getCachedData(urls);
}

void SubjectDetailViewController::getRelated(const std::string& topicId, int from, int count) {
    const std::string path = relatedPath(topicId, from, count);
    const std::string wifiUrl = NetworkUtils::creatRequestWIFI2(path);
    const std::string wwanUrl = NetworkUtils::creatRequestWWAN2(path);
    // The cache lookup takes both URLs, so a reply stored while on either network can serve this
    // page.
    std::optional<std::string> cached = getCachedData({wifiUrl, wwanUrl});
    // Removes the cache entries for both URLs, keyed by the MD5 of each URL, so an unreadable
    // reply is not tried again.
    auto dropCached = [&] {
        DiskCache::shared().remove(VexaUtil::md5(wifiUrl));
        DiskCache::shared().remove(VexaUtil::md5(wwanUrl));
    };
    auto unit = NetworkUnit::sharedInstance();
    // Offline, a cached reply is read if there is one and dropped when it cannot be read. The
    // alert appears only when nothing was cached at all.
    if (unit->isNetworkDisable()) {
        if (cached && parseRestaurant(*cached) != 0) dropCached();
        if (!cached) AlertView::create("您的网络好像出问题了!请检查网络!", "", {}, std::string("确定"))->show();
        // The page cannot come: the load-more row goes back to idle for a later try.
        isLoadingMore_ = false;
        if (tableView_) tableView_->reloadData();
        return;
    }
    if (cached) {
        // A cached reply that reads cleanly takes the place of the network request. A refused or
        // non-XML reply appends nothing, because parseRestaurant returns before its loop, so it is
        // dropped and the request falls through to the network.
        if (parseRestaurant(*cached) == 0) {
            isLoadingMore_ = false;
            if (tableView_) tableView_->reloadData();
            return;
        }
        dropCached();
    }
    // The head row's spinner is used only for a first page with no rows yet; later pages show
    // their progress in the load-more row instead.
    if (!isLoadingMore_ && restaurants_.empty()) {
        isLoading_ = true;
        if (tableView_) tableView_->reloadData();
    }
    // Replacing the parser first means a reply still arriving for an older request cannot append
    // rows.
    detachParser();
    parser_ = RestaurantAbstractXMLParser::create();
    parser_->setDelegate(std::static_pointer_cast<LibXMLParserDelegate>(sharedAs<SubjectDetailViewController>()));
    // Only the first page's reply is asked to be cached.
    if (from == 0) parser_->setNeedCache(true);
    const std::string url = unit->isWifiEnable() ? wifiUrl : wwanUrl;
    parser_->request(url);
    Log::debug("getRelatedList: " + url);
}

// Requests a ready URL directly: no cache lookup, no loading flags and no caching of the reply.
void SubjectDetailViewController::getRelatedList(const std::string& url) {
    detachParser();
    parser_ = RestaurantAbstractXMLParser::create();
    parser_->setDelegate(std::static_pointer_cast<LibXMLParserDelegate>(sharedAs<SubjectDetailViewController>()));
    parser_->request(url);
    Log::debug("getRelatedList: " + url);
}

int SubjectDetailViewController::parseRestaurant(const std::string& data) {
    auto doc = ShellXml::parse(data);
    if (!doc) return 2;
    const ShellXmlNode root = doc->root();
    // The reply is accepted only when the root's "result" child reads "0000".
    if (root.childText("result").value_or("") != "0000") return 1;
    for (const ShellXmlNode& node : doc->selectNodes("//xml/restaurant")) {
        auto r = Restaurant::create();
        for (const char* field : kFields) {
            // Each element present in the node is moved into the Restaurant member that
            // fieldForFeedElement maps it to. Absent elements leave their member unset.
            if (auto text = node.childText(field)) (*r).*(Restaurant::fieldForFeedElement(field)) = std::move(*text);
        }
        restaurants_.push_back(std::move(r));
    }
    total_ = countOf(root.childText("total"));
    return 0;
}

bool SubjectDetailViewController::hasMoreRow() const {
    // A load-more row appears only after at least one full page and while fewer rows than total_
    // are loaded. For example, 10 loaded of 23 shows it; 8 of 23 or 23 of 23 does not.
    return restaurants_.size() >= size_t(kPageSize) && int(restaurants_.size()) < total_;
}

void SubjectDetailViewController::loadMore() {
    // The guards stop a second request while one is running and stop requests past the last page.
    if (!subject_ || !hasMoreRow() || isLoadingMore_) return;
    isLoadingMore_ = true;
    // The reload runs before the request so the load-more row already reads "正在载入" while the page
    // loads; the next offset is the number of rows loaded, for example s=10.
    if (tableView_) tableView_->reloadData();
    getRelated(subject_->subjectID, int(restaurants_.size()), kPageSize);
}

void SubjectDetailViewController::scrollViewDidEndDragging(ScrollView* sv, bool) {
    // Loads more only when the drag ends past the bottom. For example, with 1000 points of content
    // and 416 visible, the limit is 584, so an offset of 600 triggers a load.
    const double limit = sv->contentSize().height - sv->bounds().height();
    if (sv->contentOffset().y > limit) loadMore();
}

// --- the topic's picture ---

void SubjectDetailViewController::downloadImage(const std::string& url) {
    auto file = topic_picture::makeDownloadFile();
    // Without a download file nothing is requested.
    if (!file) return;
    // The queue is created on the first download with up to 10 requests at once, and a failed
    // request does not cancel the others.
    if (!queue_) {
        queue_ = RequestQueue::create();
        queue_->setMaxConcurrentOperationCount(10);
        queue_->setShouldCancelAllRequestsOnFailure(false);
    }
    auto request = HttpRequest::create(url);
    // The URL travels with the request so the completion can key the picture by the URL's MD5.
    request->setUserInfo({{"url", url}});
    request->setDownloadDestinationPath(*file);
    std::weak_ptr<SubjectDetailViewController> weak = sharedAs<SubjectDetailViewController>();
    request->setCompletionCallback([weak](HttpRequest& r) {
        auto s = weak.lock();
        // If the screen is already gone, the completion does nothing.
        if (!s) return;
        const std::string path = r.downloadDestinationPath();
        // A reply that cannot be a picture is no longer tracked as one of this screen's files.
        if (!topic_picture::mayBePicture(r)) {
            s->downloadFiles_.erase(path);
            return;
        }
        // Decoded off the main thread and kept; no view shows it, so its budget alone bounds it.
        // The file stays the screen's until the answer comes.
        SubjectDetailViewController* page = s.get();
        topic_picture::ask(
            s->picture_, path, kit::PictureWish{}, VexaUtil::md5(r.userInfo().at("url")), std::nullopt,
            [page, path](const ImagePtr& image) {
                page->downloadFiles_.erase(path);
                // A null image, meaning decoding failed, leaves topImage_ as it was.
                if (!image) return;
                page->topImage_ = image;
                if (page->tableView_) page->tableView_->reloadData();
            },
            path);
    });
    request->setFailedCallback([weak](HttpRequest& r) {
        // A failed download's file is removed even when the screen is gone; the set is updated
        // only while the screen lives.
        files::remove(r.downloadDestinationPath());
        if (auto s = weak.lock()) s->downloadFiles_.erase(r.downloadDestinationPath());
    });
    downloadFiles_.insert(*file);
    queue_->addOperation(request);
    queue_->go();
}

// --- feed reader ---

void SubjectDetailViewController::parserDidParseItems(LibXMLParser* parser, const std::vector<std::any>& items) {
    // Batches from a parser replaced by a later request are ignored.
    if (parser != parser_.get()) return;
    for (auto& r : LibXMLParser::itemsOf<Restaurant>(items)) restaurants_.push_back(std::move(r));
}

void SubjectDetailViewController::parserDidParseTotal(LibXMLParser* parser, const std::optional<std::string>& total) {
    if (parser != parser_.get()) return;
    total_ = countOf(total);
}

void SubjectDetailViewController::loadingEnded(LibXMLParser* parser) {
    if (parser != parser_.get()) return;
    // Both flags are cleared together, so the head spinner and the load-more row return to idle
    // after either kind of page.
    isLoadingMore_ = false;
    isLoading_ = false;
    if (tableView_) tableView_->reloadData();
}

void SubjectDetailViewController::parserDidEndParsingData(LibXMLParser* parser) { loadingEnded(parser); }

// A failure ends loading like a finished read, and any rows already appended stay in the list.
void SubjectDetailViewController::parserDidFailWithError(LibXMLParser* parser, const LibXMLParserError&) {
    loadingEnded(parser);
}

// --- table ---

double SubjectDetailViewController::heightForSubject() const {
    const std::string text = subject_ ? subject_->desc : std::string();
    // 89 points without text; otherwise the text height plus 45 for the title and gaps and 44 for
    // the strip. This is one point more than the cell's layout uses.
    if (text.empty()) return 89;
    return textHeight(text, Font::systemFont(14)) + 45 + 44;
}

// The restaurant section exists only once at least one restaurant has loaded.
int SubjectDetailViewController::numberOfSectionsInTableView(TableView*) { return restaurants_.empty() ? 1 : 2; }

int SubjectDetailViewController::tableViewNumberOfRowsInSection(TableView*, int section) {
    if (section == 0) return 1;
    return int(restaurants_.size()) + (hasMoreRow() ? 1 : 0);
}

double SubjectDetailViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    if (ip.section == 0) return heightForSubject();
    if (size_t(ip.row) < restaurants_.size()) return ShopListTableCell::kHeight;
    // The load-more row is 45 points tall; any other row index gets 0.
    return hasMoreRow() && size_t(ip.row) == restaurants_.size() ? 45 : 0;
}

TableViewCellPtr SubjectDetailViewController::cellForSubject(TableView* tv) {
    auto cell = std::dynamic_pointer_cast<SubjectDetailTableCell>(tv->dequeueReusableCellWithIdentifier("subject"));
    if (!cell) {
        cell = std::make_shared<SubjectDetailTableCell>("subject");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    cell->title()->setText(subject_ ? subject_->title : std::string());
    cell->content()->setText(subject_ ? subject_->desc : std::string());
    // The spinner follows isLoading_, which is set only while a first page with no rows yet is
    // loading.
    if (isLoading_) cell->spinner()->startAnimating();
    else cell->spinner()->stopAnimating();
    // Laying out here sizes the text label and moves the strip for the new text before the row is
    // shown.
    cell->layoutSubviews();
    return cell;
}

TableViewCellPtr SubjectDetailViewController::cellForRestaurant(TableView* tv, const IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<ShopListTableCell>(tv->dequeueReusableCellWithIdentifier("restaurant"));
    if (!cell) cell = ShopListTableCell::create("restaurant");
    cell->setBackgroundColor(Color::clear());
    const Restaurant& r = *restaurants_[size_t(ip.row)];
    cell->name()->setText(r.title.value_or(""));
    // The average price is prefixed only when present and non-empty; otherwise the label is
    // blanked, which also clears a reused cell.
    cell->average()->setText(r.average && !r.average->empty() ? "人均:¥" + *r.average : "");
    cell->dish()->setText(r.dish.value_or(""));
    cell->area()->setText(r.area.value_or(""));
    // The star and badges are set by the restaurant list's shared routine, so both screens mark
    // rows the same way.
    ShopListViewController::showMarks(*cell, r);
    cell->setNeedsLayout();
    return cell;
}

TableViewCellPtr SubjectDetailViewController::cellForMore(TableView* tv) {
    auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("more"));
    if (!cell) cell = std::make_shared<MoreTableCell>(TableViewCellStyle::Default, "more");
    cell->title()->setTextColor(Color::fromWords(176, 62, 0));
    cell->setLoadingMore(isLoadingMore_);
    // A reused cell is reset from the flag each time, so it cannot keep a stale "正在载入".
    cell->title()->setText(isLoadingMore_ ? "正在载入" : "显示更多");
    return cell;
}

TableViewCellPtr SubjectDetailViewController::cellForRelated(TableView* tv) {
    auto cell = tv->dequeueReusableCellWithIdentifier("related");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "related");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel().setText("相关推荐餐厅");
    return cell;
}

TableViewCellPtr SubjectDetailViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    if (ip.section == 0) return cellForSubject(tv);
    if (size_t(ip.row) < restaurants_.size()) return cellForRestaurant(tv, ip);
    return cellForMore(tv);
}

void SubjectDetailViewController::tableViewWillDisplayCell(TableView*, TableViewCell* cell, const IndexPath& ip) {
    if (ip.section != 1) return;
    // The load-more row stays clear, and restaurant rows get the patterned background only when
    // its image exists.
    if (size_t(ip.row) >= restaurants_.size()) cell->setBackgroundColor(Color::clear());
    else if (auto bg = Image::named("shopcell_bg.png")) cell->setBackgroundColor(Color::withPattern(bg));
}

void SubjectDetailViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    // The head row opens nothing.
    if (ip.section != 1) return;
    if (size_t(ip.row) < restaurants_.size()) {
        auto detail = FoodStoreDetailController::create();
        detail->setModel(restaurants_[size_t(ip.row)]);
        // The detail page is pushed only when this screen sits in a navigation controller.
        if (auto* nav = navigationController()) nav->pushViewController(detail, true);
    } else {
        // Tapping the load-more row goes through the same guards as dragging to the bottom.
        loadMore();
    }
}
