#include "kit/foundation/Paths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "kit/foundation/Files.h"

namespace kit {
namespace {
std::mutex gMutex;  // guards gHome
std::string gHome;

std::string environmentHome() {
    if (const char* h = std::getenv("RAZOZ_HOME"); h && *h) return h;
    const char* user = std::getenv("HOME");
    return files::join(user && *user ? user : "/tmp", ".local/share/razoz");
}
}  // namespace

std::string Paths::home() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gHome.empty()) gHome = environmentHome();
    return gHome;
}

void Paths::setHome(const std::string& home) {
    std::lock_guard<std::mutex> lock(gMutex);
    gHome = home;
}

std::string Paths::documents() { return files::join(home(), "Documents"); }
std::string Paths::library() { return files::join(home(), "Library"); }
std::string Paths::caches() { return files::join(library(), "Caches"); }
std::string Paths::preferences() { return files::join(library(), "Preferences"); }
std::string Paths::tmp() { return files::join(home(), "tmp"); }

bool Paths::ensureLayout() {
    bool ok = files::makeDirectories(documents()) && files::makeDirectories(caches()) &&
              files::makeDirectories(preferences()) && files::makeDirectories(tmp(), 0700);
    ::chmod(tmp().c_str(), 0700);
    return ok;
}

}  // namespace kit
