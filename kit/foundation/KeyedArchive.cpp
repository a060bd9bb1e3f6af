/*
 * Saves a Value as JSON through files::writeAtomic, with its default 0600 mode and disk flush, and
 * loads it back. A missing file gives nothing and logs nothing. An unreadable or unparsable file
 * is logged by path and also gives nothing.
 */
#include "kit/foundation/KeyedArchive.h"

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"

namespace kit {

bool KeyedArchive::archiveRootObject(const Value& root, const std::string& path) {
    if (!files::writeAtomic(path, root.toJson())) {
        Log::warning("cannot write the archive " + path);
        return false;
    }
    return true;
}

std::optional<Value> KeyedArchive::unarchiveObjectWithFile(const std::string& path) {
    if (!files::exists(path)) return std::nullopt;
    auto text = files::read(path);
    if (!text) {
        Log::warning("cannot read the archive " + path);
        return std::nullopt;
    }
    auto root = Value::fromJson(*text);
    if (!root) Log::warning("the archive " + path + " is corrupt");
    return root;
}

}  // namespace kit
