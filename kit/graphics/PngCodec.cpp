// PNG read through libpng's full reader, a row at a time, with the transforms libpng's
// simplified reader sets for 8-bit RGBA, so that rows can be reduced as they come, side chunks
// skipped unread and the work stopped between rows. Written through it too, which lets the
// writer choose its compression.
#include <algorithm>
#include <csetjmp>
#include <cstring>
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

// The header's fields the decoding costs depend on, read from the bytes.
struct PngHeader {
    uint32_t width;
    uint32_t height;
    bool interlaced;
};

uint32_t be32(std::string_view d, size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint8_t(d[at + 3]);
}

std::optional<PngHeader> readPngHeader(std::string_view d) {
    // Width, height, depth, colour type, compression, filter and interlace follow the signature.
    if (!looksLikePng(d) || d.size() < 29 || d.substr(12, 4) != "IHDR") return std::nullopt;
    const PngHeader h{be32(d, 16), be32(d, 20), d[28] != 0};
    if (h.width == 0 || h.height == 0 || h.width > 0x7fffffffu || h.height > 0x7fffffffu) return std::nullopt;
    return h;
}

// Chunks no picture of the app uses, skipped unread: text, EXIF and suggested palettes, which
// libpng would otherwise inflate and keep (a text chunk twice) while the rows are read.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0eXIf\0sPLT";
constexpr int kSkippedChunkCount = 5;

// libpng's row buffers (the widest a row becomes: 16-bit RGBA) and ours, of 8-bit RGBA.
uint64_t pngRowBytes(const PngHeader& h) { return (uint64_t(h.width) + 8) * 8 * 2 + uint64_t(h.width) * 4 + 256; }

// The inflater, the reader and the info kept.
constexpr uint64_t kPngFixedBytes = 128 << 10;

// Calls seen(type, declared length) for each chunk before the pixels, in order; false when one
// runs past the end of the data (it is still seen, as its length declares it).
template <typename Seen>
bool walkChunksBeforePixels(std::string_view d, Seen seen) {
    for (size_t at = 8; at + 8 <= d.size();) {
        const uint64_t length = be32(d, at);
        const std::string_view type = d.substr(at + 4, 4);
        if (type == "IDAT") return true;
        seen(type, length);
        if (length + 12 > d.size() - at) return false;
        at += 12 + length;
    }
    return true;
}

// A colour profile before the pixels is read and inflated while the picture is read: as much
// as deflate makes of its bytes, up to libpng's bound on a chunk. The skipped chunks hold
// nothing.
uint64_t pngChunkBytes(std::string_view d) {
    constexpr uint64_t kInflation = 1032, kChunkMax = 8000000;
    uint64_t bytes = 0;
    walkChunksBeforePixels(d, [&](std::string_view type, uint64_t length) {
        if (type == "iCCP") bytes += length + std::min(kChunkMax, length * kInflation);
    });
    return bytes;
}

// Every chunk before the pixels within the data. libpng allocates a chunk's declared length
// before it reads the chunk, and only warns of one past its bound, so that a few bytes could
// ask for gigabytes; such a file would fail as truncated anyway. Checked when decoding, not in
// the header's cost: a check that a reply is a picture reads only its header.
bool chunksWithinData(std::string_view d) {
    return walkChunksBeforePixels(d, [](std::string_view, uint64_t) {});
}

// The factor a picture is reduced by within maxPixels. Reducing an interlaced one holds the
// sums of every output pixel until its last pass, so it is reduced as far as those and the
// picture fit the working budget of an outside picture.
int pngFactor(const PngHeader& h, uint64_t maxPixels) {
    if (uint64_t(h.width) * h.height <= maxPixels) return 1;
    if (!h.interlaced) return reductionFactor(h.width, h.height, maxPixels);
    const uint64_t held = pngRowBytes(h) + kPngFixedBytes;
    const uint64_t room = kOutsidePictureWorkingBytes > held ? kOutsidePictureWorkingBytes - held : 0;
    const uint64_t pixels = std::max<uint64_t>(1, room / (PixelReducer::kBytesPerPixel + 4));
    return reductionFactor(h.width, h.height, std::min(maxPixels, pixels));
}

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

// libpng reads the compressed rows a few kilobytes at a time: a stop is seen here too while
// it inflates data that makes no row.
void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<PngRows*>(png_get_io_ptr(png));
    if (decodeStopRequested()) png_error(png, "stopped");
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

// The transforms libpng's simplified reader sets for 8-bit RGBA, so that a reduced picture has
// the colours of a whole one: samples of a 16-bit picture without gamma are linear, of an
// 8-bit one sRGB, and both come out sRGB.
void setRgbaTransforms(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    const bool sixteen = png_get_bit_depth(png, info) == 16;
    int transparent = 0;
    png_get_tRNS(png, info, nullptr, &transparent, nullptr);
    png_set_expand(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    // The file's own gamma, when it gives one, wins over this default.
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, sixteen ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    if (sixteen) png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && transparent == 0) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
}

// Step one: the header, and the transforms to 8-bit straight RGBA. An interlaced picture is
// read pass by pass, without libpng's interlace handling, which would keep the whole picture.
bool beginPngRows(std::string_view data, PngRows* r) {
    std::memset(r, 0, sizeof *r);
    r->data = data.data();
    r->size = data.size();
    std::snprintf(r->message, sizeof r->message, "out of memory");
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, pngFailed, pngQuiet);
    if (!r->png) return false;
    r->info = png_create_info_struct(r->png);
    if (!r->info) {
        endPngRows(r);
        return false;
    }
    if (setjmp(png_jmpbuf(r->png))) {
        endPngRows(r);
        return false;
    }
    png_set_read_fn(r->png, r, pngRead);
    png_set_benign_errors(r->png, 1);  // as the simplified reader
    png_set_keep_unknown_chunks(r->png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    png_read_info(r->png, r->info);
    r->width = png_get_image_width(r->png, r->info);
    r->height = png_get_image_height(r->png, r->info);
    r->interlaced = png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE;
    setRgbaTransforms(r->png, r->info);
    png_read_update_info(r->png, r->info);
    if (png_get_rowbytes(r->png, r->info) != size_t(r->width) * 4) png_error(r->png, "unexpected row layout");
    return true;
}

// Where the rows go: every row of a plain picture, or every row of every pass of an
// interlaced one with where its pixels lie (x0, x0 + step, ... of row y).
struct RowSink {
    void (*row)(void* context, int y, int x0, int step, const uint8_t* rgba, int count);
    void* context;
};

// Step two: every row through `row` (width x 4 bytes) into the sink. The reader is ended
// either way. As the simplified reader, it stops after the last row.
bool readPngRows(PngRows* r, uint8_t* row, RowSink sink) {
    if (setjmp(png_jmpbuf(r->png))) {
        endPngRows(r);
        return false;
    }
    for (int pass = 0; pass < (r->interlaced ? 7 : 1); ++pass) {
        png_uint_32 rows = r->height, cols = r->width;
        if (r->interlaced) {
            rows = PNG_PASS_ROWS(r->height, pass);
            cols = PNG_PASS_COLS(r->width, pass);
            if (rows == 0 || cols == 0) continue;  // libpng skips an empty pass too
        }
        for (png_uint_32 y = 0; y < rows; ++y) {
            if (decodeStopRequested()) png_error(r->png, "stopped");
            png_read_row(r->png, row, nullptr);
            ++decodeWork().pngRows;
            if (r->interlaced) {
                sink.row(sink.context, int(PNG_ROW_FROM_PASS_ROW(y, pass)), int(PNG_PASS_START_COL(pass)),
                         int(PNG_PASS_COL_OFFSET(pass)), row, int(cols));
            } else {
                sink.row(sink.context, int(y), 0, 1, row, int(cols));
            }
        }
    }
    endPngRows(r);
    return true;
}

void reduceRow(void* reducer, int, int, int, const uint8_t* rgba, int) {
    static_cast<RowReducer*>(reducer)->addRow(rgba);
}

void reducePixels(void* reducer, int y, int x0, int step, const uint8_t* rgba, int count) {
    static_cast<PixelReducer*>(reducer)->addPixels(y, x0, step, rgba, count);
}

// A picture within the budget: each row, or each pass's pixels, where they lie in it.
struct WholePicture {
    uint8_t* out;
    size_t stride;
};

void placePixels(void* picture, int y, int x0, int step, const uint8_t* rgba, int count) {
    auto* p = static_cast<WholePicture*>(picture);
    uint8_t* at = p->out + size_t(y) * p->stride + size_t(x0) * 4;
    if (step == 1) {
        std::memcpy(at, rgba, size_t(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i, at += size_t(step) * 4, rgba += 4) std::memcpy(at, rgba, 4);
}

}  // namespace

std::optional<PictureHeader> pngHeader(std::string_view data) {
    const auto h = readPngHeader(data);
    if (!h) return std::nullopt;
    return PictureHeader{PictureFormat::Png, h->width, h->height};
}

std::optional<DecodeCost> pngDecodeCost(std::string_view data, uint64_t maxPixels, std::string* why) {
    const auto header = readPngHeader(data);
    if (!header || !sizeAllowed(header->width, header->height)) {
        if (why) *why = header ? "PNG of " + std::to_string(header->width) + "x" + std::to_string(header->height) +
                                     " pixels exceeds the limit"
                               : "PNG without a header";
        return std::nullopt;
    }
    const int factor = pngFactor(*header, maxPixels);
    if (header->interlaced && factor > PixelReducer::kMaxFactor) {
        if (why) *why = "interlaced PNG cannot be reduced that far";
        return std::nullopt;
    }
    DecodeCost cost;
    cost.width = (header->width + uint32_t(factor) - 1) / uint32_t(factor);
    cost.height = (header->height + uint32_t(factor) - 1) / uint32_t(factor);
    cost.pictureBytes = uint64_t(cost.width) * cost.height * 4;
    cost.decoderBytes = pngRowBytes(*header) + kPngFixedBytes + pngChunkBytes(data);
    if (factor > 1) {
        cost.decoderBytes += header->interlaced ? uint64_t(cost.width) * cost.height * PixelReducer::kBytesPerPixel
                                                : uint64_t(cost.width) * 32;
    }
    return cost;
}

// Decoded a row at a time: a picture larger than maxPixels into its reduced size, so that
// nothing of the full size is ever held.
ImagePtr decodePng(std::string_view data, double scale, uint64_t maxPixels) {
    if (!chunksWithinData(data)) {
        Log::warning("Image: PNG not decoded: a chunk runs past the end of the data");
        return nullptr;
    }
    PngRows r;
    if (!beginPngRows(data, &r)) {
        Log::warning(std::string("Image: PNG not decoded: ") + r.message);
        return nullptr;
    }
    const PngHeader header{r.width, r.height, r.interlaced};
    const int factor = pngFactor(header, maxPixels);
    if (!sizeAllowed(r.width, r.height) || (r.interlaced && factor > PixelReducer::kMaxFactor)) {
        Log::warning("Image: PNG of " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                     (r.interlaced && sizeAllowed(r.width, r.height) ? " pixels, interlaced, cannot be reduced that far"
                                                                      : " pixels exceeds the limit"));
        endPngRows(&r);
        return nullptr;
    }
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
                if (factor == 1) {
                    WholePicture picture{out, size_t(w) * 4};
                    decoded = readPngRows(&r, row.data(), {placePixels, &picture});
                } else if (r.interlaced) {
                    PixelReducer reducer(int(r.width), int(r.height), factor);
                    decoded = readPngRows(&r, row.data(), {reducePixels, &reducer});
                    if (decoded) reducer.finish(out);
                } else {
                    RowReducer reducer(int(r.width), int(r.height), factor, out);
                    decoded = readPngRows(&r, row.data(), {reduceRow, &reducer});
                }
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
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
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
