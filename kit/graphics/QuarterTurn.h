#pragma once
// Quarter turns as exact pixel moves: no resampling, so a turn and its inverse give back
// the same bytes. Works on the stored bitmap (the orientation label is not applied).
#include "kit/graphics/Image.h"

namespace kit {

// The bitmap turned clockwise by quarters * 90 degrees (any integer; taken modulo 4), as
// RGBA premultiplied-last, orientation Up, the picture's scale kept. Nullptr for nullptr.
ImagePtr turnedClockwise(const ImagePtr& image, int quarters);

// The picture drawn upright: its orientation label applied by pixel moves (mirrors
// included), orientation Up. The same picture when it is Up already.
ImagePtr uprightPixels(const ImagePtr& image);

}  // namespace kit
