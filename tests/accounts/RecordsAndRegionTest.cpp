/*
 * Checks parsing of the member XML reply into User, copying of UserInfo, and the region data:
 * CityDao lookups over the bundled database and the location action sheet's wheel defaults,
 * delegate calls, blank buttons and placement. The first three tests need no fixture; RegionTest
 * opens the same read-only database as the profile tests. In these cases a 6-character id names a
 * province and a 9-character id a city whose first six characters are its province's, which nameOf
 * relies on.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/CityDao.h"
#include "Classes/accounts/LocationQueltActionSheet.h"
#include "Classes/accounts/UserInfo.h"
#include "Classes/accounts/model/User.h"
#include "kit/data/Database.h"
#include "kit/ui/Bars.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Window.h"
#include "tests/accounts/AccountsFixture.h"

using namespace accounts_test;

namespace {

// Named and numeric character references in the name are decoded; rt_num stays empty even though
// the reply carries rt-num.
TEST(MemberRecords, UserInfoXmlFillsEveryReadFieldAndDecodesTheName) {
    User u;
    ASSERT_TRUE(UserInfoXml::read(
        "<xml><result>0000</result><user><id>10086</id><name>&lt;厨&gt; &amp; &#21654;</name><user-icon>http://i/1.jpg"
        "</user-icon><login-name>cook</login-name><sex>男</sex><city>广东 广州</city><location>101029001</location>"
        "<total-state>7</total-state><following>3</following><followed>5</followed><is-followed>1</is-followed>"
        "<total-food-blog>2</total-food-blog><rt-num>9</rt-num></user></xml>",
        u));
    EXPECT_EQ(u.userid, "10086");
    EXPECT_EQ(u.name, "<厨> & 咖");
    EXPECT_EQ(u.icon, "http://i/1.jpg");
    EXPECT_EQ(u.location, "101029001");
    EXPECT_EQ(u.total_food_blog, "2");
    // isMale holds because sex is exactly the male value.
    EXPECT_TRUE(u.isMale());
    EXPECT_EQ(u.rt_num, "") << "never filled";
}

TEST(MemberRecords, MissingUserEmptiesAndBrokenReplyChangesNothing) {
    User u;
    u.name = "old";
    u.sex = "男";
    // A reply missing its closing tags fails and leaves the record untouched.
    EXPECT_FALSE(UserInfoXml::read("<xml><user><name>x</name>", u));
    EXPECT_EQ(u.name, "old");
    // A well-formed 0000 reply without a user element succeeds but empties the fields.
    ASSERT_TRUE(UserInfoXml::read("<xml><result>0000</result></xml>", u));
    EXPECT_EQ(u.name, "");
    EXPECT_FALSE(u.isMale());
    // Only an exact match counts: an English word, an empty string or a trailing space all give
    // false.
    for (const char* sex : {"女", "", "male", "男 "}) {
        u.sex = sex;
        EXPECT_FALSE(u.isMale()) << sex;
    }
}

TEST(MemberRecords, CopiesOfTheSummaryAreEqualAndIndependent) {
    UserInfo a;
    a.userId = "1";
    a.medalCount = "3";
    // Copy, then change the copy: equality holds first, and the original keeps its id afterwards.
    UserInfo b = a;
    EXPECT_EQ(a, b);
    b.userId += "2";
    EXPECT_EQ(a.userId, "1");
}

class RegionTest : public AccountsTest {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        app->db = std::make_shared<kit::Database>(std::string(RAZOZ_TEST_BUNDLE_DIR) + "/food.sqlite");
        ASSERT_TRUE(app->db->open(kit::Database::OpenMode::ReadOnly));
    }
    // Scans the city list of the province named by the first six characters; returns empty when no
    // row has this id.
    static std::string nameOf(const std::string& id) {
        for (const auto& p : CityDao().citys(id.substr(0, 6)))
            if (p.itemId == id) return p.itemName;
        return "";
    }
};

TEST_F(RegionTest, DefaultsOpenTheWheelsWhereTheIdSays) {
    // Row 0 is a placeholder carrying the province id itself; real cities start at row 1.
    auto cities = CityDao().citys("101029");
    ASSERT_GT(cities.size(), 1u);
    EXPECT_EQ(cities[0].itemName, "请选择");
    EXPECT_EQ(cities[0].itemId, "101029");
    const std::string city = cities[1].itemId;
    struct Case {
        std::string id;
        int province, city;
    };
    // A city id selects its province and city rows; a province id alone leaves the city wheel at
    // 0; seven characters give 0 and 0; an unknown city keeps province 1 and city 0.
    const Case cases[] = {
        {city, 1, 1}, {"101029", 1, 0}, {"101004001", 0, 0}, {"101004", 0, 0}, {"", 0, 0}, {"1010290", 0, 0},
        {"101029999", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto sheet = LocationQueltActionSheet::initWithHeight(284, "选择地区", c.id);
        EXPECT_EQ(sheet->provinceIndex, c.province);
        EXPECT_EQ(sheet->cityIndex, c.city);
        // The picker's first wheel shows the same row as provinceIndex.
        EXPECT_EQ(sheet->pickerView()->selectedRowInComponent(0), c.province);
    }
    // Province names are kept as stored, including the trailing space on entry 21.
    EXPECT_EQ(LocationQueltActionSheet::provinces().size(), 37u);
    EXPECT_EQ(LocationQueltActionSheet::provinces()[21].itemName, "浙江 ");
}

TEST_F(RegionTest, RegionTextByLength) {
    CityDao dao;
    const std::string city = dao.citys("101029")[1].itemId;
    // Lengths other than 6 or 9 give empty text; 6 gives the province; 9 gives province, a space
    // and the city's name.
    EXPECT_EQ(dao.getStrByLid(""), "");
    EXPECT_EQ(dao.getStrByLid("10"), "");
    EXPECT_EQ(dao.getStrByLid("1010290"), "");
    const std::string province = dao.getStrByLid("101029");
    EXPECT_FALSE(province.empty());
    EXPECT_EQ(dao.getStrByLid(city), province + " " + nameOf(city));
    EXPECT_EQ(dao.getStrByLid("101029999"), province + " ") << "a missing city leaves the province and a blank";
}

TEST_F(RegionTest, AnIdWithAQuoteStaysAValue) {
    CityDao dao;
    // The quote is matched as part of the id: only the placeholder row comes back, and text
    // lookups are empty.
    EXPECT_EQ(dao.citys("1' or '1'='1").size(), 1u);
    EXPECT_EQ(dao.getStrByLid("1' or 1"), "");
    EXPECT_EQ(dao.getStrByLid("x' or 1=1 --").size(), 0u);
}

TEST_F(RegionTest, FailingStoreGivesOnlyTheFirstRow) {
    // With no database, citys still yields the placeholder row and a city id yields only the
    // separating space.
    app->db.reset();
    EXPECT_EQ(CityDao().citys("101029").size(), 1u);
    EXPECT_EQ(CityDao().getStrByLid("101029001"), " ");
}

// Records every pick and counts cancels so the tests can read what the sheet reported.
struct PickRecorder : LocationPickerDelegate {
    std::vector<PickItem> picks;
    int cancels = 0;
    void didPickLocation(LocationQueltActionSheet*, const PickItem& p) override { picks.push_back(p); }
    void cancelPickLocation(LocationQueltActionSheet*) override { ++cancels; }
};

TEST_F(RegionTest, ChoosingGivesTheRowAndBlankButtonsFollowTheHeight) {
    auto rec = std::make_shared<PickRecorder>();
    auto sheet = LocationQueltActionSheet::initWithHeight(284, "选择地区", "");
    sheet->setLocationDelegate(rec);
    // At 284 points the sheet adds four buttons, and the wheel is 240 high, 44 less than asked.
    EXPECT_EQ(sheet->numberOfButtons(), 4);
    EXPECT_EQ(sheet->pickerView()->frame().size.height, 240);
    // Done with the wheels untouched reports the placeholder with an empty id, matching the empty
    // id the sheet opened with.
    sheet->done();
    ASSERT_EQ(rec->picks.size(), 1u);
    EXPECT_EQ(rec->picks[0].itemName, "请选择");
    EXPECT_EQ(rec->picks[0].itemId, "");

    sheet = LocationQueltActionSheet::initWithHeight(284, "选择地区", "");
    sheet->setLocationDelegate(rec);
    sheet->pickerViewDidSelectRow(sheet->pickerView().get(), 1, 0);  // 广东, city wheel untouched
    sheet->done();
    // With no city chosen, the province's placeholder row is reported, carrying the province id.
    EXPECT_EQ(rec->picks.back().itemId, "101029");
    sheet->docancel();
    EXPECT_EQ(rec->cancels, 1);

    // Blank buttons follow the height: none below 90, one at 90, four at 240.
    for (auto [height, blanks] : {std::pair{80.0, 0}, {89.0, 0}, {90.0, 1}, {240.0, 4}})
        EXPECT_EQ(LocationQueltActionSheet::initWithHeight(height, "", "")->numberOfButtons(), blanks) << height;
}

TEST_F(RegionTest, TheShownSheetEndsWithItsWheelOnTheWindowsBottomEdge) {
    // The profile editor asks for 284 points, the user-info screen for 240; the 4-inch and the
    // 3.5-inch screen.
    for (double screen : {568.0, 480.0}) {
        for (double height : {284.0, 240.0}) {
            SCOPED_TRACE(testing::Message() << screen << " " << height);
            auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, screen));
            auto sheet = LocationQueltActionSheet::initWithHeight(height, "选择地区", "");
            sheet->showInView(window.get());
            window->layoutIfNeeded();
            const auto& wheel = sheet->pickerView();
            const kit::Rect w = wheel->convertRectTo(wheel->bounds(), window.get());
            const kit::Rect bar = sheet->toolBar()->convertRectTo(sheet->toolBar()->bounds(), window.get());
            // The wheel's bottom edge equals the window's height, and the sheet's frame ends there
            // too.
            EXPECT_EQ(w.maxY(), screen) << "the wheel's lowest row is on the screen";
            EXPECT_EQ(w.height(), height - 44);
            EXPECT_EQ(bar.maxY(), w.y()) << "the toolbar sits on the wheel";
            EXPECT_EQ(sheet->frame().maxY(), screen);
            // Dismisses the sheet before the next window is built.
            sheet->docancel();
        }
    }
}

}  // namespace
