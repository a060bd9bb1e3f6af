#pragma once
// One SQL value: a statement argument or a column of a row.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kit {

using Blob = std::vector<std::uint8_t>;

class SqlValue {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(bool b) : v_(std::int64_t(b ? 1 : 0)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    SqlValue(T n) : v_(static_cast<std::int64_t>(n)) {}
    template <std::floating_point T>
    SqlValue(T d) : v_(static_cast<double>(d)) {}
    SqlValue(const char* s) : v_(s ? std::string(s) : std::string()) {
        if (!s) v_ = std::monostate{};
    }
    SqlValue(std::string s) : v_(std::move(s)) {}
    SqlValue(std::string_view s) : v_(std::string(s)) {}
    SqlValue(Blob b) : v_(std::move(b)) {}
    // An absent optional binds NULL.
    template <typename T>
    SqlValue(const std::optional<T>& o) {
        if (o) *this = SqlValue(*o);
    }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Conversions follow SQLite's own rules: NULL reads as 0 / "" / empty, text is
    // read by its leading number, numbers print in SQLite's text form.
    std::int64_t toInt64() const;
    double toDouble() const;
    std::string toText() const;
    Blob toBlob() const;

    const std::variant<std::monostate, std::int64_t, double, std::string, Blob>& variant() const { return v_; }
    bool operator==(const SqlValue& o) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> v_;
};

}  // namespace kit
