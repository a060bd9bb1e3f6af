#pragma once
// Texts that reach past the layout bound, with what a layout is to be given of each: the whole
// graphemes that fit with the ellipsis within the bound, then the ellipsis. Each grapheme of
// several characters is tried at every place around the last one kept, so one case splits it
// wherever a count could.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/graphics/TextInternals.h"

namespace razoz::test {

struct CutTextCase {
    std::string name;
    std::string text;
    std::string laidOut;  // what the layout is given (no breaks are needed in these)
};

inline std::vector<CutTextCase> cutTextCases() {
    using kit::text_internal::kEllipsis;
    constexpr size_t kKept = kit::text_internal::kMaxLaidOutCharacters - 1;  // room for the ellipsis
    // Words of ASCII: every character is a grapheme and spaces are chances to break.
    auto filler = [](size_t chars) {
        std::string s;
        for (size_t i = 0; i < chars; ++i) s += "ab "[i % 3];
        return s;
    };
    struct Grapheme {
        const char* name;
        std::string utf8;
        size_t chars;
    };
    const Grapheme graphemes[] = {
        {"ASCII letter", "x", 1},
        {"flag", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2},                // regional indicators F R
        {"e and a combining acute", "e\xCC\x81", 2},
        {"ZWJ family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 5},
    };
    const std::string tail = " and the rest";
    std::vector<CutTextCase> cases;
    for (const Grapheme& g : graphemes)
        for (size_t before = kKept - g.chars; before <= kKept; ++before) {
            const bool fits = before + g.chars <= kKept;
            cases.push_back({std::string(g.name) + " after " + std::to_string(before) + " characters",
                             filler(before) + g.utf8 + tail,
                             filler(before) + (fits ? g.utf8 : "") + std::string(kEllipsis)});
        }
    // Flags only: where one flag ends depends on how many regional indicators came before.
    std::string flags;
    for (size_t i = 0; i < kKept / 2 + 8; ++i) flags += graphemes[1].utf8;
    cases.push_back({"a row of flags", flags, flags.substr(0, (kKept / 2) * 8) + std::string(kEllipsis)});
    // One grapheme longer than the bound: nothing of it is laid out.
    std::string marks = "e";
    for (size_t i = 0; i < kKept + 8; ++i) marks += "\xCC\x81";
    cases.push_back({"one grapheme past the bound", marks, std::string(kEllipsis)});
    // At the bound a text is laid out whole; one character more and it is cut.
    const std::string atBound = filler(kKept + 1);
    cases.push_back({"a text at the bound", atBound, atBound});
    cases.push_back({"one character past the bound", atBound + "y", filler(kKept) + std::string(kEllipsis)});
    return cases;
}

// For EXPECT_PRED_FORMAT2: texts of thousands of characters that differ are shown from a little
// before where they part, not whole.
inline testing::AssertionResult sameText(const char* aName, const char* bName, const std::string& a,
                                         const std::string& b) {
    if (a == b) return testing::AssertionSuccess();
    const size_t at = size_t(std::mismatch(a.begin(), a.begin() + long(std::min(a.size(), b.size())), b.begin()).first -
                             a.begin());
    const size_t from = at > 24 ? at - 24 : 0;
    return testing::AssertionFailure() << aName << " and " << bName << " part at byte " << at << " of " << a.size()
                                       << " and " << b.size() << ":\n  " << testing::PrintToString(a.substr(from, 64))
                                       << "\n  " << testing::PrintToString(b.substr(from, 64));
}

}  // namespace razoz::test
