/*
 * Tests the second login screen against the loopback server. A form login sends one request to
 * login_md5.php, whose first key depends on the typed account and whose password is an MD5 hash.
 * The reply decides between writing a session and showing a timed alert. Partner logins go through
 * create_bind_account.php and store a share row as well as a session. The fixture shows the screen
 * in navigation with a recording delegate and resets the keyboard before and after each test, so
 * no keyboard state carries over; OutsideLoginTest adds the user database.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/Login2ViewController.h"
#include "Classes/accounts/RegViewController.h"
#include "Classes/base/StringHelper.h"
#include "Classes/base/UserDatabase.h"
#include "Classes/posting/model/ShareInfo.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/TextInput.h"
#include "tests/accounts/AccountsFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

using namespace accounts_test;
using razoz::test::CannedReply;

namespace {

const std::string kLoginPath = std::string(kMobileApi) + "User/login_md5.php";
// The bind path sits under API/partner_login rather than under the mobile API prefix.
const std::string kBindPath = "/dedide/dodoziva/API/partner_login/create_bind_account.php";

class LoginTest : public AccountsTest {
protected:
    std::shared_ptr<Login2ViewController> screen = std::make_shared<Login2ViewController>();
    std::shared_ptr<RecordingLoginDelegate> delegate = std::make_shared<RecordingLoginDelegate>();

    void SetUp() override {
        AccountsTest::SetUp();
        kit::keyboard::reset();
        screen->setLoginDelegate(delegate);
        driver.showInNavigation(screen);
        driver.pump();
    }
    void TearDown() override {
        kit::keyboard::reset();
        AccountsTest::TearDown();
    }
    // Types both boxes and presses the password box's return key: the form's only way in.
    void logIn(const std::string& name, const std::string& password) {
        screen->tempUserName()->setText(name);
        screen->tempPassword()->setText(password);
        // The password box is made first responder so the return press reaches it.
        screen->tempPassword()->becomeFirstResponder();
        driver.pressReturn();
    }
    // True once the server has seen count login requests in total and the progress alert is gone,
    // meaning the reply has been handled. The count is cumulative because requests are not cleared
    // between rounds.
    bool waitForReply(size_t count = 1) {
        return waitForRequests(kLoginPath, count) && driver.pumpUntil([&] { return !screen->progressAlert(); });
    }
    // For example, reply("0000", "123") gives
    // <xml><result>0000</result><vexa-id>123</vexa-id></xml>.
    static std::string reply(const std::string& result, const std::string& uid) {
        return "<xml><result>" + result + "</result><vexa-id>" + uid + "</vexa-id></xml>";
    }
};

// Only a run of ASCII digits is sent as uid; a space, a letter, non-ASCII text or an & makes it a
// name. type records the choice: 1 for uid and 0 for name.
TEST_F(LoginTest, DigitsOnlyLogInByNumberAnythingElseByNameWithThePasswordHashed) {
    server.route("GET", kLoginPath, CannedReply::xml(reply("4000", "")));
    struct Case {
        std::string name;
        const char* key;
    };
    const Case cases[] = {
        {"10086", "uid"},  {"abc", "name"},     {"a@b.cn", "name"},  {"12 34", "name"},
        {"12a", "name"},   {"张三", "name"},    {"a&pass=x#", "name"},
    };
    // Requests accumulate across cases, so the nth case waits for the nth request.
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logIn(c.name, "p&w#d");
        ASSERT_TRUE(waitForReply(++n));
        auto r = server.requestsTo(kLoginPath).back();
        // Exactly two pairs: a name such as a&pass=x# stays a single value and adds no extra
        // parameter.
        ASSERT_EQ(r.queryParams.size(), 2u) << r.query;
        EXPECT_EQ(r.queryParams[0].first, c.key);
        EXPECT_EQ(r.queryParams[0].second, c.name);
        EXPECT_EQ(r.queryParams[1], std::make_pair(std::string("pass"), StringHelper::md5("p&w#d")));
        EXPECT_EQ(screen->type, std::string(c.key) == "uid" ? 1 : 0);
    }
}

TEST_F(LoginTest, EmptyBoxesAskBeforeAnythingIsSent) {
    // The snapshot is taken of the empty form, before anything is typed.
    restaurant_test::snapshotScreen(driver, "login");
    // An empty account box is reported first and an empty password second; neither check sends a
    // request.
    logIn("", "secret");
    EXPECT_EQ(alertTitle(), "请输入VEXA号、用户名或Email!");
    driver.pressAlertButton("确定");
    logIn("10086", "");
    EXPECT_EQ(alertTitle(), "请输入密码!");
    driver.pressAlertButton("确定");
    EXPECT_EQ(server.requestCount(kLoginPath), 0u);
}

// A name the query cannot carry would be left out of it: the screen says so and sends nothing.
TEST_F(LoginTest, ANameThatCannotBeSentAsksBeforeAnythingIsSent) {
    // Each name holds bytes the query cannot carry, one of them after valid digits, so the number
    // path is refused as well. No progress alert appears because nothing is sent.
    for (const char* name : {"\xff\xfe", "张\xe4\xb8", "10086\x80"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        logIn(name, "secret");
        EXPECT_EQ(alertTitle(), "账号里有无法发送的字符!");
        EXPECT_FALSE(screen->progressAlert());
        driver.pressAlertButton("确定");
    }
    EXPECT_EQ(server.requestCount(kLoginPath), 0u);
}

TEST_F(LoginTest, EachFailingReplyShowsItsAlertForTwoSecondsAndWritesNoSession) {
    // The manual clock lets the test step past the two seconds an alert stays up without actually
    // waiting.
    kit::ManualClock clock;
    struct Case {
        const char* what;
        CannedReply reply;
        std::string alert;  // empty: nothing shows
    };
    // The short id 12 with result 0000 still fails, so 0000 alone does not log in. A 500 status
    // and an empty body show no alert at all.
    const Case cases[] = {
        {"mismatch", CannedReply::xml(reply("4000", "")), "登录失败,账号和密码不匹配"},
        {"short id", CannedReply::xml(reply("0000", "12")), "登录失败，请重试"},
        {"other result", CannedReply::xml(reply("5000", "10086")), "登录失败，请重试"},
        {"no result", CannedReply::xml("<xml><vexa-id>10086</vexa-id></xml>"), "登录失败，请重试"},
        {"not xml", CannedReply::text("<html><body>oops"), "数据解析错误，请重试"},
        {"status 500", CannedReply::xml(reply("0000", "10086"), 500), ""},
        {"empty body", CannedReply::xml(""), ""},
        {"cut short", CannedReply::xml(reply("0000", "10086")).cut(5), "登录失败，请检查网络"},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.route("GET", kLoginPath, c.reply);
        logIn("10086", "secret");
        ASSERT_TRUE(waitForReply(++n));
        driver.pump();
        EXPECT_EQ(alertTitle(), c.alert);
        // After two seconds the alert is gone, and there is no session and no delegate call, while
        // the typed account is still in its box.
        clock.advance(kit::seconds(2.0));
        driver.pump();
        EXPECT_EQ(driver.alert(), nullptr);
        EXPECT_FALSE(kit::UserDefaults::standard().stringForKey("vexa_uid"));
        EXPECT_TRUE(delegate->successes.empty());
        EXPECT_EQ(screen->tempUserName()->text(), "10086");
    }
}

// uidWhenTold shows the session was already written when the delegate heard of the login;
// afterwards the screen stays, with no alert.
TEST_F(LoginTest, SuccessWritesTheSessionThenTellsTheDelegateAndTheScreenStays) {
    server.route("GET", kLoginPath, CannedReply::xml(reply("0000", "123")));
    logIn("Cook@Home.cn", "my secret");
    ASSERT_TRUE(waitForReply());
    ASSERT_EQ(delegate->successes, std::vector<std::string>{"123"});
    EXPECT_EQ(delegate->uidWhenTold, "123");
    auto& d = kit::UserDefaults::standard();
    EXPECT_EQ(d.stringForKey("vexa_name"), "Cook@Home.cn");
    EXPECT_EQ(d.stringForKey("vexa_type"), "ByUserName");
    EXPECT_FALSE(d.stringForKey("vexa_psw")) << "the password stays out of the user defaults";
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_psw"), "my secret");
    EXPECT_EQ(driver.alert(), nullptr);

    // A later screen fills the boxes from the session.
    auto again = std::make_shared<Login2ViewController>();
    // Loading a new screen's view fills both boxes from the session, including the password from
    // the app delegate's store.
    again->view();
    EXPECT_EQ(again->tempUserName()->text(), "Cook@Home.cn");
    EXPECT_EQ(again->tempPassword()->text(), "my secret");
}

TEST_F(LoginTest, WithoutDelegateTheSessionIsWrittenAndTheScreenStaysOpen) {
    // With no delegate the session is still written, and the screen remains in a window.
    screen->setLoginDelegate({});
    server.route("GET", kLoginPath, CannedReply::xml(reply("0000", "10086")));
    logIn("10086", "pw");
    ASSERT_TRUE(waitForReply());
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("vexa_uid"), "10086");
    // A digits-only account is recorded as ByUserId, while the e-mail login above records
    // ByUserName.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("vexa_type"), "ByUserId");
    EXPECT_TRUE(screen->isViewLoaded() && screen->view()->window());
}

// The tag-333 next key appears only while the name box is using the number pad. With the e-mail
// keyboard there is none, and moving to the password box removes it.
TEST_F(LoginTest, NextKeyOnlyWhileTheNameBoxHasTheNumberPad) {
    // E-mail keyboard: no key.
    ASSERT_TRUE(driver.tap(screen->tempUserName()));
    driver.pump();
    EXPECT_FALSE(kit::keyboard::accessoryKey());

    screen->DidSwitchLoginType(1);
    EXPECT_EQ(screen->tempUserName()->keyboardType(), kit::KeyboardType::NumberPad);
    // Hiding and tapping again makes the box first responder once more, now with the number pad.
    screen->hideKeyboard();
    ASSERT_TRUE(driver.tap(screen->tempUserName()));
    driver.pump();
    EXPECT_TRUE(screen->tempUserName()->isFirstResponder());
    EXPECT_TRUE(kit::keyboard::isVisible());
    auto key = kit::keyboard::accessoryKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->tag, 333);
    EXPECT_EQ(key->title, "下一项");

    // The key moves on to the password box, which takes it away.
    ASSERT_TRUE(driver.pressAccessoryKey());
    driver.pump();
    EXPECT_TRUE(screen->tempPassword()->isFirstResponder());
    EXPECT_FALSE(kit::keyboard::accessoryKey());
}

TEST_F(LoginTest, RegistrationLogsTheNewMemberInByEmail) {
    server.route("GET", kLoginPath, CannedReply::xml(reply("0000", "20001")));
    // Registration switches back to name login (type 0) even after the switch to number, then logs
    // in with the new e-mail and the MD5 of the password.
    screen->DidSwitchLoginType(1);
    screen->registerOk("20001", "new@razoz.cn", "abc");
    EXPECT_EQ(screen->type, 0);
    EXPECT_EQ(screen->tempUserIdStr(), "20001");
    ASSERT_TRUE(waitForReply());
    auto r = server.requestsTo(kLoginPath).back();
    EXPECT_EQ(r.param("name"), "new@razoz.cn");
    EXPECT_EQ(r.param("pass"), StringHelper::md5("abc"));
    EXPECT_EQ(delegate->successes, std::vector<std::string>{"20001"});
}

// --- outside networks

class OutsideLoginTest : public LoginTest {
protected:
    // The app delegate's user database, opened in SetUp; share rows read back from it show what a
    // partner login stored.
    std::shared_ptr<kit::Database> userDb;
    void SetUp() override {
        LoginTest::SetUp();
        app->initUserDb();
        userDb = app->userDb;
        // Every method sent to save_oauth_info gets a success reply.
        server.route("*", "/dedide/dodoziva/MobileAPI/Share/save_oauth_info.php",
                     CannedReply::xml("<xml><result>0000</result></xml>"));
    }
    std::shared_ptr<ShareInfo> row(const std::string& provider) { return ShareInfoDao(userDb).loadShareInfo(provider); }
};

// A successful Devo authorisation sends a bind in this order, with sid and token taken from the
// authorisation and fixed values for the rest. The session password comes from the reply, where
// &amp; is read as &, and the share row is both on and sharing.
TEST_F(OutsideLoginTest, DevoBindSendsTheFixedValuesAndTellsTheDelegateLater) {
    kit::ManualClock clock;
    server.route("GET", kBindPath,
                 CannedReply::xml("<xml><result>0000</result><vexa-id>30003</vexa-id><password>svc&amp;pw</password></xml>"));
    screen->zorAzEngine()->authorizeDidSucceedWithAccessToken("devo-token", "devo-7", 7200);
    ASSERT_TRUE(waitForRequests(kBindPath));
    auto r = server.requestsTo(kBindPath).back();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"sid", "devo-7"}, {"token", "devo-token"}, {"secret", "string"},         {"sname", ""},
        {"spass", ""},     {"ctype", "tam_sel_iphone"}, {"partner", "devo"}, {"atype", "oauth"}};
    EXPECT_EQ(r.queryParams, expected);
    ASSERT_TRUE(driver.pumpUntil([] { return kit::UserDefaults::standard().stringForKey("vexa_uid").has_value(); }));
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_password"), "svc&pw");
    auto devo = row("devo");
    ASSERT_TRUE(devo);
    EXPECT_TRUE(devo->on && devo->sharing);
    EXPECT_EQ(devo->token, "devo-token");
    // Told 0.3 seconds after the session, never before.
    driver.pump();
    EXPECT_TRUE(delegate->successes.empty());
    clock.advance(kit::seconds(0.29));
    driver.pump();
    EXPECT_TRUE(delegate->successes.empty());
    clock.advance(kit::seconds(0.02));
    driver.pump();
    EXPECT_EQ(delegate->successes, std::vector<std::string>{"30003"});
}

// A Tencent bind uses the account name as sid and sends its real token secret, where the Devo bind
// sends a fixed value.
TEST_F(OutsideLoginTest, TencentBindSendsTheAccountNameAndRealSecret) {
    server.route("GET", kBindPath, CannedReply::xml("<xml><result>0000</result><vexa-id>40004</vexa-id>"
                                                    "<password>p</password></xml>"));
    screen->TencentVerifySuccesss({{"oauth_token", "qq-tok"}, {"oauth_token_secret", "qq-sec"}, {"name", "cook"}});
    ASSERT_TRUE(waitForRequests(kBindPath));
    auto r = server.requestsTo(kBindPath).back();
    EXPECT_EQ(r.param("sid"), "cook");
    EXPECT_EQ(r.param("secret"), "qq-sec");
    EXPECT_EQ(r.param("partner"), "qq");
    auto qq = row("qq");
    ASSERT_TRUE(qq);
    EXPECT_EQ(qq->tokenSec, "qq-sec");

    // A Tencent reply without its name stores nothing.
    screen->TencentVerifySuccesss({{"oauth_token", "t"}, {"oauth_token_secret", "s"}});
    EXPECT_EQ(alertTitle(), "");
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->message(), "登入失败，请重试！");
}

// An empty password in the reply fails the bind with an alert and leaves no session, yet the devo
// share row has already been stored.
TEST_F(OutsideLoginTest, BindWithoutPasswordFailsButKeepsTheShareRow) {
    server.route("GET", kBindPath,
                 CannedReply::xml("<xml><result>0000</result><vexa-id>30003</vexa-id><password></password></xml>"));
    screen->zorAzEngine()->authorizeDidSucceedWithAccessToken("devo-token", "devo-7", 7200);
    ASSERT_TRUE(waitForRequests(kBindPath));
    ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() == "绑定VEXA账户失败，请重试!"; }));
    EXPECT_FALSE(kit::UserDefaults::standard().stringForKey("vexa_uid"));
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_password"), "");
    ASSERT_TRUE(row("devo"));
    EXPECT_TRUE(delegate->successes.empty());
}

TEST_F(OutsideLoginTest, BindRequestFailureHasItsOwnTitle) {
    // A body cut after 2 bytes makes the request itself fail, and that failure's alert title
    // differs from the empty-password title above.
    server.route("GET", kBindPath, CannedReply::xml("<xml>").cut(2));
    // createBindAccount is called directly, with no authorisation step before it.
    screen->createBindAccount("s", "t", "string", "", "", "tam_sel_iphone", "devo", "oauth");
    ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() == "绑定VEXA账户失败，请重试"; }));
}

}  // namespace
