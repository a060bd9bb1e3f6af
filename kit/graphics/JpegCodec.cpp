// JPEG through libjpeg-turbo. The library reports errors by longjmp, so every call into it
// sits in a plain function whose frame holds no C++ object with a destructor.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"

namespace kit::codecs {

namespace {

struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool dataMissing;  // truncated or corrupt scan data
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void onJpegMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (level < 0) {
        const int code = cinfo->err->msg_code;
        // These leave grey or garbled rows behind: the picture would not be whole.
        if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) {
            if (!err->dataMissing) (*cinfo->err->format_message)(cinfo, err->message);
            err->dataMissing = true;
        }
        cinfo->err->num_warnings++;
    }
}

struct RawJpeg {
    unsigned char* pixels;  // malloc'd RGBA rows, owned by the caller on success
    unsigned width;
    unsigned height;
    int exifOrientation;  // 1..8, 0 when absent
    bool refusedSize;
    char message[JMSG_LENGTH_MAX];
};

unsigned readU16(const unsigned char* p, bool little) {
    return little ? unsigned(p[0] | (p[1] << 8)) : unsigned((p[0] << 8) | p[1]);
}
unsigned long readU32(const unsigned char* p, bool little) {
    return little ? (unsigned long)p[0] | ((unsigned long)p[1] << 8) | ((unsigned long)p[2] << 16) |
                        ((unsigned long)p[3] << 24)
                  : ((unsigned long)p[0] << 24) | ((unsigned long)p[1] << 16) | ((unsigned long)p[2] << 8) |
                        (unsigned long)p[3];
}

// The orientation tag of IFD0 in an APP1 "Exif" block; 0 when absent or malformed.
int exifOrientation(const unsigned char* data, unsigned len) {
    if (len < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 0;
    const unsigned char* tiff = data + 6;
    const unsigned long n = len - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I') little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M') little = false;
    else return 0;
    if (readU16(tiff + 2, little) != 42) return 0;
    const unsigned long ifd = readU32(tiff + 4, little);
    if (ifd > n || n - ifd < 2) return 0;
    const unsigned count = readU16(tiff + ifd, little);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned long at = ifd + 2 + 12ul * i;
        if (at > n || n - at < 12) return 0;
        const unsigned char* e = tiff + at;
        if (readU16(e, little) == 0x0112 && readU16(e + 2, little) == 3) {
            const unsigned v = readU16(e + 8, little);
            return v >= 1 && v <= 8 ? int(v) : 0;
        }
    }
    return 0;
}

bool decodeRaw(const unsigned char* data, unsigned long len, RawJpeg* out) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.emit_message = onJpegMessage;
    out->pixels = nullptr;
    if (setjmp(err.jump)) {
        std::memcpy(out->message, err.message, sizeof out->message);
        jpeg_destroy_decompress(&cinfo);
        std::free(out->pixels);
        out->pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, len);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            out->exifOrientation = exifOrientation(m->data, m->data_length);
            if (out->exifOrientation) break;
        }
    }
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        out->refusedSize = true;
        out->width = cinfo.image_width;
        out->height = cinfo.image_height;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    out->width = cinfo.output_width;
    out->height = cinfo.output_height;
    const size_t stride = size_t(out->width) * 4;
    out->pixels = static_cast<unsigned char*>(std::malloc(stride * out->height));
    if (!out->pixels) {
        std::snprintf(out->message, sizeof out->message, "out of memory");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->pixels + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    const bool missing = err.dataMissing;
    if (missing) std::memcpy(out->message, err.message, sizeof out->message);
    jpeg_destroy_decompress(&cinfo);
    if (missing) {
        std::free(out->pixels);
        out->pixels = nullptr;
        return false;
    }
    if (cmyk) {
        // Adobe writes CMYK inverted; that is what every photo tool produces.
        unsigned char* p = out->pixels;
        for (size_t i = 0, n = size_t(out->width) * out->height; i < n; ++i, p += 4) {
            const unsigned k = p[3];
            p[0] = static_cast<unsigned char>((p[0] * k + 127) / 255);
            p[1] = static_cast<unsigned char>((p[1] * k + 127) / 255);
            p[2] = static_cast<unsigned char>((p[2] * k + 127) / 255);
            p[3] = 255;
        }
    }
    return true;
}

struct RawJpegOut {
    unsigned char* buffer;  // malloc'd by the library
    unsigned long size;
    char message[JMSG_LENGTH_MAX];
};

bool encodeRaw(const unsigned char* rgba, int width, int height, int quality, RawJpegOut* out) {
    jpeg_compress_struct cinfo;
    JpegError err;
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    out->buffer = nullptr;
    out->size = 0;
    if (setjmp(err.jump)) {
        std::memcpy(out->message, err.message, sizeof out->message);
        jpeg_destroy_compress(&cinfo);
        std::free(out->buffer);
        out->buffer = nullptr;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out->buffer, &out->size);
    cinfo.image_width = unsigned(width);
    cinfo.image_height = unsigned(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgba) + size_t(width) * 4 * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

ImageOrientation orientationFromExif(int v) {
    switch (v) {
        case 2: return ImageOrientation::UpMirrored;
        case 3: return ImageOrientation::Down;
        case 4: return ImageOrientation::DownMirrored;
        case 5: return ImageOrientation::LeftMirrored;
        case 6: return ImageOrientation::Right;
        case 7: return ImageOrientation::RightMirrored;
        case 8: return ImageOrientation::Left;
        default: return ImageOrientation::Up;
    }
}

}  // namespace

bool looksLikeJpeg(std::string_view d) {
    return d.size() >= 3 && uint8_t(d[0]) == 0xFF && uint8_t(d[1]) == 0xD8 && uint8_t(d[2]) == 0xFF;
}

ImagePtr decodeJpeg(std::string_view data, double scale) {
    RawJpeg raw{};
    if (!decodeRaw(reinterpret_cast<const unsigned char*>(data.data()), data.size(), &raw)) {
        if (raw.refusedSize)
            Log::warning("Image: JPEG of " + std::to_string(raw.width) + "x" + std::to_string(raw.height) +
                         " pixels exceeds the limit");
        else
            Log::warning(std::string("Image: JPEG not decoded: ") + raw.message);
        return nullptr;
    }
    const size_t n = size_t(raw.width) * raw.height * 4;
    std::vector<uint8_t> bytes(raw.pixels, raw.pixels + n);
    std::free(raw.pixels);
    PixelFormat f;
    f.alpha = AlphaInfo::NoneSkipLast;
    f.bytesPerRow = size_t(raw.width) * 4;
    return Image::create(int(raw.width), int(raw.height), f, std::move(bytes), scale,
                         orientationFromExif(raw.exifOrientation));
}

std::optional<std::string> encodeJpeg(const uint8_t* rgba, int width, int height, int quality) {
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    RawJpegOut out{};
    if (!encodeRaw(rgba, width, height, quality, &out)) {
        Log::warning(std::string("Image: JPEG not encoded: ") + out.message);
        return std::nullopt;
    }
    std::string result(reinterpret_cast<const char*>(out.buffer), out.size);
    std::free(out.buffer);
    return result;
}

}  // namespace kit::codecs
