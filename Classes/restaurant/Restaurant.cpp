/*
 * Maps a restaurant's optional text fields to names in two ways. kArchived pairs archive keys with
 * members for saving and loading, and fieldForFeedElement turns feed element names into the same
 * member pointers. Because both point at members, one loop or one lookup serves every field.
 * Titles also get their HTML character references decoded to UTF-8, with named ones looked up in
 * libxml2's HTML entity table.
 */
#include "Classes/restaurant/Restaurant.h"

#include <libxml/HTMLparser.h>

#include <array>
#include <utility>

namespace {

// One archived field: its key and a pointer to the Restaurant member holding its text.
struct ArchivedField {
    const char* key;
    OptText Restaurant::*field;
};

// The order in which the archive writes its keys.
const std::array<ArchivedField, 23> kArchived = {{
    {"shopid", &Restaurant::shopID},     {"title", &Restaurant::title},
    {"discount", &Restaurant::discount}, {"address", &Restaurant::address},
    {"vouch", &Restaurant::vouch},       {"average", &Restaurant::average},
    {"area", &Restaurant::area},         {"star", &Restaurant::star},
    {"dish", &Restaurant::dish},         {"card", &Restaurant::card},
    {"location", &Restaurant::location}, {"maindish", &Restaurant::maindish},
    {"tel", &Restaurant::tel},           {"intro", &Restaurant::intro},
    {"recomment", &Restaurant::recomment}, {"comment", &Restaurant::comment},
    {"blogCnt", &Restaurant::blogCnt},   {"pepsi", &Restaurant::pepsi},
    {"distance", &Restaurant::distance}, {"traffic", &Restaurant::traffic},
    {"park", &Restaurant::park},         {"hours", &Restaurant::hours},
    {"seat", &Restaurant::seat},
}};

// Encodes one code point as 1 to 4 UTF-8 bytes. For example, 0xE9 is below 0x800, so it becomes
// 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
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
        // Longer digit runs are rejected before the loop, so cp cannot overflow. A valid code
        // point needs at most 7 decimal or 6 hex digits.
        if (digits.empty() || digits.size() > 8) return 0;
        unsigned long cp = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return 0;
            // For "#x26": base 16, digits "26", cp = 2 * 16 + 6 = 38.
            cp = cp * base + d;
        }
        // Zero, values past the Unicode range and surrogate halves count as no reference, so the
        // '&' is kept as written.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return static_cast<unsigned>(cp);
    }
    std::string name(body);
    // The name is copied to get a terminating null for the C lookup; an unknown name gives 0.
    const htmlEntityDesc* desc = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
    return desc ? desc->value : 0;
}

}  // namespace

// Example: "A&amp;B &c". "A" is copied and "&amp;" becomes "&". "B " is copied, then "&c" has no
// semicolon, so its '&' is copied and the scan goes on from 'c'. The result is "A&B &c".
std::string Restaurant::decodeHtmlReferences(std::string_view text) {
    std::string out;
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
        // Advancing one character lets any later '&' start its own reference.
        out += text[i++];  // an '&' that starts no reference
    }
    return out;
}

void Restaurant::replaceTitle() {
    // Most titles hold no reference at all.
    if (title && title->find('&') != std::string::npos) title = decodeHtmlReferences(*title);
}

// Only fields that hold text are written; absent ones leave no key, so createWithCoder reads them
// back as absent.
kit::Value Restaurant::encodeWithCoder() const {
    kit::Value out = kit::ValueDict{};
    for (const auto& a : kArchived) {
        if (const OptText& v = this->*(a.field)) out.set(a.key, *v);
    }
    return out;
}

std::shared_ptr<Restaurant> Restaurant::createWithCoder(const kit::Value& archived) {
    auto r = create();
    for (const auto& a : kArchived) {
        if (const kit::Value* v = archived.find(a.key)) {
            // A key whose value is not a string is skipped, which leaves that field absent in the
            // new record.
            if (const std::string* s = v->asString()) (*r).*(a.field) = *s;
        }
    }
    return r;
}

// Three feed names differ from their archive keys ("id", "blog-cnt", "shop-hours"). service,
// produce and up-down are read here but never archived. Any name not listed, including case
// variants, gives null.
OptText Restaurant::*Restaurant::fieldForFeedElement(std::string_view element) {
    // Asked for every element of every feed: by length first, then a compare or two.
    switch (element.size()) {
    case 2:
        if (element == "id") return &Restaurant::shopID;
        break;
    case 3:
        if (element == "tel") return &Restaurant::tel;
        break;
    case 4:
        if (element == "star") return &Restaurant::star;
        if (element == "dish") return &Restaurant::dish;
        if (element == "card") return &Restaurant::card;
        if (element == "area") return &Restaurant::area;
        if (element == "park") return &Restaurant::park;
        if (element == "seat") return &Restaurant::seat;
        break;
    case 5:
        if (element == "title") return &Restaurant::title;
        if (element == "vouch") return &Restaurant::vouch;
        if (element == "pepsi") return &Restaurant::pepsi;
        if (element == "intro") return &Restaurant::intro;
        break;
    case 7:
        if (element == "address") return &Restaurant::address;
        if (element == "average") return &Restaurant::average;
        if (element == "comment") return &Restaurant::comment;
        if (element == "service") return &Restaurant::service;
        if (element == "produce") return &Restaurant::produce;
        if (element == "traffic") return &Restaurant::traffic;
        // upDown is returned here; the feed parser's readField drops it again.
        if (element == "up-down") return &Restaurant::upDown;
        break;
    case 8:
        if (element == "discount") return &Restaurant::discount;
        if (element == "location") return &Restaurant::location;
        if (element == "maindish") return &Restaurant::maindish;
        if (element == "distance") return &Restaurant::distance;
        if (element == "blog-cnt") return &Restaurant::blogCnt;
        break;
    case 9:
        if (element == "recomment") return &Restaurant::recomment;
        break;
    case 10:
        if (element == "shop-hours") return &Restaurant::hours;
        break;
    default:
        break;
    }
    return nullptr;
}
