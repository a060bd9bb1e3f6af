/*
 * Tests the editor topics list screen and a single topic's restaurant page against a fixture
 * server that answers the discover list and relate endpoints in pages of ten. The list screen asks
 * nothing until a filter sheet is committed, then pages with s and l values. It keeps only the
 * first page in the disk cache, alerts on bad replies without dropping rows, and keeps only
 * pictures from good image replies. The topic page pages its restaurants under a head row whose
 * height grows with the topic text. Both fixtures open a fresh controller each time and wait on
 * the screen's loading flags.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/base/ImageCache.h"
#include "tests/support/AskedPicture.h"
#include "Classes/restaurant/SubjectDetailViewController.h"
#include "Classes/restaurant/SubjectViewController.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/NavigationController.h"
#include "tests/restaurant/ScreenSnapshot.h"
#include "tests/restaurant/SearchScreensFixture.h"

using namespace search_screens;

namespace {

// The topic list and a topic's restaurants; both are answered in pages of ten.
const std::string kList = "/dedide/dodoziva/MobileAPI/FoodSearch/discover_list.php";
const std::string kRelate = "/dedide/dodoziva/MobileAPI/FoodSearch/discover_relate.php";

// Topics first+1 .. first+count; their pictures are "/pic/<n>.png" on `host`.
std::string topics(int first, int count, int total, const std::string& host) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><total>" +
                    std::to_string(total) + "</total>";
    // Ids start at first+1, so page s=10 of a 15-topic list holds topics 11 to 15.
    for (int i = first + 1; i <= first + count; ++i) {
        const std::string n = std::to_string(i);
        // Each picture URL is on host, so picture requests reach this fixture server; the
        // description wraps its text in leading spaces and a trailing newline.
        x += "<topic><id>" + n + "</id><title>专题" + n + "</title><top-image>" + host + "/pic/" + n +
             ".png</top-image><discription>  第" + n + "篇\n</discription></topic>";
    }
    return x + "</xml>";
}

FixtureServer::Handler topicPages(int total, const std::string& host) {
    return [total, host](const RecordedRequest& r) {
        const int s = std::stoi(r.param("s").value_or("0"));
        // Ten per page: with total 11, s=10 yields one topic, and past the end max keeps the count
        // at zero.
        return CannedReply::xml(topics(s, std::max(0, std::min(10, total - s)), total, host));
    };
}

// Restaurants first+1 .. first+count, each with the same star and average.
std::string restaurants(int first, int count, int total) {
    std::string x = "<xml><result>0000</result><total>" + std::to_string(total) + "</total>";
    for (int i = first + 1; i <= first + count; ++i)
        x += "<restaurant><id>" + std::to_string(i) + "</id><title>店" + std::to_string(i) +
             "</title><star>4</star><average>80</average></restaurant>";
    return x + "</xml>";
}

FixtureServer::Handler restaurantPages(int total) {
    return [total](const RecordedRequest& r) {
        const int s = std::stoi(r.param("s").value_or("0"));
        return CannedReply::xml(restaurants(s, std::max(0, std::min(10, total - s)), total));
    };
}

// A 4x4 picture of one colour, encoded as PNG: sixteen pixels of four RGBA bytes each.
std::string png() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; ++i) bytes.insert(bytes.end(), {200, 80, 40, 255});
    return *kit::Image::createRGBA(4, 4, std::move(bytes))->pngData();
}

// Download files left in the app's tmp folder.
size_t downloadFilesLeft() {
    // Counts names starting with "topic-picture-"; rfind from position 0 matches only a prefix.
    size_t n = 0;
    for (const auto& name : kit::files::list(kit::Paths::tmp()))
        if (name.rfind("topic-picture-", 0) == 0) ++n;
    return n;
}

// Fixture for the list screen; each open() shows the screen in a new navigation returned by the
// driver and assigned to nav.
class EditorTopicsTest : public SearchScreensTest {
protected:
    std::string host() const { return server.url(""); }
    // An empty RecordedRequest stands for no list request yet, so checks on it fail instead of
    // indexing an empty vector.
    RecordedRequest lastList() const {
        auto sent = server.requestsTo(kList);
        return sent.empty() ? RecordedRequest{} : sent.back();
    }
    std::shared_ptr<SubjectViewController> open(const std::string& city) {
        auto screen = std::make_shared<SubjectViewController>(city);
        nav = driver.showInNavigation(screen);
        driver.pump();
        return screen;
    }
    // Opens a filter sheet and presses "确定" without turning a wheel.
    void commit(SubjectViewController& s, int tab) {
        // Tab 0 opens the place sheet and tab 1 the cuisine sheet, which done() then confirms.
        s.tabViewDidSelected(s.tabView().get(), tab);
        done(s);
    }
    // "确定" on the sheet shown.
    void done(SubjectViewController& s) {
        auto sheet = std::dynamic_pointer_cast<QueltActionSheet>(driver.sheet());
        ASSERT_NE(sheet, nullptr);
        sheet->done();
        (void)s;
    }
    bool settled(SubjectViewController& s, size_t count) {
        // Settled needs both the count reached and no further page running, so a page in flight
        // does not count as done.
        return driver.pumpUntil([&] { return s.subjects().size() == count && !s.isLoadingMore(); });
    }
    std::string moreTitle(SubjectViewController& s) {
        auto* tv = s.tableView().get();
        // The last row is the load-more row when one is shown; otherwise the cast fails and "<no
        // row>" is returned.
        const int last = s.tableViewNumberOfRowsInSection(tv, 0) - 1;
        auto cell = std::dynamic_pointer_cast<MoreTableCell>(s.tableViewCellForRowAtIndexPath(tv, {0, last}));
        return cell ? cell->title()->text() : "<no row>";
    }
};

}  // namespace

// An unserved city shows the coming-soon notice and builds neither a table nor a tab view.
TEST_F(EditorTopicsTest, AnUnservedCityShowsOnlyTheNotice) {
    auto screen = open("101012001");
    EXPECT_FALSE(screen->isSupport());
    EXPECT_NE(driver.findByText(SubjectViewController::kComingSoon), nullptr);
    EXPECT_EQ(screen->tableView(), nullptr);
    EXPECT_EQ(screen->tabView(), nullptr);
}

TEST_F(EditorTopicsTest, NothingIsAskedUntilAFilterIsCommittedAndTheKeysSent) {
    server.handle("GET", kList, topicPages(2, host()));
    auto screen = open(kCity);
    driver.pump();
    // Opening alone sends no list request.
    EXPECT_EQ(server.requestCount(kList), 0u);
    restaurant_test::snapshotScreen(driver, "editor-topics-empty");

    // "全部地区" commits the city key, "菜系" the empty cuisine.
    commit(*screen, 0);
    ASSERT_TRUE(settled(*screen, 2));
    // The first commit sends the city as cd, an empty dish, and page 0 of 10.
    EXPECT_EQ(lastList().query, "cd=" + std::string(kCity) + "&dish=&s=0&l=10");

    // A district: "全部商区" is preselected and commits the district's key.
    auto& f = screen->filter();
    ASSERT_GT(f.districtArray.size(), 1u);
    screen->tabViewDidSelected(screen->tabView().get(), 0);
    // Row 1 of component 0 selects districtArray[1]; the sheet is confirmed without touching
    // another wheel.
    screen->pickerViewDidSelectRow(screen->locationPickerView().get(), 1, 0);
    done(*screen);
    // The second list request is the district commit.
    ASSERT_TRUE(waitForRequests(kList, 2));
    EXPECT_EQ(lastList().param("cd"), f.districtArray[1].itemId);
    ASSERT_TRUE(settled(*screen, 2));

    // A cuisine keeps the committed place.
    ASSERT_GT(f.dishArray.size(), 1u);
    screen->tabViewDidSelected(screen->tabView().get(), 1);
    screen->pickerViewDidSelectRow(screen->pickerView().get(), 1, 0);
    done(*screen);
    ASSERT_TRUE(waitForRequests(kList, 3));
    // The cuisine commit resends the district chosen before.
    EXPECT_EQ(lastList().param("cd"), f.districtArray[1].itemId);
    EXPECT_EQ(lastList().param("dish"), f.dishArray[1].itemId);
    // The chosen cuisine's name appears on screen.
    EXPECT_NE(driver.findByText(f.dishArray[1].itemName), nullptr);

    // Values are escaped one by one.
    EXPECT_EQ(SubjectViewController::listPath("a&b=c", "", 0, 10),
              "MobileAPI/FoodSearch/discover_list.php?cd=a%26b%3Dc&dish=&s=0&l=10");
}

// Ten topics with total 10 give ten rows and no load-more row; total 11 adds an eleventh row that
// reads "显示更多", turns to "正在载入" on tap, and is gone once topic 11 is in.
TEST_F(EditorTopicsTest, LoadMoreAtTheTotalsBoundaryAndThePageAsked) {
    for (int total : {10, 11}) {
        SCOPED_TRACE(total);
        server.handle("GET", kList, topicPages(total, host()));
        server.clearRequests();
        // Clearing the cache makes the second round ask its first page again instead of reading
        // the cached one.
        kit::DiskCache::shared().clear();
        auto screen = open(kCity);
        commit(*screen, 0);
        ASSERT_TRUE(settled(*screen, 10));
        auto* tv = screen->tableView().get();
        EXPECT_EQ(screen->tableViewNumberOfRowsInSection(tv, 0), total == 10 ? 10 : 11);
        if (total == 10) continue;
        EXPECT_EQ(moreTitle(*screen), "显示更多");
        // Row 10 is the load-more row.
        tv->userSelectedRow({0, 10});
        EXPECT_EQ(moreTitle(*screen), "正在载入");
        ASSERT_TRUE(settled(*screen, 11));
        // The next page starts at s=10, the count already held.
        EXPECT_EQ(lastList().query, "cd=" + std::string(kCity) + "&dish=&s=10&l=10");
        EXPECT_EQ(screen->tableViewNumberOfRowsInSection(tv, 0), 11);
    }
}

// The no-result notice shows for an empty first page, but an empty later page keeps it hidden.
TEST_F(EditorTopicsTest, NoResultShowsOnlyOnAFirstPage) {
    server.route("GET", kList, CannedReply::xml(topics(0, 0, 0, host())));
    auto screen = open(kCity);
    commit(*screen, 0);
    ASSERT_TRUE(driver.pumpUntil([&] { return !screen->notice()->isHidden(); }));
    EXPECT_EQ(screen->notice()->text(), SubjectViewController::kNoResult);

    // A further page without topics leaves the notice hidden.
    server.route("GET", kList, std::vector<CannedReply>{CannedReply::xml(topics(0, 10, 20, host())),
                                                        CannedReply::xml(topics(0, 0, 0, host()))});
    // The two replies are used in order: the recommit gets ten of twenty, loadMore the empty page.
    commit(*screen, 0);
    ASSERT_TRUE(settled(*screen, 10));
    EXPECT_TRUE(screen->notice()->isHidden());
    screen->loadMore();
    // Three list requests in all: the empty first page, the recommit and the further page.
    ASSERT_TRUE(waitForRequests(kList, 3));
    ASSERT_TRUE(driver.pumpUntil([&] { return !screen->isLoadingMore(); }));
    // The empty page adds nothing to the ten held.
    EXPECT_EQ(screen->subjects().size(), 10u);
    EXPECT_TRUE(screen->notice()->isHidden());
}

// The first page is cached, the second not; a new screen committing the same filter fills from
// that cache without a request.
TEST_F(EditorTopicsTest, OnlyTheFirstPageIsCachedAndACachedFirstPageAsksNothing) {
    server.handle("GET", kList, topicPages(15, host()));
    auto screen = open(kCity);
    commit(*screen, 0);
    ASSERT_TRUE(settled(*screen, 10));
    screen->loadMore();
    ASSERT_TRUE(settled(*screen, 15));
    const auto sent = server.requestsTo(kList);
    ASSERT_EQ(sent.size(), 2u);
    // The cache key is the MD5 of the full request URL, path and query.
    auto key = [&](const RecordedRequest& r) { return VexaUtil::md5(server.url(r.path + "?" + r.query)); };
    EXPECT_TRUE(kit::DiskCache::shared().contains(key(sent[0])));
    EXPECT_FALSE(kit::DiskCache::shared().contains(key(sent[1])));

    auto again = open(kCity);
    commit(*again, 0);
    driver.pump();
    EXPECT_EQ(again->subjects().size(), 10u);
    // Still only the two earlier requests.
    EXPECT_EQ(server.requestCount(kList), 2u);
}

// Each case first serves a good two-topic page, then the bad reply for a directly asked page.
TEST_F(EditorTopicsTest, BadRepliesAlertAndKeepTheList) {
    struct Case {
        std::string name;
        CannedReply reply;
    };
    const std::vector<Case> cases = {
        {"not xml", CannedReply::xml("<html><body>error")},
        {"refused", CannedReply::xml("<xml><result>0001</result><total>3</total></xml>")},
        {"no result", CannedReply::xml("<xml><total>3</total><topic><id>9</id></topic></xml>")},
        {"cut", CannedReply::xml(topics(0, 3, 3, host())).cut(60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", kList, std::vector<CannedReply>{CannedReply::xml(topics(0, 2, 2, host())), c.reply});
        // Clearing the cache makes the first commit reach the server and take the good reply,
        // leaving the bad one for the next request.
        kit::DiskCache::shared().clear();
        auto screen = open(kCity);
        commit(*screen, 0);
        ASSERT_TRUE(settled(*screen, 2));
        // A further page is asked directly: the list keeps its two topics either way.
        const size_t alerts = alertTitles().size();
        // s=2, l=10 asks past the two topics held, which takes the second reply.
        screen->searchSubject(kCity, "", 2, 10);
        ASSERT_TRUE(driver.pumpUntil([&] { return alertTitles().size() > alerts; }));
        EXPECT_EQ(screen->subjects().size(), 2u);
        const std::string title = alertTitles().back();
        // Either alert text is accepted, depending on how the reply failed.
        EXPECT_TRUE(title == "网络堵车，请稍后再试!" || title == "网络请求失败!") << title;
    }
    // A missing total counts 0; missing children are empty texts.
    kit::DiskCache::shared().clear();
    // Result 0000 but no total, and a topic with only an id.
    server.route("GET", kList, CannedReply::xml("<xml><result>0000</result><topic><id>7</id></topic></xml>"));
    auto screen = open(kCity);
    commit(*screen, 0);
    ASSERT_TRUE(settled(*screen, 1));
    // The missing total reads as 0 and the missing title as an empty string.
    EXPECT_EQ(screen->total(), 0u);
    EXPECT_EQ(screen->subjects()[0]->subjectID, "7");
    EXPECT_EQ(screen->subjects()[0]->title, "");
}

// Five topic pictures differ in status, content type or bytes; only picture 1, a 200 reply typed
// image/png that decodes, becomes an icon and is cached. A 404, a text/html type, undecodable
// bytes and an image/png type with a parameter are all dropped, and no temp download file stays.
TEST_F(EditorTopicsTest, PicturesOnlyFromGoodRepliesAndNoFileStays) {
    server.handle("GET", kList, [this](const RecordedRequest&) {
        return CannedReply::xml(topics(0, 5, 5, server.url("")));
    });
    server.route("GET", "/pic/1.png", CannedReply::text(png()).withContentType("image/png"));
    server.route("GET", "/pic/2.png", CannedReply::text(png(), 404).withContentType("image/png"));
    server.route("GET", "/pic/3.png", CannedReply::text(png()).withContentType("text/html"));
    server.route("GET", "/pic/4.png", CannedReply::text("not a picture").withContentType("image/jpeg"));
    server.route("GET", "/pic/5.png", CannedReply::text(png()).withContentType("image/png; charset=x"));
    auto screen = open(kCity);
    commit(*screen, 0);
    ASSERT_TRUE(settled(*screen, 5));
    ASSERT_TRUE(driver.pumpUntil([&] {
        size_t asked = 0;
        for (int i = 1; i <= 5; ++i) asked += server.requestCount("/pic/" + std::to_string(i) + ".png");
        // Waits until every picture was asked, no download file remains and at least one icon
        // arrived.
        return asked == 5 && downloadFilesLeft() == 0 && !screen->icons().empty();
    }));
    // One more pump gives any late picture a chance to land before counting.
    driver.pump();
    EXPECT_EQ(screen->icons().size(), 1u);
    // The icon key "0" is row 0, which holds topic 1.
    EXPECT_TRUE(screen->icons().count("0"));
    EXPECT_TRUE(razoz::test::cachedPicture(ImageCache::keyFor(screen->subjects()[0]->topImage)));
    for (int row = 1; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(razoz::test::cachedPicture(ImageCache::keyFor(screen->subjects()[size_t(row)]->topImage)));
    }
    EXPECT_EQ(downloadFilesLeft(), 0u);
    restaurant_test::snapshotScreen(driver, "editor-topics");
}

// --- a topic's page ---

namespace {

// Opens a topic page from a hand-made Subject whose id, title and text each test picks.
class EditorTopicPageTest : public SearchScreensTest {
protected:
    std::shared_ptr<SubjectDetailViewController> open(const std::string& id, const std::string& text = "推荐理由") {
        auto subject = std::make_shared<Subject>();
        subject->subjectID = id;
        subject->title = "专题" + id;
        subject->desc = text;
        auto page = std::make_shared<SubjectDetailViewController>();
        page->setSubject(subject);
        nav = driver.showInNavigation(page);
        driver.pump();
        return page;
    }
    bool settled(SubjectDetailViewController& p, size_t count) {
        // Waits for the count with neither the first load nor a further page running.
        return driver.pumpUntil(
            [&] { return p.restaurants().size() == count && !p.isLoading() && !p.isLoadingMore(); });
    }
};

}  // namespace

// A topic id containing & is escaped into tid; 25 restaurants take pages at s=0, 10 and 20, with a
// load-more row while fewer than 25 are held.
TEST_F(EditorTopicPageTest, PagingQueriesAndTheLoadMoreRow) {
    for (int total : {10, 25}) {
        SCOPED_TRACE(total);
        server.handle("GET", kRelate, restaurantPages(total));
        server.clearRequests();
        auto page = open("t&" + std::to_string(total));
        ASSERT_TRUE(settled(*page, 10));
        // The id "t&25" goes out as "t%2625".
        EXPECT_EQ(server.lastRequest()->query, "tid=t%26" + std::to_string(total) + "&s=0&l=10");
        auto* tv = page->tableView().get();
        // Section 0 holds the topic head row and section 1 the restaurants.
        EXPECT_EQ(page->numberOfSectionsInTableView(tv), 2);
        EXPECT_EQ(page->tableViewNumberOfRowsInSection(tv, 1), total == 10 ? 10 : 11);
        if (total == 10) continue;
        // Row 10 of section 1 is the load-more row.
        tv->userSelectedRow({1, 10});
        ASSERT_TRUE(settled(*page, 20));
        EXPECT_EQ(server.lastRequest()->param("s"), "10");
        page->loadMore();
        ASSERT_TRUE(settled(*page, 25));
        EXPECT_EQ(server.lastRequest()->param("s"), "20");
        // With all 25 held, the load-more row is gone.
        EXPECT_EQ(page->tableViewNumberOfRowsInSection(tv, 1), 25);
    }
    restaurant_test::snapshotScreen(driver, "editor-topic-page");
}

// An empty list drops the restaurant section, leaving only the head row, whose height is 89 when
// the text is empty.
TEST_F(EditorTopicPageTest, NoRestaurantsLeaveTheHeadRowAloneAndItsHeight) {
    server.route("GET", kRelate, CannedReply::xml(restaurants(0, 0, 0)));
    auto page = open("empty", "");
    ASSERT_TRUE(waitForRequests(kRelate, 1));
    ASSERT_TRUE(driver.pumpUntil([&] { return !page->isLoading(); }));
    auto* tv = page->tableView().get();
    EXPECT_EQ(page->numberOfSectionsInTableView(tv), 1);
    EXPECT_EQ(page->tableViewNumberOfRowsInSection(tv, 0), 1);
    EXPECT_EQ(page->heightForSubject(), 89);
    // A text makes the head row taller by the text's height.
    auto withText = open("text", std::string(200, 'x') + " 推荐");
    // A 200-character text grows the head row by more than 14 points.
    EXPECT_GT(withText->heightForSubject(), 89 + 14);
}

// A second page for the same topic id takes its first page from the cache.
TEST_F(EditorTopicPageTest, ACachedFirstPageAsksNothing) {
    server.handle("GET", kRelate, restaurantPages(3));
    auto first = open("c");
    ASSERT_TRUE(settled(*first, 3));
    ASSERT_EQ(server.requestCount(kRelate), 1u);
    auto again = open("c");
    ASSERT_TRUE(settled(*again, 3));
    driver.pump();
    EXPECT_EQ(server.requestCount(kRelate), 1u);
    EXPECT_EQ(*again->restaurants()[0]->title, "店1");
}

// With the network set to none, loadMore alerts at once and does not start a further page.
TEST_F(EditorTopicPageTest, AnOfflineFurtherPageLeavesTheRowIdle) {
    server.handle("GET", kRelate, restaurantPages(30));
    auto page = open("o");
    ASSERT_TRUE(settled(*page, 10));
    setNetwork("none");
    page->loadMore();
    // Checked without pumping, so the refusal happens within the call itself.
    EXPECT_FALSE(page->isLoadingMore());
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->title(), "您的网络好像出问题了!请检查网络!");
}
