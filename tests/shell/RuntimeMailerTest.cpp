/*
 * Runs RuntimeReportting, which logs runtime events with its own ids to
 * documents/runtime_reporting and sends them by mail through an SMTP relay rather than uploading
 * them. A local SmtpServer stands in as the relay and requires the default mailbox login; the
 * settings point the client at it before the client is created. Mailing from reportEvents and
 * reportEventsByEmail is awaited through the relay's sessions, while SmtpMessage::send2 is called
 * directly and reports to its delegate before returning. The last test covers the raw message text
 * built by kit::smtp::buildMessage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/ExceptionReportting/RuntimeReportting.h"
#include "Classes/ExceptionReportting/SmtpMessage.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Smtp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempHome.h"

namespace {

using razoz::test::SmtpServer;

// Counts successful sends and keeps every failure so the tests can assert on it.
struct RecordingDelegate : SmtpMessageDelegate {
    int sent = 0;
    std::vector<SmtpError> failures;
    void messageSent(SmtpMessage&) override { ++sent; }
    void messageFailed(SmtpMessage&, const SmtpError& e) override { failures.push_back(e); }
};

// The attachment of a delivered mail, decoded.
std::string attachment(const std::string& data) {
    const std::string marker = "Content-Transfer-Encoding: base64\r\n";
    auto at = data.find(marker);
    if (at == std::string::npos) return "<none>";
    at = data.find("\r\n\r\n", at) + 4;
    auto end = data.find("\r\n--", at);
    return kit::Digest::base64Decode(data.substr(at, end - at)).value_or("<not base64>");
}

std::string runtimeDir() { return kit::files::join(kit::Paths::documents(), "runtime_reporting"); }
std::string runtimeFile(int n) { return kit::files::join(runtimeDir(), "runtime_reporting-" + std::to_string(n)); }

class MailerTest : public ::testing::Test {
protected:
    // The relay's host and port come from settings, and the relay accepts only the default mailbox
    // and password.
    void SetUp() override {
        auto& s = kit::Settings::shared();
        s.set(kit::Settings::kSmtpRelay, "127.0.0.1");
        s.set(RuntimeReportting::kSmtpPortsSetting, std::to_string(relay_.port()));
        relay_.requireLogin(RuntimeReportting::kDefaultMailbox, RuntimeReportting::kDefaultPassword);
        client_ = RuntimeReportting::create();
    }
    // registerApp installs an uncaught-exception handler, which is cleared here.
    void TearDown() override { setUncaughtExceptionHandler(nullptr); }

    razoz::test::TempHome home_;
    kit::ManualClock clock_;
    SmtpServer relay_;
    std::shared_ptr<RuntimeReportting> client_;
};

// The ids are 1 for network, 8 for blog, 9 for other, and 0 for both pushEvent(0, …) and
// exceptions; an exception with an empty stack is logged with empty text.
TEST_F(MailerTest, RunTimeEventsHaveTheirOwnLogAndIds) {
    client_->pushNetworkEvent("timeout");
    client_->pushBlogEvent("post failed");
    client_->pushOtherEvent("other");
    client_->pushEvent(0, "Signal 11 was raised.");
    AppException e;  // empty stack: empty text
    client_->pushExceptionEvent(e);
    const std::string t = "1362139200";
    EXPECT_EQ(kit::files::read(runtimeFile(0)),
              "event_id=1&event_time=" + t + "&timeout\r\nevent_id=8&event_time=" + t + "&post failed\r\n" +
                  "event_id=9&event_time=" + t + "&other\r\nevent_id=0&event_time=" + t + "&Signal 11 was raised.\r\n" +
                  "event_id=0&event_time=" + t + "&\r\n");
    // Runtime events never create the plain reporting folder.
    EXPECT_FALSE(kit::files::exists(kit::files::join(kit::Paths::documents(), "reporting")));
}

TEST_F(MailerTest, MailCarriesTheLogFileAsAnAttachment) {
    client_->registerApp("key", "2");
    EXPECT_EQ(getUncaughtExceptionHandler(), &runtimeReportingExceptionCallback);
    client_->pushNetworkEvent("timeout");
    client_->pushOtherEvent("事件");
    const std::string bytes = *kit::files::read(runtimeFile(0));

    // The first two fields are not used: the attachment is always named events.txt.
    ASSERT_TRUE(client_->reportEventsByEmail({"unused", "unused.txt", runtimeFile(0)}));
    ASSERT_TRUE(relay_.waitForSessions(1));  // the relay files a session once it closed
    auto mails = relay_.deliveries();
    ASSERT_EQ(mails.size(), 1u);
    const auto& m = mails[0];
    EXPECT_EQ(m.mailFrom, RuntimeReportting::kDefaultMailbox);
    EXPECT_EQ(m.rcptTo, std::vector<std::string>{RuntimeReportting::kDefaultMailbox});
    EXPECT_EQ(m.login, RuntimeReportting::kDefaultMailbox);
    EXPECT_EQ(m.password, "tulrewx");
    EXPECT_NE(m.data.find("Subject: VEXA Razoz Events Report\r\n"), std::string::npos);
    EXPECT_NE(m.data.find("Content-Type: text/html\r\nContent-Transfer-Encoding: 8bit\r\n\r\nRuntime Report in "
                          "attachment!\r\n"),
              std::string::npos);
    EXPECT_NE(m.data.find("Content-Type: text/directory;\r\n\tx-unix-mode=0644;\r\n\tname=\"events.txt\"\r\n"),
              std::string::npos);
    EXPECT_NE(m.data.find("Content-Disposition: attachment;\r\n\tfilename=\"events.txt\"\r\n"), std::string::npos);
    // The decoded attachment matches the log byte for byte, including its UTF-8 text.
    EXPECT_EQ(attachment(m.data), bytes);
    // Mailing keeps the log and records no upload time.
    EXPECT_TRUE(kit::files::exists(runtimeFile(0)));
    EXPECT_FALSE(kit::UserDefaults::standard().objectForKey("last-report-time"));
}

TEST_F(MailerTest, MailForAVanishedFileHasOnlyTheTextPart) {
    client_->registerApp("key", "2");
    // runtimeFile(7) never exists, yet the mail still goes out with only its text part.
    ASSERT_TRUE(client_->reportEventsByEmail({"", "", runtimeFile(7)}));
    ASSERT_TRUE(relay_.waitForSessions(1));
    auto mails = relay_.deliveries();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].data.find("events.txt"), std::string::npos);
    EXPECT_NE(mails[0].data.find("Runtime Report in attachment!"), std::string::npos);
}

TEST_F(MailerTest, NothingIsMailedBeforeRegistration) {
    client_->pushOtherEvent("x");
    // Before registerApp, mailing is refused outright and no session opens.
    EXPECT_FALSE(client_->reportEventsByEmail({"", "", runtimeFile(0)}));
    EXPECT_TRUE(relay_.sessions().empty());
}

TEST_F(MailerTest, ReportEventsMailsOnlyABigOrOldLog) {
    client_->registerApp("key", "2");
    kit::files::makeDirectories(runtimeDir());
    struct Case {
        const char* name;
        size_t size;
        std::optional<int> lastReportAgo;
        bool mailed;
    };
    // A log is mailed when it is at least 31744 bytes (31 × 1024), or when the last report was
    // more than 75600 seconds (21 hours) ago. Exactly 75600 seconds is not enough, and a small log
    // with no recorded report time is not mailed.
    const std::vector<Case> cases = {
        {"small, never uploaded", 1000, std::nullopt, false},
        {"big, never uploaded", 31744, std::nullopt, true},
        {"small, 21 hours ago", 1000, 75600, false},
        {"small, 21 hours and a second ago", 1000, 75601, true},
    };
    size_t expected = 0;
    for (const Case& c : cases) {
        // The log is rewritten for each case, and mailing never deletes it.
        kit::files::writeAtomic(runtimeFile(0), std::string(c.size, 'e'));
        auto& d = kit::UserDefaults::standard();
        if (c.lastReportAgo) d.setInteger("last-report-time", static_cast<int>(kit::Clock::nowSeconds()) - *c.lastReportAgo);
        else d.removeObjectForKey("last-report-time");
        client_->reportEvents();
        if (c.mailed) ++expected;
        // A skipped log starts no thread: once the mailed ones arrived, the count is final.
        ASSERT_TRUE(relay_.waitForSessions(expected)) << c.name;
        EXPECT_EQ(relay_.deliveries().size(), expected) << c.name;
        EXPECT_TRUE(kit::files::exists(runtimeFile(0))) << c.name;
    }
}

TEST_F(MailerTest, RelayFailuresReachTheDelegate) {
    auto delegate = std::make_shared<RecordingDelegate>();
    // Builds an authenticated plain-text message aimed only at the given port.
    auto makeMessage = [&](int port) {
        auto m = std::make_unique<SmtpMessage>();
        m->fromEmail = m->toEmail = m->login = RuntimeReportting::kDefaultMailbox;
        m->pass = "tulrewx";
        m->requiresAuth = true;
        m->relayHost = "127.0.0.1";
        m->relayPorts = {port};
        m->subject = "s";
        m->parts = {{{kSKSMTPPartContentTypeKey, "text/plain"}, {kSKSMTPPartMessageKey, "hi"}}};
        m->delegate = delegate;
        return m;
    };
    struct Case {
        const char* name;
        SmtpServer::Refusal refusal;
        std::string password;
        int code;
    };
    // A wrong password gives the authentication code, while a refusal at greeting, MAIL or DATA
    // gives the delivery code.
    const std::vector<Case> cases = {
        {"wrong password", SmtpServer::Refusal::None, "wrong", SmtpMessage::kSmtpAuthenticationFailed},
        {"greeting refused", SmtpServer::Refusal::Greeting, "tulrewx", SmtpMessage::kSmtpDeliveryFailed},
        {"sender refused", SmtpServer::Refusal::Mail, "tulrewx", SmtpMessage::kSmtpDeliveryFailed},
        {"message refused", SmtpServer::Refusal::Data, "tulrewx", SmtpMessage::kSmtpDeliveryFailed},
    };
    for (const Case& c : cases) {
        relay_.refuse(c.refusal);
        delegate->failures.clear();
        auto m = makeMessage(relay_.port());
        m->pass = c.password;
        // send2 returns false and has already told the delegate exactly one failure.
        EXPECT_FALSE(m->send2()) << c.name;
        ASSERT_EQ(delegate->failures.size(), 1u) << c.name;
        EXPECT_EQ(delegate->failures[0].code, c.code) << c.name;
        EXPECT_EQ(delegate->failures[0].domain, "SmtpMessageError") << c.name;
    }
    // Every case opened a session, but nothing was delivered.
    ASSERT_TRUE(relay_.waitForSessions(cases.size()));
    EXPECT_TRUE(relay_.deliveries().empty());
    EXPECT_EQ(delegate->sent, 0);

    // No relay listening: failure, never success.
    delegate->failures.clear();
    // A port with no listener yields code -3 with the connection texts below.
    auto m = makeMessage(SmtpServer::closedPort());
    EXPECT_FALSE(m->send2());
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0].code, -3);
    EXPECT_EQ(delegate->failures[0].localizedDescription, "Unable to connect to the server.");
    EXPECT_EQ(delegate->failures[0].localizedRecoverySuggestion, "Try sending your message again later.");
}

TEST_F(MailerTest, PortListRunsOutAfterThreeSessions) {
    auto delegate = std::make_shared<RecordingDelegate>();
    SmtpMessage m;
    m.fromEmail = m.toEmail = "a@b.c";
    m.relayHost = "127.0.0.1";
    m.relayPorts = {relay_.port(), relay_.port(), relay_.port()};
    m.requiresAuth = true;
    m.login = RuntimeReportting::kDefaultMailbox;
    m.pass = "tulrewx";
    m.delegate = delegate;
    // Each successful send uses the next port, so the fourth send finds the list empty and fails
    // with -3 without connecting.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m.send2()) << i;
    EXPECT_EQ(delegate->sent, 3);
    EXPECT_FALSE(m.send2());
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0].code, -3);
    ASSERT_TRUE(relay_.waitForSessions(3));
    EXPECT_EQ(relay_.sessions().size(), 3u);  // the fourth never connected

    // The default list is the Part's three ports.
    EXPECT_EQ(SmtpMessage().relayPorts, (std::vector<int>{25, 465, 587}));
}

TEST_F(MailerTest, ThePasswordNeverReachesTheLog) {
    razoz::test::LogCapture log(kit::Log::Level::Debug);
    client_->registerApp("key", "2");
    client_->pushOtherEvent("x");
    // One mailing is accepted; the next is refused at AUTH, so both the success and failure paths
    // write to the captured debug log.
    client_->reportEventsByEmail({"", "", runtimeFile(0)});
    relay_.refuse(SmtpServer::Refusal::Auth);
    client_->reportEventsByEmail({"", "", runtimeFile(0)});
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) EXPECT_EQ(l.find("tulrewx"), std::string::npos) << l;
}

TEST(SmtpMessageText, HeadersPartsAndWrapping) {
    kit::smtp::Mail mail;
    mail.from = "a@b.c";
    mail.to = {"d@e.f", "g@h.i"};
    // The subject carries a CRLF followed by a header-like line.
    mail.subject = "事件\r\nBcc: x@y.z";
    mail.parts = {{"text/plain", "8bit", "", "one\ntwo"}, {"application/octet-stream", "base64", "attachment",
                                                          kit::Digest::base64Encode(std::string(100, 'z'))}};
    const std::string text = kit::smtp::buildMessage(mail, "BOUND");
    EXPECT_NE(text.find("To: d@e.f, g@h.i\r\n"), std::string::npos);
    // A line break in the subject cannot add a header.
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    // The subject is sent as a base64 UTF-8 encoded word, so the line break cannot end the header.
    EXPECT_NE(text.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(text.find("Content-Type: multipart/mixed; boundary=\"BOUND\"\r\n"), std::string::npos);
    // The bare "\n" in the body is sent as CRLF.
    EXPECT_NE(text.find("\r\n\r\none\r\ntwo\r\n--BOUND\r\n"), std::string::npos);
    EXPECT_NE(text.find("Content-Disposition: attachment\r\n"), std::string::npos);
    const std::string b64 = kit::Digest::base64Encode(std::string(100, 'z'));
    // 100 bytes encode to 136 base64 characters, so they are sent as a line of 76 and a line of
    // 60, followed by the closing boundary.
    EXPECT_NE(text.find(b64.substr(0, 76) + "\r\n" + b64.substr(76) + "\r\n--BOUND--\r\n"), std::string::npos);
}

}  // namespace
