/*
 * Keeps a list of searched words in an SQLite table through two classes that share the same SQL.
 * SearchRecordDao works through kit::Database on documents/user/user.db, and ShopRecordDao drives
 * the sqlite3 C interface directly on its own file under documents. Both create the table when it
 * is absent, add one word per insert, list the words and delete them all. The shopName column is
 * UNIQUE, so adding a word that is already stored fails and reports false, and that word keeps its
 * earlier id and place in the order. ShopRecordDao needs createDatabase before its other calls;
 * while no handle is open, its reads and writes return false or leave the list unchanged.
 */
#include "Classes/restaurant/SearchRecordDao.h"

#include <sqlite3.h>

#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace {
// id grows with each insert, so it records insertion order, and both selects sort by it.
constexpr const char* kCreateTable =
    "create table if not exists searchRecord (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,"
    "shopName text UNIQUE);";
constexpr const char* kInsert = "insert into searchRecord (shopName) values (?)";
constexpr const char* kDeleteAll = "delete from searchRecord";
constexpr const char* kNewestFirst = "select shopName from searchRecord order by id desc";
// The unique index on shopName would otherwise let SQLite answer in name order.
constexpr const char* kOldestFirst = "select shopName from searchRecord order by id";
}  // namespace

// ---- SearchRecordDao

std::string SearchRecordDao::databasePath() {
    return kit::files::join(kit::files::join(kit::Paths::documents(), "user"), "user.db");
}

// The folder is made first because the database file is placed inside it. If open fails, db still
// exists but isOpen() is false, so every later call returns false or an empty list.
SearchRecordDao::SearchRecordDao() {
    const auto folder = kit::files::join(kit::Paths::documents(), "user");
    if (!kit::files::isDirectory(folder)) kit::files::makeDirectories(folder);
    db = std::make_unique<kit::Database>(databasePath());
    if (!db->open()) return;
    // Start-up makes the table; a home that skipped it still gets a working store.
    db->executeStatements(kCreateTable);
}

SearchRecordDao::~SearchRecordDao() = default;

bool SearchRecordDao::isOpen() const { return db && db->isOpen(); }

// Returns true only when the statement ran and changed exactly one row, so a duplicate word breaks
// the UNIQUE rule and gives false. The object from hold() lives until return, covering both the
// update and the changes() read.
bool SearchRecordDao::insert(const std::string& word) {
    if (!isOpen()) return false;
    auto lock = db->hold();
    return db->executeUpdate(kInsert, word) && db->changes() == 1;
}

// Returns true whenever the delete ran, including when the table was already empty.
bool SearchRecordDao::removeAll() { return isOpen() && db->executeUpdate(kDeleteAll); }

// Returns words newest first and skips rows whose shopName is NULL. A failed query gives an empty
// list.
std::vector<std::string> SearchRecordDao::allItems() {
    std::vector<std::string> words;
    if (!isOpen()) return words;
    auto rows = db->executeQuery(kNewestFirst);
    if (!rows.ok()) return words;
    while (rows.next()) {
        if (!rows.isNull(0)) words.push_back(rows.text(0));
    }
    return words;
}

// ---- ShopRecordDao

ShopRecordDao::~ShopRecordDao() { closeDatabase(); }

std::string ShopRecordDao::databasePath() { return kit::files::join(kit::Paths::documents(), kFileName); }

// Calling again while a handle is already open returns true at once.
bool ShopRecordDao::createDatabase() {
    if (database) return true;
    kit::files::makeDirectories(kit::Paths::documents());
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(databasePath().c_str(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed here;
    // closing a null handle does nothing.
    if (rc != SQLITE_OK) {
        kit::Log::warning(std::string("search words: cannot open ") + kFileName);
        sqlite3_close(handle);
        return false;
    }
    database = handle;
    return true;
}

// Logs SQLite's own message, or the text for the result code when no message was given, and then
// frees the message.
bool ShopRecordDao::exec(const char* sql) {
    if (!database) return false;
    char* message = nullptr;
    const int rc = sqlite3_exec(database, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        kit::Log::warning(std::string("search words: ") + (message ? message : sqlite3_errstr(rc)));
        sqlite3_free(message);
        return false;
    }
    return true;
}

// A failure here closes the handle, so createDatabase must run again before any other call.
bool ShopRecordDao::createTable() {
    if (exec(kCreateTable)) return true;
    closeDatabase();
    return false;
}

// Appends words oldest first to recordArr and returns it for chaining. Rows go into a local list
// first, so the caller's list gains nothing unless stepping ran all the way to SQLITE_DONE.
std::vector<std::string>& ShopRecordDao::selectSearchRecord(std::vector<std::string>& recordArr) {
    if (!database) return recordArr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(database, kOldestFirst, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return recordArr;
    }
    std::vector<std::string> words;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // Using the byte count keeps a word whole even if it holds embedded NUL bytes.
        words.emplace_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))) : "");
    }
    sqlite3_finalize(stmt);
    // A read that broke off leaves the list as it was.
    if (rc != SQLITE_DONE) return recordArr;
    recordArr.insert(recordArr.end(), words.begin(), words.end());
    return recordArr;
}

bool ShopRecordDao::addSearchRecord(const std::string& word) {
    if (!database) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(database, kInsert, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text before the step runs.
    sqlite3_bind_text(stmt, 1, word.data(), static_cast<int>(word.size()), SQLITE_TRANSIENT);
    const bool added = sqlite3_step(stmt) == SQLITE_DONE && sqlite3_changes(database) == 1;
    sqlite3_finalize(stmt);
    return added;
}

bool ShopRecordDao::deleteSearchRecord() { return exec(kDeleteAll); }

// sqlite3_close_v2 defers the real close until open statements are finalized. Clearing the pointer
// makes repeat calls, such as the one from the destructor, do nothing.
void ShopRecordDao::closeDatabase() {
    if (!database) return;
    sqlite3_close_v2(database);
    database = nullptr;
}
