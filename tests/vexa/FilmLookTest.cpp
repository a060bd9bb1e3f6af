/*
 * Checks the film looks and the helpers they rest on. The pixel-level tables (gradient map,
 * channel ramps, the old-film curve and channel tables) are fed a few hand-made grey pixels so
 * that the exact result of each can be asserted. The geometry tests fix where the sunset and amaro
 * effects are centred and how far they reach. The whole-look tests then run every named film look
 * on the shared test photos, and a final test checks that every raw recipe refuses bad input
 * without touching the pixels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/looks/LookGeometry.h"
#include "VexaImage/looks/VexaLooks.h"
#include "tests/vexa/LookTestPhotos.h"

using namespace looktest;

namespace {

// One pixel per grey level listed, alpha as given.
vexa::ScopedImage greys(std::initializer_list<int> levels, int alpha = 255) {
    // Pixels are written four bytes apart in list order, so the x position matches the index in
    // the list.
    vexa::ScopedImage img = vexa::ScopedImage::create(static_cast<int>(levels.size()), 1);
    int i = 0;
    for (int v : levels) {
        unsigned char* p = img->pData + i++ * 4;
        p[0] = p[1] = p[2] = static_cast<unsigned char>(v);
        p[3] = static_cast<unsigned char>(alpha);
    }
    return img;
}

// Returns the four bytes of the pixel at column x of a one-row image, for direct comparison with
// expected values.
std::vector<int> at(const vexa::ScopedImage& img, int x) {
    const unsigned char* p = img->pData + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(GradientMap, GreyLevelsTakeTheGradientsColour) {
    vexa::ScopedImage img = greys({0, 128, 255}, 255);
    // Stops are read with alpha in the top byte, so 0xFF31368D gives red 49, green 54 and blue
    // 141.
    const uint32_t colors[] = {0xFF31368D, 0xFFE6884A};
    const float locations[] = {0.0f, 1.0f};
    ASSERT_EQ(vexa::gradientMap(img.get(), colors, locations, 2), 1);
    EXPECT_EQ(at(img, 0), (std::vector<int>{49, 54, 141, 255}));
    // (49 * 127 + 230 * 128) / 255 and likewise.
    EXPECT_EQ(at(img, 1), (std::vector<int>{139, 95, 107, 255}));
    EXPECT_EQ(at(img, 2), (std::vector<int>{230, 136, 74, 255}));
}

// Alpha goes through the gradient as well. An alpha of 0 takes the first stop's alpha, and 127
// takes the middle stop's alpha of 0x80 = 128, while grey 127 takes the middle stop's colour.
TEST(GradientMap, MiddleStopLandsOnItsPositionAndAlphaIsMapped) {
    vexa::ScopedImage img = greys({127, 0}, 0);
    const uint32_t colors[] = {0x00000000, 0x80FF0000, 0xFFFFFFFF};
    const float locations[] = {0.0f, 0.5f, 1.0f};
    ASSERT_EQ(vexa::gradientMap(img.get(), colors, locations, 3), 1);
    EXPECT_EQ(at(img, 0), (std::vector<int>{255, 0, 0, 0})) << "grey 127 is the middle stop; alpha 0 the first";
    img->pData[3] = 127;
    ASSERT_EQ(vexa::gradientMap(img.get(), colors, locations, 3), 1);
    EXPECT_EQ(at(img, 0)[3], 128);
}

// Each bad stop list must return 0 and leave the pixel at its starting 10,10,10,255.
TEST(GradientMap, RefusesStopsThatDoNotRunFromZeroToOneUpward) {
    struct Case {
        const char* what;
        std::vector<float> locations;
    };
    const Case cases[] = {
        {"starts at 0.01", {0.01f, 1.0f}},
        {"ends at 0.99", {0.0f, 0.99f}},
        {"repeats a location", {0.0f, 0.5f, 0.5f, 1.0f}},
        {"falls back", {0.0f, 0.6f, 0.4f, 1.0f}},
        {"one stop", {0.0f}},
    };
    // Four colours cover the longest location list; shorter lists read only their first entries.
    const uint32_t colors[] = {0xFF000000, 0xFF808080, 0xFFA0A0A0, 0xFFFFFFFF};
    for (const Case& c : cases) {
        vexa::ScopedImage img = greys({10, 200});
        EXPECT_EQ(vexa::gradientMap(img.get(), colors, c.locations.data(), static_cast<int>(c.locations.size())), 0)
            << c.what;
        EXPECT_EQ(at(img, 0), (std::vector<int>{10, 10, 10, 255})) << c.what;
    }
}

TEST(FilmTables, RampsAndTheOldFilmCurve) {
    vexa::ScopedImage ramp = greys({0, 255});
    // Each channel runs from its first value at grey 0 to its second at grey 255, alpha included;
    // an alpha of 255 at both ends keeps it at 255.
    ASSERT_EQ(vexa::channelRamps(ramp.get(), 31, 13, 4, 255, 179, 70, 10, 255), 1);
    EXPECT_EQ(at(ramp, 0), (std::vector<int>{31, 13, 4, 255}));
    EXPECT_EQ(at(ramp, 1), (std::vector<int>{179, 70, 10, 255}));

    // Alpha 90 is chosen off 255 so the test shows the curve leaves alpha alone while mapping 85
    // to 105 and 164 to 218.
    vexa::ScopedImage film = greys({0, 85, 164, 255}, 90);
    ASSERT_EQ(vexa::oldFilmCurve(film.get()), 1);
    EXPECT_EQ(at(film, 0), (std::vector<int>{0, 0, 0, 90}));
    EXPECT_EQ(at(film, 1), (std::vector<int>{105, 105, 105, 90}));
    EXPECT_EQ(at(film, 2), (std::vector<int>{218, 218, 218, 90}));
    EXPECT_EQ(at(film, 3), (std::vector<int>{255, 255, 255, 90}));

    int table[256] = {};
    // A table length of 255 is refused, and so is a null image with a proper length of 256.
    // Neither call may change the film pixels.
    EXPECT_EQ(vexa::applyChannelTables(film.get(), table, table, table, table, 255), 0);
    EXPECT_EQ(vexa::applyChannelTables(nullptr, table, table, table, table, 256), 0);
    EXPECT_EQ(at(film, 3), (std::vector<int>{255, 255, 255, 90}));
}

// The sunset radius is the half-diagonal, sqrt(320² + 240²) = 400. Amaro sits at the top edge,
// centred across.
TEST(FilmGeometry, SunsetAndAmaroPlacements) {
    const auto sunset = vexa::look::sunsetPlacement(640, 480);
    EXPECT_EQ(sunset.x, 320);
    EXPECT_EQ(sunset.y, 240);
    EXPECT_EQ(sunset.radius, 400);
    const auto amaro = vexa::look::amaroPlacement(640, 480);
    EXPECT_EQ(amaro.x, 320);
    EXPECT_EQ(amaro.y, 0);
    EXPECT_EQ(amaro.radius, 576);
    // An odd width truncates, so 481/2 gives 240.
    EXPECT_EQ(vexa::look::amaroPlacement(481, 640).x, 240);
}

// The corner (0,0) lies exactly 400 from the centre, which is the radius, so it carries the last
// stop 0xBF3C311B: alpha 191 with colour 60,49,27.
TEST(FilmGeometry, SunsetMaskRunsFromClearWhiteToItsLastStopAtTheRadius) {
    const kit::ImagePtr size = solid(640, 480, 0, 0, 0);
    const auto p = vexa::look::sunsetPlacement(640, 480);
    const uint32_t colors[] = {0x00FFFFFF, 0xBF3C311B};
    const float locations[] = {0.0f, 1.0f};
    const kit::ImagePtr mask =
        ImageFilter::createDarkMaskImage(size, {p.x, p.y}, {p.x, p.y}, 0, p.radius, colors, locations, 2);
    ASSERT_TRUE(mask);
    // The first stop is clear, so the centre alpha is close to 0.
    EXPECT_LE(pixelOf(mask, 320, 240)[3], 2);
    const auto corner = pixelOf(mask, 0, 0);
    EXPECT_NEAR(corner[3], 191, 2);
    EXPECT_NEAR(corner[0], 60, 3);
    EXPECT_NEAR(corner[1], 49, 3);
    EXPECT_NEAR(corner[2], 27, 3);
    // Half-way out: half the alpha.
    EXPECT_NEAR(pixelOf(mask, 320 + 200, 240)[3], 96, 4);
}

namespace {

// Pairs a display name with a one-argument film look so the tests can loop over all of them.
struct NamedLook {
    const char* name;
    kit::ImagePtr (*run)(const kit::ImagePtr&);
};

const NamedLook kFilmLooks[] = {
    {"old film", ImageFilter::oldFilm}, {"toaster", ImageFilter::toaster}, {"sunset", ImageFilter::addSunset},
    {"scratches", ImageFilter::scratches}, {"nash", ImageFilter::nash}, {"vale", ImageFilter::vale},
    {"walden", ImageFilter::walden}, {"amaro", ImageFilter::amaro}, {"b&w film", ImageFilter::wbFilm},
    {"bright green", ImageFilter::brightGreen}, {"country", ImageFilter::country},
};

}  // namespace

// Each look must keep width, height and full alpha for both orientations, change some byte, and
// return null for null input.
TEST(FilmLooks, KeepSizeAndAlphaChangeColoursAndPassNil) {
    for (const NamedLook& look : kFilmLooks) {
        for (auto [w, h] : {std::pair{37, 23}, std::pair{23, 37}}) {
            const kit::ImagePtr in = photo(w, h);
            const kit::ImagePtr out = look.run(in);
            ASSERT_TRUE(out) << look.name;
            EXPECT_EQ(out->pixelWidth(), w) << look.name;
            EXPECT_EQ(out->pixelHeight(), h) << look.name;
            EXPECT_EQ(alphaOf(out), Bytes(static_cast<size_t>(w) * h, 255)) << look.name;
            EXPECT_GT(maxDifference(bytesOf(out), bytesOf(in)), 0) << look.name;
        }
        EXPECT_EQ(look.run(nullptr), nullptr) << look.name;
    }
}

// The black-and-white film output must have equal red, green and blue in every pixel; the index is
// printed as a pixel number.
TEST(FilmLooks, BlackAndWhiteFilmIsGrey) {
    const Bytes out = bytesOf(ImageFilter::wbFilm(photo(19, 17)));
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_EQ(out[i], out[i + 1]) << i / 4;
        ASSERT_EQ(out[i], out[i + 2]) << i / 4;
    }
}

// A 24-bit image must be refused by every recipe, including the raw curve and ramps, with all 48
// bytes kept as they were; null must be refused too.
TEST(FilmRecipes, RefusedRecordsStayUntouched) {
    vexa::ScopedImage img = vexa::ScopedImage::create(4, 3);
    for (int i = 0; i < 48; ++i) img->pData[i] = static_cast<unsigned char>(i * 7);
    img->nBitsPerPixel = 24;
    const Bytes before(img->pData, img->pData + 48);
    vexa::ScopedImage mask = vexa::ScopedImage::create(4, 3);
    const std::vector<std::function<int(vexa::_VexaImage*)>> recipes = {
        vexa::filterOldFilm,
        [&](vexa::_VexaImage* r) { return vexa::filterSunset(r, mask.get()); },
        vexa::filterScratches,
        vexa::filterNash,
        vexa::filterVale,
        vexa::filterWalden,
        vexa::filterAmaro,
        vexa::filterWbFilm,
        vexa::filterBrightGreen,
        vexa::filterCountry,
        vexa::oldFilmCurve,
        [](vexa::_VexaImage* r) { return vexa::channelRamps(r, 0, 0, 0, 0, 255, 255, 255, 255); },
    };
    for (size_t i = 0; i < recipes.size(); ++i) {
        EXPECT_EQ(recipes[i](img.get()), 0) << i;
        EXPECT_EQ(Bytes(img->pData, img->pData + 48), before) << i;
        EXPECT_EQ(recipes[i](nullptr), 0) << i;
    }
    // The image is back at 32 bits, so filterSunset is now refused only because the 3x4 mask
    // differs from the 4x3 image.
    img->nBitsPerPixel = 32;
    vexa::ScopedImage other = vexa::ScopedImage::create(3, 4);
    EXPECT_EQ(vexa::filterSunset(img.get(), other.get()), 0);
    EXPECT_EQ(Bytes(img->pData, img->pData + 48), before);
}
