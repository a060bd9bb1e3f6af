#pragma once
// HTTP requests over libcurl. A request is made with a URL, configured, then started once:
// synchronously (returns when done, no callbacks) or asynchronously (the transfer runs on a
// worker thread; callbacks arrive on the run loop of the thread that started it).
// Every asynchronous start reports exactly one finish or one fail, unless cancelled first.
#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

class RunLoop;
class RequestQueue;
class HttpRequest;
using HttpRequestPtr = std::shared_ptr<HttpRequest>;

struct HttpError {
    enum class Kind {
        None,
        BadUrl,            // malformed, or a scheme other than http/https
        ConnectionFailed,  // refused, unreachable, host not found
        TimedOut,          // no progress within the idle time-out, after every retry
        DeadlinePassed,    // still going when the whole-transfer deadline came
        Cancelled,
        TooLarge,          // the reply body went past the byte cap
        Truncated,         // the connection closed before the declared length arrived
        HttpStatus,        // a status outside 2xx, only when the request asked to fail on it
        FileError,         // a file to upload or the download file could not be used
        Tls,
        Other,
    };
    Kind kind = Kind::None;
    std::string message;

    bool isError() const { return kind != Kind::None; }
    explicit operator bool() const { return isError(); }
};

const char* toString(HttpError::Kind kind);

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Callback = std::function<void(HttpRequest&)>;
    // The chunk is valid during the call only.
    using DataCallback = std::function<void(HttpRequest&, std::string_view chunk)>;
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using UserInfo = std::map<std::string, std::string>;

    enum class PostFormat {
        Automatic,   // multipart when files were added, else URL-encoded
        UrlEncoded,  // application/x-www-form-urlencoded
        Multipart,   // multipart/form-data
    };

    static constexpr double kDefaultTimeOutSeconds = 10.0;
    // Largest reply body kept (in memory, in the download file or handed over in chunks)
    // unless the caller raises it.
    static constexpr uint64_t kDefaultMaxDownloadBytes = 16ull << 20;
    // Without a deadline of its own, an attempt may last this many times its idle time-out.
    static constexpr double kDeadlineIdleFactor = 4.0;
    static const char* defaultUserAgent();

    static HttpRequestPtr create(std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // --- configuration: before the start
    const std::string& url() const { return url_; }
    // "GET", or "POST" once form fields, files or a body were given.
    void setRequestMethod(std::string method);
    std::string requestMethod() const;
    // Replaces an earlier header of the same name (case-insensitive). "Content-Length" is
    // always computed from the body. A name or value with a line break is refused.
    void addRequestHeader(std::string name, std::string value);
    const Headers& requestHeaders() const { return requestHeaders_; }

    // Form fields go in the order given. set replaces every earlier value of the key (at the
    // place of the first); add appends.
    void addPostValue(std::string key, std::string value);
    void setPostValue(std::string key, std::string value);
    // A file part read from disk at the start; an empty file name takes the path's last part,
    // an empty content type "application/octet-stream".
    void addFile(std::string path, std::string key, std::string fileName = {}, std::string contentType = {});
    // A file part from bytes in memory.
    void addData(std::string bytes, std::string key, std::string fileName = "file",
                 std::string contentType = {});
    void setPostFormat(PostFormat format) { postFormat_ = format; }
    // Random per request unless set.
    void setBoundary(std::string boundary) { boundary_ = std::move(boundary); }
    const std::string& boundary() const { return boundary_; }
    // A caller-built body sent byte for byte; it takes the place of any form fields. The
    // caller gives its "Content-Type" with addRequestHeader.
    void setPostBody(std::string body);
    void appendPostData(std::string_view bytes);

    // Seconds without any progress before the attempt times out (0 or less: no idle limit).
    void setTimeOutSeconds(double seconds) { timeOutSeconds_ = seconds; }
    double timeOutSeconds() const { return timeOutSeconds_; }
    // Seconds one attempt may take in all, however steadily the bytes come; beyond it the
    // request fails with DeadlinePassed (not retried). 0 or less: kDeadlineIdleFactor times
    // the idle time-out (or the default idle time-out when there is none).
    void setDeadlineSeconds(double seconds) { deadlineSeconds_ = seconds; }
    double deadlineSeconds() const;
    void setNumberOfTimesToRetryOnTimeout(int times) { retriesOnTimeout_ = times < 0 ? 0 : times; }
    int numberOfTimesToRetryOnTimeout() const { return retriesOnTimeout_; }
    // Retries made so far.
    int retryCount() const { return retryCount_.load(); }

    // The reply goes to a temporary file beside this path and replaces it only when the request
    // finished with a 2xx status; any other outcome leaves the path as it was.
    void setDownloadDestinationPath(std::string path) { downloadPath_ = std::move(path); }
    const std::string& downloadDestinationPath() const { return downloadPath_; }
    // Largest reply body accepted; beyond it the request fails with TooLarge and keeps none
    // of it. Every reply has a cap: 0 restores kDefaultMaxDownloadBytes.
    void setMaxDownloadBytes(uint64_t bytes) { maxDownloadBytes_ = bytes ? bytes : kDefaultMaxDownloadBytes; }
    uint64_t maxDownloadBytes() const { return maxDownloadBytes_; }
    // A status outside 2xx fails with HttpStatus instead of finishing.
    void setFailOnHttpError(bool fail) { failOnHttpError_ = fail; }
    // Redirects are followed unless switched off: from http to http or https, from https to
    // https only.
    void setFollowRedirects(bool follow) { followRedirects_ = follow; }
    // The schemes a redirect from this URL may go to, as a comma-separated list.
    static const char* redirectSchemesFrom(std::string_view url);
    // Kept for callers; a desktop process has no background state.
    void setShouldContinueWhenAppEntersBackground(bool on) { continueInBackground_ = on; }

    void setUserInfo(UserInfo info) { userInfo_ = std::move(info); }
    const UserInfo& userInfo() const { return userInfo_; }
    void setUserData(std::any data) { userData_ = std::move(data); }
    const std::any& userData() const { return userData_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

    // --- callbacks (asynchronous use)
    void setCompletionCallback(Callback cb);
    void setFailedCallback(Callback cb);
    // Both results go to the target's member functions, only while it lives: a screen may be
    // gone when the reply comes.
    template <class T>
    void reportTo(const std::weak_ptr<T>& target, void (T::*finished)(HttpRequest&),
                  void (T::*failed)(HttpRequest&)) {
        setCompletionCallback([target, finished](HttpRequest& r) {
            if (auto t = target.lock()) ((*t).*finished)(r);
        });
        setFailedCallback([target, failed](HttpRequest& r) {
            if (auto t = target.lock()) ((*t).*failed)(r);
        });
    }
    // Each chunk as it arrives; while set, the body is not kept in responseData().
    void setDataReceivedCallback(DataCallback cb);
    // Drops every callback; nothing more is delivered, the transfer goes on.
    void clearDelegates();

    // --- running
    // Runs the transfer on the calling thread; true when it finished (see error() otherwise).
    // The data callback is called inline; finish and fail callbacks are not called.
    bool startSynchronous();
    // Starts the transfer on a worker thread. A second start is ignored.
    void startAsynchronous();
    // Drops every callback and stops the transfer: nothing is delivered after this, not even a
    // callback already queued. Safe from any thread.
    void cancel();
    void clearDelegatesAndCancel() { cancel(); }

    bool isExecuting() const;
    // Ended in any way, cancelled included; once true, an asynchronous request's end is
    // already queued on its loop.
    bool isFinished() const;
    bool isCancelled() const { return cancelled_.load(); }

    // --- results: valid once the request ended (in its callbacks, after startSynchronous)
    int responseStatusCode() const;  // 0 when no reply came
    std::string responseStatusMessage() const;
    Headers responseHeaders() const;  // of the last reply, in order
    std::optional<std::string> responseHeader(std::string_view name) const;  // case-insensitive
    const std::string& responseData() const { return *body_; }
    const std::string& responseString() const { return *body_; }
    // The same bytes, shared without a copy: a large body handed to a worker costs nothing.
    std::shared_ptr<const std::string> sharedResponseData() const { return body_; }
    uint64_t totalBytesRead() const;
    std::string effectiveUrl() const;  // after redirects
    HttpError error() const;
    bool succeeded() const { return isFinished() && !isCancelled() && !error(); }

private:
    explicit HttpRequest(std::string url);
    friend class RequestQueue;
    friend struct HttpTransfer;

    struct Part {
        std::string key;
        std::string value;
        bool isFile = false;
        std::string path;  // file parts read at the start
        std::string fileName;
        std::string contentType;
    };

    // What an attempt sends, built once for every attempt.
    struct Body {
        std::string bytes;
        std::string contentType;  // empty: the caller's or none
        bool present = false;     // false: a request without a body
    };
    // What the last attempt got back.
    struct Reply {
        int status = 0;
        std::string statusMessage;
        Headers headers;
        uint64_t bytesRead = 0;
        std::string effectiveUrl;
        std::string body;
    };

    // The transfer, on the worker thread (or the caller's, synchronously): the body, then
    // attempts (handle set-up, transfer loop, outcome) until one is final, then finish().
    void runTransfer();
    HttpError buildBody(Body& out) const;
    // Publishes the end once and queues its delivery.
    void finish(const HttpError& result, Reply reply);
    void startOn(std::weak_ptr<RunLoop> loop);
    void deliverData(std::string chunk);
    void deliverEnd();

    std::string url_;
    std::string method_;
    Headers requestHeaders_;
    std::vector<Part> parts_;
    std::optional<std::string> rawBody_;
    PostFormat postFormat_ = PostFormat::Automatic;
    std::string boundary_;
    double timeOutSeconds_ = kDefaultTimeOutSeconds;
    double deadlineSeconds_ = 0;  // 0: derived from the idle time-out
    int retriesOnTimeout_ = 0;
    std::string downloadPath_;
    uint64_t maxDownloadBytes_ = kDefaultMaxDownloadBytes;
    bool failOnHttpError_ = false;
    bool followRedirects_ = true;
    bool continueInBackground_ = false;
    UserInfo userInfo_;
    std::any userData_;
    int tag_ = 0;

    std::weak_ptr<RunLoop> origin_;  // where callbacks go
    std::atomic<bool> started_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<int> retryCount_{0};
    bool synchronous_ = false;  // fixed at the start

    mutable std::mutex callbackMutex_;  // guards the callbacks and queueHook_
    Callback onFinished_;
    Callback onFailed_;
    DataCallback onData_;
    bool hasDataCallback_ = false;  // fixed at the start: the worker reads it without the lock
    // Set by a queue: told once when the request ended in any way (from any thread).
    std::function<void()> queueHook_;

    mutable std::mutex resultMutex_;  // guards the result fields below, written by the worker
    bool executing_ = false;
    bool finished_ = false;
    int status_ = 0;
    std::string statusMessage_;
    Headers responseHeaders_;
    uint64_t bytesRead_ = 0;
    std::string effectiveUrl_;
    HttpError error_;
    // Published by the worker before the end is delivered; never null.
    std::shared_ptr<const std::string> body_ = std::make_shared<const std::string>();
};

// The plain URL loader: a GET with its own 60-second time-out.
struct UrlLoader {
    static constexpr double kDefaultTimeOutSeconds = 60.0;

    struct Result {
        int status = 0;
        std::string body;
        HttpRequest::Headers headers;
        HttpError error;
        bool ok() const { return !error && status >= 200 && status < 300; }
    };

    // A GET request with the loader's time-out, not started.
    static HttpRequestPtr request(std::string url);
    // Loads synchronously on the calling thread.
    static Result load(std::string url, double timeOutSeconds = kDefaultTimeOutSeconds);
};

}  // namespace kit
