#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Classes/base/ShellXml.h"
#include "Classes/community/model/StringStyleContent.h"

namespace {

// A restaurant anchor as posts carry it: the title becomes the link text, the para the id, and the
// inner "x" is dropped.
const char* kShop = "<a title=\"小馆\" para=\"1234\" type=\"63\">x</a>";

struct Case {
    const char* name;
    std::string in;
    std::string out;
};

// Wraps the output in one element before parsing, so text with several top-level nodes still
// counts as well-formed. A parse failure gives nullopt; otherwise the root's concatenated text is
// what a reader would see.
std::optional<std::string> visibleText(const std::string& markup) {
    auto doc = ShellXml::parse("<div>" + markup + "</div>");
    if (!doc) return std::nullopt;
    return doc->root().text();
}

}  // namespace

// Short form: no place name or position is passed. The first argument switches keyword links and
// the third switches restaurant links; both are on here.
TEST(StyleContent, ShortFormWithBothFlags) {
    const Case cases[] = {
        {"restaurant then topic", std::string("吃") + kShop + "#火锅#",
         "吃<a href=\"resturant://1234\">小馆</a><a  href=\"keyword://火锅\">#火锅#</a>"},
        {"markup characters escaped", "a<b&c\"d'e>", "a&lt;b&amp;c&quot;d&apos;e&gt;"},
        {"twice-escaped entity decoded once", "&amp;lt;", "&amp;lt;"},
        {"named and numeric references", "&quot;好&#21507;&#x5403;&nbsp;", "&quot;好吃吃\u00a0"},
        {"line feeds go, a split anchor still counts", "第一\n第二<a title=\"店\"\npara=\"1\" type=\"63\">x</a>",
         "第一第二<a href=\"resturant://1\">店</a>"},
        {"restaurant anchor without title kept", "<a para=\"1\" type=\"63\">x</a>", "<a para=\"1\" type=\"63\">x</a>"},
        {"plain link kept", "看<a href=\"http://h/p\">这里</a>", "看<a href=\"http://h/p\">这里</a>"},
        {"no marks, no links", "普通的一句话", "普通的一句话"},
        // Mended: values escaped; an id must be a number.
        {"hostile title", "<a title=\"A&lt;B&amp;C\" para=\"12\" type=\"63\">x</a>",
         "<a href=\"resturant://12\">A&lt;B&amp;C</a>"},
        {"para not a number", "<a title=\"T\" para=\"12a\" type=\"63\">x</a>",
         "<a title=\"T\" para=\"12a\" type=\"63\">x</a>"},
        {"kept anchor that does not parse is text", "<a href=\"http://x?a=1&b=2\">链</a>",
         "&lt;a href=&quot;http://x?a=1&amp;b=2&quot;&gt;链&lt;/a&gt;"},
        {"mark spanning a link stays text", std::string("#甜") + kShop + "品#",
         "#甜<a href=\"resturant://1234\">小馆</a>品#"},
        {"repeated keyword, one link each", "#面# 和 #面#",
         "<a  href=\"keyword://面\">#面#</a> 和 <a  href=\"keyword://面\">#面#</a>"},
        {"keyword with markup characters", "#a&b\"#", "<a  href=\"keyword://a&amp;b&quot;\">#a&amp;b&quot;#</a>"},
        {"character XML cannot carry", "a&#1;b&#xFFFF;c", "a\uFFFDb\uFFFDc"},
        {"escapes back to back, at both ends, beside U+FF01 and a tab", "\x01<&\t\uFF01\uFFFE>\uFFFF",
         "\uFFFD&lt;&amp;\t\uFF01\uFFFD&gt;\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is reported under its name, so a failing row can be found without reading the
        // whole table.
        EXPECT_EQ(StringStyleContent::createContentWithKwdFlag(true, c.in, true), c.out);
    }
}

// With the restaurant flag off the anchor is removed entirely, title included. With the keyword
// flag off the #mark# stays as plain text.
TEST(StyleContent, FlagsOff) {
    const std::string text = std::string("吃") + kShop + "#火锅#";
    // The mention goes entirely, the topic link stays.
    EXPECT_EQ(StringStyleContent::createContentWithKwdFlag(true, text, false),
              "吃<a  href=\"keyword://火锅\">#火锅#</a>");
    // The keyword flag is off here, so only the restaurant link is made.
    EXPECT_EQ(StringStyleContent::createContentWithKwdFlag(false, text, true),
              "吃<a href=\"resturant://1234\">小馆</a>#火锅#");
    // With the anchor gone the mark around it is one mark.
    EXPECT_EQ(StringStyleContent::createContentWithKwdFlag(true, std::string("#甜") + kShop + "品#", false),
              "<a  href=\"keyword://甜品\">#甜品#</a>");
}

TEST(StyleContent, WorksPassAndLongForm) {
    const Case works[] = {
        {"work anchor", "<a title=\"t\" para=\"88\" type=\"3\">x</a>",
         "<a href=\"zuopin://88?type=3\">点此查看</a>"},
        {"restaurant anchor to its href", "<a title=\"店\" para=\"9\" type=\"63\" href=\"http://h/r\">x</a>",
         "<a href=\"http://h/r\">店</a>"},
        {"other type to its href", "<a title=\"t\" para=\"9\" type=\"8\" href=\"http://h/q?a=1\">x</a>",
         "<a href=\"http://h/q?a=1\">点此查看</a>"},
        {"image tag survives without anchors", "好<img src=\"bundle://a.png\"/>吃&",
         "好<img src=\"bundle://a.png\"/>吃&amp;"},
        {"empty type kept", "<a title=\"t\" para=\"9\" type=\"\">x</a>", "<a title=\"t\" para=\"9\" type=\"\">x</a>"},
    };
    for (const Case& c : works) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringStyleContent::StyleContentNeedShowZuopin(c.in, true), c.out);
    }
    // With its flag off the work anchor goes completely, text and all, leaving only the text
    // around it.
    EXPECT_EQ(StringStyleContent::StyleContentNeedShowZuopin("前<a title=\"t\" para=\"88\" type=\"3\">x</a>后", false),
              "前后");

    const Case longForm[] = {
        {"mood, topic", "#吃饭#今天#火锅#",
         "<img src=\"bundle://xiaozhuangtai_chifan.png\" width=\"25\" height=\"25\"/>    今天"
         "<a href=\"keyword://火锅\">#火锅#</a>"},
        {"place name", "在#人民广场#吃", "在#<a href=\"gps://31.2,121.4\">人民广场</a>#吃"},
        {"work link", "<a title=\"t\" para=\"88\" type=\"3\">x</a>", "<a href=\"zuopin://88?type=3\">点此查看</a>"},
    };
    for (const Case& c : longForm) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringStyleContent::createContentWithKwdFlag(true, c.in, true, "人民广场", "31.2,121.4"), c.out);
    }
    // The place name is matched as it is written, not as a pattern.
    EXPECT_EQ(StringStyleContent::createContentWithKwdFlag(false, "#A.B(# #AxB(#", true, "A.B(", "1,2"),
              "#<a href=\"gps://1,2\">A.B(</a># #AxB(#");
    // The position is escaped like every other value.
    EXPECT_EQ(StringStyleContent::createContentWithKwdFlag(false, "#家#", true, "家", "1\"><b>"),
              "#<a href=\"gps://1&quot;&gt;&lt;b&gt;\">家</a>#");
}

// resid returns the para of the first type-63 anchor, skipping anchors of other types. It is empty
// when there is no such anchor, when its flag is off, or when the para is not only digits, as with
// "8;1".
TEST(StyleContent, RestaurantIdAndTagRemoval) {
    EXPECT_EQ(StringStyleContent::resid("<a title=\"t\" para=\"5\" type=\"1\">x</a>", true), "");
    const std::string two = std::string("<a title=\"a\" para=\"7\" type=\"1\">x</a>") +
                            "<a title=\"b\" para=\"8\" type=\"63\">y</a><a title=\"c\" para=\"9\" type=\"63\">z</a>";
    EXPECT_EQ(StringStyleContent::resid(two, true), "8");
    EXPECT_EQ(StringStyleContent::resid(two, false), "");
    EXPECT_EQ(StringStyleContent::resid("<a title=\"b\" para=\"8;1\" type=\"63\">y</a>", true), "");

    EXPECT_EQ(StringStyleContent::removeAllHtmlTag("<a href=\"x\">店</a>好<br/>吃<b>"), "店好吃");
    // A "<" that no ">" closes is not a tag and stays in the text.
    EXPECT_EQ(StringStyleContent::removeAllHtmlTag("1 < 2 and 3"), "1 < 2 and 3");
}

// Every hostile text goes through both values of each flag and through both the short and long
// form, which is eight outputs per text. Each output must parse and still contain the marker text.
TEST(StyleContent, HostileTextsGiveWellFormedMarkupThatKeepsTheirText) {
    std::string big;
    while (big.size() < 10 * 1024) big += "好吃#<a &amp; \"'>";
    std::vector<std::string> corpus = {
        "<a title=\"x 可见",
        "<a href=\"http://x\">可见",
        "标题<a title=\"<\"'>\" para=\"1\" type=\"63\">x</a>可见",
        "<script>alert(1)</script>可见",
        std::string(50, '#') + "可见",
        "#a<b# 可见 #c",
        "&#1;&#xFFFF;&#xD800;&#0;可见",
        "<a title=\"t\" para=\"1\" type=\"3\"><b>x</a>可见",
        "<img src=\"x\" onerror=\"<\"/>可见",
        "<a title=\"&quot;&gt;\" para=\"1\" type=\"63\">x</a>可见#可见#",
        "行\r尾<a\r title=\"t\" para=\"1\" type=\"63\">x</a>可见",
        "#吃饭# #人民广场# <a title=\"t\" para=\"88\" type=\"11\">x</a>可见",
        big + "可见",
    };
    for (const std::string& text : corpus) {
        SCOPED_TRACE(text.substr(0, 60));
        for (bool kwd : {true, false}) {
            for (bool shop : {true, false}) {
                const std::string shortForm = StringStyleContent::createContentWithKwdFlag(kwd, text, shop);
                const std::string longForm =
                    StringStyleContent::createContentWithKwdFlag(kwd, text, shop, "人民广场", "31.2,121.4");
                for (const std::string& out : {shortForm, longForm}) {
                    auto visible = visibleText(out);
                    ASSERT_TRUE(visible.has_value()) << out.substr(0, 200);
                    EXPECT_NE(visible->find("可见"), std::string::npos) << out.substr(0, 200);
                }
            }
        }
    }
    // Plain text comes out as the same visible text.
    const std::string plain = "1 < 2 & \"引号\" 'x' > 0";
    // For plain text, escaping and parsing undo each other exactly.
    EXPECT_EQ(visibleText(StringStyleContent::createContentWithKwdFlag(true, plain, true)), plain);
}

// Every "<a" without a "</a>" on its line used to send the anchor pattern to the end of the
// text, so a feed reply of such posts froze the feed for half a minute. Each pass now reads the
// text once: 200 kB of open tags finish well inside the test's time-out.
TEST(StyleContent, LongTextsOfOpenTagsFinish) {
    // Each input below is about 200 KiB.
    const size_t size = 200 * 1024;
    auto repeat = [](std::string_view piece, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    // "<a" is two bytes, so n repeats fill the 200 KiB size; the longer pieces use n / 2 or n / 3.
    const size_t n = size / 2;
    const Case cases[] = {
        {"open anchors", repeat("<a", n), repeat("&lt;a", n)},
        {"escaped open anchors", repeat("&lt;a", n / 2), repeat("&lt;a", n / 2)},
        {"open images", repeat("<img", n / 2), repeat("&lt;img", n / 2)},
        {"anchors cut by a line end", repeat("<a\r</a", n / 3), repeat("&lt;a\r&lt;/a", n / 3)},
        {"unpaired marks", repeat("#", size), repeat("#", size)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared whole: a mismatch would print 200 kB.
        EXPECT_TRUE(StringStyleContent::createContentWithKwdFlag(true, c.in, true) == c.out);
        // The long form decodes only after escaping, so entities stay visible as written.
        const std::string longForm = StringStyleContent::createContentWithKwdFlag(true, c.in, true, "人民广场", "1,2");
        // For inputs that start with "&", the long form must equal StyleContentNeedShowRestaurant
        // of the input. For all other inputs it must give the same output as the short form.
        EXPECT_TRUE(longForm == (c.in[0] == '&' ? StringStyleContent::StyleContentNeedShowRestaurant(c.in, true) : c.out));
        // None of these inputs holds a complete restaurant anchor, so no id is found.
        EXPECT_EQ(StringStyleContent::resid(c.in, true), "");
    }
    // Many different tags: the remover no longer searches the whole text once per tag.
    std::string tags, text;
    // The tags are numbered, so every one differs (b0, b1, ...). The expected text keeps one
    // character per tag.
    for (int i = 0; tags.size() < size; ++i) {
        tags += "<b" + std::to_string(i) + ">字";
        text += "字";
    }
    EXPECT_EQ(StringStyleContent::removeAllHtmlTag(tags), text);
}

TEST(StyleContent, TagRemoverLeavesNoTag) {
    // "<b<i>" is one tag; removing "<i>" everywhere first used to leave "<b>" behind.
    EXPECT_EQ(StringStyleContent::removeAllHtmlTag("<i>a</i> <b<i>>c"), "a >c");
    // The closed anchor tags go, but the trailing "<" that never closes stays.
    EXPECT_EQ(StringStyleContent::removeAllHtmlTag("x<a href=\"1\">y</a>z<"), "xyz<");
}
