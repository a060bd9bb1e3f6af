/*
 * Checks that navigation bars with no image of their own draw a shared default background image
 * chosen by their bar metrics. The landscape bar falls back to the upright default until a
 * landscape default is set, and a bar's own image overrides either default. An application reset
 * clears both defaults. The helpers build 4x4 solid images, read the middle pixel of a bar's
 * snapshot, and reset the shared application state around each test so that defaults do not leak
 * between tests.
 */
#include <gtest/gtest.h>

#include <array>

#include "kit/ui/Application.h"
#include "kit/ui/Bars.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Snapshot.h"

using namespace kit;

namespace {

ImagePtr solid(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> bytes;
    // 16 pixels of 4 bytes each give 64 bytes of RGBA, always fully opaque.
    for (int i = 0; i < 4 * 4; ++i) bytes.insert(bytes.end(), {r, g, b, 255});
    return Image::createRGBA(4, 4, std::move(bytes));
}

// The colour in the middle of the bar as drawn.
std::array<int, 3> middleOf(NavigationBar& bar) {
    ImagePtr img = snapshot(&bar);
    // A failed snapshot yields -1s, which never equal a colour, so the expectation fails instead
    // of reading through a null image.
    if (!img) return {-1, -1, -1};
    // Reads the pixel at half the height and half the width, at 4 bytes per pixel; for a 640 by 88
    // pixel image that is row 44, byte 1280 of the row.
    const uint8_t* p = img->bytes() + size_t(img->pixelHeight() / 2) * img->bytesPerRow() + size_t(img->pixelWidth() / 2) * 4;
    return {p[0], p[1], p[2]};
}

// Resets in both the constructor and the destructor: defaults set by earlier tests are cleared
// first, and this test's defaults are gone before later tests run.
struct ResetApplication {
    ResetApplication() { Application::shared().reset(); }
    ~ResetApplication() { Application::shared().reset(); }
};

}  // namespace

TEST(NavigationBarLook, BarsWithoutTheirOwnPictureDrawTheDefaultOfTheirMetrics) {
    ResetApplication fresh;
    const std::array<int, 3> red{200, 0, 0}, green{0, 200, 0}, blue{0, 0, 200};
    auto upright = std::make_shared<NavigationBar>(Rect(0, 0, 320, 44));
    auto onItsSide = std::make_shared<NavigationBar>(Rect(0, 0, 480, 32));
    // The 32-point-high bar must report landscape metrics, or the fallback checks below would test
    // nothing.
    EXPECT_EQ(onItsSide->barMetrics(), BarMetrics::LandscapePhone);

    // Upright only: the bar on its side falls back to it.
    NavigationBar::setDefaultBackgroundImage(solid(200, 0, 0));
    EXPECT_EQ(middleOf(*upright), red);
    EXPECT_EQ(middleOf(*onItsSide), red);

    // Setting the landscape default leaves the upright default and the upright bar unchanged.
    NavigationBar::setDefaultBackgroundImage(solid(0, 200, 0), BarMetrics::LandscapePhone);
    EXPECT_EQ(middleOf(*upright), red);
    EXPECT_EQ(middleOf(*onItsSide), green);

    // A bar's own picture wins over the default.
    upright->setBackgroundImage(solid(0, 0, 200));
    EXPECT_EQ(middleOf(*upright), blue);
}

TEST(NavigationBarLook, BarsMadeLaterGetTheDefaultAndAResetForgetsIt) {
    ResetApplication fresh;
    NavigationBar::setDefaultBackgroundImage(solid(200, 0, 0));
    auto nav = NavigationController::create(std::make_shared<ViewController>());
    nav->view();
    // The bar keeps no image of its own, so the red it draws comes from the default, which reaches
    // bars created after it was set.
    EXPECT_EQ(nav->navigationBar().backgroundImage(), nullptr);
    EXPECT_EQ(middleOf(nav->navigationBar()), (std::array<int, 3>{200, 0, 0}));

    Application::shared().reset();
    EXPECT_EQ(NavigationBar::defaultBackgroundImage(), nullptr);
    EXPECT_EQ(NavigationBar::defaultBackgroundImage(BarMetrics::LandscapePhone), nullptr);
    // After the reset the same bar no longer draws red, so the default is looked up when the bar
    // is drawn.
    EXPECT_NE(middleOf(nav->navigationBar()), (std::array<int, 3>{200, 0, 0}));
}
