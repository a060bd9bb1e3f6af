/*
 * Drives the add-restaurant screen against a fixture server that answers add.php with a success
 * result unless a test routes another reply. Each test opens the screen inside a navigation
 * controller, fills the name and address fields, calls addRes and pumps the driver until
 * submission ends. The tests check the location id sent for each district and area choice, the
 * exact escaped query, refusal of an empty name or unsendable text, the form staying put after
 * failed replies, and mode 1 handing the final name to the picker's delegate.
 */
#include <gtest/gtest.h>

#include "Classes/restaurant/AddRestaurantViewController.h"
#include "kit/ui/ProgressHUD.h"
#include "tests/restaurant/SearchScreensFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

namespace {

using namespace search_screens;

constexpr const char* kAdd = "/dedide/dodoziva/API/tam_sel/restaurant/add.php";

// Acts as both the picker host and its delegate; pickDelegate hands out this same object through
// the weak self, so self must be set right after creation, or it returns null.
class Picker : public RestaurantPickerHost, public RestaurantPickDelegate {
public:
    std::shared_ptr<RestaurantPickDelegate> pickDelegate() const override {
        return std::const_pointer_cast<Picker>(self.lock());
    }
    // Keeps only the last restaurant handed over; the mode-one test reads it after the alert
    // closes.
    void searNearFoodStoreWithRestaurant(const RestaurantPtr& r) override { received = r; }
    std::weak_ptr<Picker> self;
    RestaurantPtr received;
};

class AddRestaurantTest : public SearchScreensTest {
protected:
    void SetUp() override {
        SearchScreensTest::SetUp();
        // Every test starts from a success reply; a test that needs another outcome routes the
        // same path again.
        server.route("GET", kAdd, CannedReply::xml("<xml><result>0000</result></xml>"));
    }
    std::shared_ptr<AddRestaurantViewController> open(int mode = 0, std::shared_ptr<Picker> picker = nullptr) {
        auto root = std::make_shared<kit::ViewController>();
        nav = driver.showInNavigation(root);
        auto screen = std::make_shared<AddRestaurantViewController>(mode, picker);
        nav->pushViewController(screen, false);
        driver.pump();
        return screen;
    }
    void choose(const std::shared_ptr<AddRestaurantViewController>& s, int district, int area) {
        // Selecting the first tab comes before the row picks. Component 0 takes the district row
        // and component 1 the area row; a negative area leaves the area column alone.
        s->tabViewDidSelected(s->tabview().get(), 0);
        s->pickerViewDidSelectRow(s->picker().get(), district, 0);
        if (area >= 0) s->pickerViewDidSelectRow(s->picker().get(), area, 1);
        s->queltActionSheetDismiss();
    }
    std::string submitAndSentLocation(const std::shared_ptr<AddRestaurantViewController>& s) {
        s->field(AddRestaurantViewController::kNameTag)->setText("店");
        const size_t before = server.requestCount(kAdd);
        s->addRes();
        if (!waitForRequests(kAdd, before + 1)) return "<none>";
        driver.pumpUntil([&] { return !s->isSubmitting(); });
        // The success alert has to be closed here so that the next submission in the same test
        // starts from a screen without an alert.
        driver.pressAlertButton("确定");
        // The request count grows across calls in one test, so only the newest request to this
        // path is read.
        return server.requestsTo(kAdd).back().param("location_id").value_or("<none>");
    }
};

TEST_F(AddRestaurantTest, PlaceChoicesGiveTheirLocationIds) {
    auto s = open();
    ASSERT_GT(s->districtArray.size(), 1u);
    // Index 0 stands for the whole city, which is why choosing row 0 later sends the city again;
    // index 1 is the first real district.
    const std::string district = s->districtArray[1].itemId;
    // Untouched: the city.
    EXPECT_EQ(submitAndSentLocation(s), kCity);
    // A district with "全部商区" left on: the district.
    choose(s, 1, -1);
    ASSERT_FALSE(s->areaArray.empty());
    // The first area entry is "全部商区", and leaving it selected makes the screen send the district's
    // id.
    EXPECT_EQ(s->areaArray[0].itemName, "全部商区");
    EXPECT_EQ(submitAndSentLocation(s), district);
    // An area.
    if (s->areaArray.size() > 1) {
        choose(s, 1, 1);
        EXPECT_EQ(submitAndSentLocation(s), s->areaArray[1].itemId);
    }
    // Back to the whole city: the area list goes, done reports the city.
    choose(s, 0, -1);
    EXPECT_TRUE(s->areaArray.empty());
    EXPECT_EQ(s->areaSelectedIndex, -1);
    EXPECT_EQ(submitAndSentLocation(s), kCity);
}

TEST_F(AddRestaurantTest, NameAndAddressAreEscapedInUtf8AndAnEmptyNameSendsNothing) {
    auto s = open();
    s->addRes();
    restaurant_test::snapshotScreen(driver, "add-restaurant");
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"请输入餐厅名字"});
    EXPECT_EQ(server.requestCount(kAdd), 0u);
    s->setResTitle("老 店&A");
    s->field(AddRestaurantViewController::kAddressTag)->setText("天河路1号");
    s->addRes();
    ASSERT_TRUE(waitForRequests(kAdd, 1));
    // The parameter order is fixed, the unset location falls back to the city id, and the space
    // and ampersand in the name become %20 and %26, so the name cannot split the query.
    EXPECT_EQ(server.requestsTo(kAdd)[0].query,
              "res_name=%E8%80%81%20%E5%BA%97%26A&location_id=101029001&address=%E5%A4%A9%E6%B2%B3%E8%B7%AF1%E5%8F%B7");
    // Waiting for both the end of submission and the alert avoids reading the alert before the
    // reply has been handled.
    ASSERT_TRUE(driver.pumpUntil([&] { return !s->isSubmitting() && driver.alert(); }));
    EXPECT_EQ(driver.alert()->title(), "您添加的餐厅已提交审核！");
    driver.pressAlertButton("确定");
    // Closing the success alert pops the screen off the navigation stack.
    driver.pumpUntil([&] { return nav->topViewController() != s; });
    EXPECT_NE(nav->topViewController(), s);
}

// A name or address the query cannot carry would be left out of it: the screen says so and
// sends nothing.
TEST_F(AddRestaurantTest, TypedTextThatCannotBeSentIsRefusedAloud) {
    auto s = open();
    // Each pair puts one byte that is not valid UTF-8 into either the name or the address, so both
    // fields are covered.
    for (const auto& [name, address] : {std::pair("老店\xe5", "天河路"), std::pair("老店", "\xff" "1号")}) {
        s->setResTitle(name);
        s->field(AddRestaurantViewController::kAddressTag)->setText(address);
        s->addRes();
        // The refusal happens before any request starts, so the screen is never marked as
        // submitting.
        EXPECT_FALSE(s->isSubmitting());
        driver.pressAlertButton("确定");
    }
    driver.pump();
    EXPECT_EQ(alertTitles(), std::vector<std::string>(2, "餐厅名字或地址里有无法发送的字符"));
    EXPECT_EQ(server.requestCount(kAdd), 0u);
}

TEST_F(AddRestaurantTest, UnsuccessfulRepliesLeaveTheFormToBeSentAgain) {
    struct Case {
        CannedReply reply;
        std::vector<std::string> alerts;
    };
    // A reply with a result other than "0000" ends quietly with no alert; a cut-off XML reply
    // shows the network alert.
    const Case cases[] = {
        {CannedReply::xml("<xml><result>0001</result></xml>"), {}},
        {CannedReply::xml("<xml><result>"), {"网络堵车，请稍后再试!"}},
    };
    auto s = open();
    s->setResTitle("店");
    for (const Case& c : cases) {
        // Counting earlier alerts lets each case compare only the alerts it raised itself.
        const size_t alerts = alertTitles().size();
        server.route("GET", kAdd, c.reply);
        s->addRes();
        ASSERT_TRUE(driver.pumpUntil([&] { return !s->isSubmitting(); }));
        driver.pump();
        auto all = alertTitles();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(alerts), all.end()), c.alerts);
        EXPECT_EQ(nav->topViewController(), s);
    }
    // Both failing submissions reached the server, so a failure does not block sending again.
    EXPECT_EQ(server.requestCount(kAdd), 2u);
    // The overlay has gone away with its way out.
    ASSERT_TRUE(driver.pumpUntil([] { return kit::Application::shared().visibleHUDs().empty(); }));
}

TEST_F(AddRestaurantTest, ModeOneHandsTheTypedNameToThePickersDelegate) {
    auto picker = std::make_shared<Picker>();
    picker->self = picker;
    auto root = std::make_shared<kit::ViewController>();
    driver.show(root);
    // Mode 1 is shown in its own navigation presented modally over the root, not pushed, so
    // finishing dismisses the presented controller.
    auto screen = std::make_shared<AddRestaurantViewController>(1, picker);
    nav = std::make_shared<kit::NavigationController>(screen);
    root->presentViewController(nav, false);
    driver.pump();
    screen->setResTitle("搜索词");
    screen->addRes();
    ASSERT_TRUE(driver.pumpUntil([&] { return !screen->isSubmitting() && driver.alert(); }));
    // Typed after the submit, before the alert is closed: this is the name handed over.
    screen->field(AddRestaurantViewController::kNameTag)->setText("新店名");
    driver.pressAlertButton("确定");
    ASSERT_TRUE(picker->received);
    // A restaurant handed over this way carries shop id "0" together with the typed name.
    EXPECT_EQ(picker->received->shopID, "0");
    EXPECT_EQ(picker->received->title, "新店名");
    driver.pump();
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
