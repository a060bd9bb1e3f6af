/*
 * Tests the restaurant search page, first through SearchReplies, which reads hot-information and
 * suggestion replies, then through SearchViewController driven against the fixture server. The
 * screen shows hot areas and cuisines from a reply or from the disk cache, which is keyed by the
 * MD5 of the request URL and holds entries for three days. Rejected replies raise an alert and are
 * dropped from the cache. The table passes between hot rows, stored words and paged suggestions as
 * the search bar gains and loses focus. Rows open district, dish and shop lists, and tests wait
 * for those lists' first requests so none outlives its test.
 */
#include <gtest/gtest.h>

#include "Classes/restaurant/DishListViewController.h"
#include "Classes/restaurant/DistrictViewController.h"
#include "Classes/restaurant/SearchViewController.h"
#include "Classes/restaurant/model/SearchRecordDao.h"
#include "Classes/restaurant/model/SearchReplies.h"
#include "Classes/widgets/MoreTableCell.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Digest.h"
#include "kit/net/DiskCache.h"
#include "tests/restaurant/SearchScreensFixture.h"

using namespace search_screens;

namespace {

// Items whose children have any names: they are read by position.
std::string hotInfo(int areas, int cuisines, const std::string& result = "0000") {
    // Areas go under "loction", spelled as the reply spells it, and cuisines under "dish", with
    // one keyword. Children carry differing names because the reader goes by position. Area 2 gets
    // key "101029001002" and cuisine 1 gets id "201", with its title in CDATA.
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml>\n  <result>" + result + "</result>\n  <loction>\n";
    for (int i = 1; i <= areas; ++i)
        x += "    <item>\n      <key>10102900100" + std::to_string(i) + "</key>\n      <name>商区" + std::to_string(i) +
             "</name>\n    </item>\n";
    x += "  </loction>\n  <dish>\n";
    for (int i = 1; i <= cuisines; ++i)
        x += "    <item><id>20" + std::to_string(i) + "</id><title><![CDATA[菜系" + std::to_string(i) +
             "]]></title></item>\n";
    return x + "  </dish>\n  <keywords><item><a>k</a><b>热词</b></item></keywords>\n</xml>\n";
}

}  // namespace

TEST(SearchReplies, HotInformationIsAcceptedOnlyWithResult0000) {
    using S = HotInfo::Status;
    const struct {
        const char* name;
        std::string reply;
        S status;
    } cases[] = {
        {"good", hotInfo(2, 1), S::Accepted},
        {"empty", "", S::Empty},
        {"not xml", "<html><body>500", S::NotXml},
        {"cut mid-item", hotInfo(2, 1).substr(0, 120), S::NotXml},
        {"nothing to show", hotInfo(2, 1, "404"), S::NoContent},
        {"nothing to show, padded", hotInfo(0, 0, " 404 "), S::NoContent},
        {"error result", hotInfo(2, 1, "0001"), S::Failed},
        {"no result", "<xml><loction><item><k>1</k><n>a</n></item></loction></xml>", S::Failed},
    };
    // A "404" result, even padded with spaces, means NoContent, while any other non-0000 result or
    // a missing one means Failed. A reply cut after 120 characters is NotXml.
    for (const auto& c : cases) {
        auto info = SearchReplies::readHotInfo(c.reply);
        EXPECT_EQ(info.status, c.status) << c.name;
        // A reply that is not accepted must carry no groups at all.
        if (!info.accepted()) {
            EXPECT_TRUE(info.groups.empty()) << c.name;
        }
    }
}

TEST(SearchReplies, HotItemsAreReadByPositionAndMissingGroupsAreEmpty) {
    auto info = SearchReplies::readHotInfo(hotInfo(2, 1));
    // There are three groups even when the reply lacks some of them.
    ASSERT_EQ(info.groups.size(), 3u);
    ASSERT_EQ(info.groups[SearchReplies::kAreas].size(), 2u);
    EXPECT_EQ(info.groups[0][1].key, "101029001002");
    EXPECT_EQ(info.groups[0][1].name, "商区2");
    ASSERT_EQ(info.groups[SearchReplies::kCuisines].size(), 1u);
    EXPECT_EQ(info.groups[1][0].key, "201");
    EXPECT_EQ(info.groups[1][0].name, "菜系1") << "CDATA is text";
    EXPECT_EQ(info.groups[SearchReplies::kKeywords][0].name, "热词");

    // No cuisine group at all, and an item with a key only: both read as nothing.
    auto partial = SearchReplies::readHotInfo(
        "<xml><result>0000</result><loction><item><k>1</k></item><item><k>2</k><n>b</n></item></loction></xml>");
    ASSERT_TRUE(partial.accepted());
    ASSERT_EQ(partial.groups.size(), 3u);
    ASSERT_EQ(partial.groups[0].size(), 1u);
    EXPECT_EQ(partial.groups[0][0].name, "b");
    EXPECT_TRUE(partial.groups[1].empty());
    EXPECT_TRUE(partial.groups[2].empty());
}

// Titles are decoded twice, once by the XML reader and once by the title decoding: "A &amp;amp; B"
// becomes "A & B". A restaurant without a title gives no entry.
TEST(SearchReplies, SuggestionRepliesAndPaths) {
    using S = SuggestionReply::Status;
    const struct {
        const char* name;
        std::string reply;
        S status;
        std::vector<std::string> titles;
    } cases[] = {
        {"titles", "<xml><result>0000</result><restaurant><title>A &amp;amp; B</title></restaurant>"
                   "<restaurant><id>2</id></restaurant><restaurant><title>C&amp;#39;s</title></restaurant></xml>",
         S::Titles, {"A & B", "C's"}},
        {"none", "<xml><result>0000</result></xml>", S::NoRestaurants, {}},
        {"404", "<xml><result>404</result></xml>", S::Unusable, {}},
        {"not xml", "oops", S::Unusable, {}},
        {"other result", "<xml><result>0002</result><restaurant><title>x</title></restaurant></xml>", S::OtherResult, {}},
    };
    // A non-0000 result other than 404 gives OtherResult and no titles, even when restaurants are
    // present.
    for (const auto& c : cases) {
        auto reply = SearchReplies::readSuggestions(c.reply);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.titles, c.titles) << c.name;
    }
    // Reserved characters in the typed text cannot change the query.
    const std::string typed = "a&b=c#?/ 川";
    // Reserved characters and the space are percent-encoded, and 川 becomes its UTF-8 bytes.
    EXPECT_EQ(SearchReplies::encodeKeyword(typed), "a%26b%3Dc%23%3F%2F%20%E5%B7%9D");
    // Since the keyword arrives already encoded, "x&s=5" cannot add a second s parameter.
    EXPECT_EQ(SearchReplies::suggestionPath("101029001", SearchReplies::encodeKeyword("x&s=5"), 10, 10),
              "FoodSearch/search_res_fulltext.php?lid=101029001&keyword=x%26s%3D5&s=10&l=10");
}

namespace {

class SearchPageTest : public SearchScreensTest {
protected:
    std::shared_ptr<SearchViewController> page;
    // hotUrl is the full address the page requests. Its MD5 is the disk-cache key, which lets
    // tests seed or check the cache.
    std::string hotUrl() const { return server.url(std::string(kHotInfo) + "?cd=" + kCity); }
    std::string hotKey() const { return kit::Digest::md5Hex(hotUrl()); }

    void open() {
        page = std::make_shared<SearchViewController>();
        nav = driver.showInNavigation(page);
    }
    bool loaded() {
        // Waits up to ten seconds for the page's data dictionary to fill.
        return driver.pumpUntil([&] { return !page->dataDict().empty(); }, std::chrono::seconds(10));
    }
    int rows(int section) { return page->table()->numberOfRowsInSection(section); }
    std::string label(int section, int row) {
        auto cell = page->tableViewCellForRowAtIndexPath(page->table().get(), {section, row});
        if (auto c = std::dynamic_pointer_cast<SearchViewCell>(cell)) return c->titleLab()->text();
        if (auto* l = dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(100))) return l->text();
        return "<none>";
    }
    // Goes through the table's user selection path, so the page's own selection handling runs.
    void tap(int section, int row) { page->table()->userSelectedRow({section, row}); }
};

}  // namespace

TEST_F(SearchPageTest, HotInformationFromTheServiceIsShownAndCachedForThreeDays) {
    // Advancing this clock is what ages the stored reply in this test.
    kit::ManualClock clock;
    server.route("GET", kHotInfo, CannedReply::xml(hotInfo(5, 2)));
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(page->title(), "餐厅导航");
    ASSERT_EQ(page->table()->numberOfSections(), 2);
    // Each section has a title row, its items and a "更多" row: the areas give 1 + 5 + 1 = 7 rows
    // and the cuisines 1 + 2 + 1 = 4.
    EXPECT_EQ(rows(0), 7);
    EXPECT_EQ(rows(1), 4);
    EXPECT_EQ(label(0, 0), "  热点商区");
    EXPECT_EQ(label(0, 3), "商区3");
    EXPECT_EQ(label(0, 6), "更多");
    EXPECT_EQ(label(1, 0), "  热点菜系");
    EXPECT_EQ(label(1, 1), "菜系1");
    EXPECT_FALSE(page->spinner()->isAnimating());
    EXPECT_EQ(server.lastRequest()->query, std::string("cd=") + kCity);

    // A second visit within three days never asks the service.
    clock.advance(kit::Clock::Duration(259200 - 60));
    ASSERT_TRUE(kit::DiskCache::shared().contains(hotKey()));
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(rows(0), 7);
    driver.pump();
    EXPECT_EQ(server.requestCount(kHotInfo), 1u);

    // Two more minutes put the entry one minute past three days, and it is gone.
    clock.advance(kit::Clock::Duration(120));
    EXPECT_FALSE(kit::DiskCache::shared().contains(hotKey()));
}

TEST_F(SearchPageTest, RejectedRepliesAlertAndCacheNothing) {
    const struct {
        const char* name;
        CannedReply reply;
        const char* alert;
    } cases[] = {
        {"empty", CannedReply::xml(""), "暂无内容!"},
        {"nothing to show", CannedReply::xml(hotInfo(3, 3, "404")), "暂无内容!"},
        {"error result", CannedReply::xml(hotInfo(3, 3, "0001")), "网络请求失败!"},
        {"not xml", CannedReply::xml("<xml><result>0000</result><loction><item>"), "网络堵车，请稍后再试!"},
        {"server error page", CannedReply::xml(hotInfo(3, 3), 500), "请求失败，请重试!"},
        {"cut off", CannedReply::xml(hotInfo(3, 3)).cut(40), "请求失败，请重试!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the application resets the alert history, so each case sees only its own alert.
        kit::Application::shared().reset();
        server.route("GET", kHotInfo, c.reply);
        open();
        ASSERT_TRUE(driver.pumpUntil([] { return !kit::Application::shared().alertHistory().empty(); },
                                     std::chrono::seconds(10)));
        EXPECT_EQ(alertTitles(), std::vector<std::string>{c.alert});
        EXPECT_TRUE(page->dataDict().empty());
        EXPECT_EQ(page->table()->numberOfSections(), 0);
        EXPECT_FALSE(page->spinner()->isAnimating());
        // A rejected reply is never written to the cache.
        EXPECT_FALSE(kit::DiskCache::shared().contains(hotKey()));
    }
}

TEST_F(SearchPageTest, ARejectedCachedReplyIsRemovedWithoutAskingTheService) {
    // A cached reply is read like a network one. Once rejected it is removed, and no request is
    // made in its place.
    kit::DiskCache::shared().storeData(hotKey(), hotInfo(2, 2, "404"));
    server.route("GET", kHotInfo, CannedReply::xml(hotInfo(2, 2)));
    open();
    driver.pump();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"暂无内容!"});
    EXPECT_FALSE(kit::DiskCache::shared().contains(hotKey()));
    EXPECT_EQ(server.requestCount(kHotInfo), 0u);
}

TEST_F(SearchPageTest, WithoutNetworkOrCacheTheTableStaysEmpty) {
    // With the network state "none" the page alerts before sending anything.
    setNetwork("none");
    open();
    driver.pump();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"您的网络好像出问题了!请检查网络!"});
    EXPECT_EQ(page->table()->numberOfSections(), 0);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SearchPageTest, HotRowsOpenTheirLists) {
    kit::DiskCache::shared().storeData(hotKey(), hotInfo(5, 2));
    // The district and dish lists ask the service at once; no request may outlive the test.
    const char* areaPath = "/dedide/dodoziva/MobileAPI/FoodSearch/area.php";
    const char* dishPath = "/dedide/dodoziva/MobileAPI/FoodSearch/dish.php";
    // Both lists get an empty 0000 reply, so their spinners can stop.
    server.route("GET", areaPath, CannedReply::xml("<xml><result>0000</result></xml>"));
    server.route("GET", dishPath, CannedReply::xml("<xml><result>0000</result></xml>"));
    open();
    ASSERT_TRUE(loaded());

    tap(0, 0);  // a title row does nothing
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Row 6 follows the title row and five areas.
    tap(0, 6);  // "更多" of the areas
    auto districts = std::dynamic_pointer_cast<DistrictViewController>(nav->topViewController());
    ASSERT_TRUE(districts);
    EXPECT_EQ(districts->cityKey, kCity);
    ASSERT_TRUE(driver.pumpUntil([&] { return !districts->spinner()->isAnimating(); }));
    nav->popViewController(false);

    // Row 2 is the second area, because row 0 is the title.
    tap(0, 2);  // an area: filtered by its key, whole city, no keyword
    auto byArea = topList();
    ASSERT_TRUE(byArea);
    EXPECT_EQ(byArea->currentLocation(), "101029001002");
    EXPECT_EQ(byArea->currentKeyword(), "");
    EXPECT_EQ(byArea->title(), "餐厅列表");
    EXPECT_EQ(byArea->areaName(), "商区2");
    ASSERT_TRUE(waitForRequests(kSearch, 1));
    // The list sends the area key as lid in its search request.
    EXPECT_EQ(server.requestsTo(kSearch).back().param("lid"), "101029001002");
    nav->popViewController(false);

    // The first cuisine has key 201. With no area chosen, the area name is the whole-city label.
    tap(1, 1);  // a cuisine: filtered by its key
    auto byCuisine = topList();
    ASSERT_TRUE(byCuisine);
    EXPECT_EQ(byCuisine->currentDish(), "201");
    EXPECT_EQ(byCuisine->currentLocation(), "");
    EXPECT_EQ(byCuisine->dishName(), "菜系1");
    EXPECT_EQ(byCuisine->areaName(), "全部地区");
    nav->popViewController(false);

    // Row 3 follows the title row and two cuisines.
    tap(1, 3);  // "更多" of the cuisines
    auto dishes = std::dynamic_pointer_cast<DishListViewController>(nav->topViewController());
    ASSERT_TRUE(dishes);
    EXPECT_EQ(dishes->style, 2);
    EXPECT_EQ(dishes->listType, "food");
    EXPECT_EQ(dishes->cityKey, kCity);
    ASSERT_TRUE(driver.pumpUntil([&] { return !dishes->spinner()->isAnimating(); }));

    // The reporting log is compared in the order its events were written.
    EXPECT_EQ(events(), (std::vector<int>{109078, 109078, 109079, 109079}));
}

TEST_F(SearchPageTest, TheTableEndsWithThePageUnderTheBar) {
    kit::DiskCache::shared().storeData(hotKey(), hotInfo(9, 9));
    open();
    ASSERT_TRUE(loaded());
    // Scrolled to its end, the cuisines' last row ("更多") must be in sight: the table may
    // pass the page's bottom by no more than a few points.
    const kit::Rect table = page->table()->frame();
    // The table starts 44 points down, below the bar, and may run past the page's bottom by at
    // most 4 points.
    EXPECT_EQ(table.origin.y, 44);
    EXPECT_LE(table.maxY() - page->view()->bounds().height(), 4.0);
}

TEST_F(SearchPageTest, StoredWordsTakeTheTableAndGiveItBack) {
    kit::DiskCache::shared().storeData(hotKey(), hotInfo(2, 2));
    SearchRecordDao().insert("川菜");
    // Words are listed newest first, so "火锅" leads. The list holds the two words and a clear row.
    SearchRecordDao().insert("火锅");
    open();
    ASSERT_TRUE(loaded());

    page->searchBar()->becomeFirstResponder();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(page->searchBar()->showsCancelButton());
    ASSERT_EQ(page->table()->numberOfSections(), 1);
    EXPECT_EQ(rows(0), 3);
    EXPECT_EQ(label(0, 0), "火锅");
    EXPECT_EQ(label(0, 2), "清空搜索记录");

    // A stored word: the list for it, the word stays where it was, the hot table is back.
    tap(0, 1);
    auto list = topList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "川菜");
    EXPECT_TRUE(list->comeFromSearchBar());
    EXPECT_EQ(list->currentKeyword(), "川菜");
    EXPECT_EQ(SearchRecordDao().allItems(), (std::vector<std::string>{"火锅", "川菜"}));
    EXPECT_EQ(page->table()->numberOfSections(), 2);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    nav->popViewController(false);

    // The last row forgets them all.
    page->searchBar()->becomeFirstResponder();
    // Row 2 is the clear row, the last row after the two words.
    tap(0, 2);
    EXPECT_TRUE(SearchRecordDao().allItems().empty());
    EXPECT_EQ(page->table()->numberOfSections(), 2);
    EXPECT_FALSE(page->searchBar()->showsCancelButton());

    // Without stored words the cover shows, and a touch on it ends the search.
    page->searchBar()->becomeFirstResponder();
    ASSERT_TRUE(page->custScroll());
    EXPECT_FALSE(page->custScroll()->isHidden());
    // With no stored words the cover is visible, and dismissing the search hides it again.
    page->DismissSearchBar();
    EXPECT_TRUE(page->custScroll()->isHidden());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(events(), (std::vector<int>{109080, 109080, 109080}));
}

TEST_F(SearchPageTest, KeywordSearchOpensTheListWithTheRightQuery) {
    kit::DiskCache::shared().storeData(hotKey(), hotInfo(2, 2));
    open();
    ASSERT_TRUE(loaded());
    page->searchBar()->becomeFirstResponder();
    // The "&lid=1" part checks that the typed text cannot add a parameter to the search query.
    page->searchBar()->textField().setText("川菜&lid=1");
    page->searchBarSearchButtonClicked(page->searchBar().get());

    auto list = topList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "川菜&lid=1");
    ASSERT_TRUE(waitForRequests(kSearch, 1));
    const auto request = server.requestsTo(kSearch).back();
    // The keyword in the search request is escaped as GB18030, unlike the UTF-8 escaping of
    // suggestions. The word is also stored, and the bar is cleared.
    EXPECT_EQ(request.query, std::string("cd=") + kCity + "&key=" + gb18030("川菜&lid=1") + "&s=0&l=10");
    EXPECT_EQ(SearchRecordDao().allItems(), std::vector<std::string>{"川菜&lid=1"});
    EXPECT_EQ(page->searchBar()->text(), "");
    EXPECT_EQ(page->table()->numberOfSections(), 2);
}

TEST_F(SearchPageTest, SuggestionsPageByTen) {
    kit::DiskCache::shared().storeData(hotKey(), hotInfo(2, 2));
    // Seventeen suggestions are served in pages of the requested length.
    server.handle("GET", kSuggest, suggestionPages(17));
    open();
    ASSERT_TRUE(loaded());
    page->searchBar()->becomeFirstResponder();
    ASSERT_TRUE(driver.type("川"));
    ASSERT_TRUE(driver.pumpUntil([&] { return page->searRecordArr().size() == 10; }));
    EXPECT_EQ(server.requestsTo(kSuggest).front().query,
              std::string("lid=") + kCity + "&keyword=%E5%B7%9D&s=0&l=10");
    EXPECT_TRUE(page->custScroll()->isHidden());
    // Ten suggestions and the "显示更多" cell make 11 rows.
    ASSERT_EQ(rows(0), 11);
    auto more = std::dynamic_pointer_cast<MoreTableCell>(
        page->tableViewCellForRowAtIndexPath(page->table().get(), {0, 10}));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->title()->text(), "显示更多");

    // Loading more asks from s=10 and gets min(10, 17 - 10) = 7 titles.
    tap(0, 10);
    EXPECT_TRUE(page->isLoadingMore());
    ASSERT_TRUE(driver.pumpUntil([&] { return page->searRecordArr().size() == 17; }));
    EXPECT_EQ(server.requestsTo(kSuggest).back().param("s"), "10");
    EXPECT_EQ(label(0, 16), "川店17");
    EXPECT_EQ(label(0, 17), "") << "seven more: no further page";
    // With no further page, tapping past the last title sends no third request.
    tap(0, 17);
    driver.pump();
    EXPECT_EQ(server.requestCount(kSuggest), 2u);
}

TEST_F(SearchPageTest, CancelAndTouchesWhileSuggestionsShow) {
    kit::DiskCache::shared().storeData(hotKey(), hotInfo(2, 2));
    server.handle("GET", kSuggest, suggestionPages(3));
    open();
    ASSERT_TRUE(loaded());
    page->searchBar()->becomeFirstResponder();
    ASSERT_TRUE(driver.type("川"));
    ASSERT_TRUE(driver.pumpUntil([&] { return page->searRecordArr().size() == 3; }));
    EXPECT_TRUE(page->custScroll()->isHidden());

    // A touch on the table while suggestions show only closes the keyboard.
    page->DismissSearchBar();
    EXPECT_TRUE(page->isSearch());
    EXPECT_FALSE(page->searchBar()->showsCancelButton());
    EXPECT_EQ(rows(0), 4);

    // Cancel empties the bar and gives the table back to the hot information.
    page->searchBarCancelButtonClicked(page->searchBar().get());
    EXPECT_EQ(page->searchBar()->text(), "");
    EXPECT_TRUE(page->searRecordArr().empty());
    EXPECT_FALSE(page->isSearch());
    EXPECT_EQ(page->table()->numberOfSections(), 2);
    EXPECT_FALSE(nav->isNavigationBarHidden());
}
