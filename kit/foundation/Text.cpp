/*
 * Formats numbers independently of the process locale, and checks or repairs UTF-8. formatC
 * switches the calling thread to a cached C locale around vsnprintf, and fixed builds on it.
 * shortest uses to_chars, which does not consult a locale. isValidUtf8 and fixUtf8 share one
 * decoder, validSequence, which accepts only well-formed sequences.
 */
#include "kit/foundation/Text.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace kit::text {
namespace {

locale_t cLocale() {
    // Created once on first use and never freed; the "C" locale always uses a dot as the decimal
    // point.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is invalid.
size_t validSequence(std::string_view s, size_t i) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    // The range starts at C2 because C0 and C1 could only begin overlong forms of ASCII. Lone
    // continuation bytes (80 to BF) and F5 to FF reach the final branch.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // For example, E0 80 80 would spell U+0000 in three bytes; with lo raised to A0, the
        // second byte 80 is rejected.
        if (c == 0xE0) lo = 0xA0;       // overlong
        else if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;       // overlong
        else if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, so nothing is read past the end.
    if (i + len > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    // Bytes after the second only need to be continuation bytes; the narrowed range applies to the
    // second byte alone.
    for (size_t k = 2; k < len; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return len;
}

}  // namespace

std::string orNull(const std::string* value) { return value ? *value : std::string(kNullText); }
std::string orNull(const std::optional<std::string>& value) { return value ? *value : std::string(kNullText); }

std::string formatC(const char* format, ...) {
    // uselocale is per thread, so other threads keep their own locale.
    locale_t previous = uselocale(cLocale());
    va_list args;
    va_start(args, format);
    // The first vsnprintf consumes args, so this copy feeds the second pass.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    // vsnprintf returns the full length it needed. So n of 300 means the text did not fit in 256
    // bytes, and a 301-byte buffer, which leaves room for the terminator, is used instead.
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // A negative n, which signals an encoding error, leaves out empty.
    std::string out;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        out.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(copy);
    // The thread's previous locale is restored on every path, including empty output.
    uselocale(previous);
    return out;
}

std::string fixed(double value, int decimals) {
    // printf treats a negative * precision as if it were absent, which would give six decimals;
    // clamping makes it zero.
    if (decimals < 0) decimals = 0;
    return formatC("%.*f", decimals, value);
}

std::string shortest(double value) {
    // to_chars would write "-nan" for a NaN with the sign bit set; this always gives "nan".
    if (std::isnan(value)) return "nan";
    char buf[64];
    // 64 bytes exceeds any shortest double text, so to_chars cannot run out of room and r.ptr
    // marks the end.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

bool isValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        size_t n = validSequence(bytes, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::string fixUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t n = validSequence(bytes, i);
        if (n) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            // Only the one offending byte is replaced, and scanning resumes at the next byte. So a
            // truncated E2 82 at the end becomes two replacement characters.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

}  // namespace kit::text
