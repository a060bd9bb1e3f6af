/*
 * Checks the ImageScale helpers: the sizes they return, which source region each crop keeps, how
 * orientation and scale labels are carried or ignored, rounded corners, rotation, and loading
 * pictures by name from the bundle folder. Pictures come from ramp, whose pixels record their row
 * in red and their column in green, so a single pixel read back shows where it came from. The
 * bundle test uses a fixture that points RAZOZ_BUNDLE at a temporary folder and restores the
 * variable afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "Classes/base/ImageScale.h"
#include "kit/foundation/Files.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

using Px = std::array<int, 4>;

// Converts the whole picture to premultiplied RGBA on every call and then reads one pixel. The
// pixel width gives the row stride.
Px pixel(const ImagePtr& img, int x, int y) {
    auto rgba = img->rgbaPremultipliedBytes();
    const uint8_t* p = &rgba[(size_t(y) * img->pixelWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Each row y (0..h-1) of the picture has red = y and each column green = x: a pixel tells
// where it came from.
ImagePtr ramp(int w, int h) {
    // Coordinates are cast to 8 bits, so a row or column of 256 or more wraps; for example, column
    // 299 reads as 43.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(y);
            p[1] = uint8_t(x);
            p[2] = 0;
            p[3] = 255;
        }
    // Every pixel is opaque, so premultiplied and straight values are the same.
    return Image::createRGBA(w, h, std::move(px));
}

// Restores the bundle folder after a test points it elsewhere.
class BundleFolder : public ::testing::Test {
protected:
    // Saves any existing value so TearDown can restore it. Then it creates the bundle subfolder
    // inside the temporary home and points the variable at it, with the final 1 overwriting any
    // current value.
    void SetUp() override {
        const char* old = std::getenv("RAZOZ_BUNDLE");
        previous_ = old ? std::optional<std::string>(old) : std::nullopt;
        bundle = home_.path() + "/bundle";
        ASSERT_TRUE(files::makeDirectories(bundle));
        setenv("RAZOZ_BUNDLE", bundle.c_str(), 1);
    }
    // If the variable was absent before, it is unset again, so the test leaves the environment as
    // it found it.
    void TearDown() override {
        if (previous_) setenv("RAZOZ_BUNDLE", previous_->c_str(), 1);
        else unsetenv("RAZOZ_BUNDLE");
    }
    // Temporary home whose path holds the bundle folder.
    razoz::test::TempHome home_;
    std::string bundle;
    std::optional<std::string> previous_;
    razoz::test::LogCapture quiet_;
};

}  // namespace

TEST(ImageScale, SizeRules) {
    struct Case {
        const char* what;
        ImagePtr result;
        Size expected;
    };
    // Each result is computed as the array is built and checked in the loop below. For the
    // 45-degree turn of 100 x 100, the bounding side is 100 * (cos 45 + sin 45) ≈ 141.4, expected
    // here as 142.
    const Case cases[] = {
        {"scaleToSize ignores the aspect", ImageScale::scaleToSize(ramp(100, 50), {30, 70}), {30, 70}},
        {"rescale", ImageScale::rescaleImageToSize(ramp(10, 10), {5, 20}), {5, 20}},
        {"crop", ImageScale::cropImageToRect(ramp(100, 50), Rect(10, 10, 20, 30)), {20, 30}},
        {"centre crop of tall", ImageScale::cropCenterAndScaleImageToSize(ramp(100, 200), {50, 50}), {50, 50}},
        {"centre crop of wide", ImageScale::cropCenterAndScaleImageToSize(ramp(200, 100), {30, 20}), {30, 20}},
        {"square of wide", ImageScale::cropCenterOfImage(ramp(300, 200)), {200, 200}},
        {"square of tall", ImageScale::cropCenterOfImage(ramp(20, 50)), {20, 20}},
        {"ex rescale", ImageScale::exRescaleImageToSize(ramp(10, 10), {7, 3}), {7, 3}},
        {"ex crop", ImageScale::exCropImageToRect(ramp(100, 50), Rect(5, 5, 10, 20)), {10, 20}},
        {"ex centre crop", ImageScale::exCropCenterAndScaleImageToSize(ramp(100, 200), {50, 50}), {50, 50}},
        {"avatar cut to whole pixels", ImageScale::createRoundedRectImage(ramp(80, 80), {50.7, 50.2}), {50, 50}},
        {"turned 90", ImageScale::rotateUIImage(ramp(100, 50), 90), {50, 100}},
        {"turned 45", ImageScale::rotateImage(ramp(100, 100), 45), {142, 142}},
        {"white", ImageScale::whiteImage(), {5, 5}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.result) << c.what;
        EXPECT_EQ(c.result->size(), c.expected) << c.what;
    }
    // In each case the picture's shorter side becomes the box's shorter side: 100 becomes 50 in
    // the first case, and 100 becomes 20 in the other two, with the longer side following in
    // proportion.
    EXPECT_EQ(ImageScale::calculateNewSizeForCroppingBox(ramp(100, 200), {50, 50}), (Size{50, 100}));
    EXPECT_EQ(ImageScale::calculateNewSizeForCroppingBox(ramp(200, 100), {30, 20}), (Size{40, 20}));
    EXPECT_EQ(ImageScale::calculateNewSizeForCroppingBox(ramp(100, 100), {30, 20}), (Size{20, 20}));
}

TEST(ImageScale, CropsKeepTheRightRegionUpright) {
    // Crop: origin top-left, in the picture's points.
    auto crop = ImageScale::cropImageToRect(ramp(100, 50), Rect(10, 20, 20, 10));
    // Crop origin (10, 20) is column 10, row 20, so the pixel reads red 20 and green 10. The
    // crop's far corner (19, 9) is column 29, row 29.
    EXPECT_EQ(pixel(crop, 0, 0), (Px{20, 10, 0, 255}));
    EXPECT_EQ(pixel(crop, 19, 9), (Px{29, 29, 0, 255}));
    // The off-screen variant: the same region, not mirrored.
    auto ex = ImageScale::exCropImageToRect(ramp(100, 50), Rect(10, 20, 20, 10));
    EXPECT_EQ(ex->rgbaPremultipliedBytes(), crop->rgbaPremultipliedBytes());
    // Centre square of 300 x 200 starts at x = 50.
    EXPECT_EQ(pixel(ImageScale::cropCenterOfImage(ramp(300, 200)), 0, 0), (Px{0, 50, 0, 255}));
    EXPECT_EQ(pixel(ImageScale::cropCenterOfImage(ramp(20, 50)), 0, 0), (Px{15, 0, 0, 255}));
}

// The square cut from the stored pixels is the one the drawn crop gives, for a picture of any
// scale or turn: the same pixels, scale and orientation, so the same size in points.
TEST(ImageScale, TheCentreSquareOfThePixelsIsTheDrawnOnesPixels) {
    for (const auto& [w, h] : {std::pair(300, 200), std::pair(20, 50), std::pair(7, 7)}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const ImagePtr drawn = ImageScale::cropCenterOfImage(ramp(w, h));
        const ImagePtr cut = ImageScale::cropCenterSquarePixels(ramp(w, h));
        ASSERT_TRUE(drawn && cut);
        // On an unlabelled picture, cutting the stored pixels must equal the drawn centre crop.
        EXPECT_EQ(cut->rgbaPremultipliedBytes(), drawn->rgbaPremultipliedBytes());
        // A reduced picture labelled with a small scale and a turn keeps both.
        const ImagePtr small = ramp(w, h)->withScaleAndOrientation(0.25, ImageOrientation::Right);
        const ImagePtr square = ImageScale::cropCenterSquarePixels(small);
        // The square keeps scale 0.25, so its side in points is its pixel side divided by 0.25;
        // for example, 200 pixels become 800 points. Being square, it needs no swap for the Right
        // label.
        const double side = std::min(w, h);
        EXPECT_EQ(square->size(), Size(side * 4, side * 4));
        EXPECT_EQ(square->orientation(), ImageOrientation::Right);
        // rgbaPremultipliedBytes compares the stored pixels here. Equality therefore shows the
        // turn was kept as a label rather than applied to the bytes.
        EXPECT_EQ(square->rgbaPremultipliedBytes(), cut->rgbaPremultipliedBytes());
    }
}

TEST(ImageScale, CropCenterAndScaleCutsTheOverflowEvenly) {
    // 100 x 200 scaled to 50 x 100, rows 25..75 kept: source rows 50..150.
    auto out = ImageScale::cropCenterAndScaleImageToSize(ramp(100, 200), {50, 50});
    // Output row 0 starts at source row 50. Output row 49 covers source rows 148 and 149, hence
    // about 148. The tolerance of 2 allows for the filter blending rows.
    EXPECT_NEAR(pixel(out, 25, 0)[0], 50, 2);
    EXPECT_NEAR(pixel(out, 25, 49)[0], 148, 2);
    auto ex = ImageScale::exCropCenterAndScaleImageToSize(ramp(100, 200), {50, 50});
    EXPECT_NEAR(pixel(ex, 25, 0)[0], 50, 2);
    EXPECT_NEAR(pixel(ex, 25, 49)[0], 148, 2);
}

TEST(ImageScale, ExVariantsIgnoreTheOrientationLabel) {
    // The Down label means the same stored bytes are shown turned 180 degrees.
    auto labelled = ramp(20, 10)->withScaleAndOrientation(1.0, ImageOrientation::Down);
    auto ex = ImageScale::exRescaleImageToSize(labelled, {20, 10});
    EXPECT_EQ(ex->rgbaPremultipliedBytes(), ramp(20, 10)->rgbaPremultipliedBytes());
    EXPECT_EQ(ex->format().alpha, AlphaInfo::PremultipliedFirst);
    // The context-drawn variant shows the picture as labelled.
    auto shown = ImageScale::rescaleImageToSize(labelled, {20, 10});
    // Drawn as labelled, the shown top-left is the stored bottom-right: row 9, column 19.
    EXPECT_EQ(pixel(shown, 0, 0), (Px{9, 19, 0, 255}));
}

TEST(ImageScale, RoundedAvatarHasFivePixelCorners) {
    auto avatar = ImageScale::createRoundedRectImage(ramp(50, 50), {50, 50});
    // The four corner pixels are fully transparent, while the middles of the edges and points just
    // inside the corners are opaque.
    for (auto [x, y] : {std::pair{0, 0}, {49, 0}, {0, 49}, {49, 49}}) EXPECT_EQ(pixel(avatar, x, y)[3], 0) << x << "," << y;
    for (auto [x, y] : {std::pair{25, 0}, {0, 25}, {3, 3}, {46, 46}, {25, 25}}) EXPECT_EQ(pixel(avatar, x, y)[3], 255) << x << "," << y;
    EXPECT_EQ(pixel(avatar, 25, 10), (Px{10, 25, 0, 255}));  // upright, unscaled
    // A target half a point wide gives null.
    EXPECT_FALSE(ImageScale::createRoundedRectImage(ramp(5, 5), {0.5, 10}));
}

TEST(ImageScale, TurnsClockwiseAsShown) {
    // 90 degrees: the top-left corner goes to the top-right.
    auto turned = ImageScale::rotateUIImage(ramp(100, 50), 90);
    EXPECT_EQ(turned->size(), (Size{50, 100}));
    // Turned clockwise, stored (x, y) of the 100 x 50 picture lands at (49 - y, x). So turned (49,
    // 0) holds stored (0, 0), and turned (0, 99) holds stored column 99, row 49.
    const Px topRight = pixel(turned, 49, 0);
    EXPECT_NEAR(topRight[0], 0, 1);
    EXPECT_NEAR(topRight[1], 0, 1);
    const Px bottomLeft = pixel(turned, 0, 99);
    EXPECT_NEAR(bottomLeft[0], 49, 1);
    EXPECT_NEAR(bottomLeft[1], 99, 1);
    EXPECT_EQ(ImageScale::rotateImage(ramp(100, 50), 180)->size(), (Size{100, 50}));
    // 180 degrees is pi radians, compared as a float.
    EXPECT_FLOAT_EQ(DegreesToRadians(180), 3.14159265f);
}

TEST(ImageScale, ImageRotatedOnlyRelabels) {
    auto src = ramp(30, 20)->withScaleAndOrientation(2.0, ImageOrientation::Up);
    // 123 is not a multiple of 90, yet the result is labelled Right, with scale 1.0 and the same
    // stored bytes and width.
    auto out = ImageScale::imageRotated(src, 123);
    EXPECT_EQ(out->orientation(), ImageOrientation::Right);
    EXPECT_EQ(out->scale(), 1.0);
    EXPECT_EQ(out->pixelWidth(), 30);
    EXPECT_EQ(out->rgbaPremultipliedBytes(), src->rgbaPremultipliedBytes());
}

TEST(ImageScale, WhiteImageIsOpaqueWhite) {
    auto white = ImageScale::whiteImage()->rgbaPremultipliedBytes();
    // Every byte, colour and alpha alike, is 255.
    for (uint8_t b : white) ASSERT_EQ(b, 255);
}

TEST_F(BundleFolder, AdapterReadsByNameAndTypeProperHalves) {
    // Writes a 40 x 20 PNG into the bundle folder, under the name the lookups below use.
    ASSERT_TRUE(files::writeAtomic(bundle + "/cell_bg.png", *ramp(40, 20)->pngData()));
    auto adapted = ImageScale::imageAdapterOfName("cell_bg", "png");
    ASSERT_TRUE(adapted);
    EXPECT_EQ(adapted->size(), (Size{40, 20}));
    // The wrong type finds nothing, and so does a name that leaves the folder through a parent
    // path.
    EXPECT_FALSE(ImageScale::imageAdapterOfName("cell_bg", "jpg"));
    EXPECT_FALSE(ImageScale::imageAdapterOfName("../bundle/cell_bg", "png"));
    auto proper = ImageScale::properImageWithName("cell_bg.png");
    ASSERT_TRUE(proper);
    // The same 40 x 20 pixels come back as 20 x 10 points, half on each axis.
    EXPECT_EQ(proper->size(), (Size{20, 10}));
    EXPECT_FALSE(ImageScale::properImageWithName("missing.png"));
}
