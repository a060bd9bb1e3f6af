/*
 * Tests how FoodDBUtils fills the food database from canned replies of a local FixtureServer.
 * Before each test the fixture points the settings at that server, creates documents/food.sqlite
 * with the fd_all_city and fd_location tables, and keeps its own connection open. Each test routes
 * or handles one server path, runs a single load step on a new FoodDBUtils, and then checks the
 * stored rows through rows() and the requests the server recorded. The last test runs without the
 * fixture: with no database file, the loader does nothing and no file is created.
 */
#include <gtest/gtest.h>

#include "Classes/restaurant/model/FoodDBUtils.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;
using razoz::test::RecordedRequest;

namespace {

// Members are built in declaration order, so home and server exist before path reads
// kit::Paths::documents().
class FoodDBUtilsTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    FixtureServer server;
    std::string path = kit::files::join(kit::Paths::documents(), "food.sqlite");
    // Built with the path only; the file is opened in SetUp, once its directory exists.
    kit::Database db{path};

    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        // The documents directory must exist before db.open() can create food.sqlite there.
        ASSERT_TRUE(kit::files::makeDirectories(kit::Paths::documents()));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeStatements(
            "CREATE TABLE fd_all_city (keyId TEXT PRIMARY KEY, name TEXT);"
            "CREATE TABLE fd_location (keyId TEXT PRIMARY KEY, name TEXT, parentId TEXT);"));
    }
    // Each result row becomes one string with its columns joined by "|". For example, keyId 201
    // and name 甲 give "201|甲".
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        auto rs = db.executeQuery(sql);
        while (rs.next()) {
            std::string row;
            // The separator goes only before the second and later columns, so a one-column row has
            // no "|".
            for (int i = 0; i < rs.columnCount(); ++i) row += (i ? "|" : "") + rs.text(i);
            out.push_back(row);
        }
        return out;
    }
};

const char* kCitiesPath = "/dedide/dodoziva/API/tam_sel/restaurant/get_all_city.xml";
const char* kAreaPath = "/dedide/dodoziva/MobileAPI/FoodSearch/area.php";

}  // namespace

// The second name holds a quote and a DROP TABLE text, and it must come back unchanged while the
// table survives. The repeated key 201 must leave the first name, 甲, and not "duplicate".
TEST_F(FoodDBUtilsTest, CitiesAreInsertedAsBoundValues) {
    server.route("GET", kCitiesPath,
                 CannedReply::xml("<xml><city><key>201</key><name>甲</name></city>"
                                  "<city><key>202</key><name>O'Hare\"); DROP TABLE fd_all_city;--</name></city>"
                                  "<city><key>201</key><name>duplicate</name></city></xml>"));
    FoodDBUtils builder;
    ASSERT_TRUE(builder.isOpen());
    builder.loadAllCitysIntoTable();
    EXPECT_EQ(rows("SELECT keyId, name FROM fd_all_city ORDER BY keyId"),
              (std::vector<std::string>{"201|甲", "202|O'Hare\"); DROP TABLE fd_all_city;--"}));
}

// Three bad replies are tried in turn: an HTTP 500 with a valid body, an empty body, and cut-off
// XML. Each uses a new FoodDBUtils, and the table must still be empty after all three.
TEST_F(FoodDBUtilsTest, FailedOrBrokenCityRepliesInsertNothing) {
    for (auto reply : {CannedReply::xml("<xml><city><key>1</key><name>x</name></city></xml>", 500),
                       CannedReply::xml(""), CannedReply::xml("<xml><city><key>1</key>")}) {
        server.route("GET", kCitiesPath, reply);
        FoodDBUtils().loadAllCitysIntoTable();
    }
    EXPECT_TRUE(rows("SELECT * FROM fd_all_city").empty());
}

// Two cities are seeded. City 101 gets three areas, and only the one with both a key and a name is
// stored, with the city key as parentId. The other city gets a 500 reply and adds nothing.
TEST_F(FoodDBUtilsTest, DistrictsSkipEmptyEntriesAndFailedCities) {
    ASSERT_TRUE(db.executeUpdate("INSERT INTO fd_all_city VALUES (?, ?), (?, ?)", "101", "甲", "10&2", "乙"));
    server.handle("GET", kAreaPath, [](const RecordedRequest& r) {
        if (r.param("cd") == "101")
            return CannedReply::xml("<xml><area><key>101001</key><name>一区</name></area>"
                                    "<area><key></key><name>无键</name></area><area><key>101003</key><name/></area></xml>");
        return CannedReply::xml("<xml><area><key>9</key><name>x</name></area></xml>", 500);
    });
    FoodDBUtils().loadAllDistrictIntoTable();
    EXPECT_EQ(rows("SELECT * FROM fd_location"), (std::vector<std::string>{"101001|一区|101"}));
    // A key with "&" stays one value of the query.
    ASSERT_EQ(server.requestCount(kAreaPath), 2u);
    EXPECT_EQ(server.requestsTo(kAreaPath)[1].param("cd"), "10&2");
}

// Only the 12-character key "101029001001" leads to a request, not the 11-character one. The
// request carries the district's parentId as cd and its own key as lid. The returned area is
// stored under the district's key.
TEST_F(FoodDBUtilsTest, AreasOnlyForTwelveCharacterDistricts) {
    ASSERT_TRUE(db.executeUpdate("INSERT INTO fd_location VALUES (?, ?, ?), (?, ?, ?)", "101029001001", "天河区",
                                 "101029001", "10102900100", "短", "101029001"));
    server.route("GET", kAreaPath, CannedReply::xml("<xml><area><key>101029001001001</key><name>天河城</name></area></xml>"));
    FoodDBUtils().loadAllLocationIntoTable();
    ASSERT_EQ(server.requestCount(kAreaPath), 1u);
    const auto request = server.requestsTo(kAreaPath)[0];
    EXPECT_EQ(request.param("cd"), "101029001");
    EXPECT_EQ(request.param("lid"), "101029001001");
    EXPECT_EQ(rows("SELECT * FROM fd_location WHERE parentId = '101029001001'"),
              (std::vector<std::string>{"101029001001001|天河城|101029001001"}));
}

// No fixture is used here, so no database file exists before the loader is built.
TEST(FoodDBUtilsOpen, MissingDatabaseGivesNoStore) {
    razoz::test::TempHome home;
    FoodDBUtils builder;
    EXPECT_FALSE(builder.isOpen());
    builder.loadAllCitysIntoTable();  // no store, no request, no crash
    EXPECT_FALSE(kit::files::exists(kit::files::join(kit::Paths::documents(), "food.sqlite")));
}
