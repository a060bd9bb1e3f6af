// Focus masks of the selective blur: band and disc geometry (within the renderer's
// tolerance), the whole-photo blur, and the pixel-buffer masks and mix (exact).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/mask/VexaFocusMask.h"
#include "tests/vexa/PictureFixture.h"

using namespace picturetest;

namespace {

// A mid grey with full alpha, so blurring a solid frame keeps the colour near 120 and the masks
// differ only in alpha.
const Rgba kGrey = {120, 120, 120, 255};

// Mean column of the fully clear pixels of a row.
double clearColumn(const kit::ImagePtr& mask, int y) {
    double sum = 0;
    int count = 0;
    for (int x = 0; x < mask->pixelWidth(); ++x) {
        if (alphaAt(mask, x, y) == 0) {
            sum += x;
            ++count;
        }
    }
    // Returns -1 when a row has no fully clear pixel, so a missing band shows up as a large error
    // in the tilt checks.
    return count ? sum / count : -1;
}

// Fills each pixel with bytes from an unsigned product of its coordinates; the product wraps, and
// the top three bytes become red, green and blue. The result is a busy, repeatable pattern that
// any blur visibly changes.
kit::ImagePtr noisy(int w, int h) {
    return painted(w, h, [](int x, int y) {
        const unsigned v = (static_cast<unsigned>(x) * 73u + static_cast<unsigned>(y) * 151u) * 2654435761u;
        return Rgba{static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), 255};
    });
}

}  // namespace

TEST(LinearMask, HorizontalBandThroughTheSignedDistance) {
    // 64 x 48, centre (32, 24); (32, 34) lies 10 below: band centre row 34.
    const kit::ImagePtr photo = solid(64, 48, kGrey);
    // The arguments are inner width 10 and outer width 30, so the band is clear within 5 rows and
    // ramps out to 15. The angle is 0.05, the point is (32,34), and the last two are the blur
    // settings.
    const kit::ImagePtr mask = ImageUtil::createLinearMask(photo, 10, 30, 0.05f, 32, 34, 4, 3);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->pixelWidth(), 64);
    EXPECT_EQ(mask->pixelHeight(), 48);
    struct Probe {
        int row, alpha, tolerance;
    };
    // Clear within 5 of the centre line, ramp to 15, opaque beyond (pixel centres at +0.5).
    for (const Probe& p : {Probe{34, 0, 0}, Probe{31, 0, 0}, Probe{37, 0, 0}, Probe{44, 128, 30}, Probe{24, 128, 30},
                           Probe{5, 255, 0}, Probe{47, 217, 30}}) {
        // At row 44 the pixel centre is 10.5 rows off, so the ramp is (10.5-5)/10 of the way to
        // opaque, about 140. That is within 30 of 128.
        EXPECT_NEAR(alphaAt(mask, 20, p.row), p.alpha, p.tolerance) << "row " << p.row;
    }
    // The blurred photo keeps its colour where it shows.
    EXPECT_NEAR(at(mask, 20, 5)[0], 120, 1);

    // A point right of the centre on the centre row counts as below it: (52, 24) is 20 away.
    const kit::ImagePtr right = ImageUtil::createLinearMask(photo, 4, 8, 0.0f, 52, 24, 4, 1);
    ASSERT_TRUE(right);
    // With widths 4 and 8 the clear core is 2 rows either side of row 44, so row 44 is clear and
    // the photo's centre row 24 is opaque.
    EXPECT_EQ(alphaAt(right, 10, 44), 0);
    EXPECT_EQ(alphaAt(right, 10, 24), 255);
}

TEST(LinearMask, UprightVerticalBands) {
    // Angle 90 and 90.05: upright at x = hw + sx, here 32 + 8.
    const kit::ImagePtr photo = solid(64, 48, kGrey);
    for (float angle : {90.0f, 90.05f}) {
        // Inner width 6 gives a clear core of 3 columns each side of x=40, and outer width 20
        // gives a ramp out to 10 columns.
        const kit::ImagePtr mask = ImageUtil::createLinearMask(photo, 6, 20, angle, 40, 24, 4, 1);
        ASSERT_TRUE(mask);
        for (int y : {0, 24, 47}) {
            EXPECT_EQ(alphaAt(mask, 40, y), 0) << angle << " row " << y;
            // Column 46 is 6.5 from the line, so it is (6.5-3)/7 = 0.5 of the way up the ramp,
            // about 128.
            EXPECT_NEAR(alphaAt(mask, 46, y), 128, 40) << angle << " row " << y;
            EXPECT_EQ(alphaAt(mask, 5, y), 255) << angle << " row " << y;
            EXPECT_EQ(alphaAt(mask, 60, y), 255) << angle << " row " << y;
        }
    }
}

TEST(LinearMask, NearVerticalBandsTiltBothWaysAndBeyondNinetyLiesAtTheTop) {
    const kit::ImagePtr photo = solid(64, 48, kGrey);
    const kit::ImagePtr plus = ImageUtil::createLinearMask(photo, 4, 12, 85.0f, 32, 24, 4, 1);
    const kit::ImagePtr minus = ImageUtil::createLinearMask(photo, 4, 12, -85.0f, 32, 24, 4, 1);
    ASSERT_TRUE(plus);
    ASSERT_TRUE(minus);
    // 5 degrees over 47 rows is about 4 columns, one way or the other.
    const double plusShift = clearColumn(plus, 47) - clearColumn(plus, 0);
    const double minusShift = clearColumn(minus, 47) - clearColumn(minus, 0);
    EXPECT_NEAR(std::fabs(plusShift), 47 * std::tan(5 * M_PI / 180), 1.0);
    EXPECT_NEAR(plusShift, -minusShift, 1.0);
    // Both tilts should cross the middle row near the centre column.
    EXPECT_NEAR(clearColumn(plus, 24), 31.5, 1.0);
    EXPECT_NEAR(clearColumn(minus, 24), 31.5, 1.0);

    // 95 degrees: no transform, centre line y = 0.
    const kit::ImagePtr top = ImageUtil::createLinearMask(photo, 10, 30, 95.0f, 50, 40, 4, 1);
    ASSERT_TRUE(top);
    // The centre line sits on row 0 whatever point is passed, so row 0 is clear and row 30, past
    // the 15-row ramp, is opaque.
    EXPECT_EQ(alphaAt(top, 32, 0), 0);
    EXPECT_EQ(alphaAt(top, 32, 30), 255);
}

TEST(LinearMask, NoInnerCoreRampsFromTheCentreLine) {
    const kit::ImagePtr photo = solid(40, 40, kGrey);
    // With an inner width of 0 there is no clear core. Row 25 is 5.5 rows into a 10-row ramp,
    // about 140.
    const kit::ImagePtr mask = ImageUtil::createLinearMask(photo, 0, 20, 0.0f, 20, 20, 4, 1);
    ASSERT_TRUE(mask);
    EXPECT_LE(alphaAt(mask, 10, 20), 20);
    EXPECT_NEAR(alphaAt(mask, 10, 25), 128, 30);
    EXPECT_EQ(alphaAt(mask, 10, 35), 255);
}

// The first two numbers act as radii: clear to 10, ramping to 20. A probe at 15 is half-way, about
// 128.
TEST(CircleMask, ClearDiscRampAndOpaqueOutside) {
    const kit::ImagePtr photo = solid(64, 64, kGrey);
    struct Case {
        int r1, r2, probe, alpha, tolerance;
    };
    // Centre (30, 34); probes to the right along the centre row.
    for (const Case& c : {Case{10, 20, 0, 0, 0}, Case{10, 20, 8, 0, 0}, Case{10, 20, 15, 128, 30},
                          Case{10, 20, 25, 255, 0}, Case{0, 20, 0, 0, 16}, Case{0, 20, 10, 128, 30}}) {
        // Each case is checked both to the right and upward, so a mask stretched along one axis
        // would fail.
        const kit::ImagePtr mask = ImageUtil::createCircleMask(photo, c.r1, c.r2, 30, 34, 4, 2);
        ASSERT_TRUE(mask);
        EXPECT_NEAR(alphaAt(mask, 30 + c.probe, 34), c.alpha, c.tolerance) << c.r1 << " " << c.probe;
        EXPECT_NEAR(alphaAt(mask, 30, 34 - c.probe), c.alpha, c.tolerance) << c.r1 << " up " << c.probe;
    }
}

TEST(FocusMasks, WholePhotoBlurAndNil) {
    const kit::ImagePtr photo = noisy(21, 17);
    // The blur is given settings 4 and 3; the output must keep the size and full alpha and change
    // the noisy pixel at (10,8).
    const kit::ImagePtr blurred = ImageUtil::CreateGaussBlur(photo, 4, 3);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->pixelWidth(), 21);
    EXPECT_EQ(blurred->pixelHeight(), 17);
    EXPECT_EQ(alphaAt(blurred, 0, 0), 255);
    EXPECT_NE(at(blurred, 10, 8), at(photo, 10, 8));
    // Radius 0: the colours as they were.
    const kit::ImagePtr same = ImageUtil::CreateGaussBlur(photo, 4, 0);
    ASSERT_TRUE(same);
    // A radius of 0 must reproduce the premultiplied bytes exactly.
    EXPECT_EQ(same->rgbaPremultipliedBytes(), photo->rgbaPremultipliedBytes());

    // Every mask and blur entry point returns null for a null photo.
    EXPECT_EQ(ImageUtil::CreateGaussBlur(nullptr, 4, 3), nullptr);
    EXPECT_EQ(ImageUtil::createLinearMask(nullptr, 4, 8, 0, 1, 1, 4, 3), nullptr);
    EXPECT_EQ(ImageUtil::createCircleMask(nullptr, 4, 8, 1, 1, 4, 3), nullptr);
    EXPECT_EQ(ImageUtil::linearBlur(nullptr, 4, 8, 0, 1, 1, 4, 3), nullptr);
    EXPECT_EQ(ImageUtil::circleBlur(nullptr, 4, 8, 1, 1, 4, 3), nullptr);
}

TEST(PixelBufferMasks, BandRowsRotationAndCircle) {
    // The band mask is 3 wide and 10 tall with a centre setting of 2 and a ramp of 4; it yields
    // one packed pixel per cell, with alpha in the top byte.
    const vexa::MaskBuffer band = vexa::linearBandMask(3, 10, 2, 4);
    ASSERT_EQ(band.pixels.size(), 30u);
    // Rows: 255, 191, 127, 63 falling; 0 through row 6; then 63, 127, 191 rising.
    const int expected[10] = {255, 191, 127, 63, 0, 0, 0, 63, 127, 191};
    // Column 1 of each row is sampled by shifting out the top byte, which holds the alpha.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(band.pixels[static_cast<size_t>(i) * 3 + 1] >> 24, unsigned(expected[i])) << i;
    // The colour bits of mask pixels are zero.
    EXPECT_EQ(band.pixels[0] & 0xFFFFFFu, 0u);
    // A width of 0 gives an empty pixel list.
    EXPECT_TRUE(vexa::linearBandMask(0, 10, 2, 4).pixels.empty());

    // A zero angle must return the buffer unchanged.
    const vexa::MaskBuffer same = vexa::rotateMaskBuffer(band, 0);
    EXPECT_EQ(same.width, 3);
    EXPECT_EQ(same.height, 10);
    EXPECT_EQ(same.pixels, band.pixels);
    // A quarter turn swaps the width and height, 3x10 becoming 10x3.
    const vexa::MaskBuffer turned = vexa::rotateMaskBuffer(band, M_PI / 2);
    EXPECT_EQ(turned.width, 10);
    EXPECT_EQ(turned.height, 3);
    // At an eighth turn the output corner maps outside the source and is filled with opaque black.
    const vexa::MaskBuffer tilted = vexa::rotateMaskBuffer(band, M_PI / 4);
    ASSERT_FALSE(tilted.pixels.empty());
    EXPECT_EQ(tilted.pixels[0], 0xFF000000u);  // a corner outside the source

    std::vector<unsigned char> px(7 * 5 * 4, 77);
    // The disc is centred at (3,2) with a clear radius of 2. The call writes only the alpha bytes
    // and returns 1.
    EXPECT_EQ(vexa::circleMask(px.data(), 7, 5, 2, 9, 3, 2), 1);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // A pixel stays clear when the ceiling of its distance is at most 2. At (5,2) the
            // distance is exactly 2, so it is clear; at (5,3) the ceiling is 3, so it is opaque.
            const float d = std::ceil(std::sqrt(float((x - 3) * (x - 3) + (y - 2) * (y - 2))));
            EXPECT_EQ(px[(y * 7 + x) * 4 + 3], d > 2 ? 255 : 0) << x << "," << y;
            EXPECT_EQ(px[(y * 7 + x) * 4], 77);
        }
    }
}

TEST(PixelBufferMasks, MixByMaskArithmetic) {
    std::vector<unsigned char> sharp = {200, 100, 0, 9, 200, 100, 0, 9, 10, 20, 30, 40};
    const std::vector<unsigned char> blurred = {0, 50, 255, 0, 0, 50, 255, 255, 100, 100, 100, 128};
    // Three pixels in one row are mixed in place into sharp, and the blurred buffer's alpha
    // chooses the weight.
    EXPECT_EQ(vexa::mixByMask(sharp.data(), blurred.data(), 3, 1), 1);
    // a 0: sharp; a 255: blurred; a 128: 100*128/255 + v*127/255, each truncated.
    EXPECT_EQ(sharp, (std::vector<unsigned char>{200, 100, 0, 255, 0, 50, 255, 255, 54, 59, 64, 255}));
    // A null sharp buffer is refused with 0.
    EXPECT_EQ(vexa::mixByMask(nullptr, blurred.data(), 3, 1), 0);
}

TEST(PixelBufferMasks, CircleBlurKeepsTheDiscSharpAndBlursOutside) {
    const kit::ImagePtr photo = noisy(25, 19);
    const kit::ImagePtr blurred = ImageUtil::CreateGaussBlur(photo, 4, 2);
    // The same blur settings (4,2) as the reference blur let the outside pixels be compared
    // exactly, while the disc centre (12,9) must keep the original pixel.
    const kit::ImagePtr out = ImageUtil::circleBlur(photo, 4, 9, 12, 9, 4, 2);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), 25);
    EXPECT_EQ(at(out, 12, 9), at(photo, 12, 9));
    EXPECT_EQ(at(out, 0, 0), at(blurred, 0, 0));
    EXPECT_EQ(at(out, 24, 18), at(blurred, 24, 18));

    // Linear: a horizontal band (angle 0) through the centre keeps its middle row sharp.
    const kit::ImagePtr band = ImageUtil::linearBlur(photo, 6, 4, 0, 12, 9, 4, 2);
    ASSERT_TRUE(band);
    EXPECT_EQ(at(band, 12, 9), at(photo, 12, 9));
    // Column 3 lies far along the band but on its centre row, so it stays sharp as well.
    EXPECT_EQ(at(band, 3, 9), at(photo, 3, 9));
}

// The mask is built from dimensions alone, with no photo; it is clear up to a point below the
// centre, then ramps.
TEST(PixelBufferMasks, OpLinearMaskRampsBelowTheCentre) {
    const kit::ImagePtr mask = ImageUtil::OplinearMask(20, 60, 10, 30, 3, 20);
    ASSERT_TRUE(mask);
    // Clear before ceny + 5 (extended start), rising to ceny + 15.
    EXPECT_EQ(alphaAt(mask, 10, 2), 0);
    EXPECT_EQ(alphaAt(mask, 10, 24), 0);
    EXPECT_NEAR(alphaAt(mask, 10, 30), 128, 30);
    // A zero first dimension yields null instead of an empty image.
    EXPECT_EQ(ImageUtil::OplinearMask(0, 60, 10, 30, 3, 20), nullptr);
}
