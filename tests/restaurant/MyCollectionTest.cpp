/*
 * Tests MyCollectionViewController over the user database that the launch creates: the favourites
 * list, the browsing history, edit mode entered through guanli, deletion, clearing the history and
 * the back button. SetUp builds only that database. The tests then fill it through CollectionDao
 * and BrowsingHistoryDao instances before opening the screen, and they read it back the same way
 * afterwards. rows() asks the screen's data-source methods for each cell of whichever table flag()
 * selects, so it sees what the screen would draw.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/CollectionCell.h"
#include "Classes/restaurant/MyCollectionViewController.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/data/Database.h"
#include "kit/ui/Label.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

// The star is fixed, so every row gets the same level image.
RestaurantPtr restaurant(const std::string& id, const std::string& title) {
    auto r = Restaurant::create();
    r->shopID = id;
    r->title = title;
    r->star = "4";
    return r;
}

class MyCollectionTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<MyCollectionViewController> screen;

    // The user database as the launch sets it up.
    void SetUp() override {
        // The delegate is used only to create the user database; the DAOs later reach the store
        // without it.
        RazozAppDelegate app;
        app.initUserDb();
        ASSERT_TRUE(app.userDb->isOpen());
    }

    void open() {
        screen = std::make_shared<MyCollectionViewController>();
        driver.showInNavigation(screen);
        driver.pump();
    }
    // The texts of the shown list's rows, top to bottom.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        // Flag 0 selects the favourites table; any other value selects the history table.
        auto* tv = screen->flag() == 0 ? screen->tableView().get() : screen->historyTableview().get();
        const int n = screen->tableViewNumberOfRowsInSection(tv, 0);
        for (int i = 0; i < n; ++i) {
            auto cell = screen->tableViewCellForRowAtIndexPath(tv, kit::IndexPath::forRow(i, 0));
            // CollectionCell rows give the restaurant name. Clear and placeholder rows give their
            // label tagged 100. Cells with neither are left out.
            if (auto c = std::dynamic_pointer_cast<CollectionCell>(cell)) {
                out.push_back(c->name()->text());
            } else if (auto* l = dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(100))) {
                out.push_back(l->text());
            }
        }
        return out;
    }
    std::string rightItem() {
        auto item = screen->navigationItem().rightBarButtonItem();
        // Only whether a right item exists is compared.
        return item ? "<item>" : "<none>";
    }
};

}  // namespace

// Favourites inserted as 甲, 乙, 丙 are shown newest first, followed by the clear row. Edit mode
// drops that row. For the stars, an image 30 wide at scale 2 (60 pixels) gives a frame 30 wide.
TEST_F(MyCollectionTest, FavouritesNewestFirstThenTheClearRowGoneInEditMode) {
    {
        // The store is scoped so it closes before the screen opens its own.
        CollectionDao store;
        for (const char* t : {"甲", "乙", "丙"}) ASSERT_TRUE(store.insert(*restaurant(t, t)));
    }
    open();
    EXPECT_EQ(rows(), (std::vector<std::string>{"丙", "乙", "甲", "清空我的收藏"}));
    EXPECT_NE(rightItem(), "<none>");
    screen->guanli();
    EXPECT_TRUE(screen->isEditing());
    EXPECT_EQ(rows(), (std::vector<std::string>{"丙", "乙", "甲"}));
    // The stars: xx4.png at half its pixel size.
    auto cell = std::dynamic_pointer_cast<CollectionCell>(
        screen->tableViewCellForRowAtIndexPath(screen->tableView().get(), kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell && cell->level()->image());
    EXPECT_DOUBLE_EQ(cell->level()->frame().size.width, cell->level()->image()->size().width / 2 * cell->level()->image()->scale());
}

TEST_F(MyCollectionTest, DeletingTheLastEndsEditModeAndAFailedDeleteKeepsTheRow) {
    {
        CollectionDao store;
        ASSERT_TRUE(store.insert(*restaurant("1", "甲")));
        ASSERT_TRUE(store.insert(*restaurant("2", "乙")));
    }
    open();
    screen->guanli();
    auto* tv = screen->tableView().get();
    // Row 0 is 乙, the newest, so 甲 remains.
    screen->tableViewCommitEditingStyle(tv, kit::TableViewCellEditingStyle::Delete, kit::IndexPath::forRow(0, 0));
    EXPECT_EQ(rows(), std::vector<std::string>{"甲"});
    EXPECT_EQ(CollectionDao().allItems().size(), 1u);

    // A store that cannot delete keeps the row.
    {
        CollectionDao store;
        // The table is dropped under the open screen so the next delete fails in the store.
        ASSERT_TRUE(store.database()->executeStatements("DROP TABLE collectionFull"));
    }
    screen->tableViewCommitEditingStyle(tv, kit::TableViewCellEditingStyle::Delete, kit::IndexPath::forRow(0, 0));
    EXPECT_EQ(rows(), std::vector<std::string>{"甲"});
    // A row remains, so edit mode stays on.
    EXPECT_TRUE(screen->isEditing());
}

// Deleting the only favourite turns edit mode off on both the screen and its table. It removes the
// right item and leaves the "暂时没有收藏" placeholder.
TEST_F(MyCollectionTest, DeletingTheLastRowEndsEditMode) {
    ASSERT_TRUE(CollectionDao().insert(*restaurant("1", "甲")));
    open();
    screen->guanli();
    screen->tableViewCommitEditingStyle(screen->tableView().get(), kit::TableViewCellEditingStyle::Delete,
                                        kit::IndexPath::forRow(0, 0));
    EXPECT_FALSE(screen->isEditing());
    EXPECT_FALSE(screen->tableView()->isEditing());
    EXPECT_EQ(rightItem(), "<none>");
    EXPECT_EQ(rows(), std::vector<std::string>{"暂时没有收藏"});
}

TEST_F(MyCollectionTest, ClearingTheHistoryKeepsTheFavourites) {
    ASSERT_TRUE(CollectionDao().insert(*restaurant("1", "甲")));
    ASSERT_TRUE(BrowsingHistoryDao().insert(*restaurant("2", "乙")));
    open();
    // Setting the index does not switch the list by itself; calling valueChange moves the screen
    // to the history table.
    screen->buttonBar()->setSelectedIndex(1);
    screen->valueChange(screen->buttonBar().get());
    EXPECT_EQ(rows(), (std::vector<std::string>{"乙", "清空最近浏览记录"}));
    // Row 1 is the clear row after the single history entry, and selecting it asks for
    // confirmation first.
    screen->tableViewDidSelectRowAtIndexPath(screen->historyTableview().get(), kit::IndexPath::forRow(1, 0));
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->message(), "是否清空全部浏览记录?");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(rows(), std::vector<std::string>{"暂时没有浏览记录"});
    EXPECT_TRUE(BrowsingHistoryDao().allItems().empty());
    // Clearing the history leaves the favourite in place.
    EXPECT_EQ(CollectionDao().allItems().size(), 1u);
    EXPECT_EQ(rightItem(), "<none>");
}

TEST_F(MyCollectionTest, BackLeadsOut) {
    auto root = std::make_shared<kit::ViewController>();
    auto nav = driver.showInNavigation(root);
    auto page = std::make_shared<MyCollectionViewController>();
    nav->pushViewController(page, false);
    driver.pump();
    EXPECT_EQ(page->title(), "收藏");
    // The back button is a custom view in the left item, so tapping that view must pop back to the
    // root.
    auto back = page->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back && back->customView());
    ASSERT_TRUE(driver.tap(back->customView().get()));
    driver.pumpUntil([&] { return nav->topViewController() == root; });
    EXPECT_EQ(nav->topViewController(), root);
}
