#pragma once
// Reading the generated bundle in tests: paths, whole files and plain SQLite queries.
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace razoz::test {

inline std::string bundlePath(const std::string& name) { return std::string(RAZOZ_TEST_BUNDLE_DIR) + "/" + name; }

inline std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

using Row = std::map<std::string, std::string>;

// One connection; query() binds every argument as text, the way the stores pass keys.
class Db {
public:
    explicit Db(const std::string& path, bool readOnly = true) {
        sqlite3* raw = nullptr;
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        if (sqlite3_open_v2(path.c_str(), &raw, flags, nullptr) == SQLITE_OK) {
            db_.reset(raw);
        } else {
            sqlite3_close(raw);
        }
    }
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_.get(); }

    // Rows as column name -> text (NULL reads as ""), or nothing when the statement fails.
    std::optional<std::vector<Row>> query(const std::string& sql, const std::vector<std::string>& args = {}) const {
        sqlite3_stmt* stmt = nullptr;
        if (!db_ || sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
        for (size_t i = 0; i < args.size(); ++i) {
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
        }
        std::vector<Row> rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = sqlite3_column_text(stmt, c);
                row[sqlite3_column_name(stmt, c)] = text ? reinterpret_cast<const char*>(text) : "";
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return std::nullopt;
        return rows;
    }

    // The values of one column of a query, in row order.
    std::vector<std::string> column(const std::string& sql, const std::string& name,
                                    const std::vector<std::string>& args = {}) const {
        std::vector<std::string> values;
        for (const Row& row : query(sql, args).value_or(std::vector<Row>{})) values.push_back(row.at(name));
        return values;
    }

    std::vector<std::string> columnNames(const std::string& table) const {
        return column("SELECT name FROM pragma_table_info(?)", "name", {table});
    }

private:
    struct Close {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace razoz::test
