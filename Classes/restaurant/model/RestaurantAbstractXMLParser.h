#pragma once
// The restaurant feed reader: downloads a reply on a worker thread of its own, feeds each
// chunk to libxml2's push parser as it arrives and hands the records to the main thread,
// where the delegate gets them in batches of six, then the total and the end. One reader
// serves one request; make a new one for each.
#include <atomic>
#include <functional>
#include <string_view>
#include <memory>
#include <optional>
#include <string>
#include "Classes/restaurant/model/FeedTransfer.h"
#include "Classes/restaurant/model/LibXMLParser.h"
#include "Classes/restaurant/model/Restaurant.h"

// The parsing half of the reader: bytes of a restaurant feed in, in any chunks, records out
// in document order. Records do not depend on where the chunks break.
class RestaurantFeedStream {
public:
    struct Handlers {
        std::function<void(RestaurantPtr)> onRecord;
        std::function<void()> onError;  // once, when the reply fails; no record follows
    };
    explicit RestaurantFeedStream(Handlers handlers);
    ~RestaurantFeedStream();
    RestaurantFeedStream(const RestaurantFeedStream&) = delete;
    RestaurantFeedStream& operator=(const RestaurantFeedStream&) = delete;

    bool isOpen() const;
    void feed(std::string_view bytes);
    // The reply gets no more bytes (its download failed): the records in what arrived are
    // handed out now.
    void flush();
    // The document ends; a reply that failed anywhere (not well formed, bytes that do not
    // decode) has reported its error by now.
    void end();
    bool failed() const;
    // The text of the last "total" element; absent when there was none.
    const std::optional<std::string>& total() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class RestaurantAbstractXMLParser : public LibXMLParser,
                                    public std::enable_shared_from_this<RestaurantAbstractXMLParser> {
public:
    static constexpr size_t kBatchSize = 6;
    static constexpr double kTimeOutSeconds = 60.0;

    static std::shared_ptr<RestaurantAbstractXMLParser> create();

    // Main thread. The caller sets the delegate (and needCache) first.
    void request(const std::string& url);
    // Main thread: parses a reply read from the disk cache for `url` on a worker, with the
    // same reports; a cached reply that does not parse is removed from the cache. A fresh
    // reply that fails is never stored and leaves an earlier stored one in place.
    void parseCachedReply(const std::string& url, std::string bytes);

    void setNeedCache(bool on) { needCache_ = on; }
    bool needCache() const { return needCache_.load(); }
    const std::string& currentUrl() const { return currentUrl_; }
    bool parsingErr() const { return parsingErr_.load(); }

    // The disk-cache key of a request URL: the lower-case hex MD5 of its text.
    static std::string cacheKey(const std::string& url);

    void cancel() override;

    void downloadStarted() override;
    void downloadEnded() override;
    void parsedItem(std::any item) override;
    void parseError(const LibXMLParserError& error) override;

private:
    // Only create() makes readers: the worker needs a shared owner.
    struct Token {
        explicit Token() = default;
    };

public:
    explicit RestaurantAbstractXMLParser(Token) {}

private:
    void work(const std::string& url, std::optional<std::string> cached);
    void finishParse(std::optional<std::string> total);
    void connectionError(const kit::HttpError& error);
    void reportFailure(const LibXMLParserError& error);

    std::string currentUrl_;  // set on the main thread before the worker starts
    std::atomic<bool> needCache_{false};
    std::atomic<bool> parsingErr_{false};
    bool failureReported_ = false;  // main thread only

    FeedTransfer transfer_;
};
using RestaurantAbstractXMLParserPtr = std::shared_ptr<RestaurantAbstractXMLParser>;
