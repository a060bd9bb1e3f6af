#include "Classes/base/AppState.h"

#include "kit/foundation/Keychain.h"
#include "kit/ui/Application.h"

std::shared_ptr<AppState> AppState::shared() {
    return std::dynamic_pointer_cast<AppState>(kit::Application::shared().delegate());
}

std::string AppState::sessionPassword(const std::string& key) {
    if (!isSessionSecret(key)) return "";
    return kit::Keychain::password(kSessionKeychainService, key).value_or("");
}
