#pragma once
// One picture over another at an opacity, in one pass over the bytes: what a canvas of the
// lower picture's size makes when both are drawn to fill it, the upper one at that opacity,
// rounded as the drawing engine rounds.
#include "kit/graphics/Image.h"

namespace kit {

// The canvas's picture (RGBA premultiplied-last, rows packed, scale 1) of `under` drawn, then
// `over` drawn over it at `alpha` (taken within 0..1). nullptr where the canvas would resample
// or convert, which callers then draw instead: the two of different pixel sizes, a scale other
// than 1, an orientation other than Up, or other than RGBA premultiplied-last bytes.
ImagePtr mixedOver(const ImagePtr& under, const ImagePtr& over, double alpha);

// What an image context of `under`'s size makes (the drawing engine's byte order: blue, green,
// red, alpha, premultiplied-first, scale 1) when `under` is drawn, then `over` over it, both
// filling it. nullptr where the context would resample or convert: the two of different pixel
// sizes, a scale other than 1, an orientation other than Up, or bytes other than packed
// premultiplied RGBA or the engine's order.
ImagePtr drawnOver(const ImagePtr& under, const ImagePtr& over);

}  // namespace kit
