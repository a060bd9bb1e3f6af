#include <gtest/gtest.h>

#include <memory>

#include "Classes/shell/IntroductionViewController.h"
#include "kit/ui/Bars.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

// The About page's way back is the item at the left of its bar, tapped as a user would:
// it closes the stack the home presents it in, and pops it where it was pushed.
TEST(AboutBackItem, TheBarsLeftItemClosesOrPopsThePage) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;

    auto homePage = std::make_shared<kit::ViewController>();
    driver.show(homePage);
    auto presented = std::make_shared<IntroductionViewController>();
    auto modal = kit::NavigationController::create(presented);
    homePage->presentViewController(modal, false);
    driver.pump();
    kit::ViewPtr back = modal->navigationBar().leftView();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(driver.tap(back.get()));
    driver.pump();
    EXPECT_EQ(homePage->presentedViewController(), nullptr);

    auto root = std::make_shared<kit::ViewController>();
    auto nav = driver.showInNavigation(root);
    auto pushed = std::make_shared<IntroductionViewController>();
    nav->pushViewController(pushed, false);
    driver.pump();
    back = nav->navigationBar().leftView();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(driver.tap(back.get()));
    driver.pump();
    EXPECT_EQ(nav->topViewController(), root);
}
