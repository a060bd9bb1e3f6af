#pragma once
// The streaming reader every small feed shares, whatever its records: a worker of its own
// downloads the reply, feeds each chunk to libxml2's push parser and hands each finished
// entry to the main thread, where the delegate gets them in batches of six, then (for feeds
// that carry one) the total, then the end. A reader serves one request at a time; it stays
// alive while its worker and its queued main-thread steps run, and the delegate is looked up
// at each delivery. A feed names its elements (FeedShape) and builds its records
// (FeedEntryBuilder); FeedRecordFormat<T> does both for plain text fields.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/restaurant/model/FeedTransfer.h"
#include "Classes/restaurant/model/LibXMLParser.h"

// The elements of one feed. Names are compared whole and case-sensitively; an element with a
// namespace prefix matches no name.
struct FeedShape {
    std::string entryElement;
    std::vector<std::string> fieldElements;  // read only inside an entry
    // Empty: the feed's total is not read. Otherwise the text up to the next end tag of any
    // element is the total, wherever the element stands; it also ends an open entry unread.
    std::string totalElement;
    // Empty: the feed's status is not read. Otherwise its text, read like the total, is handed
    // to the delegate before the total at the end.
    std::string resultElement = {};
};

// Makes the records of one parse, on the worker that parses.
class FeedEntryBuilder {
public:
    virtual ~FeedEntryBuilder() = default;
    virtual void begin() = 0;
    // The text of field `index` (its place in the shape) of the entry begun.
    virtual void field(size_t index, std::string text) = 0;
    // The entry as the delegate receives it.
    virtual std::any finish() = 0;
};

// The parsing half: bytes in, in any chunks, entries out in document order. Entries do not
// depend on where the chunks break.
class FeedEntryStream {
public:
    FeedEntryStream(const FeedShape& shape, FeedEntryBuilder& builder, std::function<void(std::any)> onEntry);
    ~FeedEntryStream();
    FeedEntryStream(const FeedEntryStream&) = delete;
    FeedEntryStream& operator=(const FeedEntryStream&) = delete;

    void feed(std::string_view bytes);
    // The reply gets no more bytes (its download failed): the entries in what arrived are
    // handed out now.
    void flush();
    // The document ends; a reply that failed anywhere (not well formed, bytes that do not
    // decode) has failed by now.
    void end();
    bool failed() const;
    // The text of the last total element; absent when there was none.
    const std::optional<std::string>& total() const;
    // The text of the last result element; absent when there was none.
    const std::optional<std::string>& result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Records of type T whose fields are texts, each set from one element. An element missing
// from an entry leaves its field as the record was made.
template <typename T>
struct FeedRecordFormat {
    using Setter = std::function<void(T&, std::string)>;
    std::string entryElement;
    std::vector<std::pair<std::string, Setter>> fields;
    std::string totalElement;
    std::string resultElement = {};

    template <typename Field>
    static Setter assign(Field T::*member) {
        return [member](T& record, std::string text) { record.*member = std::move(text); };
    }

    FeedShape shape() const {
        FeedShape s{entryElement, {}, totalElement, resultElement};
        for (const auto& f : fields) s.fieldElements.push_back(f.first);
        return s;
    }

    class Builder : public FeedEntryBuilder {
    public:
        explicit Builder(const FeedRecordFormat& format) : format_(format) {}
        void begin() override { current_ = std::make_shared<T>(); }
        void field(size_t index, std::string text) override {
            if (current_ && index < format_.fields.size()) format_.fields[index].second(*current_, std::move(text));
        }
        std::any finish() override { return std::any(std::move(current_)); }

    private:
        const FeedRecordFormat& format_;
        std::shared_ptr<T> current_;
    };
};

class StreamingFeedReader : public LibXMLParser, public std::enable_shared_from_this<StreamingFeedReader> {
public:
    static constexpr size_t kBatchSize = 6;

    ~StreamingFeedReader() override;

    // Main thread: a new empty batch list, then the download and parse on a new worker.
    void downloadAndParse(const std::string& url) override;
    // The URL of the last start.
    const std::string& currentUrl() const { return currentUrl_; }
    const FeedShape& shape() const { return shape_; }

    void cancel() override;

    // Main-thread steps.
    void downloadStarted() override;
    void downloadEnded() override;
    void parsedItem(std::any item) override;
    void parseEnded() override;
    void parseError(const LibXMLParserError& error) override;

protected:
    explicit StreamingFeedReader(FeedShape shape) : shape_(std::move(shape)) {}
    // A fresh builder for each parse (a cancelled worker may still be finishing its own).
    virtual std::unique_ptr<FeedEntryBuilder> makeBuilder() const = 0;
    // True: the entries completed before a failure reach the delegate ahead of it. False:
    // entries short of a batch are dropped with the failed reply.
    virtual bool deliversEntriesBeforeFailure() const { return false; }
    // A fixed feed address on the cellular API host, under "/dedide/dodoziva/".
    static std::string feedUrl(const std::string& pathAndQuery);
    // Main thread: the total of the reply that ended (for parseEnded overrides).
    const std::optional<std::string>& endedTotal() const { return total_; }

private:
    void work(const std::string& url);
    void ended(std::optional<std::string> total, std::optional<std::string> result);

    const FeedShape shape_;
    std::string currentUrl_;          // main thread
    bool failureReported_ = false;    // main thread
    std::optional<std::string> total_;  // main thread: the total of the reply that ended
    std::optional<std::string> result_;  // main thread: its status text

    FeedTransfer transfer_;
};
using StreamingFeedReaderPtr = std::shared_ptr<StreamingFeedReader>;
