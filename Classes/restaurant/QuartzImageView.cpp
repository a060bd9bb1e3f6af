/*
 * Turns a picture into the card's 200-point square photo and draws it tilted on a cream ground,
 * with a white border, an optional strip and an optional caption. A picture given directly is
 * shaped at once. A file or bytes go through photo_, whose "photo" slot keeps only the latest
 * request; its answer replaces image_ and asks for a redraw. drawInContext paints everything
 * inside one saved graphics state, and a touch sends imgTag_ to the weakly held delegate.
 */
#include "Classes/restaurant/QuartzImageView.h"

#include <algorithm>
#include <cmath>

#include "Classes/base/ImageResample.h"
#include "Classes/base/ImageScale.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Text.h"

using namespace kit;

QuartzImageView::QuartzImageView(const Rect& frame) : View(frame) {}

// For 300 x 200 the square is (50, 0, 200, 200); for 200 x 300 it is (0, 50, 200, 200).
Rect QuartzImageView::squareOf(Size s) {
    const double side = std::min(s.width, s.height);
    if (s.width >= s.height) return Rect((s.width - s.height) / 2, 0, side, side);
    return Rect(0, (s.height - s.width) / 2, side, side);
}

ImagePtr QuartzImageView::screenshot(const ImagePtr& image) {
    if (!image) return nullptr;
    return ImageScale::cropImageToRect(image, squareOf(image->size()));
}

ImagePtr QuartzImageView::cardPicture(const ImagePtr& image) {
    if (!image) return nullptr;
    // Cut and scale in one area-averaging pass: the photo placed so that its square fills
    // the card picture. At whole-pixel offsets this is what cutting, then scaling gives.
    const Size shown{image->size().width * image->scale(), image->size().height * image->scale()};
    const Rect square = squareOf(shown);
    ImagePtr card;
    if (square.width() > 0) {
        const double k = kPhotoSide / square.width();
        card = ImageResample::drawOriented(image, Size{kPhotoSide, kPhotoSide},
                                           Rect(-square.x() * k, -square.y() * k, shown.width * k, shown.height * k));
    }
    // If the square has no width or the resample gives nothing, the code falls back to cutting the
    // square in points and then scaling it.
    if (!card) {
        auto cut = screenshot(image);
        card = cut ? ImageScale::scaleToSize(cut, Size{kPhotoSide, kPhotoSide}) : nullptr;
    }
    return card;
}

void QuartzImageView::setCustImg(const ImagePtr& image) {
    // Cancelling the "photo" slot first keeps a decode still running from an earlier path or data
    // call from overwriting this picture.
    photo_.cancel("photo");
    image_ = cardPicture(image);
    setNeedsDisplay();
}

void QuartzImageView::showWhenDecoded(const PictureSource& source) {
    PictureWish wish;
    wish.maxPixels = kOutsideIconPixels;
    // The shaping is part of the request, so the callback receives the finished card and only
    // stores it.
    wish.shape = [](const ImagePtr& picture) { return cardPicture(picture); };
    wish.shapeName = "card";
    // A later call asks for the same slot: this answer then never comes.
    photo_.ask(
        source, wish,
        [this](const ImagePtr& card) {
            image_ = card;
            setNeedsDisplay();
        },
        "photo");
}

void QuartzImageView::setCustImgPath(const std::string& path) { showWhenDecoded(PictureSource::fromFile(path)); }

void QuartzImageView::setCustImgData(std::string_view data) {
    // Bytes without a recognised picture header clear the card at once instead of starting a
    // decode.
    if (!isOutsidePicture(data)) {
        setCustImg(nullptr);
        return;
    }
    showWhenDecoded(PictureSource::fromBytes(std::string(data)));
}

// The dirty rect is ignored; each draw repaints the whole card.
void QuartzImageView::draw(BitmapContext& ctx, const Rect&) { drawInContext(ctx); }

void QuartzImageView::drawInContext(BitmapContext& ctx) {
    const Rect b = bounds();
    ctx.saveGState();
    ctx.setFillColor(Color::fromWords(255, 253, 231));
    ctx.fillRect(Rect(0, 0, b.width(), b.height()));
    // The flip below uses the card image's own height, or 200 before any photo has arrived.
    const double photoHeight = image_ ? image_->size().height : kPhotoSide;
    const bool leansRight = degre_ > 0;
    // The y axis is flipped about the photo height, and then the context is rotated by degre_
    // degrees, converted to radians.
    ctx.translateCTM(0, photoHeight);
    ctx.scaleCTM(1, -1);
    ctx.rotateCTM(double(degre_) * M_PI / 180);
    // A positive tilt places the photo at (25, -34); zero or a negative tilt places it at (10,
    // -10). The strip and caption follow the same choice.
    const Rect photo = leansRight ? Rect(25, -34, kPhotoSide, kPhotoSide) : Rect(10, -10, kPhotoSide, kPhotoSide);
    if (image_) {
        ctx.setShouldAntialias(true);
        ctx.drawImage(photo, image_);
    }
    ctx.setStrokeColor(Color::white());
    ctx.setLineWidth(4);
    ctx.strokeRect(photo);
    if (imageTitleBg_) {
        const Point at = leansRight ? Point{9, -32} : Point{-5, -8};
        ctx.drawImage(Rect(at, imageTitleBg_->size()), imageTitleBg_);
    }
    if (!titleName_.empty()) {
        ctx.setFillColor(Color::fromWords(123, 122, 122));
        // A second translate and flip turn the y axis back so the caption is not drawn mirrored;
        // the rotation still applies.
        ctx.translateCTM(0, photoHeight);
        ctx.scaleCTM(1, -1);
        drawText(ctx, titleName_, leansRight ? Point{33, 206} : Point{18, 182}, Font::systemFont(14));
    }
    // Restoring drops the fill colour, flips and rotation, so nothing leaks into later drawing on
    // the same context.
    ctx.restoreGState();
}

void QuartzImageView::touchesBegan(const Touches& t, const Event& e) {
    View::touchesBegan(t, e);
    // Every touch start reports imgTag_. The delegate is weak, so a touch after it is gone does
    // nothing.
    if (auto d = delegate_.lock()) d->imageChange(imgTag_);
}
