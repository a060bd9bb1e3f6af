/*
 * Writes a one-bit greyscale PNG into a string through libpng's write callback. The byte overload
 * expands rowByte into a packed row, and the row overload writes that same row for every line,
 * unfiltered, at compression level 9. It returns an empty string on any libpng error.
 */
#include "tests/support/FlatPng.h"

#include <png.h>

#include <vector>

namespace razoz::test {

namespace {

void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::string flatPng(uint32_t width, uint32_t height, uint8_t rowByte, bool interlaced) {
    // One bit per pixel rounds up to whole bytes: width 8000 gives 1000 bytes, width 9 gives 2.
    return flatPng(width, height, std::vector<uint8_t>((width + 7) / 8, rowByte), interlaced);
}

std::string flatPng(uint32_t width, uint32_t height, const std::vector<uint8_t>& row, bool interlaced) {
    if (row.size() < (width + 7) / 8) return {};
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // libpng reports errors by jumping back here, so any failure after this point frees both
    // structures and returns empty.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPngBytes, nullptr);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    // Unfiltered rows of one byte value compress to next to nothing.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // With Adam7 libpng answers seven passes and expects all height rows in each, keeping only
    // those the pass needs.
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace razoz::test
