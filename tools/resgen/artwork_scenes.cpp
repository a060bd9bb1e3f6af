// The demo pictures that stand for photos: more dishes, meals on tables, topic covers,
// coupon cards, member portraits, the steaming-bowl animation, and the pictograms of the
// home panel and the restaurant home. Cairo paths only (text in the one installed font), and
// every random choice comes from the caller's seed, so each run draws the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/resgen/artwork.h"
#include "tools/resgen/mix.h"

namespace resgen {
namespace {

// A small linear congruential generator: the same numbers on every machine.
struct Dice {
    // The generator's whole state. Each call to unit() advances it once, so the order and number
    // of draws made on one Dice fix every later value. Adding, removing or reordering a draw
    // changes everything drawn after it for the same seed.
    uint32_t state;
    explicit Dice(uint32_t seed) : state(mixBits(seed)) {}  // neighbouring seeds start far apart
    double unit() {
        // One linear congruential step. The wrap of 32-bit unsigned arithmetic supplies the
        // modulus 2^32 with no explicit remainder.
        state = state * 1664525u + 1013904223u;
        // Keeps bits 8 to 31 (the shift binds tighter than the mask) and divides by 2^24 − 1. The
        // result therefore covers 0 to 1 inclusive: a state whose top 24 bits are all set gives
        // exactly 1.0.
        return double(state >> 8 & 0xffffff) / 16777215.0;
    }
    // Because unit() can return exactly 1.0, hi itself is a possible result, not just a bound.
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // The min guards the case where unit() returns 1.0. For example, with n = 5, int(1.0 · 5) = 5
    // is clamped to 4, so results stay in 0..n−1 for n ≥ 1 and can index an n-element array.
    int below(int n) { return std::min(n - 1, int(unit() * n)); }
};

// Adds the ellipse to the current path and fills with cairo_fill, which fills the whole current
// path and then clears it. Any path the caller left pending is filled in the same colour too. An
// alpha of 1 (the default) paints opaque.
void fillOval(cairo_t* cr, double cx, double cy, double rx, double ry, double angle, Rgb c, double alpha = 1) {
    ellipse(cr, cx, cy, rx, ry, angle);
    setColor(cr, c, alpha);
    cairo_fill(cr);
}

// Builds a closed heart outline without setting a colour or filling, so the caller picks the
// source and fills. The point sits at cy + 0.9r, the dip between the lobes at cy − 0.35r, and the
// control points push the lobes out to about 1.4r either side.
void heart(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx, cy + r * 0.9);
    cairo_curve_to(cr, cx - r * 1.4, cy - r * 0.1, cx - r * 0.6, cy - r * 1.1, cx, cy - r * 0.35);
    cairo_curve_to(cr, cx + r * 0.6, cy - r * 1.1, cx + r * 1.4, cy - r * 0.1, cx, cy + r * 0.9);
    cairo_close_path(cr);
}

// cairo_paint covers the whole clip, not just the band from y0 to y1. The two y values only place
// the colour change. Callers that want a different lower part must draw over it afterwards, as
// drawSteamFrame does with its table.
void vertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    setLinearGradient(cr, 0, y0, 0, y1, {top, bottom});
    cairo_paint(cr);
}

// Darker corners, as a phone photo of a table has.
void vignette(cairo_t* cr, double w, double h, double strength) {
    // r is half the diagonal, the distance from the centre to a corner. The shadow is clear within
    // 45% of r and reaches full strength only at the corners. For a 400×300 picture, r = 250, so
    // the shadow is clear within 112.5 px of the centre.
    const double r = std::hypot(w, h) / 2;
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, r * 0.45, w / 2, h / 2, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, strength);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

// A soft light from one side.
void glow(cairo_t* cr, double x, double y, double r, double alpha) {
    // Warm near-white light at the given alpha in the centre, fading to fully transparent at r.
    // Gradients pad their end colours in cairo by default, so the paint adds nothing beyond r.
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.97, 0.9, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.97, 0.9, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

// --- the dishes beyond the first four

void dumplings(cairo_t* cr, double cx, double cy, double f, Dice& d) {
    // A dip of vinegar, then a ring of pleated crescents.
    fillDisc(cr, cx, cy, f * 0.26, {240, 236, 226});
    // Vinegar inside the dip's rim, then a small offset highlight on it.
    fillDisc(cr, cx, cy, f * 0.2, {92, 50, 30});
    fillDisc(cr, cx - f * 0.05, cy - f * 0.05, f * 0.05, {150, 100, 70});
    // Seven dumplings spaced 2π/7 apart round a ring of radius 0.66f. Each takes one draw for its
    // ±0.1 rad angle jitter.
    for (int i = 0; i < 7; ++i) {
        const double a = i * 2 * M_PI / 7 + d.between(-0.1, 0.1);
        const double x = cx + f * 0.66 * std::cos(a), y = cy + f * 0.66 * std::sin(a);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // After this rotation the local −y axis points away from the dish centre. The curved crest
        // built below therefore faces outward and the flat base faces the vinegar.
        cairo_rotate(cr, a + M_PI / 2);
        // u is the dumpling's half-width. Every shape in the loop is measured in u inside the
        // rotated frame.
        const double u = f * 0.27;
        cairo_move_to(cr, -u, u * 0.25);
        cairo_curve_to(cr, -u * 0.9, -u * 0.9, u * 0.9, -u * 0.9, u, u * 0.25);
        cairo_curve_to(cr, u * 0.5, u * 0.6, -u * 0.5, u * 0.6, -u, u * 0.25);
        cairo_close_path(cr);
        // The gradient is tied to the user space current when it becomes the source, here the
        // rotated frame. Each dumpling gets the same pale-crest-to-brown-base shading whatever its
        // angle.
        cairo_pattern_t* crust = cairo_pattern_create_linear(0, -u * 0.6, 0, u * 0.5);  // browned where it sat in the pan
        cairo_pattern_add_color_stop_rgb(crust, 0, 0.98, 0.94, 0.84);
        cairo_pattern_add_color_stop_rgb(crust, 0.6, 0.95, 0.85, 0.64);
        cairo_pattern_add_color_stop_rgb(crust, 1, 0.82, 0.56, 0.26);
        cairo_set_source(cr, crust);
        // The outline is preserved so the stroke that follows traces the same edge.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(crust);
        // The max keeps the edge visible on small pictures. With f = 20, u = 5.4 and u · 0.08 is
        // only 0.43, so the floor of 0.8 is used.
        pen(cr, {190, 150, 96}, std::max(0.8, u * 0.08));
        cairo_stroke(cr);
        pen(cr, {214, 198, 160}, std::max(0.6, u * 0.06));
        // Five strokes from the crest towards the middle. The top ends are spaced 0.28u apart and
        // the lower ends 0.22u, so the pleats fan slightly.
        for (int k = -2; k <= 2; ++k) {  // the pleats along the crest
            cairo_move_to(cr, k * u * 0.28, -u * 0.5);
            cairo_line_to(cr, k * u * 0.22, -u * 0.2);
        }
        cairo_stroke(cr);
        // A soft white highlight on each dumpling, drawn while still in its rotated frame.
        fillOval(cr, -u * 0.3, -u * 0.05, u * 0.25, u * 0.1, 0, kWhite, 0.5);
        cairo_restore(cr);
    }
    // Six green flecks scattered within ±0.2f of the centre, on the vinegar. This makes twelve
    // more draws after the seven angle draws.
    for (int i = 0; i < 6; ++i) fillDisc(cr, cx + f * d.between(-0.2, 0.2), cy + f * d.between(-0.2, 0.2), f * 0.025, {70, 150, 60});
}

void skewers(cairo_t* cr, double cx, double cy, double f, Dice& d) {
    // One tilt, between −0.5 and −0.3 rad, shared by all four skewers so they lie parallel.
    const double tilt = d.between(-0.5, -0.3);
    for (int i = 0; i < 4; ++i) {
        // Offsets of −1.5, −0.5, 0.5 and 1.5 times 0.36f, so the skewers span ±0.54f across the
        // dish.
        const double off = (i - 1.5) * f * 0.36;
        cairo_save(cr);
        // (−sin, cos) is perpendicular to the skewer direction (cos, sin). Moving along it spaces
        // the parallel skewers evenly without sliding them along their length.
        cairo_translate(cr, cx - off * std::sin(tilt), cy + off * std::cos(tilt));
        cairo_rotate(cr, tilt);
        pen(cr, {196, 160, 110}, std::max(1.0, f * 0.035));
        // The bare stick runs from −1.05f to 0.95f, past the food at both ends.
        cairo_move_to(cr, -f * 1.05, 0);
        cairo_line_to(cr, f * 0.95, 0);
        cairo_stroke(cr);
        // Five pieces, centred from −0.62f to 0.58f in steps of 0.3f.
        for (int k = 0; k < 5; ++k) {
            const double x = -f * 0.62 + k * f * 0.3;
            // (k + i) % 3 == 2 makes piece 2 a pepper on the first skewer and piece 1 on the
            // second, so the peppers step diagonally from skewer to skewer.
            const bool pepper = (k + i) % 3 == 2;
            // Alternate skewers get slightly different meat browns.
            const Rgb meat = pepper ? Rgb{80, 160, 60} : (i % 2 ? Rgb{150, 70, 36} : Rgb{170, 86, 40});
            fillRoundRect(cr, x - f * 0.12, -f * 0.13, f * 0.24, f * 0.26, f * 0.07, meat);
            // Only meat pieces get a lighter face and a darker seam. Peppers stay flat.
            if (!pepper) {
                fillRoundRect(cr, x - f * 0.1, -f * 0.12, f * 0.08, f * 0.22, f * 0.03, shaded(meat, 50));
                fillRect(cr, x + f * 0.03, -f * 0.12, f * 0.03, f * 0.24, shaded(meat, -45));
            }
        }
        cairo_restore(cr);
    }
    // Forty specks in total. i % 3 is non-zero for two of every three, so about two thirds are red
    // and one third pale.
    for (int i = 0; i < 40; ++i) {  // chilli flakes and sesame
        const Rgb c = i % 3 ? Rgb{200, 40, 30} : Rgb{245, 230, 190};
        fillDisc(cr, cx + f * d.between(-0.8, 0.8), cy + f * d.between(-0.7, 0.7), f * 0.02, c);
    }
}

void spicyPot(cairo_t* cr, double cx, double cy, double f, Dice& d) {
    // The radial focus sits up and to the left of the centre, giving the broth a bright spot there
    // and darker edges.
    cairo_pattern_t* broth = cairo_pattern_create_radial(cx - f * 0.3, cy - f * 0.3, f * 0.1, cx, cy, f);
    cairo_pattern_add_color_stop_rgb(broth, 0, 0.93, 0.35, 0.16);
    cairo_pattern_add_color_stop_rgb(broth, 1, 0.7, 0.12, 0.06);
    cairo_arc(cr, cx, cy, f, 0, 2 * M_PI);
    cairo_set_source(cr, broth);
    cairo_fill(cr);
    cairo_pattern_destroy(broth);
    for (int i = 0; i < 7; ++i) {  // tofu
        // (x, y) is a tofu cube's top-left corner. Drawn in −0.55..0.5, the 0.22f-wide cubes reach
        // at most 0.72f right of the centre.
        const double x = cx + f * d.between(-0.55, 0.5), y = cy + f * d.between(-0.55, 0.5);
        fillRoundRect(cr, x, y, f * 0.22, f * 0.2, f * 0.03, {250, 238, 210});
        // A browned strip along the bottom 0.05f of each 0.2f-high cube.
        fillRect(cr, x, y + f * 0.15, f * 0.22, f * 0.05, {230, 150, 90});
    }
    for (int i = 0; i < 9; ++i) {  // dried chillies
        // An ellipse repeats after half a turn, so angles from 0 to π cover every orientation of
        // the chillies.
        const double a = d.between(0, M_PI);
        fillOval(cr, cx + f * d.between(-0.7, 0.7), cy + f * d.between(-0.7, 0.7), f * 0.13, f * 0.04, a, {150, 16, 12});
    }
    // Green flecks, then pale specks, scattered over the same ±0.7f square.
    for (int i = 0; i < 14; ++i) fillDisc(cr, cx + f * d.between(-0.7, 0.7), cy + f * d.between(-0.7, 0.7), f * 0.03, {90, 170, 60});
    for (int i = 0; i < 10; ++i) fillDisc(cr, cx + f * d.between(-0.7, 0.7), cy + f * d.between(-0.7, 0.7), f * 0.035, {255, 200, 120});
}

void sushi(cairo_t* cr, double cx, double cy, double f, Dice& d) {
    const Rgb fillings[] = {{240, 120, 70}, {110, 180, 80}, {250, 210, 80}, {230, 90, 90}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // A 3×3 grid of rolls, 0.6f apart, centred on the dish.
            const double x = cx + (col - 1) * f * 0.6, y = cy + (row - 1) * f * 0.6;
            if (std::hypot(x - cx, y - cy) > f * 0.9) continue;
            // An offset black disc under each roll as its shadow, then the seaweed wrap and the
            // rice.
            fillDisc(cr, x + f * 0.03, y + f * 0.04, f * 0.27, {0, 0, 0});
            fillDisc(cr, x, y, f * 0.27, {34, 44, 36});
            fillDisc(cr, x, y, f * 0.22, {252, 250, 242});
            // Six rice grains per roll. They are the only draws in this function, so the grid
            // layout does not depend on the seed.
            for (int k = 0; k < 6; ++k) fillDisc(cr, x + f * d.between(-0.15, 0.15), y + f * d.between(-0.15, 0.15), f * 0.02, {225, 222, 210});
            // The filling index (row·3 + col) mod 4 cycles through the four colours. The accent
            // index (row + col + 1) differs from it by 2·row − 1, which is always odd, so a roll's
            // accent never matches its main filling. For example, row 0, col 0 gives main 0 and
            // accent 1.
            const Rgb c = fillings[(row * 3 + col) % 4];
            fillDisc(cr, x, y, f * 0.09, c);
            fillDisc(cr, x + f * 0.05, y + f * 0.02, f * 0.05, fillings[(row + col + 1) % 4]);
        }
    // The green lump sits at (0.75f, 0.7f), about 1.03f from the centre, outside the grid of
    // rolls.
    fillOval(cr, cx + f * 0.75, cy + f * 0.7, f * 0.14, f * 0.09, 0.4, {120, 180, 70});  // wasabi
}

void buns(cairo_t* cr, double cx, double cy, double f, Dice& d) {
    // A bamboo steamer: its rim, the slats, buns with a swirl of pleats.
    fillDisc(cr, cx, cy, f * 1.02, {196, 150, 90});
    fillDisc(cr, cx, cy, f * 0.9, {170, 124, 70});
    pen(cr, {150, 106, 58}, std::max(1.0, f * 0.03));
    // Thirteen slats, 0.14f apart, from −0.84f to 0.84f.
    for (int i = -6; i <= 6; ++i) {
        // half is the half-chord of the floor circle (0.81 = 0.9²), so each slat stops at the
        // floor's edge. The max keeps the root's argument from going negative. At the outermost
        // slat the offset is 0.84f and the half-chord is √(0.81 − 0.7056)·f ≈ 0.32f.
        const double y = cy + i * f * 0.14, half = std::sqrt(std::max(0.0, f * f * 0.81 - (y - cy) * (y - cy)));
        cairo_move_to(cr, cx - half, y);
        cairo_line_to(cr, cx + half, y);
    }
    // All slats share one path and one stroke.
    cairo_stroke(cr);
    // Four buns near the corners of the steamer and one in the middle, given as fractions of f.
    const double spots[][2] = {{-0.38, -0.32}, {0.38, -0.3}, {-0.36, 0.38}, {0.38, 0.36}, {0, 0.02}};
    for (const auto& s : spots) {
        // Only x is jittered, by up to ±0.04f. This is one draw per bun.
        const double x = cx + s[0] * f + f * d.between(-0.04, 0.04), y = cy + s[1] * f;
        // A brown shadow disc offset down and right under each bun.
        fillDisc(cr, x + f * 0.03, y + f * 0.04, f * 0.3, {120, 84, 46});
        // The radial focus is up and left of the bun's centre, so each bun looks lit from the same
        // side.
        cairo_pattern_t* p = cairo_pattern_create_radial(x - f * 0.1, y - f * 0.1, f * 0.02, x, y, f * 0.3);
        cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.93, 0.9, 0.84);
        cairo_arc(cr, x, y, f * 0.3, 0, 2 * M_PI);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        pen(cr, {200, 190, 170}, std::max(0.8, f * 0.025));
        // Eight pleats, one every π/4. Each curves outward from 0.04f to 0.22f while turning 0.9
        // rad, so together they form a swirl.
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            cairo_move_to(cr, x + f * 0.04 * std::cos(a), y + f * 0.04 * std::sin(a));
            cairo_curve_to(cr, x + f * 0.12 * std::cos(a + 0.5), y + f * 0.12 * std::sin(a + 0.5), x + f * 0.18 * std::cos(a + 0.6),
                           y + f * 0.18 * std::sin(a + 0.6), x + f * 0.22 * std::cos(a + 0.9), y + f * 0.22 * std::sin(a + 0.9));
        }
        cairo_stroke(cr);
    }
}

void fish(cairo_t* cr, double cx, double cy, double f, Dice& d) {
    // The whole fish turns by up to ±0.35 rad. Every later coordinate is in this rotated frame,
    // centred on the dish.
    const double a = d.between(-0.35, 0.35);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, a);
    fillOval(cr, 0, 0, f * 1.0, f * 0.58, 0, {160, 90, 40}, 0.55);  // the sauce
    // The tail, then the body with its head to the left.
    cairo_move_to(cr, f * 0.6, 0);
    cairo_line_to(cr, f * 0.98, -f * 0.3);
    cairo_line_to(cr, f * 0.9, 0);
    cairo_line_to(cr, f * 0.98, f * 0.3);
    cairo_close_path(cr);
    setColor(cr, {176, 168, 150});
    cairo_fill(cr);
    // The body ellipse spans −0.75f to 0.65f along the fish and overlaps the tail's root at 0.6f.
    ellipse(cr, -f * 0.05, 0, f * 0.7, f * 0.3);
    // A vertical gradient in the rotated frame: darker along the back at −y, lighter towards the
    // belly.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -f * 0.3, 0, f * 0.3);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.55, 0.52);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.88, 0.86, 0.8);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.95, 0.94, 0.9);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // White eye with a dark pupil near the head end at −0.55f.
    fillDisc(cr, -f * 0.55, -f * 0.06, f * 0.05, kWhite);
    fillDisc(cr, -f * 0.55, -f * 0.06, f * 0.028, {20, 20, 20});
    pen(cr, {120, 110, 96}, std::max(0.8, f * 0.025));
    // The arc runs from −0.9 to 0.9 rad about a point behind the eye, so the stroke bows towards
    // the tail.
    cairo_arc(cr, -f * 0.3, 0, f * 0.22, -0.9, 0.9);  // the gill
    cairo_stroke(cr);
    // Four slanted cuts from x = −0.1f to 0.38f, each leaning slightly towards the head, stroked
    // together in the gill's pen.
    for (int i = 0; i < 4; ++i) {  // cuts across the back
        cairo_move_to(cr, -f * 0.1 + i * f * 0.16, -f * 0.24);
        cairo_line_to(cr, -f * 0.16 + i * f * 0.16, f * 0.05);
    }
    cairo_stroke(cr);
    // Twelve shreds, each 0.2f long, at a random slant. i % 3 makes two of every three green.
    for (int i = 0; i < 12; ++i) {  // scallion and ginger shreds
        const double x = d.between(-0.5, 0.45) * f, y = d.between(-0.2, 0.1) * f, t = d.between(-0.6, 0.6);
        pen(cr, i % 3 ? Rgb{90, 176, 70} : Rgb{240, 210, 120}, std::max(1.0, f * 0.03));
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + f * 0.2 * std::cos(t), y + f * 0.2 * std::sin(t));
        cairo_stroke(cr);
    }
    // Four small red discs scattered over the back.
    for (int i = 0; i < 4; ++i) fillDisc(cr, d.between(-0.4, 0.3) * f, d.between(-0.1, 0.1) * f, f * 0.04, {220, 40, 40});
    // Undoes the translation and rotation, so later drawing is back in the caller's frame.
    cairo_restore(cr);
}

void friedRice(cairo_t* cr, double cx, double cy, double f, Dice& d) {
    // The yellow bed of rice. The grains are scattered over it.
    cairo_arc(cr, cx, cy, f * 0.95, 0, 2 * M_PI);
    setColor(cr, {246, 214, 120});
    cairo_fill(cr);
    // Taking the square root of a uniform value spreads the 220 grains evenly by area. Half the
    // grains (unit < 0.5) land within 0.9f·√0.5 ≈ 0.64f, which holds half the circle's area.
    // Without the root they would crowd the middle.
    for (int i = 0; i < 220; ++i) {
        const double r = f * 0.9 * std::sqrt(d.unit()), a = d.between(0, 2 * M_PI);
        // i % 4 is zero for every fourth grain, which gets the darker yellow.
        fillOval(cr, cx + r * std::cos(a), cy + r * std::sin(a), f * 0.05, f * 0.025, d.between(0, M_PI),
                 i % 4 ? Rgb{252, 236, 180} : Rgb{236, 190, 80});
    }
    // Five shrimp. Each is an arc of 4.2 rad in a thick orange stroke, then a shorter, thinner,
    // paler arc inside it.
    for (int i = 0; i < 5; ++i) {  // shrimp curls
        const double x = cx + f * d.between(-0.55, 0.55), y = cy + f * d.between(-0.55, 0.55), a = d.between(0, 2 * M_PI);
        pen(cr, {250, 130, 90}, f * 0.1);
        // new_sub_path starts the arc without a connecting line from any current point.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, f * 0.1, a, a + 4.2);
        cairo_stroke(cr);
        pen(cr, {255, 200, 170}, f * 0.04);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, f * 0.1, a + 0.3, a + 3.8);
        cairo_stroke(cr);
    }
    // Sixteen green peas, then twelve small orange squares.
    for (int i = 0; i < 16; ++i) fillDisc(cr, cx + f * d.between(-0.75, 0.75), cy + f * d.between(-0.75, 0.75), f * 0.045, {90, 170, 60});
    for (int i = 0; i < 12; ++i)
        fillRect(cr, cx + f * d.between(-0.75, 0.7), cy + f * d.between(-0.75, 0.7), f * 0.07, f * 0.07, {240, 120, 40});
}

// --- tables

enum class Surface { LightWood, DarkWood, Check, Stone, Linen };

// Every surface paints the whole clip. Only the wood and stone cases take draws from d, so the
// surface chosen changes how far d has advanced when the caller continues.
void table(cairo_t* cr, double w, double h, Surface s, Dice& d) {
    switch (s) {
        case Surface::LightWood:
        case Surface::DarkWood: {
            const bool light = s == Surface::LightWood;
            vertical(cr, 0, h, light ? Rgb{214, 170, 120} : Rgb{112, 72, 46}, light ? Rgb{186, 140, 94} : Rgb{84, 52, 34});
            // Plank height is the shorter side divided by 4.5, but never under 10 px. For example,
            // 300×200 gives about 44 px planks.
            const double plank = std::max(10.0, std::min(w, h) / 4.5);
            for (double y = 0; y < h; y += plank) {
                for (int k = 0; k < 5; ++k) {  // grain
                    // Five grain lines per plank, each taking four draws. Each is a gentle curve
                    // across the full width, wobbling at most 3 px.
                    const double gy = y + d.between(0.15, 0.85) * plank;
                    cairo_move_to(cr, 0, gy);
                    cairo_curve_to(cr, w * 0.3, gy + d.between(-3, 3), w * 0.6, gy + d.between(-3, 3), w, gy + d.between(-2, 2));
                    pen(cr, light ? Rgb{160, 112, 70} : Rgb{60, 36, 22}, std::max(0.6, plank * 0.02), 0.35);
                    cairo_stroke(cr);
                }
                // A dark seam line along the top of each plank.
                fillRect(cr, 0, y, w, std::max(1.0, plank * 0.03), light ? Rgb{140, 96, 60} : Rgb{40, 24, 14}, 0.7);
            }
            break;
        }
        case Surface::Check: {
            paintAll(cr, {250, 246, 240});
            // Cell size is a seventh of the shorter side, at least 8 px.
            const double cell = std::max(8.0, std::min(w, h) / 7);
            // Red stripes on every other column and every other row at 0.55 alpha. Where they
            // cross, the red is laid twice and comes out darker, giving a gingham check.
            for (double x = 0; x < w; x += cell * 2) fillRect(cr, x, 0, cell, h, {200, 40, 44}, 0.55);
            for (double y = 0; y < h; y += cell * 2) fillRect(cr, 0, y, w, cell, {200, 40, 44}, 0.55);
            break;
        }
        case Surface::Stone: {
            vertical(cr, 0, h, {150, 150, 146}, {110, 110, 108});
            // 240 specks with radii from 0.2% to 0.7% of the shorter side. Light and dark
            // alternate.
            for (int i = 0; i < 240; ++i)
                fillDisc(cr, d.between(0, w), d.between(0, h), std::min(w, h) * d.between(0.002, 0.007),
                         i % 2 ? Rgb{176, 176, 172} : Rgb{96, 96, 94});
            break;
        }
        case Surface::Linen: {
            vertical(cr, 0, h, {160, 190, 210}, {120, 150, 176});
            // A 1 px white line every 3 px at 8% alpha, giving a faint woven texture.
            for (double y = 0; y < h; y += 3) fillRect(cr, 0, y, w, 1, kWhite, 0.08);
            break;
        }
    }
}

// Draws two sticks in a frame rotated by angle about (x, y). Each tapers from 0.036·length wide at
// the butt (x = 0) to 0.016·length at the tip (x = length).
void chopsticks(cairo_t* cr, double x, double y, double length, double angle, Rgb c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    for (int i = 0; i < 2; ++i) {
        // The second stick lies 0.06·length beside the first, in the rotated frame.
        const double off = i * length * 0.06;
        cairo_move_to(cr, 0, off - length * 0.018);
        cairo_line_to(cr, length, off - length * 0.008);
        cairo_line_to(cr, length, off + length * 0.008);
        cairo_line_to(cr, 0, off + length * 0.018);
        cairo_close_path(cr);
        setColor(cr, {0, 0, 0}, 0.2);
        cairo_save(cr);
        cairo_translate(cr, length * 0.01, length * 0.015);
        cairo_fill_preserve(cr);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, off - length * 0.018);
        cairo_line_to(cr, length, off - length * 0.008);
        cairo_line_to(cr, length, off + length * 0.008);
        cairo_line_to(cr, 0, off + length * 0.018);
        cairo_close_path(cr);
        // Each stick is finally filled in its own colour over the darker fill made just before it.
        setColor(cr, c);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void teacup(cairo_t* cr, double x, double y, double r, bool coffee) {
    // An opaque black disc offset down and right as the cup's shadow.
    fillDisc(cr, x + r * 0.08, y + r * 0.1, r * 1.05, {0, 0, 0});
    cairo_new_path(cr);
    // The cup's rim disc: white for coffee, a greenish white for tea.
    fillDisc(cr, x, y, r, coffee ? Rgb{255, 255, 255} : Rgb{236, 240, 232});
    // The drink fills 80% of the rim's radius.
    fillDisc(cr, x, y, r * 0.8, coffee ? Rgb{150, 96, 56} : Rgb{196, 176, 90});
    if (coffee) {
        // A pale latte-art heart, 0.35r in size, on coffee only.
        heart(cr, x, y, r * 0.35);
        setColor(cr, {240, 220, 190});
        cairo_fill(cr);
    } else {
        // A tilted white gleam on the tea's surface in place of the heart.
        fillOval(cr, x - r * 0.25, y - r * 0.3, r * 0.3, r * 0.12, -0.5, kWhite, 0.35);
    }
}

}  // namespace

void drawMoreFood(cairo_t* cr, double cx, double cy, double f, int kind, int variant) {
    // The arrangement comes only from variant, so one variant always lays out the same way. A
    // negative variant is converted to unsigned first, which wraps without trouble.
    Dice d(uint32_t(variant) * 31u + 7u);
    // Kinds 4 to 9 have their own dishes. Every other value, including 10 and anything below 4,
    // falls to fried rice.
    switch (kind) {
        case 4: dumplings(cr, cx, cy, f, d); break;
        case 5: skewers(cr, cx, cy, f, d); break;
        case 6: spicyPot(cr, cx, cy, f, d); break;
        case 7: sushi(cr, cx, cy, f, d); break;
        case 8: buns(cr, cx, cy, f, d); break;
        case 9: fish(cr, cx, cy, f, d); break;
        default: friedRice(cr, cx, cy, f, d); break;
    }
}

void drawMealPhoto(cairo_t* cr, double w, double h, int dish, uint32_t seed) {
    // One Dice drives the whole photo, and table() draws from it too. The chosen surface and the
    // branches below decide which draws each later choice receives.
    Dice d(seed);
    const Surface surfaces[] = {Surface::LightWood, Surface::DarkWood, Surface::Check, Surface::Stone, Surface::Linen};
    // d.below(5) is one of 0..4, one per entry of surfaces.
    table(cr, w, h, surfaces[d.below(5)], d);
    const double m = std::min(w, h);
    // The plate's radius is 38% to 44% of the shorter side.
    const double r = m * d.between(0.38, 0.44);
    // The plate sits off the middle, leaving room on the wider side for the extras.
    const double side = d.unit() < 0.5 ? -1 : 1;
    // On a landscape box the plate moves sideways by 18% of the excess width. On a square or
    // portrait box the max yields 0 and only the ±3% jitter is left. For example, 400×300 with
    // side = +1 gives cx ≈ 200 + 18 = 218.
    const double cx = w / 2 + side * std::max(0.0, w - h) * 0.18 + m * d.between(-0.03, 0.03);
    const double cy = h / 2 + m * d.between(-0.04, 0.04);
    const double room = w / 2 - side * (cx - w / 2) - r;  // free width on the other side
    // 0 adds a cup, 1 a side dish, 2 nothing. An extra is drawn only when room exceeds a fifth of
    // the shorter side.
    const int extra = d.below(3);
    const double ex = side > 0 ? room * 0.5 : w - room * 0.5;
    if (extra == 0 && room > m * 0.2) {
        // The cup is coffee with chance 0.4, otherwise tea. That draw is made only when the cup is
        // actually drawn.
        teacup(cr, ex, h * 0.3, std::min(room * 0.38, m * 0.14), d.unit() < 0.4);
    } else if (extra == 1 && room > m * 0.2) {
        const double sr = std::min(room * 0.4, m * 0.16);
        fillDisc(cr, ex + sr * 0.06, h * 0.7 + sr * 0.08, sr, {0, 0, 0});
        fillDisc(cr, ex, h * 0.7, sr, {250, 250, 246});
        // d.below(2)·4 is 0 or 4, so the side dish is kind 6 (spicy pot) or kind 10 (fried rice,
        // through the default case). It is seeded with the photo's own seed.
        drawMoreFood(cr, ex, h * 0.7, sr * 0.7, 6 + d.below(2) * 4, int(seed));
    }
    // The main dish is drawn after the extras, so it covers any overlap with them, and before the
    // chopsticks, which lie over it.
    drawDish(cr, cx, cy, r, dish);
    const Rgb sticks[] = {{60, 36, 24}, {220, 190, 140}, {170, 30, 36}};
    // The chopsticks start below and right of the plate's centre and point up and right, at −0.55
    // to −0.8 rad, 0.75 of the shorter side long.
    chopsticks(cr, cx + r * 0.55, cy + r * 0.95, m * 0.75, -0.55 - d.between(0, 0.25), sticks[d.below(3)]);
    // The light comes from the top-left or top-right corner with equal chance.
    glow(cr, d.unit() < 0.5 ? 0 : w, 0, std::hypot(w, h) * 0.7, 0.22);
    // The vignette goes last so it darkens everything drawn before it.
    vignette(cr, w, h, 0.35);
}

void drawSteamFrame(cairo_t* cr, double w, double h, int frame, int frames, bool sizzling) {
    // The max keeps frames = 0 from dividing by zero. For frame in 0..frames−1, phase covers [0,
    // 1). Because the wisps wrap with fmod, the frame after the last matches frame 0 and the loop
    // joins seamlessly.
    const double m = std::min(w, h), phase = double(frame) / std::max(1, frames);
    // The wall gradient's paint covers the whole clip, and the table rectangle below replaces its
    // lower 45%.
    vertical(cr, 0, h * 0.55, {58, 40, 34}, {90, 62, 46});  // a dim wall, then the table
    cairo_rectangle(cr, 0, h * 0.55, w, h * 0.45);
    cairo_pattern_t* t = cairo_pattern_create_linear(0, h * 0.55, 0, h);
    cairo_pattern_add_color_stop_rgb(t, 0, 0.55, 0.36, 0.22);
    cairo_pattern_add_color_stop_rgb(t, 1, 0.4, 0.25, 0.15);
    cairo_set_source(cr, t);
    cairo_fill(cr);
    cairo_pattern_destroy(t);
    glow(cr, w * 0.5, h * 0.3, m * 0.6, 0.25);
    // The bowl's rim ellipse is centred at 62% of the height, 0.36m wide and 0.1m tall. The wisps
    // below start from this rim.
    const double cx = w / 2, rim = h * 0.62, rx = m * 0.36, ry = m * 0.1;
    // A soft shadow under the bowl. The iron plate has no shadow.
    if (!sizzling) fillOval(cr, cx, rim + m * 0.22, rx * 0.8, ry * 0.6, 0, {0, 0, 0}, 0.3);
    if (sizzling) {
        // An iron plate on a wooden board, a steak with grill marks and popping oil.
        fillOval(cr, cx, rim + m * 0.08, rx * 1.15, ry * 1.6, 0, {150, 100, 60});
        fillOval(cr, cx, rim + m * 0.04, rx, ry * 1.4, 0, {40, 38, 40});
        fillOval(cr, cx, rim + m * 0.02, rx * 0.9, ry * 1.2, 0, {70, 66, 68});
        fillOval(cr, cx - m * 0.03, rim, rx * 0.6, ry * 0.85, 0, {120, 56, 30});
        pen(cr, {60, 24, 12}, m * 0.018);
        // Five parallel diagonal grill marks stroked as one path.
        for (int i = -2; i <= 2; ++i) {
            cairo_move_to(cr, cx + i * m * 0.07 - m * 0.06, rim - ry * 0.6);
            cairo_line_to(cr, cx + i * m * 0.07 + m * 0.02, rim + ry * 0.6);
        }
        cairo_stroke(cr);
        fillOval(cr, cx + rx * 0.55, rim + ry * 0.2, rx * 0.18, ry * 0.5, 0.3, {80, 160, 60});
        // The oil is seeded by frame number alone. Each frame pops differently, but a given frame
        // always looks the same.
        Dice d(uint32_t(frame) * 13u + 5u);
        for (int i = 0; i < 9; ++i) {
            // Angles between 1.05π and 1.95π have a negative sine, so every droplet lands above
            // the rim line. The x distance is stretched by 1.6 to follow the wide plate.
            const double a = d.between(M_PI * 1.05, M_PI * 1.95), far = m * d.between(0.1, 0.3);
            fillDisc(cr, cx + far * std::cos(a) * 1.6, rim + far * std::sin(a), m * d.between(0.006, 0.014), {255, 236, 170});
        }
    } else {
        // A bowl seen from the side: its body, the rim, noodles and an egg in the broth.
        cairo_move_to(cr, cx - rx, rim);
        cairo_curve_to(cr, cx - rx, rim + m * 0.3, cx + rx, rim + m * 0.3, cx + rx, rim);
        cairo_close_path(cr);
        // A horizontal gradient, brightest at 40% across, so the bowl looks lit from the left.
        cairo_pattern_t* b = cairo_pattern_create_linear(cx - rx, 0, cx + rx, 0);
        cairo_pattern_add_color_stop_rgb(b, 0, 0.62, 0.14, 0.12);
        cairo_pattern_add_color_stop_rgb(b, 0.4, 0.86, 0.26, 0.2);
        cairo_pattern_add_color_stop_rgb(b, 1, 0.5, 0.1, 0.1);
        cairo_set_source(cr, b);
        cairo_fill(cr);
        cairo_pattern_destroy(b);
        // A gold band round the bowl, following its curve.
        pen(cr, {250, 220, 140}, m * 0.012);
        cairo_move_to(cr, cx - rx * 0.8, rim + m * 0.1);
        cairo_curve_to(cr, cx - rx * 0.3, rim + m * 0.16, cx + rx * 0.3, rim + m * 0.16, cx + rx * 0.8, rim + m * 0.1);
        cairo_stroke(cr);
        // The rim's pale lip, then the broth slightly lower and smaller inside it.
        fillOval(cr, cx, rim, rx, ry, 0, {244, 236, 226});
        fillOval(cr, cx, rim + ry * 0.08, rx * 0.92, ry * 0.8, 0, {204, 140, 70});
        pen(cr, {252, 226, 150}, m * 0.014);
        // Six wavy noodle strokes, side by side across the broth.
        for (int i = 0; i < 6; ++i) {
            cairo_move_to(cr, cx - rx * 0.7 + i * rx * 0.22, rim - ry * 0.3);
            cairo_curve_to(cr, cx - rx * 0.6 + i * rx * 0.22, rim + ry * 0.2, cx - rx * 0.5 + i * rx * 0.2, rim - ry * 0.1,
                           cx - rx * 0.45 + i * rx * 0.22, rim + ry * 0.5);
        }
        cairo_stroke(cr);
        // A halved egg: white, then yolk.
        fillOval(cr, cx + rx * 0.4, rim, rx * 0.2, ry * 0.5, 0, kWhite);
        fillOval(cr, cx + rx * 0.4, rim, rx * 0.1, ry * 0.28, 0, {250, 180, 40});
        // Six green flecks, alternating just below and above the rim line.
        for (int i = 0; i < 6; ++i) fillDisc(cr, cx - rx * 0.5 + i * rx * 0.15, rim + ry * ((i % 2) ? 0.3 : -0.2), m * 0.012, {80, 170, 70});
        chopsticks(cr, cx - rx * 0.2, rim - ry * 0.5, m * 0.7, -0.35, {220, 190, 140});
    }
    // Three wisps rising and fading; each starts a third of a cycle after the last.
    for (int i = 0; i < 3; ++i) {
        // Each wisp's own position in its cycle. For example, at phase 0.5 the three wisps are at
        // t = 0.5, 0.833 and 0.167.
        const double t = std::fmod(phase + i / 3.0, 1.0);
        const double x = cx + (i - 1) * m * 0.12;
        // Over one cycle a wisp's base rises 0.28m above the rim, and every wisp is 0.26m tall.
        const double bottom = rim - ry * 0.2 - t * m * 0.28, top = bottom - m * 0.26;
        // Neighbouring wisps sway in opposite directions, and the sway doubles as t goes from 0 to
        // 1.
        const double sway = m * 0.05 * (i % 2 ? -1 : 1) * (1 + t);
        // sin(tπ) is 0 at both t = 0 and t = 1, so a wisp is invisible when it wraps back to the
        // bottom. It peaks at 0.85 halfway.
        const double alpha = std::sin(t * M_PI) * 0.85;
        cairo_move_to(cr, x, bottom);
        cairo_curve_to(cr, x + sway, bottom - m * 0.09, x - sway, bottom - m * 0.17, x + sway * 0.6, top);
        // Along its length each wisp fades in from its base, is fullest 40% of the way up, and
        // vanishes at its top.
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, bottom, 0, top);
        cairo_pattern_add_color_stop_rgba(fade, 0, 1, 1, 1, alpha * 0.3);
        cairo_pattern_add_color_stop_rgba(fade, 0.4, 1, 1, 1, alpha);
        cairo_pattern_add_color_stop_rgba(fade, 1, 1, 1, 1, 0);
        cairo_set_source(cr, fade);
        // The stroke widens from 0.035m to 0.055m as the wisp rises.
        cairo_set_line_width(cr, m * (0.035 + 0.02 * t));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_pattern_destroy(fade);
    }
}

bool drawCouponCard(cairo_t* cr, double w, double h, int variant, const std::string& title, const std::string& offer) {
    const Rgb faces[] = {{226, 80, 50}, {210, 50, 70}, {236, 140, 40}, {60, 140, 110}};
    // Adding 4 before the second % keeps negative variants in range. For example, −1 % 4 is −1,
    // and (−1 + 4) % 4 is 3.
    const Rgb face = faces[((variant % 4) + 4) % 4];
    // pad is the margin round the card, notch the radius of the bites, and cut the x of the tear
    // line at 70% of the width.
    const double pad = h * 0.06, notch = h * 0.09, cut = w * 0.7;
    // The card with a bite out of top and bottom where the stub tears off.
    cairo_new_path(cr);
    // The card outline and two circles centred on the top and bottom edges at cut all go into one
    // path.
    roundRect(cr, pad, pad, w - 2 * pad, h - 2 * pad, h * 0.08);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cut, pad, notch, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cut, h - pad, notch, 0, 2 * M_PI);
    // Under even-odd, where a circle overlaps the card the area is covered twice and is left
    // unfilled, which makes the bites.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_save(cr);
    cairo_translate(cr, h * 0.02, h * 0.03);
    setColor(cr, {0, 0, 0}, 0.18);
    cairo_fill_preserve(cr);
    cairo_restore(cr);
    // The face colour from lighter at the top-left to darker at the bottom-right.
    setLinearGradient(cr, 0, 0, w, h, {shaded(face, 35), shaded(face, -25)});
    cairo_fill(cr);
    // Restores cairo's default rule so the context's later fills use winding again.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Faint rings in the corner, the tear line, the dish and the words.
    for (int i = 1; i <= 4; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cut - h * 0.1, h * 0.2, h * 0.18 * i, 0, 2 * M_PI);
    }
    pen(cr, kWhite, h * 0.02, 0.08);
    cairo_stroke(cr);
    // Equal dashes and gaps of 0.04h. The tear line stops 1.3 notch radii short of each bite.
    const double dash[] = {h * 0.04, h * 0.04};
    cairo_set_dash(cr, dash, 2, 0);
    pen(cr, kWhite, std::max(1.0, h * 0.015), 0.85);
    cairo_move_to(cr, cut, pad + notch * 1.3);
    cairo_line_to(cr, cut, h - pad - notch * 1.3);
    cairo_stroke(cr);
    // Clears the dash so later strokes on this context are solid.
    cairo_set_dash(cr, nullptr, 0, 0);
    // A darker disc behind the dish on the card's left.
    fillDisc(cr, pad + h * 0.42, h / 2, h * 0.34, shaded(face, -40));
    // variant·3 + 1 picks the dish. The header says drawDish wraps any variant.
    drawDish(cr, pad + h * 0.42, h / 2, h * 0.3, variant * 3 + 1);
    // The text column starts just right of the dish disc and ends 0.08h before the tear line.
    const double tx = pad + h * 0.84, tw = cut - tx - h * 0.08;
    const std::string name = title.empty() ? "优惠券" : title;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example, the fallback
    // title is 9 bytes but 3 characters.
    const double glyphs = double(std::count_if(name.begin(), name.end(), [](char c) { return (c & 0xc0) != 0x80; }));
    // The title shrinks so its characters fit across the column. With tw = 300 and 10 characters,
    // 300·0.95/10 = 28.5 px, if that is under 0.15h. The max avoids dividing by zero for an empty
    // name.
    bool ok = drawText(cr, name, std::min(h * 0.15, tw * 0.95 / std::max(1.0, glyphs)), true, kWhite, tx, h * 0.16, tw,
                       h * 0.3, true);
    // The drawText call sits left of && so it runs even after an earlier failure. The result is
    // false if any line failed.
    ok = drawText(cr, "凭券到店消费即享优惠", h * 0.085, false, {255, 240, 226}, tx, h * 0.5, tw, h * 0.14, true) && ok;
    // A white pill behind the button text, at most 0.75h wide.
    fillRoundRect(cr, tx, h * 0.7, std::min(tw, h * 0.75), h * 0.14, h * 0.07, kWhite, 0.92);
    ok = drawText(cr, "立即领取", h * 0.08, true, face, tx, h * 0.7, std::min(tw, h * 0.75), h * 0.14) && ok;
    // The offer fills the stub in large type, with a single character when none is given.
    ok = drawText(cr, offer.empty() ? "惠" : offer, h * 0.3, true, kWhite, cut, h * 0.16, w - pad - cut, h * 0.46) && ok;
    ok = drawText(cr, "COUPON", h * 0.08, true, {255, 230, 200}, cut, h * 0.62, w - pad - cut, h * 0.14) && ok;
    return ok;
}

void drawPortrait(cairo_t* cr, double s, uint32_t seed) {
    // The draws come in a fixed order: ground, skin, hair, shirt, style, glasses, smile, then the
    // head's sideways jitter. Changing any array's length or the order shifts the later picks for
    // every seed.
    Dice d(seed);
    const Rgb grounds[] = {{246, 214, 160}, {190, 220, 236}, {214, 236, 200}, {244, 200, 206}, {220, 210, 240}, {250, 236, 200}};
    const Rgb skins[] = {{250, 222, 196}, {238, 196, 160}, {214, 166, 124}, {176, 122, 86}};
    const Rgb hairs[] = {{36, 30, 30}, {70, 44, 30}, {120, 76, 40}, {150, 60, 40}, {170, 170, 176}, {214, 170, 90}};
    const Rgb shirts[] = {{214, 64, 58}, {60, 120, 200}, {70, 150, 100}, {240, 160, 40}, {120, 90, 170}, {60, 60, 70}, {250, 250, 250}};
    // The initialisers of one declaration run in order, so the four picks always take the first
    // four draws.
    const Rgb ground = grounds[d.below(6)], skin = skins[d.below(4)], hair = hairs[d.below(6)], shirt = shirts[d.below(7)];
    const int style = d.below(6);
    // About a quarter of members wear glasses and seven in ten smile.
    const bool glasses = d.unit() < 0.25, smile = d.unit() < 0.7;
    paintAll(cr, ground);
    // A faint lighter disc in the top-right corner of the ground.
    fillDisc(cr, s * 0.8, s * 0.18, s * 0.35, shaded(ground, 12));
    // fr, the face's radius, is 22% of the side. Every feature below is measured in it.
    const double cx = s / 2 + s * d.between(-0.03, 0.03), cy = s * 0.46, fr = s * 0.22;
    // Long hair and the bun fall behind the head.
    if (style == 1 || style == 4) {
        roundRect(cr, cx - fr * 1.25, cy - fr * 0.9, fr * 2.5, fr * 2.5, fr * 0.9);
        setColor(cr, hair);
        cairo_fill(cr);
    }
    // Style 3's bun sits on top of the head, behind everything drawn later.
    if (style == 3) fillDisc(cr, cx, cy - fr * 1.25, fr * 0.5, hair);
    // Shoulders and neck.
    cairo_move_to(cr, cx - s * 0.42, s * 1.02);
    cairo_curve_to(cr, cx - s * 0.4, s * 0.72, cx - s * 0.2, s * 0.7, cx, s * 0.7);
    cairo_curve_to(cr, cx + s * 0.2, s * 0.7, cx + s * 0.4, s * 0.72, cx + s * 0.42, s * 1.02);
    cairo_close_path(cr);
    setColor(cr, shirt);
    cairo_fill(cr);
    // The neck, in slightly darker skin.
    fillRoundRect(cr, cx - fr * 0.36, cy + fr * 0.6, fr * 0.72, fr * 0.9, fr * 0.3, shaded(skin, -20));
    // A V-shaped collar line in a darker shade of the shirt.
    cairo_move_to(cr, cx - fr * 0.45, s * 0.71);
    cairo_line_to(cr, cx, s * 0.8);
    cairo_line_to(cr, cx + fr * 0.45, s * 0.71);
    pen(cr, shaded(shirt, -40), s * 0.02);
    cairo_stroke(cr);
    // Ears, face.
    fillDisc(cr, cx - fr * 0.95, cy + fr * 0.1, fr * 0.2, shaded(skin, -12));
    fillDisc(cr, cx + fr * 0.95, cy + fr * 0.1, fr * 0.2, shaded(skin, -12));
    fillOval(cr, cx, cy, fr * 0.92, fr * 1.08, 0, skin);
    // The hair on top.
    setColor(cr, hair);
    // style is 0..5, so the default case serves only style 5.
    switch (style) {
        case 0:  // short
        case 3:  // tied up in a bun
            // The top of the head from just past π to just before 2π. The curve back to the left
            // side cuts a swept fringe across the forehead.
            cairo_arc(cr, cx, cy - fr * 0.1, fr * 1.0, M_PI * 1.02, M_PI * 1.98);
            cairo_curve_to(cr, cx + fr * 0.6, cy - fr * 0.55, cx - fr * 0.3, cy - fr * 0.75, cx - fr * 0.98, cy - fr * 0.1);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 1:  // long, with a parting
        case 4:  // long with a fringe
            // Style 1 closes with two curves meeting at a parting. Style 4 closes with a straight
            // fringe at cy − 0.35fr.
            cairo_arc(cr, cx, cy - fr * 0.05, fr * 1.02, M_PI, 2 * M_PI);
            if (style == 1) {
                cairo_curve_to(cr, cx + fr * 0.6, cy - fr * 0.7, cx + fr * 0.2, cy - fr * 0.75, cx, cy - fr * 0.8);
                cairo_curve_to(cr, cx - fr * 0.3, cy - fr * 0.5, cx - fr * 0.7, cy - fr * 0.3, cx - fr * 1.02, cy + fr * 0.2);
            } else {
                cairo_line_to(cr, cx + fr * 0.9, cy - fr * 0.35);
                cairo_line_to(cr, cx - fr * 0.9, cy - fr * 0.35);
            }
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 2:  // spiky
            cairo_move_to(cr, cx - fr * 1.0, cy - fr * 0.1);
            // Seven outer and inner point pairs round the top half give the zig-zag spikes.
            for (int i = 0; i <= 6; ++i) {
                const double a = M_PI + i * M_PI / 6;
                cairo_line_to(cr, cx + fr * 1.25 * std::cos(a + 0.1), cy - fr * 0.25 + fr * 1.15 * std::sin(a + 0.1));
                cairo_line_to(cr, cx + fr * 0.95 * std::cos(a + 0.3), cy - fr * 0.2 + fr * 0.9 * std::sin(a + 0.3));
            }
            cairo_line_to(cr, cx + fr * 1.0, cy - fr * 0.1);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        default:  // a cap
            // The cap's crown and a brim pointing right, both in darker shades of the shirt
            // colour.
            cairo_arc(cr, cx, cy - fr * 0.2, fr * 1.0, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            setColor(cr, shaded(shirt, -30));
            cairo_fill(cr);
            fillOval(cr, cx + fr * 0.5, cy - fr * 0.22, fr * 0.8, fr * 0.18, 0, shaded(shirt, -50));
            break;
    }
    // The face itself.
    const double ey = cy + fr * 0.1;
    // Hair with a red channel above 150 (the grey and blond entries, for example) is shaded by −60
    // for the brows, so they do not fade into the skin. Darker hair is used as it is.
    pen(cr, shaded(hair, hair.r > 150 ? -60 : 0), s * 0.018);
    for (int side : {-1, 1}) {
        cairo_move_to(cr, cx + side * fr * 0.55, ey - fr * 0.32);
        cairo_line_to(cr, cx + side * fr * 0.2, ey - fr * 0.36);
    }
    cairo_stroke(cr);
    // For each side: pupil, catch-light, then a pink cheek below and outside the eye.
    for (int side : {-1, 1}) {
        fillDisc(cr, cx + side * fr * 0.38, ey, fr * 0.11, {40, 30, 30});
        fillDisc(cr, cx + side * fr * 0.35, ey - fr * 0.04, fr * 0.035, kWhite);
        fillDisc(cr, cx + side * fr * 0.55, ey + fr * 0.35, fr * 0.14, {240, 130, 130});
    }
    // Two ring sub-paths and a bridge between them, stroked at once.
    if (glasses) {
        pen(cr, {40, 40, 50}, s * 0.016);
        for (int side : {-1, 1}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + side * fr * 0.38, ey, fr * 0.26, 0, 2 * M_PI);
        }
        cairo_move_to(cr, cx - fr * 0.12, ey);
        cairo_line_to(cr, cx + fr * 0.12, ey);
        cairo_stroke(cr);
    }
    // The nose, as a short bent line in darker skin.
    pen(cr, shaded(skin, -60), s * 0.016);
    cairo_move_to(cr, cx, ey + fr * 0.12);
    cairo_line_to(cr, cx - fr * 0.06, ey + fr * 0.32);
    cairo_line_to(cr, cx + fr * 0.04, ey + fr * 0.34);
    cairo_stroke(cr);
    pen(cr, {170, 60, 60}, s * 0.02);
    // The arc from 0.2π to 0.8π runs below its centre, because y grows downward, so it curves as a
    // smile. Otherwise the mouth is a flat line.
    if (smile)
        cairo_arc(cr, cx, ey + fr * 0.38, fr * 0.25, M_PI * 0.2, M_PI * 0.8);
    else {
        cairo_move_to(cr, cx - fr * 0.18, ey + fr * 0.58);
        cairo_line_to(cr, cx + fr * 0.18, ey + fr * 0.58);
    }
    cairo_stroke(cr);
}

bool drawTopicCover(cairo_t* cr, double w, double h, TopicScene scene, uint32_t seed) {
    // A Dice separate from the one inside drawMealPhoto, which receives the same seed and starts
    // its own sequence from the beginning.
    Dice d(seed);
    const double m = std::min(w, h);
    switch (scene) {
        case TopicScene::Popular: {  // a dish in the spotlight with a gold ribbon badge
            // d's first draw picks the dish, while the meal photo's table and layout come from the
            // seed afresh.
            drawMealPhoto(cr, w, h, d.below(kDishKinds), seed);
            // The badge sits in the top-right corner, 0.13m in radius.
            const double bx = w - m * 0.2, by = m * 0.2, br = m * 0.13;
            // Two ribbon tails hanging below the badge, one per side, filled together in red
            // before the disc covers their tops.
            for (int side : {-1, 1}) {
                cairo_move_to(cr, bx + side * br * 0.3, by);
                cairo_line_to(cr, bx + side * br * 0.9, by + br * 1.8);
                cairo_line_to(cr, bx + side * br * 0.3, by + br * 1.5);
                cairo_line_to(cr, bx, by + br * 1.9);
                cairo_close_path(cr);
            }
            setColor(cr, {200, 40, 44});
            cairo_fill(cr);
            fillDisc(cr, bx, by, br, {250, 200, 60});
            starPath(cr, bx, by, br * 0.7, br * 0.3);
            setColor(cr, kWhite);
            cairo_fill(cr);
            return true;
        }
        case TopicScene::Weekend:
        case TopicScene::Family: {  // a table seen from above with dishes all round
            const bool family = scene == TopicScene::Family;
            // The check cloth takes no draws from d, but the dark wood does, so the first dish
            // below differs between the two scenes for the same seed.
            table(cr, w, h, family ? Surface::DarkWood : Surface::Check, d);
            if (family) {
                // For the family scene, a shadow, then a red round table top holding the dishes.
                fillDisc(cr, w / 2 + m * 0.02, h / 2 + m * 0.03, m * 0.47, {0, 0, 0});
                fillDisc(cr, w / 2, h / 2, m * 0.47, {180, 40, 40});
                fillDisc(cr, w / 2, h / 2, m * 0.44, {214, 70, 60});
            }
            // Every dish a different one, round the middle where a cropped cover still shows them.
            const int n = family ? 6 : 4, first = d.below(kDishKinds);
            for (int i = 0; i < n; ++i) {
                const double a = i * 2 * M_PI / n + 0.4;
                // Steps of 4 keep the dishes apart. For the six-dish table, kinds first + 0, 4, 8,
                // 12, 16, 20 are 0, 4, 8, 1, 5, 9 apart modulo the 11 kinds, all different.
                drawDish(cr, w / 2 + m * 0.28 * std::cos(a), h / 2 + m * 0.28 * std::sin(a), m * 0.15, first + i * 4);
            }
            // The middle dish is kind 9 for family and one of 4..6 otherwise.
            drawDish(cr, w / 2, h / 2, m * 0.13, family ? 9 : 4 + d.below(3));
            if (!family)
                for (int i = 0; i < 2; ++i) teacup(cr, w * (0.12 + 0.76 * i), h * (0.82 - 0.64 * i), m * 0.07, true);
            // The vignette is last so it darkens the dishes too.
            vignette(cr, w, h, 0.3);
            return true;
        }
        case TopicScene::OldShop: {  // a shop front: tiled eaves, a signboard, red lanterns
            // Sky down to a pale ground, then the wooden front, its beam, four dark doors and a
            // sill.
            vertical(cr, 0, h, {150, 190, 220}, {230, 220, 200});
            fillRect(cr, w * 0.08, h * 0.3, w * 0.84, h * 0.7, {150, 100, 64});
            fillRect(cr, w * 0.08, h * 0.3, w * 0.84, h * 0.05, {110, 70, 44});
            for (int i = 0; i < 4; ++i) fillRect(cr, w * (0.16 + i * 0.2), h * 0.56, w * 0.12, h * 0.44, {90, 56, 36});
            fillRect(cr, w * 0.12, h * 0.56, w * 0.76, h * 0.02, {70, 40, 26});
            // The roof's lower edge curves up towards the middle, between the corner points at 32%
            // height and the ridge at 14%.
            cairo_move_to(cr, 0, h * 0.32);
            cairo_curve_to(cr, w * 0.2, h * 0.24, w * 0.8, h * 0.24, w, h * 0.32);
            cairo_line_to(cr, w * 0.9, h * 0.14);
            cairo_line_to(cr, w * 0.1, h * 0.14);
            cairo_close_path(cr);
            setColor(cr, {60, 64, 70});
            cairo_fill(cr);
            pen(cr, {90, 96, 104}, std::max(1.0, m * 0.012));
            // Tile lines splay outward: each lower end moves away from the middle by 12% of its
            // distance from it.
            for (double x = w * 0.12; x < w * 0.9; x += m * 0.05) {
                cairo_move_to(cr, x, h * 0.15);
                cairo_line_to(cr, x + (x - w / 2) * 0.12, h * 0.29);
            }
            cairo_stroke(cr);
            fillRoundRect(cr, w * 0.28, h * 0.37, w * 0.44, h * 0.14, m * 0.02, {40, 30, 26});
            fillRoundRect(cr, w * 0.29, h * 0.38, w * 0.42, h * 0.12, m * 0.015, {190, 150, 60});
            // Only the signboard's text can fail, so its result is what this scene returns.
            bool ok = drawText(cr, "老字号", h * 0.085, true, {60, 30, 20}, w * 0.29, h * 0.38, w * 0.42, h * 0.12);
            // One lantern on each side: cord, red body, highlight, and gold caps top and bottom.
            for (double lx : {w * 0.16, w * 0.84}) {
                pen(cr, {60, 40, 30}, std::max(1.0, m * 0.01));
                cairo_move_to(cr, lx, h * 0.3);
                cairo_line_to(cr, lx, h * 0.38);
                cairo_stroke(cr);
                fillOval(cr, lx, h * 0.46, m * 0.07, m * 0.09, 0, {220, 40, 36});
                fillOval(cr, lx - m * 0.02, h * 0.44, m * 0.025, m * 0.04, 0, {250, 140, 100});
                fillRect(cr, lx - m * 0.03, h * 0.36, m * 0.06, m * 0.02, {240, 190, 60});
                fillRect(cr, lx - m * 0.03, h * 0.54, m * 0.06, m * 0.02, {240, 190, 60});
            }
            return ok;
        }
        case TopicScene::Date: {  // candlelight: two glasses, a heart, the dish
            vertical(cr, 0, h, {70, 30, 40}, {30, 14, 20});
            glow(cr, w * 0.2, h * 0.3, m * 0.7, 0.5);
            // The dish is kind 3 or kind 9 with equal chance.
            drawDish(cr, w * 0.6, h * 0.62, m * 0.3, d.unit() < 0.5 ? 3 : 9);
            // Two glasses: a cup outline at 35% white, wine inside, then the stem and foot as one
            // stroke.
            for (int i = 0; i < 2; ++i) {
                const double gx = w * (0.18 + i * 0.14), gy = h * 0.5;
                cairo_move_to(cr, gx - m * 0.06, gy - m * 0.2);
                cairo_curve_to(cr, gx - m * 0.07, gy, gx + m * 0.07, gy, gx + m * 0.06, gy - m * 0.2);
                cairo_close_path(cr);
                setColor(cr, kWhite, 0.35);
                cairo_fill(cr);
                fillOval(cr, gx, gy - m * 0.1, m * 0.055, m * 0.05, 0, {170, 20, 50});
                pen(cr, kWhite, m * 0.012, 0.6);
                cairo_move_to(cr, gx, gy - m * 0.05);
                cairo_line_to(cr, gx, gy + m * 0.15);
                cairo_move_to(cr, gx - m * 0.05, gy + m * 0.15);
                cairo_line_to(cr, gx + m * 0.05, gy + m * 0.15);
                cairo_stroke(cr);
            }
            // A candle at the right edge, its flame, and a glow centred on the flame.
            fillRoundRect(cr, w * 0.86, h * 0.3, m * 0.06, m * 0.26, m * 0.01, {250, 240, 220});
            fillOval(cr, w * 0.86 + m * 0.03, h * 0.26, m * 0.025, m * 0.05, 0, {255, 200, 80});
            glow(cr, w * 0.86 + m * 0.03, h * 0.26, m * 0.25, 0.45);
            heart(cr, w * 0.25, h * 0.18, m * 0.08);
            setColor(cr, {240, 80, 110});
            cairo_fill(cr);
            return true;
        }
        case TopicScene::LateNight: {  // a night street: moon, stars, a lantern and a steaming bowl
            vertical(cr, 0, h, {20, 26, 60}, {60, 40, 70});
            // Thirty stars in the upper half.
            for (int i = 0; i < 30; ++i) fillDisc(cr, d.between(0, w), d.between(0, h * 0.5), m * 0.006, {255, 250, 220});
            fillDisc(cr, w * 0.8, h * 0.2, m * 0.1, {255, 240, 190});
            // A crescent moon: a disc in the sky's top colour covers most of the bright one.
            fillDisc(cr, w * 0.84, h * 0.17, m * 0.09, {20, 26, 60});
            fillRect(cr, 0, h * 0.72, w, h * 0.28, {70, 44, 30});
            cairo_save(cr);
            // Moves to an m×m square whose centre is at 0.45w horizontally, with the bowl's rim
            // (62% down the square) landing on the street near 0.78h.
            cairo_translate(cr, w * 0.45 - m * 0.5, h * 0.78 - m * 0.75);
            cairo_rectangle(cr, 0, 0, m, m);
            // The clip holds the embedded scene inside its square. The restore below removes both
            // the clip and the translation.
            cairo_clip(cr);
            // Frame 0 of an 8-frame steam loop is rendered into a temporary group, so it can be
            // masked as a whole.
            cairo_push_group(cr);
            drawSteamFrame(cr, m, m, 0, 8, false);
            cairo_pattern_t* bowl = cairo_pop_group(cr);
            // Fully opaque within 0.25m of the bowl and fading to nothing at 0.5m. The scene's own
            // wall and table edges dissolve into the street.
            cairo_pattern_t* mask = cairo_pattern_create_radial(m / 2, m * 0.55, m * 0.25, m / 2, m * 0.55, m * 0.5);
            cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 1);
            cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, 0);
            cairo_set_source(cr, bowl);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
            cairo_pattern_destroy(bowl);
            cairo_restore(cr);
            const double lx = w * 0.14;
            glow(cr, lx, h * 0.36, m * 0.35, 0.4);
            fillOval(cr, lx, h * 0.36, m * 0.08, m * 0.1, 0, {230, 50, 40});
            fillRect(cr, lx - m * 0.035, h * 0.25, m * 0.07, m * 0.02, {40, 30, 30});
            // The lantern's text is the only step that can fail, so its result is returned
            // directly.
            return drawText(cr, "深夜", m * 0.06, true, {255, 236, 180}, lx - m * 0.08, h * 0.32, m * 0.16, m * 0.08);
        }
        case TopicScene::Coffee: {
            // The wood takes draws from d before anything else is drawn.
            table(cr, w, h, Surface::LightWood, d);
            // Shadow, saucer and its inner well, then the coffee cup and its handle on the right.
            fillOval(cr, w * 0.5, h * 0.55, m * 0.34, m * 0.32, 0, {0, 0, 0}, 0.2);
            fillDisc(cr, w * 0.5, h * 0.52, m * 0.33, {250, 250, 248});
            fillDisc(cr, w * 0.5, h * 0.52, m * 0.27, {230, 228, 222});
            teacup(cr, w * 0.5, h * 0.5, m * 0.22, true);
            fillRoundRect(cr, w * 0.5 + m * 0.2, h * 0.47, m * 0.14, m * 0.07, m * 0.03, kWhite);
            // Three tilted coffee beans near the bottom-left.
            for (int i = 0; i < 3; ++i) fillOval(cr, w * 0.15 + i * m * 0.05, h * 0.82, m * 0.04, m * 0.03, 0.5, {90, 52, 30});
            vignette(cr, w, h, 0.3);
            return true;
        }
    }
    // Reached only for a TopicScene value outside the named cases.
    return true;
}

void drawPictogram(cairo_t* cr, double cx, double cy, double size, Pictogram p, Rgb ink, Rgb hollow) {
    // u is half the size, and every shape is measured in it. Most shapes stay within ±u of the
    // centre.
    const double u = size / 2;
    // Drops any path the caller left, so the first fill below paints only the pictogram.
    cairo_new_path(cr);
    switch (p) {
        case Pictogram::Speech: {  // a speech bubble with three dots
            // The bubble's body, then its tail down and to the left, then three dots cut out in
            // the hollow colour.
            roundRect(cr, cx - u, cy - u * 0.8, u * 2, u * 1.3, u * 0.4);
            setColor(cr, ink);
            cairo_fill(cr);
            cairo_move_to(cr, cx - u * 0.45, cy + u * 0.4);
            cairo_line_to(cr, cx - u * 0.65, cy + u * 0.95);
            cairo_line_to(cr, cx - u * 0.0, cy + u * 0.4);
            cairo_close_path(cr);
            cairo_fill(cr);
            for (int i = -1; i <= 1; ++i) fillDisc(cr, cx + i * u * 0.5, cy - u * 0.15, u * 0.15, hollow);
            break;
        }
        case Pictogram::Star:
            // The star is nudged down 0.06u inside its square.
            starPath(cr, cx, cy + u * 0.06, u * 1.05, u * 0.45);
            setColor(cr, ink);
            cairo_fill(cr);
            break;
        case Pictogram::Gear: {
            // Eight teeth, each a rectangle built under its own rotation. cairo keeps a path where
            // it was built, so undoing the transform afterwards does not move the teeth.
            for (int i = 0; i < 8; ++i) {
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                cairo_rotate(cr, i * M_PI / 4);
                cairo_rectangle(cr, -u * 0.2, -u * 1.0, u * 0.4, u * 0.5);
                cairo_restore(cr);
            }
            // Starts the body circle as its own sub-path, so no line joins it to the last tooth.
            // The teeth and body then fill together.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, u * 0.72, 0, 2 * M_PI);
            setColor(cr, ink);
            cairo_fill(cr);
            // The hub hole in the hollow colour.
            fillDisc(cr, cx, cy, u * 0.3, hollow);
            break;
        }
        case Pictogram::Crown: {
            // A crown with three points and a band below it, a ball on each point, and a hollow
            // jewel in the middle.
            cairo_move_to(cr, cx - u, cy - u * 0.5);
            cairo_line_to(cr, cx - u * 0.5, cy);
            cairo_line_to(cr, cx, cy - u * 0.8);
            cairo_line_to(cr, cx + u * 0.5, cy);
            cairo_line_to(cr, cx + u, cy - u * 0.5);
            cairo_line_to(cr, cx + u * 0.8, cy + u * 0.55);
            cairo_line_to(cr, cx - u * 0.8, cy + u * 0.55);
            cairo_close_path(cr);
            setColor(cr, ink);
            cairo_fill(cr);
            fillRect(cr, cx - u * 0.8, cy + u * 0.68, u * 1.6, u * 0.22, ink);
            for (double x : {-1.0, 0.0, 1.0}) fillDisc(cr, cx + x * u, cy - u * (x == 0 ? 0.9 : 0.6), u * 0.14, ink);
            fillDisc(cr, cx, cy + u * 0.2, u * 0.14, hollow);
            break;
        }
        case Pictogram::MapPin: {
            // The pin's tip at the bottom, two curves up to the sides, and a half circle over the
            // top. A hollow dot marks the head.
            cairo_move_to(cr, cx, cy + u);
            cairo_curve_to(cr, cx - u * 0.4, cy + u * 0.4, cx - u * 0.75, cy, cx - u * 0.75, cy - u * 0.28);
            cairo_arc(cr, cx, cy - u * 0.28, u * 0.75, M_PI, 2 * M_PI);
            cairo_curve_to(cr, cx + u * 0.75, cy, cx + u * 0.4, cy + u * 0.4, cx, cy + u);
            cairo_close_path(cr);
            setColor(cr, ink);
            cairo_fill(cr);
            fillDisc(cr, cx, cy - u * 0.28, u * 0.3, hollow);
            break;
        }
        case Pictogram::Compass: {
            // The ring is a stroke, 0.22u wide, not a fill.
            cairo_arc(cr, cx, cy, u * 0.9, 0, 2 * M_PI);
            pen(cr, ink, u * 0.22);
            cairo_stroke(cr);
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            // The needle is turned 45°. The half pointing up-right is solid and the other half is
            // drawn at 45% alpha.
            cairo_rotate(cr, M_PI / 4);
            cairo_move_to(cr, 0, -u * 0.62);
            cairo_line_to(cr, u * 0.26, 0);
            cairo_line_to(cr, -u * 0.26, 0);
            cairo_close_path(cr);
            setColor(cr, ink);
            cairo_fill(cr);
            cairo_move_to(cr, 0, u * 0.62);
            cairo_line_to(cr, u * 0.26, 0);
            cairo_line_to(cr, -u * 0.26, 0);
            cairo_close_path(cr);
            setColor(cr, ink, 0.45);
            cairo_fill(cr);
            cairo_restore(cr);
            fillDisc(cr, cx, cy, u * 0.1, hollow);
            break;
        }
        case Pictogram::ChefHat: {  // a toque over a band
            // Three puffs, the middle one higher, over the hat's body. The body ends at 0.6u and
            // the band starts at 0.68u, so a gap of ground shows between them.
            for (double x : {-0.5, 0.0, 0.5}) fillDisc(cr, cx + x * u, cy - u * (x == 0 ? 0.35 : 0.15), u * 0.48, ink);
            fillRect(cr, cx - u * 0.62, cy - u * 0.1, u * 1.24, u * 0.7, ink);
            fillRect(cr, cx - u * 0.62, cy + u * 0.68, u * 1.24, u * 0.3, ink);
            break;
        }
        case Pictogram::Camera: {
            // Body, a small hump on top, then the lens as a hollow ring round an ink centre.
            roundRect(cr, cx - u, cy - u * 0.55, u * 2, u * 1.45, u * 0.25);
            setColor(cr, ink);
            cairo_fill(cr);
            fillRoundRect(cr, cx - u * 0.4, cy - u * 0.85, u * 0.8, u * 0.4, u * 0.1, ink);
            fillDisc(cr, cx, cy + u * 0.15, u * 0.5, hollow);
            fillDisc(cr, cx, cy + u * 0.15, u * 0.32, ink);
            break;
        }
        case Pictogram::Magnifier: {
            // The lens ring is a stroke 0.24u wide, and the handle a thicker 0.32u stroke out to
            // the bottom-right.
            cairo_arc(cr, cx - u * 0.2, cy - u * 0.2, u * 0.6, 0, 2 * M_PI);
            pen(cr, ink, u * 0.24);
            cairo_stroke(cr);
            cairo_move_to(cr, cx + u * 0.25, cy + u * 0.25);
            cairo_line_to(cr, cx + u * 0.85, cy + u * 0.85);
            pen(cr, ink, u * 0.32);
            cairo_stroke(cr);
            break;
        }
        case Pictogram::Notebook: {
            // The book's cover, with three writing lines stroked in the hollow colour.
            fillRoundRect(cr, cx - u * 0.8, cy - u, u * 1.4, u * 2, u * 0.15, ink);
            pen(cr, hollow, u * 0.1);
            for (double y : {-0.45, -0.05, 0.35}) {
                cairo_move_to(cr, cx - u * 0.45, cy + y * u);
                cairo_line_to(cr, cx + u * 0.3, cy + y * u);
            }
            cairo_stroke(cr);
            cairo_save(cr);  // a pen across the corner
            cairo_translate(cr, cx + u * 0.75, cy + u * 0.3);
            cairo_rotate(cr, M_PI / 5);
            // The pen's body is drawn in the hollow colour a little larger than its ink core,
            // which leaves it a hollow outline against the book. The ink tip follows.
            fillRect(cr, -u * 0.12, -u * 0.9, u * 0.24, u * 1.2, hollow);
            fillRect(cr, -u * 0.08, -u * 0.86, u * 0.16, u * 1.12, ink);
            cairo_move_to(cr, -u * 0.12, u * 0.3);
            cairo_line_to(cr, u * 0.12, u * 0.3);
            cairo_line_to(cr, 0, u * 0.55);
            cairo_close_path(cr);
            setColor(cr, ink);
            cairo_fill(cr);
            cairo_restore(cr);
            break;
        }
    }
}

}  // namespace resgen
