#include "Classes/restaurant/model/SearchRecordDao.h"

#include <optional>

#include "Classes/base/UserDatabase.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace {
constexpr const char* kCreateTable =
    "create table if not exists searchRecord (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,"
    "shopName text UNIQUE);";
// A word stored already is the common case, not a fault: it is skipped without an error.
constexpr const char* kInsert = "insert or ignore into searchRecord (shopName) values (?)";
constexpr const char* kDeleteAll = "delete from searchRecord";
constexpr const char* kNewestFirst = "select shopName from searchRecord order by id desc";
// The unique index on shopName would otherwise let SQLite answer in name order.
constexpr const char* kOldestFirst = "select shopName from searchRecord order by id";

// Adds the word; false when it is stored already or on failure.
bool insertWord(kit::Database& db, const std::string& word) {
    auto lock = db.hold();  // the change count must be this insert's
    return db.executeUpdate(kInsert, word) && db.changes() == 1;
}

// The stored words in the query's order; nothing when the read broke off.
std::optional<std::vector<std::string>> selectWords(kit::Database& db, const char* query) {
    auto rows = db.executeQuery(query);
    if (!rows.ok()) return std::nullopt;
    std::vector<std::string> words;
    while (rows.next()) {
        if (!rows.isNull(0)) words.push_back(rows.text(0));
    }
    return words;
}
}  // namespace

bool SearchRecordDao::createTable(kit::Database& db) { return db.executeStatements(kCreateTable); }

// ---- SearchRecordDao

std::string SearchRecordDao::databasePath() { return UserDatabase::path(); }

SearchRecordDao::SearchRecordDao() : db(UserDatabase::open()) {
    // Start-up makes the table; a home that skipped it still gets a working store.
    if (db->isOpen()) createTable(*db);
}

SearchRecordDao::~SearchRecordDao() = default;

bool SearchRecordDao::isOpen() const { return db && db->isOpen(); }

bool SearchRecordDao::insert(const std::string& word) { return isOpen() && insertWord(*db, word); }

bool SearchRecordDao::removeAll() { return isOpen() && db->executeUpdate(kDeleteAll); }

std::vector<std::string> SearchRecordDao::allItems() {
    if (!isOpen()) return {};
    return selectWords(*db, kNewestFirst).value_or(std::vector<std::string>{});
}

// ---- ShopRecordDao

ShopRecordDao::ShopRecordDao() = default;
ShopRecordDao::~ShopRecordDao() { closeDatabase(); }

std::string ShopRecordDao::databasePath() { return kit::files::join(kit::Paths::documents(), kFileName); }

bool ShopRecordDao::createDatabase() {
    if (database) return true;
    kit::files::makeDirectories(kit::Paths::documents());
    const std::string path = databasePath();
    auto db = std::make_unique<kit::Database>(path);
    if (!kit::files::ensurePrivateFile(path) || !db->open()) {
        kit::Log::warning(std::string("search words: cannot open ") + kFileName);
        return false;
    }
    database = std::move(db);
    return true;
}

bool ShopRecordDao::createTable() {
    if (database && SearchRecordDao::createTable(*database)) return true;
    closeDatabase();
    return false;
}

std::vector<std::string>& ShopRecordDao::selectSearchRecord(std::vector<std::string>& recordArr) {
    if (!database) return recordArr;
    // A read that broke off leaves the list as it was.
    if (auto words = selectWords(*database, kOldestFirst))
        recordArr.insert(recordArr.end(), words->begin(), words->end());
    return recordArr;
}

bool ShopRecordDao::addSearchRecord(const std::string& word) { return database && insertWord(*database, word); }

bool ShopRecordDao::deleteSearchRecord() { return database && database->executeUpdate(kDeleteAll); }

void ShopRecordDao::closeDatabase() {
    if (!database) return;
    database->close();
    database.reset();
}
