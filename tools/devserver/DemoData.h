#pragma once
// The demo data the local service answers from: the catalogue (cities, districts, areas,
// cuisines) and the restaurants, kept as one JSON file "demo.json" in the data folder.
#include <optional>
#include <string>
#include <vector>

namespace razoz::devserver {

struct DemoCity {
    std::string key;
    std::string name;
    std::optional<double> latitude, longitude;  // centre; none for a city without one
    bool hot = false;                           // one of the cities the city list shows first
};

// A district (parent = a city key) or a business area (parent = a district key; areas of
// a city without districts have the city key as parent).
struct DemoPlace {
    std::string key;
    std::string name;
    std::string parent;
};

struct DemoCuisine {
    std::string id;
    std::string name;
};

struct DemoCoupon {
    std::string id, title, content, usecard, usesms, pepsi;
};

// Every text field carries the restaurant feed's text as the service sends it.
struct DemoRestaurant {
    std::string id;
    std::string city;       // city key
    std::string placeKey;   // the most precise location key: area, district or city
    std::string cuisineId;  // "" when none
    std::optional<double> latitude, longitude;  // none when the service has no position

    std::string title, discount, address, vouch, average, area, star, dish, card, location, maindish,
        tel, intro, recomment, comment, blogCnt, pepsi, service, produce, traffic, park, hours, seat;

    std::vector<std::string> styles;  // occasions ("家庭聚会", ...) the nearby search filters on
    std::vector<DemoCoupon> coupons;
};

struct DemoData {
    std::vector<DemoCity> cities;
    std::vector<DemoPlace> districts;
    std::vector<DemoPlace> areas;
    std::vector<DemoCuisine> cuisines;
    std::vector<DemoRestaurant> restaurants;
};

// The feed element name of each text field, in the feed's order (the nearby search's
// "distance" is computed per request and is not stored).
struct RestaurantField {
    const char* element;
    std::string DemoRestaurant::*member;
};
const std::vector<RestaurantField>& restaurantFields();

// JSON text of the data and back; none (with a reason) when the text is not such data.
std::string toJson(const DemoData& data);
std::optional<DemoData> fromJson(const std::string& text, std::string* error = nullptr);

// DIR/demo.json.
std::string demoFilePath(const std::string& dir);
std::optional<DemoData> loadDemoData(const std::string& dir, std::string* error = nullptr);
bool saveDemoData(const DemoData& data, const std::string& dir, std::string* error = nullptr);

}  // namespace razoz::devserver
