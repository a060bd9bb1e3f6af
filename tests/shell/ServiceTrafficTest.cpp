// How the shell addresses its services and what it tells the log about their replies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/shell/FeedbackViewController.h"
#include "Classes/shell/PushTokenRegistration.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

namespace {

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

// The statistics report path: the scheme test and the logging test both count requests that reach
// it, so a report sent to any other path leaves the count at zero.
constexpr const char* kReport = "/dedide/dodoziva/phone_tj.php";
// The token upload path. The logging test serves it by GET with an XML reply, so the token
// source's summary and body come from that reply.
constexpr const char* kTokenPath = "/dedide/dodoziva/MobileAPI/ApplePush/token_save.php";

// Log lines and everything written to the standard error while it lives.
class LogAndStderr {
public:
    // Flushing first keeps earlier buffered stderr text out of the file. A duplicate of descriptor
    // 2 is saved so the destructor can restore it. The file is truncated and owner-only, and after
    // dup2 the extra descriptor is closed because descriptor 2 now holds the file.
    LogAndStderr(const std::string& stderrFile, kit::Log::Level level) : log(level), file_(stderrFile) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // Flushes before restoring so bytes still buffered for stderr land in the capture file rather
    // than on the real stream, then closes the saved copy.
    ~LogAndStderr() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // Flushes so text still held in stdio's buffer is included, then reads the whole file; an
    // unreadable file counts as empty.
    std::string standardError() const {
        std::fflush(stderr);
        return kit::files::read(file_).value_or("");
    }
    // Captures log lines at the level given to the constructor. Tests ask it for the levels at
    // which a given text was logged.
    razoz::test::LogCapture log;

private:
    std::string file_;
    int saved_ = -1;
};

// Each test gets its own temporary home and fixture server.
class ServiceTrafficTest : public ::testing::Test {
protected:
    razoz::test::TempHome home_;
    FixtureServer server_;
};

TEST_F(ServiceTrafficTest, SchemeSettingsChooseTheAddressesBuilt) {
    auto& s = kit::Settings::shared();
    s.set(kit::Settings::kStatisticsHost, "stats.test");
    s.set(kit::Settings::kFeedbackHost, "fb.test");
    s.set(kit::Settings::kMaterialHost, "material.test");
    // The order matters because each round's settings stay set. The unset case runs first, before
    // any scheme exists. The empty string follows "http", so it shows that an empty value falls
    // back to http rather than keeping the previous value.
    for (const auto& scheme : {std::optional<std::string>(), std::optional<std::string>("http"),
                                                    std::optional<std::string>(""), std::optional<std::string>("https")}) {
        const std::string expected = scheme && !scheme->empty() ? *scheme : "http";
        SCOPED_TRACE(scheme.value_or("(default)"));
        if (scheme) {
            s.set(kit::Settings::kStatisticsScheme, *scheme);
            s.set(kit::Settings::kFeedbackScheme, *scheme);
            s.set(kit::Settings::kMaterialScheme, *scheme);
        }
        EXPECT_EQ(ReportingCore::statisticsOrigin(), expected + "://stats.test");
        // rfind at position 0 is a prefix test: only the origin and path are compared, not the
        // query built from the two arguments.
        EXPECT_EQ(FeedbackViewController::feedbackAddress(0, 0).rfind(expected + "://fb.test/app/feedback/?", 0), 0u)
            << FeedbackViewController::feedbackAddress(0, 0);
        EXPECT_EQ(s.origin(kit::Settings::kMaterialScheme, kit::Settings::kMaterialHost), expected + "://material.test");
    }
}

// The same report is posted twice. Over the default scheme it reaches the server once. Once the
// scheme is "https", the client opens TLS against a plain HTTP server, so the post fails and the
// count stays at 1.
TEST_F(ServiceTrafficTest, StatisticsRequestsUseTheirScheme) {
    server_.route("POST", kReport, CannedReply::text("ok"));
    auto client = Reporting::create();
    const ReportingCore::PostReport report{"addException&=key", {{"stacktrace", ""}}};
    kit::Settings::shared().set(kit::Settings::kStatisticsHost, server_.hostAndPort());
    EXPECT_TRUE(client->_postDataThread(report, 5));
    EXPECT_EQ(server_.requestCount(kReport), 1u);

    // This server speaks plain HTTP only: a request that opens with TLS never reaches its page.
    kit::Settings::shared().set(kit::Settings::kStatisticsScheme, "https");
    EXPECT_FALSE(client->_postDataThread(report, 5));
    EXPECT_EQ(server_.requestCount(kReport), 1u);
}

// Each source runs once at Info and once at Debug. The summary, for example "status 200, 21 bytes"
// for the 21-character statistics body, must appear exactly once at Info either way. The body
// itself appears once at Debug only when capturing at Debug.
TEST_F(ServiceTrafficTest, RepliesAreLoggedByStatusAndSizeTheirBodyOnlyWhenDebugging) {
    razoz::test::pointSettingsAt(server_);
    const std::string statsBody = "stats-reply-body-1234";
    const std::string tokenBody = "<xml><result>0001</result><note>token-reply-body</note></xml>";
    server_.route("POST", kReport, CannedReply::text(statsBody));
    server_.route("GET", kTokenPath, CannedReply::xml(tokenBody));
    // run makes one request, body is what the server replies, and summary is the log line expected
    // for that reply.
    struct Source {
        const char* name;
        std::function<void()> run;
        std::string body;
        std::string summary;
    };
    auto client = Reporting::create();
    const std::vector<Source> sources = {
        {"statistics", [&] { client->_postDataThread({"addException&=key", {{"stacktrace", ""}}}, 5); }, statsBody,
         "status 200, " + std::to_string(statsBody.size()) + " bytes"},
        {"token upload",
         [] { PushTokenRegistration::deviceTokenSend({{"deviceToken", "01AB"}, {"version", "1.3"}}); }, tokenBody,
         "status 200, " + std::to_string(tokenBody.size()) + " bytes"},
    };
    for (const Source& source : sources) {
        for (const auto level : {kit::Log::Level::Info, kit::Log::Level::Debug}) {
            SCOPED_TRACE(std::string(source.name) + (level == kit::Log::Level::Debug ? " at debug" : " at info"));
            // A fresh capture per round truncates the stderr file and restores descriptor 2
            // afterwards, so one round's output cannot satisfy or spoil the next.
            LogAndStderr out(kit::files::join(home_.path(), "stderr.txt"), level);
            source.run();
            EXPECT_EQ(out.log.levelsOf(source.summary), std::vector<kit::Log::Level>{kit::Log::Level::Info});
            const auto bodyLevels = out.log.levelsOf(source.body);
            if (level == kit::Log::Level::Debug) {
                EXPECT_EQ(bodyLevels, std::vector<kit::Log::Level>{kit::Log::Level::Debug});
            } else {
                EXPECT_TRUE(bodyLevels.empty());
            }
            // Even at Debug, the body must not show up on the standard error.
            EXPECT_EQ(out.standardError().find(source.body), std::string::npos) << out.standardError();
        }
    }
}

// With no server pointed at, every service host holds TempHome's closed host and the mail relay is
// loopback. A request built from the API host then fails with status 0, which means no HTTP reply
// came back at all.
TEST_F(ServiceTrafficTest, AForgottenServerMeetsAClosedPortNotARealName) {
    auto& s = kit::Settings::shared();
    for (const char* key : {kit::Settings::kApiHostWifi, kit::Settings::kApiHostCellular, kit::Settings::kWebHost,
                            kit::Settings::kFeedbackHost, kit::Settings::kMaterialHost, kit::Settings::kStatisticsHost})
        EXPECT_EQ(s.get(key), razoz::test::TempHome::kClosedHost) << key;
    EXPECT_EQ(s.get(kit::Settings::kSmtpRelay), "127.0.0.1");
    const auto reply = kit::UrlLoader::load(NetworkUtils::creatRequestUrl("anything.php"), 5);
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(reply.status, 0);
}

}  // namespace
