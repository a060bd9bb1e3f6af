/*
 * Checks the geometry types by their observable rules. Rect normalises negative sizes, rounds
 * outward to whole numbers, and treats its max edges as open. AffineTransform composes with concat
 * applying the receiver first, rotates counter-clockwise, hands a singular transform back
 * unchanged when inverting, and maps a rect to the bounding box of its corners. Each test builds
 * values from literals and compares them exactly, or within a tolerance where trigonometry is
 * involved.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "kit/graphics/Geometry.h"

using namespace kit;

namespace {

// Compares each edge within 1e-9, because results that pass through sines and cosines need not be
// exact.
void expectRectNear(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x(), x, 1e-9);
    EXPECT_NEAR(r.y(), y, 1e-9);
    EXPECT_NEAR(r.width(), w, 1e-9);
    EXPECT_NEAR(r.height(), h, 1e-9);
}

}  // namespace

TEST(Rect, NegativeSizesAreStandardised) {
    Rect r(10, 10, -4, -6);
    // Rect(10, 10, -4, -6) spans x 6..10 and y 4..10, so standardising gives origin (6, 4) with
    // size (4, 6); minX and maxY read that same span from the unstandardised rect.
    EXPECT_EQ(r.standardized(), Rect(6, 4, 4, 6));
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxY(), 10);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    EXPECT_TRUE(Rect::null().isEmpty());
}

TEST(Rect, IntegralCoversTheFractionalRect) {
    // integral floors the near edge and ceils the far one: x 0.5..2.5 becomes 0..3 and y 1.2..3.2
    // becomes 1..4, hence width and height 3.
    EXPECT_EQ(Rect(0.5, 1.2, 2, 2).integral(), Rect(0, 1, 3, 3));
    EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), Rect(-1, -1, 2, 2));
}

TEST(Rect, InsetOffsetUnionIntersection) {
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
    // Insetting a 10-wide rect by 6 on each side leaves width -2, which yields the null rect
    // rather than a flipped one.
    EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 0).isNull());
    EXPECT_EQ(Rect(0, 0, 10, 10).offsetBy(-1, 2), Rect(-1, 2, 10, 10));
    EXPECT_EQ(Rect(0, 0, 2, 2).unionWith(Rect(5, 5, 1, 1)), Rect(0, 0, 6, 6));
    // The null rect acts as the identity of union, so it adds no extra origin at (0, 0).
    EXPECT_EQ(Rect::null().unionWith(Rect(1, 1, 1, 1)), Rect(1, 1, 1, 1));
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, -5, 10, 10)), Rect(5, 0, 5, 5));
    EXPECT_TRUE(Rect(0, 0, 1, 1).intersection(Rect(2, 2, 1, 1)).isNull());
    // Touching edges meet in a line but do not overlap.
    EXPECT_FALSE(Rect(0, 0, 1, 1).intersects(Rect(1, 0, 1, 1)));
    EXPECT_TRUE(Rect(0, 0, 2, 2).intersects(Rect(1, 1, 1, 1)));
}

TEST(Rect, ContainsIncludesMinEdgesOnly) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
    EXPECT_FALSE(r.contains(Rect(5, 5, 6, 1)));
    EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
}

TEST(AffineTransform, ConcatAppliesThisFirst) {
    // Scaling first sends (1, 1) to (2, 3), and the translation then moves it to (12, 23).
    auto scaleThenMove = AffineTransform::scale(2, 3).concat(AffineTransform::translation(10, 20));
    Point p = scaleThenMove.apply(Point{1, 1});
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);
    // translated() puts the translation before the existing transform.
    Point q = AffineTransform::scale(2, 3).translated(10, 20).apply(Point{1, 1});
    // Translating first sends (1, 1) to (11, 21), and scaling by (2, 3) then gives (22, 63).
    EXPECT_DOUBLE_EQ(q.x, 22);
    EXPECT_DOUBLE_EQ(q.y, 63);
}

TEST(AffineTransform, RotationIsCounterClockwiseInAYUpSpace) {
    Point p = AffineTransform::rotation(std::numbers::pi / 2).apply(Point{1, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
}

TEST(AffineTransform, InvertRoundTripsAndSingularStaysPut) {
    auto t = AffineTransform::rotation(0.3).scaled(2, -1).translated(5, 7);
    Point p = t.inverted().apply(t.apply(Point{3, -4}));
    EXPECT_NEAR(p.x, 3, 1e-9);
    EXPECT_NEAR(p.y, -4, 1e-9);
    auto singular = AffineTransform::scale(0, 1);
    // A transform with zero determinant has no inverse, and inverted() returns it unchanged
    // instead.
    EXPECT_EQ(singular.inverted(), singular);
}

TEST(AffineTransform, RectBecomesTheBoundingBox) {
    // A quarter turn sends (100, 0) to (0, 100) and (0, 50) to (-50, 0), so the box spans x -50..0
    // and y 0..100. Mirroring x sends 1..3 to -3..-1.
    expectRectNear(AffineTransform::rotation(std::numbers::pi / 2).apply(Rect(0, 0, 100, 50)), -50, 0, 50, 100);
    expectRectNear(AffineTransform::scale(-1, 1).apply(Rect(1, 1, 2, 2)), -3, 1, 2, 2);
}
