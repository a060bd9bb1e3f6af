/*
 * Tests the OAuth 2 pieces: token reply parsing; a dialog that loads the authorize page, catches
 * navigation to the redirect address and trades the code by POST; its failure and cancel reports;
 * the password grant; a QQZone session that keeps its token in the keychain and signs API calls;
 * and a request helper that adds the token and judges the JSON reply. A fixture server answers
 * every endpoint, and the screen driver pumps the UI until callbacks arrive.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/social/DevoRequest.h"
#include "kit/social/OAuth2Dialog.h"
#include "kit/social/OAuth2Session.h"
#include "kit/ui/Button.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;
using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

// An empty controller to present the dialogs from.
struct Host : ViewController {};

// Links in the loaded page appear as button subviews of the web view, so the test finds one by its
// normal-state title and taps it.
Button* rowTitled(WebView* web, const std::string& title) {
    for (auto& v : web->subviews())
        if (auto* b = dynamic_cast<Button*>(v.get()); b && b->titleForState(ControlStates::Normal) == title) return b;
    return nullptr;
}

}  // namespace

TEST(OAuth2, TokenReplies) {
    // Only a JSON object with a non-empty access_token passes. expires_in may be a number or a
    // numeric string, and any other string gives 0. uid may be a string or an integer.
    // Form-encoded bodies are refused.
    struct Case {
        const char* body;
        bool ok;
        long long expires;
        const char* uid;
    } cases[] = {
        {R"({"access_token":"T","expires_in":3600,"uid":"42"})", true, 3600, "42"},
        {R"({"access_token":"T","expires_in":"86400","uid":1234567890123})", true, 86400, "1234567890123"},
        {R"({"access_token":"T"})", true, 0, ""},
        {R"({"access_token":""})", false, 0, ""},
        {R"({"error":"invalid_grant"})", false, 0, ""},
        {R"(["access_token"])", false, 0, ""},
        {"access_token=T&expires_in=3", false, 0, ""},
        {R"({"access_token":"T","expires_in":"soon"})", true, 0, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto token = parseOAuth2TokenReply(c.body);
        ASSERT_EQ(token.has_value(), c.ok);
        if (!token) continue;
        EXPECT_EQ(token->accessToken, "T");
        EXPECT_EQ(token->expiresIn, c.expires);
        EXPECT_EQ(token->uid, c.uid);
    }
}

// The page links to the redirect address; following it is caught, never loaded, and the
// code is traded by POST.
TEST(OAuth2, TheDialogCatchesTheRedirectAndTradesTheCode) {
    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    server.route("GET", "/oauth2/authorize",
                 CannedReply::text("<a href=\"/cb?state=1&code=C0DE\">授权</a>").withContentType("text/html"));
    server.route("GET", "/oauth2/redirecting", CannedReply::redirect("/cb?code=C2"));
    server.route("POST", "/oauth2/access_token",
                 CannedReply::json(R"({"access_token":"AT","expires_in":100,"uid":"9"})"));
    auto host = std::make_shared<Host>();
    driver.show(host);
    // The fields are authorize URL, token URL, client id, client secret, redirect address and
    // scope, as the checks on the sent requests show.
    OAuth2Config config{server.url("/oauth2/authorize"), server.url("/oauth2/access_token"), "key", "sec",
                        server.url("/cb"), "a,b"};
    auto dialog = OAuth2Dialog::create(config);
    std::optional<OAuth2Token> got;
    dialog->onToken = [&](const OAuth2Token& t) { got = t; };
    host->presentViewController(dialog, false);
    driver.pump();
    // Waits until the page has loaded and its link button exists.
    ASSERT_TRUE(driver.pumpUntil([&] { return dialog->webView() && rowTitled(dialog->webView(), "授权"); }));
    auto page = server.requestsTo("/oauth2/authorize");
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].param("client_id").value_or(""), "key");
    EXPECT_EQ(page[0].param("redirect_uri").value_or(""), server.url("/cb"));
    EXPECT_EQ(page[0].param("scope").value_or(""), "a,b");

    // The tap navigates to /cb, and the dialog must stop it before it loads and trade C0DE; the
    // server never sees /cb, and after the token arrives the dialog is dismissed.
    rowTitled(dialog->webView(), "授权")->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(driver.pumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->accessToken, "AT");
    EXPECT_EQ(got->uid, "9");
    EXPECT_EQ(server.requestCount("/cb"), 0u);
    auto trade = server.requestsTo("/oauth2/access_token");
    ASSERT_EQ(trade.size(), 1u);
    EXPECT_EQ(trade[0].field("code").value_or(""), "C0DE");
    EXPECT_EQ(trade[0].field("grant_type").value_or(""), "authorization_code");
    EXPECT_EQ(trade[0].field("client_secret").value_or(""), "sec");
    EXPECT_EQ(host->presentedViewController(), nullptr);

    // A server redirect to the address is caught the same way.
    got.reset();
    // This page answers with a server redirect, so the catch must also work on redirects, not only
    // on taps.
    config.authorizeUrl = server.url("/oauth2/redirecting");
    auto second = OAuth2Dialog::create(config);
    second->onToken = [&](const OAuth2Token& t) { got = t; };
    host->presentViewController(second, false);
    ASSERT_TRUE(driver.pumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(server.requestsTo("/oauth2/access_token").back().field("code").value_or(""), "C2");
    EXPECT_EQ(server.requestCount("/cb"), 0u);
}

TEST(OAuth2, RefusalsFailedTradesAndCancelEachReportOnce) {
    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    auto host = std::make_shared<Host>();
    driver.show(host);
    struct Case {
        const char* page;
        CannedReply trade;
        const char* expected;  // "fail" or "cancel"
    } cases[] = {
        {"/cb?error=access_denied", CannedReply::json("{}"), "fail"},
        {"/cb?code=X", CannedReply::json(R"({"error":"bad"})", 400), "fail"},
        {"/cb?code=X", CannedReply::text("not json"), "fail"},
        {"/cb?code=X", CannedReply::json("{}").delayed(5), "cancel"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.page);
        server.route("GET", "/auth", CannedReply::redirect(c.page));
        server.route("POST", "/token", c.trade);
        auto dialog = OAuth2Dialog::create({server.url("/auth"), server.url("/token"), "k", "s", server.url("/cb"), ""});
        std::vector<std::string> reports;
        dialog->onToken = [&](const OAuth2Token&) { reports.push_back("token"); };
        dialog->onFailure = [&](const std::string&) { reports.push_back("fail"); };
        dialog->onCancel = [&] { reports.push_back("cancel"); };
        host->presentViewController(dialog, false);
        if (std::string(c.expected) == "cancel") {
            ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount("/token") > 0; }));
            dialog->cancel();
        }
        ASSERT_TRUE(driver.pumpUntil([&] { return !reports.empty(); }));
        // The extra pump gives a possible second report time to arrive before the list is
        // compared.
        driver.pump();
        EXPECT_EQ(reports, std::vector<std::string>{c.expected});
        EXPECT_EQ(host->presentedViewController(), nullptr);
        server.clearRequests();
    }
}

// The password grant trades the name and password without a page; the reply is judged as
// the code trade's is.
TEST(OAuth2, PasswordGrant) {
    razoz::test::TempHome home;
    FixtureServer server;
    const OAuth2Config config{server.url("/auth"), server.url("/token"), "key", "sec", server.url("/cb"), ""};
    struct Case {
        CannedReply reply;
        bool ok;
    } cases[] = {
        {CannedReply::json(R"({"access_token":"AT","expires_in":60,"uid":"7"})"), true},
        {CannedReply::json(R"({"error":"invalid_grant"})", 400), false},
        {CannedReply::json(R"({"error":"invalid_grant"})"), false},
        {CannedReply::text("not json"), false},
    };
    for (auto& c : cases) {
        server.clearRequests();
        server.route("POST", "/token", c.reply);
        std::vector<std::string> reports;
        std::optional<OAuth2Token> got;
        auto request = exchangeOAuth2Password(config, "cook@example.com", "p&ss w",
                                              [&](std::optional<OAuth2Token> token, const std::string& error) {
                                                  got = token;
                                                  reports.push_back(token ? "token" : "fail");
                                                  // The error text must never contain the password.
                                                  EXPECT_EQ(error.find("p&ss"), std::string::npos);
                                              });
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !reports.empty(); }, razoz::test::scaled(10)));
        EXPECT_EQ(reports, std::vector<std::string>{c.ok ? "token" : "fail"});
        if (c.ok) {
            EXPECT_EQ(got->accessToken, "AT");
            EXPECT_EQ(got->uid, "7");
        }
        auto sent = server.requestsTo("/token");
        ASSERT_EQ(sent.size(), 1u);
        // The fields must arrive in exactly this order.
        const std::vector<std::pair<std::string, std::string>> fields{{"grant_type", "password"},
                                                                      {"username", "cook@example.com"},
                                                                      {"password", "p&ss w"},
                                                                      {"client_id", "key"},
                                                                      {"client_secret", "sec"}};
        EXPECT_EQ(sent[0].formFields, fields);
        EXPECT_EQ(server.requestCount("/auth"), 0u);
    }
}

TEST(OAuth2Session, QQZoneStoresItsTokenInTheKeychainAndSignsCallsWithIt) {
    razoz::test::TempHome home;
    ManualClock clock;
    FixtureServer server;
    razoz::test::pointSettingsAt(server);
    razoz::test::ScreenDriver driver;
    server.route("GET", "/oauth2/authorize", CannedReply::redirect("/oauth2/done?code=Q"));
    server.route("POST", "/oauth2/access_token",
                 CannedReply::json(R"({"access_token":"QT","expires_in":60,"openid":"OPEN"})"));
    auto host = std::make_shared<Host>();
    driver.show(host);
    auto session = QQSession::create();
    EXPECT_FALSE(session->isSessionValid());
    std::optional<bool> result;
    auto dialog = session->authorize({"list_album", "upload_pic"}, [&](bool ok, const std::string&) { result = ok; });
    host->presentViewController(dialog, false);
    ASSERT_TRUE(driver.pumpUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(server.requestsTo("/oauth2/authorize")[0].param("scope").value_or(""), "list_album,upload_pic");
    // The token and openid go to the keychain under QQZone- names, not to user defaults; only the
    // local app id, prefixed with tencent, is stored there.
    EXPECT_EQ(Keychain::password(OAuth2Session::kKeychainService, "QQZone-access_token").value_or(""), "QT");
    EXPECT_EQ(Keychain::password(OAuth2Session::kKeychainService, "QQZone-openid").value_or(""), "OPEN");
    EXPECT_FALSE(UserDefaults::standard().stringForKey("QQZone-access_token").has_value());
    EXPECT_EQ(UserDefaults::standard().stringForKey("QQZone-local_appid").value_or(""),
              "tencent" + Settings::shared().get(Settings::kQqAppId));

    // A new session reads the stored token back, so it is valid at once.
    auto again = QQSession::create();
    EXPECT_TRUE(again->isSessionValid());
    EXPECT_EQ(again->openId(), "OPEN");

    // "ret" must be the integer 0.
    struct Case {
        const char* body;
        bool ok;
    } replies[] = {{R"({"ret":0,"albumid":"A"})", true}, {R"({"ret":4})", false}, {R"({"ret":"0"})", false},
                   {R"({"ret":0.0})", false},           {R"({"msg":"x"})", false}, {"<xml/>", false}};
    for (auto& c : replies) {
        SCOPED_TRACE(c.body);
        server.route("POST", "/list_album", CannedReply::json(c.body));
        std::optional<social::JsonReply> reply;
        again->call("list_album", {{"format", "json"}}, [&](social::JsonReply r) { reply = std::move(r); });
        ASSERT_TRUE(driver.pumpUntil([&] { return reply.has_value(); }));
        EXPECT_EQ(reply->ok, c.ok);
    }
    // The last call carries the token, the openid and the app id from settings as form fields.
    auto call = server.requestsTo("/list_album").back();
    EXPECT_EQ(call.field("access_token").value_or(""), "QT");
    EXPECT_EQ(call.field("openid").value_or(""), "OPEN");
    EXPECT_EQ(call.field("oauth_consumer_key").value_or(""), Settings::shared().get(Settings::kQqAppId));

    // The token was granted for 60 seconds, so 61 seconds later the session is expired.
    clock.advance(seconds(61));
    EXPECT_FALSE(again->isSessionValid());
    again->logout();
    EXPECT_FALSE(Keychain::password(OAuth2Session::kKeychainService, "QQZone-access_token").has_value());
    EXPECT_FALSE(QQSession::create()->isSessionValid());
}

TEST(DevoRequest, AddsTheTokenAndJudgesTheReply) {
    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::pointSettingsAt(server);
    struct Case {
        CannedReply reply;
        bool ok;
    } cases[] = {{CannedReply::json(R"({"id":1})"), true},
                 {CannedReply::json(R"({"error_code":21327,"error":"expired_token"})"), false},
                 {CannedReply::json(R"({"id":1})", 500), false},
                 {CannedReply::text("<html>"), false}};
    for (auto& c : cases) {
        server.route("POST", "/2/statuses/upload.json", c.reply);
        std::optional<social::JsonReply> got;
        // A multipart POST with a picture part; the API path is served under /2/ on the host the
        // settings point at.
        DevoRequest::start("statuses/upload.json", "POST", {{"status", "好吃"}}, DevoRequest::PostDataType::Multipart,
                           DevoRequest::Picture{"pic", "JPEG"}, {}, "TOKEN",
                           [&](social::JsonReply r) { got = std::move(r); });
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return got.has_value(); }, razoz::test::scaled(5)));
        EXPECT_EQ(got->ok, c.ok);
    }
    auto seen = server.lastRequest();
    ASSERT_TRUE(seen && seen->multipartParsed);
    EXPECT_EQ(seen->field("access_token").value_or(""), "TOKEN");
    EXPECT_EQ(seen->field("status").value_or(""), "好吃");
    ASSERT_NE(seen->part("pic"), nullptr);

    server.route("GET", "/2/users/show.json", CannedReply::json(R"({"id":5})"));
    std::optional<social::JsonReply> got;
    DevoRequest::start("users/show.json", "GET", {{"user_id", "5"}}, DevoRequest::PostDataType::UrlEncoded,
                       std::nullopt, {}, "TOKEN", [&](social::JsonReply r) { got = std::move(r); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return got.has_value(); }, razoz::test::scaled(5)));
    EXPECT_TRUE(got->ok);
    // For GET, the token travels as a query parameter.
    EXPECT_EQ(server.lastRequest()->param("access_token").value_or(""), "TOKEN");
}
