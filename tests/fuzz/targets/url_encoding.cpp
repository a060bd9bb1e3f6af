// Text from outside through the URL escapes and the legacy encoding: escaped text holds only
// what a URL may carry and unescapes to itself; conversions go there and back unchanged.
#include <string>
#include <string_view>

#include "kit/net/UrlEncoding.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

using kit::url::Encoding;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Only `keep` bytes and well-formed "%XY" escapes.
template <typename Keep>
bool onlyKeptOrEscaped(std::string_view s, Keep keep) {
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
        } else if (!keep(c)) {
            return false;
        }
    }
    return true;
}

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// Printable ASCII but blanks, quotes, "%", "<>", "[]{}|\^`".
bool urlSafe(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    return std::string_view("\"%<>[]{}|\\^`").find(char(c)) == std::string_view::npos;
}

}  // namespace

int urlEncoding(const uint8_t* data, size_t size) {
    quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool utf8 = kit::url::isValidUtf8(text);

    const std::string value = kit::url::escapeValue(text);
    check(onlyKeptOrEscaped(value, unreserved), "an escaped value holds only unreserved bytes and escapes");
    const std::string url = kit::url::escapeUrl(text);
    check(onlyKeptOrEscaped(url, urlSafe), "an escaped URL holds only bytes a URL may carry");
    check(kit::url::unescape(value).has_value() == utf8, "an escaped value unescapes exactly when it was UTF-8");
    check(kit::url::unescape(url).has_value() == utf8, "an escaped URL unescapes exactly when it was UTF-8");
    if (utf8) {
        check(kit::url::unescape(value) == text, "an escaped value unescapes to itself");
        check(kit::url::unescape(url) == text, "an escaped URL unescapes to itself");
    }

    // The legacy encoding holds every character: UTF-8 text goes there and back unchanged.
    const auto gb = kit::url::fromUtf8(text, Encoding::Gb18030);
    check(gb.has_value() == utf8, "UTF-8 text, and only that, converts to GB 18030");
    if (gb) {
        check(kit::url::toUtf8(*gb, Encoding::Gb18030) == text, "GB 18030 text converts back unchanged");
        const auto escaped = kit::url::escapeValue(text, Encoding::Gb18030);
        check(escaped && kit::url::unescape(*escaped, Encoding::Gb18030) == text,
              "a value escaped in GB 18030 unescapes to itself");
    }

    // The input itself as escaped text and as legacy bytes: anything that reads is UTF-8.
    if (auto plain = kit::url::unescape(text)) check(kit::url::isValidUtf8(*plain), "unescaped text is UTF-8");
    if (auto plain = kit::url::unescape(text, Encoding::Gb18030))
        check(kit::url::isValidUtf8(*plain), "unescaped GB 18030 text is UTF-8");
    if (auto plain = kit::url::toUtf8(text, Encoding::Gb18030))
        check(kit::url::isValidUtf8(*plain), "converted GB 18030 text is UTF-8");

    kit::url::QueryBuilder query;
    query.add(text, text);
    check(query.ok() == utf8, "a query takes UTF-8 text, and only that");
    check(onlyKeptOrEscaped(query.str(), [](unsigned char c) { return unreserved(c) || c == '='; }),
          "a query is escaped");
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::urlEncoding(data, size); }
#endif
