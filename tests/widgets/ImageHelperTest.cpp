/*
 * Checks the image helper's resizing, orientation handling, framing, masking, bundle lookup and
 * URL loading by reading pixels back. pixel reads one premultiplied RGBA pixel and filled makes a
 * solid picture. uprightAt and storedFor build a picture whose four coloured corners reveal where
 * each orientation puts them. Tests that expect refusals run under QuietLog, and the bundle test
 * swaps the RAZOZ_BUNDLE variable and restores it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "Classes/base/ImageHelper.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/ImageContext.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/QuietLog.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

using Px = std::array<int, 4>;

// Reads the premultiplied RGBA bytes of pixel (x, y). Row y starts y * width pixels in and each
// pixel takes four bytes, so (2, 1) in a 5-wide image starts at byte (1 * 5 + 2) * 4 = 28.
Px pixel(const ImagePtr& img, int x, int y) {
    auto rgba = img->rgbaPremultipliedBytes();
    const uint8_t* p = &rgba[(size_t(y) * img->pixelWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Builds a w x h picture with every pixel set to c, opaque black by default.
ImagePtr filled(int w, int h, Px c = {0, 0, 0, 255}) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        for (int k = 0; k < 4; ++k) px[i + k] = uint8_t(c[k]);
    return Image::createRGBA(w, h, std::move(px));
}

const Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kGrey{128, 128, 128, 255};

// Upright 60 x 40 picture: grey with 10 x 10 corner blocks red (top-left), green (top-right),
// blue (bottom-left) and white (bottom-right).
Px uprightAt(int x, int y, int w, int h) {
    // Corner blocks are 10 pixels each way, measured from both edges, so on a 60 x 40 picture x
    // 50..59 counts as right and y 30..39 as bottom.
    const bool left = x < 10, right = x >= w - 10, top = y < 10, bottom = y >= h - 10;
    if (top && left) return kRed;
    if (top && right) return kGreen;
    if (bottom && left) return kBlue;
    if (bottom && right) return kWhite;
    return kGrey;
}

// The stored bitmap that shows the upright picture under the orientation label: each
// stored pixel (u, v) is the upright pixel that orientation moves it to.
ImagePtr storedFor(ImageOrientation o, int w, int h) {
    // The four left and right labels turn the picture a quarter turn, so their stored bitmap is h
    // x w.
    const bool swapped = o == ImageOrientation::Left || o == ImageOrientation::Right ||
                         o == ImageOrientation::LeftMirrored || o == ImageOrientation::RightMirrored;
    const int sw = swapped ? h : w, sh = swapped ? w : h;
    std::vector<uint8_t> px(size_t(sw) * sh * 4);
    for (int v = 0; v < sh; ++v)
        for (int u = 0; u < sw; ++u) {
            int x = 0, y = 0;
            switch (o) {
                case ImageOrientation::Up: x = u; y = v; break;
                case ImageOrientation::Down: x = w - 1 - u; y = h - 1 - v; break;
                case ImageOrientation::Left: x = v; y = h - 1 - u; break;
                // For Right with w 60 and h 40, stored pixel (0, 0) maps to x = 59, y = 0, the
                // green top-right block.
                case ImageOrientation::Right: x = w - 1 - v; y = u; break;
                case ImageOrientation::UpMirrored: x = w - 1 - u; y = v; break;
                case ImageOrientation::DownMirrored: x = u; y = h - 1 - v; break;
                case ImageOrientation::LeftMirrored: x = v; y = u; break;
                case ImageOrientation::RightMirrored: x = w - 1 - v; y = h - 1 - u; break;
            }
            const Px c = uprightAt(x, y, w, h);
            for (int k = 0; k < 4; ++k) px[(size_t(v) * sw + u) * 4 + k] = uint8_t(c[k]);
        }
    // The bytes stay unrotated and only carry the label o; turning them upright is left to the
    // code under test.
    return Image::createRGBA(sw, sh, std::move(px))->withScaleAndOrientation(1.0, o);
}

using razoz::test::QuietLog;

}  // namespace

TEST(ImageHelper, ScaleAndRotateSizeRules) {
    struct Case {
        int w, h;
        ImageOrientation o;
        double max;
        bool onlyWidth;
        int outW, outH;
    };
    // For the first row, Right turns 3264 x 2448 into 2448 x 3264 upright; the longer side is
    // capped to 640 and 2448 * 640 / 3264 = 480.
    const Case cases[] = {
        {3264, 2448, ImageOrientation::Right, 640, false, 480, 640},
        {3264, 2448, ImageOrientation::Right, 4000, false, 2448, 3264},  // never enlarged
        {480, 800, ImageOrientation::Up, 640, true, 480, 800},           // only the width is capped
        {480, 800, ImageOrientation::Up, 640, false, 384, 640},
        {1000, 500, ImageOrientation::Up, 640, true, 640, 320},
        {800, 480, ImageOrientation::Down, 640, false, 640, 384},
        {500, 500, ImageOrientation::Up, 100, false, 100, 100},
        {640, 100, ImageOrientation::Left, 640, false, 100, 640},        // exactly the cap: kept
    };
    for (const Case& c : cases) {
        // The label is applied before scaling, so the expected sizes are in the upright frame.
        auto img = filled(c.w, c.h)->withScaleAndOrientation(1.0, c.o);
        auto out = ImageHelper::scaleAndRotateImage(img, c.max, c.onlyWidth);
        ASSERT_TRUE(out) << c.w << "x" << c.h;
        EXPECT_EQ(out->pixelWidth(), c.outW) << c.w << "x" << c.h << " max " << c.max;
        EXPECT_EQ(out->pixelHeight(), c.outH) << c.w << "x" << c.h << " max " << c.max;
        // The output is drawn upright at scale 1, so it carries no orientation label of its own.
        EXPECT_EQ(out->orientation(), ImageOrientation::Up);
        EXPECT_EQ(out->scale(), 1.0);
    }
    // Called without the third argument; 800 x 400 capped at 200 gives a result 200 wide.
    EXPECT_EQ(ImageHelper::scaleAndRotateImage(filled(800, 400), 200)->pixelWidth(), 200);
}

TEST(ImageHelper, ScaleAndRotateComesOutUprightForAllEightOrientations) {
    // Casting 0..7 walks the eight orientations.
    for (int o = 0; o < 8; ++o) {
        const auto orientation = ImageOrientation(o);
        // Unscaled: every pixel lands exactly.
        auto same = ImageHelper::scaleAndRotateImage(storedFor(orientation, 60, 40), 1000);
        ASSERT_TRUE(same);
        ASSERT_EQ(same->pixelWidth(), 60) << o;
        ASSERT_EQ(same->pixelHeight(), 40) << o;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(pixel(same, x, y), uprightAt(x, y, 60, 40)) << "orientation " << o << " at " << x << "," << y;
        // Halved: the corner blocks stay in their corners.
        auto half = ImageHelper::scaleAndRotateImage(storedFor(orientation, 60, 40), 30);
        ASSERT_EQ(half->pixelWidth(), 30) << o;
        ASSERT_EQ(half->pixelHeight(), 20) << o;
        // At half size the 10-pixel blocks become 5 pixels, so points 2 and 27 sit inside the
        // blocks, away from blended edges.
        EXPECT_EQ(pixel(half, 2, 2), kRed) << o;
        EXPECT_EQ(pixel(half, 27, 2), kGreen) << o;
        EXPECT_EQ(pixel(half, 2, 17), kBlue) << o;
        EXPECT_EQ(pixel(half, 27, 17), kWhite) << o;
    }
}

TEST_F(QuietLog, ScaleAndRotateRefusesWhatCannotBeAPicture) {
    // A null picture yields no picture.
    EXPECT_FALSE(ImageHelper::scaleAndRotateImage(nullptr, 640));
    // An orientation outside the eight never makes a picture.
    EXPECT_FALSE(filled(2, 2)->withScaleAndOrientation(1.0, ImageOrientation(9)));
}

TEST(ImageHelper, AspectScaleToMaxSizeFramesThePicture) {
    auto plain = ImageHelper::aspectScaleToMaxSize(filled(100, 50, kRed), 200);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), (Size{200, 100}));  // small pictures are enlarged
    EXPECT_EQ(pixel(plain, 0, 0), kRed);

    auto bordered = ImageHelper::aspectScaleToMaxSize(filled(100, 50, kRed), 100, 4, Color::blue(), 0, {0, 0}, 0,
                                                      std::nullopt);
    // Capped at 100 the picture is 100 x 50; a 4-point border adds 4 on every side, giving 108 x
    // 58.
    EXPECT_EQ(bordered->size(), (Size{108, 58}));
    // Point (54, 4) lies on the top border line, which is centred on y 4.
    EXPECT_EQ(pixel(bordered, 54, 4), kBlue);   // on the border line around the picture
    EXPECT_EQ(pixel(bordered, 54, 29), kRed);
    EXPECT_EQ(pixel(bordered, 0, 0)[3], 0);     // the line straddles the picture edge: 2..6
    auto defaultBorder = ImageHelper::aspectScaleToMaxSize(filled(10, 10, kRed), 10, 2, std::nullopt, 0, {0, 0}, 0,
                                                           std::nullopt);
    // A 2-point border spans 1..3 around the edge at 2, so (7, 2) is on it; with no colour given
    // it is opaque black.
    EXPECT_EQ(pixel(defaultBorder, 7, 2), (Px{0, 0, 0, 255}));  // black without a colour

    // A corner radius of 20 clears the corner pixel, while the middle of an edge and the centre
    // keep the red.
    auto rounded = ImageHelper::aspectScaleToMaxSize(filled(100, 100, kRed), 100, 20.0);
    EXPECT_EQ(pixel(rounded, 0, 0)[3], 0);
    EXPECT_EQ(pixel(rounded, 50, 0), kRed);
    EXPECT_EQ(pixel(rounded, 50, 50), kRed);

    // A 5-point shadow with zero offset adds 5 on each side: 20 + 10 = 30.
    auto shadowed = ImageHelper::aspectScaleToMaxSize(filled(20, 20, kRed), 20, Size{0, 0}, 5, Color::black());
    EXPECT_EQ(shadowed->size(), (Size{30, 30}));
    EXPECT_EQ(pixel(shadowed, 15, 15), kRed);
    // Row 3 lies in the shadow margin, 2 points from the picture, so its alpha is partial.
    const int edge = pixel(shadowed, 15, 3)[3];
    EXPECT_GT(edge, 0);      // shadow beyond the picture
    EXPECT_LT(edge, 255);

    // A zero cap gives no picture.
    EXPECT_FALSE(ImageHelper::aspectScaleToMaxSize(filled(10, 10), 0));
}

TEST(ImageHelper, AspectScaleToSizeCentresWithTransparentMargins) {
    // 100 x 50 fitted into 40 x 40 becomes 40 x 20, placed at y (40 - 20) / 2 = 10.
    auto out = ImageHelper::aspectScaleToSize(filled(100, 50, kRed), {40, 40});
    EXPECT_EQ(out->size(), (Size{40, 40}));
    EXPECT_EQ(pixel(out, 20, 20), kRed);
    EXPECT_EQ(pixel(out, 20, 2)[3], 0);    // margin above (picture is 40 x 20, at y 10)
    EXPECT_EQ(pixel(out, 20, 11), kRed);
    // aspectScaleSize returns only the fitted size; the second call shows it also enlarges, 50 x
    // 100 to 100 x 200.
    EXPECT_EQ(ImageHelper::aspectScaleSize(filled(100, 50), 40), (Size{40, 20}));
    EXPECT_EQ(ImageHelper::aspectScaleSize(filled(50, 100), 200), (Size{100, 200}));
}

TEST(ImageHelper, DrawInRectUsesThePictureAsAMask) {
    // Mask: top row opaque, bottom row clear.
    auto mask = Image::createRGBA(1, 2, {0, 0, 0, 255, 0, 0, 0, 0});
    {
        ImageContextScope scope({4, 4});
        // The mask's 1 x 2 pixels stretch over the 4 x 4 rect: rows 0..1, from the opaque top
        // pixel, take the green and rows 2..3 stay clear.
        ImageHelper::drawInRect(mask, Rect(0, 0, 4, 4), Color::green());
        auto img = scope.image();
        EXPECT_EQ(pixel(img, 1, 0), kGreen);
        EXPECT_EQ(pixel(img, 1, 3)[3], 0);
    }
    {
        // Away from the origin the mask still lands on the rect, upright.
        ImageContextScope scope({4, 8});
        // Drawn into rows 4..7 of an 8-high context; rows above 4 stay untouched, and row 4 green
        // with row 7 clear shows the mask is not drawn upside down.
        ImageHelper::drawInRect(mask, Rect(0, 4, 4, 4), Color::green());
        auto img = scope.image();
        EXPECT_EQ(pixel(img, 1, 1)[3], 0);
        EXPECT_EQ(pixel(img, 1, 4), kGreen);
        EXPECT_EQ(pixel(img, 1, 7)[3], 0);
    }
    {
        ImageContextScope scope({4, 4});
        // A list of colours fills through the mask as a top-to-bottom gradient: colours differ
        // between the top and bottom rows but match along a row.
        ImageHelper::drawInRect(filled(1, 1), Rect(0, 0, 4, 4), std::vector<Color>{Color::red(), Color::blue()});
        auto img = scope.image();
        EXPECT_EQ(pixel(img, 0, 0)[3], 255);
        EXPECT_NE(pixel(img, 0, 0), pixel(img, 0, 3));  // a vertical ramp
        EXPECT_EQ(pixel(img, 0, 0), pixel(img, 3, 0));
    }
    // Called outside any ImageContextScope; the test only expects it to return.
    ImageHelper::drawInRect(mask, Rect(0, 0, 1, 1), Color::red());  // no current context: nothing
}

TEST_F(QuietLog, ResourcesComeFromTheBundleOnly) {
    razoz::test::TempHome home;
    const std::string bundle = home.path() + "/bundle";
    ASSERT_TRUE(files::makeDirectories(bundle));
    ASSERT_TRUE(files::writeAtomic(bundle + "/pic.png", *filled(3, 3)->pngData()));
    ASSERT_TRUE(files::writeAtomic(home.path() + "/outside.png", *filled(3, 3)->pngData()));
    const char* old = std::getenv("RAZOZ_BUNDLE");
    const std::string previous = old ? old : "";
    // Resource names are resolved against RAZOZ_BUNDLE, which the test points at its temporary
    // bundle.
    setenv("RAZOZ_BUNDLE", bundle.c_str(), 1);
    EXPECT_TRUE(ImageHelper::imageWithResourcesPathCompontent("pic.png"));
    // Names that climb out with "..", absolute paths outside the bundle and absent files all give
    // no picture.
    EXPECT_FALSE(ImageHelper::imageWithResourcesPathCompontent("../outside.png"));
    EXPECT_FALSE(ImageHelper::imageWithResourcesPathCompontent(home.path() + "/outside.png"));
    EXPECT_FALSE(ImageHelper::imageWithResourcesPathCompontent("missing.png"));
    // Restores or removes the variable so later tests in the same process see the environment as
    // before.
    if (old) setenv("RAZOZ_BUNDLE", previous.c_str(), 1);
    else unsetenv("RAZOZ_BUNDLE");
}

TEST_F(QuietLog, ImageWithContentsOfUrlOnAWorkerThread) {
    razoz::test::FixtureServer server;
    server.route("GET", "/a.png", razoz::test::CannedReply::text(*filled(5, 4, kRed)->pngData()).withContentType("image/png"));
    server.route("GET", "/text", razoz::test::CannedReply::text("not a picture"));
    server.route("GET", "/gone", razoz::test::CannedReply::text("", 404));
    ImagePtr picture, text, gone, file, ftp;
    // Loading runs on a separate thread because the main thread is refused, as the next test
    // shows.
    std::thread worker([&] {
        picture = ImageHelper::imageWithContentsOfURL(server.url("/a.png"));
        text = ImageHelper::imageWithContentsOfURL(server.url("/text"));
        gone = ImageHelper::imageWithContentsOfURL(server.url("/gone"));
        // URLs with a scheme other than http give no picture.
        file = ImageHelper::imageWithContentsOfURL("file:///etc/passwd");
        ftp = ImageHelper::imageWithContentsOfURL("ftp://127.0.0.1/a.png");
    });
    worker.join();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 5);
    EXPECT_FALSE(text);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(file);
    EXPECT_FALSE(ftp);
    // Three requests reached the server: the picture, the text and the 404.
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(QuietLog, ImageWithContentsOfUrlIsRefusedOnTheMainThread) {
    // In debug builds the call on the main thread is expected to abort; in other builds it must
    // return no picture.
    EXPECT_DEBUG_DEATH(EXPECT_FALSE(ImageHelper::imageWithContentsOfURL("http://127.0.0.1:9/a.png")), "");
}
