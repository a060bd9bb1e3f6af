#pragma once
// Points, sizes, rectangles and affine transforms with the platform's semantics
// (double precision; a rect may have negative sizes until standardised).
#include <cmath>

namespace kit {

// Point and Size spell out their constructor: Point(x, y) then builds with compilers that lack
// C++20's parenthesised aggregate initialisation (the fuzz build's clang).
struct Point {
    double x = 0, y = 0;
    constexpr Point() = default;
    constexpr Point(double px, double py) : x(px), y(py) {}
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    bool isEmpty() const;  // zero width or height, or null
    bool isNull() const { return isNull_; }
    static Rect null();

    Rect standardized() const;
    Rect integral() const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    Rect unionWith(const Rect& other) const;
    Rect intersection(const Rect& other) const;  // null when they do not meet
    bool intersects(const Rect& other) const;
    bool contains(Point p) const;  // min edges in, max edges out
    bool contains(const Rect& other) const;

private:
    bool isNull_ = false;
};

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double tx, double ty);
    static AffineTransform scale(double sx, double sy);
    static AffineTransform rotation(double radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    AffineTransform translated(double tx, double ty) const;  // translate then this
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform rotated(double radians) const;
    // this then other (the platform's concat order).
    AffineTransform concat(const AffineTransform& other) const;
    AffineTransform inverted() const;  // itself when not invertible
    Point apply(Point p) const;
    Size apply(Size s) const;           // no translation
    Rect apply(const Rect& r) const;    // bounding box of the transformed corners
};

}  // namespace kit
