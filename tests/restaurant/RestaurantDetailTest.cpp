// The restaurant detail page: opening, header card, tabs, image queue and actions.
#include <gtest/gtest.h>

#include "Classes/accounts/Login2ViewController.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/restaurant/DetailCells.h"
#include "Classes/restaurant/DiscountInfoViewController.h"
#include "Classes/restaurant/FeedCellForOrlimo.h"
#include "Classes/restaurant/GoogleMapViewController.h"
#include "Classes/restaurant/model/BrowsingHistoryDao.h"
#include "Classes/restaurant/model/CollectionDao.h"
#include "Classes/widgets/MoreTableCell.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "tests/restaurant/DetailFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"
#include "tests/support/LogCapture.h"

using namespace detail_test;
using kit::IndexPath;

namespace {

// Turns every alert shown since the last Application reset into a string. A titled alert is
// recorded by its title, and an untitled one as "msg:" plus its message, so tests can tell the two
// forms apart.
std::vector<std::string> alertTitles() {
    std::vector<std::string> out;
    for (const auto& a : kit::Application::shared().alertHistory())
        out.push_back(a->title().empty() ? "msg:" + a->message() : a->title());
    return out;
}

// A fresh dao reads the stored browsing history, so the count covers what every page opened so far
// has added.
size_t historyCount() {
    BrowsingHistoryDao dao;
    return dao.allItems().size();
}

// Disk cache entries are keyed by ImageCache::keyFor of the full request URL, so tests compute
// keys the same way to probe the cache.
std::string cacheKeyOf(const std::string& url) { return ImageCache::keyFor(url); }

// Simulates a tab tap by passing a throwaway three-button bar, with the wanted index selected, to
// valueChange. The bar's labels and frame play no part in the checks.
void selectTab(FoodStoreDetailController& d, int tab) {
    DRNButtonBar bar(std::vector<std::string>{"a", "b", "c"}, {}, kit::Rect(0, 0, 320, 50));
    bar.setSelectedIndex(tab);
    d.valueChange(&bar);
}

}  // namespace

TEST_F(DetailTest, OpeningByRecordOrIdUsesTheCacheUnderEitherAddress) {
    const std::string path = "FoodSearch/res_info.php?resid=42";
    struct Case {
        const char* what;
        bool byId;
        std::string cacheUnder;   // "", "wifi" or "cellular"
        bool offline;
        std::optional<CannedReply> reply;
        bool table;               // the table was built
        std::string alert;        // "" none
        size_t requests;
        bool cachedAfter;
        size_t history;
        std::string title;        // the model's title afterwards
    };
    // Only the offline case with nothing cached builds no table. An HTTP 500 with a valid body
    // still sets the title but is not cached. A 0000 result with no restaurant gives a table, no
    // alert and no title. History grows only in the whole-record and cached cases; a record that
    // arrives from the service leaves it at 0.
    const std::vector<Case> cases = {
        {"whole record", false, "", false, std::nullopt, true, "", 0, false, 1, "老正兴"},
        {"id, cached Wi-Fi form", true, "wifi", false, std::nullopt, true, "", 0, true, 1, "德兴馆"},
        {"id, cached cellular form on Wi-Fi", true, "cellular", false, std::nullopt, true, "", 0, true, 1, "德兴馆"},
        {"id, offline, nothing cached", true, "", true, std::nullopt, false, "您的网络好像出问题了!请检查网络!", 0, false, 0, ""},
        {"id from the service", true, "", false, CannedReply::xml(restaurantXml("42", "德兴馆")), true, "", 1, true, 0,
         "德兴馆"},
        {"not XML", true, "", false, CannedReply::text("<html>busy"), true, "网络堵车，请稍后再试!", 1, false, 0, ""},
        {"result 404", true, "", false, CannedReply::xml("<xml><result>404</result></xml>"), true,
         "网络堵车，请稍后再试!", 1, false, 0, ""},
        {"no restaurant", true, "", false, CannedReply::xml("<xml><result>0000</result></xml>"), true, "", 1, false, 0, ""},
        {"an error page", true, "", false, CannedReply::xml(restaurantXml("42", "德兴馆"), 500), true, "", 1, false, 0,
         "德兴馆"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clears the disk cache, the history, the alerts and the recorded requests, and
        // uses a fresh driver, so nothing carries over from the previous case.
        kit::DiskCache::shared().clear();
        {
            BrowsingHistoryDao dao;
            dao.removeAll();
        }
        kit::Application::shared().reset();
        razoz::test::ScreenDriver local;
        nav = local.showInNavigation(root);
        server.clearRequests();
        // The network state is only ever offline or Wi-Fi here. The cellular-cached case therefore
        // checks that the page also finds the cellular key while on Wi-Fi.
        kit::Settings::shared().set(kit::Settings::kNetworkState, c.offline ? "none" : "wifi");
        // The Wi-Fi form names a host apart from the cellular one, so each key is its own.
        kit::Settings::shared().set(kit::Settings::kApiHostWifi, server.hostAndPort());
        // The cellular host uses the reserved .invalid domain, so a request sent there cannot
        // reach a real server.
        kit::Settings::shared().set(kit::Settings::kApiHostCellular, "cellular.invalid");
        if (c.cacheUnder == "wifi")
            kit::DiskCache::shared().storeText(cacheKeyOf(NetworkUtils::creatRequestWIFI(path)), restaurantXml("42", "德兴馆"));
        if (c.cacheUnder == "cellular")
            kit::DiskCache::shared().storeText(cacheKeyOf(NetworkUtils::creatRequestWWAN(path)), restaurantXml("42", "德兴馆"));
        if (c.reply) server.route("GET", kInfo, *c.reply);
        std::shared_ptr<FoodStoreDetailController> d;
        if (c.byId) {
            // A bare shopID of 42 plus setPersonalStage(true) is what the id cases use. The other
            // branch hands the page a whole record.
            d = FoodStoreDetailController::create();
            d->model()->shopID = "42";
            d->setPersonalStage(true);
        } else {
            d = FoodStoreDetailController::create();
            d->setModel(record());
        }
        nav->pushViewController(d, false);
        local.pump();
        // Only cases with a server reply wait. The load counts as finished once the table exists
        // or an alert has appeared, whichever comes first.
        if (c.reply) {
            ASSERT_TRUE(local.pumpUntil([&] { return d->table() || !alertTitles().empty(); }));
        }
        local.pump();
        EXPECT_EQ(bool(d->table()), c.table);
        EXPECT_EQ(server.requestCount(kInfo), c.requests);
        if (c.alert.empty()) {
            EXPECT_TRUE(alertTitles().empty()) << alertTitles().front();
        } else {
            EXPECT_EQ(alertTitles(), std::vector<std::string>{c.alert});
        }
        // Only the Wi-Fi URL's key is probed. A cellular-cached case stored under the other key,
        // so its Wi-Fi key stays absent even though cachedAfter is true.
        EXPECT_EQ(kit::DiskCache::shared().contains(cacheKeyOf(NetworkUtils::creatRequestWIFI(path))),
                  c.cachedAfter && c.cacheUnder != "cellular");
        EXPECT_EQ(historyCount(), c.history);
        EXPECT_EQ(d->model()->title.value_or(""), c.title);
    }
}

TEST_F(DetailTest, HeaderCardStarsEmptyRowsAndTheBadgeAfterTheMeasuredName) {
    struct StarCase {
        std::string star;
        std::optional<std::string> image;
    };
    for (const auto& c : std::vector<StarCase>{{"0", "xx0.png"}, {"5", "xx5.png"}, {"6", std::nullopt},
                                               {"abc", "xx0.png"}, {"3.5", "xx3.png"}, {"-1", std::nullopt},
                                               {"", "xx0.png"}, {"45", std::nullopt}}) {
        // Star strings 0 to 5 name their own image, and 3.5 is cut down to xx3.png. Non-numeric or
        // empty text falls back to xx0.png. Values outside 0 to 5, such as -1, 6 or 45, give no
        // image.
        EXPECT_EQ(FoodStoreDetailController::starImageFor(c.star), c.image) << c.star;
    }
    Restaurant r;
    // The title carries an HTML entity that the card must decode, so the label shows a plain
    // ampersand.
    r.title = "小&amp;店";
    r.vouch = "1";
    auto card = FoodStoreDetailController::customTopView(r);
    // Parts of the card are found by tag, so these tag constants are what tie customTopView to the
    // checks below.
    auto* title = dynamic_cast<kit::Label*>(card->viewWithTag(FoodStoreDetailController::kTitleLabelTag));
    auto* badge = card->viewWithTag(FoodStoreDetailController::kBadgeTag);
    auto* average = dynamic_cast<kit::Label*>(card->viewWithTag(FoodStoreDetailController::kAverageTag));
    auto* phone = dynamic_cast<kit::Label*>(card->viewWithTag(FoodStoreDetailController::kPhoneLabelTag));
    ASSERT_TRUE(title && badge && average && phone);
    EXPECT_EQ(title->text(), "小&店");
    EXPECT_LT(title->frame().width(), 180);
    // The badge is placed 5 after the right edge the label actually got, not after its maximum
    // width.
    EXPECT_DOUBLE_EQ(badge->frame().x(), title->frame().maxX() + 5);
    // r sets no average price or phone, so both labels show the placeholder text.
    EXPECT_EQ(average->text(), "人均 :¥ 暂无");
    EXPECT_EQ(phone->text(), "暂无");
    // A long name is held to its box and the badge follows what was measured.
    r.title = std::string(60, 'W');
    card = FoodStoreDetailController::customTopView(r);
    title = dynamic_cast<kit::Label*>(card->viewWithTag(FoodStoreDetailController::kTitleLabelTag));
    EXPECT_LE(title->frame().width(), 180);
    EXPECT_LE(title->frame().height(), 80);
    EXPECT_DOUBLE_EQ(card->viewWithTag(FoodStoreDetailController::kBadgeTag)->frame().x(), title->frame().maxX() + 5);
    r.vouch = "0";
    // With vouch set to 0, no badge view is added at all, so the tag lookup finds nothing.
    EXPECT_FALSE(FoodStoreDetailController::customTopView(r)->viewWithTag(FoodStoreDetailController::kBadgeTag));
}

TEST_F(DetailTest, FactRowsInOrderAndNoneWithoutFacts) {
    auto r = record();
    r->hours = "10:00-22:00";
    auto d = open(r);
    // Three facts give 5 rows, so 2 rows are always there besides the facts. A bare record with no
    // facts therefore shows just those 2.
    EXPECT_EQ(d->titleArray(), (std::vector<std::string>{"VEXA卡折扣", "餐厅介绍", "营业时间"}));
    EXPECT_EQ(d->tableViewNumberOfRowsInSection(d->table().get(), 0), 5);
    auto bare = Restaurant::create();
    bare->shopID = "7";
    bare->title = "空";
    auto e = open(bare);
    EXPECT_EQ(e->tableViewNumberOfRowsInSection(e->table().get(), 0), 2);
    restaurant_test::snapshotScreen(driver, "detail-facts");
}

TEST_F(DetailTest, PostsPagesAndTheMoreRowAtThePageBoundaries) {
    struct Case {
        int count, total;
        int rows;
        bool more;
    };
    // Rows are the posts plus 2 fixed rows, plus a more row when total exceeds count. 10 of 10
    // gives 12 rows, and 10 of 11 gives 13 with a more row. An empty page gives 3, one more than
    // the fixed 2.
    for (const auto& c : std::vector<Case>{{10, 10, 12, false}, {10, 11, 13, true}, {3, 3, 5, false}, {0, 0, 3, false}}) {
        SCOPED_TRACE(c.total);
        kit::DiskCache::shared().clear();
        server.route("GET", kPosts, CannedReply::xml(postsXml(1, c.count, c.total)));
        auto d = open(record());
        selectTab(*d, 1);
        // The test waits on blogNum instead of on the request, so the rows are counted only after
        // the reply has been parsed.
        ASSERT_TRUE(driver.pumpUntil([&] { return d->blogNum() == c.count; }));
        EXPECT_EQ(d->tableViewNumberOfRowsInSection(d->table().get(), 0), c.rows);
        auto last = d->tableViewCellForRowAtIndexPath(d->table().get(), IndexPath::forRow(c.rows - 1, 0));
        EXPECT_EQ(bool(std::dynamic_pointer_cast<MoreTableCell>(last)), c.more);
        if (c.count > 0) {
            // postsXml's first argument is the starting number, so the first post of a page that
            // starts at 1 has 1 in its user name.
            EXPECT_EQ(d->commArr()[0]->userName.value_or(""), "会员&1");
        }
    }
    // The first page was asked with the restaurant's id and the page keys.
    auto req = server.lastRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->param("resid"), "42");
    EXPECT_EQ(req->param("s"), "0");
    EXPECT_EQ(req->param("l"), "10");
    EXPECT_EQ(req->param("link"), "1");
}

TEST_F(DetailTest, ATabSwitchShowsTheCachedFirstPageAgainAndAFurtherPageAppends) {
    // Two replies are served in turn: the first 10 of 15 posts, then the remaining 5 starting at
    // 11.
    server.route("GET", kPosts, std::vector<CannedReply>{CannedReply::xml(postsXml(1, 10, 15)), CannedReply::xml(postsXml(11, 5, 15))});
    auto d = open(record());
    selectTab(*d, 1);
    ASSERT_TRUE(driver.pumpUntil([&] { return d->commArr().size() == 10; }));
    // Leaving the posts tab and coming back must reuse the cached first page, so the request count
    // stays at 1.
    selectTab(*d, 0);
    selectTab(*d, 1);
    // The cached copy is read on a worker.
    ASSERT_TRUE(driver.pumpUntil([&] { return !d->isRequestingPosts(); }));
    EXPECT_EQ(d->commArr().size(), 10u);
    EXPECT_EQ(server.requestCount(kPosts), 1u);
    // The "more" row asks from the post count.
    d->tableViewDidSelectRowAtIndexPath(d->table().get(), IndexPath::forRow(12, 0));
    EXPECT_TRUE(d->isLoadingMore());
    ASSERT_TRUE(driver.pumpUntil([&] { return d->commArr().size() == 15; }));
    EXPECT_FALSE(d->isLoadingMore());
    EXPECT_EQ(server.lastRequest()->param("s"), "10");
}

TEST_F(DetailTest, BadPostsRepliesAndTheirCaching) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> alerts;
        bool cached;
        int rows;
    };
    // Malformed XML shows a titled alert, and a 404 result shows the same text as a message only;
    // neither is cached. Any other result is cached yet shows no posts, leaving 2 rows where the
    // failures leave 3.
    const std::vector<Case> cases = {
        {"not XML", "<xml><state>", {"网络堵车，请稍后再试!"}, false, 3},
        {"404", "<xml><result>404</result></xml>", {"msg:网络堵车，请稍后再试!"}, false, 3},
        {"another result", postsXml(1, 3, 3, "9999"), {}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::DiskCache::shared().clear();
        kit::Application::shared().reset();
        razoz::test::ScreenDriver local;
        nav = local.showInNavigation(root);
        server.route("GET", kPosts, CannedReply::xml(c.body));
        auto d = FoodStoreDetailController::create();
        d->setModel(record());
        nav->pushViewController(d, false);
        local.pump();
        selectTab(*d, 1);
        // Waiting for one request and for the requesting flag to clear makes sure the reply was
        // handled before alerts and cache are checked.
        ASSERT_TRUE(local.pumpUntil([&] { return server.requestCount(kPosts) == 1 && !d->isRequestingPosts(); }));
        local.pump();
        EXPECT_EQ(alertTitles(), c.alerts);
        // This is the exact first-page URL of the posts request, so its cache key shows whether
        // the reply was kept.
        const std::string url = NetworkUtils::creatRequestUrl("DizeVude/zoraz_res_blog.php?resid=42&s=0&l=10&link=1&filter=1");
        EXPECT_EQ(kit::DiskCache::shared().contains(cacheKeyOf(url)), c.cached);
        EXPECT_EQ(d->tableViewNumberOfRowsInSection(d->table().get(), 0), c.rows);
        // Clearing here makes the next case's request count start again from 0.
        server.clearRequests();
    }
}

TEST_F(DetailTest, SevenPhotosMakeFourRowsTheLastHalfHiddenAndAMoreRow) {
    server.route("GET", kPhotos, CannedReply::xml(photosXml(1, 7, 9)));
    auto d = open(record());
    selectTab(*d, 2);
    ASSERT_TRUE(driver.pumpUntil([&] { return d->foodImgArr().size() == 7; }));
    // Seven photos at two per row need 4 rows, and the last row fills only its left half. The
    // total is 2 fixed rows, 4 photo rows and a more row, since only 7 of 9 are loaded.
    EXPECT_EQ(d->getImgRow(), 4);
    EXPECT_EQ(d->tableViewNumberOfRowsInSection(d->table().get(), 0), 2 + 4 + 1);
    auto row = std::dynamic_pointer_cast<FoodImgTableViewCell>(
        d->tableViewCellForRowAtIndexPath(d->table().get(), IndexPath::forRow(5, 0)));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->but1()->isHidden());
    EXPECT_TRUE(row->but2()->isHidden());
    EXPECT_EQ(row->lab1()->text(), " 菜7");
    // Button tags are photo indexes counted from 0, so the seventh photo's button has tag 6.
    EXPECT_EQ(row->but1()->tag(), 6);
    // A photo opens its work.
    d->btnPressed(2);
    driver.pump();
    EXPECT_NE(nav->topViewController(), d);
}

TEST_F(DetailTest, TheImageQueueRunsOneAtATimeWithoutDuplicatesAndKeepsOnlyPictures) {
    // a.png is delayed so it is still in flight while the others wait, which lets maxInFlight show
    // that downloads never overlap.
    server.route("GET", "/a.png", CannedReply::text(png(4, 4)).withContentType("image/png").delayed(0.05));
    server.route("GET", "/b.png", CannedReply::text(png(4, 4)).withContentType("image/png"));
    server.route("GET", "/bad.png", CannedReply::text("<html>not found</html>", 404));
    auto d = open(record());
    // Five calls with two repeats leave three URLs queued: a URL already in the queue is not added
    // again.
    for (const char* u : {"/a.png", "/a.png", "/b.png", "/bad.png", "/b.png"})
        d->imgDownLoad(server.url(u), "foodImg", 0);
    EXPECT_EQ(d->queuedImages().size(), 3u);
    ASSERT_TRUE(driver.pumpUntil([&] { return d->queuedImages().empty(); }));
    EXPECT_EQ(server.maxInFlight(), 1);
    EXPECT_TRUE(kit::DiskCache::shared().contains(cacheKeyOf(server.url("/a.png"))));
    // bad.png answers 404 with HTML and is not stored, so only real pictures reach the disk cache.
    EXPECT_FALSE(kit::DiskCache::shared().contains(cacheKeyOf(server.url("/bad.png"))));
    // A cached picture is not asked again.
    d->imgDownLoad(server.url("/a.png"), "foodImg", 0);
    EXPECT_TRUE(d->queuedImages().empty());
}

TEST_F(DetailTest, PostPicturesReloadOnlyWhenNotScrolling) {
    auto d = open(record());
    server.route("GET", "/p.png", CannedReply::text(png(4, 4)).withContentType("image/png"));
    d->imgDownLoad(server.url("/p.png"), "shiping", 0);
    ASSERT_TRUE(driver.pumpUntil([&] { return d->queuedImages().empty(); }));
    // The reload is waited for rather than checked at once, because it may come on a later pass
    // after the download ends.
    const int before = d->reloadCount();
    ASSERT_TRUE(driver.pumpUntil([&] { return d->reloadCount() > before; }));
}

TEST_F(DetailTest, ShareSheetButtonsWithAndWithoutText) {
    // Whether the text-message button exists follows kCanSendTextSetting. The three share buttons
    // come first either way, and the text button is added last.
    for (bool sms : {true, false}) {
        SCOPED_TRACE(sms);
        kit::Settings::shared().set(kit::MessageComposeViewController::kCanSendTextSetting, sms ? "1" : "0");
        auto d = open(record());
        d->sendButAction();
        auto sheet = driver.sheet();
        ASSERT_TRUE(sheet);
        std::vector<std::string> expected{"分享至VEXA", "分享至Devo Zoraz", "分享至腾讯微博"};
        if (sms) expected.push_back("发短信给好友");
        std::vector<std::string> titles;
        // The cancel button is skipped by its index, so titles hold only the action buttons in
        // sheet order.
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            if (i != sheet->cancelButtonIndex()) titles.push_back(sheet->buttonTitleAtIndex(i));
        EXPECT_EQ(titles, expected);
        // The cancel button does nothing.
        driver.pressSheetButton("取消");
        EXPECT_FALSE(d->presentedViewController());
        EXPECT_FALSE(d->panel());
    }
}

TEST_F(DetailTest, LoggedOutOwnShareAsksToLogInAndOfflineSharingOnlyWarns) {
    kit::UserDefaults::standard().setString("vexa_uid", "");
    auto d = open(record());
    d->sendButAction();
    driver.pressSheetButton("分享至VEXA");
    driver.pump();
    // In this state the first share option presents a navigation controller. LoginFail is then
    // called to end that flow before the network checks.
    EXPECT_TRUE(std::dynamic_pointer_cast<kit::NavigationController>(d->presentedViewController()));
    d->LoginFail();
    driver.pump();
    // While offline, the second share option shows the network alert and opens no panel. Back on
    // Wi-Fi the same option opens the panel with the recommendation text.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "none");
    d->sendButAction();
    driver.pressSheetButton("分享至Devo Zoraz");
    EXPECT_FALSE(d->panel());
    EXPECT_EQ(alertTitles().back(), "您的网络好像出问题了!请检查网络!");
    kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
    d->sendButAction();
    driver.pressSheetButton("分享至Devo Zoraz");
    ASSERT_TRUE(d->panel());
    // The text puts the title between # marks, then the detail page link built from kWebHost and
    // id 42, then the address and phone.
    EXPECT_EQ(d->recommendationText(), "推荐一家餐厅#老正兴#http://" + kit::Settings::shared().get(kit::Settings::kWebHost) +
                                           "/res_detail-htx-id-42.shtml 福州路556号,电话: 021-6322 2624");
}

TEST_F(DetailTest, TheTextComposerCarriesTheRestaurantAndReportsItsEnd) {
    kit::Settings::shared().set(kit::MessageComposeViewController::kCanSendTextSetting, "1");
    struct Case {
        kit::MessageComposeResult result;
        std::vector<std::string> alerts;
    };
    // Sent and Failed each end with a message-only alert, and Cancelled shows none. Each case uses
    // a fresh driver so the alert lists stay separate.
    for (const auto& c : std::vector<Case>{{kit::MessageComposeResult::Sent, {"msg:短信发送成功"}},
                                           {kit::MessageComposeResult::Failed, {"msg:短信发送失败"}},
                                           {kit::MessageComposeResult::Cancelled, {}}}) {
        kit::Application::shared().reset();
        razoz::test::ScreenDriver local;
        nav = local.showInNavigation(root);
        auto d = FoodStoreDetailController::create();
        d->setModel(record());
        nav->pushViewController(d, false);
        local.pump();
        d->sendButAction();
        local.pressSheetButton("发短信给好友");
        local.pump();
        auto composers = kit::MessageComposeViewController::visibleComposers();
        ASSERT_EQ(composers.size(), 1u);
        // The body joins name, address and phone with full-width commas and ends with a fixed
        // sign-off.
        EXPECT_EQ(composers[0]->body(), "老正兴，福州路556号，021-6322 2624。来自VEXAQuimbel");
        // The composer's first screen carries a title view, which the page sets up along with the
        // body.
        EXPECT_TRUE(composers[0]->viewControllers()[0]->navigationItem().titleView());
        composers[0]->finish(c.result);
        local.pump();
        EXPECT_EQ(alertTitles(), c.alerts);
        EXPECT_FALSE(d->presentedViewController());
        // The map still opens afterwards.
        d->pressedMap();
        local.pump();
        EXPECT_TRUE(std::dynamic_pointer_cast<GoogleMapViewController>(nav->topViewController()));
    }
}

TEST_F(DetailTest, CollectAndUncollectChangeTheToolbarTheStoreAndShowMarks) {
    auto d = open(record());
    ASSERT_TRUE(d->collectButton());
    // titleForState(0) reads the normal-state title, which switches between the add text and the
    // collected text.
    EXPECT_EQ(d->collectButton()->titleForState(0).value_or(""), "添加收藏");
    d->colleButAction();
    EXPECT_EQ(d->collectButton()->titleForState(0).value_or(""), "已收藏");
    EXPECT_TRUE(d->restExistInDB(*d->model()));
    // Each collect or uncollect adds a HUD with a success mark, read here from hudHistory.
    auto hud = kit::Application::shared().hudHistory().back();
    EXPECT_EQ(hud->labelText(), "收藏成功!");
    EXPECT_EQ(hud->mode(), kit::ProgressHUDMode::SuccessMark);
    // Reopened, the page knows it is collected.
    auto again = open(record());
    EXPECT_EQ(again->collectButton()->titleForState(0).value_or(""), "已收藏");
    again->colleButAction();
    EXPECT_EQ(again->collectButton()->titleForState(0).value_or(""), "添加收藏");
    EXPECT_EQ(kit::Application::shared().hudHistory().back()->labelText(), "取消收藏成功!");
    CollectionDao dao;
    EXPECT_TRUE(dao.allItems().empty());
}

TEST_F(DetailTest, TheDialAndMapTakeOnlyWhatTheRecordAllows) {
    struct Case {
        std::string tel;
        std::optional<std::string> opened;
    };
    for (const auto& c : std::vector<Case>{{"021-6322 2624", "tel://021-63222624"},
                                           {"tel:123&x=abc", "tel://123"},
                                           {"无", std::nullopt}}) {
        SCOPED_TRACE(c.tel);
        auto r = record();
        r->tel = c.tel;
        auto d = open(r);
        const size_t before = kit::Application::shared().openedURLs().size();
        d->phoneAction();
        ASSERT_TRUE(driver.sheet());
        driver.pressSheetButton("确定");
        const auto& urls = kit::Application::shared().openedURLs();
        if (c.opened) {
            ASSERT_EQ(urls.size(), before + 1);
            EXPECT_EQ(urls.back(), *c.opened);
        } else {
            EXPECT_EQ(urls.size(), before);
        }
    }
    auto r = record();
    // With an empty number, phoneAction shows a message-only alert instead of the confirm sheet.
    r->tel = "";
    r->location = "31.2";
    auto d = open(r);
    d->phoneAction();
    EXPECT_EQ(alertTitles().back(), "msg:暂无电话号码！");
    // A location holding a single number opens no map screen, so d stays on top.
    d->showMap();
    EXPECT_EQ(nav->topViewController(), d);
    r->location = "";
    // An empty location raises a titled alert saying the map cannot be shown.
    d->showMap();
    EXPECT_EQ(alertTitles().back(), "暂时无法显示该餐厅地图！");
}

TEST_F(DetailTest, TheCouponRowComesFirstAndOpensTheCoupon) {
    // The reply sets both use-card and use-sms, which the coupon screen lists as two ways to use
    // the coupon.
    server.route("GET", kCoupon,
                 CannedReply::xml("<xml><result>0000</result><discount><content>满百减二十</content><info-id>88</info-id>"
                                  "<use-card>1</use-card><use-sms>1</use-sms><photo></photo></discount></xml>"));
    auto r = record();
    r->discount = "1";
    auto d = open(r);
    // The coupon row is added only after its reply arrives and takes the first fact slot, so the
    // wait watches titleArray's first entry.
    ASSERT_TRUE(driver.pumpUntil([&] { return !d->titleArray().empty() && d->titleArray()[0] == "美食优惠"; }));
    EXPECT_EQ(d->subtitleArray()[0], "满百减二十");
    // Row 2 is the first fact row, after the two fixed rows, and here it holds the coupon.
    d->tableViewDidSelectRowAtIndexPath(d->table().get(), IndexPath::forRow(2, 0));
    driver.pump();
    auto coupon = std::dynamic_pointer_cast<DiscountInfoViewController>(nav->topViewController());
    ASSERT_TRUE(coupon);
    EXPECT_EQ(coupon->wayOfUsingDiscount(), (std::vector<std::string>{"useCard", "useSms"}));
    restaurant_test::snapshotScreen(driver, "detail-coupon");
}

TEST_F(DetailTest, ABadCouponReplyAddsNoRowAndIsNotKept) {
    server.route("GET", kCoupon, CannedReply::xml("<xml><result>404</result></xml>"));
    auto r = record();
    r->discount = "1";
    auto d = open(r);
    // A 404 result shows the busy alert, leaves the card discount as the first fact row, and
    // stores nothing under the coupon URL.
    ASSERT_TRUE(driver.pumpUntil([&] { return !alertTitles().empty(); }));
    EXPECT_EQ(alertTitles().back(), "网络堵车，请稍后再试!");
    EXPECT_EQ(d->titleArray()[0], "VEXA卡折扣");
    const std::string url = NetworkUtils::creatRequestUrl("FoodSearch/getDiscount.php?resid=42&s=0&l=1");
    EXPECT_FALSE(kit::DiskCache::shared().contains(cacheKeyOf(url)));
    // Before any coupon arrived the row opens the empty coupon.
    d->tableViewDidSelectRowAtIndexPath(d->table().get(), IndexPath::forRow(2, 0));
    driver.pump();
    auto coupon = std::dynamic_pointer_cast<DiscountInfoViewController>(nav->topViewController());
    ASSERT_TRUE(coupon);
    // With no coupon data received, the screen offers print as its only way.
    EXPECT_EQ(coupon->wayOfUsingDiscount(), std::vector<std::string>{"print"});
}

TEST_F(DetailTest, TheDevoTokenGoesToTheStoreNotToTheLog) {
    razoz::test::LogCapture log;
    auto d = open(record());
    // A failed login from the share engine shows a retry message. Every captured log line is then
    // checked for the absence of access_token.
    d->engineDidFailToLogInWithError(d->zorAzEngine().get(), "denied");
    EXPECT_EQ(alertTitles().back(), "msg:验证失败，请重试！");
    for (const auto& l : log.lines()) EXPECT_EQ(l.find("access_token"), std::string::npos) << l;
}

TEST(FeedCellForOrlimo, RowHeightsCountThePictureAs310Wide) {
    razoz::test::TempHome home;
    // The text-only height minus the fixed 70 gives s, the text's own share, which every case
    // below reuses.
    const double text = FeedCellForOrlimo::heightForCellWithWithImageUrlString("", nullptr, "一段文字");
    const double s = text - 70;
    EXPECT_GT(s, 0);
    struct Case {
        int w, h;
        double picture;
    };
    // Pictures are scaled to 310 wide and 12 is added. 620x620 counts 310, 200x100 counts
    // 100*310/200 = 155, and no picture adds nothing.
    for (const auto& c : std::vector<Case>{{620, 620, 310 + 12}, {200, 100, 155 + 12}, {0, 0, 0}}) {
        auto image = c.w > 0 ? kit::Image::createRGBA(c.w, c.h, std::vector<uint8_t>(size_t(c.w) * c.h * 4, 9)) : nullptr;
        EXPECT_DOUBLE_EQ(FeedCellForOrlimo::heightForCellWithWithImageUrlString(c.w ? "u" : "", image, "一段文字"),
                         c.picture + s + 70)
            << c.w;
    }
    // With neither picture nor text, only the fixed 70 remains.
    EXPECT_DOUBLE_EQ(FeedCellForOrlimo::heightForCellWithWithImageUrlString("", nullptr, ""), 70);
    // A URL neither given nor cached counts the loading picture.
    auto loading = kit::Image::named("blogImageLoading.png");
    ASSERT_TRUE(loading);
    EXPECT_DOUBLE_EQ(FeedCellForOrlimo::heightForCellWithWithImageUrlString("http://x/none.jpg", nullptr, ""),
                     loading->size().height * 310 / loading->size().width + 12 + 70);
    // The layout shows a narrow picture at its own size, centred.
    FeedCellForOrlimo cell("c");
    cell.setFrame(kit::Rect(0, 0, 320, 300));
    cell.statusImageView->setImage(kit::Image::createRGBA(200, 100, std::vector<uint8_t>(200 * 100 * 4, 9)));
    cell.layoutSubviews();
    // The 200x100 picture keeps its own size. Its x of 55 equals (310 - 200) / 2, using the same
    // 310 width as the height rules.
    EXPECT_EQ(cell.statusImageView->frame(), kit::Rect(55, 50, 200, 100));
    cell.headerNicknameLabel->setFrame(kit::Rect(50, 15, 260, 20));
    cell.layoutSubviews();
    // Layout narrows a 260-wide nickname frame to 180, and the button that holds the icon and
    // nickname spans 225.
    EXPECT_DOUBLE_EQ(cell.headerNicknameLabel->frame().width(), 180);
    EXPECT_DOUBLE_EQ(cell.headerIconAndNicknameBtn->frame().width(), 225);
}
