/*
 * Converts between kit images and _VexaImage records. GetPixData gives a calloc'd RGBA
 * premultiplied buffer at the image's truncated size: a direct copy when the stored format already
 * matches, otherwise the platform's premultiplied bytes, resampled bilinearly when the pixel size
 * differs. UIImage2stImage wraps that buffer in a record and unpremultiplies it. stImage2UIImage
 * premultiplies again, takes the buffer out of the record and passes it to imageFromPremultiplied,
 * which copies it into a new image and frees it. withRecord chains the three for in-place recipes,
 * so every filter reads and writes unpremultiplied 32-bit records.
 */
#include "VexaImage/face/ImageUtil.h"

#include "kit/graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using vexa::_VexaImage;

namespace {

// Drops the fraction first, so a 99.9-point side becomes a 99-pixel record.
int truncatedDimension(double v) { return vexa::checkedInt(std::trunc(v)); }

// Zero-filled RGBA premultiplied-last buffer of width x height, or null with the
// platform's message when it cannot be had.
unsigned char* allocateBitmap(int width, int height, size_t* bytes) {
    // Non-positive sides, and sizes whose buffer size comes back 0, both fail with a message on
    // stderr. *bytes is written only on success.
    if (width <= 0 || height <= 0) {
        std::fputs("Error: Context not created!", stderr);
        return nullptr;
    }
    const size_t size = vexa::bufferSizeFor(width, height, 32);
    auto* data = size ? static_cast<unsigned char*>(std::calloc(size, 1)) : nullptr;
    if (data == nullptr) {
        std::fputs("Error: Memory not allocated!", stderr);
        return nullptr;
    }
    *bytes = size;
    return data;
}

// Stretches premultiplied RGBA pixels into another size, sampling bilinearly at pixel
// centres (only pictures whose scale is not 1 or whose orientation turns them need it).
void resample(const std::vector<uint8_t>& src, int sw, int sh, unsigned char* dst, int dw, int dh) {
    // fx and fy are source pixels per destination pixel. Sampling maps pixel centres: shrinking 4
    // to 2 puts x = 0 at 0.5, an even mix of source pixels 0 and 1.
    const double fx = static_cast<double>(sw) / dw;
    const double fy = static_cast<double>(sh) / dh;
    for (int y = 0; y < dh; ++y) {
        // Flooring at 0 keeps enlarged edges in range: 2 to 4 gives −0.25 for y = 0, which becomes
        // row 0. Clamping y1 to sh − 1 repeats the last row.
        const double sy = std::max(0.0, (y + 0.5) * fy - 0.5);
        const int y0 = std::min(static_cast<int>(sy), sh - 1);
        const int y1 = std::min(y0 + 1, sh - 1);
        const double wy = sy - y0;
        for (int x = 0; x < dw; ++x) {
            const double sx = std::max(0.0, (x + 0.5) * fx - 0.5);
            const int x0 = std::min(static_cast<int>(sx), sw - 1);
            const int x1 = std::min(x0 + 1, sw - 1);
            const double wx = sx - x0;
            const uint8_t* p00 = &src[(static_cast<size_t>(y0) * sw + x0) * 4];
            const uint8_t* p01 = &src[(static_cast<size_t>(y0) * sw + x1) * 4];
            const uint8_t* p10 = &src[(static_cast<size_t>(y1) * sw + x0) * 4];
            const uint8_t* p11 = &src[(static_cast<size_t>(y1) * sw + x1) * 4];
            unsigned char* out = dst + (static_cast<size_t>(y) * dw + x) * 4;
            for (int c = 0; c < 4; ++c) {
                const double top = p00[c] + (p01[c] - p00[c]) * wx;
                const double bottom = p10[c] + (p11[c] - p10[c]) * wx;
                // Adding 0.5 before byteFromFloat rounds to nearest, not down.
                out[c] = vexa::byteFromFloat(top + (bottom - top) * wy + 0.5);
            }
        }
    }
}

// Takes ownership of bits: they are freed on every path after the null check, including failure.
kit::ImagePtr imageFromPremultiplied(unsigned char* bits, kit::Size size) {
    if (bits == nullptr) return nullptr;
    const int w = truncatedDimension(size.width);
    const int h = truncatedDimension(size.height);
    // The copy length comes from the size alone, so bits must hold at least bufferSizeFor(w, h,
    // 32) bytes.
    const size_t bytes = vexa::bufferSizeFor(w, h, 32);
    if (bytes == 0) {
        std::fputs("Error: Context not created!", stderr);
        std::free(bits);
        return nullptr;
    }
    std::vector<uint8_t> pixels(bits, bits + bytes);
    std::free(bits);
    return kit::Image::createRGBA(w, h, std::move(pixels));
}

}  // namespace

// Truncates each side toward zero; all buffer sizes here derive from this.
kit::Size ImageUtil::fixSize(kit::Size size) { return {std::trunc(size.width), std::trunc(size.height)}; }

// The caller owns the returned buffer and frees it with free, or hands it to imageWithBits, which
// does.
unsigned char* ImageUtil::GetPixData(const kit::ImagePtr& image, unsigned* length) {
    if (!image) return nullptr;
    const kit::Size size = fixSize(image->size());
    const int w = truncatedDimension(size.width);
    const int h = truncatedDimension(size.height);
    size_t bytes = 0;
    unsigned char* data = allocateBitmap(w, h, &bytes);
    if (data == nullptr) return nullptr;
    const int sw = image->pixelWidth();
    const int sh = image->pixelHeight();
    // Packed RGBA premultiplied-last of the record's size: the record's bytes as they are.
    const kit::PixelFormat packed{8, 32, kit::AlphaInfo::PremultipliedLast, kit::ByteOrder::Default, size_t(sw) * 4,
                                  false};
    // The fast path needs the record size to equal the pixel size, the same packed
    // premultiplied-last layout, and enough source bytes.
    if (sw == w && sh == h && image->format() == packed && bytes == size_t(sw) * size_t(sh) * 4 &&
        image->byteCount() >= bytes) {
        std::memcpy(data, image->bytes(), bytes);
        if (length) *length = static_cast<unsigned>(bytes);
        return data;
    }
    // Otherwise the platform's premultiplied bytes are used, which must cover sw·sh pixels, or the
    // new buffer is freed and nullptr returned.
    const std::vector<uint8_t> src = image->rgbaPremultipliedBytes();
    if (src.size() < static_cast<size_t>(sw) * sh * 4 || sw <= 0 || sh <= 0) {
        std::fputs("Error: Context not created!", stderr);
        std::free(data);
        return nullptr;
    }
    // Same pixel size: plain copy. Otherwise, such as a 2× scale picture whose point size is half
    // its pixels, the bytes are resampled to the point size.
    if (sw == w && sh == h) {
        std::memcpy(data, src.data(), bytes);
    } else {
        resample(src, sw, sh, data, w, h);
    }
    if (length) *length = static_cast<unsigned>(bytes);
    return data;
}

void ImageUtil::UIImage2stImage(const kit::ImagePtr& image, _VexaImage* stImage) {
    if (stImage == nullptr) return;
    // A null image leaves an empty record, so callers see pData null.
    if (!image) {
        *stImage = _VexaImage{};
        return;
    }
    const kit::Size size = fixSize(image->size());
    unsigned length = 0;
    // If GetPixData fails, data is null; withRecord checks pData right after this call.
    unsigned char* data = GetPixData(image, &length);
    vexa::initImage(stImage, truncatedDimension(size.width), truncatedDimension(size.height), 32, data);
    // Records hold straight alpha; stImage2UIImage premultiplies again on the way back.
    vexa::unpremultiplyAlpha(stImage);
}

kit::ImagePtr ImageUtil::stImage2UIImage(_VexaImage* stImage) {
    if (stImage == nullptr || stImage->pData == nullptr) return nullptr;
    unsigned char* bits = stImage->pData;
    // Consumed here whatever happens; the null keeps a later free harmless.
    stImage->pData = nullptr;
    // Only 32-bit records with rows exactly 4·width bytes are accepted, since imageWithBits reads
    // the buffer as packed rows.
    if (stImage->nBitsPerPixel != 32 || static_cast<int64_t>(stImage->nBytesPerRow) != int64_t{stImage->nWidth} * 4) {
        std::free(bits);
        return nullptr;
    }
    // The copy carries the buffer because the record's own pData was already cleared.
    _VexaImage view = *stImage;
    view.pData = bits;
    vexa::premultiplyAlpha(&view);
    return imageWithBits(bits, kit::Size{static_cast<double>(stImage->nWidth), static_cast<double>(stImage->nHeight)});
}

// Shares stImage2UIImage's path, so the buffer is consumed the same way.
kit::ImagePtr ImageUtil::stImage2UIImage_alloced(_VexaImage* stImage) { return stImage2UIImage(stImage); }

// A record whose buffer was already handed over by stImage2UIImage is skipped here.
void ImageUtil::freeStImage(_VexaImage* stImage) {
    if (stImage == nullptr || stImage->pData == nullptr) return;
    vexa::freeImage(stImage);
}

// Takes over and frees bits; see imageFromPremultiplied.
kit::ImagePtr ImageUtil::imageWithBits(unsigned char* bits, kit::Size size) { return imageFromPremultiplied(bits, size); }

kit::ImagePtr ImageUtil::alloc_imageWithBits(unsigned char* bits, kit::Size size) {
    return imageFromPremultiplied(bits, size);
}

// Copies only the first `needed` bytes; extra length is ignored, and short buffers or sides above
// INT32_MAX return nullptr.
kit::ImagePtr ImageUtil::FromPixData(const unsigned char* bytes, unsigned length, unsigned width, unsigned height) {
    if (bytes == nullptr || width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return nullptr;
    const size_t needed = vexa::bufferSizeFor(static_cast<int>(width), static_cast<int>(height), 32);
    if (needed == 0 || length < needed) return nullptr;
    kit::PixelFormat format;
    // Marked as straight alpha-last, unlike the premultiplied images the rest of this file builds.
    format.alpha = kit::AlphaInfo::Last;
    format.bytesPerRow = static_cast<size_t>(width) * 4;
    return kit::Image::create(static_cast<int>(width), static_cast<int>(height), format,
                              std::vector<uint8_t>(bytes, bytes + needed));
}

// Repeats the colour's four bytes across every pixel of the buffer.
kit::ImagePtr ImageUtil::CreateMask(unsigned width, unsigned height, const kit::Color& color) {
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return nullptr;
    const size_t bytes = vexa::bufferSizeFor(static_cast<int>(width), static_cast<int>(height), 32);
    if (bytes == 0) return nullptr;
    uint8_t fill[4];
    color.toBytes(fill);
    std::vector<uint8_t> pixels(bytes);
    for (size_t i = 0; i < bytes; i += 4) std::memcpy(&pixels[i], fill, 4);
    return kit::Image::createRGBA(static_cast<int>(width), static_cast<int>(height), std::move(pixels));
}

// The copy goes through GetPixData, so it comes out as packed premultiplied RGBA at the truncated
// point size. A failed read returns nullptr through imageWithBits' null check.
kit::ImagePtr ImageUtil::copyImage(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    unsigned length = 0;
    unsigned char* data = GetPixData(image, &length);
    return imageWithBits(data, fixSize(image->size()));
}

namespace vexa {

// Sides are truncated. An oversized buffer reports a memory error, and a non-positive side reports
// that no context was created.
std::unique_ptr<kit::BitmapContext> createRGBABitmapContext(double width, double height) {
    const int w = truncatedDimension(width);
    const int h = truncatedDimension(height);
    if (w > 0 && h > 0 && bufferSizeFor(w, h, 32) == 0) {
        std::fputs("Error: Memory not allocated!", stderr);
        return nullptr;
    }
    kit::PixelFormat format;
    format.alpha = kit::AlphaInfo::PremultipliedLast;
    format.bytesPerRow = w > 0 ? static_cast<size_t>(w) * 4 : 0;
    std::unique_ptr<kit::BitmapContext> context =
        (w > 0 && h > 0) ? kit::BitmapContext::create(w, h, format) : nullptr;
    if (!context) std::fputs("Error: Context not created!", stderr);
    return context;
}

kit::ImagePtr withRecord(const kit::ImagePtr& image, const std::function<void(_VexaImage*)>& recipe) {
    if (!image) return nullptr;
    _VexaImage record;
    ImageUtil::UIImage2stImage(image, &record);
    if (record.pData == nullptr) return nullptr;
    // A null recipe still round-trips the image, giving a converted copy.
    if (recipe) recipe(&record);
    return ImageUtil::stImage2UIImage(&record);
}

}  // namespace vexa
