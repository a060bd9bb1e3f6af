/*
 * Tests for a bitmap drawing context whose drawing calls use a bottom-left origin, while the
 * helper at() reads pixels back top-down from a fresh image in RGBA premultiplied order. Each test
 * builds its own context, through rgba() or create with a PixelFormat, draws into it, then
 * compares pixels exactly or within a tolerance through expectNear. The tests cover the transform
 * and its save and restore, pixel formats and caller-owned memory, blend modes, fill rules,
 * strokes and arcs, clipping, gradients, shadows and patterns. Memory row y stands for device rows
 * from height - y - 1 up to height - y, which the worked numbers below use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kit/graphics/BitmapContext.h"

using namespace kit;

namespace {

using Px = std::array<int, 4>;

// RGBA premultiplied pixel at (x, y) counted from the top-left of memory.
Px at(const BitmapContext& ctx, int x, int y) {
    // A new image is made on every call, so it sees all drawing so far; the index assumes packed
    // rows of width * 4 bytes, e.g. (1, 0) in a 2-wide context starts at byte 4.
    auto img = ctx.makeImage();
    auto rgba = img->rgbaPremultipliedBytes();
    const uint8_t* p = &rgba[(size_t(y) * ctx.width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Each of the four channels may differ by up to tolerance; a failure names where and the channel
// index.
void expectNear(const Px& got, const Px& want, int tolerance, const std::string& where) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << where << " channel " << i;
}

// A context in the default format, which the other tests treat as RGBA premultiplied.
std::unique_ptr<BitmapContext> rgba(int w, int h) { return BitmapContext::create(w, h); }

// Every pixel gets the same four bytes as given, so the caller passes premultiplied values.
ImagePtr solid(int w, int h, Px c) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        for (int k = 0; k < 4; ++k) px[i + k] = uint8_t(c[k]);
    return Image::createRGBA(w, h, std::move(px));
}

}  // namespace

// A unit rect at (0, 0) lands in the bottom device row, which is memory row 3 of 4, while the top
// row stays transparent zero.
TEST(BitmapContext, OriginIsBottomLeft) {
    auto ctx = rgba(4, 4);
    ctx->setFillColor(Color::red());
    ctx->fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(at(*ctx, 0, 3), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(*ctx, 0, 0), (Px{0, 0, 0, 0}));
}

TEST(BitmapContext, CtmSaveAndRestore) {
    auto ctx = rgba(10, 10);
    ctx->saveGState();
    ctx->translateCTM(5, 5);
    ctx->scaleCTM(2, 2);
    ctx->setFillColor(Color::blue());
    ctx->fillRect(Rect(0, 0, 1, 1));  // device (5,5)-(7,7) from the bottom
    ctx->restoreGState();
    ctx->fillRect(Rect(0, 0, 1, 1));  // black again and untransformed
    // Translating by 5 and then scaling by 2 maps the unit rect to device x 5..7, y 5..7, which
    // are memory rows 10 - 7 = 3 and 4; column 7 falls outside.
    EXPECT_EQ(at(*ctx, 5, 3), (Px{0, 0, 255, 255}));
    EXPECT_EQ(at(*ctx, 6, 4), (Px{0, 0, 255, 255}));
    EXPECT_EQ(at(*ctx, 7, 4), (Px{0, 0, 0, 0}));
    // After the restore, the fill is black again and the unit rect sits at device (0, 0), memory
    // row 9.
    EXPECT_EQ(at(*ctx, 0, 9), (Px{0, 0, 0, 255}));
    ctx->restoreGState();  // unmatched: ignored
    // A restore with no matching save leaves the transform at identity.
    EXPECT_TRUE(ctx->getCTM().isIdentity());
}

// Half-transparent red is premultiplied to red 128 with alpha 128; each case puts those bytes in
// its own order, and skip formats lay it over opaque black, giving red 128 under a 255 skip byte.
TEST(BitmapContext, FormatsHoldTheirOwnByteOrder) {
    struct Case {
        AlphaInfo alpha;
        ByteOrder order;
        std::array<uint8_t, 4> bytes;  // half-transparent red
    };
    const Case cases[] = {
        {AlphaInfo::PremultipliedLast, ByteOrder::Default, {128, 0, 0, 128}},
        {AlphaInfo::PremultipliedFirst, ByteOrder::Default, {128, 128, 0, 0}},
        {AlphaInfo::PremultipliedFirst, ByteOrder::Little32, {0, 0, 128, 128}},
        {AlphaInfo::NoneSkipFirst, ByteOrder::Default, {255, 128, 0, 0}},  // over opaque black
    };
    for (const Case& c : cases) {
        PixelFormat f;
        f.alpha = c.alpha;
        f.order = c.order;
        // One row of two pixels, so the first pixel of memory is the bottom-left pixel that the
        // rect fills.
        std::vector<uint8_t> memory(2 * 4, 0);
        auto ctx = BitmapContext::create(memory.data(), 2, 1, f);
        ASSERT_TRUE(ctx);
        // An alpha of 128/255 makes both the premultiplied red and the alpha exactly 128.
        ctx->setFillColor(Color::rgba(1, 0, 0, 128.0 / 255));
        ctx->fillRect(Rect(0, 0, 1, 1));
        EXPECT_EQ((std::array<uint8_t, 4>{memory[0], memory[1], memory[2], memory[3]}), c.bytes)
            << int(c.alpha) << "/" << int(c.order);
    }
}

TEST(BitmapContext, CallerMemoryIsReadBeforeDrawingAndRefusedFormats) {
    std::vector<uint8_t> memory = {10, 20, 30, 40, 0, 0, 0, 0};
    PixelFormat f;
    auto ctx = BitmapContext::create(memory.data(), 2, 1, f);
    ctx->setFillColor(Color::green());
    ctx->fillRect(Rect(1, 0, 1, 1));
    // The caller's bytes for the first pixel are kept, and only the second pixel is drawn, as
    // opaque green.
    EXPECT_EQ(memory, (std::vector<uint8_t>{10, 20, 30, 40, 0, 255, 0, 255}));
    PixelFormat straight;
    straight.alpha = AlphaInfo::Last;
    // Straight alpha, a zero width and 100000 x 100000 are each refused with an empty result.
    EXPECT_FALSE(BitmapContext::create(2, 2, straight));
    EXPECT_FALSE(BitmapContext::create(0, 2));
    EXPECT_FALSE(BitmapContext::create(100000, 100000));
}

TEST(BitmapContext, OwnBytesCatchUpWhenAskedForAndThenStayInStep) {
    struct Case {
        const char* name;
        AlphaInfo alpha;
        ByteOrder order;
        size_t bytesPerRow;  // 0: packed
    };
    const Case cases[] = {
        {"RGBA", AlphaInfo::PremultipliedLast, ByteOrder::Default, 0},
        {"BGRA", AlphaInfo::PremultipliedFirst, ByteOrder::Little32, 0},
        {"XRGB with padded rows", AlphaInfo::NoneSkipFirst, ByteOrder::Default, 12},
        {"RGBX", AlphaInfo::NoneSkipLast, ByteOrder::Default, 0},
    };
    for (const Case& c : cases) {
        PixelFormat f;
        f.alpha = c.alpha;
        f.order = c.order;
        f.bytesPerRow = c.bytesPerRow;
        auto ctx = BitmapContext::create(2, 2, f);
        ASSERT_TRUE(ctx) << c.name;
        // Rows are measured with bytesPerRow, so padding is compared too: 12 bytes a row for two
        // 4-byte pixels leaves 4 padding bytes per row.
        const size_t size = ctx->bytesPerRow() * 2;
        ctx->setFillColor(Color::rgba(1, 0, 0, 128.0 / 255));
        ctx->fillRect(Rect(0, 1, 1, 1));  // the top-left pixel
        const ImagePtr before = ctx->makeImage();
        // Asked for after drawing: the same bytes the picture has, padding and skip bytes too.
        uint8_t* bytes = ctx->data();
        // The pointer taken after drawing must already hold what makeImage returns, skip and
        // padding bytes included.
        ASSERT_EQ(std::vector<uint8_t>(bytes, bytes + size), std::vector<uint8_t>(before->bytes(), before->bytes() + size))
            << c.name;
        // Written through the pointer, then drawn over: the drawing goes over what was written,
        // and the held pointer shows it.
        std::copy_n(bytes, 4, bytes + 4);
        ctx->setFillColor(Color::rgba(0, 1, 0, 128.0 / 255));
        // Rect (1, 1) is the top-right pixel, memory (1, 0), which now holds the red copied
        // through the pointer, so the green is blended over it.
        ctx->fillRect(Rect(1, 1, 1, 1));
        const ImagePtr after = ctx->makeImage();
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), std::vector<uint8_t>(after->bytes(), after->bytes() + size))
            << c.name;
        const Px over = at(*ctx, 1, 0);
        // Half green over red 128 leaves about 64 of red, above 50, with green at 128.
        EXPECT_GT(over[0], 50) << c.name << ": the written red under the green";
        EXPECT_EQ(over[1], 128) << c.name;
        // The bottom-left pixel is never drawn: transparent zero in premultiplied formats, opaque
        // black in skip formats.
        EXPECT_EQ(at(*ctx, 0, 1), (Px{0, 0, 0, c.alpha == AlphaInfo::PremultipliedLast || c.alpha == AlphaInfo::PremultipliedFirst ? 0 : 255}))
            << c.name;
    }
}

TEST(BitmapContext, DrawImageAtItsSizeCopiesBytesExactly) {
    // Every premultiplied value survives a draw into a same-size context (no rounding).
    std::vector<uint8_t> px;
    // For each alpha a, the colour channels are 0, a/3 or a, the green is a/2 and the blue is a,
    // so no channel exceeds its alpha; six alphas by three colours give a row 18 pixels wide.
    for (int a : {0, 1, 77, 128, 254, 255})
        for (int c : {0, a / 3, a}) px.insert(px.end(), {uint8_t(c), uint8_t(a / 2), uint8_t(a), uint8_t(a)});
    const int w = int(px.size() / 4);
    auto img = Image::createRGBA(w, 1, px);
    auto ctx = rgba(w, 1);
    ctx->drawImage(Rect(0, 0, w, 1), img);
    EXPECT_EQ(ctx->makeImage()->rgbaPremultipliedBytes(), px);
}

TEST(BitmapContext, DrawImagePutsTheFirstRowAtTheTop) {
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 255};  // red row over blue row
    auto img = Image::createRGBA(1, 2, px);
    auto ctx = rgba(2, 4);
    // A 1 x 2 image stretched to 2 x 4: its first row, red, fills the top half, and blue fills
    // memory rows 2 and 3.
    ctx->drawImage(Rect(0, 0, 2, 4), img);  // stretched
    EXPECT_EQ(at(*ctx, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(*ctx, 1, 3), (Px{0, 0, 255, 255}));
}

TEST(BitmapContext, SourceInAndDestinationIn) {
    // Destination: left half opaque white, right half clear. Source: half-transparent red.
    auto setup = [] {
        auto ctx = rgba(4, 1);
        ctx->setFillColor(Color::white());
        ctx->fillRect(Rect(0, 0, 2, 1));
        return ctx;
    };
    auto in = setup();
    in->setBlendMode(BlendMode::SourceIn);
    in->setFillColor(Color::rgba(1, 0, 0, 0.5));
    // The rect covers pixels 1 to 3; pixel 0, outside it, is not touched even in source-in.
    in->fillRect(Rect(1, 0, 3, 1));
    EXPECT_EQ(at(*in, 0, 0), (Px{255, 255, 255, 255}));  // outside the shape: untouched
    EXPECT_EQ(at(*in, 1, 0), (Px{128, 0, 0, 128}));      // S x Da
    // Source-in multiplies by the destination alpha, so over the clear pixels it leaves
    // transparent zero.
    EXPECT_EQ(at(*in, 2, 0), (Px{0, 0, 0, 0}));

    auto dstIn = setup();
    dstIn->setBlendMode(BlendMode::DestinationIn);
    dstIn->setFillColor(Color::rgba(1, 0, 0, 0.5));
    dstIn->fillRect(Rect(1, 0, 3, 1));
    EXPECT_EQ(at(*dstIn, 0, 0), (Px{255, 255, 255, 255}));
    // Destination-in keeps white scaled by the source alpha 0.5: 255 x 0.5 rounds to 128 in every
    // channel.
    EXPECT_EQ(at(*dstIn, 1, 0), (Px{128, 128, 128, 128}));  // D x Sa
}

TEST(BitmapContext, CopyAndClearReplaceWithinTheShapeOnly) {
    auto ctx = rgba(3, 1);
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 3, 1));
    ctx->setBlendMode(BlendMode::Copy);
    ctx->setFillColor(Color::rgba(0, 0, 1, 0.5));
    // Copy replaces the pixel with the source itself, premultiplied half blue, instead of blending
    // it over white.
    ctx->fillRect(Rect(0, 0, 1, 1));
    ctx->setBlendMode(BlendMode::Clear);
    // Clear zeroes only the pixel under its rect, so pixel 2 keeps its white.
    ctx->fillRect(Rect(1, 0, 1, 1));
    EXPECT_EQ(at(*ctx, 0, 0), (Px{0, 0, 128, 128}));
    EXPECT_EQ(at(*ctx, 1, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(*ctx, 2, 0), (Px{255, 255, 255, 255}));
    ctx->setBlendMode(BlendMode::Normal);
    // clearRect zeroes its rect even in the Normal blend mode.
    ctx->clearRect(Rect(2, 0, 1, 1));
    EXPECT_EQ(at(*ctx, 2, 0), (Px{0, 0, 0, 0}));
}

TEST(BitmapContext, AlphaScalesWhatIsDrawn) {
    auto ctx = rgba(1, 1);
    ctx->setAlpha(0.5);
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 1, 1));
    // The global alpha halves the white, giving about 128 in each channel.
    expectNear(at(*ctx, 0, 0), {128, 128, 128, 128}, 1, "alpha");
}

TEST(BitmapContext, EllipseAndRoundedRectCoverage) {
    auto ctx = rgba(100, 60);
    ctx->setFillColor(Color::black());
    ctx->fillEllipseInRect(Rect(0, 0, 100, 60));
    expectNear(at(*ctx, 50, 30), {0, 0, 0, 255}, 0, "centre");
    expectNear(at(*ctx, 1, 1), {0, 0, 0, 0}, 0, "corner");
    expectNear(at(*ctx, 2, 30), {0, 0, 0, 255}, 0, "left edge inside");
    // The top memory row only partly meets the curve, hence the wide tolerance.
    expectNear(at(*ctx, 50, 1), {0, 0, 0, 255}, 40, "top edge");
    // The pixel holding the ellipse's point at 45 degrees, (85.36, 8.79): the curve leaves
    // 15.1% of its area inside, 38.5 of 255 (the area integral); the margin is the curve's
    // Bezier approximation and the rasteriser's sampling.
    const double ex = 50 + 50 * std::cos(std::numbers::pi / 4), ey = 30 - 30 * std::sin(std::numbers::pi / 4);
    // The point's pixel is memory (85, 8), since int(85.36) = 85 and int(8.79) = 8.
    EXPECT_NEAR(at(*ctx, int(ex), int(ey))[3], 38.5, 3);
    // Three pixels further out, at (88, 5), lies beyond the curve and stays clear.
    EXPECT_EQ(at(*ctx, int(ex) + 3, int(ey) - 3)[3], 0);

    auto rr = rgba(40, 40);
    rr->addPath(Path::roundedRect(Rect(0, 0, 40, 40), 10));
    rr->fillPath();
    EXPECT_EQ(at(*rr, 0, 0)[3], 0);          // corner cut away
    EXPECT_EQ(at(*rr, 1, 1)[3], 0);
    EXPECT_EQ(at(*rr, 20, 0)[3], 255);       // straight edge
    EXPECT_EQ(at(*rr, 0, 20)[3], 255);
    // The centre of this pixel, (4.5, 4.5), is about 7.8 from the arc centre, inside the radius of
    // 10.
    EXPECT_EQ(at(*rr, 4, 4)[3], 255);        // inside the corner arc (centre at 10,10)
}

TEST(BitmapContext, EvenOddLeavesAHole) {
    auto ctx = rgba(10, 10);
    ctx->addRect(Rect(0, 0, 10, 10));
    ctx->addRect(Rect(3, 3, 4, 4));
    // Even-odd leaves the inner square, which both rects cover, empty; the fill uses up the path,
    // so both rects are added again below.
    ctx->eoFillPath();
    EXPECT_EQ(at(*ctx, 5, 5)[3], 0);
    EXPECT_EQ(at(*ctx, 1, 1)[3], 255);
    ctx->addRect(Rect(0, 0, 10, 10));
    ctx->addRect(Rect(3, 3, 4, 4));
    // With the nonzero rule, the same two rects fill the inner square too.
    ctx->fillPath();
    EXPECT_EQ(at(*ctx, 5, 5)[3], 255);
}

TEST(BitmapContext, StrokeWidthCapAndArcs) {
    auto ctx = rgba(20, 20);
    ctx->setLineWidth(4);
    ctx->setStrokeColor(Color::red());
    ctx->moveTo(5, 10);
    ctx->lineTo(15, 10);
    ctx->strokePath();
    // A width of 4 around y = 10 covers device y 8..12; memory row 8 is device 11..12 and lies
    // inside, memory row 12 is device 7..8 and lies outside.
    EXPECT_EQ(at(*ctx, 10, 8), (Px{255, 0, 0, 255}));   // rows y 8..12 from the bottom
    EXPECT_EQ(at(*ctx, 10, 12)[3], 0);
    EXPECT_EQ(at(*ctx, 3, 10)[3], 0);                   // butt cap stops at x = 5
    ctx->setLineCap(LineCap::Square);
    ctx->moveTo(5, 4);
    ctx->lineTo(15, 4);
    ctx->strokePath();
    // A square cap reaches half the width, 2, past each end, so x runs 3 to 17; memory row 15 is
    // device 4..5, within the stroke around y = 4.
    EXPECT_EQ(at(*ctx, 3, 15)[3], 255);                 // square cap reaches x = 3

    auto arc = rgba(20, 20);
    arc->moveTo(10, 10);
    // Counter-clockwise from angle 0 to pi/2, then closed back to the centre: a quarter disc in
    // device x 10..18, y 10..18, which is memory rows 2 to 9.
    arc->addArc(10, 10, 8, 0, std::numbers::pi / 2, false);  // quarter towards +y
    arc->closePath();
    arc->fillPath();
    EXPECT_EQ(at(*arc, 14, 5)[3], 255);   // upper right quadrant (y up)
    // Memory (14, 14) is device y 5..6, below the centre, so it stays clear.
    EXPECT_EQ(at(*arc, 5, 14)[3], 0);
    EXPECT_EQ(at(*arc, 14, 14)[3], 0);
}

TEST(BitmapContext, ArcToPointRoundsACorner) {
    auto ctx = rgba(20, 20);
    ctx->moveTo(0, 0);
    // The corner at device (20, 0) is replaced by an arc of radius 10, so the bottom-right device
    // pixel, memory (19, 19), is cut away.
    ctx->addArcToPoint(20, 0, 20, 20, 10);
    ctx->lineTo(20, 20);
    ctx->lineTo(0, 20);
    ctx->closePath();
    ctx->fillPath();
    EXPECT_EQ(at(*ctx, 19, 19)[3], 0);   // the bottom-right corner is rounded off
    EXPECT_EQ(at(*ctx, 10, 18)[3], 255);
    EXPECT_EQ(at(*ctx, 1, 1)[3], 255);
}

TEST(BitmapContext, ClipToPathAndRestore) {
    auto ctx = rgba(10, 10);
    ctx->saveGState();
    ctx->clipToRect(Rect(0, 0, 5, 10));
    // The bounding box reports the clip in user space, as it was set.
    EXPECT_EQ(ctx->clipBoundingBox(), Rect(0, 0, 5, 10));
    ctx->setFillColor(Color::blue());
    ctx->fillRect(Rect(0, 0, 10, 10));
    ctx->restoreGState();
    EXPECT_EQ(at(*ctx, 4, 0)[3], 255);
    EXPECT_EQ(at(*ctx, 5, 0)[3], 0);
    // The restore drops the clip, so the box is the whole 10 x 10 context again.
    EXPECT_EQ(ctx->clipBoundingBox(), Rect(0, 0, 10, 10));
}

TEST(BitmapContext, ClipToMaskUsesAlphaOrGrey) {
    // A 2 x 1 mask: opaque left, transparent right, stretched over the context.
    auto alphaMask = Image::createRGBA(2, 1, {0, 0, 0, 255, 0, 0, 0, 0});
    auto ctx = rgba(4, 2);
    // The 2 x 1 mask stretched over 4 x 2 lets through columns 0 and 1 and hides columns 2 and 3.
    ctx->clipToMask(Rect(0, 0, 4, 2), alphaMask);
    ctx->setInterpolationQuality(InterpolationQuality::None);
    ctx->setFillColor(Color::red());
    ctx->fillRect(Rect(0, 0, 4, 2));
    EXPECT_EQ(at(*ctx, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(*ctx, 3, 1), (Px{0, 0, 0, 0}));

    PixelFormat grey;
    grey.grey = true;
    grey.alpha = AlphaInfo::None;
    grey.bitsPerPixel = 8;
    // A grey mask uses its grey value as coverage: 0 hides the left pixel, 255 shows the right.
    auto greyMask = Image::create(2, 1, grey, {0, 255});
    auto g = rgba(2, 1);
    g->clipToMask(Rect(0, 0, 2, 1), greyMask);
    g->setFillColor(Color::red());
    g->fillRect(Rect(0, 0, 2, 1));
    EXPECT_EQ(at(*g, 0, 0)[3], 0);
    EXPECT_EQ(at(*g, 1, 0), (Px{255, 0, 0, 255}));

    // Nothing shows outside the mask's rect.
    auto outside = rgba(4, 1);
    // Outside the mask's rect, x 2 and beyond, nothing is drawn.
    outside->clipToMask(Rect(0, 0, 2, 1), solid(1, 1, {0, 0, 0, 255}));
    outside->fillRect(Rect(0, 0, 4, 1));
    EXPECT_EQ(at(*outside, 1, 0)[3], 255);
    EXPECT_EQ(at(*outside, 2, 0)[3], 0);
}

TEST(BitmapContext, LinearGradientEndsAndOneSidedExtension) {
    Gradient g{{Color::red(), Color::blue()}, {0, 1}};
    struct Case {
        unsigned options;
        bool before, after;
    };
    const Case cases[] = {
        {0, false, false},
        {GradientDrawing::DrawsBeforeStartLocation, true, false},
        {GradientDrawing::DrawsAfterEndLocation, false, true},
        {GradientDrawing::DrawsBeforeStartLocation | GradientDrawing::DrawsAfterEndLocation, true, true},
    };
    for (const Case& c : cases) {
        auto ctx = rgba(100, 1);
        // The gradient runs from x 25 to 75; the centre of pixel 50 is 50.5, about halfway, so red
        // and blue are each near 128.
        ctx->drawLinearGradient(g, {25, 0}, {75, 0}, c.options);
        const std::string name = "options " + std::to_string(c.options);
        expectNear(at(*ctx, 26, 0), {250, 0, 5, 255}, 4, name + " start");
        expectNear(at(*ctx, 74, 0), {5, 0, 250, 255}, 4, name + " end");
        expectNear(at(*ctx, 50, 0), {128, 0, 128, 255}, 4, name + " middle");
        // Beyond each end, the end colour is padded only when its flag is set; otherwise the pixel
        // stays transparent zero.
        EXPECT_EQ(at(*ctx, 5, 0), c.before ? (Px{255, 0, 0, 255}) : (Px{0, 0, 0, 0})) << name;
        EXPECT_EQ(at(*ctx, 95, 0), c.after ? (Px{0, 0, 255, 255}) : (Px{0, 0, 0, 0})) << name;
    }
}

TEST(BitmapContext, RadialGradientCentreAndExtension) {
    Gradient g{{Color::white(), Color::black()}, {}};
    auto both = rgba(41, 41);
    both->drawRadialGradient(g, {20.5, 20.5}, 0, {20.5, 20.5}, 10,
                             GradientDrawing::DrawsBeforeStartLocation | GradientDrawing::DrawsAfterEndLocation);
    // The centre pixel's midpoint is exactly at the gradient's centre, so it shows the start
    // colour, white.
    expectNear(at(*both, 20, 20), {255, 255, 255, 255}, 12, "centre");
    expectNear(at(*both, 0, 0), {0, 0, 0, 255}, 0, "corner padded black");

    auto afterOnly = rgba(41, 41);
    afterOnly->drawRadialGradient(g, {20.5, 20.5}, 5, {20.5, 20.5}, 10, GradientDrawing::DrawsAfterEndLocation);
    // Without the before flag, the start circle of radius 5 is left undrawn, while beyond radius
    // 10 the after flag pads with black.
    EXPECT_EQ(at(*afterOnly, 20, 20)[3], 0);    // inside the start circle: not drawn
    EXPECT_EQ(at(*afterOnly, 0, 0), (Px{0, 0, 0, 255}));

    auto beforeOnly = rgba(41, 41);
    beforeOnly->drawRadialGradient(g, {20.5, 20.5}, 5, {20.5, 20.5}, 10, GradientDrawing::DrawsBeforeStartLocation);
    EXPECT_EQ(at(*beforeOnly, 20, 20), (Px{255, 255, 255, 255}));
    EXPECT_EQ(at(*beforeOnly, 0, 0)[3], 0);
}

TEST(BitmapContext, GradientAfterSourceInPaintsOnlyWhereDrawn) {
    // An opaque disc, then a padded gradient drawn source-in: only the disc is coloured.
    auto ctx = rgba(20, 20);
    // An opaque black disc under the gradient that follows.
    ctx->fillEllipseInRect(Rect(0, 0, 20, 20));
    ctx->setBlendMode(BlendMode::SourceIn);
    Gradient g{{Color::red(), Color::red()}, {0, 1}};
    ctx->drawRadialGradient(g, {10, 10}, 0, {10, 10}, 10,
                            GradientDrawing::DrawsBeforeStartLocation | GradientDrawing::DrawsAfterEndLocation);
    EXPECT_EQ(at(*ctx, 10, 10), (Px{255, 0, 0, 255}));
    // The gradient is padded over the whole context, but source-in keeps it only where the disc
    // gave alpha; the corner lies outside the disc.
    EXPECT_EQ(at(*ctx, 0, 0), (Px{0, 0, 0, 0}));
}

TEST(BitmapContext, ShadowFallsAtTheOffsetWithTheColour) {
    auto ctx = rgba(30, 30);
    ctx->setShadow({5, -5}, 0, Color::blue());
    ctx->setFillColor(Color::red());
    // Device y 15..25 is memory rows 5 to 14; the offset (5, -5), with y up, puts the shadow in
    // memory rows and columns 10 to 19.
    ctx->fillRect(Rect(5, 15, 10, 10));  // memory rows 5..14, columns 5..14
    EXPECT_EQ(at(*ctx, 10, 10), (Px{255, 0, 0, 255}));   // the shape over its shadow
    EXPECT_EQ(at(*ctx, 17, 17), (Px{0, 0, 255, 255}));   // shadow 5 right, 5 down
    EXPECT_EQ(at(*ctx, 3, 3)[3], 0);
    ctx->clearShadow();
    ctx->fillRect(Rect(20, 0, 5, 5));
    // After clearShadow, no shadow appears beside the second rect.
    EXPECT_EQ(at(*ctx, 27, 27)[3], 0);

    // A blurred shadow fades out gradually.
    auto blur = rgba(40, 40);
    blur->setShadow({0, 0}, 8, Color::black());
    blur->fillRect(Rect(15, 15, 10, 10));
    // Memory row 15 is the rect's top edge, so row 13 is 2 rows out and row 9 is 6 rows out: the
    // blur makes the nearer pixel darker, and the further one still above zero.
    const int inside = at(*blur, 20, 13)[3], further = at(*blur, 20, 9)[3];
    EXPECT_GT(inside, further);
    EXPECT_GT(further, 0);
}

TEST(BitmapContext, PatternColourTilesThePicture) {
    auto tile = Image::createRGBA(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    auto ctx = rgba(4, 1);
    ctx->setFillColor(Color::withPattern(tile));
    ctx->fillRect(Rect(0, 0, 4, 1));
    EXPECT_EQ(at(*ctx, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(*ctx, 1, 0), (Px{0, 0, 255, 255}));
    // The 2-pixel tile repeats from x = 0: red, blue, red.
    EXPECT_EQ(at(*ctx, 2, 0), (Px{255, 0, 0, 255}));
}
