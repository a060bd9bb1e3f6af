/*
 * Scales, crops, rounds and turns pictures. The drawn scale and crop operations first try
 * ImageResample::drawOriented, which works on the decoded bytes with the orientation applied, and
 * draw through an ImageContextScope only when it returns nullptr. The "ex" variants instead draw
 * the stored bitmap, orientation label ignored, into a fresh ARGB bitmap whose origin is
 * bottom-left. cropCenterSquarePixels copies stored rows and draws nothing, and the turns draw
 * about the centre of a canvas sized to the turned bounding box.
 */
#include "Classes/base/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Classes/base/ImageResample.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/PixelConvert.h"

using namespace kit;

float DegreesToRadians(float degrees) { return float(double(degrees) * M_PI / 180.0); }

namespace {

PixelFormat argbPremultipliedFirst() {
    PixelFormat f;
    f.alpha = AlphaInfo::PremultipliedFirst;
    return f;
}

// An off-screen ARGB bitmap of whole pixels; nullptr for sizes without pixels.
std::unique_ptr<BitmapContext> exBitmap(Size size) {
    // Fractions are cut off, so 10.9 x 4.2 gives a 10 x 4 bitmap; NaN and anything below 1 fail
    // the test and give nullptr.
    const double w = std::trunc(size.width), h = std::trunc(size.height);
    if (!(w >= 1) || !(h >= 1)) return nullptr;
    return BitmapContext::create(int(w), int(h), argbPremultipliedFirst());
}

// The bitmap's size in points, orientation label ignored.
Size storedSize(const ImagePtr& image) {
    // Pixels divided by scale: a 200 x 100 bitmap at scale 2 is 100 x 50 points, whatever
    // orientation it is labelled with.
    return {image->pixelWidth() / image->scale(), image->pixelHeight() / image->scale()};
}

ImagePtr turned(const ImagePtr& image, double radians) {
    if (!image) return nullptr;
    const Size s = image->size();
    // The bounding box of the turned rectangle sizes the canvas, so a 100 x 50 picture turned by a
    // quarter gets a canvas of about 50 x 100.
    const Rect box = AffineTransform::rotation(radians).apply(Rect(0, 0, s.width, s.height));
    ImageContextScope scope(box.size);
    BitmapContext* ctx = scope.context();
    if (!ctx) return nullptr;
    // In the y-down space a positive turn is clockwise as shown.
    ctx->translateCTM(box.width() / 2, box.height() / 2);
    ctx->rotateCTM(radians);
    // Drawn centred on the origin, which the translation put at the canvas centre, so the turn
    // happens about the picture's own centre.
    ImageContext::drawImage(image, Rect(-s.width / 2, -s.height / 2, s.width, s.height));
    return scope.image();
}

}  // namespace

ImagePtr ImageScale::imageAdapterOfName(const std::string& name, const std::string& type) {
    auto path = Bundle::main().pathForResource(name, type);
    if (!path) return nullptr;
    return Image::fromFile(*path);
}

ImagePtr ImageScale::properImageWithName(const std::string& name) {
    ImagePtr image = Image::named(name);
    if (!image) return nullptr;
    const Size s = image->size();
    // Halved in points: a 40 x 30 picture comes back at 20 x 15.
    return scaleToSize(image, {s.width / 2, s.height / 2});
}

ImagePtr ImageScale::scaleToSize(const ImagePtr& image, Size size) { return rescaleImageToSize(image, size); }

ImagePtr ImageScale::rescaleImageToSize(const ImagePtr& image, Size size) {
    if (!image) return nullptr;
    // The whole canvas is the destination. A nullptr from the direct path (enlarging, an
    // unsupported format or out-of-range sizes) leaves the scaling to the drawing context.
    if (ImagePtr direct = ImageResample::drawOriented(image, size, Rect(0, 0, size.width, size.height))) return direct;
    ImageContextScope scope(size);
    if (!scope.context()) return nullptr;
    ImageContext::drawImage(image, Rect(0, 0, size.width, size.height));
    return scope.image();
}

ImagePtr ImageScale::cropImageToRect(const ImagePtr& image, const Rect& rect) {
    if (!image) return nullptr;
    const Rect r = rect.standardized();
    const Size s = image->size();
    // Shifted by the rect's origin so that the rect's top-left lands at the canvas origin: rect
    // (10, 20, 50, 50) draws the picture at (-10, -20).
    const Rect placed(-r.x(), -r.y(), s.width, s.height);
    if (ImagePtr direct = ImageResample::drawOriented(image, r.size, placed)) return direct;
    ImageContextScope scope(r.size);
    if (!scope.context()) return nullptr;
    ImageContext::drawImage(image, placed);
    return scope.image();
}

Size ImageScale::calculateNewSizeForCroppingBox(const ImagePtr& image, Size box) {
    if (!image) return {0, 0};
    const Size s = image->size();
    // Zero, negative or NaN sides give 0 x 0 instead of dividing by zero.
    if (!(s.width > 0) || !(s.height > 0)) return {0, 0};
    // Taller pictures match the box's width and grow in height, others match its height: a 100 x
    // 200 picture for a 50 x 50 box gives 50 x 100.
    if (s.width < s.height) return {box.width, box.width * s.height / s.width};
    return {box.height * s.width / s.height, box.height};
}

ImagePtr ImageScale::cropCenterAndScaleImageToSize(const ImagePtr& image, Size size) {
    // In one pass: the covering size placed so the overflow falls evenly off both sides.
    if (image) {
        const Size box = calculateNewSizeForCroppingBox(image, size);
        // Negative offsets split the overflow evenly: a 50 x 100 box in a 50 x 50 size sits at (0,
        // -25).
        const Rect placed((size.width - box.width) / 2, (size.height - box.height) / 2, box.width, box.height);
        if (ImagePtr direct = ImageResample::drawOriented(image, size, placed)) return direct;
    }
    // The fallback takes two draws, scaling to the box and then cropping its centre. A null image
    // makes the rescale return nullptr, which is passed on.
    ImagePtr scaled = rescaleImageToSize(image, calculateNewSizeForCroppingBox(image, size));
    if (!scaled) return nullptr;
    const Size s = scaled->size();
    return cropImageToRect(scaled, Rect((s.width - size.width) / 2, (s.height - size.height) / 2, size.width,
                                        size.height));
}

ImagePtr ImageScale::exRescaleImageToSize(const ImagePtr& image, Size size) {
    if (!image) return nullptr;
    auto ctx = exBitmap(size);
    if (!ctx) return nullptr;
    // The whole stored bitmap is stretched over every pixel of the new one.
    ctx->drawImage(Rect(0, 0, ctx->width(), ctx->height()), image);
    return ctx->makeImage();
}

ImagePtr ImageScale::exCropImageToRect(const ImagePtr& image, const Rect& rect) {
    if (!image) return nullptr;
    const Rect r = rect.standardized();
    auto ctx = exBitmap(r.size);
    if (!ctx) return nullptr;
    // The bitmap's origin is bottom-left: place the picture so rect's top-left region shows
    // upright, not mirrored.
    const Size s = storedSize(image);
    // With rect (10, 20, 50, 50) on a 100 x 100 picture, y is 70 - 100 = -30, so bitmap rows 0 to
    // 50 counted from the bottom show picture rows 20 to 70 counted from the top. The last term
    // shifts by the height fraction that exBitmap cut off.
    ctx->drawImage(Rect(-r.x(), r.maxY() - s.height - (r.height() - ctx->height()), s.width, s.height), image);
    return ctx->makeImage();
}

ImagePtr ImageScale::exCropCenterAndScaleImageToSize(const ImagePtr& image, Size size) {
    if (!image) return nullptr;
    const Size stored = storedSize(image);
    Size box;
    // The same rule as calculateNewSizeForCroppingBox, but applied to the stored size, not the
    // oriented one.
    if (stored.width < stored.height) box = {size.width, size.width * stored.height / stored.width};
    else box = {size.height * stored.width / stored.height, size.height};
    ImagePtr scaled = exRescaleImageToSize(image, box);
    if (!scaled) return nullptr;
    const Size s = storedSize(scaled);
    return exCropImageToRect(scaled, Rect((s.width - size.width) / 2, (s.height - size.height) / 2, size.width,
                                          size.height));
}

ImagePtr ImageScale::cropCenterOfImage(const ImagePtr& image) {
    if (!image) return nullptr;
    const Size s = image->size();
    // A wide picture keeps its full height, and equal strips go from left and right: 300 x 200
    // gives rect (50, 0, 200, 200).
    if (s.width > s.height) return cropImageToRect(image, Rect((s.width - s.height) / 2, 0, s.height, s.height));
    return cropImageToRect(image, Rect(0, (s.height - s.width) / 2, s.width, s.width));
}

ImagePtr ImageScale::cropCenterSquarePixels(const ImagePtr& image) {
    if (!image) return nullptr;
    const auto layout = pixels::layoutOf(image->format());
    // A format with no known byte layout falls back to the drawn crop.
    if (!layout) return cropCenterOfImage(image);
    const int w = image->pixelWidth(), h = image->pixelHeight(), side = std::min(w, h);
    // Already square: the same picture is returned and nothing is copied.
    if (side == w && side == h) return image;
    const size_t bpp = size_t(layout->bytesPerPixel), row = size_t(side) * bpp;
    // The offsets round down, so a 5 x 2 bitmap keeps columns 1 and 2.
    const size_t x0 = size_t(w - side) / 2, y0 = size_t(h - side) / 2;
    PixelFormat format = image->format();
    format.bytesPerRow = row;
    std::vector<uint8_t> bytes(row * size_t(side));
    for (size_t y = 0; y < size_t(side); ++y)
        std::memcpy(bytes.data() + y * row, image->bytes() + (y0 + y) * image->bytesPerRow() + x0 * bpp, row);
    return Image::create(side, side, format, std::move(bytes), image->scale(), image->orientation());
}

ImagePtr ImageScale::createRoundedRectImage(const ImagePtr& image, Size size) {
    if (!image) return nullptr;
    auto ctx = exBitmap(size);
    if (!ctx) return nullptr;
    // W and H are the whole-pixel sizes that exBitmap produced.
    const double W = ctx->width(), H = ctx->height();
    // Traced in a space scaled by 5, so arcs of radius 1 make 5-pixel corners.
    ctx->saveGState();
    ctx->scaleCTM(5, 5);
    const double fw = W / 5, fh = H / 5;
    // The path starts mid-right and each arc rounds one corner with radius 1, which is 5 pixels
    // after the scale.
    ctx->moveTo(fw, fh / 2);
    ctx->addArcToPoint(fw, fh, fw / 2, fh, 1);
    ctx->addArcToPoint(0, fh, 0, fh / 2, 1);
    ctx->addArcToPoint(0, 0, fw / 2, 0, 1);
    ctx->addArcToPoint(fw, 0, fw, fh / 2, 1);
    ctx->closePath();
    // The restore undoes the scale before the picture is drawn, so the picture fills the full W x
    // H.
    ctx->restoreGState();
    ctx->clip();
    ctx->drawImage(Rect(0, 0, W, H), image);
    return ctx->makeImage();
}

ImagePtr ImageScale::rotateUIImage(const ImagePtr& image, float angleDegrees) {
    // 0.017453292 is pi/180 in single precision, so the result can differ slightly from
    // rotateImage's.
    const float radians = angleDegrees * 0.017453292f;
    return turned(image, radians);
}

ImagePtr ImageScale::rotateImage(const ImagePtr& image, float degrees) {
    return turned(image, DegreesToRadians(degrees));
}

ImagePtr ImageScale::imageRotated(const ImagePtr& image, double) {
    if (!image) return nullptr;
    // Nothing is redrawn: the stored bitmap comes back with the label Right and scale 1.
    return image->withScaleAndOrientation(1.0, ImageOrientation::Right);
}

ImagePtr ImageScale::whiteImage() {
    ImageContextScope scope({5, 5});
    BitmapContext* ctx = scope.context();
    if (!ctx) return nullptr;
    // Both stops are white and the options extend the fill past both ends, so the whole 5 x 5
    // canvas is white.
    Gradient g{{Color::white(), Color::white()}, {0, 1}};
    ctx->drawLinearGradient(g, {0, 0}, {0, 5},
                            GradientDrawing::DrawsBeforeStartLocation | GradientDrawing::DrawsAfterEndLocation);
    return scope.image();
}
