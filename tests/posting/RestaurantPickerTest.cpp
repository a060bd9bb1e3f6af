// The post's restaurant picker: earlier choices, the nearby tab with its launch fix and prefetch
// file, paging, the keyword search and its kept words, and the choice reaching the composer.
#include <gtest/gtest.h>

#include <atomic>

#include "Classes/posting/model/ZorazSendRelateRestaurantLib.h"
#include "Classes/restaurant/SearNearFoodStoreViewController.h"
#include "Classes/restaurant/SearchViewController.h"
#include "Classes/restaurant/model/SearchRecordDao.h"
#include "Classes/widgets/UserLocationManager.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/NavigationController.h"
#include "tests/restaurant/SearchScreensFixture.h"

namespace {

using namespace search_screens;

// Path the fixture server answers for nearby searches; each nearby request's query carries lat,
// long, s (the offset) and l (the page size).
constexpr const char* kGps = "/dedide/dodoziva/MobileAPI/FoodSearch/res_by_gps.php";

// Builds a canned success reply of count restaurants numbered from first+1, with total as the
// overall count; for example page(10, 10, 25) lists ids 11 to 20 and reports 25.
std::string page(int first, int count, int total) {
    std::string x = "<xml><result>0000</result>";
    for (int i = first + 1; i <= first + count; ++i)
        x += "<restaurant><id>" + std::to_string(i) + "</id><title>近店" + std::to_string(i) +
             "</title><address>天河路" + std::to_string(i) + "号</address></restaurant>";
    return x + "<total>" + std::to_string(total) + "</total></xml>";
}

// A location with accuracy 10, stamped with the current time.
kit::Location at(double lat, double lon) {
    kit::Location l;
    l.latitude = lat;
    l.longitude = lon;
    l.horizontalAccuracy = 10;
    l.timestamp = kit::Clock::nowSeconds();
    return l;
}

// Only the id and the title are set; every other field stays at its default.
RestaurantPtr restaurant(const std::string& id, const std::string& title) {
    auto r = Restaurant::create();
    r->shopID = id;
    r->title = title;
    return r;
}

// Plays the composer: the picker's presenting controller and its delegate, keeping every
// restaurant handed back, in order.
struct Composer : kit::ViewController, RestaurantPickDelegate {
    std::vector<RestaurantPtr> chosen;
    void searNearFoodStoreWithRestaurant(const RestaurantPtr& r) override { chosen.push_back(r); }
};

// Each test gets a shown composer, a simulated position at 23.12/113.30, a nearby handler on the
// server and no launch fix; a picker exists only after open().
class RestaurantPicker : public SearchScreensTest {
protected:
    // Timers the picker schedules fire when the test advances this clock, as the load-more test
    // does.
    kit::ManualClock clock;
    std::shared_ptr<Composer> composer = std::make_shared<Composer>();
    std::shared_ptr<SearNearFoodStoreViewController> picker;
    // Set before open() in each case, so the handler's next reply uses it.
    std::atomic<int> nearbyTotal{25};  // read by the server's thread

    // The handler serves at most 10 restaurants from offset s and never a negative count: with
    // total 25, s=20 gives min(10, 5)=5 and s=30 gives max(0, -5)=0.
    void SetUp() override {
        SearchScreensTest::SetUp();
        kit::LocationSimulator::shared().reset();
        kit::LocationSimulator::shared().setPosition(at(23.12, 113.30));
        server.handle("GET", kGps, [this](const RecordedRequest& r) {
            // A request without s counts as offset 0.
            const int s = std::stoi(r.param("s").value_or("0"));
            const int total = nearbyTotal;
            return CannedReply::xml(page(s, std::max(0, std::min(10, total - s)), total));
        });
        driver.show(composer);
        driver.pump();
        // The launch fix and its stamp are cleared, so the picker uses the simulator's position
        // unless a test sets a fix; clearing the requests keeps setup traffic out of every count.
        app->launchingLocation.reset();
        app->launchingLocationTime = 0;
        server.clearRequests();
    }
    // The picker is released before the simulator is reset and the base fixture is torn down.
    void TearDown() override {
        picker.reset();
        kit::LocationSimulator::shared().reset();
        SearchScreensTest::TearDown();
    }
    // A new picker each call, inside its own navigation controller, presented without animation
    // and pumped so it is on screen before the test touches it.
    void open() {
        picker = std::make_shared<SearNearFoodStoreViewController>();
        picker->setDelegate(composer);
        composer->presentViewController(kit::NavigationController::create(picker), false);
        driver.pump();
    }
    // True once the spinner has stopped and the picker is no longer locating; false if the pump's
    // bound runs out first.
    bool settled() {
        return driver.pumpUntil([&] { return !picker->spinner()->isAnimating() && !picker->locationing(); });
    }
    // The bar draws its titles: a tab is touched where it lies.
    void tapTab(int index) {
        // Bar coordinates (90,16) and (240,16) are converted to window coordinates; any index
        // other than 0 touches the second tab.
        const DRNButtonBar* bar = picker->tabBar().get();
        driver.tapAt(bar->convertPointTo(kit::Point(index == 0 ? 90 : 240, 16), nullptr));
        driver.pump();
    }
    void openNearby() {
        tapTab(1);
        ASSERT_EQ(picker->selectedIndex(), 1);
    }
    // Waits for the write, so the file already holds the restaurant when the next picker reads it.
    static void record(const RestaurantPtr& r, double date) {
        ZorazSendRelateRestaurantLib::addRestaurant(r, date);
        ZorazSendRelateRestaurantLib::waitUntilWritten();
    }
    // A restaurant without a title reads as an empty string.
    std::vector<std::string> historyTitles() const {
        std::vector<std::string> out;
        for (const auto& r : picker->restaurantArr()) out.push_back(r->title.value_or(""));
        return out;
    }
};

}  // namespace

// A fix counts when its stamp is 0, or when now minus the stamp lies between 0 and 20: 141200
// against 141220 is 20 apart and fresh, against 141221 it is 21 apart and stale, and a negative
// difference is stale.
TEST(RestaurantPickerStamps, LaunchFixIsUsedOnlyWithinTwentyStampsAhead) {
    struct Case {
        int fix, now;
        bool fresh;
    };
    const Case cases[] = {
        {0, 141200, true},        // no stamp
        {141200, 141200, true},
        {141200, 141220, true},   // the bound itself
        {141200, 141221, false},
        {141259, 141300, false},  // one minute across the hour is 41 apart as integers
        {141200, 141159, false},  // a fix stamped after now
        {312350, 10005, false},   // across the month: now below the fix
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearNearFoodStoreViewController::isFresh(c.fix, c.now), c.fresh) << c.fix << " " << c.now;
}

// The expected order shows the first title of an id kept while its latest recorded date decides
// its place: 自添二 at 500 moves the id "0" item, still titled 自添一, behind 小李饺子 at 2000.
TEST_F(RestaurantPicker, HistoryNewestFirstOneItemPerIdAndClearing) {
    record(restaurant("5", "老王面馆"), 1000);
    record(restaurant("6", "小李饺子"), 2000);
    record(restaurant("0", "自添一"), 3000);
    // The same restaurant again only moves up; every restaurant of id "0" is one item.
    record(restaurant("05", "老王面馆改名"), 4000);
    record(restaurant("0", "自添二"), 500);
    open();
    EXPECT_EQ(historyTitles(), (std::vector<std::string>{"老王面馆", "小李饺子", "自添一"}));
    // Three restaurants and the clearing row.
    ASSERT_EQ(picker->table()->numberOfRowsInSection(0), 4);
    ASSERT_TRUE(driver.tapText("清空关联过的餐厅"));
    // Clearing deletes the history file and empties the array at once; the empty-history prompt
    // appears only after the next pump.
    EXPECT_FALSE(kit::files::exists(ZorazSendRelateRestaurantLib::path()));
    EXPECT_TRUE(picker->restaurantArr().empty());
    driver.pump();
    EXPECT_TRUE(driver.findByText("您还没有关联餐厅呢！点击附近餐厅试试吧！"));
}

// Touching a row passes that restaurant to the delegate once and dismisses the picker.
TEST_F(RestaurantPicker, ChoosingARowHandsItToTheComposerAndCloses) {
    record(restaurant("7", "阿强烧腊"), 1000);
    open();
    ASSERT_TRUE(driver.tapText("阿强烧腊"));
    driver.pump();
    ASSERT_EQ(composer->chosen.size(), 1u);
    EXPECT_EQ(composer->chosen[0]->shopID, "7");
    EXPECT_FALSE(composer->presentedViewController());
}

// Both passes set a launch fix at 23.0/113.0: stamped now-20 it is used, stamped now-21 the query
// carries the simulator's 23.12/113.30, each written with six decimals and followed by s=0&l=10.
// The picker is dismissed after each pass so the next open starts fresh.
TEST_F(RestaurantPicker, LaunchFixByItsStampElseTheDevicePosition) {
    for (bool stale : {false, true}) {
        SCOPED_TRACE(stale);
        server.clearRequests();
        app->launchingLocation = at(23.0, 113.0);
        const int now = UserLocationManager::locationStamp(kit::Clock::nowSeconds());
        app->launchingLocationTime = stale ? now - 21 : now - 20;
        open();
        openNearby();
        ASSERT_TRUE(waitForRequests(kGps, 1));
        ASSERT_TRUE(settled());
        EXPECT_EQ(server.requestsTo(kGps)[0].query,
                  std::string(stale ? "lat=23.120000&long=113.300000" : "lat=23.000000&long=113.000000") + "&s=0&l=10");
        composer->dismissViewController(false);
        driver.pump();
    }
}

// A total of 10 gives 10 rows; 11 and 25 give 10 restaurants plus the load-more row. After the
// next page, 11 restaurants stay 11 and 25 become min(25, 20)=20.
TEST_F(RestaurantPicker, LoadMoreRowOnlyAboveTenAndTheTimerLoadsTheNextPage) {
    struct Case {
        int total;
        int rows;  // restaurants and the load-more row
    };
    for (const Case c : {Case{10, 10}, Case{11, 11}, Case{25, 11}}) {
        SCOPED_TRACE(c.total);
        nearbyTotal = c.total;
        server.clearRequests();
        open();
        openNearby();
        // The first page always holds 10, since every case has a total of at least 10.
        ASSERT_TRUE(driver.pumpUntil([&] { return picker->restaurantArr().size() == 10 && settled(); }));
        driver.layout();
        EXPECT_EQ(picker->table()->numberOfRowsInSection(0), c.rows);
        if (c.rows == 11) {
            // The load-more row is built: one second later the next page is asked for.
            picker->table()->scrollToRowAtIndexPath({0, 10}, kit::TableViewScrollPosition::Bottom, false);
            driver.layout();
            ASSERT_TRUE(picker->isLoadingMore());
            clock.advance(kit::seconds(1.5));
            ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount(kGps) == 2 && !picker->isLoadingMore(); }));
            EXPECT_EQ(server.requestsTo(kGps)[1].param("s"), "10");
            EXPECT_EQ(picker->restaurantArr().size(), size_t(std::min(c.total, 20)));
        }
        composer->dismissViewController(false);
        driver.pump();
    }
}

// The fix is stamped now, so it is fresh, and the prefetch file named after it answers the first
// page with 3 restaurants and no request to the server.
TEST_F(RestaurantPicker, PrefetchFileServesTheFirstPageAndAnUnreadableOneIsDropped) {
    const kit::Location fix = at(23.0, 113.0);
    app->launchingLocation = fix;
    app->launchingLocationTime = UserLocationManager::locationStamp(kit::Clock::nowSeconds());
    const std::string path = UserLocationManager::prefetchPath(fix);
    ASSERT_TRUE(kit::files::writeAtomic(path, page(0, 3, 3)));
    open();
    openNearby();
    EXPECT_EQ(picker->restaurantArr().size(), 3u);
    EXPECT_EQ(server.requestCount(kGps), 0u);
    composer->dismissViewController(false);
    driver.pump();

    // The same fix stays set, so the second picker reads the same path; an unreadable file brings
    // the parse-failure alert, is deleted, and leaves the list empty.
    ASSERT_TRUE(kit::files::writeAtomic(path, "<xml><restaurant>"));
    open();
    openNearby();
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->message(), "数据解析失败！");
    EXPECT_FALSE(kit::files::exists(path));
    EXPECT_TRUE(picker->restaurantArr().empty());
}

// With location services off, the nearby tab stops locating and shows an alert; once services are
// back, leaving the tab and opening it again starts a new nearby request.
TEST_F(RestaurantPicker, RefusedLocationLetsThePickerLocateAgain) {
    kit::LocationSimulator::shared().setServicesEnabled(false);
    open();
    openNearby();
    EXPECT_FALSE(picker->locationing());
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->title(), "请先打开定位服务");
    driver.pressAlertButton("确定");
    kit::LocationSimulator::shared().setServicesEnabled(true);
    tapTab(0);
    ASSERT_EQ(picker->selectedIndex(), 0);
    openNearby();
    ASSERT_TRUE(waitForRequests(kGps, 1));
}

// The word holds & and #, and the expected key is the fixture's gb18030 form of the whole word, so
// neither character may split the query. Search is pressed twice, yet the kept words list the word
// once.
TEST_F(RestaurantPicker, KeywordIsOneGb18030ValueAndWordsAreKeptOnce) {
    server.route("GET", kSearch,
                 CannedReply::xml("<xml><result>0000</result><total>1</total><restaurant><id>9</id><title>鸡&amp;啤</title>"
                                  "</restaurant></xml>"));
    open();
    picker->searchBar()->becomeFirstResponder();
    driver.pump();
    // No words yet: no rows and the dark cover.
    EXPECT_EQ(picker->table()->numberOfRowsInSection(0), 0);
    ASSERT_TRUE(picker->overlay());
    EXPECT_FALSE(picker->overlay()->isHidden());

    const std::string word = "炸鸡&啤酒#2";
    picker->searchBar()->textField().setText(word);
    picker->searchBarSearchButtonClicked(picker->searchBar().get());
    picker->searchBarSearchButtonClicked(picker->searchBar().get());
    ASSERT_TRUE(waitForRequests(kSearch, 1));
    ASSERT_TRUE(driver.pumpUntil([&] { return picker->searchResults().size() == 1; }));
    const auto req = server.requestsTo(kSearch).back();
    // Keyword, name-only search, offset 0, page size 10 and the fixture city, in this order.
    EXPECT_EQ(req.query, "key=" + gb18030(word) + "&resname=1&s=0&l=10&cd=" + kCity);
    EXPECT_TRUE(picker->overlay()->isHidden());

    ShopRecordDao words;
    ASSERT_TRUE(words.createDatabase());
    std::vector<std::string> stored;
    EXPECT_EQ(words.selectSearchRecord(stored), (std::vector<std::string>{word}));

    // Cancel ends the search; editing again offers the kept word and its clearing row.
    picker->cancelSearchBar();
    EXPECT_FALSE(picker->isSearch());
    picker->searchBarTextDidBeginEditing(picker->searchBar().get());
    // The kept word plus the clearing row make 2; after clearing, both are gone.
    EXPECT_EQ(picker->table()->numberOfRowsInSection(0), 2);
    ASSERT_TRUE(driver.tapText("清空搜索记录"));
    EXPECT_EQ(picker->table()->numberOfRowsInSection(0), 0);
}

// A reply with result 0001 shows 暂无结果 and a record total of 0, although the reply claims a total
// of 5.
TEST_F(RestaurantPicker, TouchOnTheCoverEndsTheSearchAndAFailedReplyShowsNoResult) {
    server.route("GET", kSearch, CannedReply::xml("<xml><result>0001</result><total>5</total></xml>"));
    open();
    picker->searchBarTextDidBeginEditing(picker->searchBar().get());
    picker->searchBar()->setText("面");
    ASSERT_TRUE(waitForRequests(kSearch, 1));
    ASSERT_TRUE(settled());
    driver.layout();
    EXPECT_TRUE(driver.findByText("暂无结果"));
    EXPECT_EQ(picker->searRecordTotal(), 0u);

    picker->searchBarTextDidBeginEditing(picker->searchBar().get());
    picker->cancelSearchBar();
    // With empty text, editing again raises the dark cover; touching it sets data mode 0 and hides
    // the cover.
    picker->searchBar()->setText("");
    picker->searchBarTextDidBeginEditing(picker->searchBar().get());
    ASSERT_TRUE(picker->overlay() && !picker->overlay()->isHidden());
    driver.tap(picker->overlay().get());
    EXPECT_EQ(picker->tableViewDataMode(), 0);
    EXPECT_TRUE(picker->overlay()->isHidden());
}
