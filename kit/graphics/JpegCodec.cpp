// JPEG through libjpeg-turbo. The library reports errors by longjmp, so every call into it
// sits in a plain function whose frame holds no C++ object with a destructor.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"
#include "kit/graphics/Exif.h"

namespace kit::codecs {

namespace {

struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool refuseDamaged;  // the warnings of a damaged or hostile picture are fatal too
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// A warning the picture is refused on, at once: the rest of its work would be for nothing.
bool fatalWarning(int code, bool refuseDamaged) {
    switch (code) {
        // These leave grey or garbled rows behind: the picture would not be whole.
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
            return true;
        // A progression that repeats or skips what it refines, and codes that decode to
        // nothing: the library goes on, walking every block again each scan.
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_NOT_SEQUENTIAL:
            return refuseDamaged;
        default:
            return false;
    }
}

void onJpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    cinfo->err->num_warnings++;
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (fatalWarning(cinfo->err->msg_code, err->refuseDamaged)) onJpegError(cinfo);
}

// Looked at before each iMCU row of every scan and each output row: ends the decode past the
// scan limit or when the thread's decodes are asked to stop.
void onJpegProgress(j_common_ptr common) {
    if (!common->is_decompressor) return;
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    const char* why = nullptr;
    if (cinfo->input_scan_number > kMaxJpegScans) why = "more scans than any encoder writes";
    else if (decodeStopRequested()) why = "stopped";
    if (!why) return;
    std::snprintf(err->message, sizeof err->message, "%s", why);
    longjmp(err->jump, 1);
}

// Decoder state kept between the two steps; plain data, so a longjmp skips no destructor.
struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpeg_progress_mgr progress;
    bool created;
    bool cmyk;
    int exifOrientation;  // 1..8, 0 when absent
    unsigned width;   // of the output, after the library's own scaling
    unsigned height;
    unsigned sourceWidth;
    unsigned sourceHeight;
    int factor;       // the whole factor that averages the library's output down further
    unsigned long long libraryBytes;      // what the library will hold, from the header
    unsigned long long coefficientBytes;  // of it, a multi-scan picture's coefficients
    unsigned char* out;  // rows of width x 4 bytes, given before the pixels are read
    // When set, each output row goes to reduce(reducer, row) through `out` (one row) instead.
    void (*reduce)(void* reducer, unsigned char* row, unsigned width);
    void* reducer;
    char message[JMSG_LENGTH_MAX];
};

void destroyDecoder(JpegDecoder* d) {
    if (d->created) jpeg_destroy_decompress(&d->cinfo);
    d->created = false;
}

// The scans begun while the pixels were read (a header read stops at the first one's header).
void countScans(const JpegDecoder* d) { decodeWork().jpegScans += unsigned(std::max(0, d->cinfo.input_scan_number)); }

// The decompressor, its tables and small pools, beside the buffers counted below.
constexpr unsigned long long kJpegFixedBytes = 256 << 10;

unsigned long long roundUp(unsigned long long v, unsigned long long step) { return (v + step - 1) / step * step; }

// What the library allocates for the scaled output chosen, from the header: per component
// the main buffer (an iMCU row's samples with the context rows around it) and an upsampler
// row group; for a progressive or multi-scan picture also the coefficients of the whole
// picture, kept until its last scan whatever the scale; and the saved markers.
void estimateLibraryBytes(JpegDecoder* d) {
    const jpeg_decompress_struct& c = d->cinfo;
    unsigned long long bytes = kJpegFixedBytes, coefficients = 0;
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next) bytes += m->data_length + sizeof *m;
    const bool multiScan = c.progressive_mode || c.comps_in_scan < c.num_components;
    const unsigned long long minScaled = c.min_DCT_scaled_size > 0 ? c.min_DCT_scaled_size : 1;
    // Rows are aligned and have pointers, some two sets of them.
    constexpr unsigned long long kRowOverhead = 64;
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info& comp = c.comp_info[i];
        const unsigned long long scaled = comp.DCT_scaled_size;
        const unsigned long long rowGroup = comp.v_samp_factor * scaled / minScaled;
        bytes += (comp.width_in_blocks * scaled + kRowOverhead) * rowGroup * (minScaled + 4);
        bytes += (roundUp(c.output_width, c.max_h_samp_factor) + kRowOverhead) * c.max_v_samp_factor;
        if (multiScan) {
            const unsigned long long rows = roundUp(comp.height_in_blocks, comp.v_samp_factor);
            coefficients += roundUp(comp.width_in_blocks, comp.h_samp_factor) * rows * sizeof(JBLOCK);
            bytes += rows * sizeof(void*);
        }
    }
    d->coefficientBytes = coefficients;
    d->libraryBytes = bytes + coefficients;
}

// Step one: the header, the orientation and the output size: the library scales by M/8
// while it decodes when the picture is larger than maxPixels, and the estimate of its memory.
// The decompressor over the data, with the error, warning and progress handlers set; false
// (and the message) when it cannot be made.
bool createDecoder(const unsigned char* data, unsigned long len, JpegDecoder* d, bool refuseDamaged) {
    std::memset(d, 0, sizeof *d);
    d->cinfo.err = jpeg_std_error(&d->err.pub);
    d->err.pub.error_exit = onJpegError;
    d->err.pub.emit_message = onJpegMessage;
    d->err.refuseDamaged = refuseDamaged;
    if (setjmp(d->err.jump)) {
        std::memcpy(d->message, d->err.message, sizeof d->message);
        destroyDecoder(d);
        return false;
    }
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->progress.progress_monitor = onJpegProgress;
    d->cinfo.progress = &d->progress;
    jpeg_mem_src(&d->cinfo, data, len);
    return true;
}

// The frame header alone, as the decoder reads it: false (and the message) for a frame type
// it does not take, or no frame before the first scan.
bool readJpegFrame(const unsigned char* data, unsigned long len, JpegDecoder* d) {
    if (!createDecoder(data, len, d, false)) return false;
    if (setjmp(d->err.jump)) {
        std::memcpy(d->message, d->err.message, sizeof d->message);
        destroyDecoder(d);
        return false;
    }
    jpeg_read_header(&d->cinfo, TRUE);
    d->sourceWidth = d->cinfo.image_width;
    d->sourceHeight = d->cinfo.image_height;
    destroyDecoder(d);
    return true;
}

bool readJpegHeader(const unsigned char* data, unsigned long len, JpegDecoder* d, unsigned long long maxPixels,
                    bool refuseDamaged) {
    if (!createDecoder(data, len, d, refuseDamaged)) return false;
    if (setjmp(d->err.jump)) {
        std::memcpy(d->message, d->err.message, sizeof d->message);
        destroyDecoder(d);
        return false;
    }
    jpeg_read_header(&d->cinfo, TRUE);
    d->cmyk = d->cinfo.jpeg_color_space == JCS_CMYK || d->cinfo.jpeg_color_space == JCS_YCCK;
    d->cinfo.out_color_space = d->cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    d->sourceWidth = d->cinfo.image_width;
    d->sourceHeight = d->cinfo.image_height;
    const JpegOutputSize size = jpegOutputSize(d->sourceWidth, d->sourceHeight, maxPixels);
    d->cinfo.scale_num = unsigned(size.eighths);
    d->cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&d->cinfo);
    d->width = d->cinfo.output_width;
    d->height = d->cinfo.output_height;
    d->factor = reductionFactor(d->width, d->height, maxPixels);
    estimateLibraryBytes(d);
    return true;
}

// Step two: every row into d->out. The decoder is destroyed either way.
bool readJpegPixels(JpegDecoder* d) {
    if (setjmp(d->err.jump)) {
        std::memcpy(d->message, d->err.message, sizeof d->message);
        countScans(d);
        destroyDecoder(d);
        return false;
    }
    jpeg_start_decompress(&d->cinfo);
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        JSAMPROW row = d->reduce ? d->out : d->out + size_t(d->width) * 4 * d->cinfo.output_scanline;
        jpeg_read_scanlines(&d->cinfo, &row, 1);
        if (d->reduce) d->reduce(d->reducer, row, d->width);
    }
    jpeg_finish_decompress(&d->cinfo);
    countScans(d);
    destroyDecoder(d);
    return true;
}

// Adobe writes CMYK inverted; that is what every photo tool produces.
void cmykToRgbx(uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        const unsigned k = p[3];
        p[0] = uint8_t((p[0] * k + 127) / 255);
        p[1] = uint8_t((p[1] * k + 127) / 255);
        p[2] = uint8_t((p[2] * k + 127) / 255);
        p[3] = 255;
    }
}

struct RawJpegOut {
    unsigned char* buffer;  // malloc'd by the library
    unsigned long size;
    const unsigned char* rows;
    size_t stride;
    char message[JMSG_LENGTH_MAX];
};

bool encodeRaw(int width, int height, int quality, RawJpegOut* out) {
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
        JSAMPROW row = const_cast<unsigned char*>(out->rows) + out->stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// An output row, made opaque RGBA, into the reducer.
void reduceCmykRow(void* reducer, unsigned char* row, unsigned width) {
    cmykToRgbx(row, width);
    static_cast<RowReducer*>(reducer)->addRow(row);
}

void reduceRgbxRow(void* reducer, unsigned char* row, unsigned width) {
    for (unsigned x = 0; x < width; ++x) row[x * 4 + 3] = 255;
    static_cast<RowReducer*>(reducer)->addRow(row);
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

JpegOutputSize jpegOutputSize(uint32_t width, uint32_t height, uint64_t maxPixels) {
    JpegOutputSize size;
    // The library's output side for M/8 is the side times M / 8, rounded up.
    const auto scaled = [](uint64_t side, int eighths) { return uint32_t((side * uint64_t(eighths) + 7) / 8); };
    for (size.eighths = 8; size.eighths > 1; --size.eighths)
        if (uint64_t(scaled(width, size.eighths)) * scaled(height, size.eighths) <= maxPixels) break;
    const uint32_t w = scaled(width, size.eighths), h = scaled(height, size.eighths);
    size.factor = reductionFactor(w, h, maxPixels);
    size.width = (w + uint32_t(size.factor) - 1) / uint32_t(size.factor);
    size.height = (h + uint32_t(size.factor) - 1) / uint32_t(size.factor);
    return size;
}

namespace {

// Besides the library: one output row and the reducer's sums when it averages further.
uint64_t ownBytes(const JpegDecoder& d, uint64_t outWidth) {
    return d.factor > 1 ? uint64_t(d.width) * 4 + outWidth * 32 : 0;
}

// The header read, refused when its size is past the pixel cap; the decoder is destroyed then.
bool openJpeg(std::string_view data, uint64_t maxPixels, JpegDecoder* d, std::string& why,
              bool refuseDamaged = false) {
    if (!readJpegHeader(reinterpret_cast<const unsigned char*>(data.data()), data.size(), d, maxPixels,
                        refuseDamaged)) {
        why = d->message;
        return false;
    }
    // The turn as the header reader sees it, so that a row measured from the header and the
    // decoded picture agree whatever EXIF blocks the file carries.
    const auto exif = exif::read(data);
    d->exifOrientation = exif ? exif->orientation : 0;
    if (!sizeAllowed(d->sourceWidth, d->sourceHeight)) {
        destroyDecoder(d);
        why = std::to_string(d->sourceWidth) + "x" + std::to_string(d->sourceHeight) + " pixels exceeds the limit";
        return false;
    }
    return true;
}

}  // namespace

std::optional<PictureHeader> jpegHeader(std::string_view data) {
    if (!looksLikeJpeg(data)) return std::nullopt;
    JpegDecoder d;
    if (!readJpegFrame(reinterpret_cast<const unsigned char*>(data.data()), data.size(), &d)) return std::nullopt;
    return PictureHeader{PictureFormat::Jpeg, d.sourceWidth, d.sourceHeight};
}

std::optional<DecodeCost> jpegDecodeCost(std::string_view data, uint64_t maxPixels, std::string* why) {
    JpegDecoder d;
    std::string reason;
    if (!openJpeg(data, maxPixels, &d, reason)) {
        if (why) *why = "JPEG " + reason;
        return std::nullopt;
    }
    destroyDecoder(&d);
    DecodeCost cost;
    cost.width = (d.width + unsigned(d.factor) - 1) / unsigned(d.factor);
    cost.height = (d.height + unsigned(d.factor) - 1) / unsigned(d.factor);
    cost.pictureBytes = uint64_t(cost.width) * cost.height * 4;
    cost.decoderBytes = d.libraryBytes + ownBytes(d, cost.width);
    cost.coefficientBytes = d.coefficientBytes;
    return cost;
}

ImagePtr decodeJpeg(std::string_view data, double scale, uint64_t maxPixels, uint64_t libraryMemory,
                    bool refuseDamaged) {
    JpegDecoder d;
    std::string why;
    if (!openJpeg(data, maxPixels, &d, why, refuseDamaged)) {
        Log::warning("Image: JPEG not decoded: " + why);
        return nullptr;
    }
    // The backstop: were the estimate short, the library fails before it allocates the
    // coefficients (it has no backing store to fall back on).
    if (libraryMemory) d.cinfo.mem->max_memory_to_use = long(std::min<uint64_t>(libraryMemory, LONG_MAX));
    // What the library's scaling leaves above the budget is averaged down as the rows come.
    const int factor = d.factor;
    const int w = int((d.width + factor - 1) / factor), h = int((d.height + factor - 1) / factor);
    PixelFormat f;
    f.alpha = AlphaInfo::NoneSkipLast;
    f.bytesPerRow = size_t(w) * 4;
    bool decoded = false;
    ImagePtr image;
    try {
        // The rows land in the picture's own storage, which needs no clearing first.
        image = Image::createFilled(
            w, h, f,
            [&](uint8_t* out) {
                if (factor == 1) {
                    d.out = out;
                    decoded = readJpegPixels(&d);
                    if (decoded && d.cmyk) cmykToRgbx(out, size_t(d.width) * d.height);
                    return;
                }
                std::vector<unsigned char> row(size_t(d.width) * 4);
                RowReducer reducer(int(d.width), int(d.height), factor, out);
                d.out = row.data();
                d.reduce = d.cmyk ? reduceCmykRow : reduceRgbxRow;
                d.reducer = &reducer;
                decoded = readJpegPixels(&d);
            },
            scale, orientationFromExif(d.exifOrientation));
    } catch (const std::bad_alloc&) {
        destroyDecoder(&d);
        Log::warning("Image: no memory for a JPEG picture");
        return nullptr;
    }
    destroyDecoder(&d);  // when the picture was refused before its rows were read
    if (!image || !decoded) {
        Log::warning(std::string("Image: JPEG not decoded: ") + (image ? d.message : "no picture of its size"));
        return nullptr;
    }
    return image;
}

std::optional<std::string> encodeJpeg(const uint8_t* rgba, int width, int height, size_t stride, int quality) {
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    RawJpegOut out{};
    out.rows = rgba;
    out.stride = stride;
    if (!encodeRaw(width, height, quality, &out)) {
        Log::warning(std::string("Image: JPEG not encoded: ") + out.message);
        return std::nullopt;
    }
    std::string result(reinterpret_cast<const char*>(out.buffer), out.size);
    std::free(out.buffer);
    return result;
}

}  // namespace kit::codecs
