/*
 * Tests the mask looks, which blend bundle pictures over a recoloured photo, together with their
 * helpers: the HSL colour shift, the lightenGreen2 tone curves, the gradient end points and the
 * gradient mask drawing. MaskLook gives every look one call shape taking the photo and two masks.
 * The lists built from MaskLook drive checks of size, alpha and null handling, of aspect filling,
 * and of blends that are skipped when masks are missing or the wrong size. The last test repeats
 * the refusal rules for the in-place mask recipes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/LookGeometry.h"
#include "VexaImage/looks/LookPictures.h"
#include "VexaImage/looks/VexaLooks.h"
#include "tests/vexa/LookTestPhotos.h"

using namespace looktest;
namespace pics = vexa::pictures;

namespace {

// Shifts one pixel and returns its RGB. Alpha starts at 33 and must come back unchanged. Failures
// here are reported against the calling test.
std::vector<int> shifted(int r, int g, int b, uint32_t color, int amount, int preserve) {
    vexa::ScopedImage img = vexa::ScopedImage::create(1, 1);
    img->pData[0] = static_cast<unsigned char>(r);
    img->pData[1] = static_cast<unsigned char>(g);
    img->pData[2] = static_cast<unsigned char>(b);
    img->pData[3] = 33;
    EXPECT_EQ(vexa::hslColorShift(img.get(), color, amount, preserve), 1);
    EXPECT_EQ(img->pData[3], 33);
    return {img->pData[0], img->pData[1], img->pData[2]};
}

// The check is non-fatal, so a missing picture comes back as null and the test carries on.
kit::ImagePtr named(const char* name) {
    kit::ImagePtr picture = kit::Image::named(name);
    EXPECT_TRUE(picture) << name;
    return picture;
}

}  // namespace

TEST(HslColorShift, MultipliesMixesAndPutsTheLightnessBack) {
    // Amount 0 or a white colour at 100 change nothing without the flag.
    EXPECT_EQ(shifted(200, 100, 50, 0xFF123456, 0, 0), (std::vector<int>{200, 100, 50}));
    // White at 100 multiplies by 255 / 255, so nothing changes.
    EXPECT_EQ(shifted(200, 100, 50, 0xFFFFFFFF, 100, 0), (std::vector<int>{200, 100, 50}));
    // Times 128 / 255 with the rounding trick: 200 -> 100; at 50 % mixed half way (k = 32639).
    EXPECT_EQ(shifted(200, 200, 200, 0xFF808080, 100, 0), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(shifted(200, 200, 200, 0xFF808080, 50, 0), (std::vector<int>{150, 150, 150}));
    // The flag puts back the input's lightness times 245 / 256 (200 -> 191).
    EXPECT_EQ(shifted(200, 200, 200, 0xFF123456, 0, 1), (std::vector<int>{191, 191, 191}));
    EXPECT_EQ(vexa::hslColorShift(nullptr, 0xFFFFFFFF, 10, 1), 0);
}

// Neighbouring inputs such as 22 and 23, 79 and 80, or 246 and 247 appear in pairs, so a curve
// shifted by one input would show. Both curves keep 0 and 255 fixed.
TEST(LightenGreen2, ToneTable) {
    struct Case {
        int in, red, green;
    };
    const Case cases[] = {{0, 0, 0},       {5, 0, 0},         {15, 0, 10},      {22, 7, 17},
                          {23, 9, 18},     {29, 15, 24},      {30, 16, 26},     {79, 68, 75},
                          {80, 69, 77},    {229, 227, 228},   {230, 228, 230},  {246, 245, 246},
                          {247, 247, 247}, {255, 255, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(vexa::lightenGreen2Red(c.in), c.red) << c.in;
        EXPECT_EQ(vexa::lightenGreen2Green(c.in), c.green) << c.in;
    }
    // Starting at -1 lets the first value pass. Only the red curve is checked for never falling
    // across all 256 inputs.
    int previous = -1;
    for (int v = 0; v < 256; ++v) {
        EXPECT_GE(vexa::lightenGreen2Red(v), previous) << "the red tone never falls, at " << v;
        previous = vexa::lightenGreen2Red(v);
    }
}

TEST(MaskGeometry, GradientBlueAndSimpleElegant3EndPoints) {
    using vexa::look::LinearPlacement;
    // Exact double comparison works because every expected value is a whole number.
    auto ends = [](const LinearPlacement& p) { return std::vector<double>{p.startX, p.startY, p.endX, p.endY}; };
    // The slant starts at the origin and ends at the photo's height, with an x of 86 or 115
    // depending on orientation. The shade runs up the middle, from (320, 480) to (320, 0).
    EXPECT_EQ(ends(vexa::look::gradientBlueSlant(640, 480)), (std::vector<double>{0, 0, 86, 480}));
    EXPECT_EQ(ends(vexa::look::gradientBlueSlant(480, 640)), (std::vector<double>{0, 0, 115, 640}));
    EXPECT_EQ(ends(vexa::look::gradientBlueShade(640, 480)), (std::vector<double>{320, 480, 320, 0}));
    // The first simple-elegant mask runs corner to corner. The second ends at (height, width),
    // with the two swapped, in either orientation.
    EXPECT_EQ(ends(vexa::look::simpleElegant3First(640, 480)), (std::vector<double>{0, 0, 640, 480}));
    EXPECT_EQ(ends(vexa::look::simpleElegant3Second(640, 480)), (std::vector<double>{0, 0, 480, 640}));
    EXPECT_EQ(ends(vexa::look::simpleElegant3Second(480, 640)), (std::vector<double>{0, 0, 640, 480}));
}

TEST(MaskGeometry, LinearMaskIsDrawnAlongItsEndPoints) {
    // The second simple-elegant mask of a 640 x 480 photo, (0, 0) to (480, 640): at (480, 0)
    // it has run 36 % of the way (253 * 0.64 = 162); corner to corner it would be 48 %.
    const kit::ImagePtr size = solid(640, 480, 0, 0, 0);
    const uint32_t colors[] = {0xFFFDFDFD, 0xFF000000};
    const float locations[] = {0.0f, 1.0f};
    const auto p = vexa::look::simpleElegant3Second(640, 480);
    const kit::ImagePtr mask =
        ImageFilter::createMaskImage(size, colors, locations, 2, {p.startX, p.startY}, {p.endX, p.endY}, true);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->pixelWidth(), 640);
    EXPECT_NEAR(pixelOf(mask, 480, 0)[0], 162, 4);
    EXPECT_NEAR(pixelOf(mask, 0, 0)[0], 253, 2);
    EXPECT_LE(pixelOf(mask, 639, 479)[0], 16);
}

TEST(MaskGeometry, MaskImageDrawsThePhotoUnderneathOnlyWhenAsked) {
    // Two fully clear stops add nothing. With the photo drawn underneath, its bytes must come back
    // exactly; without it, every alpha must be 0.
    const kit::ImagePtr in = photo(21, 13);
    const uint32_t clear[] = {0x00000000, 0x00000000};
    const float locations[] = {0.0f, 1.0f};
    const kit::ImagePtr over = ImageFilter::createMaskImage(in, clear, locations, 2, {0, 0}, {21, 13}, true);
    EXPECT_EQ(bytesOf(over), bytesOf(in));
    const kit::ImagePtr bare = ImageFilter::createMaskImage(in, clear, locations, 2, {0, 0}, {21, 13}, false);
    EXPECT_EQ(alphaOf(bare), Bytes(21 * 13, 0));
    EXPECT_EQ(ImageFilter::createMaskImage(nullptr, clear, locations, 2, {0, 0}, {1, 1}, true), nullptr);
}

namespace {

using OneMask = kit::ImagePtr (*)(const kit::ImagePtr&, const kit::ImagePtr&);
using TwoMasks = kit::ImagePtr (*)(const kit::ImagePtr&, const kit::ImagePtr&, const kit::ImagePtr&);

// A look with a uniform call taking the photo and two masks, plus the bundle names of the masks it
// is normally given.
struct MaskLook {
    const char* name;
    std::function<kit::ImagePtr(const kit::ImagePtr&, const kit::ImagePtr&, const kit::ImagePtr&)> run;
    const char* first;
    const char* second;  // null for the one-mask looks
};

// Wraps a one-mask look so that it ignores the third argument.
MaskLook one(const char* name, OneMask look, const char* mask) {
    return {name, [look](const kit::ImagePtr& p, const kit::ImagePtr& m, const kit::ImagePtr&) { return look(p, m); },
            mask, nullptr};
}
MaskLook two(const char* name, TwoMasks look, const char* first, const char* second) {
    return {name, look, first, second};
}

// The looks that aspect-fill their masks to the photo (darkGreen's is never blended).
std::vector<MaskLook> filledLooks() {
    return {
        two("redsun", ImageFilter::redsun, pics::kRedsunScreen, pics::kRedsunOverlay),
        two("grand bleu", ImageFilter::grandBleu, pics::kGrandBleuTb, pics::kGrandBleuM),
        one("vivo", ImageFilter::vivo, pics::kVivoMask),
        one("pro", ImageFilter::pro, pics::kProMask),
        two("trudirect", ImageFilter::trudirect, pics::kTruMask1, pics::kTruMask2),
        two("pink world", ImageFilter::pinkWorld, pics::kPinkMask1, pics::kPinkMask2),
        two("split", ImageFilter::split, pics::kSplitMask1, pics::kSplitMask2),
        one("lomo2", ImageFilter::lomo2, pics::kLomoMask),
    };
}

// Looks whose 640 x 640 masks are used at their own size instead of being fitted to the photo.
std::vector<MaskLook> ownSizeLooks() {
    return {
        one("pure white", ImageFilter::pureWhite, pics::kPureWhite),
        two("simple elegant", ImageFilter::simpleElegant, pics::kSimpleElegant1, pics::kSimpleElegant2),
    };
}

// A null name gives a null mask without a lookup, for one-mask and maskless looks.
kit::ImagePtr maybeNamed(const char* name) { return name ? named(name) : nullptr; }

}  // namespace

// The maskless looks go through lambdas that ignore the mask arguments. Masks are loaded once per
// look and reused for both photo sizes.
TEST(MaskLooks, KeepSizeAndAlphaChangeColoursAndPassNil) {
    std::vector<MaskLook> looks = filledLooks();
    for (const MaskLook& l : ownSizeLooks()) looks.push_back(l);
    looks.push_back(one("dark green", ImageFilter::darkGreen, pics::kDarkGreenMask));
    looks.push_back({"gradient blue", [](auto& p, auto&, auto&) { return ImageFilter::gradientBlue(p); }, nullptr,
                     nullptr});
    looks.push_back({"lighten green", [](auto& p, auto&, auto&) { return ImageFilter::lightengreen(p); }, nullptr,
                     nullptr});
    looks.push_back({"lighten green 2", [](auto& p, auto&, auto&) { return ImageFilter::lightengreen2(p); },
                     nullptr, nullptr});
    looks.push_back({"simple elegant 3", [](auto& p, auto&, auto&) { return ImageFilter::simpleElegant3(p); },
                     nullptr, nullptr});
    for (const MaskLook& l : looks) {
        const kit::ImagePtr a = maybeNamed(l.first), b = maybeNamed(l.second);
        for (auto [w, h] : {std::pair{37, 23}, std::pair{23, 37}}) {
            const kit::ImagePtr in = photo(w, h);
            const kit::ImagePtr out = l.run(in, a, b);
            ASSERT_TRUE(out) << l.name;
            EXPECT_EQ(out->pixelWidth(), w) << l.name;
            EXPECT_EQ(out->pixelHeight(), h) << l.name;
            EXPECT_EQ(alphaOf(out), Bytes(static_cast<size_t>(w) * h, 255)) << l.name;
            EXPECT_GT(maxDifference(bytesOf(out), bytesOf(in)), 0) << l.name;
        }
        EXPECT_EQ(l.run(nullptr, a, b), nullptr) << l.name;
    }
}

// Masks that are already filled must give byte-equal output, so the look fills them itself.
// Stretching only the first mask must change the result.
TEST(MaskLooks, FilledMasksAreAspectFilledAndBlended) {
    const kit::ImagePtr in = photo(37, 23);
    for (const MaskLook& l : filledLooks()) {
        const kit::ImagePtr a = named(l.first), b = maybeNamed(l.second);
        const kit::ImagePtr fa = ImageUtil::fillSize(a, in->size());
        const kit::ImagePtr fb = b ? ImageUtil::fillSize(b, in->size()) : nullptr;
        const Bytes withMasks = bytesOf(l.run(in, a, b));
        EXPECT_EQ(withMasks, bytesOf(l.run(in, fa, fb))) << l.name;
        const kit::ImagePtr sa = ImageUtil::ScaleSize(a, in->size());
        EXPECT_NE(withMasks, bytesOf(l.run(in, sa, fb))) << l.name << ": stretched is not filled";
    }
}

// trudirect is skipped because it returns null without both masks. Every other look must still
// recolour the photo, and its result must differ from the one it gives with masks.
TEST(MaskLooks, MissingMasksSkipOnlyTheirBlends) {
    const kit::ImagePtr in = photo(37, 23);
    for (const MaskLook& l : filledLooks()) {
        if (std::string(l.name) == "trudirect") continue;
        const kit::ImagePtr out = l.run(in, nullptr, nullptr);
        ASSERT_TRUE(out) << l.name;
        EXPECT_GT(maxDifference(bytesOf(out), bytesOf(in)), 0) << l.name << ": the colour steps still run";
        EXPECT_NE(bytesOf(out), bytesOf(l.run(in, named(l.first), maybeNamed(l.second)))) << l.name;
    }
}

TEST(MaskLooks, OwnSizeMasksBlendOnlyAtThePhotosSize) {
    // The same masks must be ignored on a 37 x 23 photo and blended on a 640 x 640 one.
    for (const MaskLook& l : ownSizeLooks()) {
        const kit::ImagePtr a = named(l.first), b = maybeNamed(l.second);
        // 640 x 640 masks on a 37 x 23 photo: not blended, the colour steps still apply.
        const kit::ImagePtr small = photo(37, 23);
        EXPECT_EQ(bytesOf(l.run(small, a, b)), bytesOf(l.run(small, nullptr, nullptr))) << l.name;
        // On the editor's square photo they are.
        const kit::ImagePtr square = photo(640, 640);
        EXPECT_NE(bytesOf(l.run(square, a, b)), bytesOf(l.run(square, nullptr, nullptr))) << l.name;
    }
}

TEST(MaskLooks, TrudirectNeedsBothMasksAndScreensTheFirst) {
    // Solid masks stay uniform whatever size they are fitted to. Screen gives 1 - (1 - a)(1 - b),
    // which is 1 whenever one side is white, so a white first mask must leave every byte at 255.
    const kit::ImagePtr in = photo(17, 11);
    const kit::ImagePtr white = solid(5, 5, 255, 255, 255), black = solid(5, 5, 0, 0, 0);
    // If either mask is missing, trudirect returns null rather than a partial result.
    EXPECT_EQ(ImageFilter::trudirect(in, nullptr, white), nullptr);
    EXPECT_EQ(ImageFilter::trudirect(in, white, nullptr), nullptr);
    // Second mask in overlay, then the first in screen: a white first mask ends all white.
    const Bytes out = bytesOf(ImageFilter::trudirect(in, white, black));
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_EQ(Bytes(out.begin() + i, out.begin() + i + 4), (Bytes{255, 255, 255, 255})) << i / 4;
    }
    // Swapping the masks must change the output, so their roles differ.
    EXPECT_NE(bytesOf(ImageFilter::trudirect(in, black, white)), out);
}

TEST(MaskLooks, DarkGreenNeverBlendsItsMask) {
    const kit::ImagePtr in = photo(29, 19);
    // Identical bytes with no mask, the bundle mask or a white square show that the mask argument
    // never reaches the output.
    const Bytes plain = bytesOf(ImageFilter::darkGreen(in, nullptr));
    EXPECT_EQ(bytesOf(ImageFilter::darkGreen(in, named(pics::kDarkGreenMask))), plain);
    EXPECT_EQ(bytesOf(ImageFilter::darkGreen(in, solid(3, 3, 255, 255, 255))), plain);
}

// A 24-bit record or a null record gives 0, and a refused record keeps its 48 bytes. One 4 x 3
// mask serves every mask argument, passed twice where a recipe takes two.
TEST(MaskRecipes, RefusedRecordsStayUntouched) {
    vexa::ScopedImage img = vexa::ScopedImage::create(4, 3);
    for (int i = 0; i < 48; ++i) img->pData[i] = static_cast<unsigned char>(i * 7);
    img->nBitsPerPixel = 24;
    const Bytes before(img->pData, img->pData + 48);
    vexa::ScopedImage mask = vexa::ScopedImage::create(4, 3);
    vexa::_VexaImage* m = mask.get();
    const std::vector<std::function<int(vexa::_VexaImage*)>> recipes = {
        vexa::filterRedsun,
        [m](vexa::_VexaImage* r) { return vexa::filterPro(r, m); },
        [m](vexa::_VexaImage* r) { return vexa::filterPureWhite(r, m); },
        [m](vexa::_VexaImage* r) { return vexa::filterSimpleElegant(r, m, m); },
        vexa::filterTrudirect,
        [m](vexa::_VexaImage* r) { return vexa::filterDarkGreen(r, m); },
        [m](vexa::_VexaImage* r) { return vexa::filterPinkWorld(r, m, m); },
        vexa::filterSplit,
        [m](vexa::_VexaImage* r) { return vexa::filterLomo2(r, m); },
        vexa::filterGradientBlue,
        [m](vexa::_VexaImage* r) { return vexa::filterLightenGreen(r, m); },
        [m](vexa::_VexaImage* r) { return vexa::filterLightenGreen2(r, m); },
        [m](vexa::_VexaImage* r) { return vexa::filterSimpleElegant3(r, m, m); },
    };
    for (size_t i = 0; i < recipes.size(); ++i) {
        EXPECT_EQ(recipes[i](img.get()), 0) << i;
        EXPECT_EQ(Bytes(img->pData, img->pData + 48), before) << i;
        EXPECT_EQ(recipes[i](nullptr), 0) << i;
    }
    // At 32 bits the photo is valid, so the refusal now comes only from the null mask.
    // checkThreeImages accepts three records of the same size but rejects a null third.
    img->nBitsPerPixel = 32;
    EXPECT_EQ(vexa::filterLightenGreen(img.get(), nullptr), 0) << "the light-green recipe needs its mask";
    EXPECT_EQ(Bytes(img->pData, img->pData + 48), before);
    EXPECT_FALSE(vexa::checkThreeImages(img.get(), m, nullptr));
    EXPECT_TRUE(vexa::checkThreeImages(img.get(), m, m));
}
