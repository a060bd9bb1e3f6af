/*
 * Builds encoded test pictures in memory by driving libpng and libjpeg directly, then edits
 * already encoded bytes to make unusual inputs. writePng and writeJpeg take a layout and a per-row
 * callback, pull rows until the picture is complete, and return the whole file as a string.
 * greyPng and halvesJpeg are fixed layouts over those two writers. withDeclaredSize,
 * repeatedLastScan and repeatedFrame take such an encoded string and rewrite or repeat its marker
 * or frame bytes without decoding it.
 */
#include "tests/graphics/PictureMakers.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

namespace razoz::test {

namespace {

// libpng's write callback: the io pointer is the output string registered in writePng, so each
// block libpng emits is appended in order.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void flushNothing(png_structp) {}

}  // namespace

std::string writePng(const PngLayout& layout, const std::function<std::vector<uint8_t>(int y)>& row) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp to this point, and a picture that fails to encode aborts
    // the process instead of returning a half-written string.
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(png, &out, appendPng, flushNothing);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.gamma) png_set_gAMA(png, info, *layout.gamma);
    if (!layout.palette.empty()) {
        std::vector<png_color> colours;
        // Palette bytes are read as whole triples, and one or two trailing bytes are dropped:
        // seven bytes give two colours.
        for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
            colours.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    }
    if (!layout.transparency.empty()) {
        // Grey and RGB pictures name their one transparent colour in 16-bit samples.
        png_color_16 colour{};
        const auto& t = layout.transparency;
        // Each sample is two bytes, big-endian: {0x12, 0x34} gives grey 0x1234. For other colour
        // types the colour stays zeroed, and only the byte list and its count reach png_set_tRNS.
        if (layout.colorType == PNG_COLOR_TYPE_GRAY) colour.gray = png_uint_16(t[0] << 8 | t[1]);
        if (layout.colorType == PNG_COLOR_TYPE_RGB) {
            colour.red = png_uint_16(t[0] << 8 | t[1]);
            colour.green = png_uint_16(t[2] << 8 | t[3]);
            colour.blue = png_uint_16(t[4] << 8 | t[5]);
        }
        png_set_tRNS(png, info, t.data(), int(t.size()), &colour);
    }
    std::vector<png_text> texts;
    for (const PngText& t : layout.texts) {
        png_text text{};
        text.compression = t.compression;
        // These pointers borrow from layout's strings, which stay alive until png_write_info
        // below.
        text.key = const_cast<char*>(t.key.c_str());
        text.text = const_cast<char*>(t.text.data());
        // tEXt and zTXt (compression -1 and 0) fill text_length, while the iTXt kinds (1 and 2)
        // fill itxt_length.
        text.text_length = t.compression > 0 ? 0 : t.text.size();
        text.itxt_length = t.compression > 0 ? t.text.size() : 0;
        texts.push_back(text);
    }
    if (!texts.empty()) png_set_text(png, info, texts.data(), int(texts.size()));
    if (!layout.exif.empty())
        png_set_eXIf_1(png, info, png_uint_32(layout.exif.size()),
                       reinterpret_cast<png_bytep>(const_cast<char*>(layout.exif.data())));
    png_set_compression_level(png, layout.compression);
    png_write_info(png, info);
    // For an interlaced picture, png_set_interlace_handling returns the pass count (seven for
    // Adam7) and libpng picks each pass's pixels from full rows, so row(y) runs height times per
    // pass.
    const int passes = layout.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < layout.height; ++y) {
            std::vector<uint8_t> bytes = row(y);
            png_write_row(png, bytes.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The callback must give (width + 7) / 8 packed bytes per row, for example 10 bytes for a width of
// 80.
std::string greyPng(int width, int height, const std::function<std::vector<uint8_t>(int y)>& row, bool interlaced) {
    return writePng({width, height, PNG_COLOR_TYPE_GRAY, 1, interlaced, std::nullopt, 9}, row);
}

std::string writeJpeg(const JpegLayout& layout, const std::function<void(int y, uint8_t* rgb)>& row) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer with malloc and sets buffer and size when compression
    // finishes, so it is freed below only after copying.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = unsigned(layout.width);
    cinfo.image_height = unsigned(layout.height);
    cinfo.input_components = layout.components;
    cinfo.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // in_color_space and input_components must be set before jpeg_set_defaults, which derives the
    // components from them. The sampling and scan settings made afterwards override its defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // A luma sampling of 2 x 2 over chroma 1 x 1 is 4:2:0. A grey picture has one component, which
    // is always 1 x 1.
    cinfo.comp_info[0].h_samp_factor = layout.components == 1 ? 1 : layout.lumaH;
    cinfo.comp_info[0].v_samp_factor = layout.components == 1 ? 1 : layout.lumaV;
    for (int c = 1; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    // Four entries give room for one DC scan plus one AC scan per component of a three-component
    // picture in SpectralOnly.
    jpeg_scan_info each[4];
    if (layout.scans == JpegLayout::Scans::Progressive) jpeg_simple_progression(&cinfo);
    if (layout.scans == JpegLayout::Scans::SpectralOnly) {
        // The fields are component count, component indices, Ss, Se, Ah and Al. This is the DC
        // scan of all components, and a grey picture uses only index 0.
        each[0] = {cinfo.num_components, {0, 1, 2, 0}, 0, 0, 0, 0};
        // Coefficients 1 to 63 use Ah = Al = 0, so no refinement scan follows. Three components
        // give four scans in total.
        for (int c = 0; c < cinfo.num_components; ++c) each[c + 1] = {1, {c, 0, 0, 0}, 1, 63, 0, 0};
        cinfo.scan_info = each;
        cinfo.num_scans = cinfo.num_components + 1;
    }
    if (layout.scans == JpegLayout::Scans::OneComponentEach) {
        // Sequential, but one scan per component: the decoder keeps the whole picture's
        // coefficients as for a progressive one.
        for (int c = 0; c < cinfo.num_components; ++c) each[c] = {1, {c, 0, 0, 0}, 0, 63, 0, 0};
        cinfo.scan_info = each;
        cinfo.num_scans = cinfo.num_components;
    }
    // scan_info points at the local array, which stays alive until jpeg_finish_compress.
    jpeg_start_compress(&cinfo, TRUE);
    // The callback always fills an RGB row. For grey, samples takes the red bytes, and only its
    // first width bytes are written.
    std::vector<uint8_t> rgb(size_t(layout.width) * 3), samples(size_t(layout.width) * 3);
    // next_scanline advances by one for each row written, so row(y) runs for y from 0 to height -
    // 1 in order.
    while (cinfo.next_scanline < cinfo.image_height) {
        row(int(cinfo.next_scanline), rgb.data());
        if (layout.components == 1)
            for (int x = 0; x < layout.width; ++x) samples[size_t(x)] = rgb[size_t(x) * 3];
        JSAMPROW r = layout.components == 1 ? samples.data() : rgb.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string halvesJpeg(int width, int height) {
    return writeJpeg({width, height}, [&](int, uint8_t* rgb) {
        std::memset(rgb, 0, size_t(width) * 3);
        // Red is offset 0 and blue is offset 2: a width of 5 gives red at x 0 and 1, and blue at x
        // 2 to 4.
        for (int x = 0; x < width; ++x) rgb[size_t(x) * 3 + (x < width / 2 ? 0 : 2)] = 255;
    });
}

// Starts after the two-byte start-of-image marker and stops at the first SOF0 to SOF2 header.
// Height and width are each written big-endian: 300 becomes 0x01, 0x2C. If no frame header appears
// before the bytes run short, the result is an empty string.
std::string withDeclaredSize(std::string jpeg, int width, int height) {
    // Walks the markers to the frame header: length, precision, height, width.
    for (size_t at = 2; at + 9 <= jpeg.size();) {
        const uint8_t marker = uint8_t(jpeg[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpeg[at + 5] = char(height >> 8);
            jpeg[at + 6] = char(height & 0xFF);
            jpeg[at + 7] = char(width >> 8);
            jpeg[at + 8] = char(width & 0xFF);
            return jpeg;
        }
        // The segment length counts its own two bytes but not the marker's two, hence the added 2.
        at += 2 + (size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]));
    }
    return {};
}

std::string repeatedLastScan(const std::string& jpeg, int count) {
    // Scan data never holds a start-of-scan marker: the last one begins the last scan, which
    // runs to the end-of-image marker.
    const size_t last = jpeg.rfind("\xFF\xDA");
    // The last two bytes are the end-of-image marker, and the copies go before it: count 2 turns
    // …S E into …S S S E.
    const size_t end = jpeg.size() - 2;
    const std::string scan = jpeg.substr(last, end - last);
    std::string out = jpeg.substr(0, end);
    for (int i = 0; i < count; ++i) out += scan;
    return out + jpeg.substr(end);
}

std::string repeatedFrame(const std::string& gif, int count) {
    // Everything between the 19-byte head and the one-byte trailer is taken as the frame, so count
    // 1 gives back the input.
    const std::string frame = gif.substr(19, gif.size() - 20);
    std::string out = gif.substr(0, 19);
    for (int i = 0; i < count; ++i) out += frame;
    return out + gif.back();
}

}  // namespace razoz::test
