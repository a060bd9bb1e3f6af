/*
 * Tests FrontPageBanner, a shared object reached through currentBanner. It downloads a campaign
 * list, fetches each campaign's pictures and places a tappable icon on a page; a tap hands that
 * campaign's entry to the delegate's enterFullScreen. SetUp clears the shared object, fixes its
 * random source and serves the icon, picture and tracking replies, and TearDown clears it again so
 * no state carries into the next test. opus() builds one campaign element and serve() wraps the
 * campaigns with the common tracking address. The static helpers hasEnded, parseList and iconFrame
 * are tested directly, without a server.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/shell/FrontPageBanner.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/graphics/OutsidePicture.h"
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

// Keeps every entry passed to enterFullScreen, in the order they were received.
struct Opened : FrontPageBannerDelegate {
    std::vector<FrontPageBanner::Entry> entries;
    void enterFullScreen(const FrontPageBanner::Entry& e) override { entries.push_back(e); }
};

CannedReply png(int w, int h) {
    return CannedReply::text(*razoz::test::solidPicture(w, h, {200, 0, 0, 255})->pngData()).withContentType("image/png");
}

class HomeBanner : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        FrontPageBanner::currentBanner().clear();
        // A random source that always returns 1 makes the choice of which entry plays repeatable.
        FrontPageBanner::currentBanner().setRandom([] { return 1u; });
        server.route("GET", "/icon.png", png(80, 60));
        server.route("GET", "/pic.png", png(32, 48));
        server.route("GET", "/track", CannedReply::text("ok"));
        driver.show(page);
    }
    void TearDown() override { FrontPageBanner::currentBanner().clear(); }
    // kind fills join_button and id fills channel_value and the picture link; ip5 false leaves out
    // the four-inch picture, and end fills end_time.
    std::string opus(const std::string& kind, const std::string& id, bool ip5 = true, const std::string& end = "") {
        return "<opus><ad><iphone_ad_enter>" + server.url("/enter") + "</iphone_ad_enter></ad><iphone_icon>" +
               server.url("/icon.png") + "</iphone_icon><channel_value>" + id + "</channel_value><end_time>" + end +
               "</end_time><join_button>" + kind + "</join_button><sign_up><iphone_pic1>" + server.url("/pic.png") +
               "</iphone_pic1>" + (ip5 ? "<iphone_pic1_ip5>" + server.url("/pic.png") + "</iphone_pic1_ip5>" : "") +
               "<pic_link>http://x.example/" + id + "</pic_link></sign_up></opus>";
    }
    void serve(const std::string& opuses) {
        server.route("GET", FrontPageBanner::kListPath,
                     CannedReply::xml("<root><ad_common><ad_common_url>" + server.url("/track") +
                                      "</ad_common_url></ad_common>" + opuses + "</root>"));
    }
    kit::View* icon() { return page->view()->viewWithTag(FrontPageBanner::kIconTag); }
    void showAndWait() {
        FrontPageBanner::currentBanner().showInViewcontroller(page, opened);
        // The pump result is ignored here; callers assert on icon() afterwards.
        driver.pumpUntil([&] { return icon() != nullptr; }, std::chrono::milliseconds(2000));
    }

    razoz::test::TempHome home;
    kit::ManualClock clock;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> page = std::make_shared<kit::ViewController>();
    std::shared_ptr<Opened> opened = std::make_shared<Opened>();
};

TEST_F(HomeBanner, LoadsListAndPicturesThenShowsHalfSizeIconThatOpensTheEntry) {
    serve(opus("3", "a") + opus("1", "b") + opus("4", "c"));
    showAndWait();
    ASSERT_NE(icon(), nullptr);
    EXPECT_EQ(FrontPageBanner::currentBanner().bannerArray().size(), 2u) << "kind 1 dropped";
    const double H = page->view()->bounds().height();
    // The 80x60 icon is shown at half size, 40x30, so x is 320 - 40 = 280 and its bottom sits 40
    // points above the page bottom.
    EXPECT_EQ(icon()->frame(), kit::Rect(320 - 40, H - 40 - 30, 40, 30));
    // The common tracking address is fetched exactly once per show.
    EXPECT_TRUE(driver.pumpUntil([&] { return server.requestCount("/track") == 1; }));
    driver.tap(icon());
    ASSERT_EQ(opened->entries.size(), 1u);
    EXPECT_EQ(opened->entries[0].at("channel_value"), "c") << "the injected pick: 1 of two";
    EXPECT_EQ(opened->entries[0].at("pic_link"), "http://x.example/c");
}

// The icon came from the service: one declaring more pixels than an icon's budget shows
// reduced, and a show decodes it on a worker, never on the main thread.
TEST_F(HomeBanner, TheIconDecodesOffTheMainThreadWithinItsBudget) {
    server.route("GET", "/icon.png", CannedReply::text(razoz::test::flatPng(3000, 3000)).withContentType("image/png"));
    serve(opus("3", "a"));
    showAndWait();
    auto* button = dynamic_cast<kit::Button*>(icon());
    ASSERT_NE(button, nullptr);
    auto shown = button->backgroundImageForState(kit::ControlStates::Normal);
    ASSERT_NE(shown, nullptr);
    EXPECT_LE(uint64_t(shown->pixelWidth()) * uint64_t(shown->pixelHeight()), kit::kOutsideIconPixels);
    // The reduced icon is also bounded in width by the icon's place on the page.
    EXPECT_LE(icon()->frame().width(), FrontPageBanner::kIconMaxWidth);
    // Everything is cached now: a new show picks at once and places the icon once decoded.
    icon()->removeFromSuperview();
    // Everything is cached by now, so play places the icon again without the list or pictures
    // being fetched.
    FrontPageBanner::currentBanner().play();
    EXPECT_EQ(icon(), nullptr) << "the icon was decoded on the main thread";
    EXPECT_TRUE(driver.pumpUntil([&] { return icon() != nullptr; }));
}

// The check that a reply is a picture reads its header: a picture whose body is broken is kept
// (it fails later, where it decodes off the main thread), an error page is not.
TEST_F(HomeBanner, PictureRepliesAreJudgedByTheirHeader) {
    server.route("GET", "/pic.png", CannedReply::text(razoz::test::pngHeaderOnly(32, 48)).withContentType("image/png"));
    // An HTML body declared as image/png fails the header check, so its campaign cannot play.
    server.route("GET", "/page.png", CannedReply::text("<html>busy</html>").withContentType("image/png"));
    // The second campaign's picture is an error page.
    std::string second = opus("4", "b");
    const std::string pic = server.url("/pic.png"), errorPage = server.url("/page.png");
    // Replaces every occurrence of the picture URL in the second campaign, both the normal and the
    // four-inch picture.
    for (size_t at; (at = second.find(pic)) != std::string::npos;) second.replace(at, pic.size(), errorPage);
    serve(opus("3", "a") + second);
    FrontPageBanner::currentBanner().showInViewcontroller(page, opened);
    ASSERT_TRUE(driver.pumpUntil([&] { return FrontPageBanner::currentBanner().isAdImgReady(); }));
    const auto& entries = FrontPageBanner::currentBanner().bannerArray();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(FrontPageBanner::currentBanner().canPlay(entries[0]));
    EXPECT_FALSE(FrontPageBanner::currentBanner().canPlay(entries[1]));
}

TEST_F(HomeBanner, OnlyKindOneAsksAgainAtEveryShow) {
    serve(opus("1", "a"));
    FrontPageBanner::currentBanner().showInViewcontroller(page, opened);
    ASSERT_TRUE(driver.pumpUntil([&] {
        // Waits for the download to finish, not merely for the request to go out.
        return server.requestCount(FrontPageBanner::kListPath) == 1 && !FrontPageBanner::currentBanner().isDownloadingAdXml();
    }));
    EXPECT_EQ(icon(), nullptr);
    // A list holding only kind 1 shows no icon and is not marked ready, so the next show asks
    // again.
    EXPECT_FALSE(FrontPageBanner::currentBanner().isAdXmlReady());
    FrontPageBanner::currentBanner().showInViewcontroller(page, opened);
    EXPECT_TRUE(driver.pumpUntil([&] { return server.requestCount(FrontPageBanner::kListPath) == 2; }));
}

TEST_F(HomeBanner, ReusedWithinFiveMinutesAndReloadedAfter) {
    serve(opus("3", "a"));
    showAndWait();
    ASSERT_NE(icon(), nullptr);
    // 299 seconds is still within five minutes; the further 2 seconds pass it.
    clock.advance(kit::seconds(299));
    FrontPageBanner::currentBanner().showInViewcontroller(page, opened);
    driver.pump();
    EXPECT_EQ(server.requestCount(FrontPageBanner::kListPath), 1u);
    clock.advance(kit::seconds(2));
    FrontPageBanner::currentBanner().showInViewcontroller(page, opened);
    EXPECT_TRUE(driver.pumpUntil([&] { return server.requestCount(FrontPageBanner::kListPath) == 2; }));
    EXPECT_EQ(server.requestCount("/icon.png"), 1u) << "cached pictures are not fetched again";
}

TEST_F(HomeBanner, AnEntryWithoutItsFourInchPictureIsPlayableOnTheSmallScreenOnly) {
    serve(opus("3", "a", false));
    {
        // The setting holds only for this block, so the four-inch check below sees the other
        // screen.
        razoz::test::ScopedSetting screen(kit::Settings::kScreen, "3.5");
        showAndWait();
        EXPECT_NE(icon(), nullptr);
    }
    razoz::test::ScopedSetting screen(kit::Settings::kScreen, "4");
    EXPECT_FALSE(FrontPageBanner::currentBanner().canPlay(FrontPageBanner::currentBanner().bannerArray().front()));
}

TEST(HomeBannerEndTime, PastTimesInEitherFormHideAndOtherTextNeverDoes) {
    // Fixes the device zone so the date texts are read the same on every machine.
    kit::DateText::setDeviceZone("Asia/Shanghai");
    const double now = 1362139200;  // 2013-03-01 20:00 in Shanghai
    // One second before now counts as ended and one second after does not; the empty string, text
    // that is not a date and a day that does not exist never hide.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},
        {"2013-03-01 19:59:59", true},
        {"2013-03-01 20:00:01", false},
        {"2013年3月1日星期五 中国标准时间 19:00:00", true},
        {"2013年3月2日星期六 中国标准时间 19:00:00", false},
        {"next week", false},
        {"2013-02-30 10:00:00", false},
    };
    for (const auto& [text, ended] : cases) EXPECT_EQ(FrontPageBanner::hasEnded(text, now), ended) << text;
}

TEST(HomeBannerList, RepliesThatAreNotXmlOrLackFieldsNeverCrash) {
    // Text that is not XML gives no list at all.
    EXPECT_FALSE(FrontPageBanner::parseList("<html>", nullptr));
    // Two opus elements yield a single entry here.
    auto none = FrontPageBanner::parseList("<root><opus/><opus><join_button>3</join_button></opus></root>", nullptr);
    ASSERT_TRUE(none);
    ASSERT_EQ(none->size(), 1u);
    EXPECT_FALSE(none->front().count("iphone_icon")) << "a missing element leaves its key out";
}

// Half the icon's size, within the icon's place on the home: a real icon keeps the rule, a
// picture of any size is shrunk into the place with its aspect kept.
TEST(HomeBannerIcon, HalfThePictureWithinItsPlace) {
    const double W = FrontPageBanner::kIconMaxWidth, H = FrontPageBanner::kIconMaxHeight;
    // For example, {200, 2H} halves to 100 x H, which is wider than W, so it is scaled by W/100 to
    // W x W*H/100 with its aspect kept.
    struct Case {
        kit::Size icon, shown;
    } cases[] = {
        {{80, 60}, {40, 30}},
        {{96, 96}, {48, 48}},
        {{2 * W, 2 * H}, {W, H}},
        {{60, 128}, {30, 64}},
        {{8000, 8000}, {W, W}},
        {{8000, 1000}, {W, W / 8}},
        {{1000, 8000}, {H / 8, H}},
        {{200, 2 * H}, {W, W * H / 100}},
    };
    for (double pageHeight : {480.0, 568.0})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.icon.width) + "x" + std::to_string(c.icon.height));
            const kit::Rect f = FrontPageBanner::iconFrame(c.icon, pageHeight);
            EXPECT_NEAR(f.width(), c.shown.width, 1e-9);
            EXPECT_NEAR(f.height(), c.shown.height, 1e-9);
            EXPECT_NEAR(f.maxX(), 320, 1e-9) << "touches the right edge";
            EXPECT_NEAR(f.maxY(), pageHeight - 40, 1e-9) << "its bottom 40 points up";
        }
}

}  // namespace
