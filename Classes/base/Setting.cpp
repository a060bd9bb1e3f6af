/*
 * Thin static wrappers that read and write keys in the standard user defaults store.
 */
#include "Classes/base/Setting.h"

#include "kit/foundation/UserDefaults.h"

std::optional<kit::Value> Setting::getSetting(const std::string& key) {
    return kit::UserDefaults::standard().objectForKey(key);
}

void Setting::setSetting(kit::Value value, const std::string& key) {
    kit::UserDefaults::standard().setObject(key, std::move(value));
}
