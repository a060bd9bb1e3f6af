#include "Classes/down_load_code/database_manager/DealImageDatabase.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace {

// The single byte 1 under the backup attribute. File systems without user attributes
// refuse it: the folder is then merely backed up, which harms nothing.
void markExcludedFromBackup(const std::string& path) {
    const char one = 1;
    if (::setxattr(path.c_str(), DealImageDatabase::kBackupAttribute, &one, 1, 0) != 0)
        kit::Log::warning("Could not mark " + path + " as excluded from the backup: " + std::strerror(errno));
}

void makeFolder(const std::string& path) {
    if (!kit::files::makeDirectories(path, 0700)) kit::Log::error("Could not create " + path);
}

}  // namespace

std::string DealImageDatabase::materialFolder() {
    return kit::files::join(kit::Paths::documents(), "vexa_camera_support_dir");
}

std::string DealImageDatabase::frameCacheFolder() {
    std::string process = "Razoz";
    if (auto name = kit::Bundle::main().objectForInfoDictionaryKey("CFBundleName")) {
        if (auto s = name->asString(); s && kit::files::isSafeName(*s)) process = *s;
    }
    return kit::files::join(kit::files::join(kit::Paths::caches(), process), "FrameCache");
}

DealImageDatabase::DealImageDatabase() {
    const std::string material = materialFolder();
    makeFolder(material);
    if (kit::files::isDirectory(material)) markExcludedFromBackup(material);
    makeFolder(frameCacheFolder());
}
