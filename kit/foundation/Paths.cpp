#include "kit/foundation/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"

namespace kit {
namespace {
std::mutex gMutex;  // guards gHome
std::string gHome;

// The user's home from the password database: HOME may be unset (services, cron).
std::string passwordDatabaseHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        !*found->pw_dir)
        return {};
    return found->pw_dir;
}

std::string environmentHome() {
    if (const char* h = std::getenv("RAZOZ_HOME"); h && *h) return h;
    const char* user = std::getenv("HOME");
    const std::string base = user && *user ? std::string(user) : passwordDatabaseHome();
    // No home at all: nothing shared (such as /tmp) takes its place; ensureLayout fails.
    return base.empty() ? std::string() : files::join(base, ".local/share/razoz");
}

// Makes the folder when missing and narrows it to the owner.
bool makePrivateFolder(const std::string& path) {
    if (!files::makeDirectories(path, 0700)) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        Log::warning("cannot make " + path + " private");
    return true;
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
    if (home().empty()) {
        Log::error("no app home: neither RAZOZ_HOME nor HOME is set and the user has no home folder");
        return false;
    }
    bool ok = true;
    for (const std::string& folder : {home(), documents(), library(), caches(), preferences(), tmp()})
        ok = makePrivateFolder(folder) && ok;
    // Folders made under Library by older versions are narrowed as well.
    for (const std::string& name : files::list(library())) {
        const std::string path = files::join(library(), name);
        if (files::isDirectory(path)) ok = makePrivateFolder(path) && ok;
    }
    return ok;
}

}  // namespace kit
