/*
 * Builds colours from 0..255 words and packed 0xAARRGGBB values, makes pattern colours over opaque
 * white, and turns a colour into rounded premultiplied bytes.
 */
#include "kit/graphics/Color.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/Image.h"

namespace kit {

Color Color::fromWords(int r, int g, int b, double a) { return rgba(r / 255.0, g / 255.0, b / 255.0, a); }

Color Color::fromARGB(uint32_t argb) {
    return rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                ((argb >> 24) & 0xFF) / 255.0);
}

Color Color::withPattern(std::shared_ptr<const Image> image) {
    Color c = white();
    c.pattern = std::move(image);
    return c;
}

void Color::toBytes(uint8_t out[4]) const {
    // Non-finite parts count as 0 and every part is held to 0..1; e.g. r 0.5 at alpha 0.5 gives
    // lround(63.75) = 64 and an alpha byte of lround(127.5) = 128.
    auto clamp01 = [](double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); };
    const double al = clamp01(a);
    out[0] = static_cast<uint8_t>(std::lround(clamp01(r) * al * 255));
    out[1] = static_cast<uint8_t>(std::lround(clamp01(g) * al * 255));
    out[2] = static_cast<uint8_t>(std::lround(clamp01(b) * al * 255));
    out[3] = static_cast<uint8_t>(std::lround(al * 255));
}

}  // namespace kit
