/*
 * Checks VexaUtil's static helpers and its location fetcher against the app's shared services:
 * disk cache, paths, clock and time zone, JPEG metadata, photo album, alerts, URL opening and a
 * location simulator. A fixture gives each test a temporary home and a captured log, and it resets
 * the shared location simulator after every test so a position or failure mode set in one test
 * does not carry into the next. Asynchronous work, the album write and the GPS callbacks, is
 * awaited by spinning the main run loop with scaled time limits.
 */
#include <gtest/gtest.h>

#include "Classes/base/JpegExif.h"
#include "Classes/base/StringHelper.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/location/LocationManager.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;
using razoz::test::scaled;

namespace {

class VexaUtilTest : public ::testing::Test {
protected:
    // LocationSimulator is a shared singleton; resetting it here undoes any setPosition or setMode
    // done by the test.
    void TearDown() override { LocationSimulator::shared().reset(); }
    razoz::test::TempHome home;
    razoz::test::LogCapture log;
};

ImagePtr picture() {
    // 8 by 6 RGBA pixels at four bytes each, every byte 200: 192 bytes in all.
    return Image::createRGBA(8, 6, std::vector<uint8_t>(8 * 6 * 4, 200));
}

struct Listener : VexaUtilDe {
    std::vector<Location> fixes;
    // Keeps each fix in the order it arrives.
    void pressLocation(const Location& l) override { fixes.push_back(l); }
};

}  // namespace

TEST_F(VexaUtilTest, CachedDataComesFromTheFirstUrlHeld) {
    const std::string wifi = "http://wifi.example/dedide/dodoziva/MobileAPI/FoodSearch/x?a=1";
    const std::string cell = "http://cell.example/dedide/dodoziva/MobileAPI/FoodSearch/x?a=1";
    // An empty list, or URLs with no cached entry, give no data.
    EXPECT_FALSE(VexaUtil::getCachedData({}));
    EXPECT_FALSE(VexaUtil::getCachedData({wifi, cell}));
    // The cache key is the md5 of the full URL.
    ASSERT_TRUE(DiskCache::shared().storeText(StringHelper::md5(cell), "<xml>cell</xml>"));
    EXPECT_EQ(VexaUtil::getCachedData({wifi, cell}), "<xml>cell</xml>");
    ASSERT_TRUE(DiskCache::shared().storeText(StringHelper::md5(wifi), "<xml>wifi</xml>"));
    // Once both are held, the earlier URL in the list wins even though it was stored later.
    EXPECT_EQ(VexaUtil::getCachedData({wifi, cell}), "<xml>wifi</xml>");
}

TEST_F(VexaUtilTest, PathAndNameHelpers) {
    // Keeps the last two path parts; with fewer than two separators the path comes back as it
    // stands.
    EXPECT_EQ(VexaUtil::getUpFolderFromPath("/a/b/c.png"), "b/c.png");
    EXPECT_EQ(VexaUtil::getFileNameFromPath("/a/b/c.png"), "c.png");
    EXPECT_EQ(VexaUtil::getFileSurfix("c.png"), "png");
    // Only the part after the last dot counts.
    EXPECT_EQ(VexaUtil::getFileSurfix("archive.tar.gz"), "gz");
    // A name with no dot gives no suffix.
    EXPECT_FALSE(VexaUtil::getFileSurfix("README"));
    // Fewer separators than expected: no crash, the text as it stands.
    EXPECT_EQ(VexaUtil::getFileNameFromPath("c.png"), "c.png");
    EXPECT_EQ(VexaUtil::getUpFolderFromPath("/c.png"), "/c.png");
    EXPECT_EQ(VexaUtil::getUpFolderFromPath("b/c.png"), "b/c.png");
    EXPECT_EQ(VexaUtil::getDocumentPath(), Paths::documents());
    EXPECT_EQ(VexaUtil::getCachePath(), Paths::caches());
    EXPECT_GT(VexaUtil::freeDiskSpace(), 0u);
    EXPECT_EQ(VexaUtil::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(VexaUtil::md5("abc"), StringHelper::md5("abc"));
}

TEST_F(VexaUtilTest, ChecksAndDates) {
    struct {
        const char* text;
        bool pure;
    } ints[] = {{"42", true}, {"-7", true}, {" 5", true}, {"+3", true}, {"", false},
                {"5 ", false}, {"1.5", false}, {"12a", false}, {"-", false}};
    // Leading spaces and a sign are allowed, while any trailing character is rejected and a sign
    // alone is not a number.
    for (const auto& c : ints) EXPECT_EQ(VexaUtil::isPureInt(c.text), c.pure) << '"' << c.text << '"';

    struct {
        const char *a, *b;
        bool sameDay;
    } days[] = {
        {"2013-03-20 ", "2013-03-20 ", true}, {"2013-03-20", "2013-03-20", true},
        {"2013-03-20", "2013-03-20 ", true},  {"2013-03-20", "2013-03-21", false},
        {"2013-03-21", "2013-03-20", true},   // the second before the first: fewer than one day
        {"2013-03-20", "soon", false},        {"", "", false},
    };
    // True when the second date is less than one day after the first, which includes any earlier
    // second date; a trailing space parses the same, and unparseable or empty text gives false.
    for (const auto& c : days)
        EXPECT_EQ(VexaUtil::Day_compare_two_date(c.a, c.b), c.sameDay) << c.a << " / " << c.b;

    // The current date is read in the device zone: the instant parsed from server text falls on
    // the previous calendar day there. The zone is reset afterwards.
    DateText::setDeviceZone("America/New_York");
    ManualClock clock(Clock::fromSeconds(*DateText::parseServer("2013-03-20 10:30:00")));
    EXPECT_EQ(VexaUtil::getCurrentDate(), "2013-03-19");
    DateText::setDeviceZone("");

    // Degrees, minutes and seconds of the absolute value: 113.5 gives 113, 0.5 × 60 = 30 and 0;
    // the sign is dropped.
    auto dms = VexaUtil::createLocArray(-113.5);
    EXPECT_EQ(dms[0], 113);
    EXPECT_EQ(dms[1], 30);
    EXPECT_NEAR(dms[2], 0, 1e-9);
}

TEST_F(VexaUtilTest, GeotaggedJpegCarriesThePositionAndGoesToTheAlbum) {
    // No location: plain JPEG, nothing saved even when asked.
    auto plain = VexaUtil::geotagImage(picture(), std::nullopt, true);
    ASSERT_FALSE(plain.empty());
    ASSERT_TRUE(JpegExif::read(plain));
    EXPECT_FALSE(JpegExif::read(plain)->gps);

    // A negative latitude and longitude give S and W references.
    Location south{-33.8688, -70.6693, 10, Clock::nowSeconds()};
    // The fourth argument, -12, is what ends up as altitude, written as 12 with reference 1 for
    // below sea level, rather than the location's own 10.
    auto tagged = VexaUtil::geotagImage(picture(), south, true, -12);
    auto props = JpegExif::read(tagged);
    ASSERT_TRUE(props && props->gps);
    EXPECT_EQ(props->gps->latitudeRef, "S");
    EXPECT_EQ(props->gps->longitudeRef, "W");
    EXPECT_EQ(props->gps->altitudeRef, 1);
    EXPECT_NEAR(props->gps->latitude, 33.8688, 1e-6);
    EXPECT_NEAR(props->gps->altitude, 12, 1e-6);
    EXPECT_EQ(props->orientation, 1);

    // The album write runs on after the call.
    ASSERT_TRUE(RunLoop::main().runUntil([] { return !PhotoAlbum::shared().assets().empty(); }, scaled(10)));
    RunLoop::main().runUntil([] { return false; }, scaled(0.05));
    auto assets = PhotoAlbum::shared().assets();
    ASSERT_EQ(assets.size(), 1u);
    ASSERT_TRUE(assets[0].position);
    EXPECT_DOUBLE_EQ(assets[0].position->latitude, -33.8688);
    // The album holds the very bytes that were returned.
    EXPECT_EQ(PhotoAlbum::shared().imageData(assets[0]), tagged);
    const auto logged = log.lines();
    // The asset's URL appears among the logged lines.
    EXPECT_TRUE(std::count(logged.begin(), logged.end(), assets[0].url));

    // Without the save flag nothing more is written.
    VexaUtil::geotagImage(picture(), south, false);
    RunLoop::main().runUntil([] { return false; }, scaled(0.05));
    EXPECT_EQ(PhotoAlbum::shared().assets().size(), 1u);
}

TEST_F(VexaUtilTest, ProgressOverlayAndAlerts) {
    razoz::test::ScreenDriver driver;
    auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
    // The overlay becomes a child of the given view and holds one box with a spinner.
    std::shared_ptr<View> overlay = VexaUtil::showProgressView(root.get());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview().get(), root.get());
    EXPECT_EQ(overlay->frame().origin.x, 0);
    ASSERT_EQ(overlay->subviews().size(), 1u);
    auto box = overlay->subviews()[0];
    // The box is 87 square and centred across: (320 - 87) / 2 = 116.5; vertically it sits 35 above
    // centre: (480 - 87) / 2 - 35 = 161.5.
    EXPECT_EQ(box->frame(), (Rect{116.5, 161.5, 87, 87}));
    auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(box->subviews().at(0));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    // The pointer is taken by reference: the overlay is removed and the caller's pointer nulled,
    // so a second call does nothing.
    VexaUtil::dismissshowProgressView(overlay);
    EXPECT_FALSE(overlay);
    EXPECT_TRUE(root->subviews().empty());
    VexaUtil::dismissshowProgressView(overlay);  // second time harmless

    // With no cancel title the alert has no buttons and is kept as the global progress alert.
    auto alert = VexaUtil::showProgressView("上传中", "请稍候");
    EXPECT_EQ(VexaUtil::get_g_alert_view(), alert);
    EXPECT_EQ(alert->numberOfButtons(), 0);
    alert->show();
    // Dismissing clears the caller's pointer, the global alert and the visible alert list.
    VexaUtil::dismissProgressionAlter(alert);
    EXPECT_FALSE(alert);
    EXPECT_FALSE(VexaUtil::get_g_alert_view());
    EXPECT_TRUE(Application::shared().visibleAlerts().empty());
    VexaUtil::dismissProgressionAlter(alert);

    // With a cancel title the alert gets that single button and is not stored as the global alert.
    auto cancellable = VexaUtil::showProgressView("下载", "", {}, "取消");
    EXPECT_EQ(cancellable->buttonTitles(), std::vector<std::string>{"取消"});
    EXPECT_FALSE(VexaUtil::get_g_alert_view());

    VexaUtil::showMenAllocError();
    // The error alert shows on screen with one button.
    auto shown = driver.alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "错误");
    EXPECT_EQ(shown->message(), "内存分配失败！请释放内存");
    EXPECT_EQ(shown->buttonTitles(), std::vector<std::string>{"确认"});
}

TEST_F(VexaUtilTest, OutsideUrlsOnlyForWebPagesAndTheStore) {
    razoz::test::ScreenDriver driver;
    struct {
        const char* url;
        bool opens;
    } cases[] = {{"http://example.com/a", true},
                 {"HTTPS://example.com/a", true},
                 {"appstore://app/id1", true},
                 {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false},
                 {"tel:10086", false},
                 {"", false}};
    // Only http and https, in any letter case, and the appstore scheme are opened; every other
    // scheme and empty text return false, so exactly three URLs are recorded.
    for (const auto& c : cases) EXPECT_EQ(VexaUtil::openOutsideURL(c.url), c.opens) << c.url;
    EXPECT_EQ(Application::shared().openedURLs().size(), 3u);
}

TEST_F(VexaUtilTest, GpsFixesGoToTheDelegateAndAFailureFreesTheFetcher) {
    auto& sim = LocationSimulator::shared();
    sim.setPosition(Location{31.23, 121.47, 50, 0});
    auto listener = std::make_shared<Listener>();
    auto util = VexaUtil::create();
    util->setDelegate(listener);
    util->getGps();
    // While a fetch runs, a class-wide current fetcher is held.
    ASSERT_TRUE(VexaUtil::currentFetcher());
    // The fix reaches the delegate's pressLocation while the main run loop spins.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !listener->fixes.empty(); }, scaled(5)));
    EXPECT_NEAR(listener->fixes.back().latitude, 31.23, 1e-9);

    sim.setMode(LocationSimulator::Mode::Fail);
    auto second = VexaUtil::create();
    second->getGps();
    // On failure the current fetcher is released, so its clearing shows the failure was handled.
    ASSERT_TRUE(RunLoop::main().runUntil([] { return !VexaUtil::currentFetcher(); }, scaled(5)));
}
