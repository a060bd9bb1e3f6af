/*
 * Checks screens pushed onto a navigation stack: the title must appear as the bar's label and as a
 * label on the page, and the custom back item must pop back to the root. Each table row builds one
 * screen, so another screen is covered by adding a row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/posting/SendBlogStyleViewController.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

// Each test gets a temporary home and a driver that shows controllers, pumps the main loop and
// taps views.
class PushedScreenTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
};

}  // namespace

// Screens pushed from the home and search pages: the bar shows their title, the page shows it
// in a label, and the bar's back item brings the opener back.
TEST_F(PushedScreenTest, TitleOnBarAndPageAndBackItemPops) {
    struct Case {
        std::string title;
        std::function<kit::ViewControllerPtr()> make;
    };
    const std::vector<Case> cases = {
        {"传张图片，发微博食评！", [] { return std::make_shared<SendBlogStyleViewController>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto root = std::make_shared<kit::ViewController>();
        auto nav = driver.showInNavigation(root);
        auto page = c.make();
        // The push is not animated, and one pump lets the page load its view and bar items before
        // the checks run.
        nav->pushViewController(page, false);
        driver.pump();
        ASSERT_EQ(nav->topViewController(), page);

        EXPECT_EQ(page->title(), c.title);
        // The bar title must be a custom `Label` view, not only the controller's title string.
        auto* barTitle = dynamic_cast<kit::Label*>(page->navigationItem().titleView().get());
        ASSERT_NE(barTitle, nullptr);
        EXPECT_EQ(barTitle->text(), c.title);
        bool onPage = false;
        // Only direct subviews of the page's root view are searched for the title label.
        for (const auto& sub : page->view()->subviews()) {
            if (auto* label = dynamic_cast<kit::Label*>(sub.get())) onPage = onPage || label->text() == c.title;
        }
        EXPECT_TRUE(onPage);

        auto back = page->navigationItem().leftBarButtonItem();
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->customView());
        ASSERT_TRUE(driver.tap(back->customView().get()));
        // Tapping the back item may pop asynchronously, so the loop is pumped until the root is
        // back on top.
        driver.pumpUntil([&] { return nav->topViewController() == root; });
        EXPECT_EQ(nav->topViewController(), root);
    }
}
