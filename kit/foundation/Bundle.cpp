/*
 * Finds the application's resource files and reads property lists and the information dictionary
 * from them. Every lookup goes through pathForResource, which builds "name.type", lets
 * files::safeJoin refuse unsafe names, and accepts only an existing non-directory. Nothing is
 * cached, so each call reads the disk again.
 */
#include "kit/foundation/Bundle.h"

#include <cstdlib>

#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Log.h"

#ifndef RAZOZ_BUNDLE_DIR
#define RAZOZ_BUNDLE_DIR "bundle"
#endif

namespace kit {

Bundle& Bundle::main() {
    // Allocated and never deleted, so it is never destroyed and stays usable while static objects
    // are torn down at exit.
    static Bundle* bundle = new Bundle;  // lives for the process
    return *bundle;
}

std::string Bundle::bundlePath() const {
    // Read each time so that a test can point it elsewhere.
    if (const char* env = std::getenv("RAZOZ_BUNDLE"); env && *env) return env;
    return RAZOZ_BUNDLE_DIR;
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    std::string file(name);
    if (!type.empty()) {
        file += '.';
        file += type;
    }
    auto path = files::safeJoin(bundlePath(), file);
    // For name "Info" and type "json" with the default folder this gives "bundle/Info.json"; a
    // directory of that name counts as missing.
    if (!path || !files::exists(*path) || files::isDirectory(*path)) return std::nullopt;
    return path;
}

std::optional<Value> Bundle::readPropertyList(const std::string& path) {
    return KeyedArchive::unarchiveObjectWithFile(path);
}

std::optional<Value> Bundle::propertyListForResource(std::string_view name) const {
    auto path = pathForResource(name, "json");
    // A JSON file wins; the .plist name is tried only when no .json exists.
    if (!path) path = pathForResource(name, "plist");
    if (!path) return std::nullopt;
    return readPropertyList(*path);
}

ValueDict Bundle::infoDictionary() const {
    auto path = pathForResource("Info", "json");
    if (!path) return {};
    auto root = readPropertyList(*path);
    if (root && root->asDict()) return *root->asDict();
    return {};
}

std::optional<Value> Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto info = infoDictionary();
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    return it->second;
}

std::string Bundle::version() const {
    auto v = objectForInfoDictionaryKey("CFBundleVersion");
    if (v && v->asString() && !v->asString()->empty()) return *v->asString();
    return kDefaultVersion;
}

}  // namespace kit
