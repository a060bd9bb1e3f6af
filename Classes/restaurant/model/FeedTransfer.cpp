/*
 * Runs a reader's download on its worker thread and lets another thread stop it. The worker's run
 * loop and the request are shared under one mutex.
 */
#include "Classes/restaurant/model/FeedTransfer.h"

#include <chrono>

#include "Classes/restaurant/model/LibXMLParser.h"
#include "kit/foundation/RunLoop.h"

void FeedTransfer::feedChunks(kit::HttpRequest& req, std::function<void(std::string_view)> feed) {
    req.setDataReceivedCallback([feed = std::move(feed)](kit::HttpRequest& r, std::string_view chunk) {
        const int status = r.responseStatusCode();
        if (status < 200 || status >= 300) return;
        feed(chunk);
    });
}

bool FeedTransfer::run(const LibXMLParser& reader, const kit::HttpRequestPtr& req, const std::atomic<bool>& done) {
    auto loop = kit::RunLoop::currentShared();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loop_ = loop;
        request_ = req;
    }
    if (!reader.isCancelled()) {
        req->startAsynchronous();
        while (!done && !reader.isCancelled()) {
            // Turns in slices of at most one second and rechecks both flags each time, so a cancel
            // is seen even without a wakeup.
            loop->runUntil([&] { return done.load() || reader.isCancelled(); }, std::chrono::seconds(1));
        }
    }
    req->cancel();
    const bool ended = done.load();
    std::lock_guard<std::mutex> lock(mutex_);
    request_.reset();
    return ended;
}

void FeedTransfer::cancel() {
    std::shared_ptr<kit::RunLoop> loop;
    kit::HttpRequestPtr req;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loop = loop_.lock();
        req = request_;
    }
    if (req) req->cancel();
    // An empty task wakes the worker's loop, so its wait sees the reader's cancelled flag now.
    if (loop) loop->post([] {});
}
