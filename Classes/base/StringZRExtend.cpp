/*
 * Trims text and converts escapes for text going to and coming from the service, using ICU for
 * Unicode tests and UTF-16 strings. trim steps by code points inward from both ends. encodeUnicode
 * percent-decodes first, then re-escapes byte by byte. decodeUnicode rewrites the text into the
 * form of a quoted property-list string and reads it with readQuotedBody. Every function takes and
 * returns UTF-8 and keeps no state.
 */
#include "Classes/base/StringZRExtend.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <optional>

#include "kit/foundation/Text.h"

namespace {

// Returns -1 for a non-digit, which callers test with >= 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlankOrBreak(UChar32 c) {
    return u_isUWhiteSpace(c) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The body of a quoted text in the old property-list form; nothing when an escape is cut off.
std::optional<icu::UnicodeString> readQuotedBody(std::string_view s) {
    // Plain bytes collect in plain and are converted as one UTF-8 run at each escape, so a
    // multi-byte character is never split between runs.
    icu::UnicodeString out;
    std::string plain;
    auto flush = [&] {
        out.append(icu::UnicodeString::fromUTF8(plain));
        plain.clear();
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c != '\\') {
            plain += c;
            continue;
        }
        // A backslash as the last character makes the whole text unreadable.
        if (++i >= s.size()) return std::nullopt;
        flush();
        c = s[i];
        switch (c) {
            case 'a': out.append(UChar(7)); break;
            case 'b': out.append(UChar(8)); break;
            case 'f': out.append(UChar(12)); break;
            case 'n': out.append(UChar(10)); break;
            case 'r': out.append(UChar(13)); break;
            case 't': out.append(UChar(9)); break;
            case 'v': out.append(UChar(11)); break;
            case 'U': {
                // Up to four hex digits make one UTF-16 unit.
                unsigned unit = 0;
                int digits = 0;
                // Example: "\U00e9x" reads the four digits 00e9 as U+00E9 and leaves x as plain
                // text; "\U41" stops after two digits and gives "A".
                while (digits < 4 && i + 1 < s.size() && hexValue(s[i + 1]) >= 0) {
                    unit = unit * 16 + unsigned(hexValue(s[++i]));
                    ++digits;
                }
                if (digits == 0) return std::nullopt;
                out.append(UChar(unit));
                break;
            }
            default:
                // Up to three octal digits are read: "\101" gives 65, "A". The value is cut to 8
                // bits, so "\777" (511) gives 0xFF.
                if (c >= '0' && c <= '7') {
                    unsigned value = unsigned(c - '0');
                    for (int k = 0; k < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k)
                        value = value * 8 + unsigned(s[++i] - '0');
                    out.append(UChar(value & 0xff));
                } else {
                    plain += c;  // \" \' \\ and any other: the character itself
                }
        }
    }
    flush();
    return out;
}

}  // namespace

std::string StringZRExtend::trim(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    int32_t start = 0, end = s.length();
    while (start < end && isBlankOrBreak(s.char32At(start))) start = s.moveIndex32(start, 1);
    while (end > start) {
        int32_t prev = s.moveIndex32(end, -1);
        if (!isBlankOrBreak(s.char32At(prev))) break;
        end = prev;
    }
    std::string out;
    s.tempSubStringBetween(start, end).toUTF8String(out);
    return out;
}

std::string StringZRExtend::encodeUnicode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Example: "a%20b" decodes to "a b". A '%' that lacks two hex digits after it is kept as a
        // literal byte.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    // Escapes that do not spell UTF-8 are not decoded at all.
    const std::string_view source = kit::text::isValidUtf8(decoded) ? std::string_view(decoded) : text;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(source.size() * 3);
    // Each byte of a multi-byte character is escaped on its own: "é" (C3 A9) becomes "%C3%A9", and
    // a space becomes "%20".
    for (unsigned char c : source) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string StringZRExtend::decodeUnicode(std::string_view text) {
    // "\u" is read as "\U"; quotes inside are escaped so the text reads as one quoted string.
    std::string prepared;
    prepared.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
            prepared += "\\U";
            ++i;
        } else if (text[i] == '"') {
            prepared += "\\\"";
        } else {
            prepared += text[i];
        }
    }
    auto body = readQuotedBody(prepared);
    if (!body) return std::string(text);
    // Matches the four characters backslash, r, backslash, n still left after decoding (for
    // example from doubled backslashes in the input) and makes them one line feed.
    body->findAndReplace(icu::UnicodeString(u"\\r\\n"), icu::UnicodeString(u"\n"));
    std::string out;
    body->toUTF8String(out);
    return out;
}
