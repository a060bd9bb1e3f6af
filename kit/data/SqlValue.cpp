/*
 * Implements SqlValue's conversions between its five kinds. Text and blob bytes are read by their
 * leading number only, parsed by local helpers and std::from_chars, which do not depend on the
 * locale. A real becomes an integer by truncation toward zero, clamped to the 64-bit range, with
 * NaN as 0. Numbers become text through sqlite3_snprintf. Any kind but NULL or a blob becomes a
 * blob through its text form.
 */
#include "kit/data/SqlValue.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace kit {
namespace {

// Only the six ASCII whitespace bytes are skipped.
std::string_view skipSpace(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r' ||
                          s.front() == '\f' || s.front() == '\v'))
        s.remove_prefix(1);
    return s;
}

// The leading integer of a text, clamped to the 64-bit range (as SQLite reads it).
std::int64_t leadingInteger(std::string_view s) {
    s = skipSpace(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Accumulate as a negative number so that INT64_MIN fits.
    std::int64_t acc = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    bool clamped = false;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        int d = c - '0';
        // Digits are subtracted into a non-positive total, and this test stops before acc * 10 - d
        // would fall below INT64_MIN. Example: acc -922337203685477580 with d 8 gives exactly
        // INT64_MIN and passes.
        if (acc < (kMin + d) / 10) {
            clamped = true;
            break;
        }
        acc = acc * 10 - d;
    }
    // Any longer run of digits clamps to the end of the range for its sign.
    if (clamped) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
    if (negative) return acc;
    // A positive text of exactly 9223372036854775808 reaches kMin here and answers INT64_MAX,
    // since negating kMin would overflow.
    return acc == kMin ? std::numeric_limits<std::int64_t>::max() : -acc;
}

// The leading real number of a text, in the C locale; 0 when there is none.
double leadingReal(std::string_view s) {
    s = skipSpace(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars takes no leading plus sign, so the sign is removed above. Requiring a digit or a
    // dot first also keeps from_chars from reading "inf" or "nan". A lone "." fails to parse and
    // gives 0.
    if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return 0.0;
    double d = 0.0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    // An overflowing text such as "1e999" becomes infinity, and is negated below when it had a
    // leading minus.
    if (r.ec == std::errc::result_out_of_range) d = std::numeric_limits<double>::infinity();
    else if (r.ec != std::errc()) d = 0.0;
    return negative ? -d : d;
}

std::int64_t clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    // Both ends compare as doubles before the cast, because converting a double outside the int64
    // range is undefined behaviour.
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(d);
}

}  // namespace

std::int64_t SqlValue::toInt64() const {
    switch (type()) {
        case Type::Null: return 0;
        case Type::Integer: return std::get<std::int64_t>(v_);
        case Type::Real: return clampToInt64(std::get<double>(v_));
        case Type::Text: return leadingInteger(std::get<std::string>(v_));
        case Type::Blob: {
            auto& b = std::get<Blob>(v_);
            return leadingInteger(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        }
    }
    return 0;
}

double SqlValue::toDouble() const {
    switch (type()) {
        case Type::Null: return 0.0;
        case Type::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
        case Type::Real: return std::get<double>(v_);
        case Type::Text: return leadingReal(std::get<std::string>(v_));
        case Type::Blob: {
            auto& b = std::get<Blob>(v_);
            return leadingReal(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        }
    }
    return 0.0;
}

std::string SqlValue::toText() const {
    switch (type()) {
        case Type::Null: return {};
        case Type::Integer: return std::to_string(std::get<std::int64_t>(v_));
        case Type::Real: {
            // SQLite's own text form of a real ("2.0", "0.1"), independent of the locale.
            char buf[64];
            // %.15g keeps 15 significant digits, so 0.1 prints as 0.1 rather than its full binary
            // expansion.
            sqlite3_snprintf(sizeof buf, buf, "%!.15g", std::get<double>(v_));
            return buf;
        }
        case Type::Text: return std::get<std::string>(v_);
        case Type::Blob: {
            auto& b = std::get<Blob>(v_);
            // The blob's bytes are copied as they are, with no check that they form valid UTF-8.
            return std::string(b.begin(), b.end());
        }
    }
    return {};
}

Blob SqlValue::toBlob() const {
    switch (type()) {
        case Type::Null: return {};
        case Type::Blob: return std::get<Blob>(v_);
        default: {
            std::string t = toText();
            return Blob(t.begin(), t.end());
        }
    }
}

}  // namespace kit
