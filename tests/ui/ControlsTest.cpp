/*
 * Exercises the stock controls (slider, segmented control, switch, page control, indicators,
 * picker), the animation block API, and screen sizing. Touch tests go through a ScreenDriver
 * window. Each checks the value a control ends up with and the events or delegate calls it sent.
 * The animation and screen tests work through static calls, so they observe class-wide state: the
 * last committed animation and the overridden screen size.
 */
#include <gtest/gtest.h>

#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

TEST(Slider, DraggingTheThumbSetsTheValueAndReportsIt) {
    razoz::test::ScreenDriver driver;
    // Value range -100..100 spans the 200-point track, one unit per point, so the thumb for 0 sits
    // at 11.5 + 100 = 111.5.
    auto s = std::make_shared<Slider>(Rect(0, 100, 223, 30));  // track 200 wide from x = 11.5
    s->setMinimumValue(-100);
    s->setMaximumValue(100);
    s->setValue(0);
    std::vector<double> changes;
    int ups = 0;
    s->addTarget([&](Control& c, ControlEvents) { changes.push_back(static_cast<Slider&>(c).value()); },
                 ControlEvent::ValueChanged);
    s->addAction([&] { ++ups; }, ControlEvent::TouchUpInside);
    driver.window().addSubview(s);
    // A 50-point drag in 5 steps ends at 50, sends ValueChanged once per step, and sends one
    // up-inside at the lift.
    driver.window().drag({111.5, 115}, {161.5, 115}, 5);
    EXPECT_DOUBLE_EQ(s->value(), 50);
    EXPECT_EQ(changes.size(), 5u);
    EXPECT_EQ(ups, 1);
    // Past the end clamps; a finger away from the thumb moves nothing.
    driver.window().drag({161.5, 115}, {400, 115}, 2);
    EXPECT_DOUBLE_EQ(s->value(), 100);
    // The thumb is at 211.5, so a drag starting at 20 misses it and the value stays.
    driver.window().drag({20, 115}, {60, 115}, 2);
    EXPECT_DOUBLE_EQ(s->value(), 100);
    s->setContinuous(false);
    changes.clear();
    // When not continuous, a 4-step drag from the thumb to 111.5 reports once, with the final
    // value 0.
    driver.window().drag({211.5, 115}, {111.5, 115}, 4);
    EXPECT_EQ(changes, (std::vector<double>{0}));
}

TEST(SegmentedControl, TouchSelectsTheSegmentUnderTheFinger) {
    razoz::test::ScreenDriver driver;
    // Three titles in 300 points give segments 100 wide each.
    auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"详情", "点评", "图片"});
    seg->setFrame(Rect(10, 10, 300, 30));
    int changes = 0;
    seg->addAction([&] { ++changes; }, ControlEvent::ValueChanged);
    driver.window().addSubview(seg);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // Window x 250 is local x 240, inside segment 2. Tapping it again sends no second change.
    driver.tapAt({250, 20});
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    driver.tapAt({250, 20});
    EXPECT_EQ(changes, 1);
    // A disabled segment ignores taps and the selection stays at 2.
    seg->setEnabledForSegmentAtIndex(false, 0);
    driver.tapAt({20, 20});
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    seg->setWidth(200, 0);
    // Segment 0 is fixed at 200, so the other two share the remaining 100: segment 1 runs from x
    // 200, 50 wide.
    EXPECT_EQ(seg->segmentRect(1), Rect(200, 0, 50, 30));
    seg->removeSegmentAtIndex(2);
    // Removing the selected segment leaves no selection.
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST(Switch, KeepsTheSizeItIsGivenAndTakesTheClassicOneWithout) {
    const struct {
        Rect given;
        Size expected;
    } cases[] = {
        {Rect(259, 6.5, 51, 31), Size{51, 31}},
        {Rect(10, 10, 0, 0), Size{79, 27}},
        {Rect(10, 10, 60, 0), Size{79, 27}},
    };
    for (const auto& c : cases) {
        Switch sw(c.given);
        EXPECT_EQ(sw.frame(), Rect(c.given.origin, c.expected)) << c.given.width() << " x " << c.given.height();
    }
}

TEST(Switch, PageControlAndIndicators) {
    razoz::test::ScreenDriver driver;
    auto sw = std::make_shared<Switch>(Rect(10, 10, 0, 0));
    int flips = 0;
    sw->addAction([&] { ++flips; }, ControlEvent::ValueChanged);
    auto pc = std::make_shared<PageControl>(Rect(0, 100, 320, 36));
    pc->setNumberOfPages(3);
    driver.window().addSubview(sw);
    driver.window().addSubview(pc);
    driver.tap(sw.get());
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(flips, 1);
    sw->setOn(false);
    EXPECT_EQ(flips, 1);
    // Taps on the right half move one page forward each and stop at the last page: 0→1→2→2.
    driver.tapAt({300, 110});
    driver.tapAt({300, 110});
    driver.tapAt({300, 110});
    EXPECT_EQ(pc->currentPage(), 2);
    // A tap on the left half moves one page back.
    driver.tapAt({10, 110});
    EXPECT_EQ(pc->currentPage(), 1);
    // Shrinking to one page clamps the current page to 0.
    pc->setNumberOfPages(1);
    EXPECT_EQ(pc->currentPage(), 0);

    ActivityIndicatorView spin(ActivityIndicatorStyle::WhiteLarge);
    // The large style has a fixed 37×37 size. The indicator is hidden until it animates, and stays
    // visible after stopping once hidesWhenStopped is off.
    EXPECT_EQ(spin.bounds().size, (Size{37, 37}));
    EXPECT_TRUE(spin.isHidden());
    spin.startAnimating();
    EXPECT_FALSE(spin.isHidden());
    spin.setHidesWhenStopped(false);
    spin.stopAnimating();
    EXPECT_FALSE(spin.isHidden());
    ProgressView bar(ProgressViewStyle::Bar);
    // Progress is clamped to 1.0.
    bar.setProgress(1.5);
    EXPECT_EQ(bar.progress(), 1.0);
}

TEST(PickerView, TapsTurnTheWheelAndTellTheDelegate) {
    // One object serves as both data source and delegate. Rows are kept in a field the test
    // changes before reloading.
    struct Source : PickerViewDataSource, PickerViewDelegate {
        std::vector<std::vector<std::string>> rows{{"北京", "上海", "广州"}, {"1", "2"}};
        std::vector<std::pair<int, int>> picked;
        int numberOfComponentsInPickerView(PickerView*) override { return int(rows.size()); }
        int pickerViewNumberOfRowsInComponent(PickerView*, int c) override { return int(rows[size_t(c)].size()); }
        std::optional<std::string> pickerViewTitleForRow(PickerView*, int r, int c) override { return rows[size_t(c)][size_t(r)]; }
        void pickerViewDidSelectRow(PickerView*, int r, int c) override { picked.push_back({r, c}); }
    };
    razoz::test::ScreenDriver driver;
    auto src = std::make_shared<Source>();
    auto p = std::make_shared<PickerView>(Rect(0, 0, 320, 216));
    p->setDelegate(src);
    p->setDataSource(src);
    driver.window().addSubview(p);
    // Row titles from the data source are drawn as findable text.
    EXPECT_NE(driver.findByText("北京"), nullptr);
    // The selection line is at the middle of the 216-point height (y 108), and rows are 44 apart,
    // so 88 points below selects row 2.
    driver.tapAt({50, 108 + 88});  // two rows below the line in the first wheel
    EXPECT_EQ(p->selectedRowInComponent(0), 2);
    // Tapping past the last row keeps row 2; the delegate is told only once, for the first change.
    driver.tapAt({50, 108 + 200});  // beyond the last row: stays on it
    EXPECT_EQ(p->selectedRowInComponent(0), 2);
    EXPECT_EQ(src->picked, (std::vector<std::pair<int, int>>{{2, 0}}));
    src->rows[0] = {"北京"};
    // Reloading with one row clamps the selection to 0. A component that does not exist answers
    // -1.
    p->reloadComponent(0);
    EXPECT_EQ(p->selectedRowInComponent(0), 0);
    EXPECT_EQ(p->selectedRowInComponent(5), -1);
}

TEST(Animation, ChangesApplyAtOnceAndCallbacksRunNextTurnInOrder) {
    razoz::test::ScreenDriver driver;
    auto v = View::make(Rect(0, 0, 10, 10));
    std::vector<std::string> log;
    ViewAnimation::beginAnimations("move");
    ViewAnimation::setAnimationDuration(0.3);
    ViewAnimation::setAnimationWillStartAction([&](const std::string& id) { log.push_back("start " + id); });
    ViewAnimation::setAnimationDidStopAction([&](const std::string& id, bool f) { log.push_back("stop " + id + (f ? " done" : "")); });
    v->setTransform(v->transform().translated(0, 50));
    ViewAnimation::commitAnimations();
    ViewAnimation::beginAnimations("move");
    v->setTransform(v->transform().translated(0, 50));
    ViewAnimation::commitAnimations();
    // Changes apply at once: two committed blocks of +50 each give ty = 100 before any pump.
    EXPECT_EQ(v->transform().ty, 100);
    ViewAnimation::animate(0.2, [&] { v->setAlpha(0); }, [&](bool f) { log.push_back(f ? "completion" : "cut"); });
    EXPECT_EQ(v->alpha(), 0);
    // Callbacks wait for the next run-loop turn. The second "move" block set no actions, so only
    // one start and one stop are logged.
    EXPECT_TRUE(log.empty());
    driver.pump();
    EXPECT_EQ(log, (std::vector<std::string>{"start move", "stop move done", "completion"}));
    // lastCommitted reflects the most recent commit, the animate call with 0.2.
    EXPECT_EQ(ViewAnimation::lastCommitted().duration, 0.2);
}

TEST(Screen, SizesFollowTheProfile) {
    razoz::test::ScreenDriver driver;
    Screen::setOverrideSize(Size{320, 480});
    // The mode size is twice the point size, 640×960 for 320×480, and the status bar takes 20
    // points off the top of the application frame.
    EXPECT_EQ(Screen::mainScreen().currentModeSize(), (Size{640, 960}));
    EXPECT_FALSE(Screen::mainScreen().isFourInch());
    EXPECT_EQ(Screen::mainScreen().applicationFrame(), Rect(0, 20, 320, 460));
    Screen::setOverrideSize(Size{320, 568});
    EXPECT_EQ(Screen::mainScreen().currentModeSize(), (Size{640, 1136}));
    EXPECT_TRUE(Screen::mainScreen().isFourInch());
    // With the status bar hidden, the application frame is the whole 320×568 screen.
    Application::shared().setStatusBarHidden(true);
    EXPECT_EQ(Screen::mainScreen().applicationFrame(), Rect(0, 0, 320, 568));
}
