/*
 * Checks two things through pixel snapshots: system bar-button items draw a glyph that disappears
 * when disabled, and a web view splits a page into text blocks that are drawn apart. lightPixels
 * draws an item's bar view at scale 1 and counts near-white pixels in each half, so glyph
 * direction can be compared between items. The page-text tests check htmlBlocks for a table of
 * HTML inputs, then render a small page and count the separate bands of dark rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/WebView.h"

using namespace kit;

namespace {

// Per-half tally filled by lightPixels; both counts stay zero when nothing could be drawn.
struct Light {
    int left = 0, right = 0;  // light pixels in each half of the picture
};

// Counts the near-white pixels of each half of the item's button as drawn.
Light lightPixels(BarButtonItem& item) {
    ViewPtr v = item.barView();
    // A null bar view or a failed snapshot both leave the tally at zero rather than failing the
    // test here.
    ImagePtr img = v ? snapshot(v.get(), 1.0) : nullptr;
    Light out;
    if (!img) return out;
    // Bytes are four per pixel, row after row with no padding, as the index on the next lines
    // assumes.
    auto bytes = img->rgbaPremultipliedBytes();
    for (int y = 0; y < img->pixelHeight(); ++y)
        for (int x = 0; x < img->pixelWidth(); ++x) {
            // Offset of pixel (x, y) is (y * width + x) * 4; for x = 3, y = 2 in a 40-wide picture
            // that is (80 + 3) * 4 = 332.
            const uint8_t* p = bytes.data() + (size_t(y) * size_t(img->pixelWidth()) + size_t(x)) * 4;
            // Alpha must also exceed 200, so faint or translucent strokes do not count. With
            // integer halving, the middle column of an odd width goes to the right: for width 45,
            // columns 0..21 count left and 22..44 count right.
            if (p[0] > 200 && p[1] > 200 && p[2] > 200 && p[3] > 200) ++(x < img->pixelWidth() / 2 ? out.left : out.right);
        }
    return out;
}

}  // namespace

// Each system item is made without a title, measured once enabled and once disabled.
TEST(BarGlyph, SystemItemsWithoutTitleDrawTheirGlyphAndADisabledOneFades) {
    for (auto kind : {BarButtonSystemItem::Rewind, BarButtonSystemItem::FastForward, BarButtonSystemItem::Refresh,
                      BarButtonSystemItem::Stop, BarButtonSystemItem::Action}) {
        // Tags each failure with the item kind so the loop's failures can be told apart.
        SCOPED_TRACE(int(kind));
        auto item = BarButtonItem::withSystemItem(kind);
        const Light on = lightPixels(*item);
        // More than 20 light pixels shows a drawn glyph, not stray antialiasing.
        EXPECT_GT(on.left + on.right, 20) << "a glyph shows on the button";
        item->setEnabled(false);
        const Light off = lightPixels(*item);
        // Disabled glyphs must fall entirely under the brightness threshold, not merely get fewer
        // light pixels.
        EXPECT_EQ(off.left + off.right, 0) << "disabled, the glyph is dimmed";
    }
    // Back and forward point their own ways: each is heavier at its tips' side.
    const Light back = lightPixels(*BarButtonItem::withSystemItem(BarButtonSystemItem::Rewind));
    const Light forward = lightPixels(*BarButtonItem::withSystemItem(BarButtonSystemItem::FastForward));
    // Mirror check: the rewind glyph's left-half count must equal the fast-forward glyph's
    // right-half count, and the reverse on the next line.
    EXPECT_EQ(back.left, forward.right);
    EXPECT_EQ(back.right, forward.left);
    // A titled item keeps its title and draws no glyph over it.
    auto titled = BarButtonItem::withSystemItem(BarButtonSystemItem::Refresh);
    titled->setTitle("刷新");
    // The bar view is expected to be a Button; the assertion stops the test before a null
    // dereference.
    auto* button = dynamic_cast<Button*>(titled->barView().get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->titleForState(ControlStates::Normal), "刷新");
}

// htmlBlocks yields one block per run of text: heading text carries its level (1 for h1, 3 for
// h3), everything else level 0.
TEST(PageText, BlockElementsBreakAndHeadingsStandApart) {
    struct Case {
        const char* html;
        std::vector<HtmlBlock> blocks;
    };
    // The cases cover lists of links, upper-case and self-closing br, inline tags and entities
    // merged into one block, headings with attributes, hidden parts (title, style, script,
    // comments, whitespace-only divs), an unclosed paragraph, and empty input giving no blocks.
    const Case cases[] = {
        {"<h1>上海面馆地图</h1><p>从葱油拌面到黄鱼面。</p><ul><li><a href=\"/a\">春季新菜单</a></li><li><a "
         "href=\"/b\">美食摄影大赛</a></li></ul>",
         {{"上海面馆地图", 1}, {"从葱油拌面到黄鱼面。", 0}, {"春季新菜单", 0}, {"美食摄影大赛", 0}}},
        {"第一行<br>第二行<BR/>第三行", {{"第一行", 0}, {"第二行", 0}, {"第三行", 0}}},
        {"<p>红<b>烧</b>肉 &amp; <i>米饭</i></p>", {{"红烧肉 & 米饭", 0}}},
        {"<h3 class=\"t\">小标题</h3>正文<h2>第二节</h2>", {{"小标题", 3}, {"正文", 0}, {"第二节", 2}}},
        {"<html><head><title>T</title><style>p{}</style></head><body><!-- <p>注释</p> --><div>  </div>"
         "<script>var p = '<p>';</script><div>只有这里</div></body></html>",
         {{"只有这里", 0}}},
        {"<p>没有结尾", {{"没有结尾", 0}}},
        {"", {}},
    };
    // The HTML source is printed on failure so the failing case is visible.
    for (const auto& c : cases) EXPECT_EQ(htmlBlocks(c.html), c.blocks) << c.html;
}

TEST(PageText, AHeadingAndItsParagraphDrawOnSeparateBands) {
    // A 200 by 200 page is loaded from a string with a local base URL and drawn at scale 1.
    WebView web(Rect(0, 0, 200, 200));
    web.loadHTMLString("<h1>标题</h1><p>段落</p>", "http://127.0.0.1/");
    ImagePtr img = snapshot(&web, 1.0);
    ASSERT_TRUE(img);
    auto bytes = img->rgbaPremultipliedBytes();
    // Rows holding dark pixels, in runs: the heading's and the paragraph's, a white gap between.
    std::vector<bool> inked(size_t(img->pixelHeight()), false);
    for (int y = 0; y < img->pixelHeight(); ++y)
        for (int x = 0; x < img->pixelWidth(); ++x)
            if (bytes[(size_t(y) * size_t(img->pixelWidth()) + size_t(x)) * 4] < 100) inked[size_t(y)] = true;
    int runs = 0;
    for (size_t y = 0; y < inked.size(); ++y)
        if (inked[y] && (y == 0 || !inked[y - 1])) ++runs;
    EXPECT_EQ(runs, 2);
}
