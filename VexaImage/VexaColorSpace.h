#pragma once
// Colour-space conversions: sRGB bytes, CIE XYZ and CIELAB (a and b packed into 0..1),
// and the three cylindrical forms with their own scales and rounding: integer HSL on a
// 0..255 hue circle, fixed-point HSV with hue in 16.16 degrees, single-precision HSL.
#include <cstdint>

#include "VexaImage/HslInt.h"
#include "VexaImage/base/VexaImage.h"

namespace vexa {

// Each stops the process when a result pointer is null.
void ConvertRGBToXYZ(unsigned char red, unsigned char green, unsigned char blue, double* X, double* Y, double* Z);
void ConvertXYZToLab(double X, double Y, double Z, double* L, double* a, double* b);
void ConvertLabToXYZ(double L, double a, double b, double* X, double* Y, double* Z);
void ConvertXYZToRGB(double X, double Y, double Z, unsigned char* red, unsigned char* green, unsigned char* blue);

// Integer HSL, in place: red becomes hue, green saturation, blue lightness, and back.
// Inline: the looks call them once per pixel.
inline void rgbToHsl(int* red, int* green, int* blue) { hslint::rgbToHsl(red, green, blue); }
inline void hslToRgb(int* hue, int* saturation, int* lightness) { hslint::hslToRgb(hue, saturation, lightness); }

// rgbToHsl over a row of count RGBA pixels: hue, saturation, lightness bytes into out in
// place of red, green, blue, alpha copied. in and out may be the same row.
void rgbToHslRow(const unsigned char* in, unsigned char* out, int count);

struct HsvFixed {
    int32_t hue = 0;         // 0 .. 360 * 65536
    int32_t saturation = 0;  // 0..256
    int32_t value = 0;       // 0..255
};
struct HslFloat {
    float hue = 0;  // turns; may come out slightly below 0
    float saturation = 0;
    float lightness = 0;
};
struct RgbBytes {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

void rgbToHsvFixed(HsvFixed* result, int red, int green, int blue);
void hsvToRgbFixed(RgbBytes* result, int hue, int saturation, int value);
void rgbToHslFloat(HslFloat* result, uint8_t red, uint8_t green, uint8_t blue);
void hslToRgbFloat(RgbBytes* result, float hue, float saturation, float lightness);

// Whole-image hue rotations. rotateHueHsl converts every pixel even for 0 degrees;
// rotateHueHsv refuses 0 degrees.
int rotateHueHsl(_VexaImage* image, float degrees);
int rotateHueHsv(_VexaImage* image, int degrees);

}  // namespace vexa
