/*
 * Drives the food-rank entry screen inside a navigation stack and checks what each ranking row
 * opens. The open helper pushes the entry screen for a city onto a plain root and pumps the
 * driver, so the screen's table is built before a test looks at it. One test uses a city the
 * screen does not support. The other goes through a table of cases: for each row it selects the
 * row, checks the type and title of the pushed screen, checks the request the stub server recorded
 * and its parameters, then pops back to the entry screen before the next row. At the end it
 * compares the recorded events with the order in which the rows were selected.
 */
#include <gtest/gtest.h>

#include <map>

#include "Classes/restaurant/AreaViewController.h"
#include "Classes/restaurant/DishListViewController.h"
#include "Classes/restaurant/FoodRankEntryViewController.h"
#include "tests/restaurant/SearchScreensFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

namespace {

using namespace search_screens;

class RankingsTest : public SearchScreensTest {
protected:
    std::shared_ptr<FoodRankEntryViewController> open(const std::string& city) {
        auto root = std::make_shared<kit::ViewController>();
        // nav is kept in the fixture so tests can ask for the top screen and pop back to the entry
        // screen later.
        nav = driver.showInNavigation(root);
        auto screen = std::make_shared<FoodRankEntryViewController>();
        // The city is set before the push, and pump then runs pending work, so the caller sees a
        // screen that has already reacted to that city.
        screen->setCityId(city);
        nav->pushViewController(screen, false);
        driver.pump();
        return screen;
    }
};

TEST_F(RankingsTest, UnsupportedCityShowsOnlyTheComingSoonPanel) {
    // The test expects this id to be outside the supported set, so the table is hidden with no
    // sections and the coming-soon text appears in its place.
    auto screen = open("101010001");
    EXPECT_FALSE(screen->isSupport);
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
    EXPECT_TRUE(driver.findByText(FoodRankEntryViewController::kComingSoon));
}

TEST_F(RankingsTest, RowsOpenTheirScreensWithTheirRequestsAndEvents) {
    // This gives the first list path a canned empty reply. The checks below look only at what the
    // server recorded, not at what the pushed screens display.
    server.route("GET", "/dedide/dodoziva/MobileAPI/FoodSearch/day_recommend.php", CannedReply::xml("<xml/>"));
    struct Case {
        int section, row;
        std::string title;
        std::string kind;  // which screen
        std::string sent;  // path the service saw
        int event;
    };
    // Each case is one row. Section 0 holds the three list rankings and section 1 holds the area
    // screen and two dish screens. The two dish rows share a path and differ only in style and in
    // their c parameter.
    const Case cases[] = {
        {0, 1, "日网友推荐榜", "list", "/dedide/dodoziva/MobileAPI/FoodSearch/day_recommend.php", 109063},
        {0, 2, "周网友推荐榜", "list", "/dedide/dodoziva/MobileAPI/FoodSearch/user_recommend.php", 109064},
        {0, 3, "月网友推荐榜", "list", "/dedide/dodoziva/MobileAPI/FoodSearch/editor_recommend.php", 109081},
        {1, 1, "近期热门商区", "areas", "/dedide/dodoziva/MobileAPI/FoodSearch/circle.php", 109082},
        {1, 2, "近期热门菜系", "dishes2", "/dedide/dodoziva/MobileAPI/FoodSearch/dish.php", 109083},
        {1, 3, "近期热门菜式", "dishes0", "/dedide/dodoziva/MobileAPI/FoodSearch/dish.php", 109084},
    };
    auto screen = open(kCity);
    ASSERT_TRUE(screen->isSupport);
    restaurant_test::snapshotScreen(driver, "rankings-entry");
    std::vector<int> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Counting before the tap lets waitForRequests wait for exactly one more request to this
        // path, even when an earlier case already hit it. Both dish rows use dish.php.
        const size_t before = server.requestCount(c.sent);
        screen->tableView()->userSelectedRow({c.section, c.row});
        auto top = nav->topViewController();
        EXPECT_EQ(top->title(), c.title);
        if (c.kind == "list") {
            auto list = std::dynamic_pointer_cast<ShopListViewController>(top);
            ASSERT_TRUE(list);
            EXPECT_TRUE(list->hiddenTabView());
        } else if (c.kind == "areas") {
            EXPECT_TRUE(std::dynamic_pointer_cast<AreaViewController>(top));
        } else {
            auto dishes = std::dynamic_pointer_cast<DishListViewController>(top);
            ASSERT_TRUE(dishes);
            EXPECT_EQ(dishes->style, c.kind == "dishes2" ? 2 : 0);
        }
        ASSERT_TRUE(waitForRequests(c.sent, before + 1));
        const auto sent = server.requestsTo(c.sent).back();
        EXPECT_EQ(sent.param("cd"), kCity);
        // Besides the city, each screen kind sends one parameter of its own. For example, a
        // dishes0 row must send c=dish and a dishes2 row c=food. at() throws on an unknown kind,
        // which fails the test.
        const std::map<std::string, std::pair<std::string, std::string>> extra = {
            {"areas", {"rank", "1"}}, {"dishes2", {"c", "food"}}, {"dishes0", {"c", "dish"}}, {"list", {"s", "0"}}};
        const auto& [name, value] = extra.at(c.kind);
        EXPECT_EQ(sent.param(name), value);
        expected.push_back(c.event);
        // Popping back and pumping makes the entry screen the top again, so the next case's
        // selection acts on it.
        nav->popToViewController(screen.get(), false);
        driver.pump();
    }
    // Heading rows open nothing and record nothing.
    screen->tableView()->userSelectedRow({0, 0});
    screen->tableView()->userSelectedRow({1, 0});
    // Comparing with expected also shows that the events arrived in the same order the rows were
    // selected.
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(events(), expected);
}

}  // namespace
