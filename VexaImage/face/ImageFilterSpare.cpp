// Decorative generators and the spare looks: snow, magic-hour light, party sparkles, the
// Polaroid variant, sunset gradients, ornaments, de-purple, the mirror and the memory dump.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VexaImage/VexaKernels.h"
#include "VexaImage/VexaSharpen.h"
#include "VexaImage/VexaSpareLooks.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/LookFrame.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/ImageContext.h"

using vexa::_VexaImage;
using vexa::checkedInt;
using vexa::ScopedImage;
namespace look = vexa::look;

namespace {

// Drops the fraction toward zero before the check, so 2.9 becomes 2 and -0.7 becomes 0.
int truncated(double v) { return checkedInt(std::trunc(v)); }

// Returns nullptr for an empty size, so a photo with no pixels gives no ground.
kit::ImagePtr solidOfSize(const look::PixelSize& size, uint32_t argb) {
    if (size.empty()) return nullptr;
    return ImageUtil::CreateMask(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height),
                                 ImageUtil::colorFromInt(argb));
}

// The tint step of the three decorative looks: the photo blended onto a ground picture,
// then the record's own steps; the ground converted back (nil when it has no pixels).
template <typename Steps>
kit::ImagePtr tintedGround(const kit::ImagePtr& ground, const kit::ImagePtr& image, vexa::BlendModeCode mode,
                           int opacity, Steps steps) {
    ScopedImage base = look::recordOf(ground);
    ScopedImage photo = look::recordOf(image);
    // The blend and the steps run only when both records exist. A ground without a photo comes
    // back as the plain ground, and no ground gives nullptr.
    if (base && photo) {
        vexa::blendLayer(base.get(), photo.get(), vexa::kChannelsAll, mode, opacity);
        steps(base.get());
    }
    if (!base) return nullptr;
    // Releasing hands the pixel buffer to the conversion below, which takes it over; the
    // ScopedImage no longer frees it.
    _VexaImage record = base.release();
    return ImageUtil::stImage2UIImage(&record);
}

// Flake radii, colours and blurs of the snow, and the counts by the photo's longer side.
struct SnowRow {
    int maxSide;  // rows apply up to this side
    // Flake radius per slot; each flake is drawn as a square of twice this side.
    std::array<int, 10> radii;
    // How many large flakes the right third gets; `small` is how many small ones are scattered
    // over the whole photo.
    int large;
    int small;
};
// Rows ascend by maxSide, and the last one is INT32_MAX, so snowRow's loop finds a row for any
// int. A longer side of 640 skips the 639 row and takes the 749 row: 4 large and 110 small flakes.
constexpr std::array<SnowRow, 4> kSnowRows{{
    {479, {5, 7, 8, 10, 12, 14, 20, 25, 30, 40}, 3, 70},
    {639, {5, 7, 8, 10, 13, 15, 25, 30, 35, 50}, 4, 90},
    {749, {5, 7, 9, 12, 15, 20, 25, 30, 40, 60}, 4, 110},
    {INT32_MAX, {5, 7, 9, 15, 17, 20, 30, 40, 45, 70}, 5, 130},
}};
constexpr std::array<uint32_t, 10> kSnowColors{0xDCFFFFFF, 0xDCFFFFFF, 0x0DCFFFFF, 0xCCFFFFFF, 0xAAFFFFFF,
                                               0xCAFFFFFF, 0x99FFFFFF, 0x66FFFFFF, 0x55FFFFFF, 0x55FFFFFF};
// Gaussian sigma per flake slot, in the same order as the radii and colours.
constexpr std::array<int, 10> kSnowBlurs{2, 3, 4, 4, 4, 4, 4, 3, 2, 2};
// Index table for small flakes: slots 0, 1 and 2 each fill five of the 18 entries, slots 3, 4 and
// 5 one each, and slots 6 to 9 never appear.
constexpr std::array<int, 18> kSmallFlakes{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 4, 5};

// Takes the first row whose maxSide is at least the longer side, so the bounds are inclusive: 479
// still uses the first row.
const SnowRow& snowRow(int longerSide) {
    for (const SnowRow& row : kSnowRows) {
        if (longerSide <= row.maxSide) return row;
    }
    return kSnowRows.back();
}

// Truncates the image's point size to whole units before it is used as a drawing rect.
kit::Size sizeOf(const kit::ImagePtr& image) { return ImageUtil::fixSize(image->size()); }

// One light orb: the gradient around the centre, then white of the alpha only where the
// gradient painted.
void drawOrb(kit::BitmapContext& ctx, const kit::Gradient& gradient, double cx, double cy, double r, double alpha) {
    ctx.drawRadialGradient(gradient, {cx, cy}, 0, {cx, cy}, r, look::kExtendBothEnds);
    // SourceIn keeps the white only where the gradient left alpha, so the fill tints the orb
    // without painting the rest of the ellipse. Resetting to Normal afterwards keeps the next
    // orb's gradient from being clipped the same way.
    ctx.setBlendMode(kit::BlendMode::SourceIn);
    ctx.setFillColor(kit::Color::rgba(1, 1, 1, alpha));
    ctx.fillEllipseInRect(kit::Rect(cx - r, cy - r, 2 * r, 2 * r));
    ctx.setBlendMode(kit::BlendMode::Normal);
}

// A halo square blended at (x, y) from its own top-left corner.
void blendHalo(_VexaImage* photo, int side, uint32_t inner, uint32_t outer, int x, int y, int opacity) {
    const uint32_t colors[] = {inner, outer};
    const float locations[] = {0.0f, 1.0f};
    ScopedImage halo = look::recordOf(ImageUtil::createMagickHour(side, side, colors, locations, 2));
    // Nothing is drawn when the gradient square cannot be made or the photo has no pixels.
    if (!halo || photo->pData == nullptr) return;
    const int w = halo->nWidth, h = halo->nHeight;
    vexa::blendLayerRect(photo, halo.get(), x, y, w, h, 0, 0, w, h, vexa::kChannelsAll, vexa::kBlendLighten, opacity);
}

// One sparkle scatter: `count` draws, sprite indices in `table` of which the first `tableLength`
// are used, and the region x, y, w, h the positions fall in.
struct DazzleCall {
    int count;
    std::array<int, 4> table;
    int tableLength;
    int x, y, w, h;
};

}  // namespace

// Uses the injected `uniform` function when one is set and falls back to ObjVexaMath::random
// otherwise.
float ImageFilter::DecorRandom::nextUniform() const { return uniform ? uniform() : ObjVexaMath::random(); }

// Uses the injected `choice` function when set, else the C library's ::random().
long ImageFilter::DecorRandom::nextChoice() const { return choice ? choice() : ::random(); }

// --- snow ---

kit::ImagePtr ImageFilter::createSnowflake(int width, int height, const kit::Color& color, int blur) {
    // Size must be positive and allocatable. The disc diameter e is three quarters of the smaller
    // half-side: a 20×20 flake gives min(10, 10)·0.75 = 7.5, so e = 7.
    if (width <= 0 || height <= 0 || vexa::bufferSizeFor(width, height, 32) == 0) return nullptr;
    const int e = truncated(std::min(width / 2, height / 2) * 0.75);
    const kit::ImagePtr disc = ImageUtil::drawCircle(kit::Size{double(width), double(height)},
                                                     static_cast<float>(width * 0.5 - e * 0.5),
                                                     static_cast<float>(height * 0.5 - e * 0.5), e, color);
    unsigned length = 0;
    unsigned char* bits = ImageUtil::GetPixData(disc, &length);
    if (bits == nullptr) return nullptr;
    _VexaImage record;
    // The record wraps the same bits, so the blur below works in place on the buffer that
    // imageWithBits then turns into the image. imageWithBits frees the buffer after copying it.
    vexa::initImage(&record, width, height, 32, bits);
    vexa::gaussianBlurSigma(&record, vexa::kChannelsAll, static_cast<float>(blur));
    return ImageUtil::imageWithBits(bits, kit::Size{double(width), double(height)});
}

kit::ImagePtr ImageFilter::addSnow(const kit::ImagePtr& image, const DecorRandom& random) {
    const look::PixelSize size = look::pixelSizeOf(image);
    // The flakes are built from the row chosen by the longer pixel side. A flake that fails to
    // build stays null, and the draw lambda skips it.
    if (size.empty()) return nullptr;
    const int W = size.width, H = size.height;
    const SnowRow& row = snowRow(std::max(W, H));
    std::array<kit::ImagePtr, 10> flakes;
    for (size_t i = 0; i < flakes.size(); ++i) {
        const int d = 2 * row.radii[i];
        flakes[i] = createSnowflake(d, d, ImageUtil::colorFromInt(kSnowColors[i]), kSnowBlurs[i]);
    }
    kit::ImageContextScope scope(kit::Size{double(W), double(H)});
    if (scope.context() == nullptr) return nullptr;
    kit::ImageContext::drawImage(image, kit::Rect(0, 0, W, H));
    auto draw = [](const kit::ImagePtr& flake, double x, double y) {
        if (!flake) return;
        const kit::Size s = sizeOf(flake);
        kit::ImageContext::drawImage(flake, kit::Rect(x, y, s.width, s.height));
    };
    // Large flakes in the right third, top quarter, centred on their point.
    for (int i = 0; i < row.large; ++i) {
        // Each large flake uses two uniforms and one choice, in this order, so an injected
        // generator sees a fixed sequence.
        const double u = random.nextUniform();
        const double v = random.nextUniform();
        // `& 3` keeps the choice to slots 6 to 9, the four largest radii.
        const kit::ImagePtr& flake = flakes[6 + (random.nextChoice() & 3)];
        // u in [0,1) maps into the right third: W = 600 and u = 0.5 give 100 + 400 = 500.
        const int cx = truncated(W * u / 3 + (2 * W) / 3);
        const int cy = truncated(H * v * 0.25);
        if (flake) {
            const kit::Size s = sizeOf(flake);
            draw(flake, cx - s.width * 0.5, cy - s.height * 0.5);
        }
    }
    for (int i = 0; i < row.small; ++i) {
        const double u = random.nextUniform();
        const double v = random.nextUniform();
        // The choice is taken modulo the 18-entry table, so any long value, negative ones included
        // after the unsigned cast, lands on a valid entry.
        const unsigned long pick = static_cast<unsigned long>(random.nextChoice()) % kSmallFlakes.size();
        // Small flakes are placed by their top-left corner, unlike the large ones, which are
        // centred.
        draw(flakes[kSmallFlakes[pick]], truncated(W * u), truncated(H * v));
    }
    return scope.image();
}

kit::ImagePtr ImageFilter::feelgoodSnow(const kit::ImagePtr& image, kit::Size, const DecorRandom& random) {
    const look::PixelSize size = look::pixelSizeOf(image);
    // The photo is overlaid on a flat dark ground at full opacity. The green channel is then
    // raised at the black end and lowered at the white end before the snow goes on.
    const kit::ImagePtr ground = solidOfSize(size, 0xFF3A3A49);
    return addSnow(tintedGround(ground, image, vexa::kBlendOverlay, 255,
                                [](_VexaImage* s) {
                                    // Two separate level passes: the first lifts green's input
                                    // black point to 20, the second caps its output at 200.
                                    vexa::adjustLevels(s, vexa::kChannelGreen, 20, 255, 1.0);
                                    vexa::adjustLevels(s, vexa::kChannelGreen, 0, 200, 1.0);
                                }),
                   random);
}

// --- magic hour ---

kit::ImagePtr ImageFilter::createMagickLight(int width, int height) {
    // Draws onto a transparent canvas, so only the orbs and the corner glow carry alpha for the
    // Lighten blend in addMagickHour.
    if (width <= 0 || height <= 0 || vexa::bufferSizeFor(width, height, 32) == 0) return nullptr;
    auto ctx = look::beginDrawing(width, height);
    if (!ctx) return nullptr;
    const int w = width, h = height;
    const uint32_t orbColors[] = {0xCCFFFFE5, 0x00000000};
    const float orbLocations[] = {0.0f, 1.0f};
    const kit::Gradient orb = look::gradientFromWords(orbColors, orbLocations, 2);
    drawOrb(*ctx, orb, w / 12, h / 17, w / 60, 178 / 255.0);
    // The second orb sits on the line from the first orb, with slope h/2 over w. For w = 840 and h
    // = 1020: 60 + (120 − 70) · 510/840 ≈ 90.36, truncated to 90.
    const double cy2 = std::trunc(h / 17.0 + (w / 7.0 - w / 12.0) * (h * 0.5 / w));
    drawOrb(*ctx, orb, w / 7, cy2, w / 40, 230 / 255.0);
    // (2w/5)/2 is integer arithmetic: w = 840 gives 336/2 = 168.
    drawOrb(*ctx, orb, (2 * w / 5) / 2, h / 4, w / 25, 178 / 255.0);
    const uint32_t glowColors[] = {0xCCFFFFE5, 0x00000000, 0xBF808080};
    const float glowLocations[] = {0.0f, 0.5f, 1.0f};
    // w/2 and h/2 divide as ints before widening, so odd sides lose half a pixel. For 840×1020 the
    // glow radius is trunc(sqrt(420² + 510²)) = 660.
    const double hw = w / 2, hh = h / 2;
    // The glow is centred on the top-left corner and reaches about half the diagonal. Its middle
    // stop is transparent, so it fades out and then back to grey at the edge.
    ctx->drawRadialGradient(look::gradientFromWords(glowColors, glowLocations, 3), {0, 0}, 0, {0, 0},
                            std::trunc(std::sqrt(hw * hw + hh * hh)), look::kExtendBothEnds);
    return ctx->makeImage();
}

kit::ImagePtr ImageFilter::addMagickHour(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* photo) {
        const int W = photo->nWidth, H = photo->nHeight;
        {
            // The inner scope frees the light record before the halos are blended.
            ScopedImage light = look::recordOf(createMagickLight(W, H));
            if (light) vexa::blendLayer(photo, light.get(), vexa::kChannelsAll, vexa::kBlendLighten, 255);
        }
        // For W = 750: s1 = 200 and s3 = 80. The second halo is 120 wide at x = 525 − 40 = 485.
        // The fourth is 48 wide at x = 225 − 6 = 219.
        const int s1 = W * 20 / 75;
        const int s3 = W * 8 / 75;
        blendHalo(photo, s1, 0xFF462C9D, 0xCC462C9D, 7 * W / 10, 5 * H / 10, 255);
        blendHalo(photo, truncated(s1 * 0.6), 0xFF462C9D, 0xCC462C9D, 7 * W / 10 - W * 20 / 375, 5 * H / 10, 100);
        blendHalo(photo, s3, 0xE5543A81, 0xCC543A81, 3 * W / 10, H / 20, 255);
        blendHalo(photo, 3 * s3 / 5, 0xCC543A81, 0xBF543A81, 3 * W / 10 - 3 * s3 / 40, H / 20, 255);
    });
}

kit::ImagePtr ImageFilter::magicHour(const kit::ImagePtr& image, kit::Size) {
    // The photo is darkened onto a flat light ground at 179/255 opacity. Red and green are then
    // levelled between 40 and 235 before the light and halos are added.
    const kit::ImagePtr ground = solidOfSize(look::pixelSizeOf(image), 0xFFFFF9D9);
    return addMagickHour(tintedGround(ground, image, vexa::kBlendDarken, 179, [](_VexaImage* s) {
        vexa::adjustLevels(s, vexa::kChannelRed | vexa::kChannelGreen, 40, 235, 1.0);
    }));
}

// --- party sparkles ---

bool ImageFilter::drawDazzle(_VexaImage* image, const std::vector<kit::ImagePtr>& dazzles, int count,
                             const int* indexs, int indexs_len, int x, int y, int w, int h,
                             const DecorRandom& random) {
    // An empty or null table draws nothing. The function returns true on every path.
    if (indexs == nullptr || indexs_len <= 0) return true;
    for (int n = 0; n < count; ++n) {
        // All three uniforms are drawn before any skip, so each iteration uses the same amount of
        // the random sequence whether or not it draws.
        const double u = random.nextUniform();
        // A uniform number that rounds up to 1 (or a foreign generator) stays inside the table.
        const int slot = std::clamp(truncated(indexs_len * vexa::clampDouble(u, 0, 1)), 0, indexs_len - 1);
        const int index = indexs[slot];
        const double v = random.nextUniform();
        const double t = random.nextUniform();
        // An index outside the sprite vector, or a null sprite, skips this draw instead of
        // stopping the scatter.
        if (index < 0 || static_cast<size_t>(index) >= dazzles.size() || !dazzles[index]) continue;
        ScopedImage sparkle = look::recordOf(dazzles[index]);
        if (!sparkle || image == nullptr || image->pData == nullptr) continue;
        const int sw = sparkle->nWidth, sh = sparkle->nHeight;
        // The offset is x + trunc(w·v), floored at 0.
        int px = std::max(0, truncated(double(x) + std::trunc(w * v)));
        int py = std::max(0, truncated(double(y) + std::trunc(h * t)));
        // A sprite that would reach the right or bottom edge is pulled back so its far side sits
        // on the edge. A region starting at H, as one call in addDazzle does, ends up just inside
        // the bottom.
        if (int64_t{px} + sw >= image->nWidth) px = image->nWidth - sw;
        if (int64_t{py} + sh >= image->nHeight) py = image->nHeight - sh;
        vexa::blendLayerRect(image, sparkle.get(), px, py, sw, sh, 0, 0, sw, sh, vexa::kChannelsAll,
                             vexa::kBlendScreen, 255);
    }
    return true;
}

std::vector<kit::ImagePtr> ImageFilter::createDazzles(int width, int height, const DecorRandom& random) {
    // Sprite sizes scale with the longer side: M = 1500 and scale 25 give c = 50, a 100×100
    // sprite.
    const int M = std::max(width, height);
    struct Sparkle {
        int scale;  // of 750
        uint32_t rgb;
        uint8_t alphas[4];
    };
    static constexpr Sparkle kSparkles[7] = {
        {25, 0x808080, {0xBF, 0xD8, 0xD8, 0}}, {32, 0xF7BE06, {0x99, 0xBF, 0xBF, 0}},
        {32, 0xE1EE0D, {0x99, 0xBF, 0xBF, 0}}, {45, 0x999999, {0xBF, 0xD8, 0xD8, 0}},
        {45, 0xFEEB82, {0xBF, 0xD8, 0xD8, 0}}, {32, 0xC6D70A, {0x99, 0xBF, 0xBF, 0}},
        {37, 0xD1731B, {0x99, 0xBF, 0xBF, 0}},
    };
    const float locations[] = {0.0f, 0.7f, 0.85f, 1.0f};
    std::vector<kit::ImagePtr> sparkles;
    // A non-positive or oversized side returns an empty vector; drawDazzle then skips every index
    // as out of range.
    if (M <= 0 || M > vexa::kMaxSide) return sparkles;
    for (const Sparkle& s : kSparkles) {
        uint32_t colors[4];
        // Each stop's alpha goes in the top byte above the shared 24-bit colour.
        for (int i = 0; i < 4; ++i) colors[i] = (uint32_t{s.alphas[i]} << 24) | s.rgb;
        const int c = M * s.scale / 750;
        // A sprite that cannot be made is left out of the vector, not stored as null.
        if (kit::ImagePtr made = ImageUtil::createDazzle(2 * c, 2 * c, colors, locations, 4, random.uniform)) {
            sparkles.push_back(std::move(made));
        }
    }
    return sparkles;
}

kit::ImagePtr ImageFilter::addDazzle(const kit::ImagePtr& image, const DecorRandom& random) {
    const look::PixelSize size = look::pixelSizeOf(image);
    if (size.empty()) return nullptr;
    const int W = size.width, H = size.height;
    // Every region is derived from the integer image size. Call five, for example, draws three
    // sparkles from sprites 1 to 4 in a W/2 × H/2 box starting at (3W/5, H/4).
    const std::vector<kit::ImagePtr> sparkles = createDazzles(W, H, random);
    const DazzleCall calls[12] = {
        {1, {0}, 1, 0, 0, W / 4, H / 8},
        {1, {1, 2}, 2, 0, H / 4, W / 6, H / 4},
        {1, {1, 2}, 2, W / 5, H / 5, W / 4, H / 4},
        {1, {1, 2}, 2, W / 8, H / 8, W / 4, H / 4},
        {3, {1, 2, 3, 4}, 4, 3 * W / 5, H / 4, W / 2, H / 2},
        {1, {4}, 1, 0, H / 3, W / 10, 2 * H / 9},
        {1, {3, 5}, 2, W / 6, H / 2, W / 6, 2 * H / 9},
        {1, {4}, 1, 2 * W / 9, H / 3, W / 6, 2 * H / 9},
        {1, {3, 4, 5}, 3, 0, 2 * H / 3, W / 10, 2 * H / 9},
        {1, {3, 4, 5}, 3, W / 6, H, W / 6, 2 * H / 9},
        {1, {3, 4, 5}, 3, 2 * W / 9, 2 * H / 3, W / 6, 2 * H / 9},
        {3, {5, 6}, 2, W / 3, 2 * H / 3, 2 * W / 3, H / 2},
    };
    // The calls run in table order and share one generator, so later calls continue its sequence.
    return vexa::withRecord(image, [&](_VexaImage* record) {
        for (const DazzleCall& call : calls) {
            drawDazzle(record, sparkles, call.count, call.table.data(), call.tableLength, call.x, call.y, call.w,
                       call.h, random);
        }
    });
}

kit::ImagePtr ImageFilter::partyDazzle(const kit::ImagePtr& image, kit::Size, const DecorRandom& random) {
    const look::PixelSize size = look::pixelSizeOf(image);
    if (size.empty()) return nullptr;
    const uint32_t colors[] = {0xFF7B0A1A, 0xFF7B0A1A};
    const float locations[] = {0.0f, 1.0f};
    // Two equal stops make the dark-corner mask a uniform ground. The photo is overlaid at 178
    // with no extra steps.
    const kit::ImagePtr ground = ImageUtil::createDarkCornerMask(size.width, size.height, colors, locations, 2);
    return addDazzle(tintedGround(ground, image, vexa::kBlendOverlay, 178, [](_VexaImage*) {}), random);
}

// --- Polaroid variant, sunsets, sharpen ---

kit::ImagePtr ImageFilter::polaroid(const kit::ImagePtr& image, kit::Size) {
    const look::PixelSize size = look::pixelSizeOf(image);
    if (size.empty()) return nullptr;
    const uint32_t colors[] = {0xFFD8E1CF, 0xFFD8E1CF, 0xFF1C540F};
    const float locations[] = {0.0f, 0.5f, 1.0f};
    // a and c are two identical masks: the photo is overlaid onto a, and a is then darkened onto
    // c. Both blends use 178.
    ScopedImage a = look::recordOf(ImageUtil::createDarkCornerMask(size.width, size.height, colors, locations, 3));
    ScopedImage c = look::recordOf(ImageUtil::createDarkCornerMask(size.width, size.height, colors, locations, 3));
    {
        // The photo record lives only inside this scope and is freed before the second blend.
        ScopedImage b = look::recordOf(image);
        if (a && b) vexa::blendLayer(a.get(), b.get(), vexa::kChannelsAll, vexa::kBlendOverlay, 178);
    }
    if (c && a) vexa::blendLayer(c.get(), a.get(), vexa::kChannelsAll, vexa::kBlendDarken, 178);
    // The result is c alone; a missing a or b just leaves the plain mask.
    if (!c) return nullptr;
    _VexaImage record = c.release();
    return ImageUtil::stImage2UIImage(&record);
}

namespace {

kit::ImagePtr sunset(int w, int h, const uint32_t* colors, const float* locations, int count, kit::Point centre,
                     double radius) {
    // Refuses an empty gradient or an unusable size before any context is made.
    if (colors == nullptr || locations == nullptr || count <= 0) return nullptr;
    if (w <= 0 || h <= 0 || vexa::bufferSizeFor(w, h, 32) == 0) return nullptr;
    auto ctx = look::beginDrawing(w, h);
    if (!ctx) return nullptr;
    // The canvas is cleared first, so areas the gradient leaves transparent stay transparent.
    ctx->clearRect(kit::Rect(0, 0, w, h));
    ctx->drawRadialGradient(look::gradientFromWords(colors, locations, count), centre, 0, centre, radius,
                            look::kExtendBothEnds);
    return ctx->makeImage();
}

}  // namespace

// Centre (2w/5, 2h/5) and radius trunc(sqrt((3h/5)² + (3w/5)²)). For 500×1000: a = 600, b = 300,
// radius trunc(670.8) = 670.
kit::ImagePtr ImageFilter::drawSunset(int w, int h, const uint32_t* colors, const float* locations, int gradient_num) {
    // The sides are within kMaxSide here or refused below, so the squares fit 64 bits.
    const int64_t a = int64_t{3} * h / 5, b = int64_t{3} * w / 5;
    return sunset(w, h, colors, locations, gradient_num, {2.0 * w / 5, 2.0 * h / 5},
                  std::trunc(std::sqrt(static_cast<double>(a * a + b * b))));
}

kit::ImagePtr ImageFilter::drawSunset2(int w, int h, const uint32_t* colors, const float* locations,
                                       int gradient_num) {
    // The centre sits just outside the left edge: m = 600 gives (−40, 40) with radius 600. Integer
    // division happens before the conversion to double.
    const int m = std::min(w, h);
    return sunset(w, h, colors, locations, gradient_num, {static_cast<double>(-m / 15), static_cast<double>(m / 15)},
                  m);
}

kit::ImagePtr ImageFilter::sharpenImage(const kit::ImagePtr& image, int percent) {
    // Sharpens the whole record from (0, 0) over its full width and height.
    return vexa::withRecord(image, [percent](_VexaImage* r) {
        vexa::sharpen(r, 0, 0, r->nWidth, r->nHeight, percent);
    });
}

// --- ornament ---

kit::ImagePtr ImageFilter::ornamentComposition(const kit::ImagePtr& image, const kit::ImagePtr& mask, int comOp,
                                               int cutOp, int opacity) {
    // Both parameter sets are logged: first as given, then with the opacity rescaled.
    if (!image || !mask) return nullptr;
    char line[128];
    std::snprintf(line, sizeof line, "before: comOp:%d cutop:%d opacity:%d", comOp, cutOp, opacity);
    kit::Log::info(line);
    // Wide, so no percent overflows; the blend clamps to 0..255.
    const int o = static_cast<int>(std::clamp<int64_t>(int64_t{opacity} * 255 / 100, INT32_MIN, INT32_MAX));
    std::snprintf(line, sizeof line, "ornamentComposition: comOp:%d cutop:%d opacity:%d", comOp, cutOp, o);
    kit::Log::info(line);
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        const int W = photo->nWidth, H = photo->nHeight;
        // L and S are the longer and shorter sides, the squares the ornament is stretched to.
        const int L = std::max(W, H), S = std::min(W, H);
        struct Placement {
            int side;  // the ornament stretched to side x side; 0: its own size
            int sx, sy, sw, sh;
            int dx, dy, dw, dh;
        };
        Placement p{};
        switch (cutOp) {
            case 1:
            // Cases 1 to 7 stretch the ornament to L×L and take a W×H window of it. For 600×800,
            // case 6 starts at sx = 100, the middle 600 columns.
            case 3: p = {L, 0, 0, W, H, 0, 0, W, H}; break;
            case 2: p = {L, L - W, 0, W, H, 0, 0, W, H}; break;
            case 4: p = {L, 0, L - H, W, H, 0, 0, W, H}; break;
            // Case 5 takes a source L wide and squeezes it into W.
            case 5: p = {L, 0, 0, L, H, 0, 0, W, H}; break;
            case 6: p = {L, (L - W) / 2, 0, W, H, 0, 0, W, H}; break;
            case 7: p = {L, 0, (L - H) / 2, W, H, 0, 0, W, H}; break;
            case 8:
            // Cases 8 to 11 use an S×S square placed at a corner of the photo: top-left, top-right
            // (x = W − S) or bottom-left (y = H − S).
            case 9: p = {S, 0, 0, S, S, 0, 0, S, S}; break;
            case 10: p = {S, 0, 0, S, S, W - S, 0, S, S}; break;
            case 11: p = {S, 0, 0, S, S, 0, H - S, S, S}; break;
            // Case 12 keeps the ornament's own size and centres it. A larger ornament gets
            // negative offsets.
            case 12: {
                const look::PixelSize own = look::pixelSizeOf(mask);
                p = {0, 0, 0, own.width, own.height, (W - own.width) / 2, (H - own.height) / 2, own.width,
                     own.height};
                break;
            }
            // An unknown cutOp leaves the photo as it is; withRecord still returns the converted
            // copy.
            default: return;
        }
        ScopedImage ornament = p.side > 0 ? look::stretchedRecord(mask, kit::Size{double(p.side), double(p.side)})
                                          : look::recordOf(mask);
        if (!ornament) return;
        vexa::blendLayerRect(photo, ornament.get(), p.dx, p.dy, p.dw, p.dh, p.sx, p.sy, p.sw, p.sh,
                             vexa::kChannelsAll, comOp, o);
    });
}

// --- de-purple, mirror, memory dump ---

kit::ImagePtr ImageFilter::dePurple(const kit::ImagePtr& image) {
    // The photo goes through the record round trip; vexa::filterDePurple runs in place on the
    // record.
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterDePurple(r); });
}

kit::ImagePtr ImageFilter::tranformImage(const kit::ImagePtr& image, int flat) {
    // `flat` is passed to vexa::flipImage as it stands.
    return vexa::withRecord(image, [flat](_VexaImage* r) { vexa::flipImage(r, flat); });
}

void ImageFilter::dump_mem(const unsigned char* bytes, int length) {
    // Nothing is logged, not even the markers, unless debug logging is on.
    if (!kit::Log::enabled(kit::Log::Level::Debug)) return;
    kit::Log::debug("dump begin2");
    if (bytes != nullptr) {
        int remaining = length;
        // Logs at most five 4-byte groups, starting at the end of the buffer and stepping back.
        // Length 10 logs the bytes at offsets 6 and 2, then stops with 2 bytes left. Lengths under
        // 4 log only the markers.
        for (int group = 0; group < 5 && remaining >= 4; ++group, remaining -= 4) {
            const unsigned char* p = bytes + (remaining - 4);
            char line[40];
            std::snprintf(line, sizeof line, "0x%02X02%02X%02X%02X", p[0], p[1], p[2], p[3]);
            kit::Log::debug(line);
        }
    }
    kit::Log::debug("dump end2");
}
