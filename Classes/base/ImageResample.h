#pragma once
// The direct path of the everyday picture redraws (scale, turn, centre crop): an area-averaging
// resampler over the decoded bytes, the orientation folded into the addressing, with no drawing
// context in between. Buffers of the passes are kept per thread and reused.
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

class ImageResample {
public:
    ImageResample() = delete;

    // What drawing the picture as its orientation shows it into dest (pixels, origin top-left)
    // on a fresh transparent canvas of canvas size (scale 1, rounded up as image contexts
    // round) makes: the same size and format (ARGB premultiplied first, 32-bit little-endian),
    // pixels outside dest transparent, partly covered edge pixels weighted by their cover.
    // Each pixel is the area average of the source pixels under it: at 1:1 every pixel is
    // copied exactly. nullptr when this path does not apply and the caller draws instead: the
    // picture enlarged on an axis, other than 4 bytes a pixel, straight (non-premultiplied)
    // alpha, or sizes out of range.
    static kit::ImagePtr drawOriented(const kit::ImagePtr& image, kit::Size canvas, const kit::Rect& dest);
};
