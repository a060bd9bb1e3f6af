#pragma once
// Area-averaging reduction of a stored picture onto a grid of output pixels, its axes laid
// along the output's axes (any of the eight quarter turns and mirrors). Each output pixel is
// the average of the source area under it: what a box filter shows when a picture is drawn
// smaller, without a drawing engine in between. Pass buffers are kept per thread.
#include <cstddef>
#include <cstdint>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace kit::resample {

// How the stored axes run on the output: u (along a stored row) and v (down the rows) along
// x and y, or along y and x when swapped; each forwards or reversed.
struct Axes {
    bool swap = false, reverseU = false, reverseV = false;
};

// The axes of the picture as its orientation label shows it.
Axes axesOf(ImageOrientation o);

enum class Edges {
    Covered,  // a partly covered output pixel is weighted by its cover; uncovered ones clear
    Padded,   // every touched output pixel at full strength (the average of what it covers)
};

// Writes every pixel of a w x h output (rows `stride` bytes apart) as premultiplied 32-bit
// words in native byte order (B G R A in memory): the picture spans dest there, in output
// pixels (origin top-left; it may reach past the output, which then shows a part).
// false, with nothing written, when this path does not apply and the caller draws instead:
// the picture enlarged on an axis or reduced past 256 times, other than 4 bytes a pixel,
// straight alpha, or sizes out of range.
bool areaAverage(const Image& image, Axes axes, const Rect& dest, int w, int h, Edges edges, uint8_t* out,
                 size_t stride);

}  // namespace kit::resample
