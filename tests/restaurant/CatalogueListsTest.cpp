// The district, area and dish lists: cache before network, bad replies, and what a row opens.
#include <gtest/gtest.h>

#include "Classes/base/NetworkUtils.h"
#include "Classes/restaurant/AreaViewController.h"
#include "Classes/restaurant/DishListViewController.h"
#include "Classes/restaurant/DistrictViewController.h"
#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "kit/net/DiskCache.h"
#include "tests/restaurant/ScreenSnapshot.h"
#include "tests/restaurant/SearchScreensFixture.h"

namespace {

using namespace search_screens;

// Server-side paths that route, handle, requestCount and requestsTo match. The query string is not
// part of them.
constexpr const char* kArea = "/dedide/dodoziva/MobileAPI/FoodSearch/area.php";
constexpr const char* kCircle = "/dedide/dodoziva/MobileAPI/FoodSearch/circle.php";
constexpr const char* kDish = "/dedide/dodoziva/MobileAPI/FoodSearch/dish.php";

// Builds a reply with result 0000 and one area element per (key, name, next) tuple. In the
// district list, next "1" opens the area picker and "0" the result list, as the row test below
// checks.
std::string areas(std::initializer_list<std::tuple<const char*, const char*, const char*>> entries) {
    std::string x = "<xml><result>0000</result>";
    for (auto [key, name, next] : entries)
        x += std::string("<area><key>") + key + "</key><name>" + name + "</name><next>" + next + "</next></area>";
    return x + "</xml>";
}

// Dish ids are numbered from 1 in the order given, so dishes({"川菜", "粤菜"}) yields ids 1 and 2.
std::string dishes(std::initializer_list<const char*> names) {
    std::string x = "<xml><result>0000</result>";
    int id = 1;
    for (const char* n : names) x += "<dish><id>" + std::to_string(id++) + "</id><name>" + n + "</name></dish>";
    return x + "</xml>";
}

class CatalogueListsTest : public SearchScreensTest {
protected:
    // The base SetUp runs first so server and driver exist before server.port() is read.
    void SetUp() override {
        SearchScreensTest::SetUp();
        // Two host names for one server: the Wi-Fi and the cellular URL differ.
        kit::Settings::shared().set(kit::Settings::kApiHostCellular, "localhost:" + std::to_string(server.port()));
        // A bare root screen: each test pushes onto it and pops back to it between cases.
        nav = driver.showInNavigation(std::make_shared<kit::ViewController>());
    }
    // Maps a full URL to the disk-cache key the parser uses. wifi and wwan build that key for the
    // same relative path under each network kind, so tests can seed or check either entry.
    static std::string key(const std::string& url) { return RestaurantAbstractXMLParser::cacheKey(url); }
    static std::string wifi(const std::string& path) { return key(NetworkUtils::creatRequestWIFI2(path)); }
    static std::string wwan(const std::string& path) { return key(NetworkUtils::creatRequestWWAN2(path)); }

    template <typename T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        nav->pushViewController(screen, false);
        driver.pump();
        return screen;
    }
    // Counts rows in section 0 only.
    int rows(kit::TableView* tv) { return tv->numberOfRowsInSection(0); }
    // Titles of the alerts shown since the last mark.
    size_t mark_ = 0;
    // Records how long the alert history is. newAlerts returns only the titles added after that
    // point.
    void markAlerts() { mark_ = kit::Application::shared().alertHistory().size(); }
    std::vector<std::string> newAlerts() const {
        auto all = alertTitles();
        // min clamps the start, so a history shorter than the mark gives an empty list instead of
        // an iterator past the end.
        return std::vector<std::string>(all.begin() + long(std::min(mark_, all.size())), all.end());
    }
};

// Relative paths whose cache keys the tests seed and inspect. They have to match what
// getDistrictList and getDishList(kCity, "food", 0, 10) request, or the seeded entries would not
// be found.
const std::string kDistrictPath = "MobileAPI/FoodSearch/area.php?cd=101029001";
const std::string kDishPath = "MobileAPI/FoodSearch/dish.php?c=food&cd=101029001&s=0&l=10";

// Cache (none, good, bad) x network (up, down), for the district list and the dish list.
TEST_F(CatalogueListsTest, CacheAndNetworkMatrix) {
    enum class Cache { None, Good, Bad };
    // requests is the expected number of new server hits, and rows the rows shown afterwards.
    // noNetworkAlert means the only new alert is the no-network one. cacheGone means neither cache
    // key may remain.
    struct Case {
        Cache cache;
        bool online;
        size_t requests;
        int rows;
        bool noNetworkAlert;
        bool cacheGone;
    };
    // The server reply has two rows and the good cached reply one, so rows shows where the data
    // came from. {Bad, online}: the 0001 entry is passed over, one request is made and two rows
    // appear. {Good, offline}: one row, no request, no alert. {Bad, offline}: nothing shown, no
    // alert, and both bad entries are removed.
    const Case cases[] = {
        {Cache::None, true, 1, 2, false, false}, {Cache::Good, true, 0, 1, false, false},
        {Cache::Bad, true, 1, 2, false, false},  {Cache::None, false, 0, 0, true, true},
        {Cache::Good, false, 0, 1, false, false}, {Cache::Bad, false, 0, 0, false, true},
    };
    server.route("GET", kArea, CannedReply::xml(areas({{"1", "天河", "1"}, {"2", "越秀", "0"}})));
    server.route("GET", kDish, CannedReply::xml(dishes({"川菜", "粤菜"})));
    // Six cases for each list, twelve runs in all, against the same two routes.
    for (bool dishList : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(dishList ? "dish " : "district ") + std::to_string(int(c.cache)) +
                         (c.online ? " online" : " offline"));
            // Clearing the cache and marking alerts per run keeps entries and alerts from the
            // previous run out of this one.
            kit::DiskCache::shared().clear();
            markAlerts();
            const std::string& path = dishList ? kDishPath : kDistrictPath;
            const std::string cached = dishList ? dishes({"湘菜"}) : areas({{"9", "番禺", "0"}});
            // Stored under the cellular URL: the lookup finds either form.
            if (c.cache == Cache::Good) kit::DiskCache::shared().storeData(wwan(path), cached);
            if (c.cache == Cache::Bad) {
                // A failing reply goes under both keys, so the lookup meets it whichever form it
                // tries.
                kit::DiskCache::shared().storeData(wifi(path), "<xml><result>0001</result></xml>");
                kit::DiskCache::shared().storeData(wwan(path), "<xml><result>0001</result></xml>");
            }
            // Online here means Wi-Fi, which is why a fresh reply is expected under the wifi key.
            setNetwork(c.online ? "wifi" : "none");
            // Request counts add up across runs, so only the difference from this value is
            // checked.
            const size_t before = server.requestCount(dishList ? kDish : kArea);
            kit::TableView* table = nullptr;
            if (dishList) {
                auto screen = push(std::make_shared<DishListViewController>());
                screen->getDishList(kCity, "food", 0, 10);
                table = screen->tableView().get();
            } else {
                auto screen = push(std::make_shared<DistrictViewController>());
                screen->getDistrictList(kCity);
                table = screen->tableView().get();
            }
            // Only a network fetch has to be waited for. Cache hits and offline runs settle within
            // the pumps.
            if (c.requests) {
                ASSERT_TRUE(driver.pumpUntil([&] { return rows(table) == c.rows; }));
            }
            // One more pump lets the alerts and cache writes that follow a reply finish before the
            // checks.
            driver.pump();
            EXPECT_EQ(server.requestCount(dishList ? kDish : kArea) - before, c.requests);
            EXPECT_EQ(rows(table), c.rows);
            // The whole list of new alerts is compared, so any extra alert also counts as no
            // match.
            EXPECT_EQ(newAlerts() == std::vector<std::string>{"您的网络好像出问题了!请检查网络!"}, c.noNetworkAlert);
            if (c.cacheGone) {
                EXPECT_FALSE(kit::DiskCache::shared().contains(wifi(path)));
                EXPECT_FALSE(kit::DiskCache::shared().contains(wwan(path)));
            }
            if (c.requests) {
                // A good fresh reply is stored under the URL asked (Wi-Fi).
                EXPECT_TRUE(kit::DiskCache::shared().contains(wifi(path)));
            }
            // Popping to the root drops this run's screen, so the next run starts with a new one.
            nav->popToRootViewController(false);
            driver.pump();
        }
    }
}

// A result-0001 reply and a truncated reply alert in the district list. An empty 200 body and a
// 500 status with a valid body do not. The dish list never alerts for any of them, and neither
// screen caches any of them.
TEST_F(CatalogueListsTest, BadFreshRepliesAlertOnlyInThePickersAndAreNeverCached) {
    struct Case {
        CannedReply reply;
        std::vector<std::string> districtAlerts;
    };
    const Case cases[] = {
        {CannedReply::xml("<xml><result>0001</result></xml>"), {"网络请求失败!"}},
        {CannedReply::xml("<xml><result>0000"), {"网络堵车，请稍后再试!"}},
        {CannedReply::xml("", 200), {}},
        {CannedReply::xml(areas({{"1", "天河", "0"}}), 500), {}},
    };
    for (const Case& c : cases) {
        kit::DiskCache::shared().clear();
        markAlerts();
        // Both lists get the same bad reply in each case.
        server.route("GET", kArea, c.reply);
        server.route("GET", kDish, c.reply);
        auto districts = push(std::make_shared<DistrictViewController>());
        districts->getDistrictList(kCity);
        // No rows ever appear, so the wait is for the spinner to stop instead.
        ASSERT_TRUE(driver.pumpUntil([&] { return !districts->spinner()->isAnimating(); }));
        EXPECT_EQ(newAlerts(), c.districtAlerts);
        EXPECT_TRUE(districts->entries().empty());
        markAlerts();
        auto dishList = push(std::make_shared<DishListViewController>());
        dishList->getDishList(kCity, "food", 0, 10);
        ASSERT_TRUE(driver.pumpUntil([&] { return !dishList->spinner()->isAnimating(); }));
        EXPECT_TRUE(newAlerts().empty());
        EXPECT_FALSE(kit::DiskCache::shared().contains(wifi(kDistrictPath)));
        EXPECT_FALSE(kit::DiskCache::shared().contains(wifi(kDishPath)));
        nav->popToRootViewController(false);
        driver.pump();
    }
    // A failed transfer (nothing listens on the port): the alert in the dish list too.
    kit::Settings::shared().set(kit::Settings::kApiHostWifi, "127.0.0.1:1");
    // The host has just been pointed at a closed port, so this dish request fails in transfer
    // rather than with a bad reply.
    markAlerts();
    auto dishList = push(std::make_shared<DishListViewController>());
    dishList->getDishList(kCity, "food", 0, 10);
    // Up to ten seconds for the connection failure to surface. Only the last new alert is checked.
    ASSERT_TRUE(driver.pumpUntil([&] { return !newAlerts().empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(newAlerts().back(), "网络请求失败!");
}

// A result-0000 reply with no dish elements still counts as good: it is stored under the Wi-Fi key
// while the list stays empty.
TEST_F(CatalogueListsTest, DishReplyWithoutDishesIsStillCached) {
    server.route("GET", kDish, CannedReply::xml("<xml><result>0000</result></xml>"));
    auto screen = push(std::make_shared<DishListViewController>());
    screen->getDishList(kCity, "food", 0, 10);
    ASSERT_TRUE(waitForRequests(kDish, 1));
    // The cache write lands after the request is seen, so it is waited for separately.
    ASSERT_TRUE(driver.pumpUntil([&] { return kit::DiskCache::shared().contains(wifi(kDishPath)); }));
    EXPECT_TRUE(screen->items().empty());
}

TEST_F(CatalogueListsTest, DistrictWithAreasOpensTheAreaPickerOtherwiseTheList) {
    // Requests with a lid parameter get the one-area list; all others get the two districts.
    server.handle("GET", kArea, FixtureServer::Handler([](const RecordedRequest& r) {
        if (r.param("lid")) return CannedReply::xml(areas({{"101029001001001", "体育中心", ""}}));
        return CannedReply::xml(areas({{"101029001001", "天河", "1"}, {"101029001002", "越秀", "0"}}));
    }));
    auto districts = push(std::make_shared<DistrictViewController>());
    districts->getDistrictList(kCity);
    ASSERT_TRUE(driver.pumpUntil([&] { return districts->entries().size() == 2; }));

    districts->tableView()->userSelectedRow({0, 1});  // next "0": the result list, by district
    auto list = topList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentLocation(), "101029001002");
    EXPECT_EQ(list->areaName(), "越秀");
    EXPECT_EQ(list->currentKeyword(), "");
    // Back to the district list before trying the other row.
    nav->popViewController(false);
    driver.pump();

    districts->tableView()->userSelectedRow({0, 0});  // next "1": the area picker
    // The area picker is pushed at once, titled with the district name, before its own reply
    // arrives.
    auto areasScreen = std::dynamic_pointer_cast<AreaViewController>(nav->topViewController());
    ASSERT_TRUE(areasScreen);
    EXPECT_EQ(areasScreen->title(), "天河");
    ASSERT_TRUE(driver.pumpUntil([&] { return areasScreen->entries().size() == 1; }));
    // The picker asks area.php with lid set to the chosen district's key. back() is its request
    // because it was the last one.
    EXPECT_EQ(server.requestsTo(kArea).back().param("lid"), "101029001001");
    areasScreen->tableView()->userSelectedRow({0, 0});
    auto byArea = topList();
    ASSERT_TRUE(byArea);
    // Choosing an area opens the result list at the area's key, the same way a district with next
    // "0" opens it at its own key.
    EXPECT_EQ(byArea->currentLocation(), "101029001001001");
    EXPECT_EQ(byArea->areaName(), "体育中心");
}

TEST_F(CatalogueListsTest, HotAreasSendRankOneOrEmpty) {
    // One circle entry. rank true sends rank=1, and false still sends rank with an empty value.
    server.route("GET", kCircle, CannedReply::xml("<xml><result>0000</result><circle><key>7</key><name>北京路</name>"
                                                  "</circle></xml>"));
    for (bool rank : {true, false}) {
        // Without clearing, the second run could use the first run's cached reply, and back()
        // would still point at the first run's request.
        kit::DiskCache::shared().clear();
        auto screen = push(std::make_shared<AreaViewController>());
        screen->getHotArea(kCity, rank);
        ASSERT_TRUE(driver.pumpUntil([&] { return screen->entries().size() == 1; }));
        const auto sent = server.requestsTo(kCircle).back();
        EXPECT_EQ(sent.query, std::string("cd=101029001&rank=") + (rank ? "1" : ""));
        EXPECT_EQ(screen->entries()[0]->name, "北京路");
    }
}

TEST_F(CatalogueListsTest, DishStyleTwoSearchesByCuisineOtherStylesByKeyword) {
    server.route("GET", kDish, CannedReply::xml(dishes({"川菜"})));
    // Style 2 opens the result list with keyword ALL and the dish name as currentDish. Style 0
    // uses the name as keyword and leaves the dish empty. Both hide the tab view and title the
    // list with the name.
    for (int style : {2, 0}) {
        kit::DiskCache::shared().clear();
        auto screen = std::make_shared<DishListViewController>();
        screen->setStyle(style);
        push(screen);
        screen->getDishList(kCity, style == 2 ? "food" : "dish", 0, 10);
        ASSERT_TRUE(driver.pumpUntil([&] { return screen->items().size() == 1; }));
        // The screen snapshot is taken once, for style 2 only.
        if (style == 2) restaurant_test::snapshotScreen(driver, "dish-list");
        screen->tableView()->userSelectedRow({0, 0});
        auto list = topList();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->title(), "川菜");
        EXPECT_TRUE(list->hiddenTabView());
        EXPECT_EQ(list->currentKeyword(), style == 2 ? "ALL" : "川菜");
        EXPECT_EQ(list->currentDish(), style == 2 ? "川菜" : "");
        nav->popToRootViewController(false);
        driver.pump();
    }
}

}  // namespace
