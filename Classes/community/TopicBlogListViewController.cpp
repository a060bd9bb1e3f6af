/*
 * Shows one keyword's posts on top of BlogListViewController. setUpTopicListWithKeyword stores the
 * keyword and starts from a cached first page. Pull-down refetches the first page, and pull-up
 * asks for posts older than oldestStamp, both through blogRequest. The "#keyword#" title is set on
 * load, on each appearance, and when the keyword arrives after load. join resets the shared post
 * context and pushes the post style chooser.
 */
#include "Classes/community/TopicBlogListViewController.h"

#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/StringDateStr.h"
#include "Classes/posting/SendBlogStyleViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Log.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/NavigationController.h"

TopicBlogListViewController::TopicBlogListViewController() = default;
TopicBlogListViewController::~TopicBlogListViewController() = default;

std::string TopicBlogListViewController::firstPagePath(const std::string& keyword) {
    // The keyword is URL-escaped so spaces, "&" or "#" in it cannot break the query.
    return "MobileAPI/DizeVude/zoraz_search.php?key=" + kit::url::escapeValue(keyword) + "&s=0&l=10&link=1";
}

std::string TopicBlogListViewController::olderPagePath(const std::string& keyword, const std::string& btime) {
    return "MobileAPI/DizeVude/zoraz_search.php?key=" + kit::url::escapeValue(keyword) + "&s=1&l=10&link=1&btime=" +
           kit::url::escapeValue(btime);
}

void TopicBlogListViewController::viewDidLoad() {
    BlogListViewController::viewDidLoad();
    std::weak_ptr<TopicBlogListViewController> weak = sharedAs<TopicBlogListViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) self->goBack();
    }));
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle(kJoinTitle, [weak] {
        if (auto self = weak.lock()) self->join();
    }));
    // With no keyword yet, this sets no title; setUpTopicListWithKeyword sets it later if the view
    // is loaded.
    showTitle();
}

void TopicBlogListViewController::viewDidAppear(bool animated) {
    BlogListViewController::viewDidAppear(animated);
    showTitle();
}

void TopicBlogListViewController::showTitle() {
    if (keyword_.empty()) return;  // an empty keyword sets no title
    setTitle("#" + keyword_ + "#");
    navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
}

void TopicBlogListViewController::setUpTopicListWithKeyword(const std::string& keyword) {
    keyword_ = keyword;
    if (isViewLoaded()) showTitle();
    // The refresh header shows while the cached first page is handled and is hidden again unless
    // that left isLoadingNew set.
    hiddenRefreshHeader(false);
    const std::string path = firstPagePath(keyword_);
    startWithCachedFirstPage(NetworkUtils::creatRequestWIFI2(path), NetworkUtils::creatRequestWWAN2(path));
    if (!isLoadingNew) hiddenRefreshHeader(true);
}

void TopicBlogListViewController::pullDownToRefresh() {
    // When beginPullDown refuses, no request is made.
    if (!beginPullDown()) return;
    blogRequest(NetworkUtils::creatOtherRequestUrl(firstPagePath(keyword_)));
}

void TopicBlogListViewController::pullUpToRefresh() {
    if (!beginPullUp()) return;
    // The older page is keyed by the oldest post's stamp, escaped like the keyword.
    blogRequest(NetworkUtils::creatOtherRequestUrl(olderPagePath(keyword_, oldestStamp())));
}

void TopicBlogListViewController::join() { join(keyword_); }

void TopicBlogListViewController::join(const std::string& keyword) {
    auto& shared = ZorazShared::sharedData();
    // Clearing first means nothing from an earlier post carries over; only the source type and the
    // keyword are then set.
    shared.clear();
    shared.setFoodSendSourceType(5);
    shared.keyword = keyword;
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<SendBlogStyleViewController>(), true);
}
