// The three tabs of the restaurant detail page: the fact rows, the posts and the dish photos,
// their paged requests and cache use, the image queue and pull-to-refresh.
#include <algorithm>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/HtmlEntities.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/base/StringDateStr.h"
#include "Classes/base/TestWatcher.h"
#include "Classes/community/model/BlogListReader.h"
#include "Classes/community/model/StringStyleContent.h"
#include "Classes/restaurant/DetailCells.h"
#include "Classes/restaurant/DiscountInfoViewController.h"
#include "Classes/restaurant/FeedCellForOrlimo.h"
#include "Classes/restaurant/FoodStoreDetailCell.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/ZuoPingDetailController.h"
#include "Classes/widgets/MoreTableCell.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Controls.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/StyledText.h"

using namespace kit;

namespace {

// Shows a one-button alert that carries its whole message in the title and has an empty body.
void alertTitled(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }
// An absent optional text reads as "", so later checks only need to test for emptiness.
std::string textOf(const OptText& t) { return t.value_or(""); }
// Reads a key from a request's user info and gives "" when the key is missing. For example,
// imageDone on a request without a "url" entry gets "".
std::string infoOf(const HttpRequest& r, const char* key) {
    auto it = r.userInfo().find(key);
    return it == r.userInfo().end() ? std::string() : it->second;
}
// Absent text gives 0, and so does text that std::stoll rejects or that is out of range; both are
// caught. For example, "404" gives 404 and "abc" gives 0.
long long number(const std::optional<std::string>& t) {
    if (!t) return 0;
    try {
        return std::stoll(*t);
    } catch (...) {
        return 0;
    }
}
// The background shared by the fact rows and the dish photo rows.
const Color kRowBackground = Color::fromWords(239, 236, 221);

// The pictures as the rows show them: a post's at most a row wide, its author's icon, a dish
// photo of the photo rows.
PictureWish postPictureWish() { return ShownPicture::wishForWidth(FeedCellForOrlimo::kPictureWidth); }
// A square of the feed cell's icon side, capped at kOutsideIconPixels.
PictureWish postIconWish() {
    return ShownPicture::wish({FeedCellForOrlimo::kIconSide, FeedCellForOrlimo::kIconSide}, kOutsideIconPixels);
}
// The photo rows' picture size, with the same pixel cap as the icons.
PictureWish dishPhotoWish() { return ShownPicture::wish(FoodImgTableViewCell::kPhotoSize, kOutsideIconPixels); }

// Set by tests before pages are read; workers call it.
TestWatcher pageReadStarts;

}  // namespace

// --- tab choice

void FoodStoreDetailController::valueChange(DRNButtonBar* bar) {
    // A null bar, or a tap on the tab already shown, does nothing, so reselecting a tab never
    // refetches it.
    if (!bar || bar->selectedIndex() == clmbarSelect_) return;
    clmbarSelect_ = bar->selectedIndex();
    // The pull-to-refresh header is hidden on the fact tab (0), which has nothing to refresh.
    if (refreshScrollView_) refreshScrollView_->setHidden(clmbarSelect_ == 0);
    // Opening the posts tab drops both the shown posts and the pages still waiting for their
    // texts, then asks for the first page from offset 0.
    if (clmbarSelect_ == 1) {
        Reporting::sharedInstance()->pushEvent(109070, "");
        clearPosts();
        requestFoodstoreComment(textOf(model_->shopID), 0, kPostsPage);
    } else if (clmbarSelect_ == 2) {
        foodImgArr_.clear();
        requestFoodImage(textOf(model_->shopID), 0, kPhotosPage);
    }
    // The spinner follows the newly chosen tab; on tab 0 it follows discountReq_.
    showSpinner();
    reloadTable();
}

// --- posts

std::string FoodStoreDetailController::postsUrl(const std::string& shopID, int from, int count) const {
    // The unprefixed query, which also serves as the posts' cached-copy key. For example, shop
    // "12" with from 10 and count 10 gives kPostsPath + "?resid=12&s=10&l=10&link=1&filter=1".
    return std::string(kPostsPath) + "?resid=" + url::escapeValue(shopID) + "&s=" + std::to_string(from) +
           "&l=" + std::to_string(count) + "&link=1&filter=1";
}

void FoodStoreDetailController::requestFoodstoreComment(const std::string& shopID, int from, int count) {
    // Cancelled first, so an older posts request cannot reach postsDone once this load has begun.
    cancelRequest(blogRequest_);
    // Bumping the load count makes any page of an earlier load that is still being read get
    // dropped in tabPageRead.
    newLoad(Tab::Posts);
    const std::string path = postsUrl(shopID, from, count);
    // The full URL is what is requested and what keys the stored copy; the bare path is only used
    // to find the cached copy.
    const std::string url = NetworkUtils::creatRequestUrl(path);
    Log::debug("餐厅微博:" + url + " _reloading = " + std::to_string(reloading_) +
               " isLoadingMore = " + std::to_string(isLoadingMore_));
    // An ordinary first open tries the cached copy first. A refresh or a "more" load goes to the
    // network, or stops when there is none.
    switch (tabLoad(isLoadingMore_)) {
        case TabLoad::Stop: return;
        case TabLoad::CachedCopyFirst: readCachedCopy(Tab::Posts, url, path); return;
        case TabLoad::Request: startTabRequest(Tab::Posts, url); return;
    }
}

void FoodStoreDetailController::postsDone(HttpRequest& r) {
    // The finished request's handle is dropped before the page is read.
    blogRequest_.reset();
    // The reply goes through the common page read, carrying the posts' own "more" flag.
    tabReplied(r, Tab::Posts, isLoadingMore_);
}

void FoodStoreDetailController::postsFailed() {
    blogRequest_.reset();
    // The table is reloaded only when a "more" load failed. tabFailed has cleared isLoadingMore_,
    // so the more row shows "显示更多" again.
    if (tabFailed(Tab::Posts, isLoadingMore_)) reloadTable();
}

// --- a tab's list

void FoodStoreDetailController::newLoad(Tab tab) {
    // Each load gets a new count. Pages stamped with an older count are ignored when they come
    // back.
    TabReads& reads = readsOf(tab);
    ++reads.load;
    // Both flags restart. The spinner only runs while awaitsReply is set, so this call to
    // showSpinner stops it.
    reads.reading = false;
    reads.awaitsReply = false;
    showSpinner();
}

FoodStoreDetailController::TabLoad FoodStoreDetailController::tabLoad(bool& more) {
    // A first page that is neither a refresh nor a "more" load is read from the cache first, even
    // without a network.
    if (!reloading_ && !more) return TabLoad::CachedCopyFirst;
    // Refreshes and "more" loads need the network.
    if (!NetworkUnit::sharedInstance()->isNetworkDisable()) return TabLoad::Request;
    // With no network the user is alerted. The tab's more flag, passed by reference, is cleared,
    // and the pull-to-refresh header is closed after 0.1 s.
    alertTitled(kNoNetworkTitle);
    more = false;
    after(0.1, [](FoodStoreDetailController& s) { s.doneLoadingTableViewData(); });
    return TabLoad::Stop;
}

void FoodStoreDetailController::startTabRequest(Tab tab, const std::string& url) {
    // The handle goes in the tab's own member, so the next request for that tab can cancel it.
    if (tab == Tab::Posts)
        blogRequest_ = startRequest(url, &FoodStoreDetailController::postsDone, &FoodStoreDetailController::postsFailed);
    else
        imgRequest_ = startRequest(url, &FoodStoreDetailController::photosDone, &FoodStoreDetailController::photosFailed);
}

void FoodStoreDetailController::readCachedCopy(Tab tab, const std::string& url, const std::string& path) {
    // cachedCopy marks the page as a cache read. url is where a request goes if the copy is
    // missing, and it keys the photos' copy; path keys the posts' copy, and photos pass an empty
    // path.
    TabPage page;
    page.tab = tab;
    page.cachedCopy = true;
    page.url = url;
    page.path = path;
    readTabPage(std::move(page));
}

void FoodStoreDetailController::cachedCopyMissing(const TabPage& page) {
    // No copy and no network: only an alert is shown, and the tab stays as it was.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alertTitled(kNoNetworkTitle);
        return;
    }
    startTabRequest(page.tab, page.url);
    // Set after the request starts, so showSpinner runs the spinner until the reply is read.
    readsOf(page.tab).awaitsReply = true;
    showSpinner();
}

void FoodStoreDetailController::tabReplied(HttpRequest& r, Tab tab, bool more) {
    TabPage page;
    page.tab = tab;
    // The URL comes back from the request's "reqUrl" info, and the cache entry is stored or
    // removed under it.
    page.url = infoOf(r, "reqUrl");
    page.body = r.sharedResponseData();
    page.more = more;
    // A first page's cache entry goes on a reload; it is kept when it reads and was a 200.
    page.reload = !more && reloading_;
    // "More" pages are never stored. For example, a second page with status 200 still gets keep =
    // false.
    page.keep = !more && r.responseStatusCode() == 200;
    readTabPage(std::move(page));
}

void FoodStoreDetailController::readTabPage(TabPage page) {
    TabReads& reads = readsOf(page.tab);
    // The page carries the current load count, so a reply from a superseded load can be
    // recognised.
    page.load = reads.load;
    reads.reading = true;
    // The queue holds a shared pointer to the screen along with the page.
    tabPages_.add(sharedAs<FoodStoreDetailController>(), std::move(page));
}

PageReading FoodStoreDetailController::whereRead(const FoodStoreDetailController& self, const TabPage& page) {
    // A stale page is skipped only when onlyShows() holds for it; any other page is read on a
    // worker even if its load is no longer current.
    return page.load != self.readsOf(page.tab).load && page.onlyShows() ? PageReading::Skip : PageReading::OnWorker;
}

void FoodStoreDetailController::setPageReadWatcher(std::function<void()> watcher) {
    // Tests install the watcher; readTabPageNow calls it first thing on each read.
    pageReadStarts.set(std::move(watcher));
}

// Works on a copy of the asked page and returns it filled in with found, posts or photos.
// tabPageRead then acts on the result.
FoodStoreDetailController::TabPage FoodStoreDetailController::readTabPageNow(const TabPage& asked) {
    pageReadStarts();
    TabPage page = asked;
    try {
        std::optional<std::string> cached;
        if (page.cachedCopy) {
            // The posts' copy is looked up by path through cachedReply, where an empty entry
            // counts as missing. The photos' copy is read from the disk cache keyed by the URL.
            cached = page.tab == Tab::Posts ? cachedReply(page.path, CachedEmpty::IsMissing)
                                            : DiskCache::shared().data(ImageCache::keyFor(page.url));
            // An absent or empty copy returns the page with found unset, and tabPageRead then
            // turns to the network.
            if (!cached || cached->empty()) return page;
        } else if (page.reload) {
            // A refresh removes the old entry before the fresh reply is read, so a reply that
            // fails to read leaves no stale copy behind.
            DiskCache::shared().remove(ImageCache::keyFor(page.url));
        }
        page.found = true;
        // Without a cached copy the reply body is read, so a reply page needs its body set.
        const std::string_view data = cached ? std::string_view(*cached) : std::string_view(*page.body);
        bool reads = false;
        if (page.tab == Tab::Posts) {
            page.posts = readPosts(data);
            // Posts read when the parse status is not -2 and the result is not "404". These are
            // the same two cases showPosts alerts on.
            reads = page.posts.status != -2 && page.posts.result != "404";
        } else {
            page.photos = readPhotos(data);
            // Photos read when the XML parsed and the result was not 404.
            reads = page.photos.parsed && !page.photos.refused;
        }
        // Only a page that reads, and was marked keep, replaces the disk entry.
        if (reads && page.keep) DiskCache::shared().storeData(ImageCache::keyFor(page.url), data);
    } catch (const std::exception& e) {  // no memory for it: a copy not there, a reply that does not parse
        Log::warning(std::string("a tab's page was not read: ") + e.what());
        // A cached copy that throws counts as missing, so the network is tried. A reply that
        // throws counts as found, with empty reads.
        page.found = !page.cachedCopy;
        page.posts = PostsRead();
        page.photos = PhotosRead();
    }
    // The reply bytes are released here rather than carried back with the page.
    page.body.reset();
    return page;
}

void FoodStoreDetailController::tabPageRead(TabPage page) {
    TabReads& reads = readsOf(page.tab);
    // Each tab has its own count, so a stale posts page never touches the photos tab.
    if (page.load != reads.load) return;  // a later load replaced it
    reads.reading = false;
    if (page.cachedCopy) {
        // No copy: tabPageRead falls back to a request, and the table is not reloaded here.
        if (!page.found) {
            cachedCopyMissing(page);
            return;
        }
        showTabPage(page);
    } else {
        replyRead(page);
    }
    // Photos only reach the table through this reload. Posts reload through showPosts and
    // postsShown.
    if (page.tab == Tab::Photos) reloadTable();
}

void FoodStoreDetailController::replyRead(TabPage& page) {
    // The reply is in, so the spinner stops.
    readsOf(page.tab).awaitsReply = false;
    showSpinner();
    if (page.more) {
        // Cleared first: the rows the page adds end in "显示更多" again.
        (page.tab == Tab::Posts ? isLoadingMore_ : isMore_) = false;
        showTabPage(page);
        return;
    }
    if (page.reload) {
        // A refresh closes its header after 0.1 s. Its first page replaces the old rows instead of
        // being appended to them.
        after(0.1, [](FoodStoreDetailController& s) { s.doneLoadingTableViewData(); });
        if (page.tab == Tab::Posts) {
            clearPosts();
            postTexts_.clear();  // the fresh page's texts are made again
        } else {
            foodImgArr_.clear();
        }
    }
    // A first open that fell back from a missing copy appends to the list that valueChange
    // emptied.
    showTabPage(page);
}

bool FoodStoreDetailController::showTabPage(const TabPage& page) {
    // Shows the page through its tab's show function.
    return page.tab == Tab::Posts ? showPosts(page.posts) : showPhotos(page.photos);
}

// Returns true only for a failed "more" load, which tells the caller to reload the table. The more
// flag is taken by reference so it can be cleared.
bool FoodStoreDetailController::tabFailed(Tab tab, bool& more) {
    readsOf(tab).awaitsReply = false;
    showSpinner();
    // A failed refresh closes its header and alerts. If it was not a "more" load, the general
    // failure alert below follows as well.
    if (reloading_) {
        after(0.1, [](FoodStoreDetailController& s) { s.doneLoadingTableViewData(); });
        alertTitled("刷新失败!");
    }
    if (more) {
        more = false;
        alertTitled("加载更多失败!");
        return true;
    }
    // A failed first page gets the general failure alert.
    alertTitled(kRequestFailedTitle);
    return false;
}

void FoodStoreDetailController::showSpinner() {
    // The fact tab spins while discountReq_ is held. The other two tabs spin while their
    // awaitsReply flag is set.
    if (!loadingAni_) return;
    const bool awaits = clmbarSelect_ == 0 ? bool(discountReq_)
                                           : readsOf(clmbarSelect_ == 1 ? Tab::Posts : Tab::Photos).awaitsReply;
    if (awaits) loadingAni_->startAnimating();
    else loadingAni_->stopAnimating();
}

// Reads and shows a posts reply in one step, on the calling thread.
bool FoodStoreDetailController::parseBlogXml(const std::string& data) { return showPosts(readPosts(data)); }

FoodStoreDetailController::PostsRead FoodStoreDetailController::readPosts(std::string_view data) {
    // Read once: the posts when the result is "0000", the result whatever it is.
    PostsRead read;
    // The size decides, in showPosts, whether the texts are made here or on workers.
    read.bytes = data.size();
    // The status, the total and the result code all come from the one parse.
    read.status = BlogListReader::parseBlogList(data, read.posts, read.total, read.result);
    for (auto& post : read.posts)
        if (post->userName) post->userName = HtmlEntities::decode(*post->userName);
    return read;
}

bool FoodStoreDetailController::showPosts(const PostsRead& read) {
    // A status of -2 alerts that the service is busy. blogNum_ is set to 0 so the "more"
    // conditions cannot pass.
    if (read.status == -2) {
        blogNum_ = 0;
        alertTitled(kBusyText);
        reloadTable();
        return false;
    }
    // A "404" result shows the same busy text, but as the message body, and also zeroes blogNum_.
    if (read.result == "404") {
        blogNum_ = 0;
        AlertView::create("", kBusyText, {}, std::string("确定"))->show();
        reloadTable();
        return false;
    }
    // A "0000" page is queued in postsPages_ and is shown only once every post's text exists.
    if (read.result == "0000") {
        // An ordinary page's texts are made here; a larger page's on workers.
        const bool here = read.bytes <= PostTexts::kMadeHereBytes;
        PostsPage page;
        page.total = read.total;
        for (const auto& post : read.posts) {
            if (here) postTexts_.makeHere(textOf(post->blogId), textOf(post->content));
            else postTexts_.ask(textOf(post->blogId), textOf(post->content));
            page.posts.push_back(post);
        }
        postsPages_.push_back(std::move(page));
        showPostsPages();
        return true;
    }
    // Any other result adds no rows. It still reloads the table, queues icons, and returns true.
    postsShown();
    return true;
}

void FoodStoreDetailController::clearPosts() {
    // The waiting pages are dropped too, so a page from before the clear cannot be appended after
    // it.
    commArr_.clear();
    postsPages_.clear();
}

void FoodStoreDetailController::showPostsPages() {
    // A page is ready when every one of its posts has a text.
    auto textsIn = [this](const PostsPage& page) {
        return std::all_of(page.posts.begin(), page.posts.end(),
                           [this](const MiniBlogPtr& post) { return postTexts_.find(textOf(post->blogId)) != nullptr; });
    };
    bool shown = false;
    // Pages are shown in arrival order. If A is ready, B is waiting and C is ready, only A shows
    // now; B and C show when B's texts arrive.
    while (!postsPages_.empty() && textsIn(postsPages_.front())) {
        PostsPage& page = postsPages_.front();
        total_ = page.total;
        // total_ and blogNum_ come from the last page shown. blogNum_ is that page's size, which
        // the "more" checks compare with kPostsPage.
        blogNum_ = int(page.posts.size());
        // A picture the disk cache holds is decoded when its row shows, measured by its
        // header until then.
        commArr_.insert(commArr_.end(), page.posts.begin(), page.posts.end());
        postsPages_.pop_front();
        shown = true;
    }
    if (shown) postsShown();
}

// After the reload, the icon of each shown post that is not on disk is queued, stage "icon", with
// the post's position as its index. imgDownLoad skips any icon already queued.
void FoodStoreDetailController::postsShown() {
    reloadTable();
    for (size_t i = 0; i < commArr_.size(); ++i) {
        const std::string icon = textOf(commArr_[i]->userIcon);
        if (!icon.empty() && !DiskCache::shared().contains(ImageCache::keyFor(icon)))
            imgDownLoad(icon, "icon", int(i));
    }
}

// --- dish photos

void FoodStoreDetailController::requestFoodImage(const std::string& shopID, int from, int count) {
    // Cancelled first, so an older photos reply cannot reach photosDone once this load has begun.
    cancelRequest(imgRequest_);
    newLoad(Tab::Photos);
    // No bare path is kept for photos; their cached copy is keyed by this full URL.
    const std::string url = NetworkUtils::creatRequestUrl(std::string(kPhotosPath) + "?resid=" + url::escapeValue(shopID) +
                                                          "&s=" + std::to_string(from) + "&l=" + std::to_string(count));
    Log::debug("餐厅美图:" + url);
    // The photos tab uses isMore_ as its "more" flag.
    switch (tabLoad(isMore_)) {
        case TabLoad::Stop: return;
        case TabLoad::CachedCopyFirst: readCachedCopy(Tab::Photos, url, {}); return;
        case TabLoad::Request: startTabRequest(Tab::Photos, url); return;
    }
}

void FoodStoreDetailController::photosDone(HttpRequest& r) {
    imgRequest_.reset();
    tabReplied(r, Tab::Photos, isMore_);
}

void FoodStoreDetailController::photosFailed() {
    imgRequest_.reset();
    // Unlike the posts tab, photos reload the table whether or not a "more" load failed.
    tabFailed(Tab::Photos, isMore_);
    reloadTable();
}

// Reads and shows a photos reply in one step, on the calling thread.
bool FoodStoreDetailController::parseFoodImageXml(const std::string& data) { return showPhotos(readPhotos(data)); }

FoodStoreDetailController::PhotosRead FoodStoreDetailController::readPhotos(std::string_view data) {
    PhotosRead read;
    auto doc = ShellXml::parse(data);
    // An unparsed reply leaves parsed false, and showPhotos alerts on it.
    if (!doc) return read;
    read.parsed = true;
    // A missing or negative total reads as 0.
    read.total = int(std::max(0LL, number(doc->root().childText("total"))));
    auto blogs = doc->selectNodes("/xml/blog");
    // The count is the number of blog nodes, taken before the refusal check, so even a refused
    // reply reports it.
    read.count = int(blogs.size());
    // A result of 404 refuses the page, and no photos are built.
    read.refused = number(doc->root().childText("result")) == 404;
    if (read.refused) return read;
    for (const auto& b : blogs) {
        auto z = std::make_shared<ZuoPing>();
        // A missing child becomes "".
        z->userid = b.childText("userid").value_or("");
        z->title = b.childText("title").value_or("");
        z->blogid = b.childText("blogid").value_or("");
        z->image = b.childText("image").value_or("");
        read.photos.push_back(std::move(z));
    }
    return read;
}

bool FoodStoreDetailController::showPhotos(const PhotosRead& read) {
    if (read.parsed) {
        // The total and count are taken whenever the XML parsed, even when the page was refused.
        imgTotal_ = read.total;
        imgNum_ = read.count;
        if (!read.refused) {
            foodImgArr_.insert(foodImgArr_.end(), read.photos.begin(), read.photos.end());
            return true;
        }
    }
    // A refused or unparsed page sets imgNum_ to 0. This also stops further "more" loads, which
    // need imgNum_ to equal kPhotosPage.
    imgNum_ = 0;
    alertTitled(kBusyText);
    return false;
}

void FoodStoreDetailController::moreFoodImage() {
    const int n = int(foodImgArr_.size());
    // A load must not already be running, at least one full page must be shown, and the last page
    // must have been full. imgTotal_ is not checked here.
    if (isMore_ || n < kPhotosPage || imgNum_ != kPhotosPage) return;
    isMore_ = true;
    reloadTable();
    // The next page starts at the number of photos shown.
    requestFoodImage(textOf(model_->shopID), n, kPhotosPage);
}

// Two photos per row, rounded up: 5 photos make 3 rows and 0 make 0.
int FoodStoreDetailController::getImgRow() const { return int(foodImgArr_.size() + 1) / 2; }

// --- image queue

void FoodStoreDetailController::imgDownLoad(const std::string& url, const std::string& stage, int index) {
    // An empty URL or a picture already on disk needs no download.
    if (url.empty() || DiskCache::shared().contains(ImageCache::keyFor(url))) return;
    // A URL already queued is skipped, since rows that show again ask for it again.
    if (std::find(queuedImages_.begin(), queuedImages_.end(), url) != queuedImages_.end()) return;
    // The queue is built on first use and runs one request at a time. Its callbacks hold only a
    // weak reference, so replies that arrive after the screen is gone do nothing.
    if (!queue_) {
        Weak weak = weakSelf();
        queue_ = createRequestQueueWithMaxConcurrentOperationCount(
            1, {},
            [weak](HttpRequest& r) {
                if (auto s = weak.lock()) s->imageDone(r);
            },
            [weak](HttpRequest& r) {
                if (auto s = weak.lock()) s->imageFailed(r);
            });
        // One failed picture does not cancel the ones after it.
        queue_->setShouldCancelAllRequestsOnFailure(false);
    }
    // The URL stays listed until imageEnded removes it, after decoding or failure.
    queuedImages_.push_back(url);
    // imageDone reads the stage, index and URL back from the request's info.
    queue_->addOperation(createRequestForQueue(url, 60, {{"stage", stage}, {"index", std::to_string(index)}, {"url", url}}));
    queue_->go();
}

void FoodStoreDetailController::imageDone(HttpRequest& r) {
    const std::string url = infoOf(r, "url");
    const std::string stage = infoOf(r, "stage");
    // Decoded on a worker; the address stays queued until then. Only a picture the service
    // really sent is kept (the cache's own lifetime); an error page leaves the placeholder.
    const bool post = stage == "shiping", photo = stage == "foodImg";
    const bool asked = ImageCache::cacheReplyPicture(
        decodes_, r, url, post ? postPictureWish() : photo ? dishPhotoWish() : postIconWish(), std::nullopt,
        [this, url, post, photo](const ImagePtr& image) {
            imageEnded(url);
            if (!image) return;
            (post ? stateImages_ : thumbImages_)[url] = image;
            // Photos reload the whole table after 0.3 s. Posts and icons wait for updateTable,
            // which skips the reload while the table is scrolling.
            if (photo) {
                after(0.3, [](FoodStoreDetailController& s) { s.reloadTable(); });
            } else {
                after(0.3, [](FoodStoreDetailController& s) { s.updateTable(); });
            }
        });
    // If the reply was not taken for decoding, the URL is released now instead of in the callback.
    if (!asked) imageEnded(url);
}

void FoodStoreDetailController::imageFailed(HttpRequest& r) {
    const std::string url = infoOf(r, "url");
    imageEnded(url);
    Log::debug("requestDidFail: url = " + url);
}

void FoodStoreDetailController::imageEnded(const std::string& url) {
    // Removes every listed copy of the URL, so it can be queued again later.
    queuedImages_.erase(std::remove(queuedImages_.begin(), queuedImages_.end(), url), queuedImages_.end());
}

ImagePtr FoodStoreDetailController::cachedPicture(std::map<std::string, ImagePtr>& held, const std::string& url,
                                                  const PictureWish& wish) {
    // Returns a held picture at once. If the picture is only on disk, a decode is asked and null
    // is returned meanwhile, so the caller shows its placeholder.
    if (url.empty()) return nullptr;
    if (auto it = held.find(url); it != held.end()) return it->second;
    const std::string key = ImageCache::keyFor(url);
    // Not on disk: tableViewWillDisplayCell starts the download instead.
    if (!DiskCache::shared().contains(key)) return nullptr;
    // `held` is a member of this screen, which the answer never outlives.
    std::map<std::string, ImagePtr>* into = &held;
    decodes_.ask(PictureSource::fromCache(key), wish, [this, into, url](const ImagePtr& image) {
        if (!image) return;
        (*into)[url] = image;
        updateTable();
    });
    return nullptr;
}

void FoodStoreDetailController::updateTable() {
    // While the table is dragged or decelerating nothing happens; scrollViewDidEndDecelerating
    // reloads the table once scrolling stops.
    if (tableView_ && !tableView_->isDecelerating() && !tableView_->isDragging()) scrollViewDidEndDecelerating(tableView_.get());
}

// --- table

int FoodStoreDetailController::tableViewNumberOfRowsInSection(TableView*, int) {
    // The top card, the tab bar, then one row per fact title.
    if (clmbarSelect_ == 0) return 2 + int(titleArray_.size());
    if (clmbarSelect_ == 1) {
        const int n = int(commArr_.size());
        // Three rows: the card, the bar and the empty-posts message.
        if (n == 0 && blogNum_ == 0) return 3;
        // A more row is added after a full last page, when fewer posts are shown than the total.
        // For example, 10 shown with a total of 25 gives 13 rows.
        if (n > 9 && blogNum_ == kPostsPage && total_ > 10 && total_ > n) return 3 + n;
        return 2 + n;
    }
    const int n = int(foodImgArr_.size());
    if (n == 0 && imgTotal_ == 0 && imgNum_ == 0) return 3;
    // For example, 5 photos out of 12 give 2 + 3 + 1 = 6 rows; 12 out of 12 give 8 rows.
    return 2 + getImgRow() + (n < imgTotal_ ? 1 : 0);
}

double FoodStoreDetailController::postHeight(size_t i) const {
    const MiniBlog& post = *commArr_[i];
    const std::string url = textOf(post.imageUrl);
    ImagePtr image;
    if (auto it = stateImages_.find(url); it != stateImages_.end()) image = it->second;
    const PostText* text = postTexts_.find(textOf(post.blogId));
    std::optional<double> textHeight;
    // A text height is passed only when the markup is non-empty. The picture is used only once it
    // is held in stateImages_.
    if (text && !text->markup.empty()) textHeight = text->height();
    return FeedCellForOrlimo::heightForCell(url, image, textHeight);
}

std::string FoodStoreDetailController::postMarkup(std::string_view text) {
    // Passes the post's text to the style-content builder with fixed flags.
    return StringStyleContent::createContentWithKwdFlag(true, text, false);
}

// Called when asked texts arrive; any waiting pages that are now complete get shown.
void FoodStoreDetailController::postTextReady() { showPostsPages(); }

double FoodStoreDetailController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    // The card is built only to measure its height.
    if (ip.row == 0) return customTopView(*model_)->frame().height();
    if (ip.row == 1) return 50;
    const int k = ip.row - 2;
    if (clmbarSelect_ == 0) {
        // Rows past the subtitle list get the base height of 50.
        if (k >= int(subtitleArray_.size())) return 50;
        return FoodStoreDetailCell::textHeight(subtitleArray_[size_t(k)]) + 50;
    }
    if (clmbarSelect_ == 1) {
        // The empty message is 40 high and the more row 35.
        if (commArr_.empty() && blogNum_ == 0) return 40;
        if (k < int(commArr_.size())) return postHeight(size_t(k));
        return 35;
    }
    // Photo rows and the empty message are 160 high. The more row is 35 once a total is known.
    if (foodImgArr_.empty() && imgTotal_ == 0 && imgNum_ == 0) return 160;
    if (k < getImgRow()) return 160;
    return imgTotal_ > 0 ? 35 : 160;
}

TableViewCellPtr FoodStoreDetailController::emptyCell(TableView* tv, const std::string& text, const Rect& frame) {
    auto cell = tv->dequeueReusableCellWithIdentifier("emptyCell");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "emptyCell");
    // The subviews are copied before they are removed, so the loop does not run over a list it is
    // changing. This clears labels left from the cell's earlier use.
    for (auto& v : std::vector<ViewPtr>(cell->contentView().subviews())) v->removeFromSuperview();
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    auto label = std::make_shared<Label>(frame);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::gray(0.4));
    label->setFont(Font::systemFont(14));
    label->setBackgroundColor(Color::clear());
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setText(text);
    cell->contentView().addSubview(label);
    return cell;
}

TableViewCellPtr FoodStoreDetailController::moreCell(TableView* tv) {
    auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("moreCell"));
    if (!cell) cell = std::make_shared<MoreTableCell>(TableViewCellStyle::Default, "moreCell");
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // Both tabs share this cell, so either flag shows it as loading.
    if (isLoadingMore_ || isMore_) {
        cell->setLoadingMore(true);
    } else {
        cell->setLoadingMore(false);
        cell->title()->setText("显示更多");
    }
    cell->setNeedsLayout();
    return cell;
}

TableViewCellPtr FoodStoreDetailController::detailCell(TableView* tv, int k) {
    auto cell = std::dynamic_pointer_cast<FoodStoreDetailCell>(tv->dequeueReusableCellWithIdentifier("detailCell"));
    if (!cell) cell = std::make_shared<FoodStoreDetailCell>("detailCell");
    cell->contentView().setBackgroundColor(kRowBackground);
    // k indexes titleArray_ and subtitleArray_ alike.
    cell->titleLab->setText(titleArray_[size_t(k)]);
    cell->textLab->setText(subtitleArray_[size_t(k)]);
    // Only the "美食优惠" row shows the arrow and highlights when tapped. Selection opens the discount
    // only for row 2 when the shop's discount is "1".
    const bool coupon = titleArray_[size_t(k)] == "美食优惠";
    cell->rightImg->setHidden(!coupon);
    cell->setSelectionStyle(coupon ? TableViewCellSelectionStyle::Blue : TableViewCellSelectionStyle::None);
    cell->setNeedsLayout();
    return cell;
}

TableViewCellPtr FoodStoreDetailController::postCell(TableView* tv, int k) {
    auto cell = std::dynamic_pointer_cast<FeedCellForOrlimo>(tv->dequeueReusableCellWithIdentifier("postCell"));
    if (!cell) cell = std::make_shared<FeedCellForOrlimo>("postCell");
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // The label reports link taps to this screen.
    cell->statusLabel->setDelegate(std::static_pointer_cast<StyledContentLabelDelegate>(sharedAs<FoodStoreDetailController>()));
    const MiniBlog& post = *commArr_[size_t(k)];
    // The icon comes from thumbImages_ or from a disk decode; the default icon shows meanwhile.
    auto icon = cachedPicture(thumbImages_, textOf(post.userIcon), postIconWish());
    cell->headerIcon->setImage(icon ? icon : Image::named("bloglist_default_icon.png"));
    cell->headerNicknameLabel->setText(textOf(post.userName));
    cell->headerNicknameLabel->sizeToFit();
    cell->headerTimeLabel->setText(StringDateStr::getTimeInBlog(textOf(post.date)));
    cell->headerTimeLabel->sizeToFit();
    // The user id lives in the button's info and is read at tap time, so a reused cell's button
    // acts for the post it shows now.
    cell->headerIconAndNicknameBtn->setInfo({{"userId", textOf(post.userId)}});
    Weak weak = weakSelf();
    auto* btn = cell->headerIconAndNicknameBtn.get();
    // Earlier actions are removed, so taps do not run a handler per reuse.
    cell->headerIconAndNicknameBtn->removeAllTargets();
    cell->headerIconAndNicknameBtn->addAction(
        [weak, btn] {
            auto s = weak.lock();
            if (!s) return;
            auto it = btn->info().find("userId");
            // An id that is not a string gives an empty id.
            const std::string* id = it == btn->info().end() ? nullptr : std::any_cast<std::string>(&it->second);
            s->onUser(id ? *id : std::string());
        },
        ControlEvent::TouchUpInside);
    const std::string url = textOf(post.imageUrl);
    if (!url.empty()) {
        cell->statusImageView->setHidden(false);
        auto picture = cachedPicture(stateImages_, url, postPictureWish());
        cell->statusImageView->setImage(picture ? picture : Image::named("blogImageLoading.png"));
    } else {
        cell->statusImageView->setImage(nullptr);
        cell->statusImageView->setHidden(true);
    }
    // Laid out on a worker at the label's width and font: nothing is laid out here.
    const PostText* text = postTexts_.find(textOf(post.blogId));
    // Texts not made yet show as empty. The label is placed at x 10 with width 300 and then sized
    // to its text.
    cell->statusLabel->setText(text ? text->text : StyledText());
    cell->statusLabel->setFrame(Rect(10, 0, 300, 0));
    cell->statusLabel->sizeToFit();
    cell->setNeedsLayout();
    cell->setNeedsDisplay();
    return cell;
}

TableViewCellPtr FoodStoreDetailController::photoCell(TableView* tv, int row) {
    auto cell = std::dynamic_pointer_cast<FoodImgTableViewCell>(tv->dequeueReusableCellWithIdentifier("photoCell"));
    if (!cell) cell = std::make_shared<FoodImgTableViewCell>(TableViewCellStyle::Default, "photoCell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->contentView().setBackgroundColor(kRowBackground);
    // Row r shows photos 2r and 2r+1.
    const int i = 2 * row;
    Weak weak = weakSelf();
    struct Half {
        Button* but;
        ImageView* img;
        Label* lab;
    };
    const Half halves[] = {{cell->but1().get(), cell->imgView1().get(), cell->lab1().get()},
                           {cell->but2().get(), cell->imgView2().get(), cell->lab2().get()}};
    for (int h = 0; h < 2; ++h) {
        const int index = i + h;
        Button* but = halves[h].but;
        // The tag is the photo's index, which btnPressed checks.
        but->setTag(index);
        but->removeAllTargets();
        but->addAction(
            [weak, index] {
                if (auto s = weak.lock()) s->btnPressed(index);
            },
            ControlEvent::TouchUpInside);
        // When the count is odd, the last row's right half is hidden.
        if (index >= int(foodImgArr_.size())) {
            but->setHidden(true);
            continue;
        }
        but->setHidden(false);
        const ZuoPing& photo = *foodImgArr_[size_t(index)];
        halves[h].lab->setText(" " + photo.title);
        ImagePtr image = cachedPicture(thumbImages_, photo.image, dishPhotoWish());
        const Size box = halves[h].img->frame().size;
        // Cropped to twice the view's size, and only once the view has a size.
        if (image && box.width > 0 && box.height > 0)
            image = ImageScale::cropCenterAndScaleImageToSize(image, Size(box.width * 2, box.height * 2));
        halves[h].img->setImage(image ? image : Image::named("load_guest.png"));
    }
    return cell;
}

TableViewCellPtr FoodStoreDetailController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    if (ip.row == 0) {
        // This cell is not reused, so each call builds a new card.
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "topCell");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        auto card = customTopView(*model_);
        // The rows of the card act; the card is rebuilt with the cell.
        Weak weak = weakSelf();
        auto& rows = card->subviews();
        // The card's second and third subviews are wired as the address and phone buttons, and
        // only when they are buttons.
        if (rows.size() >= 3) {
            if (auto address = std::dynamic_pointer_cast<Button>(rows[1]))
                address->addAction([weak] { if (auto s = weak.lock()) s->addressAction(); }, ControlEvent::TouchUpInside);
            if (auto phone = std::dynamic_pointer_cast<Button>(rows[2]))
                phone->addAction([weak] { if (auto s = weak.lock()) s->phoneAction(); }, ControlEvent::TouchUpInside);
        }
        cell->contentView().addSubview(card);
        return cell;
    }
    if (ip.row == 1) {
        auto cell = tv->dequeueReusableCellWithIdentifier("tabCell");
        // The bar is made once per reusable cell; its selection is synced to clmbarSelect_ on
        // every call.
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "tabCell");
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
            auto bar = std::make_shared<DRNButtonBar>(std::vector<std::string>{"详细资料", "微 博", "美食美图"},
                                                      std::static_pointer_cast<DRNButtonBarDelegate>(sharedAs<FoodStoreDetailController>()),
                                                      Rect(0, 0, 320, 50));
            bar->setWithSeparator(true);
            cell->contentView().addSubview(bar);
        }
        if (auto bar = std::dynamic_pointer_cast<DRNButtonBar>(cell->contentView().subviews().front()))
            bar->setSelectedIndex(clmbarSelect_);
        return cell;
    }
    const int k = ip.row - 2;
    if (clmbarSelect_ == 0) return detailCell(tv, k);
    if (clmbarSelect_ == 1) {
        if (commArr_.empty() && blogNum_ == 0)
            return emptyCell(tv, "暂无内容，发布你的美食微博吧!", Rect(5, 10, 310, 40));
        if (k < int(commArr_.size())) return postCell(tv, k);
        return moreCell(tv);
    }
    if (foodImgArr_.empty() && imgTotal_ == 0 && imgNum_ == 0) return emptyCell(tv, "暂时没有美图呢！", Rect(0, 10, 320, 20));
    if (k < getImgRow()) return photoCell(tv, k);
    return moreCell(tv);
}

void FoodStoreDetailController::tableViewWillDisplayCell(TableView*, TableViewCell*, const IndexPath& ip) {
    const int k = ip.row - 2;
    // Only rows below the card and the bar start downloads.
    if (k < 0) return;
    if (clmbarSelect_ == 1 && k < int(commArr_.size())) {
        const std::string url = textOf(commArr_[size_t(k)]->imageUrl);
        // A post picture is fetched when it is neither on disk nor held.
        if (!url.empty() && !DiskCache::shared().contains(ImageCache::keyFor(url)) && !stateImages_.count(url))
            imgDownLoad(url, "shiping", k);
    } else if (clmbarSelect_ == 2 && k < getImgRow()) {
        // Both photos of a photo row are fetched, skipping a missing right half.
        for (int index : {2 * k, 2 * k + 1}) {
            if (index >= int(foodImgArr_.size())) continue;
            const std::string& url = foodImgArr_[size_t(index)]->image;
            if (!DiskCache::shared().contains(ImageCache::keyFor(url))) imgDownLoad(url, "foodImg", index);
        }
    }
}

void FoodStoreDetailController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    const std::string shopID = textOf(model_->shopID);
    if (clmbarSelect_ == 0) {
        // Only row 2 opens the discount page, and only when the shop's discount is "1".
        if (ip.row == 2 && textOf(model_->discount) == "1") {
            tv->deselectRowAtIndexPath(ip, true);
            if (auto* nav = navigationController())
                nav->pushViewController(DiscountInfoViewController::initWithADiscount(discModel_), true);
        }
        return;
    }
    if (clmbarSelect_ == 1) {
        // A page still being laid out is a page still loading.
        if (ip.row == int(commArr_.size()) + 2 && !isLoadingMore_ && postsPages_.empty() && total_ > 10 &&
            blogNum_ == kPostsPage) {
            isLoadingMore_ = true;
            reloadTable();
            requestFoodstoreComment(shopID, int(commArr_.size()), kPostsPage);
        }
        return;
    }
    // A tap on row n/2 + 2, where n is the number of photos, goes through moreFoodImage's checks.
    if (ip.row == int(foodImgArr_.size()) / 2 + 2) moreFoodImage();
}

void FoodStoreDetailController::btnPressed(int tag) {
    // The tag is a photo index; one outside the list is ignored.
    if (tag < 0 || tag >= int(foodImgArr_.size())) return;
    auto work = ZuoPingDetailController::create("ZuopingDetailViewController");
    work->setIsShopImg(false);
    work->setShopName(textOf(model_->title));
    work->setModel(foodImgArr_[size_t(tag)]);
    if (auto* nav = navigationController()) nav->pushViewController(work, true);
}

// --- scrolling and refresh

void FoodStoreDetailController::scrollViewDidScroll(ScrollView* sv) {
    if (!refreshScrollView_) return;
    // Keeps the refresh header hidden on the fact tab while forwarding the scroll to it.
    refreshScrollView_->setHidden(clmbarSelect_ == 0);
    refreshScrollView_->scrollViewDidScroll(sv);
}

void FoodStoreDetailController::scrollViewDidEndDragging(ScrollView* sv, bool) {
    const double y = sv->contentOffset().y;
    // Pulled 65 or more past the top: the header decides whether to refresh, except on the fact
    // tab. Either way, this drag ends here.
    if (y <= -65 && !isLoadingMore_) {
        if (clmbarSelect_ != 0 && refreshScrollView_) refreshScrollView_->scrollViewDidEndDragging(sv);
        return;
    }
    // Dragged past the bottom, with no refresh running. For example, with content 1000 high and
    // bounds 460, y must exceed 540.
    if (!(y > sv->contentSize().height - sv->bounds().height()) || reloading_) return;
    const int n = clmbarSelect_ == 1 ? int(commArr_.size()) : int(foodImgArr_.size());
    if (clmbarSelect_ == 1) {
        // total_ >= 11 matches the "> 10" of the row count and the tap handler. A page still
        // waiting for texts blocks the load.
        if (!isLoadingMore_ && postsPages_.empty() && total_ >= 11 && blogNum_ == kPostsPage && n < total_) {
            isLoadingMore_ = true;
            reloadTable();
            requestFoodstoreComment(textOf(model_->shopID), n, kPostsPage);
        }
    } else if (clmbarSelect_ == 2) {
        // Photos need at least one page shown and a full last page. When the total is already
        // reached, the user is told there are no more pictures.
        if (!isMore_ && n >= kPhotosPage && imgNum_ == kPhotosPage) {
            if (n < imgTotal_) {
                isMore_ = true;
                reloadTable();
                requestFoodImage(textOf(model_->shopID), n, kPhotosPage);
            } else {
                AlertView::create("", "没有更多美图了！", {}, std::string("确　定"))->show();
            }
        }
    }
}

// Picks up pictures decoded while the table was scrolling.
void FoodStoreDetailController::scrollViewDidEndDecelerating(ScrollView*) { reloadTable(); }

void FoodStoreDetailController::pullToRefreshHeaderDidTriggerRefresh(PullToRefreshHeader*) { reloadTableViewDataSource(); }

void FoodStoreDetailController::reloadTableViewDataSource() {
    // reloading_ sends tabLoad to the network, and the reply replaces the rows. Outside the photos
    // tab it is the posts that reload.
    reloading_ = true;
    if (clmbarSelect_ == 2) requestFoodImage(textOf(model_->shopID), 0, kPhotosPage);
    else requestFoodstoreComment(textOf(model_->shopID), 0, kPostsPage);
}

void FoodStoreDetailController::doneLoadingTableViewData() {
    // Clears the refresh state and tells the header to close.
    reloading_ = false;
    if (refreshScrollView_ && tableView_) refreshScrollView_->scrollViewDataSourceDidFinishedLoading(tableView_.get());
    Log::debug("stop");
}

void FoodStoreDetailController::blogSendCallBackFunc() {
    // After a post is sent, the first posts page is fetched as a refresh. The list is replaced,
    // and the stored copy is renewed when the reply is a 200.
    reloading_ = true;
    requestFoodstoreComment(textOf(model_->shopID), 0, kPostsPage);
}
