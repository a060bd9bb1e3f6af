/*
 * Checks how LXPageControl's updateDots2 builds one ImageView dot per page, places them and gives
 * them pictures. dots() collects those ImageViews from the subviews in order.
 */
#include <gtest/gtest.h>

#include "Classes/widgets/LXPageControl.h"
#include "kit/ui/ImageView.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;
using razoz::test::solidPicture;

namespace {

std::vector<ImageView*> dots(const LXPageControl& pc) {
    std::vector<ImageView*> out;
    for (const ViewPtr& v : pc.subviews())
        if (auto* iv = dynamic_cast<ImageView*>(v.get())) out.push_back(iv);
    return out;
}

}  // namespace

// Centring uses the dot count from before the call and a 320-point width, not the control's 200: x
// = (320 - (5.5n + 5(n-1)))/2. With n = 0 that is 160, and with n = 5 it is (320 - 47.5)/2 =
// 136.25. y = (21 - 5)/2 = 8.
TEST(LXPageControl, DotsAreCentredByTheOldCountOnA320PointScreen) {
    ImagePtr normal = solidPicture(5, 5, {0, 0, 0, 255});
    ImagePtr current = solidPicture(5, 5, {255, 0, 0, 255});
    LXPageControl pc(Rect(0, 0, 200, 21));
    pc.setImagePageStateNormal(normal);
    pc.setImagePageStateHightlighted(current);
    pc.setNumberOfPages(5);
    pc.updateDots2();  // no old dots: centred as if for none
    EXPECT_EQ(dots(pc).front()->frame(), Rect(160, 8, 5, 5));
    pc.setCurrentPage(2);
    pc.updateDots2();  // five old dots
    auto d = dots(pc);
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0]->frame().x(), 136.25);
    EXPECT_EQ(d[4]->frame().maxX(), 181.25);
    for (size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i]->image(), i == 2 ? current : normal) << i;

    // A new count is still centred by the old one until the next call.
    pc.setNumberOfPages(3);
    pc.updateDots2();
    EXPECT_EQ(dots(pc).size(), 3u);
    EXPECT_EQ(dots(pc)[0]->frame().x(), 136.25);
    pc.updateDots2();
    // The old count is now 3: (320 - 26.5)/2 = 146.75.
    EXPECT_EQ(dots(pc)[0]->frame().x(), (320 - (5.5 * 3 + 5 * 2)) / 2);

    pc.setNumberOfPages(0);
    pc.updateDots2();
    EXPECT_TRUE(pc.subviews().empty());
}

// With neither picture set, updateDots2 adds no dots. Once dots exist, setting the normal picture
// re-images them right away and leaves their frames as they were.
TEST(LXPageControl, UpdateDotsReimagesInPlaceAndNeedsAPicture) {
    LXPageControl pc(Rect(0, 0, 320, 20));
    pc.setNumberOfPages(3);
    pc.updateDots2();
    EXPECT_TRUE(pc.subviews().empty()) << "no pictures: nothing happens";

    ImagePtr current = solidPicture(5, 5, {255, 0, 0, 255});
    pc.setImagePageStateHightlighted(current);
    pc.updateDots2();
    auto d = dots(pc);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]->image(), current);
    EXPECT_EQ(d[1]->image(), nullptr) << "only the current picture: the others are empty";
    Rect before = d[1]->frame();
    pc.setCurrentPage(1);
    ImagePtr normal = solidPicture(5, 5, {0, 0, 0, 255});
    pc.setImagePageStateNormal(normal);  // re-images at once
    EXPECT_EQ(d[0]->image(), normal);
    EXPECT_EQ(d[1]->image(), current);
    EXPECT_EQ(d[1]->frame(), before);
}
