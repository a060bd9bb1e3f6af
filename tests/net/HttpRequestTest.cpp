#include "kit/net/HttpRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kit/foundation/Files.h"
#include "kit/foundation/RunLoop.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace {

using kit::HttpError;
using kit::HttpRequest;
using razoz::test::CannedReply;
using razoz::test::FixtureServer;

// What the callbacks of one request saw.
struct Outcome {
    int finished = 0;
    int failed = 0;
    std::string chunks;
    int total() const { return finished + failed; }
};

void watch(const kit::HttpRequestPtr& request, const std::shared_ptr<Outcome>& outcome) {
    request->setCompletionCallback([outcome](HttpRequest&) { ++outcome->finished; });
    request->setFailedCallback([outcome](HttpRequest&) { ++outcome->failed; });
}

bool pumpUntil(const std::function<bool()>& pred, double seconds = 10) {
    return kit::RunLoop::main().runUntil(pred, razoz::test::scaled(seconds));
}

// A loopback port that nothing listens on.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class HttpRequestTest : public testing::Test {
protected:
    razoz::test::TempHome home;
    FixtureServer server;
};

TEST_F(HttpRequestTest, FormPostSendsUrlEncodedFieldsInTheOrderGiven) {
    server.route("POST", "/form", CannedReply::text("ok"));
    auto r = HttpRequest::create(server.url("/form?from=test"));
    r->addPostValue("b", "2");
    r->addPostValue("a", "中文");
    r->addPostValue("c", "x&y=z +");
    r->setPostValue("b", "3");  // keeps the first place
    ASSERT_TRUE(r->startSynchronous()) << r->error().message;

    auto seen = server.lastRequest();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, "POST");
    EXPECT_EQ(seen->body, "b=3&a=%E4%B8%AD%E6%96%87&c=x%26y%3Dz%20%2B");
    EXPECT_EQ(seen->header("Content-Type").value_or(""), "application/x-www-form-urlencoded; charset=utf-8");
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(seen->formFields, (Fields{{"b", "3"}, {"a", "中文"}, {"c", "x&y=z +"}}));
    EXPECT_EQ(seen->param("from").value_or(""), "test");
    EXPECT_EQ(r->responseStatusCode(), 200);
    EXPECT_EQ(r->responseString(), "ok");
}

TEST_F(HttpRequestTest, MultipartPostCarriesFieldsAndFilesInOrder) {
    server.route("POST", "/upload", CannedReply::text("ok"));
    const std::string photo = kit::files::join(home.path(), "dish.jpg");
    const std::string jpegBytes("\xFF\xD8\xFF\xE0\0\x10JFIF\0\r\n--x\xFF\xD9", 18);
    ASSERT_TRUE(kit::files::writeAtomic(photo, jpegBytes));

    auto r = HttpRequest::create(server.url("/upload"));
    r->setBoundary("RazozBoundary42");
    r->addPostValue("content", "好吃 & cheap");
    r->addFile(photo, "pic", "", "image/jpeg");
    r->addPostValue("uid", "7");
    r->addData("line1\r\nline2", "log", "events.txt", "text/plain");
    ASSERT_TRUE(r->startSynchronous()) << r->error().message;

    auto seen = server.lastRequest();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->header("Content-Type").value_or(""), "multipart/form-data; boundary=RazozBoundary42");
    const std::string expected =
        "--RazozBoundary42\r\n"
        "Content-Disposition: form-data; name=\"content\"\r\n\r\n"
        "好吃 & cheap\r\n"
        "--RazozBoundary42\r\n"
        "Content-Disposition: form-data; name=\"pic\"; filename=\"dish.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" +
        jpegBytes +
        "\r\n"
        "--RazozBoundary42\r\n"
        "Content-Disposition: form-data; name=\"uid\"\r\n\r\n"
        "7\r\n"
        "--RazozBoundary42\r\n"
        "Content-Disposition: form-data; name=\"log\"; filename=\"events.txt\"\r\n"
        "Content-Type: text/plain\r\n\r\n"
        "line1\r\nline2\r\n"
        "--RazozBoundary42--\r\n";
    EXPECT_EQ(seen->body, expected);
    EXPECT_EQ(seen->header("Content-Length").value_or(""), std::to_string(expected.size()));

    ASSERT_TRUE(seen->multipartParsed);
    ASSERT_EQ(seen->parts.size(), 4u);
    EXPECT_EQ(seen->parts[1].name, "pic");
    EXPECT_EQ(seen->parts[1].fileName, "dish.jpg");
    EXPECT_EQ(seen->parts[1].contentType, "image/jpeg");
    EXPECT_EQ(seen->parts[1].data, jpegBytes);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(seen->formFields, (Fields{{"content", "好吃 & cheap"}, {"uid", "7"}}));
}

TEST_F(HttpRequestTest, MultipartNamesCannotBreakOutOfTheirHeader) {
    server.route("POST", "/upload", CannedReply::text("ok"));
    auto r = HttpRequest::create(server.url("/upload"));
    r->setBoundary("b0");
    r->addData("x", "f", "evil\"\r\nX-Injected: 1.jpg", "image/jpeg");
    ASSERT_TRUE(r->startSynchronous());
    auto seen = server.lastRequest();
    ASSERT_TRUE(seen && seen->multipartParsed);
    ASSERT_EQ(seen->parts.size(), 1u);
    EXPECT_EQ(seen->parts[0].fileName, "evil%22%0D%0AX-Injected: 1.jpg");
    EXPECT_EQ(seen->parts[0].data, "x");
}

TEST_F(HttpRequestTest, MissingUploadFileFailsBeforeSending) {
    auto r = HttpRequest::create(server.url("/upload"));
    r->addFile(kit::files::join(home.path(), "absent.jpg"), "pic");
    EXPECT_FALSE(r->startSynchronous());
    EXPECT_EQ(r->error().kind, HttpError::Kind::FileError);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpRequestTest, RawBodyGoesByteForByteWithTheCallersContentType) {
    server.route("POST", "/tj", CannedReply::text("ok"));
    const std::string body = "\r\n--B-1\r\nContent-Disposition: form-data; name=\"tongji\"; filename=\"e.txt\"\r\n"
                             "Content-Type: \"text/plain\"\r\n\r\nline\r\n--B-1\r\n";
    auto r = HttpRequest::create(server.url("/tj"));
    r->addRequestHeader("Content-Type", "multipart/form-data; boundary=B-1");
    r->addRequestHeader("Content-Length", "3");  // wrong on purpose: the real length is sent
    r->setPostBody(body);
    ASSERT_TRUE(r->startSynchronous()) << r->error().message;

    auto seen = server.lastRequest();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->body, body);
    EXPECT_EQ(seen->header("Content-Type").value_or(""), "multipart/form-data; boundary=B-1");
    EXPECT_EQ(seen->header("Content-Length").value_or(""), std::to_string(body.size()));
    // The fixture server reads this form too: preamble, quoted type, no closing delimiter.
    ASSERT_TRUE(seen->multipartParsed);
    ASSERT_EQ(seen->parts.size(), 1u);
    EXPECT_EQ(seen->parts[0].name, "tongji");
    EXPECT_EQ(seen->parts[0].contentType, "\"text/plain\"");
    EXPECT_EQ(seen->parts[0].data, "line");
}

TEST_F(HttpRequestTest, HeadersAreSentAndCannotSmuggleOthers) {
    server.route("GET", "/h", CannedReply::text("ok"));
    auto r = HttpRequest::create(server.url("/h"));
    r->addRequestHeader("X-Token", "first");
    r->addRequestHeader("x-token", "second");  // same header, replaced
    r->addRequestHeader("X-Note", "a\r\nX-Evil: 1");
    r->addRequestHeader("X-Evil: 2\r\nX-Other", "v");
    ASSERT_TRUE(r->startSynchronous());
    auto seen = server.lastRequest();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->header("X-Token").value_or(""), "second");
    EXPECT_FALSE(seen->header("X-Note"));
    EXPECT_FALSE(seen->header("X-Evil"));
    EXPECT_EQ(seen->header("User-Agent").value_or(""), HttpRequest::defaultUserAgent());
}

TEST_F(HttpRequestTest, AsynchronousRequestReportsOnceOnTheStartingLoop) {
    server.route("GET", "/hello", CannedReply::xml("<xml><result>0000</result></xml>"));
    auto r = HttpRequest::create(server.url("/hello"));
    r->setUserInfo({{"reqUrl", "u"}});
    std::thread::id calledOn;
    int calls = 0;
    r->setCompletionCallback([&](HttpRequest& req) {
        calledOn = std::this_thread::get_id();
        ++calls;
        EXPECT_EQ(req.userInfo().at("reqUrl"), "u");
    });
    r->setFailedCallback([&](HttpRequest&) { ++calls; });
    r->startAsynchronous();
    ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
    kit::RunLoop::main().runFor(razoz::test::scaled(0.1));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(r->responseString(), "<xml><result>0000</result></xml>");
    EXPECT_EQ(r->responseHeader("content-type").value_or(""), "text/xml; charset=utf-8");
}

TEST_F(HttpRequestTest, SynchronousStartCallsNoCallbacks) {
    server.route("GET", "/s", CannedReply::text("body"));
    auto r = HttpRequest::create(server.url("/s"));
    auto outcome = std::make_shared<Outcome>();
    watch(r, outcome);
    EXPECT_TRUE(r->startSynchronous());
    EXPECT_FALSE(r->startSynchronous());  // one start per request
    kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
    EXPECT_EQ(outcome->total(), 0);
    EXPECT_EQ(r->responseData(), "body");
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpRequestTest, CancelledRequestNeverCallsBack) {
    server.route("GET", "/slow", CannedReply::text("late").delayed(0.5));
    auto r = HttpRequest::create(server.url("/slow"));
    auto outcome = std::make_shared<Outcome>();
    watch(r, outcome);
    r->startAsynchronous();
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() == 1; }));
    r->cancel();
    ASSERT_TRUE(pumpUntil([&] { return r->isFinished(); }));
    kit::RunLoop::main().runFor(razoz::test::scaled(0.2));
    EXPECT_EQ(outcome->total(), 0);
    EXPECT_EQ(r->error().kind, HttpError::Kind::Cancelled);
    EXPECT_EQ(outcome.use_count(), 1) << "the callbacks were released";
}

TEST_F(HttpRequestTest, CancelDropsAReplyAlreadyQueuedOnTheLoop) {
    server.route("GET", "/fast", CannedReply::text("done"));
    auto r = HttpRequest::create(server.url("/fast"));
    auto outcome = std::make_shared<Outcome>();
    watch(r, outcome);
    r->setDataReceivedCallback([outcome](HttpRequest&, std::string_view chunk) { outcome->chunks += chunk; });
    r->startAsynchronous();
    // Without pumping the loop: once finished, the chunk and the end are queued on it.
    const auto deadline = std::chrono::steady_clock::now() + razoz::test::scaled(10);
    while (!r->isFinished() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(r->isFinished());
    r->cancel();
    kit::RunLoop::main().runFor(razoz::test::scaled(0.2));
    EXPECT_EQ(outcome->total(), 0);
    EXPECT_EQ(outcome->chunks, "");
}

TEST_F(HttpRequestTest, CancelBeforeStartEndsItWithoutTraffic) {
    auto r = HttpRequest::create(server.url("/never"));
    auto outcome = std::make_shared<Outcome>();
    watch(r, outcome);
    r->cancel();
    r->startAsynchronous();
    kit::RunLoop::main().runFor(razoz::test::scaled(0.1));
    EXPECT_EQ(outcome->total(), 0);
    EXPECT_TRUE(r->isFinished());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpRequestTest, TimeOutThenRetry) {
    struct Case {
        int retries;
        HttpError::Kind kind;
        size_t requestsSeen;
    };
    for (const Case c : {Case{0, HttpError::Kind::TimedOut, 1}, Case{1, HttpError::Kind::None, 2},
                         Case{3, HttpError::Kind::None, 2}}) {
        SCOPED_TRACE(c.retries);
        server.clearRequests();
        // The first reply comes ten idle time-outs late, the next one at once. Both sides take
        // the tests' time scale, so a slow machine keeps the order: the time-out, then the retry.
        server.route("GET", "/stall", std::vector<CannedReply>{CannedReply::text("late").delayed(5), CannedReply::text("in time")});
        auto r = HttpRequest::create(server.url("/stall"));
        r->setTimeOutSeconds(razoz::test::scaled(0.5).count());
        r->setNumberOfTimesToRetryOnTimeout(c.retries);
        auto outcome = std::make_shared<Outcome>();
        watch(r, outcome);
        r->startAsynchronous();
        ASSERT_TRUE(pumpUntil([&] { return outcome->total() > 0; }));
        EXPECT_EQ(r->error().kind, c.kind);
        EXPECT_EQ(server.requestCount("/stall"), c.requestsSeen);
        EXPECT_EQ(r->retryCount(), static_cast<int>(c.requestsSeen) - 1);
        if (c.kind == HttpError::Kind::None) {
            EXPECT_EQ(outcome->finished, 1);
            EXPECT_EQ(r->responseString(), "in time");
        } else {
            EXPECT_EQ(outcome->failed, 1);
        }
    }
}

TEST_F(HttpRequestTest, FailuresAreClearValues) {
    server.route("GET", "/cut", CannedReply::text(std::string(100, 'x')).cut(10));
    server.route("GET", "/to-file", CannedReply::redirect("file:///etc/hostname"));
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
    struct Case {
        std::string url;
        HttpError::Kind kind;
    };
    const Case cases[] = {
        {refused, HttpError::Kind::ConnectionFailed},
        {server.url("/cut"), HttpError::Kind::Truncated},
        {server.url("/to-file"), HttpError::Kind::BadUrl},  // redirects go to http(s) only
        {"", HttpError::Kind::BadUrl},
        {"ftp://127.0.0.1/x", HttpError::Kind::BadUrl},
        {"file:///etc/hostname", HttpError::Kind::BadUrl},
        {"http://", HttpError::Kind::BadUrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = HttpRequest::create(c.url);
        auto outcome = std::make_shared<Outcome>();
        watch(r, outcome);
        r->startAsynchronous();
        ASSERT_TRUE(pumpUntil([&] { return outcome->total() > 0; }));
        kit::RunLoop::main().runFor(razoz::test::scaled(0.02));
        EXPECT_EQ(outcome->failed, 1);
        EXPECT_EQ(outcome->finished, 0);
        EXPECT_EQ(r->error().kind, c.kind) << r->error().message;
        EXPECT_FALSE(r->error().message.empty());
        EXPECT_EQ(r->responseData().find("localhost"), std::string::npos);
    }
}

TEST_F(HttpRequestTest, FailureLogLinesLeaveOutQueriesAndCredentials) {
    razoz::test::LogCapture log;
    const std::string port = std::to_string(closedPort());
    auto r = HttpRequest::create("http://member:s3cret@127.0.0.1:" + port + "/User/login_md5.php?pass=0a1b2c#frag");
    r->startSynchronous();
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("0a1b2c"), std::string::npos) << line;
    }
    EXPECT_NE(lines.back().find("127.0.0.1:" + port + "/User/login_md5.php"), std::string::npos) << lines.back();
}

TEST_F(HttpRequestTest, ErrorStatusFinishesUnlessAskedToFail) {
    server.route("GET", "/missing", CannedReply::text("no such page", 404));
    for (bool failOnError : {false, true}) {
        SCOPED_TRACE(failOnError);
        auto r = HttpRequest::create(server.url("/missing"));
        r->setFailOnHttpError(failOnError);
        auto outcome = std::make_shared<Outcome>();
        watch(r, outcome);
        r->startAsynchronous();
        ASSERT_TRUE(pumpUntil([&] { return outcome->total() > 0; }));
        EXPECT_EQ(r->responseStatusCode(), 404);
        EXPECT_EQ(r->responseStatusMessage(), "Not Found");
        EXPECT_EQ(r->responseString(), "no such page");
        EXPECT_EQ(outcome->finished, failOnError ? 0 : 1);
        EXPECT_EQ(outcome->failed, failOnError ? 1 : 0);
        EXPECT_EQ(r->error().kind, failOnError ? HttpError::Kind::HttpStatus : HttpError::Kind::None);
    }
}

TEST_F(HttpRequestTest, RedirectsWithinHttpAreFollowed) {
    server.route("GET", "/old", CannedReply::redirect("/new", 301));
    server.route("GET", "/new", CannedReply::text("moved here"));
    auto r = HttpRequest::create(server.url("/old"));
    ASSERT_TRUE(r->startSynchronous());
    EXPECT_EQ(r->responseStatusCode(), 200);
    EXPECT_EQ(r->responseString(), "moved here");
    EXPECT_EQ(r->effectiveUrl(), server.url("/new"));
}

class DownloadTest : public HttpRequestTest {
protected:
    std::string folder() const { return kit::files::join(home.path(), "Documents"); }
    std::string dest() const { return kit::files::join(folder(), "frame.png"); }
};

TEST_F(DownloadTest, WritesTheFileOnlyOnSuccess) {
    const std::string payload(200000, 'p');
    server.route("GET", "/ok", CannedReply::text(payload).withContentType("image/png"));
    auto r = HttpRequest::create(server.url("/ok"));
    r->setDownloadDestinationPath(dest());
    ASSERT_TRUE(r->startSynchronous()) << r->error().message;
    EXPECT_EQ(kit::files::read(dest()).value_or(""), payload);
    EXPECT_EQ(r->responseData(), "") << "a download does not keep the body in memory";
    EXPECT_EQ(r->totalBytesRead(), payload.size());
    EXPECT_EQ(kit::files::list(folder()), std::vector<std::string>{"frame.png"});
}

TEST_F(DownloadTest, FailureKeepsThePreviousFileAndLeavesNoPartialOne) {
    const std::string big(5000, 'b');
    server.route("GET", "/cut", CannedReply::text(std::string(3000, 'c')).cut(1000));
    server.route("GET", "/gone", CannedReply::text("not here", 404));
    server.route("GET", "/big", CannedReply::text(big));
    server.route("GET", "/big-chunked", CannedReply::text(big).inChunks());
    struct Case {
        const char* path;
        HttpError::Kind kind;
    };
    for (const Case c : {Case{"/cut", HttpError::Kind::Truncated}, Case{"/gone", HttpError::Kind::None},
                         Case{"/big", HttpError::Kind::TooLarge}, Case{"/big-chunked", HttpError::Kind::TooLarge}}) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(kit::files::writeAtomic(dest(), "previous"));
        auto r = HttpRequest::create(server.url(c.path));
        r->setDownloadDestinationPath(dest());
        r->setMaxDownloadBytes(4096);
        r->startSynchronous();
        EXPECT_EQ(r->error().kind, c.kind);
        EXPECT_EQ(kit::files::read(dest()).value_or(""), "previous");
        EXPECT_EQ(kit::files::list(folder()), std::vector<std::string>{"frame.png"});
    }
}

TEST_F(DownloadTest, ByteCapAlsoBoundsReplyBodiesInMemory) {
    server.route("GET", "/big", CannedReply::text(std::string(10000, 'm')).inChunks());
    auto r = HttpRequest::create(server.url("/big"));
    r->setMaxDownloadBytes(9999);
    EXPECT_FALSE(r->startSynchronous());
    EXPECT_EQ(r->error().kind, HttpError::Kind::TooLarge);

    auto exact = HttpRequest::create(server.url("/big"));
    exact->setMaxDownloadBytes(10000);
    EXPECT_TRUE(exact->startSynchronous());
    EXPECT_EQ(exact->responseData().size(), 10000u);
}

// A reply that never ends stops at the cap wherever it goes, and leaves nothing behind.
TEST_F(DownloadTest, AnEndlessReplyStopsAtTheByteCapAndKeepsNothing) {
    server.route("GET", "/endless", CannedReply::text(std::string(65536, 'e')).repeatedForever());
    enum class Into { Memory, File, Chunks };
    struct Case {
        const char* name;
        Into into;
        uint64_t cap;  // 0: the default
    };
    const Case cases[] = {
        {"memory, default cap", Into::Memory, 0},
        {"memory", Into::Memory, 100000},
        {"file", Into::File, 100000},
        {"chunks", Into::Chunks, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = HttpRequest::create(server.url("/endless"));
        if (c.cap) r->setMaxDownloadBytes(c.cap);
        if (c.into == Into::File) r->setDownloadDestinationPath(dest());
        auto outcome = std::make_shared<Outcome>();
        watch(r, outcome);
        if (c.into == Into::Chunks)
            r->setDataReceivedCallback([outcome](HttpRequest&, std::string_view chunk) { outcome->chunks += chunk; });
        r->startAsynchronous();
        ASSERT_TRUE(pumpUntil([&] { return outcome->total() > 0; }));
        kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
        EXPECT_EQ(outcome->failed, 1);
        EXPECT_EQ(outcome->finished, 0);
        const uint64_t cap = c.cap ? c.cap : HttpRequest::kDefaultMaxDownloadBytes;
        EXPECT_EQ(r->error().kind, HttpError::Kind::TooLarge);
        EXPECT_NE(r->error().message.find("cap"), std::string::npos) << r->error().message;
        EXPECT_LE(r->totalBytesRead(), cap);
        EXPECT_LE(outcome->chunks.size(), cap);
        EXPECT_EQ(r->responseData(), "");
        EXPECT_TRUE(kit::files::list(folder()).empty()) << "no file, no partial file";
    }
}

TEST_F(HttpRequestTest, LimitsHaveDefaultsThatCallersRaiseOnPurpose) {
    auto r = HttpRequest::create("http://x/");
    EXPECT_EQ(r->maxDownloadBytes(), 16u << 20);
    r->setMaxDownloadBytes(64u << 20);
    EXPECT_EQ(r->maxDownloadBytes(), 64u << 20);
    r->setMaxDownloadBytes(0);  // there is no uncapped reply
    EXPECT_EQ(r->maxDownloadBytes(), HttpRequest::kDefaultMaxDownloadBytes);

    EXPECT_EQ(r->deadlineSeconds(), 40.0);  // four times the idle time-out
    r->setTimeOutSeconds(60);
    EXPECT_EQ(r->deadlineSeconds(), 240.0);
    r->setTimeOutSeconds(0);  // no idle limit still leaves a deadline
    EXPECT_EQ(r->deadlineSeconds(), 40.0);
    r->setDeadlineSeconds(5);
    EXPECT_EQ(r->deadlineSeconds(), 5.0);
    r->setDeadlineSeconds(0);
    r->setTimeOutSeconds(2);
    EXPECT_EQ(r->deadlineSeconds(), 8.0);
}

// Idle time-out and deadline are told apart: a steady trickle never idles, a stall does. The
// trickle, the stall and both limits take the tests' time scale, so only their order counts: a
// byte comes 25 times within the idle time-out, the deadline comes a third into the trickle.
TEST_F(HttpRequestTest, TheDeadlineEndsATrickleThatNeverIdles) {
    const std::string trickle(150, 'd');
    server.route("GET", "/trickle", CannedReply::text(trickle).dribbled(1, 0.02));
    server.route("GET", "/stall", CannedReply::text("late").delayed(5));
    const double idle = razoz::test::scaled(0.5).count(), deadline = razoz::test::scaled(1).count();
    struct Case {
        const char* path;
        HttpError::Kind kind;
        const char* says;
    };
    for (const Case c : {Case{"/trickle", HttpError::Kind::DeadlinePassed, "deadline"},
                         Case{"/stall", HttpError::Kind::TimedOut, "idle"}}) {
        SCOPED_TRACE(c.path);
        auto r = HttpRequest::create(server.url(c.path));
        r->setTimeOutSeconds(idle);
        r->setDeadlineSeconds(deadline);
        r->setNumberOfTimesToRetryOnTimeout(c.kind == HttpError::Kind::DeadlinePassed ? 2 : 0);
        auto outcome = std::make_shared<Outcome>();
        watch(r, outcome);
        const auto started = std::chrono::steady_clock::now();
        r->startAsynchronous();
        ASSERT_TRUE(pumpUntil([&] { return outcome->total() > 0; }));
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
        EXPECT_EQ(outcome->failed, 1);
        EXPECT_EQ(outcome->finished, 0);
        EXPECT_EQ(r->error().kind, c.kind);
        EXPECT_NE(r->error().message.find(c.says), std::string::npos) << r->error().message;
        EXPECT_EQ(r->retryCount(), 0) << "only an idle time-out is tried again";
        EXPECT_EQ(r->responseData(), "");
        if (c.kind == HttpError::Kind::DeadlinePassed) {
            EXPECT_GE(took, deadline);
            EXPECT_GT(r->totalBytesRead(), 3u) << "the reply kept coming";
            EXPECT_LT(r->totalBytesRead(), trickle.size()) << "the deadline came before the trickle's end";
        }
    }
}

TEST_F(HttpRequestTest, RedirectsNeverLeaveHttps) {
    struct Case {
        const char* from;
        const char* schemes;
    };
    for (const Case c : {Case{"https://api.example/x", "https"}, Case{"HTTPS://api.example/x", "https"},
                         Case{"http://api.example/x", "http,https"}, Case{"httpsx", "http,https"}}) {
        SCOPED_TRACE(c.from);
        EXPECT_STREQ(HttpRequest::redirectSchemesFrom(c.from), c.schemes);
    }
    // From http, https is followed (here to a closed port: the failure is the connection) and
    // anything else is refused.
    const std::string closed = "127.0.0.1:" + std::to_string(closedPort());
    server.route("GET", "/up", CannedReply::redirect("https://" + closed + "/x"));
    server.route("GET", "/ftp", CannedReply::redirect("ftp://" + closed + "/x"));
    for (const auto& [path, kind] : {std::pair{"/up", HttpError::Kind::ConnectionFailed},
                                     std::pair{"/ftp", HttpError::Kind::BadUrl}}) {
        SCOPED_TRACE(path);
        auto r = HttpRequest::create(server.url(path));
        EXPECT_FALSE(r->startSynchronous());
        EXPECT_EQ(r->error().kind, kind) << r->error().message;
    }
}

TEST_F(HttpRequestTest, StreamingChunksArriveOnTheWorkersOwnLoop) {
    std::string payload;
    for (int i = 0; i < 30000; ++i) payload += std::to_string(i % 10);
    server.route("GET", "/feed", CannedReply::text(payload).inChunks());

    std::string received;
    bool allOnWorker = true, finishedOnWorker = false, finished = false;
    std::thread worker([&] {
        const auto me = std::this_thread::get_id();
        auto r = HttpRequest::create(server.url("/feed"));
        r->setDataReceivedCallback([&](HttpRequest& req, std::string_view chunk) {
            allOnWorker = allOnWorker && std::this_thread::get_id() == me;
            EXPECT_EQ(req.responseStatusCode(), 200);
            received += chunk;
        });
        r->setCompletionCallback([&](HttpRequest& req) {
            finishedOnWorker = std::this_thread::get_id() == me;
            finished = true;
            EXPECT_EQ(req.responseData(), "") << "chunks are handed over, not kept";
        });
        r->setFailedCallback([&](HttpRequest&) { finished = true; });
        r->startAsynchronous();
        kit::RunLoop::current().runUntil([&] { return finished; }, razoz::test::scaled(10));
    });
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(finishedOnWorker);
    EXPECT_TRUE(allOnWorker);
    EXPECT_EQ(received, payload);
}

TEST_F(HttpRequestTest, ThePlainLoaderHasItsOwnTimeOut) {
    EXPECT_EQ(HttpRequest::create("http://x/")->timeOutSeconds(), 10.0);
    EXPECT_EQ(kit::UrlLoader::request("http://x/")->timeOutSeconds(), 60.0);
    server.route("GET", "/l", CannedReply::text("loaded"));
    auto result = kit::UrlLoader::load(server.url("/l"));
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.body, "loaded");
    auto failed = kit::UrlLoader::load("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error.kind, HttpError::Kind::ConnectionFailed);
}

}  // namespace
