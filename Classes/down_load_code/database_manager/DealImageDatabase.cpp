#include "Classes/down_load_code/database_manager/DealImageDatabase.h"

#include "Classes/CameraNew/dealImagePart.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace {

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
    if (kit::files::isDirectory(material)) dealImagePart::do_not_backup_to_icloud(material);
    makeFolder(frameCacheFolder());
}
