/*
 * Drives MainViewController through the shared search-screens fixture, which provides the server,
 * driver, navigation, app state, recorded events and alert titles. The tests cover the city title
 * and module grid, each module's screen, the city picker and post button, the location offer, and
 * the search bar: stored words, typed searches, paged suggestions, late pages and unusable
 * replies. open() builds a new home each time, shows it in a navigation controller and pumps once
 * so its appearance work runs. The small helpers read the word table's rows and cells. TearDown
 * resets the shared location simulator before the base teardown, so a disabled service does not
 * carry into the next test.
 */
#include <gtest/gtest.h>

#include "Classes/community/NewZorazReviewViewController.h"
#include "Classes/posting/SendBlogStyleViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/restaurant/CityViewController.h"
#include "Classes/restaurant/FashionFoodViewController.h"
#include "Classes/restaurant/MainViewController.h"
#include "Classes/restaurant/NearViewController.h"
#include "Classes/restaurant/SearchViewController.h"
#include "Classes/restaurant/model/SearchRecordDao.h"
#include "Classes/widgets/Banner.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/UserLocationManager.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/location/LocationManager.h"
#include "tests/restaurant/SearchScreensFixture.h"

using namespace search_screens;

namespace {

// home is replaced by every open(), and tests that call open() in a loop get a new screen and
// navigation each time.
class MainViewTest : public SearchScreensTest {
protected:
    std::shared_ptr<MainViewController> home;

    void SetUp() override {
        SearchScreensTest::SetUp();
        // The city offer of the location service is not what these tests look at.
        UserLocationManager::sharedInstance()->setAlertTimes(1);
    }
    void TearDown() override {
        // The simulator is shared, so settings such as disabled services would otherwise outlive
        // the test.
        kit::LocationSimulator::shared().reset();
        SearchScreensTest::TearDown();
    }

    void open() {
        home = std::make_shared<MainViewController>();
        nav = driver.showInNavigation(home);
        driver.pump();
    }
    int wordRows() { return home->tableView()->numberOfRowsInSection(0); }
    std::string wordLabel(int row) {
        auto cell = home->tableViewCellForRowAtIndexPath(home->tableView().get(), {0, row});
        if (auto more = std::dynamic_pointer_cast<MoreTableCell>(cell)) return "more:" + more->title()->text();
        auto* label = dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(100));
        return label ? label->text() : "<none>";
    }
    // The selection goes through the table's own path, as a user tap would, so the controller's
    // row handling runs.
    void tapWord(int row) { home->tableView()->userSelectedRow({0, row}); }
    // Both helpers null-check, because the word table or the cover may not exist yet. With no
    // stored words the cover shows and tableView() is empty.
    bool wordListShows() { return home->tableView() && !home->tableView()->isHidden(); }
    bool coverShows() { return home->custScroll() && !home->custScroll()->isHidden(); }
};

}  // namespace

// Four buttons are expected, each with index and tag equal to its position. They lie in two
// columns (x 27 and 176) and two rows (y 26 and 155), and the left column is wider (140 against
// 115).
TEST_F(MainViewTest, TitleShowsTheCityAndTheGridItsModules) {
    open();
    EXPECT_EQ(home->titleLab()->text(), "[广州站]");
    ASSERT_EQ(home->tab_btn().size(), 4u);
    const char* names[] = {"附近美食", "餐厅导航", "Fenwyr", "微博食评"};
    const kit::Rect frames[] = {{27, 26, 140, 120}, {176, 26, 115, 120}, {27, 155, 140, 120}, {176, 155, 115, 120}};
    for (int i = 0; i < 4; ++i) {
        const auto& b = home->tab_btn()[static_cast<size_t>(i)];
        EXPECT_EQ(b->modular->moduName, names[i]);
        EXPECT_EQ(b->index, i);
        EXPECT_EQ(b->tag(), i);
        EXPECT_EQ(b->frame(), frames[i]);
    }
    EXPECT_EQ(home->helpTableView()->tableHeaderView(), home->layoutView());
    EXPECT_EQ(Banner::currentBanner().screen(), home);
    EXPECT_EQ(Banner::currentBanner().aidKey(), "2235");

    // The grid is made again at each appearance, not added to.
    nav->pushViewController(std::make_shared<kit::ViewController>(), false);
    nav->popViewController(false);
    driver.pump();
    EXPECT_EQ(home->tab_btn().size(), 4u);
    EXPECT_EQ(home->layoutView()->subviews().size(), 4u);

    // Both of the test's strong references go before another screen is shown, so the checks see
    // whether the banner still points at the old home.
    home.reset();
    nav.reset();
    driver.show(std::make_shared<kit::ViewController>());
    EXPECT_FALSE(Banner::currentBanner().screen());
    EXPECT_EQ(Banner::currentBanner().aidKey(), "") << "the ad bar lets go of a home that went";
}

// With the city name cleared, the title asks for a city and no grid is built. Saving a city and
// appearing again then gives "[北京站]" and four modules.
TEST_F(MainViewTest, WithoutACityTheTitleAsksForOneAndNoModulesShow) {
    app->currentCityName.clear();
    open();
    EXPECT_EQ(home->titleLab()->text(), "城市");
    EXPECT_TRUE(home->tab_btn().empty());

    // A saved city is taken at the next appearance.
    UserLocationManager::sharedInstance()->saveCurrentCity("101010100", "北京");
    nav->pushViewController(std::make_shared<kit::ViewController>(), false);
    nav->popViewController(false);
    driver.pump();
    EXPECT_EQ(home->titleLab()->text(), "[北京站]");
    EXPECT_EQ(home->tab_btn().size(), 4u);
}

TEST_F(MainViewTest, EachModuleOpensItsScreen) {
    // The search page and the nearby list ask the service as they open: good, empty replies,
    // so that no failure alert of theirs covers the home page whenever a reply lands.
    server.route("GET", kHotInfo,
                 CannedReply::xml("<xml><result>0000</result><loction><item><key>1</key><name>区</name></item>"
                                  "</loction><dish/></xml>"));
    server.route("GET", "/dedide/dodoziva/MobileAPI/FoodSearch/res_by_gps.php",
                 CannedReply::xml("<xml><result>0000</result><total>0</total></xml>"));
    server.route("GET", "/dedide/dodoziva/MobileAPI/FoodSearch/discover_list_ss.php",
                 CannedReply::xml("<xml><result>0000</result><total>0</total></xml>"));
    server.route("GET", "/dedide/dodoziva/API/tam_sel/food_res_grade_commend_list.php",
                 CannedReply::xml("<xml><result>0000</result><total>0</total></xml>"));
    open();
    // Each case holds a grid index, a test for the pushed screen and the event id that the tap
    // should record.
    const struct {
        int index;
        std::function<bool(const kit::ViewControllerPtr&)> opened;
        int event;
    } cases[] = {
        {0,
         [](const kit::ViewControllerPtr& vc) {
             auto near = std::dynamic_pointer_cast<NearViewController>(vc);
             return near && near->currentVouch == "0" && near->currentVouchName == "按距离排序";
         },
         109074},
        {1, [](const kit::ViewControllerPtr& vc) { return bool(std::dynamic_pointer_cast<SearchViewController>(vc)); },
         109059},
        {2,
         [](const kit::ViewControllerPtr& vc) { return bool(std::dynamic_pointer_cast<FashionFoodViewController>(vc)); },
         109097},
        {3,
         [](const kit::ViewControllerPtr& vc) {
             auto feed = std::dynamic_pointer_cast<NewZorazReviewViewController>(vc);
             return feed && feed->cityKey() == kCity && feed->refreshRequested();
         },
         109060},
    };
    std::vector<int> expectedEvents;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // The home settles first (the pop's and the ad bar's animations end on later turns).
        ASSERT_TRUE(driver.pumpUntil([&] { return driver.tap(home->tab_btn()[static_cast<size_t>(c.index)].get()); }));
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        EXPECT_TRUE(c.opened(nav->topViewController()));
        EXPECT_TRUE(nav->lastTransitionAnimated());
        // Only the tapped button is highlighted; the other three are not.
        for (size_t i = 0; i < home->tab_btn().size(); ++i)
            EXPECT_EQ(home->tab_btn()[i]->isHighlighted(), int(i) == c.index);
        expectedEvents.push_back(c.event);
        // An unanimated pop leaves one controller, so the next case starts again from the home.
        nav->popViewController(false);
        driver.pump();
    }
    // One event per module, in tap order.
    EXPECT_EQ(events(), expectedEvents);
}

TEST_F(MainViewTest, TheCityTitleAndThePostButton) {
    open();
    // The city title presents a navigation controller modally, with a CityViewController on top
    // that has oneLocationCity set.
    home->titleAction();
    driver.pump();
    auto modal = std::dynamic_pointer_cast<kit::NavigationController>(home->presentedViewController());
    ASSERT_TRUE(modal);
    auto cities = std::dynamic_pointer_cast<CityViewController>(modal->topViewController());
    ASSERT_TRUE(cities);
    EXPECT_TRUE(cities->oneLocationCity);
    EXPECT_TRUE(home->lastPresentationAnimated());
    home->dismissViewController(false);
    driver.pump();

    // The source type and keyword are preset so the test can see zorazSend overwrite them: the
    // type becomes 3 and the keyword is emptied.
    ZorazShared::sharedData().setFoodSendSourceType(1);
    ZorazShared::sharedData().keyword = "earlier";
    home->zorazSend();
    EXPECT_TRUE(std::dynamic_pointer_cast<SendBlogStyleViewController>(nav->topViewController()));
    EXPECT_EQ(ZorazShared::sharedData().foodSendSourceType, 3);
    EXPECT_FALSE(ZorazShared::sharedData().keyword.has_value());
    EXPECT_EQ(events(), std::vector<int>{109110});
}

// SetUp's setAlertTimes(1) counts the offer as already made, so with services off the first open
// shows no alert. After resetting the count to 0, a second open shows the "请先打开定位服务" alert.
TEST_F(MainViewTest, TheCityIsLocatedOnlyWhileNoSwitchWasOffered) {
    kit::LocationSimulator::shared().setServicesEnabled(false);
    open();
    EXPECT_TRUE(alertTitles().empty()) << "an offer was made: no locating";

    UserLocationManager::sharedInstance()->setAlertTimes(0);
    open();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"请先打开定位服务"});
}

// Activation hides the navigation bar and shows the cancel button. With no stored words it shows
// the cover and no table. Once two words are stored, the newest comes first, followed by a clear
// row, which makes three rows.
TEST_F(MainViewTest, ActivatingTheSearchShowsStoredWordsOrTheCover) {
    open();
    home->searBar()->becomeFirstResponder();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(home->searBar()->showsCancelButton());
    EXPECT_TRUE(coverShows());
    EXPECT_FALSE(home->tableView());
    home->custScroll()->touchesBegan({}, {});  // a touch on the cover ends the search
    EXPECT_FALSE(coverShows());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_FALSE(home->searBar()->showsCancelButton());

    // Separate SearchRecordDao instances write to the same store, which the home reads the next
    // time it activates.
    SearchRecordDao().insert("川菜");
    SearchRecordDao().insert("火锅");
    home->searBar()->becomeFirstResponder();
    ASSERT_TRUE(wordListShows());
    EXPECT_TRUE(home->isSearRecord());
    ASSERT_EQ(wordRows(), 3);
    EXPECT_EQ(wordLabel(0), "火锅");
    EXPECT_EQ(wordLabel(1), "川菜");
    EXPECT_EQ(wordLabel(2), "清空搜索记录");

    // Cancel hides them and brings the navigation bar back.
    ASSERT_TRUE(driver.tap(home->searBar()->cancelButton()));
    EXPECT_FALSE(wordListShows());
    EXPECT_FALSE(nav->isNavigationBarHidden());

    // The last row forgets every stored word.
    home->searBar()->becomeFirstResponder();
    // Row 2 is the clear row in this two-word list. It empties both the store and the in-memory
    // array, and it hides the table.
    tapWord(2);
    EXPECT_TRUE(SearchRecordDao().allItems().empty());
    EXPECT_TRUE(home->searRecordArr().empty());
    EXPECT_FALSE(wordListShows());
}

// Opening a stored word does not move it: the stored order stays "火锅", "川菜". The bar is emptied
// and the navigation bar comes back.
TEST_F(MainViewTest, AStoredWordOpensItsListAndKeepsItsPlace) {
    SearchRecordDao().insert("川菜");
    SearchRecordDao().insert("火锅");
    open();
    home->searBar()->becomeFirstResponder();
    tapWord(1);  // "川菜", the older word
    auto list = topList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "川菜");
    EXPECT_TRUE(list->comeFromSearchBar());
    ASSERT_TRUE(waitForRequests(kSearch, 1));
    // The whole query is compared as one string, so parameter order and the gb18030 encoding of
    // the key both matter.
    EXPECT_EQ(server.requestsTo(kSearch).back().query,
              std::string("cd=") + kCity + "&key=" + gb18030("川菜") + "&s=0&l=10");
    EXPECT_EQ(SearchRecordDao().allItems(), (std::vector<std::string>{"火锅", "川菜"}));
    EXPECT_EQ(home->searBar()->text(), "");
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

// The space, "#" and "?" stay in the keyword unchanged and are encoded only in the query. The word
// is stored once.
TEST_F(MainViewTest, TheSearchButtonOpensTheListForTheTypedWord) {
    open();
    home->searBar()->becomeFirstResponder();
    home->searBar()->textField().setText("火锅 #1?");
    ASSERT_TRUE(driver.pressReturn());
    auto list = topList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentKeyword(), "火锅 #1?");
    EXPECT_EQ(list->currentCity(), kCity);
    ASSERT_TRUE(waitForRequests(kSearch, 1));
    EXPECT_EQ(server.requestsTo(kSearch).back().query,
              std::string("cd=") + kCity + "&key=" + gb18030("火锅 #1?") + "&s=0&l=10");
    EXPECT_EQ(SearchRecordDao().allItems(), std::vector<std::string>{"火锅 #1?"});

    // An empty bar searches nothing.
    nav->popViewController(false);
    home->searBar()->becomeFirstResponder();
    ASSERT_TRUE(driver.pressReturn());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// A total of 7 gives 7 suggestions plus a last row with an empty label. A total of 10 or 25 gives
// 10 suggestions plus a "显示更多" MoreTableCell, so the extra row appears only after a full page of
// ten. The suggestion keyword is percent-encoded as UTF-8, unlike the gb18030 key of the search
// request.
TEST_F(MainViewTest, SuggestionsOfferAFurtherPageOnlyAfterAFullOne) {
    const struct {
        int total;
        int rows;
        const char* lastRow;
    } cases[] = {{7, 8, ""}, {10, 11, "more:显示更多"}, {25, 11, "more:显示更多"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        server.handle("GET", kSuggest, suggestionPages(c.total));
        server.clearRequests();
        open();
        home->searBar()->becomeFirstResponder();
        ASSERT_TRUE(driver.type("川"));
        ASSERT_TRUE(driver.pumpUntil([&] { return !home->searRecordArr().empty(); }));
        EXPECT_TRUE(home->isSearch());
        ASSERT_TRUE(wordListShows());
        EXPECT_EQ(wordRows(), c.rows);
        EXPECT_EQ(wordLabel(0), "川店1");
        EXPECT_EQ(wordLabel(c.rows - 1), c.lastRow);
        EXPECT_EQ(server.requestsTo(kSuggest).front().query,
                  std::string("lid=") + kCity + "&keyword=%E5%B7%9D&s=0&l=10");
    }
    // The load-more row asks for the next ten.
    tapWord(10);
    EXPECT_EQ(wordLabel(10), "more:正在载入");
    ASSERT_TRUE(driver.pumpUntil([&] { return home->searRecordArr().size() == 20; }));
    EXPECT_EQ(server.requestsTo(kSuggest).back().param("s"), "10");
    EXPECT_FALSE(home->isLoadingMore());
}

// The first page answers at once and later pages are delayed by 0.5 s, so a suggestion can be
// chosen while page two is still in flight.
TEST_F(MainViewTest, ALateSuggestionPageNeverReachesTheList) {
    server.handle("GET", kSuggest, [](const RecordedRequest& r) {
        const bool later = r.param("s") != "0";
        return CannedReply::xml(suggestions("川", later ? 10 : 0, 10)).delayed(later ? 0.5 : 0);
    });
    open();
    home->searBar()->becomeFirstResponder();
    ASSERT_TRUE(driver.type("川"));
    ASSERT_TRUE(driver.pumpUntil([&] { return home->searRecordArr().size() == 10; }));
    tapWord(10);  // the next page is on its way...
    ASSERT_TRUE(waitForRequests(kSuggest, 2));
    // Row 3 is "川店4", since row 0 is "川店1".
    tapWord(3);   // ...when a suggestion is chosen
    auto list = topList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentKeyword(), "川店4");
    EXPECT_FALSE(home->isLoadingMore());
    // The loop waits until no request is in flight, and one more pump lets the delivered reply be
    // handled before the check.
    driver.pumpUntil([&] { return server.inFlight() == 0; });
    driver.pump();
    EXPECT_TRUE(home->searRecordArr().empty()) << "the late page was dropped";

    // New text after a dropped page replaces the list instead of adding to it.
    nav->popViewController(false);
    home->searBar()->becomeFirstResponder();
    // After the dropped page, the stored words hold only the chosen suggestion.
    EXPECT_EQ(home->searRecordArr(), std::vector<std::string>{"川店4"}) << "the chosen word was stored";
    ASSERT_TRUE(driver.type("川"));
    ASSERT_TRUE(driver.pumpUntil([&] { return home->searRecordArr().front() == "川店1"; }));
    EXPECT_EQ(home->searRecordArr().size(), 10u);
}

// Four unusable replies: a non-zero result code, a success code with no items, a body that is not
// XML, and an empty HTTP 500. Each must leave no suggestions and raise no alert.
TEST_F(MainViewTest, UnusableSuggestionRepliesEndTheSuggestionsQuietly) {
    const CannedReply replies[] = {
        CannedReply::xml("<xml><result>404</result></xml>"),
        CannedReply::xml("<xml><result>0000</result></xml>"),
        CannedReply::xml("not xml"),
        CannedReply::xml("", 500),
    };
    for (const auto& reply : replies) {
        server.route("GET", kSuggest, reply);
        server.clearRequests();
        open();
        home->searBar()->becomeFirstResponder();
        ASSERT_TRUE(driver.type("川"));
        ASSERT_TRUE(waitForRequests(kSuggest, 1));
        driver.pumpUntil([&] { return server.inFlight() == 0; });
        driver.pump();
        EXPECT_TRUE(home->searRecordArr().empty());
        EXPECT_TRUE(alertTitles().empty());
    }
}
