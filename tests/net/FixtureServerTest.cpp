#include "tests/support/FixtureServer.h"

#include <gtest/gtest.h>

#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"
#include "tests/support/TempHome.h"

namespace {

using razoz::test::CannedReply;
using razoz::test::FixtureServer;
using razoz::test::parseMultipart;

TEST(FixtureServerParsing, MultipartForms) {
    // Standard form, a part without headers, and the odd form some uploaders send: a line
    // break before the first delimiter and no closing "--".
    auto standard = parseMultipart(
        "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
        "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x;y.txt\"\r\nContent-Type: text/plain\r\n\r\n"
        "l1\r\nl2\r\n--b\r\n\r\nbare\r\n--b--\r\n",
        "b");
    ASSERT_TRUE(standard);
    ASSERT_EQ(standard->size(), 3u);
    EXPECT_EQ((*standard)[0].name, "a");
    EXPECT_FALSE((*standard)[0].hasFileName);
    EXPECT_EQ((*standard)[1].fileName, "x;y.txt");
    EXPECT_EQ((*standard)[1].data, "l1\r\nl2");
    EXPECT_EQ((*standard)[2].data, "bare");

    auto odd = parseMultipart("\r\n--B\r\nContent-Disposition: form-data; name=\"t\"; filename=\"e.txt\"\r\n"
                              "Content-Type: \"text/plain\"\r\n\r\nhead\r\nev\r\n--B\r\n",
                              "B");
    ASSERT_TRUE(odd);
    ASSERT_EQ(odd->size(), 1u);
    EXPECT_EQ((*odd)[0].data, "head\r\nev");

    for (const char* bad : {"no delimiter", "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nnever ends",
                            "--bX\r\n\r\nv\r\n--b--"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseMultipart(bad, "b"));
    }
}

TEST(FixtureServerParsing, UrlEncodedKeepsOrderAndDecodes) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(razoz::test::parseUrlEncoded("b=1&a=%E4%B8%AD+x&flag&&c="),
              (Pairs{{"b", "1"}, {"a", "中 x"}, {"flag", ""}, {"c", ""}}));
    EXPECT_EQ(razoz::test::percentDecode("%zz%4", false), "%zz%4");
}

TEST(FixtureServer, RoutesRecordAndPointTheSettings) {
    razoz::test::TempHome home;
    FixtureServer server;
    server.route("GET", "/seq", std::vector<CannedReply>{CannedReply::text("one"), CannedReply::text("two")});
    server.handle("*", "/echo", [](const razoz::test::RecordedRequest& r) {
        return CannedReply::json("{\"method\":\"" + r.method + "\"}", 201).withHeader("X-Seen", r.param("q").value_or(""));
    });

    auto get = [&](const std::string& target) {
        auto r = kit::HttpRequest::create(server.url(target));
        r->startSynchronous();
        return r;
    };
    EXPECT_EQ(get("/seq")->responseData(), "one");
    EXPECT_EQ(get("/seq")->responseData(), "two");
    EXPECT_EQ(get("/seq")->responseData(), "two");
    auto echo = get("/echo?q=%E4%B8%AD");
    EXPECT_EQ(echo->responseStatusCode(), 201);
    EXPECT_EQ(echo->responseData(), "{\"method\":\"GET\"}");
    EXPECT_EQ(echo->responseHeader("X-Seen").value_or(""), "中");
    EXPECT_EQ(get("/nowhere")->responseStatusCode(), 404);

    EXPECT_EQ(server.requestCount(), 5u);
    EXPECT_EQ(server.requestCount("/seq"), 3u);
    auto last = server.lastRequest();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->path, "/nowhere");
    EXPECT_EQ(server.requestsTo("/echo").at(0).query, "q=%E4%B8%AD");

    razoz::test::pointSettingsAt(server);
    auto& s = kit::Settings::shared();
    for (const char* key : {kit::Settings::kApiHostWifi, kit::Settings::kApiHostCellular, kit::Settings::kWebHost,
                            kit::Settings::kFeedbackHost, kit::Settings::kMaterialHost,
                            kit::Settings::kStatisticsHost})
        EXPECT_EQ(s.get(key), "127.0.0.1:" + std::to_string(server.port())) << key;
}

TEST(FixtureServer, FallbackAnswersWhatNoRouteTakes) {
    razoz::test::TempHome home;
    FixtureServer server;
    server.route("GET", "/own", CannedReply::text("own"));
    server.fallback([](const razoz::test::RecordedRequest& r) { return CannedReply::text("fallback " + r.target, 203); });
    auto get = [&](const std::string& target) {
        auto r = kit::HttpRequest::create(server.url(target));
        r->startSynchronous();
        return r;
    };
    EXPECT_EQ(get("/own")->responseData(), "own");
    auto other = get("/other?x=1");
    EXPECT_EQ(other->responseStatusCode(), 203);
    EXPECT_EQ(other->responseData(), "fallback /other?x=1");
    EXPECT_EQ(server.requestCount("/other"), 1u);  // recorded like every request
}

}  // namespace
