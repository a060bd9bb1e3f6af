#pragma once
// The base of the streaming XML feed readers and the interface they report through.
// Every report arrives on the main thread; the delegate is never owned.
#include <any>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "kit/net/HttpRequest.h"

class LibXMLParser;

struct LibXMLParserError {
    enum class Domain {
        Download,  // the transfer failed or answered a non-2xx status (`http` tells which)
        General,   // the reply did not parse (code 0)
    };
    Domain domain = Domain::General;
    int code = 0;
    kit::HttpError http;

    bool isDownload() const { return domain == Domain::Download; }
};

class LibXMLParserDelegate {
public:
    virtual ~LibXMLParserDelegate() = default;
    // Items are shared pointers of the reader's record type (RestaurantPtr for restaurants);
    // the list is emptied after the call, so keep what is wanted during it.
    virtual void parserDidParseItems(LibXMLParser*, const std::vector<std::any>& /*items*/) {}
    virtual void parserDidParseTotal(LibXMLParser*, const std::optional<std::string>& /*total*/) {}
    virtual void parserDidParseResult(LibXMLParser*, const std::optional<std::string>& /*result*/) {}
    virtual void parserDidEndParsingData(LibXMLParser*) {}
    virtual void parserDidFailWithError(LibXMLParser*, const LibXMLParserError& /*error*/) {}
};

class LibXMLParser {
public:
    virtual ~LibXMLParser() = default;

    std::weak_ptr<LibXMLParserDelegate> delegate;
    std::vector<std::any> parsedItems;  // main thread only
    std::string identify;

    void setDelegate(std::weak_ptr<LibXMLParserDelegate> d) { delegate = std::move(d); }
    void setIdentify(std::string tag) { identify = std::move(tag); }

    virtual void start() {}
    virtual void downloadAndParse(const std::string& /*url*/) {}
    virtual void downloadStarted() {}
    virtual void downloadEnded() {}
    virtual void parseEnded() {}
    virtual void parsedItem(std::any /*item*/) {}
    virtual void parseError(const LibXMLParserError& /*error*/) {}

    // Stops the work: nothing reaches the delegate afterwards, not even a queued report.
    // Safe from any thread.
    virtual void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_.load(); }

    // Typed view of a batch.
    template <typename T>
    static std::vector<std::shared_ptr<T>> itemsOf(const std::vector<std::any>& items) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& item : items) {
            if (auto p = std::any_cast<std::shared_ptr<T>>(&item)) out.push_back(*p);
        }
        return out;
    }

protected:
    // Main thread: keeps an item and hands the delegate each full batch.
    void collectItem(std::any item, size_t batchSize) {
        if (isCancelled()) return;
        parsedItems.push_back(std::move(item));
        if (parsedItems.size() >= batchSize) flushItems();
    }
    // Main thread: hands the delegate the items kept short of a batch.
    void flushItems() {
        if (!parsedItems.empty()) {
            if (auto d = delegate.lock()) d->parserDidParseItems(this, parsedItems);
        }
        parsedItems.clear();
    }

    std::atomic<bool> cancelled_{false};
};
