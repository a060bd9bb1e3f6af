#pragma once
// The screens one subsystem opens in another. Declared here, below every screen, and made
// by the shell, which sees them all: a screen asks for another subsystem's screen through
// these instead of including it, so the folders stay in layers. Each returns the screen
// ready to show; showing it (push or present) stays with the caller.
#include <memory>
#include <string>

namespace kit {
class ViewController;
}
class LoginDelegate;
class RestaurantPickDelegate;

class ScreenOpener {
public:
    using Screen = std::shared_ptr<kit::ViewController>;

    // The login screen, telling `delegate` (when given) how the login ended.
    static Screen login(const std::shared_ptr<LoginDelegate>& delegate = nullptr);
    static Screen registration();
    // A member's page: the member shown, and the one looking ("" when logged out).
    static Screen userPage(const std::string& shownId, const std::string& viewerId);

    // A restaurant's page, which loads the restaurant by its id.
    static Screen restaurantDetail(const std::string& shopId);
    // The map at a place, titled "我的位置".
    static Screen placeMap(const std::string& latitude, const std::string& longitude);
    // The composer's restaurant picker.
    static Screen restaurantPicker(const std::shared_ptr<RestaurantPickDelegate>& delegate);

    // The camera, and the album picker (`collage`: for the collage's cover).
    static Screen camera();
    static Screen albumPicker(bool collage);

    ScreenOpener() = delete;
};
