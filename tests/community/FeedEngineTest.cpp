// The feed engine's likes, picture caches, bulk fetches and position links.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/base/StringHelper.h"
#include "Classes/community/BlogCell.h"
#include "Classes/community/TopicBlogListViewController.h"
#include "Classes/restaurant/GoogleMapViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Screen.h"
#include "tests/community/FeedFixture.h"
#include "tests/support/Background.h"
#include "tests/support/FlatPng.h"

using namespace feed_test;

namespace {

const std::string kVote = "/dedide/dodoziva/MobileAPI/DizeVude/image_vote.php";
const std::string kUnvote = "/dedide/dodoziva/MobileAPI/DizeVude/image_vote_cancel.php";
const std::string kGps = "/dedide/dodoziva/MobileAPI/FoodSearch/get_offset_gps.php";

struct FeedEngineTest : FeedTest {
    // A topic feed showing the reply.
    std::shared_ptr<TopicBlogListViewController> feedOf(const std::string& reply) {
        server.route("GET", kSearch, CannedReply::xml(reply));
        auto feed = push(std::make_shared<TopicBlogListViewController>());
        feed->setUpTopicListWithKeyword("面");
        settle(*feed);
        return feed;
    }
};

}  // namespace

TEST_F(FeedEngineTest, ALikeTheServiceDoesNotTakeRollsBack) {
    kit::UserDefaults::standard().setString("vexa_uid", "7");
    auto feed = feedOf(posts(1, 1, 1, "", [](int) { return std::string("<image-id>55</image-id><vote-cnt>5</vote-cnt>"); }));
    ASSERT_EQ(feed->blogArray().size(), 1u);
    auto& post = *feed->blogArray()[0];

    struct Case {
        const char* name;
        CannedReply reply;
        bool kept;
    };
    const Case cases[] = {
        {"refused", CannedReply::xml("<xml><result>4003</result></xml>"), false},
        {"500", CannedReply::xml("<xml><result>0000</result></xml>", 500), false},
        {"not xml", CannedReply::text("oops"), false},
        {"cut", CannedReply::xml("<xml><result>0000</result></xml>").cut(5), false},
        {"taken", CannedReply::xml("<xml><result>0000</result></xml>"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", kVote, c.reply);
        const size_t before = server.requestCount(kVote);
        feed->clickOnZanBtn(0);
        EXPECT_EQ(post.voteCnt, "6");  // shown at once
        EXPECT_EQ(feed->zanFlagArray()[0], 1);
        ASSERT_TRUE(waitRequests(kVote, before + 1));
        ASSERT_TRUE(driver.pumpUntil([&] { return feed->requestArray().empty(); }));
        EXPECT_EQ(post.voteCnt, c.kept ? "6" : "5");
        EXPECT_EQ(feed->zanFlagArray()[0], c.kept ? 1 : 0);
        if (driver.alert()) driver.pressAlertButton("确定");
    }
    EXPECT_EQ(server.lastRequest()->param("imgid"), "55");
    EXPECT_EQ(server.lastRequest()->param("uid"), "7");

    // Taking the like back, refused: the like stays.
    server.route("GET", kUnvote, CannedReply::xml("<xml><result>4003</result></xml>"));
    feed->clickOnZanBtn(0);
    EXPECT_EQ(post.voteCnt, "5");
    ASSERT_TRUE(waitRequests(kUnvote, 1));
    ASSERT_TRUE(driver.pumpUntil([&] { return feed->requestArray().empty(); }));
    EXPECT_EQ(post.voteCnt, "6");
    EXPECT_EQ(feed->zanFlagArray()[0], 1);
}

TEST_F(FeedEngineTest, CommentAndLikeListTapsOnlyAskALoggedOutViewerToLogIn) {
    auto feed = feedOf(posts(1, 1, 1));
    using Tap = void (BlogListViewController::*)(int);
    struct Case {
        const char* name;
        Tap tap;
    };
    const Case taps[] = {{"comment button", &BlogListViewController::clickOnCommentBtn},
                         {"comment list", &BlogListViewController::clickOnCommentList},
                         {"like list", &BlogListViewController::clickOnZanList}};
    for (const auto& c : taps) {
        for (const char* uid : {"", "7"}) {
            SCOPED_TRACE(std::string(c.name) + " as '" + uid + "'");
            kit::UserDefaults::standard().setString("vexa_uid", uid);
            const size_t requests = server.requestCount();
            (feed.get()->*c.tap)(0);
            driver.pump();
            auto sheet = driver.sheet();
            if (*uid) {
                EXPECT_EQ(sheet, nullptr);
            } else {
                ASSERT_NE(sheet, nullptr);
                EXPECT_EQ(sheet->title(), RequestUIViewController::kLoginSheetTitle);
                ASSERT_TRUE(driver.pressSheetButton("取消"));
            }
            EXPECT_EQ(server.requestCount(), requests);
            EXPECT_EQ(nav->topViewController(), feed);
        }
    }
}

TEST_F(FeedEngineTest, TheMemoryPictureCacheHoldsAtMostFiveAndRestartsWhenFull) {
    // Six pictures, each of its own width; the seventh answers HTML.
    server.handle("GET", "/pic", [](const razoz::test::RecordedRequest& r) {
        const int n = std::stoi(r.param("n").value_or("0"));
        if (n == 7) return CannedReply::text(png(40, 40)).withContentType("text/html");
        return CannedReply::text(png(100 + n, 50)).withContentType("image/png");
    });
    const std::string host = server.url("/pic?n=");
    auto feed = feedOf(posts(1, 7, 7, "", [&](int id) { return "<image-url>" + host + std::to_string(id) + "</image-url>"; }));
    ASSERT_EQ(feed->blogArray().size(), 7u);
    // Rows shown would bring their disk copies into memory too: none shows here.
    feed->myTableView()->setFrame(kit::Rect(0, 0, 320, 0));
    feed->downloadMainImagesFromIndex(0, 7);
    ASSERT_TRUE(driver.pumpUntil([&] {
        if (server.requestCount("/pic") < 7) return false;
        for (size_t i = 0; i < 6; ++i)
            if (!kit::DiskCache::shared().contains(StringHelper::md5(host + std::to_string(i + 1)))) return false;
        return true;
    }));
    driver.pump();
    EXPECT_EQ(server.requestCount("/pic"), 7u);
    EXPECT_EQ(feed->memoryPictureCount(), 1u);
    // The HTML reply is never cached and its post keeps the loading height.
    EXPECT_FALSE(kit::DiskCache::shared().contains(StringHelper::md5(host + "7")));
    EXPECT_EQ(feed->imageHeight(6), 310);

    // With the disk emptied, exactly one picture is still known, at its own height.
    int held = 0;
    for (int n = 1; n <= 6; ++n) kit::DiskCache::shared().remove(StringHelper::md5(host + std::to_string(n)));
    for (int n = 1; n <= 6; ++n) {
        const double h = feed->imageHeightByUrl(host + std::to_string(n));
        if (h != 310) {
            ++held;
            EXPECT_EQ(h, 50);
        }
    }
    EXPECT_EQ(held, 1);

    // Everything queued once already: a second bulk fetch asks nothing.
    feed->downloadMainImages();
    driver.pump();
    EXPECT_EQ(server.requestCount("/pic"), 7u);
}

TEST_F(FeedEngineTest, HugePicturesAndIconsAreKeptAtWhatARowShows) {
    // A PNG of a few kilobytes declaring 4000 x 4000 pixels, as every picture and icon.
    const std::string huge = razoz::test::flatPng(4000, 4000);
    ASSERT_LT(huge.size(), 32u * 1024);
    server.route("GET", "/huge.png", CannedReply::text(huge).withContentType("image/png"));
    const std::string url = server.url("/huge.png");
    auto feed = feedOf(posts(1, 2, 2, "", [&](int) {
        return "<image-url>" + url + "</image-url><user-icon>" + url + "</user-icon>";
    }));
    ASSERT_EQ(feed->blogArray().size(), 2u);
    feed->downloadMainImagesFromIndex(0, 2);
    // Decoding them takes a while on a slow build.
    ASSERT_TRUE(driver.pumpUntil([&] { return feed->memoryIconCount() == 1 && feed->memoryPictureCount() == 1; },
                                 std::chrono::seconds(30)));
    const kit::ImagePtr icon = feed->getUserIcon(StringHelper::md5(url));
    const kit::ImagePtr picture = feed->getBlogImage(StringHelper::md5(url));
    ASSERT_TRUE(icon && picture);
    EXPECT_LE(uint64_t(icon->pixelWidth()) * uint64_t(icon->pixelHeight()), kit::kOutsideIconPixels);
    // The picture with the pixels of a row's width at the screen's scale, measuring as the budget
    // alone makes it: the row keeps its height.
    const double rowPixels = std::ceil(BlogCell::kPictureWidth * kit::Screen::mainScreen().scale());
    EXPECT_EQ(picture->pixelWidth(), rowPixels);
    EXPECT_EQ(picture->size(), kit::Size(2000, 2000));
    EXPECT_EQ(feed->imageHeight(0), BlogCell::kPictureWidth);
    EXPECT_EQ(icon->pixelWidth(), std::ceil(BlogCell::kIconSide * kit::Screen::mainScreen().scale()));
    EXPECT_EQ(icon->pixelWidth(), icon->pixelHeight());
    // Nothing drawn from them is of the declared size either: the icon's crop is no larger.
    EXPECT_LE(icon->size().width * icon->size().height, double(kit::kOutsideIconPixels));

    // From the disk alone, the same budgets hold: the rows ask again, and it is decoded anew.
    feed->didReceiveMemoryWarning();
    EXPECT_FALSE(feed->getBlogImage(StringHelper::md5(url)));
    feed->myTableView()->reloadData();
    ASSERT_TRUE(driver.pumpUntil([&] { return feed->memoryPictureCount() == 1; }));
    const kit::ImagePtr fromDisk = feed->getBlogImage(StringHelper::md5(url));
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->pixelWidth(), rowPixels);
    EXPECT_EQ(fromDisk->size(), kit::Size(2000, 2000));
}

// The picture cache keeps to its bytes whatever its count: a picture that would pass them empties
// it first (the disk keeps them all), one that fits joins what is there.
TEST_F(FeedEngineTest, APictureThatWouldPassTheCachesBytesEmptiesItFirst) {
    // Pictures nearly as large as the decoding budget lets through, no wider than a row shows (so
    // they come whole), and small ones.
    server.route("GET", "/big.png", CannedReply::text(razoz::test::flatPng(600, 6000)).withContentType("image/png"));
    server.route("GET", "/small.png", CannedReply::text(png(40, 30)).withContentType("image/png"));
    const std::vector<std::string> urls = {server.url("/big.png?1"), server.url("/small.png?2"),
                                           server.url("/big.png?3"), server.url("/small.png?4")};
    // Their posts come after a screenful without pictures: only the test asks for them, in turn.
    const int first = 10;
    auto feed = feedOf(posts(0, first + 4, first + 4, "", [&](int id) {
        return id < first ? std::string() : "<image-url>" + urls[size_t(id - first)] + "</image-url>";
    }));
    ASSERT_EQ(feed->blogArray().size(), size_t(first) + 4);
    ASSERT_EQ(server.requestCount("/big.png") + server.requestCount("/small.png"), 0u);
    struct Step {
        size_t pictures;  // held after it
        bool emptied;     // the ones before went
    };
    const Step steps[] = {{1, false}, {2, false}, {1, true}, {2, false}};
    size_t bigBytes = 0;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(urls[i]);
        const size_t before = feed->memoryCacheBytes();
        // One at a time: the disk takes each in the turn that puts it in memory.
        feed->downloadMainImagesFromIndex(first + int(i), 1);
        ASSERT_TRUE(driver.pumpUntil([&] { return kit::DiskCache::shared().contains(StringHelper::md5(urls[i])); }));
        const size_t added = feed->getBlogImage(StringHelper::md5(urls[i]))->byteCount();
        if (i == 0) {
            bigBytes = added;
            ASSERT_LE(bigBytes, BlogListViewController::kMemoryCacheBytes);
            ASSERT_GT(2 * bigBytes, BlogListViewController::kMemoryCacheBytes) << "two must not fit";
        }
        EXPECT_EQ(feed->memoryPictureCount(), steps[i].pictures);
        EXPECT_EQ(feed->memoryCacheBytes(), steps[i].emptied ? added : before + added);
        EXPECT_LE(feed->memoryCacheBytes(), BlogListViewController::kMemoryCacheBytes);
    }
    // With the disk emptied, the pictures since the cache emptied are the ones still known.
    for (const auto& url : urls) kit::DiskCache::shared().remove(StringHelper::md5(url));
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(feed->getBlogImage(StringHelper::md5(urls[i])) != nullptr, i >= 2) << urls[i];
}

TEST_F(FeedEngineTest, ThumbnailsEnterTheCacheOnlyAsPictures) {
    server.route("GET", "/thumb/good", CannedReply::text(png(20, 20)).withContentType("image/jpeg; charset=x"));
    server.route("GET", "/thumb/page", CannedReply::text("<html>no</html>").withContentType("text/html"));
    server.route("GET", "/thumb/cut", CannedReply::text(png(20, 20)).withContentType("image/png").cut(30));
    server.route("GET", "/thumb/lie", CannedReply::text("not a picture").withContentType("image/png"));
    const std::vector<std::string> names = {"good", "page", "cut", "lie", "held"};
    kit::DiskCache::shared().storeData(StringHelper::md5(server.url("/thumb/held")), png(4, 4));
    auto feed = feedOf(posts(0, 5, 5, "", [&](int id) {
        return "<thumb-url>" + server.url("/thumb/" + names[size_t(id)]) + "</thumb-url>";
    }));
    feed->downloadThrumb();
    auto thumbs = feed->queueArray().back();  // the queue the fetch made
    ASSERT_TRUE(driver.pumpUntil([&] {
        size_t asked = 0;
        for (const auto& name : names) asked += server.requestCount("/thumb/" + name);
        // Replies are checked on workers.
        return asked == 4 && thumbs->operationCount() == 0 && razoz::test::backgroundIdle();
    }));
    driver.pump();
    EXPECT_EQ(server.requestCount("/thumb/held"), 0u);
    for (const char* name : {"page", "cut", "lie"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(kit::DiskCache::shared().contains(StringHelper::md5(server.url(std::string("/thumb/") + name))));
    }
    EXPECT_TRUE(kit::DiskCache::shared().contains(StringHelper::md5(server.url("/thumb/good"))));
}

TEST_F(FeedEngineTest, APositionLinkOpensTheMapWhereTheLookupSays) {
    auto feed = feedOf(posts(1, 1, 1));
    struct Case {
        const char* name;
        CannedReply reply;
        std::string latitude, longitude;
    };
    const Case cases[] = {
        {"answered", CannedReply::text("31.25,121.45"), "31.25", "121.45"},
        {"garbage", CannedReply::text("<html>31,121</html>"), "31.2", "121.4"},
        {"out of range", CannedReply::text("95.0,121.45"), "31.2", "121.4"},
        {"500", CannedReply::text("31.25,121.45", 500), "31.2", "121.4"},
        {"failed", CannedReply::text("31.25,121.45").cut(3), "31.2", "121.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", kGps, c.reply);
        const size_t before = server.requestCount(kGps);
        feed->clickContentLabel("gps://31.2,121.4");
        ASSERT_TRUE(driver.pumpUntil([&] { return feed->presentedViewController() != nullptr; }));
        EXPECT_EQ(server.requestCount(kGps), before + 1);
        EXPECT_EQ(server.lastRequest()->param("lat"), "31.2");
        auto stack = std::dynamic_pointer_cast<kit::NavigationController>(feed->presentedViewController());
        ASSERT_TRUE(stack);
        auto map = std::dynamic_pointer_cast<GoogleMapViewController>(stack->topViewController());
        ASSERT_TRUE(map);
        EXPECT_EQ(map->latitude, c.latitude);
        EXPECT_EQ(map->longitude, c.longitude);
        feed->dismissViewController(false);
        driver.pump();
    }
    // A link that is no position asks nothing and opens nothing.
    const size_t before = server.requestCount(kGps);
    feed->clickContentLabel("gps://abc,121.4");
    driver.pump();
    EXPECT_EQ(server.requestCount(kGps), before);
    EXPECT_EQ(feed->presentedViewController(), nullptr);
}
