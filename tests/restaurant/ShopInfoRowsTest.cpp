/*
 * Checks the layout of the shop-detail table cells. rowOf gives each cell a 320-wide frame, and
 * the test calls layoutSubviews explicitly. The subview frames are then compared with text sizes
 * from kit::measureText at the cells' 14-point system font. The last test shows a screen, adds the
 * detail, review, coupon, address and post rows to it one under another, and records a snapshot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/restaurant/ShopDetailCells.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Text.h"
#include "tests/restaurant/ScreenSnapshot.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {
// A long address that must wrap at the address cell's 216-point text width.
const std::string kAddress = "上海市黄浦区福州路556号近浙江中路口，地铁一号线人民广场站十四号出口步行五分钟";

template <typename Cell>
std::shared_ptr<Cell> rowOf(double height) {
    auto cell = std::make_shared<Cell>(kit::TableViewCellStyle::Default, "row");
    cell->setFrame(kit::Rect(0, 0, 320, height));
    return cell;
}
}  // namespace

TEST(ShopInfoRows, TextRowsTakeTheMeasuredSizeOfTheirText) {
    razoz::test::TempHome home;
    auto address = rowOf<ShopDetailAddressTableCell>(80);
    address->layoutSubviews();
    // With no text, the content height is only the 10 points of padding, and the label sits at
    // (65, 0) with width 216.
    EXPECT_EQ(address->getContentHeight(), 10);
    EXPECT_EQ(address->content()->frame(), kit::Rect(65, 0, 216, 10));
    address->content()->setText(kAddress);
    address->layoutSubviews();
    // The expected size is measured at 216 wide with a 20000 height limit, which leaves the height
    // free, using word wrapping. The cell is expected to use these same values.
    const auto a = kit::measureText(kAddress, kit::Font::systemFont(14), kit::Size(216, 20000), kit::text::LineBreak::WordWrap);
    EXPECT_GT(a.height, 20);  // wraps at 216
    // Measured height plus the same 10 points of padding seen with empty text.
    EXPECT_EQ(address->getContentHeight(), a.height + 10);
    EXPECT_EQ(address->content()->frame().height(), a.height + 10);

    // The titled row sizes its text within 266, not to the label's own width.
    auto detail = rowOf<ShopDetailTableCell>(120);
    detail->title()->setText("简介");
    detail->content()->setText("本帮菜");
    detail->layoutSubviews();
    const auto s = detail->getContentTextSize();
    EXPECT_LT(s.width, 100);
    // The content label is placed at (15, 35) with exactly its measured size.
    EXPECT_EQ(detail->content()->frame(), kit::Rect(15, 35, s.width, s.height));
    detail->content()->setText(kAddress);
    detail->layoutSubviews();
    EXPECT_LE(detail->content()->frame().width(), 266);
    EXPECT_GT(detail->content()->frame().height(), s.height);
}

TEST(ShopInfoRows, AReviewRowFollowsTheNameAndGivesTheRestToItsText) {
    razoz::test::TempHome home;
    // With an empty name, n is 0, so the level label starts at x = 25. Otherwise it starts at 15 +
    // name width + 10.
    for (const std::string name : {"", "美食家小王"}) {
        SCOPED_TRACE(name);
        auto review = rowOf<ShopDetailCommentTableCell>(100);
        review->name()->setText(name);
        review->level()->setText("高级会员");
        review->layoutSubviews();
        const double n = name.empty() ? 0 : kit::measureText(name, kit::Font::systemFont(14)).width;
        EXPECT_EQ(review->level()->frame(), kit::Rect(15 + n + 10, 5, 280, 24));
        EXPECT_EQ(review->content()->frame(), kit::Rect(15, 50, 280, 42));
        // The dish label is never added to the review row's view tree.
        EXPECT_EQ(review->dish()->superview(), kit::ViewPtr());
        EXPECT_EQ(review->content()->numberOfLines(), 3);
    }
    // While editing, the row keeps the platform's layout only.
    auto editing = rowOf<ShopDetailCommentTableCell>(100);
    editing->setEditing(true);
    editing->layoutSubviews();
    // In editing mode the cell's own layout is skipped, so the content label keeps an empty rect.
    EXPECT_EQ(editing->content()->frame(), kit::Rect());
}

TEST(ShopInfoRows, ThePostRowIconTakesItsPictureSize) {
    razoz::test::TempHome home;
    // The screen is shown first, so the rows added to its view later can be found by findByText
    // and captured by the snapshot.
    razoz::test::ScreenDriver driver;
    auto screen = std::make_shared<kit::ViewController>();
    driver.show(screen);
    auto blog = rowOf<ShopDetailBlogTableCell>(100);
    blog->top()->setText("网友分享");
    blog->title()->setText("周末的红烧肉");
    blog->name()->setText("美食家小王");
    blog->layoutSubviews();
    // Without an image, the icon has zero size at its fixed origin (15, 35).
    EXPECT_EQ(blog->icon()->frame(), kit::Rect(15, 35, 0, 0));
    blog->icon()->setImage(kit::Image::named("phone.png"));
    blog->layoutSubviews();
    // The expected size is read from the same named image, so the check follows whatever picture
    // is bundled.
    const auto size = kit::Image::named("phone.png")->size();
    EXPECT_EQ(blog->icon()->frame(), kit::Rect(15, 35, size.width, size.height));

    // The five rows, one under another, for the snapshot.
    auto detail = rowOf<ShopDetailTableCell>(70);
    detail->title()->setText("简介");
    detail->content()->setText("百年本帮菜老店");
    auto review = rowOf<ShopDetailCommentTableCell>(100);
    review->name()->setText("美食家小王");
    review->level()->setText("高级会员");
    review->titleText()->setText("口味");
    review->serviceText()->setText("服务");
    review->average()->setText("人均88");
    review->content()->setText("红烧肉浓油赤酱，草头圈子也不错，周末要排队。");
    auto coupon = rowOf<ShopDetailDiscountTableCell>(100);
    coupon->title()->setText("满百减二十");
    coupon->content()->setText("周一至周五，节假日除外");
    auto address = rowOf<ShopDetailAddressTableCell>(60);
    address->title()->setText("地址");
    address->content()->setText(kAddress);
    // Each row starts where the previous one ends: heights 70, 100, 100, 60 put the rows at y 0,
    // 70, 170, 270, and the post row at 330.
    double y = 0;
    for (const std::shared_ptr<kit::TableViewCell>& cell :
         std::initializer_list<std::shared_ptr<kit::TableViewCell>>{detail, review, coupon, address, blog}) {
        cell->setFrame(kit::Rect(0, y, 320, cell->frame().height()));
        y += cell->frame().height();
        screen->view()->addSubview(cell);
    }
    // The coupon title can only be found once the rows are in the shown screen's view.
    EXPECT_NE(driver.findByText("满百减二十"), nullptr);
    restaurant_test::snapshotScreen(driver, "restaurant_info_rows");
}
