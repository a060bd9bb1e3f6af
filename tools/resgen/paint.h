// Small drawing helpers shared by the interface pictures' recipes.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace resgen {

// A colour in 0-255 channels.
struct Rgb {
    int r, g, b;
};

constexpr Rgb kWhite{255, 255, 255};

// The colour lighter (by > 0) or darker by the same step on every channel, within 0-255.
inline Rgb shaded(Rgb c, int by) {
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return {clamp(c.r + by), clamp(c.g + by), clamp(c.b + by)};
}

inline void setColor(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// A linear gradient from (x0, y0) to (x1, y1) through evenly spaced stops, as the source
// for the fill or paint that follows.
inline void setLinearGradient(cairo_t* cr, double x0, double y0, double x1, double y1,
                              std::initializer_list<Rgb> stops) {
    cairo_pattern_t* grade = cairo_pattern_create_linear(x0, y0, x1, y1);
    int i = 0;
    const double n = double(stops.size() - 1);
    for (const Rgb& c : stops) cairo_pattern_add_color_stop_rgb(grade, i++ / n, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_set_source(cr, grade);
    cairo_pattern_destroy(grade);  // the context holds its own reference
}

inline void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

inline void fillRoundRect(cairo_t* cr, double x, double y, double w, double h, double r, Rgb c,
                          double alpha = 1.0) {
    roundRect(cr, x, y, w, h, r);
    setColor(cr, c, alpha);
    cairo_fill(cr);
}

inline void strokeRoundRect(cairo_t* cr, double x, double y, double w, double h, double r, double width, Rgb c,
                            double alpha = 1.0) {
    roundRect(cr, x, y, w, h, r);
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

inline void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c, double alpha = 1.0) {
    cairo_rectangle(cr, x, y, w, h);
    setColor(cr, c, alpha);
    cairo_fill(cr);
}

inline void fillDisc(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    setColor(cr, c);
    cairo_fill(cr);
}

inline void paintAll(cairo_t* cr, Rgb c, double alpha = 1.0) {
    setColor(cr, c, alpha);
    cairo_paint(cr);
}

// A pen with round ends and corners, for the strokes that follow.
inline void pen(cairo_t* cr, Rgb c, double width, double alpha = 1.0) {
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

}  // namespace resgen
