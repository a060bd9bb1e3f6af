/*
 * Adjusts brightness, contrast, saturation and sharpness of a picture along two routes. Brightness
 * and contrast rewrite the colour bytes directly: rgbaBytesOf picks the bytes, mapColourBytes
 * applies a per-byte function and builds a new picture. Saturation and sharpen go through
 * vexa::withRecord, which converts the picture to a record and back. Each public method returns
 * nil for nil and most return the same picture when their values are neutral.
 */
#include <cmath>
#include <vector>

#include "VexaImage/VexaAdjust.h"
#include "VexaImage/VexaSharpen.h"
#include "VexaImage/face/ImageUtil.h"

using vexa::_VexaImage;

namespace {

// Red, green, blue as the first three bytes of 4-byte pixels: the layout the byte
// operations assume.
bool colourBytesFirst(const kit::PixelFormat& f) {
    // Alpha, or the skipped byte, must follow the three colour bytes. A Little32 byte order is
    // rejected along with grey and any size other than 8 bits per component and 32 per pixel.
    const bool lastAlpha = f.alpha == kit::AlphaInfo::PremultipliedLast || f.alpha == kit::AlphaInfo::Last ||
                           f.alpha == kit::AlphaInfo::NoneSkipLast;
    return f.bitsPerComponent == 8 && f.bitsPerPixel == 32 && !f.grey && lastAlpha &&
           f.order != kit::ByteOrder::Little32;
}

struct PictureBytes {
    kit::PixelFormat format;
    std::vector<uint8_t> bytes;
};

// The picture's own bytes when their layout fits, else an RGBA premultiplied-last copy.
PictureBytes rgbaBytesOf(const kit::Image& image) {
    // The copy keeps the picture's own format, so its bytesPerRow and any row padding carry over
    // into the result.
    if (colourBytesFirst(image.format())) {
        return {image.format(), std::vector<uint8_t>(image.bytes(), image.bytes() + image.byteCount())};
    }
    // Only alpha and the row length are set; rows are taken as exactly width * 4 bytes.
    kit::PixelFormat f;
    f.alpha = kit::AlphaInfo::PremultipliedLast;
    f.bytesPerRow = static_cast<size_t>(image.pixelWidth()) * 4;
    return {f, image.rgbaPremultipliedBytes()};
}

template <class Fn>
kit::ImagePtr mapColourBytes(const kit::Image& image, PictureBytes pic, Fn&& fn) {
    const int w = image.pixelWidth();
    const int h = image.pixelHeight();
    // A bytesPerRow of zero is read as tightly packed rows.
    const size_t stride = pic.format.bytesPerRow ? pic.format.bytesPerRow : static_cast<size_t>(w) * 4;
    // A buffer shorter than the rows it claims gives nil instead of a read past its end.
    if (pic.bytes.size() < stride * static_cast<size_t>(h)) return nullptr;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = pic.bytes.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = fn(p[0]);
            p[1] = fn(p[1]);
            p[2] = fn(p[2]);
        }
    }
    return kit::Image::create(w, h, pic.format, std::move(pic.bytes), image.scale(), image.orientation());
}

// Brightness is clamped to -255..255 and added first; contrast runs on that sum. Contrast maps c
// to (127 - x) / 2 + x * c / 127 with x = contrast * 1.27 + 127. Example: contrast 100 gives x =
// 254, so c = 100 becomes -63.5 + 200 = 136.5 before conversion. Contrast -100 gives x = 0, which
// turns every byte into 63.5.
kit::ImagePtr brightnessContrastOnBytes(const kit::ImagePtr& image, int brightness, int contrast) {
    const int add = vexa::clampInt(brightness, -255, 255);
    const float x = static_cast<float>(contrast * 127.0 / 100.0 + 127);
    return mapColourBytes(*image, rgbaBytesOf(*image), [&](uint8_t v) -> uint8_t {
        int c = v;
        if (brightness != 0) c = vexa::clampByte(c + add);
        if (contrast != 0) {
            const float scaled = x * static_cast<float>(c);
            c = vexa::clampByte(vexa::checkedInt(static_cast<double>(127 - x) * 0.5 + scaled / 127.0));
        }
        return static_cast<uint8_t>(c);
    });
}

}  // namespace

kit::ImagePtr ImageUtil::changeBrightnessContrastSaturation2(const kit::ImagePtr& image, int brightness, int contrast,
                                                             float saturationValue, int sharpen) {
    if (!image) return nullptr;
    // Saturation counts as neutral within 1e-5 of zero; the same picture object comes back then.
    if (brightness == 0 && contrast == 0 && std::fabs(saturationValue) < 1e-5f && sharpen == 0) return image;
    return vexa::withRecord(image, [&](_VexaImage* rec) {
        vexa::adjustBrightnessContrastSaturation(rec, brightness, contrast, saturationValue);
        // Sharpening covers the whole record and runs after the colour adjustment.
        if (sharpen != 0) vexa::sharpen(rec, 0, 0, rec->nWidth, rec->nHeight, sharpen);
    });
}

kit::ImagePtr ImageUtil::changeBrightnessContrast(const kit::ImagePtr& image, int brightness, int contrast) {
    if (!image) return nullptr;
    if (brightness == 0 && contrast == 0) return image;
    return brightnessContrastOnBytes(image, brightness, contrast);
}

kit::ImagePtr ImageUtil::changeBrightness(const kit::ImagePtr& image, int brightness) {
    if (!image) return nullptr;
    if (brightness == 0) return image;
    // Contrast 0 makes brightnessContrastOnBytes skip its contrast step.
    return brightnessContrastOnBytes(image, brightness, 0);
}

kit::ImagePtr ImageUtil::changeContrast(const kit::ImagePtr& image, float contrast) {
    if (!image) return nullptr;
    if (0.999999999 < contrast && contrast < 1) return image;
    kit::PixelFormat f;
    f.alpha = kit::AlphaInfo::PremultipliedLast;
    f.bytesPerRow = static_cast<size_t>(image->pixelWidth()) * 4;
    // This always works on a premultiplied RGBA copy, unlike changeBrightnessContrast, which keeps
    // a fitting layout.
    return mapColourBytes(*image, PictureBytes{f, image->rgbaPremultipliedBytes()}, [&](uint8_t v) -> uint8_t {
        // Each byte is centred on 127.5, scaled, rounded, clamped to -512..512, shifted by 128 and
        // clamped to a byte. Example: contrast 2 with v = 100 gives -55, so 73; with v = 200 it
        // gives 145, so 273, then 255.
        const float r = std::round(static_cast<float>(static_cast<double>(contrast) * (v - 127.5)));
        return vexa::clampByte(vexa::clampInt(vexa::checkedInt(r), -512, 512) + 128);
    });
}

kit::ImagePtr ImageUtil::changeBrightnessContrastSaturationSharpen(const kit::ImagePtr& image, int brightness,
                                                                   int contrast, float saturationValue, int sharpen) {
    if (!image) return nullptr;
    kit::ImagePtr result = image;
    // The byte route runs first, so its layout rules apply before the record conversion.
    if (brightness != 0 || contrast != 0) result = changeBrightnessContrast(image, brightness, contrast);
    // Saturation must be exactly 0 here, while changeBrightnessContrastSaturation2 accepts values
    // within 1e-5 of 0.
    if (saturationValue == 0 && sharpen == 50) return result;
    // Brightness and contrast are passed as 0 because they were already applied. Sharpen 50
    // becomes 0, which skips sharpening.
    return changeBrightnessContrastSaturation2(result, 0, 0, saturationValue, sharpen == 50 ? 0 : sharpen);
}
