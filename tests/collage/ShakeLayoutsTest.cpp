// The shake layouts as data: every rectangle on the canvas, the list sizes, where the first
// layout sits in each list, and the two fits.
#include <gtest/gtest.h>

#include "Classes/CameraNew/model/PintuShakeLayouts.h"

namespace {

using pintu_shake::Layout;

// For each photo count, both lookups must exist, the list must have the expected size, and every
// layout (the initial one included) must hold exactly one positive-sized rectangle per photo
// inside the square canvas.
TEST(ShakeLayouts, EveryRectangleLiesOnTheCanvasOnePerPhotoInEachListOfItsSize) {
    struct Case {
        size_t photos;
        size_t layouts;
        int initialAt;  // 1-based place of the initial layout in the list, 0 for none
    };
    // For example, {4, 12, 2} means four photos, twelve listed layouts, and the initial layout
    // equal to the second; {3, 4, 0} means the three-photo initial layout appears nowhere in its
    // list.
    const Case cases[] = {{2, 6, 1}, {3, 4, 0}, {4, 12, 2}, {5, 12, 1}, {6, 12, 12}, {7, 2, 1}, {8, 6, 1}};
    const kit::Rect canvas(0, 0, pintu_shake::kCanvasSide, pintu_shake::kCanvasSide);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photos);
        const Layout* initial = pintu_shake::initialLayout(c.photos);
        const auto* list = pintu_shake::layoutList(c.photos);
        ASSERT_NE(initial, nullptr);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->size(), c.layouts);
        // The initial layout is checked with the list's own, so it is covered even when the list
        // lacks it.
        std::vector<const Layout*> all{initial};
        for (const Layout& l : *list) all.push_back(&l);
        for (const Layout* l : all) {
            ASSERT_EQ(l->size(), c.photos);
            for (const kit::Rect& r : *l) {
                EXPECT_GT(r.width(), 0);
                EXPECT_GT(r.height(), 0);
                EXPECT_TRUE(canvas.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            }
        }
        // Only the last match is kept, so a layout listed twice would report its later place.
        int found = 0;
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i] == *initial) found = int(i) + 1;
        EXPECT_EQ(found, c.initialAt);
    }
}

// Counts below two and above eight give null from both lookups.
TEST(ShakeLayouts, CountsOutsideTwoToEightHaveNoLayout) {
    for (size_t n : {size_t(0), size_t(1), size_t(9), size_t(100)}) {
        EXPECT_EQ(pintu_shake::initialLayout(n), nullptr) << n;
        EXPECT_EQ(pintu_shake::layoutList(n), nullptr) << n;
    }
}

TEST(ShakeLayouts, ThreePhotosStartInThreeColumns) {
    const Layout& l = *pintu_shake::initialLayout(3);
    // The columns start 104 apart (5, 109, 213), leaving 2 points between 102-wide columns.
    EXPECT_EQ(l[0], kit::Rect(5, 5, 102, 310));
    EXPECT_EQ(l[1], kit::Rect(109, 5, 102, 310));
    EXPECT_EQ(l[2], kit::Rect(213, 5, 102, 310));
}

TEST(ShakeLayouts, BuildAndChangeFitsDifferOnTheSixPhotoExample) {
    // A 640 x 360 photo in a 154 x 102 cell: the build covers the cell, cutting the sides;
    // a change to the same cell fills its width and leaves bands above and below.
    const kit::Size built = pintu_shake::buildFit({154, 102}, {640, 360});
    // The photo is scaled to the cell height: 640 × 102 / 360 ≈ 181.333, wider than the 154 cell.
    EXPECT_NEAR(built.width, 181.333, 1e-3);
    EXPECT_DOUBLE_EQ(built.height, 102);
    const kit::Size changed = pintu_shake::changeFit({154, 102}, built);
    EXPECT_DOUBLE_EQ(changed.width, 154);
    // The built size is scaled to the cell width: 102 × 154 / 181.333 = 86.625, shorter than the
    // 102 cell.
    EXPECT_DOUBLE_EQ(changed.height, 86.625);
}

// In these cases both fits agree: a square cell keeps the photo's size, a wide cell scales to its
// width and a tall cell to its height (100 × 300 to 200/3 × 200).
TEST(ShakeLayouts, FitRulesByCellShape) {
    struct Case {
        const char* name;
        kit::Size cell, from;
        kit::Size build, change;
    };
    const Case cases[] = {
        {"square cell, wide photo", {100, 100}, {200, 100}, {200, 100}, {200, 100}},
        {"square cell, tall photo", {100, 100}, {100, 200}, {100, 200}, {100, 200}},
        {"wide cell, tall photo", {200, 100}, {100, 200}, {200, 400}, {200, 400}},
        {"wide cell, slightly wide photo", {200, 100}, {150, 100}, {200, 400.0 / 3}, {200, 400.0 / 3}},
        {"tall cell, wide photo", {100, 200}, {300, 100}, {600, 200}, {600, 200}},
        {"tall cell, tall photo", {100, 200}, {100, 300}, {200.0 / 3, 200}, {200.0 / 3, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kit::Size b = pintu_shake::buildFit(c.cell, c.from);
        EXPECT_NEAR(b.width, c.build.width, 1e-9);
        EXPECT_NEAR(b.height, c.build.height, 1e-9);
        const kit::Size ch = pintu_shake::changeFit(c.cell, c.from);
        EXPECT_NEAR(ch.width, c.change.width, 1e-9);
        EXPECT_NEAR(ch.height, c.change.height, 1e-9);
    }
}

// A zero side in the photo or the cell yields an empty size.
TEST(ShakeLayouts, ExtremeOrEmptyShapesNeverDivideByZero) {
    EXPECT_EQ(pintu_shake::buildFit({154, 310}, {0, 640}), kit::Size());
    EXPECT_EQ(pintu_shake::changeFit({154, 310}, {10, 0}), kit::Size());
    EXPECT_EQ(pintu_shake::buildFit({0, 0}, {640, 480}), kit::Size());
    // A 1 × 640 photo is scaled to the cell height 310, so its width shrinks to 310/640.
    const kit::Size thin = pintu_shake::buildFit({154, 310}, {1, 640});
    EXPECT_DOUBLE_EQ(thin.height, 310);
    EXPECT_NEAR(thin.width, 310.0 / 640, 1e-12);
    const kit::Size flat = pintu_shake::buildFit({154, 310}, {640, 1});
    EXPECT_DOUBLE_EQ(flat.width, 310.0 * 640);
}

}  // namespace
