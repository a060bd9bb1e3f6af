#include "tests/support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"

namespace razoz::test {
namespace {
// The mail client's own setting (its default lists the usual relay ports).
constexpr const char* kSmtpPortsSetting = "smtpPorts";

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
    return ::mkdtemp(path.data()) ? path : std::string();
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
    kit::Paths::setHome(previous_);
    kit::Settings::shared().reload();
    kit::UserDefaults::resetForHome();
    kit::files::removeAll(path_);
}

}  // namespace razoz::test
