/*
 * Tests the community feeds end to end against canned replies: a topic feed's cached and fresh
 * pages, failed replies, pull-to-refresh, alerts, the newest feed's paging, link and author taps,
 * deletion, row layout, overlong posts laid out on workers, and the topic list. Each test uses the
 * FeedTest fixture: a temporary home, a loopback server the settings point at on Wi-Fi, and a
 * navigation stack on screen. A test routes a reply, pushes a controller and waits until
 * `isLoadingNew` and `isLoadingMore` are both clear. The server's recorded requests then show what
 * the feed asked for and with which parameters.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/UserViewController.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/StringHelper.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/community/BlogCell.h"
#include "Classes/community/NewZorazReviewViewController.h"
#include "Classes/community/RichPicViewController.h"
#include "Classes/community/ThemeActivityViewController.h"
#include "Classes/community/TopicBlogListViewController.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "tests/community/FeedFixture.h"
#include "tests/support/Background.h"
#include "tests/support/LayoutWatch.h"

using namespace feed_test;

// The first page is stored in the disk cache before the feed exists, so the feed can show it at
// once and then replace it with the single network reply.
TEST_F(FeedTest, TopicFeedShowsTheCachedPageThenAsksTheNetworkOnce) {
    // The keyword holds a space, `&`, `#`, `+` and `=`, which all need escaping in a query; the
    // check on `key` shows they arrive unchanged.
    const std::string keyword = "火锅 & #辣#+=";
    const std::string path = TopicBlogListViewController::firstPagePath(keyword);
    kit::DiskCache::shared().storeData(StringHelper::md5(NetworkUtils::creatRequestWWAN2(path)), posts(1, 3, 3));
    server.route("GET", kSearch, CannedReply::xml(posts(10, 10, 25)));

    auto feed = std::make_shared<TopicBlogListViewController>();
    // The keyword is set before the view is pushed, so the cached three posts must appear without
    // any layout.
    feed->setUpTopicListWithKeyword(keyword);  // before the view exists
    EXPECT_EQ(feed->blogArray().size(), 3u);   // the cached page at once
    push(feed);
    ASSERT_TRUE(waitRequests(kSearch, 1));
    settle(*feed);
    EXPECT_EQ(server.requestCount(kSearch), 1u);
    // The fresh page took the cached one's place.
    ASSERT_EQ(feed->blogArray().size(), 10u);
    // The fresh reply `posts(10, 10, 25)` starts at id 10, so a first id of "10" shows the cached
    // page was replaced, not appended to.
    EXPECT_EQ(feed->blogArray()[0]->blogId, "10");
    // The key reached the server whole.
    EXPECT_EQ(server.lastRequest()->param("key"), keyword);
    EXPECT_EQ(server.lastRequest()->param("s"), "0");
    EXPECT_EQ(feed->title(), "#" + keyword + "#");
    // Ten posts of 25: the load-more section follows.
    EXPECT_EQ(feed->numberOfSectionsInTableView(nullptr), 11);

    // Older pages ask by the last post's time, s fixed at 1.
    server.route("GET", kSearch, CannedReply::xml(posts(20, 5, 25)));
    // The last post held has id 19, so its date is 11:(59 - 19) = 11:40:00, which gives the
    // `btime` checked below.
    feed->pullUpToRefresh();
    settle(*feed);
    EXPECT_EQ(server.lastRequest()->param("s"), "1");
    // 11:40:00 Asia/Shanghai is 03:40:00 UTC.
    EXPECT_EQ(server.lastRequest()->param("btime"), "1362109200");
    // The 5 older posts are appended, giving 10 + 5 = 15 posts and, with the load-more section, 16
    // sections.
    EXPECT_EQ(feed->blogArray().size(), 15u);
    EXPECT_EQ(feed->numberOfSectionsInTableView(nullptr), 16);
}

TEST_F(FeedTest, RepliesThatFailKeepThePostsAndAreNotCached) {
    server.route("GET", kSearch, CannedReply::xml(posts(1, 4, 4)));
    auto feed = push(std::make_shared<TopicBlogListViewController>());
    feed->setUpTopicListWithKeyword("面");
    settle(*feed);
    ASSERT_EQ(feed->blogArray().size(), 4u);
    // A successful first page is cached under the md5 of its Wi-Fi request URL. Removing that
    // entry lets each case show whether a failed reply was written back.
    const std::string url = NetworkUtils::creatRequestWIFI2(TopicBlogListViewController::firstPagePath("面"));
    const std::string key = StringHelper::md5(url);
    ASSERT_TRUE(kit::DiskCache::shared().contains(key));
    kit::DiskCache::shared().remove(key);

    struct Case {
        const char* name;
        CannedReply reply;
        bool alert;  // a transfer that breaks off is a failed request
    };
    const Case cases[] = {
        {"500", CannedReply::xml(posts(50, 2, 2), 500), false},
        {"not xml", CannedReply::text("<html>502"), false},
        {"refused", CannedReply::xml("<xml><result>4000</result></xml>"), false},
        {"cut", CannedReply::xml(posts(50, 2, 2)).cut(40), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", kSearch, c.reply);
        feed->pullDownToRefresh();
        settle(*feed);
        // Whatever fails, the four posts from the first reply stay, with id 1 still first.
        EXPECT_EQ(feed->blogArray().size(), 4u);
        EXPECT_EQ(feed->blogArray()[0]->blogId, "1");
        EXPECT_FALSE(kit::DiskCache::shared().contains(key));
        if (c.alert) {
            ASSERT_NE(driver.alert(), nullptr);
            EXPECT_EQ(driver.alert()->title(), "网络请求失败!");
        } else {
            EXPECT_EQ(driver.alert(), nullptr);  // silently
        }
        // After a failure the pull header must return to Normal, or later pulls would be blocked.
        EXPECT_EQ(feed->refreshHeader()->state(), kit::PullRefreshState::Normal);
    }
}

TEST_F(FeedTest, PullingPastTheDistanceRefreshesOnce) {
    server.route("GET", kSearch, CannedReply::xml(posts(1, 2, 2)));
    auto feed = push(std::make_shared<TopicBlogListViewController>());
    feed->setUpTopicListWithKeyword("面");
    settle(*feed);
    ASSERT_EQ(server.requestCount(kSearch), 1u);

    // A 40-point drag must not start a refresh, so the count stays at the one initial request.
    driver.drag(feed->myTableView().get(), 0, -40);  // short of the distance
    settle(*feed);
    EXPECT_EQ(server.requestCount(kSearch), 1u);

    driver.drag(feed->myTableView().get(), 0, -100);
    ASSERT_TRUE(waitRequests(kSearch, 2));
    settle(*feed);
    EXPECT_EQ(server.requestCount(kSearch), 2u);
    EXPECT_EQ(feed->refreshHeader()->state(), kit::PullRefreshState::Normal);
    // After the refresh, the top inset that held the header open must go back to 0.
    EXPECT_EQ(feed->myTableView()->contentInset().top, 0);
}

TEST_F(FeedTest, AFailedRequestAlertsOnce) {
    // Pointing the Wi-Fi API host at a closed host makes every request fail at the transfer level,
    // which is the case that alerts.
    kit::Settings::shared().set(kit::Settings::kApiHostWifi, razoz::test::TempHome::kClosedHost);
    auto feed = push(std::make_shared<TopicBlogListViewController>());
    feed->setUpTopicListWithKeyword("面");
    settle(*feed);
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->title(), "网络请求失败!");
    driver.pressAlertButton("确定");
    // The second failure, after the first alert was dismissed, must not raise another alert.
    feed->pullDownToRefresh();
    settle(*feed);
    EXPECT_EQ(driver.alert(), nullptr);
}

TEST_F(FeedTest, NewestFeedPagesByTimeAndInvitesAFirstReview) {
    // A reply with total 0 makes the feed show its invitation to post first.
    server.route("GET", kNewest, CannedReply::xml("<xml><result>0000</result><total>0</total></xml>"));
    auto feed = push(std::make_shared<NewZorazReviewViewController>());
    feed->setUpWithLocation("101001", true);
    settle(*feed);
    EXPECT_EQ(server.lastRequest()->param("lid"), "101001");
    EXPECT_NE(driver.findByText("当前没有人发微博呢!!"), nullptr);
    EXPECT_NE(driver.findByText("还等什么?!赶快发一条吧!"), nullptr);

    // Ten posts, the last at 12:00:00 in Shanghai: the next page asks before 04:00:00 UTC.
    std::string page = "<xml><result>0000</result><total>30</total>";
    // All ten posts share the time 12:00:00, so the last post's time, and the `btime` derived from
    // it, are fixed.
    for (int i = 0; i < 10; ++i)
        page += "<state><id>" + std::to_string(i) + "</id><date>2013-03-01 12:00:00</date></state>";
    server.route("GET", kNewest, CannedReply::xml(page + "</xml>"));
    feed->pullDownToRefresh();
    settle(*feed);
    ASSERT_EQ(feed->blogArray().size(), 10u);
    feed->pullUpToRefresh();
    settle(*feed);
    EXPECT_EQ(server.lastRequest()->param("s"), "1");
    // Older pages of this feed send `s` and `link` both as 1, together with the time of the last
    // post.
    EXPECT_EQ(server.lastRequest()->param("link"), "1");
    EXPECT_EQ(server.lastRequest()->param("btime"), "1362110400");
}

TEST_F(FeedTest, LinkDispatchOpensOnlyWellFormedLinks) {
    server.route("GET", kSearch, CannedReply::xml(posts(1, 1, 1)));
    auto feed = push(std::make_shared<TopicBlogListViewController>());
    feed->setUpTopicListWithKeyword("面");
    settle(*feed);
    struct Case {
        std::string url;
        // When the check is null, the link must open nothing and the feed stays on top.
        std::function<bool(const kit::ViewControllerPtr&)> opened;  // nothing: no screen
    };
    // The well-formed links have percent-encoded payloads that must be decoded first: "%34%32"
    // becomes uid "42". The malformed ones have a non-numeric id or type, an empty position, an
    // unknown scheme, or no scheme at all.
    const Case cases[] = {
        {"keyword://%E7%94%9C%E5%93%81",
         [](const kit::ViewControllerPtr& vc) {
             auto t = std::dynamic_pointer_cast<TopicBlogListViewController>(vc);
             return t && t->keyword() == "甜品";
         }},
        {"resturant://1234", [](const kit::ViewControllerPtr& vc) { return bool(std::dynamic_pointer_cast<FoodStoreDetailController>(vc)); }},
        {"zuopin://88?type=3",
         [](const kit::ViewControllerPtr& vc) {
             auto w = std::dynamic_pointer_cast<RichPicViewController>(vc);
             return w && w->itemId() == "88" && w->itemType() == "3";
         }},
        {"user://%34%32",
         [](const kit::ViewControllerPtr& vc) {
             auto u = std::dynamic_pointer_cast<UserViewController>(vc);
             return u && u->uid() == "42" && u->vid() == "7";
         }},
        {"resturant://12a", nullptr},
        {"zuopin://88?type=x", nullptr},
        {"user://abc", nullptr},
        {"gps://", nullptr},
        {"ftp://x", nullptr},
        {"not a link", nullptr},
    };
    // The viewer is set before the loop, so a user link's page gets vid "7" as the viewer.
    kit::UserDefaults::standard().setString("vexa_uid", "7");  // the viewer
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        feed->clickContentLabel(c.url);
        driver.pump();
        if (c.opened) {
            EXPECT_TRUE(c.opened(nav->topViewController()));
            // Popping back after each opened screen lets the next case start with the feed on top.
            nav->popToViewController(feed.get(), false);
            driver.pump();
        } else {
            EXPECT_EQ(nav->topViewController(), feed);
        }
    }
}

TEST_F(FeedTest, AuthorTapOpensThatMembersPageForTheViewer) {
    server.route("GET", kSearch, CannedReply::xml(posts(1, 3, 3)));
    auto feed = push(std::make_shared<TopicBlogListViewController>());
    feed->setUpTopicListWithKeyword("面");
    settle(*feed);
    struct Case {
        const char* viewer;  // nothing: logged out
        int index;
        const char* uid;     // nothing: no page
    };
    // Each post's author is 100 + id, so index 1 (post 2) gives uid "102". Viewer "101" tapping
    // its own post makes isMe true. Index 3 is past the three posts and -1 is below them, so
    // neither opens a page.
    const Case cases[] = {{"9", 1, "102"}, {nullptr, 0, "101"}, {"101", 0, "101"}, {"9", 3, nullptr}, {"9", -1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        if (c.viewer) {
            kit::UserDefaults::standard().setString("vexa_uid", c.viewer);
        } else {
            // A logged-out viewer still gets the author's page, with an empty vid.
            kit::UserDefaults::standard().removeObjectForKey("vexa_uid");
        }
        feed->clickOnIcon(c.index);
        driver.pump();
        auto page = std::dynamic_pointer_cast<UserViewController>(nav->topViewController());
        if (!c.uid) {
            EXPECT_EQ(page, nullptr);
            continue;
        }
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->uid(), c.uid);
        EXPECT_EQ(page->vid(), c.viewer ? c.viewer : "");
        EXPECT_EQ(page->isMe(), page->uid() == page->vid());
        nav->popToViewController(feed.get(), false);
        driver.pump();
    }
}

TEST_F(FeedTest, DeleteIsOfferedOnlyToTheAuthor) {
    server.route("GET", kSearch, CannedReply::xml(posts(1, 2, 2)));
    auto feed = std::make_shared<TopicBlogListViewController>();
    // The flag is set before the push, so the feed is built as shown from a member's page, where
    // the trash button can appear.
    feed->isFromUserViewController = true;
    push(feed);
    feed->setUpTopicListWithKeyword("面");
    settle(*feed);
    // Post 1's author is 100 + 1, so viewer "101" owns row 0 but not row 1.
    kit::UserDefaults::standard().setString("vexa_uid", "101");  // wrote post 1
    driver.pump();
    // The viewer changes after the rows were first built, so they are reloaded to read the new uid
    // before the trash buttons are checked.
    feed->myTableView()->reloadData();
    driver.layout();
    auto* own = dynamic_cast<BlogCell*>(feed->myTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)).get());
    auto* other = dynamic_cast<BlogCell*>(feed->myTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 1)).get());
    ASSERT_TRUE(own && other);
    EXPECT_FALSE(own->trashBtn->isHidden());
    EXPECT_TRUE(other->trashBtn->isHidden());

    // Tapping trash on someone else's post gives no confirmation and sends no request.
    feed->clickOnTrash(1);  // not the viewer's
    EXPECT_EQ(driver.alert(), nullptr);

    const std::string deletePath = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_delete.php";
    // A 4001 result is a refusal, which must bring up the retry alert after confirming.
    server.route("GET", deletePath, CannedReply::xml("<xml><result>4001</result></xml>"));
    feed->clickOnTrash(0);
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->title(), "确定删除？");
    driver.pressAlertButton("确定");
    ASSERT_TRUE(waitRequests(deletePath, 1));
    driver.pumpUntil([&] { return driver.alert() != nullptr; });
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->title(), "删除失败，请重试");
    EXPECT_EQ(server.lastRequest()->param("bid"), "1");
    EXPECT_EQ(server.lastRequest()->param("uid"), "101");
    // The token is derived from the viewer's uid and the post id, in that order.
    EXPECT_EQ(server.lastRequest()->param("token"), VexaUtils::tokenOfDeleteStatus("101", "1"));
}

TEST_F(FeedTest, RowHeightHoldsTheCellLayout) {
    BlogCell cell;
    struct Case {
        double w, h;
        kit::Rect picture;
    };
    // A 640 x 480 picture is scaled to the 310-point width, so its height is 480 x 310 / 640 =
    // 232.5. A 200 x 100 picture stays at its own size, offset to x 55. A 310 x 10 picture already
    // fits the width and is unchanged.
    const Case cases[] = {
        {640, 480, kit::Rect(5, 50, 310, 232.5)},
        {200, 100, kit::Rect(55, 50, 200, 100)},
        {310, 10, kit::Rect(5, 50, 310, 10)},
    };
    for (const Case& c : cases) {
        cell.mainImageView->setHidden(false);
        cell.mainImageView->setImage(kit::Image::createRGBA(int(c.w), int(c.h), std::vector<uint8_t>(size_t(c.w * c.h * 4))));
        cell.contentLabel->setHtml("一段<a href=\"keyword://x\">#x#</a>文字");
        cell.gifBtn->setHidden(false);
        cell.layoutSubviews();
        EXPECT_EQ(cell.mainImageView->frame(), c.picture);
        // The GIF button stays centred on the picture whatever the picture's size.
        EXPECT_EQ(cell.gifBtn->center(), cell.mainImageView->center());
        const double textHeight = cell.contentLabel->frame().height();
        const double row = BlogCell::rowHeight(textHeight, BlogCell::pictureHeight(c.w, c.h), false);
        // Header, card and separator fit, with 5 points to spare.
        EXPECT_DOUBLE_EQ(cell.bottomSeparateView->frame().maxY() + 5, row);
    }
    // A 60-character nickname must be capped at 180 points wide, so the header button ends at x
    // 230 and does not run over the right side.
    cell.headerNicknameLabel->setText(std::string(60, 'W'));
    cell.headerNicknameLabel->sizeToFit();
    cell.trashBtn->setHidden(false);
    cell.layoutSubviews();
    EXPECT_EQ(cell.headerNicknameLabel->frame().width(), 180);
    EXPECT_EQ(cell.headerIconAndNicknameBtn->frame().maxX(), 230);
    EXPECT_TRUE(cell.trashBtn->isHidden());  // never without its footer
}

// A post far longer than any real one, all one word: its page is read and its text laid out on
// a worker, nothing of it on the main thread, then or when its row shows again; the row measures
// and shows as the main thread laid it out before, bounded, no taller than that text.
TEST_F(FeedTest, AnOverlongPostIsLaidOutOnAWorkerBoundedAndItsRowMeasuresAsBefore) {
    std::string word;
    // Each "&lt;a" is escaped markup, and 10000 of them make one very long word. This pushes the
    // reply past `PostTexts::kMadeHereBytes`, the size at which text is laid out on a worker.
    for (int i = 0; i < 10000; ++i) word += "&lt;a";
    const std::string body = posts(1, 2, 2, word);
    ASSERT_GT(body.size(), PostTexts::kMadeHereBytes);
    server.route("GET", kSearch, CannedReply::xml(body));
    // The watch records the main thread's layouts; its `mostCharacters` below 100 shows only names
    // and times were laid out there.
    razoz::test::LayoutWatch watch;  // the main thread's layouts
    auto feed = push(std::make_shared<TopicBlogListViewController>());
    feed->setUpTopicListWithKeyword("面");
    settle(*feed);
    ASSERT_EQ(feed->blogArray().size(), 2u);
    feed->myTableView()->reloadData();
    driver.pump();
    // Names and times only.
    EXPECT_LT(watch.mostCharacters, 100u);

    const double row = feed->tableViewHeightForRowAtIndexPath(feed->myTableView().get(), kit::IndexPath::forRow(0, 0));
    const double before = feed->contentHeightByText(feed->contentArray()[0]);
    // The row's height comes from the measured text height alone, with a picture height of 0 since
    // the post has none.
    EXPECT_EQ(row, BlogCell::rowHeight(before, 0, false));
    EXPECT_GT(row, 1000);
    EXPECT_LT(row, 10000);  // some 220 lines of the laid-out part
    auto cell = std::dynamic_pointer_cast<BlogCell>(feed->myTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->contentLabel->frame().height(), before);
    // The pieces the main thread would lay out from the same markup, within the layout bound.
    StyledContentLabel here(kit::Rect(10, 0, 300, 0));
    here.setFont(kit::Font::systemFont(14));
    here.setText(PostTexts::styled(feed->contentArray()[0]));
    const auto& shown = cell->contentLabel->frames();
    ASSERT_EQ(shown.size(), here.frames().size());
    size_t characters = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].rect, here.frames()[i].rect) << i;
        EXPECT_EQ(shown[i].text, here.frames()[i].text) << i;
        // Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx, so
        // the bound of 8192 is in characters, not bytes.
        for (const char c : shown[i].text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    EXPECT_LE(characters, 8192u);
}

// The feed goes while a worker reads its page: the worker does not keep it, and its page is
// never shown.
TEST_F(FeedTest, AFeedThatGoesWhileItsPageIsReadIsNeitherKeptNorTold) {
    std::string word;
    for (int i = 0; i < 20000; ++i) word += "&lt;a";
    server.route("GET", kSearch, CannedReply::xml(posts(1, 10, 10, word)));
    auto feed = push(std::make_shared<TopicBlogListViewController>());
    feed->setUpTopicListWithKeyword("面");
    // Waiting until a worker is reading the page makes sure the feed is released mid-read.
    ASSERT_TRUE(driver.pumpUntil([&] { return feed->pagesReading() == 1; }));
    std::weak_ptr<TopicBlogListViewController> gone = feed;
    nav->popViewController(false);
    feed.reset();
    driver.pump();
    // The weak pointer expiring shows that nothing, including the worker, still holds the feed
    // once the stack and the test drop it.
    EXPECT_TRUE(gone.expired());
    // Waiting for the workers to finish and pumping once more lets any late delivery run, so a
    // page reaching the released feed would show up here.
    ASSERT_TRUE(driver.pumpUntil([] { return razoz::test::backgroundIdle(); }));
    driver.pump();
}

TEST_F(FeedTest, TopicListPagesAndShowsEachTopicOnce) {
    auto page = [](int from, int count) {
        std::string out = "<xml><result>0000</result><total>25</total>";
        for (int i = from; i < from + count; ++i)
            out += "<topic><id>" + std::to_string(i) + "</id><keyword>话题" + std::to_string(i) + "</keyword></topic>";
        return out + "</xml>";
    };
    server.handle("GET", kTopics, [&](const razoz::test::RecordedRequest& r) {
        const int s = std::stoi(r.param("s").value_or("0"));
        // Each page starts at `s` and holds up to 10 topics out of 25, so `s` = 20 returns the
        // last 5.
        return CannedReply::xml(page(s, std::min(10, 25 - s)));
    });
    // The second page is also in the cache: cached and fresh copies take the same place.
    const std::string second = "MobileAPI/DizeVude/topic_list.php?s=10&l=10&channel=app_food";
    // The second page is also cached with the same content, so the cached copy and the fresh reply
    // take the same place and a topic appearing twice would be caught.
    kit::DiskCache::shared().storeData(StringHelper::md5(NetworkUtils::creatRequestWIFI2(second)), page(10, 10));

    auto list = push(std::make_shared<ThemeActivityViewController>());
    driver.pumpUntil([&] { return list->items().size() == 10; });
    // Ten topics plus one load-more row.
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(nullptr, 0), 11);
    for (int expected : {20, 25}) {
        // The row at index `items().size()`, just past the last topic, is the load-more row, so
        // selecting it asks for the next page.
        list->tableViewDidSelectRowAtIndexPath(list->tableView().get(), kit::IndexPath::forRow(int(list->items().size()), 0));
        driver.pumpUntil([&] { return !list->isLoadingMore && int(list->items().size()) == expected; });
        driver.pump();
        ASSERT_EQ(int(list->items().size()), expected);
    }
    for (int i = 0; i < 25; ++i) EXPECT_EQ(list->items()[size_t(i)]->topicId, std::to_string(i));
    // Once all 25 topics are held, the load-more row is no longer there.
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(nullptr, 0), 25);

    // A row opens its topic's feed.
    server.route("GET", kSearch, CannedReply::xml(posts(1, 1, 1)));
    // Row 3 holds topic 3, whose keyword "话题3" the opened feed must carry.
    list->tableViewDidSelectRowAtIndexPath(list->tableView().get(), kit::IndexPath::forRow(3, 0));
    driver.pump();
    auto feed = std::dynamic_pointer_cast<TopicBlogListViewController>(nav->topViewController());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->keyword(), "话题3");
}
