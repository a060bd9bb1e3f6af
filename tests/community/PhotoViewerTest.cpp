// The zoomable photo viewer, its one-picture form and the picture button: fitting, zoom by
// taps and pinches, paging, failing pages, the save / copy / mail sheet and rotation.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/community/FullScreenPhotoViewController.h"
#include "Classes/community/OXAPhotoImageView.h"
#include "Classes/community/OXAPhotoViewController.h"
#include "Classes/widgets/FullImageButton.h"
#include "kit/foundation/Clock.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/ui/Application.h"
#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/MailComposer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Snapshot.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using razoz::test::CannedReply;

// Builds a w × h RGBA image with R, G and B set to one grey value and alpha fully opaque. For
// example, picture(2, 1) gives 8 bytes, and bytes 3 and 7 become 255. Tests tell pictures and
// pixels apart by the grey, such as the 90 read back in the snapshot test.
kit::ImagePtr picture(int w, int h, uint8_t grey = 90) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, grey);
    // Starting at 3 and stepping by 4 touches only the alpha byte of each pixel.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return kit::Image::createRGBA(w, h, std::move(px));
}

// Shared fixture: a temporary home, a manual clock so that timed taps and delays move only when
// wait is called, and a driver that shows the root controller inside a navigation controller.
struct ViewerTest : ::testing::Test {
    razoz::test::TempHome home;
    kit::ManualClock clock;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::NavigationController> nav;

    void SetUp() override {
        // Every expected portrait frame below is computed from this fixed 320 × 480 screen.
        kit::Screen::setOverrideSize(kit::Size{320, 480});
        nav = driver.showInNavigation(root);
    }
    // Resets the mail override after each test so that one test's setting does not carry into the
    // next.
    void TearDown() override { kit::MailComposeViewController::setCanSendMailOverride(std::nullopt); }

    // Presents modally with animation, then pumps once so the viewer's pages are laid out before
    // the test reads them.
    template <typename T>
    std::shared_ptr<T> present(std::shared_ptr<T> viewer) {
        nav->presentViewController(viewer, true);
        driver.pump();
        return viewer;
    }
    // A page that has not been built yet comes back as a null pointer; the tests check that case
    // with EXPECT_FALSE.
    std::shared_ptr<OXAPhotoImageView> page(const OXAPhotoViewController& v, int i) { return v.photoViews().at(size_t(i)); }
    // Time moves only here. Advancing the manual clock and then pumping lets timers such as the
    // single-tap delay fire.
    void wait(double seconds) {
        clock.advance(kit::seconds(seconds));
        driver.pump();
    }
};

// --- fit rule and popover sizes

TEST(PhotoFitTest, PicturesFitTheScreenKeepingAspect) {
    razoz::test::TempHome home;
    kit::Screen::setOverrideSize(kit::Size{320, 480});
    // Fit rule traced through the cases. A picture over the screen on either side scales by the
    // smaller of 320/w and 480/h; a smaller one keeps its size; both are centred. 640 × 480 scales
    // by 0.5 to 320 × 240 at y = 120. 320 × 960 scales by 0.5 to 160 × 480 at x = 80. 400 × 400
    // scales by 0.8 to 320 × 320 at y = 80. Zero size collapses to the centre point.
    struct Case {
        kit::Size image;
        kit::Rect fitted;
    } cases[] = {
        {{640, 480}, {0, 120, 320, 240}},   // wider than the screen
        {{200, 100}, {60, 190, 200, 100}},  // smaller: own size, centred
        {{320, 960}, {80, 0, 160, 480}},    // tall
        {{0, 0}, {160, 240, 0, 0}},         // nothing to show
        {{400, 400}, {0, 80, 320, 320}},    // square, both sides over: width decides
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oxa::fittedFrame(c.image), c.fitted) << c.image.width << "x" << c.image.height;
    }
    // A phone's 3:4 portrait photo on a 320 x 568 screen: over on both sides, by more in height
    // than in width, yet it is its width that must shrink most; it lies whole within the screen.
    kit::Screen::setOverrideSize(kit::Size{320, 568});
    const kit::Rect screen{0, 0, 320, 568};
    // 1500 × 2000 scales by min(320/1500, 568/2000) = 0.213, so its width decides. 330 × 1000
    // scales by 568/1000, so its height decides and gives about 187 × 568.
    for (const kit::Size portrait : {kit::Size{1500, 2000}, kit::Size{900, 1200}, kit::Size{3000, 4000},
                                     kit::Size{2000, 1500}, kit::Size{330, 1000}}) {
        const kit::Rect f = oxa::fittedFrame(portrait);
        SCOPED_TRACE(std::to_string(portrait.width) + "x" + std::to_string(portrait.height));
        EXPECT_GE(f.origin.x, 0);
        EXPECT_GE(f.origin.y, 0);
        EXPECT_LE(f.origin.x + f.size.width, screen.size.width + 1e-9);
        EXPECT_LE(f.origin.y + f.size.height, screen.size.height + 1e-9);
        // Checks that the aspect ratio survives the fit, to within rounding.
        EXPECT_NEAR(f.size.width / f.size.height, portrait.width / portrait.height, 1e-9);
        // As large as it can be: one side touches the screen's edge.
        EXPECT_TRUE(std::abs(f.size.width - 320) < 1e-9 || std::abs(f.size.height - 568) < 1e-9);
    }
    // Clears the override so later tests see the unforced size; the fixture sets its own size
    // again in SetUp.
    kit::Screen::setOverrideSize(std::nullopt);
}

TEST(PhotoFitTest, PopoverSizes) {
    struct Case {
        std::optional<kit::Size> image;
        kit::Size expected;
    } cases[] = {
        {kit::Size{1000, 500}, {320, 160}}, {kit::Size{200, 100}, {320, 160}}, {kit::Size{400, 400}, {400, 400}},
        {std::nullopt, {480, 480}},         {kit::Size{500, 1000}, {160, 320}}, {kit::Size{1000, 800}, {480, 384}},
    };
    // Each expected size keeps the picture's aspect; for example, 1000 × 800 becomes 480 × 384,
    // both sides scaled by 0.48. A missing image gets a 480 × 480 square.
    for (const auto& c : cases) EXPECT_EQ(OXAPhotoImageView::sizeForPopoverOf(c.image), c.expected);
}

// --- the one-picture viewer

TEST_F(ViewerTest, OnePictureViewerShowsFittedWithoutBarsOrTitle) {
    // The row passed in is handed back by myRow, and the one-picture form shows an empty title.
    auto viewer = present(FullScreenPhotoViewController::initWithImage(picture(640, 480), 7));
    EXPECT_EQ(viewer->myRow(), 7);
    EXPECT_EQ(viewer->title(), "");
    EXPECT_TRUE(viewer->tabBarView()->isHidden());  // the photo has no address
    // With one photo the right arrow is off, while the left arrow stays enabled here.
    EXPECT_FALSE(viewer->rightBut()->isEnabled());
    EXPECT_TRUE(viewer->leftBut()->isEnabled());
    auto p = page(*viewer, 0);
    ASSERT_TRUE(p);
    // The same fit as the first fit case: 640 × 480 becomes 320 × 240, centred at y = 120.
    EXPECT_EQ(p->scrollView()->frame(), kit::Rect(0, 120, 320, 240));
    EXPECT_TRUE(viewer->captionView()->isHidden());
    viewer->moveToPhotoAtIndex(1, false);  // out of range: nothing
    EXPECT_EQ(viewer->pageIndex(), 0);

    // Snapshot: the picture in the middle, black above and below it.
    auto shot = kit::snapshot(viewer->view().get(), 1.0);
    // At scale 1.0 one pixel of the snapshot is one point of the view.
    ASSERT_TRUE(shot);
    auto rgba = shot->rgbaPremultipliedBytes();
    // Byte offset of pixel (x, y) in the row-major RGBA buffer is (y · pixelWidth + x) · 4.
    auto at = [&](int x, int y) { return rgba.data() + (size_t(y) * size_t(shot->pixelWidth()) + size_t(x)) * 4; };
    // The centre lies inside the picture. Its grey of 90 survives premultiplication because alpha
    // is 255.
    EXPECT_EQ(at(160, 240)[0], 90);
    // y = 60 and y = 420 lie in the bands above 120 and below 360, outside the fitted picture.
    for (int y : {60, 420}) {
        EXPECT_EQ(at(160, y)[0], 0) << y;
        EXPECT_EQ(at(160, y)[2], 0) << y;
        EXPECT_EQ(at(160, y)[3], 255) << y;
    }
}

TEST_F(ViewerTest, SingleTapClosesAfterTheDelayButADoubleTapZoomsInstead) {
    auto viewer = present(FullScreenPhotoViewController::initWithImage(picture(640, 480), 0));
    auto zoom = page(*viewer, 0)->scrollView();

    // A double tap: its first tap's notice never goes out, the picture zooms 2.5 times.
    ASSERT_TRUE(driver.tap(zoom.get(), 1));
    // After the first tap, one toggle waits for the delay. The second tap cancels it before it
    // fires.
    EXPECT_EQ(zoom->pendingToggleCount(), 1u);
    ASSERT_TRUE(driver.tap(zoom.get(), 2));
    EXPECT_EQ(zoom->pendingToggleCount(), 0u);
    // Zoomed, the picture is 240 × 2.5 = 600 tall, more than the page, so the scroll view grows
    // only to the full 320 × 480.
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), 2.5);
    EXPECT_EQ(zoom->frame(), kit::Rect(0, 0, 320, 480));  // grown to the zoomed picture, within the page
    // A whole second passes without the viewer closing, which shows the cancelled single tap never
    // fired.
    wait(1);
    EXPECT_EQ(nav->presentedViewController(), viewer);

    // A second double tap returns to the fitted picture once its 0.3 s animation ends.
    ASSERT_TRUE(driver.tap(zoom.get(), 1));
    ASSERT_TRUE(driver.tap(zoom.get(), 2));
    // The extra pump comes before the scale and frame are read, so the zoom-out has taken effect.
    driver.pump();
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), 1.0);
    EXPECT_EQ(zoom->frame(), kit::Rect(0, 120, 320, 240));
    wait(1);
    EXPECT_EQ(nav->presentedViewController(), viewer);

    // A single tap: nothing before 0.2 s, then the status bar slides away and the viewer goes.
    ASSERT_TRUE(driver.tap(zoom.get(), 1));
    // 0.1 s is still inside the 0.2 s delay; the next 0.15 s brings the total to 0.25 s, past it.
    wait(0.1);
    EXPECT_EQ(nav->presentedViewController(), viewer);
    wait(0.15);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // Closing also hides the status bar, with the slide animation.
    EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
    EXPECT_EQ(kit::Application::shared().lastStatusBarAnimation(), kit::StatusBarAnimation::Slide);
}

TEST_F(ViewerTest, PinchZoomsWithoutClosingAndSpringsBackBelowOne) {
    auto viewer = present(FullScreenPhotoViewController::initWithImage(picture(640, 480), 0));
    auto zoom = page(*viewer, 0)->scrollView();
    auto& w = driver.window();
    // Both fingers start symmetric about the centre at ±from and move in four equal steps to ±to.
    // The gap scales from 2·from to 2·to, so pinch(20, 50) spreads 40 points to 100, a factor of
    // 2.5.
    auto pinch = [&](double from, double to) {
        w.touchBegan(1, {160 - from, 240});
        w.touchBegan(2, {160 + from, 240});
        for (int i = 1; i <= 4; ++i) {
            const double d = from + (to - from) * i / 4;
            w.touchMoved(1, {160 - d, 240});
            w.touchMoved(2, {160 + d, 240});
        }
        w.touchEnded(1, {160 - to, 240});
        w.touchEnded(2, {160 + to, 240});
        driver.pump();
    };
    pinch(20, 50);
    // The test only requires the pinch to reach more than 2, not an exact scale.
    EXPECT_GT(zoom->zoomScale(), 2.0);
    wait(1);
    EXPECT_EQ(nav->presentedViewController(), viewer);  // pinching is not a tap

    // The gap shrinks from 120 to 20 points, a factor of 1/6, which would leave the scale far
    // below 1 before it springs back.
    pinch(60, 10);  // released far below 1: back to the fitted frame
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), 1.0);
    EXPECT_EQ(zoom->frame(), kit::Rect(0, 120, 320, 240));
    // At scale 1 the image view fills the fitted scroll view from its own origin.
    EXPECT_EQ(page(*viewer, 0)->imageView()->frame(), kit::Rect(0, 0, 320, 240));
    wait(1);
    EXPECT_EQ(nav->presentedViewController(), viewer);
}

TEST_F(ViewerTest, FullScreenViewerTurnsOnlyToPortrait) {
    auto viewer = present(FullScreenPhotoViewController::initWithImage(picture(100, 100), 0));
    EXPECT_TRUE(viewer->shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation::Portrait));
    EXPECT_FALSE(viewer->shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation::LandscapeLeft));
    // The viewer refuses landscape, so this orientation change starts no rotation. The 100 × 100
    // page stays centred for portrait at x = (320 − 100)/2 = 110 and y = (480 − 100)/2 = 190.
    kit::Application::shared().setStatusBarOrientation(kit::InterfaceOrientation::LandscapeLeft);
    EXPECT_FALSE(viewer->isRotating());
    EXPECT_EQ(page(*viewer, 0)->scrollView()->frame(), kit::Rect(110, 190, 100, 100));
}

// --- paging

struct PagedViewerTest : ViewerTest {
    // Paged fixture: three local photos with greys 10, 20 and 30. Their captions are real text,
    // only spaces, and empty.
    std::shared_ptr<OXAPhotoViewController> viewer;
    void SetUp() override {
        ViewerTest::SetUp();
        std::vector<OXAPhotoPtr> photos;
        photos.push_back(std::make_shared<OXAQuickPhoto>("", "第一张", picture(640, 480, 10)));
        photos.push_back(std::make_shared<OXAQuickPhoto>("", "   ", picture(320, 480, 20)));
        photos.push_back(std::make_shared<OXAQuickPhoto>("", "", picture(200, 200, 30)));
        viewer = OXAPhotoViewController::initWithPhotoSource(std::make_shared<OXAQuickPhotoSource>(photos));
        present(viewer);
    }
};

TEST_F(PagedViewerTest, ThreePhotosPageWithGapsTitlesAndArrows) {
    EXPECT_EQ(viewer->title(), "1 of 3");
    EXPECT_FALSE(viewer->leftBut()->isEnabled());
    EXPECT_TRUE(viewer->rightBut()->isEnabled());
    EXPECT_FALSE(viewer->captionView()->isHidden());
    EXPECT_EQ(viewer->captionView()->textLabel()->text(), "第一张");
    // Content is three pages of 320 side by side, 960 wide.
    EXPECT_EQ(viewer->scrollView()->contentSize(), kit::Size(960, 480));
    ASSERT_TRUE(page(*viewer, 1));
    // The page after the current one sits at 320 + 30 = 350.
    EXPECT_EQ(page(*viewer, 1)->frame(), kit::Rect(350, 0, 320, 480));  // 30 points right of its place
    EXPECT_FALSE(page(*viewer, 2));                                     // not built yet

    viewer->moveForward();
    driver.pump();
    EXPECT_EQ(viewer->title(), "2 of 3");
    EXPECT_TRUE(viewer->leftBut()->isEnabled());
    EXPECT_TRUE(viewer->rightBut()->isEnabled());
    EXPECT_TRUE(viewer->captionView()->isHidden());  // a caption of spaces
    // Centred on page 1, page 0 is pushed 30 left to −30 and page 2 sits at 640 + 30 = 670.
    EXPECT_EQ(page(*viewer, 0)->frame(), kit::Rect(-30, 0, 320, 480));
    EXPECT_EQ(page(*viewer, 1)->frame(), kit::Rect(320, 0, 320, 480));
    EXPECT_EQ(page(*viewer, 2)->frame(), kit::Rect(670, 0, 320, 480));

    viewer->moveForward();
    driver.pump();
    EXPECT_EQ(viewer->title(), "3 of 3");
    EXPECT_TRUE(viewer->leftBut()->isEnabled());
    EXPECT_FALSE(viewer->rightBut()->isEnabled());
    viewer->moveForward();  // past the end: nothing moves
    EXPECT_EQ(viewer->pageIndex(), 2);
    // Two steps back from the last page reach index 0, which turns the left arrow off again.
    viewer->moveBack();
    viewer->moveBack();
    driver.pump();
    EXPECT_EQ(viewer->pageIndex(), 0);
    EXPECT_FALSE(viewer->leftBut()->isEnabled());
    EXPECT_TRUE(viewer->rightBut()->isEnabled());
}

TEST_F(PagedViewerTest, SwipingArrivesAtTheNextPageAndArrivalResetsTheZoomOfItsNeighbours) {
    // A swipe across the page colour above the picture.
    driver.window().drag({300, 50}, {60, 50});
    // Waits for the scroll view to stop decelerating; the extra pump then lets the page change be
    // handled.
    ASSERT_TRUE(driver.pumpUntil([&] { return !viewer->scrollView()->isDecelerating(); }));
    driver.pump();
    EXPECT_EQ(viewer->pageIndex(), 1);
    EXPECT_EQ(viewer->title(), "2 of 3");
    // An offset of 320 is exactly one page width, page 1.
    EXPECT_DOUBLE_EQ(viewer->scrollView()->contentOffset().x, 320);
    // Arriving at page 1 builds page 2, which the previous test showed was missing.
    ASSERT_TRUE(page(*viewer, 2));

    auto middle = page(*viewer, 1)->scrollView();
    ASSERT_TRUE(driver.tap(middle.get(), 2));
    EXPECT_DOUBLE_EQ(middle->zoomScale(), 2.5);
    viewer->moveForward();
    driver.pump();
    EXPECT_EQ(viewer->pageIndex(), 2);
    // Moving on to page 2 resets page 1, a neighbour of the new page, to scale 1.
    EXPECT_DOUBLE_EQ(middle->zoomScale(), 1.0);
    EXPECT_EQ(middle->frame(), kit::Rect(0, 0, 320, 480));  // 320 x 480 fills the page
    EXPECT_EQ(page(*viewer, 1)->imageView()->frame(), kit::Rect(0, 0, 320, 480));
}

TEST_F(PagedViewerTest, SheetWithoutMailSavesAndReportsTheAlbumsAnswer) {
    // Without mail the sheet offers only two buttons: save and cancel.
    kit::MailComposeViewController::setCanSendMailOverride(false);
    viewer->actionButtonHit();
    auto sheet = driver.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"保存图片", "取消"}));
    // Opening the sheet hides the bars, and pressing one of its buttons shows them again.
    EXPECT_TRUE(viewer->barsHidden());
    ASSERT_TRUE(driver.pressSheetButton("保存图片"));
    EXPECT_FALSE(viewer->barsHidden());
    // The album answers through the run loop, so the result alert has to be waited for.
    ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() != nullptr; }));
    EXPECT_EQ(driver.alert()->message(), "图片保存成功！");
    EXPECT_EQ(kit::PhotoAlbum::shared().assets().size(), 1u);
    ASSERT_TRUE(driver.pressAlertButton("确定"));

    // With album writes failing, the same steps end in the failure message.
    kit::PhotoAlbum::shared().setFailsWrites(true);
    viewer->actionButtonHit();
    ASSERT_TRUE(driver.pressSheetButton("保存图片"));
    ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() != nullptr; }));
    EXPECT_EQ(driver.alert()->message(), "图片保存失败！");
    kit::PhotoAlbum::shared().setFailsWrites(false);
    // The count stays at 1 because the failed write added nothing.
    EXPECT_EQ(kit::PhotoAlbum::shared().assets().size(), 1u);
}

TEST_F(PagedViewerTest, MailCarriesThePngAndAFailureIsTold) {
    kit::MailComposeViewController::setCanSendMailOverride(true);
    viewer->actionButtonHit();
    // With mail available, a third button appears between save and cancel.
    EXPECT_EQ(driver.sheet()->buttonTitles(), (std::vector<std::string>{"保存图片", "发邮件", "取消"}));
    ASSERT_TRUE(driver.pressSheetButton("发邮件"));
    driver.pump();
    auto composer = kit::Application::shared().lastMailComposer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->subject(), "Shared Photo");
    ASSERT_EQ(composer->attachments().size(), 1u);
    EXPECT_EQ(composer->attachments()[0].mimeType, "image/png");
    EXPECT_EQ(composer->attachments()[0].fileName, "Photo.png");
    auto sent = kit::Image::decode(composer->attachments()[0].data);
    ASSERT_TRUE(sent);
    // The attachment is the current page's picture, the first photo, decoded back at its width of
    // 640.
    EXPECT_EQ(sent->pixelWidth(), 640);
    // A failed send dismisses the composer and then tells the user with an alert.
    composer->finishWithResult(kit::MailComposeResult::Failed, "no network");
    driver.pump();
    EXPECT_EQ(viewer->presentedViewController(), nullptr);
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->message(), "Failed sending media, please try again...");

    // Copying puts PNG data on the general pasteboard under the public.png type; its height is the
    // first photo's 480.
    viewer->copyPhoto();
    auto copied = kit::Pasteboard::generalPasteboard().dataForType("public.png");
    ASSERT_TRUE(copied);
    EXPECT_EQ(kit::Image::decode(*copied)->pixelHeight(), 480);
}

TEST_F(PagedViewerTest, TurningToLandscapeRelaysOutAndTheShopTabNeedsARecord) {
    // Upside-down portrait is refused while landscape right is accepted, so the viewer relays out
    // for the new orientation below.
    EXPECT_FALSE(viewer->shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation::PortraitUpsideDown));
    kit::Application::shared().setStatusBarOrientation(kit::InterfaceOrientation::LandscapeRight);
    EXPECT_FALSE(viewer->isRotating());
    // In landscape each page is 480 wide: 3 × 480 = 1440 by 320.
    EXPECT_EQ(viewer->scrollView()->contentSize(), kit::Size(1440, 320));
    // 640 x 480 on a 480 x 320 screen: as tall as the screen.
    const kit::Rect turned = page(*viewer, 0)->scrollView()->frame();
    // Fitting 640 × 480 into 480 × 320, the height ratio 320/480 = 2/3 beats the width ratio
    // 480/640 = 3/4. That gives 1280/3 × 320 and x = (480 − 1280/3)/2 = 80/3.
    EXPECT_NEAR(turned.x(), 80.0 / 3, 1e-9);
    EXPECT_NEAR(turned.width(), 1280.0 / 3, 1e-9);
    EXPECT_EQ(turned.height(), 320);
    kit::Application::shared().setStatusBarOrientation(kit::InterfaceOrientation::Portrait);
    // Back in portrait the content returns to three 320-wide pages.
    EXPECT_EQ(viewer->scrollView()->contentSize(), kit::Size(960, 480));

    viewer->selectShopAction();  // empty list: nothing
    // The navigation stack still holds only the root controller.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ViewerTest, LeavingPutsBackTheBarsAsTheScreenBelowHadThem) {
    struct Case {
        const char* name;
        kit::BarStyle style;
        std::optional<kit::Color> tint;
        bool translucent;
    };
    // Each case sets a different bar style, tint and translucency on the bar beneath, to see each
    // restored after the pop.
    const Case cases[] = {
        {"plain", kit::BarStyle::Default, std::nullopt, false},
        {"tinted and translucent", kit::BarStyle::Default, kit::Color::red(), true},
        {"black", kit::BarStyle::Black, kit::Color::green(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& bar = nav->navigationBar();
        bar.setBarStyle(c.style);
        bar.setTintColor(c.tint);
        bar.setTranslucent(c.translucent);
        kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::Default, false);
        std::vector<OXAPhotoPtr> photos{std::make_shared<OXAQuickPhoto>("", "", picture(200, 200))};
        auto viewer = OXAPhotoViewController::initWithPhotoSource(std::make_shared<OXAQuickPhotoSource>(photos));
        nav->pushViewController(viewer, false);
        driver.pump();
        // While shown, the viewer sets a black, untinted, translucent bar whatever the bar had
        // before.
        EXPECT_EQ(bar.barStyle(), kit::BarStyle::Black);
        EXPECT_EQ(bar.tintColor(), std::nullopt);
        EXPECT_TRUE(bar.isTranslucent());
        // Showing again (after a screen over it) keeps what was remembered the first time.
        viewer->viewWillAppear(false);
        nav->popViewController(false);
        driver.pump();
        EXPECT_EQ(bar.barStyle(), c.style);
        EXPECT_EQ(bar.tintColor(), c.tint);
        EXPECT_EQ(bar.isTranslucent(), c.translucent);
        // The status bar style is also put back to what it was before the push.
        EXPECT_EQ(kit::Application::shared().statusBarStyle(), kit::StatusBarStyle::Default);
    }
}

// --- pages that load from the network

struct RemoteViewerTest : ViewerTest {
    razoz::test::FixtureServer server;
};

TEST_F(RemoteViewerTest, APageThatCannotLoadShowsTheErrorPictureAndHidesItsBar) {
    // /a.png serves a real 300 × 200 PNG; /missing.png serves HTML with status 404.
    server.route("GET", "/a.png", CannedReply::text(*picture(300, 200)->pngData()).withContentType("image/png"));
    server.route("GET", "/missing.png", CannedReply::text("<html>gone</html>", 404));
    std::vector<OXAPhotoPtr> photos{OXAQuickPhoto::initWithImageURL(server.url("/missing.png"), "坏了"),
                                    OXAQuickPhoto::initWithImageURL(server.url("/a.png"), "好吃")};
    // Clears the loader's memory cache so both pictures are fetched from the server, as the
    // request counts at the end check.
    kit::ImageLoader::shared().clearMemory();
    auto viewer = OXAPhotoViewController::initWithPhotoSource(std::make_shared<OXAQuickPhotoSource>(photos));
    viewer->view();  // builds the pages; replies come only through the run loop
    EXPECT_TRUE(page(*viewer, 0)->isLoading());
    // While loading, the page shows the placeholder picture.
    EXPECT_EQ(page(*viewer, 0)->imageView()->image(), kit::Image::named("photo_placeholder.png"));
    present(viewer);
    // Waits until the first photo has failed and the second page has finished loading.
    ASSERT_TRUE(driver.pumpUntil([&] { return photos[0]->didFail() && !page(*viewer, 1)->isLoading(); }));
    driver.pump();
    // Checks that the error picture exists, so the comparison below cannot pass with two nulls.
    ASSERT_TRUE(kit::Image::named("error_placeholder.png"));
    EXPECT_EQ(page(*viewer, 0)->imageView()->image(), kit::Image::named("error_placeholder.png"));
    // A failed page takes no touches, so it cannot be zoomed.
    EXPECT_FALSE(page(*viewer, 0)->isUserInteractionEnabled());
    EXPECT_FALSE(page(*viewer, 0)->isLoading());
    // 300 × 200 is smaller than the screen, so it keeps its size, centred at x = (320 − 300)/2 =
    // 10 and y = (480 − 200)/2 = 140.
    EXPECT_EQ(page(*viewer, 1)->scrollView()->frame(), kit::Rect(10, 140, 300, 200));
    EXPECT_TRUE(page(*viewer, 1)->isUserInteractionEnabled());

    viewer->moveForward();
    driver.pump();
    EXPECT_FALSE(viewer->tabBarView()->isHidden());  // an address, and it loaded
    viewer->moveBack();
    driver.pump();
    EXPECT_TRUE(viewer->tabBarView()->isHidden());  // the failed one
    // Each address was fetched once; paging back and forth does not fetch again.
    EXPECT_EQ(server.requestCount("/missing.png"), 1u);
    EXPECT_EQ(server.requestCount("/a.png"), 1u);
}

TEST_F(RemoteViewerTest, AFailureMarksTheBarsHiddenWithoutMovingThem) {
    // HTML sent as a JPEG cannot be decoded, so loading fails.
    server.route("GET", "/bad.jpg", CannedReply::text("<html>not a picture</html>").withContentType("image/jpeg"));
    auto photo = OXAQuickPhoto::initWithImageURL(server.url("/bad.jpg"));
    auto viewer = present(OXAPhotoViewController::initWithPhoto(photo));
    // Records the status bar's state before the failure, to check that the failure leaves it
    // alone.
    const bool statusHidden = kit::Application::shared().isStatusBarHidden();
    ASSERT_TRUE(driver.pumpUntil([&] { return photo->didFail(); }));
    EXPECT_TRUE(viewer->barsHidden());
    EXPECT_EQ(kit::Application::shared().isStatusBarHidden(), statusHidden);
    EXPECT_TRUE(viewer->captionView()->isHidden());
    // A picture that failed to decode is not kept in the loader's cache.
    EXPECT_EQ(kit::ImageLoader::shared().cachedImage(server.url("/bad.jpg")), nullptr);
}

// --- the picture button

struct ButtonSpy : FullImageButtonDelegate {
    int clicks = 0;
    void onClikFullImageButton(FullImageButton*) override { ++clicks; }
};

TEST_F(ViewerTest, PictureButtonReportsOnlyCleanSingleTaps) {
    auto spy = std::make_shared<ButtonSpy>();
    auto button = std::make_shared<FullImageButton>(kit::Rect(0, 0, 200, 200));
    // Both reporting paths are watched: the delegate, and a separate TouchUpInside action.
    button->setMyDeleagte(spy);
    int actions = 0;
    button->addAction([&] { ++actions; }, kit::ControlEvent::TouchUpInside);
    root->view()->addSubview(button);
    driver.layout();
    // The button's centre in window coordinates, where the touches are sent.
    const kit::Point start = button->convertPointTo({100, 100}, nullptr);
    struct Case {
        double dx, dy;
        bool reported;
    } cases[] = {{0, 0, true}, {9.9, 0, true}, {0, -9.9, true}, {10, 0, false}, {-3, 10, false}, {9.9, -9.9, true}};
    for (const auto& c : cases) {
        const int before = spy->clicks;
        driver.window().touchBegan(1, start);
        driver.window().touchEnded(1, {start.x + c.dx, start.y + c.dy});
        EXPECT_EQ(spy->clicks - before, c.reported ? 1 : 0) << c.dx << "," << c.dy;
    }
    const int before = spy->clicks;
    // A double tap at the same point reports nothing.
    driver.window().tap(start, 2);
    EXPECT_EQ(spy->clicks, before);
    // The TouchUpInside action never fired, even for the reported single taps, and the button is
    // not left highlighted.
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(button->isHighlighted());
}

}  // namespace
