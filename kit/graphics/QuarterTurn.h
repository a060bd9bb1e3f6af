#pragma once
// Quarter turns as exact pixel moves: no resampling, so a turn and its inverse give back
// the same bytes. Works on the stored bitmap (the orientation label is not applied).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "kit/graphics/Image.h"

namespace kit {

// The outW x outH picture whose pixel (x, y) is the stored pixel map(x, y) (a pair of column
// and row) of the image, as RGBA premultiplied-last, orientation Up, the picture's scale kept.
// Tiles keep both sides in cache; packed RGBA is read in place.
template <typename Map>
ImagePtr remapPixels(const ImagePtr& image, int outW, int outH, Map map) {
    const int w = image->pixelWidth();
    const bool packed =
        image->format() == PixelFormat{8, 32, AlphaInfo::PremultipliedLast, ByteOrder::Default, size_t(w) * 4, false};
    std::vector<uint8_t> converted;
    if (!packed) converted = image->rgbaPremultipliedBytes();
    const auto* src = reinterpret_cast<const uint32_t*>(packed ? image->bytes() : converted.data());
    PixelFormat format;
    format.bytesPerRow = size_t(outW) * 4;
    return Image::createFilled(
        outW, outH, format,
        [&](uint8_t* bytes) {
            auto* dst = reinterpret_cast<uint32_t*>(bytes);
            constexpr int kTile = 32;
            for (int ty = 0; ty < outH; ty += kTile) {
                for (int tx = 0; tx < outW; tx += kTile) {
                    const int yEnd = std::min(outH, ty + kTile), xEnd = std::min(outW, tx + kTile);
                    for (int y = ty; y < yEnd; ++y) {
                        uint32_t* row = dst + size_t(y) * outW;
                        for (int x = tx; x < xEnd; ++x) {
                            const auto [sx, sy] = map(x, y);
                            row[x] = src[size_t(sy) * w + sx];
                        }
                    }
                }
            }
        },
        image->scale());
}

// The bitmap turned clockwise by quarters * 90 degrees (any integer; taken modulo 4), as
// RGBA premultiplied-last, orientation Up, the picture's scale kept. Nullptr for nullptr.
ImagePtr turnedClockwise(const ImagePtr& image, int quarters);

// The picture drawn upright: its orientation label applied by pixel moves (mirrors
// included), orientation Up. The same picture when it is Up already.
ImagePtr uprightPixels(const ImagePtr& image);

}  // namespace kit
