#include "VexaImage/VexaSharpen.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vexa {

SharpenTables::SharpenTables(int percent) {
    // Wide: a very negative percent must not overflow the divisor.
    const int64_t fact = std::max<int64_t>(1, int64_t{100} - percent);
    for (int i = 0; i < 256; ++i) {
        positiveTable[i] = static_cast<int>(800 * i / fact);
        negativeTable[i] = (positiveTable[i] - 8 * i + 4) >> 3;
    }
}

namespace {

// Colour bytes of a pixel of `bpp` bytes: the first `colours` of them.
template <int bpp, int colours>
void sharpenRow(int width, const unsigned char* src, unsigned char* dst, const int* above, const int* at,
                const int* below, const SharpenTables& t) {
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    if (width < 3) {
        std::memcpy(dst, src, rowBytes);
        return;
    }
    std::memcpy(dst, src, bpp);
    for (int x = 1; x < width - 1; ++x) {
        const size_t i = static_cast<size_t>(x) * bpp;
        for (int c = 0; c < colours; ++c) {
            const size_t l = i - bpp + c, m = i + c, r = i + bpp + c;
            const int neighbours = above[l] + above[m] + above[r] + at[l] + at[r] + below[l] + below[m] + below[r];
            const int v = t.positiveTable[src[m]] - neighbours + 4;
            dst[m] = v < 0 ? 0 : static_cast<unsigned char>(std::min(255, v >> 3));
        }
        for (int c = colours; c < bpp; ++c) dst[i + c] = src[i + c];
    }
    std::memcpy(dst + rowBytes - bpp, src + rowBytes - bpp, bpp);
}

}  // namespace

void sharpenRowGrey(int width, const unsigned char* s, unsigned char* d, const int* a, const int* m, const int* b,
                    const SharpenTables& t) {
    sharpenRow<1, 1>(width, s, d, a, m, b, t);
}
void sharpenRowGreyAlpha(int width, const unsigned char* s, unsigned char* d, const int* a, const int* m,
                         const int* b, const SharpenTables& t) {
    sharpenRow<2, 1>(width, s, d, a, m, b, t);
}
void sharpenRowRgb(int width, const unsigned char* s, unsigned char* d, const int* a, const int* m, const int* b,
                   const SharpenTables& t) {
    sharpenRow<3, 3>(width, s, d, a, m, b, t);
}
void sharpenRowRgba(int width, const unsigned char* s, unsigned char* d, const int* a, const int* m, const int* b,
                    const SharpenTables& t) {
    sharpenRow<4, 3>(width, s, d, a, m, b, t);
}

int sharpenRegion(_VexaImage* destination, const _VexaImage* source, int left, int top, int width, int height,
                  int percent) {
    if (destination == nullptr || source == nullptr || destination->pData == nullptr || source->pData == nullptr) {
        return 0;
    }
    if (destination->nBitsPerPixel != source->nBitsPerPixel) return 0;
    using RowFilter = void (*)(int, const unsigned char*, unsigned char*, const int*, const int*, const int*,
                               const SharpenTables&);
    RowFilter filter = nullptr;
    switch (source->nBitsPerPixel) {
        case 8: filter = sharpenRowGrey; break;
        case 16: filter = sharpenRowGreyAlpha; break;
        case 24: filter = sharpenRowRgb; break;
        case 32: filter = sharpenRowRgba; break;
        default: return 0;
    }
    const int bpp = source->nBitsPerPixel / 8;
    // The rectangle is kept inside both records.
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>({int64_t{left} + width, source->nWidth, destination->nWidth});
    const int64_t y1 = std::min<int64_t>({int64_t{top} + height, source->nHeight, destination->nHeight});
    if (x1 <= x0 || y1 <= y0) return 1;
    const int w = static_cast<int>(x1 - x0);
    const int h = static_cast<int>(y1 - y0);
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    auto srcRow = [&](int64_t y) {
        return source->pData + static_cast<size_t>(y) * source->nBytesPerRow + static_cast<size_t>(x0) * bpp;
    };
    auto dstRow = [&](int64_t y) {
        return destination->pData + static_cast<size_t>(y) * destination->nBytesPerRow + static_cast<size_t>(x0) * bpp;
    };
    if (w < 3 || h < 3) {
        if (destination != source) {
            for (int64_t y = y0; y < y1; ++y) std::memmove(dstRow(y), srcRow(y), rowBytes);
        }
        return 1;
    }
    const SharpenTables tables(percent);
    // Negative values of the source rows around the current one, in a ring of four rows
    // (the fourth is filled ahead while the other three are read).
    std::vector<int> ring(rowBytes * 4);
    auto negatives = [&](int64_t y, int slot) {
        const unsigned char* s = srcRow(y);
        int* out = ring.data() + static_cast<size_t>(slot) * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) out[i] = tables.negativeTable[s[i]];
    };
    std::vector<unsigned char> out(rowBytes);
    negatives(y0, 0);
    negatives(y0 + 1, 1);
    // A row's source is not read again once its negatives are in the ring, so each
    // filtered row can go straight to the destination, even when that is the source.
    if (destination != source) std::memmove(dstRow(y0), srcRow(y0), rowBytes);
    for (int64_t y = y0 + 1; y < y1 - 1; ++y) {
        const size_t above = static_cast<size_t>((y - 1 - y0) % 4);
        const size_t at = static_cast<size_t>((y - y0) % 4);
        const size_t below = static_cast<size_t>((y + 1 - y0) % 4);
        negatives(y + 1, static_cast<int>(below));
        filter(w, srcRow(y), out.data(), ring.data() + above * rowBytes, ring.data() + at * rowBytes,
               ring.data() + below * rowBytes, tables);
        std::memcpy(dstRow(y), out.data(), rowBytes);
    }
    if (destination != source) std::memmove(dstRow(y1 - 1), srcRow(y1 - 1), rowBytes);
    return 1;
}

int sharpen(_VexaImage* image, int left, int top, int width, int height, int percent) {
    if (image == nullptr || image->pData == nullptr) return 0;
    ScopedImage copy;
    if (cloneImage(copy.get(), image) == 0) return 0;
    return sharpenRegion(image, copy.get(), left, top, width, height, percent);
}

}  // namespace vexa
