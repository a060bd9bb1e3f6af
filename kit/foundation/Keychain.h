#pragma once
// Passwords and tokens per service and account, kept in Library/keychain.json of the app
// home: readable by its owner only (0600) and written atomically. Values never reach the log.
#include <optional>
#include <string>

namespace kit {

class Keychain {
public:
    // Stores or replaces the item.
    static bool setPassword(const std::string& password, const std::string& service, const std::string& account);
    // Nothing when there is no such item (or the store cannot be read).
    static std::optional<std::string> password(const std::string& service, const std::string& account);
    // True when the item is gone afterwards (also when it was never there).
    static bool removePassword(const std::string& service, const std::string& account);
    static std::string filePath();
};

}  // namespace kit
