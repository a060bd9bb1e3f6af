/*
 * Exercises the tab strip and the check strip, two row widgets that ask a data source to build
 * each item by index and report taps to a delegate. The test owners record which indices were
 * asked for and which were selected, so each test checks the order of callbacks as well as the
 * resulting frames. Expected frames are plain arithmetic from the constructor's margin, gap and
 * default size. The tests pin down edge cases such as overlap after a partial rebuild, negative
 * title widths and data sources that answer nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/widgets/KWXCheckView.h"
#include "Classes/widgets/KWXTabView.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;

namespace {

// Answers every index with a tab of the given widths (0 = the strip's default).
struct TabOwner : KWXTabViewDataSource, KWXTabViewDelegate {
    std::vector<double> widths;
    // Every index the strip asked for, in order, so a test can see exactly which tabs a call
    // rebuilt.
    std::vector<int> asked;
    std::vector<int> selected;
    void tabViewItemForIndex(KWXTabView* tv, int index) override {
        asked.push_back(index);
        // An index past the end of widths, or a negative one cast to a huge size_t, falls back to
        // 0, which the strip treats as its default width.
        double w = size_t(index) < widths.size() ? widths[size_t(index)] : 0;
        tv->setTabTitle("tab" + std::to_string(index), nullptr, w, 0, index);
    }
    void tabViewDidSelected(KWXTabView*, int index) override { selected.push_back(index); }
};

// Frames come out in itemViews() iteration order, which the expected vectors below take to be
// index order.
std::vector<Rect> tabFrames(const KWXTabView& tv) {
    std::vector<Rect> out;
    for (const auto& [i, item] : tv.itemViews()) out.push_back(item->frame());
    return out;
}

}  // namespace

TEST(TabStrip, TabsSitSideBySideFromTheMarginsAndRebuildsShiftNothingElse) {
    // Read from the expected frames, the last four arguments act as default tab width 80, height
    // 40, left offset 10 and gap 2.
    auto tv = std::make_shared<KWXTabView>(Rect(0, 0, 320, 40), 80, 40, 10, 2);
    auto owner = std::make_shared<TabOwner>();
    owner->widths = {60, 0, 100};
    tv->setDataSource(owner);
    tv->setNumberOfTabs(3, 1);
    EXPECT_EQ(owner->asked, (std::vector<int>{0, 1, 2}));
    // x values: tab 0 at 10 with width 60; tab 1 at 10 + 60 + 2 = 72 with the default 80 because
    // its width is 0; tab 2 at 72 + 80 + 2 = 154 with width 100.
    EXPECT_EQ(tabFrames(*tv), (std::vector<Rect>{Rect(10, 0, 60, 40), Rect(72, 0, 80, 40), Rect(154, 0, 100, 40)}));
    EXPECT_EQ(tv->selectedIndex(), 1);
    // Each tab adds one subview and the strip holds nothing else.
    EXPECT_EQ(tv->subviews().size(), 3u);

    // Tab 0 alone rebuilt wider: tab 1 stays where it was and now overlaps.
    tv->setTabTitle("wide", nullptr, 90, 0, 0);
    // The rebuilt tab keeps x = 10 and takes width 90, so it now reaches 100 while tab 1 still
    // starts at 72.
    EXPECT_EQ(tv->itemViews().at(0)->frame(), Rect(10, 0, 90, 40));
    EXPECT_EQ(tv->itemViews().at(1)->frame(), Rect(72, 0, 80, 40));
    EXPECT_EQ(tv->subviews().size(), 3u) << "the old tab 0 left the strip";
    // Rebuilding from the left keeps them adjacent again.
    owner->widths = {90, 0, 100};
    tv->updateTabs();
    // Rebuilt from the left with tab 0 at 90: 10, 10 + 90 + 2 = 102, and 102 + 80 + 2 = 184.
    EXPECT_EQ(tabFrames(*tv), (std::vector<Rect>{Rect(10, 0, 90, 40), Rect(102, 0, 80, 40), Rect(184, 0, 100, 40)}));

    // Fewer tabs do not remove those already built; none or fewer build nothing.
    owner->asked.clear();
    // Only index 0 is asked for, yet items 1 and 2 stay in itemViews, so lowering the count never
    // shrinks the built set here.
    tv->setNumberOfTabs(1, 0);
    EXPECT_EQ(owner->asked, (std::vector<int>{0}));
    EXPECT_EQ(tv->itemViews().size(), 3u);
    owner->asked.clear();
    // A negative count asks the data source for nothing.
    tv->setNumberOfTabs(-2, 0);
    EXPECT_TRUE(owner->asked.empty());

    // setItem counts every earlier tab at the default width.
    tv->setItem(2, 30, 20);
    // x = 10 + 2 * 2 + 2 * 80 = 174: two gaps and two default widths, even though tab 0 is now 90
    // wide; the last two arguments become the width and height.
    EXPECT_EQ(tv->itemViews().at(2)->frame(), Rect(10 + 2 * 2 + 2 * 80, 0, 30, 20));
}

TEST(TabStrip, ADataSourceThatDoesNotAnswerLeavesTheStripEmpty) {
    // Silent overrides nothing, so no tab is ever set when the strip asks it for items.
    struct Silent : KWXTabViewDataSource {};
    auto tv = std::make_shared<KWXTabView>(Rect(0, 0, 320, 40));
    auto silent = std::make_shared<Silent>();
    tv->setDataSource(silent);
    tv->setNumberOfTabs(4, 0);
    EXPECT_TRUE(tv->itemViews().empty());
    // An empty weak pointer means no data source; building still runs and leaves the strip empty.
    tv->setDataSource(std::weak_ptr<KWXTabViewDataSource>());
    tv->setNumberOfTabs(4, 0);
    EXPECT_TRUE(tv->itemViews().empty());
}

TEST(TabStrip, TabLayoutKeepsLineAndMarkerAndANarrowTabGetsANegativeTitle) {
    KWXTabItemView tab(Rect(0, 0, 100, 50));
    tab.layoutIfNeeded();
    EXPECT_EQ(tab.itemButton()->frame(), Rect(0, 0, 100, 50));
    // The title starts 5 in and is 25 narrower than the tab: 100 - 25 = 75.
    EXPECT_EQ(tab.itemTitle()->frame(), Rect(5, 0, 75, 50));
    // The separator is 1 wide at the right edge (100 - 1 = 99) and inset 5 top and bottom: 50 - 10
    // = 40.
    EXPECT_EQ(tab.itemLine()->frame(), Rect(99, 5, 1, 40));
    // The marker is 16 square, 24 from the right edge (100 - 24 = 76) and centred vertically: (50
    // - 16) / 2 = 17.
    EXPECT_EQ(tab.itemSanjiao()->frame(), Rect(76, 17, 16, 16));
    EXPECT_FALSE(tab.itemLine()->isHidden());
    EXPECT_FALSE(tab.itemSanjiao()->isHidden());
    // The line is on top of everything.
    EXPECT_EQ(tab.subviews().back(), tab.itemLine());

    KWXTabItemView narrow(Rect(0, 0, 20, 50));
    narrow.layoutIfNeeded();
    // The same rule at width 20 gives 20 - 25 = -5, with no clamping at zero.
    EXPECT_EQ(narrow.itemTitle()->frame().width(), -5);
}

TEST(TabStrip, ATapTellsTheDelegateAndStoresTheIndexButRestylesNothing) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    auto tv = std::make_shared<KWXTabView>(Rect(0, 100, 320, 40), 80, 40, 0, 0);
    auto owner = std::make_shared<TabOwner>();
    tv->setDataSource(owner);
    tv->setViewDelegate(owner);
    tv->setNumberOfTabs(4, 0);
    driver.window().addSubview(tv);
    // The title is captured before the tap to show afterwards that the tap neither rebuilds nor
    // retitles the tab.
    auto title2 = tv->itemViews().at(2)->itemTitle()->text();
    ASSERT_TRUE(driver.tap(tv->itemViews().at(2).get()));
    EXPECT_EQ(owner->selected, (std::vector<int>{2}));
    // The index is stored even though no restyle happens.
    EXPECT_EQ(tv->selectedIndex(), 2);
    EXPECT_EQ(tv->itemViews().at(2)->itemTitle()->text(), title2);
    // Without a delegate the index is still stored.
    tv->setViewDelegate(std::weak_ptr<KWXTabViewDelegate>());
    ASSERT_TRUE(driver.tap(tv->itemViews().at(3).get()));
    EXPECT_EQ(tv->selectedIndex(), 3);
    // The delegate, now cleared, got no second call.
    EXPECT_EQ(owner->selected.size(), 1u);
}

TEST(SelectedBar, FourFixedTabsWithTheSelectedPicture) {
    razoz::test::TempHome home;
    razoz::test::PictureBundle bundle({{"tab-0-0.png", {80, 40}},
                                       {"tab-0-1.png", {80, 40}},
                                       {"tab-1-0.png", {80, 40}},
                                       {"tab-1-1.png", {80, 40}},
                                       {"tab-2-0.png", {80, 40}},
                                       {"tab-3-0.png", {80, 40}}});
    auto bar = std::make_shared<KWXSelectedBarView>(Rect(0, 0, 320, 40));
    auto tv = std::make_shared<KWXTabView>(Rect(0, 0, 320, 40), 80, 40, 0, 0);
    bar->setTabView(tv);
    tv->setDataSource(bar);
    tv->setViewDelegate(bar);
    // Five tabs with index 1 selected; the bar itself supplies titles and pictures as data source.
    tv->setNumberOfTabs(5, 1);
    const char* titles[] = {"资料", "作品", "食评", "签到", ""};
    // Picture names follow tab-<index>-<1 when selected, else 0>, so only tab 1 uses its -1
    // picture; the fifth tab gets an empty title and no picture.
    const char* pictures[] = {"tab-0-0.png", "tab-1-1.png", "tab-2-0.png", "tab-3-0.png", nullptr};
    for (int i = 0; i < 5; ++i) {
        const auto& item = tv->itemViews().at(i);
        EXPECT_EQ(item->itemTitle()->text(), titles[i]) << i;
        ImagePtr expected = pictures[i] ? Image::named(pictures[i]) : nullptr;
        EXPECT_EQ(item->itemButton()->backgroundImageForState(ControlStates::Normal), expected) << i;
    }
    // Calls the strip's tap handler directly with tab 3's view, which passes the index on to the
    // bar as delegate.
    tv->tabItemView(tv->itemViews().at(3).get());
    EXPECT_EQ(bar->selectedIndex(), 3);
}

namespace {

struct CheckOwner : KWXCheckViewDataSource, KWXCheckViewDelegate {
    std::vector<std::string> log;
    void checkViewItemForIndex(KWXCheckView* cv, int index) override {
        log.push_back("item " + std::to_string(index));
        // The title reads the strip's current selectedIndex, so after a tap the titles show
        // whether the new selection was stored before rebuilding.
        cv->setCheckTitle(index == cv->selectedIndex() ? "on" : "off", nullptr, index);
    }
    void checkViewDidSelected(KWXCheckView*, int index) override { log.push_back("selected " + std::to_string(index)); }
};

}  // namespace

TEST(CheckStrip, ATapTellsTheDelegateThenRebuildsEveryItemInOrder) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    // Item width 100, height 40, margin 5 and gap 5, as the frame check at the end confirms.
    auto cv = std::make_shared<KWXCheckView>(Rect(0, 100, 320, 40), 100, 40, 5, 5);
    auto owner = std::make_shared<CheckOwner>();
    cv->setDataSource(owner);
    cv->setViewDelegate(owner);
    cv->setNumberOfChecks(3, 0);
    driver.window().addSubview(cv);
    // Drops the build-time entries so only callbacks caused by the tap remain.
    owner->log.clear();
    KWXCheckItemView* tapped = cv->itemViews().at(1).get();
    // The tapped item is replaced while its own tap is being handled.
    ASSERT_TRUE(driver.tap(tapped->itemButton().get()));
    // The delegate runs first, then the data source is asked for each index from 0 upward.
    EXPECT_EQ(owner->log, (std::vector<std::string>{"selected 1", "item 0", "item 1", "item 2"}));
    EXPECT_EQ(cv->selectedIndex(), 1);
    // From here on tapped is only compared by address, since the view it named has been replaced.
    EXPECT_NE(cv->itemViews().at(1).get(), tapped);
    EXPECT_EQ(cv->itemViews().at(1)->itemTitle()->text(), "on");
    EXPECT_EQ(cv->itemViews().at(0)->itemTitle()->text(), "off");
    // x = 5 + 2 * 5 + 2 * 100 = 215.
    EXPECT_EQ(cv->itemViews().at(2)->frame(), Rect(5 + 2 * 5 + 200, 0, 100, 40));
}

TEST(CheckStrip, ASilentDataSourceLeavesItemsAsTheyAre) {
    struct Silent : KWXCheckViewDataSource {};
    auto cv = std::make_shared<KWXCheckView>(Rect(0, 0, 320, 40), 100, 40, 0, 0);
    // With no data source, setting a title builds item 0 directly.
    cv->setCheckTitle("a", nullptr, 0);
    auto before = cv->itemViews().at(0);
    auto silent = std::make_shared<Silent>();
    cv->setDataSource(silent);
    // A tap routed through checkItemView to a data source that answers nothing keeps the same item
    // object in place.
    cv->checkItemView(before.get());
    EXPECT_EQ(cv->itemViews().at(0), before);
    EXPECT_EQ(cv->selectedIndex(), 0);
}

TEST(CheckStrip, CheckAreaLayout) {
    struct Case {
        Size item, check;
        Rect button, title;
    };
    // The check button is the check size cut to the item and centred vertically: (40 - 20) / 2 =
    // 10, while a 60-tall check is cut to 40 at y = 0. The title starts 3 past the button (20 + 3
    // = 23) and fills the rest: 100 - 23 = 77.
    const Case cases[] = {
        {{100, 40}, {20, 20}, Rect(0, 10, 20, 20), Rect(23, 0, 77, 40)},
        {{100, 40}, {20, 60}, Rect(0, 0, 20, 40), Rect(23, 0, 77, 40)},
        // A check area wider than the item is cut to it and the title goes negative.
        {{100, 40}, {150, 20}, Rect(0, 10, 100, 20), Rect(103, 0, -3, 40)},
    };
    for (const auto& c : cases) {
        // The third argument is the check area size and the fourth the gap before the title.
        KWXCheckItemView item(Rect(Point{0, 0}, c.item), c.check, KWXCheckView::kTextMarginLeft);
        item.layoutIfNeeded();
        EXPECT_EQ(item.itemButton()->frame(), c.button);
        EXPECT_EQ(item.itemTitle()->frame(), c.title);
    }
    // The strip gives every item its check size, the default item size at first.
    auto cv = std::make_shared<KWXCheckView>(Rect(0, 0, 320, 40), 60, 30, 0, 0);
    cv->setCheckItemWidth(25);
    cv->setCheckTitle("x", nullptr, 0);
    // The width comes from setCheckItemWidth; the height is still the strip's default 30.
    EXPECT_EQ(cv->itemViews().at(0)->itemSize(), (Size{25, 30}));
}
