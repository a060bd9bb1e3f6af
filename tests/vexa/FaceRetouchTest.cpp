#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

namespace {

// Red is x and green is y: a warped pixel's colour tells where it was read from.
ScopedImage coordinateRamp() {
    ScopedImage img = ScopedImage::create(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            unsigned char* p = img->pData + y * img->nBytesPerRow + x * 4;
            p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 0, p[3] = 255;
        }
    }
    return img;
}

}  // namespace

// Where single pixels of a member's disc read from (centre (120, 120), radius 100), worked
// out by hand from the member's radial and angular profiles: displacement = Q or N at the
// folded angle w = trunc(255 * (asin(uy) -/+ tilt)), times the factor, times P[trunc(dist)].
TEST(FaceShape, MemberProfilesAtChosenPixels) {
    struct Case {
        const char* what;
        FaceWarp member;
        int factor;
        double tilt;
        int ox, oy;          // pixel offset from the centre
        double wantX, wantY;  // where it reads, relative to itself
    };
    const double t = std::asin(0.6);
    const Case cases[] = {
        // A' falls with its rising slope: P[95] = 0.8 - 0.8 * 20/25 = 0.16 (A would give 0.185).
        {"oval1 falling side", FaceWarp::Oval1, 400, 0, 95, 0, 0.2 * 400 * 0.16, 0},
        {"oval1 rising side, left", FaceWarp::Oval1, 400, 0, -60, 0, -0.2 * 400 * 0.32, 0},
        // w = 164: Q = 0.4 - 0.4/168 * 64; P[80] = 0.64; along (0.8, 0.6).
        {"oval1 below", FaceWarp::Oval1, 400, 0, 64, 48, 50.71, 38.03},
        // w = -164: N is 0 after 134.
        {"oval1 above", FaceWarp::Oval1, 400, 0, 64, -48, 0, 0},
        // w = -19: N[19] = 0.2 - 0.2 * 19/134.
        {"oval1 just above", FaceWarp::Oval1, 400, 0, 80, -6, 43.82, -3.29},
        {"oval1 straight down", FaceWarp::Oval1, 400, 0, 0, 60, 0, 0},
        // A tilt turns the right side up and the left side down.
        {"oval1 tilted right", FaceWarp::Oval1, 100, t, 80, 0, 0, 0},
        {"oval1 tilted left", FaceWarp::Oval1, 100, t, -80, 0, -15.85, 0},
        // B (0.5, 0.7, 0.9, 0.6): P[80] = 0.3; Q[164] = 0.58.
        {"cone2 below", FaceWarp::Cone2, 100, 0, 64, 48, 13.92, 10.44},
        {"cone2 one-sided", FaceWarp::Cone2, 100, 0, 64, -48, 0, 0},
        // C: P[80] = 0.1; symmetric Q[19] = 0.3 - 0.3/160 * 19 on both sides.
        {"gold1 above", FaceWarp::Gold1, 400, 0, 80, -6, 10.55, -0.79},
        {"gold1 below", FaceWarp::Gold1, 400, 0, 80, 6, 10.55, 0.79},
        // D: P[30] = 0.3 on its plateau; w = 400: 0.3 + or - 0.2/201 * 200.
        {"gold2 rising", FaceWarp::Gold2Rising, 100, 0, 0, 30, 0, 14.97},
        {"gold2 falling", FaceWarp::Gold2Falling, 100, 0, 0, 30, 0, 3.03},
        {"gold2 above", FaceWarp::Gold2Rising, 100, 0, 0, -30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedImage img = coordinateRamp();
        ASSERT_EQ(faceWarp(img.get(), c.member, 120, 120, 100, c.factor, c.tilt), 1);
        const int x = 120 + c.ox, y = 120 + c.oy;
        const auto p = pixelAt(img, x, y);
        // Channels are whole numbers, truncated: within one below the exact place.
        EXPECT_NEAR(p[0] - x, c.wantX - 0.5, 0.6);
        EXPECT_NEAR(p[1] - y, c.wantY - 0.5, 0.6);
    }
}

// Each shape is its members in order with factors truncated after the arithmetic:
// eyes (100, 200) and (160, 200), mouth (130, 290), rectangle (55, 155, 150, 180), s = 10.
// C = (130, 200), MC = (130, 245), Cb = (130, 230), Ca = (130, 245), R = 75, D / 2 = 117.
TEST(FaceShape, ShapesAreTheirMembersWithTruncatedFactors) {
    using ShapeFn = int (*)(_VexaImage*, FaceRect, IntPoint, IntPoint, IntPoint, int);
    struct Step {
        FaceWarp member;
        int cx, cy, radius, factor;
    };
    struct Case {
        const char* what;
        ShapeFn shape;
        bool liftsCheeks;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // 10 * 0.7 * 150 / 300 = 3.5 -> 3; 4.2 -> 4; -3; radius trunc(1.1 * 75) = 82.
        {"oval", faceShapeOval, false,
         {{FaceWarp::Oval1, 130, 245, 75, 3}, {FaceWarp::Oval2, 130, 245, 75, 4}, {FaceWarp::Oval3, 130, 245, 82, -3}}},
        // 8.5 -> 8; -7.5 -> -7; 7.5 -> 7.
        {"square", faceShapeSquare, true,
         {{FaceWarp::Round1, 130, 230, 117, 8}, {FaceWarp::Square2, 130, 230, 117, -7},
          {FaceWarp::Square3, 130, 245, 82, 7}}},
        // 7.5 -> 7; -6.
        {"circle", faceShapeCircle, true, {{FaceWarp::Round1, 130, 230, 117, 7}, {FaceWarp::Round2, 130, 230, 117, -6}}},
        // 7.5 -> 7; 1500 / 300 = 5; 1500 / -150 = -10.
        {"cone", faceShapeCone, false,
         {{FaceWarp::Cone1, 130, 245, 75, 7}, {FaceWarp::Cone2, 130, 200, 117, 5}, {FaceWarp::Cone3, 130, 245, 82, -10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedImage img = patch(400, 500);
        ScopedImage expected = copyOf(img);
        if (c.liftsCheeks) cheekUp(expected.get(), 100, 200, 160, 200, 130, 290, 70);
        for (const Step& s : c.steps) faceWarp(expected.get(), s.member, s.cx, s.cy, s.radius, s.factor, 0);
        ASSERT_EQ(c.shape(img.get(), {55, 155, 150, 180}, {130, 290}, {100, 200}, {160, 200}, 10), 1);
        EXPECT_EQ(bytes(img), bytes(expected));
    }
}

// The golden-ratio shapes: g = trunc(150 * 10 / 360) = 4, A = trunc(150 * (2s - 20) / 360).
TEST(FaceShape, GoldenRatioShapesAreTheirMembersWithTruncatedFactors) {
    struct Step {
        FaceWarp member;
        int cx, cy, radius, factor;
    };
    struct Case {
        const char* what;
        IntPoint eye1, eye2, mouth;
        int s;  // -1: faceShapeGold
        int code;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Eye distance 130, eyes to mouth 80: wide (15); C (145, 200), MC (145, 240).
        {"gold wide", {80, 200}, {210, 200}, {145, 280}, -1, 15,
         {{FaceWarp::Gold1, 145, 200, 130, 4}, {FaceWarp::Gold2Rising, 145, 240, 117, -4}}},
        // Eye distance 60, eyes to mouth 100: narrow (5); C (130, 200), MC (130, 250).
        {"gold narrow", {100, 200}, {160, 200}, {130, 300}, -1, 5,
         {{FaceWarp::Gold1, 130, 200, 60, -4}, {FaceWarp::Gold2Falling, 130, 250, 117, 4}}},
        // s = 20: 8.33 -> 8, mode 1.
        {"doing up", {100, 200}, {160, 200}, {130, 300}, 20, 0,
         {{FaceWarp::Gold1, 130, 200, 60, 8}, {FaceWarp::Gold2Rising, 130, 250, 117, -8}}},
        // s = 0: -8.33 -> -8, mode 0.
        {"doing down", {100, 200}, {160, 200}, {130, 300}, 0, 0,
         {{FaceWarp::Gold1, 130, 200, 60, -8}, {FaceWarp::Gold2Falling, 130, 250, 117, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedImage img = patch(400, 500);
        ScopedImage expected = copyOf(img);
        for (const Step& s : c.steps) faceWarp(expected.get(), s.member, s.cx, s.cy, s.radius, s.factor, 0);
        if (c.s < 0) {
            int out[2] = {-1, -1};
            ASSERT_EQ(faceShapeGold(img.get(), {55, 155, 150, 180}, c.eye1, c.eye2, c.mouth, 2, out), 1);
            EXPECT_EQ(out[0], 0);
            EXPECT_EQ(out[1], c.code);
        } else {
            ASSERT_EQ(faceShapeGoldDoing(img.get(), {55, 155, 150, 180}, c.eye1, c.eye2, c.mouth, c.s), 1);
        }
        EXPECT_EQ(bytes(img), bytes(expected));
    }
}
