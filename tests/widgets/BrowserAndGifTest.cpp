/*
 * Tests the in-app web browser controller and the GIF player controller, using a local fixture
 * HTTP server and a screen driver that pumps the run loop. The Browser fixture routes two HTML
 * pages and shows a root controller inside a navigation controller. Its open() pushes a
 * WebViewController, and each test then pumps until load state, title and toolbar settle. The
 * GifPlayer fixture presents a GifPlayViewController modally, uses a manual clock to time the
 * frames and reads error messages from the application's alert history. Both fixtures reset the
 * shared Application first, so opened URLs, alerts and status-bar state do not carry over between
 * tests.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/widgets/GifPlayViewController.h"
#include "Classes/widgets/WebViewController.h"
#include "kit/foundation/Files.h"
#include "kit/ui/Application.h"
#include "kit/ui/Bars.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Snapshot.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatGif.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

// A 4 x 2 GIF of two frames, red then blue.
std::string twoFrameGif() {
    // Collects giflib's output in memory: EGifOpen stores &writer as UserData, so the static
    // callback casts it back and appends each block. Returning len tells giflib the whole block
    // was written.
    struct Writer {
        std::string out;
        static int write(GifFileType* gif, const GifByteType* data, int len) {
            static_cast<Writer*>(gif->UserData)->out.append(reinterpret_cast<const char*>(data), size_t(len));
            return len;
        }
    } writer;
    int error = 0;
    GifFileType* gif = EGifOpen(&writer, Writer::write, &error);
    // Global colour table: index 0 is red and index 1 is blue, so each frame's pixel value below
    // picks its colour.
    GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    // Requests a GIF89 stream, which the graphics control extensions written for each frame need.
    EGifSetGifVersion(gif, true);
    // A 4 x 2 logical screen with colour resolution 1, background index 0 and the two-colour map.
    EGifPutScreenDesc(gif, 4, 2, 1, 0, map);
    for (GifByteType c : {GifByteType(0), GifByteType(1)}) {
        // No disposal, no user input and a delay of 20 hundredths of a second. That is the 0.2 s
        // per frame the player test expects in animationFrameDurations.
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 20, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        // Each frame covers the whole screen, is not interlaced and has no local map, so it uses
        // the global one.
        EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
        std::vector<GifByteType> row(4, c);
        // Two rows of four pixels, all set to colour index c.
        for (int y = 0; y < 2; ++y) EGifPutLine(gif, row.data(), 4);
    }
    // Closing writes the trailer through Writer::write, so writer.out is complete only after this
    // call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return writer.out;
}

// Members are built in declaration order, so home, the server and the driver exist before SetUp.
// They are torn down in reverse.
class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Application::shared().reset();
        // Page /a has a title and a link to /b. Page /b has no title, so the tests can see the
        // title label being cleared.
        server.route("GET", "/a", CannedReply::text("<html><head><title>第一页</title></head><body>"
                                                    "<a href=\"/b\" target=\"_blank\">b</a></body></html>")
                                      .withContentType("text/html"));
        server.route("GET", "/b", CannedReply::text("<html><body>没有标题</body></html>").withContentType("text/html"));
        nav = driver.showInNavigation(root);
    }
    // Pumps once after the push so that appearance callbacks run. Whether a load starts depends on
    // the animated flag, as the first test shows.
    std::shared_ptr<WebViewController> open(const std::string& url, bool animated) {
        auto vc = std::make_shared<WebViewController>();
        vc->setUrl(url);
        nav->pushViewController(vc, animated);
        driver.pump();
        return vc;
    }
    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::NavigationController> nav;
};

// Reads the toolbar slot at kReloadStopIndex, which shows Stop while a page loads and Refresh
// otherwise.
kit::BarButtonSystemItem itemFive(const WebViewController& vc) {
    return vc.toolbar->items()[WebViewController::kReloadStopIndex]->systemItem();
}

// An unanimated push of a valid address makes no request. Animated pushes of non-web schemes leave
// the page empty. The server's count stays zero across all of them.
TEST_F(Browser, LoadsOnlyOnAnAnimatedAppearanceAndOnlyWebAddresses) {
    open(server.url("/a"), false);
    driver.pump();
    EXPECT_EQ(server.requestCount(), 0u);
    nav->popViewController(false);
    for (const char* url : {"ftp://127.0.0.1/a", "javascript:alert(1)", "file:///etc/passwd"}) {
        auto vc = open(url, true);
        driver.pump();
        EXPECT_EQ(vc->webView->html(), "") << url;
        nav->popViewController(false);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(Browser, TitleAndToolbarFollowEveryLoadAndTheSheetOpensThePageOutside) {
    auto vc = open(server.url("/a"), true);
    ASSERT_TRUE(driver.pumpUntil([&] { return !vc->webView->isLoading() && vc->titleLabel->text() == "第一页"; }));
    EXPECT_EQ(itemFive(*vc), kit::BarButtonSystemItem::Refresh);
    // The first page has no history, so back stays disabled until the link below adds an entry.
    EXPECT_FALSE(vc->backButton->isEnabled());
    EXPECT_NE(driver.findByText("第一页"), nullptr) << "the title shows in the bar";

    // The load starts at once, so the slot already reads Stop before any pumping.
    vc->webView->userClickedLink(server.url("/b"));
    EXPECT_EQ(itemFive(*vc), kit::BarButtonSystemItem::Stop) << "a load in progress offers stop";
    ASSERT_TRUE(driver.pumpUntil([&] { return !vc->webView->isLoading(); }));
    EXPECT_EQ(itemFive(*vc), kit::BarButtonSystemItem::Refresh);
    EXPECT_TRUE(vc->backButton->isEnabled());
    // A page without a title clears the label rather than keeping "第一页".
    EXPECT_EQ(vc->titleLabel->text(), "") << "a page without a title";
    EXPECT_EQ(vc->currentURL(), server.url("/b"));

    // onAction raises a sheet. The email choice opens no URL, while the browser choice hands the
    // current URL, /b, to the Application.
    vc->onAction();
    ASSERT_TRUE(driver.pressSheetButton(WebViewController::kEmailLink));
    EXPECT_TRUE(kit::Application::shared().openedURLs().empty()) << "mailing the link does nothing";
    vc->onAction();
    ASSERT_TRUE(driver.pressSheetButton(WebViewController::kOpenInBrowser));
    EXPECT_EQ(kit::Application::shared().openedURLs(), (std::vector<std::string>{server.url("/b")}));

    auto shot = kit::snapshot(vc->view().get());
    ASSERT_NE(shot, nullptr);
    // Snapshots render at scale 2, so the pixel width is twice the view's width in points.
    EXPECT_EQ(shot->pixelWidth(), int(vc->view()->bounds().width() * 2));

    // Starts a load and leaves at once. After a pump, the network indicator must be off.
    vc->webView->userClickedLink(server.url("/a"));
    vc->back();
    driver.pump();
    EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible()) << "leaving stops the load";
}

TEST_F(Browser, TheToolbarRestsOnTheBottomEdgeWithTheStatusBarShownOrHidden) {
    // For each status-bar state, the toolbar's bottom meets the window's bottom and the web view
    // ends exactly at the toolbar's top. The pop at the end lets the next pass push a fresh
    // controller.
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        kit::Application::shared().setStatusBarHidden(hidden);
        auto vc = open(server.url("/a"), false);
        driver.layout();
        const kit::Rect bar = vc->toolbar->convertRectTo(vc->toolbar->bounds(), &driver.window());
        EXPECT_DOUBLE_EQ(bar.y() + bar.height(), driver.window().bounds().height());
        const kit::Rect page = vc->webView->convertRectTo(vc->webView->bounds(), &driver.window());
        EXPECT_DOUBLE_EQ(page.y() + page.height(), bar.y()) << "the page reaches down to the toolbar";
        nav->popViewController(false);
        driver.pump();
    }
}

TEST_F(Browser, TheBarGivesWayOnItsSideAndComesBackUpright) {
    auto vc = open(server.url("/a"), false);
    struct Case {
        kit::InterfaceOrientation turnTo;
        bool barHidden;
    };
    // Landscape either way hides the navigation bar, and portrait either way shows it. Turning
    // repeatedly between orientations checks that no state sticks.
    const Case cases[] = {
        {kit::InterfaceOrientation::LandscapeLeft, true},
        {kit::InterfaceOrientation::Portrait, false},
        {kit::InterfaceOrientation::LandscapeRight, true},
        {kit::InterfaceOrientation::LandscapeLeft, true},
        {kit::InterfaceOrientation::PortraitUpsideDown, false},
        {kit::InterfaceOrientation::LandscapeRight, true},
        {kit::InterfaceOrientation::Portrait, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.turnTo));
        kit::Application::shared().setStatusBarOrientation(c.turnTo);
        EXPECT_EQ(nav->isNavigationBarHidden(), c.barHidden);
    }
}

// A tint set on the shared navigation bar by an earlier screen is cleared to nullopt when the
// browser appears, even without animation.
TEST_F(Browser, OpensWithTheBarsOwnTintWhateverTheScreenBelowSetIt) {
    nav->navigationBar().setTintColor(kit::Color::red());
    open(server.url("/a"), false);
    EXPECT_EQ(nav->navigationBar().tintColor(), std::nullopt);
}

class GifPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Application::shared().reset();
        driver.show(root);
    }
    // Uses initwithUrl, presents without animation and pumps once so that the download can start.
    std::shared_ptr<GifPlayViewController> present(const std::string& url) {
        auto vc = GifPlayViewController::initwithUrl(url);
        root->presentViewController(vc, false);
        driver.pump();
        return vc;
    }
    // The message of each alert shown since the last reset, in the order they appeared.
    std::vector<std::string> alertMessages() {
        std::vector<std::string> out;
        for (const auto& a : kit::Application::shared().alertHistory()) out.push_back(a->message());
        return out;
    }
    razoz::test::TempHome home;
    // The manual clock drives animation timing, so frame changes happen only on clock.advance.
    kit::ManualClock clock;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
};

// The first showing downloads the GIF and saves it at getPath(url). The second showing reads that
// file, so the server sees one request in total.
TEST_F(GifPlayer, DownloadsOnceThenPlaysFromItsFileWithTheFramesDelays) {
    server.route("GET", "/g.gif", CannedReply::text(twoFrameGif()).withContentType("image/gif"));
    const std::string url = server.url("/g.gif");
    auto vc = present(url);
    ASSERT_TRUE(driver.pumpUntil([&] { return vc->gifImageView() != nullptr; }));
    EXPECT_TRUE(kit::files::exists(GifPlayViewController::getPath(url)));
    auto gif = vc->gifImageView();
    EXPECT_EQ(gif->animationImages().size(), 2u);
    EXPECT_EQ(gif->animationFrameDurations(), (std::vector<double>{0.2, 0.2}));
    EXPECT_EQ(gif->currentFrameIndex(), 0u);
    // 0.21 s passes the first frame's 0.2 s delay, so the index moves from 0 to 1.
    clock.advance(kit::seconds(0.21));
    driver.pump();
    EXPECT_EQ(gif->currentFrameIndex(), 1u) << "frames advance by their own delays";
    EXPECT_FALSE(vc->indicator()->isAnimating());

    // A tap anywhere in the player dismisses it.
    driver.tapAt({160, 240});
    driver.pump();
    EXPECT_EQ(root->presentedViewController(), nullptr) << "a touch closes the player";
    auto again = present(url);
    ASSERT_TRUE(driver.pumpUntil([&] { return again->gifImageView() != nullptr; }));
    EXPECT_EQ(server.requestCount("/g.gif"), 1u) << "the second showing reads the file";
    EXPECT_TRUE(alertMessages().empty());
}

// A long animation (200 frames of 480 x 480, far more than the frame budget) plays the first
// frames that fit instead of nothing.
TEST_F(GifPlayer, ALongGifPlaysTheFramesItsBudgetHolds) {
    // 200 frames of 480 x 480 is 46,080,000 pixels. The player keeps kGifPixels / 230,400 whole
    // frames (integer division) and drops the rest.
    const std::vector<razoz::test::GifRect> frames(200, razoz::test::GifRect{0, 0, 480, 480});
    server.route("GET", "/long.gif", CannedReply::text(razoz::test::flatGif(480, 480, frames)).withContentType("image/gif"));
    auto vc = present(server.url("/long.gif"));
    // The wait also ends on an alert, so a failure shows up as a failed expectation rather than a
    // timeout.
    ASSERT_TRUE(driver.pumpUntil([&] { return vc->gifImageView() != nullptr || !alertMessages().empty(); }));
    EXPECT_TRUE(alertMessages().empty());
    ASSERT_NE(vc->gifImageView(), nullptr);
    EXPECT_EQ(vc->gifImageView()->animationImages().size(), size_t(GifPlayViewController::kGifPixels / (480 * 480)));
    // Each kept frame keeps its own delay, so the two lists stay the same length.
    EXPECT_EQ(vc->gifImageView()->animationFrameDurations().size(), vc->gifImageView()->animationImages().size());
}

TEST_F(GifPlayer, RepliesThatAreNotAGifOrFailShowTheirMessageAndKeepNothing) {
    struct Case {
        const char* path;
        CannedReply reply;
        const char* message;
    };
    // An HTML reply yields kCannotPlay. A 404 whose body merely begins with GIF text yields
    // kDownloadFailed, so the status decides. A GIF cut short must raise some alert, but its
    // message is not checked.
    const std::vector<Case> cases = {
        {"/page", CannedReply::text("<html>moved</html>").withContentType("text/html"), GifPlayViewController::kCannotPlay},
        {"/missing", CannedReply::text("GIF89a but 404", 404), GifPlayViewController::kDownloadFailed},
        {"/cut", CannedReply::text(twoFrameGif()).withContentType("image/gif"), nullptr},
    };
    // cases is const, so the cut length is set on a copy, and the copy is what gets routed.
    auto cut = cases[2].reply;
    cut.cutAfter = 20;
    server.route("GET", "/cut", cut);
    server.route("GET", cases[0].path, cases[0].reply);
    server.route("GET", cases[1].path, cases[1].reply);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Resetting and re-showing for each case means front() is this case's first alert.
        kit::Application::shared().reset();
        driver.show(root);
        auto vc = present(server.url(c.path));
        ASSERT_TRUE(driver.pumpUntil([&] { return !alertMessages().empty(); }));
        if (c.message) {
            EXPECT_EQ(alertMessages().front(), c.message);
        }
        // Whatever the failure, no file is kept at the cache path, and the spinner has stopped.
        EXPECT_FALSE(kit::files::exists(GifPlayViewController::getPath(server.url(c.path))));
        EXPECT_FALSE(vc->indicator()->isAnimating());
        root->dismissViewController(false);
        driver.pump();
    }
}

TEST_F(GifPlayer, ATouchDuringTheDownloadClosesItAndNothingArrivesLater) {
    // The 0.1 s delay leaves time to tap after the request is seen but before the reply arrives.
    server.route("GET", "/slow.gif", CannedReply::text(twoFrameGif()).withContentType("image/gif").delayed(0.1));
    const std::string url = server.url("/slow.gif");
    std::weak_ptr<GifPlayViewController> weak;
    {
        auto vc = present(url);
        weak = vc;
        ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount("/slow.gif") == 1; }));
        driver.tapAt({160, 240});
        driver.pump();
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    // Pumps for 200 ms, longer than the reply's delay, with a predicate that never ends the wait.
    // Any late arrival would show as an alert or a saved file.
    driver.pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_FALSE(kit::files::exists(GifPlayViewController::getPath(url)));
}

}  // namespace
