// The catalogue endpoints answer over the sample data in the service's XML forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/net/UrlEncoding.h"
#include "tests/devserver/ReplyXml.h"
#include "tests/devserver/SampleData.h"
#include "tools/devserver/CatalogueService.h"

namespace razoz::test {
namespace {

using devserver::CatalogueService;
using devserver::Reply;
using Ids = std::vector<std::string>;

// Endpoint prefixes end in "?" so a test appends only its query; the two under food_iphone differ
// from the MobileAPI ones.
const std::string kSearch = "/dedide/dodoziva/MobileAPI/FoodSearch/search.php?";
const std::string kFullText = "/dedide/dodoziva/MobileAPI/FoodSearch/search_res_fulltext.php?";
const std::string kHotInfo = "/dedide/dodoziva/MobileAPI/FoodSearch/hot_info.php?";
const std::string kNearby = "/dedide/dodoziva/MobileAPI/FoodSearch/res_by_gps.php?";
const std::string kDish = "/dedide/dodoziva/MobileAPI/FoodSearch/dish.php?";
const std::string kCityByGps = "/dedide/dodoziva/food_iphone/getCityByGPS.php?";
// The city key of 上海 in the sample data; its districts and areas extend it by three digits per
// level, as in 101003001001 and 101003001001003.
const std::string kShanghai = "101003001";

// A query value as the app escapes it.
std::string gb(const std::string& text) { return *kit::url::escapeValue(text, kit::url::Encoding::Gb18030); }
// Escapes in UTF-8, the encoding the full-text endpoint expects.
std::string utf8(const std::string& text) { return kit::url::escapeValue(text); }

// Each test gets a fresh service built over the same sample data, so additions made by one test
// never show in another.
class CatalogueServiceTest : public ::testing::Test {
protected:
    CatalogueService service{sampleData()};

    Reply get(const std::string& target) const { return service.get(target); }
    // The ids of a restaurant reply that must have parsed.
    Ids ids(const std::string& target) const {
        Reply r = get(target);
        EXPECT_EQ(r.status, 200) << target;
        ReplyXml xml(r.body);
        EXPECT_TRUE(xml.ok()) << target;
        return xml.texts("//xml/restaurant/id");
    }
};

// The child order of both the feed and each restaurant is compared exactly, since the app reads
// the fields in this order.
TEST_F(CatalogueServiceTest, SearchReplyIsARestaurantFeedWithTheFieldsInFeedOrder) {
    Reply r = get(kSearch + "cd=" + kShanghai + "&key=" + gb("Sun&Moon") + "&order=&s=0&l=10");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/xml; charset=utf-8");
    ReplyXml xml(r.body);
    ASSERT_TRUE(xml.ok()) << r.body;
    EXPECT_EQ(xml.childNames("/xml"), (std::vector<std::string>{"result", "total", "restaurant"}));
    EXPECT_EQ(xml.text("/xml/result"), "0000");
    EXPECT_EQ(xml.text("/xml/total"), "1");
    EXPECT_EQ(xml.childNames("/xml/restaurant"),
              (std::vector<std::string>{"id", "title", "discount", "address", "vouch", "average", "location", "star",
                                        "dish", "card", "area", "maindish", "tel", "recomment", "intro", "comment",
                                        "blog-cnt", "pepsi", "service", "produce", "traffic", "park", "shop-hours",
                                        "seat"}));
    // The ampersand was escaped in the XML and reads back as itself.
    EXPECT_EQ(xml.text("/xml/restaurant/title"), "Sun&Moon西餐厅");
    EXPECT_EQ(xml.text("/xml/restaurant/area"), "新天地");
    EXPECT_EQ(xml.text("/xml/restaurant/location"), "31.238400,121.473700");
}

// Shanghai has 12 restaurants in the sample: with no s and l the first 10 come back, s=10 leaves
// ids 11 and 12, and a start at or past 12 or a limit of 0 gives none, while total stays 12 every
// time.
TEST_F(CatalogueServiceTest, SearchPagesByStartAndLimitWhileTotalCountsEveryHit) {
    struct Case {
        std::string paging;
        Ids expected;
    } cases[] = {
        {"", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"&s=0&l=10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"&s=10&l=10", {"11", "12"}},
        {"&s=3&l=2", {"4", "5"}},
        {"&s=12&l=10", {}},
        {"&s=40&l=10", {}},
        {"&s=0&l=0", {}},
    };
    for (const auto& c : cases) {
        const std::string target = kSearch + "cd=" + kShanghai + "&order=" + c.paging;
        EXPECT_EQ(ids(target), c.expected) << c.paging;
        EXPECT_EQ(ReplyXml(get(target).body).text("/xml/total"), "12") << c.paging;
    }
}

// Hits come back in id order; filters combine, so a keyword together with a location and paging is
// cut down by both before s and l apply.
TEST_F(CatalogueServiceTest, SearchFiltersByKeywordPlaceCuisineAndFlags) {
    struct Case {
        std::string query;
        Ids expected;
    } cases[] = {
        // Keywords arrive in GB 18030 and match names, addresses and cuisines.
        {"&key=" + gb("川"), {"1", "4", "5"}},
        {"&key=" + gb("金福"), {"2"}},
        {"&key=" + gb("中山路"), {"2"}},
        {"&key=" + gb("sun&moon"), {"3"}},  // escaped "&" stays in the value; case ignored
        {"&key=" + gb("没有这家"), {}},
        {"&key=ALL&dishid=" + gb("虾饺"), {"2"}},  // every restaurant, by a main dish
        // The location key may be a district or an area (a city key is the whole city).
        {"&lid=101003001001", {"1", "2", "3", "4"}},
        {"&lid=101003001001003", {"3", "4"}},
        {"&lid=101003001002&key=" + gb("快餐") + "&s=2&l=2", {"8", "9"}},  // 6 is a 快餐简餐 too
        {"&dishid=104003", {"1", "5"}},
        {"&dishid=" + gb("川菜"), {"1", "5"}},
        {"&dishid=104001&lid=101003001001", {"1", "2", "3", "4"}},  // every cuisine
        {"&dis=1", {"1", "4"}},
        {"&dis=1&order=&dis=1", {"1", "4"}},  // the coupon flag and the sort code both send it
        {"&vouch=1", {"2"}},
        {"&pepsi=1", {"3"}},
        {"&dis=0", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(kSearch + "cd=" + kShanghai + c.query), c.expected) << c.query;
    // Another city's key gives only that city's restaurant, a city without restaurants gives none,
    // and a missing cd gives no hits at all.
    EXPECT_EQ(ids(kSearch + "cd=101029001&key=" + gb("川")), (Ids{"13"}));
    EXPECT_EQ(ids(kSearch + "cd=101099001"), Ids{});
    EXPECT_EQ(ids(kSearch + "key=" + gb("川")), Ids{});  // no city, no hits
}

// average sorts ascending while service and produce sort descending; an unknown order code keeps
// the id order of the four restaurants in district 101003001001.
TEST_F(CatalogueServiceTest, SearchOrdersByPriceAscendingAndScoresDescending) {
    auto column = [&](const std::string& order, const char* field) {
        ReplyXml xml(get(kSearch + "cd=" + kShanghai + "&lid=101003001001&order=" + order).body);
        std::vector<double> values;
        for (const auto& t : xml.texts(std::string("//xml/restaurant/") + field)) values.push_back(std::stod(t));
        return values;
    };
    EXPECT_EQ(column("average", "average"), (std::vector<double>{20, 80, 150, 200}));
    EXPECT_EQ(column("service", "service"), (std::vector<double>{9.5, 8.0, 7.0, 6.5}));
    EXPECT_EQ(column("produce", "produce"), (std::vector<double>{9.5, 8.0, 7.0, 6.5}));
    EXPECT_EQ(ids(kSearch + "cd=" + kShanghai + "&lid=101003001001&order=whatever"), (Ids{"1", "2", "3", "4"}));
}

// The total counts every hit, and the titles list them in id order.
TEST_F(CatalogueServiceTest, FullTextSearchTakesUtf8KeywordsAndAnswers404WhenNothingMatches) {
    Reply hit = get(kFullText + "lid=" + kShanghai + "&keyword=" + utf8("川") + "&s=0&l=10");
    ReplyXml xml(hit.body);
    ASSERT_TRUE(xml.ok());
    EXPECT_EQ(xml.text("/xml/result"), "0000");
    EXPECT_EQ(xml.text("/xml/total"), "3");
    EXPECT_EQ(xml.texts("//xml/restaurant/title"), (std::vector<std::string>{"川味小厨", "老街面馆", "蜀味坊"}));
    // Reserved characters escaped too.
    EXPECT_EQ(ids(kFullText + "lid=" + kShanghai + "&keyword=" + utf8("Sun&Moon")), (Ids{"3"}));
    // A value that is not UTF-8 is read as GB 18030.
    EXPECT_EQ(ids(kFullText + "lid=" + kShanghai + "&keyword=" + gb("川菜")), (Ids{"1", "5"}));
    // With s=4 the first four hits of 快餐 are skipped, so the page holds only the last three.
    EXPECT_EQ(ids(kFullText + "lid=" + kShanghai + "&keyword=" + utf8("快餐") + "&s=4&l=10"), (Ids{"10", "11", "12"}));

    // No hit, an empty keyword, or a keyword matching only in another city (金福 is a Shanghai
    // restaurant) each give result 404 with total 0 and no restaurant elements.
    for (const std::string& query : {"lid=" + kShanghai + "&keyword=" + utf8("没有这家"), "lid=" + kShanghai + "&keyword=",
                                     "lid=101029001&keyword=" + utf8("金福")}) {
        ReplyXml none(get(kFullText + query).body);
        ASSERT_TRUE(none.ok()) << query;
        EXPECT_EQ(none.text("/xml/result"), "404") << query;
        EXPECT_EQ(none.text("/xml/total"), "0") << query;
        EXPECT_EQ(none.count("//xml/restaurant"), 0u) << query;
    }
}

// Each list is ranked by how many of the city's restaurants fall under each entry, and the element
// name "loction" is matched as the reply spells it.
TEST_F(CatalogueServiceTest, HotInfoGivesBusiestAreasCuisinesAndDishesAsKeyThenName) {
    ReplyXml xml(get(kHotInfo + "cd=" + kShanghai).body);
    ASSERT_TRUE(xml.ok());
    EXPECT_EQ(xml.text("/xml/result"), "0000");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Areas only (徐汇区 is a district); ties keep the order of first sight.
    EXPECT_EQ(xml.pairs("//xml/loction/item"),
              (Pairs{{"101003001001001", "人民广场"}, {"101003001001003", "新天地"}}));
    EXPECT_EQ(xml.pairs("//xml/dish/item"), (Pairs{{"104017", "快餐简餐"},
                                                   {"104003", "川菜"},
                                                   {"104002", "粤菜"},
                                                   {"104015", "西餐"},
                                                   {"104018", "小吃"}}));
    const auto keywords = xml.pairs("//xml/keywords/item");
    ASSERT_FALSE(keywords.empty());
    EXPECT_EQ(keywords.front().second, "黄焖鸡米饭");
    // At most six keywords come back, with the top dish first.
    EXPECT_LE(keywords.size(), 6u);

    // A city without restaurants has nothing to show.
    ReplyXml empty(get(kHotInfo + "cd=101001001").body);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.text("/xml/result"), "404");
    EXPECT_EQ(empty.count("//xml/loction"), 0u);
}

TEST_F(CatalogueServiceTest, DistrictsAndAreasAnswerUnderBothPrefixes) {
    using Triples = std::vector<std::vector<std::string>>;
    // Pairs the key, name and next lists by position and stops at the shortest, so a reply with a
    // missing field shows up as a shorter list.
    auto entries = [&](const std::string& target) {
        ReplyXml xml(get(target).body);
        EXPECT_EQ(xml.text("/xml/result"), "0000") << target;
        Triples out;
        const auto keys = xml.texts("//xml/area/key"), names = xml.texts("//xml/area/name"),
                   next = xml.texts("//xml/area/next");
        for (size_t i = 0; i < keys.size() && i < names.size() && i < next.size(); ++i)
            out.push_back({keys[i], names[i], next[i]});
        return out;
    };
    for (const std::string prefix : {"/dedide/dodoziva/MobileAPI/FoodSearch/", "/dedide/dodoziva/food_iphone/"}) {
        EXPECT_EQ(entries(prefix + "area.php?cd=" + kShanghai),
                  (Triples{{"101003001001", "黄浦区", "1"}, {"101003001002", "徐汇区", "0"}}))
            << prefix;
        EXPECT_EQ(entries(prefix + "area.php?cd=" + kShanghai + "&lid=101003001001"),
                  (Triples{{"101003001001001", "人民广场", "0"},
                           {"101003001001002", "南京东路", "0"},
                           {"101003001001003", "新天地", "0"}}))
            << prefix;
        // A district key that belongs to another city, or a city without districts, gives an empty
        // list with result 0000, not an error.
        EXPECT_EQ(entries(prefix + "area.php?cd=101029001&lid=101003001001"), Triples{}) << prefix;
        EXPECT_EQ(entries(prefix + "area.php?cd=101029001"), Triples{}) << prefix;
    }
}

// An empty rank lists every area of the city in key order; rank=1 keeps only the busiest, the same
// two areas that hot info ranks.
TEST_F(CatalogueServiceTest, CirclesListEveryAreaOrTheBusiestWithRank) {
    for (const std::string prefix : {"/dedide/dodoziva/MobileAPI/FoodSearch/", "/dedide/dodoziva/food_iphone/"}) {
        ReplyXml all(get(prefix + "circle.php?cd=" + kShanghai + "&rank=").body);
        EXPECT_EQ(all.texts("//xml/circle/name"), (std::vector<std::string>{"人民广场", "南京东路", "新天地"}));
        ReplyXml top(get(prefix + "circle.php?cd=" + kShanghai + "&rank=1").body);
        EXPECT_EQ(top.texts("//xml/circle/key"), (std::vector<std::string>{"101003001001001", "101003001001003"}));
    }
}

// c=dish lists cuisines in the popularity order hot info uses, and s and l page that list, so s=3
// leaves the last two of the five.
TEST_F(CatalogueServiceTest, DishListsCuisinesOrDishesOfTheCityByPopularityAndPages) {
    ReplyXml cuisines(get(kDish + "c=dish&cd=" + kShanghai + "&s=0&l=10").body);
    EXPECT_EQ(cuisines.text("/xml/result"), "0000");
    EXPECT_EQ(cuisines.texts("//xml/dish/id"), (std::vector<std::string>{"104017", "104003", "104002", "104015", "104018"}));
    EXPECT_EQ(cuisines.texts("//xml/dish/name").front(), "快餐简餐");

    EXPECT_EQ(ReplyXml(get(kDish + "c=dish&cd=" + kShanghai + "&s=3&l=10").body).texts("//xml/dish/id"),
              (std::vector<std::string>{"104015", "104018"}));
    EXPECT_EQ(ReplyXml(get(kDish + "c=dish&cd=" + kShanghai + "&s=0&l=2").body).count("//xml/dish"), 2u);

    // c=food lists single dishes, with the most popular first.
    ReplyXml dishes(get(kDish + "c=food&cd=" + kShanghai + "&s=0&l=10").body);
    EXPECT_EQ(dishes.text("/xml/result"), "0000");
    EXPECT_EQ(dishes.text("//xml/dish/name"), "黄焖鸡米饭");
    EXPECT_EQ(dishes.text("//xml/dish/id"), "1");

    // An unknown c is answered with 404 and no dish elements.
    ReplyXml unknown(get(kDish + "c=drinks&cd=" + kShanghai).body);
    EXPECT_EQ(unknown.text("/xml/result"), "404");
    EXPECT_EQ(unknown.count("//xml/dish"), 0u);
}

TEST_F(CatalogueServiceTest, NearbyListsRestaurantsWithinTheRadiusNearestFirst) {
    // Restaurants 1, 2 and 3 lie 2, 4 and 8 thousandths of a degree north of this point, so at
    // 111.2 m per thousandth they are 222.4, 444.8 and 889.6 m away.
    const std::string at = "lat=31.230400&long=121.473700";
    Reply r = get(kNearby + at + "&s=0&l=10&d=1000&order=");
    ReplyXml xml(r.body);
    ASSERT_TRUE(xml.ok());
    EXPECT_EQ(xml.text("/xml/result"), "0000");
    EXPECT_EQ(xml.text("/xml/total"), "3");
    EXPECT_EQ(xml.texts("//xml/restaurant/id"), (Ids{"1", "2", "3"}));
    // Whole metres; a thousandth of a degree north is about 111.2 m.
    const double expected[] = {222.4, 444.8, 889.6};
    const auto distances = xml.texts("//xml/restaurant/distance");
    ASSERT_EQ(distances.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The distance must be written as whole metres with no decimal point, within 1.5 m of the
        // expected value.
        EXPECT_EQ(distances[i].find_first_not_of("0123456789"), std::string::npos) << distances[i];
        EXPECT_NEAR(std::stod(distances[i]), expected[i], 1.5);
    }
    const auto names = xml.childNames("/xml/restaurant");
    auto pepsi = std::find(names.begin(), names.end(), "pepsi");
    ASSERT_NE(pepsi, names.end());
    // The distance field comes straight after pepsi, at the end of the usual restaurant fields.
    EXPECT_EQ(*(pepsi + 1), "distance");

    // Hits are sorted nearest first unless an order is given; restaurant 6 never appears because
    // it has no position.
    struct Case {
        std::string query;
        Ids expected;
    } cases[] = {
        {"", {"1", "2", "3"}},  // the radius defaults to 1000 m
        {"&d=500", {"1", "2"}},
        {"&d=2000", {"1", "2", "3", "4"}},
        {"&d=5000", {"1", "2", "3", "4", "5"}},  // 6 has no position
        {"&d=5000&s=2&l=2", {"3", "4"}},
        {"&d=5000&order=average", {"4", "5", "1", "2", "3"}},
        {"&d=5000&order=score", {"2", "4", "5", "3", "1"}},
        {"&d=5000&average_expense=3", {"4"}},
        {"&d=5000&average_expense=4", {"2", "3"}},
        {"&d=5000&order=&res_style=" + gb("朋友聚会"), {"2", "5"}},
        {"&d=5000&order=&dish=" + gb("川菜"), {"1", "5"}},
        {"&d=5000&vouch=1", {"2"}},
        {"&d=5000&dis=1", {"1", "4"}},
        {"&d=5000&pepsi=1", {"3"}},
        {"&d=20000&l=20", {"1", "2", "3", "4", "5", "7", "8", "9", "10", "11", "12"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(kNearby + at + c.query), c.expected) << c.query;
    // The total counts every restaurant within the radius, here five, even when the page holds
    // only two.
    EXPECT_EQ(ReplyXml(get(kNearby + at + "&d=5000&s=2&l=2").body).text("/xml/total"), "5");
}

// The nearest city centre wins only within some range: a point far from every city, or in a city
// with no stored centre, gives result 404 and no city element.
TEST_F(CatalogueServiceTest, CityByGpsNamesTheNearestCityInAddress) {
    struct Case {
        std::string position;
        std::string key, name;
    } cases[] = {
        {"lat=31.250000&long=121.450000", "101003001", "上海"},
        {"lat=23.130000&long=113.270000", "101029001", "广州"},
        {"lat=0.000000&long=0.000000", "", ""},          // far from every city
        {"lat=39.904200&long=116.407400", "", ""},      // 北京 has no centre to compare with
    };
    for (const auto& c : cases) {
        ReplyXml xml(get(kCityByGps + c.position).body);
        ASSERT_TRUE(xml.ok()) << c.position;
        if (c.key.empty()) {
            EXPECT_EQ(xml.text("/xml/result"), "404") << c.position;
            EXPECT_EQ(xml.count("//xml/city"), 0u) << c.position;
            continue;
        }
        EXPECT_EQ(xml.text("/xml/result"), "0000");
        // The city element has exactly key and address, with the city's name in address.
        EXPECT_EQ(xml.childNames("/xml/city"), (std::vector<std::string>{"key", "address"}));
        EXPECT_EQ(xml.text("/xml/city/key"), c.key);
        EXPECT_EQ(xml.text("/xml/city/address"), c.name);
    }
}

TEST_F(CatalogueServiceTest, CityListsHaveEveryCity) {
    // Both list paths return the same three cities in key order.
    for (const char* path : {"/dedide/dodoziva/food_iphone/city.php", "/dedide/dodoziva/API/tam_sel/restaurant/get_all_city.xml"}) {
        ReplyXml xml(get(path).body);
        EXPECT_EQ(xml.texts("//xml/city/key"), (std::vector<std::string>{"101001001", "101003001", "101029001"})) << path;
        EXPECT_EQ(xml.texts("//xml/city/name"), (std::vector<std::string>{"北京", "上海", "广州"})) << path;
    }
}

// A restaurant is added when res_name decodes to a non-empty name, even with an empty address; an
// empty name gives result 0001.
TEST_F(CatalogueServiceTest, AddedRestaurantNeedsAName) {
    const std::string add = "/dedide/dodoziva/API/tam_sel/restaurant/add.php?";
    EXPECT_EQ(ReplyXml(get(add + "res_name=%E8%80%81%20%E5%BA%97&location_id=101029001&address=").body).text("/xml/result"),
              "0000");
    EXPECT_EQ(ReplyXml(get(add + "res_name=&location_id=101029001&address=x").body).text("/xml/result"), "0001");
}

// Bad escapes, text that is neither GB 18030 nor UTF-8, paging that is not a number, is negative
// or is too large, and a missing, unreadable or out-of-range latitude or negative radius give 400;
// unknown paths give 404.
TEST_F(CatalogueServiceTest, BadRequestsGetAClearStatusAndNoFeed) {
    struct Case {
        std::string target;
        int status;
    } cases[] = {
        {kSearch + "cd=" + kShanghai + "&key=%ZZ", 400},
        {kSearch + "cd=" + kShanghai + "&key=%E5%", 400},
        {kSearch + "cd=" + kShanghai + "&key=%FF", 400},  // neither GB 18030 nor UTF-8
        {kSearch + "cd=" + kShanghai + "&s=abc", 400},
        {kSearch + "cd=" + kShanghai + "&l=-1", 400},
        {kSearch + "cd=" + kShanghai + "&s=99999999999", 400},
        {kNearby + "long=121.4737", 400},
        {kNearby + "lat=north&long=121.4737", 400},
        {kNearby + "lat=91&long=121.4737", 400},
        {kNearby + "lat=31.2&long=121.4&d=-5", 400},
        {kCityByGps + "lat=&long=", 400},
        {"/dedide/dodoziva/MobileAPI/FoodSearch/nothing.php?cd=1", 404},
        {"/dedide/dodoziva/MobileAPI/FoodSearch/search.php/more?cd=" + kShanghai, 404},
        {"/", 404},
        {"", 404},
    };
    for (const auto& c : cases) {
        Reply r = get(c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_EQ(r.body.find("<restaurant>"), std::string::npos) << c.target;
        // Every error body explains the status, and none carries a restaurant feed.
        EXPECT_FALSE(r.body.empty()) << c.target;  // says why
    }
}

// Values are decoded only after the query is split, so escaped "&", "=", "?" and "#" stay inside
// the value; get returns the last of repeated keys while any checks each, and a key without "=" is
// present with an empty value.
TEST(QueryTest, ValuesDecodeOnTheirOwnSoEscapedDelimitersStayInside) {
    auto q = devserver::Query::parse("key=" + gb("a&b=c?#") + "&cd=1&flag&empty=&cd=2", kit::url::Encoding::Gb18030);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->get("key"), "a&b=c?#");
    EXPECT_EQ(q->get("cd"), "2");  // the last one counts
    EXPECT_TRUE(q->any("cd", "1"));
    EXPECT_TRUE(q->has("flag"));
    EXPECT_EQ(q->get("flag"), "");
    EXPECT_TRUE(q->has("empty"));
    EXPECT_FALSE(q->has("missing"));
    // "+" is a plus sign: the app escapes blanks as %20.
    EXPECT_EQ(devserver::Query::parse("key=a+b%20c", kit::url::Encoding::Utf8)->get("key"), "a+b c");
}

}  // namespace
}  // namespace razoz::test
