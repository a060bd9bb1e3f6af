// Wishes for pictures asked at the size they show: a view's points at the screen's scale,
// rounded up to whole pixels, and nothing for a size without pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "Classes/base/ShownPicture.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

using kit::Size;

TEST(ShownPicture, PixelsAreTheScreensRoundedUpAndNoneForASizeWithoutArea) {
    ASSERT_EQ(kit::Screen::mainScreen().scale(), 2.0);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        Size points;
        Size pixels;
    };
    const Case cases[] = {
        {{50, 50}, {100, 100}},
        {{48, 48.5}, {96, 97}},
        {{20.3, 0.2}, {41, 1}},                // a part of a pixel is a pixel
        {{(0.1 + 0.2) * 10, 20}, {6, 40}},     // a frame summed in floating point: no extra pixel
        {{0, 10}, {}},
        {{-5, 5}, {}},
        {{nan, 5}, {}},
        {{inf, 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points.width) + " x " + std::to_string(c.points.height));
        EXPECT_EQ(ShownPicture::pixelsOf(c.points), c.pixels);
        const kit::PictureWish wish = ShownPicture::wish(c.points, kit::kOutsideIconPixels);
        EXPECT_EQ(wish.shownPixels, c.pixels);
        EXPECT_EQ(wish.maxPixels, kit::kOutsideIconPixels);
        EXPECT_FALSE(wish.shape);
    }
}

TEST(ShownPicture, AViewAWidthAndTheWholeScreen) {
    kit::View view(kit::Rect(10, 20, 33, 40));
    EXPECT_EQ(ShownPicture::wish(view).shownPixels, Size(66, 80));
    EXPECT_EQ(ShownPicture::wish(view).maxPixels, kit::kOutsidePicturePixels);

    // A row one pixel high: only the width bounds the picture.
    EXPECT_EQ(ShownPicture::wishForWidth(310).shownPixels, Size(620, 1));
    EXPECT_EQ(ShownPicture::wishForWidth(0).shownPixels, Size());

    for (const Size screen : {Size(320, 568), Size(320, 480)}) {
        kit::Screen::setOverrideSize(screen);
        EXPECT_EQ(ShownPicture::fullScreenWish().shownPixels, Size(screen.width * 2, screen.height * 2));
    }
    kit::Screen::setOverrideSize(std::nullopt);
}
