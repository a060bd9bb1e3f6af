/*
 * Drives navigation and modal transitions through a screen driver and checks the exact order of
 * lifecycle callbacks. Each Screen appends its name and the callback to one shared log. An " a"
 * suffix marks animated calls. Animated transitions finish only when the driver pumps. Because the
 * log is global, each test clears it right before the step it checks.
 */
#include <gtest/gtest.h>

#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// Shared by every Screen so that calls from different screens keep their relative order.
std::vector<std::string> gLog;

struct Screen : ViewController {
    explicit Screen(std::string n) : name(std::move(n)) { setTitle(name); }
    std::string name;
    void viewDidLoad() override { gLog.push_back(name + " load"); }
    // The " a" suffix records the animated flag, so one string checks both the order and how the
    // transition was made.
    void viewWillAppear(bool a) override { gLog.push_back(name + " will appear" + (a ? " a" : "")); }
    void viewDidAppear(bool a) override { gLog.push_back(name + " did appear" + (a ? " a" : "")); }
    void viewWillDisappear(bool a) override { gLog.push_back(name + " will disappear" + (a ? " a" : "")); }
    void viewDidDisappear(bool a) override { gLog.push_back(name + " did disappear" + (a ? " a" : "")); }
    void didReceiveMemoryWarning() override { gLog.push_back(name + " memory"); }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(Navigation, PushAndPopCallTheAppearanceCallbacksInOrder) {
    razoz::test::ScreenDriver driver;
    gLog.clear();
    auto a = std::make_shared<Screen>("A");
    auto nav = driver.showInNavigation(a);
    EXPECT_EQ(gLog, (Lines{"A load", "A will appear", "A did appear"}));

    gLog.clear();
    auto b = std::make_shared<Screen>("B");
    nav->pushViewController(b, true);
    // An animated push runs only the load and will-calls at once. B loads before A is told it will
    // disappear, and the did-calls wait for the pump.
    EXPECT_EQ(gLog, (Lines{"B load", "A will disappear a", "B will appear a"}));
    EXPECT_EQ(b->navigationController(), nav.get());
    driver.pump();
    EXPECT_EQ(gLog, (Lines{"B load", "A will disappear a", "B will appear a", "A did disappear a", "B did appear a"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_TRUE(nav->lastTransitionAnimated());
    // The bar shows B's title and a back button titled by A.
    EXPECT_NE(driver.findByText("B"), nullptr);
    EXPECT_NE(driver.findByText("A"), nullptr);

    gLog.clear();
    // The back button is titled with the previous screen's title, so tapping the text "A" pops B.
    ASSERT_TRUE(driver.tapText("A"));  // the back button
    driver.pump();
    EXPECT_EQ(gLog, (Lines{"B will disappear a", "A will appear a", "B did disappear a", "A did appear a"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(b->navigationController(), nullptr);
    // With only the root left, popping returns nullptr and leaves the stack unchanged.
    EXPECT_EQ(nav->popViewController(false), nullptr);
}

TEST(Navigation, PopToRootSkipsTheMiddleAndUnanimatedIsImmediate) {
    razoz::test::ScreenDriver driver;
    auto a = std::make_shared<Screen>("A");
    auto nav = driver.showInNavigation(a);
    auto b = std::make_shared<Screen>("B");
    auto c = std::make_shared<Screen>("C");
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    gLog.clear();
    auto popped = nav->popToRootViewController(false);
    EXPECT_EQ(popped, (std::vector<ViewControllerPtr>{b, c}));
    // Only the top and the root get callbacks. B, in the middle, hears nothing. The unanimated
    // calls carry no " a" and need no pump.
    EXPECT_EQ(gLog, (Lines{"C will disappear", "A will appear", "C did disappear", "A did appear"}));
    EXPECT_FALSE(nav->lastTransitionAnimated());
    // The root's view is back in the navigation view, and the popped top's view is removed.
    EXPECT_EQ(a->view()->superview(), nav->view());
    EXPECT_EQ(c->view()->superview(), nullptr);
}

TEST(Navigation, ModalPresentAndDismissWithCompletion) {
    razoz::test::ScreenDriver driver;
    auto a = std::make_shared<Screen>("A");
    auto nav = driver.showInNavigation(a);
    auto m = std::make_shared<Screen>("M");
    auto modalNav = NavigationController::create(m);
    gLog.clear();
    bool presented = false;
    a->presentViewController(modalNav, true, [&] { presented = true; });
    // The completion runs only after the presentation animation ends, during the pump.
    EXPECT_FALSE(presented);
    driver.pump();
    EXPECT_TRUE(presented);
    EXPECT_EQ(gLog, (Lines{"A will disappear a", "M load", "M will appear a", "A did disappear a", "M did appear a"}));
    EXPECT_EQ(nav->presentedViewController(), modalNav);
    EXPECT_EQ(a->presentedViewController(), modalNav);
    // The modal root reports the navigation controller, not A, as its presenter, while A and the
    // navigation controller both report the modal.
    EXPECT_EQ(m->presentingViewController(), nav);
    // The presenting navigation view leaves the window while the modal is up and returns after the
    // dismiss.
    EXPECT_EQ(nav->view()->window(), nullptr);

    // The memory warning reaches the presented screens too.
    gLog.clear();
    Application::shared().simulateMemoryWarning();
    // The warning reaches the presenting screen first, then the presented one.
    EXPECT_EQ(gLog, (Lines{"A memory", "M memory"}));

    gLog.clear();
    bool dismissed = false;
    // Dismissing from M, the root of the modal navigation controller, removes the whole modal and
    // runs the completion after the pump.
    m->dismissViewController(true, [&] { dismissed = true; });
    driver.pump();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(gLog, (Lines{"M will disappear a", "A will appear a", "M did disappear a", "A did appear a"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(m->presentingViewController(), nullptr);
    EXPECT_EQ(nav->view()->window(), &driver.window());
    EXPECT_EQ(modalNav->view()->window(), nullptr);
}

TEST(Navigation, ItemsShowInTheBarAndTheirActionsRun) {
    razoz::test::ScreenDriver driver;
    auto a = std::make_shared<Screen>("A");
    int taps = 0;
    a->navigationItem().setRightBarButtonItem(
        BarButtonItem::withTitle("地图", BarButtonItemStyle::Bordered, [&](BarButtonItem&) { ++taps; }));
    auto nav = driver.showInNavigation(a);
    ASSERT_TRUE(driver.tapText("地图"));
    EXPECT_EQ(taps, 1);
    auto b = std::make_shared<Screen>("B");
    // Hiding the back button means no "A" text is found after the push.
    b->navigationItem().setHidesBackButton(true);
    nav->pushViewController(b, false);
    EXPECT_EQ(driver.findByText("A"), nullptr);
    nav->setNavigationBarHidden(true);
    // The visible screen's view starts at y 0 with the bar hidden and at kBarHeight with it shown.
    EXPECT_EQ(b->view()->frame().y(), 0);
    nav->setNavigationBarHidden(false);
    EXPECT_EQ(b->view()->frame().y(), NavigationController::kBarHeight);
}
