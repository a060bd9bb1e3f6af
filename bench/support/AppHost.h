#pragma once
// The app's surroundings for a benchmark run: a home folder of its own (removed afterwards)
// and, for screens, fresh settings, defaults and application state with a key window.
#include <stdlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Allocator.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace bench {

class BenchHome {
public:
    BenchHome() {
        std::string tmpl = "/tmp/razoz-bench-XXXXXX";
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
        kit::Paths::setHome(path_);
        kit::Paths::ensureLayout();
    }
    ~BenchHome() {
        if (!path_.empty()) kit::files::removeAll(path_);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class AppHost {
public:
    // `screen`: a screen size to use instead of the settings' one.
    explicit AppHost(std::optional<kit::Size> screen = std::nullopt) {
        kit::tuneAllocator();  // as the app sets it at start-up
        kit::Settings::shared().reload();
        kit::UserDefaults::resetForHome();
        kit::Application::shared().reset();
        if (screen) kit::Screen::setOverrideSize(*screen);
        window_ = std::make_shared<kit::Window>(kit::Screen::mainScreen().bounds());
        window_->makeKeyAndVisible();
    }
    ~AppHost() { kit::Application::shared().reset(); }
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;
    kit::Window& window() { return *window_; }

    // Turns the main loop, laying out the window, until `done` holds (or a generous timeout).
    bool pumpUntil(const std::function<bool()>& done) {
        return kit::RunLoop::main().runUntil(
            [&] {
                window_->layoutIfNeeded();
                return done();
            },
            kit::Clock::Duration(30.0));
    }

private:
    BenchHome home_;  // made first, gone last
    std::shared_ptr<kit::Window> window_;
};

}  // namespace bench
