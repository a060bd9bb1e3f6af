#pragma once
// The integer HSL conversions, inline so the colour-balance pass runs them per pixel
// without calls. Written with selects instead of branches: which channel is largest and
// which part of the hue circle a channel sits in are unpredictable on photos.
#include <cstdint>

namespace vexa::hslint {

// The two divisions of the forward conversion for byte inputs, precomputed:
// saturation[delta][sum] = delta * 255 / (sum < 256 ? sum : 511 - sum) and
// hue[diff + 255][delta] = diff * 425 / (delta * 10).
struct DivisionTables {
    uint8_t saturation[256][512];
    int16_t hue[511][256];
    DivisionTables();
};
// Built once, shared by all threads; inline so per-pixel callers pay a guard test, not a call.
inline const DivisionTables& divisionTables() {
    static const DivisionTables tables;
    return tables;
}

template <bool Bytes>
inline void rgbToHslWith(int* red, int* green, int* blue, const DivisionTables* tables) {
    const int r = *red, g = *green, b = *blue;
    const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const int sum = mx + mn;
    const int delta = mx - mn;
    *blue = sum / 2;
    if (delta == 0) {
        *red = 0;
        *green = 0;
        return;
    }
    // r is tested first, then g.
    const int diff = r == mx ? g - b : (g == mx ? b - r : r - g);
    const int base = r == mx ? 0 : (g == mx ? 85 : 170);
    int h;
    if constexpr (Bytes) {
        *green = tables->saturation[delta][sum];
        h = tables->hue[diff + 255][delta] + base;
    } else {
        *green = delta * 255 / (sum < 256 ? sum : 511 - sum);
        h = diff * 425 / (delta * 10) + base;
    }
    h += h < 0 ? 255 : 0;
    h -= h > 255 ? 255 : 0;
    *red = h;
}

// For channels known to lie within 0..255.
inline void rgbToHslBytes(int* red, int* green, int* blue, const DivisionTables& tables) {
    rgbToHslWith<true>(red, green, blue, &tables);
}

inline void rgbToHsl(int* red, int* green, int* blue) {
    if (static_cast<unsigned>(*red) <= 255u && static_cast<unsigned>(*green) <= 255u &&
        static_cast<unsigned>(*blue) <= 255u) {
        rgbToHslWith<true>(red, green, blue, &divisionTables());
    } else {
        rgbToHslWith<false>(red, green, blue, nullptr);
    }
}

// value(t) scaled by 65025, for a hue already brought into range: m1 + diff * t * 10 / 425
// up to 42, m2 up to 127, m1 + diff * (170 - t) * 10 / 425 up to 169, else m1.
// With hue, saturation and lightness all within 0..255, 0 <= m1 <= m2 and 0 <= t <= 255,
// so the byte form may divide unsigned (cheaper); the general form keeps the signs.
template <bool Bytes>
inline int hslChannel(int t, int m1, int m2) {
    const int k = t <= 42 ? t : (t <= 169 ? 170 - t : 0);
    const int step =
        Bytes ? static_cast<int>(static_cast<unsigned>((m2 - m1) * k * 10) / 425u) : (m2 - m1) * k * 10 / 425;
    return (t > 42 && t <= 127) ? m2 : m1 + step;
}

template <bool Bytes>
inline int scaledDown(int v) {
    return Bytes ? static_cast<int>(static_cast<unsigned>(v) / 255u) : v / 255;
}

inline int wrapHue(int t) {
    if (t < 0) return t + 255;
    if (t > 255) return t - 255;
    return t;
}

template <bool Bytes>
inline void hslToRgbWith(int* hue, int* saturation, int* lightness) {
    const int h = *hue, s = *saturation, l = *lightness;
    if (s == 0) {
        *hue = *saturation = *lightness = l;
        return;
    }
    const int m2 = l > 127 ? (s + l) * 255 - s * l : l * (s + 255);
    const int m1 = 510 * l - m2;
    *hue = scaledDown<Bytes>(hslChannel<Bytes>(wrapHue(h + 85), m1, m2));
    *saturation = scaledDown<Bytes>(hslChannel<Bytes>(wrapHue(h), m1, m2));
    *lightness = scaledDown<Bytes>(hslChannel<Bytes>(wrapHue(h - 85), m1, m2));
}

// For hue, saturation and lightness known to lie within 0..255.
inline void hslToRgbBytes(int* hue, int* saturation, int* lightness) { hslToRgbWith<true>(hue, saturation, lightness); }

inline void hslToRgb(int* hue, int* saturation, int* lightness) {
    const bool bytes = static_cast<unsigned>(*hue) <= 255u && static_cast<unsigned>(*saturation) <= 255u &&
                       static_cast<unsigned>(*lightness) <= 255u;
    if (bytes) {
        hslToRgbWith<true>(hue, saturation, lightness);
    } else {
        hslToRgbWith<false>(hue, saturation, lightness);
    }
}

}  // namespace vexa::hslint
