#pragma once
// A thin handle over one SQLite connection. Values are always bound, never spliced
// into SQL text.
//
// Threads: one handle may be shared by several threads. Every call takes the handle's
// recursive mutex for its whole run, and a query copies its rows into the ResultSet
// before it returns, so no statement or lock outlives a call and nothing a caller holds
// can block another thread. Two things do hold the lock across calls, on purpose:
//  - an open transaction (beginTransaction .. commit/rollback, or a Transaction guard):
//    other threads wait until it ends, so their statements never land inside it. End a
//    transaction on the thread that began it, and do not wait on another thread that
//    uses the same handle while one is open.
//  - hold(): for a caller that needs several calls in a row (an update, then its
//    changes() or lastInsertRowId()) without another thread in between.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kit/data/ResultSet.h"
#include "kit/data/SqlValue.h"
#include "kit/data/StatementRow.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kit {

class Database {
public:
    enum class OpenMode { ReadOnly, ReadWrite, ReadWriteCreate };
    enum class TransactionKind { Deferred, Immediate, Exclusive };

    explicit Database(std::string path);  // ":memory:" for a private in-memory database
    ~Database();                          // closes
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& path() const { return path_; }

    // False (with lastErrorMessage() and a log line) when the file cannot be opened or is
    // not a database. Opening an open handle answers true and changes nothing.
    bool open(OpenMode mode = OpenMode::ReadWriteCreate);
    bool isOpen() const;
    // Rolls back an open transaction and drops cached statements.
    void close();

    // Runs one statement that returns no rows to the caller (rows, if any, are skipped).
    // The number of arguments must match the statement's placeholders.
    bool executeUpdateWithArguments(std::string_view sql, const std::vector<SqlValue>& args);
    template <typename... Args>
    bool executeUpdate(std::string_view sql, const Args&... args) {
        return executeUpdateWithArguments(sql, argumentsOf(args...));
    }

    // Runs one query and returns all its rows; a failure gives a result with ok() false.
    ResultSet executeQueryWithArguments(std::string_view sql, const std::vector<SqlValue>& args);
    template <typename... Args>
    ResultSet executeQuery(std::string_view sql, const Args&... args) {
        return executeQueryWithArguments(sql, argumentsOf(args...));
    }

    // Runs one query and hands each row to `onRow` as SQLite steps to it, keeping no copy: for
    // a caller that reads each row once. The handle stays locked while it runs, so `onRow` must
    // not use this handle nor wait on a thread that does. False when the query fails (the rows
    // handed before a failure while stepping are not a whole result).
    bool executeQueryRows(std::string_view sql, const std::vector<SqlValue>& args,
                          const std::function<void(const StatementRow&)>& onRow);

    // Runs a script of fixed statements separated by ";" (schemas); binds nothing.
    bool executeStatements(std::string_view sql);

    // Prepared statements are kept by their SQL text and reused while this is on.
    void setShouldCacheStatements(bool on);
    bool shouldCacheStatements() const;
    void clearCachedStatements();
    std::size_t cachedStatementCount() const;

    bool tableExists(std::string_view table);
    // False also when the table does not exist. Names match without regard to ASCII case.
    bool columnExists(std::string_view column, std::string_view table);

    // A begun transaction keeps the handle locked to the calling thread until it ends.
    bool beginTransaction(TransactionKind kind = TransactionKind::Deferred);
    bool commit();
    bool rollback();
    bool inTransaction() const;

    std::int64_t lastInsertRowId() const;
    int changes() const;
    int lastErrorCode() const;
    std::string lastErrorMessage() const;
    bool hadError() const;

    // Milliseconds to wait for another connection's lock before a statement fails (0: no
    // wait, the default). Kept across close and open.
    void setBusyTimeout(int milliseconds);

    // Keeps other threads out of this handle for as long as the lock lives.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> hold() const {
        return std::unique_lock<std::recursive_mutex>(mutex_);
    }

private:
    // Each argument copied once (a braced list would copy every text twice).
    template <typename... Args>
    static std::vector<SqlValue> argumentsOf(const Args&... args) {
        std::vector<SqlValue> values;
        values.reserve(sizeof...(Args));
        (values.emplace_back(args), ...);
        return values;
    }
    sqlite3_stmt* prepare(std::string_view sql, const std::vector<SqlValue>& args, bool& cached);
    void finish(sqlite3_stmt* stmt, bool cached);
    void recordError(int code, std::string_view sql);
    void recordError(int code, std::string message, std::string_view sql);
    void clearError();
    void syncTransactionLock();
    void closeLocked();

    const std::string path_;
    mutable std::recursive_mutex mutex_;  // guards every field below and the connection
    sqlite3* db_ = nullptr;
    bool cacheStatements_ = false;
    int busyTimeoutMs_ = 0;
    std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
    int lastErrorCode_ = 0;
    std::string lastErrorMessage_;
    // An open transaction holds one extra lock of mutex_ for the thread that began it.
    bool transactionLockHeld_ = false;
};

// Rolls back unless committed. Keeps the handle to its thread while it lives.
class Transaction {
public:
    explicit Transaction(Database& db, Database::TransactionKind kind = Database::TransactionKind::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not begin: nothing to commit then.
    bool active() const { return active_; }
    bool commit();
    bool rollback();

private:
    Database& db_;
    bool active_ = false;
};

}  // namespace kit
