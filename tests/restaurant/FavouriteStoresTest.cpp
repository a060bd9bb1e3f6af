/*
 * Tests the favourites store and the browsing-history store, each against a fresh user database,
 * and also tests how the favourites cell lays itself out while the delete button shows. SetUp runs
 * the launch's user-database setup inside a temporary home, so every test starts from the tables
 * the launch creates. raw() opens the same file without a DAO, so a test can plant or count tables
 * behind the stores. makeOldTable writes a table in the older collection layout. This lets the
 * tests check that a DAO carries those rows into collectionFull once, and that a carry-over which
 * cannot write a row changes nothing.
 */
#include <gtest/gtest.h>

#include "Classes/base/UserDatabase.h"
#include "Classes/restaurant/CollectionCell.h"
#include "Classes/restaurant/model/BrowsingHistoryDao.h"
#include "Classes/restaurant/model/CollectionDao.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/data/Database.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/RunLoop.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace {

// Builds a selected restaurant whose address comes from its id. The traffic field defaults to a
// non-empty value, so the tests can tell that it survived a round trip through the table.
RestaurantPtr restaurant(const std::string& id, const std::string& title, const std::string& traffic = "bus 3") {
    auto r = Restaurant::create();
    r->shopID = id;
    r->title = title;
    r->address = "天河路" + id;
    r->location = "23.1,113.3";
    r->traffic = traffic;
    r->selected = true;
    return r;
}

// The user database as the launch sets it up.
class FavouriteStoresTest : public ::testing::Test {
protected:
    // This member is built with the fixture, before SetUp runs, so the database that SetUp creates
    // lands in this test's own home.
    razoz::test::TempHome home;
    void SetUp() override {
        // The delegate is a local here: only the database it leaves on disk matters to the tests
        // that follow.
        RazozAppDelegate app;
        app.initUserDb();
        ASSERT_TRUE(app.userDb->isOpen());
    }
    // Opens the user database directly, with no DAO. The carry-over tests hold the result inside
    // an inner block, so that they release it before a DAO opens the same file.
    static std::shared_ptr<kit::Database> raw() {
        auto db = UserDatabase::open();
        EXPECT_TRUE(db->isOpen());
        return db;
    }
    // An ASSERT inside this void helper returns only from the helper. A null entry in ids inserts
    // a row whose shopId is SQL NULL.
    static void makeOldTable(kit::Database& db, std::initializer_list<const char*> ids) {
        ASSERT_TRUE(db.executeStatements(
            "create table collection (id INTEGER PRIMARY KEY AUTOINCREMENT, shopId VARCHAR, title VARCHAR, discount "
            "VARCHAR, address TEXT, vouch VARCHAR, average VARCHAR, area VARCHAR, star VARCHAR, dish VARCHAR, card "
            "VARCHAR, location VARCHAR, maindish TEXT, tel TEXT, intro TEXT, recomment TEXT, comment VARCHAR, blogCnt "
            "VARCHAR, pepsi VARCHAR, distance VARCHAR, service VARCHAR, produce VARCHAR, selected BOOLEAN, upDown "
            "VARCHAR)"));
        for (const char* id : ids)
            ASSERT_TRUE(db.executeUpdate("insert into collection (shopId, title, star, selected) values (?,?,?,?)",
                                         id ? kit::SqlValue(id) : kit::SqlValue(nullptr), "老店", "4", true));
    }
};

// Inserting id "1" a second time replaces its row instead of adding one. The replaced row then
// lists after "2", so allItems is expected to list the newest row last.
TEST_F(FavouriteStoresTest, CollectingTwiceKeepsOneRowNowTheNewest) {
    CollectionDao dao;
    ASSERT_TRUE(dao.insert(*restaurant("1", "甲")));
    ASSERT_TRUE(dao.insert(*restaurant("2", "乙")));
    ASSERT_TRUE(dao.insert(*restaurant("1", "甲改")));
    auto all = dao.allItems();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->shopID, "2");
    EXPECT_EQ(all[1]->shopID, "1");
    EXPECT_EQ(all[1]->title, "甲改");
    EXPECT_EQ(all[1]->traffic, "bus 3");
    EXPECT_TRUE(all[1]->selected);
    EXPECT_EQ(all[1]->tel, std::nullopt);  // never written: NULL reads back as absent
    EXPECT_EQ(dao.loadRestaurant("1")->title, "甲改");
    // An unknown id gives null, not an empty restaurant.
    EXPECT_EQ(dao.loadRestaurant("9"), nullptr);

    // updateSelect takes the flag first and the id second.
    ASSERT_TRUE(dao.updateSelect(false, "1"));
    EXPECT_FALSE(dao.loadRestaurant("1")->selected);
    ASSERT_TRUE(dao.removeCollection("1"));
    EXPECT_EQ(dao.allItems().size(), 1u);
    ASSERT_TRUE(dao.removeAll());
    // Empty, not absent.
    EXPECT_TRUE(dao.allItems().empty());
}

// A restaurant with no shopID is refused, and the refused insert must leave no row behind.
TEST_F(FavouriteStoresTest, CollectionWithoutIdFailsOnTheColumn) {
    CollectionDao dao;
    Restaurant noId;
    noId.title = "无名";
    EXPECT_FALSE(dao.insert(noId));
    EXPECT_TRUE(dao.allItems().empty());
}

// The history store refuses an empty title, an empty id (restaurant("", ...) sets "" rather than
// leaving the id absent) and an absent title. Only the valid restaurant is stored.
TEST_F(FavouriteStoresTest, HistoryRefusesRestaurantsWithoutIdOrTitle) {
    BrowsingHistoryDao dao;
    ASSERT_TRUE(dao.insert(*restaurant("5", "丙")));
    for (auto bad : {restaurant("6", ""), restaurant("", "丁")}) EXPECT_FALSE(dao.insert(*bad));
    Restaurant noTitle;
    noTitle.shopID = "7";
    EXPECT_FALSE(dao.insert(noTitle));
    auto all = dao.allItems();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->title, "丙");
    // The two tables are apart.
    EXPECT_TRUE(CollectionDao().allItems().empty());
    EXPECT_TRUE(dao.removeBrowsingHistory("5"));
    EXPECT_TRUE(dao.allItems().empty());
}

// The first DAO opened after the old table is planted moves its rows across. The second DAO must
// still see two rows, not four.
TEST_F(FavouriteStoresTest, OldCollectionIsCarriedOverOnceWithEmptyNewFields) {
    {
        auto db = raw();
        makeOldTable(*db, {"11", "12"});
    }
    {
        CollectionDao dao;
        auto all = dao.allItems();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0]->shopID, "11");
        EXPECT_EQ(all[0]->star, "4");
        EXPECT_TRUE(all[0]->selected);
        // Fields that the old layout has no columns for read back as empty strings, not as absent
        // values.
        for (auto field : {&Restaurant::traffic, &Restaurant::park, &Restaurant::hours, &Restaurant::seat})
            EXPECT_EQ((*all[0]).*field, "");
        // After a successful carry-over the old table is gone, so a later open has nothing left to
        // copy.
        EXPECT_FALSE(dao.database()->tableExists("collection"));
    }
    EXPECT_EQ(CollectionDao().allItems().size(), 2u);
}

// Row "1" is already in the new table before the old table appears. Old row "21" can be carried,
// but the NULL row cannot.
TEST_F(FavouriteStoresTest, CarryOverThatCannotWriteARowKeepsTheOldTableAndTheNewRows) {
    CollectionDao().insert(*restaurant("1", "已收藏"));
    {
        auto db = raw();
        // A row without id cannot go into collectionFull.
        makeOldTable(*db, {"21", nullptr});
    }
    CollectionDao dao;
    EXPECT_TRUE(dao.database()->tableExists("collection"));
    auto all = dao.allItems();
    ASSERT_EQ(all.size(), 1u);  // nothing half-written
    EXPECT_EQ(all[0]->shopID, "1");
    // Counts the old table directly: both of its rows are still there.
    auto rs = raw()->executeQuery("select count(*) from collection");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.integer(0), 2);
}

// With collectionFull dropped, each DAO call reports a failure or an empty result.
TEST_F(FavouriteStoresTest, MissingTableGivesFailuresNotACrash) {
    raw()->executeStatements("drop table collectionFull");
    CollectionDao dao;
    EXPECT_FALSE(dao.insert(*restaurant("1", "甲")));
    EXPECT_TRUE(dao.allItems().empty());
    EXPECT_EQ(dao.loadRestaurant("1"), nullptr);
}

// Lays out a 320 by 90 cell and checks the fixed frames of both hidden buttons. The shift of the
// content view is checked only on system 7.0 and above.
TEST(CollectionCell, ButtonsHiddenPlacedAndContentShiftedWhileDeleteShows) {
    auto cell = CollectionCell::create("c");
    cell->setFrame(kit::Rect(0, 0, 320, 90));
    cell->layoutSubviews();
    EXPECT_TRUE(cell->dialBtn()->isHidden());
    EXPECT_TRUE(cell->addBtn()->isHidden());
    EXPECT_EQ(cell->dialBtn()->frame(), kit::Rect(230, 26, 30, 30));
    EXPECT_EQ(cell->addBtn()->frame(), kit::Rect(277, 26, 30, 30));
    const double x = cell->contentView().frame().x();
    cell->setShowingDeleteConfirmation(true);
    // Turns the main loop for a scaled 10 ms so the delete confirmation can move the content view.
    kit::RunLoop::main().runUntil([] { return false; }, razoz::test::scaled(0.01));
    if (kit::Device::systemVersionNumber() >= 7.0) {
        EXPECT_EQ(cell->contentView().frame().x(), x - 30);
    }
    // After the confirmation is hidden and the cell is laid out again, the content view returns to
    // its first x.
    cell->setShowingDeleteConfirmation(false);
    cell->layoutSubviews();
    EXPECT_EQ(cell->contentView().frame().x(), x);
}

}  // namespace
