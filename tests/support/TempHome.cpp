#include "tests/support/TempHome.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "tests/support/TestMain.h"

namespace razoz::test {
namespace {
// The mail client's own setting (its default lists the usual relay ports).
constexpr const char* kSmtpPortsSetting = "smtpPorts";

// Made on first use and never destroyed: the check at exit runs after the statics are gone.
std::mutex gMadeLock;
std::vector<std::string>& made() {
    static auto* paths = new std::vector<std::string>;
    return *paths;
}

// Work the test left on the shared pool (an editor's set-up, a download) ends in the test's
// home: a step it took while the home was being removed would leave part of it behind. Work
// that waits for the main thread, which is here, never ends: it is left after a while.
void waitForPoolWork() {
    constexpr auto kLongest = std::chrono::seconds(10);
    auto& pool = kit::WorkerPool::shared();
    const auto until = std::chrono::steady_clock::now() + kLongest;
    while (pool.busyCount() > 0) {
        if (std::chrono::steady_clock::now() >= until) {
            std::fprintf(stderr, "TempHome: %zu jobs still busy on the worker pool; removing the home\n",
                         pool.busyCount());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void pointServicesAtNothing() {
    auto& settings = kit::Settings::shared();
    for (const char* key : {kit::Settings::kApiHostWifi, kit::Settings::kApiHostCellular, kit::Settings::kWebHost,
                            kit::Settings::kFeedbackHost, kit::Settings::kMaterialHost, kit::Settings::kStatisticsHost,
                            kit::Settings::kIconHost})
        settings.set(key, TempHome::kClosedHost);
    for (const char* key : {kit::Settings::kUploadHost, kit::Settings::kDevoHost, kit::Settings::kTencentHost,
                            kit::Settings::kRenrenHost, kit::Settings::kQzoneHost})
        settings.set(key, std::string("http://") + TempHome::kClosedHost);
    for (const char* key : {"albumUploadHost", "freeCollageHost"})
        settings.set(key, std::string("http://") + TempHome::kClosedHost);
    settings.set(kit::Settings::kSmtpRelay, "127.0.0.1");
    settings.set(kSmtpPortsSetting, "1");
}
}  // namespace

std::string temporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) return "/tmp";
    // A home's path must hold wherever the program or its children stand.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    return error ? dir : absolute.string();
}

std::string makeTestHome(const std::string& base) {
    std::string path = kit::files::join(base, "razoz-test-XXXXXX");
    if (!::mkdtemp(path.data())) return {};
    std::lock_guard<std::mutex> lock(gMadeLock);
    made().push_back(path);
    return path;
}

std::vector<std::string> testHomesMade() {
    std::lock_guard<std::mutex> lock(gMadeLock);
    return made();
}

TempHome::TempHome() {
    const std::string base = temporaryFolder();
    path_ = makeTestHome(base);
    if (path_.empty()) throw std::runtime_error("cannot make a test home in " + base);
    previous_ = kit::Paths::home();
    kit::Paths::setHome(path_);
    kit::Paths::ensureLayout();
    kit::Settings::shared().reload();
    pointServicesAtNothing();
    kit::UserDefaults::resetForHome();
}

TempHome::~TempHome() {
    waitForPoolWork();
    kit::Paths::setHome(previous_);
    kit::Settings::shared().reload();
    kit::UserDefaults::resetForHome();
    kit::files::removeAll(path_);
}

}  // namespace razoz::test
