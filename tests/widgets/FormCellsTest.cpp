/*
 * Tests the layout of PickerTableCell and TitleAndContentTableCell by setting a frame, forcing
 * layout and comparing subview frames with the content view's left edge as the x origin. It also
 * follows a tap on the picker cell's close button through to its delegate.
 */
#include <gtest/gtest.h>

#include "Classes/widgets/TitleAndContentTableCell.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;

TEST(PickerCell, RowsLowerThan30PutTitleAndValueAtTheTop) {
    struct Case {
        double rowHeight;
        double y;
    };
    // The 30-high labels are centred in whole points and never rise above the top: 44 gives (44 −
    // 30) / 2 = 7, 45 gives 7.5 shown as 7, and 31 gives 0.5 shown as 0.
    const Case cases[] = {{20, 0}, {30, 0}, {44, 7}, {45, 7}, {31, 0}};
    for (const auto& c : cases) {
        PickerTableCell cell;
        cell.setFrame(Rect(0, 0, 320, c.rowHeight));
        cell.layoutIfNeeded();
        double x0 = cell.contentView().bounds().x();
        EXPECT_EQ(cell.title()->frame(), Rect(x0 + 10, c.y, 80, 30)) << c.rowHeight;
        EXPECT_EQ(cell.content()->frame(), Rect(x0 + 90, c.y, 280, 30)) << c.rowHeight;
    }
}

TEST(PickerCell, CloseButtonWithoutAPictureStaysUntouchableWithOneAtTheRightEdge) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    struct Owner : PickerTableCellDelegate {
        std::vector<int> tags;
        void didClickedCloseButton(int tag) override { tags.push_back(tag); }
    };
    auto owner = std::make_shared<Owner>();
    auto cell = std::make_shared<PickerTableCell>();
    cell->setFrame(Rect(0, 100, 320, 44));
    cell->setTag(42);
    cell->setDelegate(owner);
    driver.window().addSubview(cell);
    cell->layoutIfNeeded();
    // With no picture the close button keeps an empty frame, so a tap cannot reach it.
    EXPECT_EQ(cell->closeBtn()->frame(), Rect());
    EXPECT_EQ(cell->closeBtn()->tag(), PickerTableCell::kCloseButtonTag);
    EXPECT_FALSE(driver.tap(cell->closeBtn().get()));

    cell->closeBtn()->setImage(razoz::test::solidPicture(20, 21, {0, 0, 0, 255}));
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    double w = cell->contentView().bounds().width();
    // The 20 x 21 picture sits 10 points in from the right edge and is centred down the 44-point
    // row: (44 − 21) / 2 = 11.5, placed at 11.
    EXPECT_EQ(cell->closeBtn()->frame(), Rect(w - 30, 11, 20, 21));
    ASSERT_TRUE(driver.tap(cell->closeBtn().get()));
    EXPECT_EQ(owner->tags, std::vector<int>{42}) << "the cell's tag, not the button's";
}

TEST(TitleAndContentCell, ContentGrowsDownFrom35AndMeasuresWithin280) {
    TitleAndContentTableCell cell;
    // An empty label measures 0 x 0.
    EXPECT_EQ(cell.getContentTextSize(), (Size{0, 0}));
    std::string longText(
        "这家店的招牌菜是红烧肉，肥而不腻，入口即化。服务员态度很好，环境也干净整洁。周末人比较多，建议提前预约。");
    cell.content()->setText(longText);
    Size s = cell.getContentTextSize();
    Size oneLine = measureText(longText, Font::systemFont(14));
    // The long text wraps within 280 points, so it comes out more than one line high.
    EXPECT_LE(s.width, 280);
    EXPECT_GT(s.height, oneLine.height * 1.5) << "several lines";
    cell.setFrame(Rect(0, 0, 320, 44));
    cell.layoutIfNeeded();
    double x0 = cell.contentView().bounds().x();
    EXPECT_EQ(cell.title()->frame(), Rect(x0 + 20, 5, 280, 30));
    // The content label sits under the title at y 35, with the measured size and an unlimited line
    // count.
    EXPECT_EQ(cell.content()->frame(), Rect(Point{x0 + 20, 35}, s));
    EXPECT_EQ(cell.content()->numberOfLines(), 0);
}
