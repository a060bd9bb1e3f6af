// The material packs' pictures: the download panel's bars, buttons, cell marks and page dots,
// and the material centre's header badges, arrows, group icons and row dividers.
#include <cairo.h>

#include <cmath>

#include "tools/resgen/paint.h"
#include "tools/resgen/ui_pictures.h"

namespace resgen {
namespace {

// kBrandRed and kDeepRed form the normal and _over faces of the red buttons below. kCream and
// kSand are the bottom bar's face and its top rule.
constexpr Rgb kBrandRed{199, 44, 48};
constexpr Rgb kDeepRed{160, 28, 32};
constexpr Rgb kCream{246, 244, 232};
constexpr Rgb kSand{231, 225, 202};
constexpr Rgb kGrey{153, 153, 153};
constexpr Rgb kInk{93, 93, 93};

// A chevron pointing right (turned by `angle`) centred at (cx, cy).
void chevron(cairo_t* cr, double cx, double cy, double size, double width, double angle, Rgb c) {
    // The save/restore pair wraps the translate, rotate and pen settings. Without it, the caller's
    // transform and line caps would carry on into later drawing.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // The points (-size/3, -size/2), (size/3, 0) and (-size/3, size/2) put the tip on +x. Cairo's
    // y axis points down, so angle π/2 turns the tip downwards and −π/2 turns it upwards. Example:
    // at size 16 the tip lies 5.33 right of the centre and the arm ends lie 5.33 left and 8 above
    // and below.
    cairo_move_to(cr, -size / 3, -size / 2);
    cairo_line_to(cr, size / 3, 0);
    cairo_line_to(cr, -size / 3, size / 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width);
    setColor(cr, c);
    cairo_stroke(cr);
    cairo_restore(cr);
}

PackPicture::Painter button(Rgb face, Rgb edge) {
    // The canvas size is read from the target image surface, so one painter serves both the 130 x
    // 60 and the 160 x 60 buttons. This only works when the target is an image surface.
    return [=](cairo_t* cr) {
        const double w = cairo_image_surface_get_width(cairo_get_target(cr));
        const double h = cairo_image_surface_get_height(cairo_get_target(cr));
        fillRoundRect(cr, 1, 1, w - 2, h - 2, 10, face);
        strokeRoundRect(cr, 1.5, 1.5, w - 3, h - 3, 10, 2, edge);
        return true;
    };
}

PackPicture::Painter back(Rgb face) {
    return [=](cairo_t* cr) {
        // The 64 x 56 tile spans x 14..78 and y 16..72. Its centre, (46, 44), is where the chevron
        // goes, and angle π turns the chevron's tip to −x.
        fillRoundRect(cr, 14, 16, 64, 56, 10, face, 0.35);
        chevron(cr, 46, 44, 26, 6, M_PI, kWhite);
        return true;
    };
}

PackPicture::Painter dot(Rgb c) {
    return [=](cairo_t* cr) {
        // A radius of 4.5 centred at (5, 5) leaves half a pixel free on every side of the 10 x 10
        // canvas.
        cairo_arc(cr, 5, 5, 4.5, 0, 2 * M_PI);
        setColor(cr, c);
        cairo_fill(cr);
        return true;
    };
}

PackPicture::Painter arrow(double angle) {
    return [=](cairo_t* cr) {
        // The chevron is centred on the 34 x 34 canvas. The three arrow pictures differ only in
        // angle.
        chevron(cr, 17, 17, 16, 4, angle, kGrey);
        return true;
    };
}

// A group's icon: a tile in the pack's colour with a mark of its kind.
PackPicture::Painter groupIcon(Rgb tint, int kind) {
    return [=](cairo_t* cr) {
        // The tint covers the whole tile first, so every mark below is drawn on an opaque ground.
        setColor(cr, tint);
        cairo_paint(cr);
        if (kind == 0) {  // decorations: a star-like sparkle
            setColor(cr, kWhite);
            // Four 8 x 48 bars turned by 0°, 45°, 90° and 135° about the tile centre (40, 40) give
            // eight points. Each turn is wrapped in save/restore so the rotations do not add up.
            for (int i = 0; i < 4; ++i) {
                cairo_save(cr);
                cairo_translate(cr, 40, 40);
                cairo_rotate(cr, i * M_PI / 4);
                cairo_rectangle(cr, -4, -24, 8, 48);
                cairo_fill(cr);
                cairo_restore(cr);
            }
        } else if (kind == 1) {  // frames: a border
            // The 8-px line is centred on the 16..64 square, so the border covers 12..68.
            cairo_set_line_width(cr, 8);
            setColor(cr, kWhite);
            cairo_rectangle(cr, 16, 16, 48, 48);
            cairo_stroke(cr);
        } else {  // collage backgrounds: a two-by-two grid
            // Any kind other than 0 or 1 lands here. For each i, i % 2 picks the column and i / 2
            // the row. The squares start at 16 and 42 and are 22 wide, leaving a 4-px gap, and one
            // fill paints all four as a single path.
            setColor(cr, kWhite);
            for (int i = 0; i < 4; ++i) cairo_rectangle(cr, 16 + (i % 2) * 26, 16 + (i / 2) * 26, 22, 22);
            cairo_fill(cr);
        }
        return true;
    };
}

PackPicture::Painter shade(bool downwards) {
    return [=](cairo_t* cr) {
        // The gradient spans the 18-px height of the divider pictures and varies only in y. With
        // downwards true, alpha 0.35 sits at the top and fades to 0 at the bottom; false swaps the
        // two stops.
        cairo_pattern_t* grade = cairo_pattern_create_linear(0, 0, 0, 18);
        cairo_pattern_add_color_stop_rgba(grade, downwards ? 0 : 1, 0.55, 0.5, 0.4, 0.35);
        cairo_pattern_add_color_stop_rgba(grade, downwards ? 1 : 0, 0.55, 0.5, 0.4, 0);
        cairo_set_source(cr, grade);
        cairo_paint(cr);
        // The pattern can be destroyed right after painting because cairo_set_source keeps its own
        // reference.
        cairo_pattern_destroy(grade);
        return true;
    };
}

}  // namespace

std::vector<PackPicture> materialPackPictures() {
    // Each entry is a name, a pixel width and height, a flag, and a painter. The entries flagged
    // true are exactly those whose painter covers the whole canvas with cairo_paint.
    std::vector<PackPicture> list;
    // The download panel.
    list.push_back({"top_bar.png", 640, 88, true, [](cairo_t* cr) {
                        cairo_pattern_t* grade = cairo_pattern_create_linear(0, 0, 0, 88);
                        cairo_pattern_add_color_stop_rgb(grade, 0, 222 / 255.0, 70 / 255.0, 62 / 255.0);
                        cairo_pattern_add_color_stop_rgb(grade, 1, 194 / 255.0, 40 / 255.0, 44 / 255.0);
                        cairo_set_source(cr, grade);
                        cairo_paint(cr);
                        cairo_pattern_destroy(grade);
                        setColor(cr, kDeepRed);
                        // A 2-px kDeepRed rule over rows 86..88 edges the foot of the gradient.
                        cairo_rectangle(cr, 0, 86, 640, 2);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"bottem_bar.png", 640, 88, true, [](cairo_t* cr) {
                        setColor(cr, kCream);
                        cairo_paint(cr);
                        setColor(cr, kSand);
                        // The 2-px kSand rule sits on rows 0..2, the bar's top edge.
                        cairo_rectangle(cr, 0, 0, 640, 2);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"select_all_frame.png", 130, 60, false, button({140, 128, 112}, {110, 100, 88})});
    list.push_back({"download_frame.png", 130, 60, false, button(kBrandRed, kDeepRed)});
    // The _over button keeps the shape and uses kDeepRed for both face and edge.
    list.push_back({"download_frame_over.png", 130, 60, false, button(kDeepRed, kDeepRed)});
    // Stretched to its buttons, but the send item of the mail screen takes its size: 80 x 30 points.
    list.push_back({"otherImage@2x.png", 160, 60, false, button({214, 74, 70}, {236, 140, 130})});
    list.push_back({"otherImage_over@2x.png", 160, 60, false, button(kDeepRed, {236, 140, 130})});
    list.push_back({"come_back.png", 100, 88, false, back(kDeepRed)});
    list.push_back({"come_back_over.png", 100, 88, false, back({90, 10, 12})});
    list.push_back({"beautyEffect.png", 126, 126, false, [](cairo_t* cr) {
                        strokeRoundRect(cr, 3, 3, 120, 120, 12, 4, kSand);
                        return true;
                    }});
    list.push_back({"beautyEffectOver.png", 138, 138, false, [](cairo_t* cr) {
                        // This canvas is 12 px larger than beautyEffect.png (138 against 126) and
                        // has a thicker red outline. The badge disc at (112, 112) with radius 20
                        // reaches 132, inside the canvas.
                        strokeRoundRect(cr, 4, 4, 130, 130, 14, 6, kBrandRed);
                        cairo_arc(cr, 112, 112, 20, 0, 2 * M_PI);
                        setColor(cr, kBrandRed);
                        cairo_fill(cr);
                        // A white tick runs from (101, 112) down to (109, 120) and up to (124,
                        // 103), on the disc.
                        cairo_move_to(cr, 101, 112);
                        cairo_line_to(cr, 109, 120);
                        cairo_line_to(cr, 124, 103);
                        cairo_set_line_width(cr, 5);
                        setColor(cr, kWhite);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"pageDot.png", 10, 10, false, dot(kBrandRed)});
    list.push_back({"pageDotb.png", 10, 10, false, dot({200, 196, 186})});
    // The material centre.
    list.push_back({"decorate_thumb.jpg", 80, 80, true, groupIcon({236, 120, 90}, 0)});
    list.push_back({"frame_thumb.jpg", 80, 80, true, groupIcon({120, 150, 190}, 1)});
    list.push_back({"puzzle_thumb.jpg", 80, 80, true, groupIcon({130, 170, 120}, 2)});
    // Angle 0 points right, π/2 down and −π/2 up, following chevron's rotation.
    list.push_back({"sucaiCentre_right_img.png", 34, 34, false, arrow(0)});
    list.push_back({"sucaiCentre_right_down.png", 34, 34, false, arrow(M_PI / 2)});
    list.push_back({"sucaiCentre_right_up.png", 34, 34, false, arrow(-M_PI / 2)});
    list.push_back({"sucaiCentre_white_background.png", 90, 90, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 1, 1, 88, 88, 12, kWhite);
                        strokeRoundRect(cr, 1.5, 1.5, 87, 87, 12, 2, kSand);
                        return true;
                    }});
    list.push_back({"sucaiCentre_number_background.png", 72, 46, false, [](cairo_t* cr) {
                        // The 52 x 34 pill has radius 17, half its height, so its ends are full
                        // half circles. It is centred at (36, 23), the middle of the 72 x 46
                        // canvas, and the white outline is stroked on the same rectangle.
                        fillRoundRect(cr, 10, 6, 52, 34, 17, kBrandRed);
                        strokeRoundRect(cr, 10, 6, 52, 34, 17, 3, kWhite);
                        return true;
                    }});
    // shade(true) fades from the top edge down; shade(false) fades from the bottom edge up.
    list.push_back({"sucaiCentre_split_up.png", 640, 18, false, shade(true)});
    list.push_back({"sucaiCentre_split_down.png", 640, 18, false, shade(false)});
    list.push_back({"sucaiCentre_second_menu_right_btn.png", 10, 16, false, [](cairo_t* cr) {
                        // A chevron of size 12 centred at (5, 8) spans x 1..9 and y 2..14 of the
                        // 10 x 16 canvas.
                        chevron(cr, 5, 8, 12, 2.5, 0, kInk);
                        return true;
                    }});
    return list;
}

}  // namespace resgen
