/*
 * Runs SearchFoodRankViewController against canned replies from the SearchScreensTest fixture and
 * checks its three rankings. A stored copy of each ranking's first page shows at once and is
 * renewed behind the shown rows, and bad replies never overwrite it. Load more is offered only on
 * ranking 1's full page, up-down values map to rise and fall marks, and refresh and ranking-switch
 * failures raise different alerts. Tests push the screen in a navigation controller, pump until it
 * stops requesting, and read rows through its table data source.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/SearchFoodRankViewController.h"
#include "Classes/widgets/MoreTableCell.h"
#include "kit/foundation/Files.h"
#include "kit/ui/NavigationController.h"
#include "tests/restaurant/ScreenSnapshot.h"
#include "tests/restaurant/SearchScreensFixture.h"

using namespace search_screens;

namespace {

// Server paths of the three rankings, indexed as the button bar selects them: 0, 1 and 2.
const std::string kBase = "/dedide/dodoziva/MobileAPI/FoodSearch/";
const std::vector<std::string> kRankings = {kBase + "user_recommend.php", kBase + "editor_recommend.php",
                                            kBase + "res_band.php"};

// `count` rows named "<prefix><n>"; marks repeat through `marks`.
std::string ranking(int count, const std::string& prefix = "店", std::vector<std::string> marks = {"1"}) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>";
    for (int i = 1; i <= count; ++i) {
        const std::string& m = marks[size_t(i - 1) % marks.size()];
        x += "<restaurant><id>" + std::to_string(i) + "</id><title>" + prefix + std::to_string(i) + "</title>" +
             (m == "none" ? std::string() : "<up-down>" + m + "</up-down>") + "</restaurant>";
    }
    return x + "</root>";
}

class RestaurantRankingsTest : public SearchScreensTest {
protected:
    // Shows an empty root in a navigation controller, pushes the screen for kCity without
    // animation and pumps once. The fixture's nav keeps the stack alive after return.
    std::shared_ptr<SearchFoodRankViewController> open() {
        auto root = std::make_shared<kit::ViewController>();
        nav = driver.showInNavigation(root);
        auto screen = std::make_shared<SearchFoodRankViewController>();
        screen->setCityId(kCity);
        nav->pushViewController(screen, false);
        driver.pump();
        return screen;
    }
    // The stored reply of a ranking's first page.
    static std::string storedPath(int ranking) {
        return SearchFoodRankViewController::storedReplyPath(SearchFoodRankViewController::pageUrl(
            SearchFoodRankViewController::rankingUrl(ranking), kCity, 0, 10));
    }
    // Creates the folder before writing. ASSERT inside a void helper only returns from the helper,
    // so a failure here does not stop the calling test.
    static void store(int ranking, const std::string& body) {
        ASSERT_TRUE(kit::files::makeDirectories(kit::Paths::documents() + "/Xml"));
        ASSERT_TRUE(kit::files::writeAtomic(storedPath(ranking), body));
    }
    // True once the screen stops requesting within the driver's pump limit.
    bool idle(SearchFoodRankViewController& s) {
        return driver.pumpUntil([&] { return !s.isRequesting(); });
    }
    // Asks the data source for each row's cell as the table would and reads its title label, which
    // holds the rank, four spaces and the name. "?" marks a cell that isn't a SearchFoodRankCell.
    std::vector<std::string> rowTitles(SearchFoodRankViewController& s) {
        std::vector<std::string> out;
        auto* tv = s.tableView().get();
        for (size_t i = 0; i < s.foodStoreArr().size(); ++i) {
            auto cell = std::dynamic_pointer_cast<SearchFoodRankCell>(s.tableViewCellForRowAtIndexPath(tv, {0, int(i)}));
            out.push_back(cell ? cell->titleLab()->text() : "?");
        }
        return out;
    }
};

}  // namespace

// The stored page shows on push, before any reply. The download then replaces the file but not the
// rows: they still show the stored two while the file holds the three-row reply.
TEST_F(RestaurantRankingsTest, TheStoredCopyShowsAtOnceAndTheDownloadRenewsItBehind) {
    store(0, ranking(2, "旧"));
    server.route("GET", kRankings[0], CannedReply::xml(ranking(3, "新")));
    auto root = std::make_shared<kit::ViewController>();
    nav = driver.showInNavigation(root);
    auto screen = std::make_shared<SearchFoodRankViewController>();
    screen->setCityId(kCity);
    nav->pushViewController(screen, false);
    driver.layout();
    // Shown before any reply came.
    EXPECT_EQ(screen->foodStoreArr().size(), 2u);
    ASSERT_TRUE(waitForRequests(kRankings[0], 1));
    ASSERT_TRUE(idle(*screen));
    EXPECT_EQ(server.lastRequest()->query, "cd=" + std::string(kCity) + "&s=0&l=10");
    EXPECT_EQ(rowTitles(*screen), (std::vector<std::string>{"1    旧1", "2    旧2"}));
    EXPECT_EQ(kit::files::read(storedPath(0)).value_or(""), ranking(3, "新"));

    // A ranking never seen shows when its download ends, and is kept.
    server.route("GET", kRankings[2], CannedReply::xml(ranking(2, "综")));
    // Setting the index and then calling valueChange stands in for a tap on the bar.
    screen->buttonBar()->setSelectedIndex(2);
    screen->valueChange(screen->buttonBar().get());
    // Ranking 2 has no stored copy, so its rows stay empty until its download ends.
    EXPECT_TRUE(screen->foodStoreArr().empty());
    ASSERT_TRUE(idle(*screen));
    EXPECT_EQ(rowTitles(*screen), (std::vector<std::string>{"1    综1", "2    综2"}));
    EXPECT_TRUE(kit::files::exists(storedPath(2)));
    restaurant_test::snapshotScreen(driver, "restaurant-rankings");
}

// An HTML page, a 500 carrying a valid body, and a body cut at 80 bytes must each leave the stored
// file unchanged and its rows shown.
TEST_F(RestaurantRankingsTest, BadRepliesNeverReplaceTheStoredFile) {
    struct Case {
        std::string name;
        CannedReply reply;
    };
    const std::vector<Case> cases = {
        {"error page", CannedReply::text("<html><body>502 Bad Gateway")},
        {"server error", CannedReply::xml(ranking(4, "错"), 500)},
        {"cut", CannedReply::xml(ranking(9, "断")).cut(80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(0, ranking(2, "好"));
        server.route("GET", kRankings[0], c.reply);
        // Cleared so that waitForRequests counts only this case's request.
        server.clearRequests();
        auto screen = open();
        ASSERT_TRUE(waitForRequests(kRankings[0], 1));
        ASSERT_TRUE(idle(*screen));
        EXPECT_EQ(kit::files::read(storedPath(0)).value_or(""), ranking(2, "好"));
        EXPECT_EQ(rowTitles(*screen), (std::vector<std::string>{"1    好1", "2    好2"}));
    }
    // A folder that cannot take the file: the reply still shows.
    kit::files::removeAll(kit::Paths::documents() + "/Xml");
    ASSERT_TRUE(kit::files::writeAtomic(kit::Paths::documents() + "/Xml", "not a folder"));
    server.route("GET", kRankings[0], CannedReply::xml(ranking(1, "新")));
    auto screen = open();
    ASSERT_TRUE(idle(*screen));
    EXPECT_EQ(rowTitles(*screen), (std::vector<std::string>{"1    新1"}));
}

// Only ranking 1 with a full page of 10 gets an extra load-more row; 7 rows, or the other
// rankings, get none. Selecting that row shows the loading title, asks ranking 1 with s=10, and
// appends 10 more for 20.
TEST_F(RestaurantRankingsTest, OnlyTheEditorsFullPageHasTheLoadMoreRow) {
    struct Case {
        int ranking, rows;
        bool more;
    };
    const Case cases[] = {{1, 10, true}, {1, 7, false}, {0, 10, false}, {2, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ranking) + "/" + std::to_string(c.rows));
        // Stored copies are cleared, so each case shows only what its own download gives.
        kit::files::removeAll(kit::Paths::documents() + "/Xml");
        for (const auto& path : kRankings) server.route("GET", path, CannedReply::xml(ranking(c.rows)));
        auto screen = open();
        ASSERT_TRUE(idle(*screen));
        if (c.ranking != 0) {
            screen->buttonBar()->setSelectedIndex(c.ranking);
            screen->valueChange(screen->buttonBar().get());
            ASSERT_TRUE(idle(*screen));
        }
        auto* tv = screen->tableView().get();
        EXPECT_EQ(screen->tableViewNumberOfRowsInSection(tv, 0), c.rows + (c.more ? 1 : 0));
        if (!c.more) continue;
        server.clearRequests();
        // The load-more row's index equals the row count, one past the last restaurant.
        tv->userSelectedRow({0, c.rows});
        EXPECT_TRUE(screen->isLoadingMore());
        auto cell = std::dynamic_pointer_cast<MoreTableCell>(screen->tableViewCellForRowAtIndexPath(tv, {0, c.rows}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->title()->text(), "正在载入");
        ASSERT_TRUE(idle(*screen));
        EXPECT_EQ(server.lastRequest()->path, kRankings[1]);
        EXPECT_EQ(server.lastRequest()->param("s"), "10");
        EXPECT_EQ(screen->foodStoreArr().size(), 20u);
    }
}

TEST_F(RestaurantRankingsTest, RiseAndFallMarks) {
    // up-down values 1 and 0 both give the up image and -1 gives the down image; 2 and a missing
    // element give no image.
    server.route("GET", kRankings[0], CannedReply::xml(ranking(5, "店", {"1", "0", "-1", "2", "none"})));
    auto screen = open();
    ASSERT_TRUE(idle(*screen));
    auto* tv = screen->tableView().get();
    const kit::ImagePtr up = kit::Image::named("rankUp.png"), down = kit::Image::named("rankDown.png");
    ASSERT_TRUE(up && down);
    const std::vector<kit::ImagePtr> expected = {up, up, down, nullptr, nullptr};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<SearchFoodRankCell>(screen->tableViewCellForRowAtIndexPath(tv, {0, row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->rankImgView()->image(), expected[size_t(row)]);
    }
}

TEST_F(RestaurantRankingsTest, TheSelectedRankingAgainAsksNothing) {
    server.route("GET", kRankings[0], CannedReply::xml(ranking(3)));
    auto screen = open();
    ASSERT_TRUE(idle(*screen));
    const size_t sent = server.requestCount();
    // Re-sending valueChange for the already selected index must send no request and keep the
    // three rows.
    screen->valueChange(screen->buttonBar().get());
    driver.pump();
    EXPECT_EQ(server.requestCount(), sent);
    EXPECT_EQ(screen->foodStoreArr().size(), 3u);
}

TEST_F(RestaurantRankingsTest, FailuresOfARefreshAndOfARankingSayWhich) {
    server.route("GET", kRankings[0], CannedReply::xml(ranking(3)));
    auto screen = open();
    ASSERT_TRUE(idle(*screen));
    // The refresh gets a 503 with an empty body. Reloading must end and the refresh message be the
    // last alert.
    server.route("GET", kRankings[0], CannedReply::text("", 503));
    screen->reloadTableViewDataSource();
    EXPECT_TRUE(screen->isReloading());
    ASSERT_TRUE(idle(*screen));
    EXPECT_FALSE(screen->isReloading());
    ASSERT_FALSE(alertTitles().empty());
    EXPECT_EQ(kit::Application::shared().alertHistory().back()->message(), "刷新失败，请重试！");

    // A failing ranking switch raises a different message than the refresh and must stop the
    // loading animation.
    server.route("GET", kRankings[1], CannedReply::text("", 503));
    screen->buttonBar()->setSelectedIndex(1);
    screen->valueChange(screen->buttonBar().get());
    ASSERT_TRUE(idle(*screen));
    EXPECT_EQ(kit::Application::shared().alertHistory().back()->message(), "请求失败，请重试！");
    EXPECT_FALSE(screen->loadingAni()->isAnimating());
}
