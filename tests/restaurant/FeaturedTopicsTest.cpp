/*
 * Drives the featured-topics list and a single topic's page against a canned local server, using
 * the shared search-screens fixture. topics and items build the XML replies for the list and the
 * page. Each fixture's open helper sets the city or topic id, shows the screen in a navigation
 * controller, and pumps once so the first request can go out. The list tests cover paging at the
 * total's edge, the two notices, the district and area wheels and the sheets that hold them, a
 * stale reply, and offline paging. The page tests cover paging, the cut share text, the type sizes
 * and the share sheet.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/FashFoodDetailViewController.h"
#include "Classes/restaurant/FashionFoodViewController.h"
#include "Classes/widgets/MoreTableCell.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/restaurant/SearchScreensFixture.h"

using namespace search_screens;

namespace {

const std::string kList = "/dedide/dodoziva/MobileAPI/FoodSearch/discover_list_ss.php";
const std::string kContent = "/dedide/dodoziva/MobileAPI/FoodSearch/get_res_fresh_topic_content.php";

// Numbers topics first+1 through first+count. For example, topics(10, 1, 1) gives the single topic
// titled 专题11, with total 1.
std::string topics(int first, int count, int total) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><total>" +
                    std::to_string(total) + "</total>";
    for (int i = first + 1; i <= first + count; ++i) {
        const std::string n = std::to_string(i);
        x += "<topic><id>" + n + "</id><title>专题" + n + "</title><top-image>http://127.0.0.1:1/t" + n +
             ".jpg</top-image><discription>d</discription><return-url>http://w/" + n + "</return-url></topic>";
    }
    return x + "</xml>";
}

// Repeats one text count times with empty images. total is given separately, so a reply can claim
// more items than it carries.
std::string items(int count, int total, const std::string& text = "第一段") {
    std::string x = "<xml><result>0000</result><total>" + std::to_string(total) + "</total><title>好吃的</title>";
    for (int i = 0; i < count; ++i) x += "<item><image></image><content>" + text + "</content></item>";
    return x + "</xml>";
}

class FeaturedTopicsTest : public SearchScreensTest {
protected:
    std::shared_ptr<FashionFoodViewController> open(const std::string& city) {
        app->currentCity = city;
        auto screen = std::make_shared<FashionFoodViewController>();
        nav = driver.showInNavigation(screen);
        driver.pump();
        return screen;
    }
    // True once both loading flags are off and total is positive, which means a first page has
    // landed.
    bool settled(const std::shared_ptr<FashionFoodViewController>& s) {
        return driver.pumpUntil([&] { return !s->isLoadingMore() && !s->isLoadingNew() && s->total() > 0; });
    }
};

}  // namespace

// For this city code the screen shows only the notice, with no refresh item and no table. It sends
// no list request even after another pump.
TEST_F(FeaturedTopicsTest, AnUnsupportedCityShowsOnlyTheNotice) {
    auto screen = open("101012001");
    EXPECT_NE(driver.findByText(FashionFoodViewController::kComingSoon), nullptr);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(screen->table(), nullptr);
    driver.pump();
    EXPECT_EQ(server.requestCount(kList), 0u);
}

TEST_F(FeaturedTopicsTest, LoadMoreAtTheTotalsBoundaryAndTheNextPagesQuery) {
    for (int total : {6, 7}) {
        SCOPED_TRACE(total);
        server.clearRequests();
        // The handler serves the page that starts at s, with min(6, total - s) topics, floored at
        // 0. For example, total 7 and s=6 gives one topic, numbered 7.
        server.handle("GET", kList, [total](const RecordedRequest& r) {
            const int s = std::stoi(r.param("s").value_or("0"));
            return CannedReply::xml(topics(s, std::max(0, std::min(6, total - s)), total));
        });
        auto screen = open("101003001");
        ASSERT_TRUE(driver.pumpUntil([&] { return screen->fashionArr().size() == 6; }));
        auto first = server.lastRequest();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->query, "cd=101003001&dish=&s=0&l=6");
        const int rows = screen->tableViewNumberOfRowsInSection(screen->table().get(), 0);
        // With total 6 the six topics are all the rows. With total 7 one extra row follows them,
        // until the seventh topic arrives and the count stays at 7.
        EXPECT_EQ(rows, total == 6 ? 6 : 7);
        // The row stops near its end.
        auto table = screen->table();
        // Scrolls to 300 points above the end of the content, clamped at 0 when the content is
        // short.
        table->setContentOffset(kit::Point(0, std::max(0.0, table->contentSize().height - 300)));
        screen->handleReqestMore(table.get());
        // Everything is already loaded, so asking for more starts no load.
        if (total == 6) {
            EXPECT_FALSE(screen->isLoadingMore());
            continue;
        }
        ASSERT_TRUE(driver.pumpUntil([&] { return screen->fashionArr().size() == 7; }));
        EXPECT_EQ(server.lastRequest()->query, "cd=101003001&dish=&s=6&l=6");
        EXPECT_EQ(screen->tableViewNumberOfRowsInSection(table.get(), 0), 7);
    }
}

// A reply with zero topics and total 0 unhides the no-content label.
TEST_F(FeaturedTopicsTest, NoTopicShowsTheNotice) {
    server.route("GET", kList, CannedReply::xml(topics(0, 0, 0)));
    auto screen = open("101003001");
    ASSERT_TRUE(driver.pumpUntil([&] { return !screen->nocontentLab()->isHidden(); }));
    EXPECT_NE(driver.findByText(FashionFoodViewController::kNoContent), nullptr);
}

// Row 0 of the district wheel is the whole city, under the city's key. Picking a district fills
// the area wheel, whose first row carries that district's own key and is preselected (pendingArea
// 0). Going back to row 0 clears the areas and sets pendingArea to -1.
TEST_F(FeaturedTopicsTest, TheDistrictWheelItsAreasAndCommits) {
    server.handle("GET", kList, [](const RecordedRequest&) { return CannedReply::xml(topics(0, 2, 2)); });
    auto screen = open(kCity);
    ASSERT_TRUE(settled(screen));
    auto& f = screen->filter();
    ASSERT_GT(f.districtArray.size(), 1u);
    EXPECT_EQ(f.districtArray[0].itemName, "全部地区");
    EXPECT_EQ(f.districtArray[0].itemId, kCity);

    // Tab 0 opens the location sheet; the picker exists only from this point on.
    screen->tabViewDidSelected(nullptr, 0);
    auto picker = screen->locationPickerView();
    ASSERT_NE(picker, nullptr);
    // A district loads its areas with "全部商区" first and preselects it.
    screen->pickerViewDidSelectRow(picker.get(), 1, 0);
    ASSERT_FALSE(f.areaArray.empty());
    EXPECT_EQ(f.areaArray[0].itemName, "全部商区");
    EXPECT_EQ(f.areaArray[0].itemId, f.districtArray[1].itemId);
    EXPECT_EQ(f.pendingArea, 0);
    // The whole city has no areas.
    screen->pickerViewDidSelectRow(picker.get(), 0, 0);
    EXPECT_TRUE(f.areaArray.empty());
    EXPECT_EQ(f.pendingArea, -1);

    // Cancel keeps the committed rows; "确定" with "全部商区" commits the district's key.
    screen->pickerViewDidSelectRow(picker.get(), 1, 0);
    // Cancel drops the pending district row 1 and keeps row 0 committed.
    screen->queltActionSheetCancel();
    EXPECT_EQ(f.districtSelectedIndex, 0);
    screen->tabViewDidSelected(nullptr, 0);
    // Reopening the sheet starts from the committed row, not from the row that was cancelled.
    EXPECT_EQ(f.pendingDistrict, 0);
    screen->pickerViewDidSelectRow(screen->locationPickerView().get(), 1, 0);
    // The requests are cleared right before the commit, so the single request counted is the one
    // the commit sends.
    server.clearRequests();
    screen->queltActionSheetDismiss();
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount(kList) == 1; }));
    EXPECT_EQ(server.lastRequest()->param("cd"), f.districtArray[1].itemId);
    EXPECT_EQ(screen->currentLocation(), f.districtArray[1].itemId);
    EXPECT_NE(driver.findByText(f.districtArray[1].itemName), nullptr);
}

// For both tabs, the sheet's bottom and its wheel's bottom both sit on the window's bottom, and
// the toolbar's height ends exactly where the wheel starts.
TEST_F(FeaturedTopicsTest, BothFilterSheetsEndWithTheirWheelOnTheWindowsBottomEdge) {
    server.handle("GET", kList, [](const RecordedRequest&) { return CannedReply::xml(topics(0, 2, 2)); });
    auto screen = open(kCity);
    ASSERT_TRUE(settled(screen));
    const kit::Rect window = driver.window().bounds();
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        screen->tabViewDidSelected(nullptr, tab);
        driver.layout();
        auto sheet = driver.sheet();
        ASSERT_NE(sheet, nullptr);
        auto wheel = tab == 0 ? screen->locationPickerView() : screen->dishPickerView();
        ASSERT_NE(wheel, nullptr);
        const kit::Rect w = wheel->convertRectTo(wheel->bounds(), &driver.window());
        EXPECT_EQ(w.maxY(), window.maxY()) << "the wheel's lowest row is on the screen";
        EXPECT_EQ(sheet->frame().maxY(), window.maxY());
        EXPECT_EQ(sheet->frame().y() + QueltActionSheet::kToolbarHeight, w.y()) << "the toolbar sits on the wheel";
        // A tap one row below the selection line turns the wheel, it does not land on the toolbar.
        const int before = wheel->selectedRowInComponent(0);
        // The tap lands 60 points in from the wheel's left and one row height below its middle,
        // which is the row under the selection line.
        driver.tapAt({w.x() + 60, w.y() + w.height() / 2 + wheel->rowHeightForComponent(0)});
        EXPECT_EQ(wheel->selectedRowInComponent(0), before + 1);
        // Tapping 取消 must close the sheet, so the next tab opens from a clean state.
        ASSERT_TRUE(driver.tapText("取消"));
        EXPECT_EQ(driver.sheet(), nullptr);
    }
}

TEST_F(FeaturedTopicsTest, AFilterChangeWhileAReplyIsOutNeverLandsTheOldReply) {
    // The first page is slow; the refresh's reply is quick and different.
    server.route("GET", kList,
                 std::vector<CannedReply>{CannedReply::xml(topics(0, 3, 3)).delayed(0.3), CannedReply::xml(topics(10, 1, 1))});
    auto screen = open(kCity);
    // The refresh is issued only once the first request is recorded, so the slow reply is really
    // still out.
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount(kList) == 1; }));
    screen->refresh();
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->fashionArr().size() == 1; }));
    // Turns the loop for 500 ms with a condition that is never true, which outlasts the first
    // reply's delay. The list must still hold only the refresh's topic.
    driver.pumpUntil([] { return false; }, std::chrono::milliseconds(500));
    ASSERT_EQ(screen->fashionArr().size(), 1u);
    EXPECT_EQ(screen->fashionArr()[0]->title, "专题11");
}

TEST_F(FeaturedTopicsTest, OfflineFurtherPageLeavesTheRowIdle) {
    // Every page claims 20 topics in all, so more pages always remain.
    server.handle("GET", kList, [](const RecordedRequest& r) {
        const int s = std::stoi(r.param("s").value_or("0"));
        return CannedReply::xml(topics(s, 6, 20));
    });
    auto screen = open(kCity);
    ASSERT_TRUE(settled(screen));
    setNetwork("none");
    auto table = screen->table();
    table->setContentOffset(kit::Point(0, table->contentSize().height));
    // With the network set to none, asking for more shows an alert and leaves the row idle.
    screen->handleReqestMore(table.get());
    EXPECT_FALSE(screen->isLoadingMore());
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->title(), "您的网络好像出问题了!请检查网络!");
}

// --- the topic page ---

namespace {

class TopicPageTest : public SearchScreensTest {
protected:
    // The load-more row's title, however far down the table it lies.
    static std::string moreRowTitle(FashFoodDetailViewController& page) {
        auto* tv = page.table().get();
        const int last = page.tableViewNumberOfRowsInSection(tv, 0) - 1;
        // Builds the last row's cell through the data source. When that row is not a
        // MoreTableCell, the cast yields null and the helper returns "<no row>".
        auto cell = std::dynamic_pointer_cast<MoreTableCell>(page.tableViewCellForRowAtIndexPath(tv, kit::IndexPath::forRow(last, 0)));
        return cell ? cell->title()->text() : std::string("<no row>");
    }
    // typeId is set before the page is shown, so the first request carries it.
    std::shared_ptr<FashFoodDetailViewController> open(const std::string& id) {
        auto page = std::make_shared<FashFoodDetailViewController>();
        page->typeId = id;
        nav = driver.showInNavigation(page);
        driver.pump();
        return page;
    }
};

}  // namespace

TEST_F(TopicPageTest, LoadMoreAtTheBoundary) {
    for (int total : {3, 4}) {
        SCOPED_TRACE(total);
        // Each total gets its own id, so the tid in the query tells the two runs apart.
        server.route("GET", kContent, CannedReply::xml(items(3, total)));
        auto page = open("t" + std::to_string(total));
        ASSERT_TRUE(driver.pumpUntil([&] { return page->fasDeArr().size() == 3; }));
        EXPECT_EQ(server.lastRequest()->query, "tid=t" + std::to_string(total) + "&s=0&l=3");
        // The table has one row more than the items even when all of them are loaded. A further
        // row, titled 显示更多, follows while total is greater than what has been loaded.
        EXPECT_EQ(page->tableViewNumberOfRowsInSection(page->table().get(), 0), total == 3 ? 4 : 5);
        if (total == 4) {
            EXPECT_EQ(moreRowTitle(*page), "显示更多");
            // The next reply carries the single remaining item; loadMore asks from s=3, with the
            // page size of 3.
            server.route("GET", kContent, CannedReply::xml(items(1, 4)));
            page->loadMore();
            ASSERT_TRUE(driver.pumpUntil([&] { return page->fasDeArr().size() == 4; }));
            EXPECT_EQ(server.lastRequest()->query, "tid=t4&s=3&l=3");
        }
    }
}

// Text of up to 80 UTF-16 units follows the title and "——" whole. Longer text is cut to 77 units
// and followed by "...". A pair that would cross unit 77 is left out whole: 76 units plus the pair
// would end at unit 78, so it is dropped, while 75 units plus the pair ends at exactly 77 and
// stays.
TEST_F(TopicPageTest, ShareTextCutsAt77Utf16UnitsPast80) {
    struct Case {
        std::string text, expected;
    };
    const std::string a80(80, 'a'), a81(81, 'a');
    const std::string pair = "\xF0\x9F\x8D\x9C";  // one character, two UTF-16 units
    const std::vector<Case> cases = {
        {a80, "T——" + a80},
        {a81, "T——" + std::string(77, 'a') + "..."},
        // 76 units, then a pair that would end at 78: the pair stays out whole.
        {std::string(76, 'a') + pair + std::string(10, 'b'), "T——" + std::string(76, 'a') + "..."},
        {std::string(75, 'a') + pair + std::string(10, 'b'), "T——" + std::string(75, 'a') + pair + "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(FashFoodDetailViewController::shareText("T", c.text), c.expected);
}

// Each step moves both sizes by 2, within a title range of 16 to 20 and a content range of 12 to
// 16. Three steps up stay at the 20/16 cap; three steps down go to 18/14, then 16/12, then stay
// there.
TEST_F(TopicPageTest, TypeSizesStepBetweenTheirBounds) {
    server.route("GET", kContent, CannedReply::xml(items(1, 1)));
    auto page = open("1");
    std::vector<std::pair<double, double>> seen;
    for (int i = 0; i < 3; ++i) {
        page->bigFontAction();
        seen.emplace_back(page->titleFont(), page->contentFont());
    }
    for (int i = 0; i < 3; ++i) {
        page->smallFontAction();
        seen.emplace_back(page->titleFont(), page->contentFont());
    }
    const std::vector<std::pair<double, double>> expected = {{20, 16}, {20, 16}, {20, 16},
                                                             {18, 14}, {16, 12}, {16, 12}};
    EXPECT_EQ(seen, expected);
}

// On a page with one item, none of the sheet's first three choices opens a panel or presents
// anything.
TEST_F(TopicPageTest, SharingNeedsTwoItemsAndALoggedOutShareOpensTheLogin) {
    server.route("GET", kContent, CannedReply::xml(items(1, 1)));
    auto page = open("one");
    ASSERT_TRUE(driver.pumpUntil([&] { return page->fasDeArr().size() == 1; }));
    page->sendButAction();
    ASSERT_NE(driver.sheet(), nullptr);
    EXPECT_EQ(driver.sheet()->buttonTitleAtIndex(driver.sheet()->firstOtherButtonIndex() + 1), "分享至Devo Zoraz");
    for (int b = 0; b < 3; ++b) page->actionSheetClickedButtonAtIndex(driver.sheet().get(), driver.sheet()->firstOtherButtonIndex() + b);
    EXPECT_EQ(page->panel(), nullptr);
    EXPECT_EQ(page->presentedViewController(), nullptr);

    // The second page is tried with an empty stored uid.
    kit::UserDefaults::standard().setString("vexa_uid", "");
    server.route("GET", kContent, CannedReply::xml(items(2, 2)));
    auto two = open("two");
    ASSERT_TRUE(driver.pumpUntil([&] { return two->fasDeArr().size() == 2; }));
    two->sendButAction();
    auto sheet = driver.sheet();
    ASSERT_NE(sheet, nullptr);
    // With two items, the first choice presents a controller instead of opening the panel.
    two->actionSheetClickedButtonAtIndex(sheet.get(), sheet->firstOtherButtonIndex());
    driver.pump();
    EXPECT_NE(two->presentedViewController(), nullptr);
    EXPECT_EQ(two->panel(), nullptr);
}

TEST_F(TopicPageTest, AnOfflineFurtherPageLeavesTheRowIdle) {
    // The reply claims 9 items in all but carries 3, so more remain.
    server.route("GET", kContent, CannedReply::xml(items(3, 9)));
    auto page = open("9");
    ASSERT_TRUE(driver.pumpUntil([&] { return page->fasDeArr().size() == 3; }));
    setNetwork("none");
    // Offline, loadMore leaves isMore off and shows an alert, and the last row still offers 显示更多.
    page->loadMore();
    EXPECT_FALSE(page->isMore());
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(moreRowTitle(*page), "显示更多");
}
