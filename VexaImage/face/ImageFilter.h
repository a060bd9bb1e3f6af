#pragma once
// The pixel library's looks: each takes a picture and returns a new one made through a
// record (vexa::withRecord); nil in gives nil out.
#include "VexaImage/base/VexaImage.h"
#include "kit/graphics/Image.h"

class ImageFilter {
public:
    ImageFilter() = delete;

    // curves, blends, colour balance, colour spaces: declared below

    // Midtones shifted cyan-red by trunc(60 * value) and yellow-blue by trunc(-60 * value),
    // lightness kept: positive warms, negative cools. The same picture when |value| < 1e-5.
    static kit::ImagePtr whiteBalance(const kit::ImagePtr& image, float value);
    // Colour balance with the nine amounts (shadows, midtones, highlights per axis).
    static kit::ImagePtr colorBalance(const kit::ImagePtr& image, double cyan_red_l, double cyan_red_m,
                                      double cyan_red_h, double magenta_green_l, double magenta_green_m,
                                      double magenta_green_h, double yellow_blue_l, double yellow_blue_m,
                                      double yellow_blue_h, int preserve_luminosity);
    // A brightening tone curve and a little more saturation.
    static kit::ImagePtr foodLighten(const kit::ImagePtr& image);
    // Cooler highlights and warmer midtones, then a tone curve.
    static kit::ImagePtr foodWhite(const kit::ImagePtr& image);

    // --- blurs ---
    // Zoom blur of the rectangle around (cx, cy) (see vexa::zoomMotionBlur); quality is unused.
    static kit::ImagePtr zoomMotionBlur(const kit::ImagePtr& image, int x, int y, int width, int height, int cx, int cy,
                                        int length, int outward, int quality);
};
