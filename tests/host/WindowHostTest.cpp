#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kit/host/ScriptHost.h"
#include "kit/host/WindowHost.h"
#include "tests/host/HostTestApp.h"
#include "tests/support/LogCapture.h"

using namespace kit;

namespace {

void push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.clicks = 1;
    }
    SDL_PushEvent(&e);
}

// Sets or unsets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(WindowHost, WithoutADisplayOnlyANamedDriverOpens) {
    Application::shared().reset();
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    {
        // No display and no driver named: the window would draw nowhere and never close.
        ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        razoz::test::LogCapture log;
        host::WindowHost wh;
        const bool opened = wh.open("test");
        const auto logged = log.lines();
        EXPECT_FALSE(opened);
        EXPECT_FALSE(wh.isOpen());
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("no display found"), std::string::npos) << logged[0];
    }
    // Asked for by name, the unseen driver still runs the window.
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    host::WindowHost wh;
    EXPECT_TRUE(wh.open("test"));
}

TEST(WindowHost, MouseIsAFingerAndKeysType) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Application::shared().reset();
    auto app = std::make_shared<hosttest::Delegate>();
    Application::shared().setDelegate(app);
    Application::shared().launch();
    host::settle();

    host::WindowHost wh;
    ASSERT_TRUE(wh.open("test"));
    ASSERT_TRUE(wh.frame());
    ASSERT_TRUE(wh.lastFrame());
    EXPECT_EQ(wh.lastFrame()->pixelWidth(), 640);

    // The button sits at (20, 20 + 44 + 20) in points under the bar and status bar: press
    // it in window pixels.
    Point p = app->screen->button->convertPointTo({60, 20}, nullptr);
    push(SDL_MOUSEBUTTONDOWN, int(p.x * 2), int(p.y * 2));
    push(SDL_MOUSEBUTTONUP, int(p.x * 2), int(p.y * 2));
    wh.frame();
    EXPECT_EQ(app->screen->presses, 1);
    ASSERT_TRUE(Application::shared().topAlert());
    Application::shared().topAlert()->dismissWithClickedButtonIndex(0, false);

    // A drag that ends outside the button does not press it.
    push(SDL_MOUSEBUTTONDOWN, int(p.x * 2), int(p.y * 2));
    push(SDL_MOUSEMOTION, 600, 900);
    push(SDL_MOUSEBUTTONUP, 600, 900);
    wh.frame();
    EXPECT_EQ(app->screen->presses, 1);

    ASSERT_TRUE(app->screen->field->becomeFirstResponder());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "面");
    SDL_PushEvent(&text);
    wh.frame();
    EXPECT_EQ(app->screen->field->text(), "面");

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(wh.frame());
    wh.close();
    Application::shared().reset();
}
