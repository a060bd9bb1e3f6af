#pragma once
// Text helpers every screen leans on. md5 is the key of every disk-cache entry and the last
// step of every request token. Lengths and positions count UTF-16 units, as the screens'
// layouts do.
#include <cstdint>
#include <string>
#include <string_view>

class StringHelper {
public:
    StringHelper() = delete;

    // Lower-case MD5 hex of the UTF-8 bytes up to the first NUL.
    static std::string md5(std::string_view text);

    enum SearchOptions : unsigned {
        CaseInsensitiveSearch = 1,
        LiteralSearch = 2,
        BackwardsSearch = 4,
        AnchoredSearch = 8,  // at the start (at the end with BackwardsSearch)
    };
    // Case-insensitive.
    static bool containsString(std::string_view text, std::string_view other);
    static bool containsString(std::string_view text, std::string_view other, unsigned options);

    // One decimal integer from the start (blanks skipped, sign allowed, saturating); 0 when none.
    static long long longLongValue(std::string_view text);
    // longLongValue cut to its low 32 bits.
    static int32_t longValue(std::string_view text);
    // 0..9 for "0".."9", else 10.
    static unsigned digitValue(char16_t unit);
    // Every digit in order, everything else skipped, wrapping at 64 bits.
    static unsigned long long unsignedLongLongValue(std::string_view text);

    // direction 0 keeps the end, 1 the middle, anything else the start.
    static std::string stringByTruncatingToLength(std::string_view text, size_t length);
    static std::string stringByTruncatingToLength(std::string_view text, size_t length, int direction);
    static std::string stringByTruncatingToLength(std::string_view text, size_t length, int direction,
                                                  std::string_view ellipsis);

    // Decimal with the device locale's grouping.
    static std::string stringWithFormattedUnsignedInteger(unsigned long long value);
    // Microseconds since 1970 followed by a non-negative random number: digits only.
    static std::string createUUID();
    // 32 upper-case hex digits of a fresh UUID.
    static std::string generateNonce();

    // The date texts' relative time and time stamp (one implementation for both names).
    static std::string getTimeSinceNow(std::string_view serverTime);
    static std::string getTimeStamp(std::string_view serverTime);
};
