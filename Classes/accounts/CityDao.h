#pragma once
// The member regions of the catalogue's user_city table: the cities of a province as picker rows
// and the text of a region id (6 digits a province, 9 a city under its province). Ids are bound,
// never pasted into a statement.
#include <string>
#include <vector>

#include "Classes/restaurant/model/CatalogueStores.h"

class CityDao : public BaseDao {
public:
    using BaseDao::BaseDao;
    // The catalogue database of the application delegate.
    CityDao();
    std::string table() const override { return "user_city"; }

    // A row "请选择" carrying the province id, then the province's cities in table order.
    std::vector<PickItem> citys(const std::string& provinceId) const;
    // "" for an empty id or another length; "province city" for a city.
    std::string getStrByLid(const std::string& lid) const;
    bool insert(const std::string& name, const std::string& itemId, const std::string& pid);

private:
    std::string nameOf(const std::string& itemId) const;
};
