#pragma once
// One-for-one copies of stored pixels along turned or mirrored axes: no resampling, so a turn
// and its inverse give back the same bytes. Blocks are turned in registers where the sides
// swap; rows stay rows otherwise.
#include <cstddef>
#include <cstdint>

#include "kit/graphics/AreaResample.h"
#include "kit/graphics/Image.h"

namespace kit::resample {

// What happens to each 32-bit word on its way: red and blue (bytes 0 and 2) swapped, the
// alpha byte (3) set to 255.
struct WordChange {
    bool swapRB = false, opaque = false;
};

// Copies the sw x sh stored pixels (4 bytes each, rows `stride` bytes apart) onto the output
// words, laid along `axes` (see Axes): the output is sw x sh words, or sh x sw when the axes
// swap, rows packed. Every output word is written.
void copyTurned(const uint8_t* src, size_t stride, int sw, int sh, Axes axes, WordChange change, uint32_t* out);

// The picture's stored pixels laid along `axes` as RGBA premultiplied-last, orientation Up, its
// scale kept (the orientation label is not applied). nullptr for nullptr.
ImagePtr turnedCopy(const ImagePtr& image, Axes axes);

}  // namespace kit::resample
