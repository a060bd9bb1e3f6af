/*
 * Checks the SMTP client's rules on where a plain login may go and when TLS is forced, then sends
 * real mail to a local SmtpServer and inspects what the relay received. loginTo builds a session
 * with credentials aimed at the relay, and mailWithBody builds a one-part message. The relay files
 * each session only after it closes, which is why tests call waitForSessions before reading its
 * records. SigpipeCounter installs a counting SIGPIPE handler for its lifetime, so a stray SIGPIPE
 * is counted instead of ending the process; sigpipeBlocked reads the calling thread's signal mask.
 */
#include "kit/net/Smtp.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>

#include "kit/net/SigpipeBlock.h"
#include "tests/support/SmtpServer.h"

namespace {

using kit::smtp::Security;
using kit::smtp::Session;
using razoz::test::SmtpServer;

kit::smtp::Mail mailWithBody(std::string body) {
    kit::smtp::Mail mail;
    mail.from = "app@razoz.test";
    mail.to = {"crash@razoz.test"};
    mail.subject = "report";
    // The body is moved into the part, so the 8 MiB body of the hang-up test is not copied a
    // second time here.
    mail.parts.push_back({"text/plain; charset=utf-8", "8bit", "", std::move(body)});
    return mail;
}

Session loginTo(const SmtpServer& relay) {
    Session s;
    s.host = "127.0.0.1";
    s.port = relay.port();
    s.authenticate = true;
    s.login = "reporter";
    s.password = "p4ss-word";
    s.timeOutSeconds = 10;
    return s;
}

bool sigpipeBlocked() {
    sigset_t mask;
    // With a null new set, SIG_SETMASK changes nothing and only reads the current mask into mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

std::atomic<int> sigpipesHandled{0};

// Counts SIGPIPEs that reach the thread instead of ending the test process.
class SigpipeCounter {
public:
    SigpipeCounter() {
        // Reset on every construction so a count from an earlier test does not carry over; the
        // global is atomic because a signal handler writes it.
        sigpipesHandled = 0;
        struct sigaction count {};
        // A lambda without captures converts to the plain function pointer that sa_handler needs.
        count.sa_handler = [](int) { ++sigpipesHandled; };
        sigemptyset(&count.sa_mask);
        // The previous handler is saved in old_ and put back by the destructor, so the counting
        // handler never outlives the test's scope.
        sigaction(SIGPIPE, &count, &old_);
    }
    ~SigpipeCounter() { sigaction(SIGPIPE, &old_, nullptr); }

private:
    struct sigaction old_ {};
};

TEST(SmtpSecurity, PlainLoginGoesOnlyToARelayOnThisMachine) {
    struct Case {
        const char* host;
        bool allowed;
    };
    // Only loopback counts: any 127.x.y.z, localhost in any letter case, and ::1 with or without
    // brackets. Look-alikes with extra labels, other addresses, ::2 and the empty host are
    // refused.
    const Case cases[] = {
        {"127.0.0.1", true},          {"127.8.9.10", true},       {"localhost", true},
        {"LocalHost", true},          {"::1", true},              {"[::1]", true},
        {"smtp.example.com", false},  {"10.0.0.1", false},        {"128.0.0.1", false},
        {"127.0.0.1.example", false}, {"localhost.evil", false},  {"evil-localhost", false},
        {"::2", false},               {"0.0.0.0", false},         {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(kit::smtp::plainLoginAllowed(c.host), c.allowed);
    }
}

TEST(SmtpSecurity, ALoginElsewhereRequiresTls) {
    struct Case {
        const char* host;
        bool authenticate;
        Security asked;
        Security used;
    };
    // An authenticating session to a host off this machine is raised from IfOffered to Required;
    // without a login, or on loopback, the asked level stays.
    const Case cases[] = {
        {"smtp.example.com", true, Security::IfOffered, Security::Required},
        {"smtp.example.com", true, Security::Required, Security::Required},
        {"smtp.example.com", false, Security::IfOffered, Security::IfOffered},
        {"127.0.0.1", true, Security::IfOffered, Security::IfOffered},
        {"127.0.0.1", true, Security::Required, Security::Required},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.authenticate ? " with login" : ""));
        Session s;
        s.host = c.host;
        s.authenticate = c.authenticate;
        s.security = c.asked;
        EXPECT_EQ(kit::smtp::securityFor(s), c.used);
    }
}

class SmtpSendTest : public testing::Test {
protected:
    SmtpServer relay;
};

TEST_F(SmtpSendTest, ALoopbackRelayStillTakesAPlainLogin) {
    relay.requireLogin("reporter", "p4ss-word");
    const auto result = kit::smtp::send(loginTo(relay), mailWithBody("it broke"));
    ASSERT_TRUE(result.ok()) << result.message;
    ASSERT_TRUE(relay.waitForSessions(1));  // the relay files a session once it closed
    auto sessions = relay.deliveries();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].authenticated);
    EXPECT_NE(sessions[0].data.find("it broke"), std::string::npos);
}

// What a relay elsewhere gets: with STARTTLS required and not offered, the session ends
// before any credentials go out.
TEST_F(SmtpSendTest, WithoutStartTlsARequiredSessionSendsNoCredentials) {
    Session s = loginTo(relay);
    // The local relay offers no STARTTLS, so a Required session must stop with a Tls result.
    s.security = Security::Required;
    const auto result = kit::smtp::send(s, mailWithBody("secret"));
    EXPECT_EQ(result.kind, kit::smtp::Result::Kind::Tls) << result.message;
    ASSERT_TRUE(relay.waitForSessions(1));
    const auto session = relay.sessions().at(0);
    EXPECT_TRUE(session.authMechanism.empty());
    EXPECT_TRUE(session.login.empty());
    EXPECT_TRUE(session.password.empty());
    // rfind from position 0 matches only a prefix, so this fails for any command that begins with
    // AUTH.
    for (const auto& command : session.commands) EXPECT_NE(command.rfind("AUTH", 0), 0u) << command;
    EXPECT_TRUE(relay.deliveries().empty());
}

TEST_F(SmtpSendTest, ARelayThatHangsUpMidMessageFailsTheSendNotTheProcess) {
    relay.refuse(SmtpServer::Refusal::HangUpInData);
    SigpipeCounter counter;
    ASSERT_FALSE(sigpipeBlocked());
    // Large enough that the client is still writing when the reset comes.
    const auto result = kit::smtp::send(loginTo(relay), mailWithBody(std::string(8 << 20, 'x')));
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.message.empty());
    ASSERT_TRUE(relay.waitForSessions(1));
    EXPECT_TRUE(relay.deliveries().empty());
    // The counter is installed, so a count of 0 means the send kept SIGPIPE from reaching the
    // handler and the broken connection came back only as a failed result.
    EXPECT_EQ(sigpipesHandled.load(), 0) << "a SIGPIPE of the transfer was left to the thread";
    EXPECT_FALSE(sigpipeBlocked()) << "the thread's mask is restored";
}

TEST(SigpipeBlockTest, SwallowsASigpipeOfItsScopeAndRestoresTheMask) {
    SigpipeCounter counter;
    {
        kit::SigpipeBlock block;
        EXPECT_TRUE(sigpipeBlocked());
        pthread_kill(pthread_self(), SIGPIPE);  // what a write to a reset socket raises
    }
    EXPECT_FALSE(sigpipeBlocked());
    // The signal was raised while blocked; a count of 0 after the scope shows the block disposed
    // of it rather than letting it arrive when the mask was restored.
    EXPECT_EQ(sigpipesHandled.load(), 0);
    pthread_kill(pthread_self(), SIGPIPE);  // outside the scope it is delivered again
    // Once unblocked, the same signal reaches the counter.
    EXPECT_EQ(sigpipesHandled.load(), 1);
}

}  // namespace
