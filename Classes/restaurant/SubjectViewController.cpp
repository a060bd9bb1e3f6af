/*
 * Shows the editor's topics for one city as a paged table with a picture per row, and re-runs the
 * search whenever a filter sheet is committed. For supported cities, viewDidLoad builds the tab
 * strip, table, spinner and notice. queltActionSheetDismiss clears the list and calls
 * searchSubject for page 0. searchSubject answers from the disk cache when it can and otherwise
 * sends one HTTP request, whose reply parseSubject appends to subjects_. Rows ask pictureForRow
 * for their picture, which decodes a cached copy or queues a download. icons_, iconsLoading_ and
 * iconsRefused_ are all keyed by row number as text, so they only make sense for the list
 * currently shown.
 */
#include "Classes/restaurant/SubjectViewController.h"

#include <cctype>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/restaurant/SubjectDetailViewController.h"
#include "Classes/restaurant/model/TopicPictureFile.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/TitledScreen.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

constexpr int kTopicEvent = 109107;
constexpr int kFilterEvent = 109096;

// Shows a one-button alert with the given title and an empty message.
void alert(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }

// A decimal count; anything else (or nothing) is 0.
unsigned countOf(const std::optional<std::string>& text) {
    if (!text) return 0;
    unsigned long long v = 0;
    size_t i = 0;
    while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i]))) ++i;
    for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])); ++i) {
        v = v * 10 + unsigned((*text)[i] - '0');
        // Clamps to the largest unsigned 32-bit value so the cast below cannot wrap. Each further
        // digit pushes the value back over the limit, and it is clamped again.
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
    return unsigned(v);
}

}  // namespace

// --- the row ---

SubjectTableCell::SubjectTableCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // A fixed 320x44 view is used as the highlight behind a selected row.
    auto selected = View::make(Rect(0, 0, 320, 44));
    selected->setBackgroundColor(Color::fromWords(246, 243, 233));
    setSelectedBackgroundView(selected);
    icon_ = std::make_shared<ImageView>();
    title_ = std::make_shared<Label>();
    title_->setFont(Font::boldSystemFont(15));
    title_->setTextColor(Color::fromWords(105, 104, 100));
    title_->setTextAlignment(TextAlignment::Left);
    title_->setBackgroundColor(Color::clear());
    content_ = std::make_shared<Label>();
    content_->setFont(Font::systemFont(14));
    content_->setTextColor(Color::fromWords(238, 51, 0));
    content_->setTextAlignment(TextAlignment::Left);
    content_->setBackgroundColor(Color::clear());
    content_->setOpaque(true);
    content_->setNumberOfLines(0);
    content_->setLineBreakMode(LineBreakMode::TailTruncation);
    // The icon is added first, so the labels are drawn above it.
    for (const ViewPtr& v : {ViewPtr(icon_), ViewPtr(title_), ViewPtr(content_)}) contentView().addSubview(v);
}

void SubjectTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // While editing, the frames set by the base layout are left as they are.
    if (isEditing()) return;
    // Frames are offset by the content view's x so all three columns move with it. Both labels
    // start at x+95, to the right of the 80-point icon placed at x+10.
    const double x = contentView().frame().x();
    icon_->setFrame(Rect(x + 10, 10, kIconSide, kIconSide));
    title_->setFrame(Rect(x + 95, 5, 220, 25));
    content_->setFrame(Rect(x + 95, 30, 220, 60));
}

// --- the screen ---

SubjectViewController::SubjectViewController(const std::string& city) : currentCity_(city) {
    setTitle(kTitle);
    auto app = AppState::shared();
    // The filter state is loaded for this city, with the app database when an AppState exists and
    // null otherwise.
    filter_.load(city, app ? app->db : nullptr);
}

SubjectViewController::~SubjectViewController() {
    // Both the list request and the queued picture downloads are stopped before the screen goes
    // away.
    cancelListRequest();
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
    // Downloads cancelled before they were read leave their files behind otherwise.
    for (const std::string& path : downloadFiles_) files::remove(path);
}

// Only an exact match of the key against these eight strings counts; nothing is trimmed.
bool SubjectViewController::isSupported(const std::string& key) {
    for (const char* city : {"101029001", "101001001", "101003001", "101022001", "101029011", "101012007",
                             "101018001", "101010001"}) {
        if (key == city) return true;
    }
    return false;
}

// Trims whitespace from both ends: "  ab \n" gives "ab", and an all-blank string gives "".
std::string SubjectViewController::removeBlankString(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string SubjectViewController::listPath(const std::string& location, const std::string& dish, int from,
                                            int count) {
    // Location and dish are escaped separately and the offsets are written in decimal: from 10,
    // count 10 gives "&s=10&l=10".
    return "MobileAPI/FoodSearch/discover_list.php?cd=" + url::escapeValue(location) +
           "&dish=" + url::escapeValue(dish) + "&s=" + std::to_string(from) + "&l=" + std::to_string(count);
}

void SubjectViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    // The root view takes the application frame's size at origin zero.
    setView(View::make(Rect(0, 0, app.size.width, app.size.height)));
}

void SubjectViewController::viewDidLoad() {
    titled_screen::setNavigationBar(*this);
    View& root = *view();
    root.setBackgroundColor(Color::fromWords(254, 253, 248));
    isSupport_ = isSupported(currentCity_);
    // Unsupported cities get only the coming-soon panel. tableView_, spinner_, notice_ and
    // tabView_ stay null, which is why the methods below check them before use.
    if (!isSupport_) {
        auto panel = comingSoonPanel(Color::white());
        root.addSubview(panel);
        return;
    }
    const double w = root.bounds().width(), h = root.bounds().height();
    auto self = sharedAs<SubjectViewController>();
    auto strip = View::make(Rect(0, 0, w, 44));
    strip->setBackgroundColor(Color::clear());
    root.addSubview(strip);
    auto line = View::make(Rect(0, 43, w, 1));
    line->setBackgroundColor(Color::fromWords(183, 141, 31));
    line->setAlpha(0.5);
    root.addSubview(line);
    // The tab view is inset 10 points on each side of the 44-point strip.
    tabView_ = KWXTabView::createWithMarginLeft(Rect(10, 6, w - 20, 40), 0, 8);
    tabView_->setBackgroundColor(Color::clear());
    tabView_->setDataSource(std::static_pointer_cast<KWXTabViewDataSource>(self));
    tabView_->setViewDelegate(std::static_pointer_cast<KWXTabViewDelegate>(self));
    // There are two tabs: index 0 is the location filter and index 1 the dish filter.
    tabView_->setNumberOfTabs(2, tabSelectedIndex_);
    root.addSubview(tabView_);

    // The table starts under the 44-point strip and is 88 points shorter than the root view.
    tableView_ = std::make_shared<TableView>(Rect(0, 44, w, h - 88), TableViewStyle::Plain);
    tableView_->setBackgroundView(View::make(Rect()));
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    root.addSubview(tableView_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    spinner_->setHidesWhenStopped(true);
    spinner_->setCenter(Point(tableView_->bounds().width() / 2, tableView_->bounds().height() / 2));
    tableView_->addSubview(spinner_);
    // The notice covers the table's area and stays hidden until a reply has no topics at all.
    notice_ = std::make_shared<Label>(Rect(0, 0, w, h - 88));
    notice_->setTextColor(Color::fromWords(137, 137, 137));
    notice_->setFont(Font::systemFont(16));
    notice_->setTextAlignment(TextAlignment::Center);
    notice_->setBackgroundColor(Color::clear());
    notice_->setHidden(true);
    tableView_->addSubview(notice_);
}

void SubjectViewController::viewDidUnload() {
    // Only views are dropped here; subjects_, icons_ and the pending requests are kept.
    ViewController::viewDidUnload();
    tableView_.reset();
    spinner_.reset();
    notice_.reset();
    dishPickerView_.reset();
    tabView_.reset();
}

// --- the list ---

void SubjectViewController::cancelListRequest() {
    if (!request_) return;
    request_->cancel();
    request_.reset();
}

// Pictures are keyed by row, so a new list has to forget the old rows' pictures and refusals.
void SubjectViewController::clearSubjectList() {
    subjects_.clear();
    icons_.clear();
    iconsRefused_.clear();
    total_ = 0;
}

// Ends a load that needed no network reply: the loading-more state is cleared and the table
// redrawn.
void SubjectViewController::settle() {
    isLoadingMore_ = false;
    if (spinner_) spinner_->stopAnimating();
    if (tableView_) tableView_->reloadData();
}

void SubjectViewController::searchSubject(const std::string& location, const std::string& dish, int from,
                                          int count) {
    // Whatever answers next belongs to this page: a reply still out for an earlier one
    // would land in the wrong list.
    cancelListRequest();
    // One path is built into both a wifi and a wwan URL, and a cached reply stored under either
    // one is used.
    const std::string path = listPath(location, dish, from, count);
    const std::string wifiUrl = NetworkUtils::creatRequestWIFI2(path);
    const std::string wwanUrl = NetworkUtils::creatRequestWWAN2(path);
    std::optional<std::string> cached = VexaUtil::getCachedData({wifiUrl, wwanUrl});
    // Removes the cached reply under both URLs' md5 keys.
    auto dropCached = [&] {
        DiskCache::shared().remove(VexaUtil::md5(wifiUrl));
        DiskCache::shared().remove(VexaUtil::md5(wwanUrl));
    };
    auto unit = NetworkUnit::sharedInstance();
    // When offline, a readable cached reply is all that can be shown; an unreadable one is
    // deleted. With no cache, the alert is shown and the "more" row reverts to its idle state.
    if (unit->isNetworkDisable()) {
        if (cached) {
            if (parseSubject(*cached) != 0) dropCached();
            settle();
        } else {
            alert("您的网络好像出问题了!请检查网络!");
            isLoadingMore_ = false;
            if (tableView_) tableView_->reloadData();
        }
        return;
    }
    if (cached) {
        // A non-zero result leaves subjects_ untouched, so falling through to the network after a
        // bad cached reply adds no duplicate rows.
        if (parseSubject(*cached) == 0) {
            settle();
            return;
        }
        dropCached();
    }
    // The spinner is used only for a fresh list; when paging, the "more" cell shows the loading
    // state instead.
    if (!isLoadingMore_ && spinner_) spinner_->startAnimating();
    const std::string url = unit->isWifiEnable() ? wifiUrl : wwanUrl;
    Log::debug("subject url: " + url);
    request_ = HttpRequest::create(url);
    // 30-second timeout with one retry on timeout.
    request_->setTimeOutSeconds(30);
    request_->setNumberOfTimesToRetryOnTimeout(1);
    // Only page 0 (from == 0) is marked for caching; requestSubjectFinished reads this mark.
    request_->setUserInfo({{"url", url}, {"cache", from == 0 ? "1" : "0"}});
    // The callbacks hold only a weak pointer, so a pending request does not keep the screen alive
    // and is ignored once the screen is gone.
    std::weak_ptr<SubjectViewController> weak = sharedAs<SubjectViewController>();
    request_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->requestSubjectFinished(r);
    });
    request_->setFailedCallback([weak](HttpRequest&) {
        if (auto s = weak.lock()) s->requestSubjectFailed();
    });
    request_->startAsynchronous();
}

int SubjectViewController::parseSubject(const std::string& data) {
    auto doc = ShellXml::parse(data);
    // Both error returns come before anything is appended, so a refused or non-XML reply changes
    // no state.
    if (!doc) return -2;
    const ShellXmlNode root = doc->root();
    if (root.childText("result").value_or("") != "0000") return -1;
    for (const ShellXmlNode& node : doc->selectNodes("//xml/topic")) {
        // Missing child elements become empty strings. Topics are appended, not replaced, so
        // paging builds on the earlier pages.
        auto s = std::make_shared<Subject>();
        s->subjectID = node.childText("id").value_or("");
        s->title = node.childText("title").value_or("");
        s->topImage = node.childText("top-image").value_or("");
        s->desc = node.childText("discription").value_or("");
        subjects_.push_back(std::move(s));
    }
    // A missing or non-numeric "total" gives 0.
    total_ = countOf(root.childText("total"));
    return 0;
}

void SubjectViewController::requestSubjectFinished(HttpRequest& r) {
    request_.reset();
    if (spinner_) spinner_->stopAnimating();
    isLoadingMore_ = false;
    const std::string& body = r.responseData();
    // A non-200 status or empty body gets no alert; the table is only redrawn.
    if (r.responseStatusCode() == 200 && !body.empty()) {
        if (parseSubject(body) != 0) {
            alert("网络堵车，请稍后再试!");
        } else if (subjects_.empty() && total_ == 0) {
            if (notice_) {
                notice_->setText(kNoResult);
                notice_->setHidden(false);
            }
        } else {
            if (notice_) {
                notice_->setText("");
                notice_->setHidden(true);
            }
            const auto& info = r.userInfo();
            // Only readable, non-empty first pages are written to the disk cache, under the md5 of
            // the URL that was requested.
            if (info.count("cache") && info.at("cache") == "1" && info.count("url"))
                DiskCache::shared().storeDataInBackground(VexaUtil::md5(info.at("url")), r.sharedResponseData());
        }
    }
    if (tableView_) tableView_->reloadData();
}

void SubjectViewController::requestSubjectFailed() {
    request_.reset();
    settle();
    alert("网络请求失败!");
}

std::string SubjectViewController::locationKey() const {
    return currentLocation_.empty() ? currentCity_ : currentLocation_;
}

bool SubjectViewController::hasMoreRow() const {
    // Example: 10 topics with total 25 gives a "more" row. 25 of 25 gives none, and so does 7 of
    // 30, because fewer than a page were read.
    return subjects_.size() >= size_t(kPageSize) && subjects_.size() < total_;
}

void SubjectViewController::loadMore() {
    // A second tap while the page loads would ask for it twice.
    if (!hasMoreRow() || isLoadingMore_) return;
    // The flag is set and the table redrawn before the request, so the "more" cell shows its
    // loading text at once.
    isLoadingMore_ = true;
    if (tableView_) tableView_->reloadData();
    // The offset is the count already read: with 10 topics the request asks for s=10, l=10.
    searchSubject(locationKey(), currentDish_, int(subjects_.size()), kPageSize);
}

void SubjectViewController::scrollViewDidEndDragging(ScrollView* sv, bool) {
    // Loads more when the drag ends past the bottom. With content 1000 high and a 400-point view,
    // the limit is 600, so releasing at offset 610 loads.
    const double limit = sv->contentSize().height - sv->bounds().height();
    if (sv->contentOffset().y > limit) loadMore();
}

// --- pictures ---

namespace {

// Pictures are requested at the 80x80 icon size.
PictureWish rowPictureWish() { return ShownPicture::wish({SubjectTableCell::kIconSide, SubjectTableCell::kIconSide}); }

}  // namespace

// The order is: a picture already held, then a row out of range (null), then a decode already
// under way, then the disk cache, then a download. The placeholder is returned while any of these
// is pending.
ImagePtr SubjectViewController::pictureForRow(int row) {
    const std::string key = std::to_string(row);
    if (auto it = icons_.find(key); it != icons_.end()) return it->second;
    if (row < 0 || size_t(row) >= subjects_.size()) return nullptr;
    const std::string& url = subjects_[size_t(row)]->topImage;
    if (cachedPictures_.pending(key)) return Image::named("load_guest.png");  // asked already
    if (!url.empty() && DiskCache::shared().contains(ImageCache::keyFor(url))) {
        // The disk cache's copy, decoded off the main thread at the row's size; one that is no
        // picture is downloaded.
        ImageCache::getImageByCache(
            cachedPictures_, url, rowPictureWish(),
            [this, url, row, key](const ImagePtr& image) {
                // The list may have been cleared or refilled during the decode, so the result is
                // used only if this row still has the same URL.
                const bool same = size_t(row) < subjects_.size() && subjects_[size_t(row)]->topImage == url;
                if (!same) return;
                if (!image) {
                    downloadIconByUrl(url, row);
                    return;
                }
                icons_[key] = image;
                if (tableView_) tableView_->reloadData();
            },
            key);
    } else {
        // For an empty URL, downloadIconByUrl returns at once and the row keeps the placeholder.
        downloadIconByUrl(url, row);
    }
    return Image::named("load_guest.png");
}

void SubjectViewController::downloadIconByUrl(const std::string& url, int row) {
    const std::string identify = std::to_string(row);
    // Rows already downloading or refused are skipped, so repeated table reloads do not queue the
    // same picture again.
    if (url.empty() || iconsLoading_.count(identify) || iconsRefused_.count(identify)) return;
    Log::debug("downloadIcon");
    auto file = topic_picture::makeDownloadFile();
    if (!file) return;
    // The queue is created on first use and runs up to kMaxPictureDownloads at once; one failed
    // download does not cancel the others.
    if (!queue_) {
        queue_ = RequestQueue::create();
        queue_->setMaxConcurrentOperationCount(kMaxPictureDownloads);
        queue_->setShouldCancelAllRequestsOnFailure(false);
    }
    auto request = HttpRequest::create(url);
    request->setTimeOutSeconds(60);
    request->setUserInfo({{"url", url}, {"identify", identify}});
    request->setDownloadDestinationPath(*file);
    std::weak_ptr<SubjectViewController> weak = sharedAs<SubjectViewController>();
    request->setCompletionCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->iconDownloaded(r);
    });
    request->setFailedCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->iconFailed(r);
    });
    iconsLoading_.insert(identify);
    // The file is recorded so the destructor can delete it if no answer ever comes.
    downloadFiles_.insert(*file);
    queue_->addOperation(request);
    queue_->go();
}

void SubjectViewController::iconDownloaded(HttpRequest& r) {
    const std::string identify = r.userInfo().count("identify") ? r.userInfo().at("identify") : std::string();
    const std::string path = r.downloadDestinationPath();
    // A reply that cannot be a picture marks the row refused, so it is not asked for again.
    if (!topic_picture::mayBePicture(r)) {
        downloadFiles_.erase(path);
        iconRefused(identify);
        return;
    }
    // Decoded off the main thread and kept; the row stays loading meanwhile. The file stays
    // the screen's until the answer comes.
    topic_picture::ask(
        downloads_, path, rowPictureWish(), ImageCache::keyFor(r.userInfo().at("url")), DiskCache::kPictureTimeOut,
        [this, identify, path](const ImagePtr& image) {
            // The file is released from the screen's tracking whether or not decoding succeeded.
            downloadFiles_.erase(path);
            if (!image) {
                iconRefused(identify);
                return;
            }
            iconsLoading_.erase(identify);
            icons_[identify] = image;
            if (tableView_) tableView_->reloadData();
        },
        identify);
}

void SubjectViewController::iconRefused(const std::string& identify) {
    iconsLoading_.erase(identify);
    // Each reload would ask again for a picture the service does not give.
    iconsRefused_.insert(identify);
}

// The partial file is deleted, and the row is refused until the list is cleared.
void SubjectViewController::iconFailed(HttpRequest& r) {
    const std::string identify = r.userInfo().count("identify") ? r.userInfo().at("identify") : std::string();
    iconsLoading_.erase(identify);
    downloadFiles_.erase(r.downloadDestinationPath());
    files::remove(r.downloadDestinationPath());
    iconsRefused_.insert(identify);
}

void SubjectViewController::downloadIcons() {
    for (size_t row = 0; row < subjects_.size(); ++row) {
        // Queues a download for every row that has no picture yet; downloadIconByUrl skips rows
        // already loading or refused.
        if (!icons_.count(std::to_string(row))) downloadIconByUrl(subjects_[row]->topImage, int(row));
    }
}

// --- table ---

int SubjectViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    // One extra row is added for "more" whenever hasMoreRow holds.
    return int(subjects_.size()) + (hasMoreRow() ? 1 : 0);
}

double SubjectViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    if (size_t(ip.row) < subjects_.size()) return SubjectTableCell::kHeight;
    // Topic rows are 100 high and the "more" row 40; any other row gets 0.
    return hasMoreRow() && size_t(ip.row) == subjects_.size() ? 40 : 0;
}

TableViewCellPtr SubjectViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    if (size_t(ip.row) >= subjects_.size()) {
        auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("more"));
        if (!cell) cell = std::make_shared<MoreTableCell>(TableViewCellStyle::Default, "more");
        cell->setLoadingMore(isLoadingMore_);
        // The "more" cell shows its loading text while a page is being fetched and its "show more"
        // text otherwise.
        cell->title()->setText(isLoadingMore_ ? "正在载入" : "显示更多");
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SubjectTableCell>(tv->dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) cell = std::make_shared<SubjectTableCell>("Cell");
    const Subject& s = *subjects_[size_t(ip.row)];
    cell->title()->setText(s.title);
    cell->content()->setText(removeBlankString(s.desc));
    // Can start a decode or download; that later reloads the table, which calls back here with the
    // finished picture.
    cell->icon()->setImage(pictureForRow(ip.row));
    cell->setNeedsLayout();
    return cell;
}

void SubjectViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    if (size_t(ip.row) < subjects_.size()) {
        auto detail = std::make_shared<SubjectDetailViewController>();
        detail->setSubject(subjects_[size_t(ip.row)]);
        if (auto* nav = navigationController()) nav->pushViewController(detail, true);
        Reporting::sharedInstance()->pushEvent(kTopicEvent, "");
    } else {
        // Tapping the "more" row loads the next page.
        loadMore();
    }
}

// --- filter ---

void SubjectViewController::tabViewItemForIndex(KWXTabView* tv, int index) {
    // Tab 0 shows the location filter's title and tab 1 the dish filter's; any other index gets an
    // empty title.
    const std::string title = index == 0 ? filter_.locationTitle() : index == 1 ? filter_.dishTitle() : std::string();
    tv->setTabTitle(title, Font::systemFont(13), Color::black(), TextAlignment::Left, LineBreakMode::WordWrap,
                    stretchableImage(Image::named("tab.png"), 2, 2), 95, 31, index);
}

void SubjectViewController::tabViewDidSelected(KWXTabView*, int index) {
    // The sheet is 342 high on system 7 and later, 284 otherwise. The filter event is reported
    // only when a sheet actually opened.
    if (!openSheet(*this, index, sharedAs<SubjectViewController>(), Device::systemVersionNumber() >= 7.0 ? 342 : 284))
        return;
    Reporting::sharedInstance()->pushEvent(kFilterEvent, "");
}

void SubjectViewController::queltActionSheetDismiss() {
    // The committed filter is applied first, so the tab title and locationKey below both see the
    // new choice.
    commitSheet();
    if (tabView_) tabViewItemForIndex(tabView_.get(), tabSelectedIndex_);
    // A new filter starts a fresh list from page 0, with the old rows and their picture state
    // dropped.
    clearSubjectList();
    isLoadingMore_ = false;
    if (tableView_) tableView_->reloadData();
    searchSubject(locationKey(), currentDish_, 0, kPageSize);
    Reporting::sharedInstance()->pushEvent(kFilterEvent, "");
}
