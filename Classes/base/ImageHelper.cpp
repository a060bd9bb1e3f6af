/*
 * Picture helpers over kit's graphics. They scale a picture with its orientation applied, fetch
 * one from a web URL or a bundle resource, and fit one to a maximum size with an optional border,
 * rounded corners and shadow. They can also draw a picture as a solid or gradient-filled mask.
 * Results are drawn into an ImageContextScope whose image is read before the scope ends. The
 * drawInRect helpers draw into whatever ImageContext::current() returns, so they must run inside
 * an open image context.
 */
#include "Classes/base/ImageHelper.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Classes/base/ImageResample.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Path.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/OutsidePictures.h"

using namespace kit;

namespace {

// Orientations are numbered 0 to 7; any other raw value makes scaleAndRotateImage log and return
// null.
bool validOrientation(const ImagePtr& image) {
    const int o = static_cast<int>(image->orientation());
    return o >= 0 && o <= 7;
}

// The four quarter-turn orientations show the stored pixels turned, so the canvas takes the output
// width and height swapped.
bool swapsSides(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
           o == ImageOrientation::RightMirrored;
}

}  // namespace

ImagePtr ImageHelper::scaleAndRotateImage(const ImagePtr& image, double maxResolution, bool onlyWidth) {
    if (!image) return nullptr;
    if (!validOrientation(image)) {
        Log::error("ImageHelper: Invalid image orientation " + std::to_string(int(image->orientation())));
        return nullptr;
    }
    const double w = image->pixelWidth(), h = image->pixelHeight();
    double outW = w, outH = h;
    // With onlyWidth, only a width over the limit is scaled: 4000x3000 at 1000 gives 1000x750,
    // while 800x3000 keeps its size.
    if (onlyWidth) {
        if (maxResolution < w) {
            outW = maxResolution;
            outH = maxResolution * h / w;
        }
    } else if (!(maxResolution >= w && maxResolution >= h)) {
        if (w / h > 1) {
            outW = maxResolution;
            outH = maxResolution * h / w;
        } else {
            outW = maxResolution * w / h;
            outH = maxResolution;
        }
    }
    // The standard orientation matrices: every one of the eight comes out upright.
    const Size canvas = swapsSides(image->orientation()) ? Size{outH, outW} : Size{outW, outH};
    const Rect whole(0, 0, canvas.width, canvas.height);
    // The resampler is tried first. Only when it returns nothing is the picture drawn with
    // ImageContext::drawImage into a new context of the canvas size.
    if (ImagePtr direct = ImageResample::drawOriented(image, canvas, whole)) return direct;
    ImageContextScope scope(canvas);
    if (!scope.context()) return nullptr;
    ImageContext::drawImage(image, whole);
    return scope.image();
}

ImagePtr ImageHelper::scaleAndRotateImage(const ImagePtr& image, double maxResolution) {
    return scaleAndRotateImage(image, maxResolution, false);
}

ImagePtr ImageHelper::imageWithContentsOfURL(const std::string& url) {
    // A blocking fetch on the main thread is refused: debug builds stop at the assert, and release
    // builds log and return null.
    if (RunLoop::isMainThread()) {
        Log::error("ImageHelper: imageWithContentsOfURL called on the main thread");
        assert(!"imageWithContentsOfURL blocks: call it on a worker thread");
        return nullptr;
    }
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) {
        Log::warning("ImageHelper: not an http(s) URL");
        return nullptr;
    }
    auto request = HttpRequest::create(url);
    request->setTimeOutSeconds(kUrlTimeOutSeconds);
    request->setMaxDownloadBytes(kUrlMaxBytes);
    // Time-out, byte cap and failing on HTTP error statuses are all set before the synchronous
    // start, so the fetch is bounded in time and size.
    request->setFailOnHttpError(true);
    if (!request->startSynchronous()) {
        Log::warning("ImageHelper: fetch failed: " + request->error().message);
        return nullptr;
    }
    if (request->responseData().empty()) return nullptr;
    // The bytes are decoded through outside_pictures with a default wish, named by the URL.
    return outside_pictures::decodeHere(PictureSource::fromBytes(request->responseData(), url), PictureWish{});
}

ImagePtr ImageHelper::imageWithResourcesPathCompontent(const std::string& component) {
    auto path = Bundle::main().pathForResource(component, "");
    if (!path) {
        Log::warning("ImageHelper: no resource file " + component);
        return nullptr;
    }
    return Image::fromFile(*path);
}

ImagePtr ImageHelper::aspectScaleToMaxSize(const ImagePtr& image, double maxSize, double borderSize,
                                           std::optional<Color> borderColor, double cornerRadius, Size shadowOffset,
                                           double shadowBlurRadius, std::optional<Color> shadowColor) {
    if (!image || !(maxSize > 0)) return nullptr;
    const Size s = image->size();
    // f is the larger shrink ratio, so the longer side lands on maxSize. 400x200 at 100 gives f 4
    // and a 100x50 picture; 50x25 gives f 0.5 and scales up to 100x50.
    const double f = std::max(s.width / maxSize, s.height / maxSize);
    // A zero-size image gives f 0, and a non-finite ratio fails too; both return null.
    if (!(f > 0) || !std::isfinite(f)) return nullptr;
    const double pw = s.width / f, ph = s.height / f;
    const double b = std::max(0.0, borderSize);
    // The picture is inset by the border on each side, so the canvas is the picture plus twice the
    // border. A negative border counts as none.
    const Rect pictureRect(b, b, pw, ph);

    ImagePtr framed;
    {
        ImageContextScope scope({pw + 2 * b, ph + 2 * b});
        BitmapContext* ctx = scope.context();
        if (!ctx) return nullptr;
        std::optional<Path> rounded;
        if (cornerRadius > 0) {
            // The radius is capped at half the width, floored: pw 100 with radius 80 becomes 50.
            rounded = Path::roundedRect(pictureRect, std::min(cornerRadius, std::floor(pw / 2)));
            ctx->saveGState();
            ctx->addPath(*rounded);
            ctx->clip();
        }
        ImageContext::drawImage(image, pictureRect);
        // The clip is undone before stroking, so the border line is drawn whole, centred on the
        // picture's edge.
        if (rounded) ctx->restoreGState();
        if (b > 0) {
            ctx->setLineWidth(b);
            ctx->setStrokeColor(borderColor.value_or(Color::black()));
            ctx->stroke(rounded ? *rounded : Path::rect(pictureRect));
        }
        framed = scope.image();
    }
    // Without a positive blur radius the framed picture is returned as it is; an offset alone
    // draws no shadow.
    if (!(shadowBlurRadius > 0) || !framed) return framed;

    const Size fs = framed->size();
    // The shadow canvas grows by the blur radius on each side, and the framed picture is drawn at
    // that inset.
    ImageContextScope scope({fs.width + 2 * shadowBlurRadius, fs.height + 2 * shadowBlurRadius});
    BitmapContext* ctx = scope.context();
    if (!ctx) return nullptr;
    ctx->setShadow(shadowOffset, shadowBlurRadius, shadowColor);
    ImageContext::drawImageAtPoint(framed, {shadowBlurRadius, shadowBlurRadius});
    return scope.image();
}

ImagePtr ImageHelper::aspectScaleToMaxSize(const ImagePtr& image, double maxSize, Size shadowOffset,
                                           double blurRadius, std::optional<Color> color) {
    return aspectScaleToMaxSize(image, maxSize, 0, std::nullopt, 0, shadowOffset, blurRadius, color);
}

ImagePtr ImageHelper::aspectScaleToMaxSize(const ImagePtr& image, double maxSize, double cornerRadius) {
    return aspectScaleToMaxSize(image, maxSize, 0, std::nullopt, cornerRadius, {0, 0}, 0, std::nullopt);
}

ImagePtr ImageHelper::aspectScaleToMaxSize(const ImagePtr& image, double maxSize) {
    return aspectScaleToMaxSize(image, maxSize, 0, std::nullopt, 0, {0, 0}, 0, std::nullopt);
}

ImagePtr ImageHelper::aspectScaleToSize(const ImagePtr& image, Size size) {
    if (!image) return nullptr;
    const Size s = image->size();
    // The picture fits inside size and is centred: 400x200 into 100x100 gives f 4 and a 100x50
    // picture at y 25.
    const double f = std::max(s.width / size.width, s.height / size.height);
    if (!(f > 0) || !std::isfinite(f)) return nullptr;
    const double w = s.width / f, h = s.height / f;
    ImageContextScope scope(size);
    if (!scope.context()) return nullptr;
    ImageContext::drawImage(image, Rect((size.width - w) / 2, (size.height - h) / 2, w, h));
    return scope.image();
}

Size ImageHelper::aspectScaleSize(const ImagePtr& image, double maxSize) {
    if (!image || !(maxSize > 0)) return {0, 0};
    const Size s = image->size();
    const double f = std::max(s.width / maxSize, s.height / maxSize);
    // A zero-size image gives {0, 0}.
    if (!(f > 0)) return {0, 0};
    return {s.width / f, s.height / f};
}

namespace {

// The picture as a mask over rect, in a space flipped about rect's middle so the mask
// stands upright and rect maps onto itself.
bool beginMask(BitmapContext* ctx, const ImagePtr& image, const Rect& rect) {
    if (!ctx || !image) return false;
    ctx->saveGState();
    // This maps y to 2·rect.y + rect.height − y. For rect y 10, height 20, y 10 goes to 30 and y
    // 30 to 10, so rect maps onto itself upside down.
    ctx->translateCTM(0, 2 * rect.y() + rect.height());
    ctx->scaleCTM(1, -1);
    ctx->clipToMask(rect, image);
    return true;
}

}  // namespace

void ImageHelper::drawInRect(const ImagePtr& image, const Rect& rect, const Color& color) {
    BitmapContext* ctx = ImageContext::current();
    // beginMask saves the graphics state, and each path past it restores that state once at the
    // end.
    if (!beginMask(ctx, image, rect)) return;
    ctx->setFillColor(color);
    ctx->fillRect(rect);
    ctx->restoreGState();
}

void ImageHelper::drawInRect(const ImagePtr& image, const Rect& rect, const std::vector<Color>& colors) {
    BitmapContext* ctx = ImageContext::current();
    // The colour count is checked before beginMask, so an early return saves no state. Only the
    // first two colours are used, from rect's minY to its maxY, with the fill extended past both
    // ends.
    if (colors.size() < 2 || !beginMask(ctx, image, rect)) return;
    Gradient g{{colors[0], colors[1]}, {0, 1}};
    ctx->clipToRect(rect);
    ctx->drawLinearGradient(g, {rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()},
                            GradientDrawing::DrawsBeforeStartLocation | GradientDrawing::DrawsAfterEndLocation);
    ctx->restoreGState();
}
