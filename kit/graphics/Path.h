#pragma once
// Paths of lines and cubic curves. Arcs, ellipses and rounded rectangles become curves as
// they are added, so a transformed path stays exact.
#include <optional>
#include <vector>

#include "kit/graphics/Geometry.h"

namespace kit {

class Path {
public:
    enum class Kind { Move, Line, Curve, Close };
    struct Element {
        Kind kind;
        Point points[3];  // Move/Line: [0]; Curve: control 1, control 2, end
    };

    void moveTo(Point p);
    void lineTo(Point p);  // a move when the path has no current point
    void curveTo(Point c1, Point c2, Point p);
    void quadCurveTo(Point c, Point p);
    void closeSubpath();

    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    // Angles in radians from +x towards +y; clockwise as seen in a y-up space. A line joins
    // the current point to the arc's start.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    // The arc of the given radius tangent to the lines current point -> p1 and p1 -> p2.
    void addArcToPoint(Point p1, Point p2, double radius);
    // Corner radii are limited to half the rectangle's sides.
    void addRoundedRect(const Rect& r, double cornerWidth, double cornerHeight);
    void addPath(const Path& other);

    static Path rect(const Rect& r);
    static Path ellipse(const Rect& r);
    static Path roundedRect(const Rect& r, double radius);

    bool isEmpty() const { return elements_.empty(); }
    std::optional<Point> currentPoint() const;
    // Box around every point, control points included; null for an empty path.
    Rect boundingBox() const;
    Path transformed(const AffineTransform& t) const;
    const std::vector<Element>& elements() const { return elements_; }
    void clear() { elements_.clear(); }

private:
    std::vector<Element> elements_;
    Point start_{};    // of the current subpath
    Point current_{};  // valid when the path is not empty
};

}  // namespace kit
