/*
 * Applies per-pixel colour adjustments to 32-bit RGBA images and runs a box blur on single byte
 * planes. Table adjustments (levels, output levels, contrast) fill a 256-entry int table.
 * mapMasked clamps it into bytes and hands it to lookUpRecordBytes, which on x86-64 picks once
 * between a plain loop and an AVX-512 VBMI byte shuffle. The remaining adjustments rewrite each
 * pixel in place through forEachPixel, most choosing pixels by which channel is largest or
 * smallest. The blur averages rows into a scratch plane, then slides column sums down it, using
 * 16-bit sums and multiply-based division whenever every window sum fits.
 */
#include "VexaImage/VexaKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "VexaImage/VexaClones.h"
#include "VexaImage/blur/ByteQuotient.h"
#include "VexaImage/mempool/VexaScratch.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace vexa {

namespace {

// Visits each pixel four bytes at a time and moves between rows by nBytesPerRow, so row padding is
// never touched; callers check isRGBA32 first.
template <class Fn>
void forEachPixel(_VexaImage* image, Fn&& fn) {
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) fn(p);
    }
}

// Tables handed in by callers may hold anything; stored bytes stay within 0..255.
void mapMasked(_VexaImage* image, const int* table, ChannelMask mask, bool alphaToo) {
    // Entries are clamped once here, so neither lookup path needs range checks.
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = clampByte(table[i]);
    // Alpha is mapped only when the caller allows it and the mask selects it; it travels as bit 8
    // of the lookup's channel bits.
    const bool a = alphaToo && (mask & kChannelAlpha);
    const unsigned bits = (mask & (kChannelRed | kChannelGreen | kChannelBlue)) | (a ? 8u : 0u);
    if (bits == 0) return;
    const size_t rowBytes = static_cast<size_t>(image->nWidth) * 4;
    if (static_cast<size_t>(image->nBytesPerRow) == rowBytes) {
        // Rows back to back: one call over the whole record.
        lookUpRecordBytes(image->pData, rowBytes * static_cast<size_t>(image->nHeight), lut, bits);
        return;
    }
    // With padded rows, each row is mapped separately so the padding bytes keep their values.
    for (int y = 0; y < image->nHeight; ++y)
        lookUpRecordBytes(image->pData + static_cast<size_t>(y) * image->nBytesPerRow, rowBytes, lut, bits);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VEXA_TABLE_SHUFFLES 1

// Byte c of every 4-byte record selected when bit c of channelBits is set.
uint64_t recordLaneMask(unsigned channelBits) {
    // For example, channelBits 7 (red, green, blue) gives 0x7777777777777777, leaving every fourth
    // byte, alpha, unselected.
    uint64_t m = 0;
    for (int i = 0; i < 64; ++i)
        if (channelBits & (1u << (i % 4))) m |= uint64_t{1} << i;
    return m;
}

// Four 64-entry permutes cover the table: bit 6 of the byte picks within a pair, bit 7
// picks the pair.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i look64(__m512i x, __m512i t0, __m512i t1,
                                                                              __m512i t2, __m512i t3) {
    const __m512i low = _mm512_permutex2var_epi8(t0, x, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, x, t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

// Masked stores leave the other channels' bytes as they were.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void lookUpVbmi(unsigned char* p, size_t n,
                                                                        const unsigned char* lut,
                                                                        unsigned channelBits) {
    const __m512i t0 = _mm512_loadu_si512(lut), t1 = _mm512_loadu_si512(lut + 64);
    const __m512i t2 = _mm512_loadu_si512(lut + 128), t3 = _mm512_loadu_si512(lut + 192);
    const __mmask64 keep = recordLaneMask(channelBits);
    size_t i = 0;
    // Two vectors per pass. Because 64 is a multiple of 4, the same lane mask lines up with the
    // channels at every offset.
    for (; i + 128 <= n; i += 128) {
        const __m512i x0 = _mm512_loadu_si512(p + i), x1 = _mm512_loadu_si512(p + i + 64);
        _mm512_mask_storeu_epi8(p + i, keep, look64(x0, t0, t1, t2, t3));
        _mm512_mask_storeu_epi8(p + i + 64, keep, look64(x1, t0, t1, t2, t3));
    }
    // In the tail, the masked load reads no byte past n and the masked store writes only those
    // bytes.
    for (; i < n; i += 64) {
        const size_t left = n - i;
        const __mmask64 part = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
        const __m512i x = _mm512_maskz_loadu_epi8(part, p + i);
        _mm512_mask_storeu_epi8(p + i, keep & part, look64(x, t0, t1, t2, t3));
    }
}

using LookUpFn = void (*)(unsigned char*, size_t, const unsigned char*, unsigned);

// Called once, from the static in lookUpRecordBytes, so the CPU check is not repeated on each
// call.
LookUpFn pickLookUp() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw")) return lookUpVbmi;
    return lookUpRecordBytesPlain;
}
#endif

// Holds the tables for one amount; they are built once per call and read for each pixel.
struct SaturationTables {
    int redToOther[256], redToRed[256], greenToOther[256], greenToGreen[256], blueToOther[256], blueToBlue[256];

    explicit SaturationTables(int amount) {
        buildSaturationTables(redToOther, redToRed, greenToOther, greenToGreen, blueToOther, blueToBlue, 256, amount);
    }
    void apply(unsigned char* p) const {
        const int r = p[0], g = p[1], b = p[2];
        p[0] = clampByte(redToRed[r] + greenToOther[g] + blueToOther[b]);
        p[1] = clampByte(redToOther[r] + greenToGreen[g] + blueToOther[b]);
        p[2] = clampByte(redToOther[r] + greenToOther[g] + blueToBlue[b]);
    }
};

template <class Pred>
int saturationWhere(_VexaImage* image, int amount, Pred&& pred) {
    // A zero amount returns 1 before the format check.
    if (amount == 0) return 1;
    if (!isRGBA32(image)) return 0;
    const SaturationTables tables(amount);
    // The predicate sees the pixel's values before any change.
    forEachPixel(image, [&](unsigned char* p) {
        if (pred(p[0], p[1], p[2])) tables.apply(p);
    });
    return 1;
}

int clampAmount(int amount) { return clampInt(amount, -100, 100); }

}  // namespace

// Only whole 4-byte records are mapped; up to 3 trailing bytes keep their values. Bits 1, 2, 4 and
// 8 select red, green, blue and alpha.
void lookUpRecordBytesPlain(unsigned char* p, size_t n, const unsigned char* lut, unsigned channelBits) {
    const bool r = channelBits & 1, g = channelBits & 2, b = channelBits & 4, a = channelBits & 8;
    for (size_t i = 0; i + 4 <= n; i += 4) {
        if (r) p[i] = lut[p[i]];
        if (g) p[i + 1] = lut[p[i + 1]];
        if (b) p[i + 2] = lut[p[i + 2]];
        if (a) p[i + 3] = lut[p[i + 3]];
    }
}

void lookUpRecordBytes(unsigned char* p, size_t n, const unsigned char* lut, unsigned channelBits) {
#ifdef VEXA_TABLE_SHUFFLES
    // Initialised on first use; C++ makes initialising a function-local static thread-safe.
    static const LookUpFn fn = pickLookUp();
    fn(p, n, lut, channelBits & 15u);
#else
    lookUpRecordBytesPlain(p, n, lut, channelBits);
#endif
}

// Runs the named implementation directly, so results can be compared across forms. It returns
// false when that form is not built in or the CPU lacks it.
bool lookUpRecordBytesWith(TableForm form, unsigned char* p, size_t n, const unsigned char* lut, unsigned channelBits) {
    switch (form) {
        case TableForm::Plain: lookUpRecordBytesPlain(p, n, lut, channelBits); return true;
#ifdef VEXA_TABLE_SHUFFLES
        case TableForm::Vbmi:
            if (!__builtin_cpu_supports("avx512vbmi") || !__builtin_cpu_supports("avx512bw")) return false;
            lookUpVbmi(p, n, lut, channelBits & 15u);
            return true;
#endif
        default: return false;
    }
}

// Returns 0 for a missing table, a length other than kTableLength or a non-RGBA32 image; alpha is
// mapped when the mask selects it.
int applyTableChannels(_VexaImage* image, const int* table, int tableLength, ChannelMask mask) {
    if (table == nullptr || tableLength != kTableLength || !isRGBA32(image)) return 0;
    mapMasked(image, table, mask, true);
    return 1;
}

// Maps red, green and blue only; alpha is never changed here.
int applyTableRgb(_VexaImage* image, const int* table, int tableLength) {
    if (table == nullptr || tableLength != kTableLength || !isRGBA32(image)) return 0;
    mapMasked(image, table, kChannelRed | kChannelGreen | kChannelBlue, false);
    return 1;
}

// Maps black..white onto 0..255 with exponent 1 / gamma. With black 0, white 255 and gamma 2,
// input 64 gives base 0.251, root 0.501, and about 128 out. Inputs above white go past 255 and are
// clamped.
int buildLevelsTable(int* table, int tableLength, double black, double white, double gamma) {
    if (table == nullptr || tableLength != kTableLength) return 0;
    // Written as a negation so that a NaN gamma is refused as well.
    if (!(gamma >= 0.01 && gamma <= 9.99)) return 0;
    const int lo = checkedInt(black);
    const int hi = checkedInt(white);
    // Equal black and white points use factor 1, which avoids dividing by zero.
    const double e = (hi == lo) ? 1.0 : 1.0 / (static_cast<double>(hi) - lo);
    for (int i = 0; i < 256; ++i) {
        const double base = e * (static_cast<double>(i) - lo);
        double v;
        // The gamma-1 line can go negative below black; the clamp at the end of the loop turns
        // that into 0.
        if (gamma == 1.0) {
            v = e * 255 * (static_cast<double>(i) - lo);
        } else if (base < 0) {
            v = 0;  // below the black point
        } else {
            v = std::pow(base, 1 / gamma) * 255;
        }
        table[i] = clampInt(checkedInt(v), 0, 255);
    }
    return 1;
}

int adjustLevels(_VexaImage* image, ChannelMask mask, double black, double white, double gamma) {
    int table[256];
    if (!buildLevelsTable(table, 256, black, white, gamma)) return 0;
    applyTableChannels(image, table, 256, mask);
    return 1;
}

// Linear ramp from low at input 0 to high at input 255: low 20 and high 220 give 20 and 220. A
// high value below low inverts the ramp.
int buildOutputLevelsTable(int* table, int tableLength, double low, double high) {
    if (table == nullptr || tableLength != kTableLength) return 0;
    const int lo = checkedInt(low);
    const int hi = checkedInt(high);
    for (int i = 0; i < 256; ++i) {
        // The 64-bit sum keeps large low or high values from overflowing before the clamp.
        const int64_t v = int64_t{lo} + checkedInt((static_cast<double>(hi) - lo) / 255.0 * i);
        table[i] = static_cast<int>(std::clamp<int64_t>(v, 0, 255));
    }
    return 1;
}

int adjustOutputLevels(_VexaImage* image, ChannelMask mask, double low, double high) {
    int table[256];
    buildOutputLevelsTable(table, 256, low, high);
    applyTableChannels(image, table, 256, mask);
    return 1;
}

// Alpha is never inverted, whatever the mask holds.
int invertChannels(_VexaImage* image, ChannelMask mask) {
    if (!isRGBA32(image)) return 0;
    const bool r = mask & kChannelRed, g = mask & kChannelGreen, b = mask & kChannelBlue;
    forEachPixel(image, [&](unsigned char* p) {
        if (r) p[0] = 255 - p[0];
        if (g) p[1] = 255 - p[1];
        if (b) p[2] = 255 - p[2];
    });
    return 1;
}

int desaturate(_VexaImage* image, int mode) {
    if (!isRGBA32(image)) return 0;
    forEachPixel(image, [&](unsigned char* p) {
        // Mode 1 uses greyWeighted; every other mode uses greyAverage.
        const int grey = mode == 1 ? greyWeighted(p[0], p[1], p[2]) : greyAverage(p[0], p[1], p[2]);
        p[0] = p[1] = p[2] = static_cast<unsigned char>(grey);
    });
    return 1;
}

int blackWhiteMix(_VexaImage* image, int reds, int yellows, int greens, int cyans, int blues, int magentas) {
    if (!isRGBA32(image)) return 0;
    forEachPixel(image, [&](unsigned char* p) {
        const int r = p[0], g = p[1], b = p[2];
        // Sorts the channels into max, mid and min. Max takes its primary's weight, and mid takes
        // the weight of the secondary that the two largest form (red and green make yellow, red
        // and blue magenta, green and blue cyan); ties go to red, then green. For example, (200,
        // 100, 50) with reds 40 and yellows 60 gives 50 + (60 * 50 + 40 * 100 + 50) / 100 = 120.
        int mx, mid, mn, wMax, wMid;
        if (r >= g && r >= b) {
            mx = r;
            wMax = reds;
            if (g >= b) {
                mid = g, mn = b, wMid = yellows;
            } else {
                mid = b, mn = g, wMid = magentas;
            }
        } else if (g >= b) {
            mx = g;
            wMax = greens;
            if (r >= b) {
                mid = r, mn = b, wMid = yellows;
            } else {
                mid = b, mn = r, wMid = cyans;
            }
        } else {
            mx = b;
            wMax = blues;
            if (r >= g) {
                mid = r, mn = g, wMid = magentas;
            } else {
                mid = g, mn = r, wMid = cyans;
            }
        }
        // Wide arithmetic: weights come from callers and are not bounded.
        const int64_t grey = mn + (int64_t{wMid} * (mid - mn) + int64_t{wMax} * (mx - mid) + 50) / 100;
        p[0] = p[1] = p[2] = static_cast<unsigned char>(std::clamp<int64_t>(grey, 0, 255));
    });
    return 1;
}

int adjustBrightness(_VexaImage* image, int amount) {
    // A zero amount returns 1 before the format check. The clamp to ±255 bounds the add; alpha is
    // untouched.
    if (amount == 0) return 1;
    if (!isRGBA32(image)) return 0;
    const int add = clampInt(amount, -255, 255);
    forEachPixel(image, [&](unsigned char* p) {
        p[0] = clampByte(p[0] + add);
        p[1] = clampByte(p[1] + add);
        p[2] = clampByte(p[2] + add);
    });
    return 1;
}

int buildContrastTable(int* table, int tableLength, int amount) {
    if (table == nullptr || tableLength != kTableLength) return 0;
    // Maps amount -100..100 to a slope c of 0..254 over 127. Amount 0 gives c 127 and the
    // identity; 100 gives table[i] = -63 + 2i; -100 gives a flat 63.
    const int c = amount < -100 ? 0 : (amount > 100 ? 254 : amount * 127 / 100 + 127);
    for (int i = 0; i < 256; ++i) table[i] = clampByte((127 - c) / 2 + i * c / 127);
    return 1;
}

int adjustContrast(_VexaImage* image, int amount) {
    if (amount == 0) return 1;
    int table[256];
    buildContrastTable(table, 256, amount);
    // Returns applyTableRgb's result, which is 0 for a non-RGBA32 image.
    return applyTableRgb(image, table, 256);
}

int shiftYellowTones(_VexaImage* image, float strength) {
    if (!isRGBA32(image)) return 0;
    const float s = strength;
    forEachPixel(image, [&](unsigned char* p) {
        const int r = p[0], g = p[1], b = p[2];
        // Only pixels whose blue is strictly the lowest channel are changed.
        if (!(b < r && b < g)) return;
        // When red equals green, blue is raised to match them, which leaves a grey pixel.
        if (r == g) {
            p[2] = static_cast<unsigned char>(r);
            return;
        }
        const int mx = std::max(r, g);
        const int mid = std::min(r, g);
        // d1 > 0 because blue is below both, and d2 > 0 because red and green differ, so both
        // divisions below are defined.
        const int d1 = mid - b;
        const int d2 = mx - mid;
        // Mid close to max relative to its lead over blue flattens the pixel to max. For example,
        // (200, 180, 100) has d1 80 and d2 20, a ratio of 4, and becomes (200, 200, 200).
        if (d1 / d2 >= 3) {
            p[0] = p[1] = p[2] = static_cast<unsigned char>(mx);
            return;
        }
        // Pixels leaning strongly towards red or green alone are left unchanged.
        if (d2 / d1 > 2) return;
        // For example, (200, 150, 100) at strength 1 has d1 = d2 = 50. Blue becomes 100 + 50 =
        // 150, green becomes 150 + (150 - 50) * 0.25 = 175, and red stays 200.
        const int newBlue = checkedInt(static_cast<float>(b) + static_cast<float>(2 * d1 - (mx - b) / 2) * s);
        int newMid;
        // When d2 is below d1, mid moves by a fixed step that does not depend on strength.
        if (d2 / d1 == 0) {
            newMid = mid + d2 / 2 + (d1 - d2) / 4;
        } else {
            newMid = checkedInt(static_cast<float>(mid) + static_cast<float>(3 * d1 - d2) * s * 0.25f);
        }
        // Both new values are clamped to 0..max, so the larger of red and green stays the largest.
        const unsigned char midByte = static_cast<unsigned char>(clampInt(newMid, 0, mx));
        if (r > g) {
            p[1] = midByte;
        } else {
            p[0] = midByte;
        }
        p[2] = static_cast<unsigned char>(clampInt(newBlue, 0, mx));
    });
    return 1;
}

// Builds a luminance-weighted saturation matrix as per-channel tables. Output red is redToRed[r] +
// greenToOther[g] + blueToOther[b], and green and blue are built the same way.
int buildSaturationTables(int* redToOther, int* redToRed, int* greenToOther, int* greenToGreen, int* blueToOther,
                          int* blueToBlue, int tableLength, int amount) {
    if (!redToOther || !redToRed || !greenToOther || !greenToGreen || !blueToOther || !blueToBlue) return 0;
    if (tableLength != kTableLength) return 0;
    int a = clampAmount(amount);
    // The amount is clamped to ±100 and tripled when positive, so factor runs from 0 at -100,
    // through 1 at 0, to 4 at 100. Factor 0 gives k 1 and every channel becomes 0.3086r + 0.6094g
    // + 0.082b, a grey. Factor 1 gives k 0 and the identity.
    if (a > 0) a *= 3;
    const double factor = 1 + a / 100.0;
    const double k = 1 - factor;
    for (int i = 0; i < 256; ++i) {
        redToOther[i] = checkedInt(k * 0.3086 * i);
        redToRed[i] = checkedInt((factor + k * 0.3086) * i);
        greenToOther[i] = checkedInt(k * 0.6094 * i);
        greenToGreen[i] = checkedInt((factor + k * 0.6094) * i);
        blueToOther[i] = checkedInt(k * 0.082 * i);
        blueToBlue[i] = checkedInt((factor + k * 0.082) * i);
    }
    return 1;
}

int adjustSaturation(_VexaImage* image, int amount) {
    return saturationWhere(image, amount, [](int, int, int) { return true; });
}
int adjustSaturationReds(_VexaImage* image, int amount) {
    return saturationWhere(image, amount, [](int r, int g, int b) { return r > g && r > b; });
}
int adjustSaturationGreens(_VexaImage* image, int amount) {
    return saturationWhere(image, amount, [](int r, int g, int b) { return g > r && g > b; });
}
int adjustSaturationBlues(_VexaImage* image, int amount) {
    return saturationWhere(image, amount, [](int r, int g, int b) { return b > r && b > g; });
}
int adjustSaturationCyans(_VexaImage* image, int amount) {
    return saturationWhere(image, amount, [](int r, int g, int b) { return r < g && r < b; });
}
int adjustSaturationYellows(_VexaImage* image, int amount) {
    return saturationWhere(image, amount, [](int r, int g, int b) { return b < r && b < g; });
}
int adjustSaturationYellowsNarrow(_VexaImage* image, int amount) {
    return saturationWhere(image, amount, [](int r, int g, int b) {
        // The divisor is positive because blue is below both. This is the same ratio that
        // shiftYellowTones tests: pixels above 2 are left out here and skipped there.
        return b < r && b < g && (std::max(r, g) - std::min(r, g)) / (std::min(r, g) - b) <= 2;
    });
}

// Computes s, the HSL saturation scaled to 0..255, and l, the lightness, then moves each channel
// away from l by a / 255 of its distance. A positive a becomes the gain 65025 / (255 - a) - 255,
// capped at 65025 / s - 255 once a + s reaches 255. For example, a 128 on (200, 100, 100) gives s
// 121, l 150, gain 257 and result (250, 50, 50). A negative a pulls channels towards l, and -255
// gives grey.
void hslSaturatePixel(unsigned char* p, int a) {
    const int r = p[0], g = p[1], b = p[2];
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    // Grey pixels have no hue to strengthen and are left unchanged.
    if (mx == mn) return;
    const int sum = mx + mn;
    // Both denominators are at least 1 because mx > mn.
    const int s = (mx - mn) * 255 / (sum <= 255 ? sum : 510 - sum);
    const int l = sum / 2;
    if (a > 0) a = (a + s < 255) ? 65025 / (255 - a) - 255 : 65025 / s - 255;
    for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] + a * (p[c] - l) / 255);
}

int adjustSaturationHsl(_VexaImage* image, int amount) {
    // Returns 1 even for a non-RGBA32 image, which is left unchanged.
    if (!isRGBA32(image)) return 1;
    // Scales -100..100 to -255..255; amounts outside that range saturate.
    const int a = amount < -100 ? -255 : (amount > 100 ? 255 : amount * 255 / 100);
    forEachPixel(image, [&](unsigned char* p) { hslSaturatePixel(p, a); });
    return 1;
}

int saturationBandMagentas(_VexaImage* image, int amount) {
    if (!isRGBA32(image)) return 0;
    const int am = clampAmount(amount);
    forEachPixel(image, [&](unsigned char* p) {
        const int r = p[0], g = p[1], b = p[2];
        // Only pixels whose green is strictly the lowest channel are changed; equal red and blue
        // both move away from green by am percent.
        if (!(g < r && g < b)) return;
        if (r == b) {
            p[0] = p[2] = clampByte(r + (r - g) * am / 100);
            return;
        }
        const int hi = std::max(r, b);
        const int lo = std::min(r, b);
        // h measures how far lo is above green relative to the gap between hi and lo. The weight k
        // is 0.5 up to 0.3, then 0.485..0.8 up to 1, 0.8..1.0 up to 3, and the full shift from 3
        // on.
        const float h = static_cast<float>(lo - g) / static_cast<float>(hi - lo);
        int shiftLo, shiftHi;
        if (h < 3) {
            const float k = h <= 0.3f ? 0.5f : (h <= 1 ? 0.45f * h + 0.35f : 0.1f * h + 0.7f);
            shiftLo = checkedInt(static_cast<float>(am * (lo - g)) * k / 100);
            shiftHi = checkedInt(static_cast<float>(am * (hi - g)) * k / 100);
        } else {
            shiftLo = (lo - g) * am / 100;
            shiftHi = (hi - g) * am / 100;
        }
        // Clamping to green..255 keeps green the lowest channel.
        const unsigned char newHi = static_cast<unsigned char>(clampInt(hi + shiftHi, g, 255));
        const unsigned char newLo = static_cast<unsigned char>(clampInt(lo + shiftLo, g, 255));
        if (r > b) {
            p[0] = newHi, p[2] = newLo;
        } else {
            p[2] = newHi, p[0] = newLo;
        }
    });
    return 1;
}

namespace {

// The blue and red band kernels share one shape: `top` is the largest channel, `one` and
// `two` the others in the order the channel pair is tested.
void bandShift(unsigned char* top, unsigned char* one, unsigned char* two, int am, float lowestNegative) {
    const int t = *top, c1 = *one, c2 = *two;
    const int mx = std::max(c1, c2);
    const int mn = std::min(c1, c2);
    const int dd = mx - mn;
    // When the other two channels are equal, a negative am lowers top towards them by -am percent
    // of the gap, and a positive am raises both towards top by am percent.
    if (dd == 0) {
        if (am < 0) {
            *top = clampByte(t + (t - c1) * am / 100);
        } else if (am > 0) {
            *one = *two = clampByte(c2 + (t - c2) * am / 100);
        }
        return;
    }
    // g is top's lead over the larger other channel, measured in units of the others' spread; u is
    // top's lead over the smaller one.
    const float g = static_cast<float>(t - mx) / static_cast<float>(dd);
    const int u = t - mn;
    // kLow and kHigh both equal 0.5 at g = 1, and kHigh reaches 1 at g = 3 where the plain
    // percentage takes over, so the branches meet.
    const float kLow = 0.75f * g - 0.25f;
    const float kHigh = 0.25f * g + 0.25f;
    unsigned char* larger = c1 > c2 ? one : two;
    unsigned char* smaller = c1 > c2 ? two : one;
    // A negative am lowers top and the larger channel, and a g at or below lowestNegative is left
    // alone. For example, am -50 with top 200 and others 100 and 50 gives g 2 and weight 0.75,
    // which moves top by about -56 and the larger channel by about -19.
    if (am < 0) {
        int topShift, midShift;
        if (g <= lowestNegative) return;
        if (g <= 1) {
            topShift = checkedInt(static_cast<float>(am * u) * kLow / 100);
            midShift = checkedInt(static_cast<float>(am * dd) * kLow / 100);
        } else if (g <= 3) {
            topShift = checkedInt(static_cast<float>(am * u) * kHigh / 100);
            midShift = checkedInt(static_cast<float>(am * dd) * kHigh / 100);
        } else {
            topShift = u * am / 100;
            midShift = dd * am / 100;
        }
        *top = clampByte(clampInt(t + topShift, mn, t));
        *larger = clampByte(clampInt(mx + midShift, mn, t));
    } else if (am > 0) {
        // A positive am raises the smaller and larger channels towards top; up is the larger
        // channel's gap to top.
        const int up = t - mx;
        int lowShift, midShift;
        if (g <= 0.33f) return;
        if (g <= 1) {
            lowShift = checkedInt(static_cast<float>(am * u) * kLow / 100);
            midShift = checkedInt(static_cast<float>(am * up) * kLow / 100);
        } else if (g <= 3) {
            lowShift = checkedInt(static_cast<float>(am * u) * kHigh / 100);
            midShift = checkedInt(static_cast<float>(am * up) * kHigh / 100);
        } else {
            lowShift = u * am / 100;
            midShift = up * am / 100;
        }
        *smaller = clampByte(clampInt(mn + lowShift, mn, t));
        *larger = clampByte(clampInt(mx + midShift, mn, t));
    }
}

}  // namespace

int saturationBandBlues(_VexaImage* image, int amount) {
    if (!isRGBA32(image)) return 0;
    const int am = clampAmount(amount);
    forEachPixel(image, [&](unsigned char* p) {
        // Blue band: the other channels are passed in red, green order, with a lower limit of 0.3
        // against 0.33 for reds.
        if (p[0] < p[2] && p[1] < p[2]) bandShift(&p[2], &p[0], &p[1], am, 0.3f);
    });
    return 1;
}

int saturationBandReds(_VexaImage* image, int amount) {
    if (!isRGBA32(image)) return 0;
    const int am = clampAmount(amount);
    forEachPixel(image, [&](unsigned char* p) {
        if (p[1] < p[0] && p[2] < p[0]) bandShift(&p[0], &p[1], &p[2], am, 0.33f);
    });
    return 1;
}

// Writes a tightly packed plane, width bytes per row, whose size must be exactly width * height.
// Each byte is (307r + 512g + 113b) >> 10.
int extractGreyPlane(const _VexaImage* image, unsigned char* plane, size_t planeSize) {
    if (!isRGBA32(image) || plane == nullptr) return 0;
    if (planeSize != static_cast<size_t>(image->nWidth) * static_cast<size_t>(image->nHeight)) return 0;
    for (int y = 0; y < image->nHeight; ++y) {
        const unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
        unsigned char* out = plane + static_cast<size_t>(y) * image->nWidth;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            out[x] = static_cast<unsigned char>((307 * p[0] + 512 * p[1] + 113 * p[2]) >> 10);
        }
    }
    return 1;
}

namespace {

// Quotients of window sums by their window size. Single precision is exact here: sums stay
// below 2^24 and sizes below 2^16, so a quotient below 256 never rounds across an integer.
void divideRow(unsigned char* out, const int* sums, int n, int count) {
    // The guard holds the float path to the range where the comment above makes the truncated
    // quotient exact.
    if (count < 65536 && static_cast<int64_t>(count) * 255 < (int64_t{1} << 24)) {
        const float c = static_cast<float>(count);
        for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(static_cast<int>(static_cast<float>(sums[i]) / c));
    } else {
        // Larger counts go through ByteQuotient's rounded-up reciprocal.
        const float up = quotient::reciprocalUp(count);
        for (int i = 0; i < n; ++i) out[i] = quotient::apply(up, sums[i]);
    }
}

// Running sums of the windows of `rows` rows at once (independent chains run side by side):
// sums[k * width + x] for row k. Adds happen for x below xa, drops from xs on, so the loop
// is cut into spans without tests. Sum is int, or uint16_t when every window sum fits.
template <int Rows, typename Sum>
inline void windowSums(const unsigned char* const* in, Sum* sums, int width, int r) {
    int sum[Rows];
    for (int k = 0; k < Rows; ++k) {
        sum[k] = 0;
        for (int x = 0; x <= std::min(r, width - 1); ++x) sum[k] += in[k][x];
    }
    // Example, width 10 and r 2: xa is 7 and xs is 2, so columns 0..1 only add (the window grows),
    // 2..6 add and drop, and 7..9 only drop. With r 6 instead, columns 0..2 add, 3..5 do neither
    // because the window covers the whole row, and 6..9 drop.
    const int xa = std::clamp(width - r - 1, 0, width);
    const int xs = std::min(r, width);
    const int lo = std::min(xa, xs), hi = std::max(xa, xs);
    int x = 0;
    for (; x < lo; ++x) {
        for (int k = 0; k < Rows; ++k) {
            sums[k * width + x] = static_cast<Sum>(sum[k]);
            sum[k] += in[k][x + r + 1];
        }
    }
    if (xa < xs) {
        for (; x < hi; ++x)
            for (int k = 0; k < Rows; ++k) sums[k * width + x] = static_cast<Sum>(sum[k]);
    } else {
        for (; x < hi; ++x) {
            for (int k = 0; k < Rows; ++k) {
                sums[k * width + x] = static_cast<Sum>(sum[k]);
                sum[k] += in[k][x + r + 1] - in[k][x - r];
            }
        }
    }
    for (; x < width; ++x) {
        for (int k = 0; k < Rows; ++k) {
            sums[k * width + x] = static_cast<Sum>(sum[k]);
            sum[k] -= in[k][x - r];
        }
    }
}

// Quotients of 16-bit window sums by one count: a multiply instead of a division (exact,
// see ByteQuotient.h), 16 lanes a vector where a 16-bit multiplier exists, else 8.
inline void divideRow16(unsigned char* out, const uint16_t* sums, int n, int count) {
    quotient::Magic16 magic;
    // A window of one pixel: the sum is already the mean.
    if (count == 1) {
        for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(sums[i]);
    } else if (quotient::magic16(count, &magic)) {
        for (int i = 0; i < n; ++i) out[i] = quotient::apply(magic, sums[i]);
    } else {
        const float up = quotient::reciprocalUp(count);
        for (int i = 0; i < n; ++i) out[i] = quotient::apply(up, sums[i]);
    }
}

// Horizontal means of one row whose whole windows (d = 2r + 1 taps, d <= width) are
// built from blocks of 2^j taps made by doubling: block[j][x] sums in[x .. x + 2^j - 1],
// and each window adds the blocks of d's binary digits, highest first. Sums are integers,
// so the grouping gives the same totals as a running sum; each pass is a plain vector loop.
// The end columns keep running sums over their shrinking windows.
inline void rowMeans16(const unsigned char* in, unsigned char* out, int width, int r, uint16_t* blocks,
                       uint16_t* acc, const quotient::Magic16* magic, float up) {
    const int d = 2 * r + 1;
    const int starts = width - d + 1;  // windows wholly inside
    // top is the highest j with 2^j <= d. For example, d 7 (r 3) gives top 2, so block[2] sums 4
    // taps, digit 2 adds block[1] at offset 4, and the last tap in[x + 6] makes 7.
    int top = 0;
    while ((2 << top) <= d) ++top;
    const size_t stride = static_cast<size_t>(width);
    // block[j] lives at blocks + (j - 1) * stride for j >= 1; block[0] is the row itself.
    auto block = [&](int j) { return blocks + static_cast<size_t>(j - 1) * stride; };
    if (top >= 1) {
        uint16_t* b1 = block(1);
        for (int x = 0; x + 1 < width; ++x) b1[x] = static_cast<uint16_t>(in[x] + in[x + 1]);
    }
    for (int j = 2; j <= top; ++j) {
        const uint16_t* lower = block(j - 1);
        uint16_t* b = block(j);
        const int half = 1 << (j - 1);
        const int n = width - (1 << j) + 1;
        for (int x = 0; x < n; ++x) b[x] = static_cast<uint16_t>(lower[x] + lower[x + half]);
    }
    // Every d is odd: the last digit is one tap, at offset d - 1, added with the quotient.
    const uint16_t* sum = block(top);
    int offset = 1 << top;
    for (int j = top - 1; j >= 1; --j) {
        if (!((d >> j) & 1)) continue;
        const uint16_t* b = block(j) + offset;
        for (int x = 0; x < starts; ++x) acc[x] = static_cast<uint16_t>(sum[x] + b[x]);
        sum = acc;
        offset += 1 << j;
    }
    const unsigned char* last = in + (d - 1);
    unsigned char* o = out + r;
    if (magic != nullptr) {
        for (int x = 0; x < starts; ++x) o[x] = quotient::apply(*magic, static_cast<uint16_t>(sum[x] + last[x]));
    } else {
        for (int x = 0; x < starts; ++x) o[x] = quotient::apply(up, static_cast<uint16_t>(sum[x] + last[x]));
    }
    // Left end columns x < r average in[0 .. x + r], which is x + r + 1 taps; with r 3, out[0] is
    // the mean of in[0..3].
    int running = 0;
    for (int x = 0; x < r; ++x) running += in[x];
    for (int x = 0; x < r; ++x) {
        running += in[x + r];
        out[x] = static_cast<unsigned char>(running / (x + r + 1));
    }
    // Right end columns average in[x - r .. width - 1], which is width - x + r taps, built from
    // the last column inwards.
    running = 0;
    for (int x = width - r; x < width; ++x) running += in[x];
    for (int x = width - 1; x >= width - r; --x) {
        running += in[x - r];
        out[x] = static_cast<unsigned char>(running / (width - x + r));
    }
}

// The box blur with 16-bit sums (every window count at most 257, so every sum fits).
VEXA_CLONES int boxBlurPlane16(unsigned char* destination, const unsigned char* source, size_t planeSize, int width,
                               int height, int r) {
    // Four rows share one pass of windowSums when the doubling path is not used.
    constexpr int kRows = 4;
    Scratch tempBytes(planeSize);
    // Running sums of kRows rows, or the doubling blocks (at most 8 levels) and one more row.
    Scratch sumBytes(sizeof(uint16_t) * static_cast<size_t>(width) * 9);
    if (!tempBytes || !sumBytes) return 0;
    unsigned char* temp = tempBytes.data();
    uint16_t* sums = reinterpret_cast<uint16_t*>(sumBytes.data());
    const int inner0 = std::min(r, width);
    const int inner1 = std::max(inner0, width - r);
    auto divideSums = [&](const uint16_t* rowSums, unsigned char* out) {
        for (int x = 0; x < inner0; ++x) out[x] = static_cast<unsigned char>(rowSums[x] / (std::min(width - 1, x + r) + 1));
        if (inner1 > inner0) divideRow16(out + inner0, rowSums + inner0, inner1 - inner0, 2 * r + 1);
        for (int x = inner1; x < width; ++x) {
            const int lo = std::max(0, x - r);
            out[x] = static_cast<unsigned char>(rowSums[x] / (width - lo));
        }
    };
    quotient::Magic16 inner;
    const bool innerFits = quotient::magic16(2 * r + 1, &inner);
    const float innerUp = quotient::reciprocalUp(2 * r + 1);
    // rowMeans16 needs r of at least 1 and a whole window inside the row. Radius 0 and windows
    // wider than the row take the running sums instead.
    if (r >= 1 && 2 * r + 1 <= width) {
        for (int y = 0; y < height; ++y)
            rowMeans16(source + static_cast<size_t>(y) * width, temp + static_cast<size_t>(y) * width, width, r, sums,
                       sums + static_cast<size_t>(width) * 8, innerFits ? &inner : nullptr, innerUp);
    } else {
        int y = 0;
        for (; y + kRows <= height; y += kRows) {
            const unsigned char* in[kRows];
            for (int k = 0; k < kRows; ++k) in[k] = source + static_cast<size_t>(y + k) * width;
            windowSums<kRows>(in, sums, width, r);
            for (int k = 0; k < kRows; ++k)
                divideSums(sums + static_cast<size_t>(k) * width, temp + static_cast<size_t>(y + k) * width);
        }
        for (; y < height; ++y) {
            const unsigned char* in[1] = {source + static_cast<size_t>(y) * width};
            windowSums<1>(in, sums, width, r);
            divideSums(sums, temp + static_cast<size_t>(y) * width);
        }
    }
    // Down the columns a whole row at a time; the quotient and the window's move in one
    // loop (sums wrap modulo 2^16 in between but end within range).
    std::fill_n(sums, width, uint16_t{0});
    // The column sums start from rows 0..r, or from every row when the plane is shorter.
    for (int y = 0; y <= std::min(r, height - 1); ++y) {
        const unsigned char* t = temp + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) sums[x] = static_cast<uint16_t>(sums[x] + t[x]);
    }
    for (int y = 0; y < height; ++y) {
        const int lo = std::max(0, y - r);
        const int hi = std::min(height - 1, y + r);
        unsigned char* out = destination + static_cast<size_t>(y) * width;
        const bool adds = y + r + 1 < height;
        const bool drops = y - r >= 0;
        // Interior rows have a whole window, so the shared magic quotient applies and the window
        // slides in the same loop.
        if (r >= 1 && hi - lo + 1 == 2 * r + 1 && adds && drops) {
            const unsigned char* a = temp + static_cast<size_t>(y + r + 1) * width;
            const unsigned char* d = temp + static_cast<size_t>(y - r) * width;
            if (innerFits) {
                for (int x = 0; x < width; ++x) {
                    const uint16_t s = sums[x];
                    out[x] = quotient::apply(inner, s);
                    sums[x] = static_cast<uint16_t>(s + a[x] - d[x]);
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    const uint16_t s = sums[x];
                    out[x] = quotient::apply(innerUp, s);
                    sums[x] = static_cast<uint16_t>(s + a[x] - d[x]);
                }
            }
            continue;
        }
        // Rows near the top or bottom divide by their clipped window height; with r 2, row 0
        // divides by 3.
        divideRow16(out, sums, width, hi - lo + 1);
        if (adds) {
            const unsigned char* t = temp + static_cast<size_t>(y + r + 1) * width;
            for (int x = 0; x < width; ++x) sums[x] = static_cast<uint16_t>(sums[x] + t[x]);
        }
        if (drops) {
            const unsigned char* t = temp + static_cast<size_t>(y - r) * width;
            for (int x = 0; x < width; ++x) sums[x] = static_cast<uint16_t>(sums[x] - t[x]);
        }
    }
    return 1;
}

}  // namespace

VEXA_CLONES int boxBlurPlane(unsigned char* destination, const unsigned char* source, size_t planeSize,
                             int width, int height, int radius) {
    if (destination == nullptr || source == nullptr || width <= 0 || height <= 0 || radius < 0) return 0;
    if (planeSize != static_cast<size_t>(width) * static_cast<size_t>(height)) return 0;
    // Radii beyond the longer side behave like that side, since every window already covers the
    // whole plane. The clamp also keeps 2r + 1 small.
    const int r = std::min(radius, std::max(width, height));
    // 257 * 255 = 65535 is the largest 16-bit value, so a window of up to 257 taps cannot overflow
    // a 16-bit sum.
    if (2 * r + 1 <= 257) return boxBlurPlane16(destination, source, planeSize, width, height, r);
    constexpr int kRows = 4;
    Scratch tempBytes(planeSize);
    // Int sums for kRows rows at a time.
    Scratch sumBytes(sizeof(int) * static_cast<size_t>(width) * kRows);
    if (!tempBytes || !sumBytes) return 0;
    unsigned char* temp = tempBytes.data();
    int* sums = reinterpret_cast<int*>(sumBytes.data());
    // Columns whose window is whole share one size; the ends have their own.
    const int inner0 = std::min(r, width);
    const int inner1 = std::max(inner0, width - r);
    auto divideSums = [&](const int* rowSums, unsigned char* out) {
        // With width 10 and r 2, columns 0 and 1 divide by 3 and 4, columns 8 and 9 by 4 and 3,
        // and the middle columns by 5.
        for (int x = 0; x < inner0; ++x) out[x] = static_cast<unsigned char>(rowSums[x] / (std::min(width - 1, x + r) + 1));
        if (inner1 > inner0) divideRow(out + inner0, rowSums + inner0, inner1 - inner0, 2 * r + 1);
        for (int x = inner1; x < width; ++x) {
            const int lo = std::max(0, x - r);
            out[x] = static_cast<unsigned char>(rowSums[x] / (width - lo));
        }
    };
    // Running sums over the window; it shrinks where it would leave the plane.
    int y = 0;
    for (; y + kRows <= height; y += kRows) {
        const unsigned char* in[kRows];
        for (int k = 0; k < kRows; ++k) in[k] = source + static_cast<size_t>(y + k) * width;
        windowSums<kRows>(in, sums, width, r);
        for (int k = 0; k < kRows; ++k) divideSums(sums + static_cast<size_t>(k) * width, temp + static_cast<size_t>(y + k) * width);
    }
    for (; y < height; ++y) {
        const unsigned char* in[1] = {source + static_cast<size_t>(y) * width};
        windowSums<1>(in, sums, width, r);
        divideSums(sums, temp + static_cast<size_t>(y) * width);
    }
    // Down the columns a whole row at a time.
    std::fill_n(sums, width, 0);
    // The vertical pass is the same as the 16-bit one, with int sums and divideRow for each row.
    for (int y = 0; y <= std::min(r, height - 1); ++y) {
        const unsigned char* t = temp + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) sums[x] += t[x];
    }
    for (int y = 0; y < height; ++y) {
        const int lo = std::max(0, y - r);
        const int hi = std::min(height - 1, y + r);
        divideRow(destination + static_cast<size_t>(y) * width, sums, width, hi - lo + 1);
        if (y + r + 1 < height) {
            const unsigned char* t = temp + static_cast<size_t>(y + r + 1) * width;
            for (int x = 0; x < width; ++x) sums[x] += t[x];
        }
        if (y - r >= 0) {
            const unsigned char* t = temp + static_cast<size_t>(y - r) * width;
            for (int x = 0; x < width; ++x) sums[x] -= t[x];
        }
    }
    return 1;
}

}  // namespace vexa
