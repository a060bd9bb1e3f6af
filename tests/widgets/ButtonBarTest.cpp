/*
 * Tests DRNButtonBar's touch selection, its delegate notifications and its drawing. Bars are added
 * to a ScreenDriver window and driven with raw touch events, or rendered to scale-2 snapshots
 * whose pixels are compared with fixed colours. Listener counts valueChange calls, so a test can
 * tell a real selection change from a touch that changes nothing.
 */
#include <gtest/gtest.h>

#include "Classes/widgets/DRNButtonBar.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;
using razoz::test::pixelAt;
using razoz::test::Rgba;

namespace {

struct Listener : DRNButtonBarDelegate {
    int changes = 0;
    void valueChange(DRNButtonBar*) override { ++changes; }
};

// The colour of both the selected title and its underline in the drawing test.
const Rgba kRed{199, 44, 48, 255};

// True when countPixels finds at least one pixel of colour c in the rows it counts between y0 and
// y1.
bool hasPixel(const ImagePtr& img, Rgba c, int y0 = 0, int y1 = -1) {
    return razoz::test::countPixels(img, c, y0, y1) > 0;
}

}  // namespace

TEST(ButtonBar, HitRectanglesSitTenPointsRightOfTheSegments) {
    struct Case {
        const char* name;
        Point p;
        int selectedBefore;
        int selectedAfter;
        int changes;
    };
    // 320 x 50 bar, three titles: segments from 0, 106.7 and 213.3; hits from 10, 116.7, 223.3.
    const Case cases[] = {
        {"left of the first hit rectangle", {5, 30}, 2, 2, 0},
        {"drawn in the second, hits the first", {110, 30}, 2, 0, 1},
        {"the first hit while it is selected", {110, 30}, 0, 0, 0},
        {"the second segment", {150, 30}, 0, 1, 1},
        {"the third segment's hit rectangle", {319, 30}, 0, 2, 1},
        {"top ten points", {150, 5}, 0, 0, 0},
        {"first row of the bottom 40", {150, 10}, 0, 1, 1},
    };
    // Each case builds its own driver, listener and bar, so selections and counts never carry over
    // between cases.
    for (const auto& c : cases) {
        auto listener = std::make_shared<Listener>();
        razoz::test::ScreenDriver driver;
        auto shared = std::make_shared<DRNButtonBar>(std::vector<std::string>{"one", "two", "three"},
                                                     listener, Rect(0, 0, 320, 50));
        shared->setSelectedIndex(c.selectedBefore);
        driver.window().addSubview(shared);
        // Only the touch-down point picks the segment. The move and lift at (150, 30) would select
        // the second segment if they counted, and the cases show they do not.
        driver.window().touchBegan(1, c.p);
        // Moving and lifting elsewhere does nothing more.
        driver.window().touchMoved(1, {150, 30});
        driver.window().touchEnded(1, {150, 30});
        EXPECT_EQ(shared->selectedIndex(), c.selectedAfter) << c.name;
        EXPECT_EQ(listener->changes, c.changes) << c.name;
    }
}

// A bar made from a frame alone has no tab rect, so touches are ignored until setTabRect gives
// them an area. Selection then changes without any delegate. With no titles, segmentForTouchAt
// returns -1.
TEST(ButtonBar, APlainBarWithNoTabRectNeverChangesAndNoDelegateIsFine) {
    razoz::test::ScreenDriver driver;
    auto bar = std::make_shared<DRNButtonBar>(Rect(0, 0, 320, 40));
    bar->setBtns({"a", "b"});
    bar->setSelectedIndex(1);
    driver.window().addSubview(bar);
    driver.window().touchBegan(1, {50, 20});
    driver.window().touchEnded(1, {50, 20});
    EXPECT_EQ(bar->selectedIndex(), 1);
    bar->setTabRect(Rect(0, 0, 320, 40));
    driver.window().touchBegan(2, {50, 20});
    driver.window().touchEnded(2, {50, 20});
    EXPECT_EQ(bar->selectedIndex(), 0) << "no delegate: the selection still changes";
    EXPECT_EQ(DRNButtonBar(Rect(0, 0, 320, 40)).segmentForTouchAt({50, 20}), -1) << "no titles";
}

TEST(ButtonBar, DrawsTheRedLineUnderTheSelectedSegmentOnly) {
    razoz::test::TempHome home;
    auto bar = std::make_shared<DRNButtonBar>(std::vector<std::string>{"甲", "乙"}, std::weak_ptr<DRNButtonBarDelegate>(),
                                              Rect(0, 0, 200, 40));
    // Two titles across 200 points: the second segment spans x 100 to 200, which is pixel x 300 at
    // scale 2, and it carries the line. Pixel x 100 lies in the first segment.
    bar->setSelectedIndex(1);
    ImagePtr shot = snapshot(bar.get());
    ASSERT_NE(shot, nullptr);
    // Snapshots are at scale 2: the line (B - 2 .. B - 1) is pixel rows 76 and 77.
    EXPECT_EQ(pixelAt(shot, 300, 76), kRed);
    EXPECT_NE(pixelAt(shot, 100, 76), kRed);
    EXPECT_EQ(pixelAt(shot, 100, 78), (Rgba{232, 225, 202, 255}));
    EXPECT_EQ(pixelAt(shot, 100, 2), (Rgba{254, 253, 248, 255}));
    EXPECT_TRUE(hasPixel(shot, kRed, 0, 70)) << "the selected title is red";

    // Index 5 matches no title, so neither a red title nor a red line is drawn anywhere.
    bar->setSelectedIndex(5);
    ImagePtr none = snapshot(bar.get());
    EXPECT_FALSE(hasPixel(none, kRed)) << "an index beyond the titles: every title grey, no line";
}

TEST(ButtonBar, SeparatorsOnlyBetweenSegments) {
    razoz::test::TempHome home;
    const Rgba blue{0, 0, 255, 255};
    // Supplies a solid blue drn_separator.png, so any drawn separator shows up as blue pixels.
    razoz::test::PictureBundle bundle({{"drn_separator.png", {4, 40, blue}}});
    for (int n : {1, 3}) {
        std::vector<std::string> titles(size_t(n), "x");
        auto bar = std::make_shared<DRNButtonBar>(titles, std::weak_ptr<DRNButtonBarDelegate>(), Rect(0, 0, 300, 40));
        bar->setWithSeparator(true);
        ImagePtr shot = snapshot(bar.get());
        // One segment gets no separator. Three segments of 100 points get one at x 100 and x 200,
        // which are pixel x 200 and 400.
        EXPECT_EQ(hasPixel(shot, blue), n > 1) << n << " segments";
        if (n == 3) {
            EXPECT_EQ(pixelAt(shot, 200, 70), blue);  // at x 100, from y 20 down, 2 wide
            EXPECT_EQ(pixelAt(shot, 400, 70), blue);
        }
    }
}
