/*
 * Implements the composer's text rules, counting every length in UTF-16 code units through ICU so
 * the counts match the 140-unit limit. A cut converts to UTF-16, steps back off a lone lead
 * surrogate and converts back. mentions and withMentions build on the length and cut helpers.
 * outsideText assembles a post from the trimmed user text, an optional restaurant prefix and the
 * blank suffix, which reads and advances a counter in user defaults each time it is called.
 */
#include "Classes/posting/model/PostText.h"

#include <unicode/unistr.h>

#include "kit/foundation/UserDefaults.h"

namespace post_text {

size_t utf16Length(const std::string& text) { return size_t(icu::UnicodeString::fromUTF8(text).length()); }

std::string cutToUtf16(const std::string& text, size_t units) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    // Text already within the limit is returned as it is, with no round trip through UTF-16.
    if (size_t(u.length()) <= units) return text;
    int32_t end = int32_t(units);
    // Never keep half of a surrogate pair.
    if (end > 0 && U16_IS_LEAD(u.charAt(end - 1))) --end;
    std::string out;
    u.tempSubString(0, end).toUTF8String(out);
    return out;
}

std::string trimTrailingBlanks(const std::string& text) {
    // Only the ASCII space is trimmed, so tabs, newlines and full-width spaces stay; text made
    // only of spaces gives an empty string.
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool onlyBlanks(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string blankSuffix() {
    auto& defaults = kit::UserDefaults::standard();
    long long n = 0;
    // The stored count may be a string or an integer; a string that does not parse counts as 0.
    if (auto stored = defaults.objectForKey("numberOfSpace")) {
        if (auto* s = stored->asString()) {
            try {
                n = std::stoll(*s);
            } catch (...) {
                n = 0;
            }
        } else if (auto i = stored->asInt()) {
            n = *i;
        }
    }
    // The cycle traced: a stored 0 appends one blank and stores 1, a stored 9 appends ten and
    // stores 10, and a stored 10 appends none and stores 0.
    if (n == 10) {
        defaults.setString("numberOfSpace", "0");
        return {};
    }
    // A stored count outside 0..9 starts the cycle again.
    if (n < 0 || n > 10) n = 0;
    defaults.setString("numberOfSpace", std::to_string(n + 1));
    return std::string(size_t(n + 1), ' ');
}

std::string mentions(const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    size_t length = 0;
    for (auto& name : names) {
        std::string m = "@" + name;
        kept.push_back(m);
        length += utf16Length(m);
    }
    // Whole mentions are dropped from the end until the total fits; two mentions of 80 units each
    // make 160, so the second is dropped and 80 remain.
    while (length > kMaxLength && !kept.empty()) {
        length -= utf16Length(kept.back());
        kept.pop_back();
    }
    std::string out;
    for (auto& m : kept) out += m;
    return out;
}

std::string withMentions(const std::string& outside, const std::vector<std::string>& names) {
    std::string m = mentions(names);
    size_t mLength = utf16Length(m);
    std::string text = outside;
    // The mentions never exceed 140 units, so the subtraction cannot go below zero; only the
    // outside text is cut, and the mentions stay whole.
    if (utf16Length(text) + mLength > kMaxLength) text = cutToUtf16(text, kMaxLength - mLength);
    return text + m;
}

std::string outsideText(const std::string& userText, bool hasRestaurant, const std::string& restaurantTitle,
                        const std::string& shopId, const std::string& webHost) {
    std::string trimmed = trimTrailingBlanks(userText);
    // Without a restaurant the text gets the blank suffix and a full stop and is not cut here.
    if (!hasRestaurant) return trimmed + blankSuffix() + "。";
    std::string prefix = shopId == "0" ? "我在#" + restaurantTitle + "# "
                                       : "我在#" + restaurantTitle + "#http://" + webHost + "/res_detail-htx-id-" +
                                             shopId + ".shtml ";
    // Only the untouched default text gets the suffix and the full stop; any other text gets
    // neither and is cut instead.
    if (trimmed == kDefaultText) return prefix + kDefaultText + blankSuffix() + "。";
    size_t titleLength = utf16Length(restaurantTitle);
    // The user text may use 120 units minus the title's length, but never less than zero; a
    // 20-unit title leaves 100. The prefix's own length is not counted in this budget.
    size_t room = titleLength >= 120 ? 0 : 120 - titleLength;
    return prefix + cutToUtf16(trimmed, room);
}

}  // namespace post_text
