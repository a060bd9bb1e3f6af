/*
 * Drives ShopListViewController against a local FixtureServer that serves paged XML restaurant
 * feeds. Each fixture test has a temporary home, settings pointed at the server, a network state
 * switched through Settings, and a read-only bundled food database on the app delegate. The
 * DiskCache is shared by every list a test opens. Static tests check the query builders:
 * sortSuffix, searchPath and starImageName. Fixture tests open a list in a navigation controller,
 * call search, pump until loading ends, then check requests, rows, cache entries, notices, alerts
 * and pushed screens. They cover caching and expiry, damaged cache entries, paging, offline
 * behaviour, stale replies, errors, navigation, the filter tabs, release while loading and the
 * cellular host.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/KWXMapAnnotationViewController.h"
#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "Classes/widgets/MoreTableCell.h"
#include "kit/data/Database.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;
using razoz::test::RecordedRequest;

namespace {

// The server path requests are checked against. searchPath returns the relative
// "FoodSearch/search.php?..." form, and the request target carries this full path.
constexpr const char* kSearch = "/dedide/dodoziva/MobileAPI/FoodSearch/search.php";
// The city code, sent as the cd parameter.
constexpr const char* kCity = "101029001";

// The location defaults to a latitude,longitude pair, the only form the map test keeps.
std::string restaurantXml(int id, const std::string& location = "23.13,113.32") {
    return "<restaurant><id>" + std::to_string(id) + "</id><title>店" + std::to_string(id) + "</title><location>" +
           location + "</location><star>3</star><average>80</average></restaurant>";
}

// Restaurants first+1 .. first+count of a query with `total` hits.
std::string feed(int first, int count, int total) {
    // A result of 0000 marks success, and total is the hit count of the whole query, not of this
    // page.
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml><result>0000</result><total>" +
                    std::to_string(total) + "</total>";
    // Writes ids first+1 through first+count with titles 店<id>: feed(10, 10, 25) gives restaurants
    // 11 to 20 of 25.
    for (int i = first + 1; i <= first + count; ++i) x += restaurantXml(i);
    return x + "</xml>";
}

// Serves pages of a query with `total` hits, as the service pages them (s = offset, l = count).
FixtureServer::Handler pages(int total, double delay = 0) {
    return [total, delay](const RecordedRequest& r) {
        // A missing s reads as 0 and a missing l as 10. count is clamped to what remains and never
        // goes below 0: with total 25, s = 20 and l = 10 it is 5, so restaurants 21 to 25 are
        // served.
        const int s = std::stoi(r.param("s").value_or("0"));
        const int l = std::stoi(r.param("l").value_or("10"));
        const int count = std::max(0, std::min(l, total - s));
        // A delay keeps the request in flight, so tests can act while the list is still loading.
        return CannedReply::xml(feed(s, count, total)).delayed(delay);
    };
}

class ShopListTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<RazozAppDelegate> app = std::make_shared<RazozAppDelegate>();

    void SetUp() override {
        // Points the app's settings at the fixture server and starts on Wi-Fi. Tests switch the
        // network later through setNetwork.
        razoz::test::pointSettingsAt(server);
        setNetwork("wifi");
        app->currentCity = kCity;
        // The bundled database is opened read-only, and the ASSERT stops SetUp if it cannot be
        // opened.
        app->db = std::make_shared<kit::Database>(std::string(RAZOZ_TEST_BUNDLE_DIR) + "/food.sqlite");
        ASSERT_TRUE(app->db->open(kit::Database::OpenMode::ReadOnly));
        // The delegate carries the current city and database. TearDown clears it again so it does
        // not outlive this fixture.
        kit::Application::shared().setDelegate(app);
    }
    void TearDown() override { kit::Application::shared().setDelegate(nullptr); }

    static void setNetwork(const std::string& state) { kit::Settings::shared().set(kit::Settings::kNetworkState, state); }

    std::shared_ptr<ShopListViewController> open(bool hiddenTabView = false, bool fromSearchBar = false,
                                                 bool isMap = false) {
        // Every flag is set before the controller is shown, so the view loads with them in place.
        auto vc = ShopListViewController::create();
        vc->setHiddenTabView(hiddenTabView);
        vc->setComeFromSearchBar(fromSearchBar);
        vc->setIsMap(isMap);
        // nav is kept so tests can read topViewController and pop screens.
        nav = driver.showInNavigation(vc);
        return vc;
    }
    void search(const std::shared_ptr<ShopListViewController>& vc, const std::string& keyword = "",
                const std::string& vouch = "0") {
        // Arguments in order: city, keyword, area id (left empty), sort code, two empty filters,
        // start 0, page size 10.
        vc->search(kCity, keyword, "", vouch, "", "", 0, 10);
    }
    bool settle(const std::shared_ptr<ShopListViewController>& vc) {
        // Returns false if the list is still loading after 20 seconds, and callers ASSERT on it.
        return driver.pumpUntil([&] { return !vc->isLoading(); }, std::chrono::seconds(20));
    }
    std::string pageUrl(const std::string& query) const { return server.url(std::string(kSearch) + "?" + query); }
    // The cache key comes from the full request URL through the parser's own cacheKey, so tests
    // can seed and inspect the same DiskCache entries the list uses.
    static std::string key(const std::string& url) { return RestaurantAbstractXMLParser::cacheKey(url); }
    static int rows(const std::shared_ptr<ShopListViewController>& vc) {
        return vc->tableView()->numberOfRowsInSection(0);
    }
    std::shared_ptr<MoreTableCell> moreCell(const std::shared_ptr<ShopListViewController>& vc) {
        // The load-more row comes right after the last restaurant, so its index equals the number
        // of restaurants.
        const int row = int(vc->restaurants().size());
        return std::dynamic_pointer_cast<MoreTableCell>(
            vc->tableViewCellForRowAtIndexPath(vc->tableView().get(), kit::IndexPath{0, row}));
    }
    std::vector<std::string> alertTitlesAndMessages() const {
        std::vector<std::string> out;
        // Joins title and message with "|" so both are compared in one string. An alert without a
        // title shows as a leading "|".
        for (const auto& a : kit::Application::shared().alertHistory()) out.push_back(a->title() + "|" + a->message());
        return out;
    }

    std::shared_ptr<kit::NavigationController> nav;
};

}  // namespace

TEST(ShopListQuery, SortCodesGiveTheirSuffixesAndTheListSendsOnlyTheFirstSeven) {
    struct Case {
        const char* code;
        const char* suffix;
        bool listSends;
    };
    // sortSuffix knows codes 0 to 13, but searchPath appends only codes 0 to 6. Code 14 and
    // malformed codes ("", "00", " 1") give no suffix at all. Code "0" gives "&order=" with an
    // empty value.
    const Case cases[] = {
        {"0", "&order=", true},          {"1", "&vouch=1", true},        {"2", "&order=average", true},
        {"3", "&order=produce", true},   {"4", "&order=service", true},  {"5", "&dis=1", true},
        {"6", "&pepsi=1", true},         {"7", "&order=score", false},   {"8", "&average_expense=3", false},
        {"9", "&average_expense=4", false}, {"10", "&res_style=家庭聚会", false},
        {"11", "&res_style=情侣约会", false}, {"12", "&res_style=朋友聚会", false},
        {"13", "&res_style=随便吃吃", false}, {"14", "", false}, {"", "", false}, {"00", "", false},
        {" 1", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShopListViewController::sortSuffix(c.code), c.suffix) << c.code;
        EXPECT_EQ(ShopListViewController::searchPath(kCity, "", "", c.code, "", ""),
                  std::string("FoodSearch/search.php?cd=101029001") + (c.listSends ? c.suffix : ""))
            << c.code;
    }
}

TEST(ShopListQuery, EachValueIsEscapedOnItsOwnInGb18030) {
    // "广州" is B9E3 D6DD in GB 18030; reserved characters cannot start a parameter of their own.
    EXPECT_EQ(ShopListViewController::searchPath(kCity, "广州 a&b=c#d?", "101029001001", "2", "0", "102003"),
              "FoodSearch/search.php?cd=101029001&key=%B9%E3%D6%DD%20a%26b%3Dc%23d%3F&lid=101029001001&dis=0"
              "&dishid=102003&order=average");
    // Empty values are left out, in their fixed order.
    EXPECT_EQ(ShopListViewController::searchPath(kCity, "", "", "", "", "1"), "FoodSearch/search.php?cd=101029001&dishid=1");
    // Text that is not UTF-8 cannot be sent at all.
    EXPECT_FALSE(ShopListViewController::searchPath(kCity, "\xC3(", "", "", "", ""));
}

TEST(ShopListQuery, StarPictureOnlyForZeroToFive) {
    // OptText is an optional string. A leading zero is accepted ("05" maps to xx5.png), but signs,
    // decimals, spaces, path text and an absent value give no picture.
    const std::pair<OptText, OptText> cases[] = {
        {"0", "xx0.png"}, {"3", "xx3.png"}, {"5", "xx5.png"}, {"05", "xx5.png"},
        {"6", std::nullopt}, {"-1", std::nullopt}, {"3.5", std::nullopt}, {" 3", std::nullopt},
        {"", std::nullopt}, {"../x", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& [star, name] : cases) EXPECT_EQ(ShopListViewController::starImageName(star), name) << star.value_or("<absent>");
}

TEST_F(ShopListTest, FirstPageRequestCarriesTheQueryAndPaging) {
    server.handle("GET", kSearch, pages(3));
    auto vc = open();
    search(vc, "火锅 & 烧烤");
    ASSERT_TRUE(settle(vc));
    ASSERT_EQ(server.requestCount(), 1u);
    // The sort code "0" adds "&order=", and the paging s=0&l=10 is appended after the query. The
    // keyword's space and & are escaped inside the GB 18030 key value.
    EXPECT_EQ(server.lastRequest()->target,
              std::string(kSearch) + "?cd=101029001&key=%BB%F0%B9%F8%20%26%20%C9%D5%BF%BE&order=&s=0&l=10");
    EXPECT_EQ(vc->restaurants().size(), 3u);
    EXPECT_EQ(vc->total(), 3u);
    // currentPath leaves out paging, so loading more can append a new offset to the same query.
    EXPECT_EQ(vc->currentPath(), "FoodSearch/search.php?cd=101029001&key=%BB%F0%B9%F8%20%26%20%C9%D5%BF%BE&order=");
    EXPECT_FALSE(vc->spinner()->isAnimating());
    EXPECT_TRUE(vc->noticeLabel()->isHidden());
    EXPECT_EQ(rows(vc), 3);
}

TEST_F(ShopListTest, CachedReplyIsShownBeforeTheNetworkIsAsked) {
    // The test drives time with this clock, and the advance below is what expires the cached
    // reply.
    kit::ManualClock clock;
    server.handle("GET", kSearch, pages(4));
    auto first = open();
    search(first);
    ASSERT_TRUE(settle(first));
    ASSERT_EQ(server.requestCount(), 1u);
    // The reply is stored under the key of the full URL, paging included.
    EXPECT_TRUE(kit::DiskCache::shared().contains(key(pageUrl("cd=101029001&order=&s=0&l=10"))));

    // The same query again, online and then offline: the stored reply, no second request.
    for (const char* network : {"wifi", "none"}) {
        setNetwork(network);
        auto again = open();
        search(again);
        ASSERT_TRUE(settle(again)) << network;
        EXPECT_EQ(again->restaurants().size(), 4u) << network;
        EXPECT_EQ(again->total(), 4u) << network;
        EXPECT_EQ(again->restaurants()[0]->title, "店1");
        EXPECT_EQ(server.requestCount(), 1u) << network;
    }
    // Answering from the cache while offline raises no alert.
    EXPECT_TRUE(kit::Application::shared().alertHistory().empty());

    // A day later the stored reply has expired: the network is asked again.
    setNetwork("wifi");
    // 86401 seconds is one second past a day, enough for the stored reply to count as expired.
    clock.advance(kit::seconds(86401));
    auto nextDay = open();
    search(nextDay);
    ASSERT_TRUE(settle(nextDay));
    EXPECT_EQ(nextDay->restaurants().size(), 4u);
    EXPECT_EQ(server.requestCount(), 2u);

    // A reply stored under the cellular URL counts too, on Wi-Fi.
    kit::Settings::shared().set(kit::Settings::kApiHostCellular, "localhost:" + std::to_string(server.port()));
    const std::string cellular = "http://localhost:" + std::to_string(server.port()) + kSearch + "?cd=101029001&order=average&s=0&l=10";
    // The entry is seeded under the URL built with the cellular host. The search below uses code
    // "2", giving order=average to match, and no request follows, so the lookup on Wi-Fi also
    // tries the cellular URL.
    ASSERT_TRUE(kit::DiskCache::shared().storeData(key(cellular), feed(0, 2, 2)));
    auto byCellular = open();
    search(byCellular, "", "2");
    ASSERT_TRUE(settle(byCellular));
    EXPECT_EQ(byCellular->restaurants().size(), 2u);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ShopListTest, CachedReplyTakesRecordsOnlyWhenTheResultIsSuccess) {
    const std::string url = pageUrl("cd=101029001&order=&s=0&l=10");
    std::string failed = feed(0, 3, 7);
    // Replacing the success code 0000 with 404 makes the list drop the records but still read the
    // total of 7. The cached reply still counts as an answer, so no request is made.
    failed.replace(failed.find("0000"), 4, "404");
    ASSERT_TRUE(kit::DiskCache::shared().storeData(key(url), failed));
    auto vc = open();
    search(vc);
    ASSERT_TRUE(settle(vc));
    EXPECT_TRUE(vc->restaurants().empty());
    EXPECT_EQ(vc->total(), 7u);
    EXPECT_EQ(server.requestCount(), 0u);

    // A reply stored in its declared legacy encoding reads as it did when it streamed in.
    const auto gb = kit::url::fromUtf8("<?xml version=\"1.0\" encoding=\"GB18030\"?><xml><result>0000</result>"
                                       "<total>1</total><restaurant><id>9</id><title>陶陶居</title></restaurant></xml>",
                                       kit::url::Encoding::Gb18030);
    ASSERT_TRUE(gb);
    ASSERT_TRUE(kit::DiskCache::shared().storeData(key(pageUrl("cd=101029001&key=gb&order=&s=0&l=10")), *gb));
    auto legacy = open();
    search(legacy, "gb");
    ASSERT_TRUE(settle(legacy));
    ASSERT_EQ(legacy->restaurants().size(), 1u);
    EXPECT_EQ(legacy->restaurants()[0]->title, "陶陶居");
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ShopListTest, DamagedCachedReplyIsRemovedAndTheNetworkAsked) {
    server.handle("GET", kSearch, pages(5));
    const std::string url = pageUrl("cd=101029001&order=&s=0&l=10");
    // Three damaged entries: XML cut off mid-record, an empty entry, and bytes that are not valid
    // UTF-8 ahead of the XML.
    for (const char* damaged : {"<xml><restaurant><id>1", "", "\xFF\xFE<xml/>"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(damaged)));
        server.clearRequests();
        ASSERT_TRUE(kit::DiskCache::shared().storeData(key(url), damaged));
        auto vc = open();
        search(vc);
        ASSERT_TRUE(settle(vc));
        EXPECT_EQ(server.requestCount(), 1u);
        EXPECT_EQ(vc->restaurants().size(), 5u);
        // The damaged entry has been replaced by the fresh reply from the server.
        EXPECT_EQ(kit::DiskCache::shared().data(key(url)), feed(0, 5, 5));
    }

    // Offline, the damaged entry still goes and the failure is told.
    setNetwork("none");
    server.clearRequests();
    // This entry is seeded offline, so the list has nothing to fall back on.
    ASSERT_TRUE(kit::DiskCache::shared().storeData(key(url), "<xml><restaurant>"));
    auto offline = open();
    search(offline);
    ASSERT_TRUE(settle(offline));
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(kit::DiskCache::shared().contains(key(url)));
    // The alert has an empty title and the parse-error message.
    EXPECT_EQ(alertTitlesAndMessages(), (std::vector<std::string>{"|数据解析出错"}));
}

TEST_F(ShopListTest, PagingByTenWithTheLoadMoreRow) {
    // 25 hits, each reply delayed 0.3 s, so the loading state of the load-more row can be seen.
    server.handle("GET", kSearch, pages(25, 0.3));
    auto vc = open();
    search(vc);
    ASSERT_TRUE(settle(vc));
    ASSERT_EQ(vc->restaurants().size(), 10u);
    // Ten restaurants plus the load-more row.
    EXPECT_EQ(rows(vc), 11);
    // Restaurant rows are 90 tall and the load-more row is 45.
    EXPECT_EQ(vc->tableViewHeightForRowAtIndexPath(vc->tableView().get(), {0, 9}), 90);
    EXPECT_EQ(vc->tableViewHeightForRowAtIndexPath(vc->tableView().get(), {0, 10}), 45);
    auto idle = moreCell(vc);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->title()->text(), "显示更多");
    EXPECT_FALSE(idle->spinner()->isAnimating());

    // Selecting row 10, the load-more row, asks for the next page.
    vc->tableView()->userSelectedRow({0, 10});
    EXPECT_TRUE(vc->isLoadingMore());
    auto loading = moreCell(vc);
    EXPECT_EQ(loading->title()->text(), "正在载入");
    EXPECT_TRUE(loading->spinner()->isAnimating());
    EXPECT_FALSE(vc->spinner()->isAnimating());  // the row shows the loading, not the big spinner
    vc->tableView()->userSelectedRow({0, 10});   // ignored while the page loads
    ASSERT_TRUE(settle(vc));
    EXPECT_EQ(vc->restaurants().size(), 20u);
    // Row 10 holds the eleventh restaurant, so the new page is appended after the first.
    EXPECT_EQ(vc->restaurants()[10]->shopID, "11");
    ASSERT_EQ(server.requestCount(), 2u);
    // The offset s = 10 equals the number of restaurants already loaded.
    EXPECT_EQ(server.requests()[1].query, "cd=101029001&order=&s=10&l=10");
    EXPECT_FALSE(vc->isLoadingMore());
    EXPECT_EQ(moreCell(vc)->title()->text(), "显示更多");

    vc->loadMore();
    ASSERT_TRUE(settle(vc));
    EXPECT_EQ(server.requests().back().query, "cd=101029001&order=&s=20&l=10");
    EXPECT_EQ(vc->restaurants().size(), 25u);
    // With all 25 of 25 loaded, the load-more row goes away.
    EXPECT_EQ(rows(vc), 25);  // all loaded: no load-more row
}

TEST_F(ShopListTest, LoadMoreRowOnlyWithTenRowsAndMoreToCome) {
    struct Case {
        int served, total;
        bool moreRow;
    } cases[] = {{10, 10, false}, {10, 25, true}, {9, 25, false}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.served) + " of " + std::to_string(c.total));
        // route gives one fixed reply whatever the query, and clearing the cache keeps each case
        // from reading the previous case's page.
        server.route("GET", kSearch, CannedReply::xml(feed(0, c.served, c.total)));
        server.clearRequests();
        kit::DiskCache::shared().clear();
        auto vc = open();
        search(vc);
        ASSERT_TRUE(settle(vc));
        EXPECT_EQ(rows(vc), c.served + (c.moreRow ? 1 : 0));
        // A drag past the end asks for more only when the row would.
        vc->tableView()->setContentOffset({0, vc->tableView()->contentSize().height + 10});
        vc->scrollViewDidEndDragging(vc->tableView().get(), false);
        EXPECT_EQ(vc->isLoadingMore(), c.moreRow);
        ASSERT_TRUE(settle(vc));
        EXPECT_EQ(server.requestCount(), c.moreRow ? 2u : 1u);
    }
}

TEST_F(ShopListTest, NoNetworkWithoutCacheAlertsAndKeepsTheList) {
    server.handle("GET", kSearch, pages(25));
    auto vc = open();
    search(vc);
    ASSERT_TRUE(settle(vc));
    ASSERT_EQ(vc->restaurants().size(), 10u);

    setNetwork("none");
    // Selecting load-more while offline alerts without sending a request and leaves the row idle.
    vc->tableView()->userSelectedRow({0, 10});
    ASSERT_TRUE(settle(vc));
    EXPECT_EQ(alertTitlesAndMessages(), (std::vector<std::string>{"您的网络好像出问题了!请检查网络!|"}));
    // The offline alert offers a single button.
    EXPECT_EQ(kit::Application::shared().topAlert()->buttonTitles(), (std::vector<std::string>{"确定"}));
    EXPECT_FALSE(vc->isLoadingMore());
    EXPECT_EQ(moreCell(vc)->title()->text(), "显示更多");
    EXPECT_EQ(vc->restaurants().size(), 10u);
    EXPECT_EQ(server.requestCount(), 1u);

    // A first page offline: the alert, an untouched list.
    auto fresh = open();
    // These checks run without pumping, so the offline refusal happens inside search itself.
    fresh->search(kCity, "别的", "", "0", "", "", 0, 10);
    EXPECT_TRUE(fresh->restaurants().empty());
    EXPECT_FALSE(fresh->spinner()->isAnimating());
    EXPECT_TRUE(fresh->noticeLabel()->isHidden());
    // The first-page refusal adds a second alert to the one from the load-more.
    EXPECT_EQ(kit::Application::shared().alertHistory().size(), 2u);

    // Offline while a page was still coming: the replaced request never reports, so the list
    // must not stay busy (a load-more would be refused for good).
    setNetwork("wifi");
    server.handle("GET", kSearch, pages(25, 0.3));
    auto busy = open();
    search(busy, "慢");
    EXPECT_TRUE(busy->isLoading());
    setNetwork("none");
    // The offline search replaces the slow request still pending, and loading must end at once.
    search(busy, "另一个");
    EXPECT_FALSE(busy->isLoading());
    EXPECT_FALSE(busy->spinner()->isAnimating());
    // Until the held page has gone out, and a few turns more for it to land, had it been let through.
    ASSERT_TRUE(driver.pumpUntil([&] { return server.inFlight() == 0; }));
    kit::RunLoop::main().runFor(razoz::test::scaled(0.1));
    // The slow first page never fills the list.
    EXPECT_TRUE(busy->restaurants().empty());
}

TEST_F(ShopListTest, RepliesOfAnEarlierQueryNeverLand) {
    // The keyword query is answered after 0.4 s with ids 101 to 108. The empty-keyword query is
    // answered at once with ids 1 to 3.
    server.handle("GET", kSearch, [](const RecordedRequest& r) {
        // The first query answers late, after the second one was asked.
        if (r.query.find("key=") != std::string::npos) return CannedReply::xml(feed(100, 8, 8)).delayed(0.4);
        return CannedReply::xml(feed(0, 3, 3));
    });
    auto vc = open();
    search(vc, "old");
    search(vc, "");
    // Waits until both requests have been made and the list is idle.
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount() == 2 && !vc->isLoading(); }, std::chrono::seconds(20)));
    // The slow reply has gone out; a few turns more for it to be read and delivered, had it been let through.
    ASSERT_TRUE(driver.pumpUntil([&] { return server.inFlight() == 0; }));
    kit::RunLoop::main().runFor(razoz::test::scaled(0.1));
    ASSERT_EQ(vc->restaurants().size(), 3u);
    // Id 1 shows the rows came from the second query, not from the 101 to 108 feed.
    EXPECT_EQ(vc->restaurants()[0]->shopID, "1");
    EXPECT_EQ(vc->total(), 3u);

    // A cached page read on a worker is dropped the same way.
    ASSERT_TRUE(kit::DiskCache::shared().storeData(key(pageUrl("cd=101029001&key=cached&order=&s=0&l=10")), feed(200, 6, 6)));
    auto other = open();
    search(other, "cached");
    search(other, "");
    ASSERT_TRUE(settle(other));
    // Extra time for the worker's read of the cached page to land, had it been let through.
    kit::RunLoop::main().runFor(razoz::test::scaled(0.2));
    ASSERT_EQ(other->restaurants().size(), 3u);
    EXPECT_EQ(other->restaurants()[0]->shopID, "1");
}

TEST_F(ShopListTest, FailuresAndEmptyResultsAreTold) {
    struct Case {
        const char* name;
        CannedReply reply;
        bool fromSearchBar;
        const char* notice;  // "" for a hidden notice label
        bool emptyView;
    } cases[] = {
        {"server error", CannedReply::xml(feed(0, 3, 3), 500), false, "网络出错", false},
        {"not xml", CannedReply::text("<html><body>busy"), false, "数据解析出错", false},
        {"cut after eight", CannedReply::xml(feed(0, 8, 8).substr(0, feed(0, 8, 8).size() - 6) + "<x></xml>"), false, "", false},
        {"no hits", CannedReply::xml(feed(0, 0, 0)), false, "没有找到结果", false},
        {"no hits from a search bar", CannedReply::xml(feed(0, 0, 0)), true, "", true},
        {"hits from a search bar", CannedReply::xml(feed(0, 2, 2)), true, "", false},
        {"total but no rows", CannedReply::xml(feed(0, 0, 12)), false, "", false},
        {"non-numeric total", CannedReply::xml("<xml><total>many</total></xml>"), false, "没有找到结果", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::DiskCache::shared().clear();
        server.route("GET", kSearch, c.reply);
        auto vc = open(false, c.fromSearchBar);
        search(vc);
        ASSERT_TRUE(settle(vc));
        EXPECT_FALSE(vc->spinner()->isAnimating());
        // A hidden notice label compares as "", whatever text it still holds.
        EXPECT_EQ(vc->noticeLabel()->isHidden() ? "" : vc->noticeLabel()->text(), std::string(c.notice));
        EXPECT_EQ(!vc->emptyResultView()->isHidden(), c.emptyView);
        EXPECT_EQ(vc->tableView()->isHidden(), c.emptyView);
    }
    // The reply that broke off after eight keeps the six delivered before the break.
    server.route("GET", kSearch, cases[2].reply);
    kit::DiskCache::shared().clear();
    auto cut = open();
    search(cut);
    ASSERT_TRUE(settle(cut));
    EXPECT_EQ(cut->restaurants().size(), 6u);
    // The reply that broke off is not stored in the cache.
    EXPECT_FALSE(kit::DiskCache::shared().contains(key(pageUrl("cd=101029001&order=&s=0&l=10"))));
}

TEST_F(ShopListTest, RowShowsItsRestaurantAndOpensTheDetailPage) {
    server.route("GET", kSearch,
                 CannedReply::xml("<xml><total>1</total><restaurant><id>7</id><title>Tom &amp;amp; Jerry</title>"
                                  "<average>75</average><dish>粤菜</dish><area>天河城</area><star>9</star>"
                                  "<vouch>1</vouch></restaurant><restaurant><id>8</id><average></average></restaurant></xml>"));
    auto vc = open();
    search(vc);
    ASSERT_TRUE(settle(vc));
    ASSERT_EQ(vc->restaurants().size(), 2u);
    auto cell = std::dynamic_pointer_cast<ShopListTableCell>(
        vc->tableViewCellForRowAtIndexPath(vc->tableView().get(), kit::IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "s");
    EXPECT_EQ(cell->name()->text(), "Tom & Jerry");
    // The average gets a price prefix. An empty average gives an empty text, not the bare prefix.
    EXPECT_EQ(cell->average()->text(), "人均:¥75");
    EXPECT_EQ(cell->dish()->text(), "粤菜");
    EXPECT_EQ(cell->area()->text(), "天河城");
    EXPECT_FALSE(cell->level()->image());  // a star level outside 0..5 has no picture
    EXPECT_EQ(cell->level()->frame().size.width, 0);
    auto second = std::dynamic_pointer_cast<ShopListTableCell>(
        vc->tableViewCellForRowAtIndexPath(vc->tableView().get(), kit::IndexPath{0, 1}));
    EXPECT_EQ(second->average()->text(), "");
    EXPECT_EQ(second->name()->text(), "");

    vc->tableView()->userSelectedRow({0, 0});
    // One pump lets the push of the detail screen happen.
    driver.pump();
    auto detail = std::dynamic_pointer_cast<FoodStoreDetailController>(nav->topViewController());
    ASSERT_TRUE(detail);
    // The detail screen receives the same model object as the row, not a copy.
    EXPECT_EQ(detail->model(), vc->restaurants()[0]);
    // The row's selection is cleared once the detail screen opens.
    EXPECT_FALSE(vc->tableView()->indexPathForSelectedRow());
}

TEST_F(ShopListTest, MapModeGetsACopyOfTheRowsWithAPosition) {
    // Rows 2 to 4 have an empty location, a single number and three numbers, and only row 1's pair
    // is kept for the map.
    server.route("GET", kSearch,
                 CannedReply::xml("<xml><total>30</total>" + restaurantXml(1) + restaurantXml(2, "") +
                                  restaurantXml(3, "23.1") + restaurantXml(4, "1,2,3") + "</xml>"));
    // Hidden tab view plus map mode gives a right bar button and no tab view.
    auto vc = open(true, false, true);
    search(vc);
    ASSERT_TRUE(settle(vc));
    ASSERT_TRUE(vc->navigationItem().rightBarButtonItem());
    EXPECT_FALSE(vc->tabView());

    vc->showMap();
    driver.pump();
    auto map = std::dynamic_pointer_cast<KWXMapAnnotationViewController>(nav->topViewController());
    ASSERT_TRUE(map);
    ASSERT_EQ(map->restaurants().size(), 1u);
    EXPECT_EQ(map->restaurants()[0]->shopID, "1");
    // The map receives the query total of 30, not the number of rows with a position.
    EXPECT_EQ(map->total(), 30);
    EXPECT_FALSE(map->currentLatitude());
    EXPECT_EQ(map->ct(), 0);
    // The map's rows are a filtered copy, so the list keeps all four.
    EXPECT_EQ(vc->restaurants().size(), 4u);  // the list keeps its rows

    nav->popViewController(false);
    driver.pump();
    server.route("GET", kSearch, CannedReply::xml("<xml><total>1</total>" + restaurantXml(5, "") + "</xml>"));
    auto none = open(true, false, true);
    search(none, "x");
    ASSERT_TRUE(settle(none));
    // With no row that has a position, the map is not pushed, the list stays on top and an alert
    // is shown.
    none->showMap();
    driver.pump();
    EXPECT_EQ(nav->topViewController(), none);
    EXPECT_EQ(kit::Application::shared().topAlert()->title(), "没有GPS坐标无法显示地图模式！");
}

TEST_F(ShopListTest, FilterTabsRestartTheSearchWithTheChosenRows) {
    server.handle("GET", kSearch, pages(3));
    auto vc = open();
    // An empty sort code sends no order parameter at all, unlike "0", which sends "&order=".
    vc->search(kCity, "火锅", "", "", "", "", 0, 10);
    ASSERT_TRUE(settle(vc));
    EXPECT_EQ(server.lastRequest()->query, "cd=101029001&key=%BB%F0%B9%F8&s=0&l=10");

    // Clears the recorded requests and taps the tab by its title's parent view. The sheet must be
    // visible before pick runs, then done confirms it. Returns the query of the single request
    // that follows, or "" if none was made.
    auto choose = [&](const std::string& tabTitle, std::function<void()> pick) {
        server.clearRequests();
        // The tab's button takes the touch for its title.
        kit::View* title = driver.findByText(tabTitle);
        EXPECT_TRUE(title && driver.tap(title->parent())) << tabTitle;
        EXPECT_TRUE(vc->pickerSheet() && vc->pickerSheet()->isVisible()) << tabTitle;
        pick();
        vc->pickerSheet()->done();
        EXPECT_TRUE(settle(vc));
        EXPECT_EQ(server.requestCount(), 1u) << tabTitle;
        return server.lastRequest() ? server.lastRequest()->query : std::string();
    };

    // Sort: the opener's empty coupon flag stays out; the chosen code brings its suffix.
    EXPECT_EQ(choose("默认排序", [&] { vc->otherPickerView()->userSelectRow(3, 0); }),
              "cd=101029001&key=%BB%F0%B9%F8&order=average&s=0&l=10");
    EXPECT_EQ(vc->currentVouchName(), "按价格排序");
    EXPECT_TRUE(driver.findByText("按价格排序"));
    EXPECT_FALSE(driver.findByText("默认排序"));
    // Three rows, not six, so the list was emptied before the new first page came in.
    EXPECT_EQ(vc->restaurants().size(), 3u);  // emptied, then the new first page

    // Area: a district with areas, then one of its areas.
    const std::string query = choose("全部地区", [&] {
        auto picker = vc->locationPickerView();
        EXPECT_FALSE(picker->isHidden());
        // The area column stays empty until a district is chosen.
        EXPECT_EQ(picker->numberOfRowsInComponent(1), 0);
        picker->userSelectRow(1, 0);
        // Choosing district row 1 fills the area column, headed by a whole-district row that
        // starts selected.
        EXPECT_EQ(picker->titleForRow(0, 1), "全部商区");
        EXPECT_EQ(picker->selectedRowInComponent(1), 0);
        picker->userSelectRow(1, 1);
    });
    // Picking area row 1 sends that area's id as lid, and the earlier sort stays.
    EXPECT_EQ(query, "cd=101029001&key=%BB%F0%B9%F8&lid=101029001001001&order=average&s=0&l=10");
    EXPECT_EQ(vc->areaName(), "天河城");

    // The whole-city row: no area column, the city key.
    EXPECT_EQ(choose("天河城", [&] {
                  auto picker = vc->locationPickerView();
                  // Reopening the sheet remembers district row 1.
                  EXPECT_EQ(picker->selectedRowInComponent(0), 1);  // remembered
                  // Row 0 is the whole city: lid becomes the city code and the area column
                  // empties.
                  picker->userSelectRow(0, 0);
                  EXPECT_EQ(picker->numberOfRowsInComponent(1), 0);
              }),
              "cd=101029001&key=%BB%F0%B9%F8&lid=101029001&order=average&s=0&l=10");
    EXPECT_EQ(vc->areaName(), "全部地区");

    // Cuisine: the first real row after "菜系".
    std::string dishId, dishTitle;
    const std::string cuisine = choose("菜系", [&] {
        auto picker = vc->otherPickerView();
        EXPECT_EQ(picker->titleForRow(0, 0), "菜系");
        picker->userSelectRow(1, 0);
        // The id and title are read from the controller's own data rather than written in, so they
        // match whatever the database holds.
        dishId = vc->dishArray().at(1).itemId;
        dishTitle = vc->dishArray().at(1).itemName;
    });
    // The earlier lid and sort stay in the query alongside the new dishid.
    EXPECT_EQ(cuisine, "cd=101029001&key=%BB%F0%B9%F8&lid=101029001&dishid=" + dishId + "&order=average&s=0&l=10");
    EXPECT_EQ(vc->dishName(), dishTitle);

    // Cancel changes nothing and asks for nothing.
    server.clearRequests();
    // The sort tab is now titled with the chosen sort name.
    EXPECT_TRUE(driver.tap(driver.findByText("按价格排序")->parent()));
    vc->otherPickerView()->userSelectRow(0, 0);
    vc->pickerSheet()->cancel();
    driver.pump();
    EXPECT_EQ(server.requestCount(), 0u);
    // After cancel, the sort code is still "2".
    EXPECT_EQ(vc->currentVouch(), "2");
}

TEST_F(ShopListTest, ListThatGoesIsReleasedAndItsLateReplyReachesNobody) {
    // 12 hits with replies delayed 0.3 s, so the list is still loading when it is popped.
    server.handle("GET", kSearch, pages(12, 0.3));
    auto root = std::make_shared<kit::ViewController>();
    nav = driver.showInNavigation(root);
    std::weak_ptr<ShopListViewController> weak;
    {
        auto vc = ShopListViewController::create();
        weak = vc;
        nav->pushViewController(vc, false);
        driver.pump();
        search(vc);
        ASSERT_TRUE(vc->isLoading());
    }
    nav->popViewController(false);
    driver.pump();
    // The pending request does not keep the popped list alive.
    EXPECT_TRUE(weak.expired());
    // The reply still arrives and is still stored; nothing else happens.
    ASSERT_TRUE(driver.pumpUntil(
        [&] { return kit::DiskCache::shared().contains(key(pageUrl("cd=101029001&order=&s=0&l=10"))); },
        std::chrono::seconds(20)));
    kit::RunLoop::main().runFor(razoz::test::scaled(0.1));
    // The late reply raises no alert once its list is gone.
    EXPECT_TRUE(kit::Application::shared().alertHistory().empty());
}

TEST_F(ShopListTest, OpenersNameTheAreaAndCuisineTabs) {
    server.handle("GET", kSearch, pages(2));
    auto vc = ShopListViewController::create();
    // The area name is set before the view loads and the cuisine name after, and both must reach
    // the tabs.
    vc->setAreaName("天河城");
    nav = driver.showInNavigation(vc);
    vc->setDishName("粤菜");  // after the view loaded too
    // The area id is passed directly. The empty sort code keeps the default sort tab and sends no
    // order parameter.
    vc->search(kCity, "", "101029001001001", "", "", "", 0, 10);
    ASSERT_TRUE(settle(vc));
    // One title per tab, the new one in place of the old.
    std::vector<std::string> titles;
    for (const auto& [index, item] : vc->tabView()->itemViews()) titles.push_back(item->itemTitle()->text());
    EXPECT_EQ(titles, (std::vector<std::string>{"天河城", "粤菜", "默认排序"}));
    EXPECT_FALSE(driver.findByText("菜系"));
    EXPECT_EQ(server.lastRequest()->query, "cd=101029001&lid=101029001001001&s=0&l=10");
}

TEST_F(ShopListTest, CellularNetworkAsksTheCellularHostAndStoresUnderItsUrl) {
    server.handle("GET", kSearch, pages(2));
    const std::string cellularHost = "localhost:" + std::to_string(server.port());
    // The cellular host names the same server, so the request still arrives, with that host in its
    // Host header.
    kit::Settings::shared().set(kit::Settings::kApiHostCellular, cellularHost);
    setNetwork("cellular");
    auto vc = open();
    search(vc);
    ASSERT_TRUE(settle(vc));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.lastRequest()->header("Host"), cellularHost);
    const std::string query = std::string(kSearch) + "?cd=101029001&order=&s=0&l=10";
    // The reply is cached under the cellular URL and not under the Wi-Fi one.
    EXPECT_TRUE(kit::DiskCache::shared().contains(key("http://" + cellularHost + query)));
    EXPECT_FALSE(kit::DiskCache::shared().contains(key(server.url(query))));
}
