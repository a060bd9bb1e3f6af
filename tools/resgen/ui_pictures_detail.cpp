/*
 * Builds the list of detail-page pictures as name, size, opacity flag and a painter lambda. Small
 * icon helpers draw on a 32-pixel grid in a given Rgb colour, and the remaining entries are
 * strips, fills and frames drawn inline. Every painter here returns true without checking the
 * cairo status. Entries marked opaque paint their whole surface before drawing anything else.
 */
#include "tools/resgen/ui_pictures_detail.h"

#include <cmath>

#include "tools/resgen/paint.h"

namespace resgen {
namespace {

// Colours given as 0..255 channels, passed to paint.h's helpers rather than straight to cairo.
constexpr Rgb kGrey{153, 153, 153};
constexpr Rgb kBrandRed{199, 44, 48};
constexpr Rgb kLine{227, 228, 206};
constexpr Rgb kPressed{246, 243, 233};
constexpr Rgb kCream{249, 239, 213};

// A pencil over a line: writing a post.
bool pencil(cairo_t* cr, Rgb c) {
    // The outline is closed and stroked, not filled, so the pencil is drawn as an outline.
    pen(cr, c, 3);
    cairo_move_to(cr, 8, 24);
    cairo_line_to(cr, 22, 10);
    cairo_line_to(cr, 26, 14);
    cairo_line_to(cr, 12, 28);
    cairo_line_to(cr, 7, 29);
    cairo_close_path(cr);
    cairo_stroke(cr);
    return true;
}

// A five-pointed star: a favourite.
bool star(cairo_t* cr, Rgb c) {
    setColor(cr, c);
    for (int i = 0; i < 10; ++i) {
        // The ten points alternate between radius 14 (even i) and 6 (odd i), 36 degrees apart,
        // starting straight up. The first point is (16, 3) around the centre (16, 17).
        const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 6 : 14;
        const double x = 16 + r * std::cos(a), y = 17 + r * std::sin(a);
        // The ternary makes the first point a move_to and the other points line_to, so the path
        // starts at the top tip.
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    return true;
}

// A map pin with its hole.
bool pin(cairo_t* cr, Rgb c) {
    setColor(cr, c);
    // The upper half circle runs from the left (pi) over the top to the right (2*pi). The two
    // curves then bring it down to the tip at (16, 30) and back to the arc's start at (7, 12).
    cairo_arc(cr, 16, 12, 9, M_PI, 2 * M_PI);
    cairo_curve_to(cr, 25, 19, 19, 24, 16, 30);
    cairo_curve_to(cr, 13, 24, 7, 19, 7, 12);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The hole is painted white on top of the pin, not cut out, so it stays white on any
    // background.
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_arc(cr, 16, 12, 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
    return true;
}

// A handset.
bool handset(cairo_t* cr, Rgb c) {
    pen(cr, c, 6);
    // The arc spans the left side of a radius-10 ring, from about (11.5, 24.9) to (11.5, 7.1). The
    // two discs at (9, 7) and (9, 25) sit on those ends as the ear and mouth pieces.
    cairo_arc(cr, 16, 16, 10, M_PI * 0.65, M_PI * 1.35);
    cairo_stroke(cr);
    setColor(cr, c);
    cairo_arc(cr, 9, 7, 4.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 9, 25, 4.5, 0, 2 * M_PI);
    cairo_fill(cr);
    return true;
}

// A small head and shoulders: the author.
bool author(cairo_t* cr) {
    setColor(cr, kGrey);
    cairo_arc(cr, 14, 9, 5, 0, 2 * M_PI);
    cairo_fill(cr);
    // The shoulders are the top half of a radius-10 disc centred at (14, 26), covering y 16 to 26
    // under the head.
    cairo_arc(cr, 14, 26, 10, M_PI, 2 * M_PI);
    cairo_fill(cr);
    return true;
}

}  // namespace

std::vector<DetailPictureRecipe> detailPictureRecipes() {
    std::vector<DetailPictureRecipe> list;
    list.push_back({"sendBlogNew.png", 32, 32, false, [](cairo_t* cr) { return pencil(cr, kWhite); }});
    list.push_back({"colleShopNew.png", 32, 32, false, [](cairo_t* cr) { return star(cr, kWhite); }});
    list.push_back({"address.png", 32, 32, false, [](cairo_t* cr) { return pin(cr, kBrandRed); }});
    list.push_back({"phone.png", 32, 32, false, [](cairo_t* cr) { return handset(cr, kBrandRed); }});
    list.push_back({"ZuoPingDetail_author.png", 28, 28, false, [](cairo_t* cr) { return author(cr); }});
    // A pressed row: the selected-row colour.
    list.push_back({"selectTablecellBg.png", 640, 80, true, [](cairo_t* cr) {
                        // Painting the whole surface lets this entry be marked opaque.
                        setColor(cr, kPressed);
                        cairo_paint(cr);
                        return true;
                    }});
    // The line under a fact row.
    list.push_back({"member_line99.png", 640, 2, true, [](cairo_t* cr) {
                        setColor(cr, kLine);
                        cairo_paint(cr);
                        return true;
                    }});
    // The band over the work's text: a brand-red rule on the line colour.
    list.push_back({"ZuoPingDetail_separator.png", 640, 4, true, [](cairo_t* cr) {
                        // The line colour fills all four rows, then the red rule covers the top
                        // two.
                        setColor(cr, kLine);
                        cairo_paint(cr);
                        setColor(cr, kBrandRed);
                        cairo_rectangle(cr, 0, 0, 640, 2);
                        cairo_fill(cr);
                        return true;
                    }});
    // The backdrop of the restaurant's name on the work page.
    list.push_back({"ZuoPingDetail_shopBg.png", 640, 72, false, [](cairo_t* cr) {
                        // The 624-wide box at x 8 leaves an 8-pixel margin on each side of 640.
                        // fill_preserve keeps the path so the same outline can be stroked.
                        roundRect(cr, 8, 6, 624, 60, 10);
                        setColor(cr, kCream);
                        cairo_fill_preserve(cr);
                        pen(cr, kLine, 2);
                        cairo_stroke(cr);
                        return true;
                    }});
    // The frame over a work's photo: a white mat with a soft shadow, open in the middle.
    list.push_back({"fashion_cell_cover2.png", 500, 500, false, [](cairo_t* cr) {
                        // With the even-odd rule, each inner rectangle becomes a hole in its
                        // rounded box. The rule stays set on the context for both fills.
                        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                        // The shadow box is shifted to 6..494 across and 8..496 down, so its rim
                        // shows beyond the mat's right and bottom edges.
                        roundRect(cr, 6, 8, 488, 488, 16);
                        cairo_rectangle(cr, 10, 10, 480, 480);
                        cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
                        cairo_fill(cr);
                        // The mat spans 0..488 with its hole at 10..478, leaving a 10-pixel white
                        // border around the open middle.
                        roundRect(cr, 0, 0, 488, 488, 14);
                        cairo_rectangle(cr, 10, 10, 468, 468);
                        setColor(cr, kWhite);
                        cairo_fill(cr);
                        return true;
                    }});
    // The coupon screen's backdrop tile: cream with a faint diagonal weave.
    list.push_back({"bg.png", 32, 32, true, [](cairo_t* cr) {
                        setColor(cr, kCream);
                        cairo_paint(cr);
                        pen(cr, kLine, 1);
                        // The line runs corner to corner, so copies of the tile placed side by
                        // side meet end to end.
                        cairo_move_to(cr, 0, 32);
                        cairo_line_to(cr, 32, 0);
                        cairo_stroke(cr);
                        return true;
                    }});
    // The dish-photo browser: a card's loading face, its caption strip, the restaurant card's
    // button frame and the pressed detail button.
    list.push_back({"imgBeatLoading.jpg", 400, 400, true, [](cairo_t* cr) {
                        setColor(cr, kCream);
                        cairo_paint(cr);
                        pen(cr, kGrey, 8);
                        // An arc from 0 to 1.5*pi is a three-quarter ring of radius 60 centred on
                        // the 400 x 400 face.
                        cairo_arc(cr, 200, 200, 60, 0, 1.5 * M_PI);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"imgTitleBg.png", 400, 60, false, [](cairo_t* cr) {
                        // Translucent black over the whole strip, so it is not flagged opaque.
                        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
                        cairo_paint(cr);
                        return true;
                    }});
    list.push_back({"kuang10.png", 608, 70, false, [](cairo_t* cr) {
                        // Inset by 2 so the border stroke stays inside the 608 x 70 surface, with
                        // the path kept by fill_preserve for that stroke.
                        roundRect(cr, 2, 2, 604, 66, 10);
                        setColor(cr, kWhite);
                        cairo_fill_preserve(cr);
                        pen(cr, kLine, 2);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"imgDetailButClick.png", 144, 60, false, [](cairo_t* cr) {
                        // The same framed box as the card above, in the pressed colour with a
                        // brand-red border.
                        roundRect(cr, 2, 2, 140, 56, 12);
                        setColor(cr, kPressed);
                        cairo_fill_preserve(cr);
                        pen(cr, kBrandRed, 2);
                        cairo_stroke(cr);
                        return true;
                    }});
    return list;
}

}  // namespace resgen
