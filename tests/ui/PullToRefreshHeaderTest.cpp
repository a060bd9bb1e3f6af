#include <gtest/gtest.h>

#include "kit/ui/PullToRefreshHeader.h"
#include "kit/ui/TableView.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// A list owner as screens are: passes scrolls and drag ends to the header, answers it.
struct Owner : TableViewDataSource, TableViewDelegate, PullToRefreshHeaderDelegate {
    std::shared_ptr<PullToRefreshHeader> header;
    int rows = 3;
    int triggered = 0;
    bool loading = false;
    std::vector<PullRefreshState> seen;  // states while the finger is down

    int tableViewNumberOfRowsInSection(TableView*, int) override { return rows; }
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView*, const IndexPath&) override {
        return std::make_shared<TableViewCell>();
    }
    void scrollViewDidScroll(ScrollView* sv) override {
        header->scrollViewDidScroll(sv);
        if (sv->isDragging() && (seen.empty() || seen.back() != header->state())) seen.push_back(header->state());
    }
    void scrollViewDidEndDragging(ScrollView* sv, bool) override { header->scrollViewDidEndDragging(sv); }

    void pullToRefreshHeaderDidTriggerRefresh(PullToRefreshHeader*) override {
        ++triggered;
        loading = true;
    }
    bool pullToRefreshHeaderIsLoading(PullToRefreshHeader*) override { return loading; }
};

struct PullToRefreshHeaderTest : ::testing::Test {
    ManualClock clock;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 320, 416));

    void SetUp() override {
        table->setAlwaysBounceVertical(true);
        table->setDataSource(owner);
        table->setDelegate(owner);
        owner->header = std::make_shared<PullToRefreshHeader>(Rect(0, -416, 320, 416));
        owner->header->setDelegate(owner);
        table->addSubview(owner->header);
        driver.window().addSubview(table);
        table->reloadData();
    }
    // Pulls the list down by `by` points and lets go.
    void pull(double by) {
        owner->seen.clear();
        driver.drag(table.get(), 0, -by);
        driver.pump();
    }
};

using States = std::vector<PullRefreshState>;

}  // namespace

TEST_F(PullToRefreshHeaderTest, ReleasingPastTheTriggerDistanceStartsOneLoad) {
    struct Case {
        double pull;
        bool alreadyLoading;
        int triggered;
        PullRefreshState after;
        States whileDragging;
    };
    const Case cases[] = {
        {40, false, 0, PullRefreshState::Normal, {PullRefreshState::Normal}},
        {64, false, 0, PullRefreshState::Normal, {PullRefreshState::Normal}},
        // Exactly 65 triggers on release, though it never armed while moving.
        {65, false, 1, PullRefreshState::Loading, {PullRefreshState::Normal}},
        {120, false, 1, PullRefreshState::Loading, {PullRefreshState::Normal, PullRefreshState::Pulling}},
        // The owner is loading already (a first page): the pull neither arms nor triggers.
        {120, true, 0, PullRefreshState::Normal, {PullRefreshState::Normal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pull);
        owner->triggered = 0;
        owner->loading = c.alreadyLoading;
        owner->header->setState(PullRefreshState::Normal);
        pull(c.pull);
        EXPECT_EQ(owner->triggered, c.triggered);
        EXPECT_EQ(owner->header->state(), c.after);
        EXPECT_EQ(owner->seen, c.whileDragging);
        if (c.after == PullRefreshState::Loading) {
            // The inset holds the header in view while the load runs.
            EXPECT_EQ(table->contentInset().top, PullToRefreshHeader::kTriggerDistance);
            EXPECT_EQ(table->contentOffset().y, -PullToRefreshHeader::kTriggerDistance);
            EXPECT_NE(driver.findByText("加载中..."), nullptr);
            owner->header->scrollViewDataSourceDidFinishedLoading(table.get());
            driver.pump();
            owner->loading = false;
        }
        EXPECT_EQ(table->contentInset().top, 0);
        EXPECT_EQ(table->contentOffset().y, 0);
        EXPECT_EQ(owner->header->statusText(), "下拉可以刷新");
    }
}

TEST_F(PullToRefreshHeaderTest, ASecondPullWhileLoadingDoesNotTriggerAgain) {
    pull(100);
    ASSERT_EQ(owner->triggered, 1);
    pull(100);
    EXPECT_EQ(owner->triggered, 1);
    EXPECT_EQ(owner->header->state(), PullRefreshState::Loading);
    // Scrolling the list up over the header lets the inset shrink with it.
    table->setContentOffset({0, -20});
    EXPECT_EQ(table->contentInset().top, 20);
}

TEST_F(PullToRefreshHeaderTest, MovingBackAboveTheDistanceDisarmsBeforeRelease) {
    // A finger that goes down past the distance, comes back up and lets go.
    Window& w = driver.window();
    w.touchBegan(42, {160, 50});
    for (double y = 60; y <= 200; y += 10) w.touchMoved(42, {160, y});
    EXPECT_EQ(owner->header->state(), PullRefreshState::Pulling);
    EXPECT_EQ(owner->header->statusText(), "松开即可刷新");
    for (double y = 190; y >= 80; y -= 10) w.touchMoved(42, {160, y});
    EXPECT_EQ(owner->header->state(), PullRefreshState::Normal);
    w.touchEnded(42, {160, 80});
    driver.pump();
    EXPECT_EQ(owner->triggered, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(PullToRefreshHeaderTest, LastUpdatedComesFromTheDelegateWhenLoadingFinishes) {
    const Clock::TimePoint start = clock.now();
    EXPECT_EQ(owner->header->lastUpdated(), std::nullopt);  // no delegate when it was made
    pull(100);
    clock.advance(seconds(90));
    owner->header->scrollViewDataSourceDidFinishedLoading(table.get());
    ASSERT_TRUE(owner->header->lastUpdated().has_value());
    EXPECT_EQ(*owner->header->lastUpdated(), start + seconds(90));
    EXPECT_EQ(owner->header->lastUpdatedText().rfind("最后更新: 2013-03-0", 0), 0u) << owner->header->lastUpdatedText();

    // Without a delegate there is no time to show.
    owner->header->setDelegate({});
    owner->header->refreshLastUpdatedDate();
    EXPECT_EQ(owner->header->lastUpdatedText(), "");
}
