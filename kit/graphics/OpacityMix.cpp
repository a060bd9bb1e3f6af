#include "kit/graphics/OpacityMix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/graphics/PixelConvert.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kit {
namespace {

bool drawnAsStored(const Image& image) {
    const int w = image.pixelWidth();
    return image.scale() == 1.0 && image.orientation() == ImageOrientation::Up &&
           image.format() == PixelFormat{8, 32, AlphaInfo::PremultipliedLast, ByteOrder::Default, size_t(w) * 4, false};
}

PixelFormat nativeFormat(int w) {
    return PixelFormat{8, 32, AlphaInfo::PremultipliedFirst, ByteOrder::Little32, size_t(w) * 4, false};
}

bool drawnAsNative(const Image& image) {
    return image.scale() == 1.0 && image.orientation() == ImageOrientation::Up &&
           image.format() == nativeFormat(image.pixelWidth());
}

// The engine's product of two bytes over 255: rounded to nearest through a shift.
inline unsigned times(unsigned x, unsigned m) {
    const unsigned t = x * m + 0x80;
    return (t + (t >> 8)) >> 8;
}

// The opacity as the engine's solid mask holds it: a 16-bit level, of which the top byte.
unsigned maskByte(double alpha) { return unsigned(alpha * 65535.0 + 0.5) >> 8; }

#if defined(__SSE2__)
// times() on eight 16-bit lanes.
inline __m128i times8(__m128i x, __m128i m) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two pixels as 16-bit lanes: the upper one scaled by the mask, plus the lower one scaled by
// what that leaves (its alpha lane copied to all four lanes of each pixel).
inline __m128i mixTwo(__m128i under, __m128i over, __m128i m) {
    const __m128i top = times8(over, m);
    const __m128i alphas = _mm_shufflehi_epi16(_mm_shufflelo_epi16(top, 0xFF), 0xFF);
    return _mm_add_epi16(top, times8(under, _mm_sub_epi16(_mm_set1_epi16(255), alphas)));
}

#define MIX_AVX2 __attribute__((target("avx2")))

MIX_AVX2 inline __m256i times16(__m256i x, __m256i k) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, k), _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

MIX_AVX2 inline __m256i mixFour(__m256i under, __m256i over, __m256i m) {
    const __m256i top = times16(over, m);
    const __m256i alphas = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(top, 0xFF), 0xFF);
    return _mm256_add_epi16(top, times16(under, _mm256_sub_epi16(_mm256_set1_epi16(255), alphas)));
}

// mixTwo on eight pixels at a time (the shuffles and unpacks stay within 128-bit halves, so
// the pixels come back in order). Returns the pixels it mixed.
MIX_AVX2 size_t mixWide(const uint8_t* under, const uint8_t* over, uint8_t* out, size_t pixels, unsigned m) {
    const __m256i zero = _mm256_setzero_si256(), mask = _mm256_set1_epi16(short(m));
    size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i * 4));
        const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i * 4));
        const __m256i low = mixFour(_mm256_unpacklo_epi8(u, zero), _mm256_unpacklo_epi8(o, zero), mask);
        const __m256i high = mixFour(_mm256_unpackhi_epi8(u, zero), _mm256_unpackhi_epi8(o, zero), mask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), _mm256_packus_epi16(low, high));
    }
    return i;
}

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

// Each byte of the upper pixel scaled by the mask, then over the lower one: the lower pixel
// scaled by what the upper one leaves of 255.
void mixRow(const uint8_t* under, const uint8_t* over, uint8_t* out, size_t pixels, unsigned m) {
    size_t i = 0;
#if defined(__SSE2__)
    if (hasAvx2()) {
        i = mixWide(under, over, out, pixels, m);
        under += i * 4, over += i * 4, out += i * 4;
    }
    const __m128i zero = _mm_setzero_si128(), mask = _mm_set1_epi16(short(m));
    for (; i + 4 <= pixels; i += 4, under += 16, over += 16, out += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under));
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over));
        const __m128i low = mixTwo(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(o, zero), mask);
        const __m128i high = mixTwo(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(o, zero), mask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < pixels; ++i, under += 4, over += 4, out += 4) {
        const unsigned a = times(over[3], m), rest = 255 - a;
        out[3] = uint8_t(std::min(255u, a + times(under[3], rest)));
        for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::min(255u, times(over[c], m) + times(under[c], rest)));
    }
}

}  // namespace

ImagePtr mixedOver(const ImagePtr& under, const ImagePtr& over, double alpha) {
    if (!under || !over || !drawnAsStored(*under) || !drawnAsStored(*over)) return nullptr;
    const int w = under->pixelWidth(), h = under->pixelHeight();
    if (over->pixelWidth() != w || over->pixelHeight() != h) return nullptr;
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    const size_t n = size_t(w) * size_t(h);
    PixelFormat format;
    format.bytesPerRow = size_t(w) * 4;
    return Image::createFilled(w, h, format, [&](uint8_t* out) {
        if (!(alpha > 0)) {
            std::memcpy(out, under->bytes(), n * 4);
            return;
        }
        mixRow(under->bytes(), over->bytes(), out, n, alpha >= 1 ? 255 : maskByte(alpha));
    });
}

ImagePtr drawnOver(const ImagePtr& under, const ImagePtr& over) {
    if (!under || !over) return nullptr;
    const bool underRgba = drawnAsStored(*under), overRgba = drawnAsStored(*over);
    if ((!underRgba && !drawnAsNative(*under)) || (!overRgba && !drawnAsNative(*over))) return nullptr;
    const int w = under->pixelWidth(), h = under->pixelHeight();
    if (over->pixelWidth() != w || over->pixelHeight() != h) return nullptr;
    const size_t stride = size_t(w) * 4;
    return Image::createFilled(w, h, nativeFormat(w), [&](uint8_t* out) {
        // Drawing RGBA swaps red and blue, and alpha stays the fourth byte: each row is
        // swapped, then mixed at full opacity (the engine's over) while still in cache.
        std::vector<uint8_t> u(underRgba ? stride : 0), o(overRgba ? stride : 0);
        for (int y = 0; y < h; ++y) {
            const uint8_t* ur = under->bytes() + y * stride;
            const uint8_t* orow = over->bytes() + y * stride;
            if (underRgba) pixels::rgbaPremultipliedToNative(ur, u.data(), size_t(w)), ur = u.data();
            if (overRgba) pixels::rgbaPremultipliedToNative(orow, o.data(), size_t(w)), orow = o.data();
            mixRow(ur, orow, out + y * stride, size_t(w), 255);
        }
    });
}

}  // namespace kit
