/*
 * Tests the city and location service against a fixture server, a simulated location source and a
 * small city database built in the documents folder. Each fixture points settings at the server,
 * serves a nearby-restaurant reply, places the simulator at one position, writes the city tables,
 * installs an app delegate that opens that database read-only, and only then creates the service.
 * The locate helper runs one full cycle: it pumps until the finish notification is counted and
 * until the prefetch and the city lookup have settled. The offers helper then collects switch
 * alerts from the application's alert history.
 */
#include "Classes/widgets/UserLocationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/shell/OnePageController.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/data/Database.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/Application.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;
using kit::LocationSimulator;

namespace {

constexpr const char* kGpsPath = "/dedide/dodoziva/food_iphone/getCityByGPS.php";
constexpr const char* kNearbyPath = "/dedide/dodoziva/MobileAPI/FoodSearch/res_by_gps.php";
constexpr const char* kBeijing = "101001001";
constexpr const char* kShanghai = "101003001";
// 2013-03-13 09:05:00 in Asia/Shanghai.
constexpr double kMorningOfThe13th = 1363136700;

// Builds a lookup reply with result 0000 and one city; key and name are pasted in unescaped, so an
// empty name yields an empty address element, which the no-name case relies on.
std::string cityReply(const std::string& key, const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><city><key>" + key +
           "</key><address>" + name + "</address></city></xml>";
}

// Nearby reply with the given total and one restaurant; the prefetch test compares the written
// file byte for byte with this body.
std::string nearbyReply(const std::string& total) {
    return "<xml><result>0000</result><total>" + total + "</total><restaurant><id>1</id></restaurant></xml>";
}

// Each fix is stamped with the clock's current time, which the manual clock below holds still, so
// fixes count as fresh.
kit::Location fixAt(double lat, double lon) { return kit::Location{lat, lon, 65, kit::Clock::nowSeconds()}; }

class CityService : public ::testing::Test {
protected:
    // Order matters: the catalogue must exist before the delegate opens food.sqlite read-only, and
    // the delegate is installed as the application's before the service is created.
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        server.route("GET", kNearbyPath, CannedReply::xml(nearbyReply("12")));
        // The simulator is shared by every test, so it is reset before the position is set and
        // again in TearDown.
        LocationSimulator::shared().reset();
        LocationSimulator::shared().setPosition(fixAt(31.2304, 121.4737));
        makeCatalogue();
        app = std::make_shared<RazozAppDelegate>();
        app->db = std::make_shared<kit::Database>(kit::files::join(kit::Paths::documents(), "food.sqlite"));
        ASSERT_TRUE(app->db->open(kit::Database::OpenMode::ReadOnly));
        kit::Application::shared().setDelegate(app);
        service = UserLocationManager::create();
    }
    void TearDown() override {
        // The service is dropped first, then the shared simulator goes back to its defaults for
        // the next test.
        service.reset();
        LocationSimulator::shared().reset();
    }

    // Supported cities (fd_city) and the all-city table (fd_all_city) that must agree on
    // key and name; 广州 is named differently there and 济南 is missing.
    void makeCatalogue() {
        // A second, writable handle creates and fills both tables; it goes out of scope before
        // SetUp opens the same file read-only.
        kit::Database db(kit::files::join(kit::Paths::documents(), "food.sqlite"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeStatements(
            "CREATE TABLE fd_city (keyId TEXT PRIMARY KEY, name TEXT);"
            "CREATE TABLE fd_all_city (keyId TEXT PRIMARY KEY, name TEXT);"
            "INSERT INTO fd_city VALUES ('101001001','北京'),('101003001','上海'),('101029001','广州'),"
            "('101010001','济南');"
            "INSERT INTO fd_all_city VALUES ('101001001','北京'),('101003001','上海'),('101029001','广州市'),"
            "('101099001','杭州');"));
    }

    // The tests that expect a city lookup or a switch offer set this controller; the no-home-page
    // case leaves it null.
    void withHomePage() { app->iphoneMain = std::make_shared<OnePageController>(); }

    // Locates and waits until the fix, its prefetch (when it was kept) and any city lookup are done.
    void locate() {
        // A non-zero counter lets the wait below notice the prefetch ending, since a kept fix's
        // prefetch is expected to bring it back to 0.
        app->loginNearViewTimes = 9;
        const auto keptBefore = app->launchingLocation;
        const int finishedBefore = finished;
        service->locateCurrentCity();
        ASSERT_TRUE(driver.pumpUntil([&] { return finished > finishedBefore; }));
        // A fix counts as kept when there was none before or the stored position changed; a fix
        // within 100 metres leaves the old one, no prefetch then clears the counter, and waiting
        // for 0 would hang.
        const bool kept = !keptBefore || app->launchingLocation->latitude != keptBefore->latitude ||
                          app->launchingLocation->longitude != keptBefore->longitude;
        ASSERT_TRUE(driver.pumpUntil(
            [&] { return !service->isLookingUpCity() && (!kept || app->loginNearViewTimes == 0); }));
        // One more pump runs alerts and callbacks queued by the last step before the test inspects
        // them.
        driver.pump();
    }

    // Offers are matched by a phrase every switch message contains, so the services-off alert is
    // not counted.
    std::vector<std::shared_ptr<kit::AlertView>> offers() const {
        std::vector<std::shared_ptr<kit::AlertView>> out;
        for (const auto& a : kit::Application::shared().alertHistory())
            if (a->message().find("需要切换城市到") != std::string::npos) out.push_back(a);
        return out;
    }

    razoz::test::TempHome home;
    // Time stands still at kMorningOfThe13th unless a test calls advance, so fix times and
    // recorded stamps are predictable.
    kit::ManualClock clock{kit::Clock::fromSeconds(kMorningOfThe13th)};
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<RazozAppDelegate> app;
    std::shared_ptr<UserLocationManager> service;
    int finished = 0;
    // Declared after finished, so the counter exists before the observer can fire; the observation
    // lasts as long as the fixture.
    kit::Observation finishObservation = kit::NotificationCenter::defaultCenter().addObserver(
        UserLocationManager::kLocationFinishNotification, [this](const kit::Notification&) { ++finished; });
};

}  // namespace

TEST_F(CityService, SavedCityIsLoadedOnlyWhenItIsTwoNonEmptyTexts) {
    using kit::Value;
    using kit::ValueArray;
    struct Case {
        const char* name;
        std::optional<Value> saved;
        bool loads;
    };
    const Case cases[] = {
        {"key and name", Value(ValueArray{Value("101003001"), Value("上海")}), true},
        {"extra elements are ignored", Value(ValueArray{Value("101003001"), Value("上海"), Value("x")}), true},
        {"empty name", Value(ValueArray{Value("101003001"), Value("")}), false},
        {"empty key", Value(ValueArray{Value(""), Value("上海")}), false},
        {"one element", Value(ValueArray{Value("101003001")}), false},
        {"empty array", Value(ValueArray{}), false},
        {"numbers", Value(ValueArray{Value(101003001), Value(2)}), false},
        {"not an array", Value("101003001"), false},
        {"absent", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sentinel values: a rejected saved value shows as these left untouched.
        app->currentCity = "before";
        app->currentCityName = "之前";
        auto& defaults = kit::UserDefaults::standard();
        if (c.saved) defaults.setObject(UserLocationManager::kCurrentCityKey, *c.saved);
        else defaults.removeObjectForKey(UserLocationManager::kCurrentCityKey);
        service->loadCurrentCity();
        EXPECT_EQ(app->currentCity, c.loads ? kShanghai : "before");
        EXPECT_EQ(app->currentCityName, c.loads ? "上海" : "之前");
    }
}

// An empty key or an empty name must store nothing; resetting the defaults makes the load read the
// full pair back from the file, not from memory.
TEST_F(CityService, SavingNeedsBothTextsAndReachesTheDisk) {
    service->saveCurrentCity("", "上海");
    service->saveCurrentCity(kShanghai, "");
    EXPECT_FALSE(kit::UserDefaults::standard().objectForKey(UserLocationManager::kCurrentCityKey));
    service->saveCurrentCity(kShanghai, "上海");
    kit::UserDefaults::resetForHome();  // read back from the file
    service->loadCurrentCity();
    EXPECT_EQ(app->currentCity, kShanghai);
    EXPECT_EQ(app->currentCityName, "上海");
}

// The stamp is DDHHMM in Shanghai time (UTC+8): the base gives 13, 09, 05, so 130905. 59 seconds
// more stays in that minute. 15 hours less 300 seconds reaches 00:00 on day 14, so 140000. The
// last case is 08:00 on day 1, so 010800, printed as 10800.
TEST_F(CityService, LocationStampIsDayHourMinuteInShanghai) {
    struct Case {
        double seconds;
        int stamp;
    };
    const Case cases[] = {
        {kMorningOfThe13th, 130905},
        {kMorningOfThe13th + 59, 130905},
        {kMorningOfThe13th + 15 * 3600 - 300, 140000},  // midnight there, 16:00 UTC
        {1362096000, 10800},                            // 1 March 00:00 UTC is 08:00 there
    };
    for (const auto& c : cases) EXPECT_EQ(UserLocationManager::locationStamp(c.seconds), c.stamp) << c.seconds;
}

TEST_F(CityService, FixesCloserThan100MetresChangeNothing) {
    const kit::Location first = fixAt(31.2304, 121.4737);
    // One degree of latitude is about 111 km, so 0.00089 is about 99 m and 0.00091 about 101 m;
    // the asserts check this with distanceFrom before the test relies on it.
    const kit::Location near = fixAt(31.2304 + 0.00089, 121.4737);  // about 99 m north
    const kit::Location far = fixAt(31.2304 + 0.00091, 121.4737);   // about 101 m north
    ASSERT_LT(first.distanceFrom(near), 100);
    ASSERT_GT(first.distanceFrom(far), 100);

    // Waits until exactly n prefetches have reached the server and the counter has been cleared.
    auto waitForPrefetches = [&](size_t n) {
        EXPECT_TRUE(driver.pumpUntil([&] { return server.requestCount(kNearbyPath) == n && app->loginNearViewTimes == 0; }));
    };
    app->loginNearViewTimes = 3;
    service->setLaunchingLocation(first);
    EXPECT_EQ(app->launchingLocationTime, 130905);
    waitForPrefetches(1);

    // An hour later a near fix must keep the first fix and its stamp, and no second prefetch is
    // sent.
    clock.advance(kit::seconds(3600));
    service->setLaunchingLocation(near);
    EXPECT_EQ(app->launchingLocation->latitude, first.latitude);
    EXPECT_EQ(app->launchingLocationTime, 130905) << "the stamp stays with the kept fix";
    driver.pump();
    EXPECT_EQ(server.requestCount(kNearbyPath), 1u);

    app->loginNearViewTimes = 3;
    service->setLaunchingLocation(far);
    EXPECT_EQ(app->launchingLocation->latitude, far.latitude);
    // The far fix takes its stamp from the advanced clock: 09:05 plus one hour gives 131005.
    EXPECT_EQ(app->launchingLocationTime, 131005);
    waitForPrefetches(2);
    EXPECT_TRUE(kit::files::exists(UserLocationManager::prefetchPath(far)));
}

TEST_F(CityService, PrefetchFileIsWrittenOnlyForAGoodReply) {
    struct Case {
        const char* name;
        CannedReply reply;
        bool written;
    };
    const std::vector<Case> cases = {
        {"good reply", CannedReply::xml(nearbyReply("12")), true},
        {"ten results count", CannedReply::xml(nearbyReply("10")), true},
        {"no results", CannedReply::xml(nearbyReply("0")), false},
        {"failed result", CannedReply::xml("<xml><result>0001</result><total>3</total></xml>"), false},
        {"server error with a good-looking body", CannedReply::xml(nearbyReply("5"), 500), false},
        {"not XML", CannedReply::text("<html>oops"), false},
        {"cut short", CannedReply::xml(nearbyReply("4")).cut(5), false},
    };
    // Each case moves 0.01 degree, about 1.1 km, well past the 100 metre limit, so every fix is
    // kept and prefetched.
    double lat = 30.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", kNearbyPath, c.reply);
        lat += 0.01;  // a new position each time, far from the last
        const kit::Location fix = fixAt(lat, 120.5);
        const size_t before = server.requestCount(kNearbyPath);
        app->loginNearViewTimes = 4;
        service->setLaunchingLocation(fix);
        ASSERT_TRUE(driver.pumpUntil([&] { return app->loginNearViewTimes == 0; }));
        ASSERT_EQ(server.requestCount(kNearbyPath), before + 1);
        const auto sent = server.requestsTo(kNearbyPath).back();
        // Coordinates go out with the six decimals std::to_string prints, with start 0 and limit
        // 10.
        EXPECT_EQ(sent.query, "lat=" + std::to_string(lat) + "&long=120.500000&s=0&l=10");

        const std::string path = UserLocationManager::prefetchPath(fix);
        // The file name is the API path with slashes turned to underscores, then the two
        // coordinates, under the temp folder.
        EXPECT_EQ(path, kit::Paths::tmp() + "/MobileAPI_FoodSearch_res_by_gps_" + std::to_string(lat) + "_120.500000");
        // A file is expected only for result 0000 with a non-zero total, an HTTP success and a
        // complete XML body.
        EXPECT_EQ(kit::files::exists(path), c.written);
        if (c.written) {
            EXPECT_EQ(kit::files::read(path), c.reply.body);
        }
    }
}

// With no current city chosen, the fix is stored, posted and prefetched, but the city lookup is
// never requested.
TEST_F(CityService, AFixWithoutAChosenCityIsKeptButNoCityIsAskedFor) {
    kit::Location posted;
    auto observation = kit::NotificationCenter::defaultCenter().addObserver(
        UserLocationManager::kLocationFinishNotification,
        [&](const kit::Notification& n) { posted = std::any_cast<kit::Location>(n.object); });
    locate();
    ASSERT_TRUE(app->launchingLocation);
    EXPECT_DOUBLE_EQ(app->launchingLocation->latitude, 31.2304);
    EXPECT_DOUBLE_EQ(posted.latitude, 31.2304);
    EXPECT_EQ(server.requestCount(kNearbyPath), 1u);
    EXPECT_EQ(server.requestCount(kGpsPath), 0u);
}

TEST_F(CityService, SwitchOfferIsMadeOnceAndAcceptingItSwitchesTheCity) {
    withHomePage();
    app->currentCity = kBeijing;
    app->currentCityName = "北京";
    server.route("GET", kGpsPath, CannedReply::xml(cityReply(kShanghai, "上海")));
    locate();
    const auto sent = server.requestsTo(kGpsPath);
    ASSERT_EQ(sent.size(), 1u);
    // The lookup sends the coordinates with six decimals.
    EXPECT_EQ(sent[0].param("lat"), "31.230400");
    EXPECT_EQ(sent[0].param("long"), "121.473700");

    ASSERT_EQ(offers().size(), 1u);
    auto alert = driver.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "您当前位置是上海,需要切换城市到上海吗?");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "切换"}));
    EXPECT_EQ(service->alertTimes(), 1);

    // Another fix while the offer shows: no second offer.
    LocationSimulator::shared().setPosition(fixAt(31.30, 121.50));
    locate();
    EXPECT_EQ(server.requestCount(kGpsPath), 2u);
    EXPECT_EQ(offers().size(), 1u);

    // Accepting sets the city and name, raises reflashCity, clears locationCity and saves the
    // pair; the defaults reset proves the save reached the file.
    ASSERT_TRUE(driver.pressAlertButton("切换"));
    EXPECT_EQ(app->currentCity, kShanghai);
    EXPECT_EQ(app->currentCityName, "上海");
    EXPECT_TRUE(app->reflashCity);
    EXPECT_EQ(app->locationCity, nullptr);
    kit::UserDefaults::resetForHome();
    auto saved = kit::UserDefaults::standard().arrayForKey(UserLocationManager::kCurrentCityKey);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*(*saved)[0].asString(), kShanghai);
}

TEST_F(CityService, DecliningKeepsTheCityForTheRestOfTheRun) {
    withHomePage();
    app->currentCity = kBeijing;
    app->currentCityName = "北京";
    server.route("GET", kGpsPath, CannedReply::xml(cityReply(kShanghai, "上海")));
    locate();
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    // Declining stores false under kCityChangedKey: the key is present, but its value is false.
    EXPECT_FALSE(kit::UserDefaults::standard().boolForKey(UserLocationManager::kCityChangedKey));
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey(UserLocationManager::kCityChangedKey));

    // Two further kept fixes each trigger a lookup, yet no new offer appears for the rest of this
    // service's life.
    for (double lat : {31.30, 31.40}) {
        LocationSimulator::shared().setPosition(fixAt(lat, 121.5));
        locate();
    }
    EXPECT_EQ(offers().size(), 1u);
    EXPECT_EQ(app->currentCity, kBeijing);
    EXPECT_FALSE(app->reflashCity);

    // A new run may offer again.
    auto nextRun = UserLocationManager::create();
    EXPECT_EQ(nextRun->alertTimes(), 0);
}

TEST_F(CityService, NoOfferUnlessTheCityIsSupportedKnownAndNew) {
    struct Case {
        const char* name;
        CannedReply reply;
        bool homePage;
    };
    // An offer needs the key in fd_city and the same key and name in fd_all_city: 杭州 is missing
    // from fd_city, 广州 is stored there as 广州市, and 济南 is absent from the all-city table.
    const std::vector<Case> cases = {
        {"already the chosen city", CannedReply::xml(cityReply(kBeijing, "北京")), true},
        {"not a supported city", CannedReply::xml(cityReply("101099001", "杭州")), true},
        {"named otherwise in the all-city table", CannedReply::xml(cityReply("101029001", "广州")), true},
        {"missing from the all-city table", CannedReply::xml(cityReply("101010001", "济南")), true},
        {"no name", CannedReply::xml(cityReply(kShanghai, "")), true},
        {"no city at all", CannedReply::xml("<xml><result>0000</result></xml>"), true},
        {"not XML", CannedReply::text("Service Unavailable <<<"), true},
        {"server error", CannedReply::text("", 503), true},
        {"no home page yet", CannedReply::xml(cityReply(kShanghai, "上海")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh service per case, so its alert count starts at 0.
        service = UserLocationManager::create();
        app->iphoneMain = c.homePage ? std::make_shared<OnePageController>() : nullptr;
        // Clearing the kept fix makes every locate keep its fix, so the wait in locate also covers
        // the prefetch.
        app->launchingLocation.reset();
        app->currentCity = kBeijing;
        app->currentCityName = "北京";
        server.route("GET", kGpsPath, c.reply);
        const size_t before = server.requestCount(kGpsPath);
        locate();
        EXPECT_EQ(server.requestCount(kGpsPath), before + 1);
        EXPECT_TRUE(offers().empty());
        EXPECT_EQ(service->alertTimes(), 0);
        EXPECT_EQ(app->currentCity, kBeijing);
    }
}

TEST_F(CityService, LocationFailuresAndServicesOffEndQuietly) {
    withHomePage();
    app->currentCity = kBeijing;
    struct Case {
        const char* name;
        LocationSimulator::Mode mode;
        bool servicesOn;
        // Seconds added to the manual clock after locating; 7 is expected to pass the location
        // time-out.
        double wait;
        const char* alert;
    };
    const Case cases[] = {
        {"refused fix", LocationSimulator::Mode::Fail, true, 0, nullptr},
        {"no answer within the time-out", LocationSimulator::Mode::Silent, true, 7, nullptr},
        {"stale fix only", LocationSimulator::Mode::Stale, true, 7, nullptr},
        {"services off", LocationSimulator::Mode::Fix, false, 7, "请先打开定位服务"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t alertsBefore = kit::Application::shared().alertHistory().size();
        LocationSimulator::shared().setMode(c.mode);
        LocationSimulator::shared().setServicesEnabled(c.servicesOn);
        service->locateCurrentCity();
        driver.pump();
        clock.advance(kit::seconds(c.wait));
        // After the clock moves, wakeAll is called so that the pump which follows runs with the
        // new time.
        kit::RunLoop::wakeAll();
        driver.pump();
        EXPECT_FALSE(app->launchingLocation);
        // No request of any kind may be made when locating fails.
        EXPECT_EQ(server.requestCount(), 0u);
        const auto& alerts = kit::Application::shared().alertHistory();
        ASSERT_EQ(alerts.size() - alertsBefore, c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(alerts.back()->title(), c.alert);
            EXPECT_EQ(alerts.back()->buttonTitles(), std::vector<std::string>{"确定"});
            // The alert is dismissed so it is not left on screen in the next case.
            driver.pressAlertButton("确定");
        }
    }
    // Locating again replaces the fetcher; the old one no longer reports here.
    LocationSimulator::shared().reset();
    LocationSimulator::shared().setMode(LocationSimulator::Mode::Silent);
    service->locateCurrentCity();
    // Silent mode leaves the first request pending while the second call starts.
    auto first = service->locationManager();
    service->locateCurrentCity();
    EXPECT_NE(service->locationManager(), first);
    EXPECT_EQ(first->delegate(), nullptr);
}
