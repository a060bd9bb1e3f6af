// Post text from outside made into the styled label's XHTML: both forms give markup that parses
// for any UTF-8 text, and a restaurant id read from a post is digits only.
#include <string>
#include <string_view>

#include "Classes/base/ShellXml.h"
#include "Classes/community/model/StringStyleContent.h"
#include "kit/foundation/Text.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

bool wellFormed(const std::string& markup) { return ShellXml::parse("<div>" + markup + "</div>").has_value(); }

bool digitsOnly(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// The first byte holds the flags; the rest is the post text, then after NUL bytes the place
// name and the position text of the long form.
int postMarkup(const uint8_t* data, size_t size) {
    quietLog();
    if (size == 0) return 0;
    const bool kwd = data[0] & 1, shop = data[0] & 2;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    auto field = [&rest] {
        const size_t end = rest.find('\0');
        const std::string_view out = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        return out;
    };
    const std::string_view text = field(), place = field(), gps = field();

    const std::string id = StringStyleContent::resid(text, shop);
    check(digitsOnly(id), "a restaurant id is digits only");
    check(shop || id.empty(), "no restaurant id with the flag off");
    const std::string shortForm = StringStyleContent::createContentWithKwdFlag(kwd, text, shop);
    const std::string longForm = StringStyleContent::createContentWithKwdFlag(kwd, text, shop, place, gps);
    (void)StringStyleContent::removeAllHtmlTag(text);
    if (kit::text::isValidUtf8(text)) check(wellFormed(shortForm), "the short form is well-formed");
    if (kit::text::isValidUtf8(text) && kit::text::isValidUtf8(place) && kit::text::isValidUtf8(gps))
        check(wellFormed(longForm), "the long form is well-formed");
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::postMarkup(data, size); }
#endif
