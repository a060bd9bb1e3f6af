#include "tests/support/FixtureServer.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "kit/foundation/Settings.h"
#include "tests/support/TimeScale.h"

namespace razoz::test {
namespace {

// Sizes are compared first so std::equal never reads past b; the cast to unsigned char keeps
// tolower defined for bytes above 127.
bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool startsWithIgnoreCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

// An empty or all-whitespace string gives an empty result; " a \r\n" gives "a".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A result of -1 marks a character that is not a hex digit, and percentDecode then copies the '%'
// unchanged.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A header parameter value: quoted (with backslash escapes) or a bare token.
std::string unquote(const std::string& v) {
    // A backslash is dropped and the character after it is kept, except just before the closing
    // quote, where the backslash itself stays. For "a\"b" in quotes the result is a"b. A value
    // that is not wrapped in quotes is only trimmed.
    std::string t = trim(v);
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return t;
    std::string out;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i] == '\\' && i + 2 < t.size()) ++i;
        out += t[i];
    }
    return out;
}

// "form-data; name="a"; filename="b"" -> {"name": "a", "filename": "b"}
std::map<std::string, std::string> headerParameters(const std::string& value) {
    // Semicolons inside quotes do not split. The first piece (the disposition or media type) is
    // skipped, pieces without '=' are dropped, names are lowercased, and a repeated name keeps its
    // last value.
    std::map<std::string, std::string> out;
    std::vector<std::string> pieces;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A quote right after a backslash is escaped and does not toggle the quoted state.
        if (c == '"' && (i == 0 || value[i - 1] != '\\')) quoted = !quoted;
        if (c == ';' && !quoted) {
            pieces.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    pieces.push_back(cur);
    for (size_t i = 1; i < pieces.size(); ++i) {
        auto eq = pieces[i].find('=');
        if (eq == std::string::npos) continue;
        std::string name = trim(pieces[i].substr(0, eq));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        out[name] = unquote(pieces[i].substr(eq + 1));
    }
    return out;
}

void blockSigpipe() {
    // A client that gave up leaves a closed socket; writing to it must not end the test run.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

// ---- parsing helpers

std::string percentDecode(const std::string& text, bool plusIsSpace) {
    // A '%' without two hex digits after it is copied literally. With plusIsSpace, "a%2Fb+c"
    // becomes "a/b c". Decoded bytes can take any value, NUL included.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

// Empty pieces from "&&" or a trailing '&' are skipped, and a piece without '=' gets an empty
// value; order and duplicates are kept, so "a=1&&b" gives (a,1),(b,"").
std::vector<std::pair<std::string, std::string>> parseUrlEncoded(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t amp = text.find('&', pos);
        std::string piece = text.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            if (eq == std::string::npos)
                out.emplace_back(percentDecode(piece, true), "");
            else
                out.emplace_back(percentDecode(piece.substr(0, eq), true), percentDecode(piece.substr(eq + 1), true));
        }
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return out;
}

// Returns nullopt for an empty boundary, a missing first delimiter, a bad line break, unterminated
// headers or a part with no delimiter after it. It returns the parts gathered so far at a closing
// "--" or at the end of the body. For example, "--B\r\nContent-Disposition: form-data;
// name=\"a\"\r\n\r\nhi\r\n--B--" gives one part, a, whose data is "hi".
std::optional<std::vector<RecordedPart>> parseMultipart(const std::string& body, const std::string& boundary) {
    if (boundary.empty()) return std::nullopt;
    const std::string delimiter = "--" + boundary;
    std::vector<RecordedPart> parts;
    // Anything before the first delimiter is preamble.
    size_t pos = body.find(delimiter);
    if (pos == std::string::npos) return std::nullopt;
    // The first delimiter counts only at the very start or right after a CRLF; anywhere else it is
    // just text that contains the boundary.
    if (pos != 0 && (pos < 2 || body.compare(pos - 2, 2, "\r\n") != 0)) return std::nullopt;
    pos += delimiter.size();
    while (true) {
        if (body.compare(pos, 2, "--") == 0) return parts;  // closing delimiter
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
        if (pos == body.size()) return parts;  // a last delimiter without the closing "--"
        if (body.compare(pos, 2, "\r\n") != 0) return std::nullopt;
        pos += 2;
        if (pos == body.size()) return parts;

        RecordedPart part;
        size_t dataStart;
        // A blank line right after the delimiter means the part has no headers, and its data
        // starts there.
        if (body.compare(pos, 2, "\r\n") == 0) {
            dataStart = pos + 2;  // no headers
        } else {
            size_t headersEnd = body.find("\r\n\r\n", pos);
            if (headersEnd == std::string::npos) return std::nullopt;
            std::string headerBlock = body.substr(pos, headersEnd - pos);
            size_t lineStart = 0;
            // The header block stops short of the blank line, so its last line has no CRLF and
            // ends the loop through the npos branch.
            while (lineStart <= headerBlock.size()) {
                size_t lineEnd = headerBlock.find("\r\n", lineStart);
                std::string line = headerBlock.substr(lineStart, lineEnd == std::string::npos ? std::string::npos
                                                                                             : lineEnd - lineStart);
                auto colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string name = trim(line.substr(0, colon));
                    std::string value = trim(line.substr(colon + 1));
                    if (equalsIgnoreCase(name, "Content-Disposition")) {
                        auto params = headerParameters(value);
                        // A part without a name parameter gets an empty name.
                        part.name = params["name"];
                        // hasFileName tells filename="" apart from no filename, so an empty upload
                        // still counts as a file and stays out of formFields.
                        if (auto f = params.find("filename"); f != params.end()) {
                            part.fileName = f->second;
                            part.hasFileName = true;
                        }
                    } else if (equalsIgnoreCase(name, "Content-Type")) {
                        part.contentType = value;
                    }
                }
                if (lineEnd == std::string::npos) break;
                lineStart = lineEnd + 2;
            }
            dataStart = headersEnd + 4;
        }
        // The CRLF before the next delimiter belongs to that delimiter, so it is not part of the
        // data.
        size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string::npos) return std::nullopt;
        part.data = body.substr(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        // Moves just past the next delimiter, where the loop checks for the closing "--" or a line
        // break.
        pos = next + 2 + delimiter.size();
    }
}

// ---- recorded request

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    // Header names match without regard to case, while param, field and part match
    // case-sensitively; each lookup returns the first match.
    for (const auto& [n, v] : headers)
        if (equalsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::param(const std::string& name) const {
    for (const auto& [n, v] : queryParams)
        if (n == name) return v;
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::field(const std::string& name) const {
    for (const auto& [n, v] : formFields)
        if (n == name) return v;
    return std::nullopt;
}

// The pointer points into parts and is valid only while this request lives and parts is unchanged.
const RecordedPart* RecordedRequest::part(const std::string& name) const {
    for (const auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// ---- canned replies

CannedReply CannedReply::text(std::string body, int status) {
    CannedReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

CannedReply CannedReply::xml(std::string body, int status) {
    CannedReply r = text(std::move(body), status);
    r.contentType = "text/xml; charset=utf-8";
    return r;
}

CannedReply CannedReply::json(std::string body, int status) {
    CannedReply r = text(std::move(body), status);
    r.contentType = "application/json; charset=utf-8";
    return r;
}

CannedReply CannedReply::redirect(std::string location, int status) {
    return text("", status).withHeader("Location", std::move(location));
}

// Each modifier copies *this and changes only its own fields, so one base reply can be reused for
// several variants and calls can be chained.
CannedReply CannedReply::delayed(double seconds) const {
    CannedReply r = *this;
    r.delaySeconds = seconds;
    return r;
}

// This has no effect once the reply is chunked, because serve checks chunked before cutAfter.
CannedReply CannedReply::cut(size_t bytesSent) const {
    CannedReply r = *this;
    r.cutAfter = bytesSent;
    return r;
}

CannedReply CannedReply::inChunks() const {
    CannedReply r = *this;
    r.chunked = true;
    return r;
}

// Implies chunking: serve sends the body again and again in 64 KiB steps until the client hangs up
// or the server stops.
CannedReply CannedReply::repeatedForever() const {
    CannedReply r = inChunks();
    r.endless = true;
    return r;
}

// Each pause runs through waitFor, so it is scaled and ends early when the server is being
// destroyed.
CannedReply CannedReply::dribbled(size_t bytesPerChunk, double secondsBetween) const {
    CannedReply r = inChunks();
    r.dribbleBytes = bytesPerChunk;
    r.dribbleSeconds = secondsBetween;
    return r;
}

// Appends, so an earlier header with the same name stays in the list.
CannedReply CannedReply::withHeader(std::string name, std::string value) const {
    CannedReply r = *this;
    r.headers.emplace_back(std::move(name), std::move(value));
    return r;
}

CannedReply CannedReply::withContentType(std::string type) const {
    CannedReply r = *this;
    r.contentType = std::move(type);
    return r;
}

// ---- server

FixtureServer::FixtureServer() : server_(std::make_unique<httplib::Server>()) {
    // Builds the record, stores it and updates the in-flight counts, picks the reply, and only
    // then fills the httplib response.
    auto serve = [this](const httplib::Request& req, httplib::Response& res, std::string body) {
        RecordedRequest rec;
        rec.method = req.method;
        rec.target = req.target;
        // The path is the target up to '?' and is what routes are matched against; the text after
        // '?' becomes the query.
        auto q = req.target.find('?');
        rec.path = req.target.substr(0, q);
        if (q != std::string::npos) rec.query = req.target.substr(q + 1);
        rec.queryParams = parseUrlEncoded(rec.query);
        for (const auto& [name, value] : req.headers) rec.headers.emplace_back(name, value);
        rec.body = std::move(body);
        const std::string contentType = rec.header("Content-Type").value_or("");
        // Only the Content-Type decides how the body is parsed. Multipart parts without a filename
        // are also listed as form fields, url-encoded bodies become form fields, and any other
        // body is kept raw only.
        if (startsWithIgnoreCase(contentType, "multipart/form-data")) {
            auto params = headerParameters(contentType);
            // If the body fails to parse, multipartParsed stays false and parts stays empty, so a
            // test can tell a malformed form from an empty one.
            if (auto parts = parseMultipart(rec.body, params["boundary"])) {
                rec.parts = std::move(*parts);
                rec.multipartParsed = true;
                for (const auto& p : rec.parts)
                    if (!p.hasFileName) rec.formFields.emplace_back(p.name, p.data);
            }
        } else if (startsWithIgnoreCase(contentType, "application/x-www-form-urlencoded")) {
            rec.formFields = parseUrlEncoded(rec.body);
        }

        {
            // The request is recorded before its reply is chosen, so a slow handler or a delayed
            // reply already shows up in requests().
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(rec);
            ++inFlight_;
            maxInFlight_ = std::max(maxInFlight_, inFlight_);
        }
        CannedReply reply = replyFor(rec);
        if (reply.delaySeconds > 0) waitFor(reply.delaySeconds);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // inFlight covers choosing the reply and its delay, but not writing the body.
            --inFlight_;
        }

        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        if (reply.chunked) {
            // The step is dribbleBytes when set, otherwise 64 KiB for endless replies and 4 KiB
            // for the rest.
            const size_t step = reply.dribbleBytes ? reply.dribbleBytes : (reply.endless ? 65536 : 4096);
            res.set_chunked_content_provider(
                reply.contentType, [this, payload = reply.body, step, endless = reply.endless,
                                    pause = reply.dribbleSeconds](size_t offset, httplib::DataSink& sink) {
                    // offset counts the bytes already sent. An empty payload ends at once even
                    // when endless, which also keeps the modulo below from dividing by zero.
                    if (payload.empty() || (!endless && offset >= payload.size())) {
                        sink.done();
                        return true;
                    }
                    if (pause > 0 && waitFor(pause)) return false;  // the server stops
                    // Wrapping by the payload size repeats the body: a 10-byte body with step 4
                    // writes 4, 4 and 2 bytes, and offset 10 then starts again at 0.
                    const size_t at = offset % payload.size();
                    // A write that fails means the client hung up: the reply ends there.
                    return sink.write(payload.data() + at, std::min(step, payload.size() - at));
                });
        } else if (reply.cutAfter) {
            // The declared length is the full body but only the first cut bytes are written. With
            // a 100-byte body cut at 30, the client is promised 100 bytes and receives 30 before
            // the connection closes.
            const size_t cut = std::min(*reply.cutAfter, reply.body.size());
            res.set_content_provider(
                reply.body.size(), reply.contentType,
                [payload = reply.body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset < cut) sink.write(payload.data() + offset, cut - offset);
                    return false;  // stop short: the connection closes
                });
        } else {
            res.set_content(reply.body, reply.contentType);
        }
    };

    // Used for requests whose body httplib has already read into req.body.
    httplib::Server::Handler plain = [serve](const httplib::Request& req, httplib::Response& res) {
        serve(req, res, req.body);
    };
    httplib::Server::HandlerWithContentReader withBody = [serve](const httplib::Request& req, httplib::Response& res,
                                                                  const httplib::ContentReader& reader) {
        // The raw bytes are read here, also for multipart bodies (which httplib would parse, and
        // refuse when a form it does not know arrives): its reader looks at the Content-Type.
        auto& mutableReq = const_cast<httplib::Request&>(req);
        const std::string contentType = req.get_header_value("Content-Type");
        const bool multipart = req.is_multipart_form_data();
        // With the header removed, the reader hands over the raw bytes; it is put back before
        // serve, so the record and the boundary lookup both see it.
        if (multipart) mutableReq.headers.erase("Content-Type");
        std::string body;
        reader([&body](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        if (multipart) mutableReq.headers.emplace("Content-Type", contentType);
        serve(req, res, std::move(body));
    };
    const std::string any = ".*";
    server_->Get(any, plain);
    // Both forms are registered for methods that may carry a body, and either way serve receives
    // the body bytes.
    server_->Post(any, plain);
    server_->Post(any, withBody);
    server_->Put(any, plain);
    server_->Put(any, withBody);
    server_->Patch(any, plain);
    server_->Patch(any, withBody);
    server_->Delete(any, plain);
    server_->Delete(any, withBody);
    server_->Options(any, plain);
    server_->set_keep_alive_timeout(1);

    // Binding before the thread starts means port_ is known when the constructor returns; a failed
    // bind throws instead of leaving a dead server.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fixture server: cannot bind 127.0.0.1");
    thread_ = std::thread([this] {
        blockSigpipe();  // the serving threads start from here and inherit the mask
        server_->listen_after_bind();
    });
    // Polls every millisecond, for up to a scaled ten seconds, until the server reports it is
    // running, so requests sent right after construction are answered.
    const auto deadline = std::chrono::steady_clock::now() + scaled(10);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("fixture server did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// stopping_ is set under the lock and every waitFor is woken, so delays and dribbles end and
// return before the server stops and the listening thread is joined.
FixtureServer::~FixtureServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string FixtureServer::hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string FixtureServer::url(const std::string& target) const { return "http://" + hostAndPort() + target; }

void FixtureServer::route(const std::string& method, const std::string& path, CannedReply reply) {
    route(method, path, std::vector<CannedReply>{std::move(reply)});
}

// Replaces any earlier list or handler for the same method and path, along with its position in
// the list.
void FixtureServer::route(const std::string& method, const std::string& path, std::vector<CannedReply> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    Route r;
    r.replies = std::move(replies);
    routes_[{method, path}] = std::move(r);
}

void FixtureServer::handle(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    Route r;
    r.handler = std::move(handler);
    routes_[{method, path}] = std::move(r);
}

void FixtureServer::fallback(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    fallback_ = std::move(handler);
}

void FixtureServer::removeRoute(const std::string& method, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_.erase({method, path});
}

CannedReply FixtureServer::replyFor(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = routes_.find({request.method, request.path});
        // A HEAD request with no route of its own is answered by the GET route for the path.
        if (it == routes_.end() && request.method == "HEAD") it = routes_.find({"GET", request.path});
        // A route registered with the method "*" answers any method on its path.
        if (it == routes_.end()) it = routes_.find({"*", request.path});
        if (it == routes_.end()) {
            if (!fallback_) return CannedReply::text("not found", 404);
            handler = fallback_;
        } else {
            Route& r = it->second;
            if (!r.handler) {
                // A route with an empty list answers 204 with an empty body.
                if (r.replies.empty()) return CannedReply::text("", 204);
                // Each request takes the next reply and the last one repeats: with three replies,
                // requests get 0, 1, 2, 2, 2.
                const size_t i = std::min(r.next, r.replies.size() - 1);
                ++r.next;
                return r.replies[i];
            }
            handler = r.handler;
        }
    }
    // The handler is copied while the lock is held, so routes can change while it runs.
    return handler(request);  // outside the lock: a handler may take its time
}

bool FixtureServer::waitFor(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns true only when woken by the destructor and false after the scaled timeout.
    return stopCv_.wait_for(lock, scaled(seconds), [this] { return stopping_; });
}

// Returns a copy, so the list stays stable while the server keeps recording.
std::vector<RecordedRequest> FixtureServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> FixtureServer::requestsTo(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

std::optional<RecordedRequest> FixtureServer::lastRequest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (requests_.empty()) return std::nullopt;
    return requests_.back();
}

size_t FixtureServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

size_t FixtureServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(
        std::count_if(requests_.begin(), requests_.end(), [&](const RecordedRequest& r) { return r.path == path; }));
}

void FixtureServer::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
    // The peak restarts from the requests still in flight, not from zero, so a later peak still
    // counts them.
    maxInFlight_ = inFlight_;
}

int FixtureServer::inFlight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_;
}

int FixtureServer::maxInFlight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxInFlight_;
}

void pointSettingsAt(const FixtureServer& server) {
    auto& settings = kit::Settings::shared();
    const std::string host = server.hostAndPort();
    for (const char* key : {kit::Settings::kApiHostWifi, kit::Settings::kApiHostCellular, kit::Settings::kWebHost,
                            kit::Settings::kFeedbackHost, kit::Settings::kMaterialHost, kit::Settings::kIconHost,
                            kit::Settings::kStatisticsHost})
        settings.set(key, host);
    // The posting hosts carry their scheme.
    for (const char* key : {kit::Settings::kUploadHost, kit::Settings::kDevoHost, kit::Settings::kTencentHost,
                            kit::Settings::kRenrenHost, kit::Settings::kQzoneHost})
        settings.set(key, server.url(""));
    // The material packs' own hosts (the request utility registers them), with their scheme.
    for (const char* key : {"albumUploadHost", "freeCollageHost"}) settings.set(key, server.url(""));
}

}  // namespace razoz::test
