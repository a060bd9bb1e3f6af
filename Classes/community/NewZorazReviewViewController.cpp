/*
 * A food review feed for one city key, paged back in time. setUpWithLocation stores the key and
 * starts from the cached first page. Pull-down reloads the first page, and pull-up asks for posts
 * older than the oldest stamp held. viewDidLoad gives the navigation bar back, title and send
 * buttons. Starting a review resets the shared post context and returns the style chooser, pushed
 * through the delegate when one is alive and through the base otherwise. After a send,
 * blogSendCallBackFunc brings the header into view and refreshes.
 */
#include "Classes/community/NewZorazReviewViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/StringDateStr.h"
#include "Classes/posting/SendBlogStyleViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Log.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"

NewZorazReviewViewController::NewZorazReviewViewController() {
    setTitle(kTitle);
    isZorazReviewBlogList = true;
}

NewZorazReviewViewController::~NewZorazReviewViewController() = default;

std::string NewZorazReviewViewController::firstPagePath(const std::string& lid) {
    return "API/tam_sel/food_res_grade_commend_list.php?lid=" + kit::url::escapeValue(lid) + "&s=0&l=10";
}

std::string NewZorazReviewViewController::olderPagePath(const std::string& lid, const std::string& btime) {
    // Older pages use s=1 with the btime cursor, so paging goes by time rather than by offset.
    // Both lid and btime are escaped.
    return "API/tam_sel/food_res_grade_commend_list.php?lid=" + kit::url::escapeValue(lid) +
           "&s=1&l=10&link=1&btime=" + kit::url::escapeValue(btime);
}

void NewZorazReviewViewController::viewDidLoad() {
    isZorazReviewBlogList = true;
    BlogListViewController::viewDidLoad();
    // The bar actions capture a weak pointer so the buttons don't keep the screen alive; a tap
    // after it is gone does nothing.
    std::weak_ptr<NewZorazReviewViewController> weak = sharedAs<NewZorazReviewViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) self->goBack();
    }));
    navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle(kSendTitle, [weak] {
        if (auto self = weak.lock()) self->sendBlog();
    }));
}

void NewZorazReviewViewController::viewDidAppear(bool animated) { BlogListViewController::viewDidAppear(animated); }

void NewZorazReviewViewController::setUpWithLocation(const std::string& cityKey, bool refresh) {
    lid_ = cityKey;
    refresh_ = refresh;
    // The header is shown during the start and hidden again only if no new load is still running
    // afterwards.
    hiddenRefreshHeader(false);
    const std::string path = firstPagePath(lid_);
    startWithCachedFirstPage(NetworkUtils::creatRequestWIFI2(path), NetworkUtils::creatRequestWWAN2(path));
    if (!isLoadingNew) hiddenRefreshHeader(true);
}

void NewZorazReviewViewController::pullDownToRefresh() {
    if (!beginPullDown()) return;
    // Refreshes use creatOtherRequestUrl, not the Wi-Fi/mobile pair used for the first load.
    blogRequest(NetworkUtils::creatOtherRequestUrl(firstPagePath(lid_)));
}

void NewZorazReviewViewController::pullUpToRefresh() {
    if (!beginPullUp()) return;
    // oldestStamp supplies the cursor for the page before the oldest post held.
    blogRequest(NetworkUtils::creatOtherRequestUrl(olderPagePath(lid_, oldestStamp())));
}

void NewZorazReviewViewController::blogSendCallBackFunc() {
    // No second load starts while one is running in either direction.
    if (isLoadingNew || isLoadingMore) return;
    hiddenRefreshHeader(false);
    // The table is pulled to -kPullDistance so the header is in view as the refresh begins.
    if (myTableView_) myTableView_->setContentOffset({0, -kPullDistance});
    pullDownToRefresh();
}

void NewZorazReviewViewController::pushScreen(const kit::ViewControllerPtr& screen) {
    if (auto d = delegate_.lock()) d->pushToNavigationController(screen);
    else BlogListViewController::pushScreen(screen);
}

kit::ViewControllerPtr NewZorazReviewViewController::startNewReview() {
    // The event is recorded first. The shared post data is then cleared and given its source type,
    // so the chooser starts from a fresh review context.
    Reporting::sharedInstance()->pushEvent(109092, "");
    auto& shared = ZorazShared::sharedData();
    shared.clear();
    shared.setFoodSendSourceType(4);
    // The status bar is hidden before the chooser is returned for pushing.
    kit::Application::shared().setStatusBarHidden(true);
    return std::make_shared<SendBlogStyleViewController>();
}

void NewZorazReviewViewController::sendBlog() { pushScreen(startNewReview()); }

void NewZorazReviewViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    selectReviewRow(tv, ip);
}

void NewZorazReviewViewController::clickContentLabel(const std::string& url) {
    // Review feeds show no map for a position link.
    if (url.rfind("gps://", 0) == 0) return;
    BlogListViewController::clickContentLabel(url);
}
