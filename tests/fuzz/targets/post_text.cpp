// Post and feed text from outside: the rich-text escaper lets no markup but its links through,
// HTML references and UTF-8 repair keep valid text valid, and the screens' text helpers hold.
#include <string>
#include <string_view>

#include "Classes/base/DataHelper.h"
#include "Classes/base/HtmlEntities.h"
#include "Classes/base/StringHelper.h"
#include "Classes/base/StringUrlEncoding.h"
#include "kit/foundation/Text.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

// Only the capitals A to Z in s are lowered, so the prefix must be given in lower case: "<A HREF"
// matches "<a", and a text shorter than the prefix fails at once.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

int postText(const uint8_t* data, size_t size) {
    quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool utf8 = kit::text::isValidUtf8(text);

    const std::string rich = StringUrlEncoding::UrlEncodedString(text);
    check(kit::text::isValidUtf8(rich), "rich text is UTF-8");
    // Walks every '<' in the escaped output; each one must open "<a" or be "</a>", in any case, so
    // any other tag that gets through the escaper fails the check.
    for (size_t at = rich.find('<'); at != std::string::npos; at = rich.find('<', at + 1)) {
        const std::string_view tag = std::string_view(rich).substr(at);
        check(startsWithNoCase(tag, "<a") || startsWithNoCase(tag, "</a>"), "rich text keeps no markup but links");
    }
    // The escaper may change text only for these five characters or for bytes that are not UTF-8;
    // with neither present, the output must be byte for byte the input.
    if (utf8 && text.find_first_of("&<>\"'") == std::string_view::npos)
        check(rich == text, "rich text without markup characters is the text");

    const std::string decoded = HtmlEntities::decode(text);
    if (utf8) check(kit::text::isValidUtf8(decoded), "decoded references in UTF-8 text stay UTF-8");
    // Holds even for text that is not UTF-8: with no '&' there is no reference to decode.
    if (text.find('&') == std::string_view::npos) check(decoded == text, "text without references is kept");

    const std::string fixed = kit::text::fixUtf8(text);
    check(kit::text::isValidUtf8(fixed), "repaired text is UTF-8");
    // Repair is the identity on valid text and gives a fixed point on any text, so running it
    // twice changes nothing.
    check(!utf8 || fixed == text, "valid text needs no repair");
    check(kit::text::fixUtf8(fixed) == fixed, "repaired text stays as it is");

    // Each byte becomes two hex digits, so 3 input bytes give 6 characters, and an empty input
    // gives an empty string.
    check(DataHelper::stringWithHexBytes(text).size() == text.size() * 2, "two hex digits a byte");
    (void)StringHelper::longLongValue(text);
    (void)StringHelper::unsignedLongLongValue(text);
    if (utf8) {
        for (int direction : {0, 1, 2}) {
            // The length size % 17 stays within 0 to 16 and moves with the input, e.g. a 20-byte
            // text is cut to 3, tried in each of the three directions.
            const std::string cut = StringHelper::stringByTruncatingToLength(text, size % 17, direction);
            check(kit::text::isValidUtf8(cut), "truncated text is UTF-8");
        }
        (void)StringHelper::containsString(text, text.substr(size / 2));
    }
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
// Built only with RAZOZ_FUZZ_ENTRY defined; always returns 0, and failures are reported through
// check instead.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::postText(data, size); }
#endif
