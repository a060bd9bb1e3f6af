/*
 * Tests for RatingView that build a fake bundle of star pictures, set them on a view, and read
 * back its frames, star images, stored rating and delegate calls. The helpers below record every
 * rating the delegate hears. They also sort each of the five stars into empty, half or full by
 * comparing its image with the view's selected images. The empty-bundle test shows the view
 * collapses to zero size without pictures, so each test keeps its TempHome and PictureBundle alive
 * while setImagesDeselected runs.
 */
#include <gtest/gtest.h>

#include "Classes/widgets/RatingView.h"
#include "kit/ui/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;
using razoz::test::PictureBundle;

namespace {

// Keeps every reported rating in order, so a test can check both what was sent and that nothing
// was sent twice.
struct Listener : RatingViewDelegate {
    std::vector<float> ratings;
    void ratingViewChanged(RatingView*, float r) override { ratings.push_back(r); }
};

// The sizes differ on purpose: star_half is the widest (22) and star_full the tallest (18). The
// expected star size therefore mixes dimensions from two different pictures. Passing false leaves
// the half picture out.
PictureBundle stars(bool withHalf = true) {
    std::map<std::string, PictureBundle::Picture> p{{"star_empty.png", {20, 16, {0, 0, 0, 255}}},
                                                    {"star_full.png", {18, 18, {255, 0, 0, 255}}}};
    if (withHalf) p["star_half.png"] = {22, 10, {0, 255, 0, 255}};
    return PictureBundle(p);
}

enum Look { E, H, F };

// Stars are numbered 1 to 5. The full image is compared first, so a star matching both selected
// images would count as full.
std::vector<Look> looks(const RatingView& v) {
    std::vector<Look> out;
    for (int n = 1; n <= 5; ++n) {
        const ImagePtr& img = v.star(n)->image();
        out.push_back(img == v.fullySelectedImage() ? F : img == v.partlySelectedImage() ? H : E);
    }
    return out;
}

}  // namespace

TEST(RatingView, StarSizeIsTheLargestPictureAndTheViewKeepsItsOrigin) {
    razoz::test::TempHome home;
    auto bundle = stars();
    auto v = std::make_shared<RatingView>(Rect(30, 40, 10, 10));
    v->setImagesDeselected("star_empty", std::string("star_half"), "star_full", {});
    EXPECT_EQ(v->starWidth(), 22);
    EXPECT_EQ(v->starHeight(), 18);
    // Five stars of width 22 make the view 110 wide and 18 high. The given 10x10 size is replaced,
    // but the origin (30, 40) stays.
    EXPECT_EQ(v->frame(), Rect(30, 40, 110, 18));
    // Star frames are in the view's own coordinates: star 3 starts at 2 * 22 = 44.
    EXPECT_EQ(v->star(3)->frame(), Rect(44, 0, 22, 18));
    EXPECT_FALSE(v->star(1)->isUserInteractionEnabled());
    EXPECT_EQ(v->rating(), 0);
}

TEST(RatingView, HalfAndFullRule) {
    razoz::test::TempHome home;
    auto bundle = stars();
    struct Case {
        float rating;
        std::vector<Look> looks;
    };
    // Whole stars up to the integer part are full. The next star is half only when the fraction is
    // at least 0.5: 2.5 gives F F H, 2.4 gives F F E, and 4.99 gives a half fifth star. Ratings
    // above 5 or below 0 only change the looks, because 7 and -1 are read back unchanged.
    const Case cases[] = {
        {0, {E, E, E, E, E}},     {0.5f, {H, E, E, E, E}}, {1, {F, E, E, E, E}},
        {2.5f, {F, F, H, E, E}},  {2.4f, {F, F, E, E, E}}, {4.99f, {F, F, F, F, H}},
        {5, {F, F, F, F, F}},     {7, {F, F, F, F, F}},    {-1, {E, E, E, E, E}},
    };
    for (const auto& c : cases) {
        auto listener = std::make_shared<Listener>();
        auto v = std::make_shared<RatingView>();
        v->setImagesDeselected("star_empty", std::string("star_half"), "star_full", listener);
        v->displayRating(c.rating);
        EXPECT_EQ(looks(*v), c.looks) << c.rating;
        EXPECT_EQ(v->rating(), c.rating);
        // displayRating tells the delegate exactly once per call, even for 0, which equals the
        // starting rating.
        EXPECT_EQ(listener->ratings, std::vector<float>{c.rating});
    }
    // Without a half picture the half star shows the empty one.
    auto noHalf = stars(false);
    auto v = std::make_shared<RatingView>();
    v->setImagesDeselected("star_empty", std::nullopt, "star_full", {});
    v->displayRating(1.5f);
    EXPECT_EQ(v->star(2)->image(), v->unselectedImage());
    EXPECT_EQ(v->star(1)->image(), v->fullySelectedImage());
}

TEST(RatingView, TouchesAndDragsSetWholeStarsWithoutRepeating) {
    razoz::test::TempHome home;
    auto bundle = stars();
    razoz::test::ScreenDriver driver;
    auto listener = std::make_shared<Listener>();
    auto v = std::make_shared<RatingView>(Rect(100, 100, 0, 0));
    v->setImagesDeselected("star_empty", std::string("star_half"), "star_full", listener);
    driver.window().addSubview(v);
    const double w = 22, y = 109;
    auto at = [&](double starWidths) { return Point{100 + starWidths * w, y}; };

    // Each touch position is consistent with star = truncated (x / 22) + 1. At(0) and at(0.5) give
    // 1, at(4.5) gives 5, at(5.2) gives 6 and is dropped, at(-0.5) truncates to 0 and gives 1,
    // at(-1.5) gives 0 and is dropped, and at(2.1) gives 3. A star equal to the last one reported
    // is not sent again.
    driver.window().touchBegan(1, at(0));  // x = 0
    driver.window().touchMoved(1, at(0.5));  // same star: nothing
    driver.window().touchMoved(1, at(4.5));
    driver.window().touchMoved(1, at(5.2));  // right of the fifth: nothing
    driver.window().touchMoved(1, at(-0.5));  // less than a star left of the view: 1
    driver.window().touchMoved(1, at(-1.5));  // further left: nothing
    driver.window().touchEnded(1, at(2.1));
    EXPECT_EQ(listener->ratings, (std::vector<float>{1, 5, 1, 3}));
    EXPECT_EQ(v->rating(), 3);

    // Touching the same star again sends nothing.
    driver.window().touchBegan(2, at(2.9));
    driver.window().touchEnded(2, at(2.9));
    EXPECT_EQ(listener->ratings.size(), 4u);
}

TEST(RatingView, NoPicturesAndNoDelegateAreHarmless) {
    razoz::test::TempHome home;
    PictureBundle empty({});
    razoz::test::ScreenDriver driver;
    auto v = std::make_shared<RatingView>(Rect(0, 100, 50, 50));
    v->setImagesDeselected("star_empty", std::string("star_half"), "star_full", {});
    // With no pictures the star size is 0, so the frame shrinks to 0x0 and keeps only its origin.
    EXPECT_EQ(v->frame(), Rect(0, 100, 0, 0));
    // A touch cannot reach a zero-size view through the window; deliver one directly.
    auto touch = std::make_shared<Touch>();
    touch->windowLocation = {0, 100};
    // With zero stars and no delegate, the touch leaves the rating at 0, and displayRating still
    // stores 3.
    v->touchesBegan({touch}, Event{});
    EXPECT_EQ(v->rating(), 0);
    v->displayRating(3);
    EXPECT_EQ(v->rating(), 3);
}
