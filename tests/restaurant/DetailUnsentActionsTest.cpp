// What the restaurant detail page answers although none of its controls sends it: the post
// picture full screen, the GIF and position buttons, the square cut, the time-and-client
// text, and the shake; with the picture helpers of the work and featured-topic screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "Classes/base/ImageCache.h"
#include "Classes/base/StringDateStr.h"
#include "Classes/community/FullScreenPhotoViewController.h"
#include "Classes/restaurant/FashionFoodViewController.h"
#include "Classes/restaurant/ZuoPingDetailController.h"
#include "Classes/widgets/FullImageButton.h"
#include "Classes/widgets/GifPlayViewController.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "tests/restaurant/DetailFixture.h"
#include "tests/support/Background.h"

using namespace detail_test;

namespace {

// Thirds of red, green and blue: columns left to right, or rows top to bottom when taller.
kit::ImagePtr bands(int w, int h) {
    // One byte each of red, green, blue and alpha per pixel, in rows from the top. The vector
    // starts zero-filled, so every pixel starts black and transparent.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The band is the third that the column (or row) falls in. For a 600-wide picture, x
            // 199 gives 199*3/600 = 0 (red), x 200 gives 1 (green) and x 599 gives 2 (blue). A
            // square picture bands by column.
            const int band = w >= h ? x * 3 / w : y * 3 / h;
            // Setting only the band's own channel leaves the other two at zero, so each band is a
            // pure colour.
            p[band] = 255;
            // Full alpha makes the picture opaque, which is what lets pixel() read premultiplied
            // bytes as plain values.
            p[3] = 255;
        }
    return kit::Image::createRGBA(w, h, std::move(px));
}

std::array<uint8_t, 4> pixel(const kit::Image& image, int x, int y) {
    auto rgba = image.rgbaPremultipliedBytes();  // opaque pictures: the plain values
    // Four bytes per pixel in row order, with the row length taken from the pixel width rather
    // than the size in points.
    const size_t at = (size_t(y) * size_t(image.pixelWidth()) + size_t(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// This fixture's helper opens the page on a posts tab whose every post carries a picture address
// on the test server.
struct UnsentActionsTest : DetailTest {
    // The page with two posts, each with a picture address.
    std::shared_ptr<FoodStoreDetailController> withPosts() {
        std::string x = "<xml><result>0000</result><total>2</total>";
        for (int i = 1; i <= 2; ++i)
            x += "<state><id>" + std::to_string(i) + "</id><user-id>9</user-id><content>帖</content><date>2013-03-01 "
                 "11:00:00</date><image-url>" + server.url("/pic" + std::to_string(i) + ".png") + "</image-url></state>";
        server.route("GET", kPosts, CannedReply::xml(x + "</xml>"));
        auto d = open(record());
        // Picking the bar's second segment and passing the bar to valueChange is how the page
        // switches to its posts tab.
        DRNButtonBar bar(std::vector<std::string>{"a", "b", "c"}, {}, kit::Rect(0, 0, 320, 50));
        bar.setSelectedIndex(1);
        d->valueChange(&bar);
        // The wait's result is not asserted here; callers check the post count of two themselves.
        driver.pumpUntil([&] { return d->commArr().size() == 2; });
        return d;
    }
};

}  // namespace

TEST_F(UnsentActionsTest, ThePictureButtonShowsOnlyACachedPostPictureNarrowedToTheScreen) {
    auto d = withPosts();
    ASSERT_EQ(d->commArr().size(), 2u);
    // Only the first post's picture is cached: 600 x 300 in three column bands, stored as PNG data
    // under its address.
    ASSERT_TRUE(ImageCache::cacheImageImageData(server.url("/pic1.png"), *bands(600, 300)->pngData()));
    struct Case {
        int tag;
        bool shown;
    };
    // Tag 2 names the first post, whose picture is cached, and tag 3 names the second, whose
    // picture is not. Tags 1, 4 and -7 name no post and open nothing.
    const Case cases[] = {{2, true}, {3, false} /* not cached */, {1, false}, {4, false}, {-7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // The status bar is shown again before each case, so the check below sees only what this
        // tap did.
        kit::Application::shared().setStatusBarHidden(false);
        auto button = std::make_shared<FullImageButton>(kit::Rect(0, 0, 10, 10));
        button->setTag(c.tag);
        d->onClikFullImageButton(button.get());
        // The picture is decoded on a worker and opens when it comes.
        ASSERT_TRUE(driver.pumpUntil([&] { return razoz::test::backgroundIdle(); }));
        driver.pump();
        auto viewer = std::dynamic_pointer_cast<FullScreenPhotoViewController>(nav->presentedViewController());
        EXPECT_EQ(bool(viewer), c.shown);
        // The viewer opening goes with the status bar being hidden; a tap that shows nothing
        // leaves the bar visible.
        EXPECT_EQ(kit::Application::shared().isStatusBarHidden(), c.shown);
        if (!viewer) continue;
        EXPECT_EQ(viewer->myRow(), c.tag);
        ASSERT_TRUE(viewer->myImage());
        // 600 x 300 on the 320-point screen narrows to 320 - 10 = 310 wide, and the height scales
        // by 310/600 to 155.
        EXPECT_EQ(viewer->myImage()->size(), kit::Size(310, 155));
        // Dismissing before the next case keeps presentedViewController from still holding this
        // case's viewer.
        nav->dismissViewController(false);
        driver.pump();
    }
}

TEST(DetailPictureHelpers, ProperImageNarrowsOnlyWhatIsWiderThanTheScreenLessTen) {
    struct Case {
        kit::Size image;
        double screen;
        kit::Size shown;
    };
    // 600 x 300 on 320 narrows to 310 x 155, and 620 x 100 halves to 310 x 50. 200 x 400 is
    // already narrower, so it is kept. 800 x 800 on a 640 screen narrows to 630 x 630.
    const Case cases[] = {
        {{600, 300}, 320, {310, 155}},
        {{620, 100}, 320, {310, 50}},
        {{310, 100}, 320, {310, 100}},  // exactly the width: kept
        {{200, 400}, 320, {200, 400}},
        {{800, 800}, 640, {630, 630}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image.width);
        auto shown = FoodStoreDetailController::getProperImage(bands(int(c.image.width), int(c.image.height)), c.screen);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->size(), c.shown);
    }
    // No picture in gives no picture out.
    EXPECT_FALSE(FoodStoreDetailController::getProperImage(nullptr, 320));
}

TEST(DetailPictureHelpers, ScreenshotIsTheCentredSquareOfTheShorterSide) {
    struct Case {
        int w, h;
        std::array<uint8_t, 4> corner, far;  // top-left and bottom-right of the cut
    };
    // A 60 x 20 picture has column bands 20 wide, so its centred 20 x 20 square is exactly the
    // green third. A 30 x 90 picture has row bands 30 high, so its square is the green middle row
    // band.
    const Case cases[] = {
        {60, 20, {0, 255, 0, 255}, {0, 255, 0, 255}},  // only the green middle third
        {30, 90, {0, 255, 0, 255}, {0, 255, 0, 255}},
        {30, 30, {255, 0, 0, 255}, {0, 0, 255, 255}},  // square: all of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto cut = FoodStoreDetailController::screenshot(bands(c.w, c.h));
        ASSERT_TRUE(cut);
        // The cut's side is the shorter one, for example 20 for 60 x 20, so its far corner is at
        // (side - 1, side - 1).
        const int side = std::min(c.w, c.h);
        EXPECT_EQ(cut->size(), kit::Size(side, side));
        EXPECT_EQ(pixel(*cut, 0, 0), c.corner);
        EXPECT_EQ(pixel(*cut, side - 1, side - 1), c.far);
    }
    // As with getProperImage, a missing picture gives no picture.
    EXPECT_FALSE(FoodStoreDetailController::screenshot(nullptr));
}

TEST(DetailPictureHelpers, DrawingLineStrokesAWhiteSquareOfTheWidthOverTheUprightPicture) {
    // Both screens' drawingLine are held to the same result, so the loop runs the same checks on
    // each.
    for (auto draw : {&ZuoPingDetailController::drawingLine, &FashionFoodViewController::drawingLine}) {
        // 30 x 60 is taller than wide, so the bands are rows of 20: red 0 to 19, green 20 to 39,
        // blue 40 to 59. The square of the width covers rows 0 to 29.
        auto out = draw(bands(30, 60));  // rows: red, green, blue
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), kit::Size(30, 60));
        const std::array<uint8_t, 4> white{255, 255, 255, 255};
        // Pixels 0 to 29 in each direction make up the 30-wide square, so its strokes lie on
        // column 0, column 29 and row 29.
        EXPECT_EQ(pixel(*out, 0, 10), white);    // left edge of the square
        EXPECT_EQ(pixel(*out, 29, 25), white);   // right edge
        EXPECT_EQ(pixel(*out, 15, 29), white);   // bottom edge at y = width
        EXPECT_EQ(pixel(*out, 15, 10), (std::array<uint8_t, 4>{255, 0, 0, 255}));  // inside, untouched
        // Row 50 is in the blue band under the square, so no stroke reaches it.
        EXPECT_EQ(pixel(*out, 15, 50), (std::array<uint8_t, 4>{0, 0, 255, 255}));   // below the square
        // Column 0 is white only down to the square's bottom; below it the picture shows through.
        EXPECT_EQ(pixel(*out, 0, 50), (std::array<uint8_t, 4>{0, 0, 255, 255}));
        EXPECT_FALSE(draw(nullptr));
    }
}

TEST_F(DetailTest, FashionUpdateGivesTheButtonTheRectangleAndItsPicture) {
    auto screen = std::make_shared<FashionFoodViewController>();
    // butRect is a public field of the screen, set here before the update.
    screen->butRect = kit::Rect(5, 6, 70, 80);
    auto button = std::make_shared<kit::Button>(kit::Rect(0, 0, 1, 1), kit::ButtonType::Custom);
    auto picture = bands(12, 12);
    // fashionUpdate is checked by what it leaves on the button: its frame and its normal-state
    // background picture.
    screen->fashionUpdate(*button, picture);
    EXPECT_EQ(button->frame(), kit::Rect(5, 6, 70, 80));
    EXPECT_EQ(button->backgroundImageForState(kit::ControlStates::Normal), picture);
}

TEST_F(DetailTest, TheGifButtonPlaysItsAddressAndThePositionAndMoreButtonsDoNothing) {
    auto d = open(record());
    // A button with no info gives onGif, onGps and onMore nothing to act on, and none of them
    // opens anything.
    ExButton none;
    d->onGif(none);
    d->onGps(none);
    d->onMore(none);
    ExButton gps;
    // Even with a position in its info, onGps opens nothing and the navigation stays on the page.
    gps.setInfo({{"gps", std::string("31.2,121.4")}});
    d->onGps(gps);
    driver.pump();
    EXPECT_EQ(d->presentedViewController(), nullptr);
    EXPECT_EQ(nav->topViewController(), d);

    // The test server answers /a.gif with a GIF header typed as image/gif.
    server.route("GET", "/a.gif", CannedReply::text("GIF89a").withContentType("image/gif"));
    ExButton gif;
    gif.setInfo({{"gifUrl", server.url("/a.gif")}});
    // The GIF's address reaches the player through the button's info under "gifUrl".
    d->onGif(gif);
    driver.pump();
    // The player comes inside its own navigation controller, presented with animation.
    auto shown = std::dynamic_pointer_cast<kit::NavigationController>(d->presentedViewController());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(std::dynamic_pointer_cast<GifPlayViewController>(shown->topViewController()));
    EXPECT_TRUE(d->lastPresentationAnimated());
}

TEST(DetailTimeAndSource, TheFromTextWinsThenTheClientWord) {
    const std::string time = "2013-03-01 11:00:00";
    // The time part comes from getTimeSinceNow on the same date, so each case checks only what
    // follows it.
    const std::string ago = StringDateStr::getTimeSinceNow(time);
    struct Case {
        std::optional<std::string> from;
        std::string sendBy;
        std::string suffix;
    };
    // A from text that is set and non-empty, or one not set at all, gives a bare space after the
    // time. Only an empty one falls to the client word: web, wap, iphone, android and s60 each
    // have their own label, and an empty or unknown word such as ipad gets the web label.
    const Case cases[] = {
        {std::string("新浪"), "iphone", " "}, {std::nullopt, "wap", " "},        {std::string(""), "web", " 网页"},
        {std::string(""), "wap", " 手机"},   {std::string(""), "iphone", " iPhone客户端"},
        {std::string(""), "android", " android客户端"}, {std::string(""), "s60", " S60客户端"},
        {std::string(""), "", " 网页"},      {std::string(""), "ipad", " 网页"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sendBy);
        EXPECT_EQ(FoodStoreDetailController::getTimeAndSource(time, c.sendBy, c.from), ago + c.suffix);
    }
}

TEST_F(DetailTest, ShakesReachThePageOnlyWhenItsMotionNumberAllowsAndEndTheTip) {
    struct Case {
        int motionNum;
        bool responds;
    };
    // Motion number 100 keeps the page from becoming first responder. 1 and 0 let it take shakes,
    // and only 0 also shows the tip.
    const Case cases[] = {{100, false}, {1, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.motionNum);
        int heard = 0;
        auto observation = kit::NotificationCenter::defaultCenter().addObserver(
            FoodStoreDetailController::kShakeDidFinish, [&](const kit::Notification&) { ++heard; });
        auto d = FoodStoreDetailController::create();
        d->setModel(record());
        // The motion number is set before the push, so it is in place when the page appears.
        d->setMotionNum(c.motionNum);
        nav->pushViewController(d, false);
        driver.pump();
        auto tip = d->motionView();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(d->isFirstResponder(), c.responds);
        EXPECT_EQ(!tip->isHidden(), c.motionNum == 0) << "only motion number 0 shows the tip";

        // One shake posts at most one notification, and it hides the tip whether or not the page
        // responded.
        driver.window().shake();
        EXPECT_EQ(heard, c.responds ? 1 : 0);
        EXPECT_TRUE(tip->isHidden());

        // After the pop the page is no longer first responder, so a second shake leaves the count
        // where it was.
        nav->popViewController(false);
        driver.pump();
        EXPECT_FALSE(d->isFirstResponder());
        driver.window().shake();
        EXPECT_EQ(heard, c.responds ? 1 : 0) << "a page that went hears nothing";
    }
}
