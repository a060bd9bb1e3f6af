#pragma once
// Entries of the catalogue: cities, districts and areas by their location keys.
#include <memory>
#include <optional>
#include <string>

class Location {
public:
    virtual ~Location() = default;
    std::optional<std::string> key;
    std::optional<std::string> name;
    // "0" means the entry has no finer level.
    std::optional<std::string> next;
};
using LocationPtr = std::shared_ptr<Location>;

class City : public Location {};
class District : public Location {};
class Area : public Location {};
class DiscountArea : public Location {
public:
    std::optional<std::string> discount;
};

// A cuisine of the dish list.
struct Food {
    std::optional<std::string> foodID;
    std::optional<std::string> name;
};
using FoodPtr = std::shared_ptr<Food>;
