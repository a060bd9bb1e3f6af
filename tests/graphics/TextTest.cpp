/*
 * Checks text measuring and drawing. measureText sizes must grow with the text and the font, and
 * must wrap or truncate inside a given width. drawText must put ink inside its rect, in the fill
 * colour and at the chosen alignment. Drawn output is judged through inked, which reduces an image
 * to the box around its non-transparent pixels. Later tests use LayoutWatch to count layouts and
 * read the text each one received: very long or unbroken input must reach layout cut to a bounded
 * size, and ordinary text must arrive unchanged. Four threads also measure and draw at once, and
 * their results must match a single-thread measure.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Text.h"
#include "tests/support/CutTextCases.h"
#include "tests/support/LayoutWatch.h"

using namespace kit;

namespace {

// Builds piece repeated the given number of times, so ("ab ", 3) gives "ab ab ab "; zero times
// gives an empty string.
std::string repeated(const std::string& piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// Bounding box of pixels with any alpha; null when nothing was drawn.
Rect inked(const ImagePtr& img) {
    // Reads the alpha byte, which is the fourth byte of each row-major RGBA pixel; any value above
    // zero counts as ink.
    auto rgba = img->rgbaPremultipliedBytes();
    // The minimums start past the far edge and the maximums at -1, so the first inked pixel sets
    // all four; if no pixel is inked, x1 stays -1.
    int x0 = img->pixelWidth(), y0 = img->pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < img->pixelHeight(); ++y)
        for (int x = 0; x < img->pixelWidth(); ++x)
            if (rgba[(size_t(y) * img->pixelWidth() + x) * 4 + 3] > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return Rect::null();
    // Width and height are inclusive, so ink only from x 3 to x 7 gives a width of 5.
    return Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

}  // namespace

TEST(Text, SingleLineSizeGrowsWithTextAndFont) {
    const Font f = Font::systemFont(14);
    const Size one = measureText("Razoz", f);
    const Size two = measureText("Razoz Razoz", f);
    EXPECT_GT(one.width, 20);
    // The word twice with a space must measure more than 1.8 times the word once.
    EXPECT_GT(two.width, one.width * 1.8);
    EXPECT_EQ(one.height, two.height);
    // A single line's height is within one point of the font's line height rounded up.
    EXPECT_NEAR(one.height, std::ceil(f.lineHeight()), 1);
    EXPECT_GT(measureText("Razoz", Font::systemFont(28)).width, one.width * 1.8);
    // Widths come back as whole points.
    EXPECT_EQ(one.width, std::floor(one.width));  // whole points
    // Chinese text has glyphs in the one installed font: each character about one em wide.
    EXPECT_NEAR(measureText("美食社区", f).width, 4 * 14, 6);
    // Empty text has zero width.
    EXPECT_EQ(measureText("", f).width, 0);
    // Bad bytes do not stop the measure.
    EXPECT_GT(measureText(std::string("ab\xff\xfe", 4), f).width, 0);
}

TEST(Text, BoldIsWiderAndNamesMapToTheOneFont) {
    EXPECT_TRUE(Font::named("Helvetica-Bold", 12).bold);
    EXPECT_FALSE(Font::named("Cochin-Italic", 12).bold);
    // An unknown italic face measures exactly like the system font, because every name maps to the
    // one installed font.
    EXPECT_EQ(measureText("Razoz", Font::named("Cochin-Italic", 12)), measureText("Razoz", Font::systemFont(12)));
    EXPECT_GE(measureText("Razoz", Font::boldSystemFont(12)).width, measureText("Razoz", Font::systemFont(12)).width);
}

TEST(Text, ConstrainedWidthWrapsOrTruncates) {
    const Font f = Font::systemFont(14);
    const std::string text = "one two three four five six seven eight nine ten";
    // One line's height, taken from measuring a single character, is the unit for the wrapping
    // checks.
    const double line = measureText("x", f).height;
    // A height of 0 sets no height limit, so the ten words wrap to at least three lines within 80
    // points.
    const Size wrapped = measureText(text, f, {80, 0}, text::LineBreak::WordWrap);
    EXPECT_LE(wrapped.width, 80);
    EXPECT_GE(wrapped.height, 3 * line - 1);
    // A limit of two lines plus one point cuts the wrapped text to two whole lines.
    const Size limited = measureText(text, f, {80, 2 * line + 1}, text::LineBreak::WordWrap);
    EXPECT_NEAR(limited.height, 2 * line, 2);
    // Tail truncation keeps the text to one line no wider than 80 points.
    const Size truncated = measureText(text, f, {80, 0}, text::LineBreak::TailTruncation);
    EXPECT_NEAR(truncated.height, line, 1);
    EXPECT_LE(truncated.width, 80);
}

TEST(Text, DrawsInsideTheRectWithTheFillColour) {
    ImageContextScope scope({200, 40});
    BitmapContext* ctx = scope.context();
    ctx->setFillColor(Color::red());
    // drawText returns the size it used, and that size bounds the ink checked below.
    const Size drawn = drawText(*ctx, "Razoz 美食", Rect(10, 5, 180, 30), Font::systemFont(16));
    ImagePtr img = scope.image();
    const Rect ink = inked(img);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.minX(), 10);
    EXPECT_GE(ink.minY(), 5);  // y down: text starts at the rect's top
    EXPECT_LE(ink.maxY(), 5 + drawn.height + 1);
    EXPECT_LE(ink.maxX(), 10 + drawn.width + 1);
    auto rgba = img->rgbaPremultipliedBytes();
    bool sawRed = false;
    // In premultiplied bytes only a fully opaque pixel keeps R at 255, so this looks for at least
    // one solid red pixel rather than an edge pixel.
    for (size_t i = 0; i < rgba.size(); i += 4) sawRed |= rgba[i + 3] == 255 && rgba[i] == 255 && rgba[i + 1] == 0;
    EXPECT_TRUE(sawRed);
}

TEST(Text, AlignmentMovesTheLine) {
    auto inkOf = [](text::Alignment align) {
        ImageContextScope scope({200, 30});
        // Each alignment is drawn alone into a fresh 200-wide image, so centred ink should sit
        // near x 100.
        drawText(*scope.context(), "Razoz", Rect(0, 0, 200, 30), Font::systemFont(16), text::LineBreak::WordWrap,
                 align);
        return inked(scope.image());
    };
    const Rect left = inkOf(text::Alignment::Left), centre = inkOf(text::Alignment::Center),
               right = inkOf(text::Alignment::Right);
    EXPECT_LT(left.minX(), 5);
    EXPECT_NEAR(centre.midX(), 100, 4);
    // Right-aligned ink must end within 6 pixels of the right edge at 200.
    EXPECT_GT(right.maxX(), 194);
}

TEST(Text, DrawAtAPointAndClipMode) {
    ImageContextScope scope({100, 100});
    // Drawing at a point puts the top of the text there: ink starts at or below y 50 and within 12
    // points, the font size.
    drawText(*scope.context(), "Razoz", Point{20, 50}, Font::systemFont(12));
    const Rect ink = inked(scope.image());
    EXPECT_GE(ink.minX(), 20);
    EXPECT_GE(ink.minY(), 50);
    EXPECT_LT(ink.minY(), 50 + 12);

    ImageContextScope clipped({100, 100});
    // With Clip, a run of W wider than the 30-point rect must leave no ink past x 30.
    drawText(*clipped.context(), "WWWWWWWWWWWWWWWWWWWW", Rect(0, 0, 30, 20), Font::systemFont(12),
             text::LineBreak::Clip);
    EXPECT_LE(inked(clipped.image()).maxX(), 30);
}

TEST(Text, WorkerThreadsMeasureAndDrawAtTheSameTime) {
    // The reference size is measured once on this thread before any worker starts.
    const Size expected = measureText("美食 Razoz", Font::systemFont(15));
    std::vector<Size> measured(4);
    std::vector<int> inkWidth(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([i, &measured, &inkWidth] {
            for (int round = 0; round < 10; ++round) {
                measured[i] = measureText("美食 Razoz", Font::systemFont(15));
                ImageContextScope scope({120, 30});
                drawText(*scope.context(), "美食 Razoz", Point{0, 0}, Font::systemFont(15));
                inkWidth[i] = int(inked(scope.image()).width());
            }
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(measured[i], expected);
        // All four threads must draw the same ink width, and that width must exceed 40 pixels so a
        // blank image cannot pass.
        EXPECT_EQ(inkWidth[i], inkWidth[0]);
        EXPECT_GT(inkWidth[i], 40);
    }
}

// Pango's work grows with the square of a run without a chance to break and with the length:
// whatever the text, a layout gets a bounded number of characters and short unbroken runs.
TEST(Text, HostileTextIsLaidOutBoundedAndBroken) {
    const Font f = Font::systemFont(14);
    struct Case {
        const char* name;
        std::string text;
        bool wraps = true;
    };
    const Case cases[] = {
        {"one long word", std::string(12000, 'x')},
        {"markup-like pairs", repeated("<a", 6000)},
        {"openers and spaces", repeated("( ", 6000)},
        {"one cluster of marks", "e" + repeated("\xCC\x81", 1200), false},
        {"Chinese without end", repeated("美食社区", 5000)},
        {"a long post", repeated("ab ", 20000)},
    };
    for (const Case& c : cases) {
        // A new watch for each case makes its counts start from zero.
        razoz::test::LayoutWatch watch;
        const Size wrapped = measureText(c.text, f, {300, 0}, text::LineBreak::WordWrap);
        EXPECT_LE(wrapped.width, 300) << c.name;
        if (c.wraps) {
            EXPECT_GT(wrapped.height, 100) << c.name;
            EXPECT_GT(measureText(c.text, f).width, 300) << c.name;
        } else {
            // The cluster has nowhere to wrap, so it is only measured unconstrained; this keeps
            // the layout count at three.
            measureText(c.text, f);
        }
        ImageContextScope scope({300, 60});
        drawText(*scope.context(), c.text, Rect(0, 0, 300, 60), f);
        // The three layouts are the wrapped measure, the unconstrained measure and the draw.
        EXPECT_EQ(watch.layouts, 3u) << c.name;
        // The bound is 8192 characters plus a 256th of that, 8224 in all.
        EXPECT_LE(watch.mostCharacters, 8192u + 8192u / 256u) << c.name;
        // No run between two break chances may be longer than 520 characters.
        EXPECT_LE(watch.longestUnbroken, 520u) << c.name;
    }
}

// Past the bound a text is cut between graphemes, never inside a flag, a letter and its marks
// or an emoji sequence, and an ellipsis shows that it goes on; measured and drawn alike.
TEST(Text, TextPastTheBoundIsCutBetweenGraphemesAndEndsWithAnEllipsis) {
    const Font f = Font::systemFont(14);
    for (const auto& c : razoz::test::cutTextCases()) {
        razoz::test::LayoutWatch watch;
        measureText(c.text, f, {300, 0}, text::LineBreak::WordWrap);
        // sameText compares the text given to the last layout with the cut text the case expects.
        EXPECT_PRED_FORMAT2(razoz::test::sameText, watch.lastText, c.laidOut) << c.name;
        ImageContextScope scope({300, 40});
        drawText(*scope.context(), c.text, Rect(0, 0, 300, 40), f);
        EXPECT_PRED_FORMAT2(razoz::test::sameText, watch.lastText, c.laidOut) << c.name;
        // Two layouts: one for the measure, one for the draw.
        EXPECT_EQ(watch.layouts, 2u) << c.name;
    }
}

TEST(Text, OrdinaryTextIsLaidOutAsItIs) {
    const std::string prose =
        "周末去了老街那家早茶，虾饺皮薄馅大。Price is fair, about 80 per person, and the tea is refilled. ";
    const std::string cases[] = {
        prose,
        "https://razoz.example/r/" + std::string(220, 'a') + " 好吃",
        repeated(prose, 100),
        "第一行\n第二行\n\n" + std::string(250, 'w'),
    };
    for (const std::string& text : cases) {
        razoz::test::LayoutWatch watch;
        measureText(text, Font::systemFont(14), {300, 0}, text::LineBreak::WordWrap);
        // Every case must reach layout byte for byte as given.
        EXPECT_EQ(watch.lastText, text);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration and match caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
