/*
 * Drives the member page (UserViewController) against a scripted test server, with routes looked
 * up by path and the page pushed onto a navigation stack. The driver then pumps the run loop until
 * the state a test waits for appears. The page groups posts into a day heading followed by post
 * rows of up to three, and adds one trailing "more" row while fewer posts are loaded than the
 * reply's total. The tests cover paging, following and unfollowing, the login offer, messaging,
 * which replies get cached, and reading pages off the main thread and in arrival order. Routes are
 * always set before open(), because the page's requests go out while it loads.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/Login2ViewController.h"
#include "Classes/accounts/SendMailViewController.h"
#include "Classes/accounts/UserPageCells.h"
#include "Classes/accounts/UserViewController.h"
#include "Classes/base/ImageCache.h"
#include "tests/support/AskedPicture.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/StringHelper.h"
#include "Classes/community/OnlyOneBlogViewController.h"
#include "Classes/community/model/StringStyleContent.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "tests/accounts/AccountsFixture.h"
#include "tests/restaurant/PageReads.h"
#include "tests/restaurant/ScreenSnapshot.h"
#include "tests/support/Background.h"
#include "tests/support/PoolHold.h"

using namespace accounts_test;
using razoz::test::CannedReply;

namespace {

// Full paths of the three endpoints the tests serve and inspect. The kMobileApi prefix comes from
// the fixture headers.
const std::string kInfoPath = std::string(kMobileApi) + "User/user_info.php";
const std::string kListPath = std::string(kMobileApi) + "DizeVude/blog_list.php";
const std::string kFollowPath = std::string(kMobileApi) + "DizeVude/set_follow.php";

// Only the id and date are set, which is all placePost and shownPosts read.
MiniBlogPtr post(const std::string& id, const std::string& date) {
    auto p = MiniBlog::create();
    p->blogId = id;
    p->date = date;
    return p;
}

// Row shapes: a day's text, or the number of posts in a post row.
std::vector<std::string> shape(const std::vector<UserViewController::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        // A Row holds either a day string or a vector of posts. Counts are turned into strings so
        // both kinds fit one vector that can be compared with EXPECT_EQ.
        if (auto* day = std::get_if<std::string>(&r))
            out.push_back(*day);
        else
            out.push_back(std::to_string(std::get<std::vector<MiniBlogPtr>>(r).size()));
    }
    return out;
}

// Seven posts of one day give a heading and rows of 3, 3 and 1. The time part is dropped from the
// heading. A post of another day starts a new heading with its own row.
TEST(UserPagePosts, DaysGroupPostsThreeToARowAcrossPages) {
    std::vector<UserViewController::Row> rows;
    for (int i = 0; i < 7; ++i) UserViewController::placePost(rows, post(std::to_string(i), "2013-03-01 10:00:00"));
    UserViewController::placePost(rows, post("7", "2013-02-28 09:00:00"));
    EXPECT_EQ(shape(rows), (std::vector<std::string>{"2013-03-01", "3", "3", "1", "2013-02-28", "1"}));
    // A later page's post of the same day joins the unfilled last row.
    UserViewController::placePost(rows, post("8", "2013-02-28 08:00:00"));
    // Post 8 shares 2013-02-28 with post 7, so the last row grows from 1 to 2 and no new heading
    // is added.
    EXPECT_EQ(shape(rows).back(), "2");
    // A short date still makes its own day.
    UserViewController::placePost(rows, post("9", "2013"));
    // Index 6 comes right after {"2013-02-28", "2"}, so the bare "2013" becomes a heading of its
    // own.
    EXPECT_EQ(shape(rows)[6], "2013");
}

// Post i gets the date 2013-03-0(1 + i / 5). Ids 0-4 fall on 03-01, 5-9 on 03-02 and 10-12 on
// 03-03, so a 13-post list spans three day headings.
std::string listReply(int total, int from, int count) {
    std::string body = "<xml><result>0000</result><total>" + std::to_string(total) + "</total>";
    for (int i = from; i < from + count; ++i)
        body += "<state><id>" + std::to_string(i) + "</id><date>2013-03-0" + std::to_string(1 + i / 5) +
                " 10:00:00</date><content>第" + std::to_string(i) + "条</content><user-id>20002</user-id></state>";
    return body + "</xml>";
}

// Adds a navigation stack over a plain root controller, so pages can be pushed and can present
// login or mail screens.
class UserPageTest : public AccountsTest {
protected:
    std::shared_ptr<kit::NavigationController> nav;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();

    // Each call builds a new navigation stack from root and stores it in nav, so tests that open
    // twice work on the second page's stack from then on.
    std::shared_ptr<UserViewController> open(const std::string& uid, const std::string& vid) {
        auto page = UserViewController::initWithNibName("UserViewController", uid, vid);
        nav = driver.showInNavigation(root);
        nav->pushViewController(page, false);
        driver.pump();
        return page;
    }
    // The name carries an &amp; entity, which the tests expect to see decoded as a plain "&" in
    // the page's labels.
    void serveProfile(const std::string& followed) {
        server.route("GET", kInfoPath,
                     CannedReply::xml("<xml><result>0000</result><user><id>20002</id><name>林&amp;美食</name><sex>女"
                                      "</sex><city>上海</city><is-followed>" +
                                      followed + "</is-followed><following>3</following></user></xml>"));
    }
};

TEST_F(UserPageTest, MoreRowFollowsTotalAgainstLoaded) {
    serveProfile("0");
    server.handle("GET", kListPath, [](const razoz::test::RecordedRequest& r) {
        // The parameter s is the offset. s=0 yields ids 0-9, and s=10 yields min(10, 13-10) = 3
        // posts, ids 10-12.
        const int s = std::stoi(r.param("s").value_or("0"));
        return CannedReply::xml(listReply(13, s, std::min(10, 13 - s)));
    });
    auto page = open("20002", "10086");
    // After the first page, 10 of 13 posts are loaded, so the "more" row must be present.
    ASSERT_TRUE(driver.pumpUntil([&] { return page->currentTotal() == 10; }));
    EXPECT_EQ(page->total(), 13);
    auto* table = page->blogTableview();
    const int rows = int(page->rows().size());
    EXPECT_EQ(page->tableViewNumberOfRowsInSection(table, 0), rows + 1);
    // The "more" row sits at index rows.size(), just past the last post row, and is 44 high.
    EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(table, kit::IndexPath::forRow(rows, 0)), 44);
    page->tableViewDidSelectRowAtIndexPath(table, kit::IndexPath::forRow(rows, 0));
    // Selecting the "more" row asks for the next page. Once all 13 posts are loaded, the row count
    // equals the number of rows again, so the "more" row is gone.
    ASSERT_TRUE(driver.pumpUntil([&] { return page->currentTotal() == 13; }));
    restaurant_test::snapshotScreen(driver, "member-page");
    EXPECT_EQ(server.requestsTo(kListPath).back().param("s"), "10");
    EXPECT_EQ(page->tableViewNumberOfRowsInSection(table, 0), int(page->rows().size()));
    EXPECT_EQ(page->LbName()->text(), "林&美食");
    EXPECT_EQ(page->LbCity()->text(), "上海");
}

// When uid equals vid the page is the viewer's own: the own-page title and a hidden follow button.
TEST_F(UserPageTest, TitlesAndButtonsByWhoseThePageIs) {
    serveProfile("0");
    server.route("GET", kListPath, CannedReply::xml(listReply(1, 0, 1)));
    auto own = open("10086", "10086");
    EXPECT_EQ(own->title(), "个人资料");
    EXPECT_TRUE(own->isMe());
    EXPECT_TRUE(own->BtnFocus()->isHidden());
    ASSERT_TRUE(driver.pumpUntil([&] { return own->currentTotal() == 1; }));
    // rows()[1] is the first post row after the day heading. Tapping its first post pushes the
    // single-post screen, which carries the post's id and the owner taken from the reply's
    // user-id.
    own->clickOnCellBlogBtn(std::get<std::vector<MiniBlogPtr>>(own->rows()[1])[0]);
    driver.pump();
    auto one = std::dynamic_pointer_cast<OnlyOneBlogViewController>(nav->topViewController());
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->isFromUserViewController());
    EXPECT_EQ(one->blogId(), "0");
    EXPECT_EQ(one->blogownerId(), "20002");

    // Opening a different member with the same viewer shows the other title and both the follow
    // and message buttons.
    auto other = open("20002", "10086");
    EXPECT_EQ(other->title(), "用户资料");
    EXPECT_FALSE(other->BtnFocus()->isHidden());
    EXPECT_FALSE(other->BtnSms()->isHidden());
}

// The profile says the member is already followed. That decides the button's first title and makes
// the follow request carry add=0.
TEST_F(UserPageTest, FollowToggleChangesOnlyOnSuccess) {
    serveProfile("1");
    server.route("GET", kListPath, CannedReply::xml(listReply(0, 0, 0)));
    auto page = open("20002", "10086");
    ASSERT_TRUE(driver.pumpUntil([&] { return page->doneloadUserinfo() && page->user()->is_followed == "1"; }));
    driver.pump();
    EXPECT_EQ(page->BtnFocus()->currentTitle(), "取消关注");
    EXPECT_EQ(page->tableViewNumberOfRowsInSection(page->blogTableview(), 0), 0) << "total 0: no more row";

    // Any result other than 0000 makes the page show an alert and leave both the button title and
    // the followed flag as they were.
    server.route("GET", kFollowPath, CannedReply::xml("<xml><result>1001</result></xml>"));
    page->focus();
    ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() != nullptr; }));
    EXPECT_EQ(driver.alert()->message(), "关注失败");
    driver.pressAlertButton("确定");
    EXPECT_EQ(server.requestsTo(kFollowPath).back().param("add"), "0");
    EXPECT_EQ(page->BtnFocus()->currentTitle(), "取消关注");

    server.route("GET", kFollowPath, CannedReply::xml("<xml><result>0000</result></xml>"));
    page->focus();
    // A 0000 reply flips is_followed to "0", and with it the button title. The request carries the
    // viewer as uid and the member as fid.
    ASSERT_TRUE(driver.pumpUntil([&] { return page->user()->is_followed == "0"; }));
    EXPECT_EQ(page->BtnFocus()->currentTitle(), "关注");
    auto r = server.requestsTo(kFollowPath).back();
    EXPECT_EQ(r.param("uid"), "10086");
    EXPECT_EQ(r.param("fid"), "20002");
}

// With an empty viewer id, focus() shows an action sheet instead of sending a follow request. Its
// login button presents a navigation controller topped by Login2ViewController.
TEST_F(UserPageTest, LoggedOutViewerIsOfferedLogin) {
    serveProfile("0");
    server.route("GET", kListPath, CannedReply::xml(listReply(0, 0, 0)));
    auto page = open("20002", "");
    page->focus();
    ASSERT_TRUE(driver.sheet());
    EXPECT_EQ(server.requestCount(kFollowPath), 0u);
    driver.pressSheetButton("登录");
    driver.pump();
    auto presented = std::dynamic_pointer_cast<kit::NavigationController>(page->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<Login2ViewController>(presented->topViewController()));
}

TEST_F(UserPageTest, BrokenProfileReplyIsNotCached) {
    // A body that is not well-formed XML. The page answers with the network alert and leaves the
    // name label empty.
    server.route("GET", kInfoPath, CannedReply::text("<xml><user>"));
    server.route("GET", kListPath, CannedReply::xml(listReply(0, 0, 0)));
    auto page = open("20002", "10086");
    ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() == "网络堵车，请稍后再试!"; }));
    driver.pressAlertButton("确定");
    EXPECT_EQ(page->LbName()->text(), "");
    // The delayed reply keeps the second page from loading the profile at once. A true
    // doneloadUserinfo right after open() could then only come from a cached copy of the broken
    // reply.
    server.route("GET", kInfoPath, CannedReply::xml("<xml><user><id>1</id></user></xml>").delayed(30));
    auto again = open("20002", "10086");
    EXPECT_FALSE(again->doneloadUserinfo()) << "nothing came from the cache";
}

// PNG bytes of a plain 64 x 48 picture.
std::string picture() {
    // Every RGBA byte, alpha included, is 180. An empty string is returned if the image or its PNG
    // encoding fails.
    auto image = kit::Image::createRGBA(64, 48, std::vector<uint8_t>(64 * 48 * 4, 180));
    return image ? image->pngData().value_or("") : std::string();
}

// Only replies typed exactly image/png or image/jpeg are kept. A GIF type, text/html, or a PNG
// type with a parameter is refused. The case with no path gives a post whose thumb-url is empty,
// so nothing is requested for it.
TEST_F(UserPageTest, ThumbnailsAreKeptOnlyFromPictureRepliesAndSquared) {
    serveProfile("0");
    struct Case {
        const char* path;
        const char* type;  // nothing: the post has no thumbnail
        bool kept;
    };
    const Case cases[] = {
        {"/t/a.png", "image/png", true},     {"/t/b.jpg", "image/jpeg", true},
        {"/t/c.gif", "image/gif", false},    {"/t/d.png", "text/html", false},
        {"/t/e.png", "image/png; q=1", false}, {"", nullptr, false},
    };
    std::string list = "<xml><result>0000</result><total>6</total>";
    for (size_t i = 0; i < std::size(cases); ++i) {
        // An empty path gives an empty thumb-url element rather than a server URL.
        const std::string url = *cases[i].path ? server.url(cases[i].path) : std::string();
        list += "<state><id>" + std::to_string(i) + "</id><date>2013-03-01 10:00:00</date><thumb-url>" + url +
                "</thumb-url><user-id>20002</user-id></state>";
        if (cases[i].type)
            server.route("GET", cases[i].path, CannedReply::text(picture()).withContentType(cases[i].type));
    }
    server.route("GET", kListPath, CannedReply::xml(list + "</xml>"));
    auto page = open("20002", "10086");
    // Waits until every routed thumbnail has been asked for at least once and all six posts show.
    // Only then can the count of two be trusted as final.
    ASSERT_TRUE(driver.pumpUntil([&] {
        for (const Case& c : cases)
            if (c.type && server.requestCount(c.path) == 0) return false;
        return page->currentTotal() == 6;
    }));
    driver.pump();
    ASSERT_TRUE(driver.pumpUntil([&] { return page->thumbnailCount() == 2; }));
    driver.pump();
    EXPECT_EQ(page->thumbnailCount(), 2u);
    for (const Case& c : cases) {
        if (!*c.path) continue;
        SCOPED_TRACE(c.path);
        // Kept pictures are found in the image cache under the key for their URL, and cropping the
        // centre of each yields a square.
        auto cached = razoz::test::cachedPicture(ImageCache::keyFor(server.url(c.path)));
        EXPECT_EQ(bool(cached), c.kept);
        if (cached) {
            auto square = ImageScale::cropCenterOfImage(cached);
            ASSERT_TRUE(square);
            EXPECT_EQ(square->size().width, square->size().height);
        }
    }
    // A page opened again asks only for what the cache does not hold.
    auto again = open("20002", "10086");
    ASSERT_TRUE(driver.pumpUntil([&] { return again->currentTotal() == 6; }));
    // Reopening finds the two kept pictures in the cache without requesting them again.
    EXPECT_TRUE(driver.pumpUntil([&] { return again->thumbnailCount() == 2; })) << "both from the cache";
    // The refused ones are asked again; wait for those requests to arrive.
    driver.pumpUntil([&] {
        for (const Case& c : cases)
            if (c.type && !c.kept && server.requestCount(c.path) < 2) return false;
        return server.inFlight() == 0;
    });
    for (const Case& c : cases)
        if (c.type) {
            // Across both pages, a kept picture is requested once in total and a refused one
            // twice.
            EXPECT_EQ(server.requestCount(c.path), c.kept ? 1u : 2u) << c.path;
        }
}

// A thumbnail reply that is a picture goes to the disk on a worker, never on the main thread;
// until it is written the cache answers with the reply's bytes.
TEST_F(UserPageTest, ThumbnailsAreWrittenToTheDiskOffTheMainThread) {
    serveProfile("0");
    const std::string paths[] = {"/t/a.png", "/t/b.png"};
    std::string list = "<xml><result>0000</result><total>2</total>";
    for (size_t i = 0; i < std::size(paths); ++i) {
        list += "<state><id>" + std::to_string(i) + "</id><date>2013-03-01 10:00:00</date><thumb-url>" +
                server.url(paths[i]) + "</thumb-url><user-id>20002</user-id></state>";
        server.route("GET", paths[i], CannedReply::text(picture()).withContentType("image/png"));
    }
    server.route("GET", kListPath, CannedReply::xml(list + "</xml>"));
    auto page = open("20002", "10086");
    // The thumbnails' requests are on their way once the posts show; no worker writes after.
    ASSERT_TRUE(driver.pumpUntil([&] { return page->currentTotal() == 2; }));
    // The hold is taken once the posts show. While it lives, the thumbnails below have no file on
    // disk yet but are answered from the pending bytes.
    std::optional<razoz::test::PoolHold> hold(std::in_place);
    ASSERT_TRUE(driver.pumpUntil([&] { return page->thumbnailCount() == 2; }));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string url = server.url(path), key = ImageCache::keyFor(url);
        EXPECT_FALSE(kit::DiskCache::shared().filePath(key));
        const auto pending = kit::DiskCache::shared().pendingData(key);
        ASSERT_TRUE(pending);
        EXPECT_EQ(*pending, picture());
        EXPECT_TRUE(ImageCache::hasCacheImage(url));
    }
    // Releasing the hold and waiting for the stores moves each picture to a file. Its pending copy
    // is then cleared and the stored bytes equal the reply.
    hold.reset();
    kit::DiskCache::shared().waitForBackgroundStores();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string key = ImageCache::keyFor(server.url(path));
        EXPECT_TRUE(kit::DiskCache::shared().filePath(key));
        EXPECT_FALSE(kit::DiskCache::shared().pendingData(key));
        EXPECT_EQ(kit::DiskCache::shared().data(key), picture());
    }
}

// A text-only post shows two short lines on its tile: a post of 200 KB shows the same lines
// as its head alone would, without its whole text being made into markup for them.
TEST_F(UserPageTest, ALongTextOnlyPostsTileShowsItsFirstLinesFromItsHead) {
    serveProfile("0");
    // text carries &lt; escapes, as the XML reply must. read is what the parser hands the page,
    // with < restored.
    std::string text = "第1条 #早餐# ", read = text;  // as the reply carries it, and as read
    // Each repeat adds 9 bytes to text (the 3-byte 面 included), so 40000 repeats give about 360
    // KB, above the 200 KB checked next.
    for (int i = 0; i < 40000; ++i) {
        text += "&lt;a 面";
        read += "<a 面";
    }
    ASSERT_GT(text.size(), 200u * 1024);
    server.route("GET", kListPath,
                 CannedReply::xml("<xml><result>0000</result><total>1</total><state><id>1</id><date>2013-03-01 "
                                  "10:00:00</date><content>" +
                                  text + "</content><user-id>20002</user-id></state></xml>"));
    auto page = open("20002", "10086");
    ASSERT_TRUE(driver.pumpUntil([&] { return page->currentTotal() == 1; }));
    auto* table = page->blogTableview();
    auto cell = std::dynamic_pointer_cast<UserTableViewBlogCell>(
        page->tableViewCellForRowAtIndexPath(table, kit::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell);
    // The tile's text label is looked up by tag 3333 on the cell's first button.
    auto* label = dynamic_cast<kit::Label*>(cell->btn(0)->viewWithTag(3333));
    ASSERT_TRUE(label);
    // whole is the full text run through the same markup step and then stripped of tags. The label
    // must agree with its first 600 bytes yet stay under 8 KB, so only a head was converted.
    const std::string whole = StringStyleContent::removeAllHtmlTag(
        StringStyleContent::createContentWithKwdFlag(true, read, true, "", ""));
    const std::string& shown = label->text();
    EXPECT_LT(shown.size(), 8u * 1024);
    ASSERT_GT(shown.size(), 600u);
    EXPECT_EQ(shown.substr(0, 600), whole.substr(0, 600));
}

TEST_F(UserPageTest, BrokenPagesLeaveTheRowsAndTheMoreRowAsksAgain) {
    serveProfile("0");
    server.route("GET", kListPath, CannedReply::xml(listReply(13, 0, 10)));
    auto page = open("20002", "10086");
    ASSERT_TRUE(driver.pumpUntil([&] { return page->currentTotal() == 10; }));
    const size_t rows = page->rows().size();
    // Four broken replies: an HTTP 500, a body that does not parse, a result other than 0000 that
    // claims total 99, and a reply cut with cut(30).
    const CannedReply broken[] = {CannedReply::xml(listReply(13, 10, 3), 500), CannedReply::text("<xml><state>"),
                                  CannedReply::xml("<xml><result>1001</result><total>99</total></xml>"),
                                  CannedReply::xml(listReply(13, 10, 3)).cut(30)};
    size_t asked = server.requestCount(kListPath);
    for (const CannedReply& reply : broken) {
        server.route("GET", kListPath, reply);
        // Each pull sends exactly one request and, once loading ends, leaves the rows, the 10
        // loaded posts and the total of 13 as they were. Total 99 is never taken.
        page->pullUpToRefresh();
        ASSERT_TRUE(driver.pumpUntil([&] { return !page->isLoadingMore(); }));
        EXPECT_EQ(server.requestCount(kListPath), ++asked);
        EXPECT_EQ(page->rows().size(), rows);
        EXPECT_EQ(page->currentTotal(), 10);
        EXPECT_EQ(page->total(), 13);
        // Only some broken replies raise an alert, so one is dismissed only if present.
        if (driver.alert()) driver.pressAlertButton(0);
    }
    server.route("GET", kListPath, CannedReply::xml(listReply(13, 10, 3)));
    // The "more" row is still at index rows and asks again from offset 10.
    page->tableViewDidSelectRowAtIndexPath(page->blogTableview(), kit::IndexPath::forRow(int(rows), 0));
    ASSERT_TRUE(driver.pumpUntil([&] { return page->currentTotal() == 13; }));
    EXPECT_EQ(server.requestsTo(kListPath).back().param("s"), "10");
}

// The numbers of the posts the rows show, in their order.
std::vector<std::string> shownPosts(const std::vector<UserViewController::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        if (auto* posts = std::get_if<std::vector<MiniBlogPtr>>(&r))
            for (const auto& p : *posts) out.push_back(p->blogId.value_or(""));
    return out;
}

std::vector<std::string> numbers(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(std::to_string(i));
    return out;
}

// A page of posts is read on a worker, never on the main thread; the first page is kept in the
// disk cache when it reads, and only then.
TEST_F(UserPageTest, APageOfPostsIsReadOffTheMainThreadAndKeptOnlyWhenItReads) {
    serveProfile("0");
    struct Case {
        const char* what;
        CannedReply reply;
        size_t reads;  // on workers
        int shown;
        bool kept;
    };
    const Case cases[] = {
        {"a page", CannedReply::xml(listReply(3, 0, 3)), 1, 3, true},
        {"not XML", CannedReply::text("<xml><state>"), 1, 0, false},
        {"another result", CannedReply::xml("<xml><result>1001</result><total>9</total></xml>"), 1, 0, false},
        {"an error page", CannedReply::xml(listReply(3, 0, 3), 500), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::DiskCache::shared().clear();
        server.clearRequests();
        server.route("GET", kListPath, c.reply);
        razoz::test::PageReads reads(&UserViewController::setPageReadWatcher);
        auto page = open("20002", "10086");
        // Waits both for the request to finish and for no page to be left in reading, so the
        // counts below are final.
        ASSERT_TRUE(driver.pumpUntil([&] { return page->blogRequestFinish() && page->pagesReading() == 0; }));
        EXPECT_EQ(reads.onMain(), 0u);
        // A 500 reply is never read, while every other body is read exactly once on a worker.
        EXPECT_EQ(reads.offMain(), c.reads);
        EXPECT_EQ(page->currentTotal(), c.shown);
        EXPECT_EQ(shownPosts(page->rows()), numbers(c.shown));
        const auto asked = server.requestsTo(kListPath);
        ASSERT_EQ(asked.size(), 1u);
        // The first page is kept under the MD5 of the request's full URL, and only when it yields
        // posts. Its stored text is the reply body unchanged.
        const auto kept = kit::DiskCache::shared().text(StringHelper::md5(server.url(asked[0].target)));
        EXPECT_EQ(kept.has_value(), c.kept);
        if (kept) {
            EXPECT_EQ(*kept, c.reply.body);
        }
    }
}

// The page goes while a worker reads its posts: the worker does not keep it alive, and nothing
// reaches it afterwards.
TEST_F(UserPageTest, AMemberPageThatGoesWhileItsPostsAreReadIsNeitherKeptNorTold) {
    serveProfile("0");
    server.route("GET", kListPath, CannedReply::xml(listReply(13, 0, 10)));
    // With a limit of 1, the watcher stops the first read at held() until open() is called.
    razoz::test::PageReads reads(&UserViewController::setPageReadWatcher, 1);
    auto page = open("20002", "10086");
    ASSERT_TRUE(driver.pumpUntil([&] { return reads.held() == 1; }));
    std::weak_ptr<UserViewController> gone = page;
    // The page is popped and the test's reference dropped while its read is still held. It must
    // expire even though a worker has yet to finish with its posts.
    nav->popViewController(false);
    page.reset();
    driver.pump();
    EXPECT_TRUE(gone.expired());
    reads.open();
    ASSERT_TRUE(driver.pumpUntil([] { return razoz::test::backgroundIdle(); }));
    driver.pump();
    EXPECT_EQ(reads.onMain(), 0u);
}

// A reply that comes while an earlier page is still being read waits its turn: pages show in
// the order they came, whatever each costs to read, and a reply that brings no page adds none.
TEST_F(UserPageTest, APageThatComesWhileAnEarlierOneIsReadShowsAfterIt) {
    serveProfile("0");
    struct Case {
        const char* what;
        CannedReply second;
        int shown;
    };
    const Case cases[] = {
        {"a further page", CannedReply::xml(listReply(13, 10, 3)), 13},
        {"an error page", CannedReply::xml(listReply(13, 10, 3), 500), 10},
        {"not XML", CannedReply::text("<xml><state>"), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The route answers the first request with a 10-post page and the second with the case's
        // reply.
        server.route("GET", kListPath, std::vector<CannedReply>{CannedReply::xml(listReply(13, 0, 10)), c.second});
        razoz::test::PageReads reads(&UserViewController::setPageReadWatcher, 1);
        auto page = open("20002", "10086");
        ASSERT_TRUE(driver.pumpUntil([&] { return reads.held() == 1; }));
        // Asks for the second page while the first is still held. Both are then in reading and no
        // rows show, because the second waits behind the first.
        page->requestPage(10, false);
        ASSERT_TRUE(driver.pumpUntil([&] { return page->pagesReading() == 2; }));
        driver.pump();
        EXPECT_TRUE(page->rows().empty());
        reads.open();
        ASSERT_TRUE(driver.pumpUntil([&] { return page->pagesReading() == 0; }));
        // A further page brings the total to 13 in order after ids 0-9. An error page or a body
        // that does not parse adds nothing, and the total stays 13.
        EXPECT_EQ(page->currentTotal(), c.shown);
        EXPECT_EQ(page->total(), 13);
        EXPECT_EQ(shownPosts(page->rows()), numbers(c.shown));
        EXPECT_EQ(reads.onMain(), 0u);
    }
}

TEST_F(UserPageTest, MessageGoesFromTheViewerToTheMemberByName) {
    serveProfile("0");
    server.route("GET", kListPath, CannedReply::xml(listReply(0, 0, 0)));
    // The viewer id is also written to the user defaults under vexa_uid.
    kit::UserDefaults::standard().setString("vexa_uid", "10086");
    auto page = open("20002", "10086");
    ASSERT_TRUE(driver.pumpUntil([&] { return page->doneloadUserinfo(); }));
    // sms() pushes the mail screen addressed to the member's decoded name.
    page->sms();
    driver.pump();
    auto mail = std::dynamic_pointer_cast<SendMailViewController>(nav->topViewController());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->sendToLabel()->text(), "发私信给:林&美食");
    const std::string path = api("Message/send_message.php");
    server.route("POST", path, CannedReply::xml("<xml><result>0000</result></xml>"));
    mail->textView()->insertText("你好");
    // Sending posts the typed text with the viewer as uid and the member as to.
    mail->navigationBarBtnAction(mail->sendItem().get());
    ASSERT_TRUE(waitForRequests(path));
    const auto r = server.requestsTo(path).back();
    EXPECT_EQ(r.field("uid"), "10086");
    EXPECT_EQ(r.field("to"), "20002");
}

// "2013-03-01" splits into day "01", weekday FRI and month "2013-03". An empty date string empties
// the day label.
TEST(UserPageCellsTest, DateCellShowsDayWeekdayAndMonth) {
    UserTableViewDateCell cell("date");
    cell.setDateString("2013-03-01");
    EXPECT_EQ(cell.dayLabel().text(), "01");
    EXPECT_EQ(cell.weekLabel().text(), "FRI");
    EXPECT_EQ(cell.monthLabel().text(), "2013-03");
    cell.setDateString("");
    EXPECT_EQ(cell.dayLabel().text(), "");
}

}  // namespace
