// razoz-devserver: the local stand-in of the community service for demos and scripted runs.
//   razoz-devserver --port N --data DIR [--port-file FILE] [--token-salt TEXT] [--quiet]
// Serves DIR/demo.json on 127.0.0.1:N (N = 0 picks a free port; --port-file receives the
// port once the server listens) until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kit/foundation/Files.h"
#include "kit/foundation/Settings.h"
#include "tools/devserver/DevServer.h"

namespace {

void usage() { std::fprintf(stderr, "usage: razoz-devserver --port N --data DIR [--port-file FILE] [--token-salt TEXT] [--quiet]\n"); }

bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::atoi(text.c_str());
    return port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, portFile;
    int port = -1;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--port" && hasValue) {
            if (!parsePort(argv[++i], port)) {
                std::fprintf(stderr, "razoz-devserver: --port needs a number 0 .. 65535\n");
                return 64;
            }
        } else if (a == "--data" && hasValue) {
            dataDir = argv[++i];
        } else if (a == "--port-file" && hasValue) {
            portFile = argv[++i];
        } else if (a == "--token-salt" && hasValue) {
            // The registration token's salt, when the app's settings use another than the default.
            kit::Settings::shared().set(kit::Settings::kTokenSalt, argv[++i]);
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "razoz-devserver: unexpected argument %s\n", a.c_str());
            usage();
            return 64;
        }
    }
    if (port < 0 || dataDir.empty()) {
        usage();
        return 64;
    }

    std::string error;
    auto data = razoz::devserver::loadDemoData(dataDir, &error);
    if (!data) {
        std::fprintf(stderr, "razoz-devserver: %s\n", error.c_str());
        return 1;
    }
    const size_t restaurants = data->restaurants.size();
    auto service = std::make_shared<const razoz::devserver::CatalogueService>(std::move(*data));

    // The signals are taken by sigwait below; every thread started from here inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The material packs drawn by the build beside demo.json.
    auto materials = std::make_shared<const razoz::devserver::MaterialService>(kit::files::join(dataDir, "materials"));
    razoz::devserver::DevServer server(service, materials);
    // The feeds' posts and topics made by the build beside demo.json.
    auto feed = razoz::devserver::loadDemoFeed(dataDir, &error);
    if (!feed) {
        std::fprintf(stderr, "razoz-devserver: %s\n", error.c_str());
        return 1;
    }
    server.setFeed(std::move(*feed));
    if (!quiet) {
        server.setRequestLog([](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
    }
    if (!server.start(port, &error)) {
        std::fprintf(stderr, "razoz-devserver: %s\n", error.c_str());
        return 1;
    }
    if (!portFile.empty() && !kit::files::writeAtomic(portFile, std::to_string(server.port()) + "\n", 0644, false)) {
        std::fprintf(stderr, "razoz-devserver: cannot write %s\n", portFile.c_str());
        return 1;
    }
    std::printf("razoz-devserver: %zu restaurants from %s on http://127.0.0.1:%d\n", restaurants, dataDir.c_str(),
                server.port());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    std::printf("razoz-devserver: stopped\n");
    return 0;
}
