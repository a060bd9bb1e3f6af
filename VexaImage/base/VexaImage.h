#pragma once
// The library's pixel record: 32-bit pixels are red, green, blue, alpha, straight (not
// premultiplied). Record operations return 1 when done and 0 when refused; a refused
// operation leaves the pixels untouched.
#include <cstddef>
#include <cstdint>

#include "VexaImage/math/VexaMath.h"

namespace vexa {

struct _VexaImage {
    unsigned char* pData = nullptr;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nBytesPerRow = 0;
    int32_t nBitsPerPixel = 0;
};

// Bits selecting the channels an operation writes.
using ChannelMask = unsigned int;
constexpr ChannelMask kChannelRed = 1;
constexpr ChannelMask kChannelGreen = 2;
constexpr ChannelMask kChannelBlue = 4;
constexpr ChannelMask kChannelAlpha = 8;
constexpr ChannelMask kChannelsColour = 247;  // what callers pass for the three colours
constexpr ChannelMask kChannelsAll = 255;

// Largest pixel buffer the library allocates (the platform's picture cap times 4 bytes).
constexpr size_t kMaxImageBytes = size_t{64} * 1024 * 1024 * 4;
// Longest side of a record, besides the total: a photo is at most a few thousand pixels a
// side, and a side within 15 bits keeps every coordinate product of the kernels in range.
constexpr int32_t kMaxSide = 32767;

// (width * bits + 31) / 32 * 4; 0 when the sizes are not positive, the width is above
// kMaxSide or the row would not fit the record's 32-bit stride.
int32_t strideFor(int width, int bitsPerPixel);
// stride * height, or 0 when that is not positive, a side is above kMaxSide or the total
// is above kMaxImageBytes.
size_t bufferSizeFor(int width, int height, int bitsPerPixel);

// A record the library can walk: pixels present, sides within 1..kMaxSide, whole bytes a
// pixel (8 to 32 bits), rows at least width * bytes apart and all rows within
// kMaxImageBytes. Hand-made records are checked with it; records from createImage pass.
bool recordFits(const _VexaImage* image);

inline unsigned char* getImageData(const _VexaImage* image) { return image->pData; }
inline int getImageWidth(const _VexaImage* image) { return image->nWidth; }
inline int getImageHeight(const _VexaImage* image) { return image->nHeight; }
inline int getImageStride(const _VexaImage* image) { return image->nBytesPerRow; }
inline int getImageBitCount(const _VexaImage* image) { return image->nBitsPerPixel; }

// Address of pixel (x, y); stops the process when it lies outside the record.
unsigned char* getPixelAddress(const _VexaImage* image, int x, int y);

// Fills the fields over caller memory; allocates nothing.
_VexaImage* initImage(_VexaImage* image, int width, int height, int bitsPerPixel, unsigned char* data);
// Allocates stride * height bytes (contents undefined) into pData; returns that count, or 0
// when refused (sizes not positive, above the cap) or the allocation failed (pData is null).
size_t createImage(_VexaImage* image, int width, int height, int bitsPerPixel);
// Copies the source's fields and pixels into a new buffer; the destination's old buffer
// is freed once the copy is made. Returns the byte count, or 0 (destination untouched).
size_t cloneImage(_VexaImage* destination, const _VexaImage* source);
// Releases pData and nulls it, so a second free is harmless.
void freeImage(_VexaImage* image);
// Both present, 32-bit, same width and height: copies the pixels and returns 1; else 0.
int copyImagePixels(_VexaImage* destination, const _VexaImage* source);

// Truncating conversions between straight and premultiplied colour; alpha is kept.
int unpremultiplyAlpha(_VexaImage* image);
int premultiplyAlpha(_VexaImage* image);

// Copies a block whose top-left pixel is (x, y), rows packed, with rows and columns
// outside the image clamped to the nearest edge.
void fetchBlockClamped(const _VexaImage* image, unsigned char* destination, int x, int y, int blockWidth,
                       int blockHeight, int bytesPerPixel);

// True for a record that fits (recordFits) with 32 bits per pixel: what colour operations need.
inline bool isRGBA32(const _VexaImage* image) {
    return image != nullptr && image->nBitsPerPixel == 32 && recordFits(image);
}

// Owns one record and frees its buffer exactly once.
class ScopedImage {
public:
    ScopedImage() = default;
    explicit ScopedImage(const _VexaImage& adopt) : image_(adopt) {}
    ~ScopedImage() { freeImage(&image_); }
    ScopedImage(const ScopedImage&) = delete;
    ScopedImage& operator=(const ScopedImage&) = delete;
    ScopedImage(ScopedImage&& other) noexcept : image_(other.image_) { other.image_ = {}; }
    ScopedImage& operator=(ScopedImage&& other) noexcept {
        if (this != &other) {
            freeImage(&image_);
            image_ = other.image_;
            other.image_ = {};
        }
        return *this;
    }

    // Convenience: a new 32-bit record, or an empty owner when refused.
    static ScopedImage create(int width, int height, int bitsPerPixel = 32) {
        ScopedImage owner;
        createImage(owner.get(), width, height, bitsPerPixel);
        return owner;
    }

    _VexaImage* get() { return &image_; }
    const _VexaImage* get() const { return &image_; }
    _VexaImage* operator->() { return &image_; }
    const _VexaImage* operator->() const { return &image_; }
    explicit operator bool() const { return image_.pData != nullptr; }
    // Gives up the buffer to the caller.
    _VexaImage release() {
        _VexaImage out = image_;
        image_ = {};
        return out;
    }

private:
    _VexaImage image_;
};

}  // namespace vexa
