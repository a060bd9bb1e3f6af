// Every public entry that takes a radius, length, size, strength or position, called with
// each extreme value in turn (the other arguments at what the tools pass) on a small record
// or picture. Each call must come back, leave no undefined behaviour behind (run it under
// the sanitizers) and keep records it refuses untouched.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "VexaImage/VexaAdjust.h"
#include "VexaImage/VexaColorSpace.h"
#include "VexaImage/VexaKernels.h"
#include "VexaImage/VexaSharpen.h"
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/beautify/VexaBeautify.h"
#include "VexaImage/beautify/VexaSkinSteps.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/curves/StopTables.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/face/ImageBorder.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/VexaLooks.h"
#include "VexaImage/mask/VexaFocusMask.h"
#include "VexaImage/selective/VexaSelectiveColor.h"
#include "kit/graphics/BitmapContext.h"
#include "tests/vexa/PictureFixture.h"
#include "tests/vexa/RecordFixture.h"

using namespace vexa;

namespace {

using Args = std::vector<double>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Each argument position is swept through these: the int limits, NaN, both infinities, large
// finite values of both signs, zero and small negatives.
const double kExtremes[] = {INT_MAX, INT_MIN, kNaN, kInf, -kInf, 1e30, -1e30, 0, -1, -50};

// The argument as an int the way a caller's own arithmetic would saturate it.
int I(double v) {
    // NaN becomes 0, anything at or beyond the int limits saturates, and the rest truncates toward
    // zero: 1e30 and +inf give INT_MAX, while −50 stays −50.
    if (std::isnan(v)) return 0;
    if (v >= INT_MAX) return INT_MAX;
    if (v <= INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
float F(double v) {
    // Finite doubles beyond the float range clamp to ±FLT_MAX; infinities and NaN carry over as
    // float infinity and NaN, and other values round to the nearest float, so INT_MAX arrives as
    // 2147483648.0f.
    if (std::fabs(v) > std::numeric_limits<float>::max() && std::isfinite(v))
        return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

// The 9 × 7 size shared by the bench record, guide, picture and byte buffer, and passed as the
// default size arguments.
constexpr int kW = 9;
constexpr int kH = 7;
// Two colour stops at locations 0 and 1, passed with a count of 2 to every gradient and
// radial-stop entry.
const uint32_t kStops[] = {0xFF2040A0u, 0x80FFEEDDu};
const float kLocations[] = {0.0f, 1.0f};

// What one entry gets: a fresh patch record, a guide of its size and a picture.
struct Bench {
    // Every member is built fresh with each Bench, so sweep can give each call its own inputs.
    ScopedImage image = vexatest::patch(kW, kH);
    ScopedImage guide = vexatest::patch(kW, kH);
    kit::ImagePtr picture = picturetest::solid(kW, kH, {200, 120, 40, 255});
    // kW × kH × 4 bytes set to 77, used as the mask buffer by the entries that take raw bytes.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(size_t(kW) * kH * 4, 77);
};

// One public entry: its name for traces and test names, its default arguments (which also fix how
// many positions are swept) and a call that converts each double to the entry's own parameter
// types with I, F or S.
struct Entry {
    std::string name;
    Args defaults;
    std::function<void(Bench&, const Args&)> call;
};

// Builds a size straight from the doubles, so NaN and infinities reach the size-taking calls
// unchanged.
kit::Size S(double w, double h) { return kit::Size{w, h}; }

// Entries that work on ScopedImage records or raw buffers; while one argument is swept, the others
// stay at the defaults listed here.
std::vector<Entry> recordEntries() {
    std::vector<Entry> e;
    // --- record ---
    e.push_back({"createImage", {kW, kH}, [](Bench&, const Args& a) {
                     // Only the size is swept; the record is built and dropped at once.
                     ScopedImage::create(I(a[0]), I(a[1]));
                 }});
    e.push_back({"fetchBlockClamped", {1, 1}, [](Bench& b, const Args& a) {
                     unsigned char block[3 * 3 * 4];
                     // The 3 × 3 block of 4-byte pixels fills the 36-byte buffer; only the block
                     // position is swept.
                     fetchBlockClamped(b.image.get(), block, I(a[0]), I(a[1]), 3, 3, 4);
                 }});
    // --- blurs ---
    e.push_back({"gaussKernelSize", {0, 4}, [](Bench&, const Args& a) { gaussKernelSize(a[0], a[1]); }});
    e.push_back({"gaussianBlur", {4, 10}, [](Bench& b, const Args& a) {
                     gaussianBlur(b.image.get(), kChannelsAll, F(a[0]), I(a[1]));
                 }});
    e.push_back({"gaussianBlurSigma", {4}, [](Bench& b, const Args& a) {
                     gaussianBlurSigma(b.image.get(), kChannelsColour, F(a[0]));
                 }});
    e.push_back({"gaussianBlurAuto", {1.5, 1}, [](Bench& b, const Args& a) {
                     gaussianBlurAuto(b.image.get(), 7, F(a[0]), I(a[1]));
                 }});
    e.push_back({"eyeBlur", {1, 1, 5, 4, 2, 3}, [](Bench& b, const Args& a) {
                     eyeBlur(b.image.get(), I(a[0]), I(a[1]), I(a[2]), I(a[3]), kChannelsColour, F(a[4]), I(a[5]));
                 }});
    e.push_back({"gaussKernelPair", {2, 3}, [](Bench&, const Args& a) {
                     // Both kernel buffers hold 7 entries, the length passed to both builders.
                     int h[7], v[7];
                     float hf[7], vf[7];
                     gaussKernelPairFixed(h, v, 7, F(a[0]), I(a[1]));
                     gaussKernelPairFloat(hf, vf, 7, F(a[0]), I(a[1]));
                 }});
    e.push_back({"multiRadiusBlur", {8}, [](Bench& b, const Args& a) {
                     multiRadiusBlurAuto(b.image.get(), b.guide.get(), kChannelsColour, I(a[0]));
                 }});
    e.push_back({"unsharpMask", {10, 50, 0}, [](Bench& b, const Args& a) {
                     // Takes the raw doubles, so NaN and infinities reach it unconverted.
                     unsharpMask(b.image.get(), kChannelsColour, a[0], a[1], a[2]);
                 }});
    e.push_back({"surfaceBlurWeights", {10}, [](Bench&, const Args& a) {
                     // The table holds the 256 ints the length argument promises.
                     int table[256];
                     surfaceBlurWeights(table, 256, I(a[0]));
                 }});
    e.push_back({"surfaceBlur", {5, 60, 128, 40}, [](Bench& b, const Args& a) {
                     surfaceBlurImage(b.image.get(), I(a[0]), I(a[1]), I(a[2]), I(a[3]));
                 }});
    e.push_back({"surfaceBlurPair", {3, 20}, [](Bench& b, const Args& a) {
                     surfaceBlurPair(b.image.get(), b.guide.get(), I(a[0]), I(a[1]));
                 }});
    e.push_back({"zoomMotionBlur", {0, 0, kW, kH, 4, 3, 40, 1}, [](Bench& b, const Args& a) {
                     zoomMotionBlur(b.image.get(), I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]),
                                    I(a[7]));
                 }});
    e.push_back({"gaussBlurMask", {4, 2}, [](Bench& b, const Args& a) {
                     // The first argument goes in as the raw double; only the second passes
                     // through I.
                     gaussBlurMask(b.bytes.data(), kW, kH, a[0], I(a[1]));
                 }});
    e.push_back({"boxBlurPlane", {2}, [](Bench&, const Args& a) {
                     // A one-byte plane of kW × kH, with src.size() passed as its length.
                     std::vector<unsigned char> src(kW * kH, 9), dst(kW * kH);
                     boxBlurPlane(dst.data(), src.data(), src.size(), kW, kH, I(a[0]));
                 }});
    e.push_back({"filterSketch", {3}, [](Bench& b, const Args& a) { filterSketch(b.image.get(), I(a[0])); }});
    e.push_back({"sharpen", {0, 0, kW, kH, 30}, [](Bench& b, const Args& a) {
                     sharpen(b.image.get(), I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]));
                 }});
    // --- focus masks ---
    e.push_back({"linearBandMask", {12, 20, 6, 4}, [](Bench&, const Args& a) {
                     linearBandMask(I(a[0]), I(a[1]), I(a[2]), I(a[3]));
                 }});
    e.push_back({"rotateMaskBuffer", {30}, [](Bench&, const Args& a) {
                     // Only the angle is swept; the band mask comes from fixed arguments.
                     rotateMaskBuffer(linearBandMask(12, 20, 6, 4), a[0]);
                 }});
    e.push_back({"linearMask", {4, 3, 20, 4, 3}, [](Bench& b, const Args& a) {
                     linearMask(b.bytes.data(), kW, kH, I(a[0]), I(a[1]), F(a[2]), I(a[3]), I(a[4]));
                 }});
    e.push_back({"circleMask", {3, 5, 4, 3}, [](Bench& b, const Args& a) {
                     circleMask(b.bytes.data(), kW, kH, I(a[0]), I(a[1]), I(a[2]), I(a[3]));
                 }});
    // --- skin ---
    e.push_back({"highPass", {2, 128}, [](Bench& b, const Args& a) {
                     // The first argument is passed as the raw double.
                     highPass(b.image.get(), b.guide.get(), a[0], I(a[1]));
                 }});
    e.push_back({"highPassRect", {1, 1, 4, 4, 2, 128}, [](Bench& b, const Args& a) {
                     highPassRect(b.image.get(), b.guide.get(), I(a[0]), I(a[1]), I(a[2]), I(a[3]), a[4], I(a[5]));
                 }});
    e.push_back({"skinToneCurve", {50}, [](Bench& b, const Args& a) {
                     // Both tone-curve variants get the same value on separate records.
                     skinToneCurve(b.image.get(), I(a[0]));
                     skinToneCurve2(b.guide.get(), I(a[0]));
                 }});
    e.push_back({"beautyToned", {50}, [](Bench& b, const Args& a) { beautyToned(b.image.get(), I(a[0])); }});
    e.push_back({"beautySkin", {50, 50, 50, 50}, [](Bench& b, const Args& a) {
                     beautySkin(b.image.get(), I(a[0]), I(a[1]), I(a[2]), I(a[3]));
                     // a[2] reaches only beautySkin; the user variant takes a[0], a[1] and a[3].
                     beautySkinUser(b.guide.get(), I(a[0]), I(a[1]), I(a[3]));
                     beautySkinBlurSteps(I(a[1]));
                     beautySkinHueBalance(I(a[3]));
                 }});
    e.push_back({"smoothSkinParams", {kW, kH}, [](Bench&, const Args& a) { smoothSkinParams(I(a[0]), I(a[1])); }});
    e.push_back({"lightSmooth", {3, 50, 1.5, 128}, [](Bench& b, const Args& a) {
                     skin::lightSmooth(b.image.get(), I(a[0]), I(a[1]), F(a[2]), false, I(a[3]));
                     // a[3] also drives smoothSkinWith on the guide record.
                     skin::smoothSkinWith(b.guide.get(), kBlendNormal, I(a[3]));
                 }});
    e.push_back({"beautyCosmetics", {0}, [](Bench& b, const Args& a) {
                     beautyCosmetics(b.image.get(), b.guide.get(), I(a[0]));
                 }});
    // --- curves and radial stops ---
    e.push_back({"buildCurveTable3", {0, 50, 30, 100}, [](Bench&, const Args& a) {
                     // The table holds 100 ints, the length passed.
                     int table[100];
                     buildCurveTable3(table, 100, I(a[0]), I(a[1]), I(a[2]), I(a[3]));
                 }});
    e.push_back({"applyCurve", {256, 256}, [](Bench& b, const Args& a) {
                     // Three fixed control points; only the last two arguments are swept.
                     int xs[] = {0, 100, 255};
                     int ys[] = {0, 120, 255};
                     applyCurve(b.image.get(), 7, xs, ys, 3, I(a[0]), I(a[1]));
                 }});
    e.push_back({"radialGradientFill", {0, 0, kW, kH, 4, 3, 5}, [](Bench& b, const Args& a) {
                     radialGradientFill(b.image.get(), I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]),
                                        kStops, kLocations, 2);
                 }});
    e.push_back({"radialStops", {5, 8}, [](Bench&, const Args& a) {
                     RadialStops stops;
                     stops.build(I(a[0]), I(a[1]), kStops, kLocations, 2);
                 }});
    e.push_back({"farthestDistance", {0, 0, kW, kH, 4, 3}, [](Bench&, const Args& a) {
                     farthestDistance(I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]));
                     // Widening to int64 before multiplying by 3 keeps INT_MAX × 3 from
                     // overflowing int.
                     radialDistance(static_cast<int64_t>(I(a[4])) * 3, static_cast<int64_t>(I(a[5])) * 3);
                 }});
    e.push_back({"blendRadialGradient", {4, 3, 5, 1, 1, 5, 4, 200}, [](Bench& b, const Args& a) {
                     // a[3] to a[6] reach only the Rect variant on the guide; a[0] to a[2] and
                     // a[7] go to both calls.
                     blendRadialGradient(b.image.get(), I(a[0]), I(a[1]), I(a[2]), kStops, kLocations, 2,
                                         kChannelsColour, kBlendNormal, I(a[7]));
                     blendRadialGradientRect(b.guide.get(), I(a[0]), I(a[1]), I(a[2]), kStops, kLocations, 2, I(a[3]),
                                             I(a[4]), I(a[5]), I(a[6]), kChannelsColour, kBlendNormal, I(a[7]));
                 }});
    // --- blends and adjustments with a position or an amount ---
    e.push_back({"blendLayerRect", {1, 1, 4, 4, 2, 2, 200}, [](Bench& b, const Args& a) {
                     // a[2] and a[3] fill two pairs of parameters, so sweeping either changes both
                     // places at once.
                     blendLayerRect(b.image.get(), b.guide.get(), I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]),
                                    I(a[2]), I(a[3]), kChannelsColour, kBlendNormal, I(a[6]));
                 }});
    e.push_back({"blendColorRect", {1, 1, 4, 4, 200}, [](Bench& b, const Args& a) {
                     blendColorRect(b.image.get(), 10, 20, 30, I(a[0]), I(a[1]), I(a[2]), I(a[3]), kChannelsColour,
                                    kBlendNormal, I(a[4]));
                 }});
    e.push_back({"adjustments", {20}, [](Bench& b, const Args& a) {
                     // One value drives every adjustment below, as an int through I, a float
                     // through F or the raw double. The calls share one record, so each works on
                     // the previous call's output.
                     const int v = I(a[0]);
                     adjustBrightness(b.image.get(), v);
                     adjustContrast(b.image.get(), v);
                     adjustSaturation(b.image.get(), v);
                     adjustSaturationHsl(b.image.get(), v);
                     adjustSaturationReds(b.image.get(), v);
                     saturationBandBlues(b.image.get(), v);
                     shiftYellowTones(b.image.get(), F(a[0]));
                     adjustBrightnessContrastSaturation(b.image.get(), v, v, F(a[0]));
                     adjustLevels(b.image.get(), kChannelsColour, a[0], 255, 1);
                     adjustLevels(b.image.get(), kChannelsColour, 0, 255, a[0]);
                     adjustOutputLevels(b.image.get(), kChannelsColour, a[0], 255);
                     hslColorShift(b.image.get(), 0xFF336699u, v, 1);
                     rotateHueHsl(b.image.get(), F(a[0]));
                     rotateHueHsv(b.image.get(), v);
                     scaleChannels(b.image.get(), v, v, v);
                     blackWhiteMix(b.image.get(), v, v, v, v, v, v);
                     channelRamps(b.image.get(), v, 0, 0, 255, 255, v, 255, 255);
                     // colorBalance takes the raw double in all nine of its swept slots.
                     colorBalance(b.image.get(), a[0], a[0], a[0], a[0], a[0], a[0], a[0], a[0], a[0], 1);
                     blendColor(b.image.get(), v, v, v, kChannelsColour, kBlendNormal, v);
                     blendLayer(b.image.get(), b.guide.get(), kChannelsColour, kBlendNormal, v);
                 }});
    return e;
}

// Entries that take or make kit pictures; some read the bench picture, others only build a new
// image from sizes.
std::vector<Entry> pictureEntries() {
    std::vector<Entry> e;
    e.push_back({"CreateGaussBlur", {4, 2}, [](Bench& b, const Args& a) {
                     ImageUtil::CreateGaussBlur(b.picture, I(a[0]), I(a[1]));
                 }});
    e.push_back({"createLinearMask", {4, 8, 20, 4, 3, 4, 2}, [](Bench& b, const Args& a) {
                     ImageUtil::createLinearMask(b.picture, I(a[0]), I(a[1]), F(a[2]), I(a[3]), I(a[4]), I(a[5]),
                                                 I(a[6]));
                     ImageUtil::linearBlur(b.picture, I(a[0]), I(a[1]), F(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]));
                 }});
    e.push_back({"createCircleMask", {2, 4, 4, 3, 4, 2}, [](Bench& b, const Args& a) {
                     ImageUtil::createCircleMask(b.picture, I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]));
                     ImageUtil::circleBlur(b.picture, I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]));
                 }});
    e.push_back({"OplinearMask", {kW, kH, 2, 4, 4, 3}, [](Bench&, const Args& a) {
                     ImageUtil::OplinearMask(I(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]));
                 }});
    e.push_back({"radial stop masks", {kW, kH}, [](Bench&, const Args& a) {
                     ImageUtil::createDarkCornerMask(I(a[0]), I(a[1]), kStops, kLocations, 2);
                     ImageUtil::createMagickHour(I(a[0]), I(a[1]), kStops, kLocations, 2);
                     // The callback returns a fixed 0.5, so only the sizes vary.
                     ImageUtil::createDazzle(I(a[0]), I(a[1]), kStops, kLocations, 2, [] { return 0.5f; });
                     ImageFilter::createMagicPurpleMask(I(a[0]), I(a[1]));
                 }});
    e.push_back({"createMagickHour blur", {kW, kH, 3}, [](Bench&, const Args& a) {
                     ImageUtil::createMagickHour(I(a[0]), I(a[1]), 0xFFFF8800u, I(a[2]));
                 }});
    e.push_back({"drawCircle", {kW, kH, 1, 1, 5}, [](Bench&, const Args& a) {
                     ImageUtil::drawCircle(S(a[0], a[1]), F(a[2]), F(a[3]), I(a[4]), kit::Color::red());
                 }});
    e.push_back({"picture sizes", {kW, kH}, [](Bench& b, const Args& a) {
                     ImageUtil::fitInSize(b.picture, S(a[0], a[1]));
                     ImageUtil::centerInSize(b.picture, S(a[0], a[1]));
                     ImageUtil::fillSize(b.picture, S(a[0], a[1]));
                     ImageUtil::ScaleSize(b.picture, S(a[0], a[1]));
                     // ScaleImage keeps a fixed target size and sweeps the two factors instead.
                     ImageUtil::ScaleImage(b.picture, S(kW, kH), F(a[0]), F(a[1]));
                     ImageUtil::createRoundedRectImage(b.picture, S(a[0], a[1]));
                     // Casting I's result to unsigned turns the negative extremes into very large
                     // sizes.
                     ImageUtil::CreateMask(static_cast<unsigned>(I(a[0])), static_cast<unsigned>(I(a[1])),
                                           kit::Color::rgba(0, 0, 0, 0));
                 }});
    e.push_back({"zoomMotionBlur picture", {40, 4, 3}, [](Bench& b, const Args& a) {
                     // The order differs from the defaults: a[1] and a[2] follow the rectangle,
                     // and a[0] comes after them.
                     ImageFilter::zoomMotionBlur(b.picture, 0, 0, kW, kH, I(a[1]), I(a[2]), I(a[0]), 1, 0);
                 }});
    e.push_back({"drawColorFever", {4, 3, 5}, [](Bench& b, const Args& a) {
                     ImageFilter::drawColorFever(b.picture, I(a[0]), I(a[1]), I(a[2]), kStops, kLocations, 2);
                 }});
    e.push_back({"createDarkMaskImage", {4, 3, 0, 5}, [](Bench& b, const Args& a) {
                     // a[0] and a[1] make both points, so both move together.
                     ImageFilter::createDarkMaskImage(b.picture, {a[0], a[1]}, {a[0], a[1]}, I(a[2]), I(a[3]), kStops,
                                                      kLocations, 2);
                 }});
    e.push_back({"moreBeaute", {50, 50, 50}, [](Bench& b, const Args& a) {
                     ImageFilter::moreBeaute(b.picture, I(a[0]), I(a[1]), I(a[2]));
                     ImageFilter::moreBeauteUser(b.picture, I(a[0]), I(a[1]), I(a[2]));
                     ImageFilter::lomo4(b.picture, I(a[0]));
                     ImageFilter::whiteBalance(b.picture, F(a[1]));
                 }});
    e.push_back({"changeBrightnessContrastSaturation", {10, 10, 1, 50}, [](Bench& b, const Args& a) {
                     ImageUtil::changeBrightnessContrastSaturation2(b.picture, I(a[0]), I(a[1]), F(a[2]), I(a[3]));
                     ImageUtil::changeBrightnessContrastSaturationSharpen(b.picture, I(a[0]), I(a[1]), F(a[2]),
                                                                           I(a[3]));
                     ImageUtil::changeContrast(b.picture, F(a[1]));
                 }});
    e.push_back({"border bands", {kW, kH, 2, 2}, [](Bench& b, const Args& a) {
                     ImageBorder::createRoundedRectImage(b.picture, S(a[0], a[1]), S(a[2], a[3]),
                                                         kit::Color::rgba(0, 0, 0, 1));
                 }});
    e.push_back({"fixed frame", {kW, kH}, [](Bench& b, const Args& a) {
                     // The bench picture is passed as both images, and nullptr as the second image
                     // in the white variant.
                     ImageBorder::addBlackBackgroundFixedBorder(b.picture, b.picture, S(a[0], a[1]));
                     ImageBorder::addWhiteBackgroundFixedBorder(b.picture, nullptr, S(a[0], a[1]));
                 }});
    e.push_back({"three-part frame", {6}, [](Bench& b, const Args& a) {
                     const kit::ImagePtr part = picturetest::solid(3, 1, {0, 0, 0, 255});
                     ImageBorder::addFixWidthBorder(b.picture, part, part, part, I(a[0]));
                 }});
    e.push_back({"drawGradient", {kW, kH}, [](Bench&, const Args& a) {
                     // The context stays kW × kH while the sizes handed to drawGradient are swept,
                     // negative extremes becoming very large unsigned values.
                     auto ctx = kit::BitmapContext::create(kW, kH);
                     ImageBorder::drawGradient(ctx.get(), static_cast<unsigned>(I(a[0])),
                                               static_cast<unsigned>(I(a[1])), kStops, kLocations, 2);
                 }});
    return e;
}

// Calls the entry once with its defaults, then once per extreme value in each position.
void sweep(const Entry& entry) {
    // Names the entry on every failure reported while this sweep runs.
    SCOPED_TRACE(entry.name);
    {
        Bench bench;
        // The defaults run first, in a fresh Bench.
        entry.call(bench, entry.defaults);
    }
    // Each position in turn takes each of the ten extremes while the others keep their defaults:
    // an entry with n arguments gets 1 + 10n calls, 81 for zoomMotionBlur's eight.
    for (size_t position = 0; position < entry.defaults.size(); ++position) {
        for (double value : kExtremes) {
            // The trace adds the position and value to the entry name, so a failure points to the
            // exact call.
            SCOPED_TRACE("argument " + std::to_string(position) + " = " + std::to_string(value));
            Args args = entry.defaults;
            args[position] = value;
            // A new Bench per call keeps one call's output from feeding the next.
            Bench bench;
            entry.call(bench, args);
        }
    }
}

// Two suites so record entries and picture entries report under separate names.
class RecordSweep : public ::testing::TestWithParam<Entry> {};
class PictureSweep : public ::testing::TestWithParam<Entry> {};

// gtest allows only letters, digits and underscores in parameter names, so everything else is
// dropped, e.g. "three-part frame" becomes "threepartframe"; the results must still differ from
// one entry to another.
std::string entryName(const ::testing::TestParamInfo<Entry>& info) {
    std::string name;
    for (char c : info.param.name)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

}  // namespace

TEST_P(RecordSweep, ExtremeArgumentsComeBack) { sweep(GetParam()); }
TEST_P(PictureSweep, ExtremeArgumentsComeBack) { sweep(GetParam()); }

// Each entry becomes its own test, named by entryName.
INSTANTIATE_TEST_SUITE_P(Entries, RecordSweep, ::testing::ValuesIn(recordEntries()), entryName);
INSTANTIATE_TEST_SUITE_P(Entries, PictureSweep, ::testing::ValuesIn(pictureEntries()), entryName);
