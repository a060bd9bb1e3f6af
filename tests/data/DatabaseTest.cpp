/*
 * Tests kit::Database on files under a temporary home and on ":memory:" databases. Values are
 * bound as parameters and read back by index or by case-insensitive name, both through result sets
 * that hold all their rows and through executeQueryRows, whose callback sees each row while the
 * query steps. The other tests cover statement caching and its reset after failures, transactions
 * and their rollback on scope exit, and statements refused for wrong argument counts or a second
 * statement. They also cover failure values from unopenable or damaged files and one handle shared
 * across threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

using kit::Blob;
using kit::Database;
using kit::ResultSet;
using kit::SqlValue;

namespace {

// Each test gets its own TempHome, so file databases made under documents do not carry over from
// one test to the next.
class DatabaseTest : public ::testing::Test {
protected:
    std::string pathOf(const std::string& name) { return kit::files::join(kit::Paths::documents(), name); }

    razoz::test::TempHome home_;
};

// Returns the value of count(*), or -1 when the query gives no row, as on a missing table or an
// unopened handle. The table name is pasted into the SQL, so callers pass only fixed names.
int64_t countRows(Database& db, const std::string& table) {
    auto rs = db.executeQuery("SELECT count(*) FROM " + table);
    return rs.next() ? rs.integer(0) : -1;
}

}  // namespace

// Each value is inserted as a parameter under its index as id, then read back and compared both
// for equality and for storage type.
TEST_F(DatabaseTest, BoundValuesRoundTripUnchanged) {
    Database db(pathOf("values.db"));
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));

    // Zero bytes in the blob check that its length, not a terminator, decides what is stored.
    const Blob bytes{0x00, 0xff, 0x27, 0x00, 0x3b};
    struct Case {
        const char* what;
        SqlValue value;
        SqlValue::Type type;
    };
    const std::vector<Case> cases = {
        {"quote", SqlValue("O'Brien said \"hi\""), SqlValue::Type::Text},
        {"injection text", SqlValue("x'); DROP TABLE t; --"), SqlValue::Type::Text},
        {"chinese", SqlValue("您的网络好像出问题了!请检查网络!"), SqlValue::Type::Text},
        {"empty text", SqlValue(""), SqlValue::Type::Text},
        {"null", SqlValue(nullptr), SqlValue::Type::Null},
        {"absent optional", SqlValue(std::optional<std::string>()), SqlValue::Type::Null},
        {"blob with zero bytes", SqlValue(bytes), SqlValue::Type::Blob},
        {"empty blob", SqlValue(Blob{}), SqlValue::Type::Blob},
        {"large integer", SqlValue(int64_t{9007199254740993}), SqlValue::Type::Integer},
        {"bool", SqlValue(true), SqlValue::Type::Integer},
        {"real", SqlValue(0.1), SqlValue::Type::Real},
    };
    // The cast to int keeps the id bound as an integer rather than as a size_t.
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(db.executeUpdate("INSERT INTO t (id, v) VALUES (?, ?)", static_cast<int>(i), cases[i].value))
            << cases[i].what;

    for (size_t i = 0; i < cases.size(); ++i) {
        auto rs = db.executeQuery("SELECT v FROM t WHERE id = ?", static_cast<int>(i));
        ASSERT_TRUE(rs.ok()) << cases[i].what;
        ASSERT_TRUE(rs.next()) << cases[i].what;
        EXPECT_EQ(rs.value(0), cases[i].value) << cases[i].what;
        EXPECT_EQ(rs.value("v").type(), cases[i].type) << cases[i].what;
    }
    EXPECT_TRUE(db.tableExists("t"));
    // A row count equal to the number of cases shows that the text with SQL in it was stored as
    // data and ran nothing.
    EXPECT_EQ(countRows(db, "t"), static_cast<int64_t>(cases.size()));
}

// The row holds "12abc", true, 2.0 and NULL. Reads convert between types: text reads as its
// numeric prefix 12, the real reads as the text "2.0", and NULL reads as empty text.
TEST_F(DatabaseTest, ColumnsReadByNameOrIndexWithSqlConversions) {
    Database db(":memory:");
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE shop (shopId TEXT, selected BOOLEAN, rate REAL, note TEXT)"));
    ASSERT_TRUE(db.executeUpdate("INSERT INTO shop VALUES (?, ?, ?, ?)", "12abc", true, 2.0, nullptr));

    auto rs = db.executeQuery("SELECT * FROM shop");
    ASSERT_TRUE(rs.ok());
    EXPECT_EQ(rs.columnCount(), 4);
    EXPECT_EQ(rs.columnNames(), (std::vector<std::string>{"shopId", "selected", "rate", "note"}));
    ASSERT_TRUE(rs.next());
    // Names match whatever their case, as the stores spell them both ways.
    EXPECT_EQ(rs.text("shopID"), "12abc");
    EXPECT_EQ(rs.integer("SHOPID"), 12);
    EXPECT_TRUE(rs.boolean(1));
    EXPECT_EQ(rs.text("rate"), "2.0");
    EXPECT_EQ(rs.real(2), 2.0);
    EXPECT_TRUE(rs.isNull("note"));
    EXPECT_EQ(rs.text("note"), "");
    {
        // Unknown names and indexes read as null rather than failing, and a warning names the
        // column.
        razoz::test::LogCapture log(kit::Log::Level::Warning);
        EXPECT_TRUE(rs.isNull("nosuchcolumn"));
        EXPECT_TRUE(rs.isNull(7));
        EXPECT_TRUE(log.mentions("nosuchcolumn"));
    }
    EXPECT_FALSE(rs.next());
    EXPECT_TRUE(rs.isNull(0));  // past the end there is no row
}

// A result set keeps its rows in shared storage that grows while the query steps: every row
// reads back whole after the growth, and again after a rewind.
TEST_F(DatabaseTest, ResultSetKeepsEveryRowWholeAsItGrows) {
    Database db(":memory:");
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (id INTEGER PRIMARY KEY, words TEXT, bytes BLOB, n)"));
    constexpr int kRows = 3000;
    // Row i gets i % 257 copies of one letter, i % 5 bytes and, in odd rows only, i * 0.5. Row 0
    // therefore has empty text and an empty blob, and even rows have NULL.
    auto wordsOf = [](int i) { return std::string(static_cast<size_t>(i % 257), static_cast<char>('a' + i % 26)); };
    auto bytesOf = [](int i) { return Blob(static_cast<size_t>(i % 5), static_cast<uint8_t>(i % 3)); };
    {
        // All 3000 inserts run in one transaction.
        kit::Transaction txn(db);
        for (int i = 0; i < kRows; ++i)
            ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?, ?, ?, ?)", i, wordsOf(i), bytesOf(i),
                                         i % 2 ? SqlValue(i * 0.5) : SqlValue(nullptr)));
        ASSERT_TRUE(txn.commit());
    }
    auto rs = db.executeQuery("SELECT id, words, bytes, n FROM t ORDER BY id");
    ASSERT_TRUE(rs.ok());
    // rowCount is already 3000 before the first next(), so the result set gathers all its rows
    // when the query runs.
    EXPECT_EQ(rs.rowCount(), static_cast<size_t>(kRows));
    for (int pass = 0; pass < 2; ++pass) {
        int i = 0;
        for (; rs.next(); ++i) {
            ASSERT_EQ(rs.integer(0), i);
            ASSERT_EQ(rs.text("words"), wordsOf(i)) << i;
            ASSERT_EQ(rs.blob(2), bytesOf(i)) << i;
            // Empty blobs, as in every fifth row, must still read back as type Blob and not as
            // null.
            ASSERT_EQ(rs.value(2).type(), SqlValue::Type::Blob) << i;
            ASSERT_EQ(rs.isNull(3), i % 2 == 0) << i;
            if (i % 2) {
                ASSERT_EQ(rs.real(3), i * 0.5) << i;
            }
        }
        EXPECT_EQ(i, kRows);
        // The second pass runs after the rewind and must read every row again from the first.
        rs.rewind();
    }
    rs.close();
    EXPECT_FALSE(rs.next());
    // After close the result set holds no rows at all.
    EXPECT_EQ(rs.rowCount(), 0u);
}

// A row read straight from the query reads as the same row of a result set does, whatever
// the stored type and whatever it is read as.
TEST_F(DatabaseTest, RowsReadStraightFromTheQueryReadAsAResultSetsRows) {
    Database db(":memory:");
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));
    // Mixes text with a numeric prefix, text with a space before an exponent, empty text, text
    // with an embedded NUL, blobs (one of them empty), NULL, the largest int64, a negative integer
    // and three reals.
    const std::vector<SqlValue> stored = {
        SqlValue("12abc"),
        SqlValue(" -7.5e2x"),
        SqlValue(""),
        SqlValue("北京"),
        SqlValue(std::string("a\0b", 3)),
        SqlValue(Blob{0x00, 0xff, 0x31}),
        SqlValue(Blob{}),
        SqlValue(nullptr),
        SqlValue(int64_t{9223372036854775807}),
        SqlValue(-3),
        SqlValue(2.0),
        SqlValue(0.1),
        SqlValue(1e300),
    };
    for (size_t i = 0; i < stored.size(); ++i)
        ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?, ?)", static_cast<int>(i), stored[i]));

    const std::string sql = "SELECT v, id FROM t ORDER BY id";
    // The result set is taken first and walked in step with the callback, so both readers are
    // compared on the same row.
    auto rs = db.executeQuery(sql);
    size_t seen = 0;
    // An ASSERT inside the lambda only returns from that one callback and does not end the test.
    ASSERT_TRUE(db.executeQueryRows(sql, {}, [&](const kit::StatementRow& row) {
        ASSERT_TRUE(rs.next());
        SCOPED_TRACE(seen);
        EXPECT_EQ(row.columnCount(), 2);
        EXPECT_EQ(row.value(0), stored[seen]);
        EXPECT_EQ(row.value(0), rs.value(0));
        EXPECT_EQ(row.isNull(0), rs.isNull(0));
        EXPECT_EQ(row.text(0), rs.text(0));
        EXPECT_EQ(row.integer(0), rs.integer(0));
        EXPECT_EQ(row.boolean(0), rs.boolean(0));
        EXPECT_EQ(row.real(0), rs.real(0));
        ++seen;
    }));
    EXPECT_EQ(seen, stored.size());
    EXPECT_FALSE(rs.next());
    {
        razoz::test::LogCapture log(kit::Log::Level::Warning);
        // Indexes out of range read as null, empty text or 0, and log a warning.
        ASSERT_TRUE(db.executeQueryRows("SELECT 1", {}, [](const kit::StatementRow& row) {
            EXPECT_TRUE(row.isNull(4));
            EXPECT_EQ(row.text(-1), "");
            EXPECT_EQ(row.integer(1), 0);
        }));
        EXPECT_TRUE(log.mentions("no column at index 4"));
    }
}

TEST_F(DatabaseTest, RowsReadStraightFromTheQueryFailAndLeaveTheStatementClean) {
    Database db(":memory:");
    ASSERT_TRUE(db.open());
    db.setShouldCacheStatements(true);
    ASSERT_TRUE(db.executeStatements("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a'); INSERT INTO t VALUES ('b');"));
    int calls = 0;
    auto count = [&](const kit::StatementRow&) { ++calls; };
    // The misspelled keyword fails to prepare, so the callback is never called and hadError is
    // set.
    EXPECT_FALSE(db.executeQueryRows("SELEKT v FROM t", {}, count));
    EXPECT_TRUE(db.hadError());
    EXPECT_FALSE(db.executeQueryRows("SELECT v FROM t WHERE v = ?", {}, count));  // an argument short
    EXPECT_EQ(calls, 0);

    // A reader that stops by throwing leaves the cached statement reset for the next run.
    const std::string sql = "SELECT v FROM t WHERE v > ? ORDER BY v";
    // The exception from the callback passes out of executeQueryRows unchanged.
    EXPECT_THROW(db.executeQueryRows(sql, {""}, [](const kit::StatementRow&) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    std::vector<std::string> read;
    // The same cached statement runs again and must start from the first row. An empty argument
    // makes v > '' match both rows.
    EXPECT_TRUE(db.executeQueryRows(sql, {""}, [&](const kit::StatementRow& row) { read.push_back(row.text(0)); }));
    EXPECT_EQ(read, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(db.hadError());
    // The handle is free again: another thread gets it.
    std::thread other([&] { EXPECT_EQ(countRows(db, "t"), 2); });
    other.join();
}

// With caching on, one SQL text maps to one cached statement, yet each result set keeps its own
// rows.
TEST_F(DatabaseTest, CachedStatementIsReusedWithOtherArguments) {
    Database db(":memory:");
    ASSERT_TRUE(db.open());
    db.setShouldCacheStatements(true);
    ASSERT_TRUE(db.executeStatements(
        "CREATE TABLE city (key TEXT, name TEXT);"
        "INSERT INTO city VALUES ('110000000', '北京');"
        "INSERT INTO city VALUES ('310000000', '上海');"));

    const std::string sql = "SELECT name FROM city WHERE key = ?";
    auto first = db.executeQuery(sql, "110000000");
    auto second = db.executeQuery(sql, "310000000");
    // A key that matches nothing gives a result set that is ok but has no rows.
    auto none = db.executeQuery(sql, "999");
    ASSERT_TRUE(first.next());
    ASSERT_TRUE(second.next());
    EXPECT_EQ(first.text(0), "北京");
    EXPECT_EQ(second.text(0), "上海");
    EXPECT_TRUE(none.ok());
    EXPECT_FALSE(none.next());
    EXPECT_EQ(db.cachedStatementCount(), 1u);

    // A cached statement that failed to bind is left clean for the next caller.
    EXPECT_FALSE(db.executeQuery(sql).ok());
    auto again = db.executeQuery(sql, "110000000");
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.text(0), "北京");

    // Turning caching off empties the cache, and later queries add nothing to it.
    db.setShouldCacheStatements(false);
    EXPECT_EQ(db.cachedStatementCount(), 0u);
    auto uncached = db.executeQuery(sql, "310000000");
    ASSERT_TRUE(uncached.next());
    EXPECT_EQ(uncached.text(0), "上海");
    EXPECT_EQ(db.cachedStatementCount(), 0u);
}

// columnExists takes the column first and the table second, and both names match whatever their
// case. A table name with SQL in it just answers false, and the table is still there afterwards.
TEST_F(DatabaseTest, TableAndColumnChecks) {
    Database db(":memory:");
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE browsinghistory (id INTEGER PRIMARY KEY, shopId TEXT, traffic TEXT)"));
    struct Case {
        const char* column;
        const char* table;
        bool exists;
    };
    for (const Case& c : std::vector<Case>{{"traffic", "browsinghistory", true},
                                          {"SHOPID", "BrowsingHistory", true},
                                          {"park", "browsinghistory", false},
                                          {"traffic", "collection", false},
                                          {"traffic", "browsinghistory'; DROP TABLE browsinghistory; --", false}})
        EXPECT_EQ(db.columnExists(c.column, c.table), c.exists) << c.column << " in " << c.table;
    EXPECT_TRUE(db.tableExists("browsinghistory"));
    EXPECT_FALSE(db.tableExists("collection"));
}

TEST_F(DatabaseTest, TransactionsCommitOrRollBack) {
    Database db(pathOf("txn.db"));
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (v TEXT)"));

    {
        // The Transaction guard begins a transaction on construction. Leaving its scope without
        // commit rolls it back.
        kit::Transaction txn(db);
        ASSERT_TRUE(txn.active());
        EXPECT_TRUE(db.inTransaction());
        ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?)", "dropped"));
    }  // not committed: rolled back
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(countRows(db, "t"), 0);

    {
        kit::Transaction txn(db);
        ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?)", "kept"));
        EXPECT_TRUE(txn.commit());
    }
    // Transactions can also be driven by hand, without the guard.
    ASSERT_TRUE(db.beginTransaction());
    EXPECT_FALSE(db.beginTransaction());  // no nesting
    ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?)", "undone"));
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(db.commit());  // nothing left to commit

    // The database is closed and reopened read-only, so only what reached the file is seen, which
    // is the single row "kept".
    db.close();
    Database reopened(pathOf("txn.db"));
    ASSERT_TRUE(reopened.open(Database::OpenMode::ReadOnly));
    auto rs = reopened.executeQuery("SELECT v FROM t");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.text(0), "kept");
    EXPECT_FALSE(rs.next());
    EXPECT_FALSE(reopened.executeUpdate("INSERT INTO t VALUES ('x')"));  // read only
}

TEST_F(DatabaseTest, RefusesWhatWouldRunDifferentlyThanWritten) {
    Database db(":memory:");
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (a, b);"));  // a trailing ";" is fine

    EXPECT_FALSE(db.executeUpdate("INSERT INTO t VALUES (?, ?)", 1));          // too few
    EXPECT_FALSE(db.executeUpdate("INSERT INTO t VALUES (?, ?)", 1, 2, 3));    // too many
    // The text holds two statements and is refused whole: no row is inserted and the table
    // survives.
    EXPECT_FALSE(db.executeUpdate("INSERT INTO t VALUES (1, 2); DROP TABLE t"));  // second statement
    EXPECT_TRUE(db.hadError());
    EXPECT_FALSE(db.lastErrorMessage().empty());
    EXPECT_TRUE(db.tableExists("t"));
    EXPECT_EQ(countRows(db, "t"), 0);
    EXPECT_FALSE(db.executeQuery("SELEKT 1").ok());

    // A trailing SQL comment is not a second statement.
    ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?, ?) -- note", 1, 2));
    EXPECT_FALSE(db.hadError());
    // The first row inserted into an empty table gets row id 1.
    EXPECT_EQ(db.lastInsertRowId(), 1);
    ASSERT_TRUE(db.executeUpdate("UPDATE t SET b = ? WHERE a = ?", 5, 1));
    // changes counts the rows the last statement altered.
    EXPECT_EQ(db.changes(), 1);
}

// Each case fails to open and logs a warning naming its path. The handle then keeps failing every
// call instead of crashing.
TEST_F(DatabaseTest, UnopenableFilesGiveFailureValues) {
    const std::string garbage = pathOf("garbage.db");
    // 4096 bytes of text are not a database file.
    ASSERT_TRUE(kit::files::writeAtomic(garbage, std::string(4096, 'x')));
    const std::string missingFolder = pathOf("no/such/folder/user.db");
    struct Case {
        std::string path;
        Database::OpenMode mode;
    };
    for (const Case& c : std::vector<Case>{{garbage, Database::OpenMode::ReadWriteCreate},
                                          {missingFolder, Database::OpenMode::ReadWriteCreate},
                                          {pathOf("missing.db"), Database::OpenMode::ReadOnly},
                                          {pathOf("missing.db"), Database::OpenMode::ReadWrite}}) {
        razoz::test::LogCapture log(kit::Log::Level::Warning);
        Database db(c.path);
        EXPECT_FALSE(db.open(c.mode)) << c.path;
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.lastErrorMessage().empty());
        EXPECT_TRUE(log.mentions(c.path));
        // The unopened handle keeps answering with failures.
        EXPECT_FALSE(db.executeUpdate("CREATE TABLE t (v)"));
        EXPECT_FALSE(db.executeQuery("SELECT 1").ok());
        EXPECT_FALSE(db.tableExists("t"));
    }
    // The ReadOnly and ReadWrite modes never create a missing file.
    EXPECT_FALSE(kit::files::exists(pathOf("missing.db")));
    EXPECT_EQ(kit::files::read(garbage), std::string(4096, 'x'));  // left as it was
}

TEST_F(DatabaseTest, DamagedTablePageFailsTheQueryWithoutRows) {
    const std::string path = pathOf("damaged.db");
    {
        Database db(path);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (v TEXT)"));
        kit::Transaction txn(db);
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?)", std::string(100, 'a')));
        ASSERT_TRUE(txn.commit());
    }
    // Overwrite everything after the first page (the schema) with noise.
    auto bytes = kit::files::read(path);
    // A file longer than two 4096-byte pages leaves table pages after the first for the noise to
    // overwrite.
    ASSERT_TRUE(bytes && bytes->size() > 8192);
    // i * 37 cut to a char gives varying bytes rather than one repeated value.
    for (size_t i = 4096; i < bytes->size(); ++i) (*bytes)[i] = static_cast<char>(i * 37);
    ASSERT_TRUE(kit::files::writeAtomic(path, *bytes));

    Database db(path);
    ASSERT_TRUE(db.open());
    auto rs = db.executeQuery("SELECT v FROM t");
    // The damaged page fails the whole query, so no partial rows come back.
    EXPECT_FALSE(rs.ok());
    EXPECT_FALSE(rs.next());
    EXPECT_NE(db.lastErrorCode(), 0);
}

// Writes and a table drop run while the result set is still being read. The rows it already holds
// must stay readable throughout.
TEST_F(DatabaseTest, ResultSetStaysReadableWhileTheHandleWrites) {
    Database db(":memory:");
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeStatements(
        "CREATE TABLE collection (shopId TEXT, title TEXT);"
        "CREATE TABLE collectionFull (shopId TEXT UNIQUE, title TEXT, traffic TEXT);"
        "INSERT INTO collection VALUES ('1', 'a');"
        "INSERT INTO collection VALUES ('2', 'b');"));
    // Copying old rows over while reading them, then dropping the old table.
    auto rs = db.executeQuery("SELECT * FROM collection");
    // Every row read from the old table is written into the new one through REPLACE.
    while (rs.next())
        ASSERT_TRUE(db.executeUpdate("REPLACE INTO collectionFull (shopId, title, traffic) VALUES (?, ?, ?)",
                                     rs.text("shopId"), rs.text("title"), ""));
    ASSERT_TRUE(db.executeUpdate("DROP TABLE IF EXISTS collection"));
    EXPECT_EQ(countRows(db, "collectionFull"), 2);
    EXPECT_FALSE(db.tableExists("collection"));
}

// Four threads share one handle and cached statements. Each inserts 200 rows and after every
// insert counts its own rows, which must equal n + 1, so no insert and query from another thread
// get in between to break it.
TEST_F(DatabaseTest, ThreadsShareOneHandle) {
    Database db(pathOf("shared.db"));
    ASSERT_TRUE(db.open());
    db.setShouldCacheStatements(true);
    ASSERT_TRUE(db.executeUpdate("PRAGMA synchronous = OFF"));  // a flush per insert is not the point here
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (thread INTEGER, n INTEGER)"));

    constexpr int kThreads = 4, kRows = 200;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < kRows; ++n) {
                if (!db.executeUpdate("INSERT INTO t VALUES (?, ?)", t, n)) ++failures;
                auto rs = db.executeQuery("SELECT count(*) FROM t WHERE thread = ?", t);
                if (!rs.next() || rs.integer(0) != n + 1) ++failures;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    // 4 × 200 = 800 rows must be in the table at the end.
    EXPECT_EQ(countRows(db, "t"), kThreads * kRows);
}

// Another thread's insert made during an open transaction must wait until that transaction ends.
// After the rollback of the 200 inserts, only that thread's row remains.
TEST_F(DatabaseTest, AnotherThreadsStatementNeverLandsInAnOpenTransaction) {
    Database db(pathOf("txn-threads.db"));
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (v TEXT)"));

    std::atomic<bool> otherCalling{false};
    bool otherOk = false;
    std::thread other;
    {
        kit::Transaction txn(db);
        ASSERT_TRUE(txn.active());
        // The flag is set before the call so the main thread knows the insert has been attempted.
        // It then keeps writing inside the transaction while that insert waits.
        other = std::thread([&] {
            otherCalling = true;
            otherOk = db.executeUpdate("INSERT INTO t VALUES (?)", "other thread");
        });
        while (!otherCalling) std::this_thread::yield();
        // Keep working inside the transaction while the other thread tries to get in.
        for (int i = 0; i < 200; ++i) EXPECT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?)", "rolled back"));
        EXPECT_TRUE(txn.rollback());
    }
    other.join();
    // otherOk is read only after join, so the write to it is visible here.
    EXPECT_TRUE(otherOk);
    auto rs = db.executeQuery("SELECT v FROM t");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.text(0), "other thread");
    EXPECT_FALSE(rs.next());
}
