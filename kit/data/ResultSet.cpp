#include "kit/data/ResultSet.h"

#include "kit/foundation/Log.h"

namespace kit {
namespace {
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace

ResultSet::ResultSet(std::vector<std::string> columns, std::vector<std::vector<SqlValue>> rows)
    : ok_(true), columns_(std::move(columns)), rows_(std::move(rows)) {
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) index_.emplace(lowerAscii(columns_[i]), i);
}

ResultSet ResultSet::failure(int code, std::string message) {
    ResultSet r;
    r.errorCode_ = code;
    r.errorMessage_ = std::move(message);
    return r;
}

bool ResultSet::next() {
    if (cursor_ + 1 >= static_cast<long long>(rows_.size())) {
        cursor_ = static_cast<long long>(rows_.size());
        return false;
    }
    ++cursor_;
    return true;
}

void ResultSet::close() {
    rows_.clear();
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

SqlValue ResultSet::value(int index) const {
    if (cursor_ < 0 || cursor_ >= static_cast<long long>(rows_.size())) {
        Log::warning("ResultSet: a column was read without a current row");
        return {};
    }
    if (index < 0 || index >= columnCount()) {
        Log::warning("ResultSet: no column at index " + std::to_string(index));
        return {};
    }
    return rows_[cursor_][index];
}

SqlValue ResultSet::value(std::string_view name) const {
    int index = columnIndex(name);
    if (index < 0) {
        Log::warning("ResultSet: no column named " + std::string(name));
        return {};
    }
    return value(index);
}

}  // namespace kit
