/*
 * Checks the classic looks at two levels: the ImageFilter calls that take and return kit images,
 * and the vexa recipes that change a _VexaImage record in place and return 1 on success or 0 on
 * refusal. Image-level tests run each look on photos generated in LookTestPhotos.h and compare
 * bytes read back through bytesOf, so every equality check here is byte-exact. The overlay and
 * sketch tests rebuild a look's result by hand from simpler steps. The recipe tests feed wrong bit
 * depths, null records and second images of another size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "VexaImage/VexaKernels.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/LookPictures.h"
#include "VexaImage/looks/VexaLooks.h"
#include "tests/vexa/LookTestPhotos.h"

using namespace looktest;

namespace {

// Pairs a label for failure messages with a call that gives every look the same one-argument
// shape, so one loop can run them all.
struct NamedLook {
    const char* name;
    std::function<kit::ImagePtr(const kit::ImagePtr&)> run;
};

// Built once, on the first call. Looks that also take a size get an empty one, which
// SizeArgumentIsNotUsed shows changes nothing. lomo4 runs with flag 2, one of the flags that alter
// colours.
const std::vector<NamedLook>& classicLooks() {
    static const std::vector<NamedLook> looks = {
        {"xProII", [](const kit::ImagePtr& p) { return ImageFilter::xProIIFilter(p, {}); }},
        {"LomoFi", [](const kit::ImagePtr& p) { return ImageFilter::LomoFi(p, {}); }},
        {"1977", [](const kit::ImagePtr& p) { return ImageFilter::f1977(p, {}); }},
        {"studio", [](const kit::ImagePtr& p) { return ImageFilter::studio(p, {}); }},
        {"noon", [](const kit::ImagePtr& p) { return ImageFilter::cerbbeanNoon(p, {}); }},
        {"polaroid g", [](const kit::ImagePtr& p) { return ImageFilter::polaroid_g(p, {}); }},
        {"polaroid y", [](const kit::ImagePtr& p) { return ImageFilter::polaroid_y(p, {}); }},
        {"lomo", [](const kit::ImagePtr& p) { return ImageFilter::lomo(p, {}); }},
        {"food colour", ImageFilter::foodColor},
        {"purple", ImageFilter::magickPurple},
        {"HDR", ImageFilter::HDR},
        {"HDR dark blue", ImageFilter::HDRDarkenBlue},
        {"HDR red", ImageFilter::HDRRed},
        {"Brannan", ImageFilter::Brannan},
        {"lomo4 flag 2", [](const kit::ImagePtr& p) { return ImageFilter::lomo4(p, 2); }},
        {"sketch", [](const kit::ImagePtr& p) { return ImageFilter::sketch(p, {}); }},
    };
    return looks;
}

}  // namespace

// Each look runs on a wide and a tall photo. It must keep the size, stay fully opaque and change
// at least one byte, and a null photo must give null.
TEST(ClassicLooks, KeepSizeAndAlphaChangeColoursAndPassNil) {
    for (const NamedLook& look : classicLooks()) {
        for (auto [w, h] : {std::pair{37, 23}, std::pair{23, 37}}) {
            const kit::ImagePtr in = photo(w, h);
            const kit::ImagePtr out = look.run(in);
            ASSERT_TRUE(out) << look.name;
            EXPECT_EQ(out->pixelWidth(), w) << look.name;
            EXPECT_EQ(out->pixelHeight(), h) << look.name;
            // One straight-alpha 255 per pixel, e.g. 851 bytes for 37 x 23.
            EXPECT_EQ(alphaOf(out), Bytes(static_cast<size_t>(w) * h, 255)) << look.name;
            EXPECT_GT(maxDifference(bytesOf(out), bytesOf(in)), 0) << look.name << " left the photo alone";
        }
        EXPECT_EQ(look.run(nullptr), nullptr) << look.name;
    }
}

// Byte-equal results for an empty size and a large fractional one show that the size parameter has
// no effect. lomo4 and the looks that take no size are left out.
TEST(ClassicLooks, SizeArgumentIsNotUsed) {
    using SizedLook = kit::ImagePtr (*)(const kit::ImagePtr&, kit::Size);
    const SizedLook looks[] = {ImageFilter::xProIIFilter, ImageFilter::LomoFi,     ImageFilter::f1977,
                               ImageFilter::studio,       ImageFilter::cerbbeanNoon, ImageFilter::polaroid_g,
                               ImageFilter::polaroid_y,   ImageFilter::lomo,       ImageFilter::sketch};
    const kit::ImagePtr in = photo(21, 17);
    for (SizedLook look : looks) {
        EXPECT_EQ(bytesOf(look(in, {0, 0})), bytesOf(look(in, {999.5, 3})));
    }
}

// Each flag from 0 to 3 must change the photo. Negative or larger flags must return its colours as
// they were, and a null photo gives null for any flag.
TEST(ClassicLooks, Lomo4FlagsOutsideZeroToThreeLeaveColours) {
    const kit::ImagePtr in = photo(19, 11);
    for (int flag : {4, -1, 100}) EXPECT_EQ(bytesOf(ImageFilter::lomo4(in, flag)), bytesOf(in)) << flag;
    for (int flag : {0, 1, 2, 3}) EXPECT_NE(bytesOf(ImageFilter::lomo4(in, flag)), bytesOf(in)) << flag;
    EXPECT_EQ(ImageFilter::lomo4(nullptr, 0), nullptr);
}

// The face must bring the bundle overlay to the photo's exact pixel size, filled for the
// 1977 look and stretched for the noon look, whatever the photo's aspect.
TEST(ClassicLooks, OverlaysAreFittedToThePhoto) {
    // Ties a look to the recipe it should reduce to, the bundle picture it overlays, and whether
    // that picture is aspect-filled (true) or stretched.
    struct Case {
        const char* name;
        kit::ImagePtr (*look)(const kit::ImagePtr&, kit::Size);
        int (*recipe)(vexa::_VexaImage*, const vexa::_VexaImage*);
        const char* overlay;
        bool filled;
    };
    const Case cases[] = {
        {"1977", ImageFilter::f1977, vexa::filter1977, vexa::pictures::k1977Overlay, true},
        {"noon", ImageFilter::cerbbeanNoon, vexa::filterCerbbeanNoon, vexa::pictures::kNoonOverlay, false},
    };
    for (const Case& c : cases) {
        for (auto [w, h] : {std::pair{40, 15}, std::pair{15, 40}}) {
            const kit::ImagePtr in = photo(w, h);
            const kit::ImagePtr overlay = kit::Image::named(c.overlay);
            ASSERT_TRUE(overlay) << c.overlay;
            const kit::ImagePtr fitted = c.filled ? ImageUtil::fillSize(overlay, in->size())
                                                  : ImageUtil::ScaleSize(overlay, in->size());
            // Expected result: the recipe runs in place on the photo's record with the fitted
            // overlay, and the record is read back. The size asserts show that fillSize and
            // ScaleSize both land on the photo's exact size, which the recipe needs because it
            // refuses a second image of another size.
            vexa::_VexaImage record, layer;
            ImageUtil::UIImage2stImage(in, &record);
            ImageUtil::UIImage2stImage(fitted, &layer);
            ASSERT_EQ(layer.nWidth, w);
            ASSERT_EQ(layer.nHeight, h);
            EXPECT_EQ(c.recipe(&record, &layer), 1);
            ImageUtil::freeStImage(&layer);
            const Bytes expected = bytesOf(ImageUtil::stImage2UIImage(&record));
            EXPECT_EQ(bytesOf(c.look(in, {})), expected) << c.name << " " << w << "x" << h;
        }
    }
}

// With RAZOZ_BUNDLE pointing at a directory that does not exist, both overlay looks must return
// the photo's bytes unchanged rather than fail. The variable is unset before the checks run.
TEST(ClassicLooks, MissingBundleOverlayReturnsThePhotoUnchanged) {
    const kit::ImagePtr in = photo(13, 9);
    ::setenv("RAZOZ_BUNDLE", "/nonexistent/razoz-bundle", 1);
    const Bytes film = bytesOf(ImageFilter::f1977(in, {}));
    const Bytes noon = bytesOf(ImageFilter::cerbbeanNoon(in, {}));
    ::unsetenv("RAZOZ_BUNDLE");
    EXPECT_EQ(film, bytesOf(in));
    EXPECT_EQ(noon, bytesOf(in));
}

// The assert stops at the first listed name that does not load. The three own-size mask pictures
// must be exactly 640 x 640, the size at which MaskLookTest expects them to blend.
TEST(LookPictures, EveryNameTheLooksUseIsInTheBundle) {
    for (const char* name : vexa::pictures::kAll) {
        const kit::ImagePtr picture = kit::Image::named(name);
        ASSERT_TRUE(picture) << name;
    }
    // Used at their own size on the editor's square photo.
    for (const char* name : {vexa::pictures::kPureWhite, vexa::pictures::kSimpleElegant1,
                             vexa::pictures::kSimpleElegant2}) {
        const kit::ImagePtr picture = kit::Image::named(name);
        EXPECT_EQ(picture->pixelWidth(), 640) << name;
        EXPECT_EQ(picture->pixelHeight(), 640) << name;
    }
}

// A uniform grey has no edges, so every pixel must match the first pixel's four bytes.
TEST(Sketch, FlatGreyStaysFlat) {
    const Bytes out = bytesOf(ImageFilter::sketch(solid(15, 11, 100, 100, 100), {}));
    ASSERT_FALSE(out.empty());
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_EQ(Bytes(out.begin() + i, out.begin() + i + 4), Bytes(out.begin(), out.begin() + 4)) << i / 4;
    }
}

TEST(Sketch, MatchesGreyErodeInvertAndDodgeStepByStep) {
    // Noisy photos narrower and wider than the window, against the recipe done with the
    // plain steps and a brute-force erosion.
    const std::pair<int, int> sizes[] = {{3, 4}, {5, 2}, {23, 17}};
    // The sizes 3 x 4 and 5 x 2 are smaller than a radius-3 window, which is 7 x 7, so the clipped
    // window covers whole rows or columns.
    for (auto [w, h] : sizes) {
        for (int radius : {1, 2, 3}) {
            vexa::ScopedImage photo = vexa::ScopedImage::create(w, h);
            // A linear congruential generator seeded from the width and radius, e.g. 99 + 23 * 7 +
            // 2 = 262, so each case gets different but reproducible noise. Only its top byte is
            // used.
            unsigned state = 99u + static_cast<unsigned>(w * 7 + radius);
            for (int i = 0; i < w * h * 4; ++i) {
                state = state * 1664525u + 1013904223u;
                photo->pData[i] = static_cast<unsigned char>(state >> 24);
            }
            // grey is the desaturated copy. layer starts as a full copy, so its alpha stays the
            // photo's while the erosion overwrites its RGB.
            vexa::ScopedImage grey = vexa::ScopedImage::create(w, h);
            vexa::copyImagePixels(grey.get(), photo.get());
            vexa::desaturate(grey.get(), 0);
            vexa::ScopedImage layer = vexa::ScopedImage::create(w, h);
            vexa::copyImagePixels(layer.get(), photo.get());
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Brute-force erosion: the minimum red value of grey over the square of side 2
                    // * radius + 1 around the pixel, clipped to the image.
                    int m = 255;
                    for (int yy = std::max(0, y - radius); yy <= std::min(h - 1, y + radius); ++yy)
                        for (int xx = std::max(0, x - radius); xx <= std::min(w - 1, x + radius); ++xx)
                            m = std::min(m, static_cast<int>(grey->pData[(yy * w + xx) * 4]));
                    unsigned char* p = layer->pData + (y * w + x) * 4;
                    p[0] = p[1] = p[2] = static_cast<unsigned char>(m);
                }
            }
            // Invert the grey, then colour-dodge the eroded layer onto it at full strength.
            // filterSketch must give the same bytes, alpha included.
            vexa::invertChannels(grey.get(), vexa::kChannelsAll);
            vexa::blendLayer(grey.get(), layer.get(), vexa::kChannelsAll, vexa::kBlendColorDodge, 255);

            ASSERT_EQ(vexa::filterSketch(photo.get(), radius), 1);
            EXPECT_EQ(Bytes(photo->pData, photo->pData + w * h * 4), Bytes(grey->pData, grey->pData + w * h * 4))
                << w << " x " << h << " radius " << radius;
        }
    }
}

TEST(Sketch, ADarkDotBecomesARingAsWideAsTheWindow) {
    // White with one black pixel: the erosion spreads it over 5 x 5 (cut at the edges);
    // dodging that onto the inverted grey leaves the ring black and the dot and the rest white.
    for (auto [dx, dy] : {std::pair{5, 5}, std::pair{0, 0}, std::pair{10, 3}, std::pair{4, 8}}) {
        // The dot sits near the centre, at the top-left corner, on the right edge and on the
        // bottom edge, so the ring is checked both whole and cut off by the borders.
        vexa::ScopedImage img = vexa::ScopedImage::create(11, 9);
        for (int i = 0; i < 11 * 9 * 4; ++i) img->pData[i] = 255;
        unsigned char* dot = img->pData + (dy * 11 + dx) * 4;
        dot[0] = dot[1] = dot[2] = 0;
        ASSERT_EQ(vexa::filterSketch(img.get(), 2), 1);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 11; ++x) {
                const unsigned char* p = img->pData + (y * 11 + x) * 4;
                // In the 5 x 5 window around the dot but not the dot itself. For the dot at 0,0
                // that is the 3 x 3 corner block minus one pixel.
                const bool ring = std::abs(x - dx) <= 2 && std::abs(y - dy) <= 2 && !(x == dx && y == dy);
                EXPECT_EQ(p[0], ring ? 0 : 255) << "dot " << dx << "," << dy << " at " << x << "," << y;
                EXPECT_EQ(p[3], 255);
            }
        }
    }
}

// The buffer still holds 4 x 3 x 4 = 48 bytes, so nBitsPerPixel alone marks the record as
// unusable. The two-image recipes get a valid second record, so the bit depth is their only reason
// to refuse.
TEST(ClassicRecipes, RefuseRecordsThatAreNot32Bit) {
    vexa::ScopedImage img = vexa::ScopedImage::create(4, 3);
    for (int i = 0; i < 4 * 3 * 4; ++i) img->pData[i] = static_cast<unsigned char>(i * 7);
    img->nBitsPerPixel = 24;
    const Bytes before(img->pData, img->pData + 48);
    vexa::ScopedImage other = vexa::ScopedImage::create(4, 3);
    // Two-image recipes are wrapped to share one call shape. The lambdas capture other by
    // reference, and it outlives the loop.
    const std::vector<std::function<int(vexa::_VexaImage*)>> recipes = {
        vexa::filterXProII,
        vexa::filterLomoFi,
        [&](vexa::_VexaImage* r) { return vexa::filter1977(r, other.get()); },
        vexa::filterStudio,
        [&](vexa::_VexaImage* r) { return vexa::filterCerbbeanNoon(r, other.get()); },
        vexa::filterPolaroidG,
        vexa::filterPolaroidY,
        vexa::filterLomo,
        vexa::filterFoodColor,
        [&](vexa::_VexaImage* r) { return vexa::filterMagickPurple(r, other.get()); },
        vexa::filterHDR,
        [&](vexa::_VexaImage* r) { return vexa::filterHDRDarkenBlue(r, other.get()); },
        vexa::filterHDRRed,
        vexa::filterBrannan,
        [](vexa::_VexaImage* r) { return vexa::filterSketch(r, 2); },
    };
    for (size_t i = 0; i < recipes.size(); ++i) {
        EXPECT_EQ(recipes[i](img.get()), 0) << i;
        EXPECT_EQ(Bytes(img->pData, img->pData + 48), before) << i;
        EXPECT_EQ(recipes[i](nullptr), 0) << i;
    }
}

// Both records hold 48 bytes, so only width and height differ. Each two-image recipe must return 0
// and leave the photo's bytes unchanged.
TEST(ClassicRecipes, SecondImageOfAnotherSizeIsRefused) {
    vexa::ScopedImage img = vexa::ScopedImage::create(4, 3);
    vexa::ScopedImage other = vexa::ScopedImage::create(3, 4);
    for (int i = 0; i < 48; ++i) img->pData[i] = other->pData[i] = static_cast<unsigned char>(i * 5);
    const Bytes before(img->pData, img->pData + 48);
    EXPECT_EQ(vexa::filter1977(img.get(), other.get()), 0);
    EXPECT_EQ(vexa::filterMagickPurple(img.get(), other.get()), 0);
    EXPECT_EQ(vexa::filterHDRDarkenBlue(img.get(), other.get()), 0);
    EXPECT_EQ(Bytes(img->pData, img->pData + 48), before);
}

// Near-opaque white at the top-left and near-opaque at the bottom-right, almost clear at the
// centre (32, 24), and at most about half opaque at the top-right. A zero width gives null.
TEST(PurpleMask, WhiteAtTheDiagonalsEndsClearInTheMiddle) {
    const kit::ImagePtr mask = ImageFilter::createMagicPurpleMask(64, 48);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->pixelWidth(), 64);
    EXPECT_EQ(mask->pixelHeight(), 48);
    const auto corner = pixelOf(mask, 0, 0);
    EXPECT_GE(corner[3], 245);
    EXPECT_GE(corner[0], 245);
    EXPECT_GE(pixelOf(mask, 63, 47)[3], 240);
    EXPECT_LE(pixelOf(mask, 32, 24)[3], 2);
    // The other diagonal crosses the clear band too.
    EXPECT_LE(pixelOf(mask, 63, 0)[3], 130);
    EXPECT_EQ(ImageFilter::createMagicPurpleMask(0, 10), nullptr);
}
