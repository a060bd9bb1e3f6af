#pragma once
// The restaurants recently viewed (table browsinghistory).
#include "Classes/restaurant/model/RestaurantTableDao.h"

class BrowsingHistoryDao : public RestaurantTableDao {
public:
    BrowsingHistoryDao();
    // Refuses (false, nothing written) a restaurant without id or title.
    bool insert(const Restaurant& restaurant) override;
    bool removeBrowsingHistory(const std::string& shopID) { return removeRow(shopID); }
};
