// The splice tile's drag, with its user interaction on: the swap animation tick by tick on
// the manual clock, the ends of the column, auto-scroll, and dropping during a swap or on a
// cancelled touch.
#include <gtest/gtest.h>

#include "Classes/CameraNew/Mosaic.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

class MosaicDrag : public ::testing::Test {
protected:
    // Tiles 310 wide with 5-point gaps in a 320 x 400 column at the window's top.
    void build(const std::vector<double>& heights) {
        auto root = std::make_shared<kit::ViewController>();
        driver.show(root);
        holder = root->view();
        column = kit::View::make<kit::ScrollView>(kit::Rect(0, 0, 320, 400));
        holder->addSubview(column);
        tiles = std::make_shared<Mosaic::TileArray>();
        double y = 5;
        for (double h : heights) {
            auto t = kit::View::make<Mosaic>(kit::Rect(5, y, 310, h));
            t->setSuperView(column);
            t->setUserInteractionEnabled(true);
            column->addSubview(t);
            tiles->push_back(t);
            y += h + 5;
        }
        column->setContentSize({320, y});
        for (auto& t : *tiles) std::static_pointer_cast<Mosaic>(t)->setImageArray(tiles);
    }
    Mosaic* tile(size_t i) const { return static_cast<Mosaic*>((*tiles)[i].get()); }
    std::shared_ptr<kit::ImageView> original(size_t i) const { return keep[i]; }
    void remember() { keep = *tiles; }
    // One 0.01-second tick of the timers.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advance(kit::seconds(Mosaic::kTick));
            kit::RunLoop::main().runOnce();
        }
    }

    razoz::test::TempHome home;
    kit::ManualClock clock;
    razoz::test::ScreenDriver driver;
    kit::ViewPtr holder;
    std::shared_ptr<kit::ScrollView> column;
    std::shared_ptr<Mosaic::TileArray> tiles;
    std::vector<std::shared_ptr<kit::ImageView>> keep;
};

TEST_F(MosaicDrag, TheFirstOfThreeTilesPassesTheSecondInTwentyOneTicks) {
    build({100, 150, 100});
    remember();
    auto& w = driver.window();
    w.touchBegan(1, {160, 50});
    Mosaic* first = tile(0);
    EXPECT_EQ(first->superview(), holder) << "lifted out of the column";
    EXPECT_EQ(first->alpha(), 0.5);
    EXPECT_FALSE(column->isScrollEnabled());
    EXPECT_EQ(first->tops(), (std::vector<double>{5, 110, 265}));
    EXPECT_DOUBLE_EQ(first->allHeight(), 350);

    // Down until the tracked centre reaches the second tile's centre, 185.
    w.touchMoved(1, {160, 179});
    EXPECT_FALSE(first->isSwapping());
    w.touchMoved(1, {160, 180});
    ASSERT_TRUE(first->isSwapping());
    EXPECT_DOUBLE_EQ(first->homeSlot().y, 5 + 150 + 5);
    Mosaic* second = tile(1);
    tick(20);
    EXPECT_DOUBLE_EQ(second->center().y, 185 - 100);
    EXPECT_EQ((*tiles)[0].get(), original(0).get()) << "the order changes only at tick 21";
    tick();
    EXPECT_FALSE(first->isSwapping());
    EXPECT_DOUBLE_EQ(second->frame().y(), 110 - 105);
    EXPECT_EQ(*tiles, (Mosaic::TileArray{original(1), original(0), original(2)}));
    EXPECT_EQ(first->index(), 1);
    EXPECT_EQ(second->index(), 0);
    EXPECT_DOUBLE_EQ(first->tops()[0], 5);

    w.touchEnded(1, {160, 180});
    EXPECT_EQ(first->superview(), column);
    EXPECT_EQ(first->frame(), kit::Rect(5, 160, 310, 100));
    EXPECT_EQ(first->alpha(), 1);
    EXPECT_TRUE(column->isScrollEnabled());
}

TEST_F(MosaicDrag, AtTheEndsOfTheColumnOnlyTheTileMoves) {
    build({100, 150, 100});
    auto& w = driver.window();
    // The last tile down, the finger far below the bottom edge.
    w.touchBegan(1, {160, 300});
    w.touchMoved(1, {160, 390});
    EXPECT_FALSE(tile(2)->isSwapping());
    EXPECT_FALSE(tile(2)->isAutoScrolling());
    EXPECT_DOUBLE_EQ(tile(2)->frame().y(), 265 + 90);
    w.touchEnded(1, {160, 390});
    EXPECT_DOUBLE_EQ(tile(2)->frame().y(), 265);
    // The first tile up, above the top edge.
    w.touchBegan(2, {160, 50});
    w.touchMoved(2, {160, 20});
    EXPECT_FALSE(tile(0)->isSwapping());
    EXPECT_FALSE(tile(0)->isAutoScrolling());
    w.touchEnded(2, {160, 20});
    EXPECT_EQ(tile(0)->frame(), kit::Rect(5, 5, 310, 100));
}

TEST_F(MosaicDrag, AutoScrollRunsThreePointsATickAndStopsAtTheSumOfTheHeights) {
    build({100, 150, 100});
    auto& w = driver.window();
    w.touchBegan(1, {160, 200});  // the middle tile
    Mosaic* middle = tile(1);
    w.touchMoved(1, {160, 400});  // finger 90 into the tile + new top 310 = 400, below 360
    ASSERT_TRUE(middle->isAutoScrolling());
    EXPECT_FALSE(middle->isScrollingUp());
    tick();
    EXPECT_DOUBLE_EQ(column->contentOffset().y, 3);
    EXPECT_DOUBLE_EQ(middle->trackedCenterY(), 185 + 200 + 3);
    // Moves during the swap neither start nor stop anything.
    ASSERT_TRUE(middle->isSwapping());
    w.touchMoved(1, {160, 399});
    EXPECT_TRUE(middle->isAutoScrolling());
    tick(200);
    EXPECT_FALSE(middle->isAutoScrolling());
    EXPECT_DOUBLE_EQ(middle->scrollOffset(), 350);
    // Past the content's end; the tick that stops leaves the column where it was.
    EXPECT_DOUBLE_EQ(column->contentOffset().y, 348);
    w.touchEnded(1, {160, 399});
}

TEST_F(MosaicDrag, ADropDuringASwapLandsInTheNewSlotAndTheSwapFinishes) {
    build({100, 150, 100});
    auto& w = driver.window();
    w.touchBegan(1, {160, 50});
    w.touchMoved(1, {160, 180});
    ASSERT_TRUE(tile(0)->isSwapping());
    Mosaic* first = tile(0);
    Mosaic* second = tile(1);
    tick(5);
    w.touchEnded(1, {160, 180});
    EXPECT_EQ(first->frame(), kit::Rect(5, 160, 310, 100));
    EXPECT_EQ(first->superview(), column);
    EXPECT_TRUE(first->isSwapping());
    tick(16);
    EXPECT_FALSE(first->isSwapping());
    EXPECT_DOUBLE_EQ(second->frame().y(), 5);
}

TEST_F(MosaicDrag, ACancelledTouchDropsTheTileAndStopsItsAutoScroll) {
    build({100, 150, 100});
    auto& w = driver.window();
    w.touchBegan(1, {160, 200});
    w.touchMoved(1, {160, 400});
    Mosaic* middle = tile(1);
    ASSERT_TRUE(middle->isAutoScrolling());
    w.touchCancelled(1);
    EXPECT_FALSE(middle->isAutoScrolling());
    EXPECT_EQ(middle->superview(), column);
    EXPECT_EQ(middle->alpha(), 1);
    EXPECT_TRUE(column->isScrollEnabled());
    EXPECT_DOUBLE_EQ(middle->frame().y(), middle->homeSlot().y);

    // A tile that goes stops its timers: nothing ticks for it any more.
    const size_t before = kit::RunLoop::main().timerCount();
    {
        auto lone = kit::View::make<Mosaic>(kit::Rect(5, 5, 310, 100));
        auto array = std::make_shared<Mosaic::TileArray>(Mosaic::TileArray{lone});
        lone->setSuperView(column);
        lone->setUserInteractionEnabled(true);
        lone->setImageArray(array);
        column->addSubview(lone);
        w.touchBegan(9, {160, 50});
        w.touchMoved(9, {160, 10});
        w.touchEnded(9, {160, 10});
        lone->removeFromSuperview();
    }
    tick(3);
    EXPECT_LE(kit::RunLoop::main().timerCount(), before);
}

}  // namespace
