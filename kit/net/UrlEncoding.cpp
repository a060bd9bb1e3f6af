/*
 * Percent-encodes and decodes URL parts whose text is UTF-8, in either UTF-8 or GB18030 bytes.
 * fromUtf8 goes through UTF-16 and an ICU converter that stops at the first character it cannot
 * map, then escapeBytes escapes every byte its predicate rejects. unescape decodes %XX to raw
 * bytes, and toUtf8 converts them back, failing on invalid input. QueryBuilder joins escaped
 * key=value pairs and records a failed conversion in ok_.
 */
#include "kit/net/UrlEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace kit::url {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// Characters that may stand in a URL as they are: the unreserved ones, the marks and the
// reserved delimiters (RFC 2396), and "#" for the fragment.
bool isUrlLegal(unsigned char c) {
    if (isUnreserved(c)) return true;
    switch (c) {
        case '!': case '*': case '\'': case '(': case ')':
        case ';': case '/': case '?': case ':': case '@': case '&': case '=': case '+': case '$': case ',':
        case '#':
            return true;
        default:
            return false;
    }
}

template <typename Keep>
std::string escapeBytes(std::string_view bytes, Keep keep) {
    std::string out;
    // The worst case is every byte escaped, three characters each.
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Hex digits are upper case: a space (0x20) becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// Every value other than Gb18030 selects UTF-8.
const char* converterName(Encoding encoding) { return encoding == Encoding::Gb18030 ? "GB18030" : "UTF-8"; }

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first character it cannot map instead of substituting.
ConverterPtr openStrict(Encoding encoding) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(converterName(encoding), &status));
    if (U_FAILURE(status)) return nullptr;
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // status carries across both calls, so one check covers both.
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
    return conv;
}

std::optional<std::u16string> utf8ToUtf16(std::string_view utf8) {
    // The input is checked first, so malformed UTF-8 fails here and is never replaced by ICU.
    if (!isValidUtf8(utf8)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With a null buffer this call only measures. The overflow status it returns counts as
    // success, and status is reset before the real call.
    u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    // The string is sized exactly, with no room for a terminator. ICU then reports only a warning,
    // which U_FAILURE does not count.
    std::u16string out(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), length, nullptr, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

std::optional<std::string> utf16ToUtf8(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string out(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, reinterpret_cast<const UChar*>(text.data()),
                static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF are rejected here. 0xC0 and 0xC1 could only
        // begin overlong two-byte forms.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // This rejects a sequence cut off by the end: "\xC3" alone has i + 1 >= 1, while
        // "\xC3\xA9" passes.
        if (i + extra >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::optional<std::string> fromUtf8(std::string_view utf8, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        if (!isValidUtf8(utf8)) return std::nullopt;
        return std::string(utf8);
    }
    auto wide = utf8ToUtf16(utf8);
    auto conv = openStrict(encoding);
    if (!wide || !conv) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const auto* src = reinterpret_cast<const UChar*>(wide->data());
    const auto srcLength = static_cast<int32_t>(wide->size());
    int32_t length = ucnv_fromUChars(conv.get(), nullptr, 0, src, srcLength, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string out(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    // The reset clears state left by the measuring pass before the real conversion.
    ucnv_reset(conv.get());
    ucnv_fromUChars(conv.get(), out.data(), length, src, srcLength, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

std::optional<std::string> toUtf8(std::string_view bytes, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        if (!isValidUtf8(bytes)) return std::nullopt;
        return std::string(bytes);
    }
    auto conv = openStrict(encoding);
    if (!conv) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const auto srcLength = static_cast<int32_t>(bytes.size());
    int32_t length = ucnv_toUChars(conv.get(), nullptr, 0, bytes.data(), srcLength, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string wide(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    ucnv_reset(conv.get());
    // ucnv_reset clears what the sizing pass left, as in fromUtf8.
    ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(wide.data()), length, bytes.data(), srcLength, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return utf16ToUtf8(wide);
}

// Only unreserved characters stay: "a b/c" becomes "a%20b%2Fc".
std::string escapeValue(std::string_view text) { return escapeBytes(text, isUnreserved); }

std::optional<std::string> escapeValue(std::string_view text, Encoding encoding) {
    auto bytes = fromUtf8(text, encoding);
    if (!bytes) return std::nullopt;
    return escapeBytes(*bytes, isUnreserved);
}

// Delimiters stay, but "%" is not among them: "a b?x=1%" becomes "a%20b?x=1%25".
std::string escapeUrl(std::string_view text) { return escapeBytes(text, isUrlLegal); }

std::optional<std::string> escapeUrl(std::string_view text, Encoding encoding) {
    auto bytes = fromUtf8(text, encoding);
    if (!bytes) return std::nullopt;
    return escapeBytes(*bytes, isUrlLegal);
}

std::optional<std::string> unescape(std::string_view text, Encoding encoding) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Two characters must follow the "%": "%4" at the end fails, and so does "%zz".
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // A "+" is kept as it is, not turned into a space. The decoded bytes may be any value, 0
        // included.
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // The decoded bytes must form valid text in the encoding, or the result is nullopt.
    return toUtf8(bytes, encoding);
}

std::string formatFixed(double value, int decimals) {
    // Non-finite values give fixed words instead of digits.
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    if (decimals < 0) decimals = 0;
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // When the fixed text does not fit the buffer, say 1e308 with 300 decimals, to_chars fails and
    // "0" is returned.
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

void QueryBuilder::append(std::string_view escapedKey, std::string_view escapedValue) {
    // "&" goes only between pairs, never before the first.
    if (!query_.empty()) query_ += '&';
    query_ += escapedKey;
    query_ += '=';
    query_ += escapedValue;
}

QueryBuilder& QueryBuilder::add(std::string_view key, std::string_view value) {
    auto k = escapeValue(key, encoding_);
    auto v = escapeValue(value, encoding_);
    // A failed key or value sets ok_ to false and adds nothing. Later calls still append, so
    // chained calls go on.
    if (!k || !v) {
        ok_ = false;
        return *this;
    }
    append(*k, *v);
    return *this;
}

QueryBuilder& QueryBuilder::add(std::string_view key, long long value) {
    return addRaw(key, std::to_string(value));
}

QueryBuilder& QueryBuilder::add(std::string_view key, double value, int decimals) {
    // The digits, "-", ".", "nan" and "inf" are all unreserved, so the value needs no escaping.
    return addRaw(key, formatFixed(value, decimals));
}

// The value is appended as given, so the caller must have escaped it already.
QueryBuilder& QueryBuilder::addRaw(std::string_view key, std::string_view escapedValue) {
    auto k = escapeValue(key, encoding_);
    if (!k) {
        ok_ = false;
        return *this;
    }
    append(*k, escapedValue);
    return *this;
}

std::string QueryBuilder::appendTo(std::string_view base) const {
    std::string out(base);
    if (query_.empty()) return out;
    if (out.find('?') == std::string::npos) {
        out += '?';
    } else if (out.back() != '?' && out.back() != '&') {
        out += '&';
    }
    out += query_;
    return out;
}

}  // namespace kit::url
