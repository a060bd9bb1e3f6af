#pragma once
// Read-only stores over the restaurant catalogue database ("food.sqlite"): cities,
// districts, areas and cuisines as picker rows and small records. Every statement is
// fixed here; callers pass values only. A failed query gives an empty list.
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "Classes/restaurant/model/Location.h"

namespace kit {
class Database;
}

// A picker row: the text shown and the key sent to the service.
struct PickItem {
    std::string itemName;
    std::string itemId;
    // Name first; the named factory keeps it from being swapped with TbLocation's order.
    static PickItem withNameAndId(std::string name, std::string id) { return {std::move(name), std::move(id)}; }
};

struct TbLocation {
    std::string key;
    std::string name;
    bool next = false;
    static TbLocation withKeyAndName(std::string key, std::string name, bool next = false) {
        return {std::move(key), std::move(name), next};
    }
};

struct TbDish {
    std::string dishId;
    std::string dishName;
    static TbDish withIdAndName(std::string id, std::string name) { return {std::move(id), std::move(name)}; }
};

class BaseDao {
public:
    explicit BaseDao(std::shared_ptr<kit::Database> db) : db(std::move(db)) {}
    virtual ~BaseDao() = default;
    // The subclass's table, for the fixed statements.
    virtual std::string table() const { return {}; }
    // The statement of a fixed pattern with "%@" standing for the table; empty for the base.
    std::string setTable(std::string_view pattern) const;

protected:
    std::shared_ptr<kit::Database> db;
};

class TbLocationDao : public BaseDao {
public:
    using BaseDao::BaseDao;
    std::string table() const override { return "fd_location"; }
    // Children (districts of a city, areas of a district) of the parent key.
    std::vector<PickItem> pickerItems(const std::string& parentKey) const;
    std::vector<TbLocation> allDistrict(const std::string& cityKey) const;
    std::vector<TbLocation> allArea(const std::string& districtKey) const;

private:
    std::vector<TbLocation> children(const std::string& parentKey) const;
};

class TbCityDao : public BaseDao {
public:
    using BaseDao::BaseDao;
    std::string table() const override { return "fd_city"; }
    std::vector<TbLocation> allCity() const;
    // The eight fixed cities, in their fixed order.
    static std::vector<TbLocation> cityOfSubject();
    static std::vector<PickItem> pickerItemsOfSubject();
};

class TbDishDao : public BaseDao {
public:
    using BaseDao::BaseDao;
    std::string table() const override { return "fd_dish"; }
    static constexpr const char* kAllCuisinesId = "104001";
    std::vector<TbDish> allDish() const;
    // Every cuisine but the "all cuisines" row.
    std::vector<PickItem> pickerItems() const;
};

// Its own handle on Documents/"food.sqlite", opened read-only for one question.
class FdAllCity {
public:
    FdAllCity();
    explicit FdAllCity(const std::string& path);
    ~FdAllCity();
    bool isOpen() const;
    // Appends every covered city to the list and returns it.
    std::vector<LocationPtr>& allCitys(std::vector<LocationPtr>& list);
    // Appends the hot cities to the list and returns it.
    std::vector<LocationPtr>& getCitys(std::vector<LocationPtr>& list);

private:
    std::unique_ptr<kit::Database> db_;
};
