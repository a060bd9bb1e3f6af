/*
 * This file blends a top layer, a flat colour or a radial gradient into a 32-bit base image in
 * place, according to a blend mode. withKernel picks a per-byte kernel for the mode once per call
 * and hands it to a generic row loop; modes that divide or use floats read a table of all 65536
 * answers instead. Each row is composited through the top's alpha and the opacity in 16-bit fixed
 * point; when every top alpha is 255 and the opacity is full, the kernel output is written
 * directly. Only red, green and blue are written, and the base alpha is stored back unchanged. The
 * rect entry points first clip to the area both images cover.
 */
#include "VexaImage/blend/VexaBlend.h"

#include <vector>

#include "VexaImage/VexaClones.h"
#include "VexaImage/curves/StopTables.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/gpu/VexaGpu.h"

#if defined(__GNUC__) && !defined(__clang__)
// The row loops below are written to vectorise; -O2's cheapest cost model declines them.
#pragma GCC optimize("vect-cost-model=dynamic")
#endif

namespace vexa {

namespace {

// vexaSqrtBits(d, 19) for every byte: the soft-light kernel's 16 * sqrt(d).
struct SqrtTable {
    int v[256];
    SqrtTable() {
        for (int d = 0; d < 256; ++d) v[d] = vexaSqrtBits(d, 19);
    }
};
const SqrtTable& sqrt19() {
    static const SqrtTable table;
    return table;
}

inline int colorBurnK(int s, int d) {
    // A black top gives black and avoids the division. For s 128 and d 200, 55 × 255 / 128 = 109,
    // giving 146; a quotient of 256 or more gives 0.
    if (s == 0) return 0;
    const int c = (255 - d) * 255 / s;
    return c < 256 ? 255 - c : 0;
}
inline int colorDodgeK(int s, int d) {
    // A white top gives white and avoids the division. For s 128 and d 100, 100 × 255 / 127 = 200;
    // larger results clamp to 255.
    if (s == 255) return 255;
    const int v = d * 255 / (255 - s);
    return v > 255 ? 255 : v;
}
inline int minK(int s, int d) { return s < d ? s : d; }
inline int maxK(int s, int d) { return s > d ? s : d; }
inline int differenceK(int s, int d) { return s > d ? s - d : d - s; }
inline int exclusionK(int s, int d) {
    // This kernel works in floating point, which is why exclusion is one of the tabled modes.
    const float fs = static_cast<float>(s), fd = static_cast<float>(d);
    return byteFromFloat(fs + fd - 2.0f * fs * fd / 255.0f);
}
// x is never negative here, so x / 256 is x >> 8.
inline int hardLightK(int s, int d) {
    // Light tops screen the doubled complement and dark tops multiply by the doubled top. For s 64
    // and d 200, x = 25728 and (25728 + 100) >> 8 = 100, matching 2 × 64 × 200 / 255 rounded.
    if (s >= 128) {
        const int x = (510 - 2 * s) * (255 - d) + 128;
        const int v = 255 - ((x + (x >> 8)) >> 8);
        return v < 0 ? 0 : v;
    }
    const int x = 2 * s * d + 128;
    const int v = (x + (x >> 8)) >> 8;
    return v > 255 ? 255 : v;
}
// A mid-grey top leaves the base almost as it is: s 128 gives d + 1.
inline int linearLightK(int s, int d) { return clampByte(d + 2 * s - 255); }
inline int multiplyK(int s, int d) {
    // (y + (y >> 8)) >> 8 is a rounded division by 255. For 255 × 255, y is 65153, adding 254
    // gives 65407, and the result is 255; 0 stays 0.
    const int y = s * d + 128;
    return (y + (y >> 8)) >> 8;
}
inline int overlayK(int s, int d) {
    if (d >= 128) {
        const int x = (255 - d) * (510 - 2 * s) + 128;
        const int v = 255 - ((x + (x >> 8)) >> 8);
        return v < 0 ? 0 : v;
    }
    const int x = 2 * s * d + 128;
    const int v = (x + (x >> 8)) >> 8;
    return v > 255 ? 255 : v;
}
// The same two kernels in 16-bit steps for the flat row loop below. Overlay folds its two
// sides into one product: for bases from 128 up it is 255 minus the low side of the
// complements, and 2 * 127 * 255 + 128 still fits.
inline uint16_t multiply16(uint16_t s, uint16_t d) {
    const uint16_t y = static_cast<uint16_t>(s * d + 128);
    return static_cast<uint16_t>(static_cast<uint16_t>(y + (y >> 8)) >> 8);
}
inline uint16_t overlay16(uint16_t s, uint16_t d) {
    const bool high = d >= 128;
    const uint16_t a = high ? static_cast<uint16_t>(255 - d) : d;
    const uint16_t b = high ? static_cast<uint16_t>(255 - s) : s;
    const uint16_t x = static_cast<uint16_t>(2 * a * b + 128);
    const uint16_t v = static_cast<uint16_t>(static_cast<uint16_t>(x + (x >> 8)) >> 8);
    return high ? static_cast<uint16_t>(255 - v) : v;
}
inline int screenK(int s, int d) {
    // 65153 is 255 × 255 + 128. A black top over a black base gives x = 128, hence 0, and the cap
    // at 65536 holds a white result at 255.
    int x = 65153 - (255 - s) * (255 - d);
    x += x >> 8;
    return x >= 65536 ? 255 : x >> 8;
}
inline int softLightK(int s, int d, const int* sq) {
    // A dark top darkens by d × c × (255 - d) / 65025: s 0 and d 128 give 128 - 63 = 65, since the
    // division truncates toward zero. A light top moves d toward sq[d].
    const int c = 2 * s - 255;
    if (s >= 128) {
        const int x = c * (sq[d] - d) + 128;
        const int v = d + ((x + (x >> 8)) >> 8);
        return v > 255 ? 255 : v;
    }
    const int r = d + d * c * (255 - d) / 65025;
    return r < 0 ? 0 : (r > 255 ? 255 : r);
}
inline int vividLightK(int s, int d) {
    // The two ends are set apart so the divisors 510 - 2s and s never reach zero. A white top
    // gives 255 except over black, and a black top gives 0.
    if (s == 255) return d == 0 ? 0 : 255;
    if (s == 0) return 0;
    const float fd = static_cast<float>(d);
    if (s >= 128) return byteFromFloat(fd * 255.0f / static_cast<float>(510 - 2 * s));
    return byteFromFloat(255.0f - 128.0f * static_cast<float>(255 - d) / static_cast<float>(s));
}
inline int pinLightK(int s, int d) {
    // For s 200, t is 145, so base 100 rises to 145. For s 50, base 200 drops to min(100, 200) =
    // 100.
    const int t = 2 * s - 255;
    if (d < t) return t;
    return 2 * s < d ? 2 * s : d;
}
inline int linearDodgeK(int s, int d) { return s + d > 255 ? 255 : s + d; }
inline int linearBurnK(int s, int d) { return s + d - 255 < 0 ? 0 : s + d - 255; }

// Every answer of a dividing kernel, so a blend costs a load per byte instead of a
// division. Built once per mode on first use; used only when every answer is a byte.
struct PairTable {
    // Entries are indexed by (s << 8) | d, one byte each. bytes turns false if any answer falls
    // outside 0..255, and tabled then computes the kernel instead.
    uint8_t v[65536];
    bool bytes = true;
    template <typename K>
    explicit PairTable(K k) {
        for (int s = 0; s < 256; ++s) {
            for (int d = 0; d < 256; ++d) {
                const int r = k(s, d);
                bytes = bytes && r >= 0 && r <= 255;
                v[(s << 8) | d] = static_cast<uint8_t>(r);
            }
        }
    }
};

template <typename K, typename Fn>
void tabled(const PairTable& table, K k, Fn&& fn) {
    if (table.bytes) {
        const uint8_t* t = table.v;
        // The lambda captures only the table pointer, so each lookup is a single load.
        fn([t](int s, int d) { return static_cast<int>(t[(s << 8) | d]); });
    } else {
        fn(k);
    }
}

// One table per mode for the whole library (withKernel is instantiated per caller).
const PairTable& colorBurnTable() {
    // Function-local statics are built once, on first use, and their initialisation is
    // thread-safe.
    static const PairTable t([](int s, int d) { return colorBurnK(s, d); });
    return t;
}
const PairTable& colorDodgeTable() {
    static const PairTable t([](int s, int d) { return colorDodgeK(s, d); });
    return t;
}
const PairTable& exclusionTable() {
    static const PairTable t([](int s, int d) { return exclusionK(s, d); });
    return t;
}
const PairTable& softLightTable() {
    static const PairTable t([sq = sqrt19().v](int s, int d) { return softLightK(s, d, sq); });
    return t;
}
const PairTable& vividLightTable() {
    static const PairTable t([](int s, int d) { return vividLightK(s, d); });
    return t;
}

// narrow marks kernels that have a 16-bit form; blendRowOpaque detects it with a
// requires-expression.
struct MultiplyKernel {
    int operator()(int s, int d) const { return multiplyK(s, d); }
    static uint16_t narrow(uint16_t s, uint16_t d) { return multiply16(s, d); }
};
struct OverlayKernel {
    int operator()(int s, int d) const { return overlayK(s, d); }
    static uint16_t narrow(uint16_t s, uint16_t d) { return overlay16(s, d); }
};

// Calls fn with the kernel of the mode, chosen once per blend.
template <typename Fn>
void withKernel(BlendModeCode mode, Fn&& fn) {
    // fn is called with a different kernel type in each case, so it must be generic and is
    // compiled once per mode.
    switch (mode) {
        case kBlendColorBurn: {
            tabled(colorBurnTable(), [](int s, int d) { return colorBurnK(s, d); }, fn);
            break;
        }
        case kBlendColorDodge: {
            tabled(colorDodgeTable(), [](int s, int d) { return colorDodgeK(s, d); }, fn);
            break;
        }
        case kBlendDarken:
            fn([](int s, int d) { return minK(s, d); });
            break;
        case kBlendDifference:
            fn([](int s, int d) { return differenceK(s, d); });
            break;
        case kBlendExclusion: {
            tabled(exclusionTable(), [](int s, int d) { return exclusionK(s, d); }, fn);
            break;
        }
        case kBlendHardLight:
            fn([](int s, int d) { return hardLightK(s, d); });
            break;
        case kBlendLighten:
            fn([](int s, int d) { return maxK(s, d); });
            break;
        case kBlendLinearLight:
            fn([](int s, int d) { return linearLightK(s, d); });
            break;
        case kBlendMultiply:
            fn(MultiplyKernel{});
            break;
        case kBlendOverlay:
            fn(OverlayKernel{});
            break;
        case kBlendScreen:
            fn([](int s, int d) { return screenK(s, d); });
            break;
        case kBlendSoftLight: {
            const int* sq = sqrt19().v;
            tabled(softLightTable(), [sq](int s, int d) { return softLightK(s, d, sq); }, fn);
            break;
        }
        case kBlendVividLight: {
            tabled(vividLightTable(), [](int s, int d) { return vividLightK(s, d); }, fn);
            break;
        }
        case kBlendPinLight:
            fn([](int s, int d) { return pinLightK(s, d); });
            break;
        case kBlendLinearDodge:
            fn([](int s, int d) { return linearDodgeK(s, d); });
            break;
        case kBlendLinearBurn:
            fn([](int s, int d) { return linearBurnK(s, d); });
            break;
        default:
            // Normal mode, and any mode not listed above, returns the top value itself.
            fn([](int s, int) { return s; });
            break;
    }
}

// Weight of the top by its alpha a, then of the result by the opacity weight l:
// ((65536 - t) * d + t * w) >> 16 with t = a * 257 (65536 for 255), then the same with l.
// Written as d + ((t * (w - d)) >> 16), which is equal because 65536 * d has no low bits;
// t = 0 and t = 65536 give d and w exactly, so no branch is needed.
inline int alphaWeight(int a) { return a * 257 + (a == 255 ? 1 : 0); }
inline int composite(int d, int w, int t, int l) {
    // For d 100, w 200 and top alpha 128 (t 32896), the result is 100 + (3289600 >> 16) = 150;
    // with l 65536 the second step keeps 150. A negative w - d shifts arithmetically, rounding
    // down.
    const int blended = d + ((t * (w - d)) >> 16);
    return d + ((l * (blended - d)) >> 16);
}

// Opacity 255 and above gives exactly 65536, 128 gives 32896, and 0 and below give 0.
inline int opacityWeight(int opacity) { return clampInt(opacity, 0, 255) * 65536 / 255; }

// One row: p is the base, q the top with its alpha in the fourth byte. Branch-free so
// the integer modes vectorise; the base alpha is stored back unchanged.
template <typename K>
VEXA_CLONES void blendRow(unsigned char* __restrict p, const unsigned char* __restrict q, int n, int l, int m0,
                          int m1, int m2, K k) {
    for (int i = 0; i < n; ++i) {
        // A transparent top pixel gives t 0, so composite returns the base unchanged.
        const int t = alphaWeight(q[4 * i + 3]);
        const int d0 = p[4 * i], d1 = p[4 * i + 1], d2 = p[4 * i + 2], d3 = p[4 * i + 3];
        const int o0 = composite(d0, k(q[4 * i], d0), t, l);
        const int o1 = composite(d1, k(q[4 * i + 1], d1), t, l);
        const int o2 = composite(d2, k(q[4 * i + 2], d2), t, l);
        // Masked-off channels keep the base byte.
        p[4 * i] = static_cast<unsigned char>(m0 ? o0 : d0);
        p[4 * i + 1] = static_cast<unsigned char>(m1 ? o1 : d1);
        p[4 * i + 2] = static_cast<unsigned char>(m2 ? o2 : d2);
        p[4 * i + 3] = static_cast<unsigned char>(d3);
    }
}

// The common case of an opaque top at full opacity: the kernel alone. Written the same
// for all four bytes (alpha kept by its zero mask) so the loop runs over plain bytes.
template <typename K>
VEXA_CLONES void blendRowOpaque(unsigned char* __restrict p, const unsigned char* __restrict q, int n, int m0,
                                int m1, int m2, K k) {
    const unsigned char k0 = m0 ? 0xFF : 0, k1 = m1 ? 0xFF : 0, k2 = m2 ? 0xFF : 0;
    if constexpr (requires { K::narrow(uint16_t{}, uint16_t{}); }) {
        // Kernels with a 16-bit form run over plain bytes, 32 at a time, the channel mask
        // repeated along the block.
        unsigned char keep[32];
        // Alpha positions get mask 0, so the narrow kernel's output for them is dropped.
        for (int j = 0; j < 32; j += 4) keep[j] = k0, keep[j + 1] = k1, keep[j + 2] = k2, keep[j + 3] = 0;
        const int bytes = 4 * n;
        int i = 0;
        for (; i + 32 <= bytes; i += 32) {
            for (int j = 0; j < 32; ++j) {
                const unsigned char d = p[i + j];
                const unsigned char w = static_cast<unsigned char>(K::narrow(q[i + j], d));
                p[i + j] = static_cast<unsigned char>((w & keep[j]) | (d & ~keep[j]));
            }
        }
        // These are the bytes left after the last full block; i & 3 finds the channel because rows
        // start on a pixel boundary.
        for (; i < bytes; ++i) {
            const unsigned char d = p[i];
            const unsigned char w = static_cast<unsigned char>(K::narrow(q[i], d));
            p[i] = static_cast<unsigned char>((w & keep[i & 3]) | (d & ~keep[i & 3]));
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const unsigned char d0 = p[4 * i], d1 = p[4 * i + 1], d2 = p[4 * i + 2], d3 = p[4 * i + 3];
        const unsigned char w0 = static_cast<unsigned char>(k(q[4 * i], d0));
        const unsigned char w1 = static_cast<unsigned char>(k(q[4 * i + 1], d1));
        const unsigned char w2 = static_cast<unsigned char>(k(q[4 * i + 2], d2));
        p[4 * i] = static_cast<unsigned char>((w0 & k0) | (d0 & ~k0));
        p[4 * i + 1] = static_cast<unsigned char>((w1 & k1) | (d1 & ~k1));
        p[4 * i + 2] = static_cast<unsigned char>((w2 & k2) | (d2 & ~k2));
        p[4 * i + 3] = d3;
    }
}

bool rowOpaque(const unsigned char* q, int n) {
    unsigned all = 255;
    // The AND of all alphas is 255 only if every alpha is 255; an empty row counts as opaque.
    for (int i = 0; i < n; ++i) all &= q[4 * i + 3];
    return all == 255;
}

template <typename K>
void blendAnyRow(unsigned char* p, const unsigned char* q, int n, int l, int m0, int m1, int m2, K k) {
    // This shortcut is exact because composite with t and l both at 65536 returns w unchanged.
    if (l == 65536 && rowOpaque(q, n)) {
        blendRowOpaque(p, q, n, m0, m1, m2, k);
    } else {
        blendRow(p, q, n, l, m0, m1, m2, k);
    }
}

// The span is half-open. For base start -3, layer start 0, length 10, base width 5 and layer width
// 20, lo is 3 and hi is min(10, 8, 20) = 8, giving offsets 3 to 7.
bool overlapSpan(int baseStart, int layerStart, int length, int baseLimit, int layerLimit, int& from, int& to) {
    // Offsets i with both baseStart + i and layerStart + i inside their images.
    int64_t lo = 0, hi = length;
    if (-static_cast<int64_t>(baseStart) > lo) lo = -static_cast<int64_t>(baseStart);
    if (-static_cast<int64_t>(layerStart) > lo) lo = -static_cast<int64_t>(layerStart);
    if (static_cast<int64_t>(baseLimit) - baseStart < hi) hi = static_cast<int64_t>(baseLimit) - baseStart;
    if (static_cast<int64_t>(layerLimit) - layerStart < hi) hi = static_cast<int64_t>(layerLimit) - layerStart;
    if (hi <= lo) return false;
    from = static_cast<int>(lo);
    to = static_cast<int>(hi);
    return true;
}

}  // namespace

// These single-byte forms compute each kernel directly, without the tables.
uint8_t colorBurnByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(colorBurnK(s, d)); }
uint8_t colorDodgeByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(colorDodgeK(s, d)); }
uint8_t minByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(minK(s, d)); }
uint8_t differenceByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(differenceK(s, d)); }
uint8_t exclusionByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(exclusionK(s, d)); }
uint8_t hardLightByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(hardLightK(s, d)); }
uint8_t maxByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(maxK(s, d)); }
uint8_t linearLightByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(linearLightK(s, d)); }
uint8_t multiplyByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(multiplyK(s, d)); }
uint8_t overlayByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(overlayK(s, d)); }
uint8_t screenByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(screenK(s, d)); }
uint8_t softLightByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(softLightK(s, d, sqrt19().v)); }
uint8_t vividLightByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(vividLightK(s, d)); }
uint8_t pinLightByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(pinLightK(s, d)); }
uint8_t linearDodgeByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(linearDodgeK(s, d)); }
uint8_t linearBurnByte(uint8_t s, uint8_t d) { return static_cast<uint8_t>(linearBurnK(s, d)); }

uint8_t blendByMode(BlendModeCode mode, uint8_t s, uint8_t d) {
    int out = 0;
    // This goes through withKernel, so the tabled modes read their table here too.
    withKernel(mode, [&](auto k) { out = k(s, d); });
    return static_cast<uint8_t>(out);
}

// Weights 0 and 65536 return an input exactly. Otherwise the result is (b × w + a × v) >> 16, with
// v supplied by the caller.
int blendByte16(int a, int b, int w, int v) {
    if (w == 0) return a;
    if (w == 65536) return b;
    return (b * w + a * v) >> 16;
}

int blendLayerCpu(_VexaImage* base, const _VexaImage* layer, ChannelMask mask, BlendModeCode mode, int opacity) {
    if (!isRGBA32(base) || !isRGBA32(layer)) return 0;
    // Both images must be the same size; the whole image is then one rect with no offset.
    if (base->nWidth != layer->nWidth || base->nHeight != layer->nHeight) return 0;
    return blendLayerRectCpu(base, layer, 0, 0, base->nWidth, base->nHeight, 0, 0, layer->nWidth, layer->nHeight, mask,
                             mode, opacity);
}

int blendLayer(_VexaImage* base, const _VexaImage* layer, ChannelMask mask, BlendModeCode mode, int opacity) {
    // The GPU switch is off for good; the test keeps its meaning.
    if (gpuEnabled() && gpuThreshold() > 2097151) return blendLayerGpu(base, layer, mask, mode, opacity);
    return blendLayerCpu(base, layer, mask, mode, opacity);
}

int blendLayerRectCpu(_VexaImage* base, const _VexaImage* layer, int baseX, int baseY, int baseWidth, int baseHeight,
                      int layerX, int layerY, int layerWidth, int layerHeight, ChannelMask mask, BlendModeCode mode,
                      int opacity) {
    if (!isRGBA32(base) || !isRGBA32(layer)) return 0;
    // The two rect sizes must match exactly. Clipping then keeps only the offsets where both
    // images have pixels.
    if (baseWidth != layerWidth || baseHeight != layerHeight) return 0;
    int x0, x1, y0, y1;
    if (!overlapSpan(baseX, layerX, baseWidth, base->nWidth, layer->nWidth, x0, x1) ||
        !overlapSpan(baseY, layerY, baseHeight, base->nHeight, layer->nHeight, y0, y1)) {
        // When nothing overlaps, the call counts as done and the image is unchanged.
        return 1;
    }
    const int l = opacityWeight(opacity);
    const int m0 = (mask & kChannelRed) != 0, m1 = (mask & kChannelGreen) != 0, m2 = (mask & kChannelBlue) != 0;
    // Zero opacity, or no colour channel selected, finishes without touching any pixels.
    if (l == 0 || !(m0 || m1 || m2)) return 1;
    withKernel(mode, [&](auto k) {
        for (int j = y0; j < y1; ++j) {
            unsigned char* p = base->pData + static_cast<ptrdiff_t>(baseY + j) * base->nBytesPerRow +
                               static_cast<ptrdiff_t>(baseX + x0) * 4;
            const unsigned char* q = layer->pData + static_cast<ptrdiff_t>(layerY + j) * layer->nBytesPerRow +
                                     static_cast<ptrdiff_t>(layerX + x0) * 4;
            const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
            const auto pAt = reinterpret_cast<uintptr_t>(p), qAt = reinterpret_cast<uintptr_t>(q);
            // The byte ranges of the two rows overlap when base and layer share a buffer. Without
            // the copy, the loop would read top bytes it had already written.
            if (qAt < pAt + bytes && pAt < qAt + bytes) {
                // A layer sharing the base's pixels: blend from a copy of its row.
                std::vector<unsigned char> top(q, q + bytes);
                blendAnyRow(p, top.data(), x1 - x0, l, m0, m1, m2, k);
            } else {
                blendAnyRow(p, q, x1 - x0, l, m0, m1, m2, k);
            }
        }
    });
    return 1;
}

int blendLayerRect(_VexaImage* base, const _VexaImage* layer, int baseX, int baseY, int baseWidth, int baseHeight,
                   int layerX, int layerY, int layerWidth, int layerHeight, ChannelMask mask, BlendModeCode mode,
                   int opacity) {
    if (gpuEnabled()) {
        if (gpuThreshold() < 2097152) return 0;
        return blendLayerRectGpu(base, layer, baseX, baseY, baseWidth, baseHeight, layerX, layerY, layerWidth,
                                 layerHeight, mask, mode, opacity);
    }
    return blendLayerRectCpu(base, layer, baseX, baseY, baseWidth, baseHeight, layerX, layerY, layerWidth, layerHeight,
                             mask, mode, opacity);
}

int blendColorRect(_VexaImage* image, int red, int green, int blue, int x, int y, int width, int height,
                   ChannelMask mask, BlendModeCode mode, int opacity) {
    if (!isRGBA32(image)) return 0;
    // When the clipped rect has no area, the call returns 1 and leaves the image unchanged.
    if (!clipRect(image, x, y, width, height)) return 1;
    const int l = opacityWeight(opacity);
    const bool on[3] = {(mask & kChannelRed) != 0, (mask & kChannelGreen) != 0, (mask & kChannelBlue) != 0};
    const int top[3] = {clampByte(red), clampByte(green), clampByte(blue)};
    // The top is constant, so each channel is a table over the base value.
    uint8_t table[3][256];
    withKernel(mode, [&](auto k) {
        // Three 256-entry tables stand in for the whole blend, with the top treated as opaque
        // (alphaWeight(255) is 65536).
        for (int c = 0; c < 3; ++c) {
            for (int d = 0; d < 256; ++d)
                table[c][d] = static_cast<uint8_t>(composite(d, k(top[c], d), alphaWeight(255), l));
        }
    });
    for (int row = y; row < y + height; ++row) {
        unsigned char* p =
            image->pData + static_cast<ptrdiff_t>(row) * image->nBytesPerRow + static_cast<ptrdiff_t>(x) * 4;
        for (int i = 0; i < width; ++i, p += 4) {
            for (int c = 0; c < 3; ++c) {
                if (on[c]) p[c] = table[c][p[c]];
            }
        }
    }
    return 1;
}

int blendColor(_VexaImage* image, int red, int green, int blue, ChannelMask mask, BlendModeCode mode, int opacity) {
    if (!isRGBA32(image)) return 0;
    return blendColorRect(image, red, green, blue, 0, 0, image->nWidth, image->nHeight, mask, mode, opacity);
}

int blendRadialGradientRect(_VexaImage* image, int centerX, int centerY, int radius, const uint32_t* colors,
                            const float* locations, int count, int x, int y, int width, int height, ChannelMask mask,
                            BlendModeCode mode, int opacity) {
    if (!isRGBA32(image) || radius < 0 || colors == nullptr || !validateStopLocations(locations, count)) return 0;
    // The centre is clamped before the distance arithmetic.
    centerX = clampInt(centerX, kMinRadialCentre, kMaxRadialCentre);
    centerY = clampInt(centerY, kMinRadialCentre, kMaxRadialCentre);
    if (!clipRect(image, x, y, width, height)) return 1;
    RadialStops stops;
    // The stops are built out to the farthest distance from the centre to the clipped rect; if
    // building them fails, the call returns 0.
    if (!stops.build(radius, farthestDistance(x, y, width, height, centerX, centerY), colors, locations, count)) {
        return 0;
    }
    const int l = opacityWeight(opacity);
    const int m0 = (mask & kChannelRed) != 0, m1 = (mask & kChannelGreen) != 0, m2 = (mask & kChannelBlue) != 0;
    if (l == 0 || !(m0 || m1 || m2)) return 1;
    // Each row's gradient colours go into a row buffer, then blend like a layer row.
    std::vector<unsigned char> top(static_cast<size_t>(width) * 4);
    withKernel(mode, [&](auto k) {
        for (int row = y; row < y + height; ++row) {
            const int64_t dy = static_cast<int64_t>(row) - centerY;
            for (int i = 0; i < width; ++i) {
                int d = radialDistance(static_cast<int64_t>(x) + i - centerX, dy);
                // Beyond the radius, every pixel takes the stop colour at the radius.
                if (d > radius) d = radius;
                top[4 * i] = stops.red[d];
                top[4 * i + 1] = stops.green[d];
                top[4 * i + 2] = stops.blue[d];
                top[4 * i + 3] = stops.alpha[d];
            }
            unsigned char* p =
                image->pData + static_cast<ptrdiff_t>(row) * image->nBytesPerRow + static_cast<ptrdiff_t>(x) * 4;
            // The row buffer carries each stop's alpha, so transparent stops leave the base as it
            // is. Fully opaque rows at full opacity take the opaque path.
            blendAnyRow(p, top.data(), width, l, m0, m1, m2, k);
        }
    });
    return 1;
}

int blendRadialGradient(_VexaImage* image, int centerX, int centerY, int radius, const uint32_t* colors,
                        const float* locations, int count, ChannelMask mask, BlendModeCode mode, int opacity) {
    if (!isRGBA32(image)) return 0;
    // The gradient covers the whole image.
    return blendRadialGradientRect(image, centerX, centerY, radius, colors, locations, count, 0, 0, image->nWidth,
                                   image->nHeight, mask, mode, opacity);
}

}  // namespace vexa
