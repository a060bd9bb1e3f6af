// The paged photo strip's column reuse and the work detail screen.
#include <gtest/gtest.h>

#include <set>

#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/restaurant/ZuoPingDetailController.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "tests/restaurant/DetailFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

using namespace detail_test;

namespace {

// A data source of `columns` columns of `width` that counts the views it makes.
struct Columns : CustScrollViewDelegate {
    int columns = 0;
    double width = 265;
    // Counts the views created because the strip had none to reuse; the tests compare it with the
    // live count.
    int made = 0;
    int numberOfColumnInScrollView(UIScrollTableView*) override { return columns; }
    double scrollTableViewWidthForColumnIndex(UIScrollTableView*, int) override { return width; }
    // Tags each view with its column index, so `shownColumns` can check it is filed under that
    // index.
    kit::ViewPtr scrollTableViewCellForColumbAtIndex(UIScrollTableView* strip, int index) override {
        auto v = strip->dequeueReusableCellWithIndex(index);
        if (!v) {
            v = kit::View::make(kit::Rect());
            ++made;
        }
        v->setTag(index);
        return v;
    }
};

// The columns the live views show, by their place in the strip.
std::set<int> shownColumns(const UIScrollTableView& strip, double width) {
    // Checks that each live view is keyed by the column it shows and placed at `width * column`,
    // e.g. column 3 at x 795 for width 265. Returns the keys.
    std::set<int> out;
    for (const auto& [k, v] : strip.cellViewDic()) {
        EXPECT_EQ(v->tag(), k);
        EXPECT_DOUBLE_EQ(v->frame().x(), width * k) << k;
        out.insert(k);
    }
    return out;
}

// `photos` items with image URLs, then a last item whose image-url is empty. The default content
// starts with two line breaks.
std::string workXml(int photos, const std::string& content = "\n\n正文") {
    std::string x = "<xml><result>0000</result><blog><title>春日小馆</title><user-name>阿福</user-name><content>" + content +
                    "</content>";
    for (int i = 1; i <= photos; ++i)
        x += "<item><title>图" + std::to_string(i) + "</title><image-url>http://127.0.0.1:1/w" + std::to_string(i) +
             ".jpg</image-url></item>";
    return x + "<item><title>无图</title><image-url></image-url></item></blog></xml>";
}

}  // namespace

// A 320-wide strip of 265-wide columns keeps at most three live views, or fewer when there are
// fewer columns.
TEST(UIScrollTableView, NeverMoreViewsThanTheLiveCountWhileScrollingBothWays) {
    struct Case {
        int columns;
        size_t live;
    };
    for (const auto& c : std::vector<Case>{{1, 1}, {2, 2}, {5, 3}, {40, 3}}) {
        SCOPED_TRACE(c.columns);
        UIScrollTableView strip(kit::Rect(0, 0, 320, 255));
        auto source = std::make_shared<Columns>();
        source->columns = c.columns;
        strip.setDataSource(source);
        strip.reloadScrollView();
        EXPECT_EQ(strip.cellViewDic().size(), c.live);
        if (c.columns == 1) {
            // A single column is centred: (320 − 265) / 2 = 27.5.
            EXPECT_DOUBLE_EQ(strip.cellViewDic().at(0)->frame().x(), (320 - 265) / 2.0);
            EXPECT_DOUBLE_EQ(strip.contentSize().width, 330);
            continue;
        }
        // Forward to the end, one point at a time past each column's middle, and back.
        const double end = 265.0 * (c.columns - 1);
        // The step 13.25 is 265 / 20, so every tenth step lands exactly on a column's middle
        // (132.5, 397.5, …), the offset where views move.
        for (double x = 0; x <= end; x += 13.25) {
            strip.setContentOffset(kit::Point(x, 0));
            strip.scrollViewDidScroll();
            ASSERT_LE(strip.cellViewDic().size(), c.live);
        }
        const auto atEnd = shownColumns(strip, 265);
        // With more than three columns, the last column must be live at the far end.
        if (c.columns > 3) {
            EXPECT_EQ(*atEnd.rbegin(), c.columns - 1);
        }
        for (double x = end; x >= 0; x -= 13.25) {
            strip.setContentOffset(kit::Point(x, 0));
            strip.scrollViewDidScroll();
            ASSERT_LE(strip.cellViewDic().size(), c.live);
        }
        // After returning to 0, only the first columns are shown. `made` equal to the live count
        // shows that all the scrolling reused views and never created more.
        const std::set<int> home = c.live == 3 ? std::set<int>{0, 1, 2} : std::set<int>{0, 1};
        EXPECT_EQ(shownColumns(strip, 265), home);
        EXPECT_EQ(source->made, int(c.live));
    }
}

// The offset 397.5 is 1.5 × 265, the second column's middle. There, column 0's view moves to
// column 3; at 390 it moves back.
TEST(UIScrollTableView, FiveColumnsMoveTheFirstViewAtTheSecondColumnsMiddleAndBack) {
    UIScrollTableView strip(kit::Rect(0, 0, 320, 255));
    auto source = std::make_shared<Columns>();
    source->columns = 5;
    strip.setDataSource(source);
    strip.reloadScrollView();
    auto first = strip.cellViewDic().at(0);
    strip.setContentOffset(kit::Point(397.5, 0));
    strip.scrollViewDidScroll();
    EXPECT_EQ(shownColumns(strip, 265), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(strip.cellViewDic().at(3), first);
    strip.setContentOffset(kit::Point(390, 0));
    strip.scrollViewDidScroll();
    EXPECT_EQ(shownColumns(strip, 265), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(strip.cellViewDic().at(0), first);
    // A reload with the same count refills the held views where they are.
    strip.reloadScrollView();
    EXPECT_EQ(strip.cellViewDic().at(0), first);
    EXPECT_EQ(source->made, 3);
    // No column width: no live column and no division.
    source->width = 0;
    EXPECT_EQ(strip.getCellNumberForScreen(), 0);
    strip.setIsRefresh(true);
    strip.reloadScrollView();
    EXPECT_TRUE(strip.cellViewDic().empty());
}

TEST(ZuoPingDetail, ThePhotoLabelFollowsTheOffset) {
    struct Case {
        double x;
        int index;
    };
    // Worked offsets: 0 through 124 give photo 0, 125 and 265 give 1, 375 gives 2, and a negative
    // offset gives -1. Empty text measures 10 high.
    for (const auto& c : std::vector<Case>{{0, 0}, {124, 0}, {125, 1}, {265, 1}, {375, 2}, {-200, -1}})
        EXPECT_EQ(ZuoPingDetailController::photoIndexAt(c.x), c.index) << c.x;
    EXPECT_DOUBLE_EQ(ZuoPingDetailController::getCellHeight("", kit::Font::systemFont(14)), 10);
}

// Five photos plus the item without a picture. The second visit goes offline and must be answered
// from the cache.
TEST_F(DetailTest, AWorkShowsItsPhotosAndTextThenAnswersFromTheCacheOffline) {
    server.route("GET", kWork, CannedReply::xml(workXml(5)));
    auto work = std::make_shared<ZuoPing>();
    work->userid = "9";
    work->blogid = "7001";
    auto open = [&] {
        auto w = ZuoPingDetailController::create("ZuopingDetailViewController");
        w->setIsShopImg(false);
        // The entity in the shop name is decoded, as checked below.
        w->setShopName("老&amp;正兴");
        w->setModel(work);
        nav->pushViewController(w, false);
        driver.pump();
        return w;
    };
    auto w = open();
    // The detail model is set only once the reply has been parsed; the extra pump lets the strip
    // fill.
    ASSERT_TRUE(driver.pumpUntil([&] { return w->zpDetail() != nullptr; }));
    driver.pump();
    EXPECT_EQ(server.lastRequest()->param("aid"), "9");
    EXPECT_EQ(server.lastRequest()->param("bid"), "7001");
    EXPECT_EQ(w->zpArr().size(), 5u);  // the item without a picture is left out
    EXPECT_EQ(w->otherLabel()->text(), "图1(1/5)");
    EXPECT_EQ(w->contentLab()->text(), "\n正文");  // one leading line break dropped
    EXPECT_EQ(w->zpDetail()->shopName, "老&正兴");
    EXPECT_LE(w->strip()->cellViewDic().size(), 3u);
    w->strip()->setContentOffset(kit::Point(375, 0));
    w->scrollViewDidScroll(w->strip().get());
    EXPECT_EQ(w->otherLabel()->text(), "图3(3/5)");
    restaurant_test::snapshotScreen(driver, "work-detail");

    // With the network state "none", reopening must reuse the stored reply: the server still
    // counts one request.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "none");
    nav->popViewController(false);
    auto again = open();
    EXPECT_EQ(again->zpArr().size(), 5u);
    EXPECT_EQ(server.requestCount(kWork), 1u);
}

// Three replies that carry no work: an error result, a success result without a blog, and a body
// that is not XML. Each must raise the alert, leave the screen empty and store nothing.
TEST_F(DetailTest, AWorkReplyWithoutAWorkIsAFailureAndNotKept) {
    for (const std::string& body : {std::string("<xml><result>404</result></xml>"), std::string("<xml><result>0000</result></xml>"),
                                   std::string("not xml")}) {
        SCOPED_TRACE(body);
        // Clears the cache and the app state (including the alert history), so one body's alert or
        // stored reply cannot satisfy the next.
        kit::DiskCache::shared().clear();
        kit::Application::shared().reset();
        razoz::test::ScreenDriver local;
        nav = local.showInNavigation(root);
        server.route("GET", kWork, CannedReply::xml(body));
        auto w = ZuoPingDetailController::create("ZuopingDetailViewController");
        auto work = std::make_shared<ZuoPing>();
        work->blogid = "1";
        w->setModel(work);
        nav->pushViewController(w, false);
        ASSERT_TRUE(local.pumpUntil([&] { return !kit::Application::shared().alertHistory().empty(); }));
        EXPECT_EQ(kit::Application::shared().alertHistory().back()->title(), "网络堵车，请稍后再试!");
        EXPECT_TRUE(w->zpArr().empty());
        EXPECT_EQ(w->titleLabel()->text(), "");
        // `aid` is empty because this model sets no `userid`; the key is built from the same URL
        // the request used.
        const std::string url = NetworkUtils::creatRequestUrl("Blog/get_blog_info.php?aid=&bid=1");
        EXPECT_FALSE(kit::DiskCache::shared().contains(ImageCache::keyFor(url)));
    }
}
