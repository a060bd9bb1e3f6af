#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "VexaImage/VexaFaceRetouch.h"
#include "VexaImage/VexaFaceShape.h"
#include "VexaImage/VexaLiquefy2.h"

using namespace vexa;
using vexatest::bytes;
using vexatest::patch;
using vexatest::pixelAt;

namespace {

ScopedImage copyOf(const ScopedImage& img) {
    ScopedImage c;
    cloneImage(c.get(), img.get());
    return c;
}

std::vector<int> alphas(const ScopedImage& img) {
    std::vector<int> out;
    for (int i = 3; i < img->nBytesPerRow * img->nHeight; i += 4) out.push_back(img->pData[i]);
    return out;
}

}  // namespace

TEST(FaceShape, FaceRectFromEyesAndMouth) {
    ScopedImage img = ScopedImage::create(400, 500);
    FaceRect r;
    ASSERT_EQ(faceRect(img.get(), &r, 4, {100, 200}, {160, 200}, 290), 1);
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{55, 155, 150, 180}));
    FaceRect swapped;
    faceRect(img.get(), &swapped, 4, {160, 200}, {100, 200}, 290);
    EXPECT_EQ(swapped.width, 150);
    // Near the right and bottom edges the rectangle stops at the image.
    faceRect(img.get(), &r, 4, {340, 450}, {390, 450}, 600);
    EXPECT_EQ(r.x + r.width, 400);
    EXPECT_EQ(r.y + r.height, 500);
    EXPECT_EQ(faceRect(img.get(), &r, 3, {100, 200}, {160, 200}, 290), 0);
}

TEST(FaceShape, GoldenRatioBandAndRefusals) {
    ScopedImage img = patch(300, 400);
    const auto before = bytes(img);
    int out[2] = {-1, -1};
    // Eye distance 90, eye centre to mouth 100: ratio 0.9 is kept.
    ASSERT_EQ(faceShapeGold(img.get(), {}, {100, 200}, {190, 200}, {145, 300}, 2, out), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(faceShapeGold(img.get(), {}, {100, 200}, {190, 200}, {145, 300}, 1, out), 0);
    EXPECT_EQ(faceShapeGoldDoing(img.get(), {0, 0, 150, 200}, {100, 200}, {190, 200}, {145, 300}, 10), 0);
    // s = 11, width 150: trunc(150 * 2 / 360) = 0, nothing to do.
    EXPECT_EQ(faceShapeGoldDoing(img.get(), {0, 0, 150, 200}, {100, 200}, {190, 200}, {145, 300}, 11), 1);
    EXPECT_EQ(bytes(img), before);

    // Eyes wide apart for their mouth: code 15 and the picture changes.
    ASSERT_EQ(faceShapeGold(img.get(), {}, {80, 200}, {210, 200}, {145, 280}, 2, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 15);
    EXPECT_NE(bytes(img), before);
}

TEST(FaceShape, ShapesChangeOnlyColourAndSkipWhatCannotRun) {
    using ShapeFn = int (*)(_VexaImage*, FaceRect, IntPoint, IntPoint, IntPoint, int);
    struct Case {
        ShapeFn fn;
        bool liftsCheeks;  // the cheek lift does not depend on the scale
    };
    for (const Case c : {Case{faceShapeOval, false}, Case{faceShapeSquare, true}, Case{faceShapeCircle, true},
                         Case{faceShapeCone, false}}) {
        ScopedImage img = patch(240, 260);
        const auto before = bytes(img);
        const auto a = alphas(img);
        EXPECT_EQ(c.fn(img.get(), {}, {120, 190}, {90, 120}, {150, 120}, 0), 0);  // scale 0
        // Coinciding eyes: every warp and the cheek lift refuse.
        EXPECT_EQ(c.fn(img.get(), {}, {120, 190}, {120, 120}, {120, 120}, 50), 1);
        EXPECT_EQ(bytes(img), before);
        // Factors that truncate to 0 leave only the cheek lift.
        ScopedImage expected = copyOf(img);
        if (c.liftsCheeks) cheekUp(expected.get(), 90, 120, 150, 120, 120, 190, 70);
        EXPECT_EQ(c.fn(img.get(), {60, 80, 10, 10}, {120, 190}, {90, 120}, {150, 120}, 1), 1);
        EXPECT_EQ(bytes(img), bytes(expected));

        EXPECT_EQ(c.fn(img.get(), {}, {120, 190}, {90, 120}, {150, 120}, 60), 1);
        EXPECT_NE(bytes(img), bytes(expected));
        EXPECT_EQ(alphas(img), a);
        // Points far outside and a huge scale: nothing beyond the image is touched.
        EXPECT_EQ(c.fn(img.get(), {}, {-900000, 5}, {2000000000, -7}, {3, 2000000000}, 2000000000), 1);
        EXPECT_EQ(alphas(img), a);
    }
}

TEST(FaceRetouch, DarkCircleRegionsFollowTheEyes) {
    ScopedImage img = patch(260, 260);
    const ScopedImage original = copyOf(img);
    ASSERT_EQ(removeDarkCircles(img.get(), 100, 200, 160, 200, 100), 0);
    // Left region columns 80..119, rows 203..232; right region columns 140..179.
    auto changedIn = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += pixelAt(img, x, y) != pixelAt(original, x, y);
        return n;
    };
    EXPECT_GT(changedIn(90, 110, 215, 225), 100);
    EXPECT_GT(changedIn(150, 170, 215, 225), 100);
    EXPECT_EQ(changedIn(0, 79, 0, 259), 0);
    EXPECT_EQ(changedIn(120, 139, 0, 259), 0);
    EXPECT_EQ(changedIn(180, 259, 0, 259), 0);
    EXPECT_EQ(changedIn(0, 259, 0, 202), 0);
    EXPECT_EQ(changedIn(0, 259, 233, 259), 0);

    EXPECT_EQ(removeDarkCircles(img.get(), 0, 0, 0, 0, 50), -1);
    EXPECT_EQ(removeDarkCircles(nullptr, 1, 1, 5, 1, 50), -1);
}

TEST(FaceRetouch, LevelZeroBrightensNothing) {
    ScopedImage img = patch(260, 260);
    const ScopedImage original = copyOf(img);
    ASSERT_EQ(removeDarkCircles(img.get(), 100, 200, 160, 200, 0), 0);
    // c / k * k' with k' = k: at most the float round trip's truncation.
    for (int i = 0; i < img->nBytesPerRow * img->nHeight; ++i) EXPECT_LE(original->pData[i] - img->pData[i], 1);
}

TEST(FaceRetouch, GreyZeroPixelKeepsItsColour) {
    unsigned char p[4] = {0, 0, 2, 255};  // grey (113 * 2) >> 10 = 0
    brightenPixel(p, 40);
    darkenPixel(p, 40);
    EXPECT_EQ(p[2], 2);
    unsigned char q[4] = {100, 100, 100, 255};
    brightenPixel(q, 20);
    EXPECT_EQ(q[0], 120);
    darkenPixel(q, 200);
    EXPECT_EQ(q[0], 0);
}

TEST(FaceRetouch, BrightenEyesStaysInItsRectangles) {
    ScopedImage img = patch(200, 120);
    const ScopedImage original = copyOf(img);
    EXPECT_EQ(brightenEyes(img.get(), 60, 60, 140, 60, 0), 0);
    EXPECT_EQ(bytes(img), bytes(original));
    ASSERT_EQ(brightenEyes(img.get(), 60, 60, 140, 60, 100), 1);
    // e = 80: rectangles (34, 40, 53, 40) and (114, 40, 53, 40).
    int inside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool in = y >= 40 && y < 80 && ((x >= 34 && x < 87) || (x >= 114 && x < 167));
            if (!in) {
                ASSERT_EQ(pixelAt(img, x, y), pixelAt(original, x, y)) << x << "," << y;
            }
            inside += in && pixelAt(img, x, y) != pixelAt(original, x, y);
        }
    EXPECT_GT(inside, 1000);
    // Eyes at the corners: the rectangles are clipped.
    EXPECT_EQ(brightenEyes(img.get(), 0, 0, 199, 119, 80), 1);
}

TEST(FaceRetouch, NoseContourRefusalsAndBounds) {
    ScopedImage img = patch(200, 240);
    const auto a = alphas(img);
    EXPECT_EQ(baseHno(img.get(), 0, 0, 0, 0, 100, 200, 50), -1);
    EXPECT_EQ(baseHno(img.get(), 60, 80, 200, 80, 100, 200, 50), -1);  // at the width
    EXPECT_EQ(baseHno(img.get(), 60, 80, 140, 240, 100, 200, 50), -1); // at the height
    const auto before = bytes(img);
    ASSERT_EQ(baseHno(img.get(), 60, 80, 140, 84, 100, 200, 100), 0);
    EXPECT_NE(bytes(img), before);
    EXPECT_EQ(alphas(img), a);
    // Eyes at the top edge: the rows above the image are skipped.
    EXPECT_EQ(baseHno(img.get(), 2, 0, 190, 1, 100, 230, 100), 0);
    EXPECT_EQ(baseHno(img.get(), 100, 5, 100, 90, 100, 200, 100), 0);  // eyes one above the other
}

TEST(FaceRetouch, ToothRunAmountsAndStopPoints) {
    // Opaque rows 5..14 across a 5-wide strip, transparent elsewhere.
    ScopedImage img = ScopedImage::create(5, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 5; ++x) {
            unsigned char* p = img->pData + y * img->nBytesPerRow + x * 4;
            p[0] = p[1] = p[2] = 100;
            p[3] = (y >= 5 && y <= 14) ? 255 : 0;
        }
    EXPECT_EQ(findToothRunEnd(img.get(), 2, 6, nullptr, 0), 14);
    const int stops[] = {2, 9};
    EXPECT_EQ(findToothRunEnd(img.get(), 2, 6, stops, 2), 9);
    EXPECT_EQ(findToothRunEnd(img.get(), 2, 0, nullptr, 0), 0);
    ASSERT_EQ(toothWhiten(img.get(), nullptr, 0), 1);
    const int expected[] = {0, 2, 5, 8, 8, 8, 5, 2, 0, 0};
    for (int y = 5; y <= 14; ++y) EXPECT_EQ(pixelAt(img, 2, y)[0], 100 + expected[y - 5]) << y;
    EXPECT_EQ(pixelAt(img, 0, 9)[0], 100);  // edge columns are not scanned
    EXPECT_EQ(toothWhiten(nullptr, nullptr, 0), 0);

    // A one-row run adds nothing.
    ScopedImage thin = ScopedImage::create(3, 6);
    std::fill(thin->pData, thin->pData + thin->nBytesPerRow * 6, 0);
    unsigned char* p = thin->pData + 2 * thin->nBytesPerRow + 4;
    p[3] = 255;
    p[0] = 50;
    toothWhiten(thin.get(), nullptr, 0);
    EXPECT_EQ(p[0], 50);
}
