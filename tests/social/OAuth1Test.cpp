/*
 * Tests the OAuth 1.0a helpers. The base string and HMAC-SHA1 signature are checked against a
 * published example. Requests built for GET, form POST and multipart POST are checked by a helper
 * that recomputes the signature from what the fixture server received. Query parsing is checked,
 * and so is the normalised URL that goes into the base string.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/RunLoop.h"
#include "kit/social/OAuth1.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/OAuthChecker.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

using namespace kit;
using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

// Starts the request and runs the main loop until either callback fires or the scaled five-second
// limit ends; a failed request also counts as done, so only the signature checks catch errors.
bool run(const HttpRequestPtr& request) {
    bool done = false;
    request->setCompletionCallback([&](HttpRequest&) { done = true; });
    request->setFailedCallback([&](HttpRequest&) { done = true; });
    request->startAsynchronous();
    return RunLoop::main().runUntil([&] { return done; }, razoz::test::scaled(5));
}

}  // namespace

// The widely published worked example of an HMAC-SHA1 signature.
TEST(OAuth1, SignsThePublishedExample) {
    oauth1::Params params = {
        {"status", "Hello Ladies + Gentlemen, a signed OAuth request!"},
        {"include_entities", "true"},
        {"oauth_consumer_key", "xvz1evFS4wEEPTGEFPHBog"},
        {"oauth_nonce", "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg"},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", "1318622958"},
        {"oauth_token", "379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd"},
        {"oauth_version", "1.0"},
    };
    // The lowercase method comes back uppercase, the URL is percent-encoded, and the sorted
    // parameters begin with include_entities; only this prefix is compared.
    std::string base = oauth1::signatureBaseString("post", "https://api.twitter.com/1.1/statuses/update.json", params);
    EXPECT_EQ(base.rfind("POST&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fstatuses%2Fupdate.json&include_entities%3Dtrue%26", 0),
              0u);
    EXPECT_EQ(oauth1::signature(base, "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw",
                                "LsukesMgRwP8rfpOu3erTl4C94tRXMEQjU6YOh0gV"),
              "hCtSmYh+iHYCEqBWrE7C7hYmtUk=");
}

TEST(OAuth1, EveryBodyFormIsSignedAsTheCheckerRecomputesIt) {
    razoz::test::TempHome home;
    ManualClock clock;
    FixtureServer server;
    server.route("*", "/api", CannedReply::json("{}"));
    const std::string picture = files::join(home.path(), "pic.jpg");
    ASSERT_TRUE(files::writeAtomic(picture, "JPEGBYTES", 0600));
    // The secrets contain /, + and ~, so the percent-encoding of the signing key is exercised.
    oauth1::Credentials creds{"801309157", "consumer secret/+", "tok", "token secret~"};
    struct Case {
        const char* method;
        bool withFile;
    } cases[] = {{"GET", false}, {"POST", false}, {"POST", true}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.withFile ? " with a file" : ""));
        server.clearRequests();
        std::vector<oauth1::FilePart> files;
        if (c.withFile) files.push_back({picture, "pic"});
        // The URL already carries an encoded query, and the content holds non-ASCII text, & and =,
        // all of which must be encoded and signed.
        auto request = oauth1::makeRequest(c.method, server.url("/api?fixed=a%20b"),
                                           {{"content", "你好 & 再见=1"}, {"clientip", "127.0.0.1"}}, creds, {}, files);
        ASSERT_TRUE(run(request));
        auto seen = server.lastRequest();
        ASSERT_TRUE(seen);
        auto check = razoz::test::checkOAuth1Signature(*seen, creds.consumerSecret, creds.tokenSecret);
        EXPECT_TRUE(check.ok) << check.why << "\n" << check.baseString;
        // A wrong token secret must fail, which proves the check depends on the key.
        EXPECT_FALSE(razoz::test::checkOAuth1Signature(*seen, creds.consumerSecret, "other").ok);
        EXPECT_EQ(seen->method, c.method);
        // GET carries the OAuth fields in the query; POST carries them in the body.
        auto timestamp = c.method == std::string("GET") ? seen->param("oauth_timestamp") : seen->field("oauth_timestamp");
        EXPECT_EQ(timestamp.value_or(""), "1362139200");  // from the manual clock
        if (c.withFile) {
            ASSERT_NE(seen->part("pic"), nullptr);
            EXPECT_EQ(seen->part("pic")->data, "JPEGBYTES");
        }
    }
}

TEST(OAuth1, QueryParsingDecodesAndKeepsOrder) {
    // Five pairs are expected: a bare key counts, %2B decodes to +, + decodes to a space, the bad
    // escape %zz is kept as written, and a missing key gives an empty string.
    auto p = oauth1::parseQuery("oauth_token=a%2Bb&empty=&flag&name=%E5%BC%A0+三&bad=%zz");
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(oauth1::value(p, "oauth_token"), "a+b");
    EXPECT_EQ(oauth1::value(p, "empty"), "");
    EXPECT_EQ(oauth1::value(p, "name"), "张 三");
    EXPECT_EQ(oauth1::value(p, "bad"), "%zz");
    EXPECT_EQ(oauth1::value(p, "missing"), "");
}

// The signed URL is normalised as a server normalises it before checking the signature.
TEST(OAuth1, BaseStringUriIsNormalised) {
    // Scheme and host are lowercased. Port 80 on http and 443 on https are dropped, but 443 on
    // http stays. Query, fragment and user info are removed, path case and escapes are kept, an
    // empty path becomes /, and IPv6 brackets survive.
    const std::pair<const char*, const char*> cases[] = {
        {"HTTP://Example.COM:80/r%20v/X?id=123", "http://example.com/r%20v/X"},
        {"https://www.example.net:8080/?q=1", "https://www.example.net:8080/"},
        {"https://Example.com:443", "https://example.com/"},
        {"http://example.com:443/a", "http://example.com:443/a"},
        {"http://example.com/a#frag", "http://example.com/a"},
        {"http://user:pw@Example.com/Path/", "http://example.com/Path/"},
        {"http://[::1]:8080/x?y", "http://[::1]:8080/x"},
        {"http://[::1]/x", "http://[::1]/x"},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(oauth1::baseStringUri(url), expected) << url;
    // The %20 already in the path is encoded again as %2520.
    EXPECT_EQ(oauth1::signatureBaseString("GET", "HTTP://Example.COM:80/r%20v/X?id=123", {{"id", "123"}}),
              "GET&http%3A%2F%2Fexample.com%2Fr%2520v%2FX&id%3D123");
}
