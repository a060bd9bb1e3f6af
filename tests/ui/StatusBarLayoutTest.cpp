#include <gtest/gtest.h>

#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// A screen that lays its view out by hand, with no autoresizing: only its container can
// give it a new size.
struct FixedScreen : ViewController {
    void loadView() override { setView(View::make(Screen::mainScreen().applicationFrame())); }
};

Rect statusBarShown() { return Screen::mainScreen().applicationFrame(); }

Rect whole() { return Screen::mainScreen().bounds(); }

}  // namespace

TEST(StatusBarLayout, RootViewAndItsNavigationContentFollowTheStatusBar) {
    razoz::test::ScreenDriver driver;
    ASSERT_FALSE(Application::shared().isStatusBarHidden());
    auto screen = std::make_shared<FixedScreen>();
    auto nav = driver.showInNavigation(screen);
    const Rect shown = statusBarShown();
    ASSERT_EQ(nav->view()->frame(), shown);

    Application::shared().setStatusBarHidden(true, StatusBarAnimation::Slide);
    EXPECT_EQ(nav->view()->frame(), whole());
    // The content fills what the bar leaves, with no strip at the bottom.
    EXPECT_EQ(screen->view()->frame(),
              Rect(0, NavigationController::kBarHeight, whole().width(), whole().height() - NavigationController::kBarHeight));
    EXPECT_EQ(nav->navigationBar().frame().y(), 0);

    Application::shared().setStatusBarHidden(false);
    EXPECT_EQ(nav->view()->frame(), shown);
    EXPECT_EQ(screen->view()->frame().height(), shown.height() - NavigationController::kBarHeight);
}

TEST(StatusBarLayout, FullScreenLayoutStaysWholeAndPresentedViewsFollowToo) {
    razoz::test::ScreenDriver driver;
    auto home = std::make_shared<FixedScreen>();
    home->setWantsFullScreenLayout(true);
    driver.show(home);
    EXPECT_EQ(home->view()->frame(), whole());

    auto modal = std::make_shared<FixedScreen>();
    home->presentViewController(modal, false);
    driver.pump();
    EXPECT_EQ(modal->view()->frame(), statusBarShown());
    Application::shared().setStatusBarHidden(true);
    EXPECT_EQ(modal->view()->frame(), whole());
    EXPECT_EQ(home->view()->frame(), whole());
}

TEST(StatusBarLayout, ACoveredScreenComesBackSizedForTheStatusBarOfNow) {
    razoz::test::ScreenDriver driver;
    auto below = std::make_shared<FixedScreen>();
    driver.show(below);
    ASSERT_EQ(below->view()->frame(), statusBarShown());
    auto modal = std::make_shared<FixedScreen>();
    below->presentViewController(modal, false);
    driver.pump();
    ASSERT_EQ(below->view()->window(), nullptr);

    // Hidden while the screen below is off the window.
    Application::shared().setStatusBarHidden(true);
    below->dismissViewController(false);
    driver.pump();
    EXPECT_EQ(below->view()->window(), &driver.window());
    EXPECT_EQ(below->view()->frame(), whole());
}

TEST(StatusBarLayout, SettingTheSameStateAgainMovesNothing) {
    razoz::test::ScreenDriver driver;
    auto screen = std::make_shared<FixedScreen>();
    driver.show(screen);
    // A screen may place its own view; only a real change of the status bar re-lays it out.
    screen->view()->setFrame(Rect(0, 0, 100, 100));
    Application::shared().setStatusBarHidden(false, StatusBarAnimation::Fade);
    EXPECT_EQ(screen->view()->frame(), Rect(0, 0, 100, 100));
    EXPECT_EQ(Application::shared().lastStatusBarAnimation(), StatusBarAnimation::Fade);
}
