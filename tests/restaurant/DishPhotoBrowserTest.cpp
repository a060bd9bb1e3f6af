/*
 * Drives the dish photo browser screen against a fixture server that answers the newest and nearby
 * photo lists in pages of six. It checks the strip of 240-point cards, the restaurant labels that
 * follow the card in view, paging when the strip rests at its end, tab switches, bad replies,
 * picture caching and the map, phone and address actions. BrowserTest installs an app delegate
 * carrying the city and launch location before each test and removes it after. open() must run
 * before the strip helpers, since they all read the screen it creates; moveTo() and restAtEnd()
 * set the strip offset directly, and showsPhotoAt() reads back which card sits where.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/base/ImageCache.h"
#include "Classes/restaurant/KWXMapAnnotationViewController.h"
#include "Classes/restaurant/ShopImageViewController.h"
#include "Classes/restaurant/ZuoPingDetailController.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "tests/restaurant/DetailFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

using detail_test::CannedReply;
using detail_test::DetailTest;
using razoz::test::RecordedRequest;

namespace {

// The two list endpoints: tab 0 asks kNewest and tab 1 asks kNearby, as the tab switch test shows.
const std::string kNewest = "/dedide/dodoziva/MobileAPI/FoodSearch/res_prod_city_newest.php";
const std::string kNearby = "/dedide/dodoziva/MobileAPI/FoodSearch/res_prod_nearby.php";

// Photo i of a tab: "<prefix><i>" titles; restaurants with a phone and a position unless
// `unplaced` names them.
std::string photoPage(const std::string& prefix, int from, int count, int total,
                      const std::set<int>& unplaced = {}) {
    // The total is the whole list's size, independent of count: with from=0, count=6 and total=20
    // the reply holds photos 0 to 5 yet says 20.
    std::string x = "<xml><result>0000</result><total>" + std::to_string(total) + "</total>";
    for (int i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i);
        // Photo i gets work id 500+i and restaurant id 40+i, so photo 4 is work "504"; photo 1
        // alone has an empty phone, and an index in unplaced gets an empty location.
        x += "<item><user-id>9</user-id><id>" + std::to_string(500 + i) + "</id><title>" + prefix + n +
             "</title><source-url>http://127.0.0.1:1/dish" + n + ".jpg</source-url><restaurant><id>" +
             std::to_string(40 + i) + "</id><title>店" + n + "</title><tel>" + (i == 1 ? "" : "021-555" + n) +
             "</tel><address>路" + n + "号</address><location>" + (unplaced.count(i) ? "" : "31.2,121." + n) +
             "</location></restaurant></item>";
    }
    return x + "</xml>";
}

// Pages of six out of `total`, answered by the "s" asked.
razoz::test::FixtureServer::Handler pages(const std::string& prefix, int total, std::set<int> unplaced = {}) {
    return [prefix, total, unplaced](const RecordedRequest& r) {
        // A request without s counts as the first page.
        const int s = std::stoi(r.param("s").value_or("0"));
        // Clamped page size: with total 20, s=18 yields two photos and s=24 yields max(0, -4) = 0,
        // so a request past the end gets an empty page that still carries the total.
        return CannedReply::xml(photoPage(prefix, s, std::max(0, std::min(6, total - s)), total, unplaced));
    };
}

// Fixture for the browser screen; app becomes the application delegate, and screen holds the last
// controller opened.
struct BrowserTest : DetailTest {
    std::shared_ptr<RazozAppDelegate> app = std::make_shared<RazozAppDelegate>();
    std::shared_ptr<ShopImageViewController> screen;

    // These values come back in the requests: "sh&1" as lid, and 31.25 and 121.5 as lat and long
    // printed with six decimals.
    void SetUp() override {
        DetailTest::SetUp();
        app->currentCity = "sh&1";
        kit::Location here;
        here.latitude = 31.25;
        here.longitude = 121.5;
        app->launchingLocation = here;
        kit::Application::shared().setDelegate(app);
    }
    // Clears the shared delegate so the next test does not start with this test's app.
    void TearDown() override { kit::Application::shared().setDelegate(nullptr); }

    // The tab is chosen before the push so the first request already goes to that tab's endpoint;
    // a failed wait ends only this helper, not the test.
    void open(int tab = 0) {
        screen = std::make_shared<ShopImageViewController>();
        screen->setClmbarSelect(tab);
        nav->pushViewController(screen, false);
        ASSERT_TRUE(driver.pumpUntil([&] { return !screen->imgList().empty(); }));
    }
    kit::ScrollView* strip() { return screen->custScrollView().get(); }
    // Moves the strip so that card p is in view, as a drag would.
    void moveTo(int p) { strip()->setContentOffset(kit::Point(240.0 * p, 0)); }
    // Drags the strip card by card to its end and lets it rest there.
    void restAtEnd() {
        // The last offset is the content width minus 320; with four photos the width is 4*240+70 =
        // 1030, so end = 710.
        const double end = strip()->contentSize().width - 320;
        // Steps one card width at a time from one card past the current offset, so every card in
        // between passes through view as in a real drag.
        for (double x = strip()->contentOffset().x + 240; x < end; x += 240) strip()->setContentOffset(kit::Point(x, 0));
        strip()->setContentOffset(kit::Point(end, 0));
        // The deceleration callback is called by hand after the final offset; the paging tests
        // rely on this call to ask the next page.
        screen->scrollViewDidEndDecelerating(strip());
    }
    std::vector<QuartzImageView*> cards() {
        std::vector<QuartzImageView*> out;
        for (const auto& v : strip()->subviews())
            if (auto c = dynamic_cast<QuartzImageView*>(v.get())) out.push_back(c);
        return out;
    }
    // The card drawn at card place p, if it shows photo p there.
    bool showsPhotoAt(int p) {
        for (auto* c : cards())
            if (c->tag() == p && c->frame() == kit::Rect(240.0 * p, 0, 240, 240)) return true;
        return false;
    }
};

}  // namespace

// With four photos all four cards stay drawn at every offset, and the labels read the restaurant
// under the card in view.
TEST_F(BrowserTest, FewPhotosNeverReuseCardsAndTheCardFollowsTheRestaurantInView) {
    server.handle("GET", kNewest, pages("菜", 4));
    open();
    const auto sent = server.requestsTo(kNewest);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("lid"), "sh&1");
    EXPECT_EQ(sent[0].param("s"), "0");
    EXPECT_EQ(sent[0].param("l"), "6");
    // Four photos split as three and one between the two card arrays.
    EXPECT_EQ(screen->imgArrOne().size(), 3u);
    EXPECT_EQ(screen->imgArrTwo().size(), 1u);
    // One 240-point card per photo plus 70 more points, here 1030.
    EXPECT_EQ(strip()->contentSize(), kit::Size(240 * 4 + 70, 240));
    // The last step jumps from 0 to 3, so the labels must follow a jump as well as moves to a
    // neighbour.
    for (int p : {0, 1, 2, 3, 2, 1, 0, 3}) {
        moveTo(p);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(showsPhotoAt(i)) << "at " << p << ", photo " << i;
        EXPECT_EQ(screen->titleLab()->text(), "店" + std::to_string(p));
        // Photo 1 has an empty phone in photoPage, which the label shows as fixed text instead.
        EXPECT_EQ(screen->phoneLab()->text(), p == 1 ? "暂无电话" : "021-555" + std::to_string(p));
    }
    // All held: resting at the end asks nothing.
    restAtEnd();
    driver.pump();
    EXPECT_EQ(server.requestsTo(kNewest).size(), 1u);
    EXPECT_FALSE(screen->isMore());
    restaurant_test::snapshotScreen(driver, "dish_photo_browser");
}

// Twenty photos arrive over four pages while only six cards exist; cards must move so that
// whichever place is in view shows its own photo.
TEST_F(BrowserTest, ManyPhotosReuseSixCardsByGroupsOfThreeBothWays) {
    server.handle("GET", kNewest, pages("菜", 20));
    open();
    // Pages of six come in as the strip rests at its end.
    for (size_t held : {12u, 18u, 20u}) {
        restAtEnd();
        // Waits for 12, then 18, then the last two photos (20); isMore is false again once each
        // page is in.
        ASSERT_TRUE(driver.pumpUntil([&] { return screen->imgList().size() == held; })) << held;
        EXPECT_FALSE(screen->isMore());
    }
    // Pages start at 0, 6, 12 and 18, so the fourth request asks s=18.
    EXPECT_EQ(server.requestsTo(kNewest).back().param("s"), "18");
    EXPECT_EQ(cards().size(), 6u);
    // Walk left to the start and right to the end again, one card at a time, then jump
    // about: the card in view always shows its own photo.
    std::vector<int> walk;
    // From the last card leftwards, one place at a time.
    for (int p = 19; p >= 0; --p) walk.push_back(p);
    for (int p = 1; p <= 19; ++p) walk.push_back(p);
    for (int p = 18; p >= 9; --p) walk.push_back(p);
    for (int p : walk) {
        moveTo(p);
        EXPECT_TRUE(showsPhotoAt(p)) << "card " << p;
        EXPECT_EQ(cards().size(), 6u);
    }
    // Reached by the group rules alone: photos 0 to 2 come back on the even cards at 0.
    for (int p = 8; p >= 3; --p) moveTo(p);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(showsPhotoAt(i)) << i;
    // Every card in the first array now holds one of photos 0 to 2.
    for (const auto& c : screen->imgArrOne()) EXPECT_LT(c->tag(), 3);
    // Walking back asked nothing: still the four page requests.
    EXPECT_EQ(server.requestsTo(kNewest).size(), 4u);
}

// A newest-tab page is still pending when the nearby tab is chosen; its late reply must not join
// the nearby list.
TEST_F(BrowserTest, ATabSwitchStartsTheNewTabFromScratchEvenWithAPageInFlight) {
    server.handle("GET", kNewest, pages("新", 20));
    server.handle("GET", kNearby, pages("近", 14));
    open();
    restAtEnd();
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->imgList().size() == 12u; }));
    for (int p : {7, 8, 9, 10}) moveTo(p);
    // Another page is asked and the tab changes before it comes.
    restAtEnd();
    // isMore is true while the s=12 request is still out.
    ASSERT_TRUE(screen->isMore());
    screen->tabBar()->setSelectedIndex(1);
    // valueChange is called directly, as the bar's action would be, after the index is set.
    screen->valueChange(screen->tabBar().get());
    ASSERT_TRUE(driver.pumpUntil([&] { return !screen->imgList().empty(); }));
    driver.pump();
    // Exactly one nearby page of six: the late newest page was not appended.
    ASSERT_EQ(screen->imgList().size(), 6u);
    EXPECT_EQ(screen->imgList()[0]->title, "近0");
    const auto near = server.requestsTo(kNearby);
    ASSERT_FALSE(near.empty());
    // The nearby request carries the launch location from SetUp, formatted with six decimals.
    EXPECT_EQ(near[0].param("lat"), "31.250000");
    EXPECT_EQ(near[0].param("long"), "121.500000");
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(showsPhotoAt(i)) << i;
    // Its own pages follow, and the walk back draws its own photos.
    restAtEnd();
    // The nearby total is 14, so its pages end at 12 and then 14.
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->imgList().size() == 12u; }));
    restAtEnd();
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->imgList().size() == 14u; }));
    for (int p = 13; p >= 0; --p) {
        moveTo(p);
        EXPECT_TRUE(showsPhotoAt(p)) << "card " << p;
    }
    // "近" is three bytes in UTF-8, so the first three bytes of each title hold that character.
    for (auto* c : cards()) EXPECT_EQ(screen->imgList()[size_t(c->tag())]->title.substr(0, 3), "近");
}

// Each bad reply raises the same alert and leaves the screen with no photos and a hidden strip;
// afterwards one picture decodes and one does not.
TEST_F(BrowserTest, BadRepliesKeepWhatWasShownAndPicturesEnterTheCacheOnlyWhenTheyDecode) {
    struct Case {
        const char* what;
        CannedReply reply;
        std::string alert;
    };
    const std::vector<Case> cases = {
        {"not XML", CannedReply::text("<html>oops"), "网络堵车，请稍后再试!"},
        {"404", CannedReply::xml("<xml><result>404</result><total>3</total></xml>"), "网络堵车，请稍后再试!"},
        {"server error", CannedReply::text("", 500), "网络堵车，请稍后再试!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.route("GET", kNewest, c.reply);
        auto s = std::make_shared<ShopImageViewController>();
        nav->pushViewController(s, false);
        ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() && driver.alert()->title() == c.alert; }));
        ASSERT_TRUE(driver.pressAlertButton("确定"));
        EXPECT_TRUE(s->imgList().empty());
        // The strip stays hidden when no list came in.
        EXPECT_TRUE(s->custScrollView()->isHidden());
        nav->popViewController(false);
        driver.pump();
    }
    // The second card's picture is an error page, the first a real picture.
    const std::string picture = detail_test::png(64, 48);
    std::string body = photoPage("菜", 0, 2, 2);
    const std::string good = server.url("/dish0.jpg"), bad = server.url("/dish1.jpg");
    body.replace(body.find("http://127.0.0.1:1/dish0.jpg"), 28, good);
    body.replace(body.find("http://127.0.0.1:1/dish1.jpg"), 28, bad);
    server.route("GET", kNewest, CannedReply::xml(body));
    server.route("GET", "/dish0.jpg", CannedReply::text(picture).withContentType("image/png"));
    server.route("GET", "/dish1.jpg", CannedReply::text("<html>not found</html>", 404));
    open();
    // Waits for the failing picture to be asked, so its absence from the cache below is not just a
    // download still under way.
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestsTo("/dish1.jpg").size() == 1u; }));
    ASSERT_TRUE(driver.pumpUntil([&] { return kit::DiskCache::shared().contains(ImageCache::keyFor(good)); }));
    driver.pump();
    // The extra pump lets any late write land before the bad key is checked.
    EXPECT_FALSE(kit::DiskCache::shared().contains(ImageCache::keyFor(bad)));
    // The good picture is downloaded once.
    EXPECT_EQ(server.requestsTo("/dish0.jpg").size(), 1u);
}

// Photos 2 and 4 have no location and photo 1 has no phone.
TEST_F(BrowserTest, MapPhoneAndAddressUseOnlyWhatTheRestaurantsCanGive) {
    server.handle("GET", kNewest, pages("菜", 6, {2, 4}));
    open();
    screen->mapAction();
    driver.pump();
    auto map = std::dynamic_pointer_cast<KWXMapAnnotationViewController>(nav->topViewController());
    ASSERT_TRUE(map);
    // Only the four placed restaurants reach the map.
    EXPECT_EQ(map->restaurants().size(), 4u);
    nav->popViewController(false);
    driver.pump();
    // The screen's own restaurant list still holds all six.
    EXPECT_EQ(screen->resModelArr().size(), 6u);

    // A card tap still opens the right work.
    screen->imageChange(4);
    driver.pump();
    auto work = std::dynamic_pointer_cast<ZuoPingDetailController>(nav->topViewController());
    ASSERT_TRUE(work);
    // Card 4 opens work id 500+4.
    EXPECT_EQ(work->imgModel()->actId, "504");
    nav->popViewController(false);
    driver.pump();

    // The dial keeps the number's dialable characters only.
    moveTo(3);
    screen->telButAction();
    ASSERT_TRUE(driver.sheet());
    EXPECT_EQ(driver.sheet()->title(), "电话:021-5553");
    ASSERT_TRUE(driver.pressSheetButton("确定"));
    ASSERT_FALSE(kit::Application::shared().openedURLs().empty());
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), "tel://021-5553");
    moveTo(1);
    screen->telButAction();
    // Photo 1 has an empty phone, so an alert shows instead of a sheet.
    ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() && driver.alert()->title() == "暂无电话号码！"; }));
    ASSERT_TRUE(driver.pressAlertButton("确　定"));
    moveTo(2);
    screen->adrButAction();
    // Photo 2 is unplaced, so the address action alerts instead of showing a map.
    ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() && driver.alert()->title() == "暂时无法显示该餐厅地图！"; }));
    ASSERT_TRUE(driver.pressAlertButton("确　定"));
}

// setCustTitle counts characters, not bytes: nine Chinese characters become the first eight plus
// "...", exactly eight stay whole, and an empty title stays empty.
TEST(DishPhotoBrowser, LongTitlesKeepTheirFirstEightCharacters) {
    struct Case {
        std::string in, out;
    };
    for (const auto& c : std::vector<Case>{{"", ""},
                                           {"红烧肉", "红烧肉"},
                                           {"一二三四五六七八", "一二三四五六七八"},
                                           {"一二三四五六七八九", "一二三四五六七八..."},
                                           {"abcdefghij", "abcdefgh..."}})
        EXPECT_EQ(ShopImageViewController::setCustTitle(c.in), c.out) << c.in;
}
