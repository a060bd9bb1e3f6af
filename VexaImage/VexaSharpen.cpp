#include "VexaImage/VexaSharpen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VexaImage/VexaClones.h"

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

// Colour bytes of a pixel of `bpp` bytes: the first `colours` of them. The eight
// neighbours' sum is the three column sums around a byte less its own negative value;
// the table look-ups happen before, so these loops are plain arithmetic that the
// compiler vectorises. T is int, or int16_t when the tables' values leave room for it.
template <int bpp, int colours, typename T>
VEXA_CLONES void sharpenRow(int width, const unsigned char* __restrict src,
                            unsigned char* __restrict dst,
                            const T* __restrict above, const T* __restrict at,
                            const T* __restrict below,
                            const T* __restrict positive) {
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    if (width < 3) {
        std::memcpy(dst, src, rowBytes);
        return;
    }
    thread_local std::vector<T> scratch;
    if (scratch.size() < rowBytes * 2) scratch.resize(rowBytes * 2);
    T* __restrict column = scratch.data();
    T* __restrict value = scratch.data() + rowBytes;
    // Every step is narrowed to T so that the compiler may keep T-wide lanes.
    for (size_t i = 0; i < rowBytes; ++i) column[i] = static_cast<T>(static_cast<T>(above[i] + at[i]) + below[i]);
    const size_t end = rowBytes - bpp;
    for (size_t i = bpp; i < end; ++i) {
        const T sides = static_cast<T>(column[i - bpp] + column[i + bpp]);
        const T around = static_cast<T>(static_cast<T>(sides + column[i]) - at[i]);
        const T v = static_cast<T>(static_cast<T>(positive[i] - around) + 4);
        // An arithmetic shift keeps a negative value negative, so the clamp below gives 0.
        value[i] = static_cast<T>(v >> 3);
    }
    for (size_t i = bpp; i < end; ++i) {
        dst[i] = static_cast<unsigned char>(std::clamp(static_cast<int>(value[i]), 0, 255));
    }
    std::memcpy(dst, src, bpp);
    if constexpr (colours < bpp) {
        for (size_t i = bpp; i < end; i += bpp) {
            for (int c = colours; c < bpp; ++c) dst[i + c] = src[i + c];
        }
    }
    std::memcpy(dst + rowBytes - bpp, src + rowBytes - bpp, bpp);
}

// Positive values by table, then the negative table's own formula on them (the same
// values as looking the negatives up, in lanes).
template <typename T>
VEXA_CLONES void lookUpRow(const unsigned char* __restrict s, size_t n,
                           const T* __restrict table, T* __restrict pos,
                           T* __restrict neg) {
    for (size_t i = 0; i < n; ++i) pos[i] = table[s[i]];
    for (size_t i = 0; i < n; ++i) {
        const T v = static_cast<T>(static_cast<T>(pos[i] - static_cast<T>(s[i] * 8)) + 4);
        neg[i] = static_cast<T>(v >> 3);
    }
}

template <typename T>
using RowFilter = void (*)(int, const unsigned char*, unsigned char*, const T*, const T*, const T*, const T*);

template <typename T>
RowFilter<T> rowFilterFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 8:
            return sharpenRow<1, 1, T>;
        case 16:
            return sharpenRow<2, 1, T>;
        case 24:
            return sharpenRow<3, 3, T>;
        case 32:
            return sharpenRow<4, 3, T>;
        default:
            return nullptr;
    }
}

// The rows of an already clipped region (w, h >= 3) from source into destination.
template <typename T>
void sharpenRows(_VexaImage* destination, const _VexaImage* source, int64_t x0, int64_t y0, int w, int h,
                 const SharpenTables& tables) {
    const int bpp = source->nBitsPerPixel / 8;
    const RowFilter<T> filter = rowFilterFor<T>(source->nBitsPerPixel);
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    auto srcRow = [&](int64_t y) {
        return source->pData + static_cast<size_t>(y) * source->nBytesPerRow + static_cast<size_t>(x0) * bpp;
    };
    auto dstRow = [&](int64_t y) {
        return destination->pData + static_cast<size_t>(y) * destination->nBytesPerRow + static_cast<size_t>(x0) * bpp;
    };
    // Negative and positive values of the source rows around the current one, in rings
    // of four rows (the fourth is filled ahead while the other three are read).
    std::vector<T> negativeRing(rowBytes * 4);
    std::vector<T> positiveRing(rowBytes * 4);
    T positiveTable[256];
    for (int i = 0; i < 256; ++i) positiveTable[i] = static_cast<T>(tables.positiveTable[i]);
    auto lookUp = [&](int64_t y, size_t slot) {
        lookUpRow(srcRow(y), rowBytes, positiveTable, positiveRing.data() + slot * rowBytes,
                  negativeRing.data() + slot * rowBytes);
    };
    const int64_t y1 = y0 + h;
    std::vector<unsigned char> out(rowBytes);
    lookUp(y0, 0);
    lookUp(y0 + 1, 1);
    // A row's source is not read again once its values are in the rings, so each filtered
    // row can go straight to the destination, even when that is the source.
    if (destination != source) std::memmove(dstRow(y0), srcRow(y0), rowBytes);
    for (int64_t y = y0 + 1; y < y1 - 1; ++y) {
        const size_t above = static_cast<size_t>((y - 1 - y0) % 4);
        const size_t at = static_cast<size_t>((y - y0) % 4);
        const size_t below = static_cast<size_t>((y + 1 - y0) % 4);
        lookUp(y + 1, below);
        filter(w, srcRow(y), out.data(), negativeRing.data() + above * rowBytes, negativeRing.data() + at * rowBytes,
               negativeRing.data() + below * rowBytes, positiveRing.data() + at * rowBytes);
        std::memcpy(dstRow(y), out.data(), rowBytes);
    }
    if (destination != source) std::memmove(dstRow(y1 - 1), srcRow(y1 - 1), rowBytes);
}

}  // namespace

void sharpenRowGrey(int width, const unsigned char* s, unsigned char* d, const int* a, const int* m, const int* b,
                    const int* p) {
    sharpenRow<1, 1, int>(width, s, d, a, m, b, p);
}
void sharpenRowGreyAlpha(int width, const unsigned char* s, unsigned char* d, const int* a, const int* m, const int* b,
                         const int* p) {
    sharpenRow<2, 1, int>(width, s, d, a, m, b, p);
}
void sharpenRowRgb(int width, const unsigned char* s, unsigned char* d, const int* a, const int* m, const int* b,
                   const int* p) {
    sharpenRow<3, 3, int>(width, s, d, a, m, b, p);
}
void sharpenRowRgba(int width, const unsigned char* s, unsigned char* d, const int* a, const int* m, const int* b,
                    const int* p) {
    sharpenRow<4, 3, int>(width, s, d, a, m, b, p);
}

int sharpenRegion(_VexaImage* destination, const _VexaImage* source, int left, int top, int width, int height,
                  int percent) {
    if (!recordFits(destination) || !recordFits(source)) return 0;
    if (destination->nBitsPerPixel != source->nBitsPerPixel) return 0;
    if (rowFilterFor<int>(source->nBitsPerPixel) == nullptr) return 0;
    const int bpp = source->nBitsPerPixel / 8;
    // The rectangle is kept inside both records.
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>({int64_t{left} + width, source->nWidth, destination->nWidth});
    const int64_t y1 = std::min<int64_t>({int64_t{top} + height, source->nHeight, destination->nHeight});
    if (x1 <= x0 || y1 <= y0) return 1;
    const int w = static_cast<int>(x1 - x0);
    const int h = static_cast<int>(y1 - y0);
    if (w < 3 || h < 3) {
        if (destination != source) {
            const size_t rowBytes = static_cast<size_t>(w) * bpp;
            for (int64_t y = y0; y < y1; ++y) {
                std::memmove(destination->pData + static_cast<size_t>(y) * destination->nBytesPerRow + x0 * bpp,
                             source->pData + static_cast<size_t>(y) * source->nBytesPerRow + x0 * bpp, rowBytes);
            }
        }
        return 1;
    }
    const SharpenTables tables(percent);
    // With positive values up to 8191 every intermediate sum stays within 16 bits
    // (column sums -765..3072, the filter's value -9471..11514), twice the lanes per step.
    if (tables.positiveTable[255] <= 8191) {
        sharpenRows<int16_t>(destination, source, x0, y0, w, h, tables);
    } else {
        sharpenRows<int>(destination, source, x0, y0, w, h, tables);
    }
    return 1;
}

int sharpen(_VexaImage* image, int left, int top, int width, int height, int percent) {
    // The region filter never reads a row it has written, so the record can be its own
    // source: the same bytes as filtering from a copy, without the copy.
    return sharpenRegion(image, image, left, top, width, height, percent);
}

}  // namespace vexa
