/*
 * Passes the region (x, y, width, height), centre (cx, cy), length and outward flag unchanged to
 * vexa::zoomMotionBlur on the image's record.
 */
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"

kit::ImagePtr ImageFilter::zoomMotionBlur(const kit::ImagePtr& image, int x, int y, int width, int height, int cx,
                                          int cy, int length, int outward, int /*quality*/) {
    return vexa::withRecord(image, [&](vexa::_VexaImage* record) {
        vexa::zoomMotionBlur(record, x, y, width, height, cx, cy, length, outward);
    });
}
