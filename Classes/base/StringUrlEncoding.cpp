/*
 * Turns post text into markup for the rich-text label. Each match of the link pattern is copied
 * raw when its href passes isAllowedLinkTarget and escaped otherwise, and all text between and
 * after matches goes through appendEscaped. If the pattern or matcher cannot be made, the whole
 * text is escaped and no link is kept.
 */
#include "Classes/base/StringUrlEncoding.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace {

// Every byte other than the five entity characters is copied as is, so multi-byte UTF-8 sequences
// stay intact.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
}

// Non-greedy, one line, no markup inside: a link swallowing the rest of the line (or a tag
// hidden in its text) stays escaped.
constexpr const char* kLinkPattern = "<a\\s+href=\"([^\"<>\\r\\n]*)\"\\s*>([^<>\\r\\n]*?)</a>";

}  // namespace

bool StringUrlEncoding::isAllowedLinkTarget(std::string_view href) {
    // The schemes post text links with; anything else (script, data) is not a link here.
    static constexpr std::array<std::string_view, 7> kSchemes = {"http", "https", "user", "keyword",
                                                                 "gps", "zuopin", "resturant"};
    auto colon = href.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(href.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end()) return false;
    // Even with a listed scheme, a control character, single quote, backquote or backslash
    // anywhere in the href refuses it.
    return std::none_of(href.begin(), href.end(),
                        [](unsigned char c) { return c < 0x20 || c == '\'' || c == '`' || c == '\\'; });
}

std::string StringUrlEncoding::UrlEncodedString(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // Compiled once, on the first call. If compilation fails, the pointer stays null and every
    // later call takes the escape-everything path below.
    static const std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(kLinkPattern), UREGEX_CASE_INSENSITIVE, status));
    std::string out;
    if (!pattern) {
        appendEscaped(out, text);
        return out;
    }
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) {
        appendEscaped(out, text);
        return out;
    }
    // Work in UTF-16 positions, hand UTF-8 segments to the escaper.
    int32_t last = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status), end = matcher->end(status);
        std::string before, link, href;
        input.tempSubStringBetween(last, start).toUTF8String(before);
        input.tempSubStringBetween(start, end).toUTF8String(link);
        matcher->group(1, status).toUTF8String(href);
        appendEscaped(out, before);
        // link is the whole matched text from "<a" through "</a>", so an allowed tag goes out
        // exactly as written.
        if (isAllowedLinkTarget(href)) out += link;
        else appendEscaped(out, link);
        last = end;
    }
    std::string rest;
    input.tempSubStringBetween(last, input.length()).toUTF8String(rest);
    appendEscaped(out, rest);
    return out;
}
