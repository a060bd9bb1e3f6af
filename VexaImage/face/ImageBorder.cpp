/*
 * Frames a photo on bitmap contexts in three ways: solid edge bands painted over the stretched
 * photo, the photo centred on black under a stretched frame picture, or the photo scaled to a
 * fixed width with a repeated side frame. Canvases come from an ImageContextScope, and the scope's
 * image is the result. A refused input or a failed context gives back the photo itself. The Draw
 * helpers wrap each draw in a save and restore of the graphics state, so a scale or translate
 * never carries over to the next draw on the same context.
 */
#include "VexaImage/face/ImageBorder.h"

#include <cmath>
#include <vector>

#include "VexaImage/face/ImageUtil.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"

namespace {

// The frame tool passes the photo's own size as the frame size, so the canvas is the photo;
// the widest pair of its aspect codes (9:16 photo, 16:9 frame) makes it 3.2 times larger.
// A canvas beyond four times the photo's area, or a side beyond a record's, leaves the
// photo unframed.
constexpr double kMaxFrameCanvasGrowth = 4.0;

// Truncates toward zero before the integer check, so 2.9 gives 2 and -2.9 gives -2.
int truncated(double v) { return vexa::checkedInt(std::trunc(v)); }

// A nil picture counts as 0 x 0, so later size tests treat a missing frame part as having no area.
kit::Size sizeOf(const kit::ImagePtr& image) { return image ? image->size() : kit::Size{0, 0}; }

void fillBlack(kit::BitmapContext* ctx, double w, double h) {
    ctx->setFillColor(ImageUtil::colorFromInt(0xff000000u));
    ctx->fillRect(kit::Rect(0, 0, w, h));
}

}  // namespace

kit::ImagePtr ImageBorder::createRoundedRectImage(const kit::ImagePtr& image, kit::Size size, kit::Size border_size,
                                                  const kit::Color& border_color) {
    if (!image) return nullptr;
    const int w = truncated(size.width);
    const int h = truncated(size.height);
    auto ctx = kit::BitmapContext::create(w, h);
    if (!ctx) return nullptr;
    // A band as wide as the picture already covers it, and one of -w covers nothing, as
    // any wider one does.
    const int bw = vexa::clampInt(truncated(border_size.width), -w, w);
    const int bh = vexa::clampInt(truncated(border_size.height), -h, h);
    // The photo is drawn first so the four bands paint over its edges. The corners where bands
    // overlap are painted twice in the same colour.
    ctx->drawImage(kit::Rect(0, 0, w, h), image);
    ctx->setFillColor(border_color);
    ctx->fillRect(kit::Rect(0, 0, w, bh));
    ctx->fillRect(kit::Rect(0, 0, bw, h));
    ctx->fillRect(kit::Rect(w - bw, 0, bw, h));
    ctx->fillRect(kit::Rect(0, h - bh, w, bh));
    return ctx->makeImage();
}

kit::ImagePtr ImageBorder::addBlackBackgroundFixedBorder(const kit::ImagePtr& image, const kit::ImagePtr& frame,
                                                         kit::Size frameSize) {
    const uint32_t colors[] = {0xFF1F1B1Bu, 0xFF000000u};
    const float locations[] = {0.0f, 1.0f};
    return addFixedBorder(image, frame, frameSize, colors, locations, 2);
}

kit::ImagePtr ImageBorder::addWhiteBackgroundFixedBorder(const kit::ImagePtr& image, const kit::ImagePtr& frame,
                                                         kit::Size frameSize) {
    const uint32_t colors[] = {0xFFF5F5F5u, 0xFFFFFFFFu};
    const float locations[] = {0.0f, 1.0f};
    return addFixedBorder(image, frame, frameSize, colors, locations, 2);
}

kit::ImagePtr ImageBorder::addFixedBorder(const kit::ImagePtr& image, const kit::ImagePtr& frameImg, kit::Size frameSize,
                                          const uint32_t* /*bg_colors*/, const float* /*locations*/,
                                          int /*gradient_num*/) {
    if (!image) return nullptr;
    const float fw = static_cast<float>(frameSize.width);
    const float fh = static_cast<float>(frameSize.height);
    const kit::Size frameOwn = sizeOf(frameImg);
    // Proportions from a zero frame size, or a frame picture without area, would divide by zero.
    if (fw == 0.0f || fh == 0.0f || (frameImg && (frameOwn.width == 0 || frameOwn.height == 0))) return image;
    const int W = truncated(image->size().width);
    const int H = truncated(image->size().height);
    int cw, ch;
    // Landscape photos keep their width and portrait or square ones keep their height. For
    // example, W = 400, H = 300 with frame size 300 x 400 gives cw = 400 and ch = trunc(400 * 400
    // / 300) = 533.
    if (W > H) {
        cw = W;
        ch = vexa::checkedInt(fh * static_cast<float>(W) / fw);
    } else {
        cw = vexa::checkedInt(fw * static_cast<float>(H) / fh);
        ch = H;
    }
    // This is checked before any canvas is allocated. In the example, 400 * 533 = 213200 stays
    // under 4 * 120000.
    if (cw > vexa::kMaxSide || ch > vexa::kMaxSide ||
        double(cw) * double(ch) > kMaxFrameCanvasGrowth * double(W) * double(H)) {
        return image;
    }
    kit::ImageContextScope scope(kit::Size{double(cw), double(ch)});
    kit::BitmapContext* ctx = scope.context();
    if (ctx == nullptr) return image;
    fillBlack(ctx, cw, ch);
    // Integer halving centres the photo, and an odd leftover goes to the right or bottom. For
    // example, ch - H = 233 gives an offset of 116.
    DrawImageTranslate(ctx, image, kit::Rect(), static_cast<float>((cw - W) / 2), static_cast<float>((ch - H) / 2));
    if (frameImg) {
        // Scaling by canvas / frame size before drawing the frame at its own size makes it cover
        // exactly cw x ch.
        DrawImageScale(ctx, frameImg, static_cast<float>(cw / frameOwn.width), static_cast<float>(ch / frameOwn.height));
    }
    return scope.image();
}

kit::ImagePtr ImageBorder::addFixWidthBorder(const kit::ImagePtr& image, const kit::ImagePtr& frameTop,
                                             const kit::ImagePtr& frameMiddle, const kit::ImagePtr& frameBotton,
                                             int frameFixedWidth) {
    if (frameFixedWidth < 0 || !image) return image;
    const kit::Size photo = image->size();
    const kit::Size top = sizeOf(frameTop);
    const kit::Size middle = sizeOf(frameMiddle);
    const kit::Size bottom = sizeOf(frameBotton);
    if (top.height + bottom.height > std::trunc(photo.width)) return image;
    // A middle part without height would never fill the side, and a photo without width
    // cannot be scaled.
    if (middle.height <= 0 || middle.width <= 0 || photo.width <= 0) return image;

    const int wc = photo.width < frameFixedWidth ? truncated(photo.width) : frameFixedWidth;
    // The photo's height at the new width. For example, a 1000 x 1500 photo with fixed width 600
    // gives wc = 600 and hs = 900.
    const int hs = truncated(wc * photo.height / photo.width);
    const int m = truncated(hs - top.height - bottom.height);
    const double ratio = m / middle.height;
    const double f = ratio - std::trunc(ratio);
    // The canvas grows by the fractional part of the middle tiles that would fit. With top and
    // bottom 50 and middle height 120, m = 800, ratio = 6.67, f = 0.67, and canvasH = 900 + 80 =
    // 980.
    const int canvasH = hs + truncated(f * middle.height);

    kit::ImageContextScope scope(kit::Size{double(wc), double(canvasH)});
    kit::BitmapContext* ctx = scope.context();
    if (ctx == nullptr) return image;
    fillBlack(ctx, wc, canvasH);
    const float scale = static_cast<float>(wc / photo.width);
    DrawImageScaleTranslate(ctx, image, scale, scale, 0, 0);
    if (frameTop && top.width > 0) DrawImageScale(ctx, frameTop, static_cast<float>(wc / top.width), 1);
    // Tiles run from under the top part to the canvas edge, and the last one may be cut off. Since
    // middle.height is positive, the loop ends.
    for (double y = top.height; y < canvasH; y += middle.height) {
        DrawImageScaleTranslate(ctx, frameMiddle, static_cast<float>(wc / middle.width), 1, 0, static_cast<float>(y));
    }
    if (frameBotton && bottom.width > 0) {
        // The bottom part is drawn after the middle tiles and anchored to the canvas's bottom
        // edge, so it covers the tiles there.
        DrawImageScaleTranslate(ctx, frameBotton, static_cast<float>(wc / bottom.width), 1, 0,
                                static_cast<float>(canvasH - bottom.height));
    }
    return scope.image();
}

void ImageBorder::drawGradient(kit::BitmapContext* context, unsigned width, unsigned height, const uint32_t* bg_colors,
                               const float* locations, int gradient_num) {
    if (context == nullptr || bg_colors == nullptr || gradient_num <= 0) return;
    kit::Gradient g;
    for (int i = 0; i < gradient_num; ++i) {
        g.colors.push_back(ImageUtil::colorFromInt(bg_colors[i]));
        // Without locations the gradient holds only colours, and the spacing is left to kit.
        if (locations != nullptr) g.locations.push_back(locations[i]);
    }
    const unsigned hw = width / 2;
    const unsigned hh = height / 2;
    // Half-diagonal from the centre, so the corners sit at the end location. For example, 300 x
    // 400 gives hw = 150, hh = 200 and radius 250.
    const double radius = std::trunc(std::sqrt(double(hw) * hw + double(hh) * hh));
    const kit::Point centre{double(hw), double(hh)};
    // With both flags, pixels beyond the radius keep the last colour and the centre keeps the
    // first.
    context->drawRadialGradient(g, centre, 0, centre, radius,
                                kit::GradientDrawing::DrawsBeforeStartLocation |
                                    kit::GradientDrawing::DrawsAfterEndLocation);
}

namespace {

// The picture upright at its own size in the transformed user space.
template <typename Transform>
void drawTransformed(kit::BitmapContext* ctx, const kit::ImagePtr& img, Transform transform) {
    if (ctx == nullptr || !img) return;
    // Saving the state keeps the transform local to this one draw, and restoring it afterwards
    // undoes the transform.
    ctx->saveGState();
    transform(*ctx);
    const kit::Size s = img->size();
    ctx->drawImageOriented(kit::Rect(0, 0, s.width, s.height), img);
    ctx->restoreGState();
}

}  // namespace

void ImageBorder::DrawImageTranslate(kit::BitmapContext* context, const kit::ImagePtr& img, kit::Rect /*bounds*/,
                                     float x, float y) {
    // The offset is in the context's current units. The bounds argument plays no part.
    drawTransformed(context, img, [&](kit::BitmapContext& c) { c.translateCTM(x, y); });
}

void ImageBorder::DrawImageScale(kit::BitmapContext* context, const kit::ImagePtr& img, float x, float y) {
    drawTransformed(context, img, [&](kit::BitmapContext& c) { c.scaleCTM(x, y); });
}

void ImageBorder::DrawImageScaleTranslate(kit::BitmapContext* context, const kit::ImagePtr& img, float x, float y,
                                          float ox, float oy) {
    drawTransformed(context, img, [&](kit::BitmapContext& c) {
        c.scaleCTM(x, y);
        // The scale is applied first, so the translation is measured in scaled units. With a y
        // scale of 1, as addFixWidthBorder passes, the vertical offset stays in canvas pixels.
        c.translateCTM(ox, oy);
    });
}
