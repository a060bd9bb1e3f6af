// Placement in a size, combining, circles, rounded clips and the generated radial masks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "VexaImage/face/ImageUtil.h"
#include "kit/graphics/Text.h"
#include "tests/vexa/PictureFixture.h"

using namespace picturetest;

namespace {

// Opaque test colours, compared exactly against pixels read back through at.
const Rgba kRed = {255, 0, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

// Compares all four components within a tolerance, for pixels from gradients or antialiased edges
// whose exact values depend on rounding.
void expectNear(const Rgba& got, const Rgba& want, int tolerance, const char* what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << " component " << c;
}

}  // namespace

TEST(FitSize, NeverEnlargesAndKeepsProportions) {
    struct Case {
        kit::Size in, box, out;
    };
    const Case cases[] = {{{300, 200}, {640, 640}, {300, 200}},
                          {{1000, 500}, {640, 640}, {640, 320}},
                          {{500, 1000}, {640, 640}, {320, 640}},
                          {{0, 0}, {640, 640}, {0, 0}}};
    // fitSize only shrinks and keeps proportions: 1000 x 500 scales by 640 / 1000 = 0.64 to 640 x
    // 320. A size that already fits, or a zero size, comes back as it is.
    for (const Case& c : cases) {
        const kit::Size got = ImageUtil::fitSize(c.in, c.box);
        EXPECT_FLOAT_EQ(got.width, c.out.width) << c.in.width << "x" << c.in.height;
        EXPECT_FLOAT_EQ(got.height, c.out.height) << c.in.width << "x" << c.in.height;
    }
    // frameSize centres the fitted size in the box: 320 high in 640 leaves (640 - 320) / 2 = 160
    // above it.
    EXPECT_EQ(ImageUtil::frameSize({1000, 500}, {640, 640}), kit::Rect(0, 160, 640, 320));
}

TEST(Placement, FillCentreFitAndStretch) {
    // Left half red, right half blue, 100 x 50.
    const kit::ImagePtr halves = painted(100, 50, [](int x, int) { return x < 50 ? kRed : kBlue; });

    // Fill into 50 x 50: drawn at (-25, 0), so the middle 50 columns show.
    const kit::ImagePtr filled = ImageUtil::fillSize(halves, {50, 50});
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->pixelWidth(), 50);
    // Scale is 1 and the offset is -25, so column 10 reads source 35 (red) and column 40 reads
    // source 65 (blue).
    EXPECT_EQ(at(filled, 10, 25), kRed);
    EXPECT_EQ(at(filled, 40, 25), kBlue);

    // Centred unscaled in 120 x 70: transparent margin of 10, cut-off nothing.
    const kit::ImagePtr centred = ImageUtil::centerInSize(halves, {120, 70});
    ASSERT_TRUE(centred);
    EXPECT_EQ(alphaAt(centred, 5, 35), 0);
    // The offset is ((120 - 100) / 2, (70 - 50) / 2) = (10, 10), so column 12 shows source column
    // 2 and column 108 shows source column 98.
    EXPECT_EQ(at(centred, 12, 35), kRed);
    EXPECT_EQ(at(centred, 108, 35), kBlue);
    EXPECT_EQ(alphaAt(centred, 60, 5), 0);

    // Letterboxed into 50 x 50: 50 x 25 centred at y 12.5.
    const kit::ImagePtr fitted = ImageUtil::fitInSize(halves, {50, 50});
    ASSERT_TRUE(fitted);
    // Scale 0.5 leaves rows above 12.5 clear.
    EXPECT_EQ(alphaAt(fitted, 25, 5), 0);
    EXPECT_EQ(at(fitted, 5, 25), kRed);
    EXPECT_EQ(at(fitted, 45, 25), kBlue);

    // resizeHalf fills half the own size.
    const kit::ImagePtr half = ImageUtil::resizeHalf(halves);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->pixelWidth(), 50);
    EXPECT_EQ(half->pixelHeight(), 25);
    EXPECT_EQ(at(half, 10, 12), kRed);

    const kit::ImagePtr stretched = ImageUtil::ScaleSize(halves, {30, 90});
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->pixelWidth(), 30);
    EXPECT_EQ(stretched->pixelHeight(), 90);
    // Width and height are stretched separately: column 5 of 30 maps into the red left half, and
    // column 25 into the blue right half.
    EXPECT_EQ(at(stretched, 5, 80), kRed);
    EXPECT_EQ(at(stretched, 25, 5), kBlue);
    // A zero side, or one too small to yield a pixel, returns the same image object instead of a
    // new one.
    EXPECT_EQ(ImageUtil::ScaleSize(halves, {0, 100}), halves);
    EXPECT_EQ(ImageUtil::ScaleSize(halves, {100, 0.000001}), halves);
}

TEST(Placement, CombineAndScaleImage) {
    const kit::ImagePtr base = solid(10, 10, kRed);
    // 5 x 5 overlay: left column blue, the rest transparent; stretched over the base.
    const kit::ImagePtr overlay = painted(5, 5, [](int x, int) { return x < 2 ? kBlue : Rgba{0, 0, 0, 0}; });
    const kit::ImagePtr combined = ImageUtil::CombineImage(base, overlay);
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->pixelWidth(), 10);
    // The 5-wide overlay is stretched over 10 columns, so its two blue columns cover base columns
    // 0 to 3. Its clear columns leave the red base showing at column 8.
    EXPECT_EQ(at(combined, 1, 5), kBlue);
    EXPECT_EQ(at(combined, 8, 5), kRed);
    // A null overlay gives the base picture back.
    EXPECT_EQ(at(ImageUtil::CombineImage(base, nullptr), 5, 5), kRed);

    // Scaled by 2 in a 20.7 x 20.2 context: the 10 x 10 picture covers 20 x 20.
    const kit::ImagePtr scaled = ImageUtil::ScaleImage(base, {20.7, 20.2}, 2, 2);
    ASSERT_TRUE(scaled);
    // The fractional width 20.7 gives a 20-pixel result, and the doubled 10 x 10 picture reaches
    // pixel (19, 19).
    EXPECT_EQ(scaled->pixelWidth(), 20);
    EXPECT_EQ(at(scaled, 19, 19), kRed);
}

TEST(Drawing, ColourFromIntAndCircle) {
    const kit::Color c = ImageUtil::colorFromInt(0x80FF0000u);
    EXPECT_DOUBLE_EQ(c.r, 1.0);
    EXPECT_DOUBLE_EQ(c.g, 0.0);
    EXPECT_DOUBLE_EQ(c.b, 0.0);
    // The top byte 0x80 becomes alpha 128 / 255, and the next byte 0xFF becomes red 1.0.
    EXPECT_DOUBLE_EQ(c.a, 128.0 / 255.0);

    // Diameter 100 from (0, 0): touches the left and top edges.
    const kit::ImagePtr circle = ImageUtil::drawCircle({120, 120}, 0, 0, 100, kit::Color::red());
    ASSERT_TRUE(circle);
    EXPECT_EQ(at(circle, 50, 50), kRed);
    EXPECT_GT(alphaAt(circle, 1, 50), 128);
    EXPECT_GT(alphaAt(circle, 50, 1), 128);
    EXPECT_EQ(alphaAt(circle, 5, 5), 0);
    EXPECT_EQ(alphaAt(circle, 102, 50), 0);
    EXPECT_EQ(alphaAt(circle, 110, 110), 0);
}

TEST(Drawing, RoundedAndPlainRectImages) {
    const kit::ImagePtr photo = solid(30, 20, kBlue);
    // Fractional sizes give a 30 x 20 result. Corners are cut away, while the middle of each
    // straight edge stays opaque.
    const kit::ImagePtr rounded = ImageUtil::createRoundedRectImage(photo, {30.9, 20.5});
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->pixelWidth(), 30);
    EXPECT_EQ(rounded->pixelHeight(), 20);
    EXPECT_EQ(alphaAt(rounded, 0, 0), 0);
    EXPECT_EQ(alphaAt(rounded, 29, 19), 0);
    EXPECT_EQ(at(rounded, 15, 10), kBlue);
    EXPECT_EQ(at(rounded, 15, 0), kBlue);  // straight edges are not cut
    const kit::ImagePtr plain = ImageUtil::createNomalRectImage(photo, {30, 20});
    ASSERT_TRUE(plain);
    // The plain rectangle keeps its corner pixel.
    EXPECT_EQ(at(plain, 0, 0), kBlue);
}

TEST(GeneratedMasks, DarkCornerIsCentredWithTheHalfDiagonal) {
    const uint32_t colors[] = {0x00000000u, 0xFF000000u};
    const float locations[] = {0.0f, 1.0f};
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{64, 48}, Case{48, 64}, Case{33, 21}}) {
        const kit::ImagePtr mask = ImageUtil::createDarkCornerMask(c.w, c.h, colors, locations, 2);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->pixelWidth(), c.w);
        EXPECT_EQ(mask->pixelHeight(), c.h);
        // For 64 x 48 the radius is hypot(32, 24) = 40, so column 32 + 20 = 52 on the centre row
        // is half way out. For 33 x 21 it is trunc(19.56) = 19.
        const double radius = std::trunc(std::hypot(c.w / 2.0, c.h / 2.0));
        const int cx = c.w / 2, cy = c.h / 2;
        EXPECT_LE(alphaAt(mask, cx, cy), 12) << c.w << "x" << c.h;
        // Half way out along the row through the centre: half dark.
        const int x = cx + static_cast<int>(radius / 2);
        // Skips the half-way check when that column falls outside the mask.
        if (x < c.w) {
            EXPECT_NEAR(alphaAt(mask, x, cy), 128, 12) << c.w << "x" << c.h;
        }
        EXPECT_GE(alphaAt(mask, 0, 0), 240) << c.w << "x" << c.h;
    }
    // A zero width or null colours give no mask.
    EXPECT_EQ(ImageUtil::createDarkCornerMask(0, 10, colors, locations, 2), nullptr);
    EXPECT_EQ(ImageUtil::createDarkCornerMask(10, 10, nullptr, locations, 2), nullptr);
}

TEST(GeneratedMasks, MagickHourPaintsOnlyTheCornerDisc) {
    const uint32_t colors[] = {0xFFFF0000u, 0xFF0000FFu};
    const float locations[] = {0.0f, 1.0f};
    // 60 x 40: m = 40, disc (0, 0, 40, 40), gradient centred at (30, 20) with radius 20.
    const kit::ImagePtr mask = ImageUtil::createMagickHour(60, 40, colors, locations, 2);
    ASSERT_TRUE(mask);
    expectNear(at(mask, 30, 20), kRed, 12, "gradient centre");
    // Pixel (3, 20) is 27 from the gradient centre, past its radius of 20, so it shows the last
    // stop. It still lies inside the disc around (20, 20).
    expectNear(at(mask, 3, 20), kBlue, 12, "beyond the radius, extended");
    expectNear(at(mask, 20, 20), {128, 0, 128, 255}, 16, "half the radius");
    // Pixels (50, 20) and (1, 1) lie outside the disc, so nothing is painted there.
    EXPECT_EQ(alphaAt(mask, 50, 20), 0);
    EXPECT_EQ(alphaAt(mask, 1, 1), 0);
}

TEST(GeneratedMasks, DazzleCentreFollowsTheInjectedNumbers) {
    const uint32_t colors[] = {0xFFFF0000u, 0xFF0000FFu};
    const float locations[] = {0.0f, 1.0f};
    struct Case {
        float r;
        int cx, cy;
    };
    // 100 x 100, g = 50: r1 >= 0.3 offsets by (5 + 50 * 0.09 * r, 5 + 50 * 0.19 * r), else swapped.
    for (const Case& c : {Case{0.5f, 57, 59}, Case{0.1f, 55, 55}, Case{0.9f, 59, 63}}) {
        const kit::ImagePtr mask =
            ImageUtil::createDazzle(100, 100, colors, locations, 2, [r = c.r] { return r; });
        ASSERT_TRUE(mask);
        expectNear(at(mask, c.cx, c.cy), kRed, 10, "centre");
        expectNear(at(mask, c.cx - 25, c.cy), {128, 0, 128, 255}, 16, "half the radius");
    }
}

TEST(GeneratedMasks, BlurredDiscKeepsSizeAndColour) {
    const kit::ImagePtr disc = ImageUtil::createMagickHour(41, 31, 0xFF00FF00u, 2);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->pixelWidth(), 41);
    EXPECT_EQ(disc->pixelHeight(), 31);
    // Diameter 30 from the top left: opaque green well inside, clear well outside.
    expectNear(at(disc, 15, 15), {0, 255, 0, 255}, 2, "inside");
    EXPECT_EQ(alphaAt(disc, 38, 28), 0);
    // Pixel (30, 15) sits on the disc edge, 15 from the centre (15, 15), where the blur leaves it
    // partly clear.
    EXPECT_GT(alphaAt(disc, 30, 15), 0);
    EXPECT_LT(alphaAt(disc, 30, 15), 255);
}

TEST(Placement, NilInNilOut) {
    EXPECT_EQ(ImageUtil::fitInSize(nullptr, {10, 10}), nullptr);
    EXPECT_EQ(ImageUtil::centerInSize(nullptr, {10, 10}), nullptr);
    EXPECT_EQ(ImageUtil::fillSize(nullptr, {10, 10}), nullptr);
    EXPECT_EQ(ImageUtil::resizeHalf(nullptr), nullptr);
    EXPECT_EQ(ImageUtil::ScaleSize(nullptr, {10, 10}), nullptr);
    EXPECT_EQ(ImageUtil::ScaleImage(nullptr, {10, 10}, 1, 1), nullptr);
    // A null base gives null even when an overlay is given.
    EXPECT_EQ(ImageUtil::CombineImage(nullptr, solid(2, 2, kRed)), nullptr);
    EXPECT_EQ(ImageUtil::createRoundedRectImage(nullptr, {10, 10}), nullptr);
    EXPECT_EQ(ImageUtil::createNomalRectImage(nullptr, {10, 10}), nullptr);
}

TEST(TextPictures, OwnSizeWhenNoneGivenAndNilText) {
    const std::string text = "Razoz";
    const kit::ImagePtr own = ImageUtil::drawTextSize({0, 0}, 20, &text, kit::Color::red(), kit::Color::blue(), false);
    ASSERT_TRUE(own);
    const kit::Size measured = kit::measureText(text, kit::Font::systemFont(20));
    // With size {0, 0} the picture sizes itself to the measured text width plus 50, rounded up.
    EXPECT_EQ(own->pixelWidth(), static_cast<int>(std::ceil(measured.width + 50)));
    // Some red ink, and the unused background colour nowhere.
    bool ink = false, blue = false;
    for (int y = 0; y < own->pixelHeight(); ++y) {
        for (int x = 0; x < own->pixelWidth(); ++x) {
            const Rgba p = at(own, x, y);
            ink |= p[0] > 0 && p[3] > 0;
            blue |= p[2] > 0;
        }
    }
    EXPECT_TRUE(ink);
    // With false as the last argument the blue background colour appears nowhere.
    EXPECT_FALSE(blue);
    const kit::ImagePtr fixed = ImageUtil::drawTextSize({40, 30}, 12, &text, kit::Color::red(), kit::Color::blue());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->pixelWidth(), 40);
    // Null text gives no picture.
    EXPECT_EQ(ImageUtil::drawTextSize({40, 30}, 12, nullptr, kit::Color::red(), kit::Color::blue(), true), nullptr);

    const kit::ImagePtr base = solid(60, 30, {0, 0, 0, 255});
    const kit::ImagePtr over = ImageUtil::addFont(base, "Helvetica", 16, 2, 20, 0xFFFFFFFFu, "Hi");
    ASSERT_TRUE(over);
    EXPECT_EQ(over->pixelWidth(), 60);
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) lit += at(over, x, y)[0] > 128;
    EXPECT_GT(lit, 10);
    // White text is drawn onto a black base of the same size; the far corner (55, 28) stays black.
    EXPECT_EQ(at(over, 55, 28), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(ImageUtil::addFont(nullptr, "Helvetica", 16, 2, 20, 0xFFFFFFFFu, "Hi"), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration and match caches until the process ends; this is the
// one definition in the pixel library's test binary.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
