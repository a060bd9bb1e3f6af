/*
 * Tests NearNavigationViewController's cuisine grid and its shortcuts to the nearby list and the
 * photo screen. useCatalogue installs an in-memory fd_dish table as app->db. It holds the fixed
 * dishes in reverse order, a "全部" entry, and generated dishes numbered from 12 up to the requested
 * count. The tests check that the screen restores the fixed order, leaves "全部" out, lays the full
 * list out four to a row, and pushes each screen with the right presets and events. open() pushes
 * the screen over a blank root so that pops land back on it.
 */
#include <gtest/gtest.h>

#include "Classes/restaurant/NearNavigationViewController.h"
#include "Classes/restaurant/NearViewController.h"
#include "Classes/restaurant/ShopImageViewController.h"
#include "kit/ui/Button.h"
#include "tests/restaurant/SearchScreensFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

namespace {

using namespace search_screens;

class NearNavigationTest : public SearchScreensTest {
protected:
    // A catalogue of `count` cuisines: the twelve fixed ones (in another order) and more.
    void useCatalogue(int count) {
        // A new database per call replaces the app's, so each test sees only its own catalogue.
        auto db = std::make_shared<kit::Database>(":memory:");
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(db->executeStatements("create table fd_dish (dishId text, name text)"));
        auto fixed = NearNavigationViewController::fixedDishes();
        // The fixed dishes are stored reversed, so the order shown can only come from fixedDishes
        // and not from storage.
        std::reverse(fixed.begin(), fixed.end());
        for (const auto& f : fixed) db->executeUpdate("insert into fd_dish values (?,?)", f.itemId, f.itemName);
        // The loop starts at 12, so the catalogue holds `count` dishes besides "全部". With 42, the
        // array also holds 42, so this entry is not among them.
        db->executeUpdate("insert into fd_dish values (?,?)", "104001", "全部");
        for (int i = 12; i < count; ++i)
            db->executeUpdate("insert into fd_dish values (?,?)", std::to_string(900000 + i), "菜" + std::to_string(i));
        app->db = db;
    }
    std::shared_ptr<NearNavigationViewController> open() {
        nav = driver.showInNavigation(std::make_shared<kit::ViewController>());
        auto screen = std::make_shared<NearNavigationViewController>();
        nav->pushViewController(screen, false);
        driver.pump();
        return screen;
    }
};

TEST_F(NearNavigationTest, WholeListKeepsTheFixedOrderAndShowsALastPartialRow) {
    useCatalogue(42);
    auto s = open();
    // Before "更多菜系" is tapped, section 1 has four rows.
    EXPECT_EQ(s->tableView()->numberOfRowsInSection(1), 4);
    ASSERT_TRUE(driver.tapText("更多菜系"));
    restaurant_test::snapshotScreen(driver, "nearby-navigation-all-cuisines");
    ASSERT_EQ(s->dishArray.size(), 42u);
    EXPECT_EQ(s->dishArray[0].itemName, "粤菜");
    EXPECT_EQ(s->dishArray[11].itemName, "潮汕菜");
    EXPECT_EQ(s->dishArray[12].itemName, "菜12");
    // 42 dishes at four per row give 10 full rows and 2 left over, hence 11 rows, with two views
    // in the last cell.
    EXPECT_EQ(s->lineOfAllDish(), 10);
    // Ten whole rows and one of two.
    EXPECT_EQ(s->tableView()->numberOfRowsInSection(1), 11);
    auto last = s->tableViewCellForRowAtIndexPath(s->tableView().get(), {1, 10});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->contentView().subviews().size(), 2u);
}

// 40 dishes fill exactly 10 rows, with no partial row.
TEST_F(NearNavigationTest, ExactlyFortyGiveTenRows) {
    useCatalogue(40);
    auto s = open();
    s->showAllDish();
    EXPECT_EQ(s->dishArray.size(), 40u);
    EXPECT_EQ(s->tableView()->numberOfRowsInSection(1), 10);
}

TEST_F(NearNavigationTest, KindsAndCuisinesOpenTheNearbyListPreset) {
    useCatalogue(12);
    struct Case {
        std::string title, vouch, vouchName;
    };
    // Each kind title should open the nearby list with this sort value and name, and record event
    // 43538.
    const Case kinds[] = {{"推荐餐厅", "7", "按人气排序"}, {"最近餐厅", "0", "按距离排序"},
                          {"价格便宜", "8", "价格便宜"},   {"随便吃吃", "13", "随便吃吃"}};
    auto s = open();
    std::vector<int> expected;
    for (const Case& c : kinds) {
        s->pressType(c.title);
        auto near = std::dynamic_pointer_cast<NearViewController>(nav->topViewController());
        ASSERT_TRUE(near) << c.title;
        EXPECT_EQ(near->currentVouch, c.vouch);
        EXPECT_EQ(near->currentVouchName, c.vouchName);
        expected.push_back(43538);
        // Popping back to the grid between cases keeps each press on the same screen.
        nav->popToViewController(s.get(), false);
    }
    s->pressType("网友推荐");
    auto photos = std::dynamic_pointer_cast<ShopImageViewController>(nav->topViewController());
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->clmbarSelect, 1);
    expected.push_back(43522);
    nav->popToViewController(s.get(), false);

    // "川菜" is taken from the fixed dishes, with id 101024. It opens the nearby list filtered to
    // that dish and records 109074.
    s->pressDish("川菜");
    auto near = std::dynamic_pointer_cast<NearViewController>(nav->topViewController());
    ASSERT_TRUE(near);
    EXPECT_EQ(near->currentDish, "101024");
    EXPECT_EQ(near->currentDishName, "川菜");
    expected.push_back(109074);
    nav->popToViewController(s.get(), false);

    // Not in the catalogue, or another title: nothing.
    s->pressDish("火星菜");
    s->pressType("别的");
    EXPECT_EQ(nav->topViewController(), s);
    EXPECT_EQ(events(), expected);
}

}  // namespace
