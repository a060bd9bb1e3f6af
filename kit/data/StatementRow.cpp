/*
 * Reads the columns of a statement's current row in place, for the per-row callback of
 * executeQueryRows. Every accessor goes through typeOf, which checks the index against the
 * statement's column count. A bad index is logged and typeOf answers -1, so the read gives NULL,
 * empty or zero. Typed reads take SQLite's value directly when the type matches, and otherwise
 * convert through SqlValue as ResultSet does.
 */
#include "kit/data/StatementRow.h"

#include <sqlite3.h>

#include "kit/foundation/Log.h"

namespace kit {

int StatementRow::columnCount() const { return sqlite3_column_count(stmt_); }

int StatementRow::typeOf(int index) const {
    if (index < 0 || index >= columnCount()) {
        Log::warning("StatementRow: no column at index " + std::to_string(index));
        return -1;
    }
    return sqlite3_column_type(stmt_, index);
}

SqlValue StatementRow::value(int index) const {
    switch (typeOf(index)) {
        case SQLITE_INTEGER: return SqlValue(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index)));
        case SQLITE_FLOAT: return SqlValue(sqlite3_column_double(stmt_, index));
        // This goes through text(), so the pointer-then-length order lives in one place.
        case SQLITE_TEXT: return SqlValue(text(index));
        case SQLITE_BLOB: {
            // The pointer first, then its length, as SQLite asks.
            auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
            const int n = p ? sqlite3_column_bytes(stmt_, index) : 0;
            return SqlValue(p ? Blob(p, p + n) : Blob());
        }
        default: return SqlValue();
    }
}

bool StatementRow::isNull(int index) const {
    const int type = typeOf(index);
    return type < 0 || type == SQLITE_NULL;
}

std::string StatementRow::text(int index) const {
    const int type = typeOf(index);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt_, index))
                                            : sqlite3_column_blob(stmt_, index);
        const int n = p ? sqlite3_column_bytes(stmt_, index) : 0;
        return std::string(static_cast<const char*>(p), static_cast<std::size_t>(n));
    }
    // Numbers print through SqlValue's rules, as a ResultSet's do.
    return type < 0 ? std::string() : value(index).toText();
}

std::int64_t StatementRow::integer(int index) const {
    const int type = typeOf(index);
    if (type == SQLITE_INTEGER) return sqlite3_column_int64(stmt_, index);
    // The type is checked first so that a bad index is logged once and not again by value(). A
    // text such as "42abc" reads as 42.
    return type < 0 ? 0 : value(index).toInt64();
}

double StatementRow::real(int index) const {
    const int type = typeOf(index);
    if (type == SQLITE_FLOAT) return sqlite3_column_double(stmt_, index);
    return type < 0 ? 0.0 : value(index).toDouble();
}

}  // namespace kit
