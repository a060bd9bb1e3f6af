/*
 * Tests the earlier login screen. It checks how a typed VEXA number is read as an integer, and
 * that the name and password go into the query exactly as typed. A successful reply must store the
 * session while keeping the password out of the user defaults. Text the query cannot carry, or a
 * refused login, must send or store nothing.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/LoginViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "tests/accounts/AccountsFixture.h"

using namespace accounts_test;
using razoz::test::CannedReply;

namespace {

// Reading skips leading blanks, takes an optional sign, stops at the first non-digit and gives 0
// when there are no digits. Values beyond the int range are clamped, so 99999999999 becomes
// 2147483647.
TEST(EarlierLogin, TheNumberIsStoredAsItsIntegerReading) {
    const std::pair<const char*, int> cases[] = {
        {"10086", 10086}, {"007", 7}, {"12ab", 12}, {"ab12", 0}, {"", 0}, {" -5", -5}, {"99999999999", 2147483647},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(LoginViewController::integerReading(text), value) << text;
}

class EarlierLoginTest : public AccountsTest {};

TEST_F(EarlierLoginTest, SendsThePasswordAsTypedAndKeepsTheSession) {
    const std::string path = api("User/login.php");
    server.route("GET", path, CannedReply::xml("<xml><result>0000</result><vexa-id>00123</vexa-id></xml>"));
    auto screen = std::make_shared<LoginViewController>();
    auto root = std::make_shared<kit::ViewController>();
    driver.show(root);
    root->presentViewController(std::make_shared<kit::NavigationController>(screen), false);
    driver.pump();
    screen->userName()->setText("厨&师");
    screen->passWord()->setText("p w#1");
    screen->loginAction();
    ASSERT_TRUE(waitForRequests(path));
    // The query order is name, pass, uid. The & in the name and the space and # in the password
    // come back decoded as typed, and uid stays empty for a name login.
    const std::vector<std::pair<std::string, std::string>> query = {{"name", "厨&师"}, {"pass", "p w#1"}, {"uid", ""}};
    EXPECT_EQ(server.requestsTo(path).back().queryParams, query);
    // The reply's vexa-id 00123 is read as the integer 123, so the stored uid loses its leading
    // zeros.
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->vexaUid() == 123; }));
    auto& d = kit::UserDefaults::standard();
    EXPECT_EQ(d.stringForKey("vexa_uid"), "123");
    EXPECT_EQ(d.stringForKey("vexa_username"), "厨&师");
    // The password stays out of the user defaults and is held in the app delegate's session store
    // instead.
    EXPECT_FALSE(d.stringForKey("vexa_password"));
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_password"), "p w#1");
    EXPECT_EQ(alertTitle(), "登录成功!");
}

// A value the query cannot carry would be left out of it: the screen says so and sends nothing.
TEST_F(EarlierLoginTest, TypedTextThatCannotBeSentIsRefusedAloud) {
    const std::string path = api("User/login.php");
    server.route("GET", path, CannedReply::xml("<xml><result>4000</result></xml>"));
    auto screen = std::make_shared<LoginViewController>();
    driver.showInNavigation(screen);
    for (const auto& [name, password] : {std::pair("厨\xe5", "x"), std::pair("cook", "p\xffw")}) {
        screen->userName()->setText(name);
        screen->passWord()->setText(password);
        screen->loginAction();
        EXPECT_EQ(alertTitle(), "账号或密码里有无法发送的字符!");
        driver.pressAlertButton("确定");
    }
    driver.pump();
    EXPECT_EQ(server.requestCount(path), 0u);
}

TEST_F(EarlierLoginTest, ByNumberAndRefused) {
    const std::string path = api("User/login.php");
    server.route("GET", path, CannedReply::xml("<xml><result>4000</result></xml>"));
    auto screen = std::make_shared<LoginViewController>();
    driver.showInNavigation(screen);
    // Choosing row 1 and dismissing the sheet switches to login by number, which is shown in the
    // label and stored as user-login-type 1.
    screen->pickerViewDidSelectRow(nullptr, 1, 0);
    screen->queltActionSheetDismiss();
    EXPECT_EQ(screen->userNameLab()->text(), "VEXA号码  ");
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("user-login-type"), 1);
    screen->userName()->setText("10086");
    screen->passWord()->setText("x");
    screen->loginAction();
    ASSERT_TRUE(waitForRequests(path));
    // When logging in by number, the typed text goes in uid and name is sent empty.
    EXPECT_EQ(server.requestsTo(path).back().param("uid"), "10086");
    EXPECT_EQ(server.requestsTo(path).back().param("name"), "");
    ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() == "验证失败:账号或密码有误,请检查后重新登录!"; }));
    // A refused login leaves no uid in the session.
    EXPECT_FALSE(kit::UserDefaults::standard().stringForKey("vexa_uid"));
}

}  // namespace
