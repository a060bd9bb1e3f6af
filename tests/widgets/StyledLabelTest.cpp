/*
 * Tests for styled text. StyledText turns markup into plain text, elements and links; refuses
 * malformed or oversized markup with a plain-text fallback; and lays out into frames at a width
 * within set bounds. StyledContentLabel shows such text, highlights a link's pieces while touched
 * and reports the link to its delegate, unless a StyledTextTableView above it takes the link. The
 * tests also cover the app's MyTextStyleSheet install, bundle picture paths and RichTextLabel's
 * generated HTML page. LabelScreen resets and reinstalls the global sheet for each label test, so
 * earlier installs do not carry over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/widgets/MyTextStyleSheet.h"
#include "Classes/widgets/RichTextLabel.h"
#include "Classes/widgets/StyledContentLabel.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "tests/support/LayoutWatch.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using kit::Point;
using kit::Rect;
using kit::StyledElement;
using kit::StyledText;
using razoz::test::Rgba;

namespace {

// Collects every URL the label reports, in order.
struct Clicks : StyledContentLabelDelegate {
    std::vector<std::string> urls;
    void clickContentLabel(const std::string& url) override { urls.push_back(url); }
};

// A label on a shown screen, with the app's sheet installed.
struct LabelScreen {
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
    std::shared_ptr<Clicks> clicks = std::make_shared<Clicks>();

    LabelScreen() {
        // Clearing the global sheet first makes installIfNeeded install again instead of keeping
        // one left by another test.
        kit::StyleSheet::setGlobalStyleSheet(nullptr);
        MyTextStyleSheet::installIfNeeded();
        driver.show(screen);
    }
    std::shared_ptr<StyledContentLabel> add(const std::string& markup, double width,
                                            const std::shared_ptr<kit::View>& parent = nullptr) {
        auto label = std::make_shared<StyledContentLabel>(Rect(10, 100, width, 200));
        label->setHtml(markup);
        label->setDelegate(clicks);
        (parent ? parent : screen->view())->addSubview(label);
        return label;
    }
    // Taps the centre of one laid-out frame, converted from label coordinates to window
    // coordinates (nullptr target).
    void tapFrame(const StyledContentLabel& label, int frame) {
        const Rect r = label.frames()[size_t(frame)].rect;
        driver.tapAt(label.convertPointTo(Point{r.midX(), r.midY()}, nullptr));
    }
};

// Returns the indexes of frames whose element belongs to a link, in frame order. A link wrapped
// over lines yields several indexes.
std::vector<int> framesOfLink(const StyledContentLabel& label) {
    std::vector<int> out;
    const auto& fs = label.frames();
    for (size_t i = 0; i < fs.size(); ++i)
        if (label.text().linkOf(fs[i].element) >= 0) out.push_back(int(i));
    return out;
}

TEST(StyledText, RunsElementsAndLinksFromMarkup) {
    auto t = StyledText::fromXHTML(
        "看 <a href=\"user://7\">小明</a> 和 <span class=\"smallText\">#火锅#</span><br/>"
        "<img src=\"bundle://x.png\" width=\"20\" height=\"10\"/> http://a.example/p");
    ASSERT_TRUE(t);
    // The br becomes a newline. The img adds no characters, but the space after it stays.
    EXPECT_EQ(t->plainText(), "看 小明 和 #火锅#\n http://a.example/p");
    int links = 0;
    for (const auto& e : t->elements()) links += e.kind == StyledElement::Kind::Link;
    EXPECT_EQ(links, 1) << "bare addresses stay text unless asked";

    // With the third argument true, bare URLs become links. The href "x" is kept, and the URL text
    // inside that link is not turned into a second link.
    auto withUrls = StyledText::fromXHTML("见 http://a.example/p?q=1 与 <a href=\"x\">https://b.example</a>", false, true);
    ASSERT_TRUE(withUrls);
    std::vector<std::string> hrefs;
    for (const auto& e : withUrls->elements())
        if (e.kind == StyledElement::Kind::Link) hrefs.push_back(e.href);
    EXPECT_EQ(hrefs, (std::vector<std::string>{"http://a.example/p?q=1", "x"})) << "text inside a link is not relinked";
}

TEST(StyledText, HostileMarkupIsRefusedAndShownAsItsText) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<span>";
    deep += "x";
    // Cases: an unclosed tag, an entity XML does not define, a DOCTYPE declaring an external
    // entity, 300 nested spans, 10 KB of '<', and invalid UTF-8 bytes. Each must be refused, yet
    // the fallback still lays out into frames with height.
    const std::vector<std::string> cases = {
        "<a href=\"u\">unclosed",
        "a &nbsp; b",
        "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>&e;",
        deep,
        std::string(10 * 1024, '<'),
        "bad \xff\xfe bytes <b>",
    };
    for (const auto& markup : cases) {
        SCOPED_TRACE(markup.substr(0, 40));
        EXPECT_FALSE(StyledText::fromXHTML(markup));
        StyledText t = StyledText::fromXHTMLOrText(markup);
        t.layout(300, kit::Font::systemFont(14));
        EXPECT_FALSE(t.frames().empty());
        EXPECT_GT(t.size().height, 0);
    }
    // Nothing outside the label's text was read in.
    StyledText t = StyledText::fromXHTMLOrText("<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>&e;");
    // Checks that no content of the file named in the entity ended up in the fallback text.
    EXPECT_EQ(t.plainText().find("root:"), std::string::npos);
}

TEST(StyledText, BundlePicturesArePlainNamesOnly) {
    razoz::test::PictureBundle bundle({{"pin.png", {4, 4}}});
    // Only a plain name that exists in the bundle resolves. Parent references, absolute paths,
    // other schemes and missing names all give an empty path.
    EXPECT_NE(kit::bundleResourcePath("bundle://pin.png"), "");
    for (const char* src : {"bundle://../pin.png", "bundle:///etc/passwd", "file:///tmp/pin.png", "bundle://nope.png"})
        EXPECT_EQ(kit::bundleResourcePath(src), "") << src;
}

TEST(StyledText, AWrappedRunKeepsEveryPieceAndLaysOutAtTheWidth) {
    auto t = StyledText::fromXHTML("开头的文字 <a href=\"http://x.example/long\">一个很长很长很长很长很长的链接文字</a> 结尾");
    ASSERT_TRUE(t);
    // At width 120 the link breaks over lines. Every frame must stay within the width, with half a
    // point of slack for rounding.
    t->layout(120, kit::Font::systemFont(14));
    std::string linkText;
    int pieces = 0;
    for (const auto& f : t->frames()) {
        EXPECT_LE(f.rect.maxX(), 120.5);
        if (t->linkOf(f.element) >= 0) {
            linkText += f.text;
            ++pieces;
        }
    }
    EXPECT_GE(pieces, 2);
    EXPECT_EQ(linkText, "一个很长很长很长很长很长的链接文字") << "no piece lost where the run broke";
    // Laid out again at 600, the text needs fewer lines, so its height drops.
    const double narrow = t->size().height;
    t->layout(600, kit::Font::systemFont(14));
    EXPECT_LT(t->size().height, narrow);
}

// A hostile text is laid out only so far and with a chance to break in every long run; the
// pieces keep the text as it is (no break put in shows), an ordinary text is handed over whole.
TEST(StyledText, HostileTextIsLaidOutBoundedAndItsPiecesKeepTheirText) {
    // Three long inputs are built here. The first is 10000 copies of "<a", 20000 characters that
    // are not valid markup. The second is one 1500-character word inside a link. The third is 3000
    // one-word "ab" links in a row, making a 6000-character word spread over many runs.
    std::string pairs, word(1500, 'x'), links, linkWords;
    for (int i = 0; i < 10000; ++i) pairs += "<a";
    for (int i = 0; i < 3000; ++i) {
        links += "<a href=\"u\">ab</a>";  // one word over many runs
        linkWords += "ab";
    }
    struct Case {
        const char* name;
        std::string markup;
        std::string linkText;  // all of the link's pieces joined
    };
    const Case cases[] = {
        {"text that is no markup", pairs, ""},
        {"a link of one long word", "看看 <a href=\"http://x.example/\">" + word + "</a> 好", word},
        {"a word over many links", "<span class=\"keyword\">" + links + "</span>", linkWords},
    };
    for (const Case& c : cases) {
        StyledText t = StyledText::fromXHTMLOrText(c.markup);
        razoz::test::LayoutWatch watch;
        t.layout(300, kit::Font::systemFont(14));
        // Layout runs in one pass, is handed at most 8192 + 8192 / 256 = 8224 characters, and sees
        // no unbroken stretch longer than 520.
        EXPECT_EQ(watch.layouts, 1u) << c.name;
        EXPECT_LE(watch.mostCharacters, 8192u + 8192u / 256u) << c.name;
        EXPECT_LE(watch.longestUnbroken, 520u) << c.name;
        std::string shown, link;
        for (const auto& f : t.frames()) {
            EXPECT_LE(f.rect.maxX(), 300.5) << c.name;
            if (f.run < 0) continue;  // the ellipsis that ends a cut text
            shown += f.text;
            if (t.linkOf(f.element) >= 0) link += f.text;
        }
        // The shown pieces must form a prefix of the plain text, so any break put in does not add
        // visible characters. At least the first 8000 characters, or all of a shorter text, must
        // be shown.
        EXPECT_EQ(shown, t.plainText().substr(0, shown.size())) << c.name;
        EXPECT_GE(shown.size(), std::min<size_t>(t.plainText().size(), 8000)) << c.name;
        EXPECT_EQ(link, c.linkText) << c.name;
        EXPECT_GT(t.size().height, 100) << c.name;
    }

    // The 200-character word is shorter than the 520 bound above, so this text reaches layout
    // unchanged and whole.
    const std::string post = "开头的文字 <a href=\"http://x.example/long\">一个很长的链接文字</a> 结尾 " + std::string(200, 'w');
    StyledText ordinary = StyledText::fromXHTMLOrText(post);
    razoz::test::LayoutWatch watch;
    ordinary.layout(300, kit::Font::systemFont(14));
    EXPECT_EQ(watch.lastText, ordinary.plainText());
}

TEST(StyledContentLabel, ALinkOverTwoLinesHighlightsBothPiecesAndReportsOnce) {
    razoz::test::TempHome home;
    LabelScreen s;
    // Width 120 makes the link wrap into at least two pieces.
    auto label = s.add("看看 <a href=\"keyword://火锅\">这是一个会换行的很长很长的话题链接</a> 吧", 120);
    const auto pieces = framesOfLink(*label);
    ASSERT_GE(pieces.size(), 2u);

    s.driver.window().touchBegan(1, label->convertPointTo(
                                        Point{label->frames()[size_t(pieces[1])].rect.midX(),
                                              label->frames()[size_t(pieces[1])].rect.midY()},
                                        nullptr));
    // Touching the second piece marks that frame as highlighted, and the fill colour spreads to
    // every piece of the same link.
    EXPECT_EQ(label->highlightedFrame(), pieces[1]);
    for (int p : pieces) {
        ASSERT_TRUE(label->frames()[size_t(p)].style);
        EXPECT_TRUE(label->frames()[size_t(p)].style->fillColor) << "piece " << p << " highlighted";
    }
    // Ending the touch inside the piece, at its origin, reports the href once, marks the label
    // selected and clears every highlight.
    s.driver.window().touchEnded(1, label->convertPointTo(label->frames()[size_t(pieces[1])].rect.origin, nullptr));
    EXPECT_EQ(s.clicks->urls, (std::vector<std::string>{"keyword://火锅"}));
    EXPECT_TRUE(label->selected());
    EXPECT_EQ(label->highlightedFrame(), -1);
    for (int p : pieces) EXPECT_FALSE(label->frames()[size_t(p)].style->fillColor) << "back to normal";
}

TEST(StyledContentLabel, PlainTextAndLabelsInTheKindsTableReportNothing) {
    razoz::test::TempHome home;
    LabelScreen s;
    auto plain = s.add("只是文字 <a href=\"user://1\">某人</a>", 300);
    // Frame 0 is plain text, not a link, so the tap reports nothing and leaves the label
    // unselected.
    s.tapFrame(*plain, 0);
    EXPECT_TRUE(s.clicks->urls.empty());
    EXPECT_FALSE(plain->selected());

    auto table = std::make_shared<kit::StyledTextTableView>(Rect(0, 0, 320, 400));
    std::vector<std::string> fromTable;
    table->onLinkSelected = [&](const std::string& u) { fromTable.push_back(u); };
    s.screen->view()->addSubview(table);
    auto inTable = s.add("<a href=\"user://2\">某人</a>", 300, table);
    s.tapFrame(*inTable, framesOfLink(*inTable).front());
    // Inside a StyledTextTableView the link goes to the table's onLinkSelected instead. The table
    // leaves no label highlighted afterwards.
    EXPECT_TRUE(s.clicks->urls.empty()) << "the table view owns the link";
    EXPECT_FALSE(inTable->selected());
    EXPECT_EQ(fromTable, (std::vector<std::string>{"user://2"}));
    EXPECT_EQ(table->highlightedLabel(), nullptr);
}

TEST(StyledContentLabel, SizeToFitAndTheLinkColourOnScreen) {
    razoz::test::TempHome home;
    LabelScreen s;
    auto label = s.add("<a href=\"http://x.example\">链接链接链接</a> 以及很多很多很多很多很多很多的文字", 150);
    label->sizeToFit();
    const double tall = label->frame().height();
    EXPECT_GT(tall, label->font().lineHeight()) << "wraps at 150";
    // sizeThatFits at width 150 with no height limit gives the same height sizeToFit chose.
    EXPECT_EQ(label->sizeThatFits({150, 0}).height, tall);
    auto shot = kit::snapshot(label.get());
    ASSERT_NE(shot, nullptr);
    // This red matches the linkText colour the sheet test below reads. The plain label with no
    // link draws none of it.
    EXPECT_GT(razoz::test::countPixels(shot, Rgba{199, 44, 48, 255}), 20) << "links drawn in the sheet's red";
    auto plain = std::make_shared<StyledContentLabel>(Rect(0, 0, 150, 40));
    plain->setHtml("没有链接");
    EXPECT_EQ(razoz::test::countPixels(kit::snapshot(plain.get()), Rgba{199, 44, 48, 255}), 0);
}

TEST(MyTextStyleSheet, InstalledOnceWithItsNamedStyles) {
    kit::StyleSheet::setGlobalStyleSheet(nullptr);
    MyTextStyleSheet::installIfNeeded();
    auto first = kit::StyleSheet::globalStyleSheet();
    MyTextStyleSheet::installIfNeeded();
    // A second install keeps the very same sheet object.
    EXPECT_EQ(kit::StyleSheet::globalStyleSheet(), first);
    // Selectors are matched by exact string; linkText is looked up with its trailing colon, while
    // unknown selectors return nothing.
    auto link = first->styleWithSelector("linkText:", kit::StyleState::Normal);
    ASSERT_TRUE(link && link->textColor);
    EXPECT_EQ(*link->textColor, kit::Color::fromWords(199, 44, 48));
    EXPECT_EQ(first->styleWithSelector("largeText", kit::StyleState::Normal)->font->size, 32);
    EXPECT_EQ(first->styleWithSelector("smallText", kit::StyleState::Normal)->font->size, 12);
    EXPECT_EQ(first->styleWithSelector("inlineBox", kit::StyleState::Normal)->padding, (kit::BoxEdges{5, 13, 5, 13}));
    EXPECT_FALSE(first->styleWithSelector("nothing", kit::StyleState::Normal));
}

// Counts load starts, so a test can tell whether changeText reloaded the page.
struct LoadCount : kit::WebViewDelegate {
    int starts = 0;
    void webViewDidStartLoad(kit::WebView*) override { ++starts; }
};

TEST(RichTextLabel, PagesCarryTheStylesAndTheSameTextIsNotLoadedAgain) {
    razoz::test::TempHome home;
    auto label = std::make_shared<RichTextLabel>(Rect(0, 0, 200.7, 50.2));
    EXPECT_FALSE(label->isUserInteractionEnabled());
    auto count = std::make_shared<LoadCount>();
    label->setDelegate(count);
    label->changeText(std::string("你好 <img src=\"a.png\">"));
    // The page is a fixed header and body style, then a div carrying the alignment and the size
    // truncated from 200.7x50.2 to 200x50, with width written twice, around the text unchanged.
    const std::string page = label->html();
    EXPECT_EQ(page.rfind("<html><header><title>rich text label</title></header><body style=\"background-color:transparent; "
                         "margin:0px; padding:0px; font-size:16px; letter-spacing:0px; line-height:0px; "
                         "font-family: 'Helvetica';\">",
                         0),
              0u);
    EXPECT_NE(page.find("<div style=\"text-align:left; width:200px; height:50px; word-break:break-all; width:200px;\">"
                        "你好 <img src=\"a.png\"></div></body></html>"),
              std::string::npos);
    EXPECT_EQ(label->currentURL().rfind("file://", 0), 0u) << "relative pictures resolve in the bundle";
    label->changeText(std::string("你好 <img src=\"a.png\">"));
    // Setting the same text again starts no load. Clearing with nullopt empties the page and
    // counts as a second load.
    EXPECT_EQ(count->starts, 1);
    label->changeText(std::nullopt);
    EXPECT_EQ(label->html(), "");
    EXPECT_EQ(count->starts, 2);

    // Alignments 1, 2 and 3 give left, center and right. Any other value, here 0 and 7, writes
    // "(null)" into the style.
    const std::vector<std::pair<int, std::string>> aligns = {{1, "left"}, {2, "center"}, {3, "right"}, {0, "(null)"}, {7, "(null)"}};
    for (const auto& [a, word] : aligns) {
        label->setAlign(a);
        EXPECT_NE(label->pageFor("x").find("text-align:" + word + ";"), std::string::npos) << a;
    }
    EXPECT_EQ(label->description(), "RichTextLabel {}");
}

}  // namespace
