/*
 * Checks the DevoZoraz share engine against a loopback server: how it keeps the account in
 * keychain items and judges expiry, which fields its status update, hand-over and token trade
 * send, when the delegate hears of login or failure, and that credentials stay out of the log.
 * Heard records each delegate callback as a short word, so a test compares the exact sequence of
 * calls. Each test makes its own temp home and server. Asynchronous results are awaited by running
 * the main run loop until an event arrives, within limits passed through razoz::test::scaled.
 */
#include <gtest/gtest.h>

#include "Classes/posting/model/DevoZorazEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

using razoz::test::CannedReply;

namespace {

// Records one word per callback in call order; events is cleared before each step so a comparison
// sees only that step's calls.
struct Heard : DevoZorazEngineDelegate {
    std::vector<std::string> events;
    void engineDidLogIn(DevoZorazEngine*) override { events.push_back("login"); }
    void engineAlreadyLoggedIn(DevoZorazEngine*) override { events.push_back("already"); }
    void engineDidFailToLogInWithError(DevoZorazEngine*, const std::string&) override { events.push_back("login-failed"); }
    void engineNotAuthorized(DevoZorazEngine*) override { events.push_back("not-authorized"); }
    void engineAuthorizeExpired(DevoZorazEngine*) override { events.push_back("expired"); }
    void engineRequestDidSucceedWithResult(DevoZorazEngine*, const kit::Value&) override { events.push_back("ok"); }
    void engineRequestDidFailWithError(DevoZorazEngine*, const std::string&) override { events.push_back("fail"); }
};

}  // namespace

TEST(DevoZorazEngine, ExpiryBoundaryMissingItemAndSendParameters) {
    razoz::test::TempHome home;
    // The manual clock holds time still until it is advanced, so the now read below and the
    // engine's own reading agree to the second.
    kit::ManualClock clock;
    razoz::test::FixtureServer server;
    razoz::test::pointSettingsAt(server);
    server.route("POST", "/2/statuses/update.json", CannedReply::json(R"({"id":1})"));
    auto heard = std::make_shared<Heard>();
    const double now = kit::Clock::nowSeconds();
    {
        auto engine = DevoZorazEngine::initWithAppKey("123", "sec");
        engine->setDelegate(heard);
        // With no stored account, sending answers not-authorized at once, before any run-loop
        // turn.
        engine->sendZorAzWithText(std::nullopt, std::nullopt);
        EXPECT_EQ(heard->events, std::vector<std::string>{"not-authorized"});
        engine->authorizeDidSucceedWithAccessToken("T", "U", 0);  // expires this very second
    }
    // The expiry is stored as whole seconds with six decimals; with a lifetime of 0 it equals now.
    EXPECT_EQ(kit::Keychain::password("WB_123_ZorAzServiceName", "ZorAzExpireTime").value_or(""),
              std::to_string(static_cast<long long>(now)) + ".000000");
    // A fresh engine reads the stored items after the first is gone, and at the exact expiry
    // second it still counts as logged in.
    auto engine = DevoZorazEngine::initWithAppKey("123", "sec");
    engine->setDelegate(heard);
    ASSERT_TRUE(engine->isLoggedIn());
    heard->events.clear();
    // Without text the status field is still sent, empty, and no lat field goes out.
    engine->sendZorAzWithText(std::nullopt, std::nullopt, std::string(), std::string("1"));
    // runUntil returns false on timeout, which fails the assertion instead of waiting forever.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard->events.empty(); }, razoz::test::scaled(5)));
    EXPECT_EQ(heard->events, std::vector<std::string>{"ok"});
    auto sent = server.requestsTo("/2/statuses/update.json").back();
    EXPECT_EQ(sent.field("status").value_or("x"), "");
    EXPECT_FALSE(sent.field("lat").has_value());
    EXPECT_EQ(sent.field("access_token").value_or(""), "T");

    // One second past the stored expiry, sending reports expired without a request and deletes the
    // stored token.
    clock.advance(kit::seconds(1));
    heard->events.clear();
    engine->sendZorAzWithText(std::string("a"), std::nullopt);
    EXPECT_EQ(heard->events, std::vector<std::string>{"expired"});
    EXPECT_FALSE(kit::Keychain::password("WB_123_ZorAzServiceName", "ZorAzAccessToken").has_value());

    // User id and token without an expiry item read as signed out.
    kit::Keychain::setPassword("U", "WB_123_ZorAzServiceName", "ZorAzUserID");
    kit::Keychain::setPassword("T", "WB_123_ZorAzServiceName", "ZorAzAccessToken");
    // Without the expiry item, a stored id and token still read as signed out.
    EXPECT_FALSE(DevoZorazEngine::initWithAppKey("123", "sec")->isLoggedIn());
}

TEST(DevoZorazEngine, TheLoginIsToldAfterTheHandOverWithAndWithoutTheOwnUser) {
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::pointSettingsAt(server);
    const std::string path = "/dedide/dodoziva/MobileAPI/Share/save_oauth_info.php";
    // The 0.1 s delay keeps the hand-over pending when events are first checked, so a callback
    // made too early would be seen.
    server.route("POST", path, CannedReply::xml("<xml><result>0000</result></xml>").delayed(0.1));
    auto heard = std::make_shared<Heard>();
    for (bool withUser : {false, true}) {
        if (withUser) kit::UserDefaults::standard().setString("vexa_uid", "");
        heard->events.clear();
        auto engine = DevoZorazEngine::initWithAppKey("123", "sec");
        engine->setDelegate(heard);
        engine->authorizeDidSucceedWithAccessToken("T", "U", 3600);
        EXPECT_TRUE(heard->events.empty());  // not before the hand-over ended
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard->events.empty(); }, razoz::test::scaled(5)));
        auto form = server.requestsTo(path).back();
        std::vector<std::string> names;
        // formFields keeps the order in which fields were sent, so the comparison checks the order
        // as well as the names; vexa_id comes last and only once the vexa_uid key is set.
        for (auto& [k, v] : form.formFields) names.push_back(k);
        std::vector<std::string> expected{"appname", "access_token", "access_token_secret", "partner", "uid"};
        if (withUser) expected.push_back("vexa_id");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(form.field("partner").value_or(""), "sinaweibo2");
    }
}

// The friend list goes out only for a signed-in account, with the app key as source.
TEST(DevoZorazEngine, FriendListAsksWithTheAccountAndSendsNothingSignedOut) {
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::pointSettingsAt(server);
    server.route("GET", "/2/friendships/friends.json", CannedReply::json(R"({"users":[],"next_cursor":0})"));
    auto heard = std::make_shared<Heard>();
    auto engine = DevoZorazEngine::initWithAppKey("123", "sec");
    engine->setDelegate(heard);
    // Signed out: no request is made and the delegate hears nothing, not even a failure.
    engine->getFriendWithSource("123", 200, 0);
    // The predicate is never true, so this just runs the loop for a short while, giving a stray
    // request time to reach the server.
    kit::RunLoop::main().runUntil([] { return false; }, razoz::test::scaled(0.05));
    EXPECT_TRUE(heard->events.empty());
    EXPECT_EQ(server.requestCount(), 0u);

    kit::Keychain::setPassword("U7", "WB_123_ZorAzServiceName", "ZorAzUserID");
    kit::Keychain::setPassword("T7", "WB_123_ZorAzServiceName", "ZorAzAccessToken");
    // With all three items stored, the new engine counts as signed in.
    kit::Keychain::setPassword("4102444800.000000", "WB_123_ZorAzServiceName", "ZorAzExpireTime");
    engine = DevoZorazEngine::initWithAppKey("123", "sec");
    engine->setDelegate(heard);
    engine->getFriendWithSource("123", 200, 400);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard->events.empty(); }, razoz::test::scaled(5)));
    EXPECT_EQ(heard->events, std::vector<std::string>{"ok"});
    // The friend query goes out as GET parameters: the given source, count and cursor, plus the
    // stored uid and token.
    auto sent = server.requestsTo("/2/friendships/friends.json").at(0);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.param("source").value_or(""), "123");
    EXPECT_EQ(sent.param("uid").value_or(""), "U7");
    EXPECT_EQ(sent.param("count").value_or(""), "200");
    EXPECT_EQ(sent.param("cursor").value_or(""), "400");
    EXPECT_EQ(sent.param("access_token").value_or(""), "T7");
}

// The name and password are traded for a token without the dialog; the account is stored and
// handed over as after the dialog. The password never reaches the log.
TEST(DevoZorazEngine, LogInUsingUserIDTradesThePasswordForAToken) {
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::pointSettingsAt(server);
    razoz::test::LogCapture log;
    const std::string handOver = "/dedide/dodoziva/MobileAPI/Share/save_oauth_info.php";
    server.route("POST", handOver, CannedReply::xml("<xml><result>0000</result></xml>"));
    const std::string service = "WB_123_ZorAzServiceName";
    auto heard = std::make_shared<Heard>();
    // Each attempt uses a fresh engine, so it reads the keychain as the previous attempt left it.
    auto signIn = [&](const std::string& name, const std::string& password) {
        heard->events.clear();
        auto engine = DevoZorazEngine::initWithAppKey("123", "sec");
        engine->setDelegate(heard);
        engine->logInUsingUserID(name, password);
        return engine;
    };

    // Refused: the delegate hears of the failure; the name stands as user id, nothing is stored.
    server.route("POST", "/oauth2/access_token", CannedReply::json(R"({"error":"invalid_grant"})", 400));
    auto engine = signIn("cook", "pw-Secret-1");
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard->events.empty(); }, razoz::test::scaled(5)));
    EXPECT_EQ(heard->events, std::vector<std::string>{"login-failed"});
    // After a refused trade the name given stays as the engine's user id.
    EXPECT_EQ(engine->userID().value_or(""), "cook");
    EXPECT_FALSE(engine->isLoggedIn());
    EXPECT_FALSE(kit::Keychain::password(service, "ZorAzAccessToken").has_value());

    // Accepted: stored under the reply's user id, handed over, then told.
    server.route("POST", "/oauth2/access_token", CannedReply::json(R"({"access_token":"AT","expires_in":3600,"uid":"55"})"));
    engine = signIn("cook", "pw-Secret-1");
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard->events.empty(); }, razoz::test::scaled(5)));
    EXPECT_EQ(heard->events, std::vector<std::string>{"login"});
    // The reply's uid replaces the name in the engine and the keychain, and the hand-over sends it
    // too.
    EXPECT_EQ(engine->userID().value_or(""), "55");
    EXPECT_EQ(kit::Keychain::password(service, "ZorAzUserID").value_or(""), "55");
    EXPECT_EQ(kit::Keychain::password(service, "ZorAzAccessToken").value_or(""), "AT");
    auto trade = server.requestsTo("/oauth2/access_token").back();
    EXPECT_EQ(trade.field("grant_type").value_or(""), "password");
    EXPECT_EQ(trade.field("username").value_or(""), "cook");
    EXPECT_EQ(trade.field("password").value_or(""), "pw-Secret-1");
    EXPECT_EQ(trade.field("client_id").value_or(""), "123");
    EXPECT_EQ(server.requestsTo(handOver).back().field("uid").value_or(""), "55");

    // Signed in: told so, and traded again; the stored account keeps its id meanwhile.
    server.route("POST", "/oauth2/access_token", CannedReply::json(R"({"access_token":"AT2","expires_in":3600})"));
    engine = signIn("other", "pw-Secret-2");
    // Already-logged-in is told at once, before the trade; the trade still runs and ends in login.
    EXPECT_EQ(heard->events, std::vector<std::string>{"already"});
    EXPECT_EQ(engine->userID().value_or(""), "55");
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return heard->events.size() == 2; }, razoz::test::scaled(5)));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"already", "login"}));
    // A reply without a user id leaves the name as the account's id.
    EXPECT_EQ(kit::Keychain::password(service, "ZorAzUserID").value_or(""), "other");

    // Exclusive: told so, and nothing is traded.
    const size_t trades = server.requestCount("/oauth2/access_token");
    heard->events.clear();
    engine = DevoZorazEngine::initWithAppKey("123", "sec");
    engine->setDelegate(heard);
    engine->setIsUserExclusive(true);
    engine->logInUsingUserID("third", "pw-Secret-3");
    EXPECT_EQ(heard->events, std::vector<std::string>{"already"});
    EXPECT_EQ(engine->userID().value_or(""), "other");
    // Runs the loop briefly so a trade, had one started, would have reached the server.
    kit::RunLoop::main().runUntil([] { return false; }, razoz::test::scaled(0.05));
    EXPECT_EQ(server.requestCount("/oauth2/access_token"), trades);

    // Each password is looked for in everything logged across all three attempts.
    for (const char* secret : {"pw-Secret-1", "pw-Secret-2", "pw-Secret-3"}) EXPECT_FALSE(log.mentions(secret)) << secret;
}

// The reply of a plain request is logged with its credentials masked.
TEST(DevoZorazEngine, RequestLogCallbacksMaskCredentials) {
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    server.route("GET", "/reply", CannedReply::json(R"({"access_token":"TOKEN-9","id":5,"text":"好"})"));
    // A 404 text reply that carries a password-like pair next to a plain one.
    server.route("GET", "/missing", CannedReply::text("pass=PW-9&code=404", 404));
    razoz::test::LogCapture log;
    auto engine = DevoZorazEngine::initWithAppKey("123", "sec");
    auto request = kit::HttpRequest::create(server.url("/reply"));
    ASSERT_TRUE(request->startSynchronous());
    // requestDidFinished and requestDidFailed are called directly with completed requests, so only
    // their logging is exercised.
    engine->requestDidFinished(*request);
    auto missing = kit::HttpRequest::create(server.url("/missing"));
    missing->startSynchronous();
    engine->requestDidFailed(*missing);
    // The non-credential parts of both replies reach the log, while the token and the password do
    // not.
    EXPECT_TRUE(log.mentions(R"("id":5,"text":"好")"));
    EXPECT_TRUE(log.mentions("code=404"));
    EXPECT_FALSE(log.mentions("TOKEN-9"));
    EXPECT_FALSE(log.mentions("PW-9"));
}
