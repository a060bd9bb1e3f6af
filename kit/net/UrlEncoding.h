#pragma once
// Percent-escaping. Escape each value on its own (escapeValue, QueryBuilder) or a whole URL
// that still holds raw text (escapeUrl); never escape an already escaped URL again.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit::url {

// The byte form the escapes stand for. Input text is always UTF-8.
enum class Encoding { Utf8, Gb18030 };

// Escapes every byte but A-Z a-z 0-9 - _ . ~ (reserved characters included).
std::string escapeValue(std::string_view text);
// The same over the text's bytes in `encoding`; none when the text cannot be converted.
std::optional<std::string> escapeValue(std::string_view text, Encoding encoding);

// Escapes what may not stand in a URL (blanks, quotes, "%", "<>", "[]{}|\^`", controls and
// every non-ASCII byte) and keeps the reserved characters, so "?&=/:#" still delimit.
std::string escapeUrl(std::string_view text);
std::optional<std::string> escapeUrl(std::string_view text, Encoding encoding);

// Replaces every "%XY" by its byte; none when an escape is malformed or the result is not
// valid in `encoding` (the result is UTF-8).
std::optional<std::string> unescape(std::string_view text, Encoding encoding = Encoding::Utf8);

// Text conversion through ICU; none when not convertible.
std::optional<std::string> fromUtf8(std::string_view utf8, Encoding encoding);
std::optional<std::string> toUtf8(std::string_view bytes, Encoding encoding);
bool isValidUtf8(std::string_view bytes);

// Builds "k=v&k=v" with every key and value escaped on its own (escapeValue).
class QueryBuilder {
public:
    explicit QueryBuilder(Encoding encoding = Encoding::Utf8) : encoding_(encoding) {}

    QueryBuilder& add(std::string_view key, std::string_view value);
    QueryBuilder& add(std::string_view key, const char* value) { return add(key, std::string_view(value)); }
    QueryBuilder& add(std::string_view key, long long value);
    QueryBuilder& add(std::string_view key, int value) { return add(key, static_cast<long long>(value)); }
    // Fixed notation with `decimals` digits, always with a "." (the C locale's "%f").
    QueryBuilder& add(std::string_view key, double value, int decimals = 6);
    // A value that is already escaped (or needs none), taken as it is.
    QueryBuilder& addRaw(std::string_view key, std::string_view escapedValue);

    std::string str() const { return query_; }
    // base + "?" + query, or base + "&" + query when base already holds a "?".
    std::string appendTo(std::string_view base) const;
    // False when a value could not be converted to the encoding (it was left out).
    bool ok() const { return ok_; }
    bool empty() const { return query_.empty(); }
    size_t size() const { return query_.size(); }

private:
    void append(std::string_view escapedKey, std::string_view escapedValue);
    Encoding encoding_;
    std::string query_;
    bool ok_ = true;
};

// "%f"-style text of a number that never depends on the process locale.
std::string formatFixed(double value, int decimals = 6);

}  // namespace kit::url
