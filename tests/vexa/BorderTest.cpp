// Frames: edge bands, the fixed frame on black, the three-part frame and their refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "VexaImage/face/ImageBorder.h"
#include "kit/graphics/BitmapContext.h"
#include "tests/vexa/PictureFixture.h"

using namespace picturetest;

namespace {

// Every colour is fully opaque, so the expected bytes are the same whether pixels are read
// premultiplied or straight.
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kWhite = {255, 255, 255, 255};
const Rgba kBlack = {0, 0, 0, 255};

}  // namespace

TEST(EdgeBands, FourSolidBandsWithSquareCorners) {
    const kit::ImagePtr photo = solid(10, 5, kGreen);
    // Stretched to 20 x 10; left and right bands 2 wide, top and bottom 3 high.
    const kit::ImagePtr framed = ImageBorder::createRoundedRectImage(photo, {20.8, 10.3}, {2.9, 3.2}, kit::Color::red());
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->pixelWidth(), 20);
    EXPECT_EQ(framed->pixelHeight(), 10);
    // Columns 0-1 and 18-19 and rows 0-2 and 7-9 are border: the band sizes 2.9 and 3.2 are
    // truncated to 2 and 3, not rounded.
    for (auto [x, y] : {std::pair{0, 0}, {1, 5}, {18, 5}, {19, 9}, {10, 0}, {10, 2}, {10, 7}, {10, 9}}) {
        EXPECT_EQ(at(framed, x, y), kRed) << x << "," << y;
    }
    // The first pixel inside each band is photo green, so no band is one pixel wider than its
    // truncated size.
    for (auto [x, y] : {std::pair{2, 5}, {17, 5}, {10, 3}, {10, 6}}) EXPECT_EQ(at(framed, x, y), kGreen) << x << "," << y;
}

TEST(EdgeBands, NoBorderAndBordersCoveringEverything) {
    const kit::ImagePtr photo = painted(4, 4, [](int x, int) { return x < 2 ? kRed : kBlue; });
    const kit::ImagePtr none = ImageBorder::createRoundedRectImage(photo, {8, 8}, {0, 0}, kit::Color::green());
    ASSERT_TRUE(none);
    // With no border the 4 x 4 photo is stretched over all 8 x 8 pixels, so its red half covers
    // columns 0-3 and its blue half covers columns 4-7.
    EXPECT_EQ(at(none, 1, 1), kRed);
    EXPECT_EQ(at(none, 6, 6), kBlue);
    // Side bands 4 wide, or top and bottom bands 4 high, on an 8-pixel canvas leave no room for
    // the photo, so every pixel must be border green.
    for (kit::Size border : {kit::Size{4, 0}, kit::Size{0, 4}}) {
        const kit::ImagePtr all = ImageBorder::createRoundedRectImage(photo, {8, 8}, border, kit::Color::green());
        ASSERT_TRUE(all);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(at(all, x, y), kGreen) << border.width << " " << x << "," << y;
    }
    // A null photo or a zero target width gives null, not the photo.
    EXPECT_EQ(ImageBorder::createRoundedRectImage(nullptr, {8, 8}, {1, 1}, kit::Color::green()), nullptr);
    EXPECT_EQ(ImageBorder::createRoundedRectImage(photo, {0, 8}, {1, 1}, kit::Color::green()), nullptr);
}

TEST(FixedFrame, CanvasFromTheFrameProportionsAndTheLongerSide) {
    struct Case {
        int w, h;
        kit::Size frame;
        int cw, ch;
    };
    // Landscape keeps the width; square and portrait keep the height.
    const Case cases[] = {{40, 20, {100, 60}, 40, 24}, {20, 20, {100, 60}, 33, 20}, {20, 30, {60, 100}, 18, 30}};
    // Worked: 40 x 20 under 100:60 keeps width 40 and becomes 40 * 60 / 100 = 24 high; 20 x 20
    // keeps height 20 and becomes 20 * 100 / 60 = 33.3 wide, truncated to 33; 20 x 30 under 60:100
    // becomes 30 * 60 / 100 = 18 wide, narrower than the photo.
    for (const Case& c : cases) {
        const kit::ImagePtr photo = solid(c.w, c.h, kGreen);
        const kit::ImagePtr framed = ImageBorder::addBlackBackgroundFixedBorder(photo, nullptr, c.frame);
        ASSERT_TRUE(framed);
        EXPECT_EQ(framed->pixelWidth(), c.cw) << c.w << "x" << c.h;
        EXPECT_EQ(framed->pixelHeight(), c.ch) << c.w << "x" << c.h;
        // Photo centred at its own size on black.
        EXPECT_EQ(at(framed, c.cw / 2, c.ch / 2), kGreen);
        // In the portrait case left is -1 because the 18-wide canvas crops the 20-wide photo, so
        // the black check is skipped and the max below clamps to column 0.
        const int left = (c.cw - c.w) / 2;
        const int top = (c.ch - c.h) / 2;
        if (left > 0) {
            EXPECT_EQ(at(framed, left - 1, c.ch / 2), kBlack) << c.w << "x" << c.h;
        }
        if (top > 0) {
            EXPECT_EQ(at(framed, c.cw / 2, top - 1), kBlack) << c.w << "x" << c.h;
        }
        EXPECT_EQ(at(framed, std::max(left, 0), std::max(top, 0)), kGreen);
    }
}

TEST(FixedFrame, FrameStretchedOverTheCanvasAndBothBackgroundsBlack) {
    const kit::ImagePtr photo = solid(40, 20, kGreen);
    // A 10 x 10 frame picture: white ring one pixel wide, clear inside.
    const kit::ImagePtr frame = painted(10, 10, [](int x, int y) {
        return (x == 0 || y == 0 || x == 9 || y == 9) ? kWhite : Rgba{0, 0, 0, 0};
    });
    const kit::ImagePtr black = ImageBorder::addBlackBackgroundFixedBorder(photo, frame, {100, 60});
    const kit::ImagePtr white = ImageBorder::addWhiteBackgroundFixedBorder(photo, frame, {100, 60});
    ASSERT_TRUE(black);
    ASSERT_TRUE(white);
    // Equal bytes show the background never shows through here: the canvas rows above and below
    // the photo fall under the opaque white ring.
    EXPECT_EQ(black->rgbaPremultipliedBytes(), white->rgbaPremultipliedBytes());
    // Canvas 40 x 24, ring 4 x 2.4 pixels thick; the photo spans rows 2..21.
    EXPECT_EQ(at(black, 20, 0), kWhite);
    EXPECT_EQ(at(black, 0, 12), kWhite);
    EXPECT_EQ(at(black, 39, 12), kWhite);
    EXPECT_EQ(at(black, 20, 12), kGreen);
}

TEST(FixedFrame, Refusals) {
    const kit::ImagePtr photo = solid(40, 20, kGreen);
    // Either frame dimension being zero returns the same photo pointer, not a new image.
    EXPECT_EQ(ImageBorder::addBlackBackgroundFixedBorder(photo, nullptr, {0, 60}), photo);
    EXPECT_EQ(ImageBorder::addBlackBackgroundFixedBorder(photo, nullptr, {100, 0}), photo);
    EXPECT_EQ(ImageBorder::addFixedBorder(photo, nullptr, {0, 0}, nullptr, nullptr, 0), photo);
    // A null photo gives null even when a frame picture is supplied.
    EXPECT_EQ(ImageBorder::addBlackBackgroundFixedBorder(nullptr, solid(4, 4, kWhite), {100, 60}), nullptr);
}

TEST(FixedFrame, CanvasFarLargerThanThePhotoIsRefused) {
    // A 1 x 500 strip under a 2:1 frame would need a 1000 x 500 canvas: 1000 times the photo.
    const kit::ImagePtr strip = solid(1, 500, kGreen);
    EXPECT_EQ(ImageBorder::addBlackBackgroundFixedBorder(strip, nullptr, {100, 50}), strip);
    const kit::ImagePtr photo = solid(40, 20, kGreen);
    // The landscape photo keeps its width of 40 and would need 40 * 1e9 rows, so it is returned
    // unframed.
    EXPECT_EQ(ImageBorder::addBlackBackgroundFixedBorder(photo, nullptr, {1, 1e9}), photo);
    const kit::ImagePtr portrait = solid(20, 40, kGreen);
    // The portrait photo keeps its height of 40 and would need 40 * 1e6 columns, so it is returned
    // unframed.
    EXPECT_EQ(ImageBorder::addBlackBackgroundFixedBorder(portrait, nullptr, {1e6, 1}), portrait);
    // A 9:16 photo under a 16:9 frame, the tool's widest pair, still gets its frame.
    const kit::ImagePtr tall = solid(18, 32, kGreen);
    const kit::ImagePtr framed = ImageBorder::addBlackBackgroundFixedBorder(tall, nullptr, {160, 90});
    ASSERT_TRUE(framed);
    // 32 * 160 / 90 = 56.9 truncates to 56, about 3.1 times the photo's width, and this size is
    // still accepted.
    EXPECT_EQ(framed->pixelWidth(), 56);
    EXPECT_EQ(framed->pixelHeight(), 32);
}

TEST(ThreePartFrame, TopRepeatedMiddleAndBottom) {
    const kit::ImagePtr photo = solid(40, 60, kWhite);
    const kit::ImagePtr top = solid(80, 5, kRed);
    const kit::ImagePtr bottom = solid(10, 4, kBlue);
    struct Case {
        int middleHeight, canvasHeight;
    };
    // Width 20, photo 20 x 30; middle space 21: 7 fits 3 times (height 30), 8 leaves
    // 0.625 of a part (30 + 5).
    for (const Case& c : {Case{7, 30}, Case{8, 35}}) {
        const kit::ImagePtr middle = solid(5, c.middleHeight, kGreen);
        const kit::ImagePtr framed = ImageBorder::addFixWidthBorder(photo, top, middle, bottom, 20);
        ASSERT_TRUE(framed);
        EXPECT_EQ(framed->pixelWidth(), 20);
        EXPECT_EQ(framed->pixelHeight(), c.canvasHeight);
        // Row 2 lies in the 5-high top part, rows 10 and 20 lie in the repeated middle, and the
        // second-last row lies in the 4-high bottom part; column 19 shows the middle runs the full
        // width.
        EXPECT_EQ(at(framed, 10, 2), kRed);
        EXPECT_EQ(at(framed, 10, 10), kGreen);
        EXPECT_EQ(at(framed, 19, 20), kGreen);
        EXPECT_EQ(at(framed, 10, c.canvasHeight - 2), kBlue);
    }
    // Never wider than the photo: width 40 asked as 100.
    const kit::ImagePtr wide = ImageBorder::addFixWidthBorder(photo, top, solid(5, 7, kGreen), bottom, 100);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->pixelWidth(), 40);
}

TEST(ThreePartFrame, RefusalsReturnThePhoto) {
    const kit::ImagePtr photo = solid(20, 30, kWhite);
    const kit::ImagePtr part = solid(20, 5, kRed);
    const kit::ImagePtr tall = solid(20, 12, kRed);
    // A negative width is refused, and the same photo pointer comes back.
    EXPECT_EQ(ImageBorder::addFixWidthBorder(photo, part, part, part, -1), photo);
    EXPECT_EQ(ImageBorder::addFixWidthBorder(photo, tall, part, tall, 20), photo);  // 24 > 20
    // A missing middle part returns the photo, and a null photo returns null.
    EXPECT_EQ(ImageBorder::addFixWidthBorder(photo, part, nullptr, part, 20), photo);
    EXPECT_EQ(ImageBorder::addFixWidthBorder(nullptr, part, part, part, 20), nullptr);
}

TEST(BorderDrawing, RadialGradientFromTheCentre) {
    auto ctx = kit::BitmapContext::create(20, 20);
    ASSERT_TRUE(ctx);
    const uint32_t colors[] = {0xFFFF0000u, 0xFF0000FFu};
    const float locations[] = {0.0f, 1.0f};
    ImageBorder::drawGradient(ctx.get(), 20, 20, colors, locations, 2);
    const kit::ImagePtr image = ctx->makeImage();
    const Rgba centre = at(image, 10, 10);
    const Rgba corner = at(image, 0, 0);
    // The thresholds allow for blending at the sampled pixels: the centre must be mostly red and
    // the corner mostly blue, with the corner fully opaque.
    EXPECT_GT(centre[0], 230);
    EXPECT_GT(corner[2], 230);
    EXPECT_EQ(corner[3], 255);
}
