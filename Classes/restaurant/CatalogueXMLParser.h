#pragma once
// The base of the small catalogue feed readers (cities, districts, hot areas, the city of a
// position). Like the restaurant reader it downloads on a worker thread of its own, feeds each
// chunk to libxml2's push parser and hands entries to the main thread, where the delegate gets
// them in batches of six and then the end. A reader serves one request at a time; it stays
// alive while its worker and its queued main-thread steps run, and the delegate is looked up
// at each delivery.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/restaurant/FeedTransfer.h"
#include "Classes/restaurant/LibXMLParser.h"
#include "Classes/restaurant/Location.h"

// What one feed looks like: the entry element, its field elements and the record fields they
// fill. Element names are compared exactly and only without a namespace prefix.
struct CatalogueFeedFormat {
    using Field = std::optional<std::string> Location::*;
    std::string entryElement;
    std::vector<std::pair<std::string, Field>> fields;
    std::function<LocationPtr()> makeEntry;
};

// The parsing half: bytes of a catalogue feed in, in any chunks, entries out in document
// order. Entries do not depend on where the chunks break.
class CatalogueFeedStream {
public:
    CatalogueFeedStream(const CatalogueFeedFormat& format, std::function<void(LocationPtr)> onEntry);
    ~CatalogueFeedStream();
    CatalogueFeedStream(const CatalogueFeedStream&) = delete;
    CatalogueFeedStream& operator=(const CatalogueFeedStream&) = delete;

    void feed(std::string_view bytes);
    // The reply gets no more bytes (its download failed): the entries in what arrived are
    // handed out now.
    void flush();
    // The document ends; a reply that failed anywhere (not well formed, bytes that do not
    // decode) has failed by now.
    void end();
    bool failed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class CatalogueXMLParser : public LibXMLParser, public std::enable_shared_from_this<CatalogueXMLParser> {
public:
    static constexpr size_t kBatchSize = 6;

    ~CatalogueXMLParser() override;

    // Main thread: a new empty batch list, then the download and parse on a new worker.
    void downloadAndParse(const std::string& url) override;
    // The URL of the last start.
    const std::string& currentUrl() const { return currentUrl_; }
    const CatalogueFeedFormat& format() const { return format_; }

    void cancel() override;

    // Main-thread steps.
    void downloadStarted() override;
    void downloadEnded() override;
    void parsedItem(std::any item) override;
    void parseEnded() override;
    void parseError(const LibXMLParserError& error) override;

protected:
    explicit CatalogueXMLParser(CatalogueFeedFormat format);
    // A fixed feed address on the cellular API host, under "/dedide/dodoziva/".
    static std::string feedUrl(const std::string& pathAndQuery);
    // The entry as the delegate receives it: a shared pointer of the reader's record type.
    virtual std::any deliverable(const LocationPtr& entry) const = 0;

private:
    void work(const std::string& url);

    const CatalogueFeedFormat format_;
    std::string currentUrl_;          // main thread
    bool failureReported_ = false;    // main thread

    FeedTransfer transfer_;
};
using CatalogueXMLParserPtr = std::shared_ptr<CatalogueXMLParser>;

// A reader whose entries are records of type T (a kind of Location).
template <typename T>
class CatalogueReader : public CatalogueXMLParser {
protected:
    using CatalogueXMLParser::CatalogueXMLParser;
    std::any deliverable(const LocationPtr& entry) const override { return std::static_pointer_cast<T>(entry); }
    static LocationPtr makeRecord() { return std::make_shared<T>(); }
};
