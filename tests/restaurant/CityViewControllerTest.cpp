/*
 * Tests the city-choosing screens against the bundled catalogue and a FixtureServer that answers
 * the GPS city lookup. CityViewController shows a GPS row and hot cities, filters them by name or
 * by one initial, and on a choice updates the app delegate's current city, the reflashCity flag
 * and the CurrentCity user default; it then tells its delegate, dismisses or pops, depending on
 * how it was shown. CityMoreViewController lists all cities in sections by initial, which come
 * from hanziInitial and cityInitial. LocationSimulator, set to Silent, feeds the GPS row through
 * fixes and failures the tests issue themselves. Each test gets a scratch home with the catalogue
 * copied to Documents.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/CityMoreViewController.h"
#include "Classes/restaurant/CityViewController.h"
#include "Classes/restaurant/model/CityInitial.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

// The server path the GPS lookup requests; tests route replies to it and count requests on it.
const std::string kGpsPath = "/dedide/dodoziva/food_iphone/getCityByGPS.php";

// Counts delegate reports. Tests reset the count themselves where one list replaces another.
struct SelectRecorder : CitySelectDelegate {
    int selected = 0;
    void didSelectCity() override { ++selected; }
};

std::vector<std::string> names(const std::vector<LocationPtr>& list) {
    std::vector<std::string> out;
    for (const auto& l : list) out.push_back(l->name.value_or("<none>"));
    return out;
}

// The text of a row's label (tag 100).
std::string rowText(kit::TableView& table, int section, int row) {
    // Builds the cell through the data source, as the table would, and reads the label found by
    // kCellLabelTag. A missing cell, or a tagged view that is not a Label, gives "<no label>".
    auto ds = table.dataSource();
    auto cell = ds->tableViewCellForRowAtIndexPath(&table, kit::IndexPath::forRow(row, section));
    auto label = cell ? dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(CityViewController::kCellLabelTag)) : nullptr;
    return label ? label->text() : "<no label>";
}

// Each test gets a fresh temp home, server, app delegate and recorder, so catalogue copies, user
// defaults and app city state do not carry over between tests.
class CityListTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    FixtureServer server;
    std::shared_ptr<RazozAppDelegate> app = std::make_shared<RazozAppDelegate>();
    std::shared_ptr<SelectRecorder> recorder = std::make_shared<SelectRecorder>();
    // Created in SetUp and destroyed first in TearDown, before the location simulator is reset.
    std::unique_ptr<razoz::test::ScreenDriver> driver;

    void SetUp() override {
        driver = std::make_unique<razoz::test::ScreenDriver>();
        kit::LocationSimulator::shared().reset();
        // Silent mode: the tests drive the locator explicitly with deliver and fail.
        kit::LocationSimulator::shared().setMode(kit::LocationSimulator::Mode::Silent);
        // Both hosts point at the fixture server, so requests reach it whichever network kind the
        // code picks.
        kit::Settings::shared().set(kit::Settings::kApiHostCellular, server.hostAndPort());
        kit::Settings::shared().set(kit::Settings::kApiHostWifi, server.hostAndPort());
        // The catalogue as the launch leaves it: the bundle's copy in Documents.
        const std::string docs = kit::Paths::documents();
        kit::files::makeDirectories(docs);
        const std::string food = kit::files::join(docs, "food.sqlite");
        ASSERT_TRUE(kit::files::copy(std::string(RAZOZ_TEST_BUNDLE_DIR) + "/food.sqlite", food));
        // The delegate's db is the Documents copy, opened read-only. Registering the delegate lets
        // the screens reach db, currentCity and the GPS fields through Application.
        app->db = std::make_shared<kit::Database>(food);
        ASSERT_TRUE(app->db->open(kit::Database::OpenMode::ReadOnly));
        kit::Application::shared().setDelegate(app);
    }
    void TearDown() override {
        driver.reset();
        kit::LocationSimulator::shared().reset();
    }

    // The city list as the first launch shows it: root of its own navigation, nobody presents it.
    std::shared_ptr<CityViewController> firstLaunchList() {
        // getCityFromDb runs before the list is shown, so the hot cities are loaded when the table
        // first asks for rows.
        auto list = std::make_shared<CityViewController>();
        list->setOneLocationCity(false);
        list->setSettingStatus(false);
        list->setCitySelectDelegate(recorder);
        list->setDisplayStyle(1);
        list->getCityFromDb();
        driver->showInNavigation(list);
        return list;
    }

    // The city list as the restaurant home shows it: presented modally in its own navigation.
    std::shared_ptr<CityViewController> presentedList(std::shared_ptr<kit::ViewController>& home) {
        // The list is presented inside a new NavigationController over home. Tests then check
        // home->presentedViewController() to see whether a choice dismissed it. No select delegate
        // is set here, so recorder stays at 0.
        home = std::make_shared<kit::ViewController>();
        driver->show(home);
        auto list = std::make_shared<CityViewController>();
        list->setOneLocationCity(true);
        list->setDisplayStyle(1);
        home->presentViewController(kit::NavigationController::create(list), false);
        driver->pump();
        return list;
    }

    // The pump after the touch lets pushes, dismissals and deferred work finish before the checks.
    void select(kit::TableView& table, int section, int row) {
        table.userSelectedRow(kit::IndexPath::forRow(row, section));
        driver->pump();
    }

    // Reads the CurrentCity array from user defaults: empty when absent, with "<not text>" for
    // non-string entries.
    std::vector<std::string> savedCity() {
        std::vector<std::string> out;
        if (auto saved = kit::UserDefaults::standard().arrayForKey("CurrentCity")) {
            for (const auto& v : *saved) out.push_back(v.asString() ? *v.asString() : "<not text>");
        }
        return out;
    }
};

}  // namespace

TEST(CityInitial, InitialsOfCharactersAndCities) {
    // Digits, Latin letters in either case, the two code points listed and an ideographic full
    // stop all map to '#'. hanziInitial returns lowercase, e.g. 广 gives 'g'.
    for (char16_t c : {u'0', u'g', u'G', char16_t(0x4DFF), char16_t(0x9FA6), char16_t(0x3002)}) {
        EXPECT_EQ(hanziInitial(c), '#') << int(c);
    }
    EXPECT_EQ(hanziInitial(u'广'), 'g');
    EXPECT_EQ(hanziInitial(char16_t(0x4E00)), 'y');
    // cityInitial returns uppercase and gives C for 重庆 and 长春 and X for 厦门, whose first characters
    // have more than one reading. Empty names and names starting with a digit give '#'.
    const std::vector<std::pair<std::string, char>> cities = {
        {"重庆", 'C'}, {"长春", 'C'}, {"长沙", 'C'}, {"厦门", 'X'}, {"广州", 'G'}, {"成都", 'C'}, {"", '#'}, {"1号", '#'},
    };
    for (const auto& [name, initial] : cities) EXPECT_EQ(cityInitial(name), initial) << name;
}

// Unsearched, the list has two sections: the GPS row, which reads kLocating until a fix, and the
// hot cities, which end with a key-less kMoreCities entry.
TEST_F(CityListTest, SearchByNameOrByOneInitial) {
    auto list = firstLaunchList();
    ASSERT_TRUE(list->table);
    auto& table = *list->table;
    EXPECT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(rowText(table, 0, 0), CityViewController::kLocating);
    ASSERT_FALSE(list->hotCityArr.empty());
    EXPECT_EQ(list->hotCityArr.back()->name, CityViewController::kMoreCities);
    EXPECT_FALSE(list->hotCityArr.back()->key);
    const size_t hotRows = list->hotCityArr.size();

    struct Case {
        std::string text;
        std::vector<std::string> found;
    };
    // Name text matches anywhere in the name. A single Latin letter matches by initial in either
    // case. "gz", a longer name and "%" match nothing, so initials are not chained, the text must
    // fit inside a name, and "%" is not a wildcard.
    const std::vector<Case> cases = {
        {"州", {"郑州", "苏州", "兰州", "杭州", "广州", "福州"}},
        {"南", {"济南", "南京", "南昌", "南宁"}},
        {"g", {"贵阳", "桂林", "广州"}},
        {"G", {"贵阳", "桂林", "广州"}},
        {"c", {"长春", "长沙", "成都", "重庆"}},
        {"x", {"西安", "厦门", "香港"}},
        {"gz", {}},
        {"广州市", {}},
        {"%", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        list->searchBar->setText(c.text);
        // Any non-empty text turns isKey on and folds the table to a single section of results.
        EXPECT_TRUE(list->isKey);
        EXPECT_EQ(names(list->selCityArr), c.found);
        EXPECT_EQ(table.numberOfSections(), 1);
        if (c.found.empty()) {
            // With no match the table shows one 60-point kNoMatch row instead of an empty section.
            EXPECT_EQ(table.numberOfRowsInSection(0), 1);
            EXPECT_EQ(rowText(table, 0, 0), CityViewController::kNoMatch);
            EXPECT_EQ(table.rectForRowAtIndexPath(kit::IndexPath::forRow(0, 0)).size.height, 60);
            // Choosing the "no such city" row does nothing.
            select(table, 0, 0);
            EXPECT_EQ(recorder->selected, 0);
        } else {
            EXPECT_EQ(table.numberOfRowsInSection(0), static_cast<int>(c.found.size()));
            EXPECT_EQ(rowText(table, 0, 0), c.found[0]);
        }
    }
    // An empty text goes back to the GPS row and the hot cities.
    list->searchBar->setText("");
    EXPECT_FALSE(list->isKey);
    EXPECT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(list->hotCityArr.size(), hotRows);
    // Searching and clearing never choose a city, so currentCity stays empty.
    EXPECT_EQ(app->currentCity, "");
}

TEST_F(CityListTest, FirstLaunchChoiceReportsToTheDelegateAndSaves) {
    auto list = firstLaunchList();
    EXPECT_EQ(list->displayStyle, 0);
    EXPECT_FALSE(list->citys.empty());  // getCityFromDb loads the hot cities, unshown
    list->searchBar->setText("州");
    // Row 4 of the "州" results is 广州, key 101029001; choosing it reports once, sets the app's key
    // and name, raises reflashCity and saves [key, name].
    ASSERT_EQ(names(list->selCityArr)[4], "广州");
    select(*list->table, 0, 4);
    EXPECT_EQ(recorder->selected, 1);
    EXPECT_EQ(app->currentCity, "101029001");
    EXPECT_EQ(app->currentCityName, "广州");
    EXPECT_TRUE(app->reflashCity.load());
    EXPECT_EQ(savedCity(), (std::vector<std::string>{"101029001", "广州"}));
}

TEST_F(CityListTest, PresentedListClosesAndTheSameCityChangesNothing) {
    // The current city is 北京 before the list opens, so choosing 北京, the first hot city, is a no-op
    // apart from closing the list.
    app->currentCity = "101001001";
    app->currentCityName = "北京";
    std::shared_ptr<kit::ViewController> home;
    auto list = presentedList(home);
    ASSERT_TRUE(home->presentedViewController());
    ASSERT_TRUE(list->navigationItem().leftBarButtonItem());
    // 北京 is the first hot city.
    ASSERT_EQ(list->hotCityArr.front()->name, "北京");
    select(*list->table, 1, 0);
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_FALSE(app->reflashCity.load());
    EXPECT_TRUE(savedCity().empty());
    EXPECT_EQ(recorder->selected, 0);

    // Another city is taken and saved, then the list closes.
    list = presentedList(home);
    // Hot row 1 is 上海, key 101003001, which differs from the current city, so it is taken, flagged
    // and saved.
    select(*list->table, 1, 1);
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_TRUE(app->reflashCity.load());
    EXPECT_EQ(app->currentCityName, "上海");
    EXPECT_EQ(savedCity(), (std::vector<std::string>{"101003001", "上海"}));
}

TEST_F(CityListTest, AllCitiesScreenAtFirstLaunchFinishesLikeAnyChoice) {
    auto list = firstLaunchList();
    // The last hot row, kMoreCities, pushes CityMoreViewController onto the list's own navigation.
    // view() forces its view to load before sectionArr is read.
    select(*list->table, 1, static_cast<int>(list->hotCityArr.size()) - 1);
    auto nav = list->navigationController();
    ASSERT_TRUE(nav);
    auto more = std::dynamic_pointer_cast<CityMoreViewController>(nav->topViewController());
    ASSERT_TRUE(more);
    more->view();
    driver->pump();

    // Sections by initial, in letter order, none for letters without a city.
    EXPECT_EQ(more->titleArr, (std::vector<std::string>{"B", "C", "D", "F", "G", "H", "J", "K", "L", "N", "Q", "S",
                                                         "T", "W", "X", "Z"}));
    EXPECT_EQ(more->table->sectionIndexTitles(), more->titleArr);
    const auto& c = more->sectionArr[1];
    EXPECT_EQ(c.first, "C");
    EXPECT_EQ(names(c.second), (std::vector<std::string>{"长春", "长沙", "成都", "重庆"}));

    // A name search makes one section titled with the initial of its first character.
    more->searchBar->setText("州");
    ASSERT_EQ(more->sectionArr.size(), 1u);
    EXPECT_EQ(more->sectionArr[0].first, "Z");
    EXPECT_EQ(names(more->sectionArr[0].second), (std::vector<std::string>{"郑州", "苏州", "兰州", "杭州", "广州", "福州"}));
    // With no match, sectionArr is empty but the table still shows one section holding only the
    // no-match row, with no header view.
    more->searchBar->setText("gz");
    EXPECT_TRUE(more->sectionArr.empty());
    EXPECT_EQ(more->table->numberOfSections(), 1);
    EXPECT_EQ(rowText(*more->table, 0, 0), "暂时未开通您要查找的城市");
    EXPECT_EQ(more->tableViewViewForHeaderInSection(more->table.get(), 0), nullptr);
    more->searchBar->setText("x");
    ASSERT_EQ(more->sectionArr.size(), 1u);
    EXPECT_EQ(more->sectionArr[0].first, "X");
    EXPECT_EQ(names(more->sectionArr[0].second), (std::vector<std::string>{"西安", "厦门", "香港"}));

    // Row 1 of the "x" results is 厦门, key 101030002; a first-launch choice here reports and saves
    // the same way a choice in the main list does.
    select(*more->table, 0, 1);
    EXPECT_EQ(recorder->selected, 1);
    EXPECT_EQ(app->currentCity, "101030002");
    EXPECT_EQ(app->currentCityName, "厦门");
    EXPECT_EQ(savedCity(), (std::vector<std::string>{"101030002", "厦门"}));
}

TEST_F(CityListTest, AllCitiesScreenFromTheHomeDismisses) {
    std::shared_ptr<kit::ViewController> home;
    auto list = presentedList(home);
    // Opened from the home, a choice in the all-cities screen dismisses the whole presentation. No
    // delegate is set there, so the recorder stays at 0.
    select(*list->table, 1, static_cast<int>(list->hotCityArr.size()) - 1);
    auto more = std::dynamic_pointer_cast<CityMoreViewController>(list->navigationController()->topViewController());
    ASSERT_TRUE(more);
    more->view();
    more->searchBar->setText("香");
    select(*more->table, 0, 0);
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_EQ(app->currentCityName, "香港");
    EXPECT_EQ(recorder->selected, 0);
}

TEST_F(CityListTest, GpsRowShowsTheCityFoundAndTakesIt) {
    struct Case {
        const char* what;
        CannedReply reply;
        std::string row;
        bool located;
    };
    // Only a city element with both key and address locates, and then the row shows the address.
    // An address without a key shows kCannotLocate. No city, a non-XML body or a 500 reply leave
    // kLocating.
    const std::vector<Case> cases = {
        {"a city", CannedReply::xml("<xml><city><key>101029001</key><address>广州</address></city></xml>"), "广州", true},
        {"a city without key", CannedReply::xml("<xml><city><address>广州</address></city></xml>"),
         CityViewController::kCannotLocate, false},
        {"no city", CannedReply::xml("<xml><result>0000</result></xml>"), CityViewController::kLocating, false},
        {"not XML", CannedReply::text("oops"), CityViewController::kLocating, false},
        {"server error", CannedReply::text("oops", 500), CityViewController::kLocating, false},
    };
    // The query formats each coordinate with six decimals, so 23.129 is sent as 23.129000.
    kit::Location fix;
    fix.latitude = 23.129;
    fix.longitude = 113.264;
    fix.horizontalAccuracy = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A known GPS city is shown without locating, as the last tests check, so it is cleared to
        // force a lookup in every case.
        app->gpsCityKey.clear();
        app->gpsCityName.clear();
        server.route("GET", kGpsPath, c.reply);
        const size_t before = server.requestCount(kGpsPath);
        auto list = firstLaunchList();
        // Before a city was found the GPS row does nothing.
        select(*list->table, 0, 0);
        EXPECT_EQ(recorder->selected, 0);
        EXPECT_EQ(rowText(*list->table, 0, 0), CityViewController::kLocating);

        kit::LocationSimulator::shared().deliver(fix);
        // Waits until the request has arrived and the activity indicator is off, i.e. the transfer
        // has finished.
        ASSERT_TRUE(driver->pumpUntil([&] {
            return server.requestCount(kGpsPath) > before && !kit::Application::shared().isNetworkActivityIndicatorVisible();
        }));
        // The reply is parsed on a worker after the transfer ends: wait for the row it leads to.
        driver->pumpUntil([&] { return list->gpsString == c.row && list->located == c.located; });
        // One fix is enough: the locator stopped.
        EXPECT_EQ(kit::LocationSimulator::shared().updatingCount(), 0u);
        EXPECT_EQ(server.lastRequest()->query, "lat=23.129000&long=113.264000");
        EXPECT_EQ(list->gpsString, c.row);
        EXPECT_EQ(rowText(*list->table, 0, 0), c.row);
        EXPECT_EQ(list->located, c.located);
        // Touching the GPS row takes its city only when located. It then fills gpsCityKey and
        // gpsCityName and reports like any other choice.
        select(*list->table, 0, 0);
        if (c.located) {
            EXPECT_EQ(app->gpsCityKey, "101029001");
            EXPECT_EQ(app->gpsCityName, "广州");
            EXPECT_EQ(recorder->selected, 1);
            EXPECT_EQ(app->currentCity, "101029001");
        } else {
            EXPECT_EQ(recorder->selected, 0);
            EXPECT_TRUE(app->gpsCityKey.empty());
        }
        // Every case builds a new list but shares the recorder and app delegate, so their state is
        // reset here.
        recorder->selected = 0;
        app->currentCity.clear();
    }
}

TEST_F(CityListTest, LocatingFailuresAlertAndKeepTheRow) {
    // With location services off, the list alerts at once and never starts updates. Pressing 确定
    // clears the alert before the second list is made.
    kit::LocationSimulator::shared().setServicesEnabled(false);
    auto list = firstLaunchList();
    auto alert = driver->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "请先打开定位服务");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
    EXPECT_EQ(kit::LocationSimulator::shared().updatingCount(), 0u);
    driver->pressAlertButton("确定");

    kit::LocationSimulator::shared().setServicesEnabled(true);
    list = firstLaunchList();
    // With services on, opening the list starts exactly one update. A denied failure alerts,
    // leaves the row at kLocating and sends no GPS request.
    ASSERT_EQ(kit::LocationSimulator::shared().updatingCount(), 1u);
    kit::LocationSimulator::shared().fail(kit::LocationError::Denied);
    ASSERT_TRUE(driver->pumpUntil([&] { return driver->alert() != nullptr; }));
    EXPECT_EQ(driver->alert()->title(), "无法定位您所在的城市");
    EXPECT_EQ(rowText(*list->table, 0, 0), CityViewController::kLocating);
    EXPECT_EQ(server.requestCount(kGpsPath), 0u);
}

TEST_F(CityListTest, KnownGpsCityIsShownWithoutLocating) {
    // With a GPS city already known, the list is located at once and shows it, and no request
    // reaches the server even after a pump.
    app->gpsCityKey = "101003001";
    app->gpsCityName = "上海";
    auto list = firstLaunchList();
    EXPECT_TRUE(list->located);
    EXPECT_EQ(rowText(*list->table, 0, 0), "上海");
    driver->pump();
    EXPECT_EQ(server.requestCount(kGpsPath), 0u);
    select(*list->table, 0, 0);
    EXPECT_EQ(recorder->selected, 1);
    EXPECT_EQ(app->currentCityName, "上海");
}

TEST_F(CityListTest, TypingSearchesAndATouchOnTheTableEndsEditing) {
    auto list = firstLaunchList();
    // Types through the driver, so the search updates on each change while the field keeps focus.
    // Touching the 苏州 row text ends editing and also selects the city.
    ASSERT_TRUE(driver->tap(&list->searchBar->textField()));
    ASSERT_TRUE(driver->type("苏"));
    EXPECT_EQ(names(list->selCityArr), std::vector<std::string>{"苏州"});
    EXPECT_TRUE(list->searchBar->isFirstResponder());
    ASSERT_TRUE(driver->tapText("苏州"));
    EXPECT_FALSE(list->searchBar->isFirstResponder());
    EXPECT_EQ(app->currentCityName, "苏州");
    EXPECT_EQ(recorder->selected, 1);
}

TEST_F(CityListTest, BackItemPopsFromTheSettingsAndDismissesFromTheHome) {
    // From the settings: pushed onto the settings' own navigation, which is presented.
    auto home = std::make_shared<kit::ViewController>();
    driver->show(home);
    auto settings = std::make_shared<kit::ViewController>();
    auto settingsNav = kit::NavigationController::create(settings);
    home->presentViewController(settingsNav, false);
    auto list = std::make_shared<CityViewController>();
    list->setOneLocationCity(true);
    list->setSettingStatus(true);
    settingsNav->pushViewController(list, false);
    driver->pump();
    list->goBack();
    driver->pump();
    EXPECT_EQ(settingsNav->topViewController(), settings);
    EXPECT_TRUE(home->presentedViewController());

    // Choosing from the settings closes the settings' presentation with the list.
    settingsNav->pushViewController(list, false);
    driver->pump();
    select(*list->table, 1, 1);
    EXPECT_FALSE(home->presentedViewController());

    // From the restaurant home: the presentation goes.
    std::shared_ptr<kit::ViewController> restaurantHome;
    // Presented from the restaurant home, goBack dismisses the presentation instead of popping.
    list = presentedList(restaurantHome);
    list->goBack();
    driver->pump();
    EXPECT_FALSE(restaurantHome->presentedViewController());
}
