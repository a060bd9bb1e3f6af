/*
 * Runs a small SMTP relay on a loopback port for tests: the constructor binds and starts an accept
 * thread, which gives each connection its own worker running one session. A session reads commands
 * line by line, answers EHLO, HELO, AUTH PLAIN and LOGIN, MAIL, RCPT, DATA, RSET, NOOP and QUIT,
 * and appends what it saw as an SmtpSession when the connection ends. Expected credentials and the
 * refusal point are copied at session start under mutex_, so changing them affects only later
 * connections. The destructor sets stopping_, which the accept loop and every line reader check,
 * then joins all threads.
 */
#include "tests/support/SmtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "kit/foundation/Digest.h"
#include "tests/support/TimeScale.h"

namespace razoz::test {
namespace {

// Reads CR LF lines from a socket, giving up when the server stops or the peer is silent.
class LineReader {
public:
    // Buffers received bytes and hands out one line at a time; the stopping flag is the server's
    // own, read between polls.
    LineReader(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

    std::optional<std::string> next() {
        // With timeScale 1 this is 100 turns, so ten seconds without bytes ends the wait; a scale
        // of 2 allows twenty.
        const int silence = int(100 * timeScale());  // turns of 0.1 s
        for (int idle = 0; idle < silence;) {
            auto end = buffer_.find('\n');
            // A complete buffered line is returned before reading more, so several lines from one
            // recv come out one by one, each without its newline and trailing CR.
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
            if (stopping_) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            int ready = ::poll(&p, 1, 100);
            if (ready == 0) {
                ++idle;  // ten seconds of silence (test time) ends the session
                continue;
            }
            if (ready < 0) return std::nullopt;
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            // Zero means the peer closed, negative a receive error; either ends reading for the
            // session.
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
            idle = 0;
        }
        return std::nullopt;
    }

private:
    int fd_;
    const std::atomic<bool>& stopping_;
    std::string buffer_;
};

void sendText(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a failed send just stops, leaving
        // the rest unsent.
        ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string decode64(const std::string& text) { return kit::Digest::base64Decode(text).value_or(""); }

// "<a@b>" → "a@b" from "MAIL FROM:<a@b> SIZE=12".
std::string address(const std::string& line) {
    // For "MAIL FROM:<a@b> SIZE=12" open is 10 and close 14, giving substr(11, 3); without both
    // brackets the result is empty.
    auto open = line.find('<');
    auto close = line.find('>', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return line.substr(open + 1, close - open - 1);
}

}  // namespace

SmtpServer::SmtpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

SmtpServer::~SmtpServer() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

// Binds to a kernel-chosen port and closes it without listening, so the number returned has no
// listener behind it.
int SmtpServer::closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);  // bound, never listened: nothing answers there now
    return ntohs(addr.sin_port);
}

void SmtpServer::requireLogin(std::string login, std::string password) {
    std::lock_guard<std::mutex> lock(mutex_);
    login_ = std::move(login);
    password_ = std::move(password);
}

void SmtpServer::refuse(Refusal at) {
    std::lock_guard<std::mutex> lock(mutex_);
    refusal_ = at;
}

std::vector<SmtpSession> SmtpServer::sessions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessions_;
}

std::vector<SmtpSession> SmtpServer::deliveries() const {
    std::vector<SmtpSession> out;
    // sessions() copies the list under the lock once; filtering happens on that copy.
    for (auto& s : sessions())
        if (s.delivered) out.push_back(s);
    return out;
}

bool SmtpServer::waitForSessions(size_t count, double seconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // finish() notifies changed_ after each append, which wakes this wait; the seconds are scaled
    // by the test time factor.
    return changed_.wait_for(lock, scaled(seconds), [&] { return sessions_.size() >= count; });
}

void SmtpServer::serve() {
    std::vector<std::thread> workers;
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms poll keeps the loop checking stopping_ instead of blocking in accept.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Workers are joined only when the loop ends, so every session has finished before the
        // destructor closes the listener.
        workers.emplace_back([this, fd] {
            session(fd);
            ::close(fd);
        });
    }
    for (auto& w : workers) w.join();
}

void SmtpServer::session(int fd) {
    SmtpSession s;
    std::string login, password;
    Refusal refusal;
    {
        // A snapshot, so a test changing these settings mid-session does not alter this
        // conversation.
        std::lock_guard<std::mutex> lock(mutex_);
        login = login_;
        password = password_;
        refusal = refusal_;
    }
    // Runs once per connection, including a refused greeting, so waitForSessions counts every
    // connection.
    auto finish = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        sessions_.push_back(s);
        changed_.notify_all();
    };
    LineReader reader(fd, stopping_);
    if (refusal == Refusal::Greeting) {
        sendText(fd, "554 5.3.2 no service here\r\n");
        finish();
        return;
    }
    sendText(fd, "220 127.0.0.1 ESMTP test relay\r\n");

    auto checkLogin = [&](const std::string& user, const std::string& pass) {
        s.login = user;
        s.password = pass;
        // An empty expected login accepts any credentials; Refusal::Auth fails every attempt.
        const bool ok = refusal != Refusal::Auth && (login.empty() || (user == login && pass == password));
        s.authenticated = ok;
        sendText(fd, ok ? "235 2.7.0 Authentication successful\r\n" : "535 5.7.8 Authentication failed\r\n");
    };

    while (auto line = reader.next()) {
        // For "EHLO client" command is "EHLO" and arg "client"; a bare "DATA" has no space, so
        // command is the whole line and arg is empty.
        const std::string command = upper(line->substr(0, line->find(' ')));
        const std::string arg = line->size() > command.size() + 1 ? line->substr(command.size() + 1) : "";
        // The credentials of AUTH stay out of the record.
        s.commands.push_back(command == "AUTH" ? "AUTH " + upper(arg.substr(0, arg.find(' '))) : *line);
        if (command == "EHLO") {
            s.helo = arg;
            sendText(fd, "250-127.0.0.1\r\n250-AUTH PLAIN LOGIN\r\n250-8BITMIME\r\n250 SIZE 10485760\r\n");
        } else if (command == "HELO") {
            s.helo = arg;
            sendText(fd, "250 127.0.0.1\r\n");
        } else if (command == "AUTH") {
            const std::string rest = arg;
            const std::string mech = upper(rest.substr(0, rest.find(' ')));
            std::string initial = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
            s.authMechanism = mech;
            if (mech == "PLAIN") {
                if (initial.empty()) {
                    sendText(fd, "334 \r\n");
                    auto reply = reader.next();
                    if (!reply) break;
                    initial = *reply;
                }
                // For "\0bob\0pw" first is 0 and second 4, giving user "bob" and password "pw";
                // without a second separator the reply is 501 and the session goes on.
                const std::string plain = decode64(initial);  // authzid \0 user \0 password
                auto first = plain.find('\0');
                auto second = first == std::string::npos ? std::string::npos : plain.find('\0', first + 1);
                if (second == std::string::npos) {
                    sendText(fd, "501 5.5.2 malformed\r\n");
                    continue;
                }
                checkLogin(plain.substr(first + 1, second - first - 1), plain.substr(second + 1));
            } else if (mech == "LOGIN") {
                // LOGIN may carry the user name after the mechanism; otherwise it is asked for,
                // and the password is always asked for.
                std::string user = initial.empty() ? "" : decode64(initial);
                if (initial.empty()) {
                    sendText(fd, "334 VXNlcm5hbWU6\r\n");
                    auto reply = reader.next();
                    if (!reply) break;
                    user = decode64(*reply);
                }
                sendText(fd, "334 UGFzc3dvcmQ6\r\n");
                auto reply = reader.next();
                if (!reply) break;
                checkLogin(user, decode64(*reply));
            } else {
                sendText(fd, "504 5.5.4 mechanism not supported\r\n");
            }
        } else if (command == "MAIL") {
            if (refusal == Refusal::Mail) {
                sendText(fd, "550 5.7.1 sender refused\r\n");
            } else if (!login.empty() && !s.authenticated) {
                sendText(fd, "530 5.7.0 Authentication required\r\n");
            } else {
                s.mailFrom = address(*line);
                sendText(fd, "250 2.1.0 OK\r\n");
            }
        } else if (command == "RCPT") {
            // Recipients are accepted without any check that MAIL came first.
            s.rcptTo.push_back(address(*line));
            sendText(fd, "250 2.1.5 OK\r\n");
        } else if (command == "DATA") {
            sendText(fd, "354 End data with <CR><LF>.<CR><LF>\r\n");
            if (refusal == Refusal::HangUpInData) {
                // Closing with linger 0 resets the connection: the sender's next write fails.
                linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                break;
            }
            std::string data;
            bool ended = false;
            while (auto l = reader.next()) {
                if (*l == ".") {
                    ended = true;
                    break;
                }
                // A line starting with ".." loses one dot and each line is stored with CR LF, so
                // "..x" adds ".x\r\n" to the data.
                data += (l->rfind("..", 0) == 0 ? l->substr(1) : *l) + "\r\n";
            }
            // A connection lost or silent before the final dot records no data and ends the
            // session.
            if (!ended) break;
            s.data = data;
            // The message stays in s.data even when refused, but only an accepted one marks
            // delivered.
            if (refusal == Refusal::Data) {
                sendText(fd, "554 5.6.0 message refused\r\n");
            } else {
                s.delivered = true;
                sendText(fd, "250 2.0.0 OK queued\r\n");
            }
        } else if (command == "RSET" || command == "NOOP") {
            sendText(fd, "250 2.0.0 OK\r\n");
        } else if (command == "QUIT") {
            sendText(fd, "221 2.0.0 Bye\r\n");
            break;
        } else {
            sendText(fd, "502 5.5.2 command not recognised\r\n");
        }
    }
    finish();
}

}  // namespace razoz::test
