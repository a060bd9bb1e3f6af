#pragma once
// Byte-exact conversions between our pixel formats and the drawing engine's native one.
// Premultiplying and unpremultiplying use the pixel library's arithmetic: a x c / 255 and
// c x 255 / a in unsigned integers (truncated), the latter clamped to 255. Alpha 0 gives
// zero colour, alpha 255 leaves colour as it is.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kit/graphics/Image.h"

namespace kit::pixels {

inline uint8_t premultiply(uint8_t c, uint8_t a) {
    if (a == 255) return c;
    return static_cast<uint8_t>(static_cast<unsigned>(c) * a / 255);
}
inline uint8_t unpremultiply(uint8_t c, uint8_t a) {
    if (a == 0) return 0;
    if (a == 255) return c;
    const unsigned v = static_cast<unsigned>(c) * 255 / a;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// Memory offsets of red, green, blue and alpha in one pixel (-1: absent).
struct Layout {
    int bytesPerPixel = 4;
    int r = 0, g = 1, b = 2, a = 3;
    bool premultiplied = true;
    bool hasAlpha = true;  // alpha is read (skip bytes are not)
};
// Nothing for formats we do not hold (other than 8 bits per component, odd sizes).
std::optional<Layout> layoutOf(const PixelFormat& format);

// RGBA premultiplied-last rows, packed, from any supported format.
std::vector<uint8_t> toRGBAPremultiplied(const uint8_t* src, int width, int height, const PixelFormat& format);
// RGBA straight (alpha last) rows, packed.
std::vector<uint8_t> toRGBAStraight(const uint8_t* src, int width, int height, const PixelFormat& format);

// Cairo's ARGB32 is premultiplied native-endian 32-bit words (B G R A in memory here).
void rgbaPremultipliedToNative(const uint8_t* src, uint8_t* dst, size_t pixelCount);
void nativeToRGBAPremultiplied(const uint8_t* src, uint8_t* dst, size_t pixelCount);
// Any supported format into native words (dst stride in bytes), and back.
void toNative(const uint8_t* src, const PixelFormat& format, int width, int height, uint8_t* dst, size_t dstStride);
void fromNative(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst, const PixelFormat& format);

}  // namespace kit::pixels
