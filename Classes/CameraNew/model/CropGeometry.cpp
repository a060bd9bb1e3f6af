/*
 * Works out the crop screens' geometry from the photo's size. The box sizes for each step are
 * fixed first, then the photo frame is fitted, snapped under the box or re-fitted after a turn.
 * The box on screen is mapped onto picture pixels, and cutInside copies those pixels out. ratioCut
 * runs ratioCutRect, then cutInside, then shrinks the result to 640 if it is larger; rotatedCut
 * turns the picture before cutting. The box and shade pictures are drawn into an image context.
 * Every function works only on its arguments and keeps no state.
 */
#include "Classes/CameraNew/model/CropGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Classes/base/ImageScale.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/QuarterTurn.h"

namespace crop_geometry {

namespace {

bool usable(const kit::Rect& r) {
    // Non-finite values or zero sizes are refused here, so the later divisions by the frame's
    // width and height cannot hit zero.
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height()) &&
           r.width() > 0 && r.height() > 0;
}

// Both values are compared as floats, so a target written as 1.3333334 matches a double 4/3.
bool near(double r, double target, double tolerance) { return std::fabs(float(r) - float(target)) < tolerance; }

}  // namespace

Boxes firstStepBoxes(kit::Size photo) {
    Boxes b;
    const double W = photo.width, H = photo.height;
    // A zero, negative or NaN size returns all-zero boxes.
    if (!(W > 0 && H > 0)) return b;
    // Photos within 10% of square get fixed sizes. For landscape 4000 x 2000, box43 becomes 213.33
    // x 160, box169 284.44 x 160, side 160 and photoView 320 x 160.
    if (std::fabs(W / H - 1) < 0.1) {
        b.side = 320;
        b.box43 = {320, 240};
        b.box169 = {320, 180};
        b.photoView = {320, 320};
    } else if (W > H) {
        b.box43 = {320, 240};
        if (W > 4 * H / 3) {
            b.box43.height = 320 * H / W;
            b.box43.width = b.box43.height * 4 / 3;
        }
        b.box169 = {320, 180};
        if (W > 16 * H / 9) {
            b.box169.height = 320 * H / W;
            b.box169.width = b.box169.height * 16 / 9;
        }
        b.side = 320 * H / W;
        b.photoView = {320, 320 * H / W};
    } else {
        // 318.75 and 239.0625 are 425 x 0.75 and 425 x 0.5625. For portrait 1000 x 2000, box43
        // becomes 212.5 x 283.33, box169 212.5 x 377.78 and side 212.5.
        b.box43 = {318.75, 425};
        if (W / H < 0.75) {
            b.box43.width = 425 * W / H;
            b.box43.height = b.box43.width * 4 / 3;
        }
        b.box169 = {239.0625, 425};
        if (W / H < 0.5625) {
            b.box169.width = 425 * W / H;
            b.box169.height = b.box169.width * 16 / 9;
        }
        b.side = 425 * W / H;
        b.photoView = {425 * W / H, 425};
    }
    return b;
}

SecondStepBoxes secondStepBoxes(kit::Size photo, double S, double T) {
    SecondStepBoxes out;
    Boxes& b = out.boxes;
    const double W = photo.width, H = photo.height;
    if (!(W > 0 && H > 0)) return out;
    // Here square means within 3 pixels, not within a ratio as in the first step.
    if (std::fabs(W - H) < 3) {
        b.side = S;
        b.box43 = {S, 0.75 * S};
        b.box169 = {S, 0.5625 * S};
        b.photoView = {S, S};
    } else if (W > H) {
        b.box43 = {S, 0.75 * S};
        if (W > 4 * H / 3) {
            b.box43.height = S * H / W;
            b.box43.width = b.box43.height * 4 / 3;
        }
        b.box169 = {S, 0.5625 * S};
        if (W > 16 * H / 9) {
            b.box169.height = S * H / W;
            b.box169.width = b.box169.height * 16 / 9;
        }
        b.side = S * H / W;
        b.photoView = {S, S * H / W};
    } else {
        // Portrait boxes are sized against T, but side and photoView against S.
        b.box43 = {0.75 * T, T};
        if (H > 4 * W / 3) {
            b.box43.width = T * W / H;
            b.box43.height = b.box43.width * 4 / 3;
        }
        b.box169 = {0.5625 * T, T};
        if (H > 16 * W / 9) {
            b.box169.width = T * W / H;
            b.box169.height = b.box169.width * 16 / 9;
        }
        b.side = S * W / H;
        b.photoView = {S * W / H, S};
    }
    // Only pictures under 639.5 on both sides are scaled: 480 x 360 gives 0.75. Side and boxes
    // shrink with it, but photoView does not.
    if (W < 639.5 && H < 639.5) out.scale = std::max(W, H) / 640;
    // A scale of 0.01 or below, such as 0.00625 for a 4 x 3 picture, leaves the boxes unscaled.
    if (std::fabs(out.scale) > 0.01 && out.scale != 1) {
        b.side *= out.scale;
        b.box43 = {b.box43.width * out.scale, b.box43.height * out.scale};
        b.box169 = {b.box169.width * out.scale, b.box169.height * out.scale};
    }
    return out;
}

kit::Rect aspectFit(const kit::Rect& layout, kit::Size photo, bool whole) {
    if (!(photo.width > 0 && photo.height > 0)) return layout;
    // A layout of 320 x 425 and a photo of 640 x 480 give f = min(0.5, 0.885) = 0.5, so the photo
    // becomes 320 x 240, centred in the layout.
    double f = std::min(layout.width() / photo.width, layout.height() / photo.height);
    // A photo that already fits keeps f = 1, so it is never enlarged.
    if (photo.width <= layout.width() && photo.height <= layout.height()) f = 1;
    double w = photo.width * f, h = photo.height * f;
    if (whole) {
        w = std::trunc(w);
        h = std::trunc(h);
    }
    // Width and height are set first, then the result is placed around the layout's centre.
    const kit::Point c{layout.x() + layout.width() / 2, layout.y() + layout.height() / 2};
    return {c.x - w / 2, c.y - h / 2, w, h};
}

kit::Size fitToArea(kit::Size frame) {
    const double w = frame.width, h = frame.height;
    // 0.7529412 is 320 / 425, the area's own ratio. Wider frames fill the width and taller ones
    // fill the height.
    if (!(w > 0 && h > 0)) return frame;
    if (w / h > 0.7529412) return {320, 320 * h / w};
    return {425 * w / h, 425};
}

kit::Rect coverSnap(const kit::Rect& photo, const kit::Rect& box) {
    double x = photo.x(), y = photo.y();
    const double w = photo.width(), h = photo.height();
    // The right and bottom edges are handled first, and the left and top clamps after them take
    // priority. With photo x -100, w 400 and box x 10, w 300, the gap is -10 and x moves to -90. A
    // gap of -10.6 moves it only 10.
    double gap = (x + w) - (box.x() + box.width());
    if (gap < 0) x += std::fabs(std::trunc(gap));
    gap = (y + h) - (box.y() + box.height());
    if (gap < 0) y += std::fabs(std::trunc(gap));
    if (x > box.x()) x = box.x();
    if (y > box.y()) y = box.y();
    return {x, y, w, h};
}

TurnFit refitAfterTurn(kit::Size frame, const Boxes& before) {
    TurnFit out{frame, before};
    Boxes& b = out.boxes;
    double w = frame.width, h = frame.height;
    if (!(w > 0 && h > 0)) return out;
    // Near-square frames, down to 0.1 below equal, take the landscape branch. Afterwards w and h
    // become the fitted size, which the portrait test then checks.
    if (w > h - 0.1) {
        out.photoView = {320, 320 * h / w};
        b.side = out.photoView.height;
        const double r = out.photoView.width / out.photoView.height;
        // The ratio bands overlap, and the later assignment wins. r = 1.33 meets both the second
        // and third tests and ends with 320 x 240 and 320 x 180. Ratios outside every band keep
        // the sizes given.
        if (r > 1.7677778) {
            b.box43 = {b.side * 4 / 3, b.side};
            b.box169 = {b.side * 16 / 9, b.side};
        }
        if (r > 1.3233333 && r < 1.7777778) {
            b.box43 = {b.side * 4 / 3, b.side};
            b.box169 = {320, 180};
        }
        if (r > 0.9 && r < 1.3333334) {
            b.box43 = {320, 240};
            b.box169 = {320, 180};
        }
        w = out.photoView.width;
        h = out.photoView.height;
    }
    if (w < h) {
        out.photoView = {425 * w / h, 425};
        b.side = out.photoView.width;
        const double r = out.photoView.height / out.photoView.width;
        if (r > 1.7677778) {
            b.box43 = {b.side, b.side * 4 / 3};
            b.box169 = {b.side, b.side * 16 / 9};
        }
        if (r > 1.3233334 && r < 1.7777778) {
            b.box43 = {b.side, b.side * 4 / 3};
            b.box169 = {239.0625, 425};
        }
        if (r > 1 && r < 1.3333334) {
            b.box43 = {318.75, 425};
            b.box169 = {239.0625, 425};
        }
    }
    return out;
}

std::optional<kit::Rect> ratioCutRect(const kit::Rect& photo, const kit::Rect& box, kit::Size picture) {
    if (!usable(photo) || !usable(box) || !(picture.width > 0 && picture.height > 0)) return std::nullopt;
    const double Iw = picture.width, Ih = picture.height;
    // The box's offset and size are mapped from frame points to picture pixels by the
    // frame-to-picture ratio. For a 320 x 240 frame over a 1280 x 960 picture, a full box maps to
    // 1280 x 960. The width and height are capped at the picture's size, but x and y are not
    // clamped.
    const double x = (box.x() - photo.x()) / photo.width() * Iw;
    const double y = (box.y() - photo.y()) / photo.height() * Ih;
    double w = std::min(box.width() / photo.width() * Iw, Iw);
    double h = std::min(box.height() / photo.height() * Ih, Ih);
    const double r = box.width() / box.height();
    double cutH = h;
    // The tests run in order with a tolerance of 0.01 for 3:4 and 0.1 for the rest: 0.95 counts as
    // square, 1.7 as 16:9 and 0.5 as 9:16. Whichever side overflows is shrunk to keep the ratio,
    // and other ratios keep the mapped height.
    if (near(r, 0.75, 0.01)) {
        cutH = 4 * w / 3;
        if (cutH > h) {
            w = 0.75 * h;
            cutH = h;
        }
    } else if (near(r, 1.3333334, 0.1)) {
        cutH = 0.75 * w;
        if (cutH > h) {
            w = 4 * h / 3;
            cutH = h;
        }
    } else if (near(r, 1, 0.1)) {
        w = std::min(w, h);
        cutH = w;
    } else if (near(r, 0.5625, 0.1)) {
        cutH = 16 * w / 9;
        if (cutH > h) {
            w = 9 * h / 16;
            cutH = h;
        }
    } else if (near(r, 1.7777778, 0.1)) {
        cutH = 9 * w / 16;
        if (cutH > h) {
            w = 16 * h / 9;
            cutH = h;
        }
    }
    return kit::Rect{x, y, w, cutH};
}

bool isQuarterTurn(int angle) { return angle == 90 || angle == 270 || angle == -90 || angle == -270; }

std::optional<kit::Rect> rotatedCutRect(const kit::Rect& photo, const kit::Rect& box, kit::Size picture, int angle) {
    if (!usable(photo) || !usable(box) || !(picture.width > 0 && picture.height > 0)) return std::nullopt;
    const bool quarter = isQuarterTurn(angle);
    // R0 is the turned drawing on the unturned canvas; R the turned photo at its true shape.
    const kit::Size r0 = picture;
    // A quarter turn swaps the picture's sides: 4000 x 3000 becomes 3000 x 4000. Half turns keep
    // the shape, so r equals r0.
    const kit::Size r = quarter ? kit::Size{picture.height, picture.width} : picture;
    // Unlike ratioCutRect, the start here is clamped at 0.
    const double x = std::max(0.0, (box.x() - photo.x()) / photo.width() * r.width);
    const double y = std::max(0.0, (box.y() - photo.y()) / photo.height() * r.height);
    double w = box.width() / photo.width() * (quarter ? r.width : r0.width);
    double h = box.height() / photo.height() * (quarter ? r.height : r0.height);
    // For a square box the height is set equal to the width. Under a quarter turn the width is
    // first recomputed against the frame's height and the unturned width.
    if (box.width() == box.height()) {
        if (quarter) w = box.width() / photo.height() * r0.width;
        h = w;
    }
    return kit::Rect{x, y, w, h};
}

kit::ImagePtr cutInside(const kit::ImagePtr& picture, const kit::Rect& rect) {
    if (!picture || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()))
        return nullptr;
    // Standardizing turns a negative width or height positive. The edges are clamped to the
    // picture and rounded outward, so partly covered pixels are kept. For x -10 and width 100.4,
    // x0 is 0 and x1 is ceil(90.4) = 91, giving 91 pixels.
    const kit::Rect r = rect.standardized();
    const double pw = picture->pixelWidth(), ph = picture->pixelHeight();
    const double x0 = std::floor(std::max(r.x(), 0.0)), y0 = std::floor(std::max(r.y(), 0.0));
    const double x1 = std::ceil(std::min(r.x() + r.width(), pw)), y1 = std::ceil(std::min(r.y() + r.height(), ph));
    if (x1 - x0 < 1 || y1 - y0 < 1) return nullptr;
    const int ix = int(x0), iy = int(y0), iw = int(x1 - x0), ih = int(y1 - y0);
    const std::vector<uint8_t> all = picture->rgbaPremultipliedBytes();
    std::vector<uint8_t> out(size_t(iw) * size_t(ih) * 4);
    // Rows are copied from the premultiplied RGBA buffer, whose stride is pixelWidth x 4 bytes.
    const size_t srcRow = size_t(picture->pixelWidth()) * 4;
    for (int row = 0; row < ih; ++row)
        std::memcpy(out.data() + size_t(row) * size_t(iw) * 4, all.data() + size_t(iy + row) * srcRow + size_t(ix) * 4,
                    size_t(iw) * 4);
    return kit::Image::createRGBA(iw, ih, std::move(out));
}

kit::ImagePtr ratioCut(const kit::ImagePtr& picture, const kit::Rect& photoFrame, const kit::Rect& box) {
    if (!picture) return nullptr;
    const auto rect = ratioCutRect(photoFrame, box, {double(picture->pixelWidth()), double(picture->pixelHeight())});
    if (!rect) return nullptr;
    kit::ImagePtr cut = cutInside(picture, *rect);
    if (!cut) return nullptr;
    const double w = cut->pixelWidth(), h = cut->pixelHeight();
    const double longer = std::max(w, h);
    if (longer <= 640) return cut;
    // The cut is scaled so its longer side is 640: 1280 x 960 becomes 640 x 480.
    return ImageScale::scaleToSize(cut, {640 / longer * std::trunc(w), 640 / longer * std::trunc(h)});
}

kit::ImagePtr rotatedCut(const kit::ImagePtr& picture, const kit::Rect& photoFrame, const kit::Rect& box, int angle) {
    // Negative angles pass the check, and -90 becomes one turn of -1.
    if (!picture || angle % 90 != 0) return nullptr;
    const auto rect =
        rotatedCutRect(photoFrame, box, {double(picture->pixelWidth()), double(picture->pixelHeight())}, angle);
    if (!rect) return nullptr;
    // A positive angle turns clockwise; quarter turns are exact pixel moves.
    kit::ImagePtr turned = kit::turnedClockwise(picture, angle / 90);
    return cutInside(turned, *rect);
}

kit::ImagePtr longerSideTo640(const kit::ImagePtr& picture) {
    if (!picture) return nullptr;
    const double w = picture->pixelWidth(), h = picture->pixelHeight();
    const double longer = std::max(w, h);
    if (!(longer > 0)) return nullptr;
    // Each side is rounded and kept at least 1 pixel, so 4000 x 10 becomes 640 x 2. Unlike
    // ratioCut, smaller pictures are enlarged too.
    const kit::Size size{std::max(1.0, std::round(640 / longer * w)), std::max(1.0, std::round(640 / longer * h))};
    return ImageScale::scaleToSize(picture, size);
}

std::optional<kit::Size> editorSize(kit::Size picture) {
    // Pictures of 641 or less on both sides, or with no positive height, get nothing. Ratios are
    // matched within 0.01 as floats, so 3000 x 4000 gives 480 x 640.
    if (!(picture.width > 641 || picture.height > 641) || !(picture.height > 0)) return std::nullopt;
    const double r = picture.width / picture.height;
    if (near(r, 0.75, 0.01)) return kit::Size{480, 640};
    if (near(r, 1.3333334, 0.01)) return kit::Size{640, 480};
    if (near(r, 0.5625, 0.01)) return kit::Size{360, 640};
    if (near(r, 1.7777778, 0.01)) return kit::Size{640, 360};
    return kit::Size{640, 640};
}

kit::Rect snapped(const kit::Rect& r) {
    // Adding 0.5 and truncating rounds positive halves up, but values below -0.5 go toward zero:
    // -1.2 becomes 0.
    auto whole = [](double v) { return std::trunc(v + 0.5); };
    return {whole(r.x()), whole(r.y()), whole(r.width()), whole(r.height())};
}

kit::ImagePtr boxPicture(double width, double height, double lineWidth, const kit::Color& colour) {
    if (!(width >= 1 && height >= 1) || !std::isfinite(width) || !std::isfinite(height)) return nullptr;
    // The context is not opaque and uses scale 1, so pixels equal points. Each edge is stroked on
    // its own line along the border, so half of each stroke's width falls outside the canvas.
    kit::ImageContextScope scope({width, height}, false, 1);
    kit::BitmapContext* ctx = kit::ImageContext::current();
    if (!ctx) return nullptr;
    ctx->setShouldAntialias(true);
    ctx->setLineCap(kit::LineCap::Round);
    ctx->setLineWidth(lineWidth);
    ctx->setStrokeColor(colour);
    const kit::Point corners[4] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    for (int i = 0; i < 4; ++i) {
        ctx->beginPath();
        ctx->moveTo(corners[i].x, corners[i].y);
        ctx->lineTo(corners[(i + 1) % 4].x, corners[(i + 1) % 4].y);
        ctx->strokePath();
    }
    return kit::ImageContext::image();
}

kit::ImagePtr shadePicture(const kit::Rect& box, double shadeHeight) {
    // The height is truncated, and anything under 1 (NaN included) gives nothing. The width is
    // always 320.
    const double H = std::trunc(shadeHeight);
    if (!(H >= 1)) return nullptr;
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    kit::ImageContextScope scope({320, H}, false, 1);
    kit::BitmapContext* ctx = kit::ImageContext::current();
    if (!ctx) return nullptr;
    ctx->setFillColor(kit::Color::rgba(0, 0, 0, 0.4));
    auto quad = [&](kit::Point a, kit::Point b, kit::Point c, kit::Point d) {
        ctx->moveTo(a.x, a.y);
        ctx->lineTo(b.x, b.y);
        ctx->lineTo(c.x, c.y);
        ctx->lineTo(d.x, d.y);
        ctx->closePath();
    };
    // The four quads cover the bands above, right of, below and left of the box. None covers the
    // inside, so the even-odd fill leaves the box clear.
    ctx->beginPath();
    quad({0, 0}, {320, 0}, {320, y}, {0, y});
    quad({x + w, y}, {320, y}, {320, y + h}, {x + w, y + h});
    quad({0, y + h}, {320, y + h}, {320, H}, {0, H});
    quad({0, y}, {x, y}, {x, y + h}, {0, y + h});
    ctx->eoFillPath();
    return kit::ImageContext::image();
}

std::string bubbleText(double value, bool doubled) {
    // The value is truncated before doubling: 25.7 doubled shows 50 and 0.3 shows +0. Negative
    // values get their minus sign from to_string.
    const int shown = int(std::trunc(value)) * (doubled ? 2 : 1);
    return (value > 0 ? "+" : "") + std::to_string(shown) + "%";
}

kit::Size previewSize(kit::Size picture) {
    const double w = picture.width, h = picture.height;
    if (!(w > 0 && h > 0)) return picture;
    // The longer side is halved, or set to 320 when it is over 640, and the other side keeps the
    // ratio: 4000 x 3000 gives 320 x 240 and 600 x 400 gives 300 x 200.
    if (w > h) {
        const double nw = w > 640 ? 320 : w / 2;
        return {nw, h * nw / w};
    }
    const double nh = h > 640 ? 320 : h / 2;
    return {w * nh / h, nh};
}

}  // namespace crop_geometry
