// Process entry: reads the command line, prepares the app home and settings, then a host
// runs the application delegate headless (scripted, with screenshots) or in a window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/host/ScriptHost.h"
#include "kit/host/WindowHost.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {

void usage() {
    std::printf(
        "usage: razoz --headless [--script FILE] [--shots DIR]\n"
        "       razoz --window [--frames N] [--shot FILE]\n");
}

// The start screen shown until the application's own delegate takes over: where the app
// keeps its files and which service it talks to.
class StartScreen : public kit::ViewController {
public:
    StartScreen() { setTitle("Razoz"); }
    void viewDidLoad() override {
        view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
        auto& s = kit::Settings::shared();
        const std::string lines[] = {
            "home " + kit::Paths::home(),
            "API " + s.get(kit::Settings::kApiHostWifi),
            "network " + s.get(kit::Settings::kNetworkState),
        };
        double y = 20;
        for (const auto& text : lines) {
            auto l = std::make_shared<kit::Label>(kit::Rect(10, y, 300, 24));
            l->setBackgroundColor(std::nullopt);
            l->setFont(kit::Font::systemFont(14));
            l->setTextColor(kit::Color::gray(0.4));
            l->setText(text);
            view()->addSubview(l);
            y += 30;
        }
    }
};

class StartDelegate : public kit::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(kit::Application*, const kit::LaunchOptions&) override {
        window_ = std::make_shared<kit::Window>(kit::Screen::mainScreen().bounds());
        window_->setRootViewController(kit::NavigationController::create(std::make_shared<StartScreen>()));
        window_->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<kit::Window> window() const override { return window_; }

private:
    std::shared_ptr<kit::Window> window_;
};

}  // namespace

int main(int argc, char** argv) {
    bool headless = false, windowed = false;
    kit::host::HeadlessOptions headlessOptions;
    kit::host::WindowOptions windowOptions;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "razoz: %s needs %s\n", a.c_str(), what);
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--headless") {
            headless = true;
        } else if (a == "--window") {
            windowed = true;
        } else if (a == "--script") {
            if (!(v = value("a file"))) return 64;
            headlessOptions.scriptPath = v;
        } else if (a == "--shots") {
            if (!(v = value("a folder"))) return 64;
            headlessOptions.shotsDir = v;
        } else if (a == "--frames") {
            if (!(v = value("a count"))) return 64;
            windowOptions.maxFrames = std::atoi(v);
        } else if (a == "--shot") {
            if (!(v = value("a file"))) return 64;
            windowOptions.lastShotPath = v;
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "razoz: unknown option %s\n", a.c_str());
            usage();
            return 64;
        }
    }
    if (headless == windowed) {
        usage();
        return 64;
    }

    if (!kit::Paths::ensureLayout()) {
        std::fprintf(stderr, "razoz: cannot create the app home %s\n", kit::Paths::home().c_str());
        return 1;
    }
    kit::Settings::shared().reload();
    std::printf("razoz: home %s\n", kit::Paths::home().c_str());
    std::printf("razoz: API hosts %s (Wi-Fi), %s (cellular); network %s\n",
                kit::Settings::shared().get(kit::Settings::kApiHostWifi).c_str(),
                kit::Settings::shared().get(kit::Settings::kApiHostCellular).c_str(),
                kit::Settings::shared().get(kit::Settings::kNetworkState).c_str());
    kit::RunLoop::main();  // this thread's loop is the main loop

    auto delegate = std::make_shared<StartDelegate>();
    if (headless) return kit::host::runHeadless(delegate, headlessOptions);
    return kit::host::runWindow(delegate, windowOptions);
}
