/*
 * Draws the generated picture resources with cairo and Pango: stickers of four kinds (smoke,
 * cartoons, lettering, posters), photo-frame borders, dishes, table photos, app icons and campaign
 * banners, and turns a painted canvas into a plain byte buffer. Each public draw function works in
 * a context already sized to its square side or its width and height, and picks its design from an
 * integer variant folded into the count of designs, so any int, negative ones too, gives a valid
 * design. paintPicture owns the surface: it makes an ARGB canvas, runs the caller's painter on it
 * and converts the premultiplied result into straight RGB or RGBA bytes. All text goes through
 * layoutFor, which fixes font, hinting and wrapping so the pictures come out the same on any
 * machine.
 */
#include "tools/resgen/artwork.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace resgen {
namespace {

// Every layout, for big lettering and for drawText alike, asks for this one family.
constexpr const char* kFontFamily = "WenQuanYi Micro Hei";
constexpr Rgb kInk{70, 45, 35};  // the cartoons' outline

template <size_t N>
const Rgb& pick(const Rgb (&palette)[N], int variant) {
    // The double modulo keeps the index in 0 .. N-1 for negative variants too: with N = 5, variant
    // -2 gives (-2 % 5 + 5) % 5 = 3.
    return palette[static_cast<size_t>(((variant % int(N)) + int(N)) % int(N))];
}

// A layout in the app's font with unhinted outlines, so the picture does not depend on the
// machine's hinting settings. The caller unrefs it.
PangoLayout* layoutFor(cairo_t* cr, const std::string& text, double pixelSize, bool bold, double width,
                       bool leftAligned, double lineSpacing) {
    // Returns nullptr when Pango could not make a layout; otherwise the caller owns the result and
    // must release it with g_object_unref.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    if (!layout) return nullptr;
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting off for both outlines and metrics, glyph positions are not snapped to the pixel
    // grid, and grey antialiasing avoids coloured subpixel fringes in the bitmaps.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // pango_cairo_context_set_font_options keeps its own copy, so the options can be destroyed
    // right after.
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // Tells the layout its context changed, so it does not keep measurements made with the
    // context's earlier font options.
    pango_layout_context_changed(layout);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kFontFamily);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Absolute size is in device pixels times PANGO_SCALE: a pixelSize of 24 becomes 24 * 1024.
    pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // A negative width means no wrapping; callers that want one unwrapped line pass -1 and letter
    // sets -1 again below.
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    // Breaks at word boundaries first and between characters only when a single word is wider than
    // the line.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, leftAligned ? PANGO_ALIGN_LEFT : PANGO_ALIGN_CENTER);
    // A spacing of 0 keeps Pango's own line height; other values act as a factor of the font's
    // height.
    pango_layout_set_line_spacing(layout, static_cast<float>(lineSpacing));
    // A length of -1 makes Pango read the text up to its terminating NUL.
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

// Big lettering: one line as large as fits the width (up to `pixelSize`), centred on
// (cx, cy), filled and ringed with a thick outline. False when nothing was laid out.
bool letter(cairo_t* cr, const std::string& text, double pixelSize, double cx, double cy, double maxWidth, Rgb fill,
            Rgb outline, double outlineWidth) {
    // The deleter releases the layout on every return path, including the early false returns
    // below.
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(
        layoutFor(cr, text, pixelSize, true, -1, false, 1.0), g_object_unref);
    if (!layout) return false;
    // layoutFor stored -1 * PANGO_SCALE; this sets plain -1 so the lettering is measured as one
    // unwrapped line.
    pango_layout_set_width(layout.get(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    // Blank or empty text has no ink; returning here also keeps the division below from dividing
    // by zero.
    if (logical.height <= 0 || ink.width <= 0) return false;
    // Lettering only shrinks to fit, never grows: ink 300 px wide with maxWidth 150 gives k = 0.5,
    // while ink 100 px wide keeps k = 1.
    const double k = std::min(1.0, maxWidth / ink.width);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, k, k);
    // Centres by the ink box, not the logical line box, so the visible glyphs themselves sit on
    // (cx, cy) whatever the font's ascent and descent.
    cairo_move_to(cr, -ink.x - ink.width / 2.0, -ink.y - ink.height / 2.0);
    pango_cairo_layout_path(cr, layout.get());
    // The path added in the scaled space keeps its shape after the restore, while the outline
    // below is stroked with an unscaled pen width.
    cairo_restore(cr);
    // Stroking first and filling over it hides the inner half of the outline, so the letters keep
    // their full shape with the ring only outside.
    pen(cr, outline, outlineWidth);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
    return true;
}

// --- smoke

// One rising S of steam: a faint dark edge so it shows on light photos, then white that
// fades out towards the top.
void steam(cairo_t* cr, double x, double bottom, double top, double sway, double width) {
    // Cairo's y grows downward, so h is positive when top lies above bottom.
    const double h = bottom - top;
    // The curve is built twice because each cairo_stroke consumes the current path.
    auto path = [&] {
        cairo_move_to(cr, x, bottom);
        cairo_curve_to(cr, x + sway, bottom - h * 0.33, x - sway, bottom - h * 0.66, x + sway * 0.4, top);
    };
    path();
    // The dark edge is 1.7 times as wide and only 22% opaque, so it shows as a soft rim around the
    // white stroke drawn next.
    pen(cr, {60, 50, 50}, width * 1.7, 0.22);
    cairo_stroke(cr);
    path();
    // The gradient runs from the bottom (offset 0) to the top (offset 1): 20% white at the base,
    // 95% a quarter of the way up, fully clear at the tip.
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, bottom, 0, top);
    cairo_pattern_add_color_stop_rgba(fade, 0, 1, 1, 1, 0.2);
    cairo_pattern_add_color_stop_rgba(fade, 0.25, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(fade, 1, 1, 1, 1, 0);
    cairo_set_source(cr, fade);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_pattern_destroy(fade);
}

void steamTrio(cairo_t* cr, double s, double bottom, double top) {
    // Three wisps at 36%, 50% and 64% of the width, with alternating sway signs so they do not run
    // in parallel.
    steam(cr, s * 0.36, bottom, top + s * 0.06, s * 0.08, s * 0.05);
    steam(cr, s * 0.5, bottom + s * 0.02, top, -s * 0.09, s * 0.06);
    steam(cr, s * 0.64, bottom, top + s * 0.08, s * 0.07, s * 0.045);
}

void outlinedFill(cairo_t* cr, Rgb fill, Rgb edge, double width) {
    setColor(cr, fill);
    // The fill is kept for the stroke, so half of the edge line lies over the fill's border.
    cairo_fill_preserve(cr);
    pen(cr, edge, width);
    cairo_stroke(cr);
}

void cup(cairo_t* cr, double s) {
    const Rgb china{250, 248, 240}, edge{120, 96, 84};
    cairo_save(cr);
    // The y scale of 0.3 squashes the circle into an ellipse; its centre y is divided by 0.3 so it
    // lands at s * 0.9 once scaled, and the restore before stroking keeps the pen round.
    cairo_scale(cr, 1, 0.3);
    cairo_arc(cr, s * 0.5, s * 0.9 / 0.3, s * 0.3, 0, 2 * M_PI);
    cairo_restore(cr);
    outlinedFill(cr, china, edge, s * 0.015);  // saucer
    // Starts the handle as its own sub-path, so no joining line is drawn from any current point.
    cairo_new_sub_path(cr);
    // The right half of a small circle forms the handle; it is stroked before the cup body so the
    // body hides its inner end.
    cairo_arc(cr, s * 0.7, s * 0.72, s * 0.07, -M_PI / 2, M_PI / 2);
    pen(cr, edge, s * 0.03);
    cairo_stroke(cr);  // handle
    cairo_move_to(cr, s * 0.3, s * 0.6);
    cairo_line_to(cr, s * 0.7, s * 0.6);
    cairo_curve_to(cr, s * 0.7, s * 0.8, s * 0.62, s * 0.88, s * 0.5, s * 0.88);
    cairo_curve_to(cr, s * 0.38, s * 0.88, s * 0.3, s * 0.8, s * 0.3, s * 0.6);
    cairo_close_path(cr);
    outlinedFill(cr, china, edge, s * 0.015);
    fillRect(cr, s * 0.31, s * 0.66, s * 0.38, s * 0.04, {199, 44, 48});
    cairo_save(cr);
    cairo_scale(cr, 1, 0.25);
    // The coffee's ellipse sits at the rim height of s * 0.6, filling the cup's mouth.
    cairo_arc(cr, s * 0.5, s * 0.6 / 0.25, s * 0.19, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, {110, 66, 40});
    cairo_fill(cr);  // the coffee
}

void bowl(cairo_t* cr, double s) {
    cairo_save(cr);
    cairo_scale(cr, 1, 0.55);
    // Angles from pi to 2 pi trace the upper half in cairo's downward y, giving the rice dome; the
    // red bowl drawn next covers the dome's lower edge.
    cairo_arc(cr, s * 0.5, s * 0.64 / 0.55, s * 0.24, M_PI, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
    outlinedFill(cr, {252, 252, 250}, {150, 140, 130}, s * 0.012);  // the rice
    cairo_move_to(cr, s * 0.22, s * 0.64);
    cairo_line_to(cr, s * 0.78, s * 0.64);
    cairo_curve_to(cr, s * 0.76, s * 0.84, s * 0.64, s * 0.9, s * 0.5, s * 0.9);
    cairo_curve_to(cr, s * 0.36, s * 0.9, s * 0.24, s * 0.84, s * 0.22, s * 0.64);
    cairo_close_path(cr);
    outlinedFill(cr, {206, 58, 52}, {130, 30, 30}, s * 0.015);
    // A white 80% line along the bowl reads as a glaze highlight.
    pen(cr, kWhite, s * 0.015, 0.8);
    cairo_move_to(cr, s * 0.27, s * 0.72);
    cairo_curve_to(cr, s * 0.4, s * 0.76, s * 0.6, s * 0.76, s * 0.73, s * 0.72);
    cairo_stroke(cr);
    pen(cr, {150, 100, 60}, s * 0.025);
    cairo_move_to(cr, s * 0.62, s * 0.5);
    cairo_line_to(cr, s * 0.9, s * 0.3);
    cairo_move_to(cr, s * 0.66, s * 0.53);
    cairo_line_to(cr, s * 0.93, s * 0.36);
    cairo_stroke(cr);  // chopsticks
}

void steamer(cairo_t* cr, double s) {
    const Rgb cane{214, 170, 100}, edge{140, 96, 50};
    // The basket is filled and outlined, then two thin slats across it and a dome lid above it in
    // a shade of the basket colour.
    fillRoundRect(cr, s * 0.2, s * 0.6, s * 0.6, s * 0.28, s * 0.05, cane);
    strokeRoundRect(cr, s * 0.2, s * 0.6, s * 0.6, s * 0.28, s * 0.05, s * 0.015, edge);
    for (double y : {0.69, 0.78}) fillRect(cr, s * 0.2, s * y, s * 0.6, s * 0.012, edge);
    cairo_save(cr);
    cairo_scale(cr, 1, 0.3);
    cairo_arc(cr, s * 0.5, s * 0.6 / 0.3, s * 0.3, M_PI, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
    outlinedFill(cr, shaded(cane, 15), edge, s * 0.015);  // the lid
}

void heartPath(cairo_t* cr, double cx, double cy, double r) {
    // Only builds the path: the point is at cy + 0.9 r and the two lobes meet at the dip cy - 0.45
    // r; callers fill or stroke it.
    cairo_move_to(cr, cx, cy + r * 0.9);
    cairo_curve_to(cr, cx - r * 1.3, cy, cx - r * 0.9, cy - r * 1.05, cx, cy - r * 0.45);
    cairo_curve_to(cr, cx + r * 0.9, cy - r * 1.05, cx + r * 1.3, cy, cx, cy + r * 0.9);
    cairo_close_path(cr);
}

void note(cairo_t* cr, double x, double y, double size, bool pair) {
    // A note head is a circle rotated by -0.4 rad and flattened to 70% height, so it slants like a
    // written note.
    auto head = [&](double hx, double hy) {
        cairo_save(cr);
        cairo_translate(cr, hx, hy);
        cairo_rotate(cr, -0.4);
        cairo_scale(cr, 1, 0.7);
        cairo_arc(cr, 0, 0, size * 0.3, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    head(x, y);
    // A pair gets a second head and stem, joined by a beam, instead of the single note's flag.
    if (pair) head(x + size * 0.8, y - size * 0.2);
    cairo_rectangle(cr, x + size * 0.22, y - size, size * 0.08, size);
    if (pair) {
        cairo_rectangle(cr, x + size * 1.02, y - size * 1.2, size * 0.08, size);
        cairo_move_to(cr, x + size * 0.22, y - size);
        cairo_line_to(cr, x + size * 1.1, y - size * 1.2);
        cairo_line_to(cr, x + size * 1.1, y - size * 1.0);
        cairo_line_to(cr, x + size * 0.22, y - size * 0.8);
        cairo_close_path(cr);
    } else {
        cairo_move_to(cr, x + size * 0.3, y - size);
        cairo_curve_to(cr, x + size * 0.7, y - size * 0.8, x + size * 0.8, y - size * 0.5, x + size * 0.6, y - size * 0.3);
        cairo_line_to(cr, x + size * 0.3, y - size * 0.7);
        cairo_close_path(cr);
    }
    // Winding fill keeps heads, stems and beam solid where they overlap; even-odd would leave
    // holes in the overlaps.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    outlinedFill(cr, kWhite, {80, 70, 80}, size * 0.06);
}

void cloud(cairo_t* cr, double s, double cx, double cy) {
    // Five overlapping puffs as offset, radius triples in units of s around (cx, cy).
    const double puffs[][3] = {{-0.16, 0.03, 0.11}, {-0.05, -0.05, 0.14}, {0.09, -0.02, 0.12}, {0.18, 0.05, 0.08},
                               {0.02, 0.06, 0.1}};
    for (const auto& p : puffs) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + p[0] * s, cy + p[1] * s, p[2] * s, 0, 2 * M_PI);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The faint outline is stroked first and the fill laid over it, so the outlines of the inner
    // overlaps are covered and only the cloud's outer edge stays.
    pen(cr, {90, 90, 110}, s * 0.03, 0.3);
    cairo_stroke_preserve(cr);
    setColor(cr, {250, 250, 255}, 0.95);
    cairo_fill(cr);
}

void spiral(cairo_t* cr, double s) {
    cairo_move_to(cr, s * 0.5, s * 0.88);
    // 120 steps climb from s * 0.88 to s * 0.26 over 2.1 turns (4.2 pi), the radius growing from
    // 0.04 s to 0.26 s; the 0.35 vertical factor makes a coil seen at a slant and the sideways
    // reach narrows by up to 20% towards the top.
    for (int i = 1; i <= 120; ++i) {
        const double t = i / 120.0, a = t * 4.2 * M_PI, r = s * (0.04 + 0.22 * t);
        cairo_line_to(cr, s * 0.5 + r * std::sin(a) * (1 - t * 0.2), s * (0.88 - 0.62 * t) + r * 0.35 * std::cos(a));
    }
    // A wide faint dark stroke first, then a narrower white one fading from 90% at the base to 15%
    // at the top over the same kept path.
    pen(cr, {60, 50, 50}, s * 0.08, 0.14);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, s * 0.9, 0, s * 0.1);
    cairo_pattern_add_color_stop_rgba(fade, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(fade, 1, 1, 1, 1, 0.15);
    cairo_set_source(cr, fade);
    cairo_set_line_width(cr, s * 0.05);
    cairo_stroke(cr);
    cairo_pattern_destroy(fade);
}

bool drawSmoke(cairo_t* cr, double s, int variant, const std::string& caption) {
    // Eight designs: variant -3 gives ((-3 % 8) + 8) % 8 = 5, the heart. Where steam rises from a
    // vessel, the steam is drawn first so the vessel covers its base.
    switch (((variant % 8) + 8) % 8) {
        case 0: steamTrio(cr, s, s * 0.92, s * 0.1); break;
        case 1: spiral(cr, s); break;
        case 2:
            steamTrio(cr, s, s * 0.95, s * 0.45);
            cloud(cr, s, s * 0.5, s * 0.3);
            break;
        case 3:
            steamTrio(cr, s, s * 0.58, s * 0.06);
            cup(cr, s);
            break;
        case 4:
            steamTrio(cr, s, s * 0.5, s * 0.04);
            bowl(cr, s);
            break;
        case 5:
            steam(cr, s * 0.5, s * 0.95, s * 0.62, s * 0.05, s * 0.05);
            heartPath(cr, s * 0.5, s * 0.38, s * 0.26);
            pen(cr, {60, 50, 50}, s * 0.09, 0.16);
            // The preserved heart path takes a dark halo, then a white line over it, then a
            // translucent pink fill.
            cairo_stroke_preserve(cr);
            pen(cr, kWhite, s * 0.055, 0.92);
            cairo_stroke_preserve(cr);
            setColor(cr, {236, 110, 120}, 0.35);
            cairo_fill(cr);
            break;
        case 6:
            steam(cr, s * 0.45, s * 0.95, s * 0.08, s * 0.14, s * 0.06);
            note(cr, s * 0.22, s * 0.42, s * 0.16, false);
            note(cr, s * 0.6, s * 0.3, s * 0.14, true);
            note(cr, s * 0.62, s * 0.7, s * 0.13, false);
            break;
        default:
            steamTrio(cr, s, s * 0.6, s * 0.06);
            steamer(cr, s);
            break;
    }
    // Without a caption the sticker is the drawing alone and always succeeds.
    if (caption.empty()) return true;
    // A seal-like mark in the corner.
    fillRoundRect(cr, s * 0.66, s * 0.66, s * 0.28, s * 0.28, s * 0.05, {199, 44, 48});
    strokeRoundRect(cr, s * 0.69, s * 0.69, s * 0.22, s * 0.22, s * 0.03, s * 0.012, kWhite, 0.8);
    // The seal's lettering is at most s * 0.16 tall, squeezed to fit s * 0.18 wide and centred on
    // the seal; only this can make a captioned smoke sticker fail.
    return letter(cr, caption, s * 0.16, s * 0.8, s * 0.8, s * 0.18, kWhite, {199, 44, 48}, 0.5);
}

// --- cartoons

void eye(cairo_t* cr, double x, double y, double r) {
    // A dark disc with a white highlight set up and to the left of its centre.
    fillDisc(cr, x, y, r, {40, 30, 30});
    fillDisc(cr, x - r * 0.3, y - r * 0.35, r * 0.38, kWhite);
}

void blush(cairo_t* cr, double x, double y, double r) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1, 0.6);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    // Cheeks are ellipses flattened to 60% height in 60% pink.
    setColor(cr, {246, 130, 140}, 0.6);
    cairo_fill(cr);
}

void smile(cairo_t* cr, double cx, double cy, double w) {
    // Two curves meet at (cx, cy + 0.1 w), giving a cat-like mouth w either side of cx, stroked at
    // 0.28 w.
    cairo_move_to(cr, cx - w, cy);
    cairo_curve_to(cr, cx - w * 0.6, cy + w * 0.7, cx - w * 0.1, cy + w * 0.7, cx, cy + w * 0.1);
    cairo_curve_to(cr, cx + w * 0.1, cy + w * 0.7, cx + w * 0.6, cy + w * 0.7, cx + w, cy);
    pen(cr, kInk, w * 0.28);
    cairo_stroke(cr);
}

// Animals and friends in one round style: a head (or body) with a dark outline, eyes, cheeks.
bool drawCartoon(cairo_t* cr, double s, int variant) {
    // The head sits a little below the middle (0.55 s) to leave room for ears above, with radius r
    // = 0.32 s; line is the outline width.
    const double line = s * 0.025, cx = s * 0.5, cy = s * 0.55, r = s * 0.32;
    auto face = [&](double y, double spread) {
        // Eyes at cx plus or minus spread; cheeks further out at 1.6 times spread and 0.08 s
        // lower.
        eye(cr, cx - spread, y, s * 0.035);
        eye(cr, cx + spread, y, s * 0.035);
        blush(cr, cx - spread * 1.6, y + s * 0.08, s * 0.045);
        blush(cr, cx + spread * 1.6, y + s * 0.08, s * 0.045);
    };
    auto head = [&](Rgb fill) {
        // Clears any leftover path so only the head circle is filled and outlined.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        outlinedFill(cr, fill, kInk, line);
    };
    // Two pointed ears, each a triangle given in head radii from the middle (mirrored left).
    auto pointedEars = [&](Rgb fill, double x0, double y0, double x1, double y1, double x2, double y2) {
        // Ears are drawn before the head, so the head covers their bases; the left ear mirrors the
        // given x coordinates.
        for (int side : {-1, 1}) {
            cairo_move_to(cr, cx + side * r * x0, cy + r * y0);
            cairo_line_to(cr, cx + side * r * x1, cy + r * y1);
            cairo_line_to(cr, cx + side * r * x2, cy + r * y2);
            cairo_close_path(cr);
            // Round joins keep the ear tips from turning into long sharp mitres.
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            outlinedFill(cr, fill, kInk, line);
        }
    };
    // Twelve designs; the folded index picks the case.
    switch (((variant % 12) + 12) % 12) {
        case 0: {  // cat
            const Rgb fur{246, 170, 80};
            pointedEars(fur, 0.9, -0.2, 0.8, -1.25, 0.2, -0.85);
            head(fur);
            face(cy, s * 0.11);
            pen(cr, kInk, line * 0.6);
            // Two whiskers per side, from 0.08 s out from the middle to 0.3 s, ending at 0.08 s
            // plus 2 times dy below cy, so 0.02 s and 0.14 s.
            for (int side : {-1, 1})
                for (double dy : {-0.03, 0.03}) {
                    cairo_move_to(cr, cx + side * s * 0.08, cy + s * 0.09);
                    cairo_line_to(cr, cx + side * s * 0.3, cy + s * (0.08 + dy * 2));
                }
            cairo_stroke(cr);
            smile(cr, cx, cy + s * 0.08, s * 0.035);
            break;
        }
        case 1:  // bear
        case 5: {  // panda
            const bool panda = variant % 12 == 5;
            const Rgb fur = panda ? Rgb{252, 252, 250} : Rgb{176, 120, 80};
            const Rgb ear = panda ? Rgb{40, 40, 44} : fur;
            // Round ears first, so the head covers their inner parts; the panda's are dark.
            for (int side : {-1, 1}) {
                cairo_new_path(cr);
                cairo_arc(cr, cx + side * r * 0.72, cy - r * 0.72, r * 0.3, 0, 2 * M_PI);
                outlinedFill(cr, ear, kInk, line);
            }
            head(fur);
            if (panda) {
                for (int side : {-1, 1}) {
                    // The panda's eye patches are tilted ellipses, leaning outward by half a
                    // radian on each side, with a white eye and dark pupil on top.
                    ellipse(cr, cx + side * s * 0.11, cy - s * 0.01, s * 0.06, s * 0.08, side * 0.5);
                    setColor(cr, {40, 40, 44});
                    cairo_fill(cr);
                    fillDisc(cr, cx + side * s * 0.11, cy - s * 0.01, s * 0.025, kWhite);
                    fillDisc(cr, cx + side * s * 0.11, cy - s * 0.01, s * 0.013, {20, 20, 20});
                }
                blush(cr, cx - s * 0.19, cy + s * 0.09, s * 0.04);
                blush(cr, cx + s * 0.19, cy + s * 0.09, s * 0.04);
            } else {
                face(cy - s * 0.02, s * 0.11);
                // The bear's muzzle is a light oval under its eyes.
                ellipse(cr, cx, cy + s * 0.09, s * 0.1, s * 0.07);
                outlinedFill(cr, {236, 206, 170}, kInk, line * 0.6);
            }
            // Both bears share the dark nose and small smile.
            ellipse(cr, cx, cy + s * 0.06, s * 0.035, s * 0.025);
            setColor(cr, {40, 30, 30});
            cairo_fill(cr);
            smile(cr, cx, cy + s * 0.1, s * 0.03);
            break;
        }
        case 2:  // star
            // A five-pointed star, outer radius 0.42 s and inner 0.2 s, serves as a body with a
            // face.
            starPath(cr, cx, cy - s * 0.02, s * 0.42, s * 0.2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            outlinedFill(cr, {255, 214, 70}, kInk, line);
            face(cy, s * 0.07);
            smile(cr, cx, cy + s * 0.06, s * 0.03);
            break;
        case 3: {  // rabbit
            for (int side : {-1, 1}) {
                // Long ears above the head, tilted 0.15 rad outward, each with a narrower pink
                // inner ear.
                ellipse(cr, cx + side * s * 0.12, cy - r * 1.15, s * 0.07, s * 0.2, side * 0.15);
                outlinedFill(cr, kWhite, kInk, line);
                ellipse(cr, cx + side * s * 0.12, cy - r * 1.12, s * 0.03, s * 0.13, side * 0.15);
                setColor(cr, {246, 170, 180});
                cairo_fill(cr);
            }
            cairo_new_path(cr);
            // The rabbit's head is 90% of the usual radius and a bit lower, under its tall ears.
            cairo_arc(cr, cx, cy + s * 0.04, r * 0.9, 0, 2 * M_PI);
            outlinedFill(cr, kWhite, kInk, line);
            face(cy + s * 0.04, s * 0.1);
            smile(cr, cx, cy + s * 0.12, s * 0.03);
            break;
        }
        case 4: {  // dog
            const Rgb fur{226, 190, 140}, ear{150, 100, 64};
            head(fur);
            for (int side : {-1, 1}) {
                // The dog's floppy ears are drawn after the head, so they lie over its sides,
                // tilted 0.3 rad inward.
                ellipse(cr, cx + side * r * 0.95, cy - r * 0.05, s * 0.08, s * 0.17, side * -0.3);
                outlinedFill(cr, ear, kInk, line);
            }
            face(cy - s * 0.02, s * 0.1);
            ellipse(cr, cx, cy + s * 0.07, s * 0.045, s * 0.032);
            setColor(cr, {40, 30, 30});
            cairo_fill(cr);
            smile(cr, cx, cy + s * 0.11, s * 0.03);
            // The tongue hangs below the smile.
            cairo_move_to(cr, cx - s * 0.03, cy + s * 0.15);
            cairo_curve_to(cr, cx - s * 0.03, cy + s * 0.22, cx + s * 0.03, cy + s * 0.22, cx + s * 0.03, cy + s * 0.15);
            outlinedFill(cr, {236, 100, 110}, kInk, line * 0.5);
            break;
        }
        case 6:  // chick
        case 7: {  // penguin
            const bool penguin = variant % 12 == 7;
            if (!penguin) {
                // Three curled feathers on top of the chick's head, drawn before the head so it
                // covers their roots.
                pen(cr, kInk, line);
                for (int i = -1; i <= 1; ++i) {
                    cairo_move_to(cr, cx + i * s * 0.03, cy - r);
                    cairo_curve_to(cr, cx + i * s * 0.05, cy - r - s * 0.08, cx + i * s * 0.09, cy - r - s * 0.1,
                                   cx + i * s * 0.1, cy - r - s * 0.06);
                }
                cairo_stroke(cr);
            }
            head(penguin ? Rgb{50, 60, 80} : Rgb{255, 222, 80});
            if (penguin) {
                // The penguin's white face is a large ellipse over its dark head.
                ellipse(cr, cx, cy + s * 0.05, r * 0.75, r * 0.8);
                setColor(cr, kWhite);
                cairo_fill(cr);
            }
            face(cy - s * 0.01, s * 0.1);
            // The beak is a small triangle with round joins.
            cairo_move_to(cr, cx - s * 0.05, cy + s * 0.05);
            cairo_line_to(cr, cx + s * 0.05, cy + s * 0.05);
            cairo_line_to(cr, cx, cy + s * 0.11);
            cairo_close_path(cr);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            outlinedFill(cr, {250, 150, 40}, kInk, line * 0.6);
            break;
        }
        case 8: {  // pig
            const Rgb skin{250, 180, 190};
            // The pig's ears use the same triangle helper with different proportions.
            pointedEars(skin, 0.85, -0.4, 0.85, -1.05, 0.35, -0.85);
            head(skin);
            face(cy - s * 0.04, s * 0.12);
            // The snout is a pink oval with two dark nostrils.
            ellipse(cr, cx, cy + s * 0.08, s * 0.1, s * 0.07);
            outlinedFill(cr, {246, 150, 166}, kInk, line * 0.7);
            fillDisc(cr, cx - s * 0.035, cy + s * 0.08, s * 0.018, kInk);
            fillDisc(cr, cx + s * 0.035, cy + s * 0.08, s * 0.018, kInk);
            break;
        }
        case 9: {  // frog
            const Rgb skin{120, 200, 100};
            for (int side : {-1, 1}) {
                cairo_new_path(cr);
                // The frog's eyes are bumps above its head, each with a white disc and a pupil.
                cairo_arc(cr, cx + side * s * 0.15, cy - r * 0.8, s * 0.1, 0, 2 * M_PI);
                outlinedFill(cr, skin, kInk, line);
                fillDisc(cr, cx + side * s * 0.15, cy - r * 0.8, s * 0.06, kWhite);
                eye(cr, cx + side * s * 0.15, cy - r * 0.78, s * 0.035);
            }
            // The frog's head is an ellipse as wide as the usual head and 80% as tall, lowered
            // slightly, with a wide smile.
            ellipse(cr, cx, cy + s * 0.04, r, r * 0.8);
            outlinedFill(cr, skin, kInk, line);
            blush(cr, cx - s * 0.2, cy + s * 0.08, s * 0.045);
            blush(cr, cx + s * 0.2, cy + s * 0.08, s * 0.045);
            smile(cr, cx, cy + s * 0.06, s * 0.12);
            break;
        }
        case 10: {  // fish
            // The tail triangle is drawn first, so the body ellipse covers where they join.
            cairo_move_to(cr, cx + s * 0.22, cy);
            cairo_line_to(cr, cx + s * 0.44, cy - s * 0.16);
            cairo_line_to(cr, cx + s * 0.44, cy + s * 0.16);
            cairo_close_path(cr);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            outlinedFill(cr, {250, 140, 60}, kInk, line);
            ellipse(cr, cx - s * 0.04, cy, s * 0.3, s * 0.2);
            outlinedFill(cr, {255, 170, 70}, kInk, line);
            pen(cr, kInk, line * 0.6);
            // An arc from -0.9 to 0.9 rad behind the eye marks the gill.
            cairo_arc(cr, cx - s * 0.12, cy, s * 0.12, -0.9, 0.9);
            cairo_stroke(cr);
            eye(cr, cx - s * 0.2, cy - s * 0.04, s * 0.035);
            blush(cr, cx - s * 0.22, cy + s * 0.06, s * 0.035);
            break;
        }
        default: {  // snail
            // Snail drawn back to front: foot, two antennae with tips, shell, then a spiral of
            // 1.75 turns (3.5 pi) whose radius grows to 0.18 s.
            ellipse(cr, cx - s * 0.02, cy + s * 0.2, s * 0.36, s * 0.08);
            outlinedFill(cr, {190, 220, 140}, kInk, line);
            pen(cr, kInk, line);
            for (int side : {0, 1}) {
                cairo_move_to(cr, cx - s * 0.3 + side * s * 0.06, cy + s * 0.14);
                cairo_line_to(cr, cx - s * 0.34 + side * s * 0.1, cy - s * 0.06);
            }
            cairo_stroke(cr);
            for (int side : {0, 1}) fillDisc(cr, cx - s * 0.34 + side * s * 0.1, cy - s * 0.06, s * 0.025, kInk);
            cairo_new_path(cr);
            cairo_arc(cr, cx + s * 0.06, cy, s * 0.22, 0, 2 * M_PI);
            outlinedFill(cr, {220, 150, 80}, kInk, line);
            cairo_move_to(cr, cx + s * 0.06, cy);
            for (int i = 1; i <= 60; ++i) {
                const double t = i / 60.0, a = t * 3.5 * M_PI, rr = s * 0.18 * t;
                cairo_line_to(cr, cx + s * 0.06 + rr * std::cos(a), cy + rr * std::sin(a));
            }
            pen(cr, kInk, line * 0.8);
            cairo_stroke(cr);
            break;
        }
    }
    // Cartoons have no text, so they always report success.
    return true;
}

// --- words and posters

constexpr Rgb kWordColours[] = {{232, 70, 60}, {250, 150, 40}, {90, 170, 80}, {60, 140, 210}, {200, 80, 150}};

bool drawWords(cairo_t* cr, double s, int variant, const std::string& caption) {
    // Five colours cycle with the variant while the layout cycles over three designs, so colour
    // and design change independently.
    const Rgb ink = pick(kWordColours, variant);
    // An empty caption falls back to the fixed word.
    const std::string text = caption.empty() ? "好吃" : caption;
    cairo_save(cr);
    // Translate, rotate, translate back turns the whole sticker about its centre rather than the
    // top-left corner.
    cairo_translate(cr, s / 2, s / 2);
    // Odd variants, negative ones too (whose remainder is -1), tilt by +0.1 rad; even ones by
    // -0.1.
    cairo_rotate(cr, variant % 2 ? 0.1 : -0.1);
    cairo_translate(cr, -s / 2, -s / 2);
    bool ok = true;
    switch (((variant % 3) + 3) % 3) {
        case 0:  // lettering with sparkles
            // Lettering up to 0.34 s tall, shrunk to fit 0.86 s, with a wide white outline.
            ok = letter(cr, text, s * 0.34, s / 2, s / 2, s * 0.86, ink, kWhite, s * 0.06);
            // Three sparkles at fixed spots of the square, outlined in white.
            for (const auto& [x, y] : {std::pair{0.14, 0.22}, {0.86, 0.76}, {0.8, 0.2}}) {
                starPath(cr, s * x, s * y, s * 0.06, s * 0.022);
                outlinedFill(cr, {255, 214, 70}, kWhite, s * 0.012);
            }
            break;
        case 1:  // a speech bubble
            // The bubble body and its tail are both filled white, then only the body is outlined
            // in the ink colour.
            fillRoundRect(cr, s * 0.06, s * 0.18, s * 0.88, s * 0.5, s * 0.2, kWhite);
            cairo_move_to(cr, s * 0.3, s * 0.64);
            cairo_line_to(cr, s * 0.22, s * 0.86);
            cairo_line_to(cr, s * 0.46, s * 0.66);
            cairo_close_path(cr);
            setColor(cr, kWhite);
            cairo_fill(cr);
            strokeRoundRect(cr, s * 0.06, s * 0.18, s * 0.88, s * 0.5, s * 0.2, s * 0.02, ink);
            ok = letter(cr, text, s * 0.28, s / 2, s * 0.43, s * 0.74, ink, kWhite, s * 0.01);
            break;
        default:  // a ribbon
            // The ribbon's two ends lie behind the band in a darker shade; the fifth point steps
            // 0.06 s inward from the outer edge, cutting a notch into each end.
            for (int side : {-1, 1}) {
                const double x = side < 0 ? s * 0.02 : s * 0.98, in = side < 0 ? s * 0.16 : s * 0.84;
                cairo_move_to(cr, x, s * 0.4);
                cairo_line_to(cr, in, s * 0.4);
                cairo_line_to(cr, in, s * 0.66);
                cairo_line_to(cr, x, s * 0.66);
                cairo_line_to(cr, x - side * s * 0.06, s * 0.53);
                cairo_close_path(cr);
                setColor(cr, shaded(ink, -50));
                cairo_fill(cr);
            }
            // The band is drawn after the ends, so it covers their inner parts (ends reach 0.16 s
            // and 0.84 s, band spans 0.1 s to 0.9 s).
            fillRoundRect(cr, s * 0.1, s * 0.32, s * 0.8, s * 0.28, s * 0.03, ink);
            ok = letter(cr, text, s * 0.2, s / 2, s * 0.46, s * 0.7, kWhite, shaded(ink, -40), s * 0.012);
            break;
    }
    // Undoes the tilt, leaving the context as the caller gave it.
    cairo_restore(cr);
    return ok;
}

bool drawPoster(cairo_t* cr, double s, int variant, const std::string& caption) {
    constexpr Rgb kBands[] = {{199, 44, 48}, {40, 110, 90}, {60, 80, 140}, {220, 130, 40}, {120, 70, 50}};
    // The band colour cycles through five; the tilt below alternates with odd and even variants.
    const Rgb band = pick(kBands, variant);
    cairo_save(cr);
    cairo_translate(cr, s / 2, s / 2);
    cairo_rotate(cr, variant % 2 ? 0.07 : -0.07);
    cairo_translate(cr, -s / 2, -s / 2);
    // The shadow is the same card shifted 0.03 s right and down in 25% black, drawn before the
    // paper.
    fillRoundRect(cr, s * 0.14, s * 0.13, s * 0.76, s * 0.8, s * 0.03, {0, 0, 0}, 0.25);  // shadow
    fillRoundRect(cr, s * 0.11, s * 0.1, s * 0.76, s * 0.8, s * 0.03, {252, 248, 236});
    cairo_save(cr);
    // Clipping to the paper's rounded rectangle makes the coloured band's top corners follow the
    // rounding.
    roundRect(cr, s * 0.11, s * 0.1, s * 0.76, s * 0.8, s * 0.03);
    cairo_clip(cr);
    fillRect(cr, s * 0.11, s * 0.1, s * 0.76, s * 0.38, band);
    cairo_restore(cr);
    // The dish sits in the band, its variant shared with the colour choice.
    drawDish(cr, s * 0.49, s * 0.32, s * 0.14, variant);
    // title.size() counts UTF-8 bytes, three per CJK character: the default 今日推荐 is 12 bytes and
    // takes 0.14 s, while a fifth such character drops the size to 0.1 s.
    const std::string title = caption.empty() ? "今日推荐" : caption;
    // Two to four characters read larger than an English line.
    const double size = title.size() <= 12 ? s * 0.14 : s * 0.1;
    // The title is wrapped to 0.7 s and centred in a 0.24 s-tall box; false only when nothing was
    // laid out.
    const bool ok = drawText(cr, title, size, true, shaded(band, -20), s * 0.14, s * 0.52, s * 0.7, s * 0.24);
    fillRect(cr, s * 0.3, s * 0.79, s * 0.38, s * 0.01, band);
    // A red pin with a white glint at the card's top edge.
    fillDisc(cr, s * 0.49, s * 0.1, s * 0.035, {230, 60, 50});  // the pin
    fillDisc(cr, s * 0.48, s * 0.09, s * 0.012, kWhite);
    cairo_restore(cr);
    return ok;
}

// --- frames

void bandClip(cairo_t* cr, double w, double h, double band) {
    // Even-odd between the outer and inner rectangles leaves only the border ring as the clip; the
    // fill rule is reset afterwards because cairo_clip uses the rule that is current when it is
    // called.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, band, band, w - 2 * band, h - 2 * band);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Runs `at(x, y)` at every step along the band's middle line.
template <typename F>
void alongBand(double w, double h, double band, double step, F at) {
    // m is the band's middle line. Top and bottom rows run the full width, corners included; the
    // side columns start one step lower and stop half a step short of the bottom row, so the
    // corners are not visited twice. The 0.01 allows for rounding in x.
    const double m = band / 2;
    for (double x = m; x <= w - m + 0.01; x += step) {
        at(x, m);
        at(x, h - m);
    }
    for (double y = m + step; y < h - m - step / 2; y += step) {
        at(m, y);
        at(w - m, y);
    }
}

void gradientBand(cairo_t* cr, double w, double h, std::initializer_list<Rgb> stops) {
    // A diagonal gradient from the top-left to the bottom-right, painted over the whole current
    // clip.
    setLinearGradient(cr, 0, 0, w, h, stops);
    cairo_paint(cr);
}

}  // namespace

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle) {
    // The unit circle is added under the scaled, rotated matrix; after the restore the path keeps
    // that shape. The new sub-path means no line joins it to any earlier point.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    // Ten vertices alternate outer and inner radius every 36 degrees, starting straight up at
    // -pi/2, giving five points with one at the top.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void drawFrameBorder(cairo_t* cr, double w, double h, FrameStyle style) {
    // The band is a ninth... an eleventh of the shorter side, rounded, but at least 6 px: 480 x
    // 640 gives round(43.6) = 44; 40 x 40 gives round(3.6) = 4, raised to 6.
    const double band = std::max(6.0, std::round(std::min(w, h) / 11));
    // Drawn apart and laid on top, so the holes some borders punch keep what lies under them.
    cairo_push_group(cr);
    // The save scopes the band clip, so the restore below drops it before the group is painted and
    // the edge line drawn.
    cairo_save(cr);
    bandClip(cr, w, h, band);
    switch (style) {
        case FrameStyle::Wood: {
            paintAll(cr, {150, 96, 56});
            // Eight grain lines per side at 0.15 to 0.85 of the band's depth, each a sine wobble
            // of 0.06 band with its own period; the band clip trims them.
            pen(cr, {110, 66, 36}, std::max(1.0, band / 10), 0.7);
            for (double k = 0; k < 8; ++k) {
                const double off = band * (0.15 + 0.1 * k);
                cairo_move_to(cr, 0, off);
                for (double x = 0; x <= w; x += 4) cairo_line_to(cr, x, off + std::sin(x / (17 + k * 3)) * band * 0.06);
                cairo_move_to(cr, 0, h - off);
                for (double x = 0; x <= w; x += 4)
                    cairo_line_to(cr, x, h - off + std::sin(x / (19 + k * 2)) * band * 0.06);
                cairo_move_to(cr, off, 0);
                for (double y = 0; y <= h; y += 4) cairo_line_to(cr, off + std::sin(y / (15 + k * 3)) * band * 0.06, y);
                cairo_move_to(cr, w - off, 0);
                for (double y = 0; y <= h; y += 4)
                    cairo_line_to(cr, w - off + std::sin(y / (21 + k)) * band * 0.06, y);
            }
            cairo_stroke(cr);
            // Diagonal lines from each corner to the band's inner corner mark the mitre joints.
            pen(cr, {80, 46, 24}, 2);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, band, band);
            cairo_move_to(cr, w, 0);
            cairo_line_to(cr, w - band, band);
            cairo_move_to(cr, 0, h);
            cairo_line_to(cr, band, h - band);
            cairo_move_to(cr, w, h);
            cairo_line_to(cr, w - band, h - band);
            cairo_stroke(cr);
            break;
        }
        case FrameStyle::Lace: {
            // Lace swaps the clip for a wider ring, 1.4 band deep, so the scallops that bulge past
            // the band's inner edge stay visible.
            cairo_reset_clip(cr);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_rectangle(cr, band * 1.4, band * 1.4, w - 2.8 * band, h - 2.8 * band);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            // White band, scalloped on its inner edge, with a row of small holes.
            cairo_rectangle(cr, 0, 0, w, h);
            // Even-odd fills only the band between the two rectangles.
            cairo_rectangle(cr, band, band, w - 2 * band, h - 2 * band);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            setColor(cr, {252, 250, 246});
            cairo_fill(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            // Half discs of radius 0.4 band sit on the band's inner edge, each facing inward: on
            // the top edge angles 0 to pi are the lower half in cairo's downward y.
            const double r = band * 0.4;
            for (double x = band + r; x < w - band; x += 2 * r) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, band, r, 0, M_PI);
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, h - band, r, M_PI, 2 * M_PI);
            }
            for (double y = band + r; y < h - band; y += 2 * r) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, band, y, r, -M_PI / 2, M_PI / 2);
                cairo_new_sub_path(cr);
                cairo_arc(cr, w - band, y, r, M_PI / 2, 3 * M_PI / 2);
            }
            setColor(cr, {252, 250, 246});
            cairo_fill(cr);
            // CLEAR erases inside the group, so these holes, radius 0.13 band every 0.7 band along
            // the band's middle, show whatever lies under the frame once the group is painted.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            alongBand(w, h, band, band * 0.7, [&](double x, double y) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, band * 0.13, 0, 2 * M_PI);
            });
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            // A thin grey line traces the lace's outer edge.
            strokeRoundRect(cr, 1, 1, w - 2, h - 2, 2, 1.5, {210, 200, 190});
            break;
        }
        case FrameStyle::Film: {
            paintAll(cr, {24, 22, 22});
            // Sprocket holes of 0.34 band, 1.3 times as tall as wide, repeat every 2.2 hole widths
            // along the top and bottom only.
            const double hole = band * 0.34;
            for (double x = hole; x < w - hole; x += hole * 2.2) {
                fillRoundRect(cr, x, band * 0.2, hole, hole * 1.3, hole * 0.25, {236, 232, 220});
                fillRoundRect(cr, x, h - band * 0.2 - hole * 1.3, hole, hole * 1.3, hole * 0.25, {236, 232, 220});
            }
            break;
        }
        case FrameStyle::Gold: {
            // A four-stop diagonal gradient, then a dark line near the outer edge and a light one
            // near the inner edge.
            gradientBand(cr, w, h, {{250, 226, 140}, {196, 150, 50}, {255, 236, 170}, {170, 120, 40}});
            strokeRoundRect(cr, band * 0.25, band * 0.25, w - band * 0.5, h - band * 0.5, 2, band * 0.1, {140, 96, 30});
            strokeRoundRect(cr, band * 0.75, band * 0.75, w - band * 1.5, h - band * 1.5, 2, band * 0.08, {255, 246, 200});
            break;
        }
        case FrameStyle::Bamboo: {
            paintAll(cr, {120, 170, 80});
            const double step = band * 2.4;
            pen(cr, {70, 120, 50}, std::max(1.5, band * 0.12));
            // Node lines every 2.4 band: on the top and bottom rows they run across the band
            // vertically, on the sides horizontally.
            alongBand(w, h, band, step, [&](double x, double y) {
                const bool across = y < band || y > h - band;
                cairo_move_to(cr, across ? x : x - band / 2, across ? y - band / 2 : y);
                cairo_line_to(cr, across ? x : x + band / 2, across ? y + band / 2 : y);
            });
            cairo_stroke(cr);
            pen(cr, {190, 225, 140}, std::max(1.0, band * 0.08), 0.8);
            cairo_rectangle(cr, band * 0.3, band * 0.3, w - band * 0.6, h - band * 0.6);
            cairo_stroke(cr);
            break;
        }
        case FrameStyle::Tile: {
            paintAll(cr, {246, 246, 250});
            // Cells are half a band square; every other cell in a checkerboard gets a diamond, all
            // filled in one go.
            const double t = band / 2;
            for (double y = 0; y < h; y += t)
                for (double x = 0; x < w; x += t) {
                    if ((int(x / t) + int(y / t)) % 2) continue;
                    cairo_move_to(cr, x + t / 2, y + t * 0.1);
                    cairo_line_to(cr, x + t * 0.9, y + t / 2);
                    cairo_line_to(cr, x + t / 2, y + t * 0.9);
                    cairo_line_to(cr, x + t * 0.1, y + t / 2);
                    cairo_close_path(cr);
                }
            setColor(cr, {50, 100, 180});
            cairo_fill(cr);
            break;
        }
        case FrameStyle::Paper: {  // rice paper torn along the photo's edge
            paintAll(cr, {244, 236, 214});
            // A fixed seed makes the same size tear the same way on every run.
            uint32_t seed = 3;
            auto jag = [&seed, band] {
                // A linear congruential step; bits 8 to 15 scale the tear depth to 0 .. 0.3 band.
                seed = seed * 1103515245u + 12345u;
                return band * 0.3 * ((seed >> 8 & 0xff) / 255.0);
            };
            // Steps of a third of the band, at least 2 px, walk clockwise around the inner edge,
            // each point pushed a random depth out into the band.
            const double step = std::max(2.0, band / 3);
            cairo_move_to(cr, band, band);
            for (double x = band; x < w - band; x += step) cairo_line_to(cr, x, band - jag());
            for (double y = band; y < h - band; y += step) cairo_line_to(cr, w - band + jag(), y);
            for (double x = w - band; x > band; x -= step) cairo_line_to(cr, x, h - band + jag());
            for (double y = h - band; y > band; y -= step) cairo_line_to(cr, band - jag(), y);
            cairo_close_path(cr);
            // Clearing the torn shape inside the group removes the paper there, so the photo
            // underneath shows through the ragged edge.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            break;
        }
        case FrameStyle::Dots: {
            paintAll(cr, {246, 160, 170});
            // White dots of radius 0.2 band every 0.8 band along the middle line.
            alongBand(w, h, band, band * 0.8, [&](double x, double y) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, band * 0.2, 0, 2 * M_PI);
            });
            setColor(cr, kWhite);
            cairo_fill(cr);
            break;
        }
        case FrameStyle::Grid: {
            paintAll(cr, kWhite);
            const double t = band / 3;
            // Stripes a third of a band wide at 50% red in both directions; where they cross, the
            // two layers give a darker square.
            for (double x = 0; x < w; x += 2 * t) fillRect(cr, x, 0, t, h, {210, 50, 50}, 0.5);
            for (double y = 0; y < h; y += 2 * t) fillRect(cr, 0, y, w, t, {210, 50, 50}, 0.5);
            break;
        }
        case FrameStyle::Ribbon: {
            paintAll(cr, kWhite);
            const double t = band * 0.5;
            // Parallelograms slanting 45 degrees, half a band wide with equal gaps; starting at x
            // = -h lets the slant reach the left edge at the bottom.
            for (double x = -h; x < w + h; x += 2 * t) {
                cairo_move_to(cr, x, 0);
                cairo_line_to(cr, x + t, 0);
                cairo_line_to(cr, x + t + h, h);
                cairo_line_to(cr, x + h, h);
                cairo_close_path(cr);
            }
            setColor(cr, {230, 70, 90});
            cairo_fill(cr);
            break;
        }
        case FrameStyle::Night: {
            gradientBand(cr, w, h, {{20, 30, 70}, {40, 50, 110}, {16, 20, 50}});
            // A fixed seed keeps the stars the same for a given size; their count is (w + h) / 6,
            // for 480 x 640 that is 186.
            uint32_t seed = 7;
            auto next = [&seed] {
                seed = seed * 1103515245u + 12345u;
                return (seed >> 8 & 0xffff) / 65535.0;
            };
            for (int i = 0; i < int((w + h) / 6); ++i) {
                const double x = next() * w, y = next() * h, r = band * (0.04 + 0.08 * next());
                starPath(cr, x, y, r * 2, r * 0.8);
            }
            setColor(cr, {255, 240, 170});
            cairo_fill(cr);
            // The moon is two circles under even-odd filling: the offset second circle cuts a bite
            // out of the first, leaving a crescent in the top-right corner.
            cairo_new_sub_path(cr);
            cairo_arc(cr, w - band / 2, band / 2, band * 0.34, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc_negative(cr, w - band / 2 + band * 0.14, band / 2 - band * 0.1, band * 0.3, 2 * M_PI, 0);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            break;
        }
    }
    cairo_restore(cr);
    // Popping the group and painting it lays the whole border over what was already drawn, with
    // the cleared spots left clear.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    // A thin line where the border meets the photo.
    cairo_rectangle(cr, band - 0.5, band - 0.5, w - 2 * band + 1, h - 2 * band + 1);
    // A 1-px line at 25% black; the half-pixel offset puts it on pixel centres so it stays sharp.
    pen(cr, {0, 0, 0}, 1, 0.25);
    cairo_stroke(cr);
}

void drawDish(cairo_t* cr, double cx, double cy, double r, int variant) {
    // A shadow disc shifted down and right, the plate over it, a rim ring at 0.78 r, and the food
    // inside f = 0.68 r.
    cairo_new_path(cr);
    cairo_arc(cr, cx + r * 0.05, cy + r * 0.07, r, 0, 2 * M_PI);
    setColor(cr, {0, 0, 0}, 0.18);
    cairo_fill(cr);
    fillDisc(cr, cx, cy, r, {250, 250, 246});
    cairo_arc(cr, cx, cy, r * 0.78, 0, 2 * M_PI);
    pen(cr, {214, 210, 200}, std::max(1.0, r * 0.03));
    cairo_stroke(cr);
    const double f = r * 0.68;
    // The seed comes from the variant, so a variant always lays out its food the same way: variant
    // 2 gives 11 + 2 * 97 = 205.
    uint32_t seed = 11u + uint32_t(variant) * 97u;
    auto next = [&seed] {
        // Each call advances a linear congruential state and returns 16 of its bits as a value in
        // 0 .. 1.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8 & 0xffff) / 65535.0;
    };
    // Negative variants fold into 0 .. kDishKinds - 1 like the others.
    const int kind = ((variant % kDishKinds) + kDishKinds) % kDishKinds;
    switch (kind) {
        case 0:  // noodles in broth, egg and greens
            fillDisc(cr, cx, cy, f, {214, 150, 80});
            pen(cr, {250, 224, 140}, std::max(1.0, f * 0.07));
            // Seven noodle arcs of 3.5 rad each at random spots and radii over the broth.
            for (int i = 0; i < 7; ++i) {
                const double a = next() * 2 * M_PI, d = f * 0.5 * next();
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx + d * std::cos(a), cy + d * std::sin(a), f * (0.2 + 0.25 * next()), a, a + 3.5);
            }
            cairo_stroke(cr);
            // The egg: a white disc with a yolk, then nine green flecks.
            fillDisc(cr, cx + f * 0.35, cy - f * 0.3, f * 0.26, kWhite);
            fillDisc(cr, cx + f * 0.35, cy - f * 0.3, f * 0.13, {250, 180, 40});
            for (int i = 0; i < 9; ++i)
                fillDisc(cr, cx + f * (next() - 0.5) * 1.3, cy + f * (next() - 0.5) * 1.3, f * 0.06, {80, 170, 70});
            break;
        case 1:  // salad
            // Nine leaves alternate two greens, tilted at random, then tomatoes and yellow pieces
            // on top.
            for (int i = 0; i < 9; ++i) {
                const Rgb leaf = i % 2 ? Rgb{110, 180, 70} : Rgb{70, 150, 60};
                ellipse(cr, cx + f * (next() - 0.5) * 1.1, cy + f * (next() - 0.5) * 1.1, f * 0.3, f * 0.17,
                        next() * M_PI);
                setColor(cr, leaf);
                cairo_fill(cr);
            }
            for (int i = 0; i < 4; ++i)
                fillDisc(cr, cx + f * (next() - 0.5) * 1.0, cy + f * (next() - 0.5) * 1.0, f * 0.16, {226, 50, 40});
            for (int i = 0; i < 3; ++i)
                fillDisc(cr, cx + f * (next() - 0.5) * 1.0, cy + f * (next() - 0.5) * 1.0, f * 0.12, {250, 220, 90});
            break;
        case 2:  // rice with glossy braised pork and a bok choy
            // Angles pi/2 to 3 pi/2 trace the left half, closed into a half disc of rice; sixty
            // small grains dot it.
            cairo_arc(cr, cx, cy, f, M_PI * 0.5, M_PI * 1.5);
            cairo_close_path(cr);
            setColor(cr, {255, 248, 230});
            cairo_fill(cr);
            for (int i = 0; i < 60; ++i) {
                ellipse(cr, cx - f * 0.9 * next(), cy + f * (next() - 0.5) * 1.5, f * 0.06, f * 0.03, next() * M_PI);
                setColor(cr, {232, 222, 196});
                cairo_fill(cr);
            }
            // The right half gets a 50% brown glaze, then seven pieces of pork with a light top
            // layer and a small highlight.
            cairo_arc(cr, cx, cy, f, -M_PI * 0.5, M_PI * 0.5);
            cairo_close_path(cr);
            setColor(cr, {150, 70, 30}, 0.5);
            cairo_fill(cr);
            for (int i = 0; i < 7; ++i) {
                const double x = cx + f * (0.08 + 0.5 * next()), y = cy + f * (-0.62 + 1.1 * next());
                fillRoundRect(cr, x, y, f * 0.3, f * 0.28, f * 0.07, {130, 48, 22});
                fillRoundRect(cr, x, y, f * 0.3, f * 0.09, f * 0.04, {236, 200, 160});  // the fat layer
                fillRoundRect(cr, x + f * 0.05, y + f * 0.13, f * 0.1, f * 0.05, f * 0.02, {220, 130, 90});
            }
            // Two tilted leaves at the top form the bok choy.
            for (int side : {-1, 1}) {
                ellipse(cr, cx + f * 0.05 * side, cy - f * 0.72, f * 0.14, f * 0.26, side * 0.5);
                setColor(cr, {90, 170, 70});
                cairo_fill(cr);
            }
            break;
        case 3:  // a cake with strawberries
            // Pink top, a darker rim ring, six heart strawberries at 60-degree steps on a ring of
            // 0.6 f, and a chocolate centre.
            fillDisc(cr, cx, cy, f, {250, 214, 220});
            cairo_arc(cr, cx, cy, f, 0, 2 * M_PI);
            pen(cr, {240, 170, 180}, std::max(1.0, f * 0.08));
            cairo_stroke(cr);
            for (int i = 0; i < 6; ++i) {
                const double a = i * M_PI / 3;
                heartPath(cr, cx + f * 0.6 * std::cos(a), cy + f * 0.6 * std::sin(a), f * 0.16);
                setColor(cr, {220, 40, 60});
                cairo_fill(cr);
            }
            fillDisc(cr, cx, cy, f * 0.2, {120, 70, 40});
            break;
        default:
            // Kinds from 4 up are drawn by drawMoreFood, which gets the food radius, the folded
            // kind and the raw variant.
            drawMoreFood(cr, cx, cy, f, kind, variant);
            break;
    }
}

void drawTablePhoto(cairo_t* cr, double w, double h, int variant) {
    gradientBand(cr, w, h, {{196, 150, 104}, {160, 112, 72}});
    // Plank seams every fifth of the height, at least 8 px apart and at least 1 px thick; the
    // dish's radius is 0.34 of the shorter side.
    const double plank = std::max(8.0, h / 5);
    for (double y = plank; y < h; y += plank) fillRect(cr, 0, y, w, std::max(1.0, h / 120), {120, 80, 50}, 0.6);
    drawDish(cr, w / 2, h / 2, std::min(w, h) * 0.34, variant);
}

void drawAppIcon(cairo_t* cr, double s, int variant) {
    constexpr Rgb kFaces[] = {{214, 64, 58}, {246, 136, 40}, {60, 140, 210}, {70, 160, 100}, {150, 90, 180},
                              {199, 44, 48}};
    // Six designs, each with its own face colour; the folded index chooses both.
    const int v = ((variant % 6) + 6) % 6;
    const Rgb face = kFaces[v];
    // A rounded square with corners of 0.22 s and a vertical gradient between two shades of the
    // face colour; white is then set for the glyph.
    roundRect(cr, 0, 0, s, s, s * 0.22);
    setLinearGradient(cr, 0, 0, 0, s, {shaded(face, 30), shaded(face, -20)});
    cairo_fill(cr);
    setColor(cr, kWhite);
    switch (v) {
        case 0:  // an open recipe book
            // Two mirrored curved pages meet at the spine on the middle line, with three pairs of
            // face-coloured text lines.
            for (int side : {-1, 1}) {
                cairo_move_to(cr, s * 0.5, s * 0.32);
                cairo_curve_to(cr, s * (0.5 + side * 0.1), s * 0.26, s * (0.5 + side * 0.22), s * 0.26,
                               s * (0.5 + side * 0.28), s * 0.3);
                cairo_line_to(cr, s * (0.5 + side * 0.28), s * 0.74);
                cairo_curve_to(cr, s * (0.5 + side * 0.22), s * 0.7, s * (0.5 + side * 0.1), s * 0.7, s * 0.5, s * 0.76);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
            pen(cr, face, s * 0.025);
            for (double y : {0.4, 0.48, 0.56}) {
                cairo_move_to(cr, s * 0.29, s * y);
                cairo_line_to(cr, s * 0.44, s * (y + 0.02));
                cairo_move_to(cr, s * 0.56, s * (y + 0.02));
                cairo_line_to(cr, s * 0.71, s * y);
            }
            cairo_stroke(cr);
            break;
        case 1:  // a take-away bag
            fillRoundRect(cr, s * 0.26, s * 0.36, s * 0.48, s * 0.4, s * 0.05, kWhite);
            // The handle is the upper half of a circle stroked on top of the bag.
            cairo_arc(cr, s * 0.5, s * 0.36, s * 0.12, M_PI, 2 * M_PI);
            pen(cr, kWhite, s * 0.05);
            cairo_stroke(cr);
            drawDish(cr, s * 0.5, s * 0.56, s * 0.1, 0);
            break;
        case 2:  // a coupon ticket
            cairo_rectangle(cr, s * 0.2, s * 0.32, s * 0.6, s * 0.36);
            cairo_new_sub_path(cr);
            // Each arc is centred on a ticket side, and the negative direction traces the half
            // inside the ticket; with even-odd those halves are cut out as notches.
            cairo_arc_negative(cr, s * 0.2, s * 0.5, s * 0.07, M_PI / 2, -M_PI / 2);
            cairo_new_sub_path(cr);
            cairo_arc_negative(cr, s * 0.8, s * 0.5, s * 0.07, -M_PI / 2, M_PI / 2);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            setColor(cr, kWhite);
            cairo_fill(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            // The glyph is centred in the ticket's own rectangle in the face colour.
            drawText(cr, "券", s * 0.22, true, face, s * 0.2, s * 0.32, s * 0.6, s * 0.36);
            break;
        case 3:  // a grid of apps
            // Two by two tiles: i % 2 picks the column and i / 2 the row; the last tile is 60%
            // white.
            for (int i = 0; i < 4; ++i)
                fillRoundRect(cr, s * (0.24 + (i % 2) * 0.28), s * (0.24 + (i / 2) * 0.28), s * 0.22, s * 0.22,
                              s * 0.05, kWhite, i == 3 ? 0.6 : 1.0);
            break;
        case 4:  // a camera
            fillRoundRect(cr, s * 0.2, s * 0.34, s * 0.6, s * 0.4, s * 0.07, kWhite);
            fillRoundRect(cr, s * 0.38, s * 0.27, s * 0.22, s * 0.1, s * 0.03, kWhite);
            fillDisc(cr, s * 0.5, s * 0.54, s * 0.14, face);
            fillDisc(cr, s * 0.5, s * 0.54, s * 0.08, kWhite);
            break;
        default:  // a ribboned medal with a dish: the campaign's badge
            // The ribbon tails are filled before the medal disc, so the disc covers their tops.
            for (int side : {-1, 1}) {  // the two tails of the ribbon
                cairo_move_to(cr, s * (0.5 + side * 0.14), s * 0.56);
                cairo_line_to(cr, s * (0.5 + side * 0.22), s * 0.86);
                cairo_line_to(cr, s * (0.5 + side * 0.1), s * 0.8);
                cairo_line_to(cr, s * (0.5 + side * 0.04), s * 0.9);
                cairo_line_to(cr, s * 0.5, s * 0.6);
                cairo_close_path(cr);
            }
            setColor(cr, {255, 214, 90});
            cairo_fill(cr);
            fillDisc(cr, s * 0.5, s * 0.44, s * 0.27, {255, 214, 90});
            // The medal always shows dish variant 3.
            drawDish(cr, s * 0.5, s * 0.44, s * 0.2, 3);
            break;
    }
}

bool drawBanner(cairo_t* cr, double w, double h, Rgb tint, const std::string& title, const std::string& line,
                int variant) {
    // A diagonal gradient between a lighter and a darker shade of the tint, then five soft white
    // circles alternating near the top and bottom.
    gradientBand(cr, w, h, {shaded(tint, 40), tint, shaded(tint, -30)});
    // Soft light circles give the ground some depth.
    for (int i = 0; i < 5; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * (0.1 + 0.22 * i), h * (i % 2 ? 0.2 : 0.85), std::min(w, h) * (0.2 + 0.05 * i), 0,
                  2 * M_PI);
    }
    setColor(cr, kWhite, 0.1);
    cairo_fill(cr);
    // Wider than twice the height counts as a strip: 720 x 200 does, 600 x 800 does not.
    if (w > h * 2) {  // a strip: the dish at the left, the words beside it
        drawDish(cr, h * 0.62, h / 2, h * 0.4, variant);
        const double x = h * 1.2;
        // drawText runs before `&& ok`, so every text is drawn even after an earlier one failed,
        // and the result is false if any failed.
        bool ok = drawText(cr, title, h * 0.34, true, kWhite, x, h * 0.06, w - x - h * 0.2, h * 0.5, true);
        ok = drawText(cr, line, h * 0.22, false, {255, 244, 230}, x, h * 0.54, w - x - h * 0.2, h * 0.36, true) && ok;
        return ok;
    }
    // The tall layout stacks the dish, the title, the line and a white button with a label in the
    // tint.
    drawDish(cr, w / 2, h * 0.38, std::min(w, h) * 0.32, variant);
    bool ok = drawText(cr, title, w * 0.1, true, kWhite, w * 0.05, h * 0.64, w * 0.9, h * 0.12);
    ok = drawText(cr, line, w * 0.05, false, {255, 244, 230}, w * 0.08, h * 0.77, w * 0.84, h * 0.1) && ok;
    fillRoundRect(cr, w * 0.3, h * 0.88, w * 0.4, h * 0.06, h * 0.03, kWhite);
    ok = drawText(cr, "立即参加", w * 0.05, true, tint, w * 0.3, h * 0.88, w * 0.4, h * 0.06) && ok;
    return ok;
}

bool drawText(cairo_t* cr, const std::string& text, double pixelSize, bool bold, Rgb color, double x, double y,
              double w, double h, bool leftAligned, double lineSpacing) {
    // The layout wraps at w; Pango aligns each line horizontally inside that width, and text
    // taller than h is drawn anyway, not clipped.
    PangoLayout* layout = layoutFor(cr, text, pixelSize, bold, w, leftAligned, lineSpacing);
    if (!layout) return false;
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // False only when nothing was laid out, for example for empty text; the layout is drawn either
    // way.
    const bool laidOut = logical.height > 0;
    // Centre the drawn glyphs, not the line box: a badge's two glyphs sit in its middle.
    const double top = y + (h - ink.height) / 2 - ink.y;
    // With y = 100, h = 40, ink.height = 20 and ink.y = 5, top = 100 + 10 - 5 = 105, so the ink
    // spans 110 to 130, centred in 100 to 140.
    cairo_move_to(cr, x, top);
    setColor(cr, color);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return laidOut;
}

bool drawSticker(cairo_t* cr, double side, StickerKind kind, int variant, const std::string& caption) {
    // The save and restore keep each design's matrix, clip and paint settings from reaching the
    // caller.
    cairo_save(cr);
    bool ok = true;
    switch (kind) {
        case StickerKind::Smoke: ok = drawSmoke(cr, side, variant, caption); break;
        case StickerKind::Cartoon: ok = drawCartoon(cr, side, variant); break;
        case StickerKind::Words: ok = drawWords(cr, side, variant, caption); break;
        case StickerKind::Poster: ok = drawPoster(cr, side, variant, caption); break;
    }
    cairo_restore(cr);
    // A context in an error state also fails the sticker, even when the design itself reported
    // success.
    return ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

bool drawStickerTile(cairo_t* cr, double side, StickerKind kind, int variant, const std::string& caption) {
    // Smoke stickers get a dark backdrop so their white steam shows; the other kinds get a paper
    // colour.
    paintAll(cr, kind == StickerKind::Smoke ? Rgb{96, 78, 70} : Rgb{246, 243, 233});
    // The pad is 5% of the side, rounded: a 200 px tile draws a 180 px sticker 10 px in from each
    // edge.
    const double pad = std::round(side * 0.05);
    cairo_save(cr);
    cairo_translate(cr, pad, pad);
    const bool ok = drawSticker(cr, side - 2 * pad, kind, variant, caption);
    cairo_restore(cr);
    return ok;
}

std::optional<Picture> paintPicture(int width, int height, bool opaque, const Painter& painter, Rgb ground) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    // An impossible size leaves the surface in an error state, caught here before any drawing.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    // A painter that reports failure yields no picture at all.
    if (!painter(cr.get())) return std::nullopt;
    // Flushes pending drawing so the pixel data read below is complete.
    cairo_surface_flush(surface.get());

    // Opaque pictures have 3 bytes per pixel, RGB; others 4, RGBA.
    Picture picture{width, height, opaque ? 3 : 4, {}};
    picture.pixels.reserve(static_cast<size_t>(width) * height * picture.channels);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // Rows are addressed by the surface stride, which can be wider than width * 4; each pixel
        // is read as a native 32-bit word, so the shifts below find alpha, red, green and blue
        // whatever the byte order.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            // Cairo's ARGB32 stores colour premultiplied by alpha; a is that alpha.
            const uint32_t a = p >> 24;
            auto straight = [a](uint32_t c) -> uint8_t {
                // Undoes the premultiplication with rounding: c = 64 at a = 128 gives (16320 + 64)
                // / 128 = 128. The min caps anything above 255, and a fully clear pixel becomes
                // black.
                return a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            const uint8_t rgb[3] = {straight((p >> 16) & 0xff), straight((p >> 8) & 0xff), straight(p & 0xff)};
            if (opaque) {
                // Anything left clear would come out black: lay it on the ground colour instead.
                const double k = a / 255.0;
                // Blends over the ground: a red pixel (255, 0, 0) at a = 128 on a white ground
                // gives k = 0.502, so red stays 255 and green and blue become round(255 * 0.498) =
                // 127.
                picture.pixels.push_back(static_cast<uint8_t>(std::lround(rgb[0] * k + ground.r * (1 - k))));
                picture.pixels.push_back(static_cast<uint8_t>(std::lround(rgb[1] * k + ground.g * (1 - k))));
                picture.pixels.push_back(static_cast<uint8_t>(std::lround(rgb[2] * k + ground.b * (1 - k))));
            } else {
                // Transparent pictures keep straight colour and the original alpha.
                picture.pixels.insert(picture.pixels.end(), rgb, rgb + 3);
                picture.pixels.push_back(static_cast<uint8_t>(a));
            }
        }
    }
    return picture;
}

}  // namespace resgen
