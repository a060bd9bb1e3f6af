/*
 * Checks the registration screen: the validation order in the static firstFailure, the form posted
 * to the register endpoint with its md5 token, the login that follows a successful registration,
 * how the form moves with the keyboard, and how refusals and broken replies are handled.
 * RegistrationTest owns a bare RegViewController; fill writes all four boxes, putting the password
 * in both password boxes, and submitByReturnKey submits with the return key on the confirm box.
 * Tests that create a ManualClock advance it to release the timed alerts and checks.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/Login2ViewController.h"
#include "Classes/accounts/RegViewController.h"
#include "Classes/base/StringHelper.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/accounts/AccountsFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

using namespace accounts_test;
using razoz::test::CannedReply;

namespace {

// Register endpoint; routes, waits and counts all use this string.
const std::string kRegisterPath = std::string(kMobileApi) + "User/registe_v2.php";

TEST(RegistrationChecks, FirstFailureInOrder) {
    // Expected alerts for a nickname or password that breaks the rules.
    const std::string nickAlert = "昵称不合法,长度3-32个字符(只能由小写英文字母、数字、下划线及横杠组成)";
    const std::string pwAlert = "密码不合法,长度需为3-32个字符";
    const std::string ok = "a@b.cn";
    struct Case {
        std::string email, nick, pw, confirm;
        std::optional<std::string> alert;
    };
    // Checks run email, nick, password, confirm, match, then the nickname rule, then password
    // length; the first failing message is returned, or nullopt when all pass.
    const Case cases[] = {
        // Only the first failure shows.
        {"", "AB", "", "x", "请输入Email"},
        {"not-mail", "", "", "", "Email不合法"},
        {"say a@b.cn please", "cook", "abc", "abc", std::nullopt},  // found anywhere in the text
        {ok, "", "abc", "abc", "请输入昵称"},
        {ok, "cook", "", "abc", "请输入密码"},
        {ok, "cook", "abc", "", "请再次输入密码"},
        {ok, "cook", "abc", "abd", "两次输入的密码不一致"},
        {ok, "COOK", "abc", "abc", nickAlert},
        {ok, "Big cook", "abc", "abc", std::nullopt},  // capitals pass beside a lower-case word
        {ok, std::string(31, 'a'), "abc", "abc", nickAlert},
        {ok, std::string(20, 'a') + "-" + std::string(20, 'b'), "abc", "abc", std::nullopt},
        {ok, "cook", "ab", "ab", pwAlert},
        {ok, "cook", "abc", "abc", std::nullopt},  // three pass although the placeholder says six
        {ok, "cook", std::string(32, 'p'), std::string(32, 'p'), std::nullopt},
        {ok, "cook", std::string(33, 'p'), std::string(33, 'p'), pwAlert},
        {ok, "cook", "密码好", "密码好", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email + " / " + c.nick + " / " + c.pw);
        // Compared as optionals, so a pass must be nullopt and not an empty message.
        EXPECT_EQ(RegViewController::firstFailure(c.email, c.nick, c.pw, c.confirm), c.alert);
    }
}

class RegistrationTest : public AccountsTest {
protected:
    std::shared_ptr<RegViewController> screen = std::make_shared<RegViewController>();

    // The confirm box gets the same password, so mismatches are never tested through the screen.
    void fill(const std::string& email, const std::string& nick, const std::string& pw) {
        screen->field(RegViewController::kEmailTag)->setText(email);
        screen->field(RegViewController::kNickTag)->setText(nick);
        screen->field(RegViewController::kPasswordTag)->setText(pw);
        screen->field(RegViewController::kConfirmTag)->setText(pw);
    }
    void submitByReturnKey() {
        screen->field(RegViewController::kConfirmTag)->becomeFirstResponder();
        driver.pressReturn();
    }
};

TEST_F(RegistrationTest, PostsTheFieldsWithTheTokenAndLogsTheNewMemberIn) {
    kit::ManualClock clock;
    // The token is the md5 of email, password and this salt joined with no separator, as the
    // expected fields show.
    kit::Settings::shared().set(kit::Settings::kTokenSalt, "salt-of-the-test");
    server.route("POST", kRegisterPath, CannedReply::xml("<xml><result>0000</result><vexa-id>50005</vexa-id></xml>"));
    // After registering, the login endpoint is called with GET, with name set to the email as
    // typed.
    server.route("GET", api("User/login_md5.php"),
                 CannedReply::xml("<xml><result>0000</result><vexa-id>50005</vexa-id></xml>"));
    auto login = std::make_shared<Login2ViewController>();
    auto told = std::make_shared<RecordingLoginDelegate>();
    login->setLoginDelegate(told);
    driver.showInNavigation(login);
    // Presents a navigation controller whose top is the registration screen; the test swaps that
    // screen in so fill and submit act on it.
    login->newAccount();
    driver.pump();
    auto reg = std::dynamic_pointer_cast<RegViewController>(
        std::dynamic_pointer_cast<kit::NavigationController>(login->presentedViewController())->topViewController());
    ASSERT_TRUE(reg);
    screen = reg;
    fill("Me@Razoz.cn", "cook_1", "pw&1");
    submitByReturnKey();
    ASSERT_TRUE(waitForRequests(kRegisterPath));
    auto r = server.requestsTo(kRegisterPath).back();
    // Values are sent exactly as typed, with the mixed-case email unchanged, in this order.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"email", "Me@Razoz.cn"},
        {"pass", "pw&1"},
        {"nick", "cook_1"},
        {"token", StringHelper::md5("Me@Razoz.cnpw&1salt-of-the-test")}};
    EXPECT_EQ(r.formFields, fields);
    ASSERT_TRUE(waitForRequests(api("User/login_md5.php")));
    EXPECT_EQ(server.requestsTo(api("User/login_md5.php")).back().param("name"), "Me@Razoz.cn");
    ASSERT_TRUE(driver.pumpUntil([&] { return !told->successes.empty(); }));
    // The login delegate receives the id from the login reply, and the registration modal is
    // dismissed.
    EXPECT_EQ(told->successes.front(), "50005");
    EXPECT_EQ(login->presentedViewController(), nullptr);
    // The success alert appears only after the clock moves one second.
    clock.advance(kit::seconds(1.0));
    ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() == "注册成功!"; }));
}

TEST_F(RegistrationTest, TheFormStaysBelowTheBarWhileTheKeyboardComesAndGoes) {
    auto nav = driver.showInNavigation(screen);
    driver.layout();
    kit::TextField* email = screen->field(RegViewController::kEmailTag);
    // Passing nullptr converts to window coordinates.
    auto inWindow = [](kit::View* v) { return v->convertRectTo(v->bounds(), nullptr); };
    const kit::Rect before = inWindow(email);
    EXPECT_GE(before.y(), nav->navigationBar().frame().maxY());
    // Typed box by box with the return key, as a person fills it in.
    ASSERT_TRUE(driver.tap(email));
    for (const char* text : {"me@razoz.cn", "cook_1", "pw_123"}) {
        ASSERT_TRUE(driver.type(text));
        ASSERT_TRUE(driver.pressReturn());
    }
    // The confirm box is typed without pressing return, so the keyboard stays up for the layout
    // check.
    ASSERT_TRUE(driver.type("pw_123"));
    driver.layout();
    EXPECT_EQ(inWindow(email), before) << "the standard keyboard leaves room for the form";
    // A taller keyboard lifts the form by what it takes beyond 226 points, and only that.
    struct Case {
        double keyboard, lift;
    };
    // Lift is what the keyboard takes beyond 226, never negative: 252 lifts 26, 300 lifts 74, and
    // 216 lifts nothing.
    for (const Case c : {Case{252, 26}, Case{216, 0}, Case{300, 74}}) {
        SCOPED_TRACE(c.keyboard);
        screen->resetTextViewFrame(c.keyboard);
        EXPECT_DOUBLE_EQ(inWindow(email).y(), before.y() - c.lift);
    }
    // Hiding the keyboard restores the exact starting position.
    screen->resetHideTextViewFrame();
    EXPECT_EQ(inWindow(email), before);
}

TEST_F(RegistrationTest, RefusalsAndFailuresKeepTheForm) {
    kit::ManualClock clock;
    driver.showInNavigation(screen);
    struct Case {
        const char* what;
        CannedReply reply;
        std::string alert;
    };
    // A non-0000 result shows the server's message; a 0000 reply with id 12 is not taken as
    // success and its message shows; a body that is not XML or is cut short gives the retry alert;
    // status 500 leaves no titled alert.
    const Case cases[] = {
        {"refused", CannedReply::xml("<xml><result>2001</result><message>邮箱已被注册</message></xml>"), "邮箱已被注册"},
        {"short id", CannedReply::xml("<xml><result>0000</result><vexa-id>12</vexa-id><message>再试</message></xml>"),
         "再试"},
        {"not xml", CannedReply::text("<<<"), "请求失败，请重试"},
        {"cut", CannedReply::xml("<xml><result>0000</result></xml>").cut(4), "请求失败，请重试"},
        {"status 500", CannedReply::xml("<xml/>", 500), ""},
    };
    // Requests so far; each case waits for one more than the last.
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.route("POST", kRegisterPath, c.reply);
        fill("a@b.cn", "cook", "abc");
        submitByReturnKey();
        ASSERT_TRUE(waitForRequests(kRegisterPath, ++n));
        // Waits until the progress alert has gone or been replaced by a result alert.
        ASSERT_TRUE(driver.pumpUntil([&] { return !driver.alert() || driver.alert()->title() != "正在注册账号"; }));
        driver.pump();
        EXPECT_EQ(alertTitle(), c.alert);
        if (driver.alert() && driver.alert()->numberOfButtons() > 0) driver.pressAlertButton("确定");
        clock.advance(kit::seconds(2.0));
        driver.pump();
        // Two seconds on the clock must leave no alert, whether it was confirmed or never had
        // buttons.
        EXPECT_EQ(driver.alert(), nullptr);
        EXPECT_EQ(screen->field(RegViewController::kEmailTag)->text(), "a@b.cn");
    }
}

TEST_F(RegistrationTest, AFormErrorSendsNothing) {
    driver.showInNavigation(screen);
    restaurant_test::snapshotScreen(driver, "registration");
    // Several boxes are wrong at once, yet only the email alert shows and no request is made.
    fill("", "COOK", "x");
    submitByReturnKey();
    EXPECT_EQ(alertTitle(), "请输入Email");
    EXPECT_EQ(server.requestCount(kRegisterPath), 0u);
}

}  // namespace
