// Process entry: starts the main run loop. The application delegate joins here later.
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--headless")) headless = true;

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

    auto& loop = kit::RunLoop::main();
    bool started = false;
    loop.post([&] {
        started = true;
        std::printf("razoz: main run loop started%s\n", headless ? " (headless)" : "");
    });
    loop.runUntil([&] { return started; }, kit::seconds(5));
    std::printf("razoz: no application yet; stopping\n");
    return started ? 0 : 1;
}
