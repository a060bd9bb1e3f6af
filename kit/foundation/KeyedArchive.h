#pragma once
// Keyed archives: a Value (usually a dictionary or an array) kept in a JSON file of its own.
#include <optional>
#include <string>

#include "kit/foundation/Value.h"

namespace kit {

class KeyedArchive {
public:
    // Writes the whole file atomically: a reader sees the old archive or the new one.
    static bool archiveRootObject(const Value& root, const std::string& path);
    // Nothing when the file is missing, unreadable or not an archive (logged).
    static std::optional<Value> unarchiveObjectWithFile(const std::string& path);
};

}  // namespace kit
