#pragma once
// Frames for photos: solid edge bands, a photo centred on black under a stretched frame
// picture, and a three-part frame (top, repeated middle, bottom). Nil photo in: see each.
#include <cstdint>

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace kit {
class BitmapContext;
}

class ImageBorder {
public:
    ImageBorder() = delete;

    // The photo stretched to size with four bands of the colour (square corners despite
    // the name): top and bottom border.height high, left and right border.width wide.
    // Nil for a nil photo or a size without pixels.
    static kit::ImagePtr createRoundedRectImage(const kit::ImagePtr& image, kit::Size size, kit::Size border_size,
                                                const kit::Color& border_color);
    // The photo at its own size centred on black in a canvas of the frame size's
    // proportions and the photo's longer side, the frame stretched over it. Both colour
    // variants give black. Nil photo: nil; nil frame: the photo on black; a zero frame
    // size, a frame picture without area, or a canvas above four times the photo's area
    // (the tool passes the photo's own size) or a record's side: the photo itself.
    static kit::ImagePtr addBlackBackgroundFixedBorder(const kit::ImagePtr& image, const kit::ImagePtr& frame,
                                                       kit::Size frameSize);
    static kit::ImagePtr addWhiteBackgroundFixedBorder(const kit::ImagePtr& image, const kit::ImagePtr& frame,
                                                       kit::Size frameSize);
    // The colours, locations and count are not used: the background is opaque black.
    static kit::ImagePtr addFixedBorder(const kit::ImagePtr& image, const kit::ImagePtr& frameImg, kit::Size frameSize,
                                        const uint32_t* bg_colors, const float* locations, int gradient_num);
    // The photo scaled to the fixed width (never enlarged) with the top part, middle parts
    // repeated down the side and the bottom part; the photo itself when refused.
    static kit::ImagePtr addFixWidthBorder(const kit::ImagePtr& image, const kit::ImagePtr& frameTop,
                                           const kit::ImagePtr& frameMiddle, const kit::ImagePtr& frameBotton,
                                           int frameFixedWidth);

    // A radial gradient from the centre to the half-diagonal, extended both ways.
    static void drawGradient(kit::BitmapContext* context, unsigned width, unsigned height, const uint32_t* bg_colors,
                             const float* locations, int gradient_num);
    // The picture at its own size after a translate, a scale, or a scale then a translate.
    static void DrawImageTranslate(kit::BitmapContext* context, const kit::ImagePtr& img, kit::Rect bounds, float x,
                                   float y);
    static void DrawImageScale(kit::BitmapContext* context, const kit::ImagePtr& img, float x, float y);
    static void DrawImageScaleTranslate(kit::BitmapContext* context, const kit::ImagePtr& img, float x, float y,
                                        float ox, float oy);
};
