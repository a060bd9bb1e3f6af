#pragma once
// The application's resources: $RAZOZ_BUNDLE, else the bundle folder the build made.
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit {

class Bundle {
public:
    static Bundle& main();

    std::string bundlePath() const;
    // The resource "name.type" (or "name" when type is empty) when it is a file of the
    // bundle. Names are exact and plain: anything with "/" or ".." finds nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;
    // Info.json of the bundle; empty when it is missing or not a dictionary.
    ValueDict infoDictionary() const;
    std::optional<Value> objectForInfoDictionaryKey(const std::string& key) const;
    // "CFBundleVersion" of the information dictionary, else kDefaultVersion.
    std::string version() const;
    // Property lists are JSON files; nothing when missing or unreadable (logged).
    std::optional<Value> propertyListForResource(std::string_view name) const;
    static std::optional<Value> readPropertyList(const std::string& path);
    // No translations are shipped: the key is the text.
    std::string localizedString(const std::string& key) const { return key; }

    static constexpr const char* kDefaultVersion = "1.0";

private:
    Bundle() = default;
};

}  // namespace kit
