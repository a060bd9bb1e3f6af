/*
 * Builds each screen the shell opens and hands it back as a ScreenOpener::Screen, so callers need
 * no concrete controller headers. Each factory only constructs a controller and applies the
 * settings its arguments carry; presenting the returned screen is left to the caller.
 */
#include "Classes/base/ScreenOpener.h"

#include "Classes/CameraNew/MyImagePickerViewController.h"
#include "Classes/CameraNew/camera_newViewController.h"
#include "Classes/accounts/Login2ViewController.h"
#include "Classes/accounts/RegViewController.h"
#include "Classes/accounts/UserViewController.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/GoogleMapViewController.h"
#include "Classes/restaurant/SearNearFoodStoreViewController.h"

ScreenOpener::Screen ScreenOpener::login(const std::shared_ptr<LoginDelegate>& delegate) {
    auto screen = std::make_shared<Login2ViewController>();
    // A null delegate leaves the login screen's own delegate setting untouched instead of
    // overwriting it.
    if (delegate) screen->setLoginDelegate(delegate);
    return screen;
}

ScreenOpener::Screen ScreenOpener::registration() { return std::make_shared<RegViewController>(); }

ScreenOpener::Screen ScreenOpener::userPage(const std::string& shownId, const std::string& viewerId) {
    // The nib name is passed as a literal; the shown user and the viewer are both forwarded
    // unchanged.
    return UserViewController::initWithNibName("UserViewController", shownId, viewerId);
}

ScreenOpener::Screen ScreenOpener::restaurantDetail(const std::string& shopId) {
    return FoodStoreDetailController::createForShop(shopId);
}

ScreenOpener::Screen ScreenOpener::placeMap(const std::string& latitude, const std::string& longitude) {
    auto map = std::make_shared<GoogleMapViewController>();
    // Coordinates stay strings here and are handed to the map unparsed.
    map->setLatitude(latitude);
    map->setLongitude(longitude);
    map->setTitle("我的位置");
    return map;
}

ScreenOpener::Screen ScreenOpener::restaurantPicker(const std::shared_ptr<RestaurantPickDelegate>& delegate) {
    auto picker = std::make_shared<SearNearFoodStoreViewController>();
    picker->setDelegate(delegate);
    return picker;
}

ScreenOpener::Screen ScreenOpener::camera() { return std::make_shared<camera_newViewController>(); }

ScreenOpener::Screen ScreenOpener::albumPicker(bool collage) {
    auto picker = std::make_shared<MyImagePickerViewController>("MyImagePickerViewController");
    // The collage flag reaches the picker through its cover-pin setter.
    picker->set_is_come_from_cover_pin(collage);
    return picker;
}
