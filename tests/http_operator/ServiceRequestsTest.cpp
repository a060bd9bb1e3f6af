// The request utility's service requests: what goes on the wire (values escaped one by one,
// multipart fields in order, optional fields left out) and how each reply is reported, once.
#include <gtest/gtest.h>

#include "Classes/HttpOperator/HttpOperator.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace razoz::test {
namespace {

// Every service path below sits under this prefix.
constexpr const char* kApi = "/dedide/dodoziva/MobileAPI";

// Each callback appends one string, with its code or case id where it has one, so a test can
// compare the whole sequence and spot missing or repeated reports.
struct Recorder : HttpOperatorDelegate {
    std::vector<std::string> events;
    void uploadFinished(kit::HttpRequest&) override { events.push_back("uploadFinished"); }
    void uploadFailed(kit::HttpRequest&) override { events.push_back("uploadFailed"); }
    void shareagentSendFinished(kit::HttpRequest&, long long caseId) override {
        events.push_back("shareFinished " + std::to_string(caseId));
    }
    void shareagentSendFail(kit::HttpRequest&, int code) override { events.push_back("shareFail " + std::to_string(code)); }
    void applepushSavetokenFinish(int code) override { events.push_back("token " + std::to_string(code)); }
    void get_vexarecommendFinish(const kit::Value& list) override { events.push_back("recommend " + list.toJson()); }
};

class ServiceRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pointSettingsAt(server);
        // The delegate is set before any request, so every reply in a test reaches the recorder.
        op->setDelegate(recorder);
    }
    // Runs the main loop until the delegate heard `count` events in all.
    void waitForEvents(size_t count) {
        // Stops as soon as the count is reached, or after the scaled ten seconds. A missing
        // callback then shows up as a failed check on events instead of a hang.
        kit::RunLoop::main().runUntil([&] { return recorder->events.size() >= count; }, razoz::test::scaled(10));
    }
    std::string api(const std::string& path) const { return std::string(kApi) + path; }

    TempHome home;
    FixtureServer server;
    std::shared_ptr<HttpOperator> op = HttpOperator::create();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ServiceRequestsTest, LoginEscapesEachValueAndReadsTheReply) {
    server.route("GET", api("/User/login.php"),
                 CannedReply::xml("<xml><result>0000</result><vexa-id>77</vexa-id></xml>"));
    // Empty credentials give -1 at once, without sending anything.
    EXPECT_EQ(op->vexa_mblog_login_sync("", ""), -1);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(op->vexa_mblog_login_sync("12", "a&b c=d"), 0);
    EXPECT_EQ(op->login_vexa_id(), "77");
    auto sent = server.lastRequest();
    ASSERT_TRUE(sent);
    // Each value is escaped on its own: "a&b c=d" becomes a%26b%20c%3Dd, so its & and = cannot
    // split the query.
    EXPECT_EQ(sent->query, "uid=12&pass=a%26b%20c%3Dd");
    EXPECT_EQ(sent->header("User-Agent"), kit::HttpRequest::defaultUserAgent());
    // A name without a password still asks.
    server.route("GET", api("/User/login.php"), CannedReply::xml("<xml><result>1001</result></xml>"));
    // Result 1001 is reported as 4000, with the message text exactly as the operator sets it.
    EXPECT_EQ(op->vexa_mblog_login_username_sync("名字", ""), 4000);
    EXPECT_EQ(server.lastRequest()->param("name"), "名字");
    EXPECT_EQ(op->err_msg(), "unkonw error");
    server.route("GET", api("/User/login.php"), CannedReply::text("down", 503));
    // A bad HTTP status is returned as the result (503). Pointing the API host at a closed host
    // gives -2.
    EXPECT_EQ(op->vexa_mblog_login_sync("12", "p"), 503);
    // No reply at all is never success.
    kit::Settings::shared().set(kit::Settings::kApiHostWifi, TempHome::kClosedHost);
    EXPECT_EQ(op->vexa_mblog_login_sync("12", "p"), -2);
}

TEST_F(ServiceRequestsTest, PostUploadSendsFieldsInOrderAndLeavesOutTheEmptyOnes) {
    server.route("POST", api("/DizeVude/send_blog.php"), CannedReply::xml("<xml><result>0000</result></xml>"));
    op->setClientId("client-9");
    // The first upload has picture bytes, position "0,0" and an empty class id. Its field list
    // below has neither "gps" nor "classid", so both count as absent. The client id set above is
    // sent as "cid".
    op->vexa_mblog_send_async("u1", "md5pass", "c1", "好吃", "1", std::string("JPEGBYTES"), "t1", "t2", "0,0", "",
                              "share.jpg");
    waitForEvents(1);
    op->vexa_mblog_send_async("u1", "md5pass", "c1", "again", "1", std::nullopt, "t1", "t2", "31.2,121.4", "7", "x.jpg");
    waitForEvents(2);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"uploadFinished", "uploadFinished"}));
    auto sent = server.requestsTo(api("/DizeVude/send_blog.php"));
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> names;
    // formFields holds the plain fields in the order they were sent, with file parts kept apart.
    for (const auto& [name, value] : sent[0].formFields) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"uid", "pass", "content", "ctype", "stime", "ttime", "cid"}));
    ASSERT_TRUE(sent[0].part("picture"));
    EXPECT_EQ(sent[0].part("picture")->fileName, "share.jpg");
    EXPECT_EQ(sent[0].part("picture")->data, "JPEGBYTES");
    EXPECT_EQ(sent[1].field("gps"), "31.2,121.4");
    EXPECT_EQ(sent[1].field("classid"), "7");
    EXPECT_FALSE(sent[1].part("picture"));
}

TEST_F(ServiceRequestsTest, AlbumReplyCountsByItsPrefix) {
    const std::string path = "/ultra_upload_service/upload_mo.dedide_items.php";
    const std::string photo = home.path() + "/photo.jpg";
    ASSERT_TRUE(kit::files::writeAtomic(photo, "PHOTO"));
    // The user hash is MD5 of this prefix followed by the user id, which gives "012345678942" for
    // user "42".
    kit::Settings::shared().set(HttpOperator::kUserIdHashPrefixSetting, "0123456789");
    const struct {
        CannedReply reply;
        const char* event;
    } cases[] = {
        {CannedReply::text("+OK 12"), "uploadFinished"}, {CannedReply::text("+ok"), "uploadFinished"},
        {CannedReply::text("ok done"), "uploadFailed"},  {CannedReply::text("+o"), "uploadFailed"},
        {CannedReply::text("+ok", 500), "uploadFailed"},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body);
        server.route("POST", path, c.reply);
        op->vexa_album_send_async("42", "标题", "tag", "desc", "set", "2", photo);
        // The wait count grows by one per case, so each case must add exactly one event.
        waitForEvents(++n);
        ASSERT_EQ(recorder->events.size(), n);
        EXPECT_EQ(recorder->events.back(), c.event);
    }
    auto sent = server.lastRequest();
    EXPECT_EQ(sent->field("user_id_hash"), HttpOperator::md5Hash("012345678942"));
    EXPECT_EQ(sent->field("file_name"), "标题");
    EXPECT_EQ(sent->field("return_all"), "1");
    ASSERT_TRUE(sent->part("opus"));
    EXPECT_EQ(sent->part("opus")->data, "PHOTO");
    EXPECT_EQ(sent->part("opus")->contentType, "image/jpeg");
}

TEST_F(ServiceRequestsTest, PushTokenAndShareAgentReplies) {
    const struct {
        CannedReply reply;
        const char* event;
    } tokens[] = {
        {CannedReply::xml("<xml><result>0000</result></xml>"), "token 0"},
        {CannedReply::xml("<xml><result>4000</result><message>held</message></xml>"), "token 0"},
        {CannedReply::xml("<xml><result>3001</result></xml>"), "token 4000"},
        {CannedReply::text("no", 404), "token 404"},
    };
    size_t n = 0;
    for (const auto& c : tokens) {
        server.route("GET", api("/ApplePush/token_save.php"), c.reply);
        EXPECT_EQ(op->vexa_apple_push_tokensave_async("c", "u", "t&k"), 0);
        waitForEvents(++n);
        EXPECT_EQ(recorder->events.back(), c.event);
    }
    // The token reaches the server as "t&k" once decoded, so it was escaped and not split.
    EXPECT_EQ(server.lastRequest()->param("token"), "t&k");

    const struct {
        CannedReply reply;
        const char* event;
    } shares[] = {
        {CannedReply::xml("<result><code>0000</code><caseid>31</caseid></result>"), "shareFinished 31"},
        {CannedReply::xml("<result><code>2002</code><msg>busy</msg></result>"), "shareFail 2002"},
        {CannedReply::xml("<result></result>"), "shareFail 4000"},
        {CannedReply::text("x", 502), "shareFail 502"},
    };
    for (const auto& c : shares) {
        server.route("POST", api("/Share/send_share_data.php"), c.reply);
        op->vexa_shareagent_send_async("{}", "内容", std::nullopt, "", "31.2", "", "", "");
        waitForEvents(++n);
        EXPECT_EQ(recorder->events.back(), c.event);
    }
    // Only both coordinates are sent.
    EXPECT_FALSE(server.lastRequest()->field("lat"));
    // Eight requests, eight events: no reply is reported twice.
    EXPECT_EQ(recorder->events.size(), n);
}

TEST_F(ServiceRequestsTest, RecommendedAppsReadTwiceAreLocal) {
    const std::string path = "/apps.xml";
    server.route("GET", path,
                 CannedReply::xml("<apps><item id=\"5\"><name>甲</name><thumb>t</thumb><downloadurl>d</downloadurl>"
                                  "<info>i</info></item></apps>"));
    // The first read comes from the network, tagged "net". An identical second reply gives only
    // {"md5":"local"}, and a failed reply gives {"md5":""}.
    auto first = op->translateRecommendAPPXML(server.url(path), 2);
    EXPECT_EQ(*first.find("md5")->asString(), "net");
    EXPECT_EQ(first.find("itemid")->asArray()->at(0), kit::Value("5"));
    auto second = op->translateRecommendAPPXML(server.url(path), 2);
    EXPECT_EQ(second, kit::Value::dict({{"md5", "local"}}));
    server.route("GET", path, CannedReply::text("", 500));
    EXPECT_EQ(op->translateRecommendAPPXML(server.url(path), 2), kit::Value::dict({{"md5", ""}}));
    // An empty argument is refused with -1.
    EXPECT_EQ(op->vexa_get_vexarecommend_async(""), -1);
}

TEST_F(ServiceRequestsTest, TopicListIsCutAtEscapedBreaks) {
    // The body holds backslash-n and backslash-r as text, not as line breaks. It is cut at those
    // escapes, the parts are trimmed, and empty parts are dropped, leaving three topics.
    server.route("GET", api("/Recommend/get_topic_list.php"), CannedReply::text("\\n 早餐 \\r\\n午餐\\r夜宵\\n"));
    EXPECT_EQ(HttpOperator::vexa_mblog_get_topic_sync(), (std::vector<std::string>{"早餐", "午餐", "夜宵"}));
    server.route("GET", api("/Recommend/get_topic_list.php"), CannedReply::text("x", 500));
    EXPECT_TRUE(HttpOperator::vexa_mblog_get_topic_sync().empty());
}

}  // namespace
}  // namespace razoz::test
