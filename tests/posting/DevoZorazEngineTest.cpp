#include <gtest/gtest.h>

#include "Classes/posting/DevoZorazEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"

using razoz::test::CannedReply;

namespace {

struct Heard : DevoZorazEngineDelegate {
    std::vector<std::string> events;
    void engineDidLogIn(DevoZorazEngine*) override { events.push_back("login"); }
    void engineNotAuthorized(DevoZorazEngine*) override { events.push_back("not-authorized"); }
    void engineAuthorizeExpired(DevoZorazEngine*) override { events.push_back("expired"); }
    void engineRequestDidSucceedWithResult(DevoZorazEngine*, const kit::Value&) override { events.push_back("ok"); }
    void engineRequestDidFailWithError(DevoZorazEngine*, const std::string&) override { events.push_back("fail"); }
};

}  // namespace

TEST(DevoZorazEngine, ExpiryBoundaryMissingItemAndSendParameters) {
    razoz::test::TempHome home;
    kit::ManualClock clock;
    razoz::test::FixtureServer server;
    razoz::test::pointSettingsAt(server);
    server.route("POST", "/2/statuses/update.json", CannedReply::json(R"({"id":1})"));
    auto heard = std::make_shared<Heard>();
    const double now = kit::Clock::nowSeconds();
    {
        auto engine = DevoZorazEngine::initWithAppKey("123", "sec");
        engine->setDelegate(heard);
        engine->sendZorAzWithText(std::nullopt, std::nullopt);
        EXPECT_EQ(heard->events, std::vector<std::string>{"not-authorized"});
        engine->authorizeDidSucceedWithAccessToken("T", "U", 0);  // expires this very second
    }
    EXPECT_EQ(kit::Keychain::password("WB_123_ZorAzServiceName", "ZorAzExpireTime").value_or(""),
              std::to_string(static_cast<long long>(now)) + ".000000");
    auto engine = DevoZorazEngine::initWithAppKey("123", "sec");
    engine->setDelegate(heard);
    ASSERT_TRUE(engine->isLoggedIn());
    heard->events.clear();
    engine->sendZorAzWithText(std::nullopt, std::nullopt, std::string(), std::string("1"));
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard->events.empty(); }, kit::seconds(5)));
    EXPECT_EQ(heard->events, std::vector<std::string>{"ok"});
    auto sent = server.requestsTo("/2/statuses/update.json").back();
    EXPECT_EQ(sent.field("status").value_or("x"), "");
    EXPECT_FALSE(sent.field("lat").has_value());
    EXPECT_EQ(sent.field("access_token").value_or(""), "T");

    clock.advance(kit::seconds(1));
    heard->events.clear();
    engine->sendZorAzWithText(std::string("a"), std::nullopt);
    EXPECT_EQ(heard->events, std::vector<std::string>{"expired"});
    EXPECT_FALSE(kit::Keychain::password("WB_123_ZorAzServiceName", "ZorAzAccessToken").has_value());

    // User id and token without an expiry item read as signed out.
    kit::Keychain::setPassword("U", "WB_123_ZorAzServiceName", "ZorAzUserID");
    kit::Keychain::setPassword("T", "WB_123_ZorAzServiceName", "ZorAzAccessToken");
    EXPECT_FALSE(DevoZorazEngine::initWithAppKey("123", "sec")->isLoggedIn());
}

TEST(DevoZorazEngine, TheLoginIsToldAfterTheHandOverWithAndWithoutTheOwnUser) {
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::pointSettingsAt(server);
    const std::string path = "/dedide/dodoziva/MobileAPI/Share/save_oauth_info.php";
    server.route("POST", path, CannedReply::xml("<xml><result>0000</result></xml>").delayed(0.1));
    auto heard = std::make_shared<Heard>();
    for (bool withUser : {false, true}) {
        if (withUser) kit::UserDefaults::standard().setString("vexa_uid", "");
        heard->events.clear();
        auto engine = DevoZorazEngine::initWithAppKey("123", "sec");
        engine->setDelegate(heard);
        engine->authorizeDidSucceedWithAccessToken("T", "U", 3600);
        EXPECT_TRUE(heard->events.empty());  // not before the hand-over ended
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard->events.empty(); }, kit::seconds(5)));
        auto form = server.requestsTo(path).back();
        std::vector<std::string> names;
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
    engine->getFriendWithSource("123", 200, 0);
    kit::RunLoop::main().runUntil([] { return false; }, kit::seconds(0.05));
    EXPECT_TRUE(heard->events.empty());
    EXPECT_EQ(server.requestCount(), 0u);

    kit::Keychain::setPassword("U7", "WB_123_ZorAzServiceName", "ZorAzUserID");
    kit::Keychain::setPassword("T7", "WB_123_ZorAzServiceName", "ZorAzAccessToken");
    kit::Keychain::setPassword("4102444800.000000", "WB_123_ZorAzServiceName", "ZorAzExpireTime");
    engine = DevoZorazEngine::initWithAppKey("123", "sec");
    engine->setDelegate(heard);
    engine->getFriendWithSource("123", 200, 400);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard->events.empty(); }, kit::seconds(5)));
    EXPECT_EQ(heard->events, std::vector<std::string>{"ok"});
    auto sent = server.requestsTo("/2/friendships/friends.json").at(0);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.param("source").value_or(""), "123");
    EXPECT_EQ(sent.param("uid").value_or(""), "U7");
    EXPECT_EQ(sent.param("count").value_or(""), "200");
    EXPECT_EQ(sent.param("cursor").value_or(""), "400");
    EXPECT_EQ(sent.param("access_token").value_or(""), "T7");
}
