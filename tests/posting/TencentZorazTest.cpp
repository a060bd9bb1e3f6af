/*
 * Tests the Tencent OAuth 1 sign-in flow and two signed API calls against a local fixture server.
 * The TencentFlow fixture sets the callback URL to the server's own address and serves a canned
 * request token. start() launches TencentAuthorization and waits for its completion callback,
 * which reports whether the verify screen was pushed. Once the web view is sent to the callback
 * with a verifier, the flow requests an access token and hands the parsed reply to the Heard
 * delegate. Each outgoing call is checked with checkOAuth1Signature against the configured
 * consumer secret, plus the request token's secret once one exists.
 */
#include <gtest/gtest.h>

#include "Classes/posting/TencentZoraz.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/OAuthChecker.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

// Keeps every success map and counts failures, so a test can check that a result was reported
// exactly once and that no failure came alongside it.
struct Heard : TencentVerifyWebViewDelegate {
    std::vector<std::map<std::string, std::string>> successes;
    int failures = 0;
    void TencentVerifySuccesss(const std::map<std::string, std::string>& info) override { successes.push_back(info); }
    void TencentVerifyFail() override { ++failures; }
};

// A plain root for the navigation stack; comparing topViewController with it shows whether the
// verify screen has closed.
struct Caller : kit::ViewController {};

// Read from settings at call time, so signature checks use whatever secret is configured for the
// run.
std::string consumerSecret() { return kit::Settings::shared().get(kit::Settings::kTencentConsumerSecret); }

class TencentFlow : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        // Our own address, so a callback that were loaded would show in the server's record.
        callback = server.url("/tencent/callback");
        kit::Settings::shared().set(kit::Settings::kTencentCallbackUrl, callback);
        // The request token comes back percent-encoded (RT%2B1); the tests expect the screen to
        // hold it decoded as RT+1 and the authorize query to carry it encoded again.
        server.route("GET", "/cgi-bin/request_token",
                     CannedReply::text("oauth_token=RT%2B1&oauth_token_secret=RS&oauth_callback_confirmed=true"));
        // Gives the callback a real page, so any load that gets through reaches the server and
        // shows up in its request count.
        server.route("GET", "/tencent/callback", CannedReply::text("<p>callback</p>").withContentType("text/html"));
        caller = std::make_shared<Caller>();
        nav = driver.showInNavigation(caller);
    }

    // Starts an authorisation; the screen pushed, or nothing.
    std::shared_ptr<TencentVerifyWebViewController> start() {
        // An empty optional means the completion has not run yet, which is different from a
        // completion that reported false.
        std::optional<bool> pushed;
        std::shared_ptr<TencentVerifyWebViewController> screen;
        // Taken as it is pushed: a page that redirects at once may close the screen a turn later.
        keep = TencentAuthorization::start(caller, heard, [&](bool p) {
            pushed = p;
            if (p) screen = std::dynamic_pointer_cast<TencentVerifyWebViewController>(nav->topViewController());
        });
        // After the completion, one more pump lets the first page load of a pushed screen begin.
        EXPECT_TRUE(driver.pumpUntil([&] { return pushed.has_value(); }));
        driver.pump();
        return screen;
    }

    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Caller> caller;
    std::shared_ptr<kit::NavigationController> nav;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<kit::HttpRequest> keep;
    std::string callback;
};

}  // namespace

// valueForKey takes the first pair whose key matches exactly and that splits on '=' into exactly
// two parts, returning the value undecoded. For example, "oauth_verifier=x=y&oauth_verifier=V4"
// skips the three-part first pair and yields V4. A missing query, a bare key with no '=', or a key
// that only ends in the name yields nothing.
TEST(TencentVerify, TheVerifierQueryRules) {
    struct Case {
        std::optional<std::string> query;
        std::optional<std::string> verifier;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"oauth_verifier=V1", "V1"},
        {"oauth_token=T&oauth_verifier=V1&oauth_verifier=V2", "V1"},
        {"a=b=c&oauth_verifier=V3", "V3"},
        {"oauth_verifier=x=y&oauth_verifier=V4", "V4"},  // three parts: skipped
        {"oauth_verifier=V%2B5", "V%2B5"},               // not decoded
        {"oauth_verifier=", ""},
        {"oauth_verifier", std::nullopt},
        {"xoauth_verifier=V6", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.query.value_or("(none)"));
        EXPECT_EQ(TencentVerifyWebViewController::valueForKey("oauth_verifier", c.query), c.verifier);
    }
}

// The page redirects to the callback: caught, never loaded; the verifier goes on as it came,
// the exchange is signed with the request token's secret and the account is reported once.
TEST_F(TencentFlow, ARedirectToTheCallbackIsCaughtAndExchanged) {
    // The authorize page redirects straight to the callback, carrying an encoded token and an
    // encoded verifier.
    server.route("GET", "/cgi-bin/authorize",
                 CannedReply::redirect(callback + "?oauth_token=RT%2B1&oauth_verifier=V%2B9"));
    server.route("GET", "/cgi-bin/access_token",
                 CannedReply::text("oauth_token=AT&oauth_token_secret=AS&name=me&extra=1"));
    auto screen = start();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tokenKey(), "RT+1");
    EXPECT_EQ(screen->tokenSec(), "RS");
    auto tokenCall = server.requestsTo("/cgi-bin/request_token").at(0);
    // The request-token call is signed with an empty token secret because no token exists yet; it
    // also carries the configured callback.
    EXPECT_TRUE(razoz::test::checkOAuth1Signature(tokenCall, consumerSecret(), "").ok);
    EXPECT_EQ(tokenCall.param("oauth_callback").value_or(""), callback);

    ASSERT_TRUE(driver.pumpUntil([&] { return !heard->successes.empty(); }));
    // The authorize call carries only the token, encoded again from the decoded RT+1.
    EXPECT_EQ(server.requestsTo("/cgi-bin/authorize").at(0).query, "oauth_token=RT%2B1");
    auto exchange = server.requestsTo("/cgi-bin/access_token").at(0);
    // The verifier reaches the server just as it appeared in the redirect, while the token reads
    // back in its decoded form.
    EXPECT_EQ(exchange.param("oauth_verifier").value_or(""), "V%2B9");
    EXPECT_EQ(exchange.param("oauth_token").value_or(""), "RT+1");
    // The exchange is signed with the request token's secret RS, not with the access secret it
    // returns.
    EXPECT_TRUE(razoz::test::checkOAuth1Signature(exchange, consumerSecret(), "RS").ok);
    ASSERT_EQ(heard->successes.size(), 1u);
    EXPECT_EQ(heard->successes[0].at("name"), "me");
    EXPECT_EQ(heard->successes[0].at("oauth_token_secret"), "AS");
    // Zero callback requests shows the redirect was caught before the web view loaded it.
    EXPECT_EQ(server.requestCount("/tencent/callback"), 0u);
    EXPECT_EQ(nav->topViewController(), caller);
    // One more turn confirms that no second success arrives late and that no failure follows the
    // success.
    driver.pump();
    EXPECT_EQ(heard->successes.size(), 1u);
    EXPECT_EQ(heard->failures, 0);
}

// An exchange that misses any of token, secret and name closes the screen and tells nobody.
TEST_F(TencentFlow, AnExchangeMissingAValueReportsNothing) {
    server.route("GET", "/cgi-bin/authorize", CannedReply::redirect(callback + "?oauth_verifier=V"));
    // Each reply lacks one of token, secret and name, or sends the token empty. The extra key in
    // the success test shows that other keys are passed through without being required.
    for (const char* reply : {"oauth_token=AT&oauth_token_secret=AS", "oauth_token=AT&name=me",
                              "oauth_token_secret=AS&name=me", "oauth_token=&oauth_token_secret=AS&name=me"}) {
        SCOPED_TRACE(reply);
        server.route("GET", "/cgi-bin/access_token", CannedReply::text(reply));
        // The server keeps every request across iterations, so each round compares against its own
        // baseline.
        const size_t before = server.requestCount("/cgi-bin/access_token");
        auto screen = start();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(driver.pumpUntil([&] { return nav->topViewController() == caller; }));
        EXPECT_EQ(server.requestCount("/cgi-bin/access_token"), before + 1);
        EXPECT_FALSE(screen->verifyOK());
        EXPECT_FALSE(screen->authInfo().has_value());
    }
    // An HTTP error is a failed exchange too.
    server.route("GET", "/cgi-bin/access_token", CannedReply::text("oauth_token=AT&oauth_token_secret=AS&name=me", 500));
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(driver.pumpUntil([&] { return nav->topViewController() == caller; }));
    // An extra pump gives a late success report the chance to show up before the check.
    driver.pump();
    EXPECT_TRUE(heard->successes.empty());
}

// Only a load of the callback address with a non-empty verifier is taken; everything else loads.
TEST_F(TencentFlow, OtherLoadsGoAheadAndAMissingRequestTokenPushesNothing) {
    // The authorize page offers two links: one to another path that carries a verifier, and one to
    // the callback with an empty verifier. Neither may start the exchange.
    server.route("GET", "/cgi-bin/authorize",
                 CannedReply::text("<a href=\"/elsewhere?oauth_verifier=X\">a</a>"
                                   "<a href=\"/tencent/callback?oauth_verifier=\">b</a>")
                     .withContentType("text/html"));
    server.route("GET", "/elsewhere", CannedReply::text("<p>other</p>").withContentType("text/html"));
    auto screen = start();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->webView() && screen->webView()->links().size() == 2; }));
    auto links = screen->webView()->links();
    screen->webView()->userClickedLink(links[0].url);
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount("/elsewhere") == 1; }));
    // Waits for the first navigation to finish before the second click, so the two loads do not
    // overlap.
    ASSERT_TRUE(driver.pumpUntil([&] { return !screen->webView()->isLoading(); }));
    screen->webView()->userClickedLink(links[1].url);
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount("/tencent/callback") == 1; }));
    EXPECT_EQ(server.requestCount("/cgi-bin/access_token"), 0u);
    // The screen stays on top because no exchange was started.
    EXPECT_EQ(nav->topViewController(), screen);

    // Returns to the caller before the failure cases, so a screen left by the first part cannot be
    // mistaken for a new push.
    nav->popToRootViewController(false);
    driver.pump();
    // A reply without a token, with an empty token, or not in key-value form makes start() report
    // nothing pushed.
    for (const char* reply : {"oauth_token_secret=RS", "oauth_token=&oauth_token_secret=RS", "<html>"}) {
        SCOPED_TRACE(reply);
        server.route("GET", "/cgi-bin/request_token", CannedReply::text(reply));
        EXPECT_EQ(start(), nullptr);
        EXPECT_EQ(nav->topViewController(), caller);
    }
    // A full token reply with status 401 also pushes nothing.
    server.route("GET", "/cgi-bin/request_token", CannedReply::text("oauth_token=T&oauth_token_secret=S", 401));
    EXPECT_EQ(start(), nullptr);
    // Authorize was requested once in total, in the first part, so none of the failed starts got
    // as far as the authorize page.
    EXPECT_EQ(server.requestCount("/cgi-bin/authorize"), 1u);
}

TEST(TencentZorazAsyncApi, PlainPostWithoutPositionAndSignedFriendList) {
    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::pointSettingsAt(server);
    razoz::test::ScreenDriver driver;
    server.route("POST", "/api/t/add", CannedReply::json(R"({"ret":0})"));
    server.route("GET", "/api/friends/idollist", CannedReply::json(R"({"ret":0})"));
    struct Probe : TencentConnectionDelegate {
        int finished = 0;
        void connectionDidFinishLoading(kit::HttpRequest*) override { ++finished; }
    };
    auto probe = std::make_shared<Probe>();
    auto& s = kit::Settings::shared();
    const std::string key = s.get(kit::Settings::kTencentConsumerKey), secret = consumerSecret();
    // One position argument is given a value, yet neither jing nor wei is sent, as the field
    // checks below show.
    auto keep = TencentZorazAsyncApi::publishMsgWithConsumerKey(key, secret, "AT", "AS", "好吃", std::string(),
                                                                std::string("121.4"), std::nullopt, 0, probe);
    auto list = TencentZorazAsyncApi::getFriendList(key, secret, "AT", "AS", 1, 30, 60, probe);
    // Both calls report to the same probe, so the wait is for two finishes.
    ASSERT_TRUE(driver.pumpUntil([&] { return probe->finished == 2; }));
    auto post = server.requestsTo("/api/t/add").at(0);
    // The post goes out as an ordinary form body, not multipart.
    EXPECT_FALSE(post.multipartParsed);
    EXPECT_EQ(post.field("content").value_or(""), "好吃");
    EXPECT_FALSE(post.field("jing").has_value());
    EXPECT_FALSE(post.field("wei").has_value());
    EXPECT_TRUE(razoz::test::checkOAuth1Signature(post, secret, "AS").ok);
    auto friends = server.requestsTo("/api/friends/idollist").at(0);
    // The friend list sends its paging arguments as query parameters alongside the access token.
    EXPECT_EQ(friends.param("format").value_or(""), "json");
    EXPECT_EQ(friends.param("reqnum").value_or(""), "30");
    EXPECT_EQ(friends.param("startindex").value_or(""), "60");
    EXPECT_EQ(friends.param("oauth_token").value_or(""), "AT");
    EXPECT_TRUE(razoz::test::checkOAuth1Signature(friends, secret, "AS").ok);
}
