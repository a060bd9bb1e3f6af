/*
 * Applies colour-balance and tone-curve adjustments to an image. Every function hands the image to
 * vexa::withRecord with a lambda that runs vexa kernels on the record it is given. whiteBalance
 * turns one signed strength into opposing cyan-red and yellow-blue shifts. colorBalance forwards
 * its ten arguments in order. The two food presets pair a fixed four-point curve with a saturation
 * boost or a fixed balance.
 */
#include "VexaImage/VexaKernels.h"
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"

using vexa::_VexaImage;

kit::ImagePtr ImageFilter::whiteBalance(const kit::ImagePtr& image, float value) {
    // A null image returns nullptr before any record is made.
    if (!image) return nullptr;
    // Compared as doubles: the float 1e-5f lies just below 1e-5 and counts as zero.
    if (value > -1e-5 && value < 1e-5) return image;
    // Worked example: value 0.5 gives cyanRed 30 and yellowBlue -30, so the two axes always move
    // in opposite directions.
    const int cyanRed = vexa::checkedInt(60.0f * value);
    const int yellowBlue = vexa::checkedInt(-60.0f * value);
    return vexa::withRecord(
        image, [&](_VexaImage* record) { vexa::colorBalance(record, 0, cyanRed, 0, 0, 0, 0, 0, yellowBlue, 0, 1); });
}

kit::ImagePtr ImageFilter::colorBalance(const kit::ImagePtr& image, double cyan_red_l, double cyan_red_m,
                                        double cyan_red_h, double magenta_green_l, double magenta_green_m,
                                        double magenta_green_h, double yellow_blue_l, double yellow_blue_m,
                                        double yellow_blue_h, int preserve_luminosity) {
    return vexa::withRecord(image, [&](_VexaImage* record) {
        vexa::colorBalance(record, cyan_red_l, cyan_red_m, cyan_red_h, magenta_green_l, magenta_green_m,
                           magenta_green_h, yellow_blue_l, yellow_blue_m, yellow_blue_h, preserve_luminosity);
    });
}

kit::ImagePtr ImageFilter::foodLighten(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* record) {
        // The curve runs through (0,0), (13,9), (199,245) and (255,255), so input 13 drops to 9
        // and input 199 rises to 245.
        int x[4] = {0, 13, 199, 255};
        int y[4] = {0, 9, 245, 255};
        // The count 4 must match the length of both point arrays.
        vexa::applyCurve(record, vexa::kChannelsAll, x, y, 4, 256, 256);
        vexa::adjustSaturation(record, 5);
    });
}

kit::ImagePtr ImageFilter::foodWhite(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* record) {
        // Only cyan_red_h (-17), yellow_blue_m (25) and yellow_blue_h (32) are non-zero, and
        // preserve_luminosity is 0.
        vexa::colorBalance(record, 0, 0, -17, 0, 0, 0, 0, 25, 32, 0);
        int x[4] = {5, 31, 195, 255};
        int y[4] = {0, 19, 229, 255};
        vexa::applyCurve(record, vexa::kChannelsAll, x, y, 4, 256, 256);
    });
}
