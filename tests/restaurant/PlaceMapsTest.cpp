// The one-place map with its directions, and the position correction.
#include <gtest/gtest.h>

#include "Classes/restaurant/GoogleMapViewController.h"
#include "Classes/restaurant/correctLocationMapViewController.h"
#include "Classes/accounts/Login2ViewController.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/Screen.h"
#include "tests/restaurant/SearchScreensFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

namespace {

using namespace search_screens;

// Correction submissions are posted here as form fields.
constexpr const char* kCorrection = "/dedide/dodoziva/API/tam_sel/restaurant/error_correction.php";

// With a user coordinate, the URL carries saddr. Without one, it carries only daddr. Both
// coordinates have six decimals.
TEST(PlaceMapDirections, WithAndWithoutAUserPosition) {
    EXPECT_EQ(GoogleMapViewController::directionsURL(kit::LocationCoordinate2D{23.2, 113.4}, {23.1, 113.3}),
              "http://maps.example.com/maps?saddr=23.200000,113.400000&daddr=23.100000,113.300000&dirflg=d");
    EXPECT_EQ(GoogleMapViewController::directionsURL(std::nullopt, {23.1, 113.3}),
              "http://maps.example.com/maps?daddr=23.100000,113.300000&dirflg=d");
}

class PlaceMapsTest : public SearchScreensTest {
protected:
    kit::ManualClock clock;
    void SetUp() override {
        SearchScreensTest::SetUp();
        // A non-empty uid makes submit send its request rather than open the login.
        kit::UserDefaults::standard().setString("vexa_uid", "777");
    }
    // Resets the shared simulator and the screen-size override, so the next test starts without
    // them.
    void TearDown() override {
        kit::LocationSimulator::shared().reset();
        kit::Screen::setOverrideSize(std::nullopt);
        SearchScreensTest::TearDown();
    }
    // The correction screen sits in its own navigation, presented from a shown root, so a
    // successful submit can be seen dismissing it.
    std::shared_ptr<correctLocationMapViewController> openCorrection() {
        auto root = std::make_shared<kit::ViewController>();
        driver.show(root);
        auto correct = std::make_shared<correctLocationMapViewController>();
        correct->setLatitude("23.1");
        correct->setLongitude("113.3");
        correct->setResID("42");
        nav = std::make_shared<kit::NavigationController>(correct);
        root->presentViewController(nav, false);
        driver.pump();
        return correct;
    }
};

TEST_F(PlaceMapsTest, MapHeightFollowsTheScreenAndDirectionsOpenTheMapsService) {
    kit::Location user;
    user.latitude = 23.2;
    user.longitude = 113.4;
    user.horizontalAccuracy = 5;
    kit::LocationSimulator::shared().setPosition(user);
    for (bool tall : {false, true}) {
        // Screen setting 3.5 gives a 440-high map, and 4 gives 548.
        kit::Settings::shared().set(kit::Settings::kScreen, tall ? "4" : "3.5");
        auto map = std::make_shared<GoogleMapViewController>();
        map->setLatitude("23.1");
        map->setLongitude("113.3");
        driver.showInNavigation(map);
        EXPECT_EQ(map->mapView()->frame().height(), tall ? 548 : 440);
        EXPECT_EQ(map->mapView()->centerCoordinate(), (kit::LocationCoordinate2D{23.1, 113.3}));
        // Giving the map a user location before checkAction puts saddr into the opened URL.
        map->mapView()->updateUserLocation({23.2, 113.4});
        if (tall) restaurant_test::snapshotScreen(driver, "restaurant-map");
        map->checkAction();
        EXPECT_EQ(kit::Application::shared().openedURLs().back(),
                  "http://maps.example.com/maps?saddr=23.200000,113.400000&daddr=23.100000,113.300000&dirflg=d");
    }
}

TEST_F(PlaceMapsTest, SubmitSendsTheRecordedPositionOrTheCentreAfterTheLastMove) {
    server.route("POST", kCorrection, CannedReply::xml("<xml><result>0000</result></xml>"));
    auto correct = openCorrection();
    correct->submit();
    ASSERT_TRUE(waitForRequests(kCorrection, 1));
    auto sent = server.requestsTo(kCorrection)[0].formFields;
    // Fields go in the order uid, resid, lat, long, with the screen's starting coordinates at six
    // decimals.
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                        {"uid", "777"}, {"resid", "42"}, {"lat", "23.100000"}, {"long", "113.300000"}}));
    ASSERT_TRUE(driver.pumpUntil([&] { return !correct->isSubmitting() && driver.alert(); }));
    EXPECT_EQ(driver.alert()->title(), "已提交后台审核，感谢您的反馈！");
    EXPECT_TRUE(kit::Application::shared().visibleHUDs().empty());
    driver.pressAlertButton("确定");
    driver.pump();
    // Pressing the alert's button dismisses the presented navigation.
    EXPECT_FALSE(nav->presentingViewController());

    auto again = openCorrection();
    // After two moves, the marker and the submission follow the last centre.
    again->mapView()->setCenterCoordinate({23.2, 113.2});
    again->mapView()->setCenterCoordinate({23.3, 113.25});
    EXPECT_EQ(again->moveAnnotation()->coordinate(), (kit::LocationCoordinate2D{23.3, 113.25}));
    again->submit();
    ASSERT_TRUE(waitForRequests(kCorrection, 2));
    sent = server.requestsTo(kCorrection)[1].formFields;
    // Indexes 2 and 3 hold lat and long, in the order checked above.
    EXPECT_EQ(sent[2].second, "23.300000");
    EXPECT_EQ(sent[3].second, "113.250000");
}

TEST_F(PlaceMapsTest, AStatus500LeavesTheScreenOpenWithoutAnAlert) {
    // A 500 status is answered without an alert even though the body reads 0000, and the screen
    // stays presented.
    server.route("POST", kCorrection, CannedReply::xml("<xml><result>0000</result></xml>", 500));
    auto correct = openCorrection();
    correct->submit();
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount(kCorrection) == 1 && !correct->isSubmitting(); }));
    EXPECT_TRUE(alertTitles().empty());
    EXPECT_TRUE(nav->presentingViewController());
    // A reply with result 0001 raises the failure alert.
    server.route("POST", kCorrection, CannedReply::xml("<xml><result>0001</result></xml>"));
    correct->submit();
    ASSERT_TRUE(driver.pumpUntil([&] { return !alertTitles().empty(); }));
    EXPECT_EQ(alertTitles().back(), "提交失败");
}

TEST_F(PlaceMapsTest, LoggedOutSubmitOpensTheLoginAndSendsNothing) {
    // With an empty uid, submit presents the login screen in a navigation and sends nothing.
    kit::UserDefaults::standard().setString("vexa_uid", "");
    auto correct = openCorrection();
    correct->submit();
    driver.pump();
    EXPECT_EQ(server.requestCount(kCorrection), 0u);
    auto presented = std::dynamic_pointer_cast<kit::NavigationController>(correct->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<Login2ViewController>(presented->viewControllers().front()));
}

TEST_F(PlaceMapsTest, TheHintGoesAfterThreeSecondsAndThePickingVariantBroadcasts) {
    auto correct = openCorrection();
    EXPECT_TRUE(driver.findByText(correctLocationMapViewController::kHint));
    restaurant_test::snapshotScreen(driver, "position-correction");
    // After 2.9 s the hint is still shown. By 3.1 s it is gone.
    clock.advance(kit::seconds(2.9));
    driver.pump();
    EXPECT_TRUE(driver.findByText(correctLocationMapViewController::kHint));
    clock.advance(kit::seconds(0.2));
    driver.pump();
    EXPECT_FALSE(driver.findByText(correctLocationMapViewController::kHint));

    std::string broadcast;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        correctLocationMapViewController::kFinishNotification,
        [&](const kit::Notification& n) { broadcast = std::any_cast<std::string>(n.object); });
    // With isMotion set, goBack posts the map centre as lat,long at six decimals.
    correct->setIsMotion(true);
    correct->mapView()->setCenterCoordinate({23.2, 113.2});
    correct->goBack();
    EXPECT_EQ(broadcast, "23.200000,113.200000");
}

}  // namespace
