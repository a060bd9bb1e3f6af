// Process entry: reads the command line, prepares the app home and settings, then a host
// runs the application delegate headless (scripted, with screenshots) or in a window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Classes/shell/RazozAppDelegate.h"
#include "kit/foundation/Allocator.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/host/ScriptHost.h"
#include "kit/host/WindowHost.h"
#include "kit/net/OutsidePictures.h"

namespace {

void usage() {
    std::printf(
        "usage: razoz --headless [--script FILE]... [--shots DIR]\n"
        "       razoz --window [--script FILE]... [--shots DIR] [--frames N] [--shot FILE]\n");
}

}  // namespace

int main(int argc, char** argv) {
    kit::tuneAllocator();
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
            headlessOptions.scripts.push_back(v);
            windowOptions.scripts.push_back(v);
        } else if (a == "--shots") {
            if (!(v = value("a folder"))) return 64;
            headlessOptions.shotsDir = v;
            windowOptions.shotsDir = v;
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

    auto delegate = std::make_shared<RazozAppDelegate>();
    const int status = headless ? kit::host::runHeadless(delegate, headlessOptions)
                                : kit::host::runWindow(delegate, windowOptions);
    // Picture decodes stop where they are (nobody will see them); other background work
    // (uploads, feed readers, the album writer) finishes and its threads are joined; then, like
    // a phone app's process, this one ends without tearing down singletons.
    kit::outside_pictures::shutdown();
    kit::WorkerPool::shutdownShared();
    std::fflush(nullptr);
    std::_Exit(status);
}
