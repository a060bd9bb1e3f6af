// The demo data: generated the same way every time from the shipped catalogue, consistent
// with it, and read back only when well formed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "kit/foundation/Files.h"
#include "tests/devserver/SampleData.h"
#include "tests/support/TempHome.h"
#include "tools/devserver/DemoGenerator.h"

namespace razoz::test {
namespace {

using devserver::DemoData;

// Reads a file under the source tree. A missing file records a failure naming the path, but the
// function still returns an empty string, so the suite keeps running and later checks fail on the
// empty input.
std::string sourceFile(const std::string& relative) {
    auto text = kit::files::read(std::string(RAZOZ_SOURCE_DIR) + "/" + relative);
    EXPECT_TRUE(text) << relative;
    return text.value_or("");
}

class DemoGeneratorTest : public ::testing::Test {
protected:
    // SetUpTestSuite runs once before the first test of the suite, so the catalogue SQL and the
    // word lists are read a single time and shared by every test through the static members.
    static void SetUpTestSuite() {
        sql_ = sourceFile("resources/sql/food.sql");
        words_ = sourceFile("resources/devserver/words.json");
    }
    static inline std::string sql_, words_;
};

// Two runs over the same inputs must serialize to identical JSON. Only the first call passes an
// error string, so a failure shows its reason, while the second uses the default argument.
TEST_F(DemoGeneratorTest, SameInputsGiveTheSameBytes) {
    std::string error;
    auto a = devserver::generateDemoData(sql_, words_, &error);
    ASSERT_TRUE(a) << error;
    auto b = devserver::generateDemoData(sql_, words_);
    ASSERT_TRUE(b);
    // Comparing the serialized text checks byte equality of what would be written, which is
    // stricter than comparing fields.
    EXPECT_EQ(devserver::toJson(*a), devserver::toJson(*b));
    // And what the build wrote is what the inputs make now.
    EXPECT_EQ(kit::files::read(std::string(RAZOZ_DEVSERVER_DATA_DIR) + "/demo.json").value_or(""),
              devserver::toJson(*a));
}

TEST_F(DemoGeneratorTest, RestaurantsStandInTheCataloguesCitiesAndPlaces) {
    auto data = devserver::generateDemoData(sql_, words_);
    ASSERT_TRUE(data);
    // The generated set must stay between 200 and 1000 restaurants, both bounds inclusive.
    EXPECT_GE(data->restaurants.size(), 200u);
    EXPECT_LE(data->restaurants.size(), 1000u);

    // District keys and area keys go into one set because a restaurant's placeKey may name either
    // kind of place.
    std::set<std::string> hot, places, cuisines;
    for (const auto& c : data->cities)
        if (c.hot) hot.insert(c.key);
    for (const auto& d : data->districts) places.insert(d.key);
    for (const auto& a : data->areas) places.insert(a.key);
    for (const auto& c : data->cuisines) cuisines.insert(c.id);
    // The test expects exactly 14 cities flagged hot in the generated data.
    EXPECT_EQ(hot.size(), 14u);

    std::set<std::string> ids, usedPlaces, positionless;
    std::map<std::string, std::set<std::string>> titlesByCity;
    for (const auto& r : data->restaurants) {
        SCOPED_TRACE(r.id + " " + r.title);
        // The second member of the pair that insert returns is false when the key was already
        // there, so a repeated id is reported.
        EXPECT_TRUE(ids.insert(r.id).second) << "duplicate id";
        // Names need only be unique within a city. The map's operator[] creates an empty set the
        // first time a city appears.
        EXPECT_TRUE(titlesByCity[r.city].insert(r.title).second) << "duplicate name in the city";
        EXPECT_TRUE(hot.count(r.city));
        // rfind with start position 0 only matches at the front, so this is a prefix test. A place
        // key of "X" followed by more characters passes for city "X", and any other key fails.
        EXPECT_EQ(r.placeKey.rfind(r.city, 0), 0u);
        EXPECT_TRUE(places.count(r.placeKey));
        EXPECT_TRUE(cuisines.count(r.cuisineId));
        EXPECT_FALSE(r.area.empty());
        EXPECT_FALSE(r.address.empty());
        // Each yes/no field is a string that must be exactly "0" or "1".
        for (const std::string* flag : {&r.discount, &r.vouch, &r.pepsi})
            EXPECT_TRUE(*flag == "0" || *flag == "1");
        // std::stoi throws on a star value that is not numeric, which fails the test as an
        // exception.
        const int star = std::stoi(r.star);
        EXPECT_TRUE(star >= 0 && star <= 5);
        // A card is present exactly when vouch is "1", and coupons exactly when discount is "1".
        EXPECT_EQ(r.card.empty(), r.vouch != "1");
        EXPECT_EQ(r.coupons.empty(), r.discount != "1");
        // When latitude is set, longitude is dereferenced too, and location must be both values
        // printed to six decimals. For example, 31.2304 and 121.4737 give "31.230400,121.473700".
        if (r.latitude) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.6f,%.6f", *r.latitude, *r.longitude);
            EXPECT_EQ(r.location, expected);
        } else {
            EXPECT_EQ(r.location, "");
            positionless.insert(r.id);
        }
        usedPlaces.insert(r.placeKey);
    }
    // Every business area of the sample cities has a restaurant, and a few have no position.
    for (const auto& a : data->areas) EXPECT_TRUE(usedPlaces.count(a.key)) << a.key << " " << a.name;
    // Integer division sets the cap. With 250 restaurants, the bound is 25, so at most 24 may lack
    // a position, and at least one must.
    EXPECT_FALSE(positionless.empty());
    EXPECT_LT(positionless.size(), data->restaurants.size() / 10);
}

TEST_F(DemoGeneratorTest, BrokenInputsAreRefusedWithAReason) {
    // Each case breaks one input: SQL that fails, tables with no cities, unparsable words, words
    // lacking cuisines, and words whose cities map is empty while every other list is filled.
    struct Case {
        const char* what;
        std::string sql, words;
    } cases[] = {
        {"SQL that does not run", "CREATE TABLE", words_},
        {"no cities", "CREATE TABLE fd_all_city (keyId, name); CREATE TABLE fd_city (keyId, name);"
                      "CREATE TABLE fd_location (keyId, name, parentId); CREATE TABLE fd_dish (dishId, name);",
         words_},
        {"words not JSON", sql_, "{"},
        {"words without cuisines", sql_, R"({"cities": {}})"},
        {"a hot city without a centre", sql_,
         R"({"cities": {}, "cuisines": {"104003": {"suffixes": ["馆"], "dishes": ["鱼"], "average": [1, 2]}},
             "areasOfCitiesWithoutDistricts": ["a"], "nameHeads": ["a"], "englishNames": ["a"], "roads": ["a"],
             "styles": ["a"], "environments": ["a"], "parks": ["a"], "hours": ["a"], "cards": ["a"],
             "comments": ["a"], "couponTitles": ["a"]})"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Every broken input must both fail and leave a non-empty reason.
        EXPECT_FALSE(devserver::generateDemoData(c.sql, c.words, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// A coupon is added to the first restaurant so that the nested coupon list takes part in the round
// trip.
TEST(DemoDataTest, JsonRoundTripKeepsEverything) {
    DemoData data = sampleData();
    data.restaurants[0].coupons.push_back({"101", "满100减20", "凭本券…", "0", "1", "0"});
    const std::string text = devserver::toJson(data);
    auto back = devserver::fromJson(text);
    ASSERT_TRUE(back);
    // Re-serializing what was parsed and comparing the text proves nothing was lost or changed,
    // without checking field by field.
    EXPECT_EQ(devserver::toJson(*back), text);
    // The test expects restaurant 5 of the sample to stay without a position after parsing.
    EXPECT_FALSE(back->restaurants[5].latitude);  // no position stays none
    EXPECT_EQ(back->restaurants[0].coupons.size(), 1u);

    TempHome home;
    const std::string dir = home.path() + "/data";
    // Saving into a subdirectory of the temporary home and loading it back must give the same text
    // as toJson.
    ASSERT_TRUE(devserver::saveDemoData(data, dir));
    auto loaded = devserver::loadDemoData(dir);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(devserver::toJson(*loaded), text);
}

TEST(DemoDataTest, MalformedFilesAreRefusedWithAReason) {
    // Each text is wrong in one way: it is empty, the top level is an array, a list is given as an
    // object, an element is a number, a field has the wrong type, a latitude comes without a
    // longitude, or a list is given as a string.
    const char* cases[] = {
        "",
        "[]",
        R"({"restaurants": {}})",
        R"({"restaurants": [1]})",
        R"({"restaurants": [{"title": 5}]})",
        R"({"restaurants": [{"id": "1", "latitude": 31.2}]})",
        R"({"restaurants": [{"id": "1", "styles": "a"}]})",
        R"({"cities": [{"key": "1", "latitude": "north"}]})",
        R"({"restaurants": [{"id": "1", "coupons": [{"title": []}]}]})",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(devserver::fromJson(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    TempHome home;
    // Loading from a directory that does not exist must fail, and the reason must name the
    // demo.json file it looked for.
    EXPECT_FALSE(devserver::loadDemoData(home.path() + "/missing", &error));
    EXPECT_NE(error.find("demo.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace razoz::test
