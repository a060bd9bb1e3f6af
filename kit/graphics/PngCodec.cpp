// PNG read through libpng's simplified interface, which catches the library's longjmp inside
// itself and reports failures as return values; written through the full one, which lets the
// writer choose its compression.
#include <cstring>
#include <csetjmp>
#include <new>
#include <string>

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

namespace {

// Deflate level 1 with the Up filter: a tenth of the time of the library's defaults (level
// 6, every filter tried per row) for a file of about the same size on photos.
constexpr int kPngLevel = 1;

struct PngSink {
    std::string bytes;
    bool failed = false;
};

void appendToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    try {
        sink->bytes.append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        sink->failed = true;
    }
    if (sink->failed) png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

void warnNothing(png_structp, png_const_charp) {}

// Only plain locals live between setjmp and libpng's longjmp on failure.
bool writePng(PngSink& sink, const uint8_t* rgba, int width, int height, const char** message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, warnNothing);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        *message = sink.failed ? "out of memory" : "libpng failed";
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, appendToSink, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kPngLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    const size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgba + size_t(y) * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<std::string> encodePng(const uint8_t* rgba, int width, int height) {
    if (!rgba || !sizeAllowed(width, height)) {
        Log::warning("Image: PNG not encoded: no pixels or too many");
        return std::nullopt;
    }
    PngSink sink;
    const char* message = "";
    if (!writePng(sink, rgba, width, height, &message)) {
        Log::warning(std::string("Image: PNG not encoded: ") + message);
        return std::nullopt;
    }
    return std::move(sink.bytes);
}

}  // namespace kit::codecs
