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

namespace kit {

class ResultSet {
public:
    // An empty, failed result (no rows, no columns).
    ResultSet() = default;
    ResultSet(std::vector<std::string> columns, std::vector<std::vector<SqlValue>> rows);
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
    std::size_t rowCount() const { return rows_.size(); }

    int columnCount() const { return static_cast<int>(columns_.size()); }
    const std::vector<std::string>& columnNames() const { return columns_; }
    std::string columnName(int index) const;
    // Column names match without regard to ASCII case, as in SQL; -1 when unknown.
    int columnIndex(std::string_view name) const;

    // Columns of the current row. An unknown column, or no current row, reads as NULL
    // (and logs a warning, since it is a mistake in the caller).
    SqlValue value(int index) const;
    SqlValue value(std::string_view name) const;
    bool isNull(int index) const { return value(index).isNull(); }
    bool isNull(std::string_view name) const { return value(name).isNull(); }
    std::string text(int index) const { return value(index).toText(); }
    std::string text(std::string_view name) const { return value(name).toText(); }
    std::int64_t integer(int index) const { return value(index).toInt64(); }
    std::int64_t integer(std::string_view name) const { return value(name).toInt64(); }
    bool boolean(int index) const { return integer(index) != 0; }
    bool boolean(std::string_view name) const { return integer(name) != 0; }
    double real(int index) const { return value(index).toDouble(); }
    double real(std::string_view name) const { return value(name).toDouble(); }
    Blob blob(int index) const { return value(index).toBlob(); }
    Blob blob(std::string_view name) const { return value(name).toBlob(); }

private:
    bool ok_ = false;
    int errorCode_ = 0;
    std::string errorMessage_;
    std::vector<std::string> columns_;
    std::unordered_map<std::string, int> index_;  // lower-case name -> first column of that name
    std::vector<std::vector<SqlValue>> rows_;
    long long cursor_ = -1;
};

}  // namespace kit
