#pragma once
// A loopback SMTP relay for tests: bound to 127.0.0.1 on a free port, one session at a
// time on its own thread. It offers AUTH PLAIN and LOGIN, checks the login when one is
// set, records every session (envelope, credentials, message) and can be told to refuse.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace razoz::test {

struct SmtpSession {
    std::string helo;
    std::string authMechanism;  // "PLAIN", "LOGIN" or empty
    std::string login;
    std::string password;
    bool authenticated = false;
    std::string mailFrom;
    std::vector<std::string> rcptTo;
    std::string data;       // the message as received, dot-stuffing undone
    bool delivered = false;  // DATA was accepted
    std::vector<std::string> commands;  // every command line as received (AUTH data masked)
};

class SmtpServer {
public:
    // HangUpInData: invites the message, then resets the connection without reading it.
    enum class Refusal { None, Greeting, Auth, Mail, Data, HangUpInData };

    SmtpServer();  // listening when it returns
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    int port() const { return port_; }
    // Sessions must log in with these (empty login: AUTH is offered but any login passes).
    void requireLogin(std::string login, std::string password);
    void refuse(Refusal at);

    std::vector<SmtpSession> sessions() const;
    std::vector<SmtpSession> deliveries() const;  // sessions whose DATA was accepted
    // Waits until this many sessions ended (false after `seconds` of test time).
    bool waitForSessions(size_t count, double seconds = 10) const;

    // A loopback port with nothing listening (a connection is refused).
    static int closedPort();

private:
    void serve();
    void session(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;  // guards everything below
    mutable std::condition_variable changed_;
    std::vector<SmtpSession> sessions_;
    std::string login_, password_;
    Refusal refusal_ = Refusal::None;
};

}  // namespace razoz::test
