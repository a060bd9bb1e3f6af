#pragma once
// Colours: red, green, blue and alpha in 0..1 (device RGB), or a pattern that tiles a picture.
#include <cstdint>
#include <memory>

namespace kit {

class Image;

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    // Set for a pattern colour: the picture tiled from the drawing space's origin.
    std::shared_ptr<const Image> pattern;

    bool operator==(const Color&) const = default;

    static Color rgba(double red, double green, double blue, double alpha = 1) {
        return Color{red, green, blue, alpha, nullptr};
    }
    // Components as 0..255 words, alpha 0..1.
    static Color fromWords(int r, int g, int b, double a = 1);
    // 0xAARRGGBB.
    static Color fromARGB(uint32_t argb);
    // Grey level and alpha.
    static Color gray(double w, double a = 1) { return rgba(w, w, w, a); }
    static Color withPattern(std::shared_ptr<const Image> image);

    static Color black() { return rgba(0, 0, 0); }
    static Color clear() { return rgba(0, 0, 0, 0); }
    static Color white() { return rgba(1, 1, 1); }
    static Color red() { return rgba(1, 0, 0); }
    static Color green() { return rgba(0, 1, 0); }
    static Color blue() { return rgba(0, 0, 1); }
    static Color gray() { return rgba(0.5, 0.5, 0.5); }
    static Color lightGray() { return rgba(2.0 / 3, 2.0 / 3, 2.0 / 3); }
    static Color darkGray() { return rgba(1.0 / 3, 1.0 / 3, 1.0 / 3); }
    static Color yellow() { return rgba(1, 1, 0); }

    bool isPattern() const { return pattern != nullptr; }
    Color withAlpha(double alpha) const {
        Color c = *this;
        c.a = alpha;
        return c;
    }
    // Premultiplied 0..255 bytes r, g, b, a, rounded to nearest; pattern colours give their tint.
    void toBytes(uint8_t out[4]) const;
};

}  // namespace kit
