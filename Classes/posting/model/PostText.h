#pragma once
// The composer's text rules: lengths in UTF-16 code units, cuts that never split a character,
// the running blank suffix, and the texts made for each service.
#include <string>
#include <vector>

namespace post_text {

constexpr size_t kMaxLength = 140;
constexpr const char* kDefaultText = "分享我吃过的美食#VEXAQuimbel#";

size_t utf16Length(const std::string& text);
// The longest start of the text within `units` UTF-16 units (a pair is never split).
std::string cutToUtf16(const std::string& text, size_t units);
std::string trimTrailingBlanks(const std::string& text);
bool onlyBlanks(const std::string& text);

// The user default "numberOfSpace" advances 1..10 then 0; returns the blanks to append.
std::string blankSuffix();

// "@a@b" for each name, nothing between; names that would not fit in 140 units are
// dropped whole from the end.
std::string mentions(const std::vector<std::string>& names);
// The outside text followed by the mentions, the outside text cut so both fit in 140.
std::string withMentions(const std::string& outside, const std::vector<std::string>& names);

// The outside text: `restaurantTitle` empty means no restaurant; `shopId` "0" is a restaurant
// known only to the post. `webHost` is the community web site's host.
std::string outsideText(const std::string& userText, bool hasRestaurant, const std::string& restaurantTitle,
                        const std::string& shopId, const std::string& webHost);

}  // namespace post_text
