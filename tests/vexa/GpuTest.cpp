/*
 * Compares the OpenGL ES blend and blur paths with CPU models of the shaders' arithmetic, and
 * checks the dispatchers and refusal rules around them. The blend model replays each mode per
 * channel and mixes the result by the layer's alpha and then the opacity. It widens every expected
 * byte into a range by nudging both inputs one level. The blur model imitates two separable shader
 * passes with linear filtering and clamped edges. Tests that draw run in the GpuPath fixture,
 * which makes one surfaceless context for the suite and skips when none is available; the other
 * tests run with no context current.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "RecordFixture.h"
#include "SurfacelessContext.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/gpu/VexaGpu.h"

using namespace vexa;
using vexatest::bytes;
using vexatest::patch;

namespace {

// Deep copy through cloneImage, so each blend starts from the same untouched pixels.
ScopedImage copyOf(const ScopedImage& image) {
    ScopedImage c;
    cloneImage(c.get(), image.get());
    return c;
}

// Largest absolute difference between two byte vectors; the loop is sized by a, so b must be at
// least as long.
int maxDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

// --- the shaders' arithmetic on the CPU, components 0..1 ---

double blendModel(BlendModeCode mode, double s, double d) {
    auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    // Components in 0..1; a mode not listed leaves the destination. Multiply with s = d = 0.5
    // gives 0.25.
    switch (mode) {
        // Burn and dodge guard their division at s = 0 and s = 1 and are left unclamped here;
        // toByte clamps their results.
        case kBlendColorBurn: return s == 0 ? 0 : 1 - (1 - d) / s;
        case kBlendColorDodge: return s == 1 ? 1 : d / (1 - s);
        case kBlendDarken: return std::min(s, d);
        case kBlendHardLight: return clamp01(s <= 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d));
        case kBlendLighten: return std::max(s, d);
        case kBlendMultiply: return s * d;
        case kBlendOverlay: return clamp01(d <= 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d));
        case kBlendScreen: return clamp01(1 - (1 - s) * (1 - d));
        case kBlendSoftLight:
            return clamp01(s <= 0.5 ? (2 * s - 1) * (d - d * d) + d : (2 * s - 1) * (std::sqrt(d) - d) + d);
        default: return d;
    }
}

// Rounds to the nearest level after clamping; 0.5 gives lround(127.5) = 128.
unsigned char toByte(double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Per byte the range the shader may give: the samples of both textures may stray by one
// level under linear filtering, which the steep parts of burn and dodge magnify.
struct Range {
    // Inclusive lowest and highest acceptable byte for each position of the image.
    std::vector<int> low, high;
};
// Builds per-byte ranges for base blended with layer under mode at opacity 0..255, reading both
// images with the base's row size and height.
Range blendExpected(const ScopedImage& base, const ScopedImage& layer, BlendModeCode mode, int opacity) {
    const size_t n = static_cast<size_t>(base->nBytesPerRow) * base->nHeight;
    Range out{std::vector<int>(n), std::vector<int>(n)};
    const double o = opacity / 255.0;
    for (size_t p = 0; p < n; p += 4) {
        const double a = layer->pData[p + 3] / 255.0;
        for (int c = 0; c < 3; ++c) {
            int low = 255, high = 0;
            // Each colour component is evaluated with both inputs shifted by -1, 0 and +1 level,
            // clamped to 0..255, and the extremes of the nine results are kept.
            for (int ds = -1; ds <= 1; ++ds) {
                for (int dd = -1; dd <= 1; ++dd) {
                    const double s = std::clamp(layer->pData[p + c] + ds, 0, 255) / 255.0;
                    const double d = std::clamp(base->pData[p + c] + dd, 0, 255) / 255.0;
                    // The blend's change is first weighted by the layer's alpha and then by the
                    // opacity; alpha 128 and opacity 140 keep about 0.50 times 0.55 of the change.
                    double r = d + (blendModel(mode, s, d) - d) * a;
                    r = d + (r - d) * o;
                    low = std::min<int>(low, toByte(r));
                    high = std::max<int>(high, toByte(r));
                }
            }
            out.low[p + c] = low;
            out.high[p + c] = high;
        }
        // Alpha is expected to stay exactly the base's.
        out.low[p + 3] = out.high[p + 3] = base->pData[p + 3];
    }
    return out;
}

// Bytes outside the range by more than two levels.
int outsideRange(const std::vector<unsigned char>& got, const Range& range) {
    int bad = 0;
    // A byte counts as bad only when it is more than two levels below low or above high.
    for (size_t i = 0; i < got.size(); ++i) bad += (got[i] + 2 < range.low[i] || got[i] > range.high[i] + 2) ? 1 : 0;
    return bad;
}

// One pass as the shader samples: texture coordinate of the pixel centre moved by
// (i - r) / (side - 1), linear filtering with clamp to edge, 8 bits out.
std::vector<unsigned char> blurPassModel(const std::vector<unsigned char>& in, int w, int h,
                                         const std::vector<float>& kernel, int r, bool horizontal) {
    std::vector<unsigned char> out(in.size());
    auto texel = [&](int x, int y, int c) {
        // Clamp to edge, matching the texture sampling being modelled.
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return in[(static_cast<size_t>(y) * w + x) * 4 + c] / 255.0;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int i = 0; i <= 2 * r; ++i) {
                    double value;
                    if (horizontal) {
                        // Sampling position is the pixel centre in 0..1 plus a step of 1 / (w - 1)
                        // per tap. With w = 9, r = 2, x = 4 and i = 3, u = 0.5 + 0.125 and px =
                        // 5.125, giving 0.875 of texel 5 plus 0.125 of texel 6.
                        const double u = (x + 0.5) / w + (i - r) / double(w - 1);
                        const double px = u * w - 0.5, x0 = std::floor(px), f = px - x0;
                        value = (1 - f) * texel(int(x0), y, c) + f * texel(int(x0) + 1, y, c);
                    } else {
                        // Same sampling down the column, with a step of 1 / (h - 1).
                        const double v = (y + 0.5) / h + (i - r) / double(h - 1);
                        const double py = v * h - 0.5, y0 = std::floor(py), f = py - y0;
                        value = (1 - f) * texel(x, int(y0), c) + f * texel(x, int(y0) + 1, c);
                    }
                    sum += value * kernel[static_cast<size_t>(i)];
                }
                // Each pass rounds to 8 bits before the next pass reads it.
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = toByte(sum);
            }
        }
    }
    return out;
}

// Expected result of gaussianBlurGpu: a 2r + 1 tap kernel pair from gaussKernelPairFloat, applied
// horizontally and then vertically to the bytes of the horizontal pass.
std::vector<unsigned char> blurExpected(const ScopedImage& image, float sigma, int r) {
    const int size = 2 * r + 1;
    std::vector<float> horizontal(static_cast<size_t>(size)), vertical(static_cast<size_t>(size));
    gaussKernelPairFloat(horizontal.data(), vertical.data(), size, sigma, r);
    const int w = image->nWidth, h = image->nHeight;
    return blurPassModel(blurPassModel(bytes(image), w, h, horizontal, r, true), w, h, vertical, r, false);
}

// One surfaceless context for the suite, current on the test thread.
class GpuPath : public ::testing::Test {
protected:
    // Created before the suite's first test and destroyed after its last, so every test in the
    // fixture shares one current context.
    static void SetUpTestSuite() { context_ = std::make_unique<vexatest::SurfacelessContext>(); }
    static void TearDownTestSuite() { context_.reset(); }
    void SetUp() override {
        // Skips instead of failing when no OpenGL ES 2 context can be made on this machine.
        if (!context_->ok()) GTEST_SKIP() << "no OpenGL ES 2 context: " << context_->reason();
    }
    static std::unique_ptr<vexatest::SurfacelessContext> context_;
};
std::unique_ptr<vexatest::SurfacelessContext> GpuPath::context_;

// The nine modes the GPU blend accepts; the refusal test shows that others return 0.
constexpr BlendModeCode kGpuModes[] = {kBlendColorBurn, kBlendColorDodge, kBlendDarken,
                                       kBlendHardLight, kBlendLighten,    kBlendMultiply,
                                       kBlendOverlay,   kBlendScreen,     kBlendSoftLight};

}  // namespace

TEST(GpuSwitch, OffSoEveryDispatcherIsTheCpuOperation) {
    // The GPU path is off in this test, and the default threshold is pinned so a change to it is
    // noticed.
    EXPECT_EQ(gpuEnabled(), 0);
    EXPECT_EQ(gpuThreshold(), 2097152);
    const ScopedImage base = patch(13, 9);
    const ScopedImage layer = patch(13, 9);
    // Reversing the bytes makes the layer differ from the base while keeping its size.
    std::reverse(layer->pData, layer->pData + 13 * 9 * 4);
    for (BlendModeCode mode : {kBlendNormal, kBlendOverlay, kBlendScreen, kBlendVividLight}) {
        ScopedImage viaDispatch = copyOf(base), viaCpu = copyOf(base);
        // Dispatch reports 1 and must match the CPU operation byte for byte in each mode,
        // including modes the GPU does not take.
        EXPECT_EQ(blendLayer(viaDispatch.get(), layer.get(), kChannelsColour, mode, 200), 1);
        blendLayerCpu(viaCpu.get(), layer.get(), kChannelsColour, mode, 200);
        EXPECT_EQ(bytes(viaDispatch), bytes(viaCpu)) << mode;
        ScopedImage rectDispatch = copyOf(base), rectCpu = copyOf(base);
        // Same check for the rectangle form, with all channels and opacity 150.
        EXPECT_EQ(blendLayerRect(rectDispatch.get(), layer.get(), 2, 1, 6, 5, 4, 3, 6, 5, kChannelsAll, mode, 150), 1);
        blendLayerRectCpu(rectCpu.get(), layer.get(), 2, 1, 6, 5, 4, 3, 6, 5, kChannelsAll, mode, 150);
        EXPECT_EQ(bytes(rectDispatch), bytes(rectCpu)) << mode;
    }
    ScopedImage blurDispatch = copyOf(base), blurCpu = copyOf(base);
    gaussianBlurAuto(blurDispatch.get(), kChannelsAll, 1.5f, 3);
    gaussianBlur(blurCpu.get(), kChannelsAll, 1.5f, 3);
    EXPECT_EQ(bytes(blurDispatch), bytes(blurCpu));
    ScopedImage multiDispatch = copyOf(base), multiCpu = copyOf(base);
    multiRadiusBlurAuto(multiDispatch.get(), layer.get(), kChannelsColour, 3);
    multiRadiusBlur(multiCpu.get(), layer.get(), kChannelsColour, 3);
    EXPECT_EQ(bytes(multiDispatch), bytes(multiCpu));
    // Confirms the multi-radius blur changed the image, so the equality above compares real work.
    EXPECT_NE(bytes(multiCpu), bytes(base));
}

TEST(GpuWithoutContext, RefusesOrFinishesWithoutDrawing) {
    ScopedImage base = patch(8, 6);
    const ScopedImage layer = patch(8, 6);
    const std::vector<unsigned char> before = bytes(base);
    // No context is current on this thread outside the GpuPath suite.
    EXPECT_EQ(blendLayerGpu(base.get(), layer.get(), kChannelsAll, kBlendScreen, 255), 0);
    EXPECT_EQ(gaussianBlurGpu(base.get(), kChannelsAll, 1.0f, 2), 0);
    // Nothing to blur: done, unchanged, whatever the context.
    EXPECT_EQ(gaussianBlurGpu(base.get(), kChannelsAll, 1.0f, 0), 1);
    ScopedImage column = patch(1, 6), row = patch(8, 1);
    // Images one pixel wide or one pixel tall also return 1 with no context.
    EXPECT_EQ(gaussianBlurGpu(column.get(), kChannelsAll, 1.0f, 2), 1);
    EXPECT_EQ(gaussianBlurGpu(row.get(), kChannelsAll, 1.0f, 2), 1);
    EXPECT_EQ(bytes(base), before);
    // Called with no arguments it reports 1.
    EXPECT_EQ(multiRadiusBlurGpu(), 1);
}

TEST_F(GpuPath, UnsupportedModesAndUnusableRecordsRefuse) {
    ScopedImage base = patch(8, 6);
    const ScopedImage layer = patch(8, 6);
    const std::vector<unsigned char> before = bytes(base);
    // Modes outside the nine are refused, including the out-of-range -1 and 99.
    for (BlendModeCode mode : {kBlendNormal, kBlendDifference, kBlendVividLight, -1, 99}) {
        EXPECT_EQ(blendLayerGpu(base.get(), layer.get(), kChannelsAll, mode, 255), 0) << mode;
    }
    const ScopedImage other = patch(6, 8);
    // A 6x8 layer against the 8x6 base: mismatched sizes are refused.
    EXPECT_EQ(blendLayerGpu(base.get(), other.get(), kChannelsAll, kBlendScreen, 255), 0);
    EXPECT_EQ(blendLayerGpu(base.get(), nullptr, kChannelsAll, kBlendScreen, 255), 0);
    // A negative radius, a NaN sigma and a null image are refused too, and none of the refusals
    // alter the base.
    EXPECT_EQ(gaussianBlurGpu(base.get(), kChannelsAll, 1.0f, -1), 0);
    EXPECT_EQ(gaussianBlurGpu(base.get(), kChannelsAll, std::numeric_limits<float>::quiet_NaN(), 2), 0);
    EXPECT_EQ(gaussianBlurGpu(nullptr, kChannelsAll, 1.0f, 2), 0);
    EXPECT_EQ(bytes(base), before);
}

TEST_F(GpuPath, TransparentLayerLeavesTheBase) {
    ScopedImage base = patch(7, 5);
    ScopedImage layer = patch(7, 5);
    // Every alpha byte is set to 0, so the layer's weight is zero in every mode.
    for (int i = 3; i < 7 * 5 * 4; i += 4) layer->pData[i] = 0;
    const std::vector<unsigned char> before = bytes(base);
    for (BlendModeCode mode : kGpuModes) {
        // The same base is blended nine times and must survive each one unchanged.
        ASSERT_EQ(blendLayerGpu(base.get(), layer.get(), kChannelsAll, mode, 255), 1) << mode;
        EXPECT_EQ(bytes(base), before) << mode;
    }
}

TEST_F(GpuPath, NineModesFollowTheShaderArithmetic) {
    const ScopedImage original = patch(11, 7);
    ScopedImage layer = patch(11, 7);
    std::reverse(layer->pData, layer->pData + 11 * 7 * 4);
    // Opaque layer pixels too, and the extremes the burn and dodge treat apart.
    for (int p = 0; p < 11 * 4; p += 4) layer->pData[p + 3] = 255;
    // Red 0 in the first pixel reaches burn's s = 0 branch, and red 255 in the second pixel
    // reaches dodge's s = 1 branch.
    layer->pData[0] = 0;
    layer->pData[4] = 255;
    for (BlendModeCode mode : kGpuModes) {
        for (int opacity : {255, 140}) {
            ScopedImage base = copyOf(original);
            // Each mode at full opacity and at 140, always from a fresh copy of the original.
            ASSERT_EQ(blendLayerGpu(base.get(), layer.get(), kChannelBlue, mode, opacity), 1) << mode;
            // No byte may fall more than two levels outside the modelled range.
            EXPECT_EQ(outsideRange(bytes(base), blendExpected(original, layer, mode, opacity)), 0)
                << "mode " << mode << " opacity " << opacity;
        }
    }
    // The rectangle form blends the whole images.
    ScopedImage whole = copyOf(original), rect = copyOf(original);
    blendLayerGpu(whole.get(), layer.get(), kChannelsAll, kBlendScreen, 255);
    EXPECT_EQ(blendLayerRectGpu(rect.get(), layer.get(), 1, 1, 2, 2, 0, 0, 2, 2, kChannelsAll, kBlendScreen, 255), 1);
    EXPECT_EQ(bytes(rect), bytes(whole));
}

TEST_F(GpuPath, BlurFollowsTheShaderArithmetic) {
    struct Case {
        int w, h, r;
        float sigma;
    };
    // The 16x3 case with radius 4 samples past the image's height many times over, so the clamped
    // edges weigh heavily in the vertical pass.
    for (const Case c : {Case{9, 7, 2, 1.5f}, Case{5, 12, 1, 0.8f}, Case{16, 3, 4, 2.5f}}) {
        ScopedImage image = patch(c.w, c.h);
        const std::vector<unsigned char> expected = blurExpected(image, c.sigma, c.r);
        ASSERT_EQ(gaussianBlurGpu(image.get(), kChannelsAll, c.sigma, c.r), 1);
        // Every byte must lie within two levels of the model.
        EXPECT_LE(maxDifference(bytes(image), expected), 2) << c.w << "x" << c.h << " r " << c.r;
    }
}
