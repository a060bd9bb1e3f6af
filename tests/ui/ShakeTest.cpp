// A shake reaches the first responder as a motion that begins, then ends; a responder that
// does not take it passes both halves up its chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

struct Shaken : kit::ViewController {
    std::vector<std::string> heard;
    bool canBecomeFirstResponder() const override { return true; }
    void motionBegan(int motion) override { heard.push_back("began " + std::to_string(motion)); }
    void motionEnded(int motion) override { heard.push_back("ended " + std::to_string(motion)); }
};

struct Focusable : kit::View {
    using kit::View::View;
    bool canBecomeFirstResponder() const override { return true; }
};

}  // namespace

TEST(Shake, BeginsThenEndsAtTheFirstResponderOrUpItsChain) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    auto screen = std::make_shared<Shaken>();
    driver.show(screen);
    ASSERT_TRUE(screen->becomeFirstResponder());
    driver.window().shake();
    EXPECT_EQ(screen->heard, (std::vector<std::string>{"began 1", "ended 1"}));

    // A view of the screen in front: it does not take motions, so its screen hears them.
    screen->heard.clear();
    auto field = kit::View::make<Focusable>(kit::Rect(0, 0, 10, 10));
    screen->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.window().shake();
    EXPECT_EQ(screen->heard, (std::vector<std::string>{"began 1", "ended 1"}));
}
