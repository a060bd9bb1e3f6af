// The circle mask draws only the ring's square on a canvas and takes the rest of the blurred
// photo as it is: it must give the whole-photo canvas's bytes for every ring the tool can
// place, on and off the photo, and for see-through photos.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/face/CircleMaskCanvas.h"
#include "VexaImage/face/ImageUtil.h"

namespace {

// Premultiplied noise over ramps; `seeThrough` varies the alpha too.
kit::ImagePtr photo(int w, int h, bool seeThrough) {
    // A linear congruential generator with a fixed seed makes every run draw the same pixels.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    uint32_t state = 77;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            state = state * 1664525u + 1013904223u;
            // See-through alpha runs from 40 to 255, that is 40 plus a value from 0 to 215, so no
            // pixel is fully clear.
            const unsigned a = seeThrough ? 40 + (state >> 24) % 216 : 255;
            const unsigned c[3] = {unsigned(x * 255 / w), unsigned(y * 255 / h), (state >> 16) & 0xFF};
            // Channels are premultiplied by truncation, so no channel ever exceeds its alpha.
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(c[k] * a / 255);
            p[3] = uint8_t(a);
        }
    return kit::Image::createRGBA(w, h, std::move(px));
}

std::vector<uint8_t> bytesOf(const kit::ImagePtr& image) {
    // Copies whole rows including any row padding, so the comparison also requires both images to
    // use the same row stride.
    return std::vector<uint8_t>(image->bytes(), image->bytes() + image->bytesPerRow() * size_t(image->pixelHeight()));
}

// r1 is the radius of the clear disc and r2 the outer radius, as the labels of the cases show.
struct Ring {
    int r1, r2, cx, cy;
    const char* what;
};

}  // namespace

TEST(CircleMaskBytes, EveryRingGivesTheWholeCanvasBytes) {
    struct Photo {
        int w, h, sigma, radius;
        bool seeThrough;
    };
    // One large opaque photo, one odd-sized see-through photo, and one square photo with a blur
    // radius of 0.
    const Photo photos[] = {{320, 427, 4, 4, false}, {97, 61, 2, 3, true}, {64, 64, 4, 0, false}};
    for (const Photo& p : photos) {
        const kit::ImagePtr source = photo(p.w, p.h, p.seeThrough);
        const int w = p.w, h = p.h;
        // For the 320-wide photo the opening ring is 320 * 3 / 16 = 60 inside and 60 * 13 / 10 =
        // 78 outside.
        const Ring rings[] = {
            {w * 3 / 16, w * 3 / 16 * 13 / 10, w / 2, h / 2, "the tool's opening ring"},
            {20, 26, 3, 2, "over the top-left corner"},
            {17, 30, w - 4, h - 1, "over the bottom-right corner"},
            {10, 40, w / 2, -30, "centre above the photo, ring reaching in"},
            {5, 9, -50, h + 60, "wholly off the photo"},
            {30, 12, w / 3, h / 2, "inner radius past the outer"},
            {0, 15, w / 2, h / 3, "no clear disc"},
            {14, 14, w / 2, h / 2, "no ramp"},
            {1, 2, w / 2 + 1, h / 2, "a pixel's ring"},
            {w, 2 * w, w / 2, h / 2, "both discs past the photo"},
            {7, 0, w / 2, h / 2, "no outer disc"},
        };
        for (const Ring& r : rings) {
            const kit::ImagePtr mask = ImageUtil::createCircleMask(source, r.r1, r.r2, r.cx, r.cy, p.sigma, p.radius);
            const kit::ImagePtr canvas = vexa::circleMaskOnCanvas(source, r.r1, r.r2, r.cx, r.cy, p.sigma, p.radius);
            ASSERT_TRUE(mask && canvas) << r.what;
            // Format and scale are compared as well as bytes, because equal bytes alone would not
            // make the two images interchangeable.
            EXPECT_EQ(mask->format(), canvas->format()) << r.what;
            EXPECT_EQ(mask->scale(), canvas->scale()) << r.what;
            EXPECT_TRUE(bytesOf(mask) == bytesOf(canvas)) << p.w << "x" << p.h << ": " << r.what;
        }
    }
}

TEST(CircleMaskBytes, NegativeRadiiAndScaledPhotosAreDrawnOnTheWholeCanvas) {
    const kit::ImagePtr source = photo(40, 30, false);
    // A scale of 2 gives the same pixels a point size half as large.
    const kit::ImagePtr retina = source->withScaleAndOrientation(2, kit::ImageOrientation::Up);
    struct Case {
        kit::ImagePtr image;
        int r1, r2;
    };
    for (const Case& c : {Case{source, -5, 10}, Case{source, 5, -10}, Case{retina, 4, 8}}) {
        const kit::ImagePtr mask = ImageUtil::createCircleMask(c.image, c.r1, c.r2, 10, 10, 2, 2);
        const kit::ImagePtr canvas = vexa::circleMaskOnCanvas(c.image, c.r1, c.r2, 10, 10, 2, 2);
        ASSERT_TRUE(mask && canvas);
        EXPECT_TRUE(bytesOf(mask) == bytesOf(canvas));
    }
}

TEST(CircleMaskBytes, OutsideTheRingIsThePhotoBlurredThroughARecord) {
    // See-through pixels: the record is unpremultiplied before the blur and premultiplied after.
    for (const bool seeThrough : {false, true}) {
        const kit::ImagePtr source = photo(53, 41, seeThrough);
        vexa::_VexaImage record;
        ImageUtil::UIImage2stImage(source, &record);
        ASSERT_NE(record.pData, nullptr);
        // The same sigma of 4 and radius of 3 are passed to the mask call below, so both blurs
        // must match.
        vexa::gaussBlurMask(record.pData, 53, 41, 4, 3);
        const kit::ImagePtr blurred = ImageUtil::stImage2UIImage(&record);
        // A ring wholly off the photo leaves every pixel blurred, in the engine's byte order.
        const kit::ImagePtr mask = ImageUtil::createCircleMask(source, 5, 9, -100, -100, 4, 3);
        ASSERT_TRUE(blurred && mask);
        std::vector<uint8_t> want = bytesOf(blurred);
        // Swaps the first and third byte of each pixel so the record route's RGBA lines up with
        // the mask's order.
        for (size_t i = 0; i < want.size(); i += 4) std::swap(want[i], want[i + 2]);
        EXPECT_TRUE(bytesOf(mask) == want) << seeThrough;
    }
}
