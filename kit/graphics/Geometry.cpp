/*
 * Rectangle geometry with a distinct null rect, plus 2D affine transforms. The null rect carries a
 * flag and an infinite origin: most operations return it unchanged, union treats it as identity,
 * and intersection and containment treat it as nothing. Edges and results are computed on
 * standardized copies, so negative sizes behave like their flipped equivalents. Transforms map (x,
 * y) to (a·x + c·y + tx, b·x + d·y + ty); concat(o) applies this transform and then o, and
 * translated, scaled and rotated place their step before this transform.
 */
#include "kit/graphics/Geometry.h"

#include <algorithm>
#include <limits>

namespace kit {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

Rect Rect::null() {
    Rect r(kInf, kInf, 0, 0);
    r.isNull_ = true;
    return r;
}

// Flips negative sizes by moving the origin: (10, 0, -4, 3) becomes (6, 0, 4, 3).
Rect Rect::standardized() const {
    if (isNull_) return *this;
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const { return isNull_ ? kInf : standardized().origin.x; }
double Rect::minY() const { return isNull_ ? kInf : standardized().origin.y; }
double Rect::maxX() const {
    if (isNull_) return kInf;
    Rect s = standardized();
    return s.origin.x + s.size.width;
}
double Rect::maxY() const {
    if (isNull_) return kInf;
    Rect s = standardized();
    return s.origin.y + s.size.height;
}
// These need no standardizing: 10 + (-4)/2 = 8, which equals 6 + 4/2.
double Rect::midX() const { return isNull_ ? kInf : origin.x + size.width / 2; }
double Rect::midY() const { return isNull_ ? kInf : origin.y + size.height / 2; }

// A zero-size rect is empty but not null.
bool Rect::isEmpty() const { return isNull_ || size.width == 0 || size.height == 0; }

// Gives the smallest whole-number rect that covers this one: (0.5, 1.2, 2, 1) spans 0.5..2.5 by
// 1.2..2.2, so it becomes (0, 1, 3, 2).
Rect Rect::integral() const {
    if (isNull_) return *this;
    Rect s = standardized();
    double x0 = std::floor(s.minX()), y0 = std::floor(s.minY());
    double x1 = std::ceil(s.maxX()), y1 = std::ceil(s.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Negative insets grow the rect. Insetting past the middle gives null: a width of 4 inset by 3
// would be -2.
Rect Rect::insetBy(double dx, double dy) const {
    if (isNull_) return *this;
    Rect s = standardized();
    Rect r(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull_) return *this;
    Rect s = standardized();
    return Rect(s.origin.x + dx, s.origin.y + dy, s.size.width, s.size.height);
}

Rect Rect::unionWith(const Rect& other) const {
    if (isNull_) return other.standardized();
    if (other.isNull_) return standardized();
    double x0 = std::min(minX(), other.minX()), y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX()), y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Rects that only touch share an edge and yield a zero-size rect, not null; isEmpty still reports
// it empty, so intersects returns false.
Rect Rect::intersection(const Rect& other) const {
    if (isNull_ || other.isNull_) return null();
    double x0 = std::max(minX(), other.minX()), y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX()), y1 = std::min(maxY(), other.maxY());
    if (x0 > x1 || y0 > y1) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

// Half-open: a point on the max edge is outside.
bool Rect::contains(Point p) const {
    if (isNull_) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    if (isNull_ || other.isNull_) return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

AffineTransform AffineTransform::translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
AffineTransform AffineTransform::scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
AffineTransform AffineTransform::rotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// translated(5, 0) moves a point by 5 before this transform, so the shift is itself scaled or
// rotated by this.
AffineTransform AffineTransform::translated(double tx, double ty) const {
    return translation(tx, ty).concat(*this);
}
AffineTransform AffineTransform::scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
AffineTransform AffineTransform::rotated(double radians) const { return rotation(radians).concat(*this); }

// Row-vector product: the result maps p to o.apply(this->apply(p)).
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    return {a * o.a + b * o.c,           a * o.b + b * o.d,           c * o.a + d * o.c,
            c * o.b + d * o.d,           tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    // Singular or non-finite matrices return this unchanged instead of an inverse.
    if (det == 0 || !std::isfinite(det)) return *this;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Point AffineTransform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

// Only the linear part applies; translation does not move a size.
Size AffineTransform::apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

// Bounding box of the four transformed corners, so a rotation widens it: a unit square rotated by
// 45° covers about 1.414 × 1.414.
Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    Rect s = r.standardized();
    Point pts[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                    apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const Point& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace kit
