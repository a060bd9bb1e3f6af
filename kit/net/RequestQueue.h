#pragma once
// A queue of HTTP requests that runs at most N at a time. Use it from one thread: requests
// start from, and every callback arrives on, the run loop of the thread that called go().
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/net/HttpRequest.h"

namespace kit {

class RequestQueue : public std::enable_shared_from_this<RequestQueue> {
public:
    using RequestCallback = std::function<void(HttpRequest&)>;
    using QueueCallback = std::function<void(RequestQueue&)>;

    static constexpr int kDefaultMaxConcurrentOperationCount = 4;

    static std::shared_ptr<RequestQueue> create();
    ~RequestQueue();
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // At least 1.
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    // Requests start in the order added, once go() was called (at once when it was).
    void addOperation(const HttpRequestPtr& request);
    void go();
    // Cancels every request of the queue (no callbacks of theirs arrive) and empties it;
    // the queue-finished callback is not called for them.
    void cancelAllOperations();

    // Requests waiting or running.
    size_t operationCount() const;
    size_t requestsCount() const { return operationCount(); }
    std::vector<HttpRequestPtr> operations() const;

    // Called after the request's own callbacks.
    void setRequestDidFinishCallback(RequestCallback cb);
    void setRequestDidFailCallback(RequestCallback cb);
    // Called each time the queue runs empty after go().
    void setQueueDidFinishCallback(QueueCallback cb);
    void clearDelegates();
    // On (the default): a failed request cancels the others.
    void setShouldCancelAllRequestsOnFailure(bool on);

    void setUserInfo(HttpRequest::UserInfo info);
    HttpRequest::UserInfo userInfo() const;

private:
    RequestQueue() = default;
    void pump();
    void requestEnded(const HttpRequestPtr& request);

    mutable std::mutex mutex_;  // guards every field below
    int maxConcurrent_ = kDefaultMaxConcurrentOperationCount;
    bool going_ = false;
    bool cancelOnFailure_ = true;
    std::weak_ptr<RunLoop> loop_;
    std::vector<HttpRequestPtr> waiting_;
    std::vector<HttpRequestPtr> running_;
    RequestCallback onRequestFinished_;
    RequestCallback onRequestFailed_;
    QueueCallback onQueueFinished_;
    HttpRequest::UserInfo userInfo_;
};

}  // namespace kit
