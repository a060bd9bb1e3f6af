// The review container's tabs, the nearby feed, the newest feed after a post, and the topic
// detail's head view.
#include <gtest/gtest.h>

#include "Classes/base/StringHelper.h"
#include "Classes/community/NearZorazReviewViewController.h"
#include "Classes/community/NewZorazReviewViewController.h"
#include "Classes/community/ThemeActivityTableCell.h"
#include "Classes/community/TopicDetailBlogListViewController.h"
#include "Classes/community/ZorazReviewViewController.h"
#include "Classes/posting/SendBlogStyleViewController.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "tests/community/FeedFixture.h"
#include "tests/support/Background.h"

using namespace feed_test;

namespace {

struct ReviewFeedsTest : FeedTest {
    std::shared_ptr<RazozAppDelegate> app = std::make_shared<RazozAppDelegate>();

    void SetUp() override {
        FeedTest::SetUp();
        app->currentCity = "101001";
        kit::Application::shared().setDelegate(app);
        // Nearby pages of 10 from the asked offset, 30 in all.
        server.handle("GET", kNearby, [](const razoz::test::RecordedRequest& r) {
            return CannedReply::xml(posts(std::stoi(r.param("s").value_or("0")), 10, 30));
        });
        server.route("GET", kNewest, CannedReply::xml(posts(1, 3, 3)));
    }
    void TearDown() override { kit::Application::shared().setDelegate(nullptr); }

    // Taps the bar's segment as a finger would.
    void tapTab(ZorazReviewViewController& box, int index) {
        const auto& bar = *box.buttonBar();
        const kit::Point p(bar.bounds().width() * (index + 0.5) / 2, 30);
        driver.tapAt(bar.convertPointTo(p, nullptr));
        driver.pump();
    }
};

}  // namespace

TEST_F(ReviewFeedsTest, TheContainerMakesEachFeedOnceWhenItsTabFirstShows) {
    struct Case {
        const char* name;
        std::optional<kit::Location> fix;
        std::string latitude, longitude;
    };
    const Case cases[] = {
        {"no fix", std::nullopt, "0.000000", "0.000000"},
        {"a fix", kit::Location{31.2304, 121.4737, 10, 0}, "31.230400", "121.473700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        app->launchingLocation = c.fix;
        auto box = push(std::make_shared<ZorazReviewViewController>());
        ASSERT_TRUE(waitRequests(kNewest, 1));
        settle(*box->newestFeed());
        EXPECT_EQ(box->tabIndex(), 0);
        EXPECT_EQ(server.lastRequest()->param("lid"), "101001");
        EXPECT_EQ(server.requestCount(kNearby), 0u);
        EXPECT_EQ(box->nearbyFeed(), nullptr);

        tapTab(*box, 0);  // the tab shown: nothing
        EXPECT_EQ(server.requestCount(kNewest), 1u);
        EXPECT_EQ(box->controllers().size(), 1u);

        tapTab(*box, 1);
        ASSERT_EQ(box->tabIndex(), 1);
        ASSERT_TRUE(box->nearbyFeed());
        auto near = box->nearbyFeed();
        ASSERT_TRUE(waitRequests(kNearby, 1));
        settle(*near);
        EXPECT_EQ(server.lastRequest()->param("lat"), c.latitude);
        EXPECT_EQ(server.lastRequest()->param("long"), c.longitude);
        EXPECT_EQ(server.lastRequest()->param("s"), "0");
        EXPECT_TRUE(box->newestFeed()->view()->isHidden());
        EXPECT_FALSE(near->view()->isHidden());

        // Back and forth: each feed as it was, nothing asked again.
        tapTab(*box, 0);
        tapTab(*box, 1);
        EXPECT_EQ(server.requestCount(kNewest), 1u);
        EXPECT_EQ(server.requestCount(kNearby), 1u);
        EXPECT_EQ(box->controllers().size(), 2u);
        EXPECT_EQ(box->nearbyFeed(), near);
        nav->popToRootViewController(false);
        driver.pump();
    }
}

TEST_F(ReviewFeedsTest, TheNearbyFeedPagesByOffset) {
    auto box = push(std::make_shared<ZorazReviewViewController>());
    box->switchToView(1);
    auto near = box->nearbyFeed();
    ASSERT_TRUE(near);
    settle(*near);
    for (const char* offset : {"10", "20"}) {
        near->pullUpToRefresh();
        settle(*near);
        EXPECT_EQ(server.lastRequest()->param("s"), offset);
        EXPECT_EQ(server.lastRequest()->param("l"), "10");
    }
    EXPECT_EQ(near->blogArray().size(), 30u);
    EXPECT_EQ(near->numberOfSectionsInTableView(nullptr), 30);  // all there: no load-more row
}

TEST_F(ReviewFeedsTest, TheNearbyFeedOpensScreensOnlyThroughItsHolder) {
    auto box = push(std::make_shared<ZorazReviewViewController>());
    box->switchToView(1);
    auto near = box->nearbyFeed();
    settle(*near);
    near->clickContentLabel("resturant://42");
    driver.pump();
    EXPECT_TRUE(std::dynamic_pointer_cast<FoodStoreDetailController>(nav->topViewController()));
    nav->popToViewController(box.get(), false);
    driver.pump();
    near->sendBlog();
    driver.pump();
    EXPECT_TRUE(std::dynamic_pointer_cast<SendBlogStyleViewController>(nav->topViewController()));
    nav->popToViewController(box.get(), false);
    driver.pump();

    // On its own, with nobody holding it, a tap does nothing at all.
    auto alone = push(std::make_shared<NearZorazReviewViewController>());
    alone->setUpWithLongitude("121.4", "31.2", true);
    settle(*alone);
    for (const char* link : {"resturant://42", "keyword://%E9%9D%A2", "http://127.0.0.1/x"}) {
        alone->clickContentLabel(link);
        driver.pump();
        EXPECT_EQ(nav->topViewController(), alone) << link;
    }
    alone->sendBlog();
    driver.pump();
    EXPECT_EQ(nav->topViewController(), alone);
}

TEST_F(ReviewFeedsTest, AfterAPostTheNewestFeedRefreshesUnlessBusy) {
    auto feed = push(std::make_shared<NewZorazReviewViewController>());
    feed->setUpWithLocation("101001", true);
    settle(*feed);
    ASSERT_EQ(feed->blogArray().size(), 3u);

    feed->isLoadingMore = true;  // an older page on its way
    feed->blogSendCallBackFunc();
    driver.pump();
    EXPECT_EQ(server.requestCount(kNewest), 1u);
    feed->isLoadingMore = false;

    server.route("GET", kNewest, CannedReply::xml(posts(0, 4, 4)));
    feed->blogSendCallBackFunc();
    EXPECT_EQ(feed->refreshHeader()->state(), kit::PullRefreshState::Loading);
    ASSERT_TRUE(waitRequests(kNewest, 2));
    settle(*feed);
    EXPECT_EQ(server.lastRequest()->param("s"), "0");
    ASSERT_EQ(feed->blogArray().size(), 4u);
    EXPECT_EQ(feed->blogArray()[0]->blogId, "0");  // the new post on top
    EXPECT_EQ(feed->refreshHeader()->state(), kit::PullRefreshState::Normal);
}

TEST_F(ReviewFeedsTest, TheTopicHeadShowsTheTopicAndItsRestaurant) {
    server.route("GET", kSearch, CannedReply::xml(posts(1, 2, 2)));
    server.route("GET", "/topic.png", CannedReply::text(png(30, 20)).withContentType("image/png"));
    server.route("GET", "/page.png", CannedReply::text("<html></html>").withContentType("text/html"));
    struct Case {
        const char* name;
        std::string resName, image;
        bool picture;  // the topic's picture replaces the placeholder
    };
    const Case cases[] = {
        {"with a restaurant", "老正兴", "/topic.png", true},
        {"without", "", "/page.png", false},
    };
    double heights[2] = {};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto topic = std::make_shared<ThemeActivityModel>();
        topic->title = "春天的面";
        topic->content = std::string(200, 'x');
        topic->click = "12";
        topic->join = "3";
        topic->resID = "1234";
        topic->resName = c.resName;
        topic->imageUrl = server.url(c.image);
        auto feed = std::make_shared<TopicDetailBlogListViewController>();
        feed->setTopicInfo(topic);
        feed->setUpTopicListWithKeyword("面");
        push(feed);
        settle(*feed);
        // The picture reply is decoded on a worker.
        ASSERT_TRUE(driver.pumpUntil(
            [&] { return feed->requestArray().empty() && razoz::test::backgroundIdle(); }));
        driver.pump();
        auto head = feed->myTableView()->tableHeaderView();
        ASSERT_TRUE(head);
        heights[n++] = head->frame().height();
        EXPECT_EQ(head->frame().height(), TopicDetailBlogListViewController::headHeight(*topic));
        EXPECT_NE(driver.findByText("关注数: 12"), nullptr);
        auto* picture = dynamic_cast<kit::ImageView*>(head->viewWithTag(TopicDetailBlogListViewController::kPictureTag));
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->image());
        EXPECT_EQ(picture->image()->size().width, c.picture ? 30 : 76);
        EXPECT_EQ(kit::DiskCache::shared().contains(StringHelper::md5(topic->imageUrl)), c.picture);
        kit::View* row = driver.findByText("指定餐厅:" + c.resName);
        EXPECT_EQ(row != nullptr, !c.resName.empty());
        if (row) {
            driver.tap(row);
            driver.pump();
            EXPECT_TRUE(std::dynamic_pointer_cast<FoodStoreDetailController>(nav->topViewController()));
        }
        nav->popToRootViewController(false);
        driver.pump();
    }
    EXPECT_EQ(heights[0] - heights[1], 35);

    // A picture the disk cache holds shows without asking.
    auto topic = std::make_shared<ThemeActivityModel>();
    topic->imageUrl = server.url("/topic.png");
    const size_t asked = server.requestCount("/topic.png");
    auto feed = std::make_shared<TopicDetailBlogListViewController>();
    feed->setTopicInfo(topic);
    push(feed);
    auto* picture = dynamic_cast<kit::ImageView*>(feed->myTableView()->viewWithTag(TopicDetailBlogListViewController::kPictureTag));
    ASSERT_TRUE(picture && picture->image());
    // Decoded on a worker: the placeholder until it comes.
    ASSERT_TRUE(driver.pumpUntil([&] { return picture->image()->size().width == 30; }));
    EXPECT_EQ(server.requestCount("/topic.png"), asked);
}

TEST(ThemeActivityTableCellTest, LaysOutIconTitleAndContentFromTheLeftEdge) {
    ThemeActivityTableCell cell;
    cell.setFrame(kit::Rect(0, 0, 320, 100));
    cell.icon->setImage(kit::Image::createRGBA(40, 30, std::vector<uint8_t>(40 * 30 * 4)));
    cell.layoutSubviews();
    const double x0 = cell.contentView().frame().x();
    EXPECT_EQ(cell.icon->frame(), kit::Rect(x0 + 10, 5, 40, 30));
    EXPECT_EQ(cell.title->frame(), kit::Rect(x0 + 95, 5, 200, 25));
    EXPECT_EQ(cell.content->frame(), kit::Rect(x0 + 95, 30, 200, 60));
}
