// Writes a progressive JPEG of 8192 x 8192 pixels without chroma subsampling: under a megabyte
// on disk, but any decoder of it holds every coefficient of the whole picture (about 400 MB)
// whatever size it is asked for. Made at build time, so that the robustness test's own process
// never grows by what the encoder holds.
//
// With a second file name, also a progressive 4000 x 3000 photo whose last scan comes 40000
// times: each repeat is a few bytes, but a decoder that takes them all walks every block of
// the picture again for each.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Soft diagonal bands, so that the scans carry more than a flat colour.
void bandRow(std::vector<unsigned char>& row, unsigned width, unsigned y) {
    for (unsigned x = 0; x < width; ++x) {
        row[x * 3] = static_cast<unsigned char>((x + y) / 64);
        row[x * 3 + 1] = static_cast<unsigned char>(128 + ((x / 256 + y / 256) % 2) * 64);
        row[x * 3 + 2] = static_cast<unsigned char>(y / 32);
    }
}

int writeManyScans(const char* path) {
    constexpr unsigned kWidth = 4000, kHeight = 3000, kRepeats = 40000;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One colour: the refinement scans are all end-of-band runs, a few bytes each.
    std::vector<unsigned char> row(kWidth * 3, 160);
    while (cinfo.next_scanline < kHeight) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const std::string picture(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    // The last scan runs from its marker to the end-of-image marker.
    const size_t last = picture.rfind("\xff\xda");
    if (last == std::string::npos || size < 2) return 1;
    const std::string scan = picture.substr(last, picture.size() - 2 - last);
    std::string out = picture.substr(0, picture.size() - 2);
    out.reserve(out.size() + scan.size() * kRepeats + 2);
    for (unsigned i = 0; i < kRepeats; ++i) out += scan;
    out += "\xff\xd9";
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return 1;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUT.jpg [MANY-SCANS.jpg]\n", argv[0]);
        return 64;
    }
    if (argc == 3 && writeManyScans(argv[2]) != 0) return 1;
    constexpr unsigned kSide = 8192;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);  // exits the program on failure
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(kSide * 3);
    while (cinfo.next_scanline < kSide) {
        bandRow(row, kSide, cinfo.next_scanline);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0 ? 0 : 1;
}
