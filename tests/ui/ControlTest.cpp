/*
 * Drives buttons and labels through a simulated window and touch stream, and records every control
 * event a button sends. Each touch test builds a fresh ScreenDriver and adds the control to its
 * window, so touches are hit-tested in window coordinates. The tests cover which up and drag
 * events fire for where the finger goes, how highlight follows the finger, what removing targets
 * and self-removing actions do, how per-state titles and colours fall back, how image and title
 * are placed inside the content rect, and how a label sizes and shrinks its text.
 */
#include <gtest/gtest.h>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// Event log that the button's target appends to, in the order the events were sent.
struct Recorded {
    std::vector<ControlEvents> events;
    int count(ControlEvents e) const { return int(std::count(events.begin(), events.end(), e)); }
};

// The target's lambda holds rec by reference, so rec must outlive every event the button sends.
std::shared_ptr<Button> recordingButton(Recorded& rec, Rect frame = Rect(100, 100, 80, 40)) {
    auto b = Button::withType(ButtonType::Custom, frame);
    // Registered for AllEvents so the log holds every event, not just the one a case asserts on.
    b->addTarget([&rec](Control&, ControlEvents e) { rec.events.push_back(e); }, ControlEvent::AllEvents);
    return b;
}

}  // namespace

// The right edge is excluded: 179.5 is still inside the 100..180 span, 180 is not. A press that
// starts outside never tracks, so it sends neither up event.
TEST(Control, TouchUpInsideOnlyWhenTheFingerLiftsInsideTheBounds) {
    struct Case {
        const char* name;
        Point down, up;
        int inside, outside;
    };
    // The button covers 100..180 x 100..140 in the window.
    const Case cases[] = {
        {"tap in the middle", {140, 120}, {140, 120}, 1, 0},
        {"lift on the last point inside", {140, 120}, {179.5, 139.5}, 1, 0},
        {"lift just past the right edge", {140, 120}, {180, 120}, 0, 1},
        {"drag far away", {140, 120}, {300, 400}, 0, 1},
        {"press outside, lift inside", {50, 50}, {140, 120}, 0, 0},
    };
    // A new driver and button per case keep events and highlight from carrying over between cases.
    for (const auto& c : cases) {
        razoz::test::ScreenDriver driver;
        Recorded rec;
        auto b = recordingButton(rec);
        driver.window().addSubview(b);
        driver.window().touchBegan(1, c.down);
        // A move to the lift point comes first, so inside/outside tracking is updated before the
        // end.
        driver.window().touchMoved(1, c.up);
        driver.window().touchEnded(1, c.up);
        EXPECT_EQ(rec.count(ControlEvent::TouchUpInside), c.inside) << c.name;
        EXPECT_EQ(rec.count(ControlEvent::TouchUpOutside), c.outside) << c.name;
        // Whatever the outcome, the lift must clear the highlight.
        EXPECT_FALSE(b->isHighlighted()) << c.name;
    }
}

TEST(Control, HighlightFollowsTheFingerAndDisabledControlsIgnoreIt) {
    razoz::test::ScreenDriver driver;
    Recorded rec;
    auto b = recordingButton(rec);
    driver.window().addSubview(b);
    driver.window().touchBegan(1, {140, 120});
    EXPECT_TRUE(b->isHighlighted());
    // While pressed and enabled, the state is exactly Highlighted, with no other flags.
    EXPECT_EQ(b->state(), ControlStates::Highlighted);
    driver.window().touchMoved(1, {300, 300});
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(rec.count(ControlEvent::TouchDragExit), 1);
    EXPECT_EQ(rec.count(ControlEvent::TouchDragOutside), 1);
    driver.window().touchMoved(1, {140, 120});
    EXPECT_TRUE(b->isHighlighted());
    driver.window().touchCancelled(1);
    // A cancel sends TouchCancel and never an up-inside, even though the finger was inside.
    EXPECT_EQ(rec.count(ControlEvent::TouchCancel), 1);
    EXPECT_EQ(rec.count(ControlEvent::TouchUpInside), 0);

    rec.events.clear();
    b->setEnabled(false);
    // The driver reports the tap as delivered, yet a disabled button records no events and its
    // state is just Disabled.
    EXPECT_TRUE(driver.tap(b.get()));
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(b->state(), ControlStates::Disabled);
}

TEST(Control, RemovedTargetsAreNotCalledAndTheSenderOutlivesItsAction) {
    razoz::test::ScreenDriver driver;
    auto b = Button::withType(ButtonType::Custom, Rect(0, 0, 50, 50));
    int calls = 0;
    int token = b->addAction([&] { ++calls; }, ControlEvent::TouchUpInside);
    // An action that removes its own button from the screen.
    b->addAction([&, weak = std::weak_ptr<Button>(b)] {
        if (auto self = weak.lock()) self->removeFromSuperview();
    }, ControlEvent::TouchUpInside);
    driver.window().addSubview(b);
    std::weak_ptr<Button> weak = b;
    // After the reset, the window is the only owner, so removal from the window ends the button's
    // life.
    b.reset();
    driver.tapAt({25, 25});
    EXPECT_EQ(calls, 1);
    // Both actions ran in the same dispatch, the first before the removal, and the button was gone
    // afterwards without a crash.
    EXPECT_TRUE(weak.expired());

    auto c = Button::withType(ButtonType::Custom, Rect(0, 0, 50, 50));
    token = c->addAction([&] { ++calls; }, ControlEvent::TouchUpInside);
    // Removing by token stops the action, so a direct send leaves calls at 1.
    c->removeTarget(token);
    c->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(calls, 1);
}

// With no title for Highlighted, the Normal title shows, but the highlighted colour still applies.
TEST(Button, StatesWithoutTheirOwnValuesShowTheNormalOnes) {
    auto b = Button::withType(ButtonType::Custom, Rect(0, 0, 100, 40));
    b->setTitle("普通");
    b->setTitle("选中", ControlStates::Selected);
    b->setTitleColor(Color::red(), ControlStates::Highlighted);
    EXPECT_EQ(b->currentTitle(), "普通");
    b->setHighlighted(true);
    EXPECT_EQ(b->currentTitle(), "普通");
    EXPECT_EQ(b->currentTitleColor(), Color::red());
    b->setHighlighted(false);
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "选中");
    // Highlighted while selected, with nothing set for the pair: the selected value.
    b->setHighlighted(true);
    // With no value for selected plus highlighted, the Selected value wins over Normal.
    EXPECT_EQ(b->currentTitle(), "选中");
    EXPECT_EQ(b->titleLabel().text(), "选中");
    // Clearing the Selected title falls back to Normal while the button is still selected and
    // highlighted.
    b->setTitle(std::nullopt, ControlStates::Selected);
    EXPECT_EQ(b->currentTitle(), "普通");
}

TEST(Button, TitleAndImageShareTheContentRect) {
    // 40×20 pixels at scale 2 are 20×10 points, so centred in 200×50 the image sits at
    // ((200-20)/2, (50-10)/2) = (90, 20).
    auto img = Image::createRGBA(40, 20, std::vector<uint8_t>(40 * 20 * 4, 255), 2.0);  // 20 x 10 points
    ASSERT_TRUE(img);
    auto b = Button::withType(ButtonType::Custom, Rect(0, 0, 200, 50));
    b->setImage(img);
    Rect content = b->contentRectForBounds(b->bounds());
    EXPECT_EQ(b->imageRectForContentRect(content), Rect(90, 20, 20, 10));
    b->setTitle("OK");
    Rect image = b->imageRectForContentRect(content);
    Rect title = b->titleRectForContentRect(content);
    // The title starts exactly where the image ends, and the pair is centred on x = 100 to within
    // half a point.
    EXPECT_DOUBLE_EQ(image.x() + image.width(), title.x());
    EXPECT_NEAR(image.x() + (image.width() + title.width()) / 2, 100, 0.5);
    b->setContentHorizontalAlignment(Control::HorizontalAlignment::Left);
    b->setImageEdgeInsets({0, 5, 0, 0});
    EXPECT_EQ(b->imageRectForContentRect(content).x(), 5);
    // Stretchable copies carry their caps; plain pictures have none.
    auto s = stretchableImage(img, 8, 4);
    EXPECT_EQ(capsOf(s.get()).left, 8);
    EXPECT_EQ(capsOf(img.get()).left, 0);
}

// Insets shrink the area a picture or title is placed in: centred content moves by half the
// difference of the two sides, content at one side by that side's inset alone.
TEST(Button, EdgeInsetsMoveContentAsTheAreaTheyLeave) {
    using H = Control::HorizontalAlignment;
    // Created without a scale argument, the image is expected to be 20×10 points, as the case
    // rectangles assume.
    auto img = Image::createRGBA(20, 10, std::vector<uint8_t>(20 * 10 * 4, 255));
    ASSERT_TRUE(img);
    struct Case {
        H align;
        EdgeInsets insets;
        double x, y;
    } cases[] = {
        {H::Center, {}, 90, 20},
        {H::Center, {0, 10, 0, -10}, 100, 20},  // the usual bar-button nudge: 10 points right
        {H::Center, {0, 0, 0, 30}, 75, 20},
        {H::Center, {6, 0, 0, 0}, 90, 23},
        {H::Left, {0, 5, 0, 0}, 5, 20},
        {H::Left, {0, 5, 0, 40}, 5, 20},
        {H::Right, {0, 0, 0, 8}, 172, 20},
        {H::Right, {0, 30, 0, 8}, 172, 20},
    };
    for (const Case& k : cases) {
        auto b = Button::withType(ButtonType::Custom, Rect(0, 0, 200, 50));
        b->setImage(img);
        b->setContentHorizontalAlignment(k.align);
        b->setImageEdgeInsets(k.insets);
        // Insets shape the image rect, not the content rect, so content stays the full 200×50
        // bounds.
        const Rect content = b->contentRectForBounds(b->bounds());
        const Rect r = b->imageRectForContentRect(content);
        EXPECT_EQ(r, Rect(k.x, k.y, 20, 10)) << int(k.align) << " " << k.insets.left << "/" << k.insets.right;

        // A title alone moves the same way under its own insets.
        auto t = Button::withType(ButtonType::Custom, Rect(0, 0, 200, 50));
        t->setTitle("OK");
        t->setContentHorizontalAlignment(k.align);
        const Rect plain = t->titleRectForContentRect(content);
        t->setTitleEdgeInsets(k.insets);
        const Rect moved = t->titleRectForContentRect(content);
        // x of the image with no insets: 0 when left, 200 - 20 = 180 when right, 90 when centred.
        // Subtracting it turns each expected x into a shift.
        const double unmoved = k.align == H::Left ? 0 : k.align == H::Right ? 180 : 90;
        // The title's shift under the same insets must equal the image's shift, whatever the
        // title's width.
        EXPECT_DOUBLE_EQ(moved.x() - plain.x(), k.x - unmoved)
            << int(k.align) << " " << k.insets.left << "/" << k.insets.right;
    }
}

TEST(Label, SizeToFitMeasuresTheTextAndShrinksWhenAsked) {
    auto l = std::make_shared<Label>(Rect(0, 0, 10, 10));
    l->setFont(Font::systemFont(17));
    l->setText("美食");
    l->sizeToFit();
    Size one = l->bounds().size;
    EXPECT_GT(one.width, 20);
    EXPECT_GT(one.height, 15);
    l->setText("美食美食");
    l->sizeToFit();
    // Doubling the text doubles the fitted width to within 2 points.
    EXPECT_NEAR(l->bounds().width(), 2 * one.width, 2);
    // The frame now fits only the two-character width while the text has four characters, so
    // fitting must shrink the font.
    l->setFrame(Rect(0, 0, one.width, one.height));
    l->setAdjustsFontSizeToFitWidth(true);
    l->setMinimumFontSize(10);
    EXPECT_LT(l->fittedFont().size, 17);
    // The fitted size stays within the range from the 10-point minimum up to, but not including,
    // the 17-point font.
    EXPECT_GE(l->fittedFont().size, 10);
}
