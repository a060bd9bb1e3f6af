/*
 * Runs HTTP requests through libcurl and hands their results back to the caller. An HttpRequest
 * holds what to send, the callbacks and the published result. runTransfer builds the body once,
 * then makes one HttpTransfer per attempt, and a time-out can cause a retry. That runs on the
 * calling thread for startSynchronous and on a worker for the asynchronous starts. Each transfer
 * drives curl's multi interface in its own loop, so it can check cancel, the idle limit and the
 * deadline between steps. finish publishes everything under resultMutex_ and posts deliverEnd to
 * the starting run loop. Callbacks sit under callbackMutex_, and the atomic cancelled_ is read by
 * the curl callbacks and by the loop.
 */
#include "kit/net/HttpRequest.h"

#include <curl/curl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/SigpipeBlock.h"
#include "kit/net/UrlEncoding.h"

namespace kit {
namespace {

using SteadyClock = std::chrono::steady_clock;

void ensureCurlInitialised() {
    // curl_global_init must run once before any handle is made and is not meant to race with other
    // threads, so each runTransfer calls this and only the first call does the work.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Lengths are compared first, then byte by byte. The unsigned char cast keeps std::tolower
    // defined for bytes above 127. For example, "content-type" matches "Content-Type".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Only the end loses CR and LF, because curl hands header lines over with their "\r\n". For
    // example, " 200 OK\r\n" becomes "200 OK".
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// Log lines name the address without its query or user part: those carry tokens and hashes.
std::string loggable(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    if (auto scheme = out.find("://"); scheme != std::string::npos) {
        auto hostStart = scheme + 3;
        auto at = out.find('@', hostStart);
        // An '@' only counts before the first '/' after the host, so one in the path stays. With
        // no '/' at all, find gives npos and any '@' counts.
        if (at != std::string::npos && at < out.find('/', hostStart)) out.erase(hostStart, at + 1 - hostStart);
    }
    return out;
}

std::string randomBoundary() {
    // Each thread has its own generator, so no lock is needed. The 24 random hex digits make it
    // unlikely that a part's bytes contain the boundary line.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "----RazozFormBoundary";
    for (int i = 0; i < 24; ++i) out += kDigits[rng() & 0xF];
    return out;
}

// A name inside a quoted Content-Disposition parameter: quotes and line breaks would end the
// parameter or the header, so they go in escaped form.
std::string quotedParameter(std::string_view s) {
    std::string out;
    for (char c : s) {
        // For example, the name a"b goes out as a%22b.
        if (c == '"') out += "%22";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else out += c;
    }
    return out;
}

std::string lastPathComponent(const std::string& path) {
    // For example, "/tmp/a.png" gives "a.png" and a name with no slash is returned whole. A path
    // ending in '/' gives an empty name.
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Owns the header list that curl reads through CURLOPT_HTTPHEADER, so it must outlive the easy
// handle's use. If an append fails, curl returns null and the old list is kept, dropping only that
// line.
struct CurlSlist {
    curl_slist* list = nullptr;
    ~CurlSlist() { curl_slist_free_all(list); }
    void add(const std::string& line) {
        if (auto* l = curl_slist_append(list, line.c_str())) list = l;
    }
};

// Groups curl's codes into the request's error kinds, and any code not listed is Other. The
// message is curl's text for the code, with the error buffer's detail added after a colon when
// that detail is non-empty and different.
HttpError errorFromCurl(CURLcode code, const char* detail) {
    using K = HttpError::Kind;
    K kind;
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            kind = K::BadUrl;
            break;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            kind = K::ConnectionFailed;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            kind = K::TimedOut;
            break;
        case CURLE_PARTIAL_FILE:
            kind = K::Truncated;
            break;
        case CURLE_FILESIZE_EXCEEDED:
            kind = K::TooLarge;
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            kind = K::Cancelled;
            break;
        case CURLE_READ_ERROR:
            kind = K::FileError;
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            kind = K::Tls;
            break;
        default:
            kind = K::Other;
            break;
    }
    std::string message = curl_easy_strerror(code);
    if (detail && *detail && message != detail) message += std::string(": ") + detail;
    return {kind, message};
}

}  // namespace

const char* toString(HttpError::Kind kind) {
    switch (kind) {
        case HttpError::Kind::None: return "none";
        case HttpError::Kind::BadUrl: return "bad URL";
        case HttpError::Kind::ConnectionFailed: return "connection failed";
        case HttpError::Kind::TimedOut: return "timed out";
        case HttpError::Kind::DeadlinePassed: return "deadline passed";
        case HttpError::Kind::Cancelled: return "cancelled";
        case HttpError::Kind::TooLarge: return "reply too large";
        case HttpError::Kind::Truncated: return "reply cut short";
        case HttpError::Kind::HttpStatus: return "HTTP error status";
        case HttpError::Kind::FileError: return "file error";
        case HttpError::Kind::Tls: return "TLS error";
        case HttpError::Kind::Other: return "error";
    }
    // Reached only for a value outside the listed enumerators.
    return "error";
}

// One attempt of a transfer: its curl handles and what the curl callbacks write to. Lives on
// the transfer's thread.
struct HttpTransfer {
    // How the transfer loop ended.
    enum class End { Done, Cancelled, IdleTimedOut, DeadlinePassed, Failed };

    HttpRequest* request = nullptr;
    bool synchronous = false;
    bool wantsChunks = false;

    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    CurlSlist headerList;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    CURLcode code = CURLE_OK;  // of a transfer that ended by itself
    std::string effectiveUrl;

    // Status of the latest reply line seen. It is reset on each "HTTP/" line, so after a redirect
    // it holds the final reply's status.
    int status = 0;
    std::string statusMessage;
    HttpRequest::Headers headers;
    // True between a status line and its blank line, so only the blank line that ends a header
    // block publishes the headers.
    bool inHeaderBlock = false;

    bool decided = false;  // where the body goes, fixed at its first byte
    bool toFile = false;
    std::string tempPath;
    FILE* file = nullptr;
    std::string body;
    // Body bytes accepted by onWrite, checked against maxDownloadBytes_ before each chunk is
    // added.
    uint64_t received = 0;
    // tooLarge and fileFailed are set before onWrite returns 0. curl then reports a generic write
    // error, and these tell outcome the real cause.
    bool tooLarge = false;
    bool fileFailed = false;

    // The deadline counts from here. lastActivity is moved by every header, body chunk or progress
    // change, and run compares it against the idle limit.
    SteadyClock::time_point started = SteadyClock::now();
    SteadyClock::time_point lastActivity = started;
    // The progress callback fires even while nothing moves, so only a change in these counts is
    // taken as activity.
    curl_off_t lastDown = 0, lastUp = 0;

    // Both flags are copied when the attempt starts, so later changes to the request do not alter
    // a running attempt.
    explicit HttpTransfer(HttpRequest& r)
        : request(&r), synchronous(r.synchronous_), wantsChunks(r.hasDataCallback_) {}
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    ~HttpTransfer() {
        // Handles go first so curl stops writing before the file is closed. After a successful
        // download, outcome has already cleared file and tempPath, so nothing is deleted.
        releaseHandles();
        discardFile();  // still here: the attempt did not succeed
    }

    // Handle set-up: false when curl cannot make one.
    bool setUp(const HttpRequest::Body& body, const std::string& method);
    // The transfer loop: runs until the transfer ends, is cancelled, or a limit trips.
    End run();
    // The attempt's result; on success a download's file takes its place.
    HttpError outcome(End end);
    // What the request publishes; the body only when the attempt did not fail.
    HttpRequest::Reply reply(const HttpError& result);

    void releaseHandles() {
        // The easy handle is detached from the multi before either is freed. Nulling both makes
        // the second call, from run and then the destructor, do nothing.
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (multi) curl_multi_cleanup(multi);
        if (easy) curl_easy_cleanup(easy);
        multi = nullptr;
        easy = nullptr;
    }

    void discardFile() {
        if (file) {
            std::fclose(file);
            file = nullptr;
        }
        if (!tempPath.empty()) {
            ::unlink(tempPath.c_str());
            tempPath.clear();
        }
    }

    bool openTempFile() {
        const std::string& dest = request->downloadPath_;
        // The temporary file sits next to the destination so that rename in outcome moves it
        // within one folder. For example, "/d/x.bin" gets "/d/x.bin.part-" plus six characters
        // mkstemp picks.
        std::string pattern = dest + ".part-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) return false;
        tempPath = pattern;
        file = ::fdopen(fd, "wb");
        // tempPath is already set at this point, so discardFile still unlinks the file mkstemp
        // made.
        if (!file) {
            ::close(fd);
            return false;
        }
        return true;
    }

    // curl calls this once per header line, including status lines and the blank line that ends a
    // block. Returning anything but n aborts the transfer.
    static size_t onHeader(char* data, size_t size, size_t count, void* userp) {
        auto* t = static_cast<HttpTransfer*>(userp);
        const size_t n = size * count;
        std::string_view line(data, n);
        t->lastActivity = SteadyClock::now();
        if (line.rfind("HTTP/", 0) == 0) {
            // A new reply (redirect, 100 Continue or the final one) starts over.
            t->headers.clear();
            t->inHeaderBlock = true;
            // For example, "HTTP/1.1 404 Not Found\r\n" gives status 404 and message "Not Found".
            // "HTTP/2 200\r\n" has no second space, so the whole rest trims to "200" and the
            // message stays empty.
            auto sp = line.find(' ');
            t->status = 0;
            t->statusMessage.clear();
            if (sp != std::string_view::npos) {
                auto rest = line.substr(sp + 1);
                auto sp2 = rest.find(' ');
                std::string code = trim(rest.substr(0, sp2));
                t->status = std::atoi(code.c_str());
                if (sp2 != std::string_view::npos) t->statusMessage = trim(rest.substr(sp2 + 1));
            }
        } else if (line == "\r\n" || line == "\n") {
            if (t->inHeaderBlock) {
                t->inHeaderBlock = false;
                // Published at the end of each block, so the status and headers can be read while
                // the body is still arriving. A later block, after a redirect, overwrites them.
                std::lock_guard<std::mutex> lock(t->request->resultMutex_);
                t->request->status_ = t->status;
                t->request->statusMessage_ = t->statusMessage;
                t->request->responseHeaders_ = t->headers;
            }
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            // Lines without a colon are skipped. Repeated names are all kept in order.
            t->headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        return n;
    }

    // Returning a count other than n makes curl abort the transfer, which is how cancel, the byte
    // cap and file failures stop it.
    static size_t onWrite(char* data, size_t size, size_t count, void* userp) {
        auto* t = static_cast<HttpTransfer*>(userp);
        const size_t n = size * count;
        t->lastActivity = SteadyClock::now();
        if (t->request->cancelled_.load()) return 0;
        const uint64_t cap = t->request->maxDownloadBytes_;
        // The check comes before the bytes are counted. For example, with a cap of 100, 90
        // received and a 20-byte chunk, 110 > 100 and the chunk is refused.
        if (t->received + n > cap) {
            t->tooLarge = true;
            return 0;
        }
        t->received += n;
        if (!t->decided) {
            t->decided = true;
            // Only a successful reply may replace the destination file.
            t->toFile = !t->request->downloadPath_.empty() && t->status >= 200 && t->status < 300;
            if (t->toFile && !t->openTempFile()) {
                t->fileFailed = true;
                return 0;
            }
        }
        if (t->toFile) {
            if (std::fwrite(data, 1, n, t->file) != n) {
                t->fileFailed = true;
                return 0;
            }
        } else if (!t->wantsChunks) {
            t->body.append(data, n);
        }
        if (t->wantsChunks) {
            if (t->synchronous) {
                // The callback is copied under the lock and called outside it, on this thread with
                // a view of curl's buffer. That lets it replace callbacks without deadlock. An
                // asynchronous request copies the chunk and posts it to the starting loop instead.
                HttpRequest::DataCallback cb;
                {
                    std::lock_guard<std::mutex> lock(t->request->callbackMutex_);
                    cb = t->request->onData_;
                }
                if (cb && !t->request->cancelled_.load()) cb(*t->request, std::string_view(data, n));
            } else {
                t->request->deliverData(std::string(data, n));
            }
        }
        return n;
    }

    static int onProgress(void* userp, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        auto* t = static_cast<HttpTransfer*>(userp);
        if (dlnow != t->lastDown || ulnow != t->lastUp) {
            t->lastDown = dlnow;
            t->lastUp = ulnow;
            t->lastActivity = SteadyClock::now();
        }
        // A nonzero return makes curl end with CURLE_ABORTED_BY_CALLBACK. This catches cancel
        // while no body bytes flow.
        return t->request->cancelled_.load() ? 1 : 0;
    }
};

// ---- HttpRequest

const char* HttpRequest::defaultUserAgent() { return "RazozKit/1.0"; }

// The boundary is fixed for the request's life, so every attempt sends the same multipart body.
HttpRequest::HttpRequest(std::string url) : url_(std::move(url)), boundary_(randomBoundary()) {}

HttpRequest::~HttpRequest() = default;

HttpRequestPtr HttpRequest::create(std::string url) {
    // Handing out a shared pointer lets startOn, deliverData and finish use shared_from_this to
    // keep the request alive in posted work.
    return HttpRequestPtr(new HttpRequest(std::move(url)));
}

void HttpRequest::setRequestMethod(std::string method) { method_ = std::move(method); }

std::string HttpRequest::requestMethod() const {
    if (!method_.empty()) return method_;
    // An explicit method wins. Otherwise a raw body or any form part gives POST, and nothing gives
    // GET.
    return (rawBody_ || !parts_.empty()) ? "POST" : "GET";
}

void HttpRequest::addRequestHeader(std::string name, std::string value) {
    // A line break would end the header and start another one of the text's choosing.
    auto breaks = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    // A refused header is only logged and dropped. A name already present, in any letter case, has
    // its value replaced in place and keeps its position.
    if (name.empty() || breaks(name) || breaks(value) || name.find(':') != std::string::npos) {
        Log::warning("HTTP header refused: line break or colon in its name or value");
        return;
    }
    for (auto& h : requestHeaders_) {
        if (equalsIgnoreCase(h.first, name)) {
            h.second = std::move(value);
            return;
        }
    }
    requestHeaders_.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::addPostValue(std::string key, std::string value) {
    Part p;
    p.key = std::move(key);
    p.value = std::move(value);
    parts_.push_back(std::move(p));
}

void HttpRequest::setPostValue(std::string key, std::string value) {
    // The first non-file part with the key takes the value and later ones with that key are
    // removed, while file parts are left alone. For example, a=1, b=2, a=3 set to a=9 gives a=9,
    // b=2.
    auto first = std::find_if(parts_.begin(), parts_.end(), [&](const Part& p) { return !p.isFile && p.key == key; });
    if (first == parts_.end()) {
        addPostValue(std::move(key), std::move(value));
        return;
    }
    first->value = std::move(value);
    auto keep = first - parts_.begin();
    parts_.erase(std::remove_if(parts_.begin() + keep + 1, parts_.end(),
                                [&](const Part& p) { return !p.isFile && p.key == key; }),
                 parts_.end());
}

void HttpRequest::addFile(std::string path, std::string key, std::string fileName, std::string contentType) {
    Part p;
    p.key = std::move(key);
    p.isFile = true;
    // Only the path is kept here. buildBody reads the file when the transfer starts, and a failed
    // read ends the request with FileError.
    p.fileName = fileName.empty() ? lastPathComponent(path) : std::move(fileName);
    p.path = std::move(path);
    p.contentType = contentType.empty() ? "application/octet-stream" : std::move(contentType);
    parts_.push_back(std::move(p));
}

void HttpRequest::addData(std::string bytes, std::string key, std::string fileName, std::string contentType) {
    // The bytes go in value with an empty path, which tells buildBody to send them as the file's
    // contents. An empty fileName is sent as filename="".
    Part p;
    p.key = std::move(key);
    p.isFile = true;
    p.value = std::move(bytes);
    p.fileName = std::move(fileName);
    p.contentType = contentType.empty() ? "application/octet-stream" : std::move(contentType);
    parts_.push_back(std::move(p));
}

// A raw body takes precedence over any form parts in buildBody.
void HttpRequest::setPostBody(std::string body) { rawBody_ = std::move(body); }

void HttpRequest::appendPostData(std::string_view bytes) {
    if (!rawBody_) rawBody_.emplace();
    rawBody_->append(bytes);
}

// After cancel these setters do nothing, so no callback can be installed on a request that must
// stay silent.
void HttpRequest::setCompletionCallback(Callback cb) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    if (!cancelled_) onFinished_ = std::move(cb);
}

void HttpRequest::setFailedCallback(Callback cb) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    if (!cancelled_) onFailed_ = std::move(cb);
}

void HttpRequest::setDataReceivedCallback(DataCallback cb) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    if (cancelled_) return;
    onData_ = std::move(cb);
    // Whether the body is kept or streamed is fixed at the start. Afterwards only the callback
    // that gets chunks changes.
    if (!started_) hasDataCallback_ = static_cast<bool>(onData_);
}

void HttpRequest::clearDelegates() {
    Callback a, b;
    DataCallback c;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        // Swapped into locals so that what the callbacks captured, often the request itself, is
        // destroyed after the lock is released.
        a.swap(onFinished_);
        b.swap(onFailed_);
        c.swap(onData_);
    }
    // What the callbacks captured goes here, outside the lock.
}

bool HttpRequest::isExecuting() const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    return executing_;
}

bool HttpRequest::isFinished() const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    return finished_;
}

int HttpRequest::responseStatusCode() const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    return status_;
}

std::string HttpRequest::responseStatusMessage() const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    return statusMessage_;
}

HttpRequest::Headers HttpRequest::responseHeaders() const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    return responseHeaders_;
}

std::optional<std::string> HttpRequest::responseHeader(std::string_view name) const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    // Searched from the end, so the last of repeated headers answers.
    for (auto it = responseHeaders_.rbegin(); it != responseHeaders_.rend(); ++it)
        if (equalsIgnoreCase(it->first, name)) return it->second;
    return std::nullopt;
}

uint64_t HttpRequest::totalBytesRead() const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    return bytesRead_;
}

std::string HttpRequest::effectiveUrl() const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    // Before any transfer has recorded one, the requested URL answers.
    return effectiveUrl_.empty() ? url_ : effectiveUrl_;
}

HttpError HttpRequest::error() const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    return error_;
}

bool HttpRequest::startSynchronous() {
    // The exchange lets only the first start, or a cancel, win. A later start returns false at
    // once.
    if (started_.exchange(true)) return false;
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        executing_ = true;
    }
    synchronous_ = true;
    // Runs on the caller's thread, and returns once the request has finished.
    runTransfer();
    return succeeded();
}

void HttpRequest::startAsynchronous() { startOn(RunLoop::currentShared()); }

void HttpRequest::startOn(std::weak_ptr<RunLoop> loop) {
    if (started_.exchange(true)) return;
    // The loop that receives the end callback and streamed chunks. If it is gone by then, they are
    // dropped.
    origin_ = std::move(loop);
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        executing_ = true;
    }
    synchronous_ = false;
    // The captured shared pointer keeps the request alive until the worker is done with it.
    WorkerPool::shared().post([self = shared_from_this()] { self->runTransfer(); });
}

void HttpRequest::cancel() {
    // Set first, so a running transfer's callbacks and loop see it on their next check.
    cancelled_ = true;
    clearDelegates();
    // Taking started_ here stops any later start. A request already started is finished by
    // runTransfer, which also runs the queue hook.
    if (!started_.exchange(true)) {
        // Never started: it ends here, and a queue holding it must hear so.
        {
            std::lock_guard<std::mutex> lock(resultMutex_);
            finished_ = true;
            error_ = {HttpError::Kind::Cancelled, "cancelled before the start"};
        }
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(callbackMutex_);
            // Swapped out under the lock so the hook runs exactly once, whether from here or from
            // finish.
            hook.swap(queueHook_);
        }
        if (hook) hook();
    }
}

void HttpRequest::deliverData(std::string chunk) {
    auto loop = origin_.lock();
    // Without the starting loop the chunk is dropped.
    if (!loop) return;
    loop->post([self = shared_from_this(), chunk = std::move(chunk)] {
        DataCallback cb;
        {
            std::lock_guard<std::mutex> lock(self->callbackMutex_);
            // Checked again inside the posted task, because a cancel can arrive after the post.
            if (self->cancelled_) return;
            cb = self->onData_;
        }
        if (cb) cb(*self, chunk);
    });
}

void HttpRequest::deliverEnd() {
    // Runs on the starting loop. The failed or finished callback is chosen by whether an error was
    // published.
    const bool failed = error().isError();
    Callback cb;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        if (!cancelled_) cb = failed ? onFailed_ : onFinished_;
    }
    if (cb) cb(*this);
    // Done: let go of what the callbacks hold (often this very request).
    clearDelegates();
}

double HttpRequest::deadlineSeconds() const {
    // An explicit deadline wins. Otherwise it is kDeadlineIdleFactor times the idle time-out, or
    // times kDefaultTimeOutSeconds when that is 0. For example, a 30 s time-out gives 30 ×
    // kDeadlineIdleFactor.
    if (deadlineSeconds_ > 0) return deadlineSeconds_;
    const double idle = timeOutSeconds_ > 0 ? timeOutSeconds_ : kDefaultTimeOutSeconds;
    return kDeadlineIdleFactor * idle;
}

const char* HttpRequest::redirectSchemesFrom(std::string_view url) {
    // Leaving https for http would hand the rest of the exchange to anyone on the path.
    constexpr std::string_view kSecure = "https:";
    const bool secure = url.size() >= kSecure.size() && equalsIgnoreCase(url.substr(0, kSecure.size()), kSecure);
    return secure ? "https" : "http,https";
}

HttpError HttpRequest::buildBody(Body& out) const {
    // A raw body is sent as it stands, and the form parts and postFormat_ are ignored.
    if (rawBody_) {
        out.bytes = *rawBody_;
        out.present = true;
        return {};
    }
    // With no parts and no forced multipart there is no body at all, and present stays false.
    if (parts_.empty() && postFormat_ != PostFormat::Multipart) return {};
    out.present = true;
    const bool hasFile = std::any_of(parts_.begin(), parts_.end(), [](const Part& p) { return p.isFile; });
    // In Automatic mode only a file part switches to multipart. URL encoding below skips file
    // parts.
    const bool multipart = postFormat_ == PostFormat::Multipart || (postFormat_ == PostFormat::Automatic && hasFile);
    std::string& body = out.bytes;
    if (!multipart) {
        out.contentType = "application/x-www-form-urlencoded; charset=utf-8";
        for (const Part& p : parts_) {
            if (p.isFile) continue;
            if (!body.empty()) body += '&';
            body += url::escapeValue(p.key) + "=" + url::escapeValue(p.value);
        }
        return {};
    }
    // Each part is "--boundary", its disposition line, and for a file its filename and
    // Content-Type. A blank line and the bytes follow. A final "--boundary--" closes the body.
    out.contentType = "multipart/form-data; boundary=" + boundary_;
    for (const Part& p : parts_) {
        body += "--" + boundary_ + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quotedParameter(p.key) + "\"";
        if (p.isFile) {
            body += "; filename=\"" + quotedParameter(p.fileName) + "\"\r\n";
            body += "Content-Type: " + p.contentType + "\r\n\r\n";
            if (!p.path.empty()) {
                auto bytes = files::read(p.path);
                if (!bytes) return {HttpError::Kind::FileError, "cannot read " + p.path};
                body += *bytes;
            } else {
                body += p.value;
            }
        } else {
            body += "\r\n\r\n" + p.value;
        }
        body += "\r\n";
    }
    body += "--" + boundary_ + "--\r\n";
    return {};
}

bool HttpTransfer::setUp(const HttpRequest::Body& body, const std::string& method) {
    const HttpRequest& r = *request;
    easy = curl_easy_init();
    multi = curl_multi_init();
    // If only one handle was made, the destructor's releaseHandles frees it.
    if (!easy || !multi) return false;

    bool hasContentType = false, hasUserAgent = false;
    for (const auto& [name, value] : r.requestHeaders_) {
        // A caller's Content-Type or User-Agent replaces the default below.
        if (equalsIgnoreCase(name, "Content-Length")) continue;  // curl counts the body itself
        if (equalsIgnoreCase(name, "Content-Type")) hasContentType = true;
        if (equalsIgnoreCase(name, "User-Agent")) hasUserAgent = true;
        headerList.add(name + ": " + value);
    }
    if (body.present && !hasContentType && !body.contentType.empty())
        headerList.add("Content-Type: " + body.contentType);
    if (!hasUserAgent) headerList.add(std::string("User-Agent: ") + HttpRequest::defaultUserAgent());
    // A header with no value removes the Expect header curl would add to some uploads.
    headerList.add("Expect:");  // no 100-continue round trip

    curl_easy_setopt(easy, CURLOPT_URL, r.url_.c_str());
    // NOSIGNAL stops curl from using signals for its time-outs, which a process running transfers
    // on several threads cannot share.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // Only http and https are allowed, for the first request and for redirects alike.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, HttpRequest::redirectSchemesFrom(r.url_));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.followRedirects_ ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList.list);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // A declared length over the cap fails before the body; onWrite counts the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxDownloadBytes_));
    // curl does not copy POSTFIELDS. runTransfer's Body outlives every attempt.
    if (body.present) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.bytes.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.bytes.data());
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    return curl_multi_add_handle(multi, easy) == CURLM_OK;
}

HttpTransfer::End HttpTransfer::run() {
    // The multi interface lets this thread watch for cancel, a stalled transfer and the deadline.
    const double idleSeconds = request->timeOutSeconds_;
    const auto idleLimit = std::chrono::duration<double>(idleSeconds);
    const auto deadline = started + std::chrono::duration_cast<SteadyClock::duration>(
                                        std::chrono::duration<double>(request->deadlineSeconds()));
    End end = End::Done;
    while (true) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            end = End::Failed;
            break;
        }
        // When nothing is running, the transfer ended by itself. end stays Done and code holds
        // curl's result.
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) code = msg->data.result;
            break;
        }
        if (request->cancelled_) {
            end = End::Cancelled;
            break;
        }
        const auto now = SteadyClock::now();
        if (idleSeconds > 0 && now - lastActivity > idleLimit) {
            end = End::IdleTimedOut;
            break;
        }
        if (now >= deadline) {
            end = End::DeadlinePassed;
            break;
        }
        // Waits at most 20 ms, so cancel, idle and deadline are checked that often even on a quiet
        // connection.
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    }
    char* finalUrl = nullptr;
    // Read before the handles are released, since it lives in the easy handle.
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl) effectiveUrl = finalUrl;
    releaseHandles();
    return end;
}

HttpError HttpTransfer::outcome(End end) {
    const HttpRequest& r = *request;
    using K = HttpError::Kind;
    // Checks run in order of precedence. Cancel beats everything, even a transfer that completed
    // just before it, then the two time limits, the byte cap, file errors, curl's code and the
    // status.
    if (end == End::Cancelled || r.cancelled_) return {K::Cancelled, "cancelled"};
    if (end == End::IdleTimedOut)
        return {K::TimedOut, "idle time-out: no progress for " + url::formatFixed(r.timeOutSeconds_, 1) + " s"};
    if (end == End::DeadlinePassed)
        return {K::DeadlinePassed, "deadline: not done within " + url::formatFixed(r.deadlineSeconds(), 1) + " s"};
    if (tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return {K::TooLarge, "byte cap: reply larger than " + std::to_string(r.maxDownloadBytes_) + " bytes"};
    if (fileFailed) return {K::FileError, "cannot write " + r.downloadPath_};
    if (code != CURLE_OK) return errorFromCurl(code, errorBuffer);
    if (r.failOnHttpError_ && (status < 200 || status >= 300))
        return {K::HttpStatus, "HTTP status " + std::to_string(status)};
    // A successful download is flushed, synced, closed and then renamed over the destination, so
    // the destination is replaced in one step. A reply with no body bytes opened no file and
    // leaves an empty destination file.
    if (!r.downloadPath_.empty() && status >= 200 && status < 300) {
        // Success: the finished file takes the destination's place in one step.
        bool ok;
        if (file) {
            ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
            ok = std::fclose(file) == 0 && ok;
            file = nullptr;
            ok = ok && std::rename(tempPath.c_str(), r.downloadPath_.c_str()) == 0;
            if (ok) tempPath.clear();
        } else {
            ok = files::writeAtomic(r.downloadPath_, "");
        }
        if (!ok) return {K::FileError, "cannot write " + r.downloadPath_};
    }
    return {};
}

HttpRequest::Reply HttpTransfer::reply(const HttpError& result) {
    HttpRequest::Reply out;
    out.status = status;
    out.statusMessage = statusMessage;
    out.headers = headers;
    out.bytesRead = received;
    out.effectiveUrl = effectiveUrl;
    // A whole reply with an error status keeps its body; a failed transfer keeps nothing of it.
    if (!toFile && (!result.isError() || result.kind == HttpError::Kind::HttpStatus)) out.body.swap(body);
    return out;
}

void HttpRequest::runTransfer() {
    ensureCurlInitialised();
    SigpipeBlock sigpipe;
    const std::string method = requestMethod();
    Body body;
    // The body is built once, and each retry sends the same bytes.
    HttpError result = buildBody(body);
    Reply reply;
    while (!result.isError()) {
        if (cancelled_) {
            result = {HttpError::Kind::Cancelled, "cancelled"};
            break;
        }
        // Each attempt gets fresh handles and a fresh state, so a retry starts with empty headers
        // and counters.
        HttpTransfer t(*this);
        if (!t.setUp(body, method)) {
            result = {HttpError::Kind::Other, "cannot make a transfer"};
            break;
        }
        result = t.outcome(t.run());
        reply = t.reply(result);
        // Only the idle time-out retries, and DeadlinePassed does not. retryCount_ is not reset
        // here, so the limit counts across the whole request.
        if (result.kind == HttpError::Kind::TimedOut && retryCount_.load() < retriesOnTimeout_ && !cancelled_) {
            ++retryCount_;
            Log::info("HTTP retry after time-out: " + loggable(url_));
            result = {};
            continue;
        }
        break;
    }
    // A cancel ends quietly, while other failures are logged without the URL's query or user part.
    if (result.isError() && result.kind != HttpError::Kind::Cancelled)
        Log::warning(std::string("HTTP ") + method + " " + loggable(url_) + " failed: " + toString(result.kind) +
                     " (" + result.message + ")");
    finish(result, std::move(reply));
}

void HttpRequest::finish(const HttpError& result, Reply reply) {
    // Synchronous requests count as delivered, so their callbacks are not cleared here.
    bool delivered = synchronous_;
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        executing_ = false;
        finished_ = true;
        status_ = reply.status;
        statusMessage_ = std::move(reply.statusMessage);
        responseHeaders_ = std::move(reply.headers);
        bytesRead_ = reply.bytesRead;
        effectiveUrl_ = std::move(reply.effectiveUrl);
        error_ = result;
        body_ = std::make_shared<const std::string>(std::move(reply.body));
        // Queued under the lock: whoever sees finished_ knows the end is on its way.
        if (!synchronous_) {
            if (auto loop = origin_.lock()) {
                // Posted under the lock, so whoever sees finished_ knows the end callback is
                // already queued.
                loop->post([self = shared_from_this()] { self->deliverEnd(); });
                delivered = true;
            }
        }
    }
    if (!delivered) clearDelegates();  // the starting thread's loop is gone
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        // Taken under callbackMutex_, so the queue hook runs once even if cancel races with the
        // end.
        hook.swap(queueHook_);
    }
    if (hook) hook();
}

// ---- UrlLoader

HttpRequestPtr UrlLoader::request(std::string url) {
    auto r = HttpRequest::create(std::move(url));
    // Requests made here start with the idle time-out set to kDefaultTimeOutSeconds.
    r->setTimeOutSeconds(kDefaultTimeOutSeconds);
    return r;
}

UrlLoader::Result UrlLoader::load(std::string url, double timeOutSeconds) {
    auto r = request(std::move(url));
    r->setTimeOutSeconds(timeOutSeconds);
    // Blocks until the request has finished. The fields below are read from the published result,
    // so a failure shows in error.
    r->startSynchronous();
    Result out;
    out.status = r->responseStatusCode();
    out.body = r->responseData();
    out.headers = r->responseHeaders();
    out.error = r->error();
    return out;
}

}  // namespace kit
