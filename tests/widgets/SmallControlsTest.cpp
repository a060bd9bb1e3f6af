/*
 * Tests for small widgets: the load-more cell's texts, spinner and layout; a check box and two
 * touch labels that report to their delegates; the underline drawn by LabelWithUnderLine; the
 * round-corner view's pixels; and the custom cell's fixed colours. Tests that tap add the view to
 * a ScreenDriver window. Drawing is checked by snapshotting a view and reading single pixels or
 * counting pixels of one colour.
 */
#include <gtest/gtest.h>

#include "Classes/widgets/CheckBox.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/NickNameLabel.h"
#include "Classes/widgets/RoundCornerView.h"
#include "Classes/widgets/UICustomTableCell.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;
using razoz::test::pixelAt;
using razoz::test::Rgba;

TEST(LoadMoreCell, TwoTextsAndTheSpinner) {
    MoreTableCell cell;
    EXPECT_EQ(cell.reuseIdentifier(), "more");
    // setLoadingMore changes the title text and the spinner state together.
    cell.setLoadingMore(true);
    EXPECT_EQ(cell.title()->text(), "正在载入");
    EXPECT_TRUE(cell.spinner()->isAnimating());
    cell.setLoadingMore(false);
    EXPECT_EQ(cell.title()->text(), "查看更多");
    EXPECT_FALSE(cell.spinner()->isAnimating());
    EXPECT_EQ(cell.title()->font(), Font::boldSystemFont(16));
}

TEST(LoadMoreCell, LayoutFollowsTheSpinnerNotTheText) {
    MoreTableCell cell;
    cell.setFrame(Rect(0, 0, 320, 44));
    cell.spinner()->setFrame(Rect(0, 0, 20, 20));
    cell.title()->setText("显示更多");
    cell.layoutIfNeeded();
    double x0 = cell.contentView().bounds().x();
    // With the spinner stopped, the title starts just after the 20-wide spinner and is 320 - 40 =
    // 280 wide, with centred text.
    EXPECT_EQ(cell.title()->frame(), Rect(x0 + 20, 0, 280, 44));
    EXPECT_EQ(cell.title()->textAlignment(), TextAlignment::Center);

    // Started by hand: the loading arrangement at the next layout, whatever the text.
    cell.spinner()->startAnimating();
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    // Layout follows whether the spinner animates. The spinner sits at x0 + 95 and y (44 - 20) / 2
    // = 12, and the title starts at 95 + 20 + 10 = 125 with width 100, left-aligned.
    EXPECT_EQ(cell.spinner()->frame(), Rect(x0 + 95, 12, 20, 20));
    EXPECT_EQ(cell.title()->frame(), Rect(x0 + 125, 0, 100, 44));
    EXPECT_EQ(cell.title()->textAlignment(), TextAlignment::Left);
    EXPECT_EQ(cell.title()->text(), "显示更多");

    // In editing mode the frames stay.
    cell.setEditing(true);
    cell.spinner()->stopAnimating();
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.title()->frame(), Rect(x0 + 125, 0, 100, 44));
}

namespace {

// Records the button's selected state at each delegate call, which shows the flip happens before
// the delegate is told.
struct BoxOwner : CheckBoxDelegate {
    std::vector<bool> seen;
    void clickCheck(CheckBox* box) override { seen.push_back(box->checkBtn()->isSelected()); }
};

}  // namespace

TEST(CheckBox, ATapFlipsThenTellsAndWorksWithoutADelegate) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    auto owner = std::make_shared<BoxOwner>();
    auto box = std::make_shared<CheckBox>(Rect(10, 100, 30, 30), owner);
    driver.window().addSubview(box);
    // The check button fills the whole box in the box's own coordinates.
    EXPECT_EQ(box->checkBtn()->frame(), Rect(0, 0, 30, 30));
    ASSERT_TRUE(driver.tap(box.get()));
    ASSERT_TRUE(driver.tap(box.get()));
    EXPECT_EQ(owner->seen, (std::vector<bool>{true, false}));

    // After the weak delegate is cleared, a third tap still flips the button to selected, but
    // nothing more is recorded.
    box->set_delegate(std::weak_ptr<CheckBoxDelegate>());
    ASSERT_TRUE(driver.tap(box.get()));
    EXPECT_TRUE(box->checkBtn()->isSelected());
    EXPECT_EQ(owner->seen.size(), 2u);
}

TEST(TouchLabels, ReportTheirTouchToTheDelegate) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    // One owner serves both labels: NickNameLabel passes its button to showUser, and
    // LabelWithUnderLine calls showUserToFollow.
    struct Owner : NickNameLabelDelegate, LabelWithUnderLineDelegate {
        ExButton* user = nullptr;
        int follows = 0;
        void showUser(ExButton* b) override { user = b; }
        void showUserToFollow() override { ++follows; }
    };
    auto owner = std::make_shared<Owner>();
    auto nick = std::make_shared<NickNameLabel>(Rect(0, 100, 100, 20));
    nick->setText("小明");
    nick->setUserInteractionEnabled(true);
    auto btn = std::make_shared<ExButton>();
    nick->setBtn(btn);
    auto follow = std::make_shared<LabelWithUnderLine>(Rect(0, 200, 100, 20));
    follow->setText("关注");
    follow->setUserInteractionEnabled(true);
    driver.window().addSubview(nick);
    driver.window().addSubview(follow);
    // This tap lands but is lost, so the owner sees only the taps made after the delegates are
    // set.
    ASSERT_TRUE(driver.tap(nick.get()));  // no delegate yet: nothing
    nick->setMyDelegate(owner);
    follow->setMyDelegate(owner);
    ASSERT_TRUE(driver.tap(nick.get()));
    ASSERT_TRUE(driver.tap(follow.get()));
    EXPECT_EQ(owner->user, btn.get());
    EXPECT_EQ(owner->follows, 1);
}

TEST(TouchLabels, TheUnderlineIsCentredWhateverTheAlignmentAndAbsentWithoutText) {
    razoz::test::TempHome home;
    LabelWithUnderLine label(Rect(0, 0, 200, 30));
    label.setText("关注他");
    label.setTextAlignment(TextAlignment::Left);
    Size t = textSize("关注他", label.font(), 200, 1, LineBreakMode::TailTruncation);
    auto [from, to] = label.underline();
    // Although the text is left-aligned, the line spans the measured text width centred in 200:
    // from (200 - w) / 2 to (200 + w) / 2. It sits at (30 + h) / 2, the bottom of vertically
    // centred text.
    EXPECT_DOUBLE_EQ(from.x, (200 - t.width) / 2);
    EXPECT_DOUBLE_EQ(to.x, (200 + t.width) / 2);
    EXPECT_DOUBLE_EQ(from.y, (30 + t.height) / 2);

    // The line is drawn in grey 102. The text is white here, so any grey pixels come from the
    // line, not the text.
    auto grey = [](const ImagePtr& img) { return razoz::test::countPixels(img, Rgba{102, 102, 102, 255}) > 0; };
    auto drawn = std::make_shared<LabelWithUnderLine>(Rect(0, 0, 200, 30));
    drawn->setText("关注他");
    drawn->setTextColor(Color::white());
    EXPECT_TRUE(grey(snapshot(drawn.get())));
    // With empty text the line has zero length and no grey is drawn.
    drawn->setText("");
    auto [f2, t2] = drawn->underline();
    EXPECT_EQ(f2.x, t2.x);
    EXPECT_FALSE(grey(snapshot(drawn.get())));
}

TEST(RoundCornerView, WhiteWithCornersLeftOut) {
    razoz::test::TempHome home;
    auto v = std::make_shared<RoundCornerView>(Rect(0, 0, 40, 20));
    v->setBackgroundColor(std::nullopt);
    ImagePtr shot = snapshot(v.get());
    ASSERT_NE(shot, nullptr);
    // Pixel coordinates run to (79, 39), twice the 40x20 view. So (40, 20) is the centre, and (0,
    // 0) and (79, 39) are the transparent corners.
    EXPECT_EQ(pixelAt(shot, 40, 20), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(shot, 0, 0)[3], 0);
    EXPECT_EQ(pixelAt(shot, 79, 39)[3], 0);
    EXPECT_EQ(pixelAt(shot, 40, 0), (Rgba{255, 255, 255, 255})) << "edges between the corners are filled";
}

TEST(CustomCell, FixedColours) {
    UICustomTableCell cell(TableViewCellStyle::Default, "c");
    // Both the normal and the selected background colours are fixed by the cell itself, with no
    // setup needed.
    EXPECT_EQ(cell.backgroundColor(), Color::fromWords(255, 253, 231));
    ASSERT_NE(cell.selectedBackgroundView(), nullptr);
    EXPECT_EQ(cell.selectedBackgroundView()->backgroundColor(), Color::fromWords(246, 243, 233));
}
