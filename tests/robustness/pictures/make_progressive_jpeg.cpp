// Writes a progressive JPEG of 8192 x 8192 pixels without chroma subsampling: under a megabyte
// on disk, but any decoder of it holds every coefficient of the whole picture (about 400 MB)
// whatever size it is asked for. Made at build time, so that the robustness test's own process
// never grows by what the encoder holds.
#include <cstdio>
#include <vector>

#include <jpeglib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.jpg\n", argv[0]);
        return 64;
    }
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
    // Soft diagonal bands, so that the scans carry more than a flat colour.
    std::vector<unsigned char> row(kSide * 3);
    while (cinfo.next_scanline < kSide) {
        const unsigned y = cinfo.next_scanline;
        for (unsigned x = 0; x < kSide; ++x) {
            row[x * 3] = static_cast<unsigned char>((x + y) / 64);
            row[x * 3 + 1] = static_cast<unsigned char>(128 + ((x / 256 + y / 256) % 2) * 64);
            row[x * 3 + 2] = static_cast<unsigned char>(y / 32);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0 ? 0 : 1;
}
