#pragma once
// Sending one mail through an SMTP relay (libcurl): EHLO, STARTTLS when the relay offers
// it, AUTH with the relay's mechanism, MAIL, RCPT, DATA, QUIT. Runs on the calling thread,
// with SIGPIPE blocked meanwhile (a relay that hangs up fails the send, not the process).
// The password never goes to the log, nor over a plain connection to another machine.
#include <string>
#include <string_view>
#include <vector>

namespace kit::smtp {

struct Part {
    std::string contentType;        // the header value as given (may be folded)
    std::string transferEncoding;   // "8bit", "base64", ...
    std::string disposition;        // empty: no Content-Disposition header
    std::string body;               // already encoded as transferEncoding says
};

struct Mail {
    std::string from;
    std::vector<std::string> to;
    std::string subject;
    std::vector<Part> parts;
};

enum class Security {
    IfOffered,  // STARTTLS when the relay offers it, else plain (no login elsewhere: see below)
    Required,   // STARTTLS or fail
};

struct Session {
    std::string host;
    int port = 25;
    bool authenticate = false;
    std::string login;
    std::string password;
    Security security = Security::IfOffered;
    double connectTimeOutSeconds = 30;
    double timeOutSeconds = 120;  // the whole session
};

struct Result {
    enum class Kind { None, ConnectionFailed, AuthenticationFailed, Refused, TimedOut, Tls, Other };
    Kind kind = Kind::None;
    int replyCode = 0;  // the relay's last reply code, when one came
    std::string message;
    bool ok() const { return kind == Kind::None; }
};

// A relay on this machine ("localhost", 127.0.0.0/8, ::1) may take a login in clear;
// any other name or address may not.
bool plainLoginAllowed(std::string_view host);
// The security a session runs with: a login to a relay elsewhere requires STARTTLS, so a
// relay that does not offer it never sees the credentials.
Security securityFor(const Session& session);

// The message text: headers, then a multipart/mixed body of the parts; lines end in CR LF.
// A Base64 body is wrapped at 76 characters. `boundary` empty: a random one.
std::string buildMessage(const Mail& mail, std::string boundary = {});

Result send(const Session& session, const Mail& mail);

}  // namespace kit::smtp
