// Selective colour by hue, tone and all nine ranges, channel scaling and mixing, and the
// HDR local contrast: exact bytes from the integer arithmetic.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "VexaImage/selective/VexaSelectiveColor.h"
#include "tests/vexa/RecordFixture.h"

using namespace vexatest;

namespace {

// Amounts of range `index` (cyan, magenta, yellow, black) placed into an array of N.
template <size_t N>
std::array<int, N> amountsFor(int index, std::array<int, 4> cmyk) {
    // Zero-initialised, so only the chosen range's four slots are non-zero; index 3 with N = 24
    // fills slots 12 to 15 with cyan, magenta, yellow and black in that order.
    std::array<int, N> a{};
    for (int i = 0; i < 4; ++i) a[static_cast<size_t>(index) * 4 + i] = cmyk[i];
    return a;
}

// Each call builds its own one-pixel image from in, expects op to report 1 and returns the pixel
// as op left it.
Pixel applied(const Pixel& in, const std::function<int(vexa::_VexaImage*)>& op) {
    vexa::ScopedImage img = onePixel(in[0], in[1], in[2], in[3]);
    EXPECT_EQ(op(img.get()), 1);
    return pixelAt(img, 0, 0);
}

}  // namespace

TEST(SelectiveColorHues, PrimaryAndSecondaryCorrections) {
    // Range order of the 24-entry table for selectiveColorHues: six hue ranges of four amounts
    // each. It differs from the nine-range order used with selectiveColorAll below, so indices are
    // not shared between the two.
    enum { Reds, Greens, Blues, Cyans, Magentas, Yellows };
    struct Case {
        const char* what;
        Pixel in;
        int range;
        std::array<int, 4> cmyk;
        Pixel out;
    };
    const Case cases[] = {
        {"pure red loses all its red", {255, 0, 0, 255}, Reds, {100, 0, 0, 0}, {0, 0, 0, 255}},
        {"black folded into the others", {200, 50, 50, 200}, Reds, {60, 0, 0, 60}, {83, 33, 33, 200}},
        {"each amount clamped before black is added", {200, 50, 50, 255}, Reds, {150, 0, 0, -60}, {153, 122, 122, 255}},
        {"secondary weight from the incoming pixel", {50, 200, 120, 255}, Cyans, {100, 0, 0, 0}, {37, 200, 120, 255}},
        {"grey is in no range", {128, 128, 128, 255}, Reds, {100, 100, 100, 100}, {128, 128, 128, 255}},
        {"two equal largest: no primary", {200, 200, 50, 255}, Reds, {100, 0, 0, 0}, {200, 200, 50, 255}},
    };
    // Each case fills only its own range, so any change to another channel comes from how that
    // range's amounts are applied.
    for (const Case& c : cases) {
        const auto amounts = amountsFor<24>(c.range, c.cmyk);
        EXPECT_EQ(applied(c.in, [&](vexa::_VexaImage* i) { return vexa::selectiveColorHues(i, amounts); }), c.out)
            << c.what;
    }
}

TEST(SelectiveColorTones, WhitesAndBlacks) {
    struct Case {
        const char* what;
        Pixel in;
        std::array<int, 8> amounts;
        Pixel out;
    };
    // The eight amounts are the whites' four, then the blacks' four: in the second case 50 and -40
    // sit at the blacks' cyan and magenta, taking red from 100 down to 90 and green from 60 up to
    // 77.
    const Case cases[] = {
        {"whites cyan", {200, 180, 160, 255}, {50, 0, 0, 0, 0, 0, 0, 0}, {194, 180, 160, 255}},
        {"blacks both signs", {100, 60, 20, 255}, {0, 0, 0, 0, 50, -40, 0, 0}, {90, 77, 20, 255}},
        {"between whites and blacks", {128, 200, 200, 255}, {100, 100, 100, 0, 100, 100, 100, 0}, {128, 200, 200, 255}},
        {"whites black amount folds in", {200, 180, 160, 9}, {0, 0, 0, 50, 0, 0, 0, 0}, {194, 171, 149, 9}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(applied(c.in, [&](vexa::_VexaImage* i) { return vexa::selectiveColorTones(i, c.amounts); }), c.out)
            << c.what;
    }
}

TEST(SelectiveColorAll, RangesAndMethods) {
    // Range order of the 36-entry table: nine ranges of four amounts, with whites, neutrals and
    // blacks after the six hues.
    enum { Reds, Yellows, Greens, Cyans, Blues, Magentas, Whites, Neutrals, Blacks };
    struct Case {
        const char* what;
        Pixel in;
        int range;
        std::array<int, 4> cmyk;
        // Method 0 is the proportional change and 1 the fixed change, as the case descriptions
        // name them; on (200, 50, 50) a full reds cyan gives red 168 with 0 and 83 with 1.
        int method;
        Pixel out;
    };
    const Case cases[] = {
        {"proportional reds cyan", {200, 50, 50, 255}, Reds, {100, 0, 0, 0}, 0, {168, 50, 50, 255}},
        {"fixed change limited by the weight", {200, 50, 50, 255}, Reds, {100, 0, 0, 0}, 1, {83, 50, 50, 255}},
        {"grey is a neutral", {100, 100, 100, 255}, Neutrals, {100, 0, 0, 0}, 0, {22, 100, 100, 255}},
        {"light grey is a white", {200, 200, 200, 255}, Whites, {100, 0, 0, 0}, 0, {169, 200, 200, 255}},
        {"pure white is not a neutral", {255, 255, 255, 255}, Neutrals, {-100, -100, -100, 0}, 0, {255, 255, 255, 255}},
        {"pure black is not a neutral", {0, 0, 0, 255}, Neutrals, {-100, -100, -100, 0}, 1, {0, 0, 0, 255}},
        {"range of zeros changes nothing", {200, 50, 50, 255}, Greens, {0, 0, 0, 0}, 0, {200, 50, 50, 255}},
    };
    for (const Case& c : cases) {
        const auto amounts = amountsFor<36>(c.range, c.cmyk);
        EXPECT_EQ(applied(c.in,
                        [&](vexa::_VexaImage* i) { return vexa::selectiveColorAll(i, amounts, c.method); }),
                  c.out)
            << c.what;
    }
}

TEST(SelectiveColorAll, LaterRangesSeeEarlierResults) {
    // Reds turns (200, 50, 50) into (83, 50, 50) (fixed); that is still a red, no white,
    // and its neutral weight is 255 - 44 - 78 = 133.
    auto amounts = amountsFor<36>(0, {100, 0, 0, 0});
    amounts[7 * 4 + 1] = 100;  // neutrals magenta
    // Method 1 with reds and neutrals both set; the expected green depends on the neutral weight
    // of the pixel as reds left it, which the comment above derives.
    const Pixel out = applied({200, 50, 50, 255}, [&](vexa::_VexaImage* i) { return vexa::selectiveColorAll(i, amounts, 1); });
    // Fixed neutral magenta on 50 with W = 133 * 256: D = 133 capped by 50 - floor(6676 / 256) = 24.
    EXPECT_EQ(out, (Pixel{83, 24, 50, 255}));
}

TEST(ScaleAndMix, PercentagesClampAndMask) {
    // 150% of 200 is 300, clamped to 255; -50% of 100 clamps to 0; 100% keeps 10; alpha 77 is not
    // touched.
    EXPECT_EQ(applied({200, 100, 10, 77}, [](vexa::_VexaImage* i) { return vexa::scaleChannels(i, 150, -50, 100); }),
              (Pixel{255, 0, 10, 77}));
    // 91% of 255 is 232.05, giving 232.
    EXPECT_EQ(applied({255, 255, 255, 255}, [](vexa::_VexaImage* i) { return vexa::scaleChannels(i, 100, 100, 91); }),
              (Pixel{255, 255, 232, 255}));

    // Three rows of four, one each for output red, green and blue: the first three entries weight
    // the input channels in percent and the fourth adds an offset. With mixed, blue becomes 50% of
    // 100 plus 50% of 60 = 80, and green is 60 raised to 85 by the offset of 10.
    const std::array<int, 12> identity = {100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 100, 0};
    const std::array<int, 12> mixed = {120, 0, 0, 0, 0, 100, 0, 10, 50, 50, 0, 0};
    EXPECT_EQ(applied({100, 60, 30, 5}, [&](vexa::_VexaImage* i) { return vexa::channelMixer(i, 7, identity); }),
              (Pixel{100, 60, 30, 5}));
    EXPECT_EQ(applied({100, 60, 30, 5}, [&](vexa::_VexaImage* i) { return vexa::channelMixer(i, 7, mixed); }),
              (Pixel{120, 85, 80, 5}));
    // Mask 3: blue stays although its row is not the identity.
    EXPECT_EQ(applied({100, 60, 30, 5}, [&](vexa::_VexaImage* i) { return vexa::channelMixer(i, 3, mixed); }),
              (Pixel{120, 85, 30, 5}));
    // The red row at -100% gives -100, clamped to 0; the green row has only an offset of 200 and
    // reaches 255; the all-zero blue row gives 0; alpha 5 stays.
    const std::array<int, 12> negative = {-100, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0};
    EXPECT_EQ(applied({100, 60, 30, 5}, [&](vexa::_VexaImage* i) { return vexa::channelMixer(i, 7, negative); }),
              (Pixel{0, 255, 0, 5}));
}

TEST(HdrLocalContrast, OffsetsFromTheBlurredGrey) {
    struct Case {
        int level;
        int out;
    };
    // 128: grey 116, +52 - 70; 20: grey 18, +90; 250: grey 227, -34.
    for (const Case& c : {Case{128, 110}, Case{20, 110}, Case{250, 216}}) {
        // A uniform 7 x 5 grey field, so every pixel, border included, must get the same value and
        // keep alpha 99.
        std::vector<Pixel> px(7 * 5, Pixel{c.level, c.level, c.level, 99});
        vexa::ScopedImage img = makeRecord(7, 5, px);
        ASSERT_EQ(vexa::hdrLocalContrast(img.get()), 1);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) EXPECT_EQ(pixelAt(img, x, y), (Pixel{c.out, c.out, c.out, 99})) << c.level;
    }
}

TEST(SelectiveColor, RefusalsLeaveThePixelsAlone) {
    vexa::ScopedImage rgb = vexa::ScopedImage::create(3, 3, 24);
    ASSERT_TRUE(rgb);
    // Fills every byte of the 24-bit record with a pattern, so that any write by a refused call
    // shows in the comparison at the end.
    for (int i = 0; i < rgb->nBytesPerRow * 3; ++i) rgb->pData[i] = static_cast<unsigned char>(i * 13);
    const std::vector<unsigned char> before(rgb->pData, rgb->pData + rgb->nBytesPerRow * 3);
    const std::array<int, 12> mixer{};
    // Each operation is tried on a null image and on the 24-bit record, and must return 0 for
    // both.
    for (vexa::_VexaImage* img : {static_cast<vexa::_VexaImage*>(nullptr), rgb.get()}) {
        EXPECT_EQ(vexa::selectiveColorHues(img, {}), 0);
        EXPECT_EQ(vexa::selectiveColorTones(img, {}), 0);
        EXPECT_EQ(vexa::selectiveColorAll(img, {}, 0), 0);
        EXPECT_EQ(vexa::scaleChannels(img, 0, 0, 0), 0);
        EXPECT_EQ(vexa::channelMixer(img, 7, mixer), 0);
        EXPECT_EQ(vexa::hdrLocalContrast(img), 0);
    }
    EXPECT_EQ(std::vector<unsigned char>(rgb->pData, rgb->pData + before.size()), before);
}
