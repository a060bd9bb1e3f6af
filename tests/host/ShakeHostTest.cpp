// A shake from a script line, from F5 in the window, or from the window itself reaches the
// first responder's motion callback, else the top controller.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>

#include "kit/foundation/Files.h"
#include "kit/host/ScriptHost.h"
#include "kit/host/WindowHost.h"
#include "tests/host/HostTestApp.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

// A controller that can become first responder and counts only motionEnded calls with motion 1,
// the value the shakes in these tests deliver.
struct Shaken : ViewController {
    int shakes = 0;
    bool canBecomeFirstResponder() const override { return true; }
    void motionEnded(int motion) override {
        if (motion == 1) ++shakes;
    }
};

struct Launched {
    std::shared_ptr<hosttest::Delegate> app = std::make_shared<hosttest::Delegate>();
    std::shared_ptr<Shaken> screen = std::make_shared<Shaken>();
    Launched() {
        Application::shared().reset();
        Application::shared().setDelegate(app);
        Application::shared().launch();
        host::settle();
        // The delegate's root is a navigation controller, so this cast holds; pushing the Shaken
        // screen makes it the top controller.
        auto nav = std::static_pointer_cast<NavigationController>(app->win->rootViewController());
        nav->pushViewController(screen, false);
        host::settle();
    }
    ~Launched() { Application::shared().reset(); }
};

TEST(ShakeHost, AScriptLineShakesTheFirstResponder) {
    razoz::test::TempHome home;
    Launched l;
    ASSERT_TRUE(l.screen->becomeFirstResponder());
    host::ScriptRunner runner(files::join(home.path(), "shots"));
    // Two shake lines give two callbacks on the first responder.
    auto r = runner.runText("shake\nshake\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(l.screen->shakes, 2);
}

TEST(ShakeHost, WithoutAFirstResponderTheTopControllerHearsIt) {
    razoz::test::TempHome home;
    Launched l;
    auto presented = std::make_shared<Shaken>();
    l.screen->presentViewController(presented, false);
    host::settle();
    // With no first responder, the shake reaches the presented controller, which is the top one,
    // and not the screen beneath it.
    l.app->win->shake();
    EXPECT_EQ(presented->shakes, 1);
    EXPECT_EQ(l.screen->shakes, 0);
}

TEST(ShakeHost, FiveInTheWindowShakes) {
    // The overwrite argument 0 keeps a video driver that is already set; otherwise the offscreen
    // driver lets the window open without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Launched l;
    ASSERT_TRUE(l.screen->becomeFirstResponder());
    host::WindowHost wh;
    ASSERT_TRUE(wh.open("test"));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F5;
    SDL_PushEvent(&key);
    // One frame handles the queued F5 key-down and turns it into a shake.
    wh.frame();
    EXPECT_EQ(l.screen->shakes, 1);
    wh.close();
}

}  // namespace
