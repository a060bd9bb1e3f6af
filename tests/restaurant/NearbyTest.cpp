// The nearby list: freshness of the launch fix, the request bytes, paging, notices, filter
// changes while a reply streams and locator failures.
#include <gtest/gtest.h>

#include "Classes/restaurant/KWXMapAnnotationViewController.h"
#include "Classes/restaurant/NearViewController.h"
#include "Classes/widgets/UserLocationManager.h"
#include "kit/foundation/Clock.h"
#include "kit/location/LocationManager.h"
#include "tests/restaurant/SearchScreensFixture.h"

namespace {

using namespace search_screens;

// Both the screen's searches and the city service's prefetch go to this path; searches() tells
// them apart by whether a d parameter is present.
constexpr const char* kGps = "/dedide/dodoziva/MobileAPI/FoodSearch/res_by_gps.php";

// Builds a reply holding restaurants first+1 to first+count, followed by the total. For example,
// page(10, 10, 25) gives ids 11 to 20, titles 近店11 to 近店20, distances 110 to 200 and total 25.
std::string page(int first, int count, int total) {
    std::string x = "<xml><result>0000</result>";
    for (int i = first + 1; i <= first + count; ++i)
        x += "<restaurant><id>" + std::to_string(i) + "</id><title>近店" + std::to_string(i) +
             "</title><location>23.1" + std::to_string(i) + ",113.3</location><distance>" + std::to_string(i * 10) +
             "</distance></restaurant>";
    return x + "<total>" + std::to_string(total) + "</total></xml>";
}

// Stamps the fix with the current clock time, so the freshness and distance rules treat it as a
// new fix at 10 m accuracy.
kit::Location at(double lat, double lon) {
    kit::Location l;
    l.latitude = lat;
    l.longitude = lon;
    l.horizontalAccuracy = 10;
    l.timestamp = kit::Clock::nowSeconds();
    return l;
}

// The table pins isStale. A stamp difference of up to 5 is fresh and 6 or more is stale. A now
// below the fix is stale, and so is a sixth opening. A zero fix is never stale.
TEST(NearbyFreshness, LaunchStampRule) {
    struct Case {
        int fix, now, openings;
        bool stale;
    };
    const Case cases[] = {
        {141200, 141204, 1, false},  // four minutes: reused
        {141200, 141209, 1, true},   // nine minutes in the same hour
        {141259, 141300, 1, true},   // one minute later across the hour: 41 apart
        {141200, 141205, 1, false},  // five is still fresh
        {141200, 141206, 1, true},
        {141200, 131200, 1, true},   // the previous day's stamp is larger
        {141200, 141201, 6, true},   // the sixth opening since the prefetch
        {141200, 141201, 5, false},
        {0, 141201, 1, false},       // no stamp
    };
    // Printing fix and now with a failure shows which row broke.
    for (const Case& c : cases)
        EXPECT_EQ(NearViewController::isStale(c.fix, c.now, c.openings), c.stale) << c.fix << " " << c.now;
}

class NearbyTest : public SearchScreensTest {
protected:
    kit::ManualClock clock;
    void SetUp() override {
        SearchScreensTest::SetUp();
        // Resetting first clears any Fail mode or position that another test set.
        kit::LocationSimulator::shared().reset();
        kit::LocationSimulator::shared().setPosition(at(23.12, 113.30));
        // Pages of up to 10 from a total of 25, offset by s: s=0 gives 10, s=10 gives 10, s=20
        // gives 5 and s=30 gives 0. A request without s is served as if s were 0.
        server.handle("GET", kGps, [](const RecordedRequest& r) {
            const int s = std::stoi(r.param("s").value_or("0"));
            return CannedReply::xml(page(s, std::max(0, std::min(10, 25 - s)), 25));
        });
        nav = driver.showInNavigation(std::make_shared<kit::ViewController>());
        // A fetch that an earlier screen left running (the city service's) ends here, on the
        // jump of the clock, not in the middle of a test.
        driver.pump();
        // Clearing the app-wide fix, its stamp and the opening count lets each test set its own. A
        // zero stamp counts as no stamp.
        app->launchingLocation.reset();
        app->launchingLocationTime = 0;
        app->loginNearViewTimes = 0;
        // Cleared after the pump, so requests from the setup itself never count toward a test.
        server.clearRequests();
    }
    void TearDown() override {
        // The simulator is shared, so a Fail mode or position left here would reach the next test.
        kit::LocationSimulator::shared().reset();
        SearchScreensTest::TearDown();
    }
    // Pumps once after pushing, which need not reach the first search; callers wait for it
    // themselves.
    std::shared_ptr<NearViewController> open() {
        auto near = std::make_shared<NearViewController>();
        nav->pushViewController(near, false);
        driver.pump();
        return near;
    }
    // The screen's own searches, which name a radius: a fix's prefetch for the city service may
    // come in between, also one that an earlier test left running.
    std::vector<RecordedRequest> searches() const {
        auto all = server.requestsTo(kGps);
        // Prefetches carry no radius, so dropping requests without d leaves only the screen's
        // searches.
        std::erase_if(all, [](const RecordedRequest& r) { return !r.param("d"); });
        return all;
    }
    // Returns false if the spinner is still running or a location is still pending after 10 s, so
    // an ASSERT on it fails instead of hanging.
    bool settled(const std::shared_ptr<NearViewController>& near) {
        return driver.pumpUntil([&] { return !near->spinner()->isAnimating() && !near->locationing(); },
                                std::chrono::seconds(10));
    }
};

TEST_F(NearbyTest, FreshLaunchFixIsReusedAndAStaleOneReplaced) {
    // Ages of 4 and 9 stamp units fall on each side of the 5-unit rule from the table. A count of
    // 0 keeps the opening count from deciding.
    for (bool stale : {false, true}) {
        SCOPED_TRACE(stale);
        server.clearRequests();
        app->launchingLocation = at(23.0, 113.0);
        // The stamp form that isStale compares, built from the current seconds.
        const int now = UserLocationManager::locationStamp(kit::Clock::nowSeconds());
        app->launchingLocationTime = stale ? now - 9 : now - 4;
        app->loginNearViewTimes = 0;
        auto near = open();
        // Waiting for the first search keeps settled() from passing on a screen that has not
        // started locating yet.
        ASSERT_TRUE(driver.pumpUntil([&] { return !searches().empty(); }, std::chrono::seconds(10)));
        ASSERT_TRUE(settled(near));
        // A stale launch fix: the device's own (simulated) position, 13 km away, is taken.
        EXPECT_EQ(searches()[0].param("lat"), stale ? "23.120000" : "23.000000");
        if (!stale) {
            // A reused launch fix adds one to the opening count.
            EXPECT_EQ(app->loginNearViewTimes, 1);
        } else {
            // The new fix went to the city service, whose prefetch restarts the count.
            EXPECT_EQ(app->launchingLocation->latitude, 23.12);
        }
        // Popping and pumping clears this screen away before the next round opens a fresh one.
        nav->popToRootViewController(false);
        driver.pump();
    }
}

TEST_F(NearbyTest, ANewFixWithin100MetresKeepsTheHeldOneBeyondReplacesIt) {
    // Distances of 80 and 120 m fall on each side of the 100 m threshold.
    for (double metres : {80.0, 120.0}) {
        SCOPED_TRACE(metres);
        app->launchingLocation = at(23.0, 113.0);
        app->launchingLocationTime = UserLocationManager::locationStamp(kit::Clock::nowSeconds());
        app->loginNearViewTimes = 0;
        auto near = open();
        ASSERT_TRUE(settled(near));
        // About 111 km a degree of latitude.
        const kit::Location moved = at(23.0 + metres / 111195.0, 113.0);
        // Called directly, with no manager, as if the locator had reported the fix.
        near->locationManagerDidReceiveLocation(nullptr, moved);
        const bool replaced = metres > 100;
        EXPECT_EQ(near->currentLocation()->latitude, replaced ? moved.latitude : 23.0);
        // The city service stores a replacing fix app-wide.
        EXPECT_EQ(app->launchingLocation->latitude, replaced ? moved.latitude : 23.0);
        nav->popToRootViewController(false);
        driver.pump();
    }
}

TEST_F(NearbyTest, SortCodesAndCuisineReachTheServiceEscapedInGb18030) {
    struct Case {
        std::string vouch, dishId, dishName, query;
    };
    // Sort code 0 sends an empty order and 14 sends nothing. Dish names are sent GB18030-escaped,
    // and the & inside a name becomes %26, so it cannot split the query.
    const Case cases[] = {
        {"0", "", "", "&order="},
        {"7", "", "", "&order=score"},
        {"8", "", "", "&average_expense=3"},
        {"13", "", "", "&res_style=" + gb18030("随便吃吃")},
        {"14", "", "", ""},
        {"1", "101024", "川菜", "&vouch=1&dish=" + gb18030("川菜")},
        {"2", "1", "炸鸡&啤酒", "&order=average&dish=%D5%A8%BC%A6%26%C6%A1%BE%C6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vouch + c.dishName);
        server.clearRequests();
        // Built by hand instead of with open(), so that the setters run before the push starts the
        // first search.
        auto near = std::make_shared<NearViewController>();
        near->setCurrentVouch(c.vouch);
        near->setCurrentDish(c.dishId);
        if (!c.dishName.empty()) near->setCurrentDishName(c.dishName);
        nav->pushViewController(near, false);
        ASSERT_TRUE(waitForRequests(kGps, 1));
        // The query begins with the simulated position at six decimals, offset 0, ten rows and the
        // default radius of 1000.
        EXPECT_EQ(server.requestsTo(kGps)[0].query,
                  "lat=23.120000&long=113.300000&s=0&l=10&d=1000" + c.query);
        // Settling before the pop keeps a running search from reaching the next case.
        ASSERT_TRUE(settled(near));
        nav->popToRootViewController(false);
        driver.pump();
    }
}

TEST_F(NearbyTest, PagesLoadMoreRowAndNotices) {
    auto near = open();
    // The first page holds 10 of the 25 restaurants.
    ASSERT_TRUE(driver.pumpUntil([&] { return near->restaurants().size() == 10 && !near->spinner()->isAnimating(); }));
    EXPECT_EQ(near->total(), 25u);
    EXPECT_EQ(near->tableView()->numberOfRowsInSection(0), 11);  // and the load-more row
    // Row 10 is the load-more row, and selecting it asks for offset 10.
    near->tableView()->userSelectedRow({0, 10});
    ASSERT_TRUE(driver.pumpUntil([&] { return near->restaurants().size() == 20 && !near->isLoadingMore(); }));
    EXPECT_EQ(server.requestsTo(kGps).back().param("s"), "10");
    // Index 10 is the eleventh restaurant: page(10, 10, 25) starts at id 11.
    EXPECT_EQ(near->restaurants()[10]->title, "近店11");

    struct Case {
        int total;
        std::string distance;
        int rows;
        std::string notice;
    };
    // A total of 10 with 10 fetched shows no load-more row, while 11 does. An empty result gives
    // one notice at 1000 m and a different one, naming the larger radii, at 500 m.
    const Case cases[] = {
        {10, "1000", 10, ""},
        {11, "1000", 11, ""},
        {0, "1000", 0, "没有找到相关餐厅"},
        {0, "500", 0, "请扩大附近范围, \r\n选择左上角的1000米或2000米试试看!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " " + c.distance);
        // Replaces the paging handler with one fixed reply of min(total, 10) rows.
        server.route("GET", kGps, CannedReply::xml(page(0, std::min(c.total, 10), c.total)));
        near->setCurrentDistance(c.distance);
        near->searchByCoordinate2D(23.12, 113.30);
        ASSERT_TRUE(settled(near));
        // settled() can pass before the reply is parsed, so this waits for the total to change as
        // well.
        ASSERT_TRUE(driver.pumpUntil([&] { return near->total() == unsigned(c.total); }));
        // One more pump lets the table reload after the new total lands.
        driver.pump();
        EXPECT_EQ(near->tableView()->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(near->noticeLabel()->isHidden(), c.notice.empty());
        if (!c.notice.empty()) {
            EXPECT_EQ(near->noticeLabel()->text(), c.notice);
        }
    }
    // This reply's tags do not match, so parsing fails. That shows a notice different from the
    // empty-result one.
    server.route("GET", kGps, CannedReply::xml("<xml><result>0000</restaurant>"));
    near->searchByCoordinate2D(23.12, 113.30);
    ASSERT_TRUE(driver.pumpUntil([&] { return !near->noticeLabel()->isHidden(); }));
    EXPECT_EQ(near->noticeLabel()->text(), "暂时没有相关餐厅呢！");
}

TEST_F(NearbyTest, AFilterChangeWhileAReplyStreamsLetsNoOldRowLand) {
    // The 1000 m search is answered slowly, while any other radius gets ids 101 to 103 with a
    // total of 3.
    server.handle("GET", kGps, [](const RecordedRequest& r) {
        if (r.param("d") == "1000") return CannedReply::xml(page(0, 10, 30)).dribbled(200, 0.05);
        return CannedReply::xml(page(100, 3, 3));
    });
    auto near = open();
    ASSERT_TRUE(waitForRequests(kGps, 1));
    // The radius tab: 2000 m.
    near->tabViewDidSelected(near->tabView().get(), 0);
    near->pickerViewDidSelectRow(near->picker().get(), 2, 0);
    near->queltActionSheetDismiss();
    ASSERT_TRUE(waitForRequests(kGps, 2));
    EXPECT_EQ(server.requestsTo(kGps)[1].param("d"), "2000");
    ASSERT_TRUE(settled(near));
    // Pumping another 700 ms gives the slow reply time to finish if it still could. No row with an
    // id of 100 or below may land.
    driver.pumpUntil([] { return false; }, std::chrono::milliseconds(700));
    ASSERT_EQ(near->restaurants().size(), 3u);
    for (const auto& r : near->restaurants()) EXPECT_GT(std::stoi(*r->shopID), 100);
    EXPECT_EQ(near->total(), 3u);
    EXPECT_EQ(near->currentDistanceTitle, "附近2000米");
    // Exactly one event is logged for the whole change.
    EXPECT_EQ(events(), std::vector<int>{109076});
}

TEST_F(NearbyTest, ALocatorFailureLeavesTheScreenAbleToLocateAgain) {
    // With a Network failure, the screen must raise its alert, stop locating and send no search.
    kit::LocationSimulator::shared().setMode(kit::LocationSimulator::Mode::Fail);
    kit::LocationSimulator::shared().setFailureCode(kit::LocationError::Network);
    auto near = open();
    ASSERT_TRUE(driver.pumpUntil([&] { return !alertTitles().empty(); }));
    EXPECT_EQ(alertTitles().back(), "无法定位到您当前的位置");
    EXPECT_FALSE(near->locationing());
    EXPECT_FALSE(near->spinner()->isAnimating());
    EXPECT_EQ(server.requestCount(kGps), 0u);
    kit::LocationSimulator::shared().setMode(kit::LocationSimulator::Mode::Fix);
    // Once the simulator gives fixes again, a new request shows that the flags were reset after
    // the failure.
    near->getLocation(false);
    ASSERT_TRUE(waitForRequests(kGps, 1));
}

TEST_F(NearbyTest, MapButtonHandsTheWholeQueryToTheMap) {
    auto near = open();
    ASSERT_TRUE(driver.pumpUntil([&] { return near->restaurants().size() == 10; }));
    ASSERT_TRUE(settled(near));
    near->showInMapView();
    auto map = std::dynamic_pointer_cast<KWXMapAnnotationViewController>(nav->topViewController());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->restaurants().size(), 10u);
    EXPECT_EQ(map->total(), 25);
    EXPECT_EQ(map->currentLatitude(), "23.120000");
    EXPECT_EQ(map->currentDistance(), "1000");
    // A screen opened with no sort set hands the map code 7.
    EXPECT_EQ(map->currentVouch(), "7");
    EXPECT_EQ(events(), std::vector<int>{109077});
}

}  // namespace

namespace {

using namespace search_screens;

// Shares NearbyTest's setup: the simulated position, the server and cleared launch state.
class NearbyDocumentTest : public NearbyTest {};

TEST_F(NearbyDocumentTest, WholeDocumentReadingAndThePrefetchFile) {
    // Never pushed: parseXmlData is driven directly with each reply.
    auto near = std::make_shared<NearViewController>();
    near->setCurrentLocation(at(23.12, 113.3));
    const std::string prefetch = UserLocationManager::prefetchPath(*near->currentLocation());
    const std::string good =
        "<xml><result>0000</result><total>7</total><restaurant><id>5</id><title>A&amp;amp;B</title>"
        "<blog-cnt>3</blog-cnt><shop-hours>9-21</shop-hours></restaurant></xml>";
    // A good reply keeps the prefetch file, while an empty result and a cut-off document both
    // delete it.
    for (const auto& [reply, kept] : std::vector<std::pair<std::string, bool>>{
             {good, true}, {"<xml><result>0000</result><total>0</total></xml>", false}, {"<xml><rest", false}}) {
        // Rewritten before each reply, so each one's effect on the file is seen on its own.
        ASSERT_TRUE(kit::files::writeAtomic(prefetch, "cached"));
        near->parseXmlData(reply);
        EXPECT_EQ(kit::files::exists(prefetch), kept) << reply;
    }
    // After all three replies, the one row from the good reply is what is held.
    ASSERT_EQ(near->restaurants().size(), 1u);
    // A&amp;amp;B ends up as A&B, so entities are decoded twice: once by XML and once more after
    // it.
    EXPECT_EQ(near->restaurants()[0]->title, "A&B");
    EXPECT_EQ(near->restaurants()[0]->blogCnt, "3");
    EXPECT_EQ(near->restaurants()[0]->hours, "9-21");
    // Only the cut-off document raises an alert.
    EXPECT_EQ(alertTitles().size(), 1u);
    EXPECT_EQ(kit::Application::shared().alertHistory().back()->message(), "数据解析失败！");
}

}  // namespace
