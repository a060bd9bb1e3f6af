/*
 * Requests sit in waiting_ until pump moves them to running_, at most maxConcurrent_ at a time and
 * only after go(), and starts them on the run loop that go() captured. Each added request gets a
 * queueHook_ that, when the request ends, posts requestEnded to that loop, or calls it at once
 * when there is none. requestEnded removes the request, runs the finished or failed callback, may
 * cancel the rest, pumps again and reports an empty queue. mutex_ guards all of this state, and
 * every callback, cancel and start runs with it released.
 */
#include "kit/net/RequestQueue.h"

#include <algorithm>

#include "kit/foundation/RunLoop.h"

namespace kit {

// The constructor is private, so std::make_shared cannot reach it. The queue must be owned by a
// shared_ptr for weak_from_this in addOperation to work.
std::shared_ptr<RequestQueue> RequestQueue::create() { return std::shared_ptr<RequestQueue>(new RequestQueue()); }

RequestQueue::~RequestQueue() = default;

void RequestQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Zero or a negative count becomes 1. The pump that follows starts more waiting requests
        // when the limit was raised.
        maxConcurrent_ = std::max(1, count);
    }
    pump();
}

int RequestQueue::maxConcurrentOperationCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxConcurrent_;
}

void RequestQueue::addOperation(const HttpRequestPtr& request) {
    // A null request is ignored and never gets a hook.
    if (!request) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(request);
    }
    // The request tells the queue when it ended, however it ended; the queue reacts on its loop.
    std::weak_ptr<RequestQueue> weakSelf = weak_from_this();
    // Both captures are weak. The hook lives inside the request, so a strong pointer to the
    // request would make it own itself, and a strong pointer to the queue would keep the queue
    // alive.
    std::weak_ptr<HttpRequest> weakRequest = request;
    {
        std::lock_guard<std::mutex> lock(request->callbackMutex_);
        request->queueHook_ = [weakSelf, weakRequest] {
            auto self = weakSelf.lock();
            auto req = weakRequest.lock();
            if (!self || !req) return;
            std::shared_ptr<RunLoop> loop;
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                // The loop is read at each end, not when the hook is made. Before go(), or once
                // the loop is gone, requestEnded runs on whatever thread ended the request.
                loop = self->loop_.lock();
            }
            if (loop) {
                // The posted task holds the request strongly, so it stays alive until requestEnded
                // sees it. The queue may still be destroyed before the task runs.
                loop->post([weakSelf, req] {
                    if (auto s = weakSelf.lock()) s->requestEnded(req);
                });
            } else {
                self->requestEnded(req);
            }
        };
    }
    pump();
}

void RequestQueue::go() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        going_ = true;
        // This is the calling thread's loop. Requests start on it and their ends are posted back
        // to it.
        loop_ = RunLoop::currentShared();
    }
    pump();
}

void RequestQueue::pump() {
    std::vector<HttpRequestPtr> toStart;
    std::weak_ptr<RunLoop> loop;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Before go(), added requests only pile up in waiting_.
        if (!going_) return;
        loop = loop_;
        // A cancelled request stays listed until its end reaches requestEnded.
        for (auto it = waiting_.begin(); it != waiting_.end() && static_cast<int>(running_.size()) < maxConcurrent_;) {
            if ((*it)->isCancelled()) {
                ++it;
                continue;
            }
            running_.push_back(*it);
            toStart.push_back(*it);
            it = waiting_.erase(it);
        }
    }
    // Starting happens after unlocking. A request that ends inside startOn can then reach
    // requestEnded, which locks mutex_ again, without deadlocking.
    for (auto& r : toStart) r->startOn(loop);
}

void RequestQueue::requestEnded(const HttpRequestPtr& request) {
    bool known = false;
    bool cancelOthers = false;
    RequestCallback perRequest;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both lists are searched because a cancelled request can end while it is still in
        // waiting_.
        for (auto* list : {&running_, &waiting_}) {
            auto it = std::find(list->begin(), list->end(), request);
            if (it != list->end()) {
                list->erase(it);
                known = true;
            }
        }
        // A cancelled request gets no callback and cancels nothing else. A non-error end counts as
        // finished.
        if (known && !request->isCancelled()) {
            const bool failed = request->error().isError();
            perRequest = failed ? onRequestFailed_ : onRequestFinished_;
            cancelOthers = failed && cancelOnFailure_;
        }
    }
    // cancelAllOperations or an earlier cancel-others already removed it, so its end passes
    // silently.
    if (!known) return;  // dropped by cancelAllOperations
    if (perRequest) perRequest(*request);
    if (cancelOthers) {
        std::vector<HttpRequestPtr> others;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The lists are emptied before the cancels, so each of these requests later ends as
            // unknown and raises no callbacks.
            others = running_;
            others.insert(others.end(), waiting_.begin(), waiting_.end());
            running_.clear();
            waiting_.clear();
        }
        for (auto& r : others) r->cancel();
    }
    pump();
    QueueCallback finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The check runs after the pump has refilled the free slots. After cancel-others both
        // lists are empty, so the queue-finished callback fires then.
        if (going_ && running_.empty() && waiting_.empty()) finished = onQueueFinished_;
    }
    if (finished) finished(*this);
}

void RequestQueue::cancelAllOperations() {
    std::vector<HttpRequestPtr> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        all = running_;
        all.insert(all.end(), waiting_.begin(), waiting_.end());
        running_.clear();
        waiting_.clear();
    }
    // Cancels run outside the lock, since a request's end may come back into requestEnded.
    for (auto& r : all) r->cancel();
}

size_t RequestQueue::operationCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_.size() + waiting_.size();
}

std::vector<HttpRequestPtr> RequestQueue::operations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto all = running_;
    all.insert(all.end(), waiting_.begin(), waiting_.end());
    return all;
}

void RequestQueue::setRequestDidFinishCallback(RequestCallback cb) {
    std::lock_guard<std::mutex> lock(mutex_);
    onRequestFinished_ = std::move(cb);
}

void RequestQueue::setRequestDidFailCallback(RequestCallback cb) {
    std::lock_guard<std::mutex> lock(mutex_);
    onRequestFailed_ = std::move(cb);
}

void RequestQueue::setQueueDidFinishCallback(QueueCallback cb) {
    std::lock_guard<std::mutex> lock(mutex_);
    onQueueFinished_ = std::move(cb);
}

void RequestQueue::clearDelegates() {
    // The callbacks are swapped into locals so that they, and whatever they capture, are destroyed
    // after mutex_ is released.
    RequestCallback a, b;
    QueueCallback c;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        a.swap(onRequestFinished_);
        b.swap(onRequestFailed_);
        c.swap(onQueueFinished_);
    }
}

void RequestQueue::setShouldCancelAllRequestsOnFailure(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelOnFailure_ = on;
}

void RequestQueue::setUserInfo(HttpRequest::UserInfo info) {
    std::lock_guard<std::mutex> lock(mutex_);
    userInfo_ = std::move(info);
}

HttpRequest::UserInfo RequestQueue::userInfo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return userInfo_;
}

}  // namespace kit
