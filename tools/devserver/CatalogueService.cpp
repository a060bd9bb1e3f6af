/*
 * Serves the catalogue endpoints (restaurant searches, hot lists, areas, business circles, dishes,
 * cities) from a DemoData fixed at construction. The constructor builds a table of path, query
 * encoding and handler. get matches the path exactly, parses the query in that endpoint's encoding
 * with a fallback to the other, and calls the handler. Handlers filter data_, rank with ranked,
 * page with "s" and "l", and wrap XML children under a root "xml". An unknown path gives 404 and a
 * query that will not decode gives 400. Every handler is const, so data_ never changes after
 * construction.
 */
#include "tools/devserver/CatalogueService.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace razoz::devserver {
namespace {

using kit::url::Encoding;

// ---- replies

std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The unsigned copy makes bytes of multibyte text, which a signed char would hold as
        // negative, pass the >= 0x20 test.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // XML 1.0 has no place for the other control characters.
                if (u >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
        }
    }
    return out;
}

std::string element(std::string_view name, std::string_view text) {
    // Only the text is escaped. Names are fixed in this code.
    return "<" + std::string(name) + ">" + escapeXml(text) + "</" + std::string(name) + ">";
}

// Root "xml" with one child per line; the children are already XML.
Reply document(const std::vector<std::string>& children) {
    // Each child goes on its own line between the declaration and the closing tag.
    Reply r;
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml>\n";
    for (const auto& c : children) r.body += c + "\n";
    r.body += "</xml>\n";
    return r;
}

Reply badRequest(const std::string& why) {
    Reply r;
    // Status 400 with the reason as plain text and a closing newline.
    r.status = 400;
    r.contentType = "text/plain; charset=utf-8";
    r.body = why + "\n";
    return r;
}

std::string restaurantElement(const DemoRestaurant& r, const std::optional<long long>& distance) {
    std::string out = "<restaurant>";
    // Fields come out in restaurantFields order, each read through its pointer to member. Only the
    // nearby search passes a distance.
    for (const auto& f : restaurantFields()) {
        out += element(f.element, r.*f.member);
        // The nearby search places the distance after "pepsi", where the feed lists it.
        if (distance && std::string_view(f.element) == "pepsi") out += element("distance", std::to_string(*distance));
    }
    return out + "</restaurant>";
}

// ---- parsing of values

std::optional<size_t> parseCount(const std::string& text) {
    // Nine digits at most keeps a count below 10^9, so start + limit cannot overflow. from_chars
    // takes no sign, so "-1" fails, and the end check rejects "10x".
    if (text.empty() || text.size() > 9) return std::nullopt;
    size_t n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return n;
}

std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars accepts "inf" and "nan", which isfinite then rejects. Out-of-range text fails on
    // ec.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Empty or unreadable text counts as 0, so such restaurants sort as if their value were 0.
double numberOr0(const std::string& text) { return parseNumber(text).value_or(0); }

struct Page {
    size_t start = 0, limit = CatalogueService::kDefaultPage;
};

// "s" and "l"; absent or empty means the first page of ten.
std::optional<Page> parsePage(const Query& q, std::string& why) {
    Page page;
    // Each pair names a parameter and the Page field it fills. An empty value keeps the default.
    for (auto [name, target] : {std::pair{"s", &page.start}, std::pair{"l", &page.limit}}) {
        const std::string v = q.get(name);
        if (v.empty()) continue;
        auto n = parseCount(v);
        if (!n) {
            // "s" is read before "l", so with both bad the reason names "s".
            why = std::string("\"") + name + "\" must be a whole number";
            return std::nullopt;
        }
        *target = *n;
    }
    // A limit above kMaxPage is cut down, e.g. s=20&l=500 keeps start 20 with limit min(500,
    // kMaxPage). l=0 gives an empty page.
    page.limit = std::min(page.limit, CatalogueService::kMaxPage);
    return page;
}

template <typename T>
std::vector<T> slice(const std::vector<T>& items, const Page& page) {
    // A start past the end gives nothing. The end is clamped to the list size.
    if (page.start >= items.size()) return {};
    const size_t end = std::min(items.size(), page.start + page.limit);
    return std::vector<T>(items.begin() + static_cast<std::ptrdiff_t>(page.start),
                          items.begin() + static_cast<std::ptrdiff_t>(end));
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    // Only A to Z change. Other bytes, such as Chinese text, must match exactly.
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// substr clamps, so an empty prefix matches every string; an empty "lid" thus keeps every place.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Names, addresses, cuisines, main dishes and areas, ignoring ASCII case.
bool matchesKeyword(const DemoRestaurant& r, const std::string& keyword) {
    // Both sides are lowered. An empty keyword would match every field, so callers skip the call
    // for it.
    const std::string k = lowerAscii(keyword);
    for (const std::string* field : {&r.title, &r.address, &r.dish, &r.maindish, &r.area})
        if (lowerAscii(*field).find(k) != std::string::npos) return true;
    return false;
}

// A cuisine by id ("104001" is every cuisine) or by name, or a dish of the main dishes.
bool matchesCuisine(const DemoRestaurant& r, const std::string& cuisine) {
    // Otherwise the cuisine id or dish name must match exactly, or the text must occur inside the
    // main dishes.
    if (cuisine.empty() || cuisine == "104001") return true;
    return r.cuisineId == cuisine || r.dish == cuisine || r.maindish.find(cuisine) != std::string::npos;
}

// Haversine distance on a sphere of 6371 km. One degree of latitude apart gives 2π · 6371000 /
// 360, about 111195 m.
double distanceMetres(double lat1, double lng1, double lat2, double lng2) {
    constexpr double kEarthRadius = 6371000.0;
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double dLat = (lat2 - lat1) * kRad, dLng = (lng2 - lng1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // min(1, …) keeps rounding from taking asin out of its domain.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

std::optional<std::pair<double, double>> parsePosition(const Query& q, std::string& why) {
    auto lat = parseNumber(q.get("lat")), lng = parseNumber(q.get("long"));
    // Both must be finite numbers, with latitude within ±90 and longitude within ±180. Every
    // failure gives the same reason.
    if (!lat || !lng || std::fabs(*lat) > 90 || std::fabs(*lng) > 180) {
        why = "\"lat\" and \"long\" must be a position in degrees";
        return std::nullopt;
    }
    return std::make_pair(*lat, *lng);
}

// Orders the service knows; anything else keeps the service's own order.
void sortBy(std::vector<const DemoRestaurant*>& list, const std::string& order) {
    auto byNumber = [&](std::string DemoRestaurant::*member, bool ascending) {
        // A stable sort keeps the earlier order among equal values; nearby relies on this to keep
        // nearer restaurants first.
        std::stable_sort(list.begin(), list.end(), [&](const DemoRestaurant* a, const DemoRestaurant* b) {
            const double x = numberOr0(a->*member), y = numberOr0(b->*member);
            return ascending ? x < y : x > y;
        });
    };
    // "average" sorts cheapest first, and the other orders sort highest first; "score" ranks by
    // blogCnt. An unknown order leaves the list as it is.
    if (order == "average") byNumber(&DemoRestaurant::average, true);
    else if (order == "produce") byNumber(&DemoRestaurant::produce, false);
    else if (order == "service") byNumber(&DemoRestaurant::service, false);
    else if (order == "score") byNumber(&DemoRestaurant::blogCnt, false);
}

bool filtersHold(const DemoRestaurant& r, const Query& q) {
    // The filter is on when any "dis" value is "1", not only the last, and then the restaurant's
    // field must be exactly "1".
    if (q.any("dis", "1") && r.discount != "1") return false;
    if (q.any("vouch", "1") && r.vouch != "1") return false;
    if (q.any("pepsi", "1") && r.pepsi != "1") return false;
    return true;
}

// A ranking of names by how often they occur, ties in order of first sight.
std::vector<std::pair<std::string, size_t>> ranked(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, size_t>> counts;
    std::map<std::string, size_t> index;
    for (const auto& n : names) {
        // index maps a name to its slot in counts, so a name seen again only bumps its count.
        auto [it, fresh] = index.emplace(n, counts.size());
        if (fresh) counts.emplace_back(n, 0);
        ++counts[it->second].second;
    }
    // The stable sort keeps first-sight order among ties: a, b, b, c, a, b ranks b 3, a 2, c 1.
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
}

std::vector<std::string> splitDishes(const std::string& maindish) {
    std::vector<std::string> out;
    // The separator is the ideographic comma, several bytes long, hence the step by sep.size().
    const std::string sep = "、";
    size_t from = 0;
    while (from <= maindish.size()) {
        const size_t at = maindish.find(sep, from);
        std::string part = maindish.substr(from, at == std::string::npos ? std::string::npos : at - from);
        // Empty pieces are dropped: "a、、b" gives a and b, a trailing separator adds nothing and an
        // empty text gives no dish.
        if (!part.empty()) out.push_back(part);
        if (at == std::string::npos) break;
        from = at + sep.size();
    }
    return out;
}

std::vector<std::string> feed(const std::string& result, size_t total) {
    // total counts every hit, not just the page that follows.
    return {element("result", result), element("total", std::to_string(total))};
}

}  // namespace

// ---- query

std::optional<Query> Query::parse(std::string_view raw, Encoding preferred) {
    // A value is tried in the preferred encoding, then in the other one.
    const Encoding other = preferred == Encoding::Utf8 ? Encoding::Gb18030 : Encoding::Utf8;
    Query q;
    size_t from = 0;
    while (from <= raw.size()) {
        const size_t amp = raw.find('&', from);
        const std::string_view pair = raw.substr(from, amp == std::string_view::npos ? std::string_view::npos : amp - from);
        // Empty pairs from "&&" or a trailing '&' are skipped. A pair without '=' gets an empty
        // value.
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            auto name = kit::url::unescape(pair.substr(0, eq));
            const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
            auto text = kit::url::unescape(value, preferred);
            if (!text) text = kit::url::unescape(value, other);
            // One name or value that decodes in neither encoding fails the whole query.
            if (!name || !text) return std::nullopt;
            // Repeated names are all kept in order.
            q.params.emplace_back(std::move(*name), std::move(*text));
        }
        if (amp == std::string_view::npos) break;
        from = amp + 1;
    }
    return q;
}

std::string Query::get(const std::string& name) const {
    // Reads from the back, so the last of repeated names wins: "s=1&s=2" gives "2". An absent name
    // gives "", the same as an empty value.
    for (auto it = params.rbegin(); it != params.rend(); ++it)
        if (it->first == name) return it->second;
    return {};
}

bool Query::has(const std::string& name) const {
    // True even when the value is empty, which lets changeBind prefer an empty "uid" over "name".
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
}

bool Query::any(const std::string& name, const std::string& value) const {
    // Matches any occurrence of the name, not only the last.
    return std::any_of(params.begin(), params.end(),
                       [&](const auto& p) { return p.first == name && p.second == value; });
}

// ---- service

CatalogueService::CatalogueService(DemoData data) : data_(std::move(data)) {
    // The area and circle handlers answer under both prefixes. Paths are matched exactly, so the
    // table order does not matter.
    const std::string m = kMobileApi, f = kFoodIphone;
    // The restaurant search and the nearby search escape in GB 18030, the rest in UTF-8.
    endpoints_ = {
        {m + "search.php", Encoding::Gb18030, &CatalogueService::search},
        {m + "search_res_fulltext.php", Encoding::Utf8, &CatalogueService::fullTextSearch},
        {m + "hot_info.php", Encoding::Utf8, &CatalogueService::hotInfo},
        {m + "area.php", Encoding::Utf8, &CatalogueService::areas},
        {m + "circle.php", Encoding::Utf8, &CatalogueService::circles},
        {m + "dish.php", Encoding::Utf8, &CatalogueService::dishes},
        {m + "res_by_gps.php", Encoding::Gb18030, &CatalogueService::nearby},
        {f + "area.php", Encoding::Utf8, &CatalogueService::areas},
        {f + "circle.php", Encoding::Utf8, &CatalogueService::circles},
        {f + "getCityByGPS.php", Encoding::Utf8, &CatalogueService::cityByGps},
        {f + "city.php", Encoding::Utf8, &CatalogueService::cityList},
        {std::string(kTamSel) + "restaurant/get_all_city.xml", Encoding::Utf8, &CatalogueService::cityList},
        {std::string(kTamSel) + "restaurant/add.php", Encoding::Utf8, &CatalogueService::addRestaurant},
    };
}

// Every path in table order, a shared path once for each prefix it appears under.
std::vector<std::string> CatalogueService::paths() const {
    std::vector<std::string> out;
    for (const auto& e : endpoints_) out.push_back(e.path);
    return out;
}

Reply CatalogueService::get(std::string_view target) const {
    const size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    const std::string_view raw = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    // Only an exact path matches, so extra characters after the path give 404.
    for (const auto& e : endpoints_) {
        if (path != e.path) continue;
        auto query = Query::parse(raw, e.encoding);
        if (!query) return badRequest("malformed query: a value is not percent-encoded GB 18030 or UTF-8");
        // Calls the handler through its pointer to member, on this same const service.
        return (this->*e.handler)(*query);
    }
    Reply r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "not found: " + std::string(path) + "\n";
    return r;
}

Reply CatalogueService::search(const Query& q) const {
    std::string why;
    auto page = parsePage(q, why);
    if (!page) return badRequest(why);
    // "cd" must equal the restaurant's city and "lid" must prefix its place key. An empty "dishid"
    // keeps every cuisine.
    const std::string city = q.get("cd"), keyword = q.get("key"), lid = q.get("lid"), cuisine = q.get("dishid");
    std::vector<const DemoRestaurant*> hits;
    for (const auto& r : data_.restaurants) {
        if (r.city != city || !startsWith(r.placeKey, lid) || !filtersHold(r, q) || !matchesCuisine(r, cuisine))
            continue;
        // An empty keyword and "ALL" both turn keyword matching off.
        if (!keyword.empty() && keyword != "ALL" && !matchesKeyword(r, keyword)) continue;
        hits.push_back(&r);
    }
    // Sorting happens before paging, so each page is cut from the sorted hits.
    sortBy(hits, q.get("order"));
    auto children = feed("0000", hits.size());
    for (const auto* r : slice(hits, *page)) children.push_back(restaurantElement(*r, std::nullopt));
    return document(children);
}

Reply CatalogueService::fullTextSearch(const Query& q) const {
    std::string why;
    auto page = parsePage(q, why);
    if (!page) return badRequest(why);
    const std::string place = q.get("lid"), keyword = q.get("keyword");
    std::vector<const DemoRestaurant*> hits;
    // An empty keyword gives no hits. An empty "lid" prefixes every place key, so the keyword is
    // searched everywhere.
    if (!keyword.empty())
        for (const auto& r : data_.restaurants)
            if ((r.city == place || startsWith(r.placeKey, place)) && matchesKeyword(r, keyword)) hits.push_back(&r);
    // No hits answers with result 404 and total 0, not an empty page.
    if (hits.empty()) return document(feed("404", 0));
    auto children = feed("0000", hits.size());
    for (const auto* r : slice(hits, *page)) children.push_back(restaurantElement(*r, std::nullopt));
    return document(children);
}

Reply CatalogueService::hotInfo(const Query& q) const {
    const std::string city = q.get("cd");
    std::set<std::string> areaKeys;
    for (const auto& a : data_.areas) areaKeys.insert(a.key);
    std::vector<std::string> places, cuisineIds, dishWords;
    std::map<std::string, std::string> placeNames, cuisineNames, wordNames;
    for (const auto& r : data_.restaurants) {
        if (r.city != city) continue;
        // Only place keys found among the areas count as places; the districts are left out.
        if (areaKeys.count(r.placeKey)) {
            places.push_back(r.placeKey);
            placeNames[r.placeKey] = r.area;
        }
        if (!r.cuisineId.empty()) {
            cuisineIds.push_back(r.cuisineId);
            // A name map keeps the last name written for a key.
            cuisineNames[r.cuisineId] = r.dish;
        }
        for (const auto& d : splitDishes(r.maindish)) {
            dishWords.push_back(d);
            wordNames[d] = d;
        }
    }
    // Dish words alone do not make a reply. At least one place or cuisine must be found in the
    // city.
    if (places.empty() && cuisineIds.empty()) return document({element("result", "404")});
    // Items are read by position: the key first, then the name shown.
    auto group = [](const char* name, const std::vector<std::string>& keys, std::map<std::string, std::string>& shown) {
        const auto top = ranked(keys);
        std::string out = std::string("<") + name + ">";
        // At most the six most frequent keys in each group, each shown with its stored name.
        for (size_t i = 0; i < top.size() && i < 6; ++i)
            out += "<item>" + element("key", top[i].first) + element("name", shown[top[i].first]) + "</item>";
        return out + "</" + name + ">";
    };
    return document({element("result", "0000"), group("loction", places, placeNames),
                     group("dish", cuisineIds, cuisineNames), group("keywords", dishWords, wordNames)});
}

Reply CatalogueService::areas(const Query& q) const {
    const std::string city = q.get("cd"), district = q.get("lid");
    std::vector<std::string> children{element("result", "0000")};
    // next is "1" for a district only when some area names it as parent.
    auto hasAreas = [&](const std::string& key) {
        return std::any_of(data_.areas.begin(), data_.areas.end(), [&](const DemoPlace& a) { return a.parent == key; });
    };
    if (district.empty()) {
        for (const auto& d : data_.districts)
            if (d.parent == city)
                children.push_back("<area>" + element("key", d.key) + element("name", d.name) +
                                   element("next", hasAreas(d.key) ? "1" : "0") + "</area>");
    } else if (startsWith(district, city)) {
        for (const auto& a : data_.areas)
            if (a.parent == district)
                children.push_back("<area>" + element("key", a.key) + element("name", a.name) + element("next", "0") +
                                   "</area>");
    }
    return document(children);
}

Reply CatalogueService::circles(const Query& q) const {
    const std::string city = q.get("cd");
    std::vector<const DemoPlace*> list;
    // An empty "cd" lists no areas.
    if (!city.empty())
        for (const auto& a : data_.areas)
            if (startsWith(a.key, city)) list.push_back(&a);
    if (q.get("rank") == "1") {
        // The five busiest business areas.
        std::vector<std::string> keys;
        for (const auto& r : data_.restaurants)
            if (r.city == city) keys.push_back(r.placeKey);
        std::vector<const DemoPlace*> top;
        for (const auto& [key, count] : ranked(keys)) {
            // The key is captured by a copy because a C++17 lambda cannot capture a structured
            // binding.
            auto it = std::find_if(list.begin(), list.end(), [&key = key](const DemoPlace* a) { return a->key == key; });
            // Keys outside this city's areas are passed over, and areas with no restaurants drop
            // out of the ranked list.
            if (it != list.end() && top.size() < 5) top.push_back(*it);
        }
        list = top;
    }
    std::vector<std::string> children{element("result", "0000")};
    for (const auto* a : list)
        children.push_back("<circle>" + element("key", a->key) + element("name", a->name) + "</circle>");
    return document(children);
}

Reply CatalogueService::dishes(const Query& q) const {
    std::string why;
    auto page = parsePage(q, why);
    if (!page) return badRequest(why);
    const std::string type = q.get("c"), city = q.get("cd");
    // Any "c" other than "food" or "dish" answers result 404.
    if (type != "food" && type != "dish") return document({element("result", "404")});
    std::vector<std::string> names;
    std::map<std::string, std::string> ids;  // cuisine name -> id
    for (const auto& r : data_.restaurants) {
        if (r.city != city) continue;
        if (type == "dish") {
            names.push_back(r.dish);
            // A cuisine name keeps the id of the last restaurant seen with it.
            ids[r.dish] = r.cuisineId;
        } else {
            for (const auto& d : splitDishes(r.maindish)) names.push_back(d);
        }
    }
    const auto top = ranked(names);
    std::vector<std::string> children{element("result", "0000")};
    // Paging runs on the index and no total is sent. Food ids are positions in the whole ranking,
    // so with s=10 the first id is "11".
    for (size_t i = page->start; i < top.size() && i < page->start + page->limit; ++i) {
        const std::string id = type == "dish" ? ids[top[i].first] : std::to_string(i + 1);
        children.push_back("<dish>" + element("id", id) + element("name", top[i].first) + "</dish>");
    }
    return document(children);
}

Reply CatalogueService::nearby(const Query& q) const {
    std::string why;
    auto page = parsePage(q, why);
    if (!page) return badRequest(why);
    auto position = parsePosition(q, why);
    if (!position) return badRequest(why);
    double radius = kDefaultRadius;
    if (const std::string d = q.get("d"); !d.empty()) {
        auto n = parseNumber(d);
        // A negative or unreadable radius is refused. A radius of 0 keeps only restaurants at the
        // exact position.
        if (!n || *n < 0) return badRequest("\"d\" must be a radius in metres");
        radius = *n;
    }
    const std::string expense = q.get("average_expense"), style = q.get("res_style"), cuisine = q.get("dish");
    struct Hit {
        const DemoRestaurant* restaurant;
        double distance;
    };
    std::vector<Hit> hits;
    for (const auto& r : data_.restaurants) {
        // Restaurants with no coordinates never appear.
        if (!r.latitude || !r.longitude || !filtersHold(r, q) || !matchesCuisine(r, cuisine)) continue;
        const double average = numberOr0(r.average);
        // "3" keeps averages below 60 and "4" keeps averages of 120 or more. An unreadable average
        // counts as 0 and so passes "3".
        if ((expense == "3" && average >= 60) || (expense == "4" && average < 120)) continue;
        if (!style.empty() && std::find(r.styles.begin(), r.styles.end(), style) == r.styles.end()) continue;
        const double metres = distanceMetres(position->first, position->second, *r.latitude, *r.longitude);
        if (metres <= radius) hits.push_back(Hit{&r, metres});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    std::vector<const DemoRestaurant*> ordered;
    // Distances are keyed by restaurant so they can be found again after sortBy reorders the list.
    std::map<const DemoRestaurant*, double> distances;
    for (const auto& h : hits) {
        ordered.push_back(h.restaurant);
        distances[h.restaurant] = h.distance;
    }
    sortBy(ordered, q.get("order"));  // nearer first among equals
    auto children = feed("0000", ordered.size());
    for (const auto* r : slice(ordered, *page))
        children.push_back(restaurantElement(*r, std::llround(distances[r])));
    return document(children);
}

Reply CatalogueService::cityByGps(const Query& q) const {
    std::string why;
    auto position = parsePosition(q, why);
    if (!position) return badRequest(why);
    const DemoCity* nearest = nullptr;
    double best = kCityReach;
    for (const auto& c : data_.cities) {
        if (!c.latitude || !c.longitude) continue;
        const double metres = distanceMetres(position->first, position->second, *c.latitude, *c.longitude);
        // With <= a later city at an equal distance replaces the earlier one. A city beyond
        // kCityReach is never chosen.
        if (metres <= best) {
            best = metres;
            nearest = &c;
        }
    }
    if (!nearest) return document({element("result", "404")});
    // The service names the city in "address".
    return document({element("result", "0000"),
                     "<city>" + element("key", nearest->key) + element("address", nearest->name) + "</city>"});
}

Reply CatalogueService::cityList(const Query&) const {
    // The query is ignored; all cities come in data order.
    std::vector<std::string> children{element("result", "0000")};
    for (const auto& c : data_.cities)
        children.push_back("<city>" + element("key", c.key) + element("name", c.name) + "</city>");
    return document(children);
}

Reply CatalogueService::addRestaurant(const Query& q) const {
    // The service refuses a report without a name; anything else goes to its review queue.
    return document({element("result", q.get("res_name").empty() ? "0001" : "0000")});
}

}  // namespace razoz::devserver
