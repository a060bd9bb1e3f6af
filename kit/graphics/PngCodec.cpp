// PNG through libpng's simplified interface, which catches the library's longjmp inside
// itself and reports failures as return values.
#include <cstring>
#include <memory>
#include <new>

#include <png.h>

#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"

namespace kit::codecs {

bool looksLikePng(std::string_view d) {
    return d.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(d.data()), 0, 8) == 0;
}

ImagePtr decodePng(std::string_view data, double scale) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        Log::warning(std::string("Image: PNG not decoded: ") + image.message);
        return nullptr;
    }
    if (!sizeAllowed(image.width, image.height)) {
        Log::warning("Image: PNG of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                     " pixels exceeds the limit");
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        Log::warning(std::string("Image: PNG not decoded: ") + image.message);
        png_image_free(&image);
        return nullptr;
    }
    PixelFormat f;
    f.alpha = AlphaInfo::Last;
    f.bytesPerRow = size_t(image.width) * 4;
    const int w = int(image.width), h = int(image.height);
    png_image_free(&image);
    return Image::create(w, h, f, std::move(bytes), scale);
}

std::optional<std::string> encodePng(const uint8_t* rgba, int width, int height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // One pass into a buffer of the largest size the stream can take (asking for the size
    // first would encode twice); its pages are touched only as far as the stream goes.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer || !png_image_write_to_memory(&image, buffer.get(), &size, 0, rgba, 0, nullptr)) {
        Log::warning(std::string("Image: PNG not encoded: ") + (buffer ? image.message : "out of memory"));
        return std::nullopt;
    }
    return std::string(buffer.get(), size);
}

}  // namespace kit::codecs
