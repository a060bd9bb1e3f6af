/*
 * Converts colours between sRGB bytes, CIE XYZ, a Lab form packed into 0..1, fixed-point HSV and
 * float HSL, and builds the division tables the inline integer HSL code in hslint uses. The
 * single-colour converters write through caller pointers, and the XYZ and Lab ones stop through
 * vexaFatal on a null output before computing anything. rgbToHslRow is the vector form of the
 * integer byte conversion. The two hue rotations walk an RGBA32 record in place, converting each
 * pixel to HSL or HSV and back, and leave the fourth byte as it was.
 */
#include "VexaImage/VexaColorSpace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "VexaImage/VexaClones.h"

namespace vexa {

namespace {

constexpr const char* kFile = "VexaImage/VexaColorSpace";

// Returns normally for any non-null pointer; on null it ends through vexaFatal with the message,
// this file's name and the caller's number.
inline void require(const void* p, const char* message, int line) {
    if (p == nullptr) vexaFatal(message, kFile, line);
}

// The sRGB decoding curve: linear below the threshold, a 2.4 power above it. For example, byte 10
// gives c = 0.0392 and 0.0392 / 12.92 = 0.00304.
double srgbToLinear(unsigned char byte) {
    const double c = byte / 255.0;
    return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
}

double labF(double t) {
    return t > 0.008856451679035631 ? std::pow(t, 1.0 / 3.0) : 7.787037037037037 * t + 16.0 / 116.0;
}

// Inverse of labF. The linear piece can go negative for small t, and those results are held at 0.
double labG(double t) {
    if (t > 0.20689655172413793) return t * t * t;
    const double v = (t - 16.0 / 116.0) * 0.12841854934601665;
    return v > 0 ? v : 0;
}

// A negative c takes the linear branch and comes out below 0, so it becomes byte 0; values past 1
// become 255.
unsigned char linearToSrgbByte(double c) {
    c = c > 0.0031308 ? 1.055 * std::pow(c, 1.0 / 2.4) - 0.055 : 12.92 * c;
    const double v = c * 255.0;
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<unsigned char>(checkedInt(v));
}

// t is shifted by at most one turn, then read off the piecewise hue ramp: rising over the first
// sixth, q up to a half, falling to two thirds, then p.
inline float hslFloatChannel(float t, float p, float q) {
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (6.0f * t < 1.0f) return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f) return q;
    if (3.0f * t < 2.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

}  // namespace

// With the matrix below, white (255, 255, 255) decodes to linear 1 and gives Y ≈ 1.0.
void ConvertRGBToXYZ(unsigned char red, unsigned char green, unsigned char blue, double* X, double* Y, double* Z) {
    require(X, "X != (double *) NULL", 11);
    require(Y, "Y != (double *) NULL", 12);
    require(Z, "Z != (double *) NULL", 13);
    const double r = srgbToLinear(red), g = srgbToLinear(green), b = srgbToLinear(blue);
    *X = 0.412424 * r + 0.357579 * g + 0.180464 * b;
    *Y = 0.212656 * r + 0.715158 * g + 0.0721856 * b;
    *Z = 0.0193324 * r + 0.119193 * g + 0.950444 * b;
}

// L is stored divided by 100. a and b are divided by 255 and a negative value is raised by one, so
// a = -0.1 is stored as 0.9; ConvertLabToXYZ reads anything above 0.5 back as negative.
void ConvertXYZToLab(double X, double Y, double Z, double* L, double* a, double* b) {
    require(L, "L != (double *) NULL", 54);
    require(a, "a != (double *) NULL", 55);
    require(b, "b != (double *) NULL", 56);
    *L = 0.0;
    *a = 0.5;
    *b = 0.5;
    // Black keeps the L = 0, a = b = 0.5 written above.
    if (X == 0.0 && Y == 0.0 && Z == 0.0) return;
    // D50 white on the D65 matrix above, as the looks were tuned with.
    const double fx = labF(X / 0.9642), fy = labF(Y), fz = labF(Z / 0.8249);
    *L = (116.0 * fy - 16.0) / 100.0;
    *a = 500.0 * (fx - fy) / 255.0;
    if (*a < 0) *a += 1.0;
    *b = 200.0 * (fy - fz) / 255.0;
    if (*b < 0) *b += 1.0;
}

// The scales undo ConvertXYZToLab: 255 / 500 = 0.51 for a and 255 / 200 = 1.275 for b, after
// values above 0.5 are folded back below zero.
void ConvertLabToXYZ(double L, double a, double b, double* X, double* Y, double* Z) {
    require(X, "X != (double *) NULL", 101);
    require(Y, "Y != (double *) NULL", 102);
    require(Z, "Z != (double *) NULL", 103);
    *X = 0.0;
    *Y = 0.0;
    *Z = 0.0;
    const double y = (100.0 * L + 16.0) / 116.0;
    // Any L at or below 0 leaves X, Y and Z at zero.
    if (L <= 0) return;
    const double x = y + (a > 0.5 ? a - 1.0 : a) * 0.51;
    const double z = y - (b > 0.5 ? b - 1.0 : b) * 1.275;
    *X = labG(x) * 0.9642;
    *Y = labG(y);
    *Z = labG(z) * 0.8249;
}

// Linear sRGB from XYZ. Out-of-gamut channels are clamped to 0..255 by linearToSrgbByte.
void ConvertXYZToRGB(double X, double Y, double Z, unsigned char* red, unsigned char* green, unsigned char* blue) {
    require(red, "red != (unsigned char *) NULL", 126);
    require(green, "green != (unsigned char *) NULL", 127);
    require(blue, "blue != (unsigned char *) NULL", 128);
    const double r = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z;
    const double g = -0.969266 * X + 1.8760108 * Y + 0.041556 * Z;
    const double b = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
    *red = linearToSrgbByte(r);
    *green = linearToSrgbByte(g);
    *blue = linearToSrgbByte(b);
}

namespace hslint {

// Starts from zeros. The delta = 0 rows are never filled, and the forward conversion returns
// before it reads them. sum starts at delta because mx + mn >= mx - mn. Example: delta 10 and sum
// 100 give 10 * 255 / 100 = 25.
DivisionTables::DivisionTables() : saturation{}, hue{} {
    for (int delta = 1; delta < 256; ++delta) {
        for (int sum = delta; sum <= 510; ++sum) {
            const int den = sum < 256 ? sum : 511 - sum;
            if (den > 0) saturation[delta][sum] = static_cast<uint8_t>(clampByte(delta * 255 / den));
        }
        for (int diff = -255; diff <= 255; ++diff)
            hue[diff + 255][delta] = static_cast<int16_t>(diff * 425 / (delta * 10));
    }
}

}  // namespace hslint

// The byte form of the integer conversion with both divisions in single precision, so
// the loop runs as vectors instead of a pair of table lookups a pixel. Exact: numerators
// stay below 2^24, divisors below 2^16 and |quotients| below 256, where a rounded
// quotient never crosses an integer (negative hue numerators round symmetrically).
// Saturation: delta <= den, since den is mx + mn below 256 and 511 - mx - mn from there
// (mx <= 255), so its quotient is at most 255.
static_assert(std::endian::native == std::endian::little);

// Writes hue, saturation and lightness into the low three bytes of each pixel and copies the
// fourth byte. Example: (200, 100, 50) gives mx 200, mn 50, den 250, s = 150 * 255 / 250 = 153, h
// = 50 * 425 / 1500 = 14 and lightness 250 >> 1 = 125.
VEXA_CLONES void rgbToHslRow(const unsigned char* in, unsigned char* out, int count) {
    for (int x = 0; x < count; ++x) {
        // Whole pixel words in and out keep the lanes 32 bits wide (red the low byte).
        uint32_t v;
        std::memcpy(&v, in + 4 * x, 4);
        const int r = static_cast<int>(v & 0xFF), g = static_cast<int>((v >> 8) & 0xFF);
        const int b = static_cast<int>((v >> 16) & 0xFF);
        const int mx = std::max(r, std::max(g, b));
        const int mn = std::min(r, std::min(g, b));
        const int sum = mx + mn;
        const int delta = mx - mn;
        // For a grey pixel, den and the hue divisor are raised by one so neither is zero, and keep
        // masks the results to 0. Example: (80, 80, 80) gives 0, 0, 80.
        const int grey = delta == 0;
        const int den = (sum < 256 ? sum : 511 - sum) + grey;
        // Which channel is largest (red first, then green) as 0/1 factors: selects of
        // values the compiler keeps as vector arithmetic.
        const int rIs = r == mx, gIs = (g == mx) & !rIs, bIs = !rIs & !gIs;
        const int diff = rIs * (g - b) + gIs * (b - r) + bIs * (r - g);
        const int base = gIs * 85 + bIs * 170;
        const int s = static_cast<int>(static_cast<float>(delta * 255) / static_cast<float>(den));
        int h = static_cast<int>(static_cast<float>(diff * 425) / static_cast<float>((delta + grey) * 10)) + base;
        h += h < 0 ? 255 : 0;
        h -= h > 255 ? 255 : 0;
        // grey 0 gives -1 (all ones), so h and s pass unchanged; grey 1 gives 0, which clears
        // them.
        const int keep = grey - 1;  // all ones unless grey
        const uint32_t o = static_cast<uint32_t>(h & keep) | (static_cast<uint32_t>(s & keep) << 8) |
                           (static_cast<uint32_t>(sum >> 1) << 16) | (v & 0xFF000000u);
        std::memcpy(out + 4 * x, &o, 4);
    }
}

// value is the largest channel. For byte inputs, saturation delta * 256 / mx reaches 256 when the
// smallest channel is 0. hue is in degrees times 65536. Example: pure blue gives 60 * (0 + 4 *
// 65536) = 240 * 65536.
void rgbToHsvFixed(HsvFixed* result, int red, int green, int blue) {
    const int mx = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const int mn = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    result->value = mx;
    if (mx == mn) {
        result->hue = 0;
        result->saturation = 0;
        return;
    }
    const int delta = mx - mn;
    result->saturation = delta * 256 / mx;
    int hue;
    if (red == mx) {
        hue = 60 * ((green - blue) * 65536 / delta);
    } else if (green == mx) {
        hue = 60 * ((blue - red) * 65536 / delta + 2 * 65536);
    } else {
        hue = 60 * ((red - green) * 65536 / delta + 4 * 65536);
    }
    // When red is largest and green is below blue the hue is negative, so one full circle is
    // added.
    if (hue < 0) hue += 360 * 65536;
    result->hue = hue;
}

// hue / 60 keeps a 16-bit fraction (f) below the sector number. The products with value + 1 are
// shifted right by 8 to divide by 256, matching saturation's 0..256 scale. Example: value 255,
// saturation 256, hue 0 give p = t = 0 and (255, 0, 0).
void hsvToRgbFixed(RgbBytes* result, int hue, int saturation, int value) {
    if (saturation == 0) {
        result->red = result->green = result->blue = clampByte(value);
        return;
    }
    // A hue outside the circle (only a bad caller can pass one) is taken as 0.
    if (hue >= 360 * 65536 || hue < 0) hue = 0;
    const int h = hue / 60;
    const int sector = h >> 16;
    const int f = h & 0xFFFF;
    const int64_t v1 = static_cast<int64_t>(value) + 1;
    const int64_t s = saturation;
    const uint8_t p = clampByte(static_cast<int>((v1 * (256 - s)) >> 8));
    const uint8_t q = clampByte(static_cast<int>((v1 * (256 - ((s * f) >> 16))) >> 8));
    const uint8_t t = clampByte(static_cast<int>((v1 * (256 - ((s * (65536 - f)) >> 16))) >> 8));
    const uint8_t v = clampByte(value);
    switch (sector) {
        case 1:
            *result = {q, v, p};
            break;
        case 2:
            *result = {p, v, t};
            break;
        case 3:
            *result = {p, q, v};
            break;
        case 4:
            *result = {t, p, v};
            break;
        case 5:
            *result = {v, p, q};
            break;
        // Sector 0, the only one left once hue is below 360 * 65536.
        default:
            *result = {v, t, p};
            break;
    }
}

// Hue is in turns. It lies between -1/6 and 1 because red-led pixels with green below blue are not
// wrapped; hslFloatChannel's single wrap handles that.
void rgbToHslFloat(HslFloat* result, uint8_t red, uint8_t green, uint8_t blue) {
    const float r = red / 255.0f, g = green / 255.0f, b = blue / 255.0f;
    const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const float l = (mx + mn) / 2.0f;
    result->lightness = l;
    if (mx == mn) {
        result->hue = 0.0f;
        result->saturation = 0.0f;
        return;
    }
    const float d = mx - mn;
    result->saturation = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    float h;
    if (r == mx) {
        h = (g - b) / d;
    } else if (g == mx) {
        h = (b - r) / d + 2.0f;
    } else {
        h = (r - g) / d + 4.0f;
    }
    result->hue = h / 6.0f;
}

void hslToRgbFloat(RgbBytes* result, float hue, float saturation, float lightness) {
    if (saturation == 0.0f) {
        const uint8_t v = byteFromFloat(lightness * 255.0f);
        *result = {v, v, v};
        return;
    }
    const float q =
        lightness < 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    const float p = 2.0f * lightness - q;
    result->red = byteFromFloat(255.0f * hslFloatChannel(hue + 1.0f / 3.0f, p, q));
    result->green = byteFromFloat(255.0f * hslFloatChannel(hue, p, q));
    result->blue = byteFromFloat(255.0f * hslFloatChannel(hue - 1.0f / 3.0f, p, q));
}

// The shifted hue is turned back into turns before the inverse conversion. Each of its three
// channel offsets is corrected by at most one turn.
int rotateHueHsl(_VexaImage* image, float degrees) {
    if (!isRGBA32(image)) return 0;
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            HslFloat hsl;
            rgbToHslFloat(&hsl, p[0], p[1], p[2]);
            RgbBytes rgb;
            hslToRgbFloat(&rgb, (degrees + hsl.hue * 360.0f) / 360.0f, hsl.saturation, hsl.lightness);
            p[0] = rgb.red;
            p[1] = rgb.green;
            p[2] = rgb.blue;
        }
    }
    return 1;
}

// A zero rotation returns 0 without touching the pixels. The shift is computed in 64 bits, since
// degrees * 65536 overflows an int past 32767 degrees.
int rotateHueHsv(_VexaImage* image, int degrees) {
    if (image == nullptr || degrees == 0 || !isRGBA32(image)) return 0;
    constexpr int64_t kCircle = int64_t{360} * 65536;
    const int64_t shift = static_cast<int64_t>(degrees) * 65536;
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            HsvFixed hsv;
            rgbToHsvFixed(&hsv, p[0], p[1], p[2]);
            int64_t hue = hsv.hue + shift;
            // One wrap: 300° + 90° = 390° becomes 30°. A hue of exactly 360° stays as it is, and
            // hsvToRgbFixed reads it as 0.
            if (hue > kCircle) {
                hue -= kCircle;
            } else if (hue < 0) {
                hue += kCircle;
            }
            // Far-out amounts stay out of range after the one wrap; keep them in int.
            if (hue > INT32_MAX) hue = INT32_MAX;
            if (hue < INT32_MIN) hue = INT32_MIN;
            RgbBytes rgb;
            hsvToRgbFixed(&rgb, static_cast<int>(hue), hsv.saturation, hsv.value);
            p[0] = rgb.red;
            p[1] = rgb.green;
            p[2] = rgb.blue;
        }
    }
    return 1;
}

}  // namespace vexa
