/*
 * Decodes HTML character references into UTF-8. decodeInto copies plain text in runs and treats
 * the text between each '&' and a nearby ';' as a reference body. referencedCodePoint resolves
 * numbers itself and names through libxml2's HTML entity table. A body that resolves to nothing is
 * left in the output as written.
 */
#include "Classes/base/HtmlEntities.h"

#include <libxml/HTMLparser.h>

namespace {

// Standard UTF-8 in one to four bytes; U+00E9 takes the second branch and becomes 0xC3 0xA9.
// Callers pass only values already range-checked.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point of a reference body ("amp", "#38", "#x26"), or 0 when it names none.
unsigned referencedCodePoint(std::string_view body) {
    if (body.empty()) return 0;
    if (body[0] == '#') {
        std::string_view digits = body.substr(1);
        int base = 10;
        if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
            base = 16;
            digits.remove_prefix(1);
        }
        // A limit of 8 digits keeps cp within unsigned long before the range check below. "#" or
        // "#x" alone names nothing.
        if (digits.empty() || digits.size() > 8) return 0;
        unsigned long cp = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return 0;
            cp = cp * base + d;
        }
        // A zero return means "not a reference" to the caller, so these values are copied as text.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return static_cast<unsigned>(cp);
    }
    std::string name(body);
    // htmlEntityLookup needs a NUL-terminated name, hence the copy; an unknown name gives null and
    // so 0.
    const htmlEntityDesc* desc = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
    return desc ? desc->value : 0;
}

}  // namespace

std::string HtmlEntities::decode(std::string_view text) {
    std::string out;
    decodeInto(text, out);
    return out;
}

void HtmlEntities::decodeInto(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Plain text up to the next reference goes over in one piece.
        const size_t amp = text.find('&', i);
        out.append(text.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
        if (amp == std::string_view::npos) break;
        i = amp;
        const size_t semi = text.find(';', i + 1);
        // Entity names are short; a far semicolon belongs to other text.
        if (semi != std::string_view::npos && semi - i <= 12) {
            if (unsigned cp = referencedCodePoint(text.substr(i + 1, semi - i - 1))) {
                appendUtf8(out, cp);
                i = semi + 1;
                continue;
            }
        }
        // Only the '&' itself is copied and scanning resumes right after it, so in "&&amp;" the
        // second reference still decodes.
        out += text[i++];  // an '&' that starts no reference
    }
}
