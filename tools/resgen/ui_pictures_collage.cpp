/*
 * Builds the collage screen's pictures as recipes, each holding a bundle file name, a pixel size,
 * an opaque flag and a painter lambda that draws onto a cairo context. Small factories capture
 * their options by value, so a painter can run after its factory has returned. collageRecipes
 * gathers the tabs, buttons, phone frames, hint bubble, arrows and "none" tile in a fixed order,
 * then appends ten patterned ".jpg" backgrounds drawn by drawCollageBackground. A painter returns
 * false only when its label's layout fails or yields no line height.
 */
#include "tools/resgen/ui_pictures_collage.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "tools/resgen/paint.h"

namespace resgen {
namespace {

constexpr Rgb kRed{199, 44, 48};
constexpr Rgb kDeepRed{160, 28, 32};
constexpr Rgb kPale{216, 161, 160};
constexpr Rgb kInk{70, 62, 58};

// Centres words in the box (x, y, w, h) and reports whether the layout had any height. Pango wraps
// and centres the words across width w starting at x. Vertical centring uses the ink extents, not
// the logical ones.
bool text(cairo_t* cr, const std::string& words, double size, Rgb c, double x, double y, double w, double h) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    if (!layout) return false;
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting off, glyph outlines and advances are not snapped to whole pixels.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The layout caches its context, so it must be told the options changed before they take
    // effect.
    pango_layout_context_changed(layout);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei");
    // The size is absolute, in device pixels, scaled into Pango units.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, int(w * PANGO_SCALE));
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, words.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Puts the middle of the ink box at the middle of the box. For example, with h = 56,
    // ink.height = 20 and ink.y = 8, the origin moves to y + 10, so the ink spans y + 18 to y +
    // 38.
    cairo_move_to(cr, x, y + (h - ink.height) / 2 - ink.y);
    setColor(cr, c);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return logical.height > 0;
}

// One of the three joined tabs (142 x 62): 0 left, 1 centre, 2 right; "over" is filled.
CollageRecipe tabFace(const std::string& name, int part, bool over) {
    // Only the outer corners are rounded, so the three parts butt into one pill: left rounds its
    // left side, right its right side, and the centre is a plain rectangle. The 2 to 3 pixel inset
    // keeps the 2-pixel outline inside the surface.
    return {name, 142, 62, false, [part, over](cairo_t* cr) {
                const double r = 12, x = 2, y = 3, w = 138, h = 56;
                cairo_new_sub_path(cr);
                if (part == 0) {
                    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
                    cairo_line_to(cr, x + w, y);
                    cairo_line_to(cr, x + w, y + h);
                    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
                } else if (part == 2) {
                    // The path starts at the square top-left corner; cairo_arc then adds a line
                    // from there to the start of the arc.
                    cairo_move_to(cr, x, y);
                    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
                    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
                    cairo_line_to(cr, x, y + h);
                } else {
                    cairo_rectangle(cr, x, y, w, h);
                }
                cairo_close_path(cr);
                // The filled ("over") tab uses full red at 1, and the idle tab uses deep red at
                // 0.35.
                setColor(cr, over ? kRed : kDeepRed, over ? 1 : 0.35);
                // Preserving the path lets the same outline take the pale stroke.
                cairo_fill_preserve(cr);
                setColor(cr, kPale);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                return true;
            }};
}

// A round zoom button (60 x 60) with a plus or a minus.
CollageRecipe zoomFace(const std::string& name, bool plus, bool over) {
    // A radius of 27 in a 60-pixel square leaves a 3-pixel margin. The horizontal bar is always
    // drawn; the vertical bar is added only for plus.
    return {name, 60, 60, false, [plus, over](cairo_t* cr) {
                cairo_arc(cr, 30, 30, 27, 0, 2 * M_PI);
                setColor(cr, over ? kDeepRed : kRed);
                cairo_fill(cr);
                setColor(cr, kWhite);
                cairo_set_line_width(cr, 5);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_move_to(cr, 17, 30);
                cairo_line_to(cr, 43, 30);
                if (plus) {
                    cairo_move_to(cr, 30, 17);
                    cairo_line_to(cr, 30, 43);
                }
                cairo_stroke(cr);
                return true;
            }};
}

// The change-layout button (170 x 60): two turning arrows and its word.
CollageRecipe changeFace(const std::string& name, bool over) {
    return {name, 170, 60, false, [over](cairo_t* cr) {
                roundRect(cr, 2, 2, 166, 56, 14);
                setColor(cr, over ? kDeepRed : kRed);
                cairo_fill(cr);
                setColor(cr, kWhite);
                cairo_set_line_width(cr, 4);
                // Each arc stops 0.3 radians short of the horizontal axis on both ends, leaving
                // two gaps between the upper and lower halves. The label box starts at 56 and is
                // 110 wide, so it ends 2 pixels before the right edge.
                cairo_arc(cr, 34, 30, 14, 0.3, M_PI - 0.3);
                cairo_stroke(cr);
                cairo_arc(cr, 34, 30, 14, M_PI + 0.3, 2 * M_PI - 0.3);
                cairo_stroke(cr);
                return text(cr, "换一换", 26, kWhite, 56, 2, 110, 56);
            }};
}

// A phone (60 x 90) leaning to one side: the hint's two frames.
CollageRecipe phoneFrame(const std::string& name, double lean) {
    return {name, 60, 90, false, [lean](cairo_t* cr) {
                // Translating to the centre before rotating tilts the phone about its middle; the
                // leans of -0.25 and 0.25 radians give mirrored frames.
                cairo_translate(cr, 30, 45);
                cairo_rotate(cr, lean);
                roundRect(cr, -17, -34, 34, 68, 6);
                setColor(cr, kWhite);
                cairo_fill(cr);
                cairo_rectangle(cr, -13, -26, 26, 48);
                setColor(cr, kInk);
                cairo_fill(cr);
                // The home dot sits at y = 28, below the screen, which ends at y = 22.
                cairo_arc(cr, 0, 28, 2.5, 0, 2 * M_PI);
                cairo_fill(cr);
                return true;
            }};
}

// A free collage arrow (60 x 80) pointing left or right.
CollageRecipe arrowFace(const std::string& name, bool left, bool over) {
    return {name, 60, 80, false, [left, over](cairo_t* cr) {
                roundRect(cr, 4, 4, 52, 72, 10);
                setColor(cr, kDeepRed, over ? 0.85 : 0.45);
                cairo_fill(cr);
                setColor(cr, kWhite);
                cairo_set_line_width(cr, 6);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                // The chevron tips mirror around x = 30: left has its tip at 20 and its back at
                // 38, right has its tip at 40 and its back at 22.
                const double tip = left ? 20 : 40, back = left ? 38 : 22;
                cairo_move_to(cr, back, 22);
                cairo_line_to(cr, tip, 40);
                cairo_line_to(cr, back, 58);
                cairo_stroke(cr);
                return true;
            }};
}

}  // namespace

// The tone pair is chosen by n % 10 and the pattern by n % 5, so for n from 0 to 9 each pattern
// appears twice with different tones (n and n + 5). The pattern unit is a twelfth of the width.
void drawCollageBackground(cairo_t* cr, int n, double w, double h) {
    struct Pair {
        Rgb a, b;
    };
    const Pair tones[] = {{Rgb{244, 236, 220}, Rgb{226, 208, 184}}, {Rgb{232, 244, 236}, Rgb{190, 222, 200}},
                          {Rgb{252, 234, 236}, Rgb{236, 178, 184}}, {Rgb{230, 238, 250}, Rgb{176, 198, 232}},
                          {Rgb{250, 246, 224}, Rgb{236, 214, 140}}, {Rgb{238, 232, 246}, Rgb{200, 184, 226}},
                          {Rgb{240, 240, 236}, Rgb{120, 116, 108}}, {Rgb{226, 246, 246}, Rgb{120, 196, 200}},
                          {Rgb{252, 240, 228}, Rgb{224, 120, 80}},  {Rgb{236, 244, 224}, Rgb{150, 180, 110}}};
    const Pair& t = tones[n % 10];
    setColor(cr, t.a);
    cairo_paint(cr);
    const double u = w / 12;  // pattern unit
    setColor(cr, t.b);
    switch (n % 5) {
        case 0:  // diagonal stripes
            cairo_set_line_width(cr, u / 3);
            // Each stripe falls at 45 degrees from (x, 0) to (x + h, h). Starting at -h makes
            // stripes that begin left of the surface still cover the lower-left corner.
            for (double x = -h; x < w + h; x += u) {
                cairo_move_to(cr, x, 0);
                cairo_line_to(cr, x + h, h);
            }
            cairo_stroke(cr);
            break;
        case 1:  // dots
            for (double y = u / 2; y < h; y += u)
                for (double x = (int(y / u) % 2 ? u : u / 2); x < w; x += u) {
                    // A new sub-path stops each circle from being joined to the last one by a
                    // line.
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, x, y, u / 5, 0, 2 * M_PI);
                }
            cairo_fill(cr);
            break;
        case 2:  // checks
            for (double y = 0; y < h; y += u)
                for (double x = (int(y / u) % 2 ? u : 0); x < w; x += 2 * u) cairo_rectangle(cr, x, y, u, u);
            cairo_fill(cr);
            break;
        case 3:  // waves
            cairo_set_line_width(cr, u / 4);
            for (double y = u / 2; y < h + u; y += u) {
                cairo_move_to(cr, 0, y);
                // The sine has a period of 2u and an amplitude of u/4, sampled every u/4. The rows
                // run to h + u so the bottom edge is covered too.
                for (double x = 0; x <= w; x += u / 4) cairo_line_to(cr, x, y + std::sin(x / u * M_PI) * u / 4);
            }
            cairo_stroke(cr);
            break;
        default:  // a frame of squares round a plain middle
            // The top and bottom rows are squares 3u/4 wide, inset u/8 in each cell. The side
            // columns run only from u to h - u, so the corner cells are not drawn twice.
            for (double x = 0; x < w; x += u) {
                cairo_rectangle(cr, x + u / 8, u / 8, u * 3 / 4, u * 3 / 4);
                cairo_rectangle(cr, x + u / 8, h - u * 7 / 8, u * 3 / 4, u * 3 / 4);
            }
            for (double y = u; y < h - u; y += u) {
                cairo_rectangle(cr, u / 8, y + u / 8, u * 3 / 4, u * 3 / 4);
                cairo_rectangle(cr, w - u * 7 / 8, y + u / 8, u * 3 / 4, u * 3 / 4);
            }
            cairo_fill(cr);
            break;
    }
}

// The names are the files the screens load. The tabs, buttons and arrows come as idle and "_over"
// pairs.
std::vector<CollageRecipe> collageRecipes() {
    std::vector<CollageRecipe> list;
    list.push_back(tabFace("pintu_left.png", 0, false));
    list.push_back(tabFace("pintu_left_over.png", 0, true));
    list.push_back(tabFace("pintu_center.png", 1, false));
    list.push_back(tabFace("pintu_center_over.png", 1, true));
    list.push_back(tabFace("pintu_right.png", 2, false));
    list.push_back(tabFace("pintu_right_over.png", 2, true));
    list.push_back(zoomFace("larger.png", true, false));
    list.push_back(zoomFace("larger_over.png", true, true));
    list.push_back(zoomFace("smaller.png", false, false));
    list.push_back(zoomFace("smaller_over.png", false, true));
    list.push_back(changeFace("change.png", false));
    list.push_back(changeFace("change_over.png", true));
    list.push_back(phoneFrame("shake1.png", -0.25));
    list.push_back(phoneFrame("shake2.png", 0.25));
    // The hint bubble (150 x 85 points); its phone sits at (25, 10), the words beside it.
    list.push_back({"shaketishibg.png", 300, 170, false, [](cairo_t* cr) {
                        roundRect(cr, 2, 2, 296, 166, 20);
                        setColor(cr, Rgb{40, 34, 32}, 0.78);
                        cairo_fill(cr);
                        return text(cr, "摇一摇\n换个布局", 28, kWhite, 120, 20, 170, 130);
                    }});
    list.push_back(arrowFace("puzzle_free_left.png", true, false));
    list.push_back(arrowFace("puzzle_free_left_over.png", true, true));
    list.push_back(arrowFace("puzzle_free_right.png", false, false));
    list.push_back(arrowFace("puzzle_free_right_over.png", false, true));
    // The strip's "none" cell: a white tile crossed out.
    list.push_back({"beauty_noframe.png", 100, 100, true, [](cairo_t* cr) {
                        setColor(cr, kWhite);
                        cairo_paint(cr);
                        setColor(cr, kPale);
                        cairo_set_line_width(cr, 8);
                        cairo_arc(cr, 50, 50, 30, 0, 2 * M_PI);
                        cairo_move_to(cr, 29, 71);
                        cairo_line_to(cr, 71, 29);
                        cairo_stroke(cr);
                        return true;
                    }});
    // The ".jpg" names make these backgrounds JPEG files, which carry no alpha, hence the opaque
    // flag. n is captured by value so each painter keeps its own pattern.
    for (int n = 0; n < 10; ++n) {
        list.push_back({"puzzlebgimage_" + std::to_string(n) + ".jpg", kCollageBackgroundWidth,
                        kCollageBackgroundHeight, true, [n](cairo_t* cr) {
                            drawCollageBackground(cr, n, kCollageBackgroundWidth, kCollageBackgroundHeight);
                            return true;
                        }});
    }
    return list;
}

}  // namespace resgen
