// Draws the demo photos the camera and the album start with: a plate of food on a wooden
// table, seen from above, in each of the editor's shapes, and one full-size camera shot
// stored sideways with its EXIF orientation 6, as a phone held upright writes it.
//
//   resgen_photos OUTPUT_FOLDER
//
// Every photo is drawn from fixed numbers, so each build makes the same files.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/resgen/picture_io.h"

namespace {

struct Dish {
    double r, g, b;  // the food's main colour
    double r2, g2, b2;  // its garnish
};

// A table, a plate and a heap of food, scaled to the picture; `seed` varies the heap.
void drawMeal(cairo_t* cr, int w, int h, const Dish& dish, int seed) {
    // Table: warm wood with planks.
    cairo_pattern_t* wood = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(wood, 0, 0.55, 0.36, 0.22);
    cairo_pattern_add_color_stop_rgb(wood, 1, 0.38, 0.23, 0.13);
    cairo_set_source(cr, wood);
    cairo_paint(cr);
    cairo_pattern_destroy(wood);
    const double plank = std::max(w, h) / 6.0;
    cairo_set_source_rgba(cr, 0.2, 0.1, 0.05, 0.35);
    cairo_set_line_width(cr, std::max(1.0, plank / 40));
    for (double y = plank; y < h; y += plank) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    cairo_stroke(cr);

    const double cx = w / 2.0, cy = h / 2.0, radius = std::min(w, h) * 0.4;
    // Plate with a soft shadow and a rim.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_arc(cr, cx + radius * 0.05, cy + radius * 0.07, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.97, 0.96, 0.93);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.88, 0.86, 0.82);
    cairo_set_line_width(cr, radius * 0.03);
    cairo_arc(cr, cx, cy, radius * 0.78, 0, 2 * M_PI);
    cairo_stroke(cr);

    // The heap: overlapping pieces in the dish's colour, then the garnish on top.
    for (int i = 0; i < 14; ++i) {
        const double a = (i * 137.5 + seed * 31) * M_PI / 180;
        const double d = radius * 0.45 * std::sqrt((i + 1) / 14.0);
        const double shade = 0.8 + 0.2 * std::sin(i * 1.7 + seed);
        cairo_set_source_rgb(cr, dish.r * shade, dish.g * shade, dish.b * shade);
        cairo_arc(cr, cx + d * std::cos(a), cy + d * std::sin(a), radius * (0.16 + 0.03 * std::cos(i + seed)), 0,
                  2 * M_PI);
        cairo_fill(cr);
    }
    for (int i = 0; i < 9; ++i) {
        const double a = (i * 71.0 + seed * 13) * M_PI / 180;
        const double d = radius * 0.5 * ((i % 3) + 1) / 3.0;
        cairo_set_source_rgb(cr, dish.r2, dish.g2, dish.b2);
        cairo_arc(cr, cx + d * std::cos(a), cy + d * std::sin(a), radius * 0.05, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // Chopsticks across the lower right.
    cairo_set_source_rgb(cr, 0.15, 0.1, 0.08);
    cairo_set_line_width(cr, std::min(w, h) * 0.018);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int k = 0; k < 2; ++k) {
        cairo_move_to(cr, w * (0.62 + 0.03 * k), h * 0.97);
        cairo_line_to(cr, w * (0.97 + 0.01 * k), h * (0.62 + 0.02 * k));
    }
    cairo_stroke(cr);
}

std::optional<resgen::Picture> render(int w, int h, const Dish& dish, int seed) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    drawMeal(cr, w, h, dish, seed);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    resgen::Picture picture;
    picture.width = w;
    picture.height = h;
    picture.channels = 3;
    picture.pixels.resize(size_t(w) * h * 3);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &picture.pixels[(size_t(y) * w + x) * 3];
            px[0] = uint8_t(row[x] >> 16);
            px[1] = uint8_t(row[x] >> 8);
            px[2] = uint8_t(row[x]);
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

// The picture turned a quarter to the left: what a sensor held upright stores for a
// photo that EXIF orientation 6 turns back.
resgen::Picture storedSideways(const resgen::Picture& upright) {
    resgen::Picture out;
    out.width = upright.height;
    out.height = upright.width;
    out.channels = 3;
    out.pixels.resize(upright.pixels.size());
    for (int y = 0; y < upright.height; ++y)
        for (int x = 0; x < upright.width; ++x) {
            // Upright (x, y) lies at stored (y, W - 1 - x).
            const size_t from = (size_t(y) * upright.width + x) * 3;
            const size_t to = (size_t(upright.width - 1 - x) * out.width + y) * 3;
            for (int c = 0; c < 3; ++c) out.pixels[to + c] = upright.pixels[from + c];
        }
    return out;
}

// Puts an APP1 "Exif" block with only the orientation tag right after the JPEG's start.
bool addExifOrientation(const std::string& path, int orientation) {
    std::ifstream in(path, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (jpeg.size() < 4 || jpeg.compare(0, 2, "\xff\xd8", 2) != 0) return false;
    // Big-endian TIFF header, one IFD0 entry: tag 0x0112, type SHORT, count 1.
    const unsigned char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                                  0, static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0};
    std::string body("Exif\0\0", 6);
    body.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
    const size_t length = body.size() + 2;
    std::string block = "\xff\xe1";
    block += char(length >> 8);
    block += char(length & 0xff);
    block += body;
    jpeg.insert(2, block);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(jpeg.data(), std::streamsize(jpeg.size()));
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resgen_photos OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Photo {
        const char* name;
        int width, height;
        Dish dish;
    };
    // Noodles with greens, a red braise with sesame, fried rice with peas, a dessert with berries.
    const Photo photos[] = {
        {"demo_noodles_3x4.jpg", 960, 1280, {0.93, 0.8, 0.45, 0.25, 0.6, 0.2}},
        {"demo_braise_4x3.jpg", 1280, 960, {0.62, 0.16, 0.1, 0.95, 0.9, 0.75}},
        {"demo_rice_1x1.jpg", 1024, 1024, {0.95, 0.78, 0.3, 0.35, 0.7, 0.25}},
        {"demo_dessert_9x16.jpg", 720, 1280, {0.98, 0.9, 0.85, 0.7, 0.1, 0.25}},
    };
    int seed = 1;
    for (const Photo& p : photos) {
        auto picture = render(p.width, p.height, p.dish, seed++);
        if (!picture || !resgen::writeJpeg(folder + "/" + p.name, *picture, 88)) {
            std::fprintf(stderr, "resgen_photos: cannot write %s\n", p.name);
            return 1;
        }
    }
    // The camera's full-size shot: 2448 x 3264 upright, stored as 3264 x 2448 with orientation 6.
    const char* shot = "demo_shot_3264x2448_orientation6.jpg";
    auto upright = render(2448, 3264, {0.8, 0.45, 0.2, 0.3, 0.65, 0.2}, seed);
    if (!upright || !resgen::writeJpeg(folder + "/" + shot, storedSideways(*upright), 85) ||
        !addExifOrientation(folder + "/" + shot, 6)) {
        std::fprintf(stderr, "resgen_photos: cannot write %s\n", shot);
        return 1;
    }
    return 0;
}
