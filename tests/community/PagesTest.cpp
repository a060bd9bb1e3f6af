// The pages a post or a member page opens: a work's pieces, one post, a member's works and the
// follow and fan lists, against the fixture server.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "Classes/accounts/UserViewController.h"
#include "Classes/accounts/model/User.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/StringHelper.h"
#include "Classes/community/BlogCell.h"
#include "Classes/community/FollowerViewController.h"
#include "Classes/community/OnlyOneBlogViewController.h"
#include "Classes/community/PersonalBlogListViewController.h"
#include "Classes/community/RichPicViewController.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/net/DiskCache.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PullToRefreshHeader.h"
#include "tests/community/FeedFixture.h"
#include "tests/support/Background.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using razoz::test::CannedReply;

// These are the service paths as the fixture server receives them, for a work, a member's works,
// the follower lists, the follow toggle and a single post.
const std::string kWork = "/dedide/dodoziva/MobileAPI/Blog/get_blog_info.php";
const std::string kWorks = "/dedide/dodoziva/MobileAPI/Blog/blog_list.php";
const std::string kFollowers = "/dedide/dodoziva/MobileAPI/DizeVude/follower.php";
const std::string kFollow = "/dedide/dodoziva/MobileAPI/DizeVude/set_follow.php";
const std::string kOnePost = "/dedide/dodoziva/MobileAPI/DizeVude/blog_info.php";

// A picture whose top-left corner is red and the rest grey, as it should show.
kit::ImagePtr marked(int w, int h) {
    // Pixels are four RGBA bytes in row-major order. The mark covers the first quarter of each
    // side, e.g. x < 250 and y < 375 for 1000 x 1500.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* o = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const bool mark = x < w / 4 && y < h / 4;
            o[0] = mark ? 230 : 128;
            o[1] = mark ? 20 : 128;
            o[2] = mark ? 20 : 128;
            o[3] = 255;
        }
    return kit::Image::createRGBA(w, h, std::move(px));
}

// The same picture stored turned a quarter back, with the EXIF tag 6 that turns it upright.
std::string sidewaysJpeg(int w, int h) {
    auto up = marked(w, h);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    const auto src = up->rgbaPremultipliedBytes();
    // The stored picture swaps its sides: for w 200 and h 300 it is 300 wide and 200 tall.
    const int sw = h, sh = w;
    for (int sy = 0; sy < sh; ++sy)
        for (int sx = 0; sx < sw; ++sx) {
            // Each stored pixel (sx, sy) copies upright pixel (w-1-sy, sx), so stored (0, 0) takes
            // upright (199, 0). The upright top-left mark therefore lands at the stored picture's
            // bottom-left.
            const int ux = sh - 1 - sy, uy = sx;
            std::copy_n(&src[(size_t(uy) * size_t(w) + size_t(ux)) * 4], 4, &px[(size_t(sy) * size_t(sw) + size_t(sx)) * 4]);
        }
    // Encoded at quality 0.95 so that the mark's red survives compression well enough for the
    // colour checks.
    const std::string jpeg = *kit::Image::createRGBA(sw, sh, std::move(px))->jpegData(0.95);
    std::string tiff("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string app1 = "\xFF\xE1";
    // The APP1 length takes two bytes with the high byte zero. Its value counts the length bytes
    // themselves, so it is the payload size plus 2: 6 + 26 + 2 = 34.
    app1 += char(0);
    app1 += char(payload.size() + 2);
    // The new segment goes right after the first two bytes of the JPEG, its start marker, ahead of
    // every other segment.
    return jpeg.substr(0, 2) + app1 + payload + jpeg.substr(2);
}

// Builds a successful work reply with the given title and text, a fixed author, and one piece per
// URL, each piece with the same title.
std::string work(const std::string& title, const std::string& content, const std::vector<std::string>& pieces) {
    std::string out = "<xml><result>0000</result><blog><title>" + title + "</title><content>" + content +
                      "</content><user-id>100001</user-id><user-name>陈小厨</user-name><items>";
    for (const auto& url : pieces) out += "<item><title>好吃</title><image-url>" + url + "</image-url></item>";
    return out + "</items></blog></xml>";
}

// Counts directory entries other than . and ..; a directory that cannot be opened counts as zero.
size_t filesIn(const std::string& dir) {
    size_t n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (auto* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
        closedir(d);
    }
    return n;
}

struct PagesTest : feed_test::FeedTest {
    // setAid starts the work request, so callers route the reply before calling this.
    std::shared_ptr<RichPicViewController> openWork(const std::string& aid, const std::string& bid) {
        auto w = push(std::make_shared<RichPicViewController>());
        w->setAid(aid, bid);
        return w;
    }
    int rows(kit::TableView* tv) { return tv->dataSource()->tableViewNumberOfRowsInSection(tv, 0); }
    double height(RichPicViewController& w, int row) {
        return w.tableViewHeightForRowAtIndexPath(w.tableView().get(), kit::IndexPath::forRow(row, 0));
    }
};

// --- a work's pieces

TEST_F(PagesTest, WorkColumnRowsAndHeights) {
    server.route("GET", kWork, CannedReply::xml(work("", "", {})));
    auto w = openWork("100001", "7001");
    // A reload count above one means the table reloaded again after the reply, and not just on
    // first display.
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount(kWork) == 1 && w->tableView()->reloadCount() > 1; }));
    driver.pump();
    const auto asked = server.requestsTo(kWork).at(0);
    EXPECT_EQ(asked.param("aid"), "100001");
    EXPECT_EQ(asked.param("bid"), "7001");
    // With no pieces, the column still has its title row and its text row.
    EXPECT_EQ(rows(w->tableView().get()), 2);  // no pieces: title and text
    EXPECT_EQ(height(*w, 0), 20);                // no title
    EXPECT_EQ(height(*w, 1), 30);                // no text

    // A tall picture: 1000 x 1500 shows 320 x 480 and is kept as 640 x 960 pixels.
    server.route("GET", "/p/tall.jpg", CannedReply::text(*marked(1000, 1500)->jpegData(0.9)).withContentType("image/jpeg"));
    const std::string url = server.url("/p/tall.jpg");
    server.route("GET", kWork, CannedReply::xml(work("周末", "做法", {url})));
    auto w2 = openWork("100001", "7002");
    // A memory image appearing means the piece was downloaded, decoded and scaled.
    ASSERT_TRUE(driver.pumpUntil([&] { return w2->memoryImage(url) != nullptr; }));
    EXPECT_EQ(rows(w2->tableView().get()), 3);
    // Kept at twice the shown 320 x 480: 1000 scaled by 0.32 is 320, and 1500 by the same factor
    // is 480, each doubled.
    EXPECT_EQ(w2->memoryImage(url)->pixelWidth(), 640);
    EXPECT_EQ(w2->memoryImage(url)->pixelHeight(), 960);
    // The picture row is taller than the 480-point picture plus 20, but shorter than plus 50.
    EXPECT_GT(height(*w2, 1), 480 + 20);
    EXPECT_LT(height(*w2, 1), 480 + 20 + 30);
    EXPECT_GT(height(*w2, 2), 30);  // a text row sized to its text
    // The disk cache key is the MD5 of the piece URL.
    EXPECT_TRUE(kit::DiskCache::shared().contains(StringHelper::md5(url)));
}

TEST_F(PagesTest, ASidewaysPieceIsTurnedUprightBeforeScaling) {
    // The picture is stored 300 x 200 with the turning tag; upright it is 200 x 300, which scales
    // to 320 x 480 shown and 640 x 960 kept.
    server.route("GET", "/p/side.jpg", CannedReply::text(sidewaysJpeg(200, 300)).withContentType("image/jpeg"));
    const std::string url = server.url("/p/side.jpg");
    server.route("GET", kWork, CannedReply::xml(work("侧", "", {url})));
    auto w = openWork("1", "2");
    ASSERT_TRUE(driver.pumpUntil([&] { return w->memoryImage(url) != nullptr; }));
    auto image = w->memoryImage(url);
    ASSERT_EQ(image->pixelWidth(), 640);
    ASSERT_EQ(image->pixelHeight(), 960);  // upright: taller than wide
    const auto px = image->rgbaPremultipliedBytes();
    // Reads the red byte of a kept pixel, at 640 pixels per row.
    auto red = [&](int x, int y) { return px[(size_t(y) * 640 + size_t(x)) * 4]; };
    // Scaled up, the upright mark covers x < 160 and y < 240; grey reads 128, which leaves room
    // under the 160 limit for JPEG drift.
    EXPECT_GT(red(20, 20), 200);    // the mark stays top-left
    EXPECT_LT(red(620, 20), 160);
    EXPECT_LT(red(20, 940), 160);
}

TEST_F(PagesTest, PiecesDownloadOnceEachAndLeaveNoTemporaryFile) {
    server.route("GET", "/p/a.png", CannedReply::text(*marked(64, 64)->pngData()).withContentType("image/png"));
    server.route("GET", "/p/page.html", CannedReply::text("<html>no</html>").withContentType("text/html"));
    server.route("GET", "/p/fake.jpg", CannedReply::text("<html>no</html>").withContentType("image/jpeg"));
    const std::string a = server.url("/p/a.png"), html = server.url("/p/page.html"), fake = server.url("/p/fake.jpg");
    // Four pieces from three URLs: the same picture twice, an HTML page, and an HTML body served
    // as JPEG.
    server.route("GET", kWork, CannedReply::xml(work("三", "", {a, a, html, fake})));
    auto w = openWork("1", "2");
    // Scrolled to the end as the pieces come, so that every row is asked for.
    ASSERT_TRUE(driver.pumpUntil([&] {
        // Moving to the end on every pump makes the table ask for each row, and so for each piece,
        // as rows are added.
        w->tableView()->setContentOffset(w->tableView()->maximumOffset());
        // The service has answered once the downloads' files are gone.
        return w->memoryImage(a) && server.requestCount("/p/page.html") == 1 && server.requestCount("/p/fake.jpg") == 1 &&
               w->picturesInWork() == 0 && filesIn(kit::Paths::tmp()) == 0;
    }));
    driver.pump();
    w->tableView()->reloadData();
    driver.pump();
    // The repeated URL was fetched only once.
    EXPECT_EQ(server.requestCount("/p/a.png"), 1u);
    // There are three download entries, one per distinct URL.
    EXPECT_EQ(w->imgsDownload().size(), 3u);
    // The HTML page never becomes a memory image.
    EXPECT_FALSE(w->memoryImage(html));
    EXPECT_FALSE(kit::DiskCache::shared().contains(StringHelper::md5(fake)));  // not a picture: never stored
    EXPECT_EQ(filesIn(kit::Paths::tmp()), 0u);
}

// The picture door stopped, as at quit, until the scope ends.
struct StoppedDoor {
    // Shutting the shared picture service down in the constructor and restarting it in the
    // destructor confines the stopped state to one scope, even when an assertion returns early.
    StoppedDoor() { kit::outside_pictures::shutdown(); }
    ~StoppedDoor() { kit::outside_pictures::restart(); }
};

// Every decode of the door held until let go.
struct HeldDecodes {
    std::promise<void> opened;
    // Every held decode blocks on this shared future until release sets the promise.
    std::shared_future<void> open = opened.get_future().share();
    std::atomic<bool> came{false}, released{false};
    HeldDecodes() {
        // The hook runs inside each decode: it records that a decode began and then blocks until
        // released.
        kit::outside_pictures::setDecodeHook([this](const kit::PictureSource&, const std::atomic<bool>&) {
            came = true;
            open.wait();
        });
    }
    ~HeldDecodes() {
        // Releasing first lets the blocked decodes finish, so the wait for no running and no
        // queued decodes can end; only then is the hook cleared.
        release();
        kit::outside_pictures::waitForCounts([](const auto& c) { return c.running == 0 && c.queued == 0; });
        kit::outside_pictures::setDecodeHook({});
    }
    void release() {
        // exchange lets release run once, since a promise's value can be set only once and a
        // second set would throw.
        if (!released.exchange(true)) opened.set_value();
    }
};

// However a piece's download ends, the screen's count of pictures in work settles and its
// file goes.
TEST_F(PagesTest, ADownloadTheDoorNeverAnswersLeavesNoCountAndNoFile) {
    server.route("GET", "/p/a.png", CannedReply::text(*marked(64, 64)->pngData()).withContentType("image/png"));
    const std::string url = server.url("/p/a.png");
    server.route("GET", kWork, CannedReply::xml(work("停", "", {url})));
    {
        // The download lands after the app began to quit: the door takes no more asks.
        StoppedDoor stopped;
        auto w = openWork("1", "2");
        // The condition holds once the piece was fetched, background work is idle and the main run
        // loop has nothing pending, so every handler for the download has run.
        ASSERT_TRUE(driver.pumpUntil([&] {
            return server.requestCount("/p/a.png") == 1 && razoz::test::backgroundIdle() &&
                   kit::RunLoop::main().pendingWork({}) == 0;
        }));
        driver.pump();
        // The stopped service took nothing, yet the count came back to zero and the temporary file
        // was removed.
        EXPECT_EQ(w->picturesInWork(), 0);
        EXPECT_EQ(filesIn(kit::Paths::tmp()), 0u);
        EXPECT_FALSE(kit::DiskCache::shared().contains(StringHelper::md5(url)));
        nav->popViewController(false);
        driver.pump();
    }
    {
        // The screen goes while its picture decodes: the answer and the file go with it.
        HeldDecodes held;
        auto w = openWork("1", "3");
        // came is set from the decode hook, so the download is in hand and its decode is held.
        ASSERT_TRUE(driver.pumpUntil([&] { return held.came.load(); }));
        EXPECT_EQ(w->picturesInWork(), 1);
        // While the decode is held, the piece counts as in work and its downloaded file still
        // exists.
        EXPECT_EQ(filesIn(kit::Paths::tmp()), 1u);
        std::weak_ptr<RichPicViewController> gone = w;
        nav->popViewController(false);
        // Dropping the last strong reference after the pop lets the screen be destroyed while its
        // decode is still held, and the weak pointer confirms it.
        w.reset();
        driver.pump();
        ASSERT_TRUE(gone.expired());
        // Released after the screen is gone, the decode's result has no screen to reach, yet its
        // file must still be removed and nothing cached.
        held.release();
        ASSERT_TRUE(driver.pumpUntil([] { return razoz::test::backgroundIdle(); }));
        driver.pump();
        EXPECT_EQ(filesIn(kit::Paths::tmp()), 0u);
        EXPECT_FALSE(kit::DiskCache::shared().contains(StringHelper::md5(url)));
    }
}

TEST_F(PagesTest, NewKeysCancelTheWorkStillComing) {
    // Replies are served in order: the first, with the old title, is held back 0.3 s, and the
    // second answers at once.
    server.route("GET", kWork, std::vector<CannedReply>{CannedReply::xml(work("旧的", "", {})).delayed(0.3),
                                                       CannedReply::xml(work("新的", "", {}))});
    auto w = push(std::make_shared<RichPicViewController>());
    w->setAid("1", "1");
    ASSERT_TRUE(waitRequests(kWork, 1));
    // The new keys arrive while the first request is still out; this request carries item_id and
    // item_type instead of aid and bid.
    w->setItem_id("88", "3");
    ASSERT_TRUE(driver.pumpUntil([&] { return w->blogTitle() == "新的"; }));
    // Waits until the delayed first reply has also been served, to show it did not replace the new
    // title.
    ASSERT_TRUE(driver.pumpUntil([&] { return server.inFlight() == 0; }));
    driver.pump();
    EXPECT_EQ(w->blogTitle(), "新的");
    EXPECT_EQ(server.requestsTo(kWork).at(1).param("item_id"), "88");
    EXPECT_EQ(server.requestsTo(kWork).at(1).param("item_type"), "3");
}

TEST_F(PagesTest, BadWorkRepliesLeaveTheColumnEmpty) {
    // A success with no blog, a refused code with a blog, a cut-off document and plain text; each
    // must fail to parse and leave the title and items empty.
    const char* replies[] = {"<xml><result>0000</result></xml>", "<xml><result>1001</result><blog><title>x</title></blog></xml>",
                             "<xml><result>0000</result><blog><title>cut", "not xml at all"};
    for (const char* body : replies) {
        SCOPED_TRACE(body);
        // Parsed directly on a screen that was never pushed, so no request is involved.
        RichPicViewController w;
        EXPECT_FALSE(w.parseXmlData(body));
        EXPECT_EQ(w.blogTitle(), "");
        EXPECT_TRUE(w.items().empty());
    }
}

// --- a member's works

std::string worksReply(int total, int from, int count) {
    // Builds a works page with the given total and count works starting at from. Ids are 7000 plus
    // the index, e.g. 7012 for index 12, and each work has an empty image and type 7.
    std::string out = "<xml><total>" + std::to_string(total) + "</total>";
    for (int i = from; i < from + count; ++i)
        out += "<blog><blog-id>" + std::to_string(7000 + i) + "</blog-id><title>作品" + std::to_string(i) +
               "</title><image-url></image-url><type>7</type></blog>";
    return out + "</xml>";
}

std::shared_ptr<User> member(const std::string& id) {
    auto u = std::make_shared<User>();
    u->userid = id;
    return u;
}

TEST_F(PagesTest, WorksListRowsByTotal) {
    struct Case {
        int total, first;
        int rows;
        std::string countText;
    } cases[] = {{0, 0, 1, "暂时没有美食作品呢！"}, {7, 7, 8, "共7组美食作品"}, {25, 10, 12, "共25组美食作品"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        server.route("GET", kWorks, CannedReply::xml(worksReply(c.total, 0, c.first)));
        auto list = push(PersonalBlogListViewController::initWithVexaUser(member("100001")));
        // Waits until recordNum reaches zero or more, which the first reply brings about.
        ASSERT_TRUE(driver.pumpUntil([&] { return list->recordNum() >= 0; }));
        driver.pump();
        auto* tv = list->tv().get();
        EXPECT_EQ(rows(tv), c.rows);
        // Row 0 carries the count text.
        EXPECT_EQ(tv->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0))->textLabel().text(), c.countText);
        EXPECT_FALSE(list->loadingView()->isAnimating());
        const auto first = server.requestsTo(kWorks).back();
        EXPECT_EQ(first.param("s"), "0");
        EXPECT_EQ(first.param("l"), "10");
        EXPECT_EQ(first.param("uid"), "100001");
        // Each case's first page asks from 0 for 10, with the member's id and type 7.
        EXPECT_EQ(first.param("tid"), "7");
        // Dragging past the end of a short list asks for nothing.
        const size_t asked = server.requestCount(kWorks);
        // With every work held, ending a drag asks for nothing.
        list->scrollViewDidEndDragging(tv, false);
        EXPECT_EQ(server.requestCount(kWorks), asked);
        nav->popViewController(false);
        driver.pump();
    }
}

TEST_F(PagesTest, WorksPageOnByTheLoadMoreRowUntilAllAreHeld) {
    // Three pages are served in turn: 10, 10, and the last 5 of 25.
    server.route("GET", kWorks, std::vector<CannedReply>{CannedReply::xml(worksReply(25, 0, 10)),
                                                        CannedReply::xml(worksReply(25, 10, 10)),
                                                        CannedReply::xml(worksReply(25, 20, 5))});
    auto list = push(PersonalBlogListViewController::initWithVexaUser(member("100002")));
    ASSERT_TRUE(driver.pumpUntil([&] { return list->blog().size() == 10; }));
    auto* tv = list->tv().get();
    for (size_t held : {10u, 20u}) {
        // The last row is the load-more row; selecting it asks for the next page, starting at the
        // count held.
        list->tableViewDidSelectRowAtIndexPath(tv, kit::IndexPath::forRow(rows(tv) - 1, 0));
        ASSERT_TRUE(driver.pumpUntil([&] { return list->blog().size() > held && !list->isLoading(); }));
        const auto asked = server.requestsTo(kWorks).back();
        EXPECT_EQ(asked.param("s"), std::to_string(held));
        EXPECT_EQ(asked.param("l"), "10");
        EXPECT_EQ(asked.param("tid"), "7");
    }
    EXPECT_EQ(list->blog().size(), 25u);
    EXPECT_EQ(rows(tv), 26);  // no load-more row any more

    // A work row opens its pieces for that member.
    list->tableViewDidSelectRowAtIndexPath(tv, kit::IndexPath::forRow(3, 0));
    driver.pump();
    auto pieces = std::dynamic_pointer_cast<RichPicViewController>(nav->topViewController());
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->aid(), "100002");
    EXPECT_EQ(pieces->bid(), "7002");
}

TEST_F(PagesTest, ANewPageRequestDropsTheOneBeforeIt) {
    // The second reply is delayed 0.3 s, so the third, answering the repeated request, arrives
    // first.
    server.route("GET", kWorks, std::vector<CannedReply>{CannedReply::xml(worksReply(25, 0, 10)),
                                                        CannedReply::xml(worksReply(25, 10, 10)).delayed(0.3),
                                                        CannedReply::xml(worksReply(25, 10, 10))});
    auto list = push(PersonalBlogListViewController::initWithVexaUser(member("100003")));
    ASSERT_TRUE(driver.pumpUntil([&] { return list->blog().size() == 10; }));
    auto* tv = list->tv().get();
    list->requestMore(false);
    ASSERT_TRUE(waitRequests(kWorks, 2));
    list->requestMore(false);  // a tap asks again even while loading
    ASSERT_TRUE(driver.pumpUntil([&] { return list->blog().size() == 20; }));
    ASSERT_TRUE(driver.pumpUntil([&] { return server.inFlight() == 0; }));
    driver.pump();
    // Once the delayed reply has also landed, the list still holds 20, so the dropped request's
    // reply was discarded.
    EXPECT_EQ(list->blog().size(), 20u);  // the late reply appended nothing
    // The count row, 20 works and the load-more row.
    EXPECT_EQ(rows(tv), 22);
}

// --- follows and fans

std::string usersReply(int total, int count, const std::string& followed = "0") {
    // Names carry an escaped ampersand that the list must decode; ids are 2000 followed by the
    // index, e.g. 20000 for index 0.
    std::string out = "<xml><total>" + std::to_string(total) + "</total>";
    for (int i = 0; i < count; ++i)
        out += "<user><user-id>2000" + std::to_string(i) + "</user-id><user-name>吃&amp;货" + std::to_string(i) +
               "</user-name><user-icon></user-icon><is-followed>" + followed + "</is-followed></user>";
    return out + "</xml>";
}

TEST_F(PagesTest, FanAndFollowListsCountTheirMembers) {
    server.route("GET", kFollowers, CannedReply::xml(usersReply(3, 3)));
    // The arguments are the title, the viewer id and the member whose list is shown; the request
    // sends them as vid and uid.
    auto fans = push(std::make_shared<FollowerViewController>("粉丝", "10086", "100001"));
    ASSERT_TRUE(driver.pumpUntil([&] { return fans->followers().size() == 3; }));
    driver.pump();
    auto* tv = fans->tv().get();
    // Three members plus the count row.
    EXPECT_EQ(rows(tv), 4);
    EXPECT_NE(driver.findByText("共有3名粉丝"), nullptr);
    EXPECT_EQ(fans->followers()[0].username, "吃&货0");
    auto asked = server.requestsTo(kFollowers).back();
    EXPECT_EQ(asked.param("uid"), "100001");
    EXPECT_EQ(asked.param("vid"), "10086");
    // This list, opened with the fans title, asks with followed=1; the list opened with the other
    // title asks with 0.
    EXPECT_EQ(asked.param("followed"), "1");
    for (int r = 1; r <= 3; ++r) {
        auto cell = std::dynamic_pointer_cast<FollowerCell>(tv->cellForRowAtIndexPath(kit::IndexPath::forRow(r, 0)));
        ASSERT_TRUE(cell);
        // The follow button of each member row is expected to be hidden in this list.
        EXPECT_TRUE(cell->button()->isHidden());
    }

    // A member opens with the logged-in viewer, not the one the list was opened with.
    kit::UserDefaults::standard().setString("vexa_uid", "555");
    // Row 2 is the second member, below the count row.
    fans->tableViewDidSelectRowAtIndexPath(tv, kit::IndexPath::forRow(2, 0));
    driver.pump();
    auto page = std::dynamic_pointer_cast<UserViewController>(nav->topViewController());
    ASSERT_TRUE(page);

    server.route("GET", kFollowers, CannedReply::xml(usersReply(0, 0)));
    auto follows = push(std::make_shared<FollowerViewController>("关注", "10086", "100003"));
    ASSERT_TRUE(driver.pumpUntil([&] { return follows->firstReplyArrived(); }));
    driver.pump();
    EXPECT_EQ(server.requestsTo(kFollowers).back().param("vid"), "555");  // the logged-in member
    EXPECT_EQ(server.requestsTo(kFollowers).back().param("followed"), "0");
    EXPECT_NE(driver.findByText("暂时没有关注用户呢！"), nullptr);
}

TEST_F(PagesTest, FollowToggleNeedsALoginAndItsAlertNamesTheActTried) {
    // One member who is already followed; the follow service refuses at first.
    server.route("GET", kFollowers, CannedReply::xml(usersReply(2, 1, "1") + ""));
    server.route("GET", kFollow, CannedReply::xml("<xml><result>1001</result></xml>"));
    auto list = push(std::make_shared<FollowerViewController>("关注", "10086", "100001"));
    ASSERT_TRUE(driver.pumpUntil([&] { return list->followers().size() == 1; }));
    // setFollower(1) acts on followers()[0], one row past the count row.
    list->setFollower(1);  // logged out: nothing is sent
    driver.pump();
    EXPECT_EQ(server.requestCount(kFollow), 0u);

    kit::UserDefaults::standard().setString("vexa_uid", "10086");
    // Logged in and followed, the toggle tries to unfollow and sends add=0. On refusal it shows an
    // alert whose title, message and retry button name the unfollow.
    list->setFollower(1);
    ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() != nullptr; }));
    EXPECT_EQ(driver.alert()->title(), "取消关注");
    EXPECT_EQ(driver.alert()->message(), "取消关注失败");
    EXPECT_EQ(driver.alert()->buttonTitles(), std::vector<std::string>{"重新尝试取消关注"});
    EXPECT_EQ(server.requestsTo(kFollow).back().param("add"), "0");
    // The refused unfollow leaves the member followed.
    EXPECT_EQ(list->followers()[0].isFollowed, "1");
    driver.pressAlertButton(0);

    server.route("GET", kFollow, CannedReply::xml("<xml><result>0000</result></xml>"));
    list->setFollower(1);
    ASSERT_TRUE(driver.pumpUntil([&] { return list->followers()[0].isFollowed == "0"; }));
    // A 500 while following also fails, and the alert now names the follow attempt, sent with
    // add=1.
    server.route("GET", kFollow, CannedReply::text("<html>busy</html>", 500));
    list->setFollower(1);
    ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() != nullptr; }));
    EXPECT_EQ(driver.alert()->title(), "添加关注");
    EXPECT_EQ(driver.alert()->message(), "添加关注失败");
    EXPECT_EQ(server.requestsTo(kFollow).back().param("add"), "1");
}

TEST_F(PagesTest, AFailedFirstPageStopsTheSpinnerAndSaysSo) {
    // A 200 reply whose body is not XML counts as a failed first page.
    server.route("GET", kFollowers, CannedReply::text("<html>oops", 200));
    auto list = push(std::make_shared<FollowerViewController>("粉丝", "1", "2"));
    ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() != nullptr; }));
    EXPECT_EQ(driver.alert()->message(), "网络堵车，请稍后再试!");
    EXPECT_FALSE(list->loadingView()->isAnimating());
    // Only the count row remains.
    EXPECT_EQ(rows(list->tv().get()), 1);

    // The works list treats a failed first page the same way: the spinner stops and only the count
    // row remains.
    server.route("GET", kWorks, CannedReply::text("gone", 404).cut(1));
    auto works = push(PersonalBlogListViewController::initWithVexaUser(member("9")));
    ASSERT_TRUE(driver.pumpUntil([&] { return !works->loadingView()->isAnimating(); }));
    EXPECT_EQ(rows(works->tv().get()), 1);
}

// --- one post

TEST_F(PagesTest, OnePostFromTheCacheWithoutANetworkAndItsDeleteButton) {
    kit::UserDefaults::standard().setString("vexa_uid", "105");
    const std::string path = OnlyOneBlogViewController::path("105", "5");
    // The cached reply is stored under the MD5 of the Wi-Fi form of the post's request URL, which
    // is where the screen finds it with no network.
    kit::DiskCache::shared().storeText(StringHelper::md5(NetworkUtils::creatRequestWIFI2(path)), feed_test::posts(5, 1, 1));
    // With the network state none, the screen shows the no-network alert and reads the cache
    // without asking the server.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "none");
    auto one = push(std::make_shared<OnlyOneBlogViewController>());
    one->setIsFromUserViewController(true);
    one->setupWithBlogId("5", "105");
    driver.pump();
    ASSERT_EQ(one->blogArray().size(), 1u);
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->title(), RequestUIViewController::kNoNetworkTitle);
    EXPECT_EQ(server.requestCount(kOnePost), 0u);
    auto* tv = one->myTableView().get();
    EXPECT_EQ(tv->dataSource()->numberOfSectionsInTableView(tv), 1);
    auto own = std::dynamic_pointer_cast<BlogCell>(tv->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(own);
    // Viewer 105 owns this post, so its cell shows the footer.
    EXPECT_TRUE(own->showsFooter());
    driver.pressAlertButton(0);

    // With a network: the post is asked on the Wi-Fi form; a pull far down refreshes nothing.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
    server.route("GET", kOnePost, CannedReply::xml(feed_test::posts(6, 1, 1)));
    auto other = push(std::make_shared<OnlyOneBlogViewController>());
    // Post 6 belongs to member 106, who is not the viewer, so its cell has no footer.
    other->setupWithBlogId("6", "106");
    ASSERT_TRUE(driver.pumpUntil([&] { return other->blogArray().size() == 1 && !other->isLoadingNew; }));
    const auto asked = server.requestsTo(kOnePost).at(0);
    EXPECT_EQ(asked.param("uid"), "106");
    EXPECT_EQ(asked.param("bid"), "6");
    // link and cmt are both sent as 1, along with the uid and bid.
    EXPECT_EQ(asked.param("link"), "1");
    EXPECT_EQ(asked.param("cmt"), "1");
    auto theirs = std::dynamic_pointer_cast<BlogCell>(
        other->myTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(theirs);
    EXPECT_FALSE(theirs->showsFooter());
    // A 200-point drag down would pull to refresh, but this screen sends no new request and keeps
    // its refresh header hidden.
    driver.drag(other->myTableView().get(), 0, 200);
    driver.pump();
    EXPECT_EQ(server.requestCount(kOnePost), 1u);
    EXPECT_TRUE(other->refreshHeader()->isHidden());
}

}  // namespace
