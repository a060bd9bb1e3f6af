#pragma once
// A second store of viewed restaurants (table user_history of the user database): one row per
// restaurant, the latest write last.
#include <memory>
#include <vector>

#include "Classes/restaurant/model/Restaurant.h"

namespace kit {
class Database;
class ResultSet;
}  // namespace kit

class HistoryDao {
public:
    static constexpr const char* kCreateTable =
        "CREATE TABLE IF NOT EXISTS user_history (id INTEGER PRIMARY KEY AUTOINCREMENT, shopID TEXT UNIQUE, title TEXT, "
        "discount TEXT, address TEXT, vouch TEXT, average TEXT, area TEXT, star TEXT, dish TEXT, card TEXT, location "
        "TEXT, maindish TEXT, tel TEXT, intro TEXT, recomment TEXT, comment TEXT, blogCnt TEXT, pepsi TEXT, distance "
        "TEXT, service TEXT, produce TEXT, selected TEXT)";

    HistoryDao();
    ~HistoryDao();
    HistoryDao(const HistoryDao&) = delete;
    HistoryDao& operator=(const HistoryDao&) = delete;

    bool insert(const Restaurant& restaurant);
    bool removeHistory();
    // The latest row of the restaurant; nothing when none.
    RestaurantPtr loadRestaurant(const std::string& shopID);
    std::vector<RestaurantPtr> allItems();
    // Any query without arguments on the store's database; a failure reads as no rows.
    kit::ResultSet executeQuery(const std::string& sql);

private:
    std::shared_ptr<kit::Database> db_;
};
