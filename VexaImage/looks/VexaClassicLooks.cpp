#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "VexaImage/VexaClones.h"
#include "VexaImage/VexaKernels.h"
#include "VexaImage/VexaSharpen.h"
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/looks/LookSteps.h"
#include "VexaImage/looks/VexaLooks.h"
#include "VexaImage/mempool/VexaScratch.h"
#include "VexaImage/selective/VexaSelectiveColor.h"

namespace vexa {

// Pixels are read as one little-endian word (red in the low byte).
static_assert(std::endian::native == std::endian::little);

using look::blendVignette;
using look::samePhotoSize;

// These two test nothing themselves; each step refuses on its own.
int filterXProII(_VexaImage* image) {
    adjustLevels(image, kChannelRed | kChannelGreen, 50, 225, 1.0);
    adjustOutputLevels(image, kChannelBlue, 0, 225);
    return isRGBA32(image) ? 1 : 0;
}

namespace {

// Steps that map each colour byte by its value alone, the same way in all three channels,
// run once over a ramp of the 256 values: the table they make together. False when the
// channels came out different (then the steps are run on the photo one by one).
template <typename Steps>
bool rampTable(uint8_t* lut, Steps&& steps) {
    ScopedImage ramp = ScopedImage::create(256, 1);
    if (!ramp) return false;
    for (int v = 0; v < 256; ++v) {
        unsigned char* p = ramp->pData + v * 4;
        p[0] = p[1] = p[2] = static_cast<unsigned char>(v);
        p[3] = 255;
    }
    steps(ramp.get());
    for (int v = 0; v < 256; ++v) {
        const unsigned char* p = ramp->pData + v * 4;
        if (p[1] != p[0] || p[2] != p[0]) return false;
        lut[v] = p[0];
    }
    return true;
}

void applyColourTable(_VexaImage* image, const uint8_t* lut) {
    const size_t rowBytes = static_cast<size_t>(image->nWidth) * 4;
    for (int y = 0; y < image->nHeight; ++y)
        lookUpRecordBytes(image->pData + static_cast<size_t>(y) * image->nBytesPerRow, rowBytes, lut, kChannelsColour);
}

}  // namespace

int filterLomoFi(_VexaImage* image) {
    auto tones = [](_VexaImage* target) {
        adjustLevels(target, kChannelsColour, 45, 225, 1.0);
        blendColor(target, 255, 255, 255, kChannelsColour, kBlendOverlay, 204);
    };
    uint8_t lut[256];
    if (isRGBA32(image) && rampTable(lut, tones)) {
        applyColourTable(image, lut);
    } else {
        tones(image);
    }
    blendVignette<4>(image, {0xFFFFFFFF, 0xFFDCDCDC, 0xFFC8C8C8, 0xFF646464}, {0.0f, 0.5f, 0.6f, 1.0f},
                     kChannelsColour, kBlendMultiply, 128);
    return isRGBA32(image) ? 1 : 0;
}

int filter1977(_VexaImage* image, const _VexaImage* overlay) {
    if (!samePhotoSize(image, overlay)) return 0;
    adjustLevels(image, kChannelRed, 0, 215, 1.0);
    blendColor(image, 228, 254, 215, kChannelsColour, kBlendDarken, 255);
    blendLayer(image, overlay, kChannelsColour, kBlendLighten, 230);
    return 1;
}

int filterStudio(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    adjustLevels(image, kChannelRed | kChannelBlue, 0, 210, 1.0);
    blendColor(image, 208, 208, 246, kChannelsAll, kBlendOverlay, 153);
    blendColor(image, 74, 139, 215, kChannelsAll, kBlendHardLight, 102);
    return 1;
}

int filterCerbbeanNoon(_VexaImage* image, const _VexaImage* overlay) {
    if (!isRGBA32(image)) return 0;
    adjustLevels(image, kChannelsColour, 45, 255, 1.0);
    // Refuses by itself when the overlay is missing or of another size.
    blendLayer(image, overlay, kChannelsColour, kBlendDarken, 235);
    return 1;
}

namespace {

int polaroid(_VexaImage* image, uint32_t inner, uint32_t outer) {
    if (!isRGBA32(image)) return 0;
    ScopedImage layer = ScopedImage::create(image->nWidth, image->nHeight);
    if (!layer) return 0;
    const uint32_t colors[] = {inner, outer};
    const float locations[] = {0.0f, 1.0f};
    radialGradientLayer(layer.get(), colors, locations, 2);
    blendLayer(image, layer.get(), kChannelsColour, kBlendOverlay, 178);
    blendLayer(image, layer.get(), kChannelsColour, kBlendDarken, 178);
    return 1;
}

}  // namespace

int filterPolaroidG(_VexaImage* image) { return polaroid(image, 0xFFCED6C6, 0xFF7AA594); }

int filterPolaroidY(_VexaImage* image) { return polaroid(image, 0xFFE2E3B7, 0xFFADAD8B); }

int filterLomo(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    blendVignette<4>(image, {0xFFFFFFFF, 0xFFDCDCDC, 0xFFBFBFBF, 0xFF000000}, {0.0f, 0.4f, 0.5f, 1.0f},
                     kChannelsColour, kBlendMultiply, 255);
    adjustLevels(image, kChannelsColour, 20, 255, 1.0);
    return 1;
}

int filterFoodColor(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    colorBalance(image, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0);
    adjustSaturation(image, 13);
    adjustLevels(image, kChannelsColour, 0, 250, 1.0);
    adjustBrightness(image, 9);
    adjustContrast(image, -9);
    sharpen(image, 0, 0, image->nWidth, image->nHeight, 30);
    return 1;
}

int filterMagickPurple(_VexaImage* image, const _VexaImage* mask) {
    if (!samePhotoSize(image, mask)) return 0;
    multiRadiusBlurAuto(image, mask, kChannelsColour, 8);
    scaleChannels(image, 100, 100, 71);
    blendColor(image, 159, 39, 159, kChannelsColour, kBlendScreen, 110);
    selectiveColorTones(image, {0, 0, 0, 0, 20, 30, 0, 0});
    std::array<int, 24> hues{};
    hues[5 * 4 + 2] = 20;  // yellows, yellow
    selectiveColorHues(image, hues);
    return 1;
}

int filterHDR(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    ScopedImage layer;
    if (cloneImage(layer.get(), image) == 0) return 0;
    hdrLocalContrast(layer.get());
    gaussianBlurSigma(layer.get(), kChannelsColour, 0.5f);
    blendLayer(image, layer.get(), kChannelsColour, kBlendOverlay, 255);
    blendColor(image, 255, 255, 255, kChannelsColour, kBlendOverlay, 128);
    return 1;
}

int filterHDRDarkenBlue(_VexaImage* image, const _VexaImage* mask) {
    if (!samePhotoSize(image, mask)) return 0;
    blendLayer(image, mask, kChannelsColour, kBlendMultiply, 255);
    scaleChannels(image, 100, 100, 91);
    colorBalance(image, 0, -100, 30, 0, -27, 0, 0, 0, 0, 1);
    selectiveColorTones(image, {0, 0, 65, 0, 5, 5, -10, 0});
    return 1;
}

int filterHDRRed(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    colorBalance(image, 0, 70, 35, 0, 0, 0, 0, 0, 0, 1);
    std::array<int, 24> hues{};
    hues[5 * 4 + 2] = 100;  // yellows, yellow
    selectiveColorHues(image, hues);
    selectiveColorTones(image, {0, 0, 30, 0, 70, 0, 0, 0});
    adjustLevels(image, kChannelsColour, 5, 245, 1.0);
    return 1;
}

int filterBrannan(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    adjustSaturation(image, -37);
    adjustSaturationBlues(image, -20);
    const int rx[] = {0, 64, 97, 212, 255}, ry[] = {0, 63, 95, 243, 255};
    applyChannelCurve(image, kChannelRed, rx, ry, 5);
    const int gx[] = {0, 132, 201, 255}, gy[] = {0, 147, 217, 255};
    applyChannelCurve(image, kChannelGreen, gx, gy, 4);
    const int bx[] = {0, 74, 201, 255}, by[] = {0, 78, 179, 255};
    applyChannelCurve(image, kChannelBlue, bx, by, 4);
    colorBalance(image, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0);
    return 1;
}

namespace {

// Minimum of each run of 2r+1 values with the ends repeated (the erosion is separable).
VEXA_CLONES void minRun(const uint8_t* in, uint8_t* out, int n, int r) {
    auto clipped = [&](int i) {
        uint8_t m = 255;
        for (int k = std::max(0, i - r); k <= std::min(n - 1, i + r); ++k) m = std::min(m, in[k]);
        out[i] = m;
    };
    if (n <= 2 * r) {
        for (int i = 0; i < n; ++i) clipped(i);
        return;
    }
    for (int i = 0; i < r; ++i) clipped(i);
    // Inside, one shifted pass per tap: the compiler vectorises these.
    const int inner = n - 2 * r;
    uint8_t* o = out + r;
    std::copy_n(in, inner, o);
    for (int k = 1; k <= 2 * r; ++k) {
        const uint8_t* src = in + k;
        for (int i = 0; i < inner; ++i) o[i] = std::min(o[i], src[i]);
    }
    for (int i = n - r; i < n; ++i) clipped(i);
}

VEXA_CLONES void minInto(uint8_t* __restrict line, const uint8_t* __restrict other, size_t n) {
    for (size_t x = 0; x < n; ++x) line[x] = std::min(line[x], other[x]);
}

VEXA_CLONES void minOf(uint8_t* __restrict line, const uint8_t* __restrict a, const uint8_t* __restrict b,
                       size_t n) {
    for (size_t x = 0; x < n; ++x) line[x] = std::min(a[x], b[x]);
}

VEXA_CLONES void greyRowPlain(const unsigned char* __restrict p, uint8_t* __restrict out, int n) {
    for (int x = 0; x < n; ++x) {
        uint32_t v;
        std::memcpy(&v, p + 4 * x, 4);
        const uint32_t sum = (v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF);
        out[x] = static_cast<uint8_t>(sum / 3);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// 16 pixels a step: byte pairs summed by one multiply-add (weights 1, 1, 1, 0), the pairs
// by another, then s / 3 == (s * 21846) >> 16, exact for every s up to 765 (ByteQuotient.h).
// The permutes undo the in-lane order of the packs.
__attribute__((target("avx2"))) void greyRowAvx2(const unsigned char* p, uint8_t* out, int n) {
    const __m256i rgb = _mm256_set1_epi32(0x00010101);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i third = _mm256_set1_epi16(21846);
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * x + 32));
        const __m256i sa = _mm256_madd_epi16(_mm256_maddubs_epi16(a, rgb), ones);
        const __m256i sb = _mm256_madd_epi16(_mm256_maddubs_epi16(b, rgb), ones);
        const __m256i sums = _mm256_permute4x64_epi64(_mm256_packus_epi32(sa, sb), 0xD8);
        const __m256i q = _mm256_mulhi_epu16(sums, third);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(q, q), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(bytes));
    }
    greyRowPlain(p + 4 * x, out + x, n - x);
}
#endif

// The grey average of each pixel (the desaturation's first mode).
void greyRow(const unsigned char* p, uint8_t* out, int n) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        greyRowAvx2(p, out, n);
        return;
    }
#endif
    greyRowPlain(p, out, n);
}

// Colour dodge of the erosion e onto the inverted grey d, weighted by the pixel's alpha a
// as a layer blend at full opacity does: d + ((t * (dodge - d)) >> 16), t = a * 257 (65536
// for 255). The quotient d * 255 / (255 - e) goes through single precision, exact for
// numerators below 2^24 and divisors below 2^16. Alpha is kept.
VEXA_CLONES void dodgeRow(unsigned char* __restrict p, const uint8_t* __restrict grey,
                          const uint8_t* __restrict eroded, int n) {
    // An opaque row (t = 65536 everywhere) takes the dodge as it is: d + (dodge - d).
    uint32_t all = 0xFFFFFFFFu;
    for (int x = 0; x < n; ++x) {
        uint32_t v;
        std::memcpy(&v, p + 4 * x, 4);
        all &= v;
    }
    if ((all >> 24) == 255) {
        for (int x = 0; x < n; ++x) {
            uint32_t v;
            std::memcpy(&v, p + 4 * x, 4);
            const int d = 255 - grey[x];
            const int e = eroded[x];
            const int divisor = 255 - e + (e == 255);
            const int q = static_cast<int>(static_cast<float>(d * 255) / static_cast<float>(divisor));
            const uint32_t o = static_cast<uint32_t>(std::min(q, 255) | (e == 255 ? 255 : 0));
            v = o | (o << 8) | (o << 16) | (v & 0xFF000000u);
            std::memcpy(p + 4 * x, &v, 4);
        }
        return;
    }
    for (int x = 0; x < n; ++x) {
        uint32_t v;
        std::memcpy(&v, p + 4 * x, 4);
        const int a = static_cast<int>(v >> 24);
        const int d = 255 - grey[x];
        const int e = eroded[x];
        // Arithmetic rather than a select keeps the division unconditional (vectorised).
        const int divisor = 255 - e + (e == 255);
        const int q = static_cast<int>(static_cast<float>(d * 255) / static_cast<float>(divisor));
        const int dodge = std::min(q, 255) | (e == 255 ? 255 : 0);
        const int t = a * 257 + (a == 255 ? 1 : 0);
        const uint32_t o = static_cast<uint32_t>(d + ((t * (dodge - d)) >> 16));
        v = o | (o << 8) | (o << 16) | (v & 0xFF000000u);
        std::memcpy(p + 4 * x, &v, 4);
    }
}

}  // namespace

int filterSketch(_VexaImage* image, int radius) {
    if (!isRGBA32(image)) return 0;
    radius = clampInt(radius, 1, 10);
    const int w = image->nWidth, h = image->nHeight;
    const size_t width = static_cast<size_t>(w);
    // The recipe is grey, erode, invert and colour-dodge the erosion onto the inverted grey
    // (weighted by the photo's alpha); done here on rows in one sweep. Row y is dodged as
    // soon as the grey and row minimum of row y + radius exist, so only 2 radius + 1 rows of
    // each are kept (a ring) and each photo row is read again while still in cache. A row's
    // grey is taken before that row is dodged. Every temporary exists before anything
    // changes, so a failure leaves the photo alone.
    const int ring = 2 * radius + 1;
    Scratch greyBytes(width * ring);
    Scratch erosion(width * ring + width);
    if (!greyBytes || !erosion) return 0;
    uint8_t* grey = greyBytes.data();
    uint8_t* rows = erosion.data();
    uint8_t* line = erosion.data() + width * ring;
    auto slot = [&](int row) { return static_cast<size_t>(row % ring) * width; };
    int next = 0;  // the next row whose grey and row minimum are due
    for (int y = 0; y < h; ++y) {
        const int lo = std::max(0, y - radius), hi = std::min(h - 1, y + radius);
        for (; next <= hi; ++next) {
            const unsigned char* p = image->pData + static_cast<size_t>(next) * image->nBytesPerRow;
            greyRow(p, &grey[slot(next)], w);
            minRun(&grey[slot(next)], &rows[slot(next)], w, radius);
        }
        // Down the columns (edge rows repeated), then the dodge.
        if (hi > lo) {
            minOf(line, &rows[slot(lo)], &rows[slot(lo + 1)], width);
        } else {
            std::copy_n(&rows[slot(lo)], width, line);
        }
        for (int k = lo + 2; k <= hi; ++k) minInto(line, &rows[slot(k)], width);
        dodgeRow(image->pData + static_cast<size_t>(y) * image->nBytesPerRow, &grey[slot(y)], line, w);
    }
    return 1;
}

}  // namespace vexa
