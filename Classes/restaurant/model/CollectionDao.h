#pragma once
// The favourite restaurants (table collectionFull). Making the store carries the favourites of
// the older table collection over, once.
#include "Classes/restaurant/model/RestaurantTableDao.h"

class CollectionDao : public RestaurantTableDao {
public:
    CollectionDao();
    bool removeCollection(const std::string& shopID) { return removeRow(shopID); }

private:
    // All rows or none: the old table goes only when every row was written.
    void carryOverOldCollection();
};
