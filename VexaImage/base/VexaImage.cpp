/*
 * Sizing, checking and lifetime of the pixel record, plus the alpha conversions and a clamped
 * block copy. strideFor and bufferSizeFor turn a width, height and bit depth into a row padded to
 * 4 bytes and a capped total. createImage allocates from these values, while cloneImage copies
 * using the record's own stored stride. recordFits and isRGBA32 guard the copy and alpha loops, so
 * those loops index rows by nBytesPerRow with no further checks. Buffers from createImage or
 * cloneImage are released with freeImage.
 */
#include "VexaImage/base/VexaImage.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace vexa {

int32_t strideFor(int width, int bitsPerPixel) {
    if (width <= 0 || width > kMaxSide || bitsPerPixel <= 0) return 0;
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitsPerPixel);
    // Rows are rounded up to a whole 32-bit word: width 3 at 24 bits is 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes.
    const uint64_t stride = (bits + 31) / 32 * 4;
    if (stride > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(stride);
}

size_t bufferSizeFor(int width, int height, int bitsPerPixel) {
    const int32_t stride = strideFor(width, bitsPerPixel);
    // A refused stride arrives as 0 and is refused again here, so callers need only test this
    // result.
    if (stride <= 0 || height <= 0 || height > kMaxSide) return 0;
    const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (bytes > kMaxImageBytes) return 0;
    return static_cast<size_t>(bytes);
}

bool recordFits(const _VexaImage* image) {
    if (image == nullptr || image->pData == nullptr) return false;
    if (image->nWidth <= 0 || image->nWidth > kMaxSide || image->nHeight <= 0 || image->nHeight > kMaxSide) return false;
    const int bits = image->nBitsPerPixel;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // The stored stride is checked, not strideFor's value. A record over caller memory with wider
    // rows still fits as long as each row holds width * bytes.
    const int64_t row = int64_t{image->nWidth} * (bits / 8);
    if (image->nBytesPerRow < row) return false;
    return uint64_t(image->nBytesPerRow) * uint64_t(image->nHeight) <= kMaxImageBytes;
}

unsigned char* getPixelAddress(const _VexaImage* image, int x, int y) {
    if (!((x >= 0) && (x < image->nWidth)))
        vexaFatal("(x >= 0) && (x < image->nWidth)", "VexaImage/base/VexaImage", 38);
    if (!((y >= 0) && (y < image->nHeight)))
        vexaFatal("(y >= 0) && (y < image->nHeight)", "VexaImage/base/VexaImage", 39);
    // x * bits is formed before the division by 8, so x = 5 at 24 bits lands 15 bytes into the
    // row.
    return image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow +
           static_cast<ptrdiff_t>(x) * image->nBitsPerPixel / 8;
}

_VexaImage* initImage(_VexaImage* image, int width, int height, int bitsPerPixel, unsigned char* data) {
    // Nothing is checked; sizes that strideFor refuses leave nBytesPerRow at 0.
    image->nWidth = width;
    image->nHeight = height;
    image->nBitsPerPixel = bitsPerPixel;
    image->nBytesPerRow = strideFor(width, bitsPerPixel);
    image->pData = data;
    return image;
}

size_t createImage(_VexaImage* image, int width, int height, int bitsPerPixel) {
    image->nWidth = width;
    image->nHeight = height;
    image->nBitsPerPixel = bitsPerPixel;
    image->nBytesPerRow = strideFor(width, bitsPerPixel);
    // The fields are set even on refusal, with pData null, so a later freeImage is a no-op.
    image->pData = nullptr;
    const size_t bytes = bufferSizeFor(width, height, bitsPerPixel);
    if (bytes == 0) return 0;
    image->pData = static_cast<unsigned char*>(std::malloc(bytes));
    return image->pData ? bytes : 0;
}

size_t cloneImage(_VexaImage* destination, const _VexaImage* source) {
    if (destination == nullptr || source == nullptr || source->pData == nullptr) return 0;
    const size_t bytes = bufferSizeFor(source->nWidth, source->nHeight, source->nBitsPerPixel);
    // A hand-made record may carry a wider stride than the computed one; copy what it holds.
    if (bytes == 0 || source->nBytesPerRow < strideFor(source->nWidth, source->nBitsPerPixel)) return 0;
    // The total uses the source's own stride, so padding beyond strideFor's row is copied too.
    // bufferSizeFor above only checks the sides and depth.
    const size_t total = static_cast<size_t>(source->nBytesPerRow) * static_cast<size_t>(source->nHeight);
    if (total > kMaxImageBytes) return 0;
    auto* copy = static_cast<unsigned char*>(std::malloc(total));
    if (copy == nullptr) return 0;
    std::memcpy(copy, source->pData, total);
    // Freed only after the copy, so cloning a record into itself is safe too.
    std::free(destination->pData);
    destination->pData = copy;
    destination->nWidth = source->nWidth;
    destination->nHeight = source->nHeight;
    destination->nBitsPerPixel = source->nBitsPerPixel;
    destination->nBytesPerRow = source->nBytesPerRow;
    return total;
}

void freeImage(_VexaImage* image) {
    if (image == nullptr) return;
    std::free(image->pData);
    image->pData = nullptr;
}

int copyImagePixels(_VexaImage* destination, const _VexaImage* source) {
    if (!isRGBA32(destination) || !isRGBA32(source)) return 0;
    if (destination->nWidth != source->nWidth || destination->nHeight != source->nHeight) return 0;
    if (destination == source) return 1;
    // Only width * 4 bytes of each row move, so each record keeps its own stride and padding.
    // memmove keeps rows correct if the two buffers overlap.
    const size_t rowBytes = static_cast<size_t>(destination->nWidth) * 4;
    for (int y = 0; y < destination->nHeight; ++y) {
        std::memmove(destination->pData + static_cast<size_t>(y) * destination->nBytesPerRow,
                     source->pData + static_cast<size_t>(y) * source->nBytesPerRow, rowBytes);
    }
    return 1;
}

int unpremultiplyAlpha(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            // Example: at a = 128, colour 100 becomes 100 * 255 / 128 = 199 after truncation.
            const unsigned a = p[3];
            // Opaque pixels are the same in both forms, and fully transparent ones carry no colour
            // and are zeroed.
            if (a == 255) continue;
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            // Clamped: only malformed premultiplied input has a colour above its alpha.
            for (int c = 0; c < 3; ++c) p[c] = clampByte(static_cast<int>(p[c] * 255u / a));
        }
    }
    return 1;
}

int premultiplyAlpha(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255) continue;
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            // Truncation loses a step on a round trip: 199 at a = 128 gives 128 * 199 / 255 = 99,
            // not 100.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(a * p[c] / 255u);
        }
    }
    return 1;
}

void fetchBlockClamped(const _VexaImage* image, unsigned char* destination, int x, int y, int blockWidth,
                       int blockHeight, int bytesPerPixel) {
    // Any unusable argument returns with destination untouched. bytesPerPixel comes from the
    // caller and must match the record's pixel size, since nBitsPerPixel is never read.
    if (image == nullptr || image->pData == nullptr || destination == nullptr || blockWidth <= 0 || blockHeight <= 0 ||
        bytesPerPixel <= 0 || image->nWidth <= 0 || image->nHeight <= 0) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(blockWidth) * bytesPerPixel;
    // A block wholly inside the columns takes one memcpy per row; otherwise each pixel is clamped
    // separately. Rows are clamped in both cases.
    const bool crossesEdge = x < 0 || static_cast<int64_t>(x) + blockWidth >= image->nWidth;
    for (int row = 0; row < blockHeight; ++row) {
        const int64_t wantRow = static_cast<int64_t>(y) + row;
        const int sy = static_cast<int>(wantRow < 0 ? 0 : (wantRow >= image->nHeight ? image->nHeight - 1 : wantRow));
        const unsigned char* src = image->pData + static_cast<size_t>(sy) * image->nBytesPerRow;
        unsigned char* dst = destination + static_cast<size_t>(row) * rowBytes;
        if (!crossesEdge) {
            std::memcpy(dst, src + static_cast<size_t>(x) * bytesPerPixel, rowBytes);
            continue;
        }
        for (int col = 0; col < blockWidth; ++col) {
            const int64_t want = static_cast<int64_t>(x) + col;
            // With x = -2 and blockWidth 4, the wanted columns -2, -1, 0, 1 read from 0, 0, 0, 1.
            const int sx = static_cast<int>(want < 0 ? 0 : (want >= image->nWidth ? image->nWidth - 1 : want));
            std::memcpy(dst + static_cast<size_t>(col) * bytesPerPixel, src + static_cast<size_t>(sx) * bytesPerPixel,
                        static_cast<size_t>(bytesPerPixel));
        }
    }
}

}  // namespace vexa
