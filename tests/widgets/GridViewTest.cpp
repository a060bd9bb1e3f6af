/*
 * Drives the tile grid and the grid item view through layout, lookup, redraw, flip and tap checks,
 * then through the item's picture download and on-disk store. Grid tests build a grid with
 * gridWith, which lays it out once. They read redraw marks by tile index with redrawn, after
 * clearRedraws has wiped them, so each case starts unmarked. Item tests pair a TempHome, so
 * Documents starts empty, with a ScreenDriver that pumps the main loop until a condition holds,
 * and a FixtureServer whose canned replies and request counts show what the item fetched.
 */
#include <gtest/gtest.h>

#include "Classes/widgets/GridItemView.h"
#include "Classes/widgets/QVGridView.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Window.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;
using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

// Builds a grid of the given width, 480 tall, holding `tiles` 10-point tiles. The tiles' own
// frames are replaced by layout, and layoutIfNeeded runs before returning so tests read final
// frames.
std::shared_ptr<QVGridView> gridWith(size_t tiles, double width = 320) {
    auto grid = std::make_shared<QVGridView>(Rect(0, 0, width, 480));
    for (size_t i = 0; i < tiles; ++i) grid->addTile(std::make_shared<QVTile>(Rect(0, 0, 10, 10)));
    grid->layoutIfNeeded();
    return grid;
}

// Returns the indexes of tiles whose needsDisplay flag is set, in ascending order, so a case can
// compare them against a literal list.
std::vector<long> redrawn(const QVGridView& grid) {
    std::vector<long> out;
    for (size_t i = 0; i < grid.tiles().size(); ++i)
        if (grid.tiles()[i]->needsDisplay()) out.push_back(long(i));
    return out;
}

// Resets every tile's redraw mark; the redraw test calls it before each case so marks from the
// previous tile don't carry over.
void clearRedraws(const QVGridView& grid) {
    for (const auto& t : grid.tiles()) t->clearNeedsDisplay();
}

}  // namespace

TEST(TileGrid, SquareTilesInRowsOfThreeOverlappingByOnePoint) {
    auto grid = gridWith(5);
    EXPECT_EQ(grid->numberOfColumns(), 3u);
    EXPECT_EQ(grid->autoresizingMask(), 26u);
    EXPECT_TRUE(grid->clipsToBounds());
    // 320 split over three columns is about 106.7; the grid uses 107, so holders start at 0, 107
    // and 214 and the row reaches 321, one point past the grid, which clipsToBounds trims.
    EXPECT_EQ(grid->columnWidth(), 107);
    const Rect expected[] = {Rect(0, 0, 107, 107), Rect(107, 0, 107, 107), Rect(214, 0, 107, 107),
                             Rect(0, 107, 107, 107), Rect(107, 107, 107, 107)};
    ASSERT_EQ(grid->subviews().size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(grid->subviews()[k]->frame(), expected[k]) << k;
        EXPECT_EQ(grid->tiles()[k]->frame(), Rect(0, 0, 107, 107)) << k;
        // Each tile sits at the origin of its own holder and the holder carries the grid position,
        // which is why every tile frame is (0, 0, 107, 107).
        EXPECT_EQ(grid->tiles()[k]->superview(), grid->subviews()[k]) << "each tile in its own holder";
    }
    EXPECT_EQ(grid->subviews()[2]->frame().maxX(), 321);
    EXPECT_GT(ViewAnimation::committedCount(), 0) << "layout runs inside an animation";

    grid->setNumberOfColumns(0);  // would divide by zero: laid out as one column
    grid->layoutIfNeeded();
    // With zero columns the test expects a single column 321 wide, so the second holder starts one
    // square down, at y 321.
    EXPECT_EQ(grid->subviews()[1]->frame(), Rect(0, 321, 321, 321));
}

TEST(TileGrid, LookupsAndNeighboursIgnoreRows) {
    auto grid = gridWith(4);
    // Indexes outside 0..count-1, negative ones included, give nullptr.
    EXPECT_EQ(grid->tileOrNilAtIndex(-1), nullptr);
    EXPECT_EQ(grid->tileOrNilAtIndex(4), nullptr);
    EXPECT_EQ(grid->tileOrNilAtIndex(3), grid->tiles()[3]);
    EXPECT_EQ(grid->leftNeighborOfTile(grid->tiles()[0].get()), nullptr);
    EXPECT_EQ(grid->rightNeighborOfTile(grid->tiles()[3].get()), nullptr);
    // Neighbours follow the flat tile order, so tile 2, last of the first row, has tile 3, first
    // of the second row, on its right.
    EXPECT_EQ(grid->rightNeighborOfTile(grid->tiles()[2].get()), grid->tiles()[3]) << "across the row end";
    EXPECT_EQ(grid->leftNeighborOfTile(grid->tiles()[3].get()), grid->tiles()[2]);

    // removeAllTiles drops both the tiles and their holders, leaving the grid with no subviews.
    grid->removeAllTiles();
    EXPECT_TRUE(grid->tiles().empty());
    EXPECT_TRUE(grid->subviews().empty());
}

TEST(TileGrid, RedrawNeighboursSkipsMissingIndexesAndDoesNotWrapByRow) {
    // Each case names a tile and the full sorted list of indexes expected to be marked, the tile
    // itself included.
    struct Case {
        size_t tile;
        std::vector<long> redrawn;
    };
    // Nine tiles in three rows.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}},              // -2, -3, -4, -1 do not exist; 2 is i + c - 1
        {2, {0, 1, 2, 3, 4, 5, 6}},        // end of a row: 3 (next row's first) too
        {4, {0, 1, 2, 3, 4, 5, 6, 7, 8}},  // the middle: all eight neighbours
        {8, {4, 5, 6, 7, 8}},
    };
    // The expected lists match candidates i ± 1, i ± c, i ± (c - 1) and i ± (c + 1) with c = 3:
    // for tile 2 these are 1, 3, -1, 5, 0, 4, -2, 6; dropping those outside 0..8 and adding 2
    // itself gives 0..6.
    auto grid = gridWith(9);
    for (const auto& c : cases) {
        clearRedraws(*grid);
        grid->redrawNeighborsAndTile(grid->tiles()[c.tile].get());
        EXPECT_EQ(redrawn(*grid), c.redrawn) << "tile " << c.tile;
    }
    clearRedraws(*grid);
    // redrawAllTiles marks all nine tiles, whatever their position.
    grid->redrawAllTiles();
    EXPECT_EQ(redrawn(*grid).size(), 9u);
}

TEST(TileGrid, FlipReplacesAViewInsideItsHolder) {
    razoz::test::ScreenDriver driver;
    auto grid = gridWith(3);
    driver.window().addSubview(grid);
    // The holder is captured before the flip, because the check is that the back view replaces the
    // tile inside this same holder rather than the grid gaining a subview.
    View* holder = grid->subviews()[1].get();
    auto back = std::make_shared<QVTile>(Rect(0, 0, 10, 10));
    grid->flipView(grid->tiles()[1].get(), back, AnimationOptions::TransitionFlipFromLeft);
    ASSERT_EQ(holder->subviews().size(), 1u);
    EXPECT_EQ(holder->subviews()[0], back);
    // The flip transition is committed with a one-second duration.
    EXPECT_EQ(ViewAnimation::lastCommitted().duration, 1.0);
    grid->layoutIfNeeded();
    // After the next layout the new view fills the holder's 107-point square, as the old tile did.
    EXPECT_EQ(back->frame(), Rect(0, 0, 107, 107));
    grid->flipView(nullptr, back, 0);  // nothing to flip
}

TEST(TileGrid, ASingleTapOnATileSendsTouchUpInside) {
    razoz::test::ScreenDriver driver;
    auto grid = gridWith(2);
    // The grid is moved 100 points down after gridWith laid it out, then laid out again once in
    // the window, so the driver taps the tile at its on-screen position.
    grid->setFrame(Rect(0, 100, 320, 300));
    driver.window().addSubview(grid);
    grid->layoutIfNeeded();
    int taps = 0;
    grid->tiles()[0]->addAction([&] { ++taps; }, ControlEvent::TouchUpInside);
    ASSERT_TRUE(driver.tap(grid->tiles()[0].get()));
    EXPECT_EQ(taps, 1);
    // The second argument is a tap count; two quick taps must not fire the tile's TouchUpInside a
    // second time.
    ASSERT_TRUE(driver.tap(grid->tiles()[0].get(), 2));
    EXPECT_EQ(taps, 1) << "a double tap goes to the holder";
}

namespace {

// Encodes a w x h solid-colour picture as PNG bytes for canned replies.
std::string pngBytes(int w, int h) { return *razoz::test::solidPicture(w, h, {10, 200, 30, 255})->pngData(); }

// Delegate that records each index reported by a tapped item, in order.
struct ItemOwner : GridItemViewDelegate {
    std::vector<int> taps;
    void gridItemViewWithItemIndex(GridItemView*, int index) override { taps.push_back(index); }
};

}  // namespace

TEST(GridItem, LayoutAndTapsReportTheIndex) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    auto item = std::make_shared<GridItemView>(Rect(0, 100, 100, 130));
    // The spinner's frame is set at construction, before any layout: a 22-point square at (35, 50)
    // in a 100-wide item.
    EXPECT_EQ(item->activityView()->frame(), Rect(35, 50, 22, 22));
    item->layoutIfNeeded();
    EXPECT_EQ(item->bkgImage()->frame(), Rect(0, 0, 100, 105));
    // The 83-point button is centred across 100 points: (100 - 83) / 2 = 8.5.
    EXPECT_EQ(item->showImageButton()->frame(), Rect(8.5, 5, 83, 83));
    EXPECT_EQ(item->btnTitle()->frame(), Rect(0, 98, 100, 22));
    EXPECT_EQ(item->bkgImage()->layer().borderWidth, 2);
    auto owner = std::make_shared<ItemOwner>();
    item->setViewDelegate(owner);
    // The index set here is what the delegate receives on a tap, so one delegate can tell many
    // items apart.
    item->setItemIndex(7);
    driver.window().addSubview(item);
    ASSERT_TRUE(driver.tap(item->showImageButton().get()));
    EXPECT_EQ(owner->taps, std::vector<int>{7});
}

TEST(GridItem, OnlyAStatus200PictureIsStoredAndShown) {
    struct Case {
        const char* name;
        CannedReply reply;
        bool stored;
    };
    // Only the first case is a complete 200 reply with picture bytes. A 404 carrying a valid PNG,
    // a 200 carrying HTML and a reply cut after 40 bytes must each leave no file and no button
    // image.
    const Case cases[] = {
        {"a picture", CannedReply::text(pngBytes(8, 8)).withContentType("image/png"), true},
        {"an error page that is a picture", CannedReply::text(pngBytes(8, 8), 404).withContentType("image/png"), false},
        {"not a picture", CannedReply::text("<html>busy</html>"), false},
        {"cut short", CannedReply::text(pngBytes(64, 64)).cut(40), false},
    };
    for (const auto& c : cases) {
        // Each case gets its own home, driver and server, so a file stored by one case can't
        // satisfy the next.
        razoz::test::TempHome home;
        razoz::test::ScreenDriver driver;
        FixtureServer server;
        server.route("GET", "/p.png", c.reply);
        std::string url = server.url("/p.png");
        auto item = std::make_shared<GridItemView>(Rect(0, 0, 100, 130));
        item->setBtnImageSrc(url);
        // The spinner starts as soon as a URL is set and stops when the download ends, whether it
        // succeeded or failed; the wait below relies on that.
        EXPECT_TRUE(item->activityView()->isAnimating()) << c.name;
        ASSERT_TRUE(driver.pumpUntil([&] { return !item->activityView()->isAnimating(); })) << c.name;
        // The stored copy is named by the MD5 hex of the full URL, inside Documents.
        std::string local = Paths::documents() + "/" + Digest::md5Hex(url);
        EXPECT_EQ(GridItemView::localPathFor(url), local);
        EXPECT_EQ(files::exists(local), c.stored) << c.name;
        EXPECT_EQ(item->showImageButton()->backgroundImageForState(ControlStates::Normal) != nullptr, c.stored)
            << c.name;
        // Counting every file in Documents also catches partial or leftover files that a failed
        // download might write under another name.
        EXPECT_EQ(files::list(Paths::documents()).size(), c.stored ? 1u : 0u) << c.name << ": no side files left";
    }
}

TEST(GridItem, AStoredPictureIsReusedWithoutARequest) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    FixtureServer server;
    server.route("GET", "/p.png", CannedReply::text(pngBytes(8, 8)));
    std::string url = server.url("/p.png");
    auto first = std::make_shared<GridItemView>(Rect(0, 0, 100, 130));
    first->setBtnImageSrc(url);
    ASSERT_TRUE(driver.pumpUntil([&] { return !first->activityView()->isAnimating(); }));
    // The first item fetched once and stored the picture.
    ASSERT_EQ(server.requestCount(), 1u);

    auto second = std::make_shared<GridItemView>(Rect(0, 0, 100, 130));
    // A second item with the same URL finds the stored file, and the picture appears without a new
    // request.
    second->setBtnImageSrc(url);
    ASSERT_TRUE(driver.pumpUntil(
        [&] { return second->showImageButton()->backgroundImageForState(ControlStates::Normal) != nullptr; }));
    EXPECT_TRUE(second->activityView()->isAnimating()) << "the spinner is left running on a stored picture";
    // An extra pump gives any late request time to show up in the count.
    driver.pump();
    EXPECT_EQ(server.requestCount(), 1u);

    // No URL: the picture stays and nothing starts.
    second->setBtnImageSrc(std::nullopt);
    // Clearing the URL keeps the picture already shown.
    EXPECT_NE(second->showImageButton()->backgroundImageForState(ControlStates::Normal), nullptr);
    driver.pump();
    EXPECT_EQ(server.requestCount(), 1u);
}

// The picture came from the service: a reply or a stored copy declaring more pixels than an
// icon's budget shows reduced, and the stored copy decodes on a worker, never on the main thread.
TEST(GridItem, PicturesDecodeOffTheMainThreadWithinTheirBudget) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    FixtureServer server;
    // A 3000 x 3000 PNG is nine million pixels, over the icon budget, so the shown image must come
    // back reduced.
    server.route("GET", "/huge.png", CannedReply::text(razoz::test::flatPng(3000, 3000)).withContentType("image/png"));
    const std::string url = server.url("/huge.png");
    const auto shown = [](const GridItemView& item) { return item.showImageButton()->backgroundImageForState(ControlStates::Normal); };
    auto first = std::make_shared<GridItemView>(Rect(0, 0, 100, 130));
    first->setBtnImageSrc(url);
    ASSERT_TRUE(driver.pumpUntil([&] { return !first->activityView()->isAnimating(); }));
    ASSERT_NE(shown(*first), nullptr);
    // The product is taken in 64 bits so the pixel count can't overflow before the comparison.
    EXPECT_LE(uint64_t(shown(*first)->pixelWidth()) * uint64_t(shown(*first)->pixelHeight()), kOutsideIconPixels);
    EXPECT_TRUE(files::exists(GridItemView::localPathFor(url)));

    auto second = std::make_shared<GridItemView>(Rect(0, 0, 100, 130));
    second->setBtnImageSrc(url);
    // Right after setBtnImageSrc returns nothing is shown yet: the stored copy decodes on a worker
    // and is handed back on a later loop turn.
    EXPECT_EQ(shown(*second), nullptr) << "the stored copy was decoded on the main thread";
    ASSERT_TRUE(driver.pumpUntil([&] { return shown(*second) != nullptr; }));
    EXPECT_LE(uint64_t(shown(*second)->pixelWidth()) * uint64_t(shown(*second)->pixelHeight()), kOutsideIconPixels);
    // Both items were served by one request, the second from the stored copy.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(GridItem, ABadStoredFileIsFetchedAgainAndKeptUnlessAPictureArrives) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    FixtureServer server;
    server.route("GET", "/p.png", CannedReply::text("oops", 500));
    std::string url = server.url("/p.png");
    std::string local = GridItemView::localPathFor(url);
    // A non-picture file is planted at the stored path; the item must not accept it as a cached
    // picture and fetches again.
    ASSERT_TRUE(files::writeAtomic(local, "not a picture"));
    auto item = std::make_shared<GridItemView>(Rect(0, 0, 100, 130));
    item->setBtnImageSrc(url);
    ASSERT_TRUE(driver.pumpUntil([&] { return !item->activityView()->isAnimating(); }));
    EXPECT_EQ(server.requestCount(), 1u);
    // The 500 reply neither overwrites nor deletes the bad file; it stays byte for byte.
    EXPECT_EQ(files::read(local), std::optional<std::string>("not a picture"));
    EXPECT_EQ(item->showImageButton()->backgroundImageForState(ControlStates::Normal), nullptr);
}

TEST(GridItem, AFailedOrAbandonedDownloadLeavesNothingBehind) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    {
        // Nothing listens on this port once the server is gone.
        std::string url;
        {
            // The server is destroyed at the end of this block, leaving its URL pointing at a port
            // nothing listens on.
            FixtureServer gone;
            url = gone.url("/p.png");
        }
        auto item = std::make_shared<GridItemView>(Rect(0, 0, 100, 130));
        item->setBtnImageSrc(url);
        ASSERT_TRUE(driver.pumpUntil([&] { return !item->activityView()->isAnimating(); }));
        EXPECT_EQ(item->showImageButton()->backgroundImageForState(ControlStates::Normal), nullptr);
    }
    FixtureServer slow;
    // The reply is held back 0.1 s so the item can be released while its request is still open.
    slow.route("GET", "/p.png", CannedReply::text(pngBytes(8, 8)).delayed(0.1));
    {
        auto item = std::make_shared<GridItemView>(Rect(0, 0, 100, 130));
        item->setBtnImageSrc(slow.url("/p.png"));
        // Waits only until the request reaches the server; the block then ends and the item is
        // dropped.
        ASSERT_TRUE(driver.pumpUntil([&] { return slow.requestCount() == 1; }));
    }  // released while the server holds the reply back
    // The hold is over and the picture goes out: a request still alive would store it within a few turns.
    ASSERT_TRUE(driver.pumpUntil([&] { return slow.inFlight() == 0; }));
    // The predicate never holds, so this just pumps for 50 ms, and its result is ignored.
    driver.pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    // An empty Documents folder shows the abandoned download stored nothing.
    EXPECT_TRUE(files::list(Paths::documents()).empty());
}
