#pragma once
// The featured topics of the demo service: a few topics per city, each about a handful of its
// demo restaurants, made from the demo data under a fixed seed so every run serves the same.
// Answers the topic list, a topic's page of items, a topic's restaurants (the restaurant
// feed) and the topic pictures (JPEG). Addresses in the replies point back at the request's
// host.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/devserver/CatalogueService.h"
#include "tools/devserver/DemoData.h"

namespace razoz::devserver {

struct DemoTopicItem {
    std::string picture;  // picture name under the topic picture path
    std::string content;
};

struct DemoTopic {
    std::string id;
    std::string title;
    std::string description;
    std::string placeKey;   // the district or area its restaurants share, else the city
    std::string cuisineId;  // the cuisine its restaurants share, "" when mixed
    std::vector<size_t> restaurants;  // indexes into the demo data
    std::vector<DemoTopicItem> items;
};

class TopicService {
public:
    static constexpr const char* kList = "/dedide/dodoziva/MobileAPI/FoodSearch/discover_list_ss.php";
    static constexpr const char* kContent = "/dedide/dodoziva/MobileAPI/FoodSearch/get_res_fresh_topic_content.php";
    static constexpr const char* kRelated = "/dedide/dodoziva/MobileAPI/FoodSearch/discover_relate.php";
    static constexpr const char* kPictures = "/demo/topics/";

    explicit TopicService(const DemoData& data);

    // The reply when the target ("/path?query") is one of these endpoints; host is the
    // request's "Host" header.
    std::optional<Reply> get(std::string_view target, const std::string& host) const;
    const std::vector<DemoTopic>& topics() const { return topics_; }

private:
    Reply list(const Query& q, const std::string& host) const;
    Reply content(const Query& q, const std::string& host) const;
    Reply related(const Query& q) const;
    const DemoTopic* find(const std::string& id) const;

    DemoData data_;
    std::vector<DemoTopic> topics_;
};

}  // namespace razoz::devserver
