#pragma once
// The row a query has just stepped to, read straight from SQLite: for a caller that reads each
// row once, with no copy of the rows kept. Valid only inside Database::executeQueryRows's call
// for that row. Reads convert as ResultSet's do.
#include <cstdint>
#include <string>

#include "kit/data/SqlValue.h"

struct sqlite3_stmt;

namespace kit {

class StatementRow {
public:
    int columnCount() const;
    // An unknown column reads as NULL (and logs a warning, since it is a mistake in the caller).
    SqlValue value(int index) const;
    bool isNull(int index) const;
    std::string text(int index) const;
    std::int64_t integer(int index) const;
    bool boolean(int index) const { return integer(index) != 0; }
    double real(int index) const;

private:
    friend class Database;
    explicit StatementRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    // SQLite's type of the column, or -1 (logged) when there is no such column.
    int typeOf(int index) const;

    sqlite3_stmt* stmt_;
};

}  // namespace kit
