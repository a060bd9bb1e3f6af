// The second history store, the photo grid row and the web page screen.
#include <gtest/gtest.h>

#include "Classes/restaurant/FoodBlogDetailViewController.h"
#include "Classes/restaurant/PhotoGridTableCell.h"
#include "Classes/restaurant/model/HistoryDao.h"
#include "kit/data/ResultSet.h"
#include "kit/ui/Controls.h"
#include "tests/restaurant/DetailFixture.h"

using namespace detail_test;

// Inserting restaurant 1 a second time still leaves two rows, and the reload returns the second
// title. The quote-laden title comes back verbatim, which shows it was stored as data and not as
// SQL. The selected flag and the phone number round-trip.
TEST_F(DetailTest, TheSecondHistoryKeepsOneRowPerRestaurantLatestLast) {
    HistoryDao dao;
    auto a = record("1", "甲");
    a->selected = true;
    ASSERT_TRUE(dao.insert(*a));
    ASSERT_TRUE(dao.insert(*record("2", "乙")));
    a->title = "甲'); drop table user_history;--";
    ASSERT_TRUE(dao.insert(*a));
    auto all = dao.allItems();
    ASSERT_EQ(all.size(), 2u);
    auto loaded = dao.loadRestaurant("1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title.value_or(""), "甲'); drop table user_history;--");
    EXPECT_TRUE(loaded->selected);
    EXPECT_EQ(loaded->tel.value_or(""), "021-6322 2624");
    // Fields the table does not keep come back absent.
    EXPECT_FALSE(loaded->traffic);
    // An id that was never inserted loads as empty, and removeHistory empties the whole table.
    EXPECT_FALSE(dao.loadRestaurant("3"));
    EXPECT_TRUE(dao.removeHistory());
    EXPECT_TRUE(dao.allItems().empty());
}

// executeQuery runs any SQL text it is given. A missing table or text that is not SQL gives ok()
// false, and next() then yields no rows, so the titles stay empty.
TEST_F(DetailTest, TheSecondHistoryAnswersAnyQueryAndABadOneReadsAsNoRows) {
    HistoryDao dao;
    ASSERT_TRUE(dao.insert(*record("1", "甲")));
    ASSERT_TRUE(dao.insert(*record("2", "乙")));
    struct Case {
        const char* sql;
        bool ok;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"select title from user_history order by id", true, {"甲", "乙"}},
        {"select title from user_history where shopID='2'", true, {"乙"}},
        {"select title from user_history where shopID='9'", true, {}},
        {"select title from no_such_table", false, {}},
        {"not sql at all", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto rs = dao.executeQuery(c.sql);
        EXPECT_EQ(rs.ok(), c.ok);
        std::vector<std::string> titles;
        while (rs.next()) titles.push_back(rs.text("title"));
        EXPECT_EQ(titles, c.titles);
    }
}

namespace {
// Records each (row, index) pair the cell reports, in the order the taps arrive.
struct GridListener : PhotoGridTableCellDelegate {
    std::vector<std::pair<int, int>> heard;
    void photoGridTableCellWithCellRow(PhotoGridTableCell*, int row, int index) override { heard.emplace_back(row, index); }
};
}  // namespace

// The third square lies at x 202 and is 85 points square. A tap before any delegate is set reaches
// nobody, and after that the squares report 1-based indices together with cellRow.
TEST(PhotoGridTableCell, ASquareReportsItsIndexAndTheRow) {
    PhotoGridTableCell cell("grid");
    cell.setFrame(kit::Rect(0, 0, 320, 90));
    cell.layoutSubviews();
    EXPECT_EQ(cell.imageItemThree->frame(), kit::Rect(202, 0, 85, 85));
    auto listener = std::make_shared<GridListener>();
    cell.imageItemThree->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    EXPECT_TRUE(listener->heard.empty());
    cell.setCellDelegate(listener);
    cell.cellRow = 4;
    cell.imageItemThree->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    cell.imageItemOne->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    EXPECT_EQ(listener->heard, (std::vector<std::pair<int, int>>{{4, 3}, {4, 1}}));
}

// The cases are a served page, an unrouted path and an empty address. Only the first two are
// waited on, since the empty address makes no request. At the end, /page must have been fetched
// exactly once.
TEST_F(DetailTest, TheWebPageLoadsItsAddressAndStopsTheSpinnerEitherWay) {
    server.route("GET", "/page", CannedReply::text("<html><title>店</title></html>").withContentType("text/html"));
    for (const std::string& url : {server.url("/page"), server.url("/missing"), std::string()}) {
        SCOPED_TRACE(url);
        auto page = std::make_shared<FoodBlogDetailViewController>();
        page->setPageUrl(url);
        nav->pushViewController(page, false);
        driver.pump();
        if (!url.empty()) {
            ASSERT_TRUE(driver.pumpUntil([&] { return !page->spinner()->isAnimating() && server.requestCount() > 0; }));
        }
        EXPECT_FALSE(page->spinner()->isAnimating());
        page->navigationBarBtnAction(nullptr);
        nav->popViewController(false);
        driver.pump();
    }
    EXPECT_EQ(server.requestCount("/page"), 1u);
}
