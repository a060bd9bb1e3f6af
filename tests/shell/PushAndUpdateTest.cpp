/*
 * Tests push-token registration and the app-update check against a local fixture server that
 * records every request. Pure helpers (`decide`, `stringWithHexBytes`, `parseUpdateReply`) are
 * checked with case tables first. Then whole flows are run: a token upload writes `deviceToken`,
 * `token-send` and `apns-version` into user defaults only once the server confirms it. Remote
 * notifications are turned into an alert, and update offers are shown through a `ScreenDriver`
 * that pumps the main loop and presses alert buttons. Each fixture points settings at its server
 * and uses a temporary home, so the defaults start empty in every test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Classes/shell/AppUpdateManager.h"
#include "Classes/shell/PushTokenRegistration.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Application.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

// Paths that the fixture server routes; request counts and the last request are looked up by these
// paths.
constexpr const char* kTokenPath = "/dedide/dodoziva/MobileAPI/ApplePush/token_save.php";
constexpr const char* kUpdatePath = "/dedide/dodoziva/MobileAPI/Other/update_check.php";
// Raw token bytes and their expected text: upper-case hex, two digits per byte. The explicit
// length makes the string hold exactly these nine bytes.
const std::string kTokenBytes("\x01\xab\xff\x10\x20\x30\x40\x50\x60", 9);
const std::string kTokenHex = "01ABFF102030405060";

// ---------------------------------------------------------------- push token

TEST(PushTokenDecision, UploadWhenNewUnconfirmedOrAfterAnUpdate) {
    // One row per situation: the incoming token, the stored token (nullopt when no default
    // exists), whether the last upload was confirmed, the version that upload was made under, and
    // the two expected decisions.
    struct Case {
        const char* name;
        std::string token;
        std::optional<std::string> stored;
        bool tokenSend;
        std::optional<std::string> apnsVersion;
        bool store, upload;
    };
    const std::string v = "1.3";
    // Expected rule: store when the token is non-empty and differs from the stored one, where
    // empty or missing counts as different. Upload when the token is non-empty and is new, was
    // never confirmed, or was sent under another version. For example, "AA" stored and confirmed
    // under 1.2 with the app now at 1.3 uploads without storing; an empty token does neither.
    const std::vector<Case> cases = {
        {"first token after installation", "AA", "", false, "", true, true},
        {"first token, no defaults at all", "AA", std::nullopt, false, std::nullopt, true, true},
        {"known, confirmed, same version", "AA", "AA", true, v, false, false},
        {"known, confirmed, app updated since", "AA", "AA", true, "1.2", false, true},
        {"known, never confirmed", "AA", "AA", false, v, false, true},
        {"new token though confirmed and same version", "BB", "AA", true, v, true, true},
        {"empty token", "", "AA", false, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        // `decide` is pure: it takes the stored state as arguments, so no server or defaults are
        // involved here.
        auto d = PushTokenRegistration::decide(c.token, c.stored, c.tokenSend, c.apnsVersion, v);
        EXPECT_EQ(d.storeToken, c.store) << c.name;
        EXPECT_EQ(d.upload, c.upload) << c.name;
    }
    EXPECT_EQ(PushTokenRegistration::stringWithHexBytes(kTokenBytes), kTokenHex);
}

class PushTokenTest : public ::testing::Test {
protected:
    void SetUp() override { razoz::test::pointSettingsAt(server_); }
    razoz::test::TempHome home_;
    FixtureServer server_;
};

TEST_F(PushTokenTest, ConfirmedUploadIsRememberedUntilTheVersionChanges) {
    // A confirmed upload is an XML reply whose `result` element is 0000.
    server_.route("GET", kTokenPath, CannedReply::xml("<xml><result>0000</result></xml>"));
    razoz::test::LogCapture log;
    EXPECT_TRUE(PushTokenRegistration::didRegisterWithDeviceToken(kTokenBytes, false));
    const auto logged = log.lines();

    // Exactly one GET is made, carrying the client id, the hex token and the bundle version.
    ASSERT_EQ(server_.requestCount(kTokenPath), 1u);
    auto r = *server_.lastRequest();
    EXPECT_EQ(r.param("cid"), "tamsel_iphone");
    EXPECT_EQ(r.param("token"), kTokenHex);
    EXPECT_EQ(r.param("version"), kit::Bundle::main().version());
    auto& d = kit::UserDefaults::standard();
    // After confirmation all three defaults are written: the hex token, the sent flag and the
    // version that was sent under.
    EXPECT_EQ(d.stringForKey("deviceToken"), kTokenHex);
    EXPECT_TRUE(d.boolForKey("token-send"));
    EXPECT_EQ(d.stringForKey("apns-version"), kit::Bundle::main().version());
    // Every log line captured during the upload must leave out the hex token.
    for (const auto& line : logged) EXPECT_EQ(line.find(kTokenHex), std::string::npos) << line;

    // The same token again: nothing to send.
    EXPECT_FALSE(PushTokenRegistration::didRegisterWithDeviceToken(kTokenBytes, false));
    // The request count stays at 1, so the second call sent nothing at all.
    EXPECT_EQ(server_.requestCount(kTokenPath), 1u);
    // After an update of the app the same token goes again.
    d.setString("apns-version", "0.9");
    EXPECT_TRUE(PushTokenRegistration::didRegisterWithDeviceToken(kTokenBytes, false));
    EXPECT_EQ(server_.requestCount(kTokenPath), 2u);
}

TEST_F(PushTokenTest, UnconfirmedUploadChangesNothing) {
    // Each reply fails to confirm in its own way: an empty body, broken HTML, XML with `status`
    // instead of `result`, and a `result` other than 0000.
    const std::vector<CannedReply> replies = {
        CannedReply::text(""),
        CannedReply::text("<html>busy</html"),
        CannedReply::xml("<xml><status>0000</status></xml>"),
        CannedReply::xml("<xml><result>0001</result></xml>"),
    };
    auto& d = kit::UserDefaults::standard();
    // This value is seeded so the loop can show that a failed send never overwrites it.
    d.setString("apns-version", "0.1");
    for (const auto& reply : replies) {
        server_.route("GET", kTokenPath, reply);
        EXPECT_FALSE(PushTokenRegistration::deviceTokenSend({{"deviceToken", kTokenHex}, {"version", "1.3"}}))
            << reply.body;
        EXPECT_FALSE(d.boolForKey("token-send")) << reply.body;
        EXPECT_EQ(d.stringForKey("apns-version"), "0.1") << reply.body;
    }
    // With the Wi-Fi API host moved away from the fixture server, the send also reports false.
    kit::Settings::shared().set(kit::Settings::kApiHostWifi, "127.0.0.1:1");
    EXPECT_FALSE(PushTokenRegistration::deviceTokenSend({{"deviceToken", kTokenHex}, {"version", "1.3"}}));
    // The token itself is kept, confirmed or not.
    EXPECT_FALSE(PushTokenRegistration::didRegisterWithDeviceToken(std::string("\x0f", 1), false));
    // The one-byte token 0x0f is stored as "0F" even though its upload failed, and the call
    // returned false because nothing was confirmed.
    EXPECT_EQ(d.stringForKey("deviceToken"), "0F");
}

TEST_F(PushTokenTest, UpdateNotificationOffersTheStoreOnlyInTheForeground) {
    razoz::test::ScreenDriver driver;
    auto& app = kit::Application::shared();
    // Notification shape: `server.type` equal to "update" marks an update, and `aps.alert` becomes
    // the alert message.
    const kit::UserInfo update{{"server", kit::UserInfo{{"type", std::string("update")}}},
                               {"aps", kit::UserInfo{{"alert", std::string("2.0 来了")}}}};
    const kit::UserInfo other{{"server", kit::UserInfo{{"type", std::string("news")}}}};
    kit::Settings::shared().set(kit::Settings::kStoreId, "razoz-demo");

    // In the background an update notification only clears the badge, from 3 to 0, and shows no
    // alert.
    app.enterBackground();
    app.setApplicationIconBadgeNumber(3);
    PushTokenRegistration::didReceiveRemoteNotification(update);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(driver.alert());

    app.enterForeground();
    // In the foreground, a notification of another type still shows nothing.
    PushTokenRegistration::didReceiveRemoteNotification(other);
    EXPECT_FALSE(driver.alert());

    PushTokenRegistration::didReceiveRemoteNotification(update);
    auto alert = driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Quimbel");
    EXPECT_EQ(alert->message(), "2.0 来了");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "马上升级"}));
    EXPECT_EQ(alert->tag(), PushTokenRegistration::kUpdateAlertTag);
    EXPECT_TRUE(driver.pressAlertButton("马上升级"));
    // The confirm button opens a store address built from the `kStoreId` setting.
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"appstore://store/app/idrazoz-demo"});
    EXPECT_TRUE(PushTokenRegistration::isUpdateNotification(update));
    // An empty payload is not an update notification.
    EXPECT_FALSE(PushTokenRegistration::isUpdateNotification({}));
}

// ---------------------------------------------------------------- update check

std::string reply(const std::string& result, const std::string& info) {
    // Builds a reply body: the given result markup followed by an `info` block inside an `xml`
    // root.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><xml>" + result + "<info>" + info + "</info></xml>";
}

TEST(UpdateReply, OnlyACompleteNewerVersionIsOffered) {
    const std::string ok = "<result>0000</result>";
    const std::string full = "<update>1</update><version>2.0</version><app_url>http://d.cn/a</app_url><detail>快</detail>";
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> version;
    };
    // Expected rule: an offer needs `result` 0000, an `info` block, `update` set to 1, a non-empty
    // `version` and an `app_url`. Only `detail` may be missing.
    const std::vector<Case> cases = {
        {"complete", reply(ok, full), "2.0"},
        {"no newer version", reply(ok, "<update>0</update><version>2.0</version><app_url>http://d.cn/a</app_url>"),
         std::nullopt},
        {"result not 0000", reply("<result>0001</result>", full), std::nullopt},
        {"no result", reply("", full), std::nullopt},
        {"no info", "<xml><result>0000</result></xml>", std::nullopt},
        {"empty version", reply(ok, "<update>1</update><version></version><app_url>http://d.cn/a</app_url>"),
         std::nullopt},
        {"no address", reply(ok, "<update>1</update><version>2.0</version>"), std::nullopt},
        {"no detail", reply(ok, "<update>1</update><version>2.0</version><app_url>http://d.cn/a</app_url>"), "2.0"},
        {"not XML", "<html><body>502", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        auto offer = AppUpdateManager::parseUpdateReply(c.body);
        EXPECT_EQ(offer ? std::optional<std::string>(offer->version) : std::nullopt, c.version) << c.name;
    }
    auto offer = AppUpdateManager::parseUpdateReply(reply(ok, full));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->appUrl, "http://d.cn/a");
    EXPECT_EQ(offer->detail, "快");
    // A missing detail gives an empty string, not a failed parse.
    EXPECT_EQ(AppUpdateManager::parseUpdateReply(reply(ok, "<update>1</update><version>2</version><app_url>u</app_url>"))
                  ->detail,
              "");
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server_);
        // The check uses the cellular host even on Wi-Fi.
        kit::Settings::shared().set(kit::Settings::kApiHostWifi, "127.0.0.1:1");
        // With the network state set to Wi-Fi and the Wi-Fi host unreachable, any request reaching
        // the fixture server shows that the cellular host was used.
        kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
        // Registered defaults make "1.0" the starting declined version without writing it into the
        // user's own defaults.
        kit::UserDefaults::standard().registerDefaults({{"version_not_remind", kit::Value("1.0")}});
        manager_ = AppUpdateManager::create();
    }
    void offer(const std::string& version, const std::string& url = "http://www.razoz.cn/app") {
        server_.route("GET", kUpdatePath,
                      CannedReply::xml(reply("<result>0000</result>", "<update>1</update><version>" + version +
                                                                          "</version><app_url>" + url +
                                                                          "</app_url><detail>更快更好</detail>")));
    }
    // Runs a check and the main-loop turn that shows its offer.
    std::shared_ptr<kit::AlertView> check() {
        // `checkUpdateInBackground` returns whether an offer was found, but the alert only appears
        // after the pump runs the main loop, so null means that nothing was offered.
        const bool offered = manager_->checkUpdateInBackground();
        driver_.pump();
        return offered ? driver_.alert() : nullptr;
    }

    razoz::test::TempHome home_;
    FixtureServer server_;
    razoz::test::ScreenDriver driver_;
    std::shared_ptr<AppUpdateManager> manager_;
};

TEST_F(UpdateCheckTest, OfferAndItsThreeButtons) {
    offer("2.0");
    auto alert = check();
    ASSERT_TRUE(alert);
    auto r = *server_.lastRequest();
    EXPECT_EQ(r.param("cid"), "tamsel_iphone");
    // The request carries the client id and the running bundle version under `vid`.
    EXPECT_EQ(r.param("vid"), kit::Bundle::main().version());
    // The title embeds the offered version, and the message is the reply's detail.
    EXPECT_EQ(alert->title(), "新版本(2.0)下载");
    EXPECT_EQ(alert->message(), "更快更好");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "马上升级", "不再提醒"}));
    EXPECT_EQ(manager_->newVersion(), "2.0");

    // Cancel: nothing kept, offered again next time.
    EXPECT_TRUE(driver_.pressAlertButton("取消"));
    // The first button stores no declined version, so the same offer comes back on the next check.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("version_not_remind"), "1.0");
    alert = check();
    ASSERT_TRUE(alert);

    EXPECT_TRUE(driver_.pressAlertButton("马上升级"));
    // The second button opens the reply's `app_url`.
    EXPECT_EQ(kit::Application::shared().openedURLs(), std::vector<std::string>{"http://www.razoz.cn/app"});

    ASSERT_TRUE(check());
    EXPECT_TRUE(driver_.pressAlertButton("不再提醒"));
    // The third button records the offered version as declined, so the same version is no longer
    // shown.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("version_not_remind"), "2.0");
    EXPECT_FALSE(check());
    // A later version is offered again.
    offer("2.1");
    EXPECT_TRUE(check());
}

TEST_F(UpdateCheckTest, NothingShownForDeclinedVersionsOrFailures) {
    offer("1.0");  // the start-up value of "version_not_remind"
    EXPECT_FALSE(check());
    // An HTTP 500 carrying an incomplete info block produces no offer.
    server_.route("GET", kUpdatePath, CannedReply::xml(reply("<result>0000</result>", "<update>1</update>"), 500));
    EXPECT_FALSE(check());
    // With the cellular host also unreachable, the check fails and stays silent.
    kit::Settings::shared().set(kit::Settings::kApiHostCellular, "127.0.0.1:1");
    EXPECT_FALSE(check());
    // An empty alert history shows that no step above showed an alert, even briefly.
    EXPECT_TRUE(kit::Application::shared().alertHistory().empty());
}

TEST_F(UpdateCheckTest, OnlyWebAndStoreAddressesAreOpened) {
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "tel:123", "appstore://app/razoz",
                                  "HTTPS://d.cn/a"}) {
        offer("3.0", url);
        ASSERT_TRUE(check()) << url;
        driver_.pressAlertButton("马上升级");
    }
    // Each address still produces an offer, but pressing the button opens only the store scheme
    // and HTTPS written in upper case; file, javascript and tel addresses are never opened.
    EXPECT_EQ(kit::Application::shared().openedURLs(),
              (std::vector<std::string>{"appstore://app/razoz", "HTTPS://d.cn/a"}));
}

TEST_F(UpdateCheckTest, CheckRunsInTheBackground) {
    offer("2.0");
    // `checkUpdate` returns before any alert exists, so the alert can only show up after later
    // turns of the main loop.
    manager_->checkUpdate();
    EXPECT_TRUE(driver_.pumpUntil([&] { return driver_.alert() != nullptr; }));
}

}  // namespace
