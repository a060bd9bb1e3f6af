// The shipped catalogue "food.sqlite": the tables the catalogue stores and the region
// picker read, the key scheme that ties cities, districts, areas and provinces together,
// and the queries those stores make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "tests/resources/BundleFiles.h"

using razoz::test::bundlePath;
using razoz::test::Db;
using razoz::test::Row;

namespace {

// True only for exactly length ASCII digits: "101029001" with 9 passes, while eight digits or a
// space fails. The unsigned char cast keeps isdigit defined for the bytes of UTF-8 text.
bool digits(const std::string& text, size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Opens the bundled catalogue read-only, since Db opens read-only by default.
class Catalogue : public ::testing::Test {
protected:
    Db db{bundlePath("food.sqlite")};

    // A failing statement is recorded as a test failure but yields no rows, so the test can keep
    // going.
    std::vector<Row> rows(const std::string& sql, const std::vector<std::string>& args = {}) {
        auto result = db.query(sql, args);
        EXPECT_TRUE(result.has_value()) << sql;
        return result.value_or(std::vector<Row>{});
    }
};

// Columns are compared as a list in table order, so a renamed, added or reordered column fails
// too. Each table must also ship with rows.
TEST_F(Catalogue, HasTheTablesAndColumnsTheStoresRead) {
    ASSERT_TRUE(db.isOpen());
    const std::map<std::string, std::vector<std::string>> expected = {
        {"fd_all_city", {"keyId", "name"}},
        {"fd_city", {"keyId", "name"}},
        {"fd_location", {"keyId", "name", "parentId"}},
        {"fd_dish", {"dishId", "name"}},
        {"user_city", {"itemName", "itemId", "pid"}},
    };
    for (const auto& [table, columns] : expected) {
        EXPECT_EQ(db.columnNames(table), columns) << table;
        EXPECT_FALSE(rows("SELECT * FROM " + table).empty()) << table << " ships empty";
    }
}

TEST_F(Catalogue, EveryValueIsStoredAsText) {
    // The stores read every column as text and compare keys as text.
    const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"fd_all_city", {"keyId", "name"}},
        {"fd_city", {"keyId", "name"}},
        {"fd_location", {"keyId", "name", "parentId"}},
        {"fd_dish", {"dishId", "name"}},
        {"user_city", {"itemName", "itemId", "pid"}},
    };
    for (const auto& [table, columns] : tables) {
        for (const auto& column : columns) {
            // typeof counts the values in one column that are not stored as text; the aggregate
            // always gives one row.
            auto other = rows("SELECT count(*) AS n FROM " + table + " WHERE typeof(" + column + ") <> 'text'");
            ASSERT_EQ(other.size(), 1u);
            EXPECT_EQ(other[0]["n"], "0") << table << "." << column;
        }
    }
}

// City keys are nine digits, and names are non-empty, contain no spaces and appear once, across at
// least twenty cities.
TEST_F(Catalogue, CityKeysAreNineDigitsAndNamesAreUnique) {
    std::set<std::string> names;
    for (const Row& city : rows("SELECT * FROM fd_all_city")) {
        EXPECT_TRUE(digits(city.at("keyId"), 9)) << city.at("keyId");
        EXPECT_FALSE(city.at("name").empty());
        EXPECT_EQ(city.at("name").find(' '), std::string::npos) << city.at("name");
        EXPECT_TRUE(names.insert(city.at("name")).second) << "two cities named " << city.at("name");
    }
    EXPECT_GE(names.size(), 20u);
}

// A hot city must appear in the full list under the same key and the same name.
TEST_F(Catalogue, HotCitiesAreCoveredCities) {
    const auto hot = rows("SELECT * FROM fd_city");
    EXPECT_GE(hot.size(), 8u);
    for (const Row& city : hot) {
        auto same = rows("SELECT * FROM fd_all_city WHERE keyId=? AND name=?", {city.at("keyId"), city.at("name")});
        EXPECT_EQ(same.size(), 1u) << city.at("keyId") << " " << city.at("name");
    }
}

TEST_F(Catalogue, TheFixedCitiesOfTheSubjectListExistUnderTheirKeys) {
    const std::vector<std::pair<std::string, std::string>> fixed = {
        {"101029001", "广州"}, {"101001001", "北京"}, {"101003001", "上海"}, {"101022001", "成都"},
        {"101029011", "东莞"}, {"101012007", "苏州"}, {"101018001", "南昌"}, {"101010001", "济南"},
    };
    // column returning exactly one name proves each key exists once with that name.
    for (const auto& [key, name] : fixed) {
        EXPECT_EQ(db.column("SELECT name FROM fd_all_city WHERE keyId=?", "name", {key}),
                  std::vector<std::string>{name})
            << key;
    }
}

// Keys nest by prefix: area 101029001006003 extends district 101029001006, which extends city
// 101029001. The prefix check runs before the length decides which kind of key it is.
TEST_F(Catalogue, DistrictsAndAreasExtendTheKeyOfTheirParent) {
    size_t districts = 0, areas = 0;
    for (const Row& place : rows("SELECT * FROM fd_location")) {
        const std::string& key = place.at("keyId");
        const std::string& parent = place.at("parentId");
        EXPECT_EQ(key.substr(0, parent.size()), parent) << key;
        if (digits(key, 12)) {
            ++districts;
            EXPECT_EQ(rows("SELECT * FROM fd_all_city WHERE keyId=?", {parent}).size(), 1u) << key;
        } else if (digits(key, 15)) {
            ++areas;
            EXPECT_EQ(rows("SELECT * FROM fd_location WHERE keyId=?", {parent}).size(), 1u) << key;
            EXPECT_TRUE(digits(parent, 12)) << key;
        } else {
            ADD_FAILURE() << "key neither a district nor an area: " << key;
        }
    }
    // Requires more than ten districts and more areas than districts.
    EXPECT_GT(districts, 10u);
    EXPECT_GT(areas, districts);
}

TEST_F(Catalogue, DistrictAndAreaQueriesReturnChildrenInListOrder) {
    // With no ORDER BY, the expected order is the order in which the rows are stored.
    const std::vector<std::string> guangzhou = {"天河区", "越秀区", "海珠区", "荔湾区", "白云区", "番禺区"};
    // With the key bound, and with the key formatted into the statement unquoted.
    EXPECT_EQ(db.column("SELECT * FROM fd_location WHERE parentId=?", "name", {"101029001"}), guangzhou);
    // The unquoted literal is compared against a text column, and SQLite converts it to text
    // before comparing, so formatted and bound keys find the same rows.
    EXPECT_EQ(db.column("SELECT * FROM fd_location WHERE parentId=101029001", "name"), guangzhou);

    auto areas = rows("SELECT * FROM fd_location WHERE parentId=?", {"101029001006"});
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[2]["keyId"], "101029001006003");

    // A city without districts, and an area, both return no children.
    EXPECT_TRUE(rows("SELECT * FROM fd_location WHERE parentId=?", {"101029004"}).empty());  // 珠海: no districts
    EXPECT_TRUE(rows("SELECT * FROM fd_location WHERE parentId=?", {"101029001006003"}).empty());
}

TEST_F(Catalogue, CuisinesIncludeTheAllRowThatPickersLeaveOut) {
    const auto dishes = rows("SELECT * FROM fd_dish");
    ASSERT_GT(dishes.size(), 10u);
    std::set<std::string> ids;
    for (const Row& dish : dishes) {
        // Dish ids are six digits and unique; 104001 must be among them.
        EXPECT_TRUE(digits(dish.at("dishId"), 6)) << dish.at("dishId");
        EXPECT_FALSE(dish.at("name").empty());
        ids.insert(dish.at("dishId"));
    }
    EXPECT_EQ(ids.size(), dishes.size());
    EXPECT_EQ(ids.count("104001"), 1u);
    EXPECT_EQ(db.column("SELECT name FROM fd_dish WHERE dishId=?", "name", {"104002"}),
              std::vector<std::string>{"粤菜"});
}

// Provinces have six-digit ids and an empty pid. Cities have nine-digit ids whose first six digits
// are their pid: 101029001 has pid 101029, and that province row must exist.
TEST_F(Catalogue, RegionsPairEachCityWithItsProvince) {
    size_t provinces = 0, cities = 0;
    for (const Row& region : rows("SELECT * FROM user_city")) {
        const std::string& id = region.at("itemId");
        EXPECT_FALSE(region.at("itemName").empty()) << id;
        if (digits(id, 6)) {
            ++provinces;
            EXPECT_EQ(region.at("pid"), "") << id;
        } else if (digits(id, 9)) {
            ++cities;
            EXPECT_EQ(region.at("pid"), id.substr(0, 6)) << id;
            EXPECT_EQ(rows("SELECT * FROM user_city WHERE itemId=?", {region.at("pid")}).size(), 1u) << id;
        } else {
            ADD_FAILURE() << "region id of length " << id.size() << ": " << id;
        }
    }
    EXPECT_GT(provinces, 30u);
    EXPECT_GT(cities, provinces);

    // Every catalogue city can be a member's region, under the same name.
    for (const Row& city : rows("SELECT * FROM fd_all_city")) {
        EXPECT_EQ(db.column("SELECT itemName FROM user_city WHERE itemId=?", "itemName", {city.at("keyId")}),
                  std::vector<std::string>{city.at("name")})
            << city.at("keyId");
    }
}

TEST_F(Catalogue, TheProvinceWheelFindsItsProvincesAndTheirCities) {
    // The province rows of the region picker (without its "请选择" row) by id.
    const std::vector<std::pair<std::string, std::string>> wheel = {
        {"101029", "广东"}, {"101001", "北京"}, {"101002", "天津"}, {"101009", "辽宁"},   {"101008", "吉林"},
        {"101014", "山西"}, {"101003", "上海"}, {"101019", "湖北"}, {"101031", "海南"},   {"101022", "四川"},
        {"101015", "陕西"}, {"101033", "香港"}, {"101005", "河北"}, {"101006", "河南"},   {"101007", "黑龙江"},
        {"101010", "山东"}, {"101011", "内蒙古"}, {"101012", "江苏"}, {"101013", "安徽"}, {"101016", "甘肃"},
        {"101017", "浙江"}, {"101018", "江西"}, {"101020", "湖南"}, {"101021", "贵州"},   {"101023", "云南"},
        {"101024", "新疆"}, {"101025", "宁夏"}, {"101026", "青海"}, {"101027", "西藏"},   {"101028", "广西"},
        {"101030", "福建"}, {"101032", "台湾"}, {"101034", "澳门"}, {"101035", "其他"},   {"102001", "海外"},
        {"102002", "海外其他"},
    };
    for (const auto& [id, name] : wheel) {
        // The ids are formatted into lower-case SQL unquoted, and each must match exactly one row
        // with that province name.
        EXPECT_EQ(db.column("select * from user_city where itemId=" + id, "itemName"), std::vector<std::string>{name})
            << id;
    }
    // 101004 is not in the wheel and has no row.
    EXPECT_TRUE(rows("select * from user_city where itemId=101004").empty());

    // A province's cities are found by pid; Guangdong has at least eleven, and 广州 comes first in
    // stored order.
    const auto guangdong = db.column("select * from user_city where pid=101029", "itemName");
    ASSERT_GE(guangdong.size(), 11u);
    EXPECT_EQ(guangdong.front(), "广州");
    EXPECT_EQ(db.column("select * from user_city where itemId=101029001", "itemName"),
              std::vector<std::string>{"广州"});
}

}  // namespace
