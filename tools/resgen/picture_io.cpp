/*
 * Encodes an in-memory Picture as PNG through libpng or as JPEG through libjpeg. Output goes first
 * to a temporary file named after the target path plus ".tmp". writeWith checks the picture's
 * shape, opens that file, runs the chosen encoder, closes the file, and passes the combined result
 * to finish. finish renames the temporary over the target on success and deletes it otherwise.
 * Each encoder catches library errors with a longjmp back to its own setjmp, destroys the library
 * state there, and returns false.
 */
#include "tools/resgen/picture_io.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>

namespace resgen {
namespace {

// Rejects channel counts other than 3 or 4 and any buffer whose size is not width x height x
// channels; a 2 x 3 RGBA picture, for example, needs exactly 24 bytes, so the encoders can step
// through rows without bounds checks.
bool valid(const Picture& p) {
    return p.width > 0 && p.height > 0 && (p.channels == 3 || p.channels == 4) &&
           p.pixels.size() == static_cast<size_t>(p.width) * p.height * p.channels;
}

// Moves a finished temporary file over the target, or removes it.
bool finish(const std::string& temp, const std::string& path, bool ok) {
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, path, ec);
        if (!ec) return true;
        std::fprintf(stderr, "resgen_pictures: cannot move %s into place: %s\n", temp.c_str(),
                     ec.message().c_str());
    }
    // Reached both when encoding failed and when the rename failed; an error from the removal
    // itself is not reported.
    std::filesystem::remove(temp, ec);
    return false;
}

bool encodePng(FILE* file, const Picture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng's error handling jumps back here; only the library structures are released, and the
    // caller still closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8,
                 picture.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(picture.width) * picture.channels;
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.pixels.data() + stride * y);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// manager must stay the first member, because jpegErrorExit casts cinfo->err, which points at
// manager, back to the whole JpegError.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    std::fprintf(stderr, "resgen_pictures: %s\n", message);
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

bool encodeJpeg(FILE* file, const Picture& picture, int quality) {
    jpeg_compress_struct cinfo{};
    JpegError error{};
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Each scanline is copied into a packed 3-byte row. For RGBA the source stride is width x 4,
    // and the alpha byte is dropped, so bytes 10,20,30,255 become 10,20,30.
    const size_t stride = static_cast<size_t>(picture.width) * picture.channels;
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = picture.pixels.data() + stride * cinfo.next_scanline;
        for (int x = 0; x < picture.width; ++x) {
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = src[x * picture.channels + c];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

template <typename Encode>
bool writeWith(const std::string& path, const Picture& picture, Encode encode) {
    if (!valid(picture)) {
        std::fprintf(stderr, "resgen_pictures: bad picture for %s\n", path.c_str());
        return false;
    }
    const std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "resgen_pictures: cannot create %s\n", temp.c_str());
        return false;
    }
    bool ok = encode(file);
    // The file is closed even after a failed encode, and a failed close also counts as failure,
    // for example when buffered data cannot be flushed.
    ok = std::fclose(file) == 0 && ok;
    return finish(temp, path, ok);
}

}  // namespace

bool writePng(const std::string& path, const Picture& picture) {
    return writeWith(path, picture, [&](FILE* file) { return encodePng(file, picture); });
}

bool writeJpeg(const std::string& path, const Picture& picture, int quality) {
    return writeWith(path, picture, [&](FILE* file) { return encodeJpeg(file, picture, quality); });
}

}  // namespace resgen
