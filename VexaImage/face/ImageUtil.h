#pragma once
// Picture utilities of the pixel library: the crossing between platform pictures and
// records, and the adjustments. Every operation given nil returns nil.
#include <functional>

#include "VexaImage/base/VexaImage.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

class ImageUtil {
public:
    ImageUtil() = delete;

    // --- the bridge ---
    // Width and height each truncated toward zero.
    static kit::Size fixSize(kit::Size size);
    // The picture drawn into fresh RGBA premultiplied-last bytes of its size in points
    // (width * 4 per row). The caller owns the buffer (std::free); null when it could
    // not be made, and *length is then left alone.
    static unsigned char* GetPixData(const kit::ImagePtr& image, unsigned* length);
    // Fills the record (size in points, 32 bits per pixel) with straight-alpha pixels.
    // When no buffer could be made pData is null; callers test it.
    static void UIImage2stImage(const kit::ImagePtr& image, vexa::_VexaImage* stImage);
    // Premultiplies and turns the record into a picture. Consumes the buffer whatever
    // happens and leaves pData null. Nil for a record without pixels.
    static kit::ImagePtr stImage2UIImage(vexa::_VexaImage* stImage);
    static kit::ImagePtr stImage2UIImage_alloced(vexa::_VexaImage* stImage);
    // Frees the buffer once; a record without one is left alone.
    static void freeStImage(vexa::_VexaImage* stImage);
    // RGBA premultiplied-last bytes (width * 4 per row, from std::malloc) to a picture;
    // the buffer is always consumed.
    static kit::ImagePtr imageWithBits(unsigned char* bits, kit::Size size);
    static kit::ImagePtr alloc_imageWithBits(unsigned char* bits, kit::Size size);
    // Straight-alpha RGBA bytes to a picture (copied); nil when length is too short.
    static kit::ImagePtr FromPixData(const unsigned char* bytes, unsigned length, unsigned width, unsigned height);
    // width x height (scale 1) filled entirely with the colour; nil for an empty size.
    static kit::ImagePtr CreateMask(unsigned width, unsigned height, const kit::Color& color);
    // A redrawn copy at the picture's own size.
    static kit::ImagePtr copyImage(const kit::ImagePtr& image);

    // --- adjustments ---
    // The editor's adjustment: brightness, saturation matrix and contrast table, sharpen.
    // The same picture when all four are neutral.
    static kit::ImagePtr changeBrightnessContrastSaturation2(const kit::ImagePtr& image, int brightness, int contrast,
                                                             float saturationValue, int sharpen);
    // Brightness then contrast on the colour bytes of 4-byte pixels, layout kept.
    static kit::ImagePtr changeBrightnessContrast(const kit::ImagePtr& image, int brightness, int contrast);
    static kit::ImagePtr changeBrightness(const kit::ImagePtr& image, int brightness);
    static kit::ImagePtr changeContrast(const kit::ImagePtr& image, float contrast);
    // Brightness and contrast as above; saturation and sharpen (50 is neutral here) as the
    // editor's adjustment applies them.
    static kit::ImagePtr changeBrightnessContrastSaturationSharpen(const kit::ImagePtr& image, int brightness,
                                                                   int contrast, float saturationValue, int sharpen);

    // curves, blends, colour balance, colour spaces: declared below
};

namespace vexa {

// The record pattern of every face operation: convert, run the recipe when the record
// received pixels, convert back. Nil in gives nil out; nil when no buffer could be made.
kit::ImagePtr withRecord(const kit::ImagePtr& image, const std::function<void(_VexaImage*)>& recipe);

}  // namespace vexa
