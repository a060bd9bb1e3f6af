/*
 * Builds a vector path as a list of elements (move, line, cubic curve, close), each holding up to
 * three points, while keeping the subpath's start and the current point that the next segment
 * joins from. Rectangles, ellipses, arcs and rounded rectangles are added as runs of these
 * primitives, and quadratics are raised to cubics, so every stored curve is cubic. A segment added
 * to an empty path starts with a move. The bounding box spans every stored point, control points
 * included, and a transform maps each point along with the start and current point.
 */
#include "kit/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

namespace {
constexpr double kPi = std::numbers::pi;
// Control-point distance of a cubic Bezier quarter circle of radius 1.
constexpr double kKappa = 0.5522847498307936;
}  // namespace

// Each move starts a new subpath, whose start closeSubpath returns to.
void Path::moveTo(Point p) {
    elements_.push_back({Kind::Move, {p, {}, {}}});
    start_ = current_ = p;
}

void Path::lineTo(Point p) {
    // With nothing to draw from, the first line becomes only a move to its end point.
    if (elements_.empty()) return moveTo(p);
    elements_.push_back({Kind::Line, {p, {}, {}}});
    current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point p) {
    // On an empty path the first control point serves as the start.
    if (elements_.empty()) moveTo(c1);
    elements_.push_back({Kind::Curve, {c1, c2, p}});
    current_ = p;
}

void Path::quadCurveTo(Point c, Point p) {
    if (elements_.empty()) moveTo(c);
    const Point p0 = current_;
    // Each cubic control lies two thirds of the way from an end point toward the quadratic's
    // control: from (0,0) via (3,0) to (3,3) gives (2,0) and (3,1).
    Point c1{p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)};
    Point c2{p.x + 2.0 / 3 * (c.x - p.x), p.y + 2.0 / 3 * (c.y - p.y)};
    curveTo(c1, c2, p);
}

void Path::closeSubpath() {
    // A second close in a row adds nothing, and neither does closing an empty path.
    if (elements_.empty() || elements_.back().kind == Kind::Close) return;
    elements_.push_back({Kind::Close, {}});
    current_ = start_;
}

void Path::addRect(const Rect& rect) {
    Rect r = rect.standardized();
    if (r.isNull()) return;
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    closeSubpath();
}

void Path::addEllipse(const Rect& rect) {
    Rect r = rect.standardized();
    if (r.isNull()) return;
    const double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    const double kx = rx * kKappa, ky = ry * kKappa;
    // Starts at the point of greatest x and runs four quarter curves back to it.
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    closeSubpath();
}

void Path::addArc(Point c, double radius, double a0, double a1, bool clockwise) {
    // Non-finite angles or radius add nothing at all, not even the joining line.
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(radius)) return;
    radius = std::abs(radius);
    const Point first{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
    // After a close, or on an empty path, the arc starts a new subpath; otherwise a line joins the
    // current point to its first point.
    if (elements_.empty() || elements_.back().kind == Kind::Close) moveTo(first);
    else lineTo(first);
    double sweep = a1 - a0;
    // Sweeps that are not clockwise become non-negative and at most a full turn, and clockwise
    // ones non-positive: a0 = 0, a1 = -pi/2 gives 3pi/2.
    if (!clockwise) {
        if (sweep < 0) sweep = std::fmod(sweep, 2 * kPi) + 2 * kPi;
        if (sweep > 2 * kPi) sweep = 2 * kPi;
    } else {
        if (sweep > 0) sweep = std::fmod(sweep, 2 * kPi) - 2 * kPi;
        if (sweep < -2 * kPi) sweep = -2 * kPi;
    }
    // A zero sweep or radius leaves only the first point added.
    if (sweep == 0 || radius == 0) return;
    // One cubic per quarter turn or part of one; the epsilon keeps an exact quarter from counting
    // as two, so 3pi/2 gives three segments.
    const int segments = std::max(1, int(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    const double step = sweep / segments;
    // The handle length per unit radius for one segment; a quarter turn gives 4/3 * tan(pi/8),
    // which is kKappa.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = a0;
    for (int i = 0; i < segments; ++i) {
        const double b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        curveTo({c.x + radius * (ca - k * sa), c.y + radius * (sa + k * ca)},
                {c.x + radius * (cb + k * sb), c.y + radius * (sb - k * cb)},
                {c.x + radius * cb, c.y + radius * sb});
        a = b;
    }
}

void Path::addArcToPoint(Point p1, Point p2, double radius) {
    if (elements_.empty()) moveTo(p1);
    const Point p0 = current_;
    const double ux = p0.x - p1.x, uy = p0.y - p1.y, vx = p2.x - p1.x, vy = p2.y - p1.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double cross = ux * vy - uy * vx;
    // A non-positive radius, a leg of zero length or three points in a line give only a straight
    // line to p1.
    if (radius <= 0 || lu == 0 || lv == 0 || std::abs(cross) < 1e-12 * lu * lv) {
        lineTo(p1);
        return;
    }
    const double cosTheta = (ux * vx + uy * vy) / (lu * lv);
    const double theta = std::acos(std::clamp(cosTheta, -1.0, 1.0));  // angle at p1
    // A right angle with radius 10 puts each tangent point 10 from p1.
    const double dist = radius / std::tan(theta / 2);                 // p1 to each tangent point
    const Point t0{p1.x + ux / lu * dist, p1.y + uy / lu * dist};
    const Point t1{p1.x + vx / lv * dist, p1.y + vy / lv * dist};
    // The centre lies along the bisector, radius / sin(theta / 2) from p1.
    const double bx = ux / lu + vx / lv, by = uy / lu + vy / lv, bl = std::hypot(bx, by);
    const double cd = radius / std::sin(theta / 2);
    const Point c{p1.x + bx / bl * cd, p1.y + by / bl * cd};
    // addArc draws the line from the current point to t0 itself.
    const double a0 = std::atan2(t0.y - c.y, t0.x - c.x), a1 = std::atan2(t1.y - c.y, t1.x - c.x);
    // Turning left (cross < 0 with u pointing back) walks the arc clockwise.
    addArc(c, radius, a0, a1, cross > 0);
}

void Path::addRoundedRect(const Rect& rect, double cw, double ch) {
    Rect r = rect.standardized();
    if (r.isNull()) return;
    // Corner radii are held to half of each side; a zero radius on either axis gives a plain
    // rectangle.
    cw = std::clamp(cw, 0.0, r.width() / 2);
    ch = std::clamp(ch, 0.0, r.height() / 2);
    if (cw == 0 || ch == 0) return addRect(r);
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    const double kx = cw * kKappa, ky = ch * kKappa;
    moveTo({x0 + cw, y0});
    lineTo({x1 - cw, y0});
    curveTo({x1 - cw + kx, y0}, {x1, y0 + ch - ky}, {x1, y0 + ch});
    lineTo({x1, y1 - ch});
    curveTo({x1, y1 - ch + ky}, {x1 - cw + kx, y1}, {x1 - cw, y1});
    lineTo({x0 + cw, y1});
    curveTo({x0 + cw - kx, y1}, {x0, y1 - ch + ky}, {x0, y1 - ch});
    lineTo({x0, y0 + ch});
    curveTo({x0, y0 + ch - ky}, {x0 + cw - kx, y0}, {x0 + cw, y0});
    closeSubpath();
}

void Path::addPath(const Path& other) {
    // Replayed through the builders, so start and current point follow the appended elements.
    for (const Element& e : other.elements_) {
        switch (e.kind) {
            case Kind::Move: moveTo(e.points[0]); break;
            case Kind::Line: lineTo(e.points[0]); break;
            case Kind::Curve: curveTo(e.points[0], e.points[1], e.points[2]); break;
            case Kind::Close: closeSubpath(); break;
        }
    }
}

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ellipse(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius) {
    Path p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

std::optional<Point> Path::currentPoint() const {
    if (elements_.empty()) return std::nullopt;
    return current_;
}

Rect Path::boundingBox() const {
    if (elements_.empty()) return Rect::null();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Element& e : elements_) {
        // Closes hold no points; curves add their control points, so the box can be larger than
        // the drawn curve.
        const int n = e.kind == Kind::Curve ? 3 : (e.kind == Kind::Close ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, e.points[i].x);
            y0 = std::min(y0, e.points[i].y);
            x1 = std::max(x1, e.points[i].x);
            y1 = std::max(y1, e.points[i].y);
        }
    }
    if (x0 > x1) return Rect::null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Path Path::transformed(const AffineTransform& t) const {
    Path p = *this;
    for (Element& e : p.elements_)
        for (Point& pt : e.points) pt = t.apply(pt);
    // The start and current point are mapped too, so later segments still join the transformed
    // ones.
    p.start_ = t.apply(start_);
    p.current_ = t.apply(current_);
    return p;
}

}  // namespace kit
