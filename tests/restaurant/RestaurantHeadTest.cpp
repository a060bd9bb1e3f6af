/*
 * Lays out ShopHeaderView and RestaurantTitleView, which both take the same eight strings, and
 * checks their geometry. It covers the title width left beside the badge images, when the star
 * image and the average price appear, and which elements each view adds as subviews. It also
 * checks that the header's two buttons reach whatever delegate is current. Expected frames are
 * built from the bundled images' widths rather than fixed numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/ShopHeaderView.h"
#include "kit/graphics/Image.h"
#include "tests/restaurant/ScreenSnapshot.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

// Long enough that the measured title is expected to fill the room the badges leave, which
// checkBadgeRow asserts to within 20 points.
const std::string kLongName = "上海老正兴菜馆福州路总店本帮菜老字号一百五十年传承风味餐厅";

double widthOf(const char* picture) { return kit::Image::named(picture)->size().width; }

// Badge flags as the views receive them. Only "1" shows a badge; "0", an empty string or any other
// value hides it.
struct HeadCase {
    const char* what;
    std::string vouch, discount, pepsi;
};

const std::vector<HeadCase> kBadgeCases = {
    {"all three", "1", "1", "1"},
    {"pepsi only", "0", "0", "1"},
    {"none", "0", "", "0"},
    {"vouch and pepsi", "1", "0", "1"},
};

// The room the badges leave: each shown badge plus two points between neighbours and after
// the member mark.
double badgeRoom(const HeadCase& c) {
    // Worked example: the vouch badge adds its width plus 2, and each later badge adds 2 more
    // before itself when something precedes it. All three give join + discount + pepsi + 6, while
    // pepsi alone gives just pepsi's width.
    double g = 0;
    if (c.vouch == "1") g = widthOf("join.png") + 2;
    for (auto [flag, name] : {std::pair{c.discount, "discount.png"}, std::pair{c.pepsi, "pepsi.png"}})
        if (flag == "1") g = (g > 0 ? g + 2 : g) + widthOf(name);
    return g;
}

template <typename View>
void checkBadgeRow(View& v, const HeadCase& c, double x0, double width) {
    v.setFrame(kit::Rect(0, 0, 320, 120));
    v.layoutSubviews();
    const double room = width - badgeRoom(c);
    const double w = v.getTitleWide();
    EXPECT_LE(w, room);
    EXPECT_GT(w, room - 20);  // a long name fills its room
    EXPECT_EQ(v.title()->frame(), kit::Rect(x0, 5, w, 25));
    const double vw = c.vouch == "1" ? widthOf("join.png") : 0;
    const double dw = c.discount == "1" ? widthOf("discount.png") : 0;
    EXPECT_EQ(v.vouch()->frame().width(), vw);
    EXPECT_EQ(v.discount()->frame().width(), dw);
    EXPECT_EQ(v.pepsi()->frame().width(), c.pepsi == "1" ? widthOf("pepsi.png") : 0);
    if (c.vouch == "1") {
        EXPECT_EQ(v.vouch()->frame().x(), x0 + w + 2);
    }
    // Discount starts 2 points after the title with no vouch badge, or 4 points past the vouch
    // badge when it shows, matching badgeRoom's gaps. A hidden discount still gets this x, with
    // zero width.
    const double dx = x0 + w + vw + (vw > 0 ? 4 : 2);
    EXPECT_EQ(v.discount()->frame().x(), dx);
    // Pepsi gets a 2-point gap only when the discount width exceeds 2; otherwise it starts at dx
    // itself.
    EXPECT_EQ(v.pepsi()->frame().x(), dx + dw + (dw > 2 ? 2 : 0));
}

}  // namespace

// The header is checked with title x 15 and room 290, the title view with x 20 and room 280, over
// each badge mix. A view with an empty name measures zero.
TEST(RestaurantHead, TheNameIsMeasuredInTheRoomTheBadgesLeave) {
    razoz::test::TempHome home;
    for (const auto& c : kBadgeCases) {
        SCOPED_TRACE(c.what);
        ShopHeaderView header(kLongName, "红烧肉", "88", "4", c.vouch, c.discount, c.pepsi, "黄浦区");
        checkBadgeRow(header, c, 15, 290);
        RestaurantTitleView title(kLongName, "红烧肉", "88", "4", c.vouch, c.discount, c.pepsi, "黄浦区");
        checkBadgeRow(title, c, 20, 280);
    }
    ShopHeaderView nameless("", "", "", "", "1", "1", "1", "");
    EXPECT_EQ(nameless.getTitleWide(), 0u);
}

// "0" and "5" draw a star, while "6", "05", "4.5", "" and "x" do not, leaving a zero frame. A
// shown star is centred in a 25-point line and never above it: a 15-high image gives y = 5, so y
// 10 in the header and y 35 in the title view.
TEST(RestaurantHead, StarsOnlyForOneDigitUpToFiveAndTheAverageOnlyWithAPrice) {
    razoz::test::TempHome home;
    struct Case {
        std::string star;
        bool shown;
    };
    for (const auto& c : std::vector<Case>{{"0", true}, {"5", true}, {"6", false}, {"05", false}, {"", false},
                                           {"4.5", false}, {"x", false}}) {
        SCOPED_TRACE(c.star);
        ShopHeaderView header("老正兴", "", "", c.star, "0", "0", "0", "");
        RestaurantTitleView title("老正兴", "", "", c.star, "0", "0", "0", "");
        header.layoutSubviews();
        title.layoutSubviews();
        EXPECT_EQ(header.star()->image() != nullptr, c.shown);
        if (c.shown) {
            const auto s = header.star()->image()->size();
            const double y = std::max(0.0, (25 - s.height) / 2);
            EXPECT_EQ(header.star()->frame(), kit::Rect(15, y + 5, s.width, s.height));
            EXPECT_EQ(title.star()->frame(), kit::Rect(20, y + 30, s.width, s.height));
        } else {
            EXPECT_EQ(header.star()->frame(), kit::Rect());
        }
    }
    ShopHeaderView priced("老正兴", "", "88", "", "", "", "", "");
    RestaurantTitleView titled("老正兴", "", "88", "", "", "", "", "");
    ShopHeaderView unpriced("老正兴", "", "", "", "", "", "", "");
    // The header puts a space after the colon and the title view does not; with no price the label
    // stays empty.
    EXPECT_EQ(priced.average()->text(), "人均: 88");
    EXPECT_EQ(titled.average()->text(), "人均:88");
    EXPECT_EQ(unpriced.average()->text(), "");
}

namespace {
// Records which of the two delegate calls arrived, in arrival order.
struct HeadListener : ShopHeaderViewDelegate {
    std::vector<std::string> heard;
    void shopHeaderViewComment(ShopHeaderView*) override { heard.push_back("comment"); }
    void shopHeaderViewCheckIn(ShopHeaderView*) override { heard.push_back("checkin"); }
};
// Overrides neither call. Because the test instantiates it, both base methods must have bodies.
struct DeafListener : ShopHeaderViewDelegate {};
}  // namespace

// Puts both views on one screen. The header keeps its stars and dish but not the name or badges,
// and the title view keeps its name and badges but not the dish or stars.
TEST(RestaurantHead, EachViewShowsItsOwnElementsAndTheAreasReportTouches) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    auto screen = std::make_shared<kit::ViewController>();
    driver.show(screen);
    auto header = std::make_shared<ShopHeaderView>("老正兴", "红烧肉", "88", "4", "1", "1", "1", "黄浦区");
    header->setFrame(kit::Rect(0, 0, 320, 120));
    header->taste()->setText("口味: 好");
    header->service()->setText("服务: 好");
    auto title = std::make_shared<RestaurantTitleView>("德兴馆", "焖蹄面", "35", "3", "1", "0", "1", "黄浦区");
    title->setFrame(kit::Rect(0, 130, 320, 90));
    screen->view()->addSubview(header);
    screen->view()->addSubview(title);
    driver.layout();
    // The header shows no name or badges; the title line shows no dishes, price, area or stars.
    EXPECT_EQ(header->title()->superview(), kit::ViewPtr());
    EXPECT_EQ(header->vouch()->superview(), kit::ViewPtr());
    EXPECT_EQ(header->star()->superview().get(), header.get());
    EXPECT_EQ(title->title()->superview().get(), title.get());
    EXPECT_EQ(title->pepsi()->superview().get(), title.get());
    EXPECT_EQ(title->dish()->superview(), kit::ViewPtr());
    EXPECT_EQ(title->star()->superview(), kit::ViewPtr());
    EXPECT_NE(driver.findByText("红烧肉"), nullptr);
    EXPECT_EQ(driver.findByText("老正兴"), nullptr);
    EXPECT_NE(driver.findByText("德兴馆"), nullptr);
    EXPECT_EQ(driver.findByText("焖蹄面"), nullptr);
    restaurant_test::snapshotScreen(driver, "restaurant_head");

    auto listener = std::make_shared<HeadListener>();
    header->setDelegate(listener);
    // Taps reach the listener in tap order: check-in first, then comment.
    EXPECT_TRUE(driver.tap(header->checkInButton().get()));
    EXPECT_TRUE(driver.tap(header->commentButton().get()));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"checkin", "comment"}));
    // After switching to a delegate without overrides and then to an empty one, taps still succeed
    // and the first listener hears nothing more. Each tap goes only to the current delegate, and
    // an empty delegate is allowed.
    auto deaf = std::make_shared<DeafListener>();
    header->setDelegate(deaf);
    EXPECT_TRUE(driver.tap(header->commentButton().get()));
    header->setDelegate({});
    EXPECT_TRUE(driver.tap(header->checkInButton().get()));
    EXPECT_EQ(listener->heard.size(), 2u);
}
