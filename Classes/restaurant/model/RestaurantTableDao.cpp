/*
 * Implements the two stores of whole restaurant records, which differ only in their fixed
 * statements. A single column table drives both sides: insert binds each field by position from
 * it, and restaurantFromRow reads each field back by name. The favourites store copies an old
 * `collection` table into its new one when it is constructed. The history store refuses records
 * with no shop id or title.
 */
#include "Classes/restaurant/model/RestaurantTableDao.h"

#include "Classes/base/UserDatabase.h"
#include "Classes/restaurant/model/BrowsingHistoryDao.h"
#include "Classes/restaurant/model/CollectionDao.h"
#include "kit/data/Database.h"
#include "kit/data/ResultSet.h"
#include "kit/foundation/Log.h"

using kit::SqlValue;

namespace {

// Shared by both insert statements: 27 columns and 27 placeholders, in the same order as kColumns,
// since insert binds arguments by position.
#define RESTAURANT_COLUMNS                                                                                        \
    "(shopId,title,discount,address,vouch,average,area,star,dish,card,location,maindish,tel,intro,recomment,"   \
    "comment,blogCnt,pepsi,distance,service,produce,selected,upDown, traffic, park, hours, seat) "                \
    "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"

// The load statement keeps only the row with the highest id for a shop.
const RestaurantTableDao::Statements kCollection{
    "replace into collectionFull " RESTAURANT_COLUMNS,
    "delete from collectionFull where shopID=?",
    "delete from collectionFull",
    "SELECT * FROM collectionFull ",
    "select * from collectionFull where shopID=? order by id desc limit 1",
    "update collectionFull set selected=? where shopID=?",
};

const RestaurantTableDao::Statements kHistory{
    "replace into browsinghistory " RESTAURANT_COLUMNS,
    "delete from browsinghistory where shopID=?",
    "delete from browsinghistory",
    "SELECT * FROM browsinghistory ",
    "select * from browsinghistory where shopID=? order by id desc limit 1",
    "update browsinghistory set selected=? where shopID=?",
};

#undef RESTAURANT_COLUMNS

// Column name and field, in the order of the columns of the insert statement.
struct Column {
    const char* name;
    OptText Restaurant::*field;  // null for `selected`
};
// The order must match RESTAURANT_COLUMNS exactly. `selected` is the one bool column, so it has no
// text field and is handled separately in insert and restaurantFromRow.
const Column kColumns[] = {
    {"shopId", &Restaurant::shopID},   {"title", &Restaurant::title},       {"discount", &Restaurant::discount},
    {"address", &Restaurant::address}, {"vouch", &Restaurant::vouch},       {"average", &Restaurant::average},
    {"area", &Restaurant::area},       {"star", &Restaurant::star},         {"dish", &Restaurant::dish},
    {"card", &Restaurant::card},       {"location", &Restaurant::location}, {"maindish", &Restaurant::maindish},
    {"tel", &Restaurant::tel},         {"intro", &Restaurant::intro},       {"recomment", &Restaurant::recomment},
    {"comment", &Restaurant::comment}, {"blogCnt", &Restaurant::blogCnt},   {"pepsi", &Restaurant::pepsi},
    {"distance", &Restaurant::distance}, {"service", &Restaurant::service}, {"produce", &Restaurant::produce},
    {"selected", nullptr},             {"upDown", &Restaurant::upDown},     {"traffic", &Restaurant::traffic},
    {"park", &Restaurant::park},       {"hours", &Restaurant::hours},       {"seat", &Restaurant::seat},
};

// A column the row lacks, or a NULL value, gives an absent field instead of an error. This lets
// rows of the older `collection` table, which has fewer columns, still be read.
OptText textColumn(const kit::ResultSet& rs, const char* name) {
    if (rs.columnIndex(name) < 0 || rs.isNull(name)) return std::nullopt;
    return rs.text(name);
}

}  // namespace

// statements_ is a reference, so the Statements passed in must outlive the store; the namespace
// constants above do.
RestaurantTableDao::RestaurantTableDao(const Statements& statements)
    : statements_(statements), db_(UserDatabase::open()) {}

RestaurantTableDao::~RestaurantTableDao() {
    if (db_) db_->close();
}

bool RestaurantTableDao::isOpen() const { return db_ && db_->isOpen(); }

bool RestaurantTableDao::insert(const Restaurant& r) {
    std::vector<SqlValue> args;
    args.reserve(std::size(kColumns));
    // Non-null fields bind their optional text; the null entry binds the record's `selected` flag.
    for (const Column& c : kColumns) args.push_back(c.field ? SqlValue(r.*(c.field)) : SqlValue(r.selected));
    return db_->executeUpdateWithArguments(statements_.insert, args);
}

bool RestaurantTableDao::removeRow(const std::string& shopID) { return db_->executeUpdate(statements_.remove, shopID); }

bool RestaurantTableDao::removeAll() { return db_->executeUpdate(statements_.removeAll); }

std::vector<RestaurantPtr> RestaurantTableDao::allItems() {
    std::vector<RestaurantPtr> out;
    auto rs = db_->executeQuery(statements_.all);
    while (rs.next()) out.push_back(restaurantFromRow(rs));
    return out;
}

RestaurantPtr RestaurantTableDao::loadRestaurant(const std::string& shopID) {
    auto rs = db_->executeQuery(statements_.load, shopID);
    // Only the first row is used; the load statement already returns at most one.
    return rs.next() ? restaurantFromRow(rs) : nullptr;
}

bool RestaurantTableDao::updateSelect(bool selected, const std::string& shopID) {
    return db_->executeUpdate(statements_.updateSelect, selected, shopID);
}

RestaurantPtr RestaurantTableDao::restaurantFromRow(const kit::ResultSet& rs) {
    auto r = Restaurant::create();
    for (const Column& c : kColumns) {
        if (c.field) (*r).*(c.field) = textColumn(rs, c.name);
        else r->selected = rs.columnIndex("selected") >= 0 && rs.boolean("selected");
    }
    return r;
}

// --- favourites

CollectionDao::CollectionDao() : RestaurantTableDao(kCollection) {
    // The copy is attempted only when the connection opened.
    if (isOpen()) carryOverOldCollection();
}

// The whole copy runs in one transaction. If any insert, the drop or the commit fails, everything
// is rolled back, leaving the old table as it was. An unreadable old table is left in place
// without a write.
void CollectionDao::carryOverOldCollection() {
    if (!db_->tableExists("collection")) return;
    kit::Transaction tx(*db_);
    if (!tx.active()) return;
    auto rs = db_->executeQuery("SELECT * FROM collection");
    if (!rs.ok()) {
        kit::Log::warning("favourites: the old table cannot be read; it stays");
        return;
    }
    bool allWritten = true;
    while (rs.next()) {
        auto r = restaurantFromRow(rs);
        // The old table had no such columns.
        r->traffic = r->park = r->hours = r->seat = std::string();
        if (!insert(*r)) allWritten = false;
    }
    // The read on the old table is closed before that table is dropped.
    rs.close();
    if (!allWritten || !db_->executeUpdate("drop table if exists collection") || !tx.commit()) {
        kit::Log::warning("favourites: carrying the old table over failed; it stays as it was");
        tx.rollback();
    }
}

// --- history

BrowsingHistoryDao::BrowsingHistoryDao() : RestaurantTableDao(kHistory) {}

bool BrowsingHistoryDao::insert(const Restaurant& r) {
    // A record with a missing or empty shop id or title is not written, and the call returns
    // false.
    if (!r.shopID || r.shopID->empty() || !r.title || r.title->empty()) return false;
    return RestaurantTableDao::insert(r);
}
