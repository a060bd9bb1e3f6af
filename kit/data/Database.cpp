/*
 * Wraps one SQLite connection behind a recursive mutex that the connection's methods take. prepare
 * compiles a statement or takes it from the cache keyed by its SQL text, checks the argument count
 * and binds the values; the caller steps it; finish resets a cached statement or finalizes any
 * other. After each run, syncTransactionLock matches an extra hold on the mutex to the
 * connection's transaction state, so other threads wait while a transaction is open. Failures set
 * lastErrorCode_ and lastErrorMessage_ and are logged; the next success clears them. Transaction
 * rolls back on destruction unless it was committed or rolled back.
 */
#include "kit/data/Database.h"

#include <sqlite3.h>

#include "kit/foundation/Log.h"

namespace kit {
namespace {

// True when the text after the first statement is only semicolons and whitespace; anything else, a
// comment included, goes on to a trial prepare in prepare.
bool onlySeparators(const char* p, const char* end) {
    for (; p < end; ++p)
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\f' && *p != '\v') return false;
    return true;
}

const char* beginStatement(Database::TransactionKind kind) {
    switch (kind) {
        case Database::TransactionKind::Immediate: return "BEGIN IMMEDIATE TRANSACTION";
        case Database::TransactionKind::Exclusive: return "BEGIN EXCLUSIVE TRANSACTION";
        // Deferred, and any value not listed above, begins a deferred transaction.
        default: return "BEGIN DEFERRED TRANSACTION";
    }
}

// Texts and blobs are bound without a copy: the arguments outlive the statement's run, and
// every call clears the bindings (finish) before it returns.
int bindValue(sqlite3_stmt* stmt, int i, const SqlValue& v) {
    // Returns the SQLite result code; index i is 1-based, since prepare passes i + 1.
    switch (v.type()) {
        case SqlValue::Type::Null: return sqlite3_bind_null(stmt, i);
        case SqlValue::Type::Integer: return sqlite3_bind_int64(stmt, i, std::get<std::int64_t>(v.variant()));
        case SqlValue::Type::Real: return sqlite3_bind_double(stmt, i, std::get<double>(v.variant()));
        case SqlValue::Type::Text: {
            auto& t = std::get<std::string>(v.variant());
            return sqlite3_bind_text64(stmt, i, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        case SqlValue::Type::Blob: {
            auto& b = std::get<Blob>(v.variant());
            // A null pointer would bind NULL; an empty blob stays an empty blob.
            if (b.empty()) return sqlite3_bind_zeroblob(stmt, i, 0);
            return sqlite3_bind_blob64(stmt, i, b.data(), b.size(), SQLITE_STATIC);
        }
    }
    // Reached only for a type value outside the listed enumerators.
    return SQLITE_MISUSE;
}

}  // namespace

// Stores the path only; nothing is opened until open().
Database::Database(std::string path) : path_(std::move(path)) {}

// Closing finalizes the cached statements and releases any transaction hold on the mutex.
Database::~Database() { close(); }

bool Database::open(OpenMode mode) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An open connection is kept, whatever mode is asked for now.
    if (db_) return true;
    int flags = 0;
    switch (mode) {
        case OpenMode::ReadOnly: flags = SQLITE_OPEN_READONLY; break;
        case OpenMode::ReadWrite: flags = SQLITE_OPEN_READWRITE; break;
        case OpenMode::ReadWriteCreate: flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &handle, flags, nullptr);
    if (rc == SQLITE_OK) {
        // The schema read below waits for another connection's lock like any statement.
        if (busyTimeoutMs_ > 0) sqlite3_busy_timeout(handle, busyTimeoutMs_);
        // SQLite reads the file lazily: look at the schema now so that a file that is not
        // a database fails here, not at the first statement.
        rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when the open fails; that handle carries the more
        // specific message and must be closed, and with no handle sqlite3_close does nothing.
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close(handle);
        lastErrorCode_ = rc;
        lastErrorMessage_ = message;
        Log::warning("Database: could not open " + path_ + ": " + message);
        return false;
    }
    db_ = handle;
    clearError();
    return true;
}

bool Database::isOpen() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return db_ != nullptr;
}

void Database::close() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    closeLocked();
}

void Database::closeLocked() {
    if (!db_) return;
    // Cached statements are finalized first, because sqlite3_close_v2 would otherwise keep the
    // connection alive until they were.
    clearCachedStatements();
    // Every statement is finalized by now; an open transaction is rolled back by the close.
    if (sqlite3_close_v2(db_) != SQLITE_OK) Log::warning("Database: close of " + path_ + " failed");
    db_ = nullptr;
    // With db_ now null the transaction counts as closed, so any extra mutex hold is released
    // here.
    syncTransactionLock();
}

void Database::clearError() {
    lastErrorCode_ = SQLITE_OK;
    lastErrorMessage_.clear();
}

void Database::recordError(int code, std::string_view sql) {
    // Uses the connection's own message when there is a connection, otherwise SQLite's generic
    // text for the code.
    recordError(code, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code), sql);
}

void Database::recordError(int code, std::string message, std::string_view sql) {
    lastErrorCode_ = code;
    lastErrorMessage_ = std::move(message);
    // The SQL text holds no data (values are bound), so it may be logged.
    Log::warning("Database: error " + std::to_string(code) + " (" + lastErrorMessage_ + ") in: " + std::string(sql));
}

void Database::syncTransactionLock() {
    // Called with mutex_ held by this thread.
    const bool open = db_ && !sqlite3_get_autocommit(db_);
    if (open && !transactionLockHeld_) {
        // This second lock on the recursive mutex outlives the caller's lock_guard, so other
        // threads stay blocked from BEGIN until COMMIT or ROLLBACK; only this same thread can
        // release it.
        mutex_.lock();
        transactionLockHeld_ = true;
    } else if (!open && transactionLockHeld_) {
        transactionLockHeld_ = false;
        // Drops the extra hold once autocommit is back, for example after COMMIT, ROLLBACK or
        // close.
        mutex_.unlock();
    }
}

sqlite3_stmt* Database::prepare(std::string_view sql, const std::vector<SqlValue>& args, bool& cached) {
    // cached tells finish whether to reset the statement or finalize it, and it holds the right
    // value on every path out of this function.
    cached = false;
    if (!db_) {
        recordError(SQLITE_MISUSE, "database is not open", sql);
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    if (cacheStatements_) {
        if (auto it = cache_.find(sql); it != cache_.end()) {
            stmt = it->second;
            cached = true;
        }
    }
    if (!stmt) {
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
        if (rc != SQLITE_OK) {
            recordError(rc, sql);
            // A failed prepare may still leave a statement behind; finalizing null does nothing.
            sqlite3_finalize(stmt);
            return nullptr;
        }
        // Empty text, or text made only of comments, compiles to no statement with SQLITE_OK.
        if (!stmt) {
            recordError(SQLITE_MISUSE, "the SQL text holds no statement", sql);
            return nullptr;
        }
        const char* end = sql.data() + sql.size();
        if (tail && !onlySeparators(tail, end)) {
            // Allow trailing comments, refuse a second statement that would silently not run.
            sqlite3_stmt* extra = nullptr;
            const char* rest = nullptr;
            // Trial-prepares the rest: a comment yields no statement and passes, while the rest of
            // "SELECT 1; SELECT 2" yields a statement and is refused.
            int rc2 = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &extra, &rest);
            bool more = rc2 != SQLITE_OK || extra != nullptr;
            sqlite3_finalize(extra);
            if (more) {
                sqlite3_finalize(stmt);
                recordError(SQLITE_MISUSE, "one statement at a time (scripts go through executeStatements)", sql);
                return nullptr;
            }
        }
        if (cacheStatements_) {
            // Keyed by a copy of the text, because sql may not outlive this call.
            cache_.emplace(std::string(sql), stmt);
            cached = true;
        }
    }
    // WHERE a = ? AND b = ? given one argument is refused here with SQLITE_RANGE, before anything
    // is bound.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(args.size())) {
        recordError(SQLITE_RANGE,
                    "the statement takes " + std::to_string(expected) + " arguments, " +
                        std::to_string(args.size()) + " were given",
                    sql);
        // Uses finish rather than a bare finalize, so a cached statement goes back to the cache
        // reset.
        finish(stmt, cached);
        return nullptr;
    }
    for (int i = 0; i < expected; ++i) {
        int rc = bindValue(stmt, i + 1, args[i]);
        if (rc != SQLITE_OK) {
            recordError(rc, sql);
            finish(stmt, cached);
            return nullptr;
        }
    }
    return stmt;
}

void Database::finish(sqlite3_stmt* stmt, bool cached) {
    if (cached) {
        sqlite3_reset(stmt);
        // Clearing the bindings also drops the pointers to texts and blobs that were bound without
        // a copy.
        sqlite3_clear_bindings(stmt);
    } else {
        sqlite3_finalize(stmt);
    }
}

bool Database::executeUpdateWithArguments(std::string_view sql, const std::vector<SqlValue>& args) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bool cached = false;
    sqlite3_stmt* stmt = prepare(sql, args, cached);
    if (!stmt) return false;
    int rc;
    // Every row is stepped through and dropped, so a statement that returns rows still runs to its
    // end.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (ok) clearError();
    else recordError(rc, sql);
    finish(stmt, cached);
    // Runs after finish, because BEGIN, COMMIT and ROLLBACK all pass through here and change
    // autocommit.
    syncTransactionLock();
    return ok;
}

ResultSet Database::executeQueryWithArguments(std::string_view sql, const std::vector<SqlValue>& args) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bool cached = false;
    sqlite3_stmt* stmt = prepare(sql, args, cached);
    if (!stmt) return ResultSet::failure(lastErrorCode_, lastErrorMessage_);
    const int n = sqlite3_column_count(stmt);
    std::vector<std::string> names;
    names.reserve(n);
    // Column names are read before any step, and a null name becomes an empty string.
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        names.emplace_back(name ? name : "");
    }
    ResultSet result(std::move(names));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) result.appendRow(stmt);
    if (rc == SQLITE_DONE) {
        clearError();
    } else {
        // Half a result would read as a complete one: a failed query has no rows.
        recordError(rc, sql);
        result = ResultSet::failure(lastErrorCode_, lastErrorMessage_);
    }
    finish(stmt, cached);
    syncTransactionLock();
    return result;
}

bool Database::executeQueryRows(std::string_view sql, const std::vector<SqlValue>& args,
                                const std::function<void(const StatementRow&)>& onRow) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bool cached = false;
    sqlite3_stmt* stmt = prepare(sql, args, cached);
    if (!stmt) return false;
    // The statement is finished however the rows end, a throwing onRow included.
    struct Finish {
        Database& db;
        sqlite3_stmt* stmt;
        bool cached;
        ~Finish() {
            db.finish(stmt, cached);
            db.syncTransactionLock();
        }
    } finishing{*this, stmt, cached};
    // One row view over the statement serves every call of onRow.
    const StatementRow row(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(row);
    if (rc != SQLITE_DONE) {
        recordError(rc, sql);
        // The early return still runs Finish, which finishes the statement and syncs the
        // transaction lock.
        return false;
    }
    clearError();
    return true;
}

bool Database::executeStatements(std::string_view sql) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!db_) {
        recordError(SQLITE_MISUSE, "database is not open", sql);
        return false;
    }
    // Copied so the text is NUL-terminated for sqlite3_exec, which runs every statement in it with
    // nothing bound.
    const std::string text(sql);
    char* error = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc == SQLITE_OK) {
        clearError();
    } else {
        // Uses SQLite's own message when it gave one; sqlite3_free below releases that message and
        // does nothing on null.
        recordError(rc, error ? error : sqlite3_errstr(rc), sql);
    }
    sqlite3_free(error);
    syncTransactionLock();
    return rc == SQLITE_OK;
}

void Database::setShouldCacheStatements(bool on) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    cacheStatements_ = on;
    // Turning caching off finalizes every cached statement.
    if (!on) clearCachedStatements();
}

bool Database::shouldCacheStatements() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return cacheStatements_;
}

void Database::clearCachedStatements() {
    // Takes the recursive mutex again, so closeLocked can call this with the mutex already held.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    cache_.clear();
}

std::size_t Database::cachedStatementCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return cache_.size();
}

bool Database::tableExists(std::string_view table) {
    // Table names match without regard to case; a failed query has no rows, so the table reads as
    // absent.
    auto rs = executeQuery("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE LIMIT 1",
                           table);
    return rs.next();
}

bool Database::columnExists(std::string_view column, std::string_view table) {
    auto rs = executeQuery("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE LIMIT 1", table, column);
    return rs.next();
}

// All three run through executeUpdate, whose syncTransactionLock takes or drops the transaction
// hold on the mutex.
bool Database::beginTransaction(TransactionKind kind) { return executeUpdate(beginStatement(kind)); }
bool Database::commit() { return executeUpdate("COMMIT TRANSACTION"); }
bool Database::rollback() { return executeUpdate("ROLLBACK TRANSACTION"); }

bool Database::inTransaction() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return db_ && !sqlite3_get_autocommit(db_);
}

std::int64_t Database::lastInsertRowId() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Reports 0 when no connection is open, as changes() does.
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int Database::changes() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return db_ ? sqlite3_changes(db_) : 0;
}

int Database::lastErrorCode() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return lastErrorCode_;
}

std::string Database::lastErrorMessage() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return lastErrorMessage_;
}

bool Database::hadError() const { return lastErrorCode() != SQLITE_OK; }

void Database::setBusyTimeout(int milliseconds) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Negative values are stored as 0; the value is applied now if the connection is open, and
    // again by each later open.
    busyTimeoutMs_ = milliseconds < 0 ? 0 : milliseconds;
    if (db_) sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

// ---- Transaction

Transaction::Transaction(Database& db, Database::TransactionKind kind) : db_(db) {
    // active_ is true only if BEGIN succeeded; otherwise commit and rollback just return false.
    active_ = db_.beginTransaction(kind);
}

Transaction::~Transaction() {
    // Rolls back only a transaction that this object still owns and that is still open, for
    // example after a failed commit.
    if (active_ && db_.inTransaction()) db_.rollback();
}

bool Transaction::commit() {
    if (!active_) return false;
    const bool ok = db_.commit();
    // A failed commit may leave the transaction open (busy): the destructor rolls it back.
    active_ = !ok && db_.inTransaction();
    return ok;
}

bool Transaction::rollback() {
    if (!active_) return false;
    // Marked inactive before the rollback, so the destructor does not retry a failed rollback.
    active_ = false;
    return db_.rollback();
}

}  // namespace kit
