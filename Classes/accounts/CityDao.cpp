/*
 * Reads and writes the user_city table of the database held by AppState, which the default
 * constructor takes. When there is no database, each method falls back to a default: the
 * placeholder row alone, an empty name, or false.
 */
#include "Classes/accounts/CityDao.h"

#include "Classes/base/AppState.h"
#include "kit/data/Database.h"

namespace {
std::shared_ptr<kit::Database> catalogue() {
    auto app = AppState::shared();
    return app ? app->db : nullptr;
}
}  // namespace

CityDao::CityDao() : BaseDao(catalogue()) {}

std::vector<PickItem> CityDao::citys(const std::string& provinceId) const {
    std::vector<PickItem> out{PickItem::withNameAndId("请选择", provinceId)};
    if (!db) return out;
    auto rs = db->executeQuery("select * from user_city where pid=?", provinceId);
    while (rs.next()) out.push_back(PickItem::withNameAndId(rs.text("itemName"), rs.text("itemId")));
    return out;
}

std::string CityDao::nameOf(const std::string& itemId) const {
    std::string name;
    if (!db) return name;
    auto rs = db->executeQuery("select * from user_city where itemId=?", itemId);
    while (rs.next()) name = rs.text("itemName");  // the last row wins
    return name;
}

std::string CityDao::getStrByLid(const std::string& lid) const {
    // A 6-character id is looked up as it stands. A 9-character id such as "123456789" becomes the
    // name of "123456", then a space, then the name of "123456789". Any other length gives "".
    if (lid.size() == 6) return nameOf(lid);
    if (lid.size() == 9) return nameOf(lid.substr(0, 6)) + " " + nameOf(lid);
    return "";
}

bool CityDao::insert(const std::string& name, const std::string& itemId, const std::string& pid) {
    return db && db->executeUpdate("insert into user_city (itemName,itemId,pid) values(?,?,?)", name, itemId, pid);
}
