#pragma once
// The base of the two stores of whole restaurant records in the user database: favourites
// (collectionFull) and recently viewed (browsinghistory). Both tables have the same columns;
// each store holds its own connection for its life. Statements are fixed per table.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/restaurant/model/Restaurant.h"

namespace kit {
class Database;
class ResultSet;
}

class RestaurantTableDao {
public:
    // The fixed statements of one table.
    struct Statements {
        const char* insert;
        const char* remove;
        const char* removeAll;
        const char* all;
        const char* load;
        const char* updateSelect;
    };

    virtual ~RestaurantTableDao();
    RestaurantTableDao(const RestaurantTableDao&) = delete;
    RestaurantTableDao& operator=(const RestaurantTableDao&) = delete;

    // Replaces the row of the restaurant's id (the new row gets a new, higher id).
    virtual bool insert(const Restaurant& restaurant);
    bool removeAll();
    // Every row, oldest write first; empty when none or when the table cannot be read.
    std::vector<RestaurantPtr> allItems();
    RestaurantPtr loadRestaurant(const std::string& shopID);
    bool updateSelect(bool selected, const std::string& shopID);

    bool isOpen() const;
    const std::shared_ptr<kit::Database>& database() const { return db_; }

    // A record from a row of either table (column names matched without regard to case).
    static RestaurantPtr restaurantFromRow(const kit::ResultSet& rs);

protected:
    // Opens Documents/user/user.db (the folder made when missing).
    explicit RestaurantTableDao(const Statements& statements);
    bool removeRow(const std::string& shopID);

    const Statements& statements_;
    std::shared_ptr<kit::Database> db_;
};
