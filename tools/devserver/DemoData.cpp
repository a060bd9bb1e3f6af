/*
 * Converts the demo data to and from one JSON document, and reads or writes it as demo.json in a
 * folder. Writing builds an ordered object holding the lists cities, districts, areas, cuisines
 * and restaurants. Reading parses the text without exceptions and walks the same lists with small
 * readers that treat an absent or null member as empty and stop at the first member of the wrong
 * kind, leaving a reason. restaurantFields is the one table both directions use for a restaurant's
 * text fields, so a field added there is written and read under the same name. loadDemoData and
 * saveDemoData wrap the conversion with file access and put the path in front of any reason.
 */
#include "tools/devserver/DemoData.h"

#include <nlohmann/json.hpp>

#include "kit/foundation/Files.h"

namespace razoz::devserver {
namespace {

using Json = nlohmann::ordered_json;

// The error pointer may be null, so callers that do not want the reason can pass nothing.
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// An absent coordinate is written as JSON null, which readNumber reads back as absent, so a round
// trip keeps a missing position.
Json optionalNumber(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// Reads a text member; absent reads as "", anything but a string is an error.
bool readText(const Json& object, const char* name, std::string& out, std::string& why) {
    auto it = object.find(name);
    // A null member counts as absent, and out is cleared rather than left holding an earlier
    // value.
    if (it == object.end() || it->is_null()) {
        out.clear();
        return true;
    }
    if (!it->is_string()) {
        why = std::string("\"") + name + "\" is not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// This follows the rules of readText for numbers. Absent or null resets out, and integer and
// floating JSON numbers both pass is_number and are read as double.
bool readNumber(const Json& object, const char* name, std::optional<double>& out, std::string& why) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_number()) {
        why = std::string("\"") + name + "\" is not a number";
        return false;
    }
    out = it->get<double>();
    return true;
}

bool readTexts(const Json& object, const char* name, std::vector<std::string>& out, std::string& why) {
    // Out is cleared first, so on failure it keeps the strings read before the bad element. An
    // absent or null member gives an empty list.
    out.clear();
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_array()) {
        why = std::string("\"") + name + "\" is not a list";
        return false;
    }
    for (const auto& v : *it) {
        if (!v.is_string()) {
            why = std::string("\"") + name + "\" holds something other than text";
            return false;
        }
        out.push_back(v.get<std::string>());
    }
    return true;
}

// The members of a list of objects; a missing list is empty.
template <typename T, typename Read>
bool readList(const Json& doc, const char* name, std::vector<T>& out, std::string& why, Read read) {
    auto it = doc.find(name);
    if (it == doc.end()) return true;
    // Unlike the member readers, a null list is not taken as missing: it fails here.
    if (!it->is_array()) {
        why = std::string("\"") + name + "\" is not a list";
        return false;
    }
    size_t index = 0;
    for (const auto& item : *it) {
        T value;
        if (!item.is_object() || !read(item, value, why)) {
            // Here why is empty only when the item was not an object, because the readers set it
            // only when they fail.
            if (why.empty()) why = "not an object";
            // The reasons nest. A bad title in the second coupon of the fourth restaurant ends up
            // as restaurants[3]: coupons[1]: "title" is not a text.
            why = std::string(name) + "[" + std::to_string(index) + "]: " + why;
            return false;
        }
        // Items are appended to what out already holds, and the index counts from 0 within this
        // list only.
        out.push_back(std::move(value));
        ++index;
    }
    return true;
}

bool readPlace(const Json& j, DemoPlace& p, std::string& why) {
    // The && stops at the first member that fails, so why names only that member.
    return readText(j, "key", p.key, why) && readText(j, "name", p.name, why) &&
           readText(j, "parent", p.parent, why);
}

Json placeJson(const DemoPlace& p) { return Json{{"key", p.key}, {"name", p.name}, {"parent", p.parent}}; }

}  // namespace

const std::vector<RestaurantField>& restaurantFields() {
    // The function-local static is built once on first use, and C++ makes that first build
    // thread-safe. Each element string is both the JSON key and the feed element name.
    static const std::vector<RestaurantField> fields = {
        {"id", &DemoRestaurant::id},
        {"title", &DemoRestaurant::title},
        {"discount", &DemoRestaurant::discount},
        {"address", &DemoRestaurant::address},
        {"vouch", &DemoRestaurant::vouch},
        {"average", &DemoRestaurant::average},
        {"location", &DemoRestaurant::location},
        {"star", &DemoRestaurant::star},
        {"dish", &DemoRestaurant::dish},
        {"card", &DemoRestaurant::card},
        {"area", &DemoRestaurant::area},
        {"maindish", &DemoRestaurant::maindish},
        {"tel", &DemoRestaurant::tel},
        {"recomment", &DemoRestaurant::recomment},
        {"intro", &DemoRestaurant::intro},
        {"comment", &DemoRestaurant::comment},
        {"blog-cnt", &DemoRestaurant::blogCnt},
        {"pepsi", &DemoRestaurant::pepsi},
        {"service", &DemoRestaurant::service},
        {"produce", &DemoRestaurant::produce},
        {"traffic", &DemoRestaurant::traffic},
        {"park", &DemoRestaurant::park},
        {"shop-hours", &DemoRestaurant::hours},
        {"seat", &DemoRestaurant::seat},
    };
    return fields;
}

std::string toJson(const DemoData& data) {
    Json doc = Json::object();
    Json cities = Json::array();
    for (const auto& c : data.cities)
        cities.push_back(Json{{"key", c.key},
                              {"name", c.name},
                              {"latitude", optionalNumber(c.latitude)},
                              {"longitude", optionalNumber(c.longitude)},
                              {"hot", c.hot}});
    doc["cities"] = std::move(cities);
    Json districts = Json::array();
    for (const auto& d : data.districts) districts.push_back(placeJson(d));
    doc["districts"] = std::move(districts);
    Json areas = Json::array();
    for (const auto& a : data.areas) areas.push_back(placeJson(a));
    doc["areas"] = std::move(areas);
    Json cuisines = Json::array();
    for (const auto& c : data.cuisines) cuisines.push_back(Json{{"id", c.id}, {"name", c.name}});
    doc["cuisines"] = std::move(cuisines);
    Json restaurants = Json::array();
    for (const auto& r : data.restaurants) {
        Json j = Json::object();
        // The member pointer selects the field, so each text field is stored under its element
        // name in table order.
        for (const auto& f : restaurantFields()) j[f.element] = r.*f.member;
        j["city"] = r.city;
        j["place"] = r.placeKey;
        j["cuisine"] = r.cuisineId;
        j["latitude"] = optionalNumber(r.latitude);
        j["longitude"] = optionalNumber(r.longitude);
        j["styles"] = r.styles;
        Json coupons = Json::array();
        for (const auto& c : r.coupons)
            coupons.push_back(Json{{"discountid", c.id},
                                   {"title", c.title},
                                   {"content", c.content},
                                   {"usecard", c.usecard},
                                   {"usesms", c.usesms},
                                   {"pepsi", c.pepsi}});
        j["coupons"] = std::move(coupons);
        restaurants.push_back(std::move(j));
    }
    doc["restaurants"] = std::move(restaurants);
    // The text is indented by one space and non-ASCII text is not escaped. Invalid UTF-8 is
    // replaced rather than making dump throw, and a trailing newline is added.
    return doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<DemoData> fromJson(const std::string& text, std::string* error) {
    // With exceptions off, malformed text yields a discarded value, which is checked below instead
    // of caught.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        setError(error, "not a JSON object");
        return std::nullopt;
    }
    DemoData data;
    std::string why;
    // The lists are read in this order, and the && stops at the first failing list, so why holds
    // that one reason.
    bool ok =
        readList(doc, "cities", data.cities, why,
                 [](const Json& j, DemoCity& c, std::string& w) {
                     if (!readText(j, "key", c.key, w) || !readText(j, "name", c.name, w) ||
                         !readNumber(j, "latitude", c.latitude, w) || !readNumber(j, "longitude", c.longitude, w))
                         return false;
                     auto hot = j.find("hot");
                     // The flag is true only for a JSON true. A missing member or one of any other
                     // kind reads as false instead of failing.
                     c.hot = hot != j.end() && hot->is_boolean() && hot->get<bool>();
                     return true;
                 }) &&
        readList(doc, "districts", data.districts, why, readPlace) &&
        readList(doc, "areas", data.areas, why, readPlace) &&
        readList(doc, "cuisines", data.cuisines, why,
                 [](const Json& j, DemoCuisine& c, std::string& w) {
                     return readText(j, "id", c.id, w) && readText(j, "name", c.name, w);
                 }) &&
        readList(doc, "restaurants", data.restaurants, why, [](const Json& j, DemoRestaurant& r, std::string& w) {
            for (const auto& f : restaurantFields())
                if (!readText(j, f.element, r.*f.member, w)) return false;
            if (!readText(j, "city", r.city, w) || !readText(j, "place", r.placeKey, w) ||
                !readText(j, "cuisine", r.cuisineId, w) || !readNumber(j, "latitude", r.latitude, w) ||
                !readNumber(j, "longitude", r.longitude, w) || !readTexts(j, "styles", r.styles, w))
                return false;
            // A restaurant has both coordinates or neither. One without the other is rejected.
            if (r.latitude.has_value() != r.longitude.has_value()) {
                w = "a position needs both latitude and longitude";
                return false;
            }
            // A missing coupons member leaves the list empty. The nested readList writes its own
            // prefixed reason into w, and the outer list adds the restaurant's index.
            return readList(j, "coupons", r.coupons, w, [](const Json& cj, DemoCoupon& c, std::string& cw) {
                return readText(cj, "discountid", c.id, cw) && readText(cj, "title", c.title, cw) &&
                       readText(cj, "content", c.content, cw) && readText(cj, "usecard", c.usecard, cw) &&
                       readText(cj, "usesms", c.usesms, cw) && readText(cj, "pepsi", c.pepsi, cw);
            });
        });
    // On failure the partly filled data is dropped and only the reason is returned.
    if (!ok) {
        setError(error, why);
        return std::nullopt;
    }
    return data;
}

std::string demoFilePath(const std::string& dir) { return kit::files::join(dir, "demo.json"); }

// There are two failure reasons: the file cannot be read, or its text is not valid data, which is
// reported as the path followed by the reason.
std::optional<DemoData> loadDemoData(const std::string& dir, std::string* error) {
    const std::string path = demoFilePath(dir);
    auto text = kit::files::read(path);
    if (!text) {
        setError(error, "cannot read " + path);
        return std::nullopt;
    }
    std::string why;
    auto data = fromJson(*text, &why);
    if (!data) setError(error, path + ": " + why);
    return data;
}

bool saveDemoData(const DemoData& data, const std::string& dir, std::string* error) {
    // The folder is created first so that the write below has somewhere to go.
    if (!kit::files::makeDirectories(dir)) {
        setError(error, "cannot create " + dir);
        return false;
    }
    // The file is written through writeAtomic with permissions 0644. A failure here is reported
    // with the file path, not the folder.
    if (!kit::files::writeAtomic(demoFilePath(dir), toJson(data), 0644, false)) {
        setError(error, "cannot write " + demoFilePath(dir));
        return false;
    }
    return true;
}

}  // namespace razoz::devserver
