#pragma once
// The rows of one query. The rows are copied out of SQLite while the query runs, so a
// result set holds no lock and no statement: it may be kept, moved to another thread or
// read while the same handle runs other statements.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/data/SqlValue.h"

struct sqlite3_stmt;

namespace kit {

class ResultSet {
public:
    // An empty, failed result (no rows, no columns).
    ResultSet() = default;
    static ResultSet failure(int code, std::string message);

    // False when the query could not be prepared or failed while stepping; a failed
    // result has no rows.
    bool ok() const { return ok_; }
    int errorCode() const { return errorCode_; }
    const std::string& errorMessage() const { return errorMessage_; }

    // Moves to the next row (the first call moves to the first); false past the end.
    bool next();
    // Back to before the first row.
    void rewind() { cursor_ = -1; }
    // Drops the rows; next() answers false from now on.
    void close();
    std::size_t rowCount() const { return rowCount_; }

    int columnCount() const { return static_cast<int>(columns_.size()); }
    const std::vector<std::string>& columnNames() const { return columns_; }
    std::string columnName(int index) const;
    // Column names match without regard to ASCII case, as in SQL; -1 when unknown.
    int columnIndex(std::string_view name) const;

    // Columns of the current row. An unknown column, or no current row, reads as NULL
    // (and logs a warning, since it is a mistake in the caller).
    SqlValue value(int index) const { return valueOf(cell(index)); }
    SqlValue value(std::string_view name) const { return valueOf(cell(name)); }
    bool isNull(int index) const { return nullOf(cell(index)); }
    bool isNull(std::string_view name) const { return nullOf(cell(name)); }
    std::string text(int index) const { return textOf(cell(index)); }
    std::string text(std::string_view name) const { return textOf(cell(name)); }
    std::int64_t integer(int index) const { return integerOf(cell(index)); }
    std::int64_t integer(std::string_view name) const { return integerOf(cell(name)); }
    bool boolean(int index) const { return integer(index) != 0; }
    bool boolean(std::string_view name) const { return integer(name) != 0; }
    double real(int index) const { return realOf(cell(index)); }
    double real(std::string_view name) const { return realOf(cell(name)); }
    Blob blob(int index) const { return value(index).toBlob(); }
    Blob blob(std::string_view name) const { return value(name).toBlob(); }

private:
    friend class Database;

    // One column of one row. Texts and blobs live back to back in bytes_, so a row costs
    // no allocation of its own and a text is copied once more only when it is read.
    struct Cell {
        union {
            std::int64_t integer = 0;
            double real;
            std::size_t offset;  // of a text or blob in bytes_
        };
        std::uint32_t size = 0;  // of a text or blob
        SqlValue::Type type = SqlValue::Type::Null;
    };

    // A successful result with these columns and no rows yet.
    explicit ResultSet(std::vector<std::string> columns);
    // Copies the statement's current row.
    void appendRow(sqlite3_stmt* stmt);

    // The current row's column, or nullptr (logged) when there is none.
    const Cell* cell(int index) const;
    const Cell* cell(std::string_view name) const;
    std::string_view bytesOf(const Cell& c) const { return std::string_view(bytes_).substr(c.offset, c.size); }
    SqlValue valueOf(const Cell* c) const;
    static bool nullOf(const Cell* c) { return !c || c->type == SqlValue::Type::Null; }
    std::string textOf(const Cell* c) const;
    std::int64_t integerOf(const Cell* c) const;
    double realOf(const Cell* c) const;

    bool ok_ = false;
    int errorCode_ = 0;
    std::string errorMessage_;
    std::vector<std::string> columns_;
    std::unordered_map<std::string, int> index_;  // lower-case name -> first column of that name
    std::vector<Cell> cells_;                     // row after row
    std::string bytes_;
    std::size_t rowCount_ = 0;
    long long cursor_ = -1;
};

}  // namespace kit
