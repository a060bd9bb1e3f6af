/*
 * Checks the layout rules of the shop list cell and of two small search widgets, with no server
 * involved. makeCell gives each test a fresh 320x90 cell. setBadge gives a badge view a picture
 * and frame of the chosen width, or clears both, so the cell's badgeRoom and layout can be tested
 * against widths picked per case. layout marks the cell dirty before forcing a pass. CheckRecorder
 * and SearchBarOwner record delegate calls so tests can count them. Some tests then drop the
 * delegate to show that the cell and the table keep working without it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/ShopListTableCell.h"
#include "kit/ui/ViewController.h"
#include "tests/support/ui/ScreenDriver.h"

using kit::Rect;

namespace {

// Builds an opaque white RGBA picture with 4 bytes per pixel, all 255. The buffer is w*h*4 bytes,
// so 20x16 is 1280 bytes.
kit::ImagePtr picture(int w, int h) { return kit::Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w * h * 4), 255)); }

// A picture at its own size, or none at all, as the lists set badges.
void setBadge(kit::ImageView& view, int width, int height = 16) {
    // A width of 0 clears the image and also makes the frame 0 high, so an absent badge has a
    // zero-size frame.
    view.setImage(width > 0 ? picture(width, height) : nullptr);
    view.setFrame(Rect(0, 0, width, width > 0 ? height : 0));
}

std::shared_ptr<ShopListTableCell> makeCell() {
    auto cell = ShopListTableCell::create("s");
    cell->setFrame(Rect(0, 0, 320, 90));
    return cell;
}

void layout(ShopListTableCell& cell) {
    // setNeedsLayout comes first so that the following layoutIfNeeded is not skipped for a cell
    // that is not marked dirty.
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
}

struct CheckRecorder : CellCheckBoxDelegate {
    std::vector<CheckBox*> clicked;
    void clickCheck(CheckBox* box) override { clicked.push_back(box); }
};

struct SearchBarOwner : SearchTableDelegate {
    int dismissed = 0;
    void DismissSearchBar() override { ++dismissed; }
};

}  // namespace

TEST(ShopListTableCell, BadgesTakeRoomFromTheName) {
    // room is not a plain sum of widths: the coupon badge alone reserves 20, coupon plus the last
    // badge 42, and all three 66. The offsets chain from the name's right edge. Each present badge
    // pushes the next one by its width plus 2, so with all three badges the coupon badge sits at
    // +24 and the last at +46. When nothing precedes a badge, it sits at +2.
    struct Case {
        int vouch, discount, pepsi;
        double room;
        double discountX, pepsiX;  // from the name's right edge
    } cases[] = {
        {0, 0, 0, 0, 2, 2},
        {20, 20, 20, 66, 24, 46},
        {0, 20, 0, 20, 2, 24},  // the coupon badge alone stands 2 after the name
        {20, 0, 0, 22, 24, 24},
        {0, 20, 20, 42, 2, 24},
        {20, 0, 20, 44, 24, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vouch) + "/" + std::to_string(c.discount) + "/" + std::to_string(c.pepsi));
        auto cell = makeCell();
        cell->name()->setText("店");
        setBadge(*cell->vouch(), c.vouch);
        setBadge(*cell->discount(), c.discount);
        setBadge(*cell->pepsi(), c.pepsi);
        // badgeRoom is read before any layout pass, so it depends only on the frames setBadge gave
        // the badges.
        EXPECT_EQ(cell->badgeRoom(), c.room);
        layout(*cell);
        const double nameRight = cell->name()->frame().x() + cell->name()->frame().size.width;
        EXPECT_EQ(cell->name()->frame().x(), 10);
        // The name label takes the measured text width, not all the free width, so nameRight and
        // every badge after it move with the text.
        EXPECT_EQ(cell->name()->frame().size.width, cell->getNameTextSize().width);
        EXPECT_EQ(cell->vouch()->frame().x(), nameRight + 2);
        EXPECT_EQ(cell->discount()->frame().x(), nameRight + c.discountX);
        EXPECT_EQ(cell->pepsi()->frame().x(), nameRight + c.pepsiX);
        // Badges keep their own size on the first line.
        EXPECT_EQ(cell->discount()->frame().size.width, c.discount);
        EXPECT_EQ(cell->pepsi()->frame().y(), 7);
    }
}

TEST(ShopListTableCell, NameWrapsWithinTheRoomLeft) {
    const std::string longName = "广州 老字号 茶餐厅 天河 体育西路 分店 三楼 靠窗";
    auto cell = makeCell();
    cell->name()->setText(longName);
    const double free = cell->getNameTextSize().width;
    // With no badges the long name may use up to 280. After three 20-wide badges it must fit in
    // 214, which is 280 minus the 66 of badgeRoom. The larger height shows the text wrapped
    // instead of being cut.
    EXPECT_LE(free, 280);
    EXPECT_GT(free, 214);
    setBadge(*cell->vouch(), 20);
    setBadge(*cell->discount(), 20);
    setBadge(*cell->pepsi(), 20);
    EXPECT_LE(cell->getNameTextSize().width, 214);
    EXPECT_GT(cell->getNameTextSize().height, 20);  // wrapped to more lines

    // Empty text measures as 0 by 0, so an empty name takes no line at all.
    cell->name()->setText("");
    EXPECT_EQ(cell->getNameTextSize().width, 0);
    EXPECT_EQ(cell->getNameTextSize().height, 0);
}

TEST(ShopListTableCell, SecondAndThirdLines) {
    struct Case {
        int starHeight;
        double y;
    } stars[] = {{30, 33}, {20, 36}, {26, 33}, {25, 33}, {0, 46}};
    // The star row's y depends on its height: 25 to 30 give 33, 20 gives 36, and a zero-height row
    // drops to 46.
    for (const auto& s : stars) {
        auto cell = makeCell();
        cell->level()->setFrame(Rect(0, 0, 40, s.starHeight));
        layout(*cell);
        EXPECT_EQ(cell->level()->frame(), Rect(10, s.y, 40, s.starHeight)) << s.starHeight;
    }
    auto cell = makeCell();
    layout(*cell);
    EXPECT_EQ(cell->average()->frame(), Rect(120, 33, 200, 26));
    EXPECT_EQ(cell->dish()->frame(), Rect(10, 59, 100, 26));
    EXPECT_EQ(cell->area()->frame(), Rect(190, 59, 120, 26));
    EXPECT_EQ(cell->distance()->frame(), Rect());  // only the nearby style shows a distance
    // Until style 1 is set, the distance label has an empty frame. Style 1 gives it a slot at x
    // 210 on the third line.
    cell->setShopListStyle(1);
    layout(*cell);
    EXPECT_EQ(cell->distance()->frame(), Rect(210, 59, 100, 26));
}

TEST(ShopListTableCell, EditerShowsTheCheckBoxAndTellsTheDelegate) {
    auto cell = makeCell();
    auto recorder = std::make_shared<CheckRecorder>();
    cell->set_delegate(recorder);
    layout(*cell);
    // The check box keeps its 15,12 frame while hidden, so editer mode only has to reveal it.
    EXPECT_TRUE(cell->check()->isHidden());
    EXPECT_EQ(cell->check()->frame(), Rect(15, 12, 20, 20));
    EXPECT_FALSE(cell->check()->checkBtn()->isSelected());

    cell->setEditer(true);
    layout(*cell);
    EXPECT_FALSE(cell->check()->isHidden());
    // In editer mode the name and dish columns move from x 10 to 40, which leaves room for the
    // box.
    EXPECT_EQ(cell->name()->frame().x(), 40);
    EXPECT_EQ(cell->dish()->frame().x(), 40);

    cell->check()->check();
    ASSERT_EQ(recorder->clicked.size(), 1u);
    EXPECT_EQ(recorder->clicked[0], cell->check().get());
    EXPECT_TRUE(cell->check()->checkBtn()->isSelected());

    // This drops the test's only reference to the recorder. The next check must run without
    // calling into it.
    recorder.reset();
    cell->check()->check();  // a gone delegate is skipped
}

TEST(ShopListTableCell, EditingModeKeepsThePreviousLayout) {
    auto cell = makeCell();
    cell->name()->setText("店");
    layout(*cell);
    const Rect before = cell->name()->frame();
    // With setEditing on, the layout pass keeps the old frames. The longer name does not widen the
    // label, and the box stays hidden even though setEditer(true) was called.
    cell->setEditing(true);
    cell->setEditer(true);
    cell->name()->setText("一个长得多的名字");
    layout(*cell);
    EXPECT_EQ(cell->name()->frame(), before);
    EXPECT_TRUE(cell->check()->isHidden());
}

TEST(SearchTableView, TouchClosesTheSearchBarWhileItsDelegateLives) {
    razoz::test::ScreenDriver driver;
    auto vc = std::make_shared<kit::ViewController>();
    driver.show(vc);
    auto table = std::make_shared<SearchTableView>(Rect(0, 0, 320, 200));
    vc->view()->addSubview(table);
    auto owner = std::make_shared<SearchBarOwner>();
    table->setSearchTableDelegate(owner);
    driver.layout();
    ASSERT_TRUE(driver.tap(table.get()));
    // One tap calls DismissSearchBar exactly once.
    EXPECT_EQ(owner->dismissed, 1);

    // After owner is dropped, a second tap must still succeed. weak.expired shows that the table
    // did not keep owner alive.
    std::weak_ptr<SearchBarOwner> weak = owner;
    owner.reset();
    EXPECT_TRUE(driver.tap(table.get()));
    EXPECT_TRUE(weak.expired());
}

TEST(SearchViewCell, OneLineRowLayout) {
    SearchViewCell cell(kit::TableViewCellStyle::Default, "search");
    // The row is 40 high. The title runs from x 10 to 300, the 5x8 arrow sits at 305, and the
    // selected background matches the row's height.
    EXPECT_EQ(cell.titleLab()->frame(), Rect(10, 0, 290, 40));
    EXPECT_EQ(cell.titleLab()->font().size, 14);
    EXPECT_EQ(cell.arrow()->frame(), Rect(305, 17, 5, 8));
    ASSERT_TRUE(cell.selectedBackgroundView());
    EXPECT_EQ(cell.selectedBackgroundView()->frame().size.height, 40);
}
