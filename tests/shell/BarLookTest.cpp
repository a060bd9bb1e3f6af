#include <gtest/gtest.h>

#include <memory>

#include "Classes/shell/RazozAppDelegate.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Bars.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

// The start-up's bar look reaches bars the delegate never made: a screen's own navigation
// controller, upright or on its side.
TEST(StartUpBarLook, EveryBarDrawsTheNavigationBackground) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    const kit::ImagePtr picture = kit::Image::named("navigationBg.png");
    ASSERT_NE(picture, nullptr);

    auto delegate = std::make_shared<RazozAppDelegate>();
    delegate->customNavigationBar();

    auto nav = kit::NavigationController::create(std::make_shared<kit::ViewController>());
    EXPECT_EQ(nav->navigationBar().backgroundImage(), nullptr);
    EXPECT_EQ(nav->navigationBar().shownBackgroundImage(), picture);
    auto onItsSide = std::make_shared<kit::NavigationBar>(kit::Rect(0, 0, 480, 32));
    EXPECT_EQ(onItsSide->shownBackgroundImage(), picture);
}
