#pragma once
// Class-wide access to the user defaults.
#include <optional>
#include <string>

#include "kit/foundation/Value.h"

class Setting {
public:
    Setting() = delete;

    // The value under the key, or nothing.
    static std::optional<kit::Value> getSetting(const std::string& key);
    // Stores the value under the key; visible at once, saved with the next synchronize.
    static void setSetting(kit::Value value, const std::string& key);
};
