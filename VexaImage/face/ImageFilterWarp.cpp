// Warps and the warp pools.
#include <cstdio>

#include "VexaImage/VexaLiquefy2.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/mempool/VexaMemPool.h"
#include "kit/foundation/Log.h"

using vexa::_VexaImage;
using vexa::checkedInt;

namespace {

// Converts to int through checkedInt with no explicit truncation step.
int px(double v) { return checkedInt(v); }

// The "alloced" forms hand back an image the caller owns: the same as any picture here.
kit::ImagePtr withRecordOwned(const kit::ImagePtr& image, const std::function<void(_VexaImage*)>& recipe) {
    // Same round trip as vexa::withRecord but ends in stImage2UIImage_alloced, and it calls the
    // recipe without checking it.
    if (!image) return nullptr;
    _VexaImage record;
    ImageUtil::UIImage2stImage(image, &record);
    if (record.pData == nullptr) return nullptr;
    recipe(&record);
    return ImageUtil::stImage2UIImage_alloced(&record);
}

}  // namespace

// The two points are fractions of the record's size: fx1 = 0.25 on a width of 800 gives x = 200.
// The other warps take pixel coordinates directly.
kit::ImagePtr ImageFilter::liquefy(const kit::ImagePtr& image, int radius, float fx1, float fy1, float fx2, float fy2,
                                   int strength) {
    return vexa::withRecord(image, [&](_VexaImage* r) {
        const float w = static_cast<float>(r->nWidth), h = static_cast<float>(r->nHeight);
        vexa::liquefyFloat(r, radius, px(fx1 * w), px(fy1 * h), px(fx2 * w), px(fy2 * h), strength);
    });
}

// Same end points as pixels, handled by the pooled liquefy.
kit::ImagePtr ImageFilter::liquefy_i(const kit::ImagePtr& image, int radius, double startPointX, double startPointY,
                                     double endPointX, double endPointY, int strength) {
    return vexa::withRecord(image, [&](_VexaImage* r) {
        vexa::liquefyPooled(r, radius, px(startPointX), px(startPointY), px(endPointX), px(endPointY), strength);
    });
}

// The fixed-point liquefy, run through the "alloced" round trip.
kit::ImagePtr ImageFilter::liquefy_i_alloced(const kit::ImagePtr& image, int radius, float startPointX,
                                             float startPointY, float endPointX, float endPointY, int strength) {
    return withRecordOwned(image, [&](_VexaImage* r) {
        vexa::liquefyFixed(r, radius, px(startPointX), px(startPointY), px(endPointX), px(endPointY), strength);
    });
}

// The pooled liquefy through the "alloced" round trip; pixel results match liquefy_i's path.
kit::ImagePtr ImageFilter::liquefy_i_alloced_pool(const kit::ImagePtr& image, int radius, float startPointX,
                                                  float startPointY, float endPointX, float endPointY, int strength) {
    return withRecordOwned(image, [&](_VexaImage* r) {
        vexa::liquefyPooled(r, radius, px(startPointX), px(startPointY), px(endPointX), px(endPointY), strength);
    });
}

// The centre is converted to pixels; radius and strength are passed on as given.
kit::ImagePtr ImageFilter::diffuse(const kit::ImagePtr& image, kit::Point c, int radius, int strength) {
    return vexa::withRecord(image, [&](_VexaImage* r) { vexa::diffuse(r, px(c.x), px(c.y), radius, strength); });
}

// Same arguments as diffuse, handled by vexa::diffuseFixed.
kit::ImagePtr ImageFilter::diffuse_i(const kit::ImagePtr& image, kit::Point c, int radius, int strength) {
    return vexa::withRecord(image, [&](_VexaImage* r) { vexa::diffuseFixed(r, px(c.x), px(c.y), radius, strength); });
}

// vexa::diffuseFixed through the "alloced" round trip.
kit::ImagePtr ImageFilter::diffuse_i_alloced(const kit::ImagePtr& image, kit::Point c, int radius, int strength) {
    return withRecordOwned(image, [&](_VexaImage* r) { vexa::diffuseFixed(r, px(c.x), px(c.y), radius, strength); });
}

// vexa::diffusePooled through the "alloced" round trip.
kit::ImagePtr ImageFilter::diffuse_i_alloced_pool(const kit::ImagePtr& image, kit::Point c, int radius,
                                                  int strength) {
    return withRecordOwned(image, [&](_VexaImage* r) { vexa::diffusePooled(r, px(c.x), px(c.y), radius, strength); });
}

// Two centres are passed together, so both points are warped in one call.
kit::ImagePtr ImageFilter::diffuse_big_eye(const kit::ImagePtr& image, kit::Point c1, kit::Point c2, int strength) {
    return vexa::withRecord(image, [&](_VexaImage* r) {
        vexa::diffuseBigEye(r, px(c1.x), px(c1.y), px(c2.x), px(c2.y), strength);
    });
}

// Every point and the rect are converted to pixels before the face shrink; the rect goes as origin
// and size.
kit::ImagePtr ImageFilter::shrink_i(const kit::ImagePtr& image, kit::Point c, kit::Rect rect, kit::Point left,
                                    kit::Point right, int strength) {
    return vexa::withRecord(image, [&](_VexaImage* r) {
        // The format is only built when debug logging is on. The logged size is the image's point
        // size, not the record's.
        if (kit::Log::enabled(kit::Log::Level::Debug)) {
            char line[256];
            std::snprintf(line, sizeof line, "shrink_i:%f %f", image->size().width, image->size().height);
            kit::Log::debug(line);
            std::snprintf(line, sizeof line, "left_point:%d %d right_point:%d %d strength:%d  centerPoint:%f %f",
                          px(left.x), px(left.y), px(right.x), px(right.y), strength, c.x, c.y);
            kit::Log::debug(line);
        }
        vexa::shrinkFace(r, px(c.x), px(c.y), px(rect.origin.x), px(rect.origin.y), px(rect.size.width),
                         px(rect.size.height), px(left.x), px(left.y), px(right.x), px(right.y), strength);
    });
}

// Three control points are converted to pixels for the smile warp.
kit::ImagePtr ImageFilter::smile(const kit::ImagePtr& image, kit::Point p1, kit::Point p2, kit::Point p3,
                                 int strength) {
    return vexa::withRecord(image, [&](_VexaImage* r) {
        vexa::smileWarp(r, px(p1.x), px(p1.y), px(p2.x), px(p2.y), px(p3.x), px(p3.y), strength);
    });
}

// Left, right and middle points are converted to pixels; `level` is passed on as given.
kit::ImagePtr ImageFilter::autocheekUp(const kit::ImagePtr& image, kit::Point l, kit::Point rt, kit::Point m,
                                       int level) {
    return vexa::withRecord(image, [&](_VexaImage* r) {
        vexa::cheekUp(r, px(l.x), px(l.y), px(rt.x), px(rt.y), px(m.x), px(m.y), level);
    });
}

void ImageFilter::startPool(const kit::ImagePtr& image) {
    // A record without pixels: only its size matters. Row bytes as the 32-bit row rule
    // computes them in single precision (4 * width + 3 for a whole width).
    _VexaImage record;
    // The size comes from the image's point size through checkedInt. A null image gives a 0×0
    // record.
    const float width = image ? static_cast<float>(checkedInt(image->size().width)) : 0.0f;
    const float height = image ? static_cast<float>(checkedInt(image->size().height)) : 0.0f;
    record.nWidth = static_cast<int>(width);
    record.nHeight = static_cast<int>(height);
    record.nBitsPerPixel = 32;
    // 32·w + 31 over 32, times 32, times 0.125, all in float: w = 10 gives 351·0.125 = 43.875.
    record.nBytesPerRow = checkedInt((32.0f * width + 31.0f) / 32.0f * 32.0f * 0.125f);
    vexa::startPool(&record);
}

// Passes straight through to vexa::cleanpool.
void ImageFilter::cleanPool() { vexa::cleanpool(); }
