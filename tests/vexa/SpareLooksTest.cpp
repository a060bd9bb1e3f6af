/*
 * Tests the decorative looks of ImageFilter: snowflakes and snow, sparkles and their placement,
 * light orbs and halos, ornament composition, mirroring, de-purpling, the memory dump log, sunset
 * gradients, and the complete looks built from them. FixedRandom feeds scripted uniform and choice
 * values to each look through DecorRandom and counts the draws of each kind. That makes outputs
 * repeatable and lets tests infer how many flakes were placed. Log captures check the messages the
 * code writes, and the last test drives the entry points with extreme sizes and random values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "PictureFixture.h"
#include "RecordFixture.h"
#include "VexaImage/VexaSpareLooks.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Log.h"
#include "tests/support/LogCapture.h"

using picturetest::at;
using picturetest::painted;
using picturetest::solid;

namespace {

// Values in order, then the last one for ever; counts the calls.
template <typename T>
struct Sequence {
    std::vector<T> values;
    int calls = 0;
    // Returns the values in order and then repeats the last one, so a one-element list acts as a
    // constant; values must hold at least one element.
    T next() {
        const size_t i = std::min(static_cast<size_t>(calls), values.size() - 1);
        ++calls;
        return values[i];
    }
};

struct FixedRandom {
    Sequence<float> uniform;
    Sequence<long> choice;
    // Both lambdas capture this, so the FixedRandom must outlive the DecorRandom it returns, and
    // every draw's count accumulates here.
    ImageFilter::DecorRandom get() {
        return {[this] { return uniform.next(); }, [this] { return choice.next(); }};
    }
};

int width(const kit::ImagePtr& image) { return image->pixelWidth(); }
int height(const kit::ImagePtr& image) { return image->pixelHeight(); }

// Columns of row y in [x0, x1) whose red reaches half the row's peak there.
int halfPeakWidth(const kit::ImagePtr& image, int y, int x0, int x1) {
    // Worked example: reds 0, 40, 100 and 60 give a peak of 100 and count the 100 and 60 columns,
    // a width of 2.
    int peak = 0;
    for (int x = x0; x < x1; ++x) peak = std::max(peak, at(image, x, y)[0]);
    int n = 0;
    for (int x = x0; x < x1; ++x) n += at(image, x, y)[0] * 2 >= peak ? 1 : 0;
    return n;
}

}  // namespace

TEST(SpareLooks, SnowflakeIsACentredBlurredDisc) {
    // 100 x 80: diameter trunc(40 * 0.75) = 30 with its box at (35, 25); sigma 1 spreads 3 pixels.
    const kit::ImagePtr flake = ImageFilter::createSnowflake(100, 80, kit::Color::rgba(1, 1, 1, 1), 1);
    ASSERT_TRUE(flake);
    EXPECT_EQ(width(flake), 100);
    EXPECT_EQ(height(flake), 80);
    // Points 4 pixels inside the disc's box (x 35 to 65, y 25 to 55) are near-opaque, and points 4
    // pixels outside it are fully clear.
    for (int d : {39, 50, 61}) {
        EXPECT_GE(picturetest::alphaAt(flake, d, 40), 250) << d;
        EXPECT_GE(picturetest::alphaAt(flake, 50, d - 10), 250) << d;
    }
    for (int d : {31, 69}) EXPECT_EQ(picturetest::alphaAt(flake, d, 40), 0) << d;
    for (int d : {21, 59}) EXPECT_EQ(picturetest::alphaAt(flake, 50, d), 0) << d;
    // A zero width and a width of 40000 are both refused.
    EXPECT_FALSE(ImageFilter::createSnowflake(0, 10, kit::Color::rgba(1, 1, 1, 1), 2));
    EXPECT_FALSE(ImageFilter::createSnowflake(40000, 10, kit::Color::rgba(1, 1, 1, 1), 2));
}

TEST(SpareLooks, SnowCountsFollowTheLongerSide) {
    struct Case {
        int w, h, flakes;  // large + small
    };
    // Flake counts step with the longer side at 480, 640 and 750; the 10 x 750 case shows that
    // height counts just as width does.
    for (const Case c : {Case{479, 10, 73}, Case{480, 10, 94}, Case{639, 10, 94}, Case{640, 10, 114},
                         Case{749, 10, 114}, Case{10, 750, 135}}) {
        FixedRandom random{{{0.999f}}, {{0}}};
        ASSERT_TRUE(ImageFilter::addSnow(solid(c.w, c.h, {0, 0, 0, 255}), random.get()));
        // Each flake draws one choice and two uniform numbers, so counting the draws counts the
        // flakes.
        EXPECT_EQ(random.choice.calls, c.flakes) << c.w << "x" << c.h;
        EXPECT_EQ(random.uniform.calls, 2 * c.flakes) << c.w << "x" << c.h;
    }
}

TEST(SpareLooks, LargestSnowflakeBySize) {
    // The first large flake picks flake 9 and sits at (5W / 6, H / 8); everything else goes
    // to the right and bottom edges. Its disc is trunc(0.75 * radius) wide.
    struct Case {
        int w, h, disc;
    };
    for (const Case c : {Case{400, 300, 30}, Case{600, 400, 37}, Case{640, 480, 45}, Case{800, 600, 52}}) {
        // cx is W / 6 + 2W / 3 in integer division, so 640 gives 106 + 426 = 532; the disc is
        // measured on row H / 8 within 45 pixels on either side.
        FixedRandom random{{{0.5f, 0.5f, 0.999f}}, {{3, 0}}};
        const kit::ImagePtr snow = ImageFilter::addSnow(solid(c.w, c.h, {0, 0, 0, 255}), random.get());
        ASSERT_TRUE(snow);
        const int cx = c.w / 6 + 2 * c.w / 3;
        const int measured = halfPeakWidth(snow, c.h / 8, cx - 45, cx + 45);
        EXPECT_NEAR(measured, c.disc, 2) << c.w << "x" << c.h;
    }
}

TEST(SpareLooks, SparkleSidesFollowTheLongerSide) {
    for (auto [w, h] : {std::pair{640, 480}, std::pair{480, 640}}) {
        const std::vector<kit::ImagePtr> sparkles = ImageFilter::createDazzles(w, h);
        std::vector<int> sides;
        for (const auto& s : sparkles) {
            EXPECT_EQ(width(s), height(s));
            sides.push_back(width(s));
        }
        // Seven square sparkles whose sides are the same for 640 x 480 and 480 x 640; a 0 x 0
        // request gives none.
        EXPECT_EQ(sides, (std::vector<int>{42, 54, 54, 76, 76, 54, 62}));
    }
    EXPECT_TRUE(ImageFilter::createDazzles(0, 0).empty());
}

TEST(SpareLooks, DrawDazzlePlacesInsideTheRightAndBottomEdges) {
    // Two all-white sparkles, 4 and 6 pixels square, drawn on a cleared 20 x 10 record.
    const std::vector<kit::ImagePtr> dazzles = {solid(4, 4, {255, 255, 255, 255}), solid(6, 6, {255, 255, 255, 255})};
    vexa::ScopedImage record = vexa::ScopedImage::create(20, 10);
    std::fill(record->pData, record->pData + 20 * 10 * 4, 0);
    // The table maps slots to sparkles; slot 0 holds sparkle 1, the 6 x 6 one.
    const int table[] = {1};
    // Slot 0, x = trunc(20 * 0.9) = 18 reaches the edge: moved to 20 - 6.
    FixedRandom random{{{0.0f, 0.9f, 0.0f}}, {{0}}};
    // After the table come its length, the area origin (0, 0) and the area size 20 x 10. The
    // sparkle must cover x 14 to 19 and y 0 to 5, leave column 13 and row 6 black, and use exactly
    // three uniform draws.
    EXPECT_TRUE(ImageFilter::drawDazzle(record.get(), dazzles, 1, table, 1, 0, 0, 20, 10, random.get()));
    EXPECT_EQ(vexatest::pixelAt(record, 14, 0)[0], 255);
    EXPECT_EQ(vexatest::pixelAt(record, 19, 5)[0], 255);
    EXPECT_EQ(vexatest::pixelAt(record, 13, 0)[0], 0);
    EXPECT_EQ(vexatest::pixelAt(record, 19, 6)[0], 0);
    EXPECT_EQ(random.uniform.calls, 3);
}

TEST(SpareLooks, DrawDazzleRefusesNothingAndWritesNothingOutside) {
    const std::vector<kit::ImagePtr> dazzles = {solid(30, 30, {255, 255, 255, 255})};
    vexa::ScopedImage record = vexa::ScopedImage::create(8, 8);
    std::fill(record->pData, record->pData + 8 * 8 * 4, 0);
    const std::vector<unsigned char> before = vexatest::bytes(record);
    const int outside[] = {0, 7};
    // A uniform number of 1 takes the last slot, whose image does not exist; a count of 0 draws nothing.
    FixedRandom one{{{1.0f}}, {{0}}};
    EXPECT_TRUE(ImageFilter::drawDazzle(record.get(), dazzles, 2, outside, 2, 0, 0, 8, 8, one.get()));
    EXPECT_TRUE(ImageFilter::drawDazzle(record.get(), dazzles, 0, outside, 2, 0, 0, 8, 8, one.get()));
    // A null table of length 0 also draws nothing.
    EXPECT_TRUE(ImageFilter::drawDazzle(record.get(), dazzles, 1, nullptr, 0, 0, 0, 8, 8, one.get()));
    EXPECT_EQ(vexatest::bytes(record), before);
    // A sparkle larger than the record lands at a negative place and is clipped.
    const int first[] = {0};
    FixedRandom zero{{{0.0f}}, {{0}}};
    EXPECT_TRUE(ImageFilter::drawDazzle(record.get(), dazzles, 1, first, 1, 0, 0, 8, 8, zero.get()));
    EXPECT_EQ(vexatest::pixelAt(record, 0, 0)[0], 255);
    EXPECT_EQ(vexatest::pixelAt(record, 7, 7)[0], 255);
}

TEST(SpareLooks, LightOrbsSitAtTheirCentres) {
    // 640 x 480: orbs at (53, 28) r 10, (91, 42) r 16, (128, 120) r 25.
    const kit::ImagePtr light = ImageFilter::createMagickLight(640, 480);
    ASSERT_TRUE(light);
    struct Orb {
        int x, y, r;
    };
    for (const Orb o : {Orb{53, 28, 10}, Orb{91, 42, 16}, Orb{128, 120, 25}}) {
        const int centre = picturetest::alphaAt(light, o.x, o.y);
        // Outside the orb, nearer the glow's centre (which only adds light toward (0, 0)).
        EXPECT_GT(centre, picturetest::alphaAt(light, o.x - o.r - 3, o.y) + 20) << o.x;
        EXPECT_GT(picturetest::alphaAt(light, o.x - o.r + 3, o.y), picturetest::alphaAt(light, o.x - o.r - 3, o.y))
            << o.x;
        EXPECT_GT(picturetest::alphaAt(light, o.x, o.y + o.r - 3), picturetest::alphaAt(light, o.x, o.y + o.r + 3))
            << o.x;
    }
    EXPECT_FALSE(ImageFilter::createMagickLight(0, 480));
}

TEST(SpareLooks, OrnamentOpacityIsAPercent) {
    razoz::test::LogCapture log(kit::Log::Level::Debug);
    const kit::ImagePtr out =
        ImageFilter::ornamentComposition(solid(4, 4, {0, 0, 0, 255}), solid(4, 4, {255, 255, 255, 255}), 0, 1, 80);
    ASSERT_TRUE(out);
    vexa::ScopedImage base = vexatest::makeRecord(1, 1, {{0, 0, 0, 255}});
    vexa::ScopedImage top = vexatest::makeRecord(1, 1, {{255, 255, 255, 255}});
    vexa::blendLayerCpu(base.get(), top.get(), vexa::kChannelsAll, vexa::kBlendNormal, 204);
    EXPECT_EQ(at(out, 2, 2), (picturetest::Rgba{base->pData[0], base->pData[1], base->pData[2], 255}));
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "before: comOp:0 cutop:1 opacity:80"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ornamentComposition: comOp:0 cutop:1 opacity:204"), lines.end());
    // A missing photo or a missing ornament gives no image.
    EXPECT_FALSE(ImageFilter::ornamentComposition(nullptr, solid(4, 4, {0, 0, 0, 255}), 0, 1, 80));
    EXPECT_FALSE(ImageFilter::ornamentComposition(solid(4, 4, {0, 0, 0, 255}), nullptr, 0, 1, 80));
}

TEST(SpareLooks, OrnamentPlacements) {
    // The ornament's pixel (x, y) is (10 + 30x, 10 + 30y, 200); blended as normal at full
    // opacity it replaces the photo's pixels. Photo pixel (px, py) inside the destination
    // shows ornament pixel (px + ox, py + oy); outside it stays black.
    struct Case {
        int cut, w, h, side;  // side: the ornament's (square) size
        bool blends;
        int ox, oy;
        int dx, dy, dw, dh;  // destination
    };
    // From the cases: cuts 1 and 3 fill the photo from the top-left, 2 and 4 align a larger
    // ornament to the right or the bottom, and 6 and 7 centre it. Cuts 8 to 11 place a smaller one
    // at the start or the end, and 12 centres either way. Cut 5 blends only when the photo is
    // wider than tall, and 0, 13 and -1 leave the photo black.
    const Case cases[] = {
        {1, 4, 6, 6, true, 0, 0, 0, 0, 4, 6},      {3, 6, 4, 6, true, 0, 0, 0, 0, 6, 4},
        {2, 4, 6, 6, true, 2, 0, 0, 0, 4, 6},      {4, 6, 4, 6, true, 0, 2, 0, 0, 6, 4},
        {5, 6, 4, 6, true, 0, 0, 0, 0, 6, 4},      {5, 4, 6, 6, false, 0, 0, 0, 0, 0, 0},
        {6, 4, 6, 6, true, 1, 0, 0, 0, 4, 6},      {7, 6, 4, 6, true, 0, 1, 0, 0, 6, 4},
        {8, 6, 4, 4, true, 0, 0, 0, 0, 4, 4},      {9, 4, 6, 4, true, 0, 0, 0, 0, 4, 4},
        {10, 6, 4, 4, true, -2, 0, 2, 0, 4, 4},    {11, 4, 6, 4, true, 0, -2, 0, 2, 4, 4},
        {12, 6, 4, 2, true, -2, -1, 2, 1, 2, 2},   {12, 6, 4, 8, true, 1, 2, 0, 0, 6, 4},
        {0, 6, 4, 6, false, 0, 0, 0, 0, 0, 0},     {13, 6, 4, 6, false, 0, 0, 0, 0, 0, 0},
        {-1, 6, 4, 6, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const kit::ImagePtr ornament =
            painted(c.side, c.side, [](int x, int y) { return picturetest::Rgba{10 + 30 * x, 10 + 30 * y, 200, 255}; });
        const kit::ImagePtr out =
            ImageFilter::ornamentComposition(solid(c.w, c.h, {0, 0, 0, 255}), ornament, 0, c.cut, 100);
        ASSERT_TRUE(out);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const bool inside = c.blends && x >= c.dx && x < c.dx + c.dw && y >= c.dy && y < c.dy + c.dh;
                const picturetest::Rgba want = inside ? picturetest::Rgba{10 + 30 * (x + c.ox), 10 + 30 * (y + c.oy), 200, 255}
                                                      : picturetest::Rgba{0, 0, 0, 255};
                ASSERT_EQ(at(out, x, y), want) << "cut " << c.cut << " at " << x << "," << y;
            }
        }
    }
}

TEST(SpareLooks, MirrorKeepsTheMiddle) {
    const kit::ImagePtr photo =
        painted(3, 3, [](int x, int y) { return picturetest::Rgba{10 * x, 10 * y, 0, 255}; });
    // Mode 0 mirrors left to right and mode 5 top to bottom on this RGBA photo.
    const kit::ImagePtr sideways = ImageFilter::tranformImage(photo, 0);
    const kit::ImagePtr upside = ImageFilter::tranformImage(photo, 5);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(at(sideways, x, y), (picturetest::Rgba{10 * (2 - x), 10 * y, 0, 255}));
            EXPECT_EQ(at(upside, x, y), (picturetest::Rgba{10 * x, 10 * (2 - y), 0, 255}));
        }
    }
    // Records of other pixel sizes mirror whole pixels; a missing record is refused.
    unsigned char grey[2][3] = {{1, 2, 3}, {4, 5, 6}};
    vexa::_VexaImage plane;
    // An 8-bit 3 x 2 plane with rows of 3 bytes: mode 0 swaps 1 and 3 and keeps the middle 5, then
    // mode 1 swaps the rows, so (0, 0) holds 6.
    vexa::initImage(&plane, 3, 2, 8, &grey[0][0]);
    plane.nBytesPerRow = 3;
    EXPECT_EQ(vexa::flipImage(&plane, 0), 1);
    EXPECT_EQ(grey[0][0], 3);
    EXPECT_EQ(grey[1][1], 5);
    EXPECT_EQ(vexa::flipImage(&plane, 1), 1);
    EXPECT_EQ(grey[0][0], 6);
    EXPECT_EQ(vexa::flipImage(nullptr, 0), 0);
    vexa::_VexaImage empty;
    EXPECT_EQ(vexa::flipImage(&empty, 0), 0);
}

TEST(SpareLooks, DePurpleCalmsPurpleAndKeepsGrey) {
    vexa::ScopedImage record = vexatest::makeRecord(2, 1, {{128, 128, 128, 255}, {160, 40, 200, 255}});
    ASSERT_EQ(vexa::filterDePurple(record.get()), 1);
    EXPECT_EQ(vexatest::pixelAt(record, 0, 0), (vexatest::Pixel{128, 128, 128, 255}));
    const vexatest::Pixel purple = vexatest::pixelAt(record, 1, 0);
    // The purple pixel starts with a spread of 200 - 40 = 160 between its largest and smallest
    // channel; the filter must narrow it while the grey pixel stays exact.
    EXPECT_LT(std::max({purple[0], purple[1], purple[2]}) - std::min({purple[0], purple[1], purple[2]}), 160);
    EXPECT_EQ(vexa::filterDePurple(nullptr), 0);
    unsigned char plane[4] = {1, 2, 3, 4};
    vexa::_VexaImage grey;
    vexa::initImage(&grey, 4, 1, 8, plane);
    // An 8-bit plane is refused with 0.
    EXPECT_EQ(vexa::filterDePurple(&grey), 0);
    EXPECT_FALSE(ImageFilter::dePurple(nullptr));
}

TEST(SpareLooks, DumpWritesTheLastGroupsBackward) {
    razoz::test::LogCapture log(kit::Log::Level::Debug);
    unsigned char bytes[24];
    for (int i = 0; i < 24; ++i) bytes[i] = static_cast<unsigned char>(i);
    // Ten bytes give two groups between the begin and end lines, printed from the last group
    // backward; 24 bytes give five, and 3 bytes or null give only the markers.
    ImageFilter::dump_mem(bytes, 10);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"dump begin2", "0x0602070809", "0x0202030405", "dump end2"}));
    ImageFilter::dump_mem(bytes, 24);
    const auto lines = log.take();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "0x1402151617");
    EXPECT_EQ(lines[5], "0x0402050607");
    ImageFilter::dump_mem(bytes, 3);
    ImageFilter::dump_mem(nullptr, 8);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dump begin2", "dump end2", "dump begin2", "dump end2"}));
}

TEST(SpareLooks, SunsetGradients) {
    const uint32_t colors[] = {0xFFFF0000, 0xFF0000FF};
    const float locations[] = {0.0f, 1.0f};
    // Centre (40, 20), radius trunc(sqrt(30^2 + 60^2)) = 67.
    const kit::ImagePtr sunset = ImageFilter::drawSunset(100, 50, colors, locations, 2);
    ASSERT_TRUE(sunset);
    EXPECT_GE(at(sunset, 40, 20)[0], 250);
    EXPECT_GE(at(sunset, 99, 49)[2], 240);
    // Centre (-3, 3), radius 50; beyond it the last stop.
    const kit::ImagePtr sunset2 = ImageFilter::drawSunset2(100, 50, colors, locations, 2);
    ASSERT_TRUE(sunset2);
    EXPECT_GE(at(sunset2, 0, 3)[0], 230);
    EXPECT_EQ(at(sunset2, 80, 40), (picturetest::Rgba{0, 0, 255, 255}));
    // A zero width, a stop count of 0 and null colours are each refused.
    EXPECT_FALSE(ImageFilter::drawSunset(0, 50, colors, locations, 2));
    EXPECT_FALSE(ImageFilter::drawSunset2(100, 50, colors, locations, 0));
    EXPECT_FALSE(ImageFilter::drawSunset(100, 50, nullptr, locations, 2));
}

TEST(SpareLooks, LooksKeepTheSizeAndFollowTheGenerator) {
    // Odd columns are 20 brighter, so the photo has edges that sharpening changes.
    const kit::ImagePtr photo =
        painted(64, 48, [](int x, int y) { return picturetest::Rgba{4 * x + (x % 2) * 20, 5 * y, 128, 255}; });
    auto run = [&](auto look) {
        // Every run gets a fresh FixedRandom with the same script, so two runs of a look must give
        // identical bytes.
        FixedRandom random{{{0.25f, 0.75f, 0.5f, 0.1f}}, {{7, 2}}};
        return look(random.get());
    };
    using R = const ImageFilter::DecorRandom&;
    const std::vector<std::function<kit::ImagePtr(R)>> looks = {
        [&](R r) { return ImageFilter::feelgoodSnow(photo, {}, r); },
        [&](R r) { return ImageFilter::partyDazzle(photo, {}, r); },
        [&](R) { return ImageFilter::magicHour(photo, {}); },
        [&](R) { return ImageFilter::polaroid(photo, {}); },
        [&](R) { return ImageFilter::sharpenImage(photo, 50); },
    };
    for (size_t i = 0; i < looks.size(); ++i) {
        const kit::ImagePtr a = run(looks[i]);
        const kit::ImagePtr b = run(looks[i]);
        ASSERT_TRUE(a && b) << i;
        EXPECT_EQ(width(a), 64) << i;
        EXPECT_EQ(height(a), 48) << i;
        EXPECT_EQ(a->rgbaPremultipliedBytes(), b->rgbaPremultipliedBytes()) << i;
        EXPECT_NE(a->rgbaPremultipliedBytes(), photo->rgbaPremultipliedBytes()) << i;
    }
    // A null photo gives no image from each look and from addSnow.
    EXPECT_FALSE(ImageFilter::feelgoodSnow(nullptr, {}));
    EXPECT_FALSE(ImageFilter::magicHour(nullptr, {}));
    EXPECT_FALSE(ImageFilter::partyDazzle(nullptr, {}));
    EXPECT_FALSE(ImageFilter::polaroid(nullptr, {}));
    EXPECT_FALSE(ImageFilter::addSnow(nullptr));
}

TEST(SpareLooks, HalosBeyondAWidePhotoAreClipped) {
    // More than 1.875 times as wide as high: the first two halos reach below the bottom.
    const kit::ImagePtr wide = ImageFilter::addMagickHour(solid(300, 60, {20, 20, 20, 255}));
    ASSERT_TRUE(wide);
    EXPECT_EQ(width(wide), 300);
    EXPECT_EQ(height(wide), 60);
    // The first halo's top-left corner (210, 30) is lightened.
    EXPECT_GT(at(wide, 215, 45)[2], 20);
}

TEST(SpareLooks, ExtremeArgumentsComeBack) {
    // One-pixel photos run every look; sizes beyond the cap and foreign random numbers are
    // refusals or clamps, never a write outside a buffer.
    const kit::ImagePtr dot = solid(1, 1, {90, 40, 160, 255});
    // NaN, infinity and uniforms outside 0 to 1 are fed to the looks, along with the most extreme
    // long choices; each must still return an image one pixel wide.
    FixedRandom wild{{{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3.0f,
                       2.0f}},
                     {{LONG_MIN, -1, LONG_MAX}}};
    for (const kit::ImagePtr& out :
         {ImageFilter::feelgoodSnow(dot, {}, wild.get()), ImageFilter::magicHour(dot, {}),
          ImageFilter::partyDazzle(dot, {}, wild.get()), ImageFilter::polaroid(dot, {}),
          ImageFilter::sharpenImage(dot, INT_MIN), ImageFilter::sharpenImage(dot, INT_MAX),
          ImageFilter::dePurple(dot), ImageFilter::tranformImage(dot, 1)}) {
        ASSERT_TRUE(out);
        EXPECT_EQ(width(out), 1);
    }
    const kit::ImagePtr ornament = solid(3, 3, {255, 255, 255, 255});
    for (int cut = 1; cut <= 12; ++cut) {
        // Every cut from 1 to 12, with opacities far outside 0 to 100, must still give an image.
        for (int opacity : {INT_MIN, -5, 250, INT_MAX}) {
            ASSERT_TRUE(ImageFilter::ornamentComposition(dot, ornament, 45, cut, opacity)) << cut;
        }
    }
    // Sizes at INT_MAX and a negative width are refused.
    EXPECT_FALSE(ImageFilter::createSnowflake(INT_MAX, INT_MAX, kit::Color::rgba(1, 1, 1, 1), INT_MAX));
    EXPECT_FALSE(ImageFilter::createMagickLight(INT_MAX, 10));
    const uint32_t colors[] = {0xFFFF0000, 0xFF0000FF};
    const float locations[] = {0.0f, 1.0f};
    EXPECT_FALSE(ImageFilter::drawSunset(INT_MAX, INT_MAX, colors, locations, 2));
    EXPECT_FALSE(ImageFilter::drawSunset2(INT_MIN, 5, colors, locations, 2));
    EXPECT_TRUE(ImageFilter::createDazzles(INT_MAX, 1).empty());
    vexa::ScopedImage record = vexa::ScopedImage::create(5, 5);
    std::fill(record->pData, record->pData + 5 * 5 * 4, 0);
    const std::vector<kit::ImagePtr> sparkles = {solid(2, 2, {255, 255, 255, 255})};
    const int table[] = {0};
    for (int v : {INT_MIN, INT_MAX}) {
        // Extreme area origins and sizes, with a count of 4 and the wild numbers, must still
        // return true on the 5 x 5 record.
        EXPECT_TRUE(ImageFilter::drawDazzle(record.get(), sparkles, 4, table, 1, v, v, v, v, wild.get()));
    }
    // A null record also returns true.
    EXPECT_TRUE(ImageFilter::drawDazzle(nullptr, sparkles, 1, table, 1, 0, 0, 5, 5, wild.get()));
}
