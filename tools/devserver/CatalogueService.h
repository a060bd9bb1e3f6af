#pragma once
// The community service's catalogue endpoints over the demo data: restaurant search,
// full-text search, hot information, districts and areas, business areas, dishes, nearby
// by GPS, city by GPS and the city lists. Answers a request target ("/path?query", the
// query as sent) with a status and an XML body; no sockets here.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/net/UrlEncoding.h"
#include "tools/devserver/DemoData.h"

namespace razoz::devserver {

struct Reply {
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    std::string body;
};

// A query's parameters in order, each value decoded from its escapes in the endpoint's
// encoding, or in the other one when the bytes are not valid in the first.
class Query {
public:
    static std::optional<Query> parse(std::string_view raw, kit::url::Encoding preferred);

    // The last value of the name ("" when absent).
    std::string get(const std::string& name) const;
    bool has(const std::string& name) const;
    // Whether any value of the name is `value` (a filter may be sent twice).
    bool any(const std::string& name, const std::string& value) const;

    std::vector<std::pair<std::string, std::string>> params;
};

class CatalogueService {
public:
    static constexpr const char* kMobileApi = "/dedide/dodoziva/MobileAPI/FoodSearch/";
    static constexpr const char* kFoodIphone = "/dedide/dodoziva/food_iphone/";
    static constexpr const char* kTamSel = "/dedide/dodoziva/API/tam_sel/";
    // Rows per page when "l" is absent, and the most one page gives.
    static constexpr size_t kDefaultPage = 10;
    static constexpr size_t kMaxPage = 1000;
    // Radius of the nearby search in metres when "d" is absent.
    static constexpr double kDefaultRadius = 1000;
    // A position farther than this from every city centre has no city.
    static constexpr double kCityReach = 100000;

    explicit CatalogueService(DemoData data);

    Reply get(std::string_view target) const;
    // Every path answered, in a stable order.
    std::vector<std::string> paths() const;
    const DemoData& data() const { return data_; }

private:
    using Handler = Reply (CatalogueService::*)(const Query&) const;
    struct Endpoint {
        std::string path;
        kit::url::Encoding encoding;
        Handler handler;
    };

    Reply search(const Query& q) const;
    Reply fullTextSearch(const Query& q) const;
    Reply hotInfo(const Query& q) const;
    Reply areas(const Query& q) const;
    Reply circles(const Query& q) const;
    Reply dishes(const Query& q) const;
    Reply nearby(const Query& q) const;
    Reply cityByGps(const Query& q) const;
    Reply cityList(const Query& q) const;
    // A restaurant reported by a member: queued for review (nothing is kept).
    Reply addRestaurant(const Query& q) const;

    DemoData data_;
    std::vector<Endpoint> endpoints_;
};

}  // namespace razoz::devserver
