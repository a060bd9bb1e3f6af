/*
 * Tests TableView's row layout and cell life cycle against Source, which serves as both data
 * source and delegate. Source gives each section the row count in rows, makes every fifth row 100
 * points high and the rest 44, dequeues cells under "row" and counts each new one in made. It also
 * records selections and committed deletions. Each test sets the source, then either calls
 * reloadData or lets the ScreenDriver window lay the table out, and then reads offsets, visible
 * rows and cells. The row texts "行 s-r" let tapText find a row and show whether a reused cell
 * displays its own row.
 */
#include <gtest/gtest.h>

#include "kit/ui/TableView.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// Rows of 44 points except every fifth, which is 100; counts the cells it made.
struct Source : TableViewDataSource, TableViewDelegate {
    // Brace initialisation gives one section of 30 rows, not 30 sections.
    std::vector<int> rows{30};
    int made = 0;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> deleted;
    int numberOfSectionsInTableView(TableView*) override { return int(rows.size()); }
    // Indexes rows directly, so s must stay below rows.size().
    int tableViewNumberOfRowsInSection(TableView*, int s) override { return rows[size_t(s)]; }
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "row");
            // Only cells made here are counted, not dequeued ones, so the scroll test can bound
            // how many cells exist.
            ++made;
        }
        cell->textLabel().setText("行 " + std::to_string(ip.section) + "-" + std::to_string(ip.row));
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) override {
        // Rows 4, 9, 14 and so on are 100 high; each block of five rows is 4 * 44 + 100 = 276
        // points.
        return ip.row % 5 == 4 ? 100 : 44;
    }
    void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& ip) override { selected.push_back(ip); }
    void tableViewCommitEditingStyle(TableView*, TableViewCellEditingStyle, const IndexPath& ip) override {
        deleted.push_back(ip);
    }
};

// Keeps only the row numbers, which is enough for the single-section tables compared here.
std::vector<int> rowsOf(const std::vector<IndexPath>& ips) {
    std::vector<int> out;
    for (auto& ip : ips) out.push_back(ip.row);
    return out;
}

}  // namespace

TEST(TableView, VisibleRowsFollowTheOffsetAndTheHeights) {
    auto src = std::make_shared<Source>();
    auto tv = std::make_shared<TableView>(Rect(0, 0, 320, 200));
    tv->setDataSource(src);
    tv->setDelegate(src);
    // Rows 0-3 are 44 each (0..176), row 4 is 100 (176..276), row 5 starts at 276.
    struct Case {
        double offset;
        std::vector<int> rows;
    };
    // The table is 200 high. At 175.5, row 3 (132 to 176) still shows half a point, so it joins
    // rows 4 to 7. At 276 the view covers 276 to 476, which holds rows 5 (276 to 320) through 9
    // (452 to 552).
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}},
        {44, {1, 2, 3, 4}},
        {176, {4, 5, 6, 7}},
        {175.5, {3, 4, 5, 6, 7}},
        {276, {5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        tv->setContentOffset({0, c.offset});
        EXPECT_EQ(rowsOf(tv->indexPathsForVisibleRows()), c.rows) << "offset " << c.offset;
    }
    // 6 blocks of (4 x 44 + 100).
    EXPECT_DOUBLE_EQ(tv->contentSize().height, 6 * 276);
    // Row 5 starts right after the first block of 276 points.
    EXPECT_EQ(tv->rectForRowAtIndexPath({0, 5}), Rect(0, 276, 320, 44));
    // The last offset of 276 scrolled row 0 away, so it has no cell, while row 6 is on screen and
    // has one.
    EXPECT_EQ(tv->cellForRowAtIndexPath({0, 0}), nullptr);
    ASSERT_NE(tv->cellForRowAtIndexPath({0, 6}), nullptr);
    EXPECT_EQ(tv->cellForRowAtIndexPath({0, 6})->textLabel().text(), "行 0-6");
}

TEST(TableView, ScrollingReusesCellsInsteadOfMakingNewOnes) {
    razoz::test::ScreenDriver driver;
    auto src = std::make_shared<Source>();
    src->rows = {200};
    auto tv = std::make_shared<TableView>(Rect(0, 0, 320, 460));
    tv->setDataSource(src);
    tv->setDelegate(src);
    driver.window().addSubview(tv);
    driver.layout();
    // Cells made to fill the first 460 points.
    int first = src->made;
    EXPECT_GT(first, 5);
    // Twenty drags of 200 points move the offset past 3000, so many rows cross the edges.
    for (int i = 0; i < 20; ++i) driver.drag(tv.get(), 0, 200);
    EXPECT_GT(tv->contentOffset().y, 3000);
    // At most a couple of extra cells while rows cross the edges.
    EXPECT_LE(src->made, first + 2);
    // Each visible row shows its own text, whichever cell it got.
    for (auto& ip : tv->indexPathsForVisibleRows())
        EXPECT_EQ(tv->cellForRowAtIndexPath(ip)->textLabel().text(), "行 0-" + std::to_string(ip.row));
    // Every cell in view or in the reuse pool was made by Source, so their sum cannot exceed made.
    EXPECT_LE(tv->visibleCells().size() + tv->reusePoolSize("row"), size_t(src->made));
}

TEST(TableView, TappingARowSelectsItButADragDoesNot) {
    razoz::test::ScreenDriver driver;
    auto src = std::make_shared<Source>();
    auto tv = std::make_shared<TableView>(Rect(0, 0, 320, 460));
    tv->setDataSource(src);
    tv->setDelegate(src);
    driver.window().addSubview(tv);
    driver.layout();
    ASSERT_TRUE(driver.tapText("行 0-2"));
    ASSERT_EQ(src->selected.size(), 1u);
    EXPECT_EQ(src->selected[0], (IndexPath{0, 2}));
    // The selection shows in three places: the delegate's list, the table's selected row and the
    // cell's state.
    EXPECT_EQ(tv->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(tv->cellForRowAtIndexPath({0, 2})->isSelected());
    // Deselecting clears both the table's selected row and the cell's state.
    tv->deselectRowAtIndexPath({0, 2}, true);
    EXPECT_FALSE(tv->indexPathForSelectedRow().has_value());
    EXPECT_FALSE(tv->cellForRowAtIndexPath({0, 2})->isSelected());

    // A drag of 100 points selects nothing.
    driver.drag(tv.get(), 0, 100);
    EXPECT_EQ(src->selected.size(), 1u);
    tv->setAllowsSelection(false);
    // With selection off, the tap's result is ignored and the count stays at one.
    driver.tapText("行 0-5");
    EXPECT_EQ(src->selected.size(), 1u);
}

TEST(TableView, DeleteAndReloadKeepTheOffsetInRange) {
    auto src = std::make_shared<Source>();
    auto tv = std::make_shared<TableView>(Rect(0, 0, 320, 200));
    tv->setDataSource(src);
    tv->setDelegate(src);
    tv->reloadData();
    // Row 3 exists, so the deletion is passed to tableViewCommitEditingStyle. Row 99 is past the
    // 30 rows, so that call returns false and commits nothing.
    EXPECT_TRUE(tv->userDeletedRow({0, 3}));
    EXPECT_EQ(src->deleted, (std::vector<IndexPath>{{0, 3}}));
    EXPECT_FALSE(tv->userDeletedRow({0, 99}));
    // Scrolling to the last row at the bottom gives the largest offset: the content height minus
    // the 200-point view.
    tv->scrollToRowAtIndexPath({0, 29}, TableViewScrollPosition::Bottom, false);
    EXPECT_DOUBLE_EQ(tv->contentOffset().y, tv->contentSize().height - 200);
    src->rows = {2};
    tv->reloadData();
    // Two rows are 88 points, less than the view, so the offset falls back to 0.
    EXPECT_DOUBLE_EQ(tv->contentOffset().y, 0);
    EXPECT_EQ(rowsOf(tv->indexPathsForVisibleRows()), (std::vector<int>{0, 1}));
    // With no sections at all, the table shows no cells and reports zero sections.
    src->rows = {};
    tv->reloadData();
    EXPECT_TRUE(tv->visibleCells().empty());
    EXPECT_EQ(tv->numberOfSections(), 0);
}

TEST(TableView, SectionsHeadersAndIndex) {
    // Titles sections A, B and C by their number, offers three index titles and makes every row 44
    // high.
    struct Sections : Source {
        std::optional<std::string> tableViewTitleForHeaderInSection(TableView*, int s) override {
            return std::string(1, char('A' + s));
        }
        std::vector<std::string> sectionIndexTitlesForTableView(TableView*) override { return {"A", "B", "C"}; }
        double tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&) override { return 44; }
    };
    auto src = std::make_shared<Sections>();
    src->rows = {3, 2, 4};
    auto tv = std::make_shared<TableView>(Rect(0, 0, 320, 100));
    tv->setDataSource(src);
    tv->setDelegate(src);
    tv->reloadData();
    // Plain headers of 22 with a title.
    EXPECT_EQ(tv->rectForHeaderInSection(1), Rect(0, 22 + 132, 320, 22));
    // Section 1's header sits below section 0's 22-point header and three rows (22 + 132 = 154),
    // so its first row starts at 176.
    EXPECT_EQ(tv->rectForRowAtIndexPath({1, 0}), Rect(0, 176, 320, 44));
    // Touching index entry 2 scrolls until the top of section 2 is at the offset.
    tv->userTouchedSectionIndex(2);
    EXPECT_DOUBLE_EQ(tv->contentOffset().y, tv->rectForSection(2).y());
    // This table has a data source and no delegate. Section 7 is past the three sections, and the
    // table answers 0 for it.
    auto grouped = std::make_shared<TableView>(Rect(0, 0, 320, 100), TableViewStyle::Grouped);
    grouped->setDataSource(src);
    EXPECT_EQ(grouped->numberOfRowsInSection(2), 4);
    EXPECT_EQ(grouped->numberOfRowsInSection(7), 0);
}
