/*
 * Exercises the Recommend screen, which loads the stored lists of classes 1 to 3 into three tabs.
 * Here those lists are written through syncRecommandInfo, with pictures placed in the thumbnail
 * folder. Tabs whose list is empty are hidden and the rest move left. Row height follows the
 * description's line count, and selecting a row opens its link. An ad strip, driven by stored
 * defaults, shows a picture in an image view or a GIF in a web view. Pictures decode off the main
 * thread within pixel budgets, and a missing network raises a single alert.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/shell/Recommend.h"
#include "Classes/shell/model/VexaRecommand.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/WebView.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using Entry = VexaRecommand::Entry;

namespace {

class RecommendScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Reported as wifi, so only the no-network case sees the alert. The documents folder is
        // made for the archives and ad files written below.
        kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
        VexaRecommand::releaseInstant();
        ASSERT_TRUE(kit::files::makeDirectories(kit::Paths::documents()));
    }
    void TearDown() override { VexaRecommand::releaseInstant(); }
    // Stores a class's list; entries with a thumbnail get one in the thumbnail folder.
    void store(const std::string& cls, std::vector<Entry> entries) {
        for (auto& e : entries) {
            // Each entry's type is its class, the same field the loader stores.
            e["type"] = cls;
            if (e.count("pic_uri"))
                kit::files::writeAtomic(VexaRecommand::getRecommandImgFolder() + "/" + e["pic_uri"],
                                        *razoz::test::solidPicture(8, 8, {0, 0, 200, 255})->pngData());
        }
        VexaRecommand::syncRecommandInfo(entries, cls, true);
    }
    // An app entry whose thumbnail, when requested, is named x_<id>.jpg.
    Entry app(const std::string& id, const std::string& info = "短说明", bool thumb = true) {
        Entry e{{"name", "应用" + id}, {"link", "http://get.example/" + id}, {"id", id}, {"info", info}};
        if (thumb) e["pic_uri"] = "x_" + id + ".jpg";
        return e;
    }
    // Makes a new screen on each call, so its rows read the stored lists afresh.
    void open() {
        screen = std::make_shared<Recommend>();
        driver.show(screen);
        driver.pump();
    }
    // A tab counts as shown when either its button or its selected overlay is visible. The
    // selected tab shows only the overlay.
    bool shown(int tab) { return driver.isShown(screen->tabButton[size_t(tab)].get()) || driver.isShown(screen->tabOver[size_t(tab)].get()); }
    // Tabs are located by their button's x: the first slot is at 1 and the second at 107.5.
    double x(int tab) { return screen->tabButton[size_t(tab)]->frame().x(); }

    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Recommend> screen;
};

TEST_F(RecommendScreen, AllListsEmptyShowTheMakersTabAloneAndOneEmptyRow) {
    open();
    // With every list empty, only the third tab remains, selected and moved into the first slot at
    // x 1.
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(driver.isShown(screen->tabOver[2].get())) << "selected";
    EXPECT_EQ(x(2), 1);
    EXPECT_EQ(screen->tabOver[2]->frame().x(), 1);
    // A single placeholder row at the minimum height, 86.
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(screen->table->rectForRowAtIndexPath({0, 0}).height(), 86);
    EXPECT_EQ(screen->table->frame(), kit::Rect(0, 90, 320, 390)) << "no ad";
    EXPECT_FALSE(driver.isShown(screen->ad_imgview.get()));
    EXPECT_FALSE(driver.isShown(screen->ad_web.get()));
    // A touch in the strip runs the ad action, which has no link to open.
    driver.tapAt({160, 457});
    EXPECT_TRUE(kit::Application::shared().openedURLs().empty());
    screen->table->userSelectedRow({0, 0});
    EXPECT_TRUE(kit::Application::shared().openedURLs().empty()) << "the empty row opens nothing";
}

TEST_F(RecommendScreen, ListsFillTheirTabsRowsFollowTheDescriptionAndTheScreenDrawsItsBars) {
    // Class 1's first description is exactly 70 x's and the second app has no thumbnail. The third
    // row has a javascript: link, empty info and no id.
    store("1", {app("1", std::string(70 * 3, 'x').substr(0, 70)), app("2", "好", false),
                {{"name", "坏链接"}, {"link", "javascript:alert(1)"}, {"info", ""}}});
    store("2", {app("3")});
    store("3", {app("4")});
    open();
    EXPECT_TRUE(shown(0) && shown(1) && shown(2));
    EXPECT_EQ(screen->name, (std::vector<std::string>{"应用1", "应用2", "坏链接"}));
    // The first thumbnail arrives only after decoding; the second app never gets one.
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->thumbaddress.at(0) != nullptr; }));
    EXPECT_EQ(screen->thumbaddress[1], nullptr);
    // 70 characters: three 35-point lines of row, and a label of four 15-point lines.
    EXPECT_EQ(screen->table->rectForRowAtIndexPath({0, 0}).height(), 105);
    EXPECT_EQ(Recommend::infoLines(std::string(70, 'x')), 4);
    EXPECT_EQ(Recommend::rowHeight(std::string(100, 'x')), 125) << "five lines and more: 25 each";
    // A five-character text stays at the minimum height, 86.
    EXPECT_EQ(Recommend::rowHeight("七十个汉字"), 86);
    auto cell = screen->table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    auto* detail = dynamic_cast<kit::Label*>(cell->contentView().subviews().back().get());
    ASSERT_NE(detail, nullptr);
    // The description label starts at x 90, 230 wide and 60 tall: four lines of 15 points.
    EXPECT_EQ(detail->frame(), kit::Rect(90, 38, 230, 60));
    EXPECT_EQ(detail->numberOfLines(), 4);

    screen->table->userSelectedRow({0, 0});
    // Only the first row's http link opens; the javascript: row opens nothing.
    screen->table->userSelectedRow({0, 2});
    EXPECT_EQ(kit::Application::shared().openedURLs(), (std::vector<std::string>{"http://get.example/1"}));

    auto shot = kit::snapshot(screen->view().get(), 1.0);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(razoz::test::pixelAt(shot, 200, 20), (razoz::test::Rgba{60, 56, 52, 255})) << "the top bar";
    // The second row's content: red and green 248, blue 255.
    const double y = 90 + 105 + 40;
    // The sample point is 40 points into the second row: 90 for the table's top plus 105 for the
    // first row.
    EXPECT_EQ(razoz::test::pixelAt(shot, 300, int(y)), (razoz::test::Rgba{248, 248, 255, 255}));

    // Tab index 2 shows class 3's list. Choosing a tab hides its button behind the overlay, brings
    // back the first tab's button and sets LOCALUSE.
    ASSERT_TRUE(driver.tap(screen->tabButton[2].get()));
    EXPECT_EQ(screen->name, (std::vector<std::string>{"应用4"}));
    EXPECT_TRUE(driver.isShown(screen->tabButton[0].get()));
    EXPECT_FALSE(driver.isShown(screen->tabButton[2].get()));
    EXPECT_TRUE(kit::UserDefaults::standard().boolForKey("LOCALUSE"));
    ASSERT_TRUE(driver.tap(screen->tabButton[1].get()));
    EXPECT_EQ(screen->name, (std::vector<std::string>{"应用3"}));
    // Tab index 1 stores CLASS 2, one above the index.
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("CLASS"), 2);
}

TEST_F(RecommendScreen, EmptyTabsCloseUp) {
    struct Case {
        std::string name;
        bool featured, platform;
        std::vector<bool> shown;
        std::vector<double> xs;
        std::string firstRow;
    };
    // Empty tabs drop out and later tabs take their slots. With class 2 empty, the third tab moves
    // to 107.5; with class 1 empty, the second moves to 1. The first shown tab's list fills the
    // rows.
    const std::vector<Case> cases = {
        {"platform empty", true, false, {true, false, true}, {1, 107.5, 107.5}, "应用1"},
        {"featured empty", false, true, {false, true, true}, {1, 1, 107.5}, "应用2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round stores into the same home, overwriting the previous round's lists.
        store("1", c.featured ? std::vector<Entry>{app("1")} : std::vector<Entry>{});
        store("2", c.platform ? std::vector<Entry>{app("2")} : std::vector<Entry>{});
        store("3", {app("3")});
        open();
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(shown(t), c.shown[size_t(t)]) << t;
            if (c.shown[size_t(t)]) {
                EXPECT_EQ(x(t), c.xs[size_t(t)]) << t;
            }
        }
        EXPECT_EQ(screen->name.at(0), c.firstRow);
    }
}

TEST_F(RecommendScreen, TheAdStripShowsAStoredPictureOrGifAndOpensItsLink) {
    store("1", {app("1")});
    auto& defaults = kit::UserDefaults::standard();
    // A red 320-by-45 picture, and a file named .GIF holding only a GIF signature.
    const std::string png = *razoz::test::solidPicture(320, 45, {200, 0, 0, 255})->pngData();
    ASSERT_TRUE(kit::files::writeAtomic(kit::Paths::documents() + "/ad_strip.png", png));
    ASSERT_TRUE(kit::files::writeAtomic(kit::Paths::documents() + "/ad_anim.GIF", "GIF89a..."));
    struct Case {
        std::string pic;
        bool image, web;
    };
    // Rows: a stored picture, an upper-case .GIF, a name with a path in it, a missing file and an
    // empty name.
    for (const Case& c : std::vector<Case>{{"ad_strip.png", true, false},
                                           {"ad_anim.GIF", false, true},
                                           {"../ad_strip.png", false, false},
                                           {"ad_missing.png", false, false},
                                           {"", false, false}}) {
        SCOPED_TRACE(c.pic);
        // Reset so openedURLs holds only this round's opening.
        kit::Application::shared().reset();
        defaults.setString("AD_RECMD_DATE", "20130301");
        defaults.setString("AD_RECMD_LOCAL_PIC", c.pic);
        defaults.setString("AD_RECMD_LINK", "http://ad.example/");
        open();
        // The picture shows once decoded off the main thread. Under a GIF the picture view stays, empty.
        if (c.image) {
            ASSERT_TRUE(driver.pumpUntil([&] { return driver.isShown(screen->ad_imgview.get()); }));
        }
        if (!c.web) {
            EXPECT_EQ(driver.isShown(screen->ad_imgview.get()), c.image);
        }
        EXPECT_EQ(driver.isShown(screen->ad_web.get()), c.web);
        // The strip takes 45 points from the table, 390 down to 345, only when a picture or a GIF
        // shows.
        EXPECT_EQ(screen->table->frame().height(), c.image || c.web ? 345 : 390);
        if (c.web) {
            EXPECT_NE(screen->ad_web->html().find("<img src=\"file://" + kit::Paths::documents() + "/ad_anim.GIF\""),
                      std::string::npos);
            EXPECT_NE(screen->ad_web->html().find("width=\"288\""), std::string::npos);
        }
        // A tap at y 457 opens the ad link in every round, whether or not a picture shows.
        driver.tapAt({160, 457});
        EXPECT_EQ(kit::Application::shared().openedURLs(), (std::vector<std::string>{"http://ad.example/"}));
    }
    EXPECT_EQ(Recommend::adHtml("/a b\"<.gif").find("\"<"), std::string::npos) << "the address is escaped";
}

// The thumbnails and the ad's picture came from the service: decoded on a worker within their
// budgets, shown once they are.
TEST_F(RecommendScreen, StoredPicturesDecodeOffTheMainThreadWithinTheirBudgets) {
    store("1", {app("1")});
    // One 3000-by-3000 PNG, nine million pixels, serves as both the thumbnail and the ad picture.
    const std::string huge = razoz::test::flatPng(3000, 3000);
    ASSERT_TRUE(kit::files::writeAtomic(VexaRecommand::getRecommandImgFolder() + "/x_1.jpg", huge));
    ASSERT_TRUE(kit::files::writeAtomic(kit::Paths::documents() + "/ad_huge.png", huge));
    auto& defaults = kit::UserDefaults::standard();
    defaults.setString("AD_RECMD_DATE", "20130301");
    defaults.setString("AD_RECMD_LOCAL_PIC", "ad_huge.png");
    defaults.setString("AD_RECMD_LINK", "http://ad.example/");
    open();
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->thumbaddress.at(0) && driver.isShown(screen->ad_imgview.get()); }));
    const auto pixels = [](const kit::ImagePtr& p) { return uint64_t(p->pixelWidth()) * uint64_t(p->pixelHeight()); };
    // The thumbnail must fit the icon budget and the ad picture the larger picture budget.
    EXPECT_LE(pixels(screen->thumbaddress[0]), kit::kOutsideIconPixels);
    EXPECT_LE(pixels(screen->ad_imgview->image()), kit::kOutsidePicturePixels);
    EXPECT_EQ(screen->table->frame().height(), 345);

    // Calling the finished callback directly drops the decoded thumbnail at once. A new one comes
    // only after pumping.
    screen->getRecommandFinished();
    EXPECT_EQ(screen->thumbaddress.at(0), nullptr) << "the thumbnail was decoded on the main thread";
    EXPECT_TRUE(driver.pumpUntil([&] { return screen->thumbaddress.at(0) != nullptr; }));
}

TEST_F(RecommendScreen, WithoutNetworkTheFirstCheckWarnsOnceAndTheListsStillLoad) {
    // Without a network, opening the screen is expected to raise one alert.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "none");
    store("1", {app("1")});
    store("2", {app("2")});
    open();
    auto alert = driver.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "网络");
    EXPECT_EQ(alert->message(), "当前没有网络");
    EXPECT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_TRUE(shown(1)) << "the platform list was read despite the warning";
    EXPECT_EQ(screen->name, (std::vector<std::string>{"应用1"}));
    // Choosing a tab afterwards raises no second alert.
    ASSERT_TRUE(driver.tap(screen->tabButton[1].get()));
    EXPECT_EQ(driver.alert(), nullptr) << "said once";
}

}  // namespace
