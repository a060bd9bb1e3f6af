/*
 * Tests the Banner singleton, which downloads the zone ad list and keeps only ads with a
 * click-url. It fetches the picture for the requested slot and slides a bar tagged Banner::kTag
 * into a view controller's view. The AdBar fixture aims settings at the fixture server, resets the
 * Application, loads the screen's view and shows it, and TearDown cancels any pending show on the
 * shared singleton. Each test uses resetBanner to force a fresh list download, then pumps the
 * driver and advances a manual clock to drive the slide-in, retries and worker-thread decoding.
 * Checks cover the tap action, the pixel budget, non-http addresses, slots without ads, early
 * cancellation and the cap on picture retries.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/widgets/Banner.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ViewController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

// Service path, used both to route the list and to count list downloads.
const char* kListPath = "/dedide/dodoziva/MobileAPI/Ad/zone_ads.php";

// Slot 2235 carries the given click-url, and its date is what a tap stores under "ad_2235"; slot
// 2440 has an empty click-url, so the list keeps only one ad.
std::string adList(const std::string& clickUrl, const std::string& picture) {
    return "<xml><result>0000</result>"
           "<ad><ad-id>2235</ad-id><click-url>" + clickUrl + "</click-url><file-url>" + picture +
           "</file-url><date>20130301</date></ad>"
           "<ad><ad-id>2440</ad-id><click-url></click-url><file-url>" + picture + "</file-url><date>1</date></ad>"
           "</xml>";
}

// A solid 320 × 50 PNG, the same size as the bar.
CannedReply png() {
    return CannedReply::text(*razoz::test::solidPicture(320, 50, {0, 200, 0, 255})->pngData()).withContentType("image/png");
}

class AdBar : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        // Reset so that openedURLs holds only what this test opens.
        kit::Application::shared().reset();
        server.route("GET", "/ad.png", png());
        // Loads the controller's view before it is shown, so bar() and bounds() have a view to
        // use.
        screen->view();
        driver.show(screen);
    }
    void TearDown() override { Banner::currentBanner().cancelShowBanner(); }
    // A fresh list download, then the slot asked for.
    void loadListAndShow(const std::string& aid) {
        // resetBanner drops the cached list so this show downloads it again; the wait ends once no
        // download is running.
        Banner::currentBanner().resetBanner();
        Banner::currentBanner().showInViewcontroller(screen, aid);
        driver.pumpUntil([&] { return !Banner::currentBanner().isDownloading(); });
    }
    // nullptr until the bar has been added to the screen's view.
    kit::View* bar() { return screen->view()->viewWithTag(Banner::kTag); }

    razoz::test::TempHome home;
    kit::ManualClock clock;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
};

TEST_F(AdBar, SlidesInForItsSlotOnceAndATouchOpensTheAddressAndRecordsTheDate) {
    server.route("GET", kListPath, CannedReply::xml(adList("http://ad.example/go", server.url("/ad.png"))));
    loadListAndShow("2235");
    EXPECT_EQ(Banner::currentBanner().bannerArray().size(), 1u) << "an ad without click-url is dropped";
    ASSERT_TRUE(driver.pumpUntil([&] { return bar() != nullptr; }));
    // Advancing 0.02 s lets the slide run until the bar rests on the bottom edge: for a view of
    // height h the bar's y is h − 50.
    clock.advance(kit::seconds(0.02));
    driver.pumpUntil([&] { return bar()->frame().y() == screen->view()->bounds().height() - 50; });
    EXPECT_EQ(bar()->frame(), kit::Rect(0, screen->view()->bounds().height() - 50, 320, 50));

    // A second show of the same slot must reuse both the list and the bar already on screen.
    Banner::currentBanner().showInViewcontroller(screen, "2235");
    driver.pump();
    int bars = 0;
    for (const auto& v : screen->view()->subviews()) bars += v->tag() == Banner::kTag;
    EXPECT_EQ(bars, 1) << "a second show adds no second bar";
    EXPECT_EQ(server.requestCount(kListPath), 1u) << "the list is loaded once";

    // The tap opens the click-url and stores the ad's date under "ad_" plus its ad-id.
    driver.tap(bar());
    EXPECT_EQ(kit::Application::shared().openedURLs(), (std::vector<std::string>{"http://ad.example/go"}));
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("ad_2235"), "20130301");
}

// The bar's picture came from the service: one declaring more pixels than a photo's budget
// comes in reduced, and a show decodes the cached copy on a worker, never on the main thread.
// The fetch keeps a reply by its header alone.
TEST_F(AdBar, ThePictureDecodesOffTheMainThreadWithinItsBudget) {
    // 3000 × 3000 is 9,000,000 declared pixels; the products below are taken in uint64_t so a
    // large picture cannot overflow int.
    server.route("GET", "/huge.png", CannedReply::text(razoz::test::flatPng(3000, 3000)).withContentType("image/png"));
    server.route("GET", kListPath, CannedReply::xml(adList("http://ad.example/go", server.url("/huge.png"))));
    loadListAndShow("2235");
    ASSERT_TRUE(driver.pumpUntil([&] { return bar() != nullptr; }));
    auto picture = dynamic_cast<kit::Button*>(bar())->backgroundImageForState(kit::ControlStates::Normal);
    ASSERT_NE(picture, nullptr);
    EXPECT_LE(uint64_t(picture->pixelWidth()) * uint64_t(picture->pixelHeight()), kit::kOutsidePicturePixels);

    // Right after show() returns there is no bar yet, because the cached copy is decoded on a
    // worker; the bar appears only after pumping, and no second download happens.
    bar()->removeFromSuperview();
    Banner::currentBanner().show();
    EXPECT_EQ(bar(), nullptr) << "the cached picture was decoded on the main thread";
    EXPECT_TRUE(driver.pumpUntil([&] { return bar() != nullptr; }));
    EXPECT_EQ(server.requestCount("/huge.png"), 1u);

    // A reply whose header is a picture's is cached without decoding; its copy then fails to
    // decode off the main thread, and counts as a failed fetch.
    Banner::currentBanner().cancelShowBanner();
    bar()->removeFromSuperview();
    // Only a picture header: it passes the header check and is cached, then fails to decode, so
    // failedPictureFetches reaches 1 after a single download and no bar appears.
    server.route("GET", "/broken.png", CannedReply::text(razoz::test::pngHeaderOnly(320, 50)).withContentType("image/png"));
    server.route("GET", kListPath, CannedReply::xml(adList("http://ad.example/go", server.url("/broken.png"))));
    loadListAndShow("2235");
    ASSERT_TRUE(driver.pumpUntil([&] { return Banner::currentBanner().failedPictureFetches() == 1; }));
    EXPECT_EQ(server.requestCount("/broken.png"), 1u);
    EXPECT_EQ(bar(), nullptr);
}

TEST_F(AdBar, AnAddressThatIsNotHttpOnlyRecordsTheDate) {
    // A tel: address opens nothing on tap, but the tap is still handled and the date is still
    // recorded.
    server.route("GET", kListPath, CannedReply::xml(adList("tel:12345", server.url("/ad.png"))));
    loadListAndShow("2235");
    ASSERT_TRUE(driver.pumpUntil([&] { return bar() != nullptr; }));
    clock.advance(kit::seconds(0.02));
    driver.pump();
    EXPECT_TRUE(driver.tap(bar()));
    EXPECT_TRUE(kit::Application::shared().openedURLs().empty());
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("ad_2235"), "20130301");
}

TEST_F(AdBar, ASlotWithoutAdShowsNothingAndLoadsNothingMore) {
    server.route("GET", kListPath, CannedReply::xml(adList("http://ad.example/go", server.url("/ad.png"))));
    // Slot 9999 is not in the list: the second show triggers no new list download, and no picture
    // is ever requested.
    loadListAndShow("9999");
    Banner::currentBanner().showInViewcontroller(screen, "9999");
    driver.pump();
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(server.requestCount(kListPath), 1u);
    EXPECT_EQ(server.requestCount("/ad.png"), 0u);
}

TEST_F(AdBar, LeavingBeforeTheListArrivesShowsNoBar) {
    // The 0.05 s delay lets cancelShowBanner run while the list is still downloading.
    server.route("GET", kListPath, CannedReply::xml(adList("http://ad.example/go", server.url("/ad.png"))).delayed(0.05));
    Banner::currentBanner().resetBanner();
    Banner::currentBanner().showInViewcontroller(screen, "2235");
    Banner::currentBanner().cancelShowBanner();
    // The download still completes after the cancel, and its list stays cached while no bar is
    // shown.
    ASSERT_TRUE(driver.pumpUntil([&] { return !Banner::currentBanner().isDownloading(); }));
    driver.pump();
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(Banner::currentBanner().bannerArray().size(), 1u) << "the list is kept for the next show";
}

TEST_F(AdBar, AMissingPictureIsFetchedAtMostFiveTimesPerShowAndNeverCachedAsAnErrorPage) {
    // Status 200 but served as text/html, so each fetch fails and nothing is cached; each failure
    // is a new download.
    server.route("GET", "/gone.png", CannedReply::text("<html>not here</html>", 200).withContentType("text/html"));
    server.route("GET", kListPath, CannedReply::xml(adList("http://ad.example/go", server.url("/gone.png"))));
    loadListAndShow("2235");
    // Each failure is counted, then advancing the clock 2 s lets the next retry run, until
    // kMaxPictureTries downloads have been made.
    for (int i = 0; i < Banner::kMaxPictureTries; ++i) {
        ASSERT_TRUE(driver.pumpUntil([&] { return Banner::currentBanner().failedPictureFetches() == i + 1; }));
        clock.advance(kit::seconds(2));
        driver.pump();
    }
    // Five 10-second steps give any remaining retry timer time to fire; the request count must
    // stay at kMaxPictureTries.
    for (int i = 0; i < 5; ++i) {
        clock.advance(kit::seconds(10));
        driver.pumpUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    EXPECT_EQ(server.requestCount("/gone.png"), size_t(Banner::kMaxPictureTries));
    EXPECT_EQ(bar(), nullptr);
    // A new show starts a new round once the picture is there.
    server.route("GET", "/gone.png", png());
    // The retry count belongs to a show, so a new show fetches again and, with a real PNG now
    // served, the bar appears.
    Banner::currentBanner().showInViewcontroller(screen, "2235");
    EXPECT_TRUE(driver.pumpUntil([&] { return bar() != nullptr; }));
}

}  // namespace
