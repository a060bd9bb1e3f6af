/*
 * Builds the demo data deterministically from two texts: the SQL of the catalogue, run in an
 * in-memory database for cities, districts, areas and cuisines, and a JSON vocabulary that gives
 * centres, counts and word lists. parseWords checks the whole vocabulary before anything is built,
 * and readCatalogue then fills DemoData's catalogue part. generateDemoData joins the two and
 * invents restaurants for each hot city. Each city and each area draws from its own DemoRandom
 * stream seeded by its key. Within a city, every draw happens in a fixed order, so moving, adding
 * or skipping a draw changes every later value of that city.
 */
#include "tools/devserver/DemoGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "kit/data/Database.h"
#include "tools/devserver/DemoRandom.h"

namespace razoz::devserver {
namespace {

using Json = nlohmann::json;

// Formats with exactly six decimals, so 31.2304567 gives "31.230457" and 31.2 gives "31.200000";
// if the 64-byte buffer is too small, the result is "0".
std::string fixed6(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Rounds to six decimals (31.2304567 becomes 31.230457), so the number kept in a restaurant
// matches the text fixed6 makes of it.
double round6(double v) { return std::round(v * 1e6) / 1e6; }

// A score 6.0 .. 9.8 as text, without float formatting.
std::string scoreText(DemoRandom& rng) {
    // range is inclusive, so tenths runs 60..98; for example 73 gives "7" + "." + "3".
    const int tenths = rng.range(60, 98);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// One cuisine's vocabulary: name endings, dish names, and the inclusive bounds of the average
// price drawn for it.
struct CuisineWords {
    std::vector<std::string> suffixes, dishes;
    int averageLow = 30, averageHigh = 80;
};

// A city's centre, its phone prefix and the cuisine ids its restaurants favour.
struct CityWords {
    double latitude = 0, longitude = 0;
    std::string tel;
    std::vector<std::string> local;  // cuisine ids the city is known for
};

// The parsed vocabulary. The two counts keep their defaults unless the JSON gives integers, and
// every list below is non-empty once parseWords succeeds.
struct Words {
    int perCityWithAreas = 50;
    int perHotCity = 12;
    std::map<std::string, CityWords> cities;
    std::map<std::string, std::pair<double, double>> districts, areas;
    std::map<std::string, CuisineWords> cuisines;  // by cuisine id
    std::vector<std::string> areaNames, heads, englishNames, roads, styles, environments, parks, hours, cards,
        comments, couponTitles;
};

// Appends each entry of doc[name] to out and, on failure, names the list in why. An absent key, a
// non-array or an empty array all fail, which is what lets later picks read a list without
// checking its size.
bool textList(const Json& doc, const char* name, std::vector<std::string>& out, std::string& why) {
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_array() || it->empty()) {
        why = std::string("words: \"") + name + "\" must be a non-empty list of texts";
        return false;
    }
    for (const auto& v : *it) {
        if (!v.is_string()) {
            why = std::string("words: \"") + name + "\" holds something other than text";
            return false;
        }
        out.push_back(v.get<std::string>());
    }
    return true;
}

// Reads the numbers "lat" and "long" of one entry; integers are accepted and read as doubles.
bool numberPair(const Json& j, std::pair<double, double>& out) {
    auto lat = j.find("lat"), lng = j.find("long");
    if (lat == j.end() || lng == j.end() || !lat->is_number() || !lng->is_number()) return false;
    out = {lat->get<double>(), lng->get<double>()};
    return true;
}

// Returns nothing on the first problem, with why set. Parsing is done without exceptions, so
// malformed JSON shows up as a discarded value rather than a throw.
std::optional<Words> parseWords(const std::string& text, std::string& why) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = "words: not a JSON object";
        return std::nullopt;
    }
    Words w;
    if (auto it = doc.find("restaurantsPerCityWithAreas"); it != doc.end() && it->is_number_integer())
        w.perCityWithAreas = it->get<int>();
    if (auto it = doc.find("restaurantsPerHotCity"); it != doc.end() && it->is_number_integer())
        w.perHotCity = it->get<int>();
    // Both counts are bounded even when defaulted, so one hot city yields at most 10000
    // restaurants.
    if (w.perCityWithAreas < 1 || w.perCityWithAreas > 10000 || w.perHotCity < 1 || w.perHotCity > 10000) {
        why = "words: restaurant counts must be 1 .. 10000";
        return std::nullopt;
    }
    auto cities = doc.find("cities");
    if (cities == doc.end() || !cities->is_object()) {
        why = "words: \"cities\" must be an object";
        return std::nullopt;
    }
    for (const auto& [key, j] : cities->items()) {
        std::pair<double, double> p;
        if (!j.is_object() || !numberPair(j, p)) {
            why = "words: city " + key + " needs lat and long";
            return std::nullopt;
        }
        // The phone prefix stays empty when "tel" is missing or not text, and "local" is optional,
        // but if present it must be a non-empty list of texts.
        CityWords c{p.first, p.second, "", {}};
        if (auto t = j.find("tel"); t != j.end() && t->is_string()) c.tel = t->get<std::string>();
        if (j.contains("local") && !textList(j, "local", c.local, why)) return std::nullopt;
        w.cities[key] = c;
    }
    // "districts" and "areas" are both optional and share one loop; each pair holds the JSON key
    // and the map it fills, and an entry present without coordinates fails the whole parse.
    for (auto [name, places] : {std::pair{"districts", &w.districts}, std::pair{"areas", &w.areas}}) {
        auto list = doc.find(name);
        if (list == doc.end() || !list->is_object()) continue;
        for (const auto& [key, j] : list->items()) {
            std::pair<double, double> p;
            if (!j.is_object() || !numberPair(j, p)) {
                why = std::string("words: ") + name + " " + key + " needs lat and long";
                return std::nullopt;
            }
            (*places)[key] = p;
        }
    }
    auto cuisines = doc.find("cuisines");
    if (cuisines == doc.end() || !cuisines->is_object() || cuisines->empty()) {
        why = "words: \"cuisines\" must be a non-empty object";
        return std::nullopt;
    }
    for (const auto& [id, j] : cuisines->items()) {
        CuisineWords c;
        if (!j.is_object() || !textList(j, "suffixes", c.suffixes, why) || !textList(j, "dishes", c.dishes, why))
            return std::nullopt;
        auto avg = j.find("average");
        // "average" must be exactly two integers with low ≤ high, e.g. [30, 80]; equal bounds give
        // a fixed price.
        if (avg == j.end() || !avg->is_array() || avg->size() != 2 || !(*avg)[0].is_number_integer() ||
            !(*avg)[1].is_number_integer() || (*avg)[0].get<int>() > (*avg)[1].get<int>()) {
            why = "words: cuisine " + id + " needs \"average\": [low, high]";
            return std::nullopt;
        }
        c.averageLow = (*avg)[0].get<int>();
        c.averageHigh = (*avg)[1].get<int>();
        w.cuisines[id] = std::move(c);
    }
    // These eleven lists are all required and non-empty, and checking stops at the first bad one.
    if (!textList(doc, "areasOfCitiesWithoutDistricts", w.areaNames, why) || !textList(doc, "nameHeads", w.heads, why) ||
        !textList(doc, "englishNames", w.englishNames, why) || !textList(doc, "roads", w.roads, why) ||
        !textList(doc, "styles", w.styles, why) || !textList(doc, "environments", w.environments, why) ||
        !textList(doc, "parks", w.parks, why) || !textList(doc, "hours", w.hours, why) ||
        !textList(doc, "cards", w.cards, why) || !textList(doc, "comments", w.comments, why) ||
        !textList(doc, "couponTitles", w.couponTitles, why))
        return std::nullopt;
    return w;
}

// The catalogue tables of the SQL, in their stored order.
bool readCatalogue(const std::string& sql, DemoData& data, std::vector<std::string>& hotKeys, std::string& why) {
    // A private in-memory SQLite database, used only to run the catalogue SQL and read its tables
    // back in row order.
    kit::Database db(":memory:");
    if (!db.open() || !db.executeStatements(sql)) {
        why = "catalogue SQL: " + db.lastErrorMessage();
        return false;
    }
    auto all = db.executeQuery("SELECT keyId, name FROM fd_all_city ORDER BY rowid");
    while (all.next()) data.cities.push_back(DemoCity{all.text(0), all.text(1), std::nullopt, std::nullopt, false});
    auto hot = db.executeQuery("SELECT keyId, name FROM fd_city ORDER BY rowid");
    // A hot city is flagged where it already appears; one missing from fd_all_city is appended, so
    // data.cities holds the union of both tables. hotKeys keeps fd_city's order, which later fixes
    // the order of restaurant ids.
    while (hot.next()) {
        hotKeys.push_back(hot.text(0));
        bool known = false;
        for (auto& c : data.cities)
            if (c.key == hot.text(0)) c.hot = known = true;
        if (!known) data.cities.push_back(DemoCity{hot.text(0), hot.text(1), std::nullopt, std::nullopt, true});
    }
    std::set<std::string> cityKeys;
    for (const auto& c : data.cities) cityKeys.insert(c.key);
    std::vector<DemoPlace> rows;
    auto places = db.executeQuery("SELECT keyId, name, parentId FROM fd_location ORDER BY rowid");
    while (places.next()) rows.push_back(DemoPlace{places.text(0), places.text(1), places.text(2)});
    std::set<std::string> districtKeys;
    // fd_location is split by parent in two passes: rows whose parent is a city become districts,
    // and rows whose parent is one of those districts become areas. Rows nested deeper, or whose
    // parent is unknown, are dropped.
    for (const auto& p : rows)
        if (cityKeys.count(p.parent)) {
            data.districts.push_back(p);
            districtKeys.insert(p.key);
        }
    for (const auto& p : rows)
        if (districtKeys.count(p.parent)) data.areas.push_back(p);
    auto dishes = db.executeQuery("SELECT dishId, name FROM fd_dish ORDER BY rowid");
    while (dishes.next()) data.cuisines.push_back(DemoCuisine{dishes.text(0), dishes.text(1)});
    // The catalogue fails only when it has no cities or no cuisines; districts and areas may be
    // empty.
    if (data.cities.empty() || data.cuisines.empty()) {
        why = "catalogue SQL: no cities or no cuisines";
        return false;
    }
    return true;
}

// Where restaurants of a city stand: a business area with its own centre.
struct Spot {
    std::string key, name, districtName;
    double latitude = 0, longitude = 0;
};

// Draws up to count distinct entries without replacement, in draw order; a pool smaller than count
// returns the whole pool, so {a,b} with count 3 gives two items.
std::vector<std::string> distinctPicks(DemoRandom& rng, const std::vector<std::string>& from, size_t count) {
    std::vector<std::string> pool = from, out;
    while (out.size() < count && !pool.empty()) {
        const size_t i = rng.below(pool.size());
        out.push_back(pool[i]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return out;
}

// Puts separator only between items, e.g. {"a","b","c"} with "、" gives "a、b、c".
std::string joined(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : separator) + s;
    return out;
}

}  // namespace

std::optional<DemoData> generateDemoData(const std::string& catalogueSql, const std::string& wordsJson,
                                         std::string* error) {
    std::string why;
    // Copies the reason into error, when a pointer is given, and returns nothing; every failure
    // path below goes through it.
    auto fail = [&]() -> std::optional<DemoData> {
        if (error) *error = why;
        return std::nullopt;
    };
    auto words = parseWords(wordsJson, why);
    if (!words) return fail();
    DemoData data;
    std::vector<std::string> hotKeys;
    if (!readCatalogue(catalogueSql, data, hotKeys, why)) return fail();

    // Only cities the vocabulary names get coordinates; the rest keep empty optionals.
    for (auto& c : data.cities)
        if (auto it = words->cities.find(c.key); it != words->cities.end()) {
            c.latitude = it->second.latitude;
            c.longitude = it->second.longitude;
        }
    std::map<std::string, std::string> cuisineNames;
    for (const auto& c : data.cuisines) cuisineNames[c.id] = c.name;
    std::vector<std::string> cuisineIds;  // the cuisines both the catalogue and the words know
    // Walks the vocabulary's sorted map, so cuisineIds is in ascending id order, which keeps pick
    // results stable.
    for (const auto& [id, unused] : words->cuisines)
        if (cuisineNames.count(id)) cuisineIds.push_back(id);
    if (cuisineIds.empty()) {
        why = "words: no cuisine of the catalogue has words";
        return fail();
    }
    // 104015 is used only when both sources know it; otherwise the id is empty and the forced pick
    // at restaurant 7 is skipped.
    const std::string westernId = words->cuisines.count("104015") && cuisineNames.count("104015") ? "104015" : "";

    // Ids run on across all hot cities from 10001, so a city's ids depend on how many restaurants
    // came before it.
    int nextId = 10001;
    int cityOrdinal = 0;
    for (const auto& cityKey : hotKeys) {
        const DemoCity* city = nullptr;
        for (const auto& c : data.cities)
            if (c.key == cityKey) city = &c;
        auto cityWords = words->cities.find(cityKey);
        if (!city || cityWords == words->cities.end()) {
            why = "words: no centre for the hot city " + cityKey;
            return fail();
        }
        // This city's stream depends only on its key, so adding another city changes nothing here.
        DemoRandom rng(demoSeedOf(cityKey));
        std::vector<std::string> local;
        for (const auto& id : cityWords->second.local)
            if (std::find(cuisineIds.begin(), cuisineIds.end(), id) != cuisineIds.end()) local.push_back(id);

        std::vector<Spot> spots;
        bool hasDistricts = false;
        for (const auto& d : data.districts) {
            if (d.parent != cityKey) continue;
            hasDistricts = true;
            // A district without its own centre uses the city centre.
            auto centre = words->districts.count(d.key)
                              ? words->districts[d.key]
                              : std::make_pair(cityWords->second.latitude, cityWords->second.longitude);
            bool any = false;
            for (const auto& a : data.areas) {
                if (a.parent != d.key) continue;
                // Each area draws its offset from its own stream, so its place doesn't depend on
                // how many areas come before it. The offset is up to ±0.012 degrees, and
                // coordinates the vocabulary gives for the area replace it.
                DemoRandom spotRng(demoSeedOf(a.key));
                double lat = centre.first + (spotRng.unit() - 0.5) * 0.024;
                double lng = centre.second + (spotRng.unit() - 0.5) * 0.024;
                if (auto known = words->areas.find(a.key); known != words->areas.end())
                    std::tie(lat, lng) = known->second;
                spots.push_back(Spot{a.key, a.name, d.name, lat, lng});
                any = true;
            }
            // A district with no areas becomes a spot itself, so every district yields at least
            // one spot.
            if (!any) spots.push_back(Spot{d.key, d.name, d.name, centre.first, centre.second});
        }
        if (!hasDistricts) {
            // The service knows business areas the shipped catalogue does not list.
            for (size_t i = 0; i < words->areaNames.size(); ++i) {
                // Numbers are zero-padded to three digits: i = 0 gives "001" and i = 11 gives
                // "012", so the key is cityKey + "000001". From 1000 on, no padding is added.
                std::string number = std::to_string(i + 1);
                number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
                DemoPlace area{cityKey + "000" + number, words->areaNames[i], cityKey};
                // These invented areas are added to data.areas with the city as parent, and they
                // are spread up to ±0.03 degrees around the centre.
                data.areas.push_back(area);
                DemoRandom spotRng(demoSeedOf(area.key));
                const double lat = cityWords->second.latitude + (spotRng.unit() - 0.5) * 0.06;
                const double lng = cityWords->second.longitude + (spotRng.unit() - 0.5) * 0.06;
                spots.push_back(Spot{area.key, area.name, "", lat, lng});
            }
        }
        // Spots are never empty here: a city with districts has one per district, and otherwise
        // areaNames is non-empty.
        const int count = hasDistricts ? words->perCityWithAreas : words->perHotCity;
        std::set<std::string> titles;
        for (int i = 0; i < count; ++i) {
            // Every area gets a restaurant before any gets a second.
            const Spot& spot = static_cast<size_t>(i) < spots.size() ? spots[static_cast<size_t>(i)] : rng.pick(spots);
            DemoRestaurant r;
            r.id = std::to_string(nextId++);
            r.city = cityKey;
            r.placeKey = spot.key;
            r.area = spot.name;
            // chance(35) is drawn only when the city has local cuisines, so the number of draws
            // differs between such cities.
            r.cuisineId = !local.empty() && rng.chance(35) ? rng.pick(local) : rng.pick(cuisineIds);
            std::string title;
            // Restaurant 7 of a city with districts takes the fixed cuisine and an English name
            // cycled by cityOrdinal, which counts every hot city so far. The earlier cuisine draw
            // is still made, so the stream stays aligned.
            if (hasDistricts && i == 7 && !westernId.empty()) {
                r.cuisineId = westernId;
                title = words->englishNames[static_cast<size_t>(cityOrdinal) % words->englishNames.size()];
            }
            const CuisineWords& cw = words->cuisines[r.cuisineId];
            if (title.empty()) title = rng.pick(words->heads) + rng.pick(cw.suffixes);
            // chance(15) is always drawn before the duplicate check. Titles are unique within one
            // city: a clash becomes "title(spot店)", then "title(spot2店)", "title(spot3店)" and so
            // on.
            if (rng.chance(15) || titles.count(title)) {
                std::string branch = title + "(" + spot.name + "店)";
                for (int n = 2; titles.count(branch); ++n)
                    branch = title + "(" + spot.name + std::to_string(n) + "店)";
                title = branch;
            }
            titles.insert(title);
            r.title = title;
            r.dish = cuisineNames[r.cuisineId];

            // Restaurants 13, 33, 53 and so on get no coordinates and no location text. The others
            // sit up to ±0.005 latitude and ±0.006 longitude from their spot.
            if (i % 20 != 13) {
                r.latitude = round6(spot.latitude + (rng.unit() - 0.5) * 0.010);
                r.longitude = round6(spot.longitude + (rng.unit() - 0.5) * 0.012);
                r.location = fixed6(*r.latitude) + "," + fixed6(*r.longitude);
            }
            // Invented areas have an empty district name, so their addresses start with the road.
            r.address = spot.districtName + rng.pick(words->roads) + std::to_string(rng.range(1, 999)) + "号";
            r.average = std::to_string(rng.range(cw.averageLow, cw.averageHigh));
            // Index drawn 0..9 makes 4 stars the most likely (3 in 10), then 3 and 5 (2 in 10
            // each), then 0, 1 and 2 (1 in 10 each).
            static const int stars[] = {0, 1, 2, 3, 3, 4, 4, 4, 5, 5};
            r.star = std::to_string(stars[rng.below(10)]);
            r.discount = rng.chance(30) ? "1" : "0";
            r.vouch = rng.chance(20) ? "1" : "0";
            r.pepsi = rng.chance(15) ? "1" : "0";
            // Only restaurants with vouch "1" get a card, and that pick is the only draw in this
            // step.
            r.card = r.vouch == "1" ? rng.pick(words->cards) : "";
            // Up to three distinct dishes; the cuisine's list is non-empty, so front() below has
            // at least one.
            const auto dishes = distinctPicks(rng, cw.dishes, 3);
            r.maindish = joined(dishes, "、");
            // The city prefix, a dash, then a digit 5..8 and seven more digits: an eight-digit
            // number. A city without "tel" gives a number that starts with the dash.
            r.tel = cityWords->second.tel + "-" + std::to_string(rng.range(5, 8)) +
                    std::to_string(rng.range(1000000, 9999999));
            // One or two distinct styles, so front() used in the intro always exists.
            r.styles = distinctPicks(rng, words->styles, static_cast<size_t>(rng.range(1, 2)));
            r.intro = r.title + "主打" + r.dish + "，招牌菜有" + joined(dishes, "、") + "，环境" +
                      rng.pick(words->environments) + "，适合" + r.styles.front() + "。";
            r.recomment = "推荐菜：" + dishes.front();
            r.comment = rng.pick(words->comments);
            r.blogCnt = std::to_string(rng.range(0, 320));
            r.service = scoreText(rng);
            r.produce = scoreText(rng);
            r.traffic = "乘公交" + std::to_string(rng.range(1, 300)) + "路、" + std::to_string(rng.range(1, 300)) +
                        "路到" + spot.name + "站下车，步行约" + std::to_string(rng.range(2, 10)) + "分钟";
            r.park = rng.pick(words->parks);
            r.hours = rng.pick(words->hours);
            // range 2..30 times ten gives 20..300 seats.
            r.seat = "约" + std::to_string(rng.range(2, 30) * 10) + "人";
            // Only discounted restaurants get coupons, one or two with distinct titles. Their ids
            // are the restaurant id, "0" and an ordinal, e.g. restaurant 10001 gives "1000101" and
            // "1000102". Each carries the restaurant's vouch and pepsi flags and a 50% draw.
            if (r.discount == "1") {
                const int coupons = rng.range(1, 2);
                for (const auto& couponTitle : distinctPicks(rng, words->couponTitles, static_cast<size_t>(coupons)))
                    r.coupons.push_back(DemoCoupon{r.id + "0" + std::to_string(r.coupons.size() + 1), couponTitle,
                                                   "凭本券到" + r.title + "消费可享受" + couponTitle +
                                                       "，不与其他优惠同享。",
                                                   r.vouch, rng.chance(50) ? "1" : "0", r.pepsi});
            }
            data.restaurants.push_back(std::move(r));
        }
        ++cityOrdinal;
    }
    return data;
}

}  // namespace razoz::devserver
