// Placement of pictures in a size, combining, circles, rounded-rectangle clips and the
// generated radial masks the looks blend over photos.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"

namespace {

// Truncates toward zero, then converts through vexa::checkedInt.
int truncated(double v) { return vexa::checkedInt(std::trunc(v)); }

// Draws into a fresh top-left context of the size; nil when the size has no pixels.
template <typename Draw>
kit::ImagePtr drawInContext(kit::Size size, Draw draw) {
    // The scope's context receives what draw paints. Callers that paint with
    // kit::ImageContext::drawImage ignore the parameter and rely on that context.
    kit::ImageContextScope scope(size);
    kit::BitmapContext* ctx = scope.context();
    if (ctx == nullptr) return nullptr;
    draw(*ctx);
    return scope.image();
}

// colors[i] and locations[i] are read for each stop, so both arrays need count entries. A null
// locations array adds no locations at all.
kit::Gradient stopGradient(const uint32_t* colors, const float* locations, int count) {
    kit::Gradient g;
    for (int i = 0; i < count; ++i) {
        g.colors.push_back(ImageUtil::colorFromInt(colors[i]));
        if (locations != nullptr) g.locations.push_back(locations[i]);
    }
    return g;
}

// Null colours or a count of zero or less is refused; locations may be null.
bool stopsUsable(const uint32_t* colors, int count) { return colors != nullptr && count > 0; }

// The disc of the two magic masks: the ellipse in (0, 0, 2g, 2g) painted black, then the
// gradient drawn only where it is painted.
kit::ImagePtr discMask(int width, int height, int g, const kit::Gradient& gradient, kit::Point centre, double radius,
                       unsigned options) {
    return drawInContext(kit::Size{double(width), double(height)}, [&](kit::BitmapContext& ctx) {
        ctx.setFillColor(kit::Color::black());
        ctx.fillEllipseInRect(kit::Rect(0, 0, 2.0 * g, 2.0 * g));
        ctx.setBlendMode(kit::BlendMode::SourceIn);
        // Without the far extension the gradient paints only up to its end circle, and
        // the blend must leave the rest of the disc as it is.
        if (!(options & kit::GradientDrawing::DrawsAfterEndLocation)) {
            ctx.addEllipseInRect(kit::Rect(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius));
            ctx.clip();
        }
        // The gradient runs from radius 0 at the centre out to the given radius.
        ctx.drawRadialGradient(gradient, centre, 0, centre, radius, options);
    });
}

// With both extensions, pixels past the end circle take the last stop's colour.
constexpr unsigned kExtendBoth =
    kit::GradientDrawing::DrawsBeforeStartLocation | kit::GradientDrawing::DrawsAfterEndLocation;

}  // namespace

// The height step runs first, then the width step; the zero checks avoid dividing by zero.
// Example: 400x300 in a 200x200 box becomes 266.67x200 after the height step, then 200x150. 100x50
// in the same box is unchanged.
kit::Size ImageUtil::fitSize(kit::Size size, kit::Size box) {
    float w = static_cast<float>(size.width);
    float h = static_cast<float>(size.height);
    const float bw = static_cast<float>(box.width);
    const float bh = static_cast<float>(box.height);
    if (h > bh && h != 0.0f) {
        const float f = bh / h;
        w *= f;
        h *= f;
    }
    if (bw <= w && w != 0.0f) {
        const float f = bw / w;
        w *= f;
        h *= f;
    }
    return {w, h};
}

kit::Rect ImageUtil::frameSize(kit::Size size, kit::Size box) {
    const kit::Size fit = fitSize(size, box);
    // Example: a 200x150 fit in a 200x200 box starts at (0, 25).
    const float x = (static_cast<float>(box.width) - static_cast<float>(fit.width)) / 2;
    const float y = (static_cast<float>(box.height) - static_cast<float>(fit.height)) / 2;
    return kit::Rect(x, y, fit.width, fit.height);
}

kit::ImagePtr ImageUtil::fitInSize(const kit::ImagePtr& image, kit::Size size) {
    if (!image) return nullptr;
    return drawInContext(size, [&](kit::BitmapContext&) {
        kit::ImageContext::drawImage(image, frameSize(image->size(), size));
    });
}

kit::ImagePtr ImageUtil::centerInSize(const kit::ImagePtr& image, kit::Size size) {
    if (!image) return nullptr;
    const kit::Size own = image->size();
    return drawInContext(size, [&](kit::BitmapContext&) {
        // When the picture is larger than the size, the offsets go negative and it is cropped
        // equally on both sides.
        const float x = (static_cast<float>(size.width) - static_cast<float>(own.width)) / 2;
        const float y = (static_cast<float>(size.height) - static_cast<float>(own.height)) / 2;
        kit::ImageContext::drawImage(image, kit::Rect(x, y, own.width, own.height));
    });
}

kit::ImagePtr ImageUtil::fillSize(const kit::ImagePtr& image, kit::Size size) {
    if (!image) return nullptr;
    const float w = static_cast<float>(image->size().width);
    const float h = static_cast<float>(image->size().height);
    const float bw = static_cast<float>(size.width);
    const float bh = static_cast<float>(size.height);
    // The larger factor makes the picture cover the box. Example: 400x300 into 200x200 gives s =
    // 0.667, so it is drawn 266.67x200 at x = -33.3 and both sides are cut.
    const float s = std::max(bw / w, bh / h);
    return drawInContext(size, [&](kit::BitmapContext&) {
        kit::ImageContext::drawImage(image, kit::Rect((bw - w * s) / 2, (bh - h * s) / 2, w * s, h * s));
    });
}

kit::ImagePtr ImageUtil::resizeHalf(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    const kit::Size own = image->size();
    // Halving both sides keeps the aspect, so fillSize scales by 0.5 and cuts nothing.
    return fillSize(image, kit::Size{own.width / 2, own.height / 2});
}

kit::ImagePtr ImageUtil::ScaleSize(const kit::ImagePtr& image, kit::Size size) {
    if (!image) return nullptr;
    if (std::fabs(size.width) < 1e-5 || std::fabs(size.height) < 1e-5) return image;
    return drawInContext(size, [&](kit::BitmapContext&) {
        kit::ImageContext::drawImage(image, kit::Rect(0, 0, size.width, size.height));
    });
}

kit::ImagePtr ImageUtil::ScaleImage(const kit::ImagePtr& image, kit::Size size, float x, float y) {
    if (!image) return nullptr;
    // The context takes whole pixels. Whatever the scaled drawing places beyond the size is cut
    // off.
    const kit::Size whole{std::trunc(size.width), std::trunc(size.height)};
    return drawInContext(whole, [&](kit::BitmapContext& ctx) {
        ctx.scaleCTM(x, y);
        kit::ImageContext::drawImageAtPoint(image, kit::Point{0, 0});
    });
}

kit::ImagePtr ImageUtil::CombineImage(const kit::ImagePtr& image, const kit::ImagePtr& img2) {
    if (!image) return nullptr;
    const kit::Size whole{std::trunc(image->size().width), std::trunc(image->size().height)};
    return drawInContext(whole, [&](kit::BitmapContext&) {
        const kit::Rect all(0, 0, whole.width, whole.height);
        kit::ImageContext::drawImage(image, all);
        // The second picture is drawn over the first, stretched to the same rectangle.
        kit::ImageContext::drawImage(img2, all);
    });
}

kit::Color ImageUtil::colorFromInt(uint32_t argb) {
    // Example: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.502.
    return kit::Color::rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                            ((argb >> 24) & 0xFF) / 255.0);
}

kit::ImagePtr ImageUtil::drawCircle(kit::Size size, float x, float y, int r, const kit::Color& color) {
    char line[160];
    // Both lines go to the info log before drawing: the truncated size, then the position and the
    // diameter.
    std::snprintf(line, sizeof line, "drawCircle rect:%dx%d", truncated(size.width), truncated(size.height));
    kit::Log::info(line);
    std::snprintf(line, sizeof line, "x:%f y:%f r:%d", static_cast<double>(x), static_cast<double>(y), r);
    kit::Log::info(line);
    return drawInContext(size, [&](kit::BitmapContext& ctx) {
        // The context is first filled with fully transparent white.
        ctx.setFillColor(kit::Color::rgba(1, 1, 1, 0));
        ctx.fillRect(kit::Rect(0, 0, size.width, size.height));
        ctx.setFillColor(color);
        // The rectangle is r by r, so r is the diameter and (x, y) is the top-left corner.
        ctx.fillEllipseInRect(kit::Rect(x, y, r, r));
    });
}

namespace {

// A premultiplied-first bitmap of the truncated size with the picture drawn as stored,
// through the clip that addClip sets up.
template <typename AddClip>
kit::ImagePtr clippedBitmap(const kit::ImagePtr& image, kit::Size size, AddClip addClip) {
    if (!image) return nullptr;
    kit::PixelFormat format;
    format.alpha = kit::AlphaInfo::PremultipliedFirst;
    // The bitmap takes the truncated size, and the picture is stretched over all of it.
    const int w = truncated(size.width);
    const int h = truncated(size.height);
    auto ctx = kit::BitmapContext::create(w, h, format);
    // A context that cannot be made gives nil.
    if (!ctx) return nullptr;
    addClip(*ctx, w, h);
    ctx->drawImage(kit::Rect(0, 0, w, h), image);
    return ctx->makeImage();
}

}  // namespace

kit::ImagePtr ImageUtil::createRoundedRectImage(const kit::ImagePtr& image, kit::Size size) {
    return clippedBitmap(image, size, [](kit::BitmapContext& ctx, int w, int h) {
        // Built in a space scaled by the corner size, with corner arcs of radius 1.
        const double corner = 6;
        ctx.beginPath();
        // The scale is saved and restored around building the path. The clip and drawImage then
        // use unscaled pixels, while the path keeps the 6x-scaled coordinates it was built with.
        ctx.saveGState();
        ctx.scaleCTM(corner, corner);
        const double fw = w / corner;
        const double fh = h / corner;
        // The path starts at the middle of the right edge. It rounds the bottom-right,
        // bottom-left, top-left and top-right corners in turn, each with radius 1 before scaling.
        ctx.moveTo(fw, fh / 2);
        ctx.addArcToPoint(fw, fh, fw / 2, fh, 1);
        ctx.addArcToPoint(0, fh, 0, fh / 2, 1);
        ctx.addArcToPoint(0, 0, fw / 2, 0, 1);
        ctx.addArcToPoint(fw, 0, fw, fh / 2, 1);
        ctx.closePath();
        ctx.restoreGState();
        ctx.clip();
    });
}

kit::ImagePtr ImageUtil::createNomalRectImage(const kit::ImagePtr& image, kit::Size size) {
    // The empty clip path is taken as no clip: the picture fills the bitmap.
    return clippedBitmap(image, size, [](kit::BitmapContext&, int, int) {});
}

kit::ImagePtr ImageUtil::createDarkCornerMask(int width, int height, const uint32_t* colors, const float* locations,
                                              int gradient_num) {
    if (!stopsUsable(colors, gradient_num)) return nullptr;
    const kit::Gradient g = stopGradient(colors, locations, gradient_num);
    const double hw = width / 2.0;
    const double hh = height / 2.0;
    // The radius is half the diagonal, truncated. Example: 300x200 gives sqrt(150² + 100²) =
    // 180.28, so 180. The centre uses integer halves.
    const double radius = std::trunc(std::sqrt(hw * hw + hh * hh));
    const kit::Point centre{static_cast<double>(width / 2), static_cast<double>(height / 2)};
    return drawInContext(kit::Size{double(width), double(height)}, [&](kit::BitmapContext& ctx) {
        ctx.drawRadialGradient(g, centre, 0, centre, radius, kExtendBoth);
    });
}

kit::ImagePtr ImageUtil::createMagickHour(int width, int height, const uint32_t* colors, const float* locations,
                                          int gradient_num) {
    if (!stopsUsable(colors, gradient_num)) return nullptr;
    // m is width only when width / 2 < height / 2, otherwise height. Example: 300x200 gives m =
    // 200, so the disc fills (0, 0, 200, 200) and the gradient is centred at (150, 100) with
    // radius 100.
    const int m = width / 2 < height / 2 ? width : height;
    const kit::Point centre{static_cast<double>(width / 2), static_cast<double>(height / 2)};
    return discMask(width, height, m / 2, stopGradient(colors, locations, gradient_num), centre, m / 2, kExtendBoth);
}

kit::ImagePtr ImageUtil::createDazzle(int width, int height, const uint32_t* colors, const float* locations,
                                      int gradient_num, const std::function<float()>& random) {
    if (!stopsUsable(colors, gradient_num)) return nullptr;
    // random is called exactly three times, in order, for r1, r2 and r3.
    auto next = [&random] { return static_cast<double>(random ? random() : ObjVexaMath::random()); };
    const double r1 = next();
    const double r2 = next();
    const double r3 = next();
    const int m = width / 2 < height / 2 ? width : height;
    const int g = m / 2;
    // When r1 >= 0.3 the vertical shift gets the larger factor; otherwise the horizontal one does.
    const double k1 = r1 >= 0.3 ? 0.09 : 0.19;
    const double k2 = r1 >= 0.3 ? 0.19 : 0.09;
    // Example: g = 100, r1 = 0.5, r2 = 0.5 and r3 = 1 move the centre right by trunc(10 + 4.5) =
    // 14 and down by trunc(10 + 19) = 29.
    const kit::Point centre{static_cast<double>(width / 2 + truncated(0.1 * g + g * k1 * r2)),
                            static_cast<double>(height / 2 + truncated(0.1 * g + g * k2 * r3))};
    // Only the start extension is requested, so discMask clips the gradient to its end circle.
    return discMask(width, height, g, stopGradient(colors, locations, gradient_num), centre, g,
                    kit::GradientDrawing::DrawsBeforeStartLocation);
}

kit::ImagePtr ImageUtil::createMagickHour(int width, int height, uint32_t color, int blur) {
    // The diameter is the smaller side rounded down to an even number. Example: 301x200 gives 200,
    // and 201x201 also gives 200.
    const int d = 2 * std::min(width / 2, height / 2);
    const kit::ImagePtr disc = drawCircle(kit::Size{double(width), double(height)}, 0, 0, d, colorFromInt(color));
    // The disc is blurred on all channels with blur as the Gaussian sigma. A disc that could not
    // be drawn gives nil.
    return vexa::withRecord(disc, [blur](vexa::_VexaImage* record) {
        vexa::gaussianBlurSigma(record, vexa::kChannelsAll, static_cast<float>(blur));
    });
}
