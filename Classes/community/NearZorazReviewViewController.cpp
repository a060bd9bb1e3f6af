/*
 * Loads reviews near a stored latitude and longitude in pages, through the inherited blog list.
 * setUpWithLongitude stores the position and starts the first page from cache. Pull-down then
 * requests offset 0, and pull-up requests the count of posts already held. Every path is built by
 * pagePath with escaped coordinates. Screens are pushed only through the weakly held delegate, so
 * taps on icons, content links and the send action do nothing once it is gone; position links are
 * always ignored.
 */
#include "Classes/community/NearZorazReviewViewController.h"

#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/community/NewZorazReviewViewController.h"
#include "kit/foundation/Log.h"
#include "kit/net/UrlEncoding.h"

NearZorazReviewViewController::NearZorazReviewViewController() { isZorazReviewBlogList = true; }

NearZorazReviewViewController::~NearZorazReviewViewController() = default;

std::string NearZorazReviewViewController::pagePath(const std::string& latitude, const std::string& longitude, int s,
                                                    int l) {
    // Example: lat "31.2", long "121.4", s 10 and the default l 10 give
    // ...?lat=31.2&long=121.4&s=10&l=10&link=1. The coordinates are escaped; the numbers are not.
    return "MobileAPI/DizeVude/zoraz_res_nearby.php?lat=" + kit::url::escapeValue(latitude) +
           "&long=" + kit::url::escapeValue(longitude) + "&s=" + std::to_string(s) + "&l=" + std::to_string(l) +
           "&link=1";
}

void NearZorazReviewViewController::viewDidLoad() {
    // The flag is set again before the base load runs, so the base sees it set.
    isZorazReviewBlogList = true;
    BlogListViewController::viewDidLoad();  // the container carries the bar items
}

void NearZorazReviewViewController::setUpWithLongitude(const std::string& longitude, const std::string& latitude,
                                                       bool) {
    longitude_ = longitude;
    latitude_ = latitude;
    // Offset 0 with the default page size of ten. Both the Wi-Fi and the mobile form of the same
    // path go to startWithCachedFirstPage.
    const std::string path = pagePath(latitude_, longitude_, 0);
    startWithCachedFirstPage(NetworkUtils::creatRequestWIFI2(path), NetworkUtils::creatRequestWWAN2(path));
    // The refresh header is shown only while a new load is still running after the start.
    if (isLoadingNew) hiddenRefreshHeader(false);
}

void NearZorazReviewViewController::requestPage(int offset) {
    const std::string path = pagePath(latitude_, longitude_, offset);
    auto unit = NetworkUnit::sharedInstance();
    // Unlike the first page, later pages pick one request by the current Wi-Fi state.
    blogRequest(unit->isWifiEnable() ? NetworkUtils::creatRequestWIFI2(path) : NetworkUtils::creatRequestWWAN2(path));
}

void NearZorazReviewViewController::pullDownToRefresh() {
    // beginPullDown decides whether a refresh may start; when it refuses, no request is sent.
    if (!beginPullDown()) return;
    requestPage(0);
}

void NearZorazReviewViewController::pullUpToRefresh() {
    if (!beginPullUp()) return;
    // The offset is the number of posts held, so 20 loaded posts ask for s=20.
    requestPage(int(blogArray_.size()));
}

void NearZorazReviewViewController::pushScreen(const kit::ViewControllerPtr& screen) {
    // A delegate that has gone away makes this a no-op.
    if (auto d = delegate_.lock()) d->pushToNavigationController(screen);
}

void NearZorazReviewViewController::sendBlog() {
    if (delegate_.expired()) return;  // no holder: not even the start is recorded
    pushScreen(NewZorazReviewViewController::startNewReview());
}

void NearZorazReviewViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    selectReviewRow(tv, ip);
}

void NearZorazReviewViewController::clickContentLabel(const std::string& url) {
    if (delegate_.expired()) return;
    // Review feeds show no map for a position link.
    if (url.rfind("gps://", 0) == 0) return;
    BlogListViewController::clickContentLabel(url);
}

void NearZorazReviewViewController::clickOnIcon(int index) {
    // Without a live delegate, icon taps are dropped before the base sees them.
    if (delegate_.expired()) return;
    BlogListViewController::clickOnIcon(index);
}
