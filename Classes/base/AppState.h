#pragma once
// The app-wide state every screen reads (chosen city, last fix, databases, login session),
// below the screens. The application delegate is made of it and fills it at launch; screens
// reach it through AppState::shared() and never include the delegate.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "kit/location/Location.h"

namespace kit {
class Database;
class ViewController;
class Window;
}  // namespace kit
class City;
class ThemeActivityModel;
class Login2ViewController;

class AppState {
public:
    virtual ~AppState() = default;

    // The state of the running application, or null when its delegate is not an AppState
    // (a screen shown on its own).
    static std::shared_ptr<AppState> shared();

    // The session passwords ("vexa_psw", "vexa_password") live in the keychain, never in
    // the user defaults; readers of those keys ask here. "" when none is stored.
    static constexpr const char* kSessionKeychainService = "razoz.login-session";
    static std::string sessionPassword(const std::string& key);
    static bool isSessionSecret(const std::string& key) { return key == "vexa_psw" || key == "vexa_password"; }

    // The @-friend database copied from the bundle into Documents (0600) when no copy is
    // there yet; a copy an older version left readable by all is made private. Any thread.
    static void copyFriendDatabase();
    // A bundle resource copied to `to` with the given mode; false (logged) when it failed.
    static bool copyResource(const std::string& name, const std::string& to, unsigned mode);

    // The app's window.
    virtual std::shared_ptr<kit::Window> window() const = 0;
    // The login session, run by the delegate: the login screen over `from`, and the
    // account a login screen confirmed.
    virtual void loginFromCtl(const std::shared_ptr<kit::ViewController>& from) = 0;
    virtual void saveUserId(const std::string& uid, const std::string& password) = 0;
    virtual void saveUserId(const std::string& uid, const std::string& password, const std::string& userName,
                            const std::string& loginType) = 0;
    // Whether the home screens are up (the first city choice is behind).
    virtual bool homeShown() const = 0;

    // App-wide state (main thread unless marked).
    std::string currentCity;
    std::string currentCityName;
    std::string gpsCityKey;
    std::string gpsCityName;
    std::atomic<bool> reflashCity{false};
    std::shared_ptr<City> locationCity;
    std::optional<kit::Location> launchingLocation;
    std::atomic<int> launchingLocationTime{0};
    std::atomic<int> loginNearViewTimes{0};  // also reset by the nearby prefetch thread
    std::shared_ptr<ThemeActivityModel> topicInfo;

    std::shared_ptr<kit::Database> db;      // catalogue
    std::shared_ptr<kit::Database> userDb;  // user data; background jobs write it serialised

    // The login screen the member page keeps while it is shown.
    std::shared_ptr<Login2ViewController> loginController;
};
