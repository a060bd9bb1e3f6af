/*
 * Checks the catalogue lookups against the bundled food.sqlite, opened read-only, and against
 * small in-memory databases built in the test. TbDishDao, TbLocationDao and TbCityDao turn table
 * rows into records or picker items; the tests check field mapping, table order, literal key
 * matching and empty results when a query fails. FdAllCity is tested separately: it opens
 * food.sqlite from the Documents directory, which TempHome points at a scratch home, so those
 * tests copy the bundle file there first or leave it absent.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/restaurant/model/CatalogueStores.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "tests/support/TempHome.h"

namespace {

// RAZOZ_TEST_BUNDLE_DIR is supplied at build time; every test that calls bundleDb reads this one
// file.
const std::string kBundleDb = std::string(RAZOZ_TEST_BUNDLE_DIR) + "/food.sqlite";

// The database opens read-only so no test can alter the shared bundle file. EXPECT is used rather
// than ASSERT because gtest's ASSERT macros can only be used in functions returning void.
std::shared_ptr<kit::Database> bundleDb() {
    auto db = std::make_shared<kit::Database>(kBundleDb);
    EXPECT_TRUE(db->open(kit::Database::OpenMode::ReadOnly));
    return db;
}

}  // namespace

// Cuisine 104001 is in allDish but not in pickerItems. A picker one shorter than allDish shows
// that exactly that one row is dropped. The first picker item equals the first dish with another
// id, so the picker keeps the table's order.
TEST(CatalogueStores, CuisinePickerLeavesOutAllCuisines) {
    TbDishDao dao(bundleDb());
    auto all = dao.allDish();
    auto picker = dao.pickerItems();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const TbDish& d) { return d.dishId == "104001"; }));
    EXPECT_TRUE(std::none_of(picker.begin(), picker.end(), [](const PickItem& p) { return p.itemId == "104001"; }));
    EXPECT_EQ(picker.size(), all.size() - 1);
    // Name and id land in their own fields.
    auto it = std::find_if(all.begin(), all.end(), [](const TbDish& d) { return d.dishId != "104001"; });
    EXPECT_EQ(picker.front().itemId, it->dishId);
    EXPECT_EQ(picker.front().itemName, it->dishName);
}

// Districts come from the parent key, and each itemId starts with those nine characters. Areas are
// looked up with a district key, e.g. 101029001001 gives 101029001001001 first. allDistrict and
// pickerItems must agree in count for the same parent.
TEST(CatalogueStores, DistrictsAndAreasByParentKey) {
    TbLocationDao dao(bundleDb());
    auto districts = dao.pickerItems("101029001");
    ASSERT_FALSE(districts.empty());
    EXPECT_EQ(districts.front().itemId, "101029001001");
    EXPECT_EQ(districts.front().itemName, "天河区");
    for (const auto& d : districts) EXPECT_EQ(d.itemId.substr(0, 9), "101029001");

    auto areas = dao.allArea("101029001001");
    ASSERT_FALSE(areas.empty());
    EXPECT_EQ(areas.front().key, "101029001001001");
    EXPECT_EQ(areas.front().name, "天河城");
    EXPECT_EQ(dao.allDistrict("101029001").size(), districts.size());
}

// Each key, including the empty one and texts shaped like SQL, must match nothing. The final check
// proves the dao returns rows at all, so the empty results are not just a failing query.
TEST(CatalogueStores, ParentKeyIsDataNeverSql) {
    TbLocationDao dao(bundleDb());
    for (const char* key : {"", "999999999", "101029001 OR 1=1", "'101029001' OR '1'='1", "1; DROP TABLE fd_location"}) {
        EXPECT_TRUE(dao.pickerItems(key).empty()) << key;
        EXPECT_TRUE(dao.allArea(key).empty()) << key;
    }
    EXPECT_FALSE(dao.pickerItems("101029001").empty());
}

// cityOfSubject and pickerItemsOfSubject are static and need no database. Both hold 8 cities in
// the same order, so index 5 is 苏州 in both forms.
TEST(CatalogueStores, HotCitiesAndFixedCities) {
    TbCityDao dao(bundleDb());
    auto cities = dao.allCity();
    ASSERT_FALSE(cities.empty());
    EXPECT_TRUE(std::any_of(cities.begin(), cities.end(),
                            [](const TbLocation& c) { return c.key == "101029001" && c.name == "广州"; }));

    auto fixed = TbCityDao::cityOfSubject();
    auto items = TbCityDao::pickerItemsOfSubject();
    ASSERT_EQ(fixed.size(), 8u);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(fixed[0].key, "101029001");
    EXPECT_EQ(fixed[7].name, "济南");
    EXPECT_EQ(items[5].itemName, "苏州");
    EXPECT_EQ(items[5].itemId, "101012007");
}

// An opened in-memory database has no tables, so every query fails; each dao must return an empty
// list rather than fail. A null database pointer behaves the same way.
TEST(CatalogueStores, QueryFailureGivesEmptyLists) {
    auto empty = std::make_shared<kit::Database>(":memory:");
    ASSERT_TRUE(empty->open());
    EXPECT_TRUE(TbDishDao(empty).allDish().empty());
    EXPECT_TRUE(TbCityDao(empty).allCity().empty());
    EXPECT_TRUE(TbLocationDao(empty).pickerItems("101029001").empty());
    EXPECT_TRUE(TbLocationDao(nullptr).pickerItems("101029001").empty());
}

// allCitys returns the very vector it was given and appends to it. The placeholder at index 0
// keeps its unset key, and rows from index 1 carry key and name. getCitys fills the hot list with
// as many cities as TbCityDao reads from the bundle.
TEST(CatalogueStores, AllCitiesAppendToTheGivenList) {
    razoz::test::TempHome home;
    ASSERT_TRUE(kit::files::makeDirectories(kit::Paths::documents()));
    ASSERT_TRUE(kit::files::copy(kBundleDb, kit::files::join(kit::Paths::documents(), "food.sqlite")));

    FdAllCity store;
    ASSERT_TRUE(store.isOpen());
    std::vector<LocationPtr> list{std::make_shared<Location>()};
    auto& same = store.allCitys(list);
    EXPECT_EQ(&same, &list);
    ASSERT_GT(list.size(), 1u);
    EXPECT_FALSE(list[0]->key);
    EXPECT_TRUE(list[1]->key && list[1]->name);

    std::vector<LocationPtr> hot;
    store.getCitys(hot);
    EXPECT_EQ(hot.size(), TbCityDao(bundleDb()).allCity().size());
}

// Without food.sqlite in Documents the store reports not open and yields nothing. Opening must not
// create the file.
TEST(CatalogueStores, MissingCatalogueFileGivesNothingAndCreatesNothing) {
    razoz::test::TempHome home;
    const std::string path = kit::files::join(kit::Paths::documents(), "food.sqlite");
    FdAllCity store;
    EXPECT_FALSE(store.isOpen());
    std::vector<LocationPtr> list;
    EXPECT_TRUE(store.allCitys(list).empty());
    EXPECT_FALSE(kit::files::exists(path));
}

// The rows are inserted out of key order to show that results come back in table order. Odd parent
// texts test literal matching: '1 OR 1=1' is a parent text, '0101029001' differs only by a leading
// zero, and '101029001.0' is numerically equal to the parent key. The doubled quote in the SQL
// literal stores a single quote.
TEST(CatalogueStores, SmallCatalogueKeepsTableOrderAndMatchesKeysLiterally) {
    auto db = std::make_shared<kit::Database>(":memory:");
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->executeStatements(
        "CREATE TABLE fd_location (keyId TEXT, name TEXT, parentId TEXT);"
        "CREATE TABLE fd_city (keyId TEXT, name TEXT);"
        "CREATE TABLE fd_dish (dishId TEXT, name TEXT);"
        "INSERT INTO fd_location VALUES ('101029001002', '越秀区', '101029001'), ('101029001001', '天河区', '101029001'),"
        "  ('x1', '引号''区', '1 OR 1=1'), ('x2', '零', '0101029001'), ('x3', '数', '101029001.0');"
        "INSERT INTO fd_city VALUES ('101029001', '广州'), ('101001001', '北京');"
        "INSERT INTO fd_dish VALUES ('104002', '粤菜'), ('104001', '全部'), ('104003', '川菜');"));

    TbLocationDao locations(db);
    auto districts = locations.pickerItems("101029001");
    // Only the two rows whose parentId is exactly 101029001 match. The rows keyed x2 and x3 would
    // also match if keys were compared as numbers.
    ASSERT_EQ(districts.size(), 2u);
    // The table's order, no sort; name and key each in their own field.
    EXPECT_EQ(districts[0].itemName, "越秀区");
    EXPECT_EQ(districts[0].itemId, "101029001002");
    EXPECT_EQ(districts[1].itemId, "101029001001");
    // A key is compared as the text it is, never read as SQL or as a number.
    auto odd = locations.allDistrict("1 OR 1=1");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].name, "引号'区");
    EXPECT_EQ(locations.allArea("0101029001").size(), 1u);
    // No row has 101029001001 as its parent, so this must be empty even though it starts with a
    // real parent key.
    EXPECT_TRUE(locations.pickerItems("101029001001").empty());

    auto cities = TbCityDao(db).allCity();
    ASSERT_EQ(cities.size(), 2u);
    EXPECT_EQ(cities[1].key, "101001001");
    EXPECT_EQ(cities[1].name, "北京");

    // Removing 104001 from the three rows leaves 粤菜 then 川菜 in insertion order, while allDish
    // still returns all three.
    auto cuisines = TbDishDao(db).pickerItems();
    ASSERT_EQ(cuisines.size(), 2u);
    EXPECT_EQ(cuisines[0].itemName, "粤菜");
    EXPECT_EQ(cuisines[1].itemId, "104003");
    EXPECT_EQ(TbDishDao(db).allDish().size(), 3u);
}
