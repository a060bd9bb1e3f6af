/*
 * Drives the second Devo login step, which binds a Devo account to a VEXA account. The panel is
 * shown with fixed Devo credentials, both boxes are filled and bind() is called. The tests then
 * check the loopback server's recorded requests and the alerts that follow. Further tests cover
 * which replies reach the delegate, how the login screen turns the bound account into a session,
 * and how the Devo picture is fetched and cropped. StepHeard records each delegate call in order,
 * together with the info it last received.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/DevoLoginStep2ViewController.h"
#include "Classes/accounts/Login2ViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "tests/accounts/AccountsFixture.h"
#include "tests/support/LogCapture.h"

using namespace accounts_test;
using razoz::test::CannedReply;

namespace {

// Canned replies are routed to this path and requests to it are counted.
const std::string kBindPath = std::string(kMobileApi) + "User/change_bind_account.php";

// Stands in as the panel's delegate: calls lists "ok" and "ignore" in the order they arrive, and
// last keeps the most recent info, so a test can check both which call came and what data it
// carried.
struct StepHeard : DevoLoginStep2ViewDelegate {
    std::vector<std::string> calls;
    Info last;
    void DevoLoginStep2OK(const Info& info) override {
        calls.push_back("ok");
        last = info;
    }
    void DevoLoginStep2Ignore(const Info& info) override {
        calls.push_back("ignore");
        last = info;
    }
};

// A picture whose middle band alone is green: red left, green middle, blue right.
std::string bandedPng(int w, int h, int band) {
    // Builds w*h RGBA pixels of 4 bytes each. side is 0 for x < band, 2 for x >= w-band and 1
    // otherwise. With w=100 and band=20, columns 0-19 are red, 20-79 green and 80-99 blue, all
    // opaque.
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bytes[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const int side = x < band ? 0 : x >= w - band ? 2 : 1;
            p[0] = side == 0 ? 255 : 0;
            p[1] = side == 1 ? 255 : 0;
            p[2] = side == 2 ? 255 : 0;
            p[3] = 255;
        }
    // Yields an empty string when the image gives no PNG data.
    return kit::Image::createRGBA(w, h, std::move(bytes))->pngData().value_or("");
}

class DevoSecondStepTest : public AccountsTest {
protected:
    std::shared_ptr<DevoLoginStep2ViewController> panel = std::make_shared<DevoLoginStep2ViewController>();
    std::shared_ptr<StepHeard> heard = std::make_shared<StepHeard>();

    void SetUp() override {
        AccountsTest::SetUp();
        // devo_id becomes the sid query value, and all three entries come back in the info the
        // delegate receives on success, as the ok case below checks.
        panel->setInfo({{"devo_id", "D42"}, {"devo_access_token", "DT"}, {"devo_access_token_secret", "DS"}});
        panel->setDelegate(heard);
        panel->showLogin = true;
        driver.show(panel);
        driver.pump();
    }
    // Sets both boxes directly and calls bind() without going through the keyboard, so each call
    // makes one bind attempt.
    void fillAndBind(const std::string& name, const std::string& password) {
        panel->tempUserName()->setText(name);
        panel->tempPassword()->setText(password);
        panel->bind();
    }
};

}  // namespace

// The reply result 0001 leads to the failure alert, so every case ends with an alert that must be
// dismissed before the next case runs.
TEST_F(DevoSecondStepTest, TheBindAddressCarriesTheDevoIdTheTypedAccountAndPassword) {
    server.route("GET", kBindPath, CannedReply::xml("<xml><result>0001</result></xml>"));
    razoz::test::LogCapture log;
    struct Case {
        int type;
        std::string name, password, accountKey;
    } cases[] = {
        {0, "cook@example.com", "p&ss=1", "name"},
        {1, "50005", "秘密 word", "uid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accountKey);
        // Clearing first makes at(0) below this case's own request.
        server.clearRequests();
        // Type 0 sends the typed account under name and type 1 sends it under uid, matching
        // accountKey in each case.
        panel->DidSwitchLoginType(c.type);
        fillAndBind(c.name, c.password);
        ASSERT_TRUE(waitForRequests(kBindPath));
        auto sent = server.requestsTo(kBindPath).at(0);
        std::vector<std::string> keys;
        // Keys are collected in order, so the check fixes the parameter order as well as the
        // names. The values are compared decoded, so the & and = in the first password, and the
        // space and non-ASCII text in the second, must arrive intact.
        for (auto& [k, v] : sent.queryParams) keys.push_back(k);
        EXPECT_EQ(keys, (std::vector<std::string>{"sid", c.accountKey, "pass", "partner", "ctype"}));
        EXPECT_EQ(sent.param("sid").value_or(""), "D42");
        EXPECT_EQ(sent.param(c.accountKey).value_or(""), c.name);
        EXPECT_EQ(sent.param("pass").value_or(""), c.password);
        EXPECT_EQ(sent.param("partner").value_or(""), "devo");
        EXPECT_EQ(sent.param("ctype").value_or(""), "tam_sel_iphone");
        // The failure alert only appears once the reply has been handled, so the test pumps until
        // it shows.
        ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() == "登录失败"; }));
        driver.pressAlertButton("确定");
    }
    const auto lines = log.lines();
    // The address is logged with its password masked.
    size_t masked = 0;
    // No logged line may hold the password, either raw or percent-encoded, while each attempt must
    // log its address with pass=***, giving two masked lines for the two cases.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("p&ss"), std::string::npos) << line;
        EXPECT_EQ(line.find("p%26ss"), std::string::npos) << line;
        masked += line.find("&pass=***&partner=devo") != std::string::npos;
    }
    EXPECT_EQ(masked, 2u);

    // An empty box asks for it and sends nothing.
    struct Missing {
        int type;
        std::string name, password, alert;
    } missing[] = {
        {0, "", "pw", "请输入用户名或Email"},
        {1, "", "pw", "请输入VEXA号"},
        {1, "50005", "", "请输入密码"},
    };
    server.clearRequests();
    // Each case leaves one box empty; the alert is read straight after bind() with no pumping, so
    // the check runs before any request is made.
    for (const auto& m : missing) {
        panel->DidSwitchLoginType(m.type);
        fillAndBind(m.name, m.password);
        EXPECT_EQ(alertTitle(), m.alert);
        driver.pressAlertButton("确定");
    }
    // Pumping once means any request that had been sent would be recorded before the zero count is
    // taken.
    driver.pump();
    EXPECT_EQ(server.requestCount(kBindPath), 0u);
}

// A value the query cannot carry would be left out of it: the panel says so and sends nothing.
TEST_F(DevoSecondStepTest, TypedTextThatCannotBeSentIsRefusedAloud) {
    // The route exists so that a request, if one went out, would be answered and counted.
    server.route("GET", kBindPath, CannedReply::xml("<xml><result>0001</result></xml>"));
    // Each pair puts a value the query cannot carry into one box and ordinary text into the other,
    // so both the name and the password are covered.
    for (const auto& [name, password] : {std::pair("cook\xc0\xaf", "pw"), std::pair("cook", "\xed\xa0\x80")}) {
        fillAndBind(name, password);
        EXPECT_EQ(alertTitle(), "用户名或密码里有无法发送的字符");
        driver.pressAlertButton("确定");
    }
    driver.pump();
    EXPECT_EQ(server.requestCount(kBindPath), 0u);
    EXPECT_TRUE(heard->calls.empty());
}

// In each case the busy alert shows at once, the request goes out, and then the busy alert gives
// way to one outcome. "ok" calls the delegate, "refused" shows the failure alert and "silent"
// shows nothing. Only a 500 status, an empty body or a body cut after 5 bytes stay silent; a
// missing id, another result code or a body that is not XML are refused.
TEST_F(DevoSecondStepTest, OnlyResult0000WithAnIdBindsAndOnlyAReadReplyIsRefusedAloud) {
    struct Case {
        const char* name;
        CannedReply reply;
        const char* outcome;  // "ok", "refused" (the alert) or "silent"
    } cases[] = {
        {"bound", CannedReply::xml("<xml><result>0000</result><vexa-id>88</vexa-id><pass>pw9</pass></xml>"), "ok"},
        {"no id", CannedReply::xml("<xml><result>0000</result><vexa-id></vexa-id></xml>"), "refused"},
        {"refused", CannedReply::xml("<xml><result>0101</result><vexa-id>88</vexa-id></xml>"), "refused"},
        {"not xml", CannedReply::text("<html>busy"), "refused"},
        {"server error", CannedReply::xml("<xml><result>0000</result><vexa-id>88</vexa-id></xml>", 500), "silent"},
        {"empty", CannedReply::xml(""), "silent"},
        {"cut", CannedReply::xml("<xml><result>0000</result><vexa-id>88</vexa-id></xml>").cut(5), "silent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard->calls.clear();
        server.clearRequests();
        // The route is replaced each round so this request gets this case's reply.
        server.route("GET", kBindPath, c.reply);
        fillAndBind("cook", "pw");
        EXPECT_EQ(alertTitle(), "正在登录");
        ASSERT_TRUE(waitForRequests(kBindPath));
        ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() != "正在登录"; }));
        driver.pump();
        const std::string outcome = c.outcome;
        // Only the ok outcome may call the delegate, and only the refused outcome may leave an
        // alert up.
        EXPECT_EQ(heard->calls, outcome == "ok" ? std::vector<std::string>{"ok"} : std::vector<std::string>{});
        EXPECT_EQ(alertTitle(), outcome == "refused" ? "登录失败" : "");
        if (outcome == "refused") driver.pressAlertButton("确定");
        if (outcome == "ok") {
            // The panel's three Devo entries plus vexa_id and vexa_password, taken from the
            // reply's vexa-id and pass elements.
            const DevoLoginStep2ViewDelegate::Info expected{{"devo_access_token", "DT"},
                                                            {"devo_access_token_secret", "DS"},
                                                            {"devo_id", "D42"},
                                                            {"vexa_id", "88"},
                                                            {"vexa_password", "pw9"}};
            EXPECT_EQ(heard->last, expected);
        }
    }
}

// The login screen takes the bound account into the session and tells its delegate; skipping
// tells it with no user.
TEST_F(DevoSecondStepTest, TheLoginScreenLogsTheBoundAccountIn) {
    // This login screen is never shown; it is handed the bound info directly, in the form the
    // panel would pass it.
    auto login = std::make_shared<Login2ViewController>();
    auto told = std::make_shared<RecordingLoginDelegate>();
    login->setLoginDelegate(told);
    // The vexa_id is written to the user defaults as vexa_uid and reported to the login delegate
    // as the successful user.
    login->DevoLoginStep2OK({{"devo_id", "D42"}, {"vexa_id", "88"}, {"vexa_password", "pw9"}});
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("vexa_uid").value_or(""), "88");
    EXPECT_EQ(told->successes, std::vector<std::string>{"88"});
    // ignore() reports to the panel's own delegate with an info that holds no vexa_id.
    panel->ignore();
    EXPECT_EQ(heard->calls, std::vector<std::string>{"ignore"});
    EXPECT_EQ(heard->last.count("vexa_id"), 0u);
}

// The picture address comes from didLoadUserInfo. A broken or missing picture leaves the
// placeholder in place. A 100x60 picture with 20-pixel side bands, cropped about its centre to 50
// by 50, keeps only columns inside the green middle.
TEST_F(DevoSecondStepTest, TheDevoPictureIsCroppedAboutItsCentreTo50Points) {
    server.route("GET", "/icon.png", CannedReply::text(bandedPng(100, 60, 20)).withContentType("image/png"));
    server.route("GET", "/broken.png", CannedReply::text("not a picture").withContentType("image/png"));
    server.route("GET", "/gone.png", CannedReply::text("", 404));
    // The icon view is found by tag; its image before any load is the placeholder that failed
    // loads must leave untouched.
    auto* icon = dynamic_cast<kit::ImageView*>(panel->view()->viewWithTag(DevoLoginStep2ViewController::kIconTag));
    ASSERT_TRUE(icon);
    const kit::ImagePtr placeholder = icon->image();

    // Pictures that do not come leave the placeholder.
    for (const char* path : {"/broken.png", "/gone.png"}) {
        // Each failed load is awaited on the server and then pumped, so its reply has been handled
        // before the checks run.
        panel->didLoadUserInfo({{"nickName", "小厨"}, {"userIcon", server.url(path)}, {"sex", "m"}});
        ASSERT_TRUE(waitForRequests(path));
        driver.pump();
        EXPECT_EQ(icon->image(), placeholder) << path;
        EXPECT_EQ(panel->userIcon(), nullptr) << path;
    }

    panel->didLoadUserInfo({{"nickName", "小厨娘"}, {"userIcon", server.url("/icon.png")}, {"sex", "f"}});
    auto* nick = dynamic_cast<kit::Label*>(panel->view()->viewWithTag(DevoLoginStep2ViewController::kNickTag));
    ASSERT_TRUE(nick);
    EXPECT_EQ(nick->text(), "小厨娘");
    auto* sexMark = dynamic_cast<kit::ImageView*>(panel->view()->viewWithTag(DevoLoginStep2ViewController::kSexTag));
    ASSERT_TRUE(sexMark);
    EXPECT_EQ(sexMark->image(), kit::Image::named("nv.png"));
    // Sex f picks nv.png, placed 10 points to the right of the nickname's right edge.
    EXPECT_EQ(sexMark->frame().x(), nick->frame().maxX() + 10);
    // The picture arrives asynchronously; the test waits until the panel holds the cropped image,
    // which the icon view must then show.
    ASSERT_TRUE(driver.pumpUntil([&] { return panel->userIcon() != nullptr; }));
    const kit::ImagePtr cropped = panel->userIcon();
    EXPECT_EQ(icon->image(), cropped);
    EXPECT_EQ(cropped->size().width, 50);
    EXPECT_EQ(cropped->size().height, 50);
    // Only the middle band survives the crop: green at both edges and in the centre.
    const auto rgba = cropped->rgbaPremultipliedBytes();
    const int w = cropped->pixelWidth(), h = cropped->pixelHeight();
    for (int x : {1, w / 2, w - 2}) {
        const uint8_t* p = &rgba[(size_t(h / 2) * size_t(w) + size_t(x)) * 4];
        EXPECT_LT(p[0], 40) << x;
        EXPECT_GT(p[1], 215) << x;
        EXPECT_LT(p[2], 40) << x;
    }
}
