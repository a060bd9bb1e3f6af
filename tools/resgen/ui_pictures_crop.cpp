/*
 * Builds the list of pictures for the crop steps and the older photo flow. Each entry is a name, a
 * size, an opacity flag and a painter that draws into a cairo context of that size. Small helpers
 * set an Ink colour or fill a rounded tile or a disc. Three factories return painters for labelled
 * discs, labelled tiles and turning arrows, and the remaining pictures are inline lambdas. Each
 * painter that draws text holds its own copy of the caller's CropTextPainter, so the list can be
 * used after cropRecipes returns.
 */
#include "tools/resgen/ui_pictures_crop.h"

#include <cairo.h>

#include <cmath>

#include "tools/resgen/paint.h"

namespace resgen {
namespace {

// A colour with each channel in 0..1, as cairo_set_source_rgba takes it; the constants below
// divide 0..255 values by 255.
struct Ink {
    double r, g, b;
};

constexpr Ink kDark{40 / 255.0, 36 / 255.0, 34 / 255.0};
constexpr Ink kRed{199 / 255.0, 44 / 255.0, 48 / 255.0};
constexpr Ink kDeep{160 / 255.0, 28 / 255.0, 32 / 255.0};
constexpr Ink kOrange{240 / 255.0, 120 / 255.0, 50 / 255.0};
constexpr Ink kWhiteInk{1, 1, 1};
constexpr Ink kCream{248 / 255.0, 239 / 255.0, 212 / 255.0};

// Only sets the source; the caller still has to build a path and fill or stroke it.
void ink(cairo_t* cr, Ink c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Fills a rounded tile inset half a pixel on each side, with a corner of a fifth of the shorter
// side; for 45 x 45 that is 9, and for 200 x 44 it is 8.8.
void face(cairo_t* cr, double w, double h, Ink c, double alpha = 1) {
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, std::min(w, h) / 5);
    ink(cr, c, alpha);
    cairo_fill(cr);
}

// Adds a full circle to the current path and fills it in one colour.
void disc(cairo_t* cr, double cx, double cy, double r, Ink c) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    ink(cr, c);
    cairo_fill(cr);
}

// A round control with a short label.
std::function<bool(cairo_t*)> labelledDisc(const CropTextPainter& text, double side, Ink c, std::string label,
                                           double px) {
    // [=] copies the text painter into the lambda even though the parameter is a reference, so the
    // returned painter does not depend on the caller's object. The radius of side/2 - 1 keeps the
    // disc one pixel inside the surface, and the result is whatever the text painter returns.
    return [=](cairo_t* cr) {
        disc(cr, side / 2, side / 2, side / 2 - 1, c);
        return text(cr, label, px, 0, 0, side, side);
    };
}

// A tile with a label, for buttons and panels.
std::function<bool(cairo_t*)> labelledTile(const CropTextPainter& text, double w, double h, Ink c, double alpha,
                                           std::string label, double px) {
    // The short-circuit skips the text painter for an empty label, so a plain tile always reports
    // true.
    return [=](cairo_t* cr) {
        face(cr, w, h, c, alpha);
        return label.empty() || text(cr, label, px, 0, 0, w, h);
    };
}

// A turning arrow: three quarters of a ring with a head, clockwise or not.
std::function<bool(cairo_t*)> turnArrow(double side, Ink back, bool clockwise) {
    // For a side of 45 the ring has radius 12.15 and line width 4.05, and the head's size d is
    // 6.3.
    return [=](cairo_t* cr) {
        disc(cr, side / 2, side / 2, side / 2 - 0.5, back);
        const double c = side / 2, r = side * 0.27;
        cairo_set_line_width(cr, side * 0.09);
        ink(cr, kWhiteInk);
        // Both arcs start at the top of the ring (-pi/2). cairo_arc sweeps clockwise through the
        // right, the bottom and the left to pi, which is three quarters of a turn.
        // cairo_arc_negative, asked to reach 0, goes the other way to -2*pi, which is also three
        // quarters.
        if (clockwise) cairo_arc(cr, c, c, r, -M_PI / 2, M_PI);
        else cairo_arc_negative(cr, c, c, r, -M_PI / 2, 0);
        cairo_stroke(cr);
        // The head is a triangle at the ring's top point, where both arcs begin. dir points it
        // right for clockwise and left otherwise, with its base 0.3*d behind the tip and 2*d tall.
        const double tipX = c, tipY = c - r, d = side * 0.14;
        const double dir = clockwise ? 1 : -1;
        cairo_move_to(cr, tipX + dir * d, tipY);
        cairo_line_to(cr, tipX - dir * d * 0.3, tipY - d);
        cairo_line_to(cr, tipX - dir * d * 0.3, tipY + d);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The cairo status is not checked, so this painter reports true even if drawing failed.
        return true;
    };
}

}  // namespace

// Each hover or over variant repeats its normal picture with only the ink changed, either dark to
// orange or red to deep.
std::vector<CropRecipe> cropRecipes(const CropTextPainter& text) {
    std::vector<CropRecipe> list;
    // The crop step's bottom bar: cancel, turn, share and to the editor; the ratio faces.
    list.push_back({"reselect.png", 45, 45, false, labelledDisc(text, 45, kDark, "重选", 12)});
    list.push_back({"reselect_hover.png", 45, 45, false, labelledDisc(text, 45, kOrange, "重选", 12)});
    list.push_back({"CameraModelRotate.png", 45, 45, false, turnArrow(45, kDark, true)});
    list.push_back({"CameraModelRotate_over.png", 45, 45, false, turnArrow(45, kOrange, true)});
    list.push_back({"crop_share.png", 45, 45, false, labelledDisc(text, 45, kDark, "分享", 12)});
    list.push_back({"crop_share_over.png", 45, 45, false, labelledDisc(text, 45, kOrange, "分享", 12)});
    list.push_back({"beauty.png", 45, 45, false, labelledDisc(text, 45, kRed, "美化", 12)});
    list.push_back({"beauty_hover.png", 45, 45, false, labelledDisc(text, 45, kDeep, "美化", 12)});
    list.push_back({"1_1.png", 45, 45, false, labelledTile(text, 45, 45, kDark, 1, "1:1", 13)});
    list.push_back({"4_3.png", 45, 45, false, labelledTile(text, 45, 45, kDark, 1, "4:3", 13)});
    list.push_back({"16-9.png", 45, 45, false, labelledTile(text, 45, 45, kDark, 1, "16:9", 12)});
    list.push_back({"16-9_hover.png", 45, 45, false, labelledTile(text, 45, 45, kOrange, 1, "16:9", 12)});
    list.push_back({"crop_tooltip.png", 200, 44, false, labelledTile(text, 200, 44, kDark, 0.75, "拖动、缩放、旋转照片", 14)});
    // The 55 x 25 box and the downward pointer below it, from y 26 to the bottom row at 30, are
    // filled as one path in a single 0.85-alpha fill.
    list.push_back({"crop_percent_bg.png", 56, 30, false, [](cairo_t* cr) {
                        roundRect(cr, 0.5, 0.5, 55, 25, 6);
                        cairo_move_to(cr, 22, 26);
                        cairo_line_to(cr, 28, 30);
                        cairo_line_to(cr, 34, 26);
                        ink(cr, kDark, 0.85);
                        cairo_fill(cr);
                        return true;
                    }});
    // An empty label, so this panel is only the translucent tile and always reports true.
    list.push_back({"crop_rate_panel.png", 200, 44, false, labelledTile(text, 200, 44, kDark, 0.85, "", 12)});
    // The second crop step's top bar and its two turn buttons.
    list.push_back({"replay_camera_bg.png", 320, 50, true, [](cairo_t* cr) {
                        // Paints the whole surface dark, which the opaque flag relies on, then
                        // lays a one-pixel orange line on the last row (y 49 of 50).
                        ink(cr, kDark);
                        cairo_paint(cr);
                        cairo_rectangle(cr, 0, 49, 320, 1);
                        ink(cr, kOrange);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"replay_camera_left.png", 29, 29, false, turnArrow(29, kRed, true)});
    list.push_back({"replay_camera_right.png", 29, 29, false, turnArrow(29, kRed, false)});
    // The camera picker's own overlay: flash, zoom slider and its marks.
    list.push_back({"flashlight.png", 80, 32, false, labelledTile(text, 80, 32, kDark, 0.85, "闪光 开", 13)});
    list.push_back({"flashlight_close.png", 80, 32, false, labelledTile(text, 80, 32, kDark, 0.85, "闪光 关", 13)});
    list.push_back({"sliderBg.png", 280, 20, false, [](cairo_t* cr) {
                        // A radius of 9.5, half the 19-pixel height, gives the bar fully round
                        // ends.
                        roundRect(cr, 0.5, 0.5, 279, 19, 9.5);
                        ink(cr, kDark, 0.7);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"area.png", 210, 14, false, [](cairo_t* cr) {
                        // A 4-pixel track from y 5 to 9, centred in the 14-pixel height.
                        roundRect(cr, 0, 5, 210, 4, 2);
                        ink(cr, kWhiteInk, 0.9);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"ball.png", 16, 16, false, [](cairo_t* cr) {
                        disc(cr, 8, 8, 7.5, kOrange);
                        return true;
                    }});
    // The minus sign is the whole 13 x 3 surface painted white.
    list.push_back({"-.png", 13, 3, false, [](cairo_t* cr) {
                        ink(cr, kWhiteInk);
                        cairo_paint(cr);
                        return true;
                    }});
    list.push_back({"+.png", 13, 13, false, [](cairo_t* cr) {
                        // Two 3-pixel bars at offset 5, which is (13 - 3) / 2, so the cross sits
                        // centred. They are filled together in one fill.
                        ink(cr, kWhiteInk);
                        cairo_rectangle(cr, 0, 5, 13, 3);
                        cairo_rectangle(cr, 5, 0, 3, 13);
                        cairo_fill(cr);
                        return true;
                    }});
    // The older crop screen's ratio panel.
    list.push_back({"cover_new_1_1.png", 46, 35, false, labelledTile(text, 46, 35, kRed, 1, "1:1", 12)});
    list.push_back({"cover_new_4_3.png", 46, 35, false, labelledTile(text, 46, 35, kRed, 1, "4:3", 12)});
    list.push_back({"cover_new_16_9.png", 46, 35, false, labelledTile(text, 46, 35, kRed, 1, "16:9", 11)});
    // The older beautify choice: bar buttons, the five look icons, the mark and the tip.
    list.push_back({"1.png", 60, 30, false, labelledTile(text, 60, 30, kDeep, 1, "", 12)});
    list.push_back({"2.png", 60, 30, false, labelledTile(text, 60, 30, kDeep, 1, "", 12)});
    list.push_back({"yuantu.png", 45, 45, false, labelledTile(text, 45, 45, kDark, 1, "原图", 13)});
    // These three looks pass inline Ink values already in 0..1.
    list.push_back({"jiaopian.png", 45, 45, false, labelledTile(text, 45, 45, {0.45, 0.3, 0.2}, 1, "胶片", 13)});
    list.push_back({"xiaozilv.png", 45, 45, false, labelledTile(text, 45, 45, {0.25, 0.5, 0.3}, 1, "小资", 13)});
    list.push_back({"LOMO.png", 45, 45, false, labelledTile(text, 45, 45, {0.2, 0.25, 0.45}, 1, "LOMO", 11)});
    list.push_back({"vexacam.png", 45, 45, false, labelledTile(text, 45, 45, kRed, 1, "相机", 13)});
    list.push_back({"over_bg.png", 55, 55, false, [](cairo_t* cr) {
                        // Stroking width 3 on a path inset 1.5 puts the ring's outer edge exactly
                        // on the 0 and 55 borders.
                        roundRect(cr, 1.5, 1.5, 52, 52, 8);
                        ink(cr, kOrange);
                        cairo_set_line_width(cr, 3);
                        cairo_stroke(cr);
                        return true;
                    }});
    // Captures the text painter by copy for the same reason as the factories, and returns its
    // result so a failed layout fails this picture.
    list.push_back({"meihuashuoming.png", 240, 60, false, [text](cairo_t* cr) {
                        roundRect(cr, 0.5, 0.5, 239, 59, 10);
                        ink(cr, kCream, 0.95);
                        cairo_fill(cr);
                        return text(cr, "选一种效果，点下一步分享", 14, 0, 0, 240, 60);
                    }});
    return list;
}

}  // namespace resgen
