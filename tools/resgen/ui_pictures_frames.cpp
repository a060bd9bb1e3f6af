// The built-in frames' own pictures: each frame key drawn whole for the square, 3:4 and 9:16
// photo (the app turns them for 4:3 and 16:9) and once more as the plain frame it falls back
// on. A clear middle inside a band whose look follows the frame's family.
#include <cairo.h>

#include <cmath>
#include <string>

#include "tools/resgen/paint.h"
#include "tools/resgen/ui_pictures.h"

namespace resgen {
namespace {

// Picks which band drawing painterOf calls for a key.
enum class Look { Blocks, Flowers, Waves, Matte };

struct FrameKey {
    // The name of each picture is the form's prefix followed by this key.
    const char* key;  // the material key; its pictures are named after the PNG form
    Look look;
    Rgb tint;
};

// 24 keys, each drawn in four forms, give 96 pictures.
constexpr FrameKey kKeys[] = {
    {"beauty_frame_sekuai1", Look::Blocks, {226, 88, 72}},
    {"beauty_frame_sekuai2", Look::Blocks, {242, 170, 60}},
    {"beauty_frame_sekuai3", Look::Blocks, {96, 170, 90}},
    {"beauty_frame_sekuai4", Look::Blocks, {70, 140, 200}},
    {"beauty_frame_sekuai5", Look::Blocks, {150, 96, 180}},
    {"beauty_frame_sekuai6", Look::Blocks, {230, 120, 150}},
    {"beauty_frame_sekuai7", Look::Blocks, {60, 160, 160}},
    {"beauty_frame_sekuai8", Look::Blocks, {200, 180, 80}},
    {"beauty_frame_sekuai9", Look::Blocks, {120, 120, 120}},
    {"beauty_frame_sekuai10", Look::Blocks, {180, 80, 60}},
    {"beauty_frame_huawen3", Look::Flowers, {246, 236, 220}},
    {"beauty_frame_quxian10", Look::Waves, {90, 150, 210}},
    {"beauty_frameOfDish", Look::Matte, {250, 250, 245}},
    {"beauty_frameOfRecommend", Look::Matte, {199, 44, 48}},
    {"beauty_frameOfSeriousSmell", Look::Matte, {110, 70, 45}},
    {"beauty_frameOfRoundBlack", Look::Matte, {25, 25, 25}},
    {"beauty_frameOfLomofi", Look::Matte, {60, 90, 70}},
    {"beauty_frameOfVedio", Look::Matte, {40, 70, 150}},
    {"beauty_frameOfXiangZhi", Look::Matte, {240, 200, 210}},
    {"beauty_frameOfAorui", Look::Matte, {150, 110, 70}},
    {"beauty_frameOfFruit", Look::Matte, {250, 160, 40}},
    {"beauty_frameOfNatrue", Look::Matte, {110, 170, 70}},
    {"beauty_frameOfChicken", Look::Matte, {220, 120, 50}},
    {"beauty_frameOfJapen", Look::Matte, {180, 30, 40}},
};

// The band's outline: the whole picture less a rounded middle.
void bandPath(cairo_t* cr, double w, double h, double band, double corner) {
    // The even-odd rule turns the rounded middle into a hole, leaving only the band. The rule
    // stays set on the context for the rest of that painter.
    cairo_rectangle(cr, 0, 0, w, h);
    roundRect(cr, band, band, w - 2 * band, h - 2 * band, corner);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
}

void drawBlocks(cairo_t* cr, double w, double h, double band, Rgb tint) {
    // Four colours are used: the tint, a lighter and a darker shade of it, and an off-white.
    const Rgb colours[] = {tint, shaded(tint, 45), shaded(tint, -35), {250, 248, 240}};
    // For 600 x 600 the band is 43, so each block is 64.5 long. The last top block, at x 580.5,
    // runs past the edge, and the surface cuts it off.
    const double step = band * 1.5;
    int i = 0;
    for (double x = 0; x < w; x += step, ++i) {
        fillRect(cr, x, 0, step, band, colours[i % 4]);
        // The bottom row runs from right to left with its colours offset by two, so it does not
        // simply mirror the top row.
        fillRect(cr, w - x - step, h - band, step, band, colours[(i + 2) % 4]);
    }
    i = 1;
    // Side blocks fill only the span between the top and bottom rows, with the last one shortened
    // by min(). Starting at i = 1 keeps the first side block from matching the corner block above
    // it.
    for (double y = band; y < h - band; y += step, ++i) {
        fillRect(cr, 0, y, band, std::min(step, h - band - y), colours[i % 4]);
        fillRect(cr, w - band, y, band, std::min(step, h - band - y), colours[(i + 2) % 4]);
    }
}

void drawFlowers(cairo_t* cr, double w, double h, double band, Rgb tint) {
    bandPath(cr, w, h, band, band / 3);
    setColor(cr, tint);
    cairo_fill(cr);
    // For a band of 43, r is 8.6: five petals of radius 6.9 sit 8.6 from the centre around a heart
    // of radius 5.2.
    const double r = band / 5;
    const Rgb petal{214, 120, 130}, heart{236, 190, 80};
    auto flower = [&](double cx, double cy) {
        for (int k = 0; k < 5; ++k) {
            const double a = k * 2 * M_PI / 5;
            fillDisc(cr, cx + std::cos(a) * r, cy + std::sin(a) * r, r * 0.8, petal);
        }
        fillDisc(cr, cx, cy, r * 0.6, heart);
    };
    const double step = band * 1.6;
    for (double x = band / 2; x < w; x += step) {
        flower(x, band / 2);
        flower(w - x, h - band / 2);
    }
    // Side flowers start one step down, so no second flower lands on the corner. Each pair is
    // mirrored through the picture's centre.
    for (double y = band / 2 + step; y < h - band; y += step) {
        flower(band / 2, y);
        flower(w - band / 2, h - y);
    }
    // A darker line around the opening sets it off from the band.
    strokeRoundRect(cr, band, band, w - 2 * band, h - 2 * band, band / 3, 3, shaded(tint, -60));
}

void drawWaves(cairo_t* cr, double w, double h, double band, Rgb tint) {
    bandPath(cr, w, h, band, 0);
    setColor(cr, {248, 248, 250});
    cairo_fill(cr);
    // One wave line running round the band's middle.
    pen(cr, tint, band / 5);
    const double amp = band / 4, mid = band / 2, wave = band * 1.2;
    auto along = [&](double x0, double y0, double x1, double y1) {
        const double len = std::hypot(x1 - x0, y1 - y0);
        const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
        cairo_move_to(cr, x0, y0);
        // The path is sampled every 2 pixels along a side and pushed sideways by the sine along
        // the side's normal (-uy, ux). Each side restarts the wave at phase 0 at its own corner.
        for (double t = 0; t <= len; t += 2) {
            const double off = amp * std::sin(t / wave * 2 * M_PI);
            cairo_line_to(cr, x0 + ux * t - uy * off, y0 + uy * t + ux * off);
        }
        cairo_stroke(cr);
    };
    along(mid, mid, w - mid, mid);
    along(w - mid, mid, w - mid, h - mid);
    along(w - mid, h - mid, mid, h - mid);
    along(mid, h - mid, mid, mid);
}

void drawMatte(cairo_t* cr, double w, double h, double band, Rgb tint) {
    bandPath(cr, w, h, band, band / 2);
    setColor(cr, tint);
    cairo_fill(cr);
    // A fine inner line and a darker outer edge give the matte its depth.
    const bool light = tint.r + tint.g + tint.b > 600;
    // This line runs 4 pixels outside the opening, and its corner of band/2 + 4 keeps it
    // concentric with the opening's band/2 corner.
    strokeRoundRect(cr, band - 4, band - 4, w - 2 * band + 8, h - 2 * band + 8, band / 2 + 4, 2,
                    light ? Rgb{180, 170, 150} : Rgb{245, 235, 210});
    // A width-3 stroke inset 1.5 covers the outermost three pixels all round.
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    setColor(cr, shaded(tint, light ? -40 : -25));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

PackPicture::Painter painterOf(const FrameKey& k) {
    return [k](cairo_t* cr) {
        // The size is read from the target surface, so one painter serves every form. For example,
        // the band is round(600/14) = 43 for 600 wide, 32 for 450 and 26 for 360.
        const double w = cairo_image_surface_get_width(cairo_get_target(cr));
        const double h = cairo_image_surface_get_height(cairo_get_target(cr));
        const double band = std::round(std::min(w, h) / 14);
        switch (k.look) {
            case Look::Blocks: drawBlocks(cr, w, h, band, k.tint); break;
            case Look::Flowers: drawFlowers(cr, w, h, band, k.tint); break;
            case Look::Waves: drawWaves(cr, w, h, band, k.tint); break;
            case Look::Matte: drawMatte(cr, w, h, band, k.tint); break;
        }
        // Unlike the other picture lists, these painters report failure through the cairo status
        // instead of always returning true.
        return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    };
}

}  // namespace

std::vector<PackPicture> builtInFramePictures() {
    struct Form {
        const char* prefix;
        int width, height;
    };
    // The square, 3:4 and 9:16 forms; "b" is the plain frame.
    constexpr Form kForms[] = {{"11", 600, 600}, {"34", 450, 600}, {"916", 360, 640}, {"b", 600, 600}};
    std::vector<PackPicture> list;
    for (const FrameKey& k : kKeys)
        for (const Form& f : kForms)
            list.push_back({std::string(f.prefix) + k.key + ".png", f.width, f.height, false, painterOf(k)});
    return list;
}

}  // namespace resgen
