// Face shapes and the eye, nose and teeth retouch.
#include <cstdio>
#include <string>

#include "VexaImage/VexaFaceRetouch.h"
#include "VexaImage/VexaFaceShape.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Log.h"

using vexa::_VexaImage;
using vexa::checkedInt;
using vexa::IntPoint;

namespace {

// Each coordinate goes through checkedInt, so the kernels get integer pixel positions.
IntPoint ip(kit::Point p) { return {checkedInt(p.x), checkedInt(p.y)}; }

// The origin and size are converted one component at a time into the kernel's integer rectangle.
vexa::FaceRect fr(kit::Rect r) {
    return {checkedInt(r.origin.x), checkedInt(r.origin.y), checkedInt(r.size.width), checkedInt(r.size.height)};
}

// Face coordinates are personal data of a sort: debug level only.
void logFace(kit::Rect rect, kit::Point p1, kit::Point p2, kit::Point p3) {
    // Returns early so no snprintf formatting is done when debug logging is off.
    if (!kit::Log::enabled(kit::Log::Level::Debug)) return;
    // snprintf truncates any longer text to fit the 160 bytes, and the buffer is reused for each
    // line.
    char line[160];
    std::snprintf(line, sizeof line, "rect:%f %f %f %f", rect.origin.x, rect.origin.y, rect.size.width,
                  rect.size.height);
    kit::Log::debug(line);
    const kit::Point points[3] = {p1, p2, p3};
    // Points are logged as point1 to point3, in the order the caller passed them.
    for (int i = 0; i < 3; ++i) {
        std::snprintf(line, sizeof line, "point%d:%f %f", i + 1, points[i].x, points[i].y);
        kit::Log::debug(line);
    }
}

using Shape = int (*)(_VexaImage*, vexa::FaceRect, IntPoint, IntPoint, IntPoint, int);

// This is the shared path for the five shape kernels that take a scale. The rectangle and points
// are converted, then fn runs on the record, and its int result is discarded.
kit::ImagePtr shape(Shape fn, const kit::ImagePtr& image, kit::Rect rect, kit::Point p1, kit::Point p2, kit::Point p3,
                    int scale) {
    return vexa::withRecord(image, [&](_VexaImage* r) { fn(r, fr(rect), ip(p1), ip(p2), ip(p3), scale); });
}

}  // namespace

kit::ImagePtr ImageFilter::autoFaceBeuaty_oval(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                               kit::Point point2, kit::Point point3, int firstScale) {
    // Only the oval shape and autoFaceBeuaty log their inputs; the other shapes call shape
    // directly.
    logFace(rect, point1, point2, point3);
    // The string concatenation runs only when debug is enabled.
    if (kit::Log::enabled(kit::Log::Level::Debug)) kit::Log::debug("firstScale:" + std::to_string(firstScale));
    return shape(vexa::faceShapeOval, image, rect, point1, point2, point3, firstScale);
}

kit::ImagePtr ImageFilter::autoFaceBeuaty_square(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                                 kit::Point point2, kit::Point point3, int firstScale) {
    return shape(vexa::faceShapeSquare, image, rect, point1, point2, point3, firstScale);
}

kit::ImagePtr ImageFilter::autoFaceBeuaty_circle(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                                 kit::Point point2, kit::Point point3, int firstScale) {
    return shape(vexa::faceShapeCircle, image, rect, point1, point2, point3, firstScale);
}

kit::ImagePtr ImageFilter::autoFaceBeuaty_cone(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                               kit::Point point2, kit::Point point3, int firstScale) {
    return shape(vexa::faceShapeCone, image, rect, point1, point2, point3, firstScale);
}

ImageFilter::GoldResult ImageFilter::autoFaceBeuaty_gold(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                                         kit::Point point2, kit::Point point3) {
    // code keeps its default from GoldResult unless faceShapeGold returns 1. In that case it takes
    // output[1], and output[0] is never read. Example: a return of 1 with output {4, 7} gives code
    // 7.
    GoldResult result;
    result.image = vexa::withRecord(image, [&](_VexaImage* r) {
        int output[2] = {0, 0};
        // This kernel gets a fixed 2 where the other shapes get the caller's scale, plus the
        // output array.
        if (vexa::faceShapeGold(r, fr(rect), ip(point1), ip(point2), ip(point3), 2, output) == 1) {
            result.code = output[1];
        }
    });
    return result;
}

kit::ImagePtr ImageFilter::autoFaceBeuaty_gold_doing(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                                     kit::Point point2, kit::Point point3, int firstScale) {
    return shape(vexa::faceShapeGoldDoing, image, rect, point1, point2, point3, firstScale);
}

kit::ImagePtr ImageFilter::autoFaceBeuaty(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                          kit::Point point2, kit::Point point3, float firstScale, float secondScale) {
    logFace(rect, point1, point2, point3);
    if (kit::Log::enabled(kit::Log::Level::Debug)) {
        char line[96];
        // The float scales are promoted to double for %f, and the 96-byte line buffer is reused
        // for both.
        std::snprintf(line, sizeof line, "firstScale:%f", firstScale);
        kit::Log::debug(line);
        std::snprintf(line, sizeof line, "secondScale:%f", secondScale);
        kit::Log::debug(line);
    }
    return image;
}

kit::ImagePtr ImageFilter::autoRemove_Circle(const kit::ImagePtr& image, kit::Point l, kit::Point r, int level) {
    return vexa::withRecord(image, [&](_VexaImage* rec) {
        // Left and right eye points are converted to integers, and level passes through unchanged.
        vexa::removeDarkCircles(rec, checkedInt(l.x), checkedInt(l.y), checkedInt(r.x), checkedInt(r.y), level);
    });
}

kit::ImagePtr ImageFilter::autobrightEye(const kit::ImagePtr& image, kit::Point l, kit::Point r, int level) {
    return vexa::withRecord(image, [&](_VexaImage* rec) {
        vexa::brightenEyes(rec, checkedInt(l.x), checkedInt(l.y), checkedInt(r.x), checkedInt(r.y), level);
    });
}

kit::ImagePtr ImageFilter::autoBaseHno(const kit::ImagePtr& image, kit::Point l, kit::Point r, kit::Point m,
                                       int level) {
    return vexa::withRecord(image, [&](_VexaImage* rec) {
        // The two eye points and the third point m are converted in the order l, r, m.
        vexa::baseHno(rec, checkedInt(l.x), checkedInt(l.y), checkedInt(r.x), checkedInt(r.y), checkedInt(m.x),
                      checkedInt(m.y), level);
    });
}

kit::ImagePtr ImageFilter::toothWhite(const kit::ImagePtr& image, const std::vector<int>& point) {
    return vexa::withRecord(image, [&](_VexaImage* rec) {
        // The kernel gets the vector's raw buffer and its element count narrowed to int. For an
        // empty vector the count is 0.
        vexa::toothWhiten(rec, point.data(), static_cast<int>(point.size()));
    });
}
