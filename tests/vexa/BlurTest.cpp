// The blur family: kernel sizes, exact Gaussian weights, borders, masks, the rectangle,
// multi-radius, unsharp, surface and zoom blurs, and the direct mask Gaussian.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/face/ImageFilter.h"
#include "tests/vexa/RecordFixture.h"

using namespace vexatest;

namespace {

// Reference separable pass with literal weights: full sum inside, in-range sum near the
// ends, own value when that sum is 0.
std::vector<int> referenceBlurRow(const std::vector<int>& row, const std::vector<int>& w) {
    // Weights are laid out as 2r+1 taps centred on index r, so a 3-entry list gives r = 1 and a
    // 43-entry list gives r = 21.
    const int r = static_cast<int>(w.size() / 2);
    const int n = static_cast<int>(row.size());
    std::vector<int> out(row.size());
    for (int x = 0; x < n; ++x) {
        // Sums are 64-bit because a weight of 8615 times a byte of 255 summed over many taps can
        // exceed what the test wants to reason about in int.
        long long sum = 0, norm = 0;
        for (int t = x - r; t <= x + r; ++t) {
            // Out-of-range taps are dropped from both the sum and the normaliser. At x = 0 with
            // weights {1166, 8615, 1166}, the divisor is 8615 + 1166 = 9781 rather than 10947, so
            // a flat row stays flat at its ends.
            if (t < 0 || t >= n) continue;
            sum += static_cast<long long>(w[t - x + r]) * row[t];
            norm += w[t - x + r];
        }
        // Integer division truncates toward zero. When every in-range weight is 0, the pixel keeps
        // its own value instead of dividing by zero.
        out[x] = norm ? static_cast<int>(sum / norm) : row[x];
    }
    return out;
}

// Builds a w by h record in which every pixel has the same RGBA value. Tests use it to check that
// a flat level survives a blur.
vexa::ScopedImage uniform(int w, int h, int r, int g, int b, int a) {
    std::vector<Pixel> px(static_cast<size_t>(w) * h, Pixel{r, g, b, a});
    return makeRecord(w, h, px);
}

}  // namespace

TEST(GaussKernelSize, FollowsTheEdgeWeightRule) {
    struct Case {
        double hint, sigma;
        unsigned size;
    };
    // With hint 0, sigma alone fixes the size: for example 2 gives 11, 4 gives 21 and 10 gives 43.
    // Zero, tiny and NaN sigmas all give the smallest size, 3. A nonzero hint changes the answer:
    // hint 2.3 with sigma 4 gives 7, not 21.
    const Case cases[] = {{0, 0.5, 3}, {0, 0, 3},  {0, 1e-7, 3}, {0, 0.7, 5},  {0, 0.8, 5},  {0, 1.0, 7},
                          {0, 2, 11},  {0, 3.5, 19}, {0, 4, 21},  {0, 8, 37},   {0, 10, 43}, {2.3, 4, 7},
                          {0, std::nan(""), 3}};
    // The hint and sigma are printed on failure so that a wrong row of the table can be found.
    for (const Case& c : cases) EXPECT_EQ(vexa::gaussKernelSize(c.hint, c.sigma), c.size) << c.hint << " " << c.sigma;
}

TEST(GaussianBlur, RowsMatchTheListedWeights) {
    // One row high: the vertical pass only divides each value by its own weight.
    struct Case {
        float sigma;
        std::vector<int> weights;
    };
    const std::vector<Case> cases = {
        {0.5f, {1166, 8615, 1166}},
        {4.0f, {1, 3, 5, 9, 14, 20, 26, 32, 38, 42, 43, 42, 38, 32, 26, 20, 14, 9, 5, 3, 1}},
        {10.0f, {1,  2,  2,  3,  4,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 16, 17, 17, 17,
                 17, 17, 16, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  4,  3,  2,  2,  1}},
    };
    for (const Case& c : cases) {
        // The radius passed to the blur is taken from the listed weights, so each list must match
        // the kernel the library builds for that sigma.
        const int r = static_cast<int>(c.weights.size() / 2);
        // The width is 2r + 9, which leaves nine interior columns that take the full sum, while
        // the 2r edge columns exercise the in-range normaliser.
        const int width = 2 * r + 9;
        vexa::ScopedImage img = patch(width, 1);
        std::vector<int> red(width);
        // Each pixel is four bytes, so byte x * 4 of the single row is the red value of pixel x.
        for (int x = 0; x < width; ++x) red[x] = img->pData[x * 4];
        ASSERT_EQ(vexa::gaussianBlur(img.get(), vexa::kChannelsColour, c.sigma, r), 1);
        // The exact expectation holds only if the library truncates each pass the same way the
        // reference does.
        const std::vector<int> expected = referenceBlurRow(red, c.weights);
        for (int x = 0; x < width; ++x) EXPECT_EQ(pixelAt(img, x, 0)[0], expected[x]) << "sigma " << c.sigma << " x " << x;
    }
}

TEST(GaussianBlur, BothPassesOnAnOddSizedPatch) {
    // Columns then rows of a 9 x 7 patch, by the same reference.
    const std::vector<int> w = {1166, 8615, 1166};
    vexa::ScopedImage img = patch(9, 7);
    std::vector<std::vector<int>> green(7, std::vector<int>(9));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) green[y][x] = pixelAt(img, x, y)[1];
    // The reference runs the horizontal pass on every row first, then the vertical pass on every
    // column of that truncated result. The intermediate truncation is part of what must match.
    for (auto& row : green) row = referenceBlurRow(row, w);
    for (int x = 0; x < 9; ++x) {
        std::vector<int> column(7);
        for (int y = 0; y < 7; ++y) column[y] = green[y][x];
        column = referenceBlurRow(column, w);
        for (int y = 0; y < 7; ++y) green[y][x] = column[y];
    }
    // Sigma 0.5 with radius 1 is the kernel whose three weights are listed in w above.
    ASSERT_EQ(vexa::gaussianBlur(img.get(), vexa::kChannelsColour, 0.5f, 1), 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(pixelAt(img, x, y)[1], green[y][x]) << x << "," << y;
}

TEST(GaussianBlur, BothPassesOnPhotosLargerThanTheKernel) {
    // Interior rows and columns take the fast paths (any radius, masked channels put back);
    // every channel must still match the reference, for each kind of mask.
    struct Case {
        float sigma;
        std::vector<int> weights;
    };
    const std::vector<Case> cases = {
        {0.5f, {1166, 8615, 1166}},
        {4.0f, {1, 3, 5, 9, 14, 20, 26, 32, 38, 42, 43, 42, 38, 32, 26, 20, 14, 9, 5, 3, 1}},
        {10.0f, {1,  2,  2,  3,  4,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 16, 17, 17, 17,
                 17, 17, 16, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  4,  3,  2,  2,  1}},
    };
    // 101 by 61 is larger than the widest kernel (43 taps) in both directions, so interior fast
    // paths and border paths both run.
    const int width = 101, height = 61;
    // Each Pixel starts with four channel values, which the loop below overwrites.
    std::vector<Pixel> px(static_cast<size_t>(width) * height, Pixel(4));
    unsigned state = 12345;
    for (Pixel& p : px) {
        for (int& v : p) {
            // This is a linear congruential step with the widely used 1664525 / 1013904223
            // constants. Unsigned wraparound modulo 2^32 is well defined, and the fixed seed makes
            // the image the same on every run.
            state = state * 1664525u + 1013904223u;
            // Only the top 8 bits of the state are kept, giving values from 0 to 255.
            v = static_cast<int>(state >> 24);
        }
    }
    for (const Case& c : cases) {
        for (vexa::ChannelMask mask : {vexa::kChannelsAll, vexa::kChannelsColour, vexa::kChannelAlpha}) {
            // A fresh record is built for each sigma and mask because the blur works in place.
            vexa::ScopedImage img = makeRecord(width, height, px);
            const int r = static_cast<int>(c.weights.size() / 2);
            ASSERT_EQ(vexa::gaussianBlur(img.get(), mask, c.sigma, r), 1);
            for (int ch = 0; ch < 4; ++ch) {
                std::vector<std::vector<int>> plane(height, std::vector<int>(width));
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        // The reference starts from the untouched source pixels in px, not from
                        // the blurred image.
                        plane[y][x] = px[static_cast<size_t>(y) * width + x][ch];
                    }
                // Bit ch of the mask selects channel ch. Channels whose bit is clear must come
                // back byte for byte as they went in.
                const bool on = (mask >> ch) & 1u;
                if (on) {
                    for (auto& row : plane) row = referenceBlurRow(row, c.weights);
                    for (int x = 0; x < width; ++x) {
                        std::vector<int> column(height);
                        for (int y = 0; y < height; ++y) column[y] = plane[y][x];
                        column = referenceBlurRow(column, c.weights);
                        for (int y = 0; y < height; ++y) plane[y][x] = column[y];
                    }
                }
                // Mismatches are counted instead of reported one by one, so a failure gives one
                // message per channel rather than thousands.
                int mismatches = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        if (pixelAt(img, x, y)[ch] != plane[y][x]) ++mismatches;
                EXPECT_EQ(mismatches, 0) << "sigma " << c.sigma << " mask " << int(mask) << " channel " << ch;
            }
        }
    }
}

TEST(GaussianBlur, SmallImagesKeepTheirLevelAndZeroWeightsKeepPixels) {
    // Narrower and lower than the kernel: the in-range normaliser keeps a flat colour flat.
    vexa::ScopedImage flat = uniform(3, 2, 200, 100, 50, 255);
    ASSERT_EQ(vexa::gaussianBlur(flat.get(), vexa::kChannelsColour, 4.0f, 10), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(pixelAt(flat, x, y), (Pixel{200, 100, 50, 255}));

    // Every weight truncates to 0 at sigma 1000, radius 1.
    vexa::ScopedImage img = patch(5, 5);
    const auto before = bytes(img);
    // The call still reports success, even though the all-zero weights leave the image unchanged.
    EXPECT_EQ(vexa::gaussianBlur(img.get(), vexa::kChannelsAll, 1000.0f, 1), 1);
    EXPECT_EQ(bytes(img), before);
}

TEST(GaussianBlur, ChannelMaskDecidesWhatIsWritten) {
    struct Case {
        vexa::ChannelMask mask;
        bool changed[4];
    };
    // The masks are bit sets. 247 is binary 11110111, with bits 0 to 2 set and bit 3 clear, so
    // alpha stays put. 255 sets all bits, 1 is red alone and 8 is alpha alone.
    const Case cases[] = {{247, {true, true, true, false}},
                          {255, {true, true, true, true}},
                          {1, {true, false, false, false}},
                          {8, {false, false, false, true}}};
    for (const Case& c : cases) {
        vexa::ScopedImage img = patch(7, 5);
        const auto before = bytes(img);
        ASSERT_EQ(vexa::gaussianBlur(img.get(), c.mask, 1.0f, 3), 1);
        bool changed[4] = {false, false, false, false};
        // Byte i belongs to channel i % 4. A channel counts as changed if any one of its bytes
        // differs.
        for (size_t i = 0; i < before.size(); ++i) changed[i % 4] |= before[i] != img->pData[i];
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(changed[ch], c.changed[ch]) << "mask " << c.mask << " channel " << ch;
    }
}

TEST(GaussianBlur, RefusalsLeaveThePixelsAlone) {
    EXPECT_EQ(vexa::gaussianBlur(nullptr, 247, 1.0f, 3), 0);
    // A 24-bit record is the format case. The blur must refuse it with 0.
    vexa::ScopedImage rgb = vexa::ScopedImage::create(4, 4, 24);
    ASSERT_TRUE(rgb);
    // The copy covers every row stride byte for four rows, padding included, so a stray write
    // anywhere in the buffer would be seen.
    std::vector<unsigned char> before(rgb->pData, rgb->pData + rgb->nBytesPerRow * 4);
    // The buffer is filled with a non-flat pattern (i * 7 wrapped to a byte). On a flat buffer, a
    // blur that ran anyway might look like a no-op.
    for (size_t i = 0; i < before.size(); ++i) rgb->pData[i] = before[i] = static_cast<unsigned char>(i * 7);
    EXPECT_EQ(vexa::gaussianBlur(rgb.get(), 247, 1.0f, 3), 0);
    EXPECT_EQ(std::vector<unsigned char>(rgb->pData, rgb->pData + before.size()), before);

    vexa::ScopedImage img = patch(4, 4);
    const auto kept = bytes(img);
    // A negative radius is refused, and the check at the end confirms that the refusal writes
    // nothing.
    EXPECT_EQ(vexa::gaussianBlur(img.get(), 247, 1.0f, -1), 0);
    // Each other entry point returns 0 for a null image rather than failing in some other way.
    EXPECT_EQ(vexa::unsharpMask(nullptr, 247, 10, 50, 0), 0);
    EXPECT_EQ(vexa::surfaceBlur(nullptr, 5, 50, 128, 50), 0);
    EXPECT_EQ(vexa::zoomMotionBlur(nullptr, 0, 0, 4, 4, 2, 2, 10, 1), 0);
    EXPECT_EQ(bytes(img), kept);
}

TEST(GaussianBlur, SigmaEntryPointUsesTheKernelSizeRule) {
    vexa::ScopedImage a = patch(11, 9);
    vexa::ScopedImage b = patch(11, 9);
    // Per the size table, sigma 2 gives 11 taps, so radius 5. The sigma-only entry point must
    // produce the same bytes as the explicit radius 5 call.
    ASSERT_EQ(vexa::gaussianBlurSigma(a.get(), 247, 2.0f), 1);
    ASSERT_EQ(vexa::gaussianBlur(b.get(), 247, 2.0f, 5), 1);
    EXPECT_EQ(bytes(a), bytes(b));
}

TEST(EyeBlur, TouchesOnlyTheClippedRectangle) {
    vexa::ScopedImage img = patch(12, 10);
    const vexa::ScopedImage original = patch(12, 10);
    // Runs past the right and bottom edges: clipped, nothing outside is written.
    ASSERT_EQ(vexa::eyeBlur(img.get(), 8, 6, 10, 10, 247, 1.0f, 3), 1);
    // Half-open: rows from 2 up to 5 and columns from 2 up to 6 only.
    vexa::ScopedImage inner = patch(12, 10);
    // Origin 2, 2 with size 4 by 3 covers columns 2 to 5 and rows 2 to 4.
    ASSERT_EQ(vexa::eyeBlur(inner.get(), 2, 2, 4, 3, 247, 1.0f, 3), 1);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Only pixels outside each rectangle are checked. Inside, the blur may change
            // anything.
            const bool inFirst = x >= 8 && y >= 6;
            const bool inSecond = x >= 2 && x < 6 && y >= 2 && y < 5;
            if (!inFirst) {
                EXPECT_EQ(pixelAt(img, x, y), pixelAt(original, x, y)) << x << "," << y;
            }
            if (!inSecond) {
                EXPECT_EQ(pixelAt(inner, x, y), pixelAt(original, x, y)) << x << "," << y;
            }
        }
    }
}

TEST(EyeBlur, HorizontalTapsFromTheRowVerticalTapsFromTheRectangle) {
    // A bright column just left of the rectangle reaches into it; a bright row just above
    // it does not.
    vexa::ScopedImage img = uniform(9, 9, 0, 0, 0, 255);
    // The stride nBytesPerRow reaches each row, and byte offset 2 * 4 is the red value of column
    // 2.
    for (int y = 0; y < 9; ++y) img->pData[y * img->nBytesPerRow + 2 * 4] = 255;  // column 2, red
    // Offset x * 4 + 1 is green, written on row 2 only.
    for (int x = 0; x < 9; ++x) img->pData[2 * img->nBytesPerRow + x * 4 + 1] = 255;  // row 2, green
    // The rectangle is columns and rows 3 to 5, and radius 2 reaches one pixel past its left and
    // top edges.
    ASSERT_EQ(vexa::eyeBlur(img.get(), 3, 3, 3, 3, 247, 1.0f, 2), 1);
    // The horizontal pass reads column 2 from the full row, so red leaks into column 3.
    EXPECT_GT(pixelAt(img, 3, 4)[0], 0);
    // The vertical pass reads only rows inside the rectangle, so row 2's green never reaches row
    // 3.
    EXPECT_EQ(pixelAt(img, 4, 3)[1], 0);
}

TEST(GaussKernelPair, SymmetricSumsAndRefusedSizes) {
    std::vector<int> h(7, -1), v(7, -1);
    // The return value is 0 both here and for the refused size below, so success is judged by what
    // was written, not by the return value.
    EXPECT_EQ(vexa::gaussKernelPairFixed(h.data(), v.data(), 7, 1.0f, 3), 0);
    EXPECT_EQ(h, v);
    int total = 0;
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(h[k], h[6 - k]);
        total += h[k];
    }
    // The weights use a 2^20 fixed-point scale (1048576), and truncation can only lower the total.
    EXPECT_LE(total, 1048576);
    EXPECT_GT(total, 1048576 - 49);  // each of the 49 terms loses less than 1

    // Size 5 does not fit radius 3, which needs 7 taps. The call must leave the output arrays
    // untouched.
    std::vector<int> untouched(5, -1);
    std::vector<int> other(5, -1);
    EXPECT_EQ(vexa::gaussKernelPairFixed(untouched.data(), other.data(), 5, 1.0f, 3), 0);
    EXPECT_EQ(untouched, std::vector<int>(5, -1));
    EXPECT_EQ(vexa::gaussKernelPairFixed(nullptr, other.data(), 7, 1.0f, 3), 0);

    std::vector<float> fh(7), fv(7);
    // The float variant should sum to 1 within rounding.
    vexa::gaussKernelPairFloat(fh.data(), fv.data(), 7, 1.0f, 3);
    float fsum = 0;
    for (float f : fh) fsum += f;
    EXPECT_NEAR(fsum, 1.0f, 1e-5f);
    // The centre fixed-point weight must agree with the float centre scaled by 2^20 to within 7.
    EXPECT_NEAR(fh[3] * 1048576.0f, h[3], 7.0f);
}

TEST(MultiRadiusBlur, GuideRedPicksSharpOrBlurred) {
    // Left half guided by red 0 (and 15, below 255 / 16), right half by 255.
    vexa::ScopedImage img = patch(10, 6);
    const vexa::ScopedImage original = patch(10, 6);
    vexa::ScopedImage guide = uniform(10, 6, 0, 0, 0, 255);
    for (int y = 0; y < 6; ++y) {
        // Red is 0 for columns 0 to 2, 15 for columns 3 and 4, and 255 for columns 5 to 9. The
        // other guide channels are 0 and alpha is 255.
        for (int x = 0; x < 10; ++x) guide->pData[y * guide->nBytesPerRow + x * 4] = x < 3 ? 0 : (x < 5 ? 15 : 255);
    }
    // The final 8 is the largest radius used for the strongest guide value.
    ASSERT_EQ(vexa::multiRadiusBlur(img.get(), guide.get(), 247, 8), 1);
    bool blurredChanged = false;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Columns guided by red 0 or 15 must be untouched. Columns guided by 255 only need at
            // least one changed pixel, checked after the loop.
            if (x < 5) {
                EXPECT_EQ(pixelAt(img, x, y), pixelAt(original, x, y)) << x << "," << y;
            } else {
                blurredChanged |= pixelAt(img, x, y) != pixelAt(original, x, y);
            }
            // Mask 247 leaves alpha out, so alpha must match everywhere, blurred or not.
            EXPECT_EQ(pixelAt(img, x, y)[3], pixelAt(original, x, y)[3]);
        }
    }
    EXPECT_TRUE(blurredChanged);
}

TEST(MultiRadiusBlur, GuideOfAnotherSizeIsRefused) {
    vexa::ScopedImage img = patch(6, 6);
    const auto before = bytes(img);
    // The guide is one row short of the 6 by 6 image, and that mismatch alone must cause the
    // refusal.
    vexa::ScopedImage guide = uniform(6, 5, 255, 0, 0, 255);
    EXPECT_EQ(vexa::multiRadiusBlur(img.get(), guide.get(), 247, 8), 0);
    EXPECT_EQ(vexa::multiRadiusBlur(img.get(), nullptr, 247, 8), 0);
    EXPECT_EQ(bytes(img), before);
}

TEST(UnsharpMask, AddsHalfTheDifferenceAtAmountFifty) {
    vexa::ScopedImage img = patch(9, 8);
    vexa::ScopedImage blurred = patch(9, 8);
    const vexa::ScopedImage original = patch(9, 8);
    // This reference blur uses sigma 2 with radius 5, the radius the size rule gives for sigma 2.
    ASSERT_EQ(vexa::gaussianBlur(blurred.get(), 247, 2.0f, 5), 1);
    // The amount 50.9 acts as 50, which is why the expectation below multiplies by 50.
    ASSERT_EQ(vexa::unsharpMask(img.get(), 247, 2.0, 50.9, 0.0), 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 9; ++x) {
            const Pixel p = pixelAt(original, x, y), b = pixelAt(blurred, x, y), out = pixelAt(img, x, y);
            for (int c = 0; c < 3; ++c) {
                // The difference can be negative, and division truncates toward zero: d = -3 gives
                // -150 / 100 = -1.
                const int d = p[c] - b[c];
                EXPECT_EQ(out[c], std::clamp(p[c] + d * 50 / 100, 0, 255)) << x << "," << y << " c" << c;
            }
            EXPECT_EQ(out[3], p[3]);
        }
    }
    // A threshold above every difference changes nothing.
    vexa::ScopedImage calm = patch(9, 8);
    ASSERT_EQ(vexa::unsharpMask(calm.get(), 247, 2.0, 50, 600), 1);
    EXPECT_EQ(bytes(calm), bytes(original));
}

TEST(UnsharpMask, MatchesThePlainStepForAmountsThresholdsAndMasks) {
    // Negative and huge amounts (past 32-bit products), negative thresholds (every byte
    // moves) and masks that leave colour or alpha out, on rows wider than a vector block.
    struct Case {
        vexa::ChannelMask mask;
        double amount, threshold;
    };
    const Case cases[] = {{vexa::kChannelsColour, 50.9, 0},       {vexa::kChannelsAll, -80, 10},
                          {vexa::kChannelRed | vexa::kChannelAlpha, 300, -5}, {vexa::kChannelsColour, 9e6, 3},
                          {vexa::kChannelGreen, -2e7, -1}};
    const int w = 45, h = 9;
    for (const Case& c : cases) {
        vexa::ScopedImage img = patch(w, h);
        vexa::ScopedImage blurred = patch(w, h);
        const vexa::ScopedImage original = patch(w, h);
        // The reference blur uses the same mask and the radius (size - 1) / 2 from the size rule
        // at sigma 3, which the 3.0 passed to unsharpMask is expected to mean.
        ASSERT_EQ(vexa::gaussianBlur(blurred.get(), c.mask, 3.0f, (vexa::gaussKernelSize(0, 3.0) - 1) / 2), 1);
        ASSERT_EQ(vexa::unsharpMask(img.get(), c.mask, 3.0, c.amount, c.threshold), 1);
        // Amount and threshold are truncated toward zero. 64-bit integers hold d * a even at -2e7,
        // where 255 * 2e7 is about 5.1e9.
        const long long a = static_cast<long long>(c.amount), t = static_cast<long long>(c.threshold);
        int mismatches = 0;
        // Each byte is checked in turn, and i & 3 is its channel.
        for (int i = 0; i < w * h * 4; ++i) {
            const int p = original->pData[i];
            long long want = p;
            const long long d = p - blurred->pData[i];
            // Example: p = 100, blurred 90, amount -80, threshold 10. Then d = 10 and 2 * 10 > 10,
            // so want = 100 + (-800 / 100) = 92. A negative threshold lets every masked byte
            // through.
            if (((c.mask >> (i & 3)) & 1u) && 2 * std::llabs(d) > t) want = std::clamp(p + d * a / 100, 0LL, 255LL);
            if (img->pData[i] != want) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0) << "amount " << c.amount << " threshold " << c.threshold << " mask " << int(c.mask);
    }
}

TEST(SurfaceBlurWeights, StraightRampToTwoAndAHalfK) {
    int table[256];
    // With 4 as the parameter, the table falls from 1000 by 100 per step and reaches 0 at index 10
    // (2.5 × 4). It then stays 0 up to 255.
    ASSERT_EQ(vexa::surfaceBlurWeights(table, 256, 4), 1);
    EXPECT_EQ(table[0], 1000);
    EXPECT_EQ(table[1], 900);
    EXPECT_EQ(table[5], 500);
    EXPECT_EQ(table[10], 0);
    EXPECT_EQ(table[255], 0);
    table[0] = -7;
    // A table length other than 256 is refused before any entry is written, so the -7 marker
    // survives.
    EXPECT_EQ(vexa::surfaceBlurWeights(table, 255, 4), 0);
    EXPECT_EQ(table[0], -7);
    EXPECT_EQ(vexa::surfaceBlurWeights(nullptr, 256, 4), 0);
}

TEST(SurfaceBlur, NoOpsClampsAndAlpha) {
    const vexa::ScopedImage original = patch(13, 11);
    // Radius 0, amount 0 and a negative radius each report success and change nothing.
    for (auto [radius, amount] : {std::pair{0, 50}, std::pair{5, 0}, std::pair{-3, 50}}) {
        vexa::ScopedImage img = patch(13, 11);
        EXPECT_EQ(vexa::surfaceBlur(img.get(), radius, amount, 128, 60), 1);
        EXPECT_EQ(bytes(img), bytes(original)) << radius << " " << amount;
    }
    vexa::ScopedImage wide = patch(13, 11);
    vexa::ScopedImage ten = patch(13, 11);
    // Radius 15, amount 140 and range 300 must behave as 10, 100 and 255, the values passed
    // directly to surfaceBlurImage below.
    ASSERT_EQ(vexa::surfaceBlur(wide.get(), 15, 140, 128, 300), 1);
    ASSERT_EQ(vexa::surfaceBlurImage(ten.get(), 10, 100, 128, 255), 1);
    EXPECT_EQ(bytes(wide), bytes(ten));
    EXPECT_NE(bytes(ten), bytes(original));
    // Alpha is never blurred.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) EXPECT_EQ(pixelAt(ten, x, y)[3], pixelAt(original, x, y)[3]);

    // A flat colour stays flat.
    vexa::ScopedImage flat = uniform(5, 4, 90, 120, 150, 200);
    // Level 120 with range 40 puts these pixels inside the range, yet a flat image must still come
    // out unchanged.
    ASSERT_EQ(vexa::surfaceBlur(flat.get(), 4, 80, 120, 40), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelAt(flat, x, y), (Pixel{90, 120, 150, 200}));
}

TEST(SurfaceBlur, PixelsOutsideTheBrightnessRangeAreLeftAlone) {
    // Level 128, range 10, amount 1: the strength of pixels far from the level drops to 0.
    vexa::ScopedImage img = makeRecord(3, 1, {{10, 10, 10, 255}, {20, 20, 20, 255}, {10, 10, 10, 255}});
    ASSERT_EQ(vexa::surfaceBlur(img.get(), 1, 1, 128, 10), 1);
    // The middle pixel would move toward 10 if it were blurred, so staying at 20 shows its
    // strength is 0.
    EXPECT_EQ(pixelAt(img, 1, 0), (Pixel{20, 20, 20, 255}));
}

TEST(SurfaceBlurPair, OnlyTransparentGuidePixelsChange) {
    vexa::ScopedImage img = patch(9, 9);
    const vexa::ScopedImage original = patch(9, 9);
    vexa::ScopedImage guide = uniform(9, 9, 0, 0, 0, 255);
    // Guide alpha is set to 0 only in the 3 by 3 centre, columns and rows 3 to 5. Everywhere else
    // it is 255.
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x) guide->pData[y * guide->nBytesPerRow + x * 4 + 3] = 0;
    // The arguments after the guide are radius 3 and amount 100.
    ASSERT_EQ(vexa::surfaceBlurPair(img.get(), guide.get(), 3, 100), 1);
    bool changed = false;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool clear = x >= 3 && x < 6 && y >= 3 && y < 6;
            if (!clear) {
                EXPECT_EQ(pixelAt(img, x, y), pixelAt(original, x, y)) << x << "," << y;
            } else {
                changed |= pixelAt(img, x, y) != pixelAt(original, x, y);
            }
            // Alpha stays fixed even inside the transparent area.
            EXPECT_EQ(pixelAt(img, x, y)[3], pixelAt(original, x, y)[3]);
        }
    }
    EXPECT_TRUE(changed);
}

TEST(SurfaceBlurPair, RefusalsAndNoOps) {
    vexa::ScopedImage img = patch(6, 6);
    const auto before = bytes(img);
    vexa::ScopedImage clear = uniform(6, 6, 0, 0, 0, 0);
    vexa::ScopedImage small = uniform(5, 6, 0, 0, 0, 0);
    // A guide narrower by one column is refused.
    EXPECT_EQ(vexa::surfaceBlurPair(img.get(), small.get(), 3, 50), 0);
    EXPECT_EQ(vexa::surfaceBlurPair(img.get(), nullptr, 3, 50), 0);
    // A negative or zero amount, or radius 0, returns success as a no-op, even with a fully
    // transparent guide that would otherwise allow every pixel to change.
    EXPECT_EQ(vexa::surfaceBlurPair(img.get(), clear.get(), 3, -1), 1);
    EXPECT_EQ(vexa::surfaceBlurPair(img.get(), clear.get(), 3, 0), 1);
    EXPECT_EQ(vexa::surfaceBlurPair(img.get(), clear.get(), 0, 50), 1);
    EXPECT_EQ(bytes(img), before);
}

TEST(ZoomBlur, LengthRulesAndTinyImages) {
    const vexa::ScopedImage original = patch(9, 7);
    // Each call blurs the whole 9 by 7 image toward centre 4, 3 on a fresh patch and returns the
    // bytes, so different lengths can be compared directly.
    auto zoomed = [](int length, int outward) {
        vexa::ScopedImage img = patch(9, 7);
        EXPECT_EQ(vexa::zoomMotionBlur(img.get(), 0, 0, 9, 7, 4, 3, length, outward), 1);
        return bytes(img);
    };
    // Length is clamped to 1 to 255 for the outward direction: 0 acts like 1 and 300 acts like
    // 255.
    EXPECT_EQ(zoomed(0, 1), zoomed(1, 1));
    EXPECT_EQ(zoomed(300, 1), zoomed(255, 1));
    EXPECT_EQ(zoomed(256, 0), zoomed(255, 0));  // inward at 256 would divide by zero
    EXPECT_NE(zoomed(120, 1), bytes(original));

    vexa::ScopedImage dot = onePixel(10, 20, 30, 40);
    // A 1 by 1 image with centre 0, 0 has nowhere to walk, so its pixel must come back unchanged.
    EXPECT_EQ(vexa::zoomMotionBlur(dot.get(), 0, 0, 1, 1, 0, 0, 100, 1), 1);
    EXPECT_EQ(pixelAt(dot, 0, 0), (Pixel{10, 20, 30, 40}));
}

TEST(ZoomBlur, RectangleIsClippedAndFlatStaysFlat) {
    vexa::ScopedImage img = patch(9, 7);
    const vexa::ScopedImage original = patch(9, 7);
    // The rectangle starts at 5, 4 and clips at the image edge. Only columns 5 to 8 of rows 4 to 6
    // may change.
    ASSERT_EQ(vexa::zoomMotionBlur(img.get(), 5, 4, 100, 100, 4, 3, 200, 1), 1);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            if (x < 5 || y < 4) {
                EXPECT_EQ(pixelAt(img, x, y), pixelAt(original, x, y)) << x << "," << y;
            }
        }
    }

    vexa::ScopedImage flat = uniform(8, 5, 70, 80, 90, 100);
    // Inward direction (0) at length 200. Averaging samples of one colour must return that colour
    // exactly, alpha included.
    ASSERT_EQ(vexa::zoomMotionBlur(flat.get(), 0, 0, 8, 5, 1, 1, 200, 0), 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixelAt(flat, x, y), (Pixel{70, 80, 90, 100}));
}

TEST(ZoomBlur, CentrePixelAveragesItselfAndFaceKeepsNil) {
    // At the centre the walk has no length: three samples of the pixel itself.
    vexa::ScopedImage img = patch(9, 7);
    // The centre pixel is read before the blur, since the blur overwrites the image.
    const Pixel centre = pixelAt(img, 4, 3);
    ASSERT_EQ(vexa::zoomMotionBlur(img.get(), 0, 0, 9, 7, 4, 3, 128, 1), 1);
    EXPECT_EQ(pixelAt(img, 4, 3), centre);
    // The ImageFilter wrapper takes one more trailing argument and returns nullptr for a null
    // image.
    EXPECT_EQ(ImageFilter::zoomMotionBlur(nullptr, 0, 0, 4, 4, 2, 2, 10, 1, 0), nullptr);
}

TEST(GaussBlurMask, ImpulseWeightsBordersAndAlpha) {
    // Sigma 1, radius 1: weights 204180 (centre), 123840 (sides), 75113 (corners) of 10^6.
    std::vector<unsigned char> px(3 * 3 * 4, 0);
    // Byte 16 is the red value of pixel 4, the centre of the 3 by 3 grid. Every other colour byte
    // is 0.
    px[4 * 4] = 255;
    // Alpha starts at 9 so that the forced 255 below is visible.
    for (int i = 0; i < 9; ++i) px[i * 4 + 3] = 9;
    vexa::gaussBlurMask(px.data(), 3, 3, 1.0, 1);
    // 255 × 204180 / 10^6 = 52.07, truncated to 52.
    EXPECT_EQ(px[4 * 4], 52);
    // 255 × 123840 / 10^6 = 31.58, truncated to 31.
    EXPECT_EQ(px[1 * 4], 31);
    // 255 × 75113 / 10^6 = 19.15, truncated to 19. The nine weights sum to 999992.
    EXPECT_EQ(px[0], 19);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(px[i * 4 + 3], 255);

    // Extended borders: the corners get what the centre gets. The truncated weights add up
    // to a little under 10^6, so a flat level may drop by one.
    std::vector<unsigned char> flat(5 * 4 * 4);
    // Channels 0 to 2 take 40, 90 and 140, and alpha is 0.
    for (size_t i = 0; i < flat.size(); ++i) flat[i] = i % 4 == 3 ? 0 : static_cast<unsigned char>(40 + 50 * (i % 4));
    // Radius 3 reaches past both the width of 5 and the height of 4, so most taps are border
    // copies.
    vexa::gaussBlurMask(flat.data(), 5, 4, 4.0, 3);
    for (size_t i = 0; i < flat.size(); ++i) {
        // Every pixel must equal pixel 0 channel for channel, so the whole image stays flat.
        EXPECT_EQ(flat[i], flat[i % 4]) << i;
        if (i % 4 == 3) {
            EXPECT_EQ(flat[i], 255);
        } else {
            EXPECT_NEAR(flat[i], 40 + 50 * (i % 4), 1) << i;
        }
    }
}

namespace {

// The direct Gaussian as its definition states it: every tap of the (2r+1)^2 grid in
// turn, borders extended, the sum of weight times byte divided by 10^6.
std::vector<unsigned char> plainMaskBlur(const std::vector<unsigned char>& in, int w, int h, double sigma, int r) {
    const int size = 2 * r + 1;
    // The divisor 2σ² is held as a float. The float and double casts in this function are kept
    // exactly as written because the comparison is byte-exact, and a change in rounding can move a
    // truncated weight by one.
    const float d = static_cast<float>(2.0 * sigma * sigma);
    std::vector<float> k(static_cast<size_t>(size) * size);
    float sum = 0;
    for (int i = -r; i <= r; ++i) {
        for (int j = -r; j <= r; ++j) {
            k[static_cast<size_t>(i + r) * size + j + r] =
                static_cast<float>(std::exp(-static_cast<double>(static_cast<float>(i * i + j * j) / d)));
            sum += k[static_cast<size_t>(i + r) * size + j + r];
        }
    }
    std::vector<int64_t> wt(k.size());
    // Each weight is its share of the float kernel sum, scaled to 10^6.
    for (size_t t = 0; t < k.size(); ++t) wt[t] = vexa::checkedInt(1000000.0f * (k[t] / sum));
    std::vector<unsigned char> out(in.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                int64_t s = 0;
                for (int i = -r; i <= r; ++i) {
                    for (int j = -r; j <= r; ++j) {
                        // Clamping the coordinates repeats edge pixels, which is the
                        // extended-border rule.
                        const int yy = std::clamp(y + i, 0, h - 1), xx = std::clamp(x + j, 0, w - 1);
                        s += wt[static_cast<size_t>(i + r) * size + j + r] * in[(static_cast<size_t>(yy) * w + xx) * 4 + c];
                    }
                }
                // The sum is divided by 10^6 with truncation and capped at 255.
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<unsigned char>(std::min<int64_t>(s / 1000000, 255));
            }
            // Alpha is always written as 255, whatever the input alpha was.
            out[(static_cast<size_t>(y) * w + x) * 4 + 3] = 255;
        }
    }
    return out;
}

}  // namespace

TEST(GaussBlurMask, MatchesThePlainTwoDimensionalSumForEveryRadius) {
    // Random masks and photo-like noise, narrower and wider than the kernel, for every
    // radius the selective-blur tool can ask for and the sigmas it uses.
    std::mt19937 rng(77);
    // Every radius from 0 to kMaxMaskBlurRadius inclusive is tried.
    for (int r = 0; r <= vexa::kMaxMaskBlurRadius; ++r) {
        for (double sigma : {1.0, 4.0, 9.0}) {
            // Widths run from 3 to 72 and heights from 2 to 41, so some images are smaller than
            // the kernel and some larger.
            const int w = 3 + static_cast<int>(rng() % 70), h = 2 + static_cast<int>(rng() % 40);
            std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
            // About half the cases are 0/255 masks and half are full-range noise.
            const bool binary = rng() % 2 == 0;
            // Alpha bytes are randomised too, and both the reference and the library must
            // overwrite them.
            for (auto& b : px) b = binary ? (rng() % 2 ? 255 : 0) : static_cast<unsigned char>(rng());
            const auto want = plainMaskBlur(px, w, h, sigma, r);
            vexa::gaussBlurMask(px.data(), w, h, sigma, r);
            // ASSERT stops at the first failing case, so one bad kernel does not flood the log.
            ASSERT_EQ(px, want) << "radius " << r << " sigma " << sigma << " size " << w << "x" << h;
        }
    }
}

TEST(GaussBlurMask, RadiusZeroAndRefusals) {
    std::vector<unsigned char> px = {1, 2, 3, 4, 250, 251, 252, 0};
    // Radius 0 keeps colour as it is and only sets alpha to 255.
    vexa::gaussBlurMask(px.data(), 2, 1, 4.0, 0);
    EXPECT_EQ(px, (std::vector<unsigned char>{1, 2, 3, 255, 250, 251, 252, 255}));

    std::vector<unsigned char> kept = {1, 2, 3, 4, 250, 251, 252, 0};
    std::vector<unsigned char> copy = kept;
    // A radius above the maximum, a negative radius, zero width and a null buffer each return
    // without writing anything.
    vexa::gaussBlurMask(copy.data(), 2, 1, 4.0, vexa::kMaxMaskBlurRadius + 1);
    vexa::gaussBlurMask(copy.data(), 2, 1, 4.0, -1);
    vexa::gaussBlurMask(copy.data(), 0, 1, 4.0, 1);
    vexa::gaussBlurMask(nullptr, 2, 1, 4.0, 1);
    EXPECT_EQ(copy, kept);
}
