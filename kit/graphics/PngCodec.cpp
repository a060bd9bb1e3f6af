// PNG read through libpng's simplified interface, which catches the library's longjmp inside
// itself and reports failures as return values; written through the full one, which lets the
// writer choose its compression.
#include <cstring>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <string>

#include <png.h>

#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"

namespace kit::codecs {

bool looksLikePng(std::string_view d) {
    return d.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(d.data()), 0, 8) == 0;
}

namespace {

// The row-by-row reader of a picture that is reduced as it decodes. libpng reports errors by
// longjmp, so its calls sit in plain functions whose frames hold no C++ object with a
// destructor, and the state between them is plain data.
struct PngRows {
    png_structp png;
    png_infop info;
    const char* data;
    size_t size;
    size_t at;
    png_uint_32 width;
    png_uint_32 height;
    bool interlaced;
    char message[128];
};

void pngFailed(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngRows*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<PngRows*>(png_get_io_ptr(png));
    if (r->size - r->at < length) png_error(png, "truncated");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

void pngQuiet(png_structp, png_const_charp) {}

void endPngRows(PngRows* r) {
    if (r->png) png_destroy_read_struct(&r->png, r->info ? &r->info : nullptr, nullptr);
    r->png = nullptr;
    r->info = nullptr;
}

// Step one: the header, and the transforms to 8-bit straight RGBA.
bool beginPngRows(std::string_view data, PngRows* r) {
    std::memset(r, 0, sizeof *r);
    r->data = data.data();
    r->size = data.size();
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, pngFailed, pngQuiet);
    if (!r->png) return false;
    r->info = png_create_info_struct(r->png);
    if (!r->info || setjmp(png_jmpbuf(r->png))) {
        endPngRows(r);
        return false;
    }
    png_set_read_fn(r->png, r, pngRead);
    png_read_info(r->png, r->info);
    r->width = png_get_image_width(r->png, r->info);
    r->height = png_get_image_height(r->png, r->info);
    r->interlaced = png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE;
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    png_set_gray_to_rgb(r->png);
    png_set_add_alpha(r->png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(r->png, r->info);
    if (png_get_rowbytes(r->png, r->info) != size_t(r->width) * 4) png_error(r->png, "unexpected row layout");
    return true;
}

using RowSink = void (*)(void* context, const uint8_t* row);

// Step two: every row through `row` (width x 4 bytes), then the end of the file. The reader
// is ended either way.
bool readPngRows(PngRows* r, uint8_t* row, RowSink sink, void* context) {
    if (setjmp(png_jmpbuf(r->png))) {
        endPngRows(r);
        return false;
    }
    for (png_uint_32 y = 0; y < r->height; ++y) {
        png_read_row(r->png, row, nullptr);
        sink(context, row);
    }
    png_read_end(r->png, nullptr);
    endPngRows(r);
    return true;
}

void reduceRow(void* reducer, const uint8_t* row) { static_cast<RowReducer*>(reducer)->addRow(row); }

// A picture larger than maxPixels: decoded a row at a time into its reduced size, so that
// nothing of the full size is ever held.
ImagePtr decodeReducedPng(std::string_view data, double scale, uint64_t maxPixels) {
    PngRows r;
    if (!beginPngRows(data, &r)) {
        Log::warning(std::string("Image: PNG not decoded: ") + r.message);
        return nullptr;
    }
    if (!sizeAllowed(r.width, r.height) || r.interlaced) {
        Log::warning("Image: PNG of " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                     (r.interlaced ? " pixels, interlaced, exceeds the budget" : " pixels exceeds the limit"));
        endPngRows(&r);
        return nullptr;
    }
    const int factor = reductionFactor(r.width, r.height, maxPixels);
    const int w = int((r.width + factor - 1) / factor), h = int((r.height + factor - 1) / factor);
    bool decoded = false;
    PixelFormat f;
    f.alpha = AlphaInfo::Last;
    ImagePtr image;
    try {
        std::vector<uint8_t> row(size_t(r.width) * 4);
        image = Image::createFilled(
            w, h, f,
            [&](uint8_t* out) {
                RowReducer reducer(int(r.width), int(r.height), factor, out);
                decoded = readPngRows(&r, row.data(), reduceRow, &reducer);
            },
            scale);
    } catch (const std::bad_alloc&) {
        std::snprintf(r.message, sizeof r.message, "out of memory");
    }
    endPngRows(&r);  // when the picture was refused before its rows were read
    if (!image || !decoded) {
        Log::warning(std::string("Image: PNG not decoded: ") + (image ? r.message : "no picture of its size"));
        return nullptr;
    }
    return image;
}

}  // namespace

ImagePtr decodePng(std::string_view data, double scale, uint64_t maxPixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        Log::warning(std::string("Image: PNG not decoded: ") + image.message);
        return nullptr;
    }
    if (uint64_t(image.width) * image.height > maxPixels && sizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        return decodeReducedPng(data, scale, maxPixels);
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
