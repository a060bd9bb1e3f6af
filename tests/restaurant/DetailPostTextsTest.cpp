// The restaurant page's post texts: a page larger than an ordinary one has them laid out on
// workers, nothing of them on the main thread, each row measured and shown as the main thread
// laid it out before; pages show in the order they were read, whatever their texts cost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/community/model/StringStyleContent.h"
#include "Classes/restaurant/FeedCellForOrlimo.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/PostTexts.h"
#include "tests/restaurant/DetailFixture.h"
#include "tests/support/LayoutWatch.h"

using namespace detail_test;

namespace {

// 20 KB of "<a" as the reply's XML carries it: no real post is this long, and it has no place to break.
std::string longText() {
    std::string s;
    for (int i = 0; i < 10000; ++i) s += "&lt;a";
    return s;
}

std::string page(int first, int count, int total, const std::string& text) {
    std::string x = "<xml><result>0000</result><total>" + std::to_string(total) + "</total>";
    for (int i = first; i < first + count; ++i)
        x += "<state><id>" + std::to_string(i) + "</id><user-id>9</user-id><user-name>会员</user-name><content>第" +
             std::to_string(i) + "条" + text + "</content><date>2013-03-01 11:00:00</date></state>";
    return x + "</xml>";
}

void showPostsTab(FoodStoreDetailController& d) {
    DRNButtonBar bar(std::vector<std::string>{"a", "b", "c"}, {}, kit::Rect(0, 0, 320, 50));
    bar.setSelectedIndex(1);
    d.valueChange(&bar);
}

size_t characters(const std::string& utf8) {
    size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

TEST_F(DetailTest, ALongPostsTextIsLaidOutOnAWorkerAndItsRowMeasuresAsBefore) {
    const std::string body = page(1, 2, 2, longText());
    ASSERT_GT(body.size(), PostTexts::kMadeHereBytes);
    server.route("GET", kPosts, CannedReply::xml(body));
    auto d = open(record());
    razoz::test::LayoutWatch watch;  // the main thread's layouts
    showPostsTab(*d);
    ASSERT_TRUE(driver.pumpUntil([&] { return d->commArr().size() == 2; }));
    d->table()->reloadData();
    driver.pump();
    // Names, times and the page's own rows; never a post's text.
    EXPECT_LT(watch.mostCharacters, 100u);

    const kit::IndexPath row = kit::IndexPath::forRow(2, 0);
    auto cell = std::dynamic_pointer_cast<FeedCellForOrlimo>(d->table()->cellForRowAtIndexPath(row));
    ASSERT_TRUE(cell);
    // The row at the height the main thread measured it before, from the same markup.
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "<a";
    const std::string markup = StringStyleContent::createContentWithKwdFlag(true, "第1条" + text, false);
    const double before = FeedCellForOrlimo::heightForCellWithWithImageUrlString("", nullptr, markup);
    EXPECT_EQ(d->tableViewHeightForRowAtIndexPath(d->table().get(), row), before);
    EXPECT_GT(before, 1000);
    // Shown bounded: what the layout was given, and laid out at the label's width.
    size_t shown = 0;
    for (const auto& f : cell->statusLabel->text().frames()) shown += characters(f.text);
    EXPECT_LE(shown, 8192u);
    EXPECT_EQ(cell->statusLabel->text().laidOutWidth(), 300);
    EXPECT_EQ(cell->statusLabel->frame().height(), before - 70);
}

TEST_F(DetailTest, PagesOfPostsShowInTheOrderTheyWereReadWhateverTheirTextsCost) {
    server.route("GET", kPosts, CannedReply::xml(postsXml(1, 0, 0)));
    auto d = open(record());
    showPostsTab(*d);
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount(kPosts) == 1 && !d->isRequestingPosts(); }));
    driver.pump();

    // A long page, then a short one whose texts are made at once: the short one waits its turn.
    ASSERT_TRUE(d->parseBlogXml(page(1, 3, 6, longText())));
    ASSERT_TRUE(d->parseBlogXml(page(4, 3, 6, "")));
    EXPECT_TRUE(d->commArr().empty());
    EXPECT_EQ(d->postsPagesWaiting(), 2u);
    ASSERT_TRUE(driver.pumpUntil([&] { return d->commArr().size() == 6; }));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d->commArr()[size_t(i)]->blogId.value_or(""), std::to_string(i + 1));
    EXPECT_EQ(d->postsPagesWaiting(), 0u);
    EXPECT_EQ(d->blogNum(), 3);
    EXPECT_EQ(d->total(), 6);
    // Every post row shows its own text.
    for (int i = 0; i < 6; ++i) {
        const double h = d->tableViewHeightForRowAtIndexPath(d->table().get(), kit::IndexPath::forRow(2 + i, 0));
        if (i < 3) EXPECT_GT(h, 1000) << i;
        else EXPECT_LT(h, 200) << i;
    }
}

TEST_F(DetailTest, NoFurtherPageIsAskedWhileAPageIsStillBeingLaidOut) {
    server.route("GET", kPosts, CannedReply::xml(page(1, 10, 30, "")));
    auto d = open(record());
    showPostsTab(*d);
    ASSERT_TRUE(driver.pumpUntil([&] { return d->commArr().size() == 10; }));
    const kit::IndexPath more = kit::IndexPath::forRow(12, 0);
    ASSERT_TRUE(std::dynamic_pointer_cast<MoreTableCell>(d->tableViewCellForRowAtIndexPath(d->table().get(), more)));
    server.clearRequests();

    // The second page came and is being laid out: neither the more row nor a drag past the end asks again.
    ASSERT_TRUE(d->parseBlogXml(page(11, 10, 30, longText())));
    ASSERT_EQ(d->postsPagesWaiting(), 1u);
    d->tableViewDidSelectRowAtIndexPath(d->table().get(), more);
    d->table()->setContentOffset(kit::Point{0, d->table()->contentSize().height});
    d->scrollViewDidEndDragging(d->table().get(), false);
    EXPECT_FALSE(d->isLoadingMore());
    ASSERT_TRUE(driver.pumpUntil([&] { return d->commArr().size() == 20; }));
    EXPECT_EQ(server.requestCount(kPosts), 0u);
}
