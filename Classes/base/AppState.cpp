/*
 * Static helpers of the app-wide state. They find the running state through the application
 * delegate, read the two session passwords from the keychain, and copy bundle resources into
 * place, the friend database among them.
 */
#include "Classes/base/AppState.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/Application.h"

namespace {
constexpr const char* kFriendsName = "zoraz_friends.sqlite3";
}

std::shared_ptr<AppState> AppState::shared() {
    // dynamic_pointer_cast yields null both when there is no delegate and when the delegate is
    // some other type, so every caller must check the result.
    return std::dynamic_pointer_cast<AppState>(kit::Application::shared().delegate());
}

std::string AppState::sessionPassword(const std::string& key) {
    // Only the two session keys reach the keychain; any other key returns "" without a lookup.
    if (!isSessionSecret(key)) return "";
    return kit::Keychain::password(kSessionKeychainService, key).value_or("");
}

bool AppState::copyResource(const std::string& name, const std::string& to, unsigned mode) {
    auto from = kit::Bundle::main().pathForResource(name, "");
    if (!from) {
        kit::Log::warning("The resource " + name + " is not in the application bundle");
        return false;
    }
    auto data = kit::files::read(*from);
    if (!data || !kit::files::writeAtomic(to, *data, mode)) {
        kit::Log::warning("Could not copy " + name + " to " + to);
        return false;
    }
    return true;
}

void AppState::copyFriendDatabase() {
    const std::string friends = kit::files::join(kit::Paths::documents(), kFriendsName);
    // An existing copy is never overwritten, so whatever the app wrote into it survives later
    // launches. The result of copyResource is dropped here; a failure is only logged.
    if (!kit::files::exists(friends)) copyResource(kFriendsName, friends, 0600);
    else kit::files::ensurePrivateFile(friends);  // an older version left it readable by all
}

