/*
 * Runs the shared paging machinery for the member lists. viewDidLoad builds the table, spinner and
 * thumbnail queue, then starts the first page. Each reply goes through the subclass's readPage,
 * then a table reload, then a thumbnail pass from the first new record. A thumbnail comes from the
 * disk cache or the queue and is decoded into icon_. iconsSettled stops the spinner and reloads
 * only when no decode or download is left. The row hooks turn heldCount and total_ into count,
 * item and load-more rows.
 */
#include "Classes/community/PagedListScreen.h"

#include "Classes/base/ImageCache.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

PagedListScreen::~PagedListScreen() {
    // The queue's delegates are cleared before its operations are cancelled, so cancelled
    // downloads call back into nothing while the screen is being destroyed.
    if (myRequest_) myRequest_->cancel();
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
}

void PagedListScreen::viewDidLoad() {
    if (kit::Device::systemVersionNumber() >= 7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(2 | 4 | 8);  // left, bottom, right
    }
    // sharedAs requires the screen to be owned by a shared pointer already. The table keeps it as
    // its data source and delegate, while the queue callbacks below hold only a weak reference.
    auto self = sharedAs<PagedListScreen>();
    std::weak_ptr<PagedListScreen> weak = self;
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->back();
    }));
    navigationItem().setTitleView(MyBarButtonItem::titleView(title_));
    view()->setBackgroundColor(kit::Color::rgba(254 / 255.0, 253 / 255.0, 248 / 255.0));
    // The table fills the application frame minus the 44-point navigation bar; with a 460-point
    // frame that is 416, and the spinner sits at y 208.
    const double h = kit::Screen::mainScreen().applicationFrame().height() - 44;
    tv_ = std::make_shared<kit::TableView>(kit::Rect(0, 0, 320, h), kit::TableViewStyle::Plain);
    tv_->setBackgroundColor(kit::Color::clear());
    tv_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tv_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tv_);
    loadingView_ = std::make_shared<kit::ActivityIndicatorView>(kit::Rect(0, 0, 30, 30), kit::ActivityIndicatorStyle::Gray);
    loadingView_->setCenter({160, h / 2});
    loadingView_->startAnimating();
    tv_->addSubview(loadingView_);
    queue_ = kit::RequestQueue::create();
    // One failed thumbnail download does not cancel the others still in the queue.
    queue_->setShouldCancelAllRequestsOnFailure(false);
    queue_->setRequestDidFinishCallback([weak](kit::HttpRequest& r) {
        if (auto s = weak.lock()) s->processImgWithRequest(r);
    });
    queue_->setQueueDidFinishCallback([weak](kit::RequestQueue&) {
        if (auto s = weak.lock()) s->iconsSettled();
    });
    // Started last, because a successful reply loads thumbnails through queue_, which must already
    // exist.
    startList(firstPageUrl(), true);
}

void PagedListScreen::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

kit::NavigationController* PagedListScreen::pushingNavigation() const { return navigationController(); }

void PagedListScreen::startList(const std::string& url, bool first) {
    // One list request at a time: the last one's callbacks go with it.
    if (myRequest_) myRequest_->cancel();
    myRequest_ = kit::HttpRequest::create(url);
    // The count is captured before the request goes out, so a reply's thumbnail pass starts at the
    // first record it added; with 10 held, that is index 10.
    const size_t heldBefore = heldCount();
    std::weak_ptr<PagedListScreen> weak = weakAs<PagedListScreen>();
    myRequest_->setCompletionCallback([weak, first, heldBefore](kit::HttpRequest& r) {
        if (auto s = weak.lock()) s->listFinished(r, first, heldBefore);
    });
    myRequest_->setFailedCallback([weak, first](kit::HttpRequest&) {
        auto s = weak.lock();
        if (!s) return;
        // Only a failed first page stops the spinner and reaches the subclass hook; a failed later
        // page is only logged.
        if (first) {
            s->stopSpinner();
            s->firstPageFailed();
        } else {
            kit::Log::info("Failed");
        }
    });
    myRequest_->startAsynchronous();
}

void PagedListScreen::listFinished(kit::HttpRequest& r, bool first, size_t heldBefore) {
    // Whether or not the body was read, the table reloads; thumbnails are fetched only for a read
    // page, and an unreadable first page also ends the spinner.
    const bool read = readPage(r.responseData(), first);
    if (first) {
        firstReplyArrived_ = true;
        if (!read) {
            stopSpinner();
            firstPageUnreadable();
        }
    } else {
        isLoading_ = false;
    }
    if (tv_) tv_->reloadData();
    if (read) loadIconWithUrlInBlog(first ? 0 : heldBefore);
}

void PagedListScreen::requestMore(bool fromDrag) {
    // A drag never starts a second request while one is loading, but a tap on the load-more row
    // always does.
    if (fromDrag && isLoading_) return;
    isLoading_ = true;
    if (tv_) tv_->reloadData();
    startList(pageUrl(heldCount()), false);
}

// --- rows

int PagedListScreen::tableViewNumberOfRowsInSection(kit::TableView*, int) {
    const size_t held = heldCount();
    // Example: with total 25 and 10 held there are 10 item rows plus the load-more row, 12 rows in
    // all. With total 5, the more row never shows, since 5 is under the page size. With total 0
    // only the count row remains.
    const size_t items = total_ > 0 ? std::min<size_t>(held, size_t(total_)) : 0;
    const bool more = total_ >= kPageSize && held < size_t(total_);
    rowsCounted(countRowHeight() + double(items) * itemRowHeight() + (more ? 40 : 0));
    return 1 + int(items) + (more ? 1 : 0);
}

double PagedListScreen::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    if (ip.row == 0) return countRowHeight();
    // Rows 1 through the shown count are items, and anything after them is the 40-point load-more
    // row.
    if (size_t(ip.row) <= std::min<size_t>(heldCount(), size_t(std::max(total_, 0)))) return itemRowHeight();
    return 40;
}

kit::TableViewCellPtr PagedListScreen::tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    if (ip.row == 0) return countCell(tv);
    const size_t index = size_t(ip.row - 1);
    if (index < std::min<size_t>(heldCount(), size_t(std::max(total_, 0)))) return itemCell(tv, index);
    auto more = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("more"));
    if (!more) more = std::make_shared<MoreTableCell>(kit::TableViewCellStyle::Default, "more");
    more->setLoadingMore(isLoading_);
    more->title()->setText(isLoading_ ? "正在载入..." : "显示更多");
    return more;
}

void PagedListScreen::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    const size_t shown = std::min<size_t>(heldCount(), size_t(std::max(total_, 0)));
    // A tap on the count row does nothing, a tap on an item goes to the subclass with its 0-based
    // index, and any later row asks for another page.
    if (ip.row >= 1 && size_t(ip.row) <= shown) itemSelected(size_t(ip.row - 1));
    else if (ip.row > 0) requestMore(false);
    tv->deselectRowAtIndexPath(ip, true);
}

void PagedListScreen::scrollViewDidEndDragging(kit::ScrollView* sv, bool) {
    if (!tv_ || sv != tv_.get()) return;
    // True when the scroll stopped past the point where the last screenful ends.
    const bool pastEnd = sv->contentOffset().y > sv->contentSize().height - sv->frame().height();
    // Paging by drag needs records held, no load under way, a row count other than count row plus
    // all items, and a total strictly above the page size.
    if (pastEnd && heldCount() > 0 && !isLoading_ &&
        tableViewNumberOfRowsInSection(tv_.get(), 0) != total_ + 1 && total_ > kPageSize)
        requestMore(true);
}

// --- thumbnails

kit::ImagePtr PagedListScreen::iconFor(const std::string& url) const {
    auto it = icon_.find(url);
    return it == icon_.end() ? nullptr : it->second;
}

void PagedListScreen::loadIconWithUrlInBlog(size_t start) {
    for (size_t i = start; i < heldCount(); ++i) {
        const std::string url = iconUrlAt(i);
        // Records without an address keep their placeholder and are never fetched.
        if (url.empty()) continue;
        const std::string key = ImageCache::keyFor(url);
        if (!kit::DiskCache::shared().contains(key)) {
            requestIcon(url, i);
            continue;
        }
        // The disk cache's copy, decoded on a worker at the rows' size; one that is no picture is
        // asked for again.
        iconDecodes_.ask(kit::PictureSource::fromCache(key), iconWish(), [this, url, i](const kit::ImagePtr& image) {
            if (image) icon_[url] = image;
            else requestIcon(url, i);
            iconsSettled();
        });
    }
    // Called once more after the loop, so a page with nothing left pending still stops the spinner
    // and reloads the table.
    iconsSettled();
}

void PagedListScreen::requestIcon(const std::string& url, size_t index) {
    auto request = kit::HttpRequest::create(url);
    // The address and row index travel with the request, so a reply can be matched back to its
    // icon_ entry.
    request->setUserInfo({{"iconUrl", url}, {"url", url}, {"index", std::to_string(index)}});
    queue_->addOperation(request);
    queue_->go();
}

void PagedListScreen::processImgWithRequest(kit::HttpRequest& r) {
    // Only a 200 whose body decodes (on a worker) is kept, on disk for three days and in memory.
    const std::string url = r.userInfo().count("iconUrl") ? r.userInfo().at("iconUrl") : r.url();
    ImageCache::cacheReplyPicture(iconDecodes_, r, url, iconWish(), kit::DiskCache::kPictureTimeOut,
                                  [this, url](const kit::ImagePtr& image) {
                                      if (image) icon_[url] = image;
                                      iconsSettled();
                                  });
}

kit::PictureWish PagedListScreen::iconWish() const {
    return ShownPicture::wish(iconShownSize(), kit::kOutsideIconPixels);
}

void PagedListScreen::iconsSettled() {
    // The table shows the icons once every download and decode of the page has ended.
    if (iconDecodes_.pendingCount() > 0 || (queue_ && queue_->operationCount() > 0)) return;
    stopSpinner();
    if (tv_) tv_->reloadData();
}

void PagedListScreen::stopSpinner() {
    if (!loadingView_) return;
    loadingView_->stopAnimating();
    loadingView_->removeFromSuperview();
}
