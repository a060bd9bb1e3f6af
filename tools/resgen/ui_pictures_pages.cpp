/*
 * Builds the PagesPictureRecipe list for the community pages. Each entry pairs a file name and
 * pixel size with an opaque flag and a painter that draws into a cairo context whose origin is the
 * picture's top-left corner. Two local helpers carry shared shapes. pictureSign draws the framed
 * landscape used by the three loading and placeholder pictures, and arrowButton returns painters
 * for the round page arrows at sizes 40 and 70. Every painter returns true, and entries keep the
 * order in which they are pushed.
 */
#include "tools/resgen/ui_pictures_pages.h"

#include <cmath>

#include "tools/resgen/paint.h"

namespace resgen {
namespace {

// kBrandRed and kGrey hold the same values as the matching constants of the packs pictures. kBar
// is the dark face of the round arrows and the back button.
constexpr Rgb kPage{254, 253, 248};
constexpr Rgb kGrey{153, 153, 153};
constexpr Rgb kLightGrey{214, 210, 200};
constexpr Rgb kBrandRed{199, 44, 48};
constexpr Rgb kBar{40, 40, 40};

// A framed landscape: the sun and two hills, the common sign of a picture.
void pictureSign(cairo_t* cr, double size, Rgb c) {
    // Every measure scales from size. For 120, the margin m is 24 and the frame is 72 wide and 54
    // tall, three quarters of its width; top is 33, which centres the frame vertically.
    const double m = size * 0.2, w = size - 2 * m, h = w * 0.75, top = (size - h) / 2;
    roundRect(cr, m, top, w, h, size * 0.05);
    // The frame is stroked with a pen 4% of size wide, 4.8 px at 120.
    pen(cr, c, size * 0.04);
    cairo_stroke(cr);
    setColor(cr, c);
    // The sun is a disc at 72% across and 30% down the frame, with radius 7.2 at size 120.
    cairo_arc(cr, m + w * 0.72, top + h * 0.3, size * 0.06, 0, 2 * M_PI);
    cairo_fill(cr);
    // The hills form one closed polygon. It starts on a baseline at 90% of the frame height, rises
    // over two peaks and closes back along that baseline, filled in the same colour as the frame.
    cairo_move_to(cr, m + w * 0.08, top + h * 0.9);
    cairo_line_to(cr, m + w * 0.38, top + h * 0.45);
    cairo_line_to(cr, m + w * 0.6, top + h * 0.75);
    cairo_line_to(cr, m + w * 0.75, top + h * 0.58);
    cairo_line_to(cr, m + w * 0.92, top + h * 0.9);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A chevron pointing left (dir -1) or right (dir 1) inside a round button.
std::function<bool(cairo_t*)> arrowButton(double size, int dir, Rgb face, Rgb mark) {
    return [=](cairo_t* cr) {
        // The radius size / 2 - 2 leaves a 2-px margin, and 0.85 is passed to setColor with the
        // face colour.
        cairo_arc(cr, size / 2, size / 2, size / 2 - 2, 0, 2 * M_PI);
        setColor(cr, face, 0.85);
        cairo_fill(cr);
        // a scales the mark with the button. For size 70, a is 11.2, the arm ends lie 13.44 above
        // and below the centre, and the pen is 6.3 px wide. dir sets on which side of cx the arm
        // ends (0.4a) and the vertex (0.6a) fall.
        const double cx = size / 2, cy = size / 2, a = size * 0.16;
        cairo_move_to(cr, cx - dir * a * 0.6 + dir * a, cy - a * 1.2);
        cairo_line_to(cr, cx - dir * a * 0.6, cy);
        cairo_line_to(cr, cx - dir * a * 0.6 + dir * a, cy + a * 1.2);
        pen(cr, mark, size * 0.09);
        cairo_stroke(cr);
        return true;
    };
}

}  // namespace

std::vector<PagesPictureRecipe> pagesPictureRecipes() {
    // Every entry flagged true starts by covering its whole canvas with paintAll or cairo_paint.
    // The entries flagged false draw only shapes.
    std::vector<PagesPictureRecipe> list;
    // The viewer's page while a photo loads, and where a photo could not be had.
    list.push_back({"photo_placeholder.png", 120, 120, true, [](cairo_t* cr) {
                        paintAll(cr, kPage);
                        pictureSign(cr, 120, kLightGrey);
                        return true;
                    }});
    list.push_back({"error_placeholder.png", 120, 120, true, [](cairo_t* cr) {
                        paintAll(cr, kPage);
                        pictureSign(cr, 120, kLightGrey);
                        pen(cr, kBrandRed, 6);
                        // The two diagonals run corner to corner over the 30..90 square and are
                        // drawn in one stroke, because the second move_to starts a separate
                        // subpath.
                        cairo_move_to(cr, 30, 30);
                        cairo_line_to(cr, 90, 90);
                        cairo_move_to(cr, 90, 30);
                        cairo_line_to(cr, 30, 90);
                        cairo_stroke(cr);
                        return true;
                    }});
    // Caption strip and bottom bar backgrounds: dark, a little lighter at the top.
    list.push_back({"tabBarBgView.png", 8, 88, true, [](cairo_t* cr) {
                        // The gradient varies only in y over the full 88-px height, so all 8
                        // columns are identical.
                        cairo_pattern_t* grade = cairo_pattern_create_linear(0, 0, 0, 88);
                        cairo_pattern_add_color_stop_rgb(grade, 0, 0.22, 0.22, 0.22);
                        cairo_pattern_add_color_stop_rgb(grade, 1, 0.08, 0.08, 0.08);
                        cairo_set_source(cr, grade);
                        cairo_paint(cr);
                        cairo_pattern_destroy(grade);
                        return true;
                    }});
    list.push_back({"voteCntBg.jpg", 320, 35, true, [](cairo_t* cr) {
                        paintAll(cr, {246, 243, 233});
                        // A 1-px rule is drawn along the top row.
                        cairo_rectangle(cr, 0, 0, 320, 1);
                        setColor(cr, {228, 225, 212});
                        cairo_fill(cr);
                        return true;
                    }});
    // The bottom bar's signs: a shop front and three dots.
    list.push_back({"checkShopImg.png", 34, 34, false, [](cairo_t* cr) {
                        roundRect(cr, 5, 12, 24, 17, 2);
                        pen(cr, kGrey, 3);
                        cairo_stroke(cr);
                        // The roof reuses the grey 3-px pen set for the body, because cairo_stroke
                        // clears the path but keeps the source and line width.
                        cairo_move_to(cr, 3, 12);
                        cairo_line_to(cr, 8, 5);
                        cairo_line_to(cr, 26, 5);
                        cairo_line_to(cr, 31, 12);
                        cairo_stroke(cr);
                        cairo_rectangle(cr, 14, 19, 6, 10);
                        setColor(cr, kGrey);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"moreImg.png", 34, 34, false, [](cairo_t* cr) {
                        setColor(cr, kGrey);
                        for (int i = 0; i < 3; ++i) {
                            // The dots sit at x 7, 17 and 27, centred on 17 of 34. Filling inside
                            // the loop clears the path each time; otherwise cairo_arc would join
                            // each new circle to the last one with a straight line.
                            cairo_arc(cr, 7 + i * 10, 17, 3.5, 0, 2 * M_PI);
                            cairo_fill(cr);
                        }
                        return true;
                    }});
    // Page arrows of the navigation bar and the toolbar.
    list.push_back({"downPageArrow.png", 70, 70, false, arrowButton(70, -1, kBar, kWhite)});
    list.push_back({"upPageArrow.png", 70, 70, false, arrowButton(70, 1, kBar, kWhite)});
    list.push_back({"oxapv_left.png", 40, 40, false, arrowButton(40, -1, kBar, kWhite)});
    list.push_back({"oxapv_right.png", 40, 40, false, arrowButton(40, 1, kBar, kWhite)});
    // A work's thumbnail while it loads: the picture sign on cream.
    list.push_back({"blog_loading.png", 120, 120, true, [](cairo_t* cr) {
                        paintAll(cr, {246, 243, 233});
                        pictureSign(cr, 120, kLightGrey);
                        return true;
                    }});
    // A member's picture when none is held: a head and shoulders.
    list.push_back({"user64.png", 128, 128, true, [](cairo_t* cr) {
                        paintAll(cr, {236, 232, 222});
                        setColor(cr, kGrey);
                        // The head is a disc of radius 22 at (64, 50).
                        cairo_arc(cr, 64, 50, 22, 0, 2 * M_PI);
                        cairo_fill(cr);
                        // With y pointing down, the arc from π to 2π around (64, 128) passes over
                        // the top point (64, 82). Filling it gives a half disc of shoulders
                        // standing on the bottom edge.
                        cairo_arc(cr, 64, 128, 46, M_PI, 2 * M_PI);
                        cairo_fill(cr);
                        return true;
                    }});
    // The follow button: not yet followed (a plus) and followed (a tick).
    list.push_back({"guanzuSelectImg.png", 114, 62, false, [](cairo_t* cr) {
                        roundRect(cr, 2, 2, 110, 58, 10);
                        setColor(cr, kBrandRed);
                        cairo_fill(cr);
                        pen(cr, kWhite, 7);
                        // The plus is centred at (57, 31), the middle of the 114 x 62 canvas, with
                        // arms reaching 15 px each way.
                        cairo_move_to(cr, 57, 16);
                        cairo_line_to(cr, 57, 46);
                        cairo_move_to(cr, 42, 31);
                        cairo_line_to(cr, 72, 31);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"guanzuSelectOk.png", 114, 62, false, [](cairo_t* cr) {
                        roundRect(cr, 2, 2, 110, 58, 10);
                        setColor(cr, kGrey);
                        cairo_fill(cr);
                        pen(cr, kWhite, 7);
                        // The tick runs from (42, 32) down to (53, 43) and up to (74, 20), in the
                        // same white 7-px pen as the plus.
                        cairo_move_to(cr, 42, 32);
                        cairo_line_to(cr, 53, 43);
                        cairo_line_to(cr, 74, 20);
                        cairo_stroke(cr);
                        return true;
                    }});
    // The like list's unfollow button, the like-count mark and the reply composer's bar.
    list.push_back({"cancel_focus.png", 104, 64, false, [](cairo_t* cr) {
                        roundRect(cr, 2, 2, 100, 60, 10);
                        setColor(cr, kGrey);
                        cairo_fill(cr);
                        pen(cr, kWhite, 6);
                        // The minus runs from 36 to 68 at y 32, centred on the 104 x 64 canvas.
                        cairo_move_to(cr, 36, 32);
                        cairo_line_to(cr, 68, 32);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"reply_content_2.png", 34, 30, false, [](cairo_t* cr) {
                        roundRect(cr, 2, 2, 30, 22, 6);
                        setColor(cr, kBrandRed);
                        cairo_fill(cr);
                        // The tail triangle hangs from the bubble's bottom edge at y 24 down to y
                        // 29, near the left end.
                        cairo_move_to(cr, 8, 24);
                        cairo_line_to(cr, 8, 29);
                        cairo_line_to(cr, 14, 24);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"back.png", 160, 70, false, [](cairo_t* cr) {
                        roundRect(cr, 2, 2, 156, 66, 10);
                        setColor(cr, kBar);
                        cairo_fill(cr);
                        pen(cr, kWhite, 6);
                        // The chevron's vertex at (40, 35) lies on the vertical middle of the
                        // 70-px-high button.
                        cairo_move_to(cr, 60, 18);
                        cairo_line_to(cr, 40, 35);
                        cairo_line_to(cr, 60, 52);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"send.png", 112, 70, false, [](cairo_t* cr) {
                        roundRect(cr, 2, 2, 108, 66, 10);
                        setColor(cr, kBrandRed);
                        cairo_fill(cr);
                        pen(cr, kWhite, 6);
                        // The shaft runs from 36 to 76 at y 35, and both head strokes meet it at
                        // the point (76, 35).
                        cairo_move_to(cr, 36, 35);
                        cairo_line_to(cr, 76, 35);
                        cairo_move_to(cr, 60, 20);
                        cairo_line_to(cr, 76, 35);
                        cairo_line_to(cr, 60, 50);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"write_bottom_bg.png", 8, 80, true, [](cairo_t* cr) {
                        paintAll(cr, kGrey);
                        return true;
                    }});
    // The personal page rows: the member's sex, the row arrow and the food-map pin.
    list.push_back({"boy.png", 22, 34, false, [](cairo_t* cr) {
                        pen(cr, Rgb{40, 120, 200}, 3);
                        // 6.2832 is about 2π, so this draws a full circle of radius 8 at (11, 21).
                        // Its top at y 13 is where the shaft starts, rising to y 2, where the head
                        // strokes from (6, 7) and (16, 7) meet.
                        cairo_arc(cr, 11, 21, 8, 0, 6.2832);
                        cairo_move_to(cr, 11, 13);
                        cairo_line_to(cr, 11, 2);
                        cairo_move_to(cr, 6, 7);
                        cairo_line_to(cr, 11, 2);
                        cairo_line_to(cr, 16, 7);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"arrow1.png", 18, 34, false, [](cairo_t* cr) {
                        pen(cr, kGrey, 3);
                        // The vertex at (14, 17) sits at half of the 34-px height.
                        cairo_move_to(cr, 4, 4);
                        cairo_line_to(cr, 14, 17);
                        cairo_line_to(cr, 4, 30);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"tubiao19.png", 40, 60, false, [](cairo_t* cr) {
                        setColor(cr, kBrandRed);
                        // The arc from about π to about 2π draws the upper half of a radius-14
                        // circle at (20, 20). The line to (20, 56) and close_path back to (6, 20)
                        // make the pin's point. The white disc of radius 5 is then drawn at its
                        // centre.
                        cairo_arc(cr, 20, 20, 14, 3.1416, 6.2832);
                        cairo_line_to(cr, 20, 56);
                        cairo_close_path(cr);
                        cairo_fill(cr);
                        setColor(cr, kWhite);
                        cairo_arc(cr, 20, 20, 5, 0, 6.2832);
                        cairo_fill(cr);
                        return true;
                    }});
    return list;
}

}  // namespace resgen
