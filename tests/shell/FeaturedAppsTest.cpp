/*
 * Drives the featured-apps screen end to end against a local FixtureServer. SetUp points the
 * settings at the server, marks the network as wifi and serves a real 20x20 PNG. open() then
 * presents the screen inside a navigation controller from a root view controller, and waitForList
 * pumps until the list reply has been handled. Rows are read through dataPointer, which points at
 * whichever list is shown. The disk cache is checked by the md5 of a request URL, while a
 * ManualClock decides when the five-minute freshness ends. The tests cover caching, sharing one
 * icon fetch, decoding icons off the main thread within a pixel budget, layout on both screen
 * sizes, switching tabs, which addresses a row opens, and bad replies.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/base/NetworkUtils.h"
#include "Classes/shell/FineSoftwareViewController.h"
#include "Classes/shell/FineTableCell.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Snapshot.h"
#include "tests/support/Background.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

// Path of the list request; requestCount and requestsTo are keyed on it.
const char* kList = "/dedide/dodoziva/MobileAPI/Recommend/app_list.php";

class FeaturedApps : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
        // The icon is a solid 20x20 picture, so a decoded icon is recognised by its pixel width of
        // 20.
        server.route("GET", "/icon.png",
                     CannedReply::text(*razoz::test::solidPicture(20, 20, {0, 90, 0, 255})->pngData())
                         .withContentType("image/png"));
    }
    // All items share one thumb address, so items(2) yields rows 应用0 and 应用1 that need a single
    // icon fetch between them.
    std::string items(int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += "<item><name>应用" + std::to_string(i) + "</name><thumb>" + server.url("/icon.png") +
                   "</thumb><downloadurl>http://get.example/" + std::to_string(i) + "</downloadurl><info>说明" +
                   std::to_string(i) + "</info></item>";
        return out;
    }
    // Presented from a root, as the home does.
    void open() {
        driver.show(root);
        screen = std::make_shared<FineSoftwareViewController>();
        // Presented without animation; the following pump runs the run loop so loading and the
        // list request begin.
        root->presentViewController(kit::NavigationController::create(screen), false);
        driver.pump();
    }
    void waitForList() {
        // A request count alone is not enough, because the loading animation stops only after the
        // reply has been handled.
        driver.pumpUntil([&] { return server.requestCount(kList) > 0 && !screen->loadingAni->isAnimating(); });
        driver.pump();
    }
    std::vector<std::string> rowNames() {
        std::vector<std::string> out;
        auto* tv = screen->_tableView.get();
        // Row count comes from the table, names from dataPointer in the same order, so both must
        // agree.
        for (int i = 0; i < tv->numberOfRowsInSection(0); ++i)
            out.push_back((*screen->dataPointer)[size_t(i)].fineName);
        return out;
    }
    // Gives null when the tagged view is missing or is not a Button, which is why the tab test
    // asserts non-null first.
    kit::Button* tab(int tag) { return dynamic_cast<kit::Button*>(screen->view()->viewWithTag(tag)); }

    razoz::test::TempHome home;
    // The fixture owns the clock, so cache age moves only when a test calls advance.
    kit::ManualClock clock;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<FineSoftwareViewController> screen;
};

TEST_F(FeaturedApps, ShowsTheServiceListCachesItForFiveMinutesAndFetchesEachIconOnce) {
    // The third item has no thumb or downloadurl, yet it still becomes a row that keeps the
    // placeholder picture.
    server.route("GET", kList, CannedReply::xml("<root>" + items(2) + "<item><name>无图</name></item></root>"));
    open();
    waitForList();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"应用0", "应用1", "无图"}));
    auto seen = server.requestsTo(kList).at(0);
    EXPECT_EQ(seen.query, "ctype=tamsel_iphone&version=" + kit::Bundle::main().version() + "&class=1&os=iphone");
    EXPECT_NE(driver.findByText("应用1"), nullptr);
    EXPECT_NE(driver.findByText("精品推荐"), nullptr);
    EXPECT_EQ(screen->_tableView->rectForRowAtIndexPath({0, 1}).height(), 65);
    // Icons are cached under the md5 hex of their own URL.
    ASSERT_TRUE(driver.pumpUntil([&] { return kit::DiskCache::shared().contains(kit::Digest::md5Hex(server.url("/icon.png"))); }));
    driver.pump();
    EXPECT_EQ(server.requestCount("/icon.png"), 1u) << "both rows share one fetch";
    auto icon = [&] {
        auto cell = std::dynamic_pointer_cast<FineTableCell>(screen->_tableView->cellForRowAtIndexPath({0, 0}));
        return cell ? cell->imgView->image() : nullptr;
    };
    ASSERT_TRUE(driver.pumpUntil([&] { return icon() && icon()->pixelWidth() == 20; }))
        << "the icon replaced the placeholder";
    auto empty = std::dynamic_pointer_cast<FineTableCell>(screen->_tableView->cellForRowAtIndexPath({0, 2}));
    EXPECT_EQ(empty->imgView->image(), kit::Image::named("load_header_imge.png"));

    // The list reply is cached under the md5 of the full request URL built from listPath.
    EXPECT_TRUE(kit::DiskCache::shared().contains(
        kit::Digest::md5Hex(NetworkUtils::creatRequestUrl(FineSoftwareViewController::listPath()))));
    // Reappearing within five minutes reads the cache; after them the service again.
    screen->viewWillAppear(false);
    driver.pump();
    EXPECT_EQ(server.requestCount(kList), 1u);
    EXPECT_EQ(rowNames().size(), 3u);
    // 301 seconds is just past five minutes, so the next appearance asks the service again.
    clock.advance(kit::seconds(301));
    screen->viewWillAppear(false);
    EXPECT_TRUE(driver.pumpUntil([&] { return server.requestCount(kList) == 2; }));
}

// An icon reply is kept by its header; the rows show it once a worker decoded it within an
// icon's budget. A kept copy that does not decode leaves the placeholder, fetched once.
TEST_F(FeaturedApps, IconsDecodeOffTheMainThreadWithinTheirBudget) {
    // 3000x3000 is 9,000,000 pixels, so the shown icon must be a reduced copy within
    // kOutsideIconPixels.
    server.route("GET", "/icon.png", CannedReply::text(razoz::test::flatPng(3000, 3000)).withContentType("image/png"));
    // A PNG header with no body passes the header check but cannot decode.
    server.route("GET", "/broken.png", CannedReply::text(razoz::test::pngHeaderOnly(20, 20)).withContentType("image/png"));
    server.route("GET", kList,
                 CannedReply::xml("<root>" + items(1) + "<item><name>坏图</name><thumb>" + server.url("/broken.png") +
                                  "</thumb></item></root>"));
    open();
    waitForList();
    auto icon = [&](int row) {
        auto cell = std::dynamic_pointer_cast<FineTableCell>(screen->_tableView->cellForRowAtIndexPath({0, row}));
        return cell ? cell->imgView->image() : nullptr;
    };
    const auto loading = kit::Image::named("imgLoading.png");
    ASSERT_TRUE(driver.pumpUntil([&] { return icon(0) && icon(0) != loading; }));
    // The product is taken in 64 bits so large sizes cannot overflow.
    EXPECT_LE(uint64_t(icon(0)->pixelWidth()) * uint64_t(icon(0)->pixelHeight()), kit::kOutsideIconPixels);
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount("/broken.png") == 1 && server.inFlight() == 0; }));
    EXPECT_TRUE(kit::DiskCache::shared().contains(kit::Digest::md5Hex(server.url("/broken.png"))))
        << "kept by its header";
    // Waiting for the workers to go idle ensures the broken icon's decode attempt has finished
    // before the placeholder is checked.
    driver.pumpUntil([] { return razoz::test::backgroundIdle(); });
    driver.pump();
    EXPECT_EQ(icon(1), loading);
    EXPECT_EQ(server.requestCount("/broken.png"), 1u);

    // A new screen finds the icon cached: its row shows it only once decoded off the main thread.
    auto fresh = std::make_shared<FineSoftwareViewController>();
    fresh->view();
    // Sharing the first screen's list means no request is needed, and the icon is already in the
    // disk cache.
    fresh->fineArr = screen->fineArr;
    auto freshIcon = [&] {
        auto cell = std::dynamic_pointer_cast<FineTableCell>(
            fresh->tableViewCellForRowAtIndexPath(fresh->_tableView.get(), {0, 0}));
        return cell ? cell->imgView->image() : nullptr;
    };
    // Right after the cell is built the placeholder must still show, because decoding is queued on
    // a worker rather than done inline.
    EXPECT_EQ(freshIcon(), loading) << "the cached icon was decoded on the main thread";
    EXPECT_TRUE(driver.pumpUntil([&] { return freshIcon() != loading; }));
}

TEST_F(FeaturedApps, TheHeaderAndTheListCoverThePageOnEitherScreen) {
    server.route("GET", kList, CannedReply::xml("<root>" + items(1) + "</root>"));
    for (const char* size : {"3.5", "4"}) {
        SCOPED_TRACE(size);
        kit::Settings::shared().set(kit::Settings::kScreen, size);
        open();
        waitForList();
        driver.layout();
        const kit::Rect page = screen->view()->bounds();
        // The table starts 40 points down, below the header, and fills the rest of the page.
        EXPECT_EQ(screen->_tableView->frame(), kit::Rect(0, 40, page.width(), page.height() - 40));
        // Every pixel of the page is painted: the header's corner, and the last row of the page.
        auto shot = kit::snapshot(screen->view().get(), 1.0);
        ASSERT_TRUE(shot);
        // Full alpha at the top-left corner and on the last pixel row shows that painting reaches
        // both ends of the page.
        for (auto [x, y] : {std::pair{2, 2}, std::pair{2, shot->pixelHeight() - 1}}) {
            EXPECT_EQ(razoz::test::pixelAt(shot, x, y)[3], 255) << x << "," << y;
        }
        // Dismissing lets the next iteration's open() present a new screen from the root.
        root->dismissViewController(false);
        driver.pump();
    }
}

TEST_F(FeaturedApps, TabsSwitchBetweenTheServiceAndTheOwnListWithoutRequests) {
    server.route("GET", kList, CannedReply::xml("<root>" + items(1) + "</root>"));
    open();
    waitForList();
    ASSERT_NE(tab(FineSoftwareViewController::kOwnButtonTag), nullptr);
    EXPECT_TRUE(driver.tap(tab(FineSoftwareViewController::kOwnButtonTag)));
    // The own tab switches dataPointer to the bundled list without a request, as the count at the
    // end of the test confirms.
    EXPECT_EQ(screen->dataPointer, &screen->vexaSoftwareArr);
    ASSERT_EQ(screen->vexaSoftwareArr.size(), 3u) << "the bundle's own list";
    EXPECT_EQ(rowNames()[0], "食在拍");
    EXPECT_EQ(tab(FineSoftwareViewController::kOwnButtonTag)->currentTitleColor(), kit::Color::fromWords(204, 34, 45));
    EXPECT_EQ(tab(FineSoftwareViewController::kServiceButtonTag)->currentTitleColor(),
              kit::Color::fromWords(156, 156, 156));
    EXPECT_FALSE(driver.isShown(screen->view()->viewWithTag(FineSoftwareViewController::kServiceLineTag)));
    auto cell = std::dynamic_pointer_cast<FineTableCell>(screen->_tableView->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(cell->imgView->image(), kit::Image::named("vexa_app_camera.png")) << "own icons come from the bundle";

    // An own icon missing from the bundle is fetched as an address.
    screen->vexaSoftwareArr[0].fineImg = server.url("/icon.png");
    // An own icon given as an address rather than a bundle name is fetched from the server.
    screen->_tableView->reloadData();
    driver.layout();
    EXPECT_TRUE(driver.pumpUntil([&] { return server.requestCount("/icon.png") >= 1; }));

    EXPECT_TRUE(driver.tap(tab(FineSoftwareViewController::kServiceButtonTag)));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"应用0"}));
    // Switching back shows the already-loaded service list, so the list count stays at 1.
    EXPECT_EQ(server.requestCount(kList), 1u);
}

TEST_F(FeaturedApps, RowsOpenOnlyWebAndStoreAddressesAndTheBackItemCloses) {
    server.route("GET", kList,
                 CannedReply::xml("<root>" + items(1) +
                                  "<item><name>坏</name><downloadurl>javascript:alert(1)</downloadurl></item></root>"));
    open();
    waitForList();
    // Row 1's address uses the javascript: scheme and row 7 does not exist; only the http address
    // of row 0 may be opened.
    screen->_tableView->userSelectedRow({0, 0});
    screen->_tableView->userSelectedRow({0, 1});
    screen->tableViewDidSelectRowAtIndexPath(screen->_tableView.get(), {0, 7});
    EXPECT_EQ(kit::Application::shared().openedURLs(), (std::vector<std::string>{"http://get.example/0"}));
    EXPECT_FALSE(screen->_tableView->indexPathForSelectedRow());
    screen->goBack();
    driver.pump();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(FeaturedApps, BadRepliesAndNoNetworkKeepTheListAndCacheNothing) {
    struct Case {
        std::string name;
        std::string network;
        CannedReply reply;
        size_t rows;
        std::string alert;  // "" for none
        size_t requests;
    };
    // In the no-network case no request is made at all; the deep-junk case is 3000 '<' characters.
    const std::vector<Case> cases = {
        {"not XML", "wifi", CannedReply::text("<html><body>busy"), 0, "", 1},
        {"no item", "wifi", CannedReply::xml("<root><other/></root>"), 0, "", 1},
        {"status 500", "wifi", CannedReply::xml("<root>" + items(1) + "</root>", 500), 0, "网络请求失败!", 1},
        {"no network", "none", CannedReply::xml("<root/>"), 0, "您的网络好像出问题了!请检查网络!", 0},
        {"deep junk", "wifi", CannedReply::xml(std::string(3000, '<')), 0, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::Application::shared().reset();
        kit::Settings::shared().set(kit::Settings::kNetworkState, c.network);
        server.clearRequests();
        server.route("GET", kList, c.reply);
        open();
        // With no network there is no request, so waiting for one would never end.
        if (c.requests) waitForList();
        EXPECT_EQ(server.requestCount(kList), c.requests);
        EXPECT_EQ(rowNames().size(), c.rows);
        auto alert = driver.alert();
        EXPECT_EQ(alert ? alert->message() : std::string(), c.alert);
        EXPECT_FALSE(kit::DiskCache::shared().contains(
            kit::Digest::md5Hex(NetworkUtils::creatRequestUrl(FineSoftwareViewController::listPath()))));
        root->dismissViewController(false);
        driver.pump();
    }
}

}  // namespace
