/*
 * Reads and writes the user_history table through the user database opened at construction,
 * converting between table rows and Restaurant records. kColumns ties each stored column to a
 * Restaurant member, and both insert's argument list and fromRow walk it. Its order must therefore
 * match the column list of the insert statement, with selected appended last. Every method first
 * checks that the database opened, and answers false, nullptr or an empty list when it did not.
 */
#include "Classes/restaurant/model/HistoryDao.h"

#include "Classes/base/UserDatabase.h"
#include "kit/data/Database.h"

namespace {

// The stored texts in column order; upDown, traffic, park, hours and seat are not kept.
const std::pair<const char*, OptText Restaurant::*> kColumns[] = {
    {"shopID", &Restaurant::shopID},       {"title", &Restaurant::title},     {"discount", &Restaurant::discount},
    {"address", &Restaurant::address},     {"vouch", &Restaurant::vouch},     {"average", &Restaurant::average},
    {"area", &Restaurant::area},           {"star", &Restaurant::star},       {"dish", &Restaurant::dish},
    {"card", &Restaurant::card},           {"location", &Restaurant::location}, {"maindish", &Restaurant::maindish},
    {"tel", &Restaurant::tel},             {"intro", &Restaurant::intro},     {"recomment", &Restaurant::recomment},
    {"comment", &Restaurant::comment},     {"blogCnt", &Restaurant::blogCnt}, {"pepsi", &Restaurant::pepsi},
    {"distance", &Restaurant::distance},   {"service", &Restaurant::service}, {"produce", &Restaurant::produce}};

// A NULL column leaves its field absent rather than empty, and the five fields kColumns leaves out
// always come back absent.
RestaurantPtr fromRow(const kit::ResultSet& rs) {
    auto r = Restaurant::create();
    for (const auto& [column, field] : kColumns) {
        const kit::SqlValue v = rs.value(column);
        if (!v.isNull()) (*r).*field = v.toText();
    }
    // Only the text "1" reads as selected; any other value gives false.
    r->selected = rs.value("selected").toText() == "1";
    return r;
}

}  // namespace

HistoryDao::HistoryDao() : db_(UserDatabase::open()) {}

HistoryDao::~HistoryDao() {
    if (db_) db_->close();
}

bool HistoryDao::insert(const Restaurant& r) {
    if (!db_) return false;
    std::vector<kit::SqlValue> args;
    // An absent field binds as SQL NULL, so it reads back absent through fromRow.
    for (const auto& [column, field] : kColumns) args.emplace_back(r.*field ? kit::SqlValue(*(r.*field)) : kit::SqlValue());
    args.emplace_back(std::string(r.selected ? "1" : "0"));
    // Because shopID is UNIQUE, replace removes an earlier row of the same shop and inserts a new
    // one under a fresh id, which keeps one row per restaurant with the latest write last.
    return db_->executeUpdateWithArguments(
        "replace into user_history (shopID,title,discount,address,vouch,average,area,star,dish,card,location,maindish,"
        "tel,intro,recomment,comment,blogCnt,pepsi,distance,service,produce,selected) values "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        args);
}

bool HistoryDao::removeHistory() { return db_ && db_->executeUpdate("delete from user_history"); }

RestaurantPtr HistoryDao::loadRestaurant(const std::string& shopID) {
    if (!db_) return nullptr;
    // The order by id desc picks the newest id, which is the latest write of that shop.
    auto rs = db_->executeQuery("select * from user_history where shopID=? order by id desc limit 1", shopID);
    if (!rs.next()) return nullptr;
    return fromRow(rs);
}

std::vector<RestaurantPtr> HistoryDao::allItems() {
    std::vector<RestaurantPtr> out;
    if (!db_) return out;
    // No order is asked for, so the rows come in whatever order the database gives.
    auto rs = db_->executeQuery("SELECT * FROM user_history ");
    while (rs.next()) out.push_back(fromRow(rs));
    rs.close();
    return out;
}

kit::ResultSet HistoryDao::executeQuery(const std::string& sql) {
    if (!db_) return kit::ResultSet::failure(-1, "no user database");
    return db_->executeQuery(sql);
}
