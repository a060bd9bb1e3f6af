#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ui/StyledText.h"
#include "tests/support/CutTextCases.h"
#include "tests/support/LayoutWatch.h"

namespace {

using kit::StyledText;
using kit::text_internal::kEllipsis;

// The pieces of the text's runs joined, and the pieces of no run.
struct Pieces {
    std::string text;
    std::vector<kit::StyledFrame> ofNoRun;
};

Pieces piecesOf(const StyledText& t) {
    Pieces p;
    for (const auto& f : t.frames()) {
        if (f.run < 0) p.ofNoRun.push_back(f);
        else p.text += f.text;
    }
    return p;
}

}  // namespace

// Styled text past the layout bound is cut between graphemes as any text is; the ellipsis after
// it is a piece of its own, of no run, and the pieces before it keep the text as it is.
TEST(StyledTextBound, TextPastTheBoundIsCutBetweenGraphemesAndEndsWithAnEllipsis) {
    for (const auto& c : razoz::test::cutTextCases()) {
        StyledText t = StyledText::fromText(c.text);
        razoz::test::LayoutWatch watch;
        t.layout(300, kit::Font::systemFont(14));
        using razoz::test::sameText;
        EXPECT_PRED_FORMAT2(sameText, watch.lastText, c.laidOut) << c.name;
        const Pieces p = piecesOf(t);
        if (c.laidOut == c.text) {
            EXPECT_PRED_FORMAT2(sameText, p.text, c.text) << c.name;
            EXPECT_TRUE(p.ofNoRun.empty()) << c.name;
            continue;
        }
        EXPECT_PRED_FORMAT2(sameText, p.text, c.laidOut.substr(0, c.laidOut.size() - kEllipsis.size())) << c.name;
        EXPECT_EQ(p.ofNoRun.size(), 1u) << c.name;
        if (p.ofNoRun.empty()) continue;
        const kit::StyledFrame& ellipsis = p.ofNoRun[0];
        EXPECT_EQ(ellipsis.text, kEllipsis) << c.name;
        EXPECT_EQ(t.frames().back().text, kEllipsis) << c.name;
        EXPECT_GT(ellipsis.rect.width(), 0) << c.name;
        EXPECT_LE(ellipsis.rect.maxX(), 300.5) << c.name;
        EXPECT_EQ(ellipsis.firstPiece, ellipsis.lastPiece) << c.name;
    }
}

// A link the bound cuts keeps its pieces up to the cut; the ellipsis is no part of it, so a
// touch there opens nothing.
TEST(StyledTextBound, TheEllipsisAfterACutLinkIsNoPartOfIt) {
    std::string words;
    for (int i = 0; i < 3000; ++i) words += "ab ";
    StyledText t = StyledText::fromXHTMLOrText("看看 <a href=\"http://x.example/\">" + words + "</a> 好");
    t.layout(300, kit::Font::systemFont(14));
    std::string link;
    for (const auto& f : t.frames())
        if (t.linkOf(f.element) >= 0) link += f.text;
    const size_t kept = kit::text_internal::kMaxLaidOutCharacters - 1 - 3;  // after "看看 "
    EXPECT_PRED_FORMAT2(razoz::test::sameText, link, words.substr(0, kept));
    const kit::StyledFrame& last = t.frames().back();
    ASSERT_EQ(last.text, kEllipsis);
    EXPECT_EQ(last.run, -1);
    EXPECT_EQ(t.linkOf(last.element), -1);
    const int touched = t.frameAt({last.rect.midX(), last.rect.midY()});
    ASSERT_GE(touched, 0);
    EXPECT_EQ(t.linkOf(t.frames()[size_t(touched)].element), -1);
}
