/*
 * Reads the catalogue of cities, districts, areas and dishes from SQLite, and keeps a fixed list
 * of subject cities in code. Each reader runs its query through one helper and turns every row
 * into a model or picker item. When the database is missing, that helper yields a result with no
 * rows, so every reader returns an empty list. FdAllCity opens its own file read-only and appends
 * rows to lists the caller owns.
 */
#include "Classes/restaurant/model/CatalogueStores.h"

#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace {

// Kept in this order, the eight subject cities are returned by cityOfSubject and
// pickerItemsOfSubject without touching any database.
const std::vector<std::pair<const char*, const char*>> kSubjectCities = {
    {"101029001", "广州"}, {"101001001", "北京"}, {"101003001", "上海"}, {"101022001", "成都"},
    {"101029011", "东莞"}, {"101012007", "苏州"}, {"101018001", "南昌"}, {"101010001", "济南"},
};

kit::ResultSet query(kit::Database* db, std::string_view sql, const std::vector<kit::SqlValue>& args = {}) {
    // A missing database gives a failed result whose next() is assumed to yield nothing, so the
    // loops that call this return empty lists.
    if (!db) return kit::ResultSet::failure(0, "no database");
    return db->executeQueryWithArguments(sql, args);
}

}  // namespace

// Only the first "%@" is replaced; with a table named t, "SELECT * FROM %@" becomes "SELECT * FROM
// t". A subclass with no table name gets empty SQL.
std::string BaseDao::setTable(std::string_view pattern) const {
    const std::string name = table();
    if (name.empty()) return {};
    std::string sql(pattern);
    if (auto at = sql.find("%@"); at != std::string::npos) sql.replace(at, 2, name);
    return sql;
}

// Districts and areas share this one query: allDistrict passes a city key, allArea a district key,
// and each gets the rows whose parentId matches.
std::vector<TbLocation> TbLocationDao::children(const std::string& parentKey) const {
    std::vector<TbLocation> out;
    auto rs = query(db.get(), "SELECT * FROM fd_location WHERE parentId=?", {kit::SqlValue(parentKey)});
    while (rs.next()) out.push_back(TbLocation::withKeyAndName(rs.text("keyId"), rs.text("name")));
    return out;
}

std::vector<PickItem> TbLocationDao::pickerItems(const std::string& parentKey) const {
    std::vector<PickItem> out;
    for (auto& l : children(parentKey)) out.push_back(PickItem::withNameAndId(std::move(l.name), std::move(l.key)));
    return out;
}

std::vector<TbLocation> TbLocationDao::allDistrict(const std::string& cityKey) const { return children(cityKey); }

std::vector<TbLocation> TbLocationDao::allArea(const std::string& districtKey) const { return children(districtKey); }

std::vector<TbLocation> TbCityDao::allCity() const {
    std::vector<TbLocation> out;
    auto rs = query(db.get(), setTable("SELECT * FROM %@"));
    while (rs.next()) out.push_back(TbLocation::withKeyAndName(rs.text("keyId"), rs.text("name")));
    return out;
}

std::vector<TbLocation> TbCityDao::cityOfSubject() {
    std::vector<TbLocation> out;
    for (const auto& [key, name] : kSubjectCities) out.push_back(TbLocation::withKeyAndName(key, name));
    return out;
}

std::vector<PickItem> TbCityDao::pickerItemsOfSubject() {
    std::vector<PickItem> out;
    for (const auto& [key, name] : kSubjectCities) out.push_back(PickItem::withNameAndId(name, key));
    return out;
}

std::vector<TbDish> TbDishDao::allDish() const {
    std::vector<TbDish> out;
    auto rs = query(db.get(), setTable("SELECT * FROM %@"));
    while (rs.next()) out.push_back(TbDish::withIdAndName(rs.text("dishId"), rs.text("name")));
    return out;
}

std::vector<PickItem> TbDishDao::pickerItems() const {
    std::vector<PickItem> out;
    for (auto& d : allDish()) {
        // The "all cuisines" row stays in allDish but is left out of the picker.
        if (d.dishId == kAllCuisinesId) continue;
        out.push_back(PickItem::withNameAndId(std::move(d.dishName), std::move(d.dishId)));
    }
    return out;
}

FdAllCity::FdAllCity() : FdAllCity(kit::files::join(kit::Paths::documents(), "food.sqlite")) {}

// The documents folder is created first so the path's directory exists. A failed read-only open
// drops db_, which makes isOpen false and leaves every later read empty.
FdAllCity::FdAllCity(const std::string& path) {
    kit::files::makeDirectories(kit::Paths::documents());
    db_ = std::make_unique<kit::Database>(path);
    // The catalogue is only read here; never create an empty file in its place.
    if (!db_->open(kit::Database::OpenMode::ReadOnly)) db_.reset();
}

FdAllCity::~FdAllCity() = default;

bool FdAllCity::isOpen() const { return db_ != nullptr; }

namespace {
// Rows are appended without clearing the list, so calling twice lists every location twice. The
// same list is returned so calls can be chained.
std::vector<LocationPtr>& appendLocations(kit::Database* db, std::string_view sql, std::vector<LocationPtr>& list) {
    auto rs = query(db, sql);
    while (rs.next()) {
        auto l = std::make_shared<Location>();
        l->name = rs.text("name");
        l->key = rs.text("keyId");
        list.push_back(std::move(l));
    }
    return list;
}
}  // namespace

std::vector<LocationPtr>& FdAllCity::allCitys(std::vector<LocationPtr>& list) {
    return appendLocations(db_.get(), "select * from fd_all_city", list);
}

std::vector<LocationPtr>& FdAllCity::getCitys(std::vector<LocationPtr>& list) {
    return appendLocations(db_.get(), "select * from fd_city", list);
}
