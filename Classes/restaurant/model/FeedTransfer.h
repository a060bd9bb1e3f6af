#pragma once
// The download half the streaming feed readers share. Their worker thread builds the request
// and its callbacks, then runs it here: the request is registered so that cancel() can stop it
// from any thread, and the worker's loop turns until the transfer is over or the reader is
// cancelled.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "kit/net/HttpRequest.h"

namespace kit {
class RunLoop;
}

class LibXMLParser;

class FeedTransfer {
public:
    // Hands each chunk of a 2xx reply to `feed`; an error page is not a feed, and its failure
    // comes with the end of the transfer.
    static void feedChunks(kit::HttpRequest& req, std::function<void(std::string_view)> feed);

    // Worker thread: starts `req` unless the reader is cancelled already and waits for `done`,
    // which the request's callbacks set. The request is cancelled before this returns, as its
    // callbacks hold the worker's frame. True when the transfer ended.
    bool run(const LibXMLParser& reader, const kit::HttpRequestPtr& req, const std::atomic<bool>& done);

    // Any thread: stops the request under way and wakes the worker to see the reader's flag.
    void cancel();

private:
    std::mutex mutex_;  // guards loop_ and request_
    std::weak_ptr<kit::RunLoop> loop_;
    kit::HttpRequestPtr request_;
};
