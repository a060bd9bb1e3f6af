/*
 * Checks the image-warp routines, the cubic interpolation table and the pooled warp forms. Most
 * tests copy a patch image, warp one copy and compare bytes or single pixels with the other. Two
 * equality rules recur: a warp reports success with 1 and a refusal with 0, and the alpha byte of
 * every pixel must come out unchanged. The pooled test depends on call order: startPool sizes the
 * shared buckets, the pooled forms borrow them under warpPoolMutex, and cleanpool ends them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RecordFixture.h"
#include "VexaImage/VexaLiquefy2.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/mempool/VexaMemPool.h"

using namespace vexa;
using vexatest::bytes;
using vexatest::patch;
using vexatest::pixelAt;

namespace {

// Alpha of every pixel, which no warp writes.
std::vector<int> alphas(const ScopedImage& img) {
    std::vector<int> out;
    for (int y = 0; y < img->nHeight; ++y)
        for (int x = 0; x < img->nWidth; ++x) out.push_back(pixelAt(img, x, y)[3]);
    return out;
}

// cloneImage fills a fresh image, so the source and the copy can be compared after one of them is
// warped.
ScopedImage copyOf(const ScopedImage& img) {
    ScopedImage c;
    cloneImage(c.get(), img.get());
    return c;
}

}  // namespace

// The expected entries imply 1024 table steps per unit of distance and weights scaled by 1024.
// Index 512 is distance 0.5, 1536 is 1.5 and 2048 is 2.0, where the kernel reaches zero.
TEST(Warp, CubicTableFollowsTheKernel) {
    int table[kCubicTableSize];
    buildCubicTable(table);
    EXPECT_EQ(table[0], 1024);
    EXPECT_EQ(table[512], 576);    // 1024 * 0.5625
    EXPECT_EQ(table[1024], 0);
    EXPECT_EQ(table[1536], -64);   // 1024 * -0.0625
    EXPECT_EQ(table[2048], 0);
    EXPECT_DOUBLE_EQ(cubicWeight(-0.5), 0.5625);
    EXPECT_DOUBLE_EQ(cubicWeight(2.5), 0.0);
}

TEST(Warp, FixedSamplingIsExactOnWholeAndHalfPositions) {
    // A horizontal ramp 10 * x: at x = 2.5 the weights -64, 576, 576, -64 give exactly 25.
    ScopedImage img = ScopedImage::create(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned char* p = img->pData + y * img->nBytesPerRow + x * 4;
            p[0] = static_cast<unsigned char>(10 * x), p[1] = 200, p[2] = static_cast<unsigned char>(7 * y), p[3] = 90;
        }
    int table[kCubicTableSize];
    buildCubicTable(table);
    int r, g, b, a;
    // Positions are fixed point with 20 fraction bits, so 3 << 20 is x = 3. A whole position
    // returns its pixel unchanged: r = 10 * 3 = 30 and b = 7 * 2 = 14.
    sampleBicubicFixed(img.get(), int64_t{3} << 20, int64_t{2} << 20, table, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{30, 200, 14, 90}));
    // (5 << 20) / 2 is x = 2.5. The pixels x = 1..4 hold 10, 20, 30 and 40, so (-640 + 11520 +
    // 17280 - 2560) / 1024 = 25600 / 1024 = 25.
    sampleBicubicFixed(img.get(), (int64_t{5} << 20) / 2, int64_t{2} << 20, table, &r, &g, &b, &a);
    EXPECT_EQ(r, 25);
    EXPECT_EQ(g, 200);
    // The float sampler must give the same result at the same point.
    sampleBicubic(img.get(), 2.5f, 2.0f, &r, &g, &b, &a);
    EXPECT_EQ(r, 25);
    EXPECT_EQ(b, 14);
}

TEST(Warp, NothingToDoLeavesTheImage) {
    ScopedImage img = patch(20, 20);
    const auto before = bytes(img);
    EXPECT_EQ(liquefyFloat(img.get(), 5, 10, 10, 10, 10, 50), 1);  // start = end
    EXPECT_EQ(liquefyFixed(img.get(), 0, 10, 10, 14, 10, 50), 1);  // radius 0
    EXPECT_EQ(liquefyFixed(img.get(), 5, 100, 100, 104, 100, 50), 1);  // disc off the image
    // All three calls return 1 and yet no byte changes, so 1 means the call was accepted, not that
    // pixels moved.
    EXPECT_EQ(bytes(img), before);
}

TEST(Warp, PushStaysInsideTheClippedSquareAndKeepsAlpha) {
    ScopedImage img = patch(24, 24);
    const ScopedImage original = copyOf(img);
    const int cx = 20, cy = 10, r = 6;
    // The disc around (20, 10) with radius 6 crosses the right edge of the 24-pixel image, so the
    // square around it gets clipped.
    ASSERT_EQ(liquefyFixed(img.get(), r, cx, cy, cx - 3, cy + 2, 100), 1);
    EXPECT_EQ(alphas(img), alphas(original));
    int changed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // The square is half-open, from cx - r up to but not including cx + r, and it is
            // narrowed further to the disc. No pixel outside that region may differ from the
            // original.
            const bool inside = x >= cx - r && x < cx + r && y >= cy - r && y < cy + r &&
                                (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
            if (!inside) {
                EXPECT_EQ(pixelAt(img, x, y), pixelAt(original, x, y)) << x << "," << y;
            }
            changed += pixelAt(img, x, y) != pixelAt(original, x, y);
        }
    // Requiring more than ten changed pixels keeps an image that never moved from passing.
    EXPECT_GT(changed, 10);
}

TEST(Warp, TheSquareLeavesOutColumnCxPlusR) {
    // A bloat whose profile is 1 on the circle moves (cx - r, cy) but never writes (cx + r, cy).
    ScopedImage img = patch(24, 24);
    const ScopedImage original = copyOf(img);
    ASSERT_EQ(diffuseWarp(img.get(), 12, 12, 6, 6, 2.0f), 1);
    // With centre 12 and r 6, column 6 is cx - r and lies inside the square. Column 18 is cx + r
    // and lies just outside it.
    EXPECT_NE(pixelAt(img, 6, 12), pixelAt(original, 6, 12));
    EXPECT_EQ(pixelAt(img, 18, 12), pixelAt(original, 18, 12));
    EXPECT_EQ(pixelAt(img, 12, 12), pixelAt(original, 12, 12));  // the centre
}

// With identical arguments, the float and fixed-point pushes are expected to give different bytes.
TEST(Warp, FloatAndFixedPushDiffer) {
    ScopedImage a = patch(32, 32);
    ScopedImage b = copyOf(a);
    liquefyFloat(a.get(), 10, 16, 16, 22, 16, 80);
    liquefyFixed(b.get(), 10, 16, 16, 22, 16, 80);
    EXPECT_NE(bytes(a), bytes(b));
}

TEST(Warp, BigEyeAndSmileFactorsFollowTheirArithmetic) {
    // Eyes at x 100 and 160, strength 50: radius 30, rise 5, plateau 25, factor 0.95.
    ScopedImage a = patch(260, 160);
    ScopedImage b = copyOf(a);
    // diffuseBigEye must give exactly the same bytes as two bigEyeWarp calls, the left eye and
    // then the right.
    ASSERT_EQ(diffuseBigEye(a.get(), 100, 80, 160, 80, 50), 1);
    bigEyeWarp(b.get(), 100, 80, 30, 5, 25, 0.95f);
    bigEyeWarp(b.get(), 160, 80, 30, 5, 25, 0.95f);
    EXPECT_EQ(bytes(a), bytes(b));

    // Mouth width 90 and strength 40: factor -2; centre 0.4 * o below the third point.
    ScopedImage c = patch(200, 200);
    ScopedImage d = copyOf(c);
    ASSERT_EQ(smileWarp(c.get(), 50, 100, 140, 100, 95, 150, 40), 1);
    // The arguments are traced from the smile call. 95 is the mouth's middle x, (50 + 140) / 2.
    // 170 is 150 + 0.4 * 50. 45 is half of the mouth width 90. The factor is -2.
    smileWarpCore(d.get(), 95, 170, 50, 20, 45, 133, 300, 401, -2, 0.0);
    EXPECT_EQ(bytes(c), bytes(d));
    EXPECT_NE(bytes(c), bytes(patch(200, 200)));
}

TEST(Warp, ProfilesHoldTheirShapes) {
    float p[31];
    // The profile has 31 samples, one for each whole distance from 0 to the radius 30.
    ASSERT_TRUE(bigEyeProfile(p, 31, 30, 5, 25));
    EXPECT_FLOAT_EQ(p[0], 0.0f);
    EXPECT_FLOAT_EQ(p[5], 0.8f);
    EXPECT_FLOAT_EQ(p[25], 0.8f);
    EXPECT_FLOAT_EQ(p[30], 0.0f);
    // A rise of 25 that is not below the plateau of 25 makes the profile builder fail.
    EXPECT_FALSE(bigEyeProfile(p, 31, 30, 25, 25));
    bloatProfile(p, 11, 10, 2);
    EXPECT_FLOAT_EQ(p[1], 0.5f);
    EXPECT_FLOAT_EQ(p[6], 0.5f);
    EXPECT_FLOAT_EQ(p[10], 0.0f);
    float q[401];
    smileAngleProfile(q);
    EXPECT_FLOAT_EQ(q[216], 1.0f);
    EXPECT_FLOAT_EQ(q[400], 0.0f);
    float s[256];
    shrinkAngleProfile(s);
    EXPECT_FLOAT_EQ(s[128], 0.1f);
    EXPECT_FLOAT_EQ(s[255], 1.0f);
}

TEST(Warp, PooledFormsEqualPlainFormsAndFallBackBeyondTheBuckets) {
    ScopedImage small = patch(40, 30);
    // Starting with no image gives pools too small for this photo, so the pooled call must match
    // the plain fixed form.
    ImageFilter::startPool(nullptr);
    {
        ScopedImage a = copyOf(small);
        // Pools too small for the photo: the plain forms run.
        ScopedImage b = copyOf(small);
        EXPECT_EQ(liquefyPooled(a.get(), 9, 20, 15, 25, 12, 70), 1);
        liquefyFixed(b.get(), 9, 20, 15, 25, 12, 70);
        EXPECT_EQ(bytes(a), bytes(b));
    }
    // Sized for the photo.
    _VexaImage sizing = *small.get();
    // A copy of the image header sizes the pools for 40 by 30.
    startPool(&sizing);
    struct Case {
        int radius, strength;
    };
    // A radius of 250 is far larger than the 40 by 30 image. In each case the pooled result must
    // equal the plain result byte for byte.
    for (const Case c : {Case{9, 70}, Case{15, -40}, Case{250, 30}}) {
        ScopedImage a = copyOf(small), b = copyOf(small);
        ASSERT_EQ(liquefyPooled(a.get(), c.radius, 20, 15, 25, 12, c.strength), 1);
        liquefyFixed(b.get(), c.radius, 20, 15, 25, 12, c.strength);
        EXPECT_EQ(bytes(a), bytes(b)) << c.radius;
        ScopedImage d = copyOf(small), e = copyOf(small);
        ASSERT_EQ(diffusePooled(d.get(), 18, 14, c.radius, c.strength), 1);
        diffuse(e.get(), 18, 14, c.radius, c.strength);
        EXPECT_EQ(bytes(d), bytes(e)) << c.radius;
    }
    {
        // These free counts are read under the pool mutex after every case has finished.
        std::lock_guard<std::mutex> lock(warpPoolMutex());
        EXPECT_EQ(warpPool1().freeCount, 2);
        EXPECT_EQ(warpPool2().freeCount, 1);
    }
    // Every bucket taken: the pooled form refuses and changes nothing.
    {
        // A bucket is taken under the mutex and the lock is dropped before liquefyPooled runs. It
        // is retaken only to return the bucket.
        std::unique_lock<std::mutex> lock(warpPoolMutex());
        MemBucket* held = mempool_alloc(&warpPool1());
        lock.unlock();
        ScopedImage a = copyOf(small);
        EXPECT_EQ(liquefyPooled(a.get(), 9, 20, 15, 25, 12, 70), 0);
        EXPECT_EQ(bytes(a), bytes(small));
        lock.lock();
        mempool_free(&warpPool1(), held);
    }
    // After cleanpool, the pooled forms return 0.
    cleanpool();
    ScopedImage a = copyOf(small);
    EXPECT_EQ(diffusePooled(a.get(), 18, 14, 9, 50), 0);  // pools not started
}

TEST(Warp, RefusalsLeaveTheImage) {
    ScopedImage img = patch(40, 40);
    const auto before = bytes(img);
    // The third argument 24 makes an image that diffuse refuses.
    ScopedImage rgb = ScopedImage::create(40, 40, 24);
    EXPECT_EQ(liquefyFixed(nullptr, 5, 1, 1, 3, 3, 10), 0);
    EXPECT_EQ(diffuse(rgb.get(), 20, 20, 5, 10), 0);
    EXPECT_EQ(shrinkFace(img.get(), 20, 20, 0, 0, 0, 0, 15, 10, 15, 12, 50), 0);  // eyes share an x
    EXPECT_EQ(smileWarp(img.get(), 20, 20, 20, 20, 20, 30, 40), 0);             // mouth width 0
    EXPECT_EQ(smileWarp(img.get(), 10, 20, 30, 20, 20, 30, 0), 0);              // strength 0
    EXPECT_EQ(cheekUp(img.get(), 20, 10, 20, 10, 20, 30, 60), 0);               // eye distance 0
    EXPECT_EQ(bigEyeWarp(img.get(), 20, 20, 3, 2, 2, 1.0f), 0);                 // rise not below plateau
    EXPECT_EQ(bytes(img), before);
    // A 1 by 1 image is refused by liquefyFloat.
    ScopedImage tiny = patch(1, 1);
    EXPECT_EQ(liquefyFloat(tiny.get(), 3, 0, 0, 1, 0, 50), 0);
}

TEST(Warp, HugeArgumentsStayInsideTheImage) {
    ScopedImage img = patch(30, 20);
    const auto a = alphas(img);
    // A value of 2000000000 is used as radius, coordinate and strength. Every call must still
    // return 1 and leave all alpha bytes as they were.
    const int big = 2000000000;
    EXPECT_EQ(liquefyFixed(img.get(), big, 15, 10, -big, big, big), 1);
    EXPECT_EQ(liquefyFloat(img.get(), big, 15, 10, 16, 10, -big), 1);
    EXPECT_EQ(diffuseFixed(img.get(), 15, 10, big, big), 1);
    EXPECT_EQ(diffuse(img.get(), -big, big, big, -big), 1);
    EXPECT_EQ(shrinkFace(img.get(), 15, 10, 0, 0, 0, 0, 5, 8, 25, 9, big), 1);
    EXPECT_EQ(smileWarp(img.get(), 5, 10, 25, 11, 15, 15, big), 1);
    EXPECT_EQ(cheekUp(img.get(), 5, 5, 25, 5, 15, 18, big), 1);
    EXPECT_EQ(alphas(img), a);
}
