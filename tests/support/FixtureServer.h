#pragma once
// A loopback HTTP server for tests: bound to 127.0.0.1 on a free port, served from its own
// threads. Routes answer by method and path with canned replies or a handler; every request
// is recorded for assertions. Unknown routes answer 404, or go to the fallback handler.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace razoz::test {

struct RecordedPart {
    std::string name;
    std::string fileName;  // empty for a plain field
    bool hasFileName = false;
    std::string contentType;
    std::string data;
};

struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // raw, as sent
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> queryParams;  // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;      // sorted by name
    std::string body;                                              // raw bytes
    // URL-encoded bodies and the plain fields of multipart ones, decoded, in order.
    std::vector<std::pair<std::string, std::string>> formFields;
    std::vector<RecordedPart> parts;  // every multipart part, in order
    bool multipartParsed = false;     // the body was multipart and parsed cleanly

    std::optional<std::string> header(const std::string& name) const;  // case-insensitive
    std::optional<std::string> param(const std::string& name) const;
    std::optional<std::string> field(const std::string& name) const;
    const RecordedPart* part(const std::string& name) const;
};

struct CannedReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    // Delays are test time (TimeScale.h): a slower build or machine stretches them as it does
    // every wait and time-out of the test, so their order holds.
    double delaySeconds = 0;  // before the reply starts
    // Declares the whole body's length but sends only this many bytes, then closes.
    std::optional<size_t> cutAfter;
    // Sent in chunks without a declared length (cutAfter does not apply).
    bool chunked = false;
    // Chunked, and the body is sent again and again until the client hangs up.
    bool endless = false;
    // Chunked, at most dribbleBytes per chunk with a pause of dribbleSeconds before each.
    size_t dribbleBytes = 0;
    double dribbleSeconds = 0;

    static CannedReply text(std::string body, int status = 200);
    static CannedReply xml(std::string body, int status = 200);
    static CannedReply json(std::string body, int status = 200);
    static CannedReply redirect(std::string location, int status = 302);
    // Copies with one thing changed, for chaining.
    CannedReply delayed(double seconds) const;
    CannedReply cut(size_t bytesSent) const;
    CannedReply inChunks() const;
    CannedReply repeatedForever() const;
    CannedReply dribbled(size_t bytesPerChunk, double secondsBetween) const;
    CannedReply withHeader(std::string name, std::string value) const;
    CannedReply withContentType(std::string type) const;
};

class FixtureServer {
public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    FixtureServer();  // listening when it returns
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    int port() const { return port_; }
    std::string hostAndPort() const;                  // "127.0.0.1:<port>"
    std::string url(const std::string& target) const;  // "http://127.0.0.1:<port>" + target

    // Replaces the route of method + path (path without query; method "*" matches any).
    void route(const std::string& method, const std::string& path, CannedReply reply);
    // Replies in turn, one per request; the last one repeats.
    void route(const std::string& method, const std::string& path, std::vector<CannedReply> replies);
    void handle(const std::string& method, const std::string& path, Handler handler);
    void removeRoute(const std::string& method, const std::string& path);
    // Answers every request no route takes (a proxy in front of another server, say).
    void fallback(Handler handler);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    std::optional<RecordedRequest> lastRequest() const;
    size_t requestCount() const;
    size_t requestCount(const std::string& path) const;
    void clearRequests();

    // Requests being answered now, and the most at one time so far.
    int inFlight() const;
    int maxInFlight() const;

private:
    struct Route {
        std::vector<CannedReply> replies;
        size_t next = 0;
        Handler handler;
    };
    Handler fallback_;
    CannedReply replyFor(const RecordedRequest& request);
    // True when the server stops before the time is up.
    bool waitFor(double seconds);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;  // guards routes_, requests_, inFlight_, maxInFlight_, stopping_
    std::condition_variable stopCv_;
    std::map<std::pair<std::string, std::string>, Route> routes_;
    std::vector<RecordedRequest> requests_;
    int inFlight_ = 0;
    int maxInFlight_ = 0;
    bool stopping_ = false;
};

// Points every host of the settings (API Wi-Fi and cellular, web, feedback, material,
// statistics, upload and the outside networks) at the server.
void pointSettingsAt(const FixtureServer& server);

// Parsing helpers the server uses, open to tests.
std::string percentDecode(const std::string& text, bool plusIsSpace);
std::vector<std::pair<std::string, std::string>> parseUrlEncoded(const std::string& text);
// The parts of a multipart body; none when it does not follow the format.
std::optional<std::vector<RecordedPart>> parseMultipart(const std::string& body, const std::string& boundary);

}  // namespace razoz::test
