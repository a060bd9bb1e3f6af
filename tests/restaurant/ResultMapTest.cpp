// The result map and what it needs of the map view: zoom levels, drags, the user's position.
#include <gtest/gtest.h>

#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/KWXMapAnnotationViewController.h"
#include "kit/location/LocationManager.h"
#include "tests/restaurant/SearchScreensFixture.h"

namespace {

using namespace search_screens;

// Builds a record whose id and address derive from its title: title "a" gives shopID "id-a" and
// address "地址a". The location text is what the map parses into a pin.
RestaurantPtr at(const std::string& location, const std::string& title = "店", const std::string& tel = "") {
    auto r = Restaurant::create();
    r->shopID = "id-" + title;
    r->title = title;
    r->address = "地址" + title;
    r->location = location;
    r->tel = tel;
    return r;
}

TEST(ResultMapPins, LocationTextsToCoordinates) {
    struct Case {
        OptText text;
        std::optional<std::pair<float, float>> pin;
    };
    // Spaces around the pair and a third value are tolerated. A missing, empty, single or
    // trailing-comma text is refused, as is any non-numeric part. The well-formed pair starting
    // 123.1 is also refused.
    const Case cases[] = {
        {"23.1,113.3", std::pair{23.1f, 113.3f}},
        {" 23.1,113.3 ", std::pair{23.1f, 113.3f}},
        {"23.1,113.3,9", std::pair{23.1f, 113.3f}},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"23.1", std::nullopt},
        {"23.1,", std::nullopt},
        {"abc,113.3", std::nullopt},
        {"23.1x,113.3", std::nullopt},
        {"123.1,113.3", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = KWXMapAnnotationViewController::coordinateOf(c.text);
        ASSERT_EQ(got.has_value(), c.pin.has_value()) << c.text.value_or("<none>");
        if (got) {
            // Single precision, as the service's texts were always read.
            EXPECT_EQ(got->latitude, double(c.pin->first));
            // Comparing with the float widened to double means 23.1 is expected as 23.1f, not as
            // the nearest double to 23.1.
            EXPECT_EQ(got->longitude, double(c.pin->second));
        }
    }
}

TEST(ResultMapDial, OnlyDialableCharactersAndNothingWithoutThem) {
    EXPECT_EQ(KWXMapAnnotationViewController::dialURL("020-8888 1234"), "tel://020-88881234");
    EXPECT_EQ(KWXMapAnnotationViewController::dialURL("+86 (20) 1234;5#"), "tel://+86201234;5#");
    EXPECT_EQ(KWXMapAnnotationViewController::dialURL("电话待定"), std::nullopt);
    EXPECT_EQ(KWXMapAnnotationViewController::dialURL(""), std::nullopt);
}

TEST(MapViewZoom, LevelSetAndReadBack) {
    auto map = std::make_shared<kit::MapView>(kit::Rect(0, 0, 320, 416));
    for (int z : {3, 10, 14, 18}) {
        // The change is not animated, so zoom, span and centre can be read back at once. At level
        // 14, 320 points span 360*320/(256*16384), about 0.0275 degrees.
        map->setCenterCoordinate({23.1, 113.3}, z, false);
        EXPECT_EQ(map->zoomLevel(), z);
        // The world is 256 x 2^z points wide: 320 points show 320 / (256 * 2^z) of 360 degrees.
        EXPECT_NEAR(map->region().span.longitudeDelta, 360.0 * 320 / (256 * std::pow(2.0, z)), 1e-9);
        EXPECT_EQ(map->centerCoordinate(), (kit::LocationCoordinate2D{23.1, 113.3}));
    }
}

// Counts the region callbacks so a drag can be shown to report exactly one will/did pair, not one
// per move step.
class RegionRecorder : public kit::MapViewDelegate {
public:
    int willChange = 0, didChange = 0;
    void mapViewRegionWillChangeAnimated(kit::MapView*, bool) override { ++willChange; }
    void mapViewRegionDidChangeAnimated(kit::MapView*, bool) override { ++didChange; }
};

class ResultMapTest : public SearchScreensTest {
protected:
    // The location simulator is reset on both sides so a position set by one test never reaches
    // the next. The empty root controller gives each map a navigation stack to be pushed onto.
    void SetUp() override {
        SearchScreensTest::SetUp();
        kit::LocationSimulator::shared().reset();
        nav = driver.showInNavigation(std::make_shared<kit::ViewController>());
    }
    void TearDown() override {
        kit::LocationSimulator::shared().reset();
        SearchScreensTest::TearDown();
    }
    // Pushes the map without animation and pumps once, so its pins are placed before the test
    // reads them.
    std::shared_ptr<KWXMapAnnotationViewController> open(std::vector<RestaurantPtr> list, int total) {
        auto map = KWXMapAnnotationViewController::createWithRestaurants(std::move(list), total, std::nullopt,
                                                                         std::nullopt, std::nullopt, std::nullopt,
                                                                         std::nullopt, std::nullopt, 0);
        nav->pushViewController(map, false);
        driver.pump();
        return map;
    }
    kit::AnnotationView* pinView(const std::shared_ptr<KWXMapAnnotationViewController>& map, size_t i) {
        // The index is into annotation(), which holds only the records whose location parsed, not
        // into the record list.
        return map->mapView()->viewForAnnotation(map->annotation()[i].get());
    }
};


TEST_F(ResultMapTest, PinsTitleAndCentre) {
    std::vector<RestaurantPtr> list = {at("", "a"), at("23.1", "b"), at("23.1,113.3", "c"), at("23.2,113.4", "d")};
    // The six "bad" locations bring the list to ten records while none of them gives a pin.
    for (int i = 0; i < 6; ++i) list.push_back(at("bad", "x" + std::to_string(i)));
    auto map = open(list, 35);
    // Only "c" and "d" parse, so there are two pins. Each tag is the record's index in the list (2
    // and 3).
    ASSERT_EQ(map->annotation().size(), 2u);
    EXPECT_EQ(map->annotation()[0]->tag, 2);
    EXPECT_EQ(map->annotation()[1]->tag, 3);
    // With ten records of 35 the title names the range 1-10, while a single result gets an empty
    // title.
    EXPECT_EQ(map->title(), "第1-10家餐厅");
    // Centred on the last pin at level 14.
    EXPECT_EQ(map->mapView()->centerCoordinate().latitude, double(23.2f));
    EXPECT_EQ(map->mapView()->zoomLevel(), 14);
    nav->popToRootViewController(false);

    auto one = open({at("23.1,113.3")}, 1);
    EXPECT_EQ(one->title(), "");
    nav->popToRootViewController(false);

    // With no parsable location there are no pins, and the map falls back to kDefaultCentre at
    // level 14.
    auto none = open({at(""), at("23.1")}, 2);
    EXPECT_TRUE(none->annotation().empty());
    EXPECT_EQ(none->mapView()->centerCoordinate(), KWXMapAnnotationViewController::kDefaultCentre);
    EXPECT_EQ(none->mapView()->zoomLevel(), 14);
}

TEST_F(ResultMapTest, ASingleTapOpensTheCardADoubleTapNothing) {
    auto map = open({at("23.2,113.4", "乙"), at("23.1,113.3", "甲", "020-1234")}, 2);
    ASSERT_EQ(map->annotation().size(), 2u);
    // The map is centred on the last pin.
    ASSERT_TRUE(driver.tap(pinView(map, 1), 2));
    EXPECT_FALSE(map->popView());
    ASSERT_TRUE(driver.tap(pinView(map, 1)));
    ASSERT_TRUE(map->popView());
    EXPECT_TRUE(driver.findByText("甲"));
    EXPECT_TRUE(driver.findByText("地址甲"));
    // The platform shows no callout of its own: the pins have no title.
    EXPECT_EQ(pinView(map, 1)->calloutView(), nullptr);

    // Index 1 is "甲", the record with a phone number. The sheet shows it, and confirming opens the
    // URL that dialURL builds.
    map->leftCalloutAccessory(1);
    ASSERT_TRUE(driver.sheet());
    EXPECT_EQ(driver.sheet()->title(), "电话:020-1234");
    ASSERT_TRUE(driver.pressSheetButton("确定"));
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), "tel://020-1234");

    // Index 0 is "乙". Its detail screen is pushed with personalStage set.
    map->rightCalloutAccessory(0);
    auto detail = std::dynamic_pointer_cast<FoodStoreDetailController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->model()->shopID, "id-乙");
    EXPECT_TRUE(detail->personalStage());
    // The detail asks for its record at once: its failure (no such route here) lands in this
    // test, not over the next test's window.
    const size_t alerts = kit::Application::shared().alertHistory().size();
    ASSERT_TRUE(driver.pumpUntil([&] { return kit::Application::shared().alertHistory().size() > alerts; }));
}

TEST_F(ResultMapTest, DraggingTheMapReportsTheRegionOnceItSettles) {
    auto map = open({at("23.1,113.3")}, 1);
    auto recorder = std::make_shared<RegionRecorder>();
    map->mapView()->setDelegate(recorder);
    const auto before = map->mapView()->centerCoordinate();
    // The point 160,300 in the map's own coordinates is converted with no target view before it is
    // handed to the window's drag.
    const kit::Point mid = map->mapView()->convertPointTo({160, 300}, nullptr);
    // Drags 40 points right and 60 down. The drag yields exactly one will and one did callback.
    driver.window().drag(mid, {mid.x + 40, mid.y + 60});
    EXPECT_EQ(recorder->willChange, 1);
    EXPECT_EQ(recorder->didChange, 1);
    // The content follows the finger: the centre moves west and north.
    EXPECT_LT(map->mapView()->centerCoordinate().longitude, before.longitude);
    EXPECT_GT(map->mapView()->centerCoordinate().latitude, before.latitude);
    // A tap without a move reports nothing.
    driver.tapAt(mid);
    EXPECT_EQ(recorder->didChange, 1);
}

TEST_F(ResultMapTest, TheUserPositionComesFromTheLocationService) {
    kit::Location fix;
    fix.latitude = 23.13;
    fix.longitude = 113.31;
    fix.horizontalAccuracy = 5;
    // The position is set before the map opens. The fix arrives later, so the test pumps until the
    // user location has one.
    kit::LocationSimulator::shared().setPosition(fix);
    auto map = open({at("23.1,113.3")}, 1);
    ASSERT_TRUE(driver.pumpUntil([&] { return map->mapView()->userLocation()->hasFix(); }));
    EXPECT_EQ(map->mapView()->userLocation()->coordinate().latitude, 23.13);
}

TEST_F(ResultMapTest, LocatingMapFetchesTheFirstPageAndAFailedRequestStopsTheIndicator) {
    const char* gps = "/dedide/dodoziva/MobileAPI/FoodSearch/res_by_gps.php";
    server.route("GET", gps, CannedReply::xml("<xml><result>0000</result><restaurant><id>1</id><title>近</title>"
                                              "<location>23.1,113.3</location></restaurant><total>1</total></xml>"));
    kit::Location fix;
    fix.latitude = 23.12;
    fix.longitude = 113.3;
    fix.horizontalAccuracy = 5;
    kit::LocationSimulator::shared().setPosition(fix);
    auto map = KWXMapAnnotationViewController::create();
    nav->pushViewController(map, false);
    ASSERT_TRUE(waitForRequests(gps, 1));
    // The coordinates are printed with six decimals, and s=0 with l=10 asks for the first page of
    // ten.
    EXPECT_EQ(server.requestsTo(gps)[0].query, "lat=23.120000&long=113.300000&s=0&l=10&d=2000&ct=0");
    ASSERT_TRUE(driver.pumpUntil([&] { return map->annotation().size() == 1; }));
    // A successful reply stops the spinner once the pin is placed.
    EXPECT_FALSE(map->spinner()->isAnimating());
    nav->popToRootViewController(false);

    // Replacing the route gives the second map an unparsable body with status 200.
    server.route("GET", gps, CannedReply::xml("not xml <", 200));
    auto failing = KWXMapAnnotationViewController::create();
    nav->pushViewController(failing, false);
    // Request counts are kept across both maps, so 2 means the second map has asked.
    ASSERT_TRUE(waitForRequests(gps, 2));
    ASSERT_TRUE(driver.pumpUntil([&] { return !failing->spinner()->isAnimating(); }));
    EXPECT_TRUE(failing->annotation().empty());
}

}  // namespace
