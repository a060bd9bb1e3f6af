/*
 * Sends one mail with libcurl's easy interface. buildMessage makes the multipart text with CR LF
 * line ends, readBody feeds it to curl as the upload, and the recipients become curl's RCPT list.
 * securityFor turns an authenticated session to a non-loopback host into required STARTTLS. kindOf
 * maps curl's error codes to Result kinds, and the reply code can refine the kind. Header helpers
 * strip line breaks and turn a non-ASCII subject into an encoded word.
 */
#include "kit/net/Smtp.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Log.h"
#include "kit/net/SigpipeBlock.h"

namespace kit::smtp {
namespace {

bool isAscii(const std::string& text) {
    // The test is byte by byte. Any byte of 0x80 or above, such as one from a UTF-8 sequence,
    // makes the text non-ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Header values must not carry a bare line break (it would start a new header).
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

std::string encodedHeader(const std::string& text) {
    std::string line = oneLine(text);
    if (isAscii(line)) return line;
    // The whole subject becomes one UTF-8 Base64 encoded word, with no splitting into several
    // words.
    return "=?UTF-8?B?" + Digest::base64Encode(line) + "?=";
}

// Bare LF or CR become CR LF, as SMTP wants.
std::string crlfLines(const std::string& text) {
    std::string out;
    // The reserve allows one extra character per 32 for added line breaks.
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // A CR LF pair is copied once, not doubled: "a\r\nb" stays "a\r\nb", while "a\rb"
            // becomes "a\r\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string wrapBase64(const std::string& text) {
    std::string compact;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ') compact += c;
    std::string out;
    for (size_t i = 0; i < compact.size(); i += 76) {
        out += compact.substr(i, 76);
        out += "\r\n";
    }
    return out;
}

bool equalsIgnoreCase(const std::string& a, const char* b) {
    // The lengths are compared first, so std::equal reads exactly a.size() characters of b.
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void ensureCurl() {
    static std::once_flag once;
    // curl_global_init runs once per process, and call_once makes concurrent first sends wait for
    // it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload {
    const std::string* text;
    size_t offset = 0;
};

size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const size_t room = size * count;
    // When all of the text has gone, left is 0 and the return of 0 tells curl the upload is
    // complete.
    const size_t left = up->text->size() - up->offset;
    const size_t n = std::min(room, left);
    std::memcpy(buffer, up->text->data() + up->offset, n);
    up->offset += n;
    return n;
}

// Returning the full size tells curl the reply data was consumed; any smaller value would abort
// the transfer.
size_t dropReply(char*, size_t size, size_t count, void*) { return size * count; }

struct Slist {
    curl_slist* list = nullptr;
    // The list is freed when the Slist goes out of scope, which in send is after
    // curl_easy_cleanup, so it outlives the transfer.
    ~Slist() { curl_slist_free_all(list); }
    void add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

Result::Kind kindOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_URL_MALFORMAT:
            return Result::Kind::ConnectionFailed;
        case CURLE_LOGIN_DENIED:
            return Result::Kind::AuthenticationFailed;
        case CURLE_OPERATION_TIMEDOUT:
            return Result::Kind::TimedOut;
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return Result::Kind::Tls;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_SEND_FAIL_REWIND:
        case CURLE_QUOTE_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return Result::Kind::Refused;
        default:
            // Unlisted codes give Other; send may still turn that into Refused from the reply
            // code.
            return Result::Kind::Other;
    }
}

}  // namespace

bool plainLoginAllowed(std::string_view host) {
    std::string name(host);
    // An IPv6 literal in brackets is unwrapped, so "[::1]" is tested as "::1". The size check
    // leaves "[]" alone.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (equalsIgnoreCase(name, "localhost")) return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, name.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    // Names other than "localhost" are not resolved, so a host name that points at a loopback
    // address still gets false.
    return false;
}

Security securityFor(const Session& session) {
    // Only authenticated sessions to other hosts are forced to Required. Every other session keeps
    // the security it asked for.
    if (session.authenticate && !plainLoginAllowed(session.host)) return Security::Required;
    return session.security;
}

std::string buildMessage(const Mail& mail, std::string boundary) {
    if (boundary.empty()) boundary = "=_Part_" + Digest::uuid();
    std::string to;
    for (const auto& r : mail.to) to += (to.empty() ? "" : ", ") + oneLine(r);
    std::string m;
    m += "Date: " + DateText::format(Clock::nowSeconds(), "EEE, dd MMM yyyy HH:mm:ss Z") + "\r\n";
    m += "From: " + oneLine(mail.from) + "\r\n";
    m += "To: " + to + "\r\n";
    m += "Subject: " + encodedHeader(mail.subject) + "\r\n";
    m += "Message-ID: <" + Digest::uuid() + "@razoz>\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    m += "\r\n";
    for (const Part& p : mail.parts) {
        m += "--" + boundary + "\r\n";
        // contentType and disposition go in as given, so a folded value keeps its own line breaks.
        m += "Content-Type: " + p.contentType + "\r\n";
        if (!p.transferEncoding.empty()) m += "Content-Transfer-Encoding: " + oneLine(p.transferEncoding) + "\r\n";
        if (!p.disposition.empty()) m += "Content-Disposition: " + p.disposition + "\r\n";
        m += "\r\n";
        // "base64" is matched in any case. Every other encoding only has its line ends normalized
        // to CR LF.
        std::string body = equalsIgnoreCase(p.transferEncoding, "base64") ? wrapBase64(p.body) : crlfLines(p.body);
        m += body;
        // This puts the next boundary line on a line of its own. An empty body gets a bare CR LF.
        if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0) m += "\r\n";
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

Result send(const Session& session, const Mail& mail) {
    ensureCurl();
    // The block stays in place until send returns, so it covers curl_easy_perform.
    SigpipeBlock sigpipe;
    Result result;
    CURL* easy = curl_easy_init();
    if (!easy) {
        result.kind = Result::Kind::Other;
        result.message = "cannot make a transfer";
        return result;
    }
    // upload points into text, so text must outlive curl_easy_perform.
    const std::string text = buildMessage(mail);
    Upload upload{&text, 0};
    Slist recipients;
    for (const auto& r : mail.to) recipients.add("<" + oneLine(r) + ">");
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const std::string url = "smtp://" + session.host + ":" + std::to_string(session.port);
    const std::string from = "<" + oneLine(mail.from) + ">";

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp");
    // With NOSIGNAL, curl uses no signals for its timeouts, which matters when several threads
    // send at once. NOPROXY "*" stops proxy settings from the environment from applying.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    const Security security = securityFor(session);
    if (security != session.security)
        Log::info("mail to " + session.host + ": the login goes over TLS only; STARTTLS required");
    // CURLUSESSL_ALL fails the send when STARTTLS cannot be done; CURLUSESSL_TRY falls back to
    // plain text.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, security == Security::Required ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients.list);
    if (session.authenticate) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, session.login.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, session.password.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &readBody);
    curl_easy_setopt(easy, CURLOPT_READDATA, &upload);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &dropReply);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(session.connectTimeOutSeconds * 1000));
    // Seconds become milliseconds, so the 120 second default becomes 120000 and 1.5 becomes 1500.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(session.timeOutSeconds * 1000));

    const CURLcode code = curl_easy_perform(easy);
    long reply = 0;
    // The reply code must be read before curl_easy_cleanup frees the handle.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_cleanup(easy);

    result.replyCode = static_cast<int>(reply);
    if (code != CURLE_OK) {
        result.kind = kindOf(code);
        result.message = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
        // Example: an Other error with a 550 reply is reported as Refused.
        if (result.kind == Result::Kind::Other && reply >= 400) result.kind = Result::Kind::Refused;
        Log::warning("mail to " + session.host + ":" + std::to_string(session.port) + " failed: " + result.message);
    }
    // On CURLE_OK the kind stays None, and replyCode still holds the relay's last reply.
    return result;
}

}  // namespace kit::smtp
