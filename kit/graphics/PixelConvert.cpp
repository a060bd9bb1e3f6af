/*
 * Describes 8-bit pixel formats as byte offsets (layoutOf) and converts pixels between them and
 * two targets: packed RGBA bytes, premultiplied or straight, and the drawing engine's native
 * 32-bit premultiplied words. The general path goes through one pixel as premultiplied r, g, b, a.
 * readPremultiplied produces it from any layout, writeFromPremultiplied stores it into any layout,
 * and word and unword move it to and from a native word. Layouts already in RGBA memory order take
 * memcpy or word-wide shortcuts instead. Source rows advance by the format's bytesPerRow, or by
 * width times pixel size when that is zero.
 */
#include "kit/graphics/PixelConvert.h"

#include <bit>
#include <cstring>

namespace kit::pixels {

// Grey layouts put one offset in r, g and b, so reading copies the grey byte to all three channels
// and writing collapses them back. A -1 in r, g and b marks an alpha-only layout.
std::optional<Layout> layoutOf(const PixelFormat& f) {
    if (f.bitsPerComponent != 8) return std::nullopt;
    Layout l;
    const bool little = f.order == ByteOrder::Little32;
    if (f.grey) {
        switch (f.alpha) {
            case AlphaInfo::None:
                if (f.bitsPerPixel != 8) return std::nullopt;
                return Layout{1, 0, 0, 0, -1, false, false};
            case AlphaInfo::Only:
                // Grey with alpha only is left to the colour switch below, whose Only case gives
                // the one-byte alpha layout.
                break;
            case AlphaInfo::Last:
            case AlphaInfo::PremultipliedLast:
                if (f.bitsPerPixel != 16) return std::nullopt;
                return Layout{2, 0, 0, 0, 1, f.alpha == AlphaInfo::PremultipliedLast, true};
            case AlphaInfo::First:
            case AlphaInfo::PremultipliedFirst:
                if (f.bitsPerPixel != 16) return std::nullopt;
                return Layout{2, 1, 1, 1, 0, f.alpha == AlphaInfo::PremultipliedFirst, true};
            default:
                return std::nullopt;
        }
    }
    switch (f.alpha) {
        case AlphaInfo::Only:
            if (f.bitsPerPixel != 8) return std::nullopt;
            return Layout{1, -1, -1, -1, 0, true, true};
        case AlphaInfo::None:
            // Three-byte pixels are supported only in big-endian order, R G B.
            if (f.bitsPerPixel != 24 || little) return std::nullopt;
            return Layout{3, 0, 1, 2, -1, false, false};
        case AlphaInfo::PremultipliedLast:
        case AlphaInfo::Last:
        case AlphaInfo::NoneSkipLast:
            if (f.bitsPerPixel != 32) return std::nullopt;
            // A little-endian 32-bit word reverses memory order, so a word with alpha last lies in
            // memory as A B G R: red at offset 3, alpha at 0.
            l = little ? Layout{4, 3, 2, 1, 0, true, true} : Layout{4, 0, 1, 2, 3, true, true};
            break;
        case AlphaInfo::PremultipliedFirst:
        case AlphaInfo::First:
        case AlphaInfo::NoneSkipFirst:
            if (f.bitsPerPixel != 32) return std::nullopt;
            l = little ? Layout{4, 2, 1, 0, 3, true, true} : Layout{4, 1, 2, 3, 0, true, true};
            break;
    }
    // These replace the flags written in the two 32-bit layouts above. Only the Premultiplied
    // kinds are premultiplied, and the skip kinds keep a fourth byte that is never read as alpha.
    l.premultiplied = f.alpha == AlphaInfo::PremultipliedLast || f.alpha == AlphaInfo::PremultipliedFirst;
    l.hasAlpha = f.alpha != AlphaInfo::NoneSkipLast && f.alpha != AlphaInfo::NoneSkipFirst;
    return l;
}

namespace {

// One pixel as premultiplied r, g, b, a.
inline void readPremultiplied(const uint8_t* p, const Layout& l, uint8_t out[4]) {
    // Without alpha, including a skip byte whatever it holds, the pixel is opaque and its colour
    // is not scaled.
    uint8_t a = l.hasAlpha ? p[l.a] : 255;
    // Alpha-only pixels carry no colour, and premultiplied colour 0 is right for any alpha.
    if (l.r < 0) {
        out[0] = out[1] = out[2] = 0;
        out[3] = a;
        return;
    }
    uint8_t r = p[l.r], g = p[l.g], b = p[l.b];
    if (!l.premultiplied && a != 255) {
        r = premultiply(r, a);
        g = premultiply(g, a);
        b = premultiply(b, a);
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

inline void writeFromPremultiplied(uint8_t* p, const Layout& l, const uint8_t in[4]) {
    uint8_t r = in[0], g = in[1], b = in[2], a = in[3];
    if (l.r < 0) {
        p[l.a] = a;
        return;
    }
    // Straight storage with alpha needs the colour divided back out; alpha 0 gives black through
    // unpremultiply.
    if (!l.premultiplied && l.hasAlpha) {
        r = unpremultiply(r, a);
        g = unpremultiply(g, a);
        b = unpremultiply(b, a);
    }
    // Equal red and green offsets mean a grey layout. The weights 77, 150 and 29 sum to 256, so
    // the shift divides by 256 and the 128 rounds: grey 200 in all three gives (200*256+128)>>8 =
    // 200.
    if (l.r == l.g) {
        p[l.r] = static_cast<uint8_t>((r * 77u + g * 150u + b * 29u + 128) >> 8);
    } else {
        p[l.r] = r;
        p[l.g] = g;
        p[l.b] = b;
    }
    // A skip byte gets 255 rather than being left unset; the None layouts have a = -1 and write
    // nothing here.
    if (l.a >= 0) p[l.a] = l.hasAlpha ? a : 255;
}

// Packs A, R, G, B from high to low into a native ARGB32 value. Stored on a little-endian machine,
// R=10, G=20, B=30, A=40 becomes 0x280A141E, bytes 1E 14 0A 28 in memory.
inline uint32_t word(const uint8_t q[4]) {
    return (uint32_t(q[3]) << 24) | (uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2];
}
inline void unword(uint32_t w, uint8_t q[4]) {
    q[0] = uint8_t(w >> 16);
    q[1] = uint8_t(w >> 8);
    q[2] = uint8_t(w);
    q[3] = uint8_t(w >> 24);
}

bool isRgbaOrder(const Layout& l) { return l.bytesPerPixel == 4 && l.r == 0 && l.g == 1 && l.b == 2 && l.a == 3; }

size_t strideOf(const PixelFormat& f, const Layout& l, int width) {
    return f.bytesPerRow ? f.bytesPerRow : size_t(width) * l.bytesPerPixel;
}

}  // namespace

std::vector<uint8_t> toRGBAPremultiplied(const uint8_t* src, int width, int height, const PixelFormat& format) {
    auto l = layoutOf(format);
    if (!l || width <= 0 || height <= 0) return {};
    std::vector<uint8_t> out(size_t(width) * height * 4);
    const size_t stride = strideOf(format, *l, width);
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = src + y * stride;
        uint8_t* o = out.data() + size_t(y) * rowBytes;
        // The plain copy is exact only when the bytes are already premultiplied RGBA or carry no
        // alpha; straight RGBA must still be premultiplied per pixel.
        if (isRgbaOrder(*l) && (l->premultiplied || !l->hasAlpha)) {
            // Already in this layout: a copy, with skip bytes made opaque.
            std::memcpy(o, row, rowBytes);
            if (!l->hasAlpha)
                for (int x = 0; x < width; ++x) o[x * 4 + 3] = 255;
            continue;
        }
        for (int x = 0; x < width; ++x) readPremultiplied(row + x * l->bytesPerPixel, *l, o + x * 4);
    }
    return out;
}

std::vector<uint8_t> toRGBAStraight(const uint8_t* src, int width, int height, const PixelFormat& format) {
    auto l = layoutOf(format);
    if (!l || width <= 0 || height <= 0) return {};
    std::vector<uint8_t> out(size_t(width) * height * 4);
    const size_t stride = strideOf(format, *l, width);
    // A straight RGBA target, so writeFromPremultiplied unpremultiplies into it.
    const Layout straight{4, 0, 1, 2, 3, false, true};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = src + y * stride;
        uint8_t* o = out.data() + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + x * l->bytesPerPixel;
            // This branch serves straight colour and grey layouts. The else branch takes
            // premultiplied layouts, through a lossy divide, and alpha-only, which comes out black
            // with its alpha.
            if (!l->premultiplied && l->r >= 0) {
                // Already straight: copy without a lossy round trip.
                o[x * 4] = p[l->r];
                o[x * 4 + 1] = p[l->g];
                o[x * 4 + 2] = p[l->b];
                o[x * 4 + 3] = l->hasAlpha ? p[l->a] : 255;
            } else {
                uint8_t q[4];
                readPremultiplied(p, *l, q);
                writeFromPremultiplied(o + x * 4, straight, q);
            }
        }
    }
    return out;
}

// Both buffers are one run of pixelCount pixels with no stride, so rows must be packed on both
// sides.
void rgbaPremultipliedToNative(const uint8_t* src, uint8_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t w = word(src + i * 4);
        std::memcpy(dst + i * 4, &w, 4);
    }
}

void nativeToRGBAPremultiplied(const uint8_t* src, uint8_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t w;
        std::memcpy(&w, src + i * 4, 4);
        unword(w, dst + i * 4);
    }
}

// dst must hold height rows of dstStride bytes, each with width native words. An unsupported
// format leaves dst untouched.
void toNative(const uint8_t* src, const PixelFormat& format, int width, int height, uint8_t* dst, size_t dstStride) {
    auto l = layoutOf(format);
    if (!l) return;
    const size_t stride = strideOf(format, *l, width);
    const bool rgba = isRgbaOrder(*l) && (l->premultiplied || !l->hasAlpha);
    // Alpha is the top byte of the native word value, so or-ing this makes skip bytes opaque.
    const uint32_t opaque = l->hasAlpha ? 0 : 0xFF000000u;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = src + y * stride;
        uint8_t* o = dst + y * dstStride;
        if (rgba) {
            // The common case: read as words, swap red and blue; branch-free so it vectorises.
            for (int x = 0; x < width; ++x) {
                uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                // Loaded little-endian, memory R G B A is the value A B G R from high to low;
                // swapping the low and third bytes gives A R G B.
                if constexpr (std::endian::native == std::endian::little) {
                    v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
                } else {
                    // Loaded big-endian, the value is R G B A; rotating right by one byte gives A
                    // R G B.
                    v = (v >> 8) | (v << 24);
                }
                v |= opaque;
                std::memcpy(o + x * 4, &v, 4);
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            uint8_t q[4];
            readPremultiplied(row + x * l->bytesPerPixel, *l, q);
            uint32_t w = word(q);
            std::memcpy(o + x * 4, &w, 4);
        }
    }
}

void fromNative(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst, const PixelFormat& format) {
    auto l = layoutOf(format);
    if (!l) return;
    const size_t stride = strideOf(format, *l, width);
    // The common layouts as word operations, branch-free so they vectorise.
    const bool asWords = l->premultiplied || !l->hasAlpha;
    const bool rgba = asWords && isRgbaOrder(*l);
    // On a little-endian machine the native word already lies in memory as B G R A, so this layout
    // is a plain word copy.
    const bool bgra = asWords && l->bytesPerPixel == 4 && l->b == 0 && l->g == 1 && l->r == 2 && l->a == 3 &&
                      std::endian::native == std::endian::little;
    // The alpha byte of an RGBA word: last in memory.
    const uint32_t opaque = l->hasAlpha ? 0 : std::endian::native == std::endian::little ? 0xFF000000u : 0xFFu;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = src + y * srcStride;
        uint8_t* o = dst + y * stride;
        if (rgba || bgra) {
            for (int x = 0; x < width; ++x) {
                uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                if (rgba) {
                    if constexpr (std::endian::native == std::endian::little) {
                        v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
                    } else {
                        // This reverses the big-endian step of toNative: rotating A R G B left by
                        // one byte gives R G B A, which is also its memory order.
                        v = (v << 8) | (v >> 24);
                    }
                }
                v |= opaque;
                std::memcpy(o + x * 4, &v, 4);
            }
            continue;
        }
        // Every other layout, straight RGBA included, goes through one premultiplied pixel and
        // writeFromPremultiplied. That call unpremultiplies, keeps only alpha, or folds colour to
        // grey as the layout needs.
        for (int x = 0; x < width; ++x) {
            uint32_t w;
            std::memcpy(&w, row + x * 4, 4);
            uint8_t q[4];
            unword(w, q);
            writeFromPremultiplied(o + x * l->bytesPerPixel, *l, q);
        }
    }
}

}  // namespace kit::pixels
