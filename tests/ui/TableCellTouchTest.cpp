/*
 * Checks how taps and drags on table rows reach the table and a row's controls. A ScreenDriver
 * acts on a window that holds a WatchingTable fed by Rows. WatchingTable logs each touch phase
 * before passing it on to TableView, so the tests compare the whole logged sequence. Rows records
 * selections and button taps, and can empty its data and reload from inside the selection
 * callback. Each test builds a fresh Fixture, whose constructor lays the table out so cells exist
 * before the first tap.
 */
#include <gtest/gtest.h>

#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// A table that watches the touches reaching it, as screens do to end a search bar's editing.
struct WatchingTable : TableView {
    using TableView::TableView;
    // Phases in the order they arrived, so a test can check both which phases came and that
    // "ended" never follows "cancelled".
    std::vector<std::string> seen;
    // Each override logs first and then forwards to TableView, so row selection and scrolling
    // still work as in a plain table.
    void touchesBegan(const Touches& t, const Event& e) override {
        seen.push_back("began");
        TableView::touchesBegan(t, e);
    }
    void touchesEnded(const Touches& t, const Event& e) override {
        seen.push_back("ended");
        TableView::touchesEnded(t, e);
    }
    void touchesCancelled(const Touches& t, const Event& e) override {
        seen.push_back("cancelled");
        TableView::touchesCancelled(t, e);
    }
};

// Rows with a text; row 1 also carries a button. Selecting may reload the table, emptied
// or not.
struct Rows : TableViewDataSource, TableViewDelegate {
    int count = 5;
    bool reloadOnSelect = false;
    bool emptyOnSelect = false;
    int buttonTaps = 0;
    std::vector<IndexPath> selected;
    int tableViewNumberOfRowsInSection(TableView*, int) override { return count; }
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) override {
        // Row 1 always gets a fresh cell under an empty identifier, so a "text" cell dequeued for
        // another row never carries the button added below.
        auto cell = ip.row == 1 ? nullptr : tv->dequeueReusableCellWithIdentifier("text");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, ip.row == 1 ? "" : "text");
        cell->textLabel().setText("行" + std::to_string(ip.row));
        if (ip.row == 1) {
            // The button spans x 250 to 310 of the 320-wide table, clear of the row's text, so a
            // tap on "行1" misses it.
            auto button = Button::withType(ButtonType::Custom, Rect(250, 5, 60, 34));
            button->setTitle("按钮");
            // The target captures this, so Rows must outlive the cell; the Fixture holds Rows by
            // shared pointer for the whole test.
            button->addTarget([this](Control&, ControlEvents) { ++buttonTaps; }, ControlEvent::TouchUpInside);
            cell->contentView().addSubview(button);
        }
        return cell;
    }
    // Records the row, then may empty and reload while the tap that selected it is still being
    // handled, which is what the cancel test drives.
    void tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) override {
        selected.push_back(ip);
        // Only changes the count the table reads next; it takes effect through the reload on the
        // following line.
        if (emptyOnSelect) count = 0;
        if (reloadOnSelect) tv->reloadData();
    }
};

struct Fixture {
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<WatchingTable> table = std::make_shared<WatchingTable>(Rect(0, 0, 320, 400));
    // Source and delegate are set before the table joins the window, and layout builds the visible
    // cells, so cellForRowAtIndexPath returns a cell straight away.
    Fixture() {
        table->setDataSource(rows);
        table->setDelegate(rows);
        driver.window().addSubview(table);
        driver.layout();
    }
};

using Seen = std::vector<std::string>;

}  // namespace

TEST(TableCellTouch, ATapOnARowSelectsItOnceAndReachesTheTable) {
    Fixture f;
    ASSERT_TRUE(f.driver.tapText("行3"));
    EXPECT_EQ(f.rows->selected, std::vector<IndexPath>{IndexPath::forRow(3, 0)});
    // A plain tap reaches the table as began then ended, with no cancel between.
    EXPECT_EQ(f.table->seen, (Seen{"began", "ended"}));
    EXPECT_TRUE(f.table->cellForRowAtIndexPath(IndexPath::forRow(3, 0))->isSelected());
}

TEST(TableCellTouch, AControlInTheRowTakesTheTouch) {
    Fixture f;
    ASSERT_TRUE(f.driver.tapText("按钮"));
    EXPECT_EQ(f.rows->buttonTaps, 1);
    // The control takes the whole touch: no row is selected and the table logs no phase at all.
    EXPECT_TRUE(f.rows->selected.empty());
    EXPECT_TRUE(f.table->seen.empty());
    // The rest of that row still selects it.
    ASSERT_TRUE(f.driver.tapText("行1"));
    EXPECT_EQ(f.rows->selected, std::vector<IndexPath>{IndexPath::forRow(1, 0)});
}

TEST(TableCellTouch, ARowTheSelectionReloadsAwayEndsItsTouchOnTheTableOnce) {
    // Emptied, the row goes; reloaded as it was, a row comes back in a reused cell. Either
    // way its removal cancels the touch, and no end follows the cancellation.
    for (bool empty : {true, false}) {
        // A fresh fixture per case, so the selection list and touch log start empty each time.
        Fixture f;
        f.rows->reloadOnSelect = true;
        f.rows->emptyOnSelect = empty;
        auto cell = f.table->cellForRowAtIndexPath(IndexPath::forRow(2, 0));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(f.driver.tap(cell.get()));
        EXPECT_EQ(f.rows->selected.size(), 1u);
        // The reload removes the touched row's cell, which cancels the touch; the expected log has
        // no "ended" after it.
        EXPECT_EQ(f.table->seen, (Seen{"began", "cancelled"})) << (empty ? "emptied" : "reloaded");
    }
}

TEST(TableCellTouch, ADragOverRowsSelectsNothing) {
    Fixture f;
    // More rows than the 400-point table shows, so the drag scrolls instead of resting on one row.
    f.rows->count = 40;
    f.table->reloadData();
    f.driver.layout();
    // A drag starts as a touch on the table and ends as a cancellation once it becomes a scroll,
    // so no row is selected.
    f.driver.drag(f.table.get(), 0, -150);
    EXPECT_TRUE(f.rows->selected.empty());
    ASSERT_FALSE(f.table->seen.empty());
    EXPECT_EQ(f.table->seen.front(), "began");
    EXPECT_EQ(f.table->seen.back(), "cancelled");
}
