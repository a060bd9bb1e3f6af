/*
 * Builds the StripPictureRecipe list for the strip cells, the colour tool, the frame tool's arrows
 * and the decoration tool. Colours here are Ink values, with channels in 0..1 and alpha defaulting
 * to 1. They are applied through the local helpers use, pen, disc and fillRounded rather than
 * through Rgb. Factory functions such as wideButton, garbage, closeDown and arrow capture their
 * ink by value and return painters, so a normal entry and its _over entry share one geometry and
 * differ only in colour. Every painter returns true.
 */
#include "tools/resgen/ui_pictures_tools2.h"

#include <cairo.h>

#include <cmath>

#include "tools/resgen/paint.h"

namespace resgen {
namespace {

struct Ink {
    // Because a defaults to 1, a three-value brace such as {0.98, 0.82, 0.2} is opaque, while {0,
    // 0, 0, 0.45} is a translucent black.
    double r, g, b, a = 1;
};

// kRed and kDeep are 199, 44, 48 and 160, 28, 32 scaled to 0..1, the same values as kBrandRed and
// kDeepRed in the other picture lists.
constexpr Ink kRed{199 / 255.0, 44 / 255.0, 48 / 255.0};
constexpr Ink kDeep{160 / 255.0, 28 / 255.0, 32 / 255.0};
constexpr Ink kSegment{86 / 255.0, 70 / 255.0, 68 / 255.0};
constexpr Ink kWhiteInk{1, 1, 1};
constexpr Ink kDark{0.12, 0.1, 0.1};

void use(cairo_t* cr, Ink c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The fill consumes the path. A caller that also wants an outline must rebuild it with roundRect,
// as can_updatecount.png does.
void fillRounded(cairo_t* cr, double x, double y, double w, double h, double r, Ink c) {
    roundRect(cr, x, y, w, h, r);
    use(cr, c);
    cairo_fill(cr);
}

// This pen takes the width before the colour. Its round caps and joins stay on the context for
// every later stroke in the same painter.
void pen(cairo_t* cr, double width, Ink c) {
    use(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// Filling at once ends the path, so consecutive discs are never joined by a line.
void disc(cairo_t* cr, double cx, double cy, double r, Ink c) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    use(cr, c);
    cairo_fill(cr);
}

// A downward arrow into a tray: the download mark.
void downloadMark(cairo_t* cr, double cx, double cy, double s, Ink c) {
    // Worked example for s 18 at (20, 19): the pen is 2.25 wide and the shaft runs y 10..22. The
    // head wings start at x 15.5 and 24.5 at y 17.5. The tray's sides run from y 22.6 to 26.5, at
    // x 12.5 and 27.5.
    pen(cr, s / 8, c);
    cairo_move_to(cr, cx, cy - s / 2);
    cairo_line_to(cr, cx, cy + s / 6);
    cairo_move_to(cr, cx - s / 4, cy - s / 12);
    cairo_line_to(cr, cx, cy + s / 6);
    cairo_line_to(cr, cx + s / 4, cy - s / 12);
    cairo_move_to(cr, cx - s / 2.4, cy + s / 5);
    cairo_line_to(cr, cx - s / 2.4, cy + s / 2.4);
    cairo_line_to(cr, cx + s / 2.4, cy + s / 2.4);
    cairo_line_to(cr, cx + s / 2.4, cy + s / 5);
    cairo_stroke(cr);
}

std::function<bool(cairo_t*)> segment(Ink face) {
    return [face](cairo_t* cr) {
        // The 55 x 27 bar starts at y 2, leaving clear 2-px bands at the top and bottom of the
        // 31-px canvas.
        cairo_rectangle(cr, 0, 2, 55, 27);
        use(cr, face);
        cairo_fill(cr);
        return true;
    };
}

std::function<bool(cairo_t*)> leftHalf(Ink face) {
    return [face](cairo_t* cr) {
        // The clip keeps x 0..55. The 68-wide rounded rectangle from x 1 ends at 69, so its right
        // corners fall outside and only the left corners stay round. The clip is not undone
        // because nothing is drawn after it.
        cairo_rectangle(cr, 0, 0, 55, 31);
        cairo_clip(cr);
        fillRounded(cr, 1, 2, 68, 27, 12, face);
        return true;
    };
}

std::function<bool(cairo_t*)> thumb(Ink ring) {
    return [ring](cairo_t* cr) {
        // The white disc of radius 11 inside the ring of radius 15 leaves a 4-px coloured ring.
        disc(cr, 18, 18, 15, ring);
        disc(cr, 18, 18, 11, kWhiteInk);
        return true;
    };
}

std::function<bool(cairo_t*)> garbage(Ink face) {
    return [face](cairo_t* cr) {
        // One stroke draws the bin's 12 x 13 body at (19, 8), the lid line at y 7 from 16 to 34,
        // and the handle at y 5.
        fillRounded(cr, 1, 1, 48, 25, 8, face);
        pen(cr, 2, kWhiteInk);
        cairo_rectangle(cr, 19, 8, 12, 13);
        cairo_move_to(cr, 16, 7);
        cairo_line_to(cr, 34, 7);
        cairo_move_to(cr, 23, 5);
        cairo_line_to(cr, 27, 5);
        cairo_stroke(cr);
        return true;
    };
}

std::function<bool(cairo_t*)> closeDown(Ink face) {
    return [face](cairo_t* cr) {
        // A radius of 14 centred on the 30 x 30 canvas leaves 1 px free. The chevron's vertex (15,
        // 19) lies below its arm ends at y 12.
        disc(cr, 15, 15, 14, face);
        pen(cr, 3, kWhiteInk);
        cairo_move_to(cr, 8, 12);
        cairo_line_to(cr, 15, 19);
        cairo_line_to(cr, 22, 12);
        cairo_stroke(cr);
        return true;
    };
}

std::function<bool(cairo_t*)> arrow(bool left, Ink ink) {
    return [left, ink](cairo_t* cr) {
        pen(cr, 3, ink);
        // The vertex sits at x tip and the arm ends at x back. With left true the vertex is at x
        // 3; with left false it is at x 9. The vertex is always at y 10, the middle of the 20-px
        // height.
        const double tip = left ? 3 : 9, back = left ? 9 : 3;
        cairo_move_to(cr, back, 3);
        cairo_line_to(cr, tip, 10);
        cairo_line_to(cr, back, 17);
        cairo_stroke(cr);
        return true;
    };
}

std::function<bool(cairo_t*)> wideButton(double w, double h, Ink face, bool cross) {
    return [=](cairo_t* cr) {
        // The corner radius is h / 4. The cross sits in an h-wide square at the right end, while
        // the plus is centred. Example: at 81 x 30 the cross spans (60, 9) to (72, 21); at 109 x
        // 56 the plus is centred at (54.5, 28) with arms of 11.2.
        fillRounded(cr, 1, 1, w - 2, h - 2, h / 4, face);
        pen(cr, 2, kWhiteInk);
        const double cx = cross ? w - h / 2 : w / 2, cy = h / 2, s = h / 5;
        // For the plus, the first stroke is the horizontal bar starting at (cx - s, cy). For the
        // cross, it is the diagonal starting at (cx - s, cy - s).
        cairo_move_to(cr, cx - s, cy - (cross ? s : 0));
        if (cross) {
            cairo_line_to(cr, cx + s, cy + s);
            cairo_move_to(cr, cx + s, cy - s);
            cairo_line_to(cr, cx - s, cy + s);
        } else {
            cairo_line_to(cr, cx + s, cy);
            cairo_move_to(cr, cx, cy - s);
            cairo_line_to(cr, cx, cy + s);
        }
        cairo_stroke(cr);
        return true;
    };
}

}  // namespace

std::vector<StripPictureRecipe> stripToolRecipes() {
    std::vector<StripPictureRecipe> list;
    // Strip cells: the grid cell's frame, the masks over items not ready (listed only,
    // waiting, loading), the selection mark and the no-frame thumbnail.
    list.push_back({"beauty_danamic_small.png", 40, 40, false, [](cairo_t* cr) {
                        // The three not-ready masks share a rounded black ground and differ only
                        // in alpha (0.45, 0.55, 0.5) and in their white mark.
                        fillRounded(cr, 0, 0, 40, 40, 3, {0, 0, 0, 0.45});
                        downloadMark(cr, 20, 19, 18, kWhiteInk);
                        return true;
                    }});
    list.push_back({"kandrel_item_wait.png", 40, 40, false, [](cairo_t* cr) {
                        fillRounded(cr, 0, 0, 40, 40, 3, {0, 0, 0, 0.55});
                        // The dots sit at x 12, 20 and 28 on the vertical middle.
                        for (int i = 0; i < 3; ++i) disc(cr, 12 + 8 * i, 20, 2.5, kWhiteInk);
                        return true;
                    }});
    list.push_back({"kandrel_item_loading.png", 40, 40, false, [](cairo_t* cr) {
                        fillRounded(cr, 0, 0, 40, 40, 3, {0, 0, 0, 0.5});
                        pen(cr, 3, kWhiteInk);
                        // The arc from 0 to 1.5π leaves a quarter gap, so the ring reads as a
                        // spinner.
                        cairo_arc(cr, 20, 20, 9, 0, 1.5 * M_PI);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"choose_sate.png", 44, 44, false, [](cairo_t* cr) {
                        // The outline is inset 1.5 px with a 3-px pen, so the stroke covers 0..3
                        // px from each edge and stays inside the 44-px canvas.
                        roundRect(cr, 1.5, 1.5, 41, 41, 5);
                        pen(cr, 3, {0.98, 0.82, 0.2});
                        cairo_stroke(cr);
                        return true;
                    }});
    // The download-more cells and their count badge.
    for (const char* name : {"dynamic_download_logo.png", "dynamic_download_logo2.png"}) {
        // Index 21 is the character just after "dynamic_download_logo". It is '2' in the second
        // name and '.' in the first, so only the second entry gets kDeep.
        const bool second = name[21] == '2';
        list.push_back({name, 40, 40, false, [second](cairo_t* cr) {
                            fillRounded(cr, 1, 1, 38, 38, 8, second ? kDeep : kRed);
                            downloadMark(cr, 20, 19, 20, kWhiteInk);
                            return true;
                        }});
    }
    list.push_back({"decorate_dynamic_download_logo.png", 65, 65, false, [](cairo_t* cr) {
                        // The 61 x 61 tile at (2, 2) is centred at 32.5, where the download mark
                        // is placed, 1.5 px higher.
                        fillRounded(cr, 2, 2, 61, 61, 10, kRed);
                        downloadMark(cr, 32.5, 31, 30, kWhiteInk);
                        return true;
                    }});
    list.push_back({"can_updatecount.png", 36, 23, false, [](cairo_t* cr) {
                        // The radius 9.5 is half the 19-px height, so the badge is a pill.
                        // roundRect rebuilds the path because fillRounded consumed it before the
                        // white outline.
                        fillRounded(cr, 4, 2, 28, 19, 9.5, {0.93, 0.2, 0.16});
                        roundRect(cr, 4, 2, 28, 19, 9.5);
                        pen(cr, 1.5, kWhiteInk);
                        cairo_stroke(cr);
                        return true;
                    }});
    // The colour tool's stacked-looks rows, add button and tab halves.
    list.push_back({"color_delete.png", 81, 30, false, wideButton(81, 30, {0.2, 0.16, 0.16, 0.8}, true)});
    list.push_back({"color_delete_hover.png", 81, 30, false, wideButton(81, 30, kDeep, true)});
    list.push_back({"color_yes.png", 109, 56, false, wideButton(109, 56, kRed, false)});
    list.push_back({"color_yes_hover.png", 109, 56, false, wideButton(109, 56, kDeep, false)});
    list.push_back({"senior_center.png", 55, 31, false, segment(kSegment)});
    list.push_back({"senior_center_over.png", 55, 31, false, segment(kRed)});
    // Only the _over state has a rounded left half. The normal and _over centre segments are plain
    // bars.
    list.push_back({"senior_left_hover.png", 55, 31, false, leftHalf(kDeep)});
    // The frame tool's arrows.
    list.push_back({"beauty_new_leftArrow.png", 12, 20, false, arrow(true, kWhiteInk)});
    list.push_back({"beauty_new_leftArrow_over.png", 12, 20, false, arrow(true, kRed)});
    list.push_back({"beauty_new_rightArrow.png", 12, 20, false, arrow(false, kWhiteInk)});
    list.push_back({"beauty_new_rightArrow_over.png", 12, 20, false, arrow(false, kRed)});
    // The decoration tool: garbage, panel and its close button, rotate handle, opacity
    // slider's background and thumb, page dots.
    list.push_back({"beauty_decorate_garbage.png", 50, 27, false, garbage({0.2, 0.16, 0.16, 0.75})});
    list.push_back({"beauty_decorate_garbage_over.png", 50, 27, false, garbage(kRed)});
    list.push_back({"beauty_decorate_push.png", 30, 30, false, closeDown(kRed)});
    list.push_back({"beauty_decorate_push_over.png", 30, 30, false, closeDown(kDeep)});
    // The red disc sits at (28, 28), toward the lower-right of the 40 x 40 canvas. The open arc
    // from 0.3 rad to 1.8π leaves a gap, and a small head of two strokes is drawn next to it.
    list.push_back({"beauty_decorate_rotate.png", 40, 40, false, [](cairo_t* cr) {
                        disc(cr, 28, 28, 11, kRed);
                        pen(cr, 2, kWhiteInk);
                        cairo_arc(cr, 28, 28, 6, 0.3, 1.8 * M_PI);
                        cairo_stroke(cr);
                        cairo_move_to(cr, 34, 24);
                        cairo_line_to(cr, 35, 29);
                        cairo_line_to(cr, 30, 28);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"beauty_decorate_scroll_bg.png", 320, 523, true, [](cairo_t* cr) {
                        // The gradient varies over the full 523-px height. The 45-px kRed band
                        // drawn afterwards covers its top.
                        cairo_pattern_t* grade = cairo_pattern_create_linear(0, 0, 0, 523);
                        cairo_pattern_add_color_stop_rgb(grade, 0, 0.99, 0.95, 0.94);
                        cairo_pattern_add_color_stop_rgb(grade, 1, 0.94, 0.86, 0.84);
                        cairo_set_source(cr, grade);
                        cairo_paint(cr);
                        cairo_pattern_destroy(grade);
                        cairo_rectangle(cr, 0, 0, 320, 45);
                        use(cr, kRed);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"beauty_decorate_slider_bg.png", 240, 30, false, [](cairo_t* cr) {
                        // The 239 x 29 pill has radius 14.5, half its height, so both ends are
                        // half circles.
                        fillRounded(cr, 0.5, 0.5, 239, 29, 14.5, {0, 0, 0, 0.45});
                        return true;
                    }});
    list.push_back({"sliderThumb_over.png", 36, 36, false, thumb(kDeep)});
    (void)kDark;
    // The list keeps the order of the pushes above.
    return list;
}

}  // namespace resgen
