// Focus masks of the selective-blur tool: the blurred photo, transparent where it is to
// stay sharp, and the pixel-buffer forms of the same effect.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/face/CircleMaskCanvas.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/mask/VexaFocusMask.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/PixelConvert.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

float radiansOf(double degrees) { return static_cast<float>(degrees * kPi / 180.0); }

int truncated(double v) { return vexa::checkedInt(std::trunc(v)); }

// Lengths and positions of the focus tool lie on the photo; taken within the band limit,
// far beyond any photo, they stay clear of integer overflow.
int toolLength(int v) { return vexa::clampInt(v, -vexa::kMaxBandLength, vexa::kMaxBandLength); }

kit::Size photoSize(const kit::ImagePtr& image) {
    if (!image) return {0, 0};
    return ImageUtil::fixSize(image->size());
}

// Fade-out: opaque white to transparent white; fade-in the other way.
kit::Gradient fade(bool in) {
    const kit::Color opaque = ImageUtil::colorFromInt(0xFFFFFFFFu);
    const kit::Color clear = ImageUtil::colorFromInt(0x00FFFFFFu);
    kit::Gradient g;
    g.colors = in ? std::vector<kit::Color>{clear, opaque} : std::vector<kit::Color>{opaque, clear};
    g.locations = {0.0, 1.0};
    return g;
}

// The photo blurred by the direct Gaussian through a record; nil when it has no pixels.
kit::ImagePtr blurredPhoto(const kit::ImagePtr& image, int sigma, int radius) {
    // A photo stored as the record's bytes is blurred in the picture it becomes, with the
    // record's steps: no record of its own and no copy back.
    if (image && image->scale() == 1.0) {
        const int w = image->pixelWidth(), h = image->pixelHeight();
        kit::PixelFormat packed;
        packed.bytesPerRow = size_t(w) * 4;
        const kit::Size size = photoSize(image);
        if (w > 0 && h > 0 && size.width == w && size.height == h && image->format() == packed) {
            return kit::Image::createFilled(w, h, packed, [&](uint8_t* out) {
                std::memcpy(out, image->bytes(), packed.bytesPerRow * size_t(h));
                vexa::_VexaImage view;
                vexa::initImage(&view, w, h, 32, out);
                vexa::unpremultiplyAlpha(&view);
                vexa::gaussBlurMask(out, w, h, sigma, radius);
                vexa::premultiplyAlpha(&view);
            });
        }
    }
    vexa::_VexaImage record;
    ImageUtil::UIImage2stImage(image, &record);
    if (record.pData != nullptr) vexa::gaussBlurMask(record.pData, record.nWidth, record.nHeight, sigma, radius);
    return ImageUtil::stImage2UIImage(&record);
}

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Once a call, never inside a pixel loop.
void log(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    kit::Log::info(line);
}

// A copy of the photo's premultiplied bytes blurred, masked by `mask`, then mixed onto
// the photo.
template <typename Mask>
kit::ImagePtr blurThroughMask(const kit::ImagePtr& image, int sigma, int radius, Mask mask) {
    if (!image) return nullptr;
    const kit::Size size = photoSize(image);
    const int w = truncated(size.width);
    const int h = truncated(size.height);
    unsigned length = 0;
    unsigned char* sharp = ImageUtil::GetPixData(image, &length);
    if (sharp == nullptr) return image;
    auto* blurred = static_cast<unsigned char*>(std::malloc(length));
    if (blurred == nullptr) {
        std::free(sharp);
        return image;
    }
    std::memcpy(blurred, sharp, length);
    vexa::gaussBlurMask(blurred, w, h, sigma, radius);
    mask(blurred, w, h);
    vexa::mixByMask(sharp, blurred, w, h);
    std::free(blurred);
    return ImageUtil::imageWithBits(sharp, size);
}

// A linear gradient along y from y0 to y1, not extended. The blend touches only the
// strip between the two ends, as a gradient without extension paints nothing beyond them.
void drawRamp(kit::BitmapContext& ctx, const kit::Gradient& g, int y0, int y1, int span) {
    ctx.saveGState();
    const double reach = 4.0 * span + 1;
    ctx.clipToRect(kit::Rect(-reach, std::min(y0, y1), 2 * reach, std::abs(y1 - y0)));
    ctx.drawLinearGradient(g, kit::Point{0, double(y0)}, kit::Point{0, double(y1)}, 0);
    ctx.restoreGState();
}

// The blurred photo on a canvas of `size` (its own size when empty), the disc of radius1 made
// clear and the ring out to radius2 faded to it.
kit::ImagePtr cutRing(const kit::ImagePtr& blurred, int radius1, int radius2, int cenx, int ceny, kit::Size size = {}) {
    if (size.width <= 0 && blurred) size = blurred->size();
    kit::ImageContextScope scope(size);
    kit::BitmapContext* ctx = scope.context();
    if (ctx == nullptr) return nullptr;
    kit::ImageContext::drawImage(blurred, kit::Rect(0, 0, size.width, size.height));
    ctx->setBlendMode(kit::BlendMode::Copy);
    ctx->setFillColor(kit::Color::rgba(1, 1, 1, 0));
    ctx->fillEllipseInRect(kit::Rect(cenx - radius1, ceny - radius1, 2.0 * radius1, 2.0 * radius1));
    ctx->setBlendMode(kit::BlendMode::DestinationIn);
    const kit::Point centre{double(cenx), double(ceny)};
    // Only what the gradient paints is touched: the disc up to its end circle.
    ctx->saveGState();
    ctx->addEllipseInRect(kit::Rect(cenx - radius2, ceny - radius2, 2.0 * radius2, 2.0 * radius2));
    ctx->clip();
    ctx->drawRadialGradient(fade(true), centre, radius1, centre, radius2,
                            kit::GradientDrawing::DrawsBeforeStartLocation);
    ctx->restoreGState();
    return scope.image();
}

}  // namespace

kit::ImagePtr ImageUtil::CreateGaussBlur(const kit::ImagePtr& image, int sigma, int radius) {
    if (!image) return nullptr;
    const kit::Size size = photoSize(image);
    unsigned length = 0;
    unsigned char* bytes = GetPixData(image, &length);
    if (bytes == nullptr) return nullptr;
    vexa::gaussBlurMask(bytes, truncated(size.width), truncated(size.height), sigma, radius);
    return imageWithBits(bytes, size);
}

kit::ImagePtr ImageUtil::createLinearMask(const kit::ImagePtr& image, int inner, int outer, float angle, int cenx,
                                          int ceny, int sigma, int radius) {
    log("createLinearMask inner:%d outer:%d angle:%f cenx:%d ceny:%d sigma:%d radius:%d", inner, outer,
        static_cast<double>(angle), cenx, ceny, sigma, radius);
    if (!image) return nullptr;
    inner = toolLength(inner);
    outer = toolLength(outer);
    const kit::Size size = photoSize(image);
    const kit::ImagePtr blurred = blurredPhoto(image, sigma, radius);
    kit::ImageContextScope scope(size);
    kit::BitmapContext* ctx = scope.context();
    if (ctx == nullptr) return nullptr;
    const float W = static_cast<float>(size.width);
    const float H = static_cast<float>(size.height);
    kit::ImageContext::drawImage(blurred, kit::Rect(0, 0, W, H));
    ctx->setBlendMode(kit::BlendMode::Copy);

    const float hw = W / 2;
    const float hh = H / 2;
    const float dx = static_cast<float>(cenx) - hw;
    const float dy = static_cast<float>(ceny) - hh;
    const float dist = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    const float sx = std::copysign(dist, dx);
    const float sy = std::copysign(dist, dy);
    const int diag = truncated(std::sqrt(static_cast<double>(W) * W + static_cast<double>(H) * H));
    const float half = static_cast<float>(std::sqrt(static_cast<double>(W) * W / 4 + static_cast<double>(H) * H / 4));
    const float theta0 = half > 0 ? static_cast<float>(std::asin(H / (2 * half)) * 180.0 / kPi) : 0.0f;
    const double a = angle;
    bool vertical = false;

    if (a > -0.1 && a < 0.1) {
        ctx->translateCTM(0, hh + sy);
    } else if ((a > -90.1 && a < -80) || (a > 80 && a < 90.1)) {
        vertical = true;
        const double c = 90 - std::fabs(std::trunc(a));
        const double cr = radiansOf(c);
        double base;
        if (a > 0) {
            ctx->rotateCTM(radiansOf(-c));
            base = hw - hh * std::tan(cr);
        } else {
            ctx->rotateCTM(radiansOf(c));
            base = hw + hh * std::tan(cr);
        }
        const float first = static_cast<float>(sx * std::cos(cr));
        const float second = static_cast<float>(std::cos(cr) * base);
        ctx->translateCTM(first + second, 0);
    } else if (a >= -80 && a <= -0.1) {
        ctx->rotateCTM(radiansOf(a));
        const float t = static_cast<float>(half * std::cos(radiansOf(std::fabs(std::trunc(a + 90 - theta0)))));
        log("tx:%f ty:%f", 0.0, static_cast<double>(t));
        ctx->translateCTM(0, t + sy * std::cos(radiansOf(a)));
    } else if (a >= 0.1 && a <= 80) {
        ctx->rotateCTM(radiansOf(a));
        const float t = static_cast<float>(half * std::sin(radiansOf(theta0 - a)));
        log("tx:%f ty:%f", 0.0, static_cast<double>(t));
        ctx->translateCTM(0, t + sy * std::cos(radiansOf(a)));
    }

    // The sharp core: fully transparent.
    ctx->setFillColor(kit::Color::rgba(1, 1, 1, 0));
    if (vertical) ctx->fillRect(kit::Rect(-inner / 2, hh - diag, inner, 3.0 * diag));
    else ctx->fillRect(kit::Rect(hw - diag, -inner / 2, 3.0 * diag, inner));

    // The ramps: existing alpha times the gradient's.
    ctx->setBlendMode(kit::BlendMode::DestinationIn);
    if (vertical) {
        ctx->saveGState();
        ctx->rotateCTM(1.5707964f);
    }
    drawRamp(*ctx, fade(false), -outer / 2, -inner / 2, diag);
    drawRamp(*ctx, fade(true), inner / 2, outer / 2, diag);
    if (vertical) ctx->restoreGState();
    return scope.image();
}

kit::ImagePtr ImageUtil::createCircleMask(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny,
                                          int sigma, int radius) {
    log("createCircleMask radius1:%d radius2:%d cenx:%d ceny:%d sigma:%d radius:%d", radius1, radius2, cenx, ceny,
        sigma, radius);
    if (!image) return nullptr;
    radius1 = toolLength(radius1);
    radius2 = toolLength(radius2);
    cenx = toolLength(cenx);
    ceny = toolLength(ceny);
    const kit::Size size = photoSize(image);
    const int w = truncated(size.width), h = truncated(size.height);
    // The canvas changes only the pixels round the ring; elsewhere it hands back the blurred
    // photo as drawn. A photo drawn as stored has them in its bytes: only the ring's square
    // goes through a canvas of its own.
    const bool plain = image->scale() == 1.0 && image->orientation() == kit::ImageOrientation::Up &&
                       image->pixelWidth() == w && image->pixelHeight() == h;
    if (!plain || radius1 < 0 || radius2 < 0) return vexa::circleMaskOnCanvas(image, radius1, radius2, cenx, ceny, sigma, radius);
    const kit::ImagePtr blurred = blurredPhoto(image, sigma, radius);
    if (!blurred || blurred->pixelWidth() != w || blurred->pixelHeight() != h) return nullptr;
    // Two pixels beyond either disc: the edges' antialiasing stays inside.
    const int reach = std::max(radius1, radius2) + 2;
    const int x0 = std::clamp(cenx - reach, 0, w), x1 = std::clamp(cenx + reach, 0, w);
    const int y0 = std::clamp(ceny - reach, 0, h), y1 = std::clamp(ceny + reach, 0, h);
    kit::ImagePtr ring;
    if (x1 > x0 && y1 > y0) {
        const int rw = x1 - x0, rh = y1 - y0;
        kit::PixelFormat packed;
        packed.bytesPerRow = size_t(rw) * 4;
        const kit::ImagePtr square = kit::Image::createFilled(rw, rh, packed, [&](uint8_t* out) {
            for (int y = 0; y < rh; ++y)
                std::memcpy(out + size_t(y) * rw * 4, blurred->bytes() + (size_t(y0 + y) * w + x0) * 4, size_t(rw) * 4);
        });
        ring = cutRing(square, radius1, radius2, cenx - x0, ceny - y0);
        if (!ring || ring->pixelWidth() != rw || ring->pixelHeight() != rh) return nullptr;
    }
    kit::PixelFormat native;
    native.alpha = kit::AlphaInfo::PremultipliedFirst;
    native.order = kit::ByteOrder::Little32;
    native.bytesPerRow = size_t(w) * 4;
    return kit::Image::createFilled(w, h, native, [&](uint8_t* out) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = out + size_t(y) * w * 4;
            const uint8_t* from = blurred->bytes() + size_t(y) * w * 4;
            if (!ring || y < y0 || y >= y1) {
                kit::pixels::rgbaPremultipliedToNative(from, row, size_t(w));
                continue;
            }
            kit::pixels::rgbaPremultipliedToNative(from, row, size_t(x0));
            std::memcpy(row + size_t(x0) * 4, ring->bytes() + size_t(y - y0) * ring->bytesPerRow(), size_t(x1 - x0) * 4);
            kit::pixels::rgbaPremultipliedToNative(from + size_t(x1) * 4, row + size_t(x1) * 4, size_t(w - x1));
        }
    });
}

namespace vexa {

kit::ImagePtr circleMaskOnCanvas(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny, int sigma,
                                 int radius) {
    if (!image) return nullptr;
    return cutRing(blurredPhoto(image, sigma, radius), radius1, radius2, cenx, ceny, photoSize(image));
}

}  // namespace vexa

kit::ImagePtr ImageUtil::linearBlur(const kit::ImagePtr& image, int inner, int outer, float angle, int cenx, int ceny,
                                    int sigma, int radius) {
    return blurThroughMask(image, sigma, radius, [&](unsigned char* bytes, int w, int h) {
        vexa::linearMask(bytes, w, h, inner, outer, angle, cenx, ceny);
    });
}

kit::ImagePtr ImageUtil::circleBlur(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny,
                                    int sigma, int radius) {
    return blurThroughMask(image, sigma, radius, [&](unsigned char* bytes, int w, int h) {
        vexa::circleMask(bytes, w, h, radius1, radius2, cenx, ceny);
    });
}

kit::ImagePtr ImageUtil::OplinearMask(int width, int height, int inner, int outer, int /*cenx*/, int ceny) {
    inner = toolLength(inner);
    outer = toolLength(outer);
    ceny = toolLength(ceny);
    kit::ImageContextScope scope(kit::Size{double(width), double(height)});
    kit::BitmapContext* ctx = scope.context();
    if (ctx == nullptr) return nullptr;
    ctx->drawLinearGradient(fade(true), kit::Point{0, double(ceny + inner / 2)}, kit::Point{0, double(ceny + outer / 2)},
                            kit::GradientDrawing::DrawsBeforeStartLocation);
    return scope.image();
}
