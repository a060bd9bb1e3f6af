// The feed's pictures that the disk cache holds: a page is measured from the pictures' headers,
// its rows show the loading picture until workers have decoded theirs, and a picture many rows
// show is decoded once; a thumbnail reply is kept on its header's word.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/StringHelper.h"
#include "Classes/community/BlogCell.h"
#include "Classes/community/TopicBlogListViewController.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Exif.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "tests/community/FeedFixture.h"
#include "tests/support/Background.h"
#include "tests/support/FlatPng.h"

using namespace feed_test;

namespace {

const char* const kLoading = "blogImageLoading.png";

// A JPEG stored w x h whose EXIF says it shows turned a quarter (h x w).
std::string sidewaysJpeg(int w, int h) {
    auto plain = kit::Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 120));
    kit::ExifProperties turn;
    turn.orientation = 6;
    return kit::exif::write(plain->jpegData(0.8).value_or(""), turn).value_or("");
}

struct CachedPicturesTest : FeedTest {
    const std::string keyword = "面";

    // A topic feed on screen that reads its first page from the disk cache: the page is read,
    // measured and shown within this call, as a reply's handler would. The service fails, so
    // the page stays.
    std::shared_ptr<TopicBlogListViewController> feedFromCache(const std::string& page) {
        const std::string path = TopicBlogListViewController::firstPagePath(keyword);
        kit::DiskCache::shared().storeData(StringHelper::md5(NetworkUtils::creatRequestWWAN2(path)), page);
        server.route("GET", kSearch, CannedReply::xml("", 500));
        auto feed = push(std::make_shared<TopicBlogListViewController>());
        feed->setUpTopicListWithKeyword(keyword);
        return feed;
    }
    static BlogCell* cellAt(BlogListViewController& feed, int row) {
        return dynamic_cast<BlogCell*>(feed.myTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, row)).get());
    }
    static std::vector<int> visibleRows(BlogListViewController& feed) {
        std::vector<int> rows;
        for (const auto& ip : feed.myTableView()->indexPathsForVisibleRows())
            if (size_t(ip.section) < feed.blogArray().size()) rows.push_back(ip.section);
        return rows;
    }
    static bool showsLoading(BlogListViewController& feed, int row) {
        BlogCell* cell = cellAt(feed, row);
        return cell && cell->mainImageView->image() == kit::Image::named(kLoading);
    }
    bool poolIdle() {
        return driver.pumpUntil([] { return razoz::test::backgroundIdle(); }) && (driver.pump(), true);
    }
};

}  // namespace

TEST_F(CachedPicturesTest, APageIsMeasuredFromHeadersAndItsRowsShowPicturesOnlyOnceWorkersDecodedThem) {
    struct Picture {
        const char* name;
        std::string bytes;
        double height;  // of the picture in its row
        bool shows;
    };
    const std::vector<Picture> pictures = {
        {"small.png", *kit::Image::createRGBA(100, 50, std::vector<uint8_t>(100 * 50 * 4, 9))->pngData(), 50, true},
        {"side.jpg", sidewaysJpeg(300, 200), 300, true},  // shows 200 x 300: at its own height
        // A few kilobytes declaring 4000 x 2000: measured as declared, decoded within the budget.
        {"wide.png", razoz::test::flatPng(4000, 2000), 155, true},
        // Larger than any picture shown from outside: measured as loading, and it stays so.
        {"huge.png", razoz::test::flatPng(8000, 8000), 310, false},
    };
    std::vector<std::string> urls;
    for (const auto& p : pictures) {
        urls.push_back(server.url(std::string("/p/") + p.name));
        kit::DiskCache::shared().storeData(StringHelper::md5(urls.back()), p.bytes);
        server.route("GET", std::string("/p/") + p.name, CannedReply::text("gone", 404));
    }
    auto feed = feedFromCache(
        posts(1, 4, 4, "", [&](int id) { return "<image-url>" + urls[size_t(id - 1)] + "</image-url>"; }));

    // The handler has returned: every row measured, the rows on screen showing the loading
    // picture, nothing decoded yet.
    ASSERT_EQ(feed->blogArray().size(), 4u);
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(feed->imageHeight(i), pictures[i].height) << pictures[i].name;
    const std::vector<int> shown = visibleRows(*feed);
    ASSERT_FALSE(shown.empty());
    ASSERT_LT(shown.back(), 2);  // the two small rows are on screen, the large ones below
    for (int row : shown) EXPECT_TRUE(showsLoading(*feed, row)) << row;
    EXPECT_EQ(feed->memoryPictureCount(), 0u);

    // Once the pool has run, the rows on screen show their pictures, as they show; the rows
    // keep their heights, and the rows below were never decoded.
    ASSERT_TRUE(driver.pumpUntil([&] {
        for (int row : shown)
            if (showsLoading(*feed, row)) return false;
        return true;
    }));
    EXPECT_EQ(cellAt(*feed, 0)->mainImageView->image()->size(), kit::Size(100, 50));
    if (shown.size() > 1) {
        EXPECT_EQ(cellAt(*feed, 1)->mainImageView->image()->size(), kit::Size(200, 300));
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(feed->imageHeight(i), pictures[i].height) << pictures[i].name;
    EXPECT_EQ(feed->memoryPictureCount(), shown.size());
    for (size_t i = 2; i < urls.size(); ++i) EXPECT_FALSE(feed->getBlogImage(StringHelper::md5(urls[i])));

    // Further down, the large picture shows within its budget; the one larger than any shown
    // keeps the loading picture (its copy is no picture, and the service has none).
    feed->myTableView()->setContentOffset(feed->myTableView()->maximumOffset());
    ASSERT_TRUE(driver.pumpUntil([&] { return cellAt(*feed, 2) && !showsLoading(*feed, 2); }));
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount("/p/huge.png") == 1; }));
    ASSERT_TRUE(poolIdle());
    const kit::ImagePtr wide = cellAt(*feed, 2)->mainImageView->image();
    EXPECT_LE(uint64_t(wide->pixelWidth()) * uint64_t(wide->pixelHeight()), kit::kOutsidePicturePixels);
    EXPECT_TRUE(showsLoading(*feed, 3));
    EXPECT_EQ(feed->imageHeight(2), 155);
    EXPECT_EQ(feed->imageHeight(3), 310);
}

TEST_F(CachedPicturesTest, APictureManyRowsShowIsDecodedOnceForThemAll) {
    const std::string url = server.url("/p/same.png");
    kit::DiskCache::shared().storeData(
        StringHelper::md5(url), *kit::Image::createRGBA(20, 20, std::vector<uint8_t>(20 * 20 * 4, 9))->pngData());
    auto feed = feedFromCache(posts(1, 10, 10, "", [&](int) { return "<image-url>" + url + "</image-url>"; }));
    const std::vector<int> shown = visibleRows(*feed);
    ASSERT_GE(shown.size(), 2u);
    ASSERT_TRUE(driver.pumpUntil([&] {
        for (int row : shown)
            if (showsLoading(*feed, row)) return false;
        return true;
    }));
    // One decode: every row shows the very same picture.
    std::set<const kit::Image*> seen;
    for (int row : shown) seen.insert(cellAt(*feed, row)->mainImageView->image().get());
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(server.requestCount("/p/same.png"), 0u);
}

TEST_F(CachedPicturesTest, AThumbnailIsKeptOnItsHeadersWordWithoutBeingDecoded) {
    const std::string good = *kit::Image::createRGBA(20, 20, std::vector<uint8_t>(20 * 20 * 4, 9))->pngData();
    struct Case {
        const char* name;
        std::string body;
        bool kept;
    };
    const Case cases[] = {
        {"picture", good, true},
        // A picture's header and junk after it: whether its pixels decode is found when a row
        // shows it, on a worker.
        {"header", good.substr(0, 33) + std::string(200, 'x'), true},
        {"huge", razoz::test::flatPng(8000, 8000), false},  // larger than any shown
        {"html", "<html></html>", false},
    };
    for (const Case& c : cases)
        server.route("GET", std::string("/t/") + c.name, CannedReply::text(c.body).withContentType("image/png"));
    server.route("GET", kSearch, CannedReply::xml(posts(1, 4, 4, "", [&](int id) {
                     return "<thumb-url>" + server.url(std::string("/t/") + cases[id - 1].name) + "</thumb-url>";
                 })));
    auto feed = push(std::make_shared<TopicBlogListViewController>());
    feed->setUpTopicListWithKeyword(keyword);
    settle(*feed);
    feed->downloadThrumb();
    auto thumbs = feed->queueArray().back();
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount() >= 5 && thumbs->operationCount() == 0; }));
    driver.pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::DiskCache::shared().contains(StringHelper::md5(server.url(std::string("/t/") + c.name))),
                  c.kept);
    }
}
