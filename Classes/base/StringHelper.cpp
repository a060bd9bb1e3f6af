/*
 * String helpers for hashing, Unicode-aware search and truncation through ICU UTF-16 strings,
 * lenient integer parsing, locale number formatting, and id generation, plus two forwards to
 * StringDateStr. Text enters and leaves as UTF-8, with u16 and u8 converting at the edges, so
 * truncation lengths count UTF-16 units, not bytes.
 */
#include "Classes/base/StringHelper.h"

#include <unicode/numfmt.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <climits>
#include <memory>
#include <random>

#include "Classes/base/StringDateStr.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Text.h"

namespace {

icu::UnicodeString u16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string u8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace

std::string StringHelper::md5(std::string_view text) {
    // The text is hashed as a C string: a stray NUL ends it.
    auto nul = text.find('\0');
    // "ab\0cd" hashes as "ab".
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return kit::Digest::md5Hex(text);
}

bool StringHelper::containsString(std::string_view text, std::string_view other) {
    return containsString(text, other, CaseInsensitiveSearch);
}

bool StringHelper::containsString(std::string_view text, std::string_view other, unsigned options) {
    icu::UnicodeString hay = u16(text), needle = u16(other);
    if (needle.isEmpty()) return false;  // the platform finds nothing for an empty text
    if (options & CaseInsensitiveSearch) {
        hay.foldCase();
        needle.foldCase();
    }
    if (options & AnchoredSearch) {
        // AnchoredSearch alone tests the start and, with BackwardsSearch, the end; without
        // AnchoredSearch the needle may sit anywhere.
        return (options & BackwardsSearch) ? hay.endsWith(needle) : hay.startsWith(needle);
    }
    return hay.indexOf(needle) >= 0;
}

long long StringHelper::longLongValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? 0x8000000000000000ull : 0x7fffffffffffffffull;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        unsigned d = unsigned(text[i] - '0');
        // True exactly when magnitude * 10 + d would pass the limit. From then on the digits are
        // only consumed and the result saturates: "9223372036854775808" gives LLONG_MAX.
        if (saturated || magnitude > (limit - d) / 10) {
            saturated = true;
            continue;
        }
        magnitude = magnitude * 10 + d;
    }
    if (saturated) return negative ? LLONG_MIN : LLONG_MAX;
    // "-9223372036854775808" reaches this with magnitude 2^63, which cannot be negated as a long
    // long, so LLONG_MIN is returned directly.
    if (negative) return magnitude == 0x8000000000000000ull ? LLONG_MIN : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

int32_t StringHelper::longValue(std::string_view text) {
    // Keeps the low 32 bits of the 64-bit value: "4294967297" gives 1, and "2147483648" gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(longLongValue(text))));
}

unsigned StringHelper::digitValue(char16_t unit) {
    return (unit >= u'0' && unit <= u'9') ? unsigned(unit - u'0') : 10;
}

unsigned long long StringHelper::unsignedLongLongValue(std::string_view text) {
    unsigned long long value = 0;
    for (char c : text) {
        // Non-digits anywhere are skipped rather than ending the parse, so "1a2" gives 12.
        unsigned d = digitValue(static_cast<unsigned char>(c));
        if (d < 10) value = value * 10 + d;
    }
    return value;
}

std::string StringHelper::stringByTruncatingToLength(std::string_view text, size_t length) {
    return stringByTruncatingToLength(text, length, 2, "...");
}

std::string StringHelper::stringByTruncatingToLength(std::string_view text, size_t length, int direction) {
    return stringByTruncatingToLength(text, length, direction, "...");
}

std::string StringHelper::stringByTruncatingToLength(std::string_view text, size_t length, int direction,
                                                     std::string_view ellipsis) {
    const icu::UnicodeString s = u16(text), dots = u16(ellipsis);
    // The requested length is capped to fit ICU's int32 offsets; a text no longer than the length
    // is returned unchanged.
    const long long L = s.length(), n = static_cast<long long>(std::min<size_t>(length, INT32_MAX)), e = dots.length();
    if (n >= L) return std::string(text);
    // Lengths shorter than the ellipsis keep no characters rather than going negative.
    auto clamp = [L](long long v) { return int32_t(std::max(0LL, std::min(v, L))); };
    icu::UnicodeString out;
    // Direction 1 keeps both ends around the ellipsis, 0 keeps the end, and any other value (the
    // default 2) keeps the start.
    if (direction == 1) {
        const long long half = n / 2;
        out.append(s, 0, clamp(half - e + 1)).append(dots);
        out.append(s, clamp(L - half), clamp(half));
    } else if (direction == 0) {
        out.append(dots).append(s, clamp(L - (n - e)), clamp(n - e));
    } else {
        // With "abcdefghij", length 6 and "...", this gives "abc..."; direction 0 gives "...hij".
        out.append(s, 0, clamp(n - e)).append(dots);
    }
    return u8(out);
}

std::string StringHelper::stringWithFormattedUnsignedInteger(unsigned long long value) {
    UErrorCode status = U_ZERO_ERROR;
    // The device locale of the phones the app serves; the process's own locale may be "C".
    std::unique_ptr<icu::NumberFormat> fmt(icu::NumberFormat::createInstance(icu::Locale("zh_CN"), status));
    // If ICU cannot build the formatter, the plain decimal text is returned without grouping.
    if (U_FAILURE(status) || !fmt) return std::to_string(value);
    fmt->setGroupingUsed(true);
    icu::UnicodeString out;
    // Values past the signed range go through the decimal text, which ICU formats exactly.
    if (value <= static_cast<unsigned long long>(INT64_MAX)) {
        fmt->format(static_cast<int64_t>(value), out);
    } else {
        icu::Formattable number(icu::StringPiece(std::to_string(value)), status);
        if (U_FAILURE(status)) return std::to_string(value);
        fmt->format(number, out, status);
        if (U_FAILURE(status)) return std::to_string(value);
    }
    return u8(out);
}

std::string StringHelper::createUUID() {
    // Each thread gets its own generator, seeded once from random_device, so threads never share
    // its state.
    static thread_local std::mt19937 rng{std::random_device{}()};
    const auto random = static_cast<int32_t>(rng());
    const double micros = kit::Clock::nowSeconds() * 1000000.0;
    // Widened so that the most negative draw has a magnitude too.
    const long long nonNegative = random < 0 ? -static_cast<long long>(random) : random;
    // The time in microseconds with no decimals, followed directly by the random number's
    // magnitude, with no separator between them.
    return kit::text::formatC("%0.0f%lld", micros, nonNegative);
}

std::string StringHelper::generateNonce() {
    std::string uuid = kit::Digest::uuid();
    std::erase(uuid, '-');
    return uuid;
}

std::string StringHelper::getTimeSinceNow(std::string_view serverTime) {
    return StringDateStr::getTimeSinceNow(serverTime);
}

std::string StringHelper::getTimeStamp(std::string_view serverTime) {
    return StringDateStr::getTimeStamp(serverTime);
}
