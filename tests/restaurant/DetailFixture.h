/*
 * Holds the shared setup plus builders for the XML replies the server sends and for restaurant
 * records, along with two ways to open the restaurant detail screen. SetUp must point the settings
 * at the server and mark the network as Wi-Fi before any controller is created, since the
 * controllers read those settings. The user database is created once per test, and each helper
 * that pushes a screen then pumps the driver so that the screen has loaded when the helper
 * returns.
 */
#pragma once
// The restaurant detail tests' fixture: a temporary home with the user database, a loopback
// server the settings point at (on Wi-Fi), a navigation stack on screen, and replies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace detail_test {

using razoz::test::CannedReply;

// These are paths only, which the fixture server resolves against its own loopback address.
inline const std::string kApi = "/dedide/dodoziva/MobileAPI/";
inline const std::string kInfo = kApi + "FoodSearch/res_info.php";
inline const std::string kPosts = kApi + "DizeVude/zoraz_res_blog.php";
inline const std::string kPhotos = kApi + "FoodSearch/get_res_blog.php";
inline const std::string kCoupon = kApi + "FoodSearch/getDiscount.php";
inline const std::string kSend = kApi + "FoodSearch/send_discount.php";
inline const std::string kWork = kApi + "Blog/get_blog_info.php";

// extra is spliced inside the restaurant element after intro, so a test can add fields without
// rebuilding the rest.
inline std::string restaurantXml(const std::string& id, const std::string& title, const std::string& extra = "") {
    return "<xml><result>0000</result><total>1</total><restaurant><id>" + id + "</id><title>" + title +
           "</title><star>4</star><average>88</average><tel>021-1234</tel><address>南京路1号</address>"
           "<location>31.2,121.4</location><intro>老店</intro>" + extra + "</restaurant></xml>";
}

// The ids run from first to first+count-1, each user-id is 100+i, and each user name contains an
// escaped &. postsXml(1, 0, 0) gives an empty page whose total is 0, and result lets a test send
// an error code.
inline std::string postsXml(int first, int count, int total, const std::string& result = "0000") {
    std::string x = "<xml><result>" + result + "</result><total>" + std::to_string(total) + "</total>";
    for (int i = first; i < first + count; ++i)
        x += "<state><id>" + std::to_string(i) + "</id><user-id>" + std::to_string(100 + i) +
             "</user-id><user-name>会员&amp;" + std::to_string(i) + "</user-name><content>第" + std::to_string(i) +
             "条</content><date>2013-03-01 11:00:00</date></state>";
    return x + "</xml>";
}

// Each blog carries blogid 7000+i and its own image URL, p<i>.jpg.
inline std::string photosXml(int first, int count, int total) {
    std::string x = "<xml><result>0000</result><total>" + std::to_string(total) + "</total>";
    for (int i = first; i < first + count; ++i)
        x += "<blog><userid>9</userid><title>菜" + std::to_string(i) + "</title><blogid>" + std::to_string(7000 + i) +
             "</blogid><image>http://127.0.0.1:1/p" + std::to_string(i) + ".jpg</image></blog>";
    return x + "</xml>";
}

// An empty string comes back when the image cannot be created or encoded.
inline std::string png(int width, int height) {
    auto image = kit::Image::createRGBA(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 200));
    return image ? image->pngData().value_or("") : std::string();
}

// Members are built in declaration order, so the home and the server exist before the driver, and
// they are destroyed in the reverse order.
struct DetailTest : ::testing::Test {
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::NavigationController> nav;

    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
        // The app delegate serves only to create the user database and is destroyed when SetUp
        // returns.
        RazozAppDelegate app;
        app.initUserDb();
        nav = driver.showInNavigation(root);
    }
    static RestaurantPtr record(const std::string& id = "42", const std::string& title = "老正兴") {
        auto r = Restaurant::create();
        r->shopID = id;
        r->title = title;
        r->address = "福州路556号";
        r->tel = "021-6322 2624";
        r->location = "31.23,121.48";
        r->card = "九折";
        r->intro = "本帮菜";
        return r;
    }
    // open hands over a full record, while openById sets only the shopID on the controller's own
    // model and turns on the personal stage.
    std::shared_ptr<FoodStoreDetailController> open(RestaurantPtr r) {
        auto d = FoodStoreDetailController::create();
        d->setModel(std::move(r));
        nav->pushViewController(d, false);
        driver.pump();
        return d;
    }
    std::shared_ptr<FoodStoreDetailController> openById(const std::string& id) {
        auto d = FoodStoreDetailController::create();
        d->model()->shopID = id;
        d->setPersonalStage(true);
        nav->pushViewController(d, false);
        driver.pump();
        return d;
    }
};

}  // namespace detail_test
