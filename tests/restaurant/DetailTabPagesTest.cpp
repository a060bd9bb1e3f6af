// The restaurant page's posts and photos tabs read their pages on workers: a reply, or the disk
// cache's copy of a first page, is never read on the main thread; a page read for a load the
// user has since replaced never shows; nothing reaches a page that has gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "tests/restaurant/DetailFixture.h"
#include "tests/restaurant/PageReads.h"
#include "tests/support/Background.h"

using namespace detail_test;
using razoz::test::PageReads;

namespace {

constexpr int kPostsTab = 1, kPhotosTab = 2;

// The first pages' addresses as the page asks them of the restaurant "42".
const std::string kPostsPath = "DizeVude/zoraz_res_blog.php?resid=42&s=0&l=10&link=1&filter=1";
const std::string kPhotosPath = "FoodSearch/get_res_blog.php?resid=42&s=0&l=6";

void selectTab(FoodStoreDetailController& d, int tab) {
    DRNButtonBar bar(std::vector<std::string>{"a", "b", "c"}, {}, kit::Rect(0, 0, 320, 50));
    bar.setSelectedIndex(tab);
    d.valueChange(&bar);
}

// A tab's first page: ten posts of fifteen, or six photos of nine.
std::string firstPage(int tab) { return tab == kPostsTab ? postsXml(1, 10, 15) : photosXml(1, 6, 9); }
const std::string& servicePath(int tab) { return tab == kPostsTab ? kPosts : kPhotos; }
std::string cacheKey(int tab) {
    return ImageCache::keyFor(NetworkUtils::creatRequestUrl(tab == kPostsTab ? kPostsPath : kPhotosPath));
}

// What the tab shows: the posts' numbers or the photos' titles, in order.
std::vector<std::string> shown(const FoodStoreDetailController& d, int tab) {
    std::vector<std::string> out;
    if (tab == kPostsTab)
        for (const auto& p : d.commArr()) out.push_back(p->blogId.value_or(""));
    else
        for (const auto& p : d.foodImgArr()) out.push_back(p->title);
    return out;
}

std::vector<std::string> firstPageShown(int tab) {
    std::vector<std::string> out;
    for (int i = 1; i <= (tab == kPostsTab ? 10 : 6); ++i)
        out.push_back(tab == kPostsTab ? std::to_string(i) : "菜" + std::to_string(i));
    return out;
}

bool loading(const FoodStoreDetailController& d, int tab) {
    return tab == kPostsTab ? d.isRequestingPosts() : d.isRequestingPhotos();
}

std::vector<std::string> alertTitles() {
    std::vector<std::string> out;
    for (const auto& a : kit::Application::shared().alertHistory())
        out.push_back(a->title().empty() ? "msg:" + a->message() : a->title());
    return out;
}

bool spinning(const FoodStoreDetailController& d) { return d.spinner() && d.spinner()->isAnimating(); }

}  // namespace

TEST_F(DetailTest, TabPagesAndTheirCachedCopiesAreReadOffTheMainThread) {
    struct Case {
        const char* what;
        int tab;
        bool cached;      // the first page is in the disk cache
        size_t reads;     // on workers: the cached copy looked for, then the reply
        size_t requests;
    };
    const Case cases[] = {
        {"posts from the service", kPostsTab, false, 2, 1},
        {"posts from the cache", kPostsTab, true, 1, 0},
        {"photos from the service", kPhotosTab, false, 2, 1},
        {"photos from the cache", kPhotosTab, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::DiskCache::shared().clear();
        server.clearRequests();
        server.route("GET", servicePath(c.tab), CannedReply::xml(firstPage(c.tab)));
        if (c.cached) kit::DiskCache::shared().storeText(cacheKey(c.tab), firstPage(c.tab));
        PageReads reads(&FoodStoreDetailController::setPageReadWatcher);
        auto d = open(record());
        selectTab(*d, c.tab);
        ASSERT_TRUE(driver.pumpUntil([&] { return !loading(*d, c.tab) && !shown(*d, c.tab).empty(); }));
        EXPECT_EQ(shown(*d, c.tab), firstPageShown(c.tab));
        EXPECT_EQ(reads.onMain(), 0u);
        EXPECT_EQ(reads.offMain(), c.reads);
        EXPECT_EQ(server.requestCount(servicePath(c.tab)), c.requests);
        EXPECT_EQ(kit::DiskCache::shared().text(cacheKey(c.tab)), firstPage(c.tab));
    }
}

// The user leaves the tab and comes back while its first page (the cached copy, or the reply)
// is being read: the page read for the first visit never shows, so the tab shows its page once.
TEST_F(DetailTest, APageReadForALoadSinceReplacedNeverShows) {
    struct Case {
        const char* what;
        int tab;
        bool cached;
    };
    const Case cases[] = {
        {"posts, the cached copy", kPostsTab, true},
        {"posts, the reply", kPostsTab, false},
        {"photos, the cached copy", kPhotosTab, true},
        {"photos, the reply", kPhotosTab, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::DiskCache::shared().clear();
        server.clearRequests();
        server.route("GET", servicePath(c.tab), CannedReply::xml(firstPage(c.tab)));
        if (c.cached) kit::DiskCache::shared().storeText(cacheKey(c.tab), firstPage(c.tab));
        // Without a cached copy the first read is the look for one; the reply's is held.
        PageReads reads(&FoodStoreDetailController::setPageReadWatcher, 1, c.cached ? 0 : 1);
        auto d = open(record());
        selectTab(*d, c.tab);
        ASSERT_TRUE(driver.pumpUntil([&] { return reads.held() == 1; }));
        selectTab(*d, 0);
        selectTab(*d, c.tab);
        driver.pump();
        EXPECT_TRUE(shown(*d, c.tab).empty());
        reads.open();
        ASSERT_TRUE(driver.pumpUntil([&] { return !loading(*d, c.tab) && razoz::test::backgroundIdle(); }));
        driver.pump();
        EXPECT_EQ(shown(*d, c.tab), firstPageShown(c.tab));
        // The reply was kept, and the second visit showed it from the cache.
        EXPECT_EQ(server.requestCount(servicePath(c.tab)), c.cached ? 0u : 1u);
        EXPECT_EQ(reads.onMain(), 0u);
    }
}

// The page goes while a worker reads its tab's page: the worker does not keep it alive, and
// nothing reaches it afterwards.
TEST_F(DetailTest, APageThatGoesWhileItsTabsPageIsReadIsNeitherKeptNorTold) {
    for (const int tab : {kPostsTab, kPhotosTab}) {
        SCOPED_TRACE(tab);
        kit::DiskCache::shared().clear();
        server.route("GET", servicePath(tab), CannedReply::xml(firstPage(tab)));
        PageReads reads(&FoodStoreDetailController::setPageReadWatcher, 1, 1);  // the reply's read
        auto d = open(record());
        selectTab(*d, tab);
        ASSERT_TRUE(driver.pumpUntil([&] { return reads.held() == 1; }));
        std::weak_ptr<FoodStoreDetailController> gone = d;
        nav->popViewController(false);
        d.reset();
        driver.pump();
        EXPECT_TRUE(gone.expired());
        reads.open();
        ASSERT_TRUE(driver.pumpUntil([] { return razoz::test::backgroundIdle(); }));
        driver.pump();
        EXPECT_EQ(reads.onMain(), 0u);
    }
}

TEST_F(DetailTest, BadPhotosRepliesAndTheirCaching) {
    struct Case {
        const char* what;
        CannedReply reply;
        std::vector<std::string> alerts;
        bool cached;
        size_t photos;
        int total;
    };
    const Case cases[] = {
        {"not XML", CannedReply::xml("<xml><blog>"), {"网络堵车，请稍后再试!"}, false, 0, 0},
        {"404", CannedReply::xml("<xml><result>404</result><total>3</total></xml>"), {"网络堵车，请稍后再试!"}, false, 0, 3},
        {"a page", CannedReply::xml(photosXml(1, 6, 9)), {}, true, 6, 9},
        {"an error page", CannedReply::xml(photosXml(1, 6, 9), 500), {}, false, 6, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::DiskCache::shared().clear();
        kit::Application::shared().reset();
        razoz::test::ScreenDriver local;
        nav = local.showInNavigation(root);
        server.route("GET", kPhotos, c.reply);
        auto d = FoodStoreDetailController::create();
        d->setModel(record());
        nav->pushViewController(d, false);
        local.pump();
        selectTab(*d, kPhotosTab);
        ASSERT_TRUE(local.pumpUntil([&] { return server.requestCount(kPhotos) == 1 && !d->isRequestingPhotos(); }));
        local.pump();
        EXPECT_EQ(alertTitles(), c.alerts);
        EXPECT_EQ(kit::DiskCache::shared().contains(cacheKey(kPhotosTab)), c.cached);
        EXPECT_EQ(d->foodImgArr().size(), c.photos);
        EXPECT_EQ(d->imgTotal(), c.total);
        server.clearRequests();
    }
}

// The posts tab has no cached copy: its first page is asked of the service while the spinner
// turns. The user goes to the photos and back while the reply is read. The second visit's posts
// come from the copy the reply left; or, the reply being an error page (never kept), are asked
// again, and that fails. The spinner turns only while the tab shown waits for a reply.
TEST_F(DetailTest, TheSpinnerTurnsOnlyWhileTheShownTabWaitsForAReply) {
    struct Case {
        const char* what;
        std::vector<CannedReply> replies;  // to the posts' requests, in turn
        bool photosCached;
        std::vector<std::string> posts;    // shown at the end
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        {"the reply kept, the photos from their copy", {CannedReply::xml(firstPage(kPostsTab))}, true,
         firstPageShown(kPostsTab), {}},
        {"the reply kept, the photos from the service", {CannedReply::xml(firstPage(kPostsTab))}, false,
         firstPageShown(kPostsTab), {}},
        {"an error page, then a failure",
         {CannedReply::xml(firstPage(kPostsTab), 500), CannedReply::xml(firstPage(kPostsTab)).cut(20)}, true, {},
         {FoodStoreDetailController::kRequestFailedTitle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::DiskCache::shared().clear();
        server.clearRequests();
        server.route("GET", kPosts, c.replies);
        server.route("GET", kPhotos, CannedReply::xml(firstPage(kPhotosTab)));
        if (c.photosCached) kit::DiskCache::shared().storeText(cacheKey(kPhotosTab), firstPage(kPhotosTab));
        const size_t alertsBefore = alertTitles().size();
        PageReads reads(&FoodStoreDetailController::setPageReadWatcher, 1, 1);  // the reply's read
        auto d = open(record());
        selectTab(*d, kPostsTab);
        ASSERT_TRUE(driver.pumpUntil([&] { return reads.held() == 1; }));
        EXPECT_TRUE(spinning(*d));
        selectTab(*d, kPhotosTab);
        driver.pump();
        EXPECT_FALSE(spinning(*d));
        selectTab(*d, kPostsTab);  // its cached copy is looked for first
        driver.pump();
        EXPECT_FALSE(spinning(*d));
        reads.open();
        ASSERT_TRUE(driver.pumpUntil([&] {
            return server.requestCount(kPosts) == c.replies.size() && !d->isRequestingPosts() &&
                   !d->isRequestingPhotos() && razoz::test::backgroundIdle();
        }));
        driver.pump();
        EXPECT_FALSE(spinning(*d));
        EXPECT_EQ(shown(*d, kPostsTab), c.posts);
        const auto alerts = alertTitles();
        EXPECT_EQ(std::vector<std::string>(alerts.begin() + long(alertsBefore), alerts.end()), c.alerts);
    }
}

// The coupon is asked, and comes or fails, while the posts tab waits for its reply: the spinner
// turns on for the posts.
TEST_F(DetailTest, AnotherRequestThatEndsLeavesTheSpinnerToTheShownTab) {
    struct Case {
        const char* what;
        CannedReply coupon;
        bool comes;
    };
    const Case cases[] = {
        {"the coupon comes",
         CannedReply::xml("<xml><result>0000</result><discount><content>满百减二十</content></discount></xml>"), true},
        {"the coupon fails", CannedReply::xml("<xml><result>0000</result></xml>").cut(5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::DiskCache::shared().clear();
        server.route("GET", kCoupon, c.coupon);
        server.route("GET", kPosts, CannedReply::xml(firstPage(kPostsTab)));
        PageReads reads(&FoodStoreDetailController::setPageReadWatcher, 1, 1);  // the reply's read
        auto d = open(record());
        selectTab(*d, kPostsTab);
        ASSERT_TRUE(driver.pumpUntil([&] { return reads.held() == 1; }));
        const size_t alerts = alertTitles().size();
        d->requestShopDiscount("42");
        ASSERT_TRUE(driver.pumpUntil(
            [&] { return c.comes ? d->titleArray()[0] == "美食优惠" : alertTitles().size() > alerts; }));
        if (!c.comes) {
            EXPECT_EQ(alertTitles().back(), FoodStoreDetailController::kRequestFailedTitle);
        }
        EXPECT_TRUE(spinning(*d));
        reads.open();
        ASSERT_TRUE(driver.pumpUntil([&] { return !d->isRequestingPosts() && razoz::test::backgroundIdle(); }));
        driver.pump();
        EXPECT_FALSE(spinning(*d));
        EXPECT_EQ(shown(*d, kPostsTab), firstPageShown(kPostsTab));
    }
}
