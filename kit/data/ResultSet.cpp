/*
 * Stores a query's rows as one flat array of cells, each row's columns back to back, with the
 * bytes of every text and blob appended to one shared string. The column constructor and appendRow
 * are private and reachable by Database as a friend: one builds an empty successful result, the
 * other copies each stepped row. Readers move a cursor with next and rewind. Every accessor goes
 * through cell, which checks the cursor and the column index and logs before answering nullptr,
 * which the helpers read as NULL. Typed reads take the stored value when its type matches and
 * otherwise convert through SqlValue.
 */
#include "kit/data/ResultSet.h"

#include <sqlite3.h>

#include "kit/foundation/Log.h"

namespace kit {
namespace {
// Only A to Z change; every other byte, UTF-8 included, passes through, so names that differ only
// in non-ASCII case stay distinct.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace

ResultSet::ResultSet(std::vector<std::string> columns) : ok_(true), columns_(std::move(columns)) {
    // emplace keeps the first index for a repeated name: with columns "id" and "ID",
    // columnIndex("Id") answers 0.
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) index_.emplace(lowerAscii(columns_[i]), i);
}

// Default construction leaves ok_ false and no columns, so a failure has no rows and every read
// logs and answers NULL.
ResultSet ResultSet::failure(int code, std::string message) {
    ResultSet r;
    r.errorCode_ = code;
    r.errorMessage_ = std::move(message);
    return r;
}

void ResultSet::appendRow(sqlite3_stmt* stmt) {
    // Each row appends exactly columnCount cells, which is what lets cell() find row r, column i
    // at r * columns + i.
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        Cell& c = cells_.emplace_back();
        const int type = sqlite3_column_type(stmt, i);
        switch (type) {
            case SQLITE_INTEGER:
                c.type = SqlValue::Type::Integer;
                c.integer = sqlite3_column_int64(stmt, i);
                break;
            case SQLITE_FLOAT:
                c.type = SqlValue::Type::Real;
                c.real = sqlite3_column_double(stmt, i);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const bool isText = type == SQLITE_TEXT;
                // The pointer first, then its length: asking for the length first could
                // convert the value after it was measured.
                const void* p = isText ? static_cast<const void*>(sqlite3_column_text(stmt, i)) : sqlite3_column_blob(stmt, i);
                const int size = p ? sqlite3_column_bytes(stmt, i) : 0;
                c.type = isText ? SqlValue::Type::Text : SqlValue::Type::Blob;
                // The offset is taken before appending. An empty text stores size 0 and appends
                // nothing, yet still reads back as an empty text.
                c.offset = bytes_.size();
                c.size = static_cast<std::uint32_t>(size);
                if (size > 0) bytes_.append(static_cast<const char*>(p), static_cast<std::size_t>(size));
                break;
            }
            // SQLITE_NULL lands here and keeps the default Null cell.
            default: break;
        }
    }
    ++rowCount_;
}

bool ResultSet::next() {
    // Past the end, the cursor stays at rowCount, so later calls keep answering false until
    // rewind. With zero rows, the first call already answers false.
    if (cursor_ + 1 >= static_cast<long long>(rowCount_)) {
        cursor_ = static_cast<long long>(rowCount_);
        return false;
    }
    ++cursor_;
    return true;
}

void ResultSet::close() {
    cells_ = {};
    bytes_ = {};
    // A row count of 0 and a cursor of -1 make next answer false. The column names remain, so
    // columnIndex still answers.
    rowCount_ = 0;
    cursor_ = -1;
}

std::string ResultSet::columnName(int index) const {
    if (index < 0 || index >= columnCount()) return {};
    return columns_[index];
}

int ResultSet::columnIndex(std::string_view name) const {
    auto it = index_.find(lowerAscii(name));
    return it == index_.end() ? -1 : it->second;
}

const ResultSet::Cell* ResultSet::cell(int index) const {
    if (cursor_ < 0 || cursor_ >= static_cast<long long>(rowCount_)) {
        Log::warning("ResultSet: a column was read without a current row");
        return nullptr;
    }
    if (index < 0 || index >= columnCount()) {
        Log::warning("ResultSet: no column at index " + std::to_string(index));
        return nullptr;
    }
    // Example: with 3 columns, the cursor on row 2 and index 1 reads cells_[7].
    return &cells_[static_cast<std::size_t>(cursor_) * columns_.size() + static_cast<std::size_t>(index)];
}

const ResultSet::Cell* ResultSet::cell(std::string_view name) const {
    const int index = columnIndex(name);
    if (index < 0) {
        Log::warning("ResultSet: no column named " + std::string(name));
        return nullptr;
    }
    return cell(index);
}

SqlValue ResultSet::valueOf(const Cell* c) const {
    // A null cell, from a read already logged by cell, converts as SQL NULL: 0, empty text or an
    // empty blob.
    if (!c) return {};
    switch (c->type) {
        case SqlValue::Type::Null: return {};
        case SqlValue::Type::Integer: return SqlValue(c->integer);
        case SqlValue::Type::Real: return SqlValue(c->real);
        case SqlValue::Type::Text: return SqlValue(bytesOf(*c));
        case SqlValue::Type::Blob: {
            const std::string_view b = bytesOf(*c);
            return SqlValue(Blob(b.begin(), b.end()));
        }
    }
    return {};
}

std::string ResultSet::textOf(const Cell* c) const {
    // Texts and blobs read as their bytes; numbers print through SqlValue's rules.
    if (c && (c->type == SqlValue::Type::Text || c->type == SqlValue::Type::Blob)) return std::string(bytesOf(*c));
    return valueOf(c).toText();
}

std::int64_t ResultSet::integerOf(const Cell* c) const {
    // A matching type returns the stored number without building a SqlValue. Other types convert,
    // so a text "12abc" reads as 12.
    if (c && c->type == SqlValue::Type::Integer) return c->integer;
    return valueOf(c).toInt64();
}

double ResultSet::realOf(const Cell* c) const {
    if (c && c->type == SqlValue::Type::Real) return c->real;
    return valueOf(c).toDouble();
}

}  // namespace kit
