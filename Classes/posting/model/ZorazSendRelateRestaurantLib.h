#pragma once
// The restaurants chosen for earlier posts: Documents/"zoraz-send-relate-restaurant-cache", a
// keyed archive of {"relateDate", "restaurant"} items, newest first, one per restaurant id
// (every restaurant known only to a post, id "0", is one item). Choices are written one after
// another on one worker, each replacing the file whole.
#include <memory>
#include <vector>

class Restaurant;

struct RelateRestaurantItem {
    double relateDate = 0;  // seconds since 1970
    std::shared_ptr<Restaurant> restaurant;
};

class ZorazSendRelateRestaurantLib {
public:
    static std::string path();
    // Records a choice (nothing for no restaurant); returns at once.
    static void addRestaurant(const std::shared_ptr<Restaurant>& restaurant, double date);
    // The steps of a recording, on the calling thread.
    static void addItem(const RelateRestaurantItem& item);
    static void sortDescending(std::vector<RelateRestaurantItem>& list);
    static bool saveToFile(const std::vector<RelateRestaurantItem>& list);
    // The history as stored (empty when missing or unreadable).
    static std::vector<RelateRestaurantItem> load();
    // Waits until every recording asked for so far is written (tests and the picker's reads).
    static void waitUntilWritten();
};
