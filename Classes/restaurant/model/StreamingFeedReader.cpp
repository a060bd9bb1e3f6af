/*
 * Implements the streaming feed reader. FeedEntryStream::Impl is the SAX handler behind the push
 * parser: it classifies each element by the FeedShape and routes its text into the builder, the
 * result string or the total string. StreamingFeedReader::work runs on a pool worker, where it
 * makes a builder and a stream and wires the request's chunk, completion and failure callbacks to
 * the stream. It posts each entry, the start, the end and any error to the main thread, where
 * batching and delegate calls happen. Every posted step holds a shared_ptr to the reader, so the
 * reader outlives its worker.
 */
#include "Classes/restaurant/model/StreamingFeedReader.h"

#include <atomic>

#include "Classes/base/NetworkUtils.h"
#include "Classes/restaurant/model/SaxPushParser.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Application.h"

// The SAX state of one feed: the entry being filled and the total.
struct FeedEntryStream::Impl : SaxPushParser::Handler {
    // Element kinds: the entry, the total, then the fields by their place in the shape.
    static constexpr int kOther = 0, kEntry = 1, kTotal = 2, kResult = 3, kFirstField = 4;

    const FeedShape& shape;
    FeedEntryBuilder& builder;
    std::function<void(std::any)> onEntry;
    bool parsingAnEntry = false;
    bool parsingTotal = false;
    bool parsingResult = false;
    bool storingCharacters = false;
    bool failed = false;
    std::string characterBuffer;
    std::optional<std::string> total;
    std::optional<std::string> result;
    SaxPushParser parser{*this};

    Impl(const FeedShape& s, FeedEntryBuilder& b, std::function<void(std::any)> fn)
        : shape(s), builder(b), onEntry(std::move(fn)) {}

    // The entry name is checked before total and result, so it wins a clash. A name listed twice
    // among the fields maps to its first place. With fields {"id","title"}, "title" gives kind 5.
    int elementKind(std::string_view name) override {
        if (shape.entryElement == name) return kEntry;
        if (!shape.totalElement.empty() && shape.totalElement == name) return kTotal;
        if (!shape.resultElement.empty() && shape.resultElement == name) return kResult;
        for (size_t i = 0; i < shape.fieldElements.size(); ++i) {
            if (shape.fieldElements[i] == name) return kFirstField + static_cast<int>(i);
        }
        return kOther;
    }

    // A result or total element opens a capture wherever it stands, and it clears parsingAnEntry,
    // so an open entry is dropped without finish(). A field only starts capturing inside an entry,
    // and relies on the buffer having been emptied at the previous end tag.
    void startElement(int kind, bool prefixed) override {
        if (prefixed) return;
        if (kind == kResult) {
            parsingResult = true;
            parsingTotal = false;
            parsingAnEntry = false;
            storingCharacters = true;
            characterBuffer.clear();
        } else if (kind == kTotal) {
            parsingTotal = true;
            parsingResult = false;
            parsingAnEntry = false;
            storingCharacters = true;
            characterBuffer.clear();
        } else if (kind == kEntry) {
            builder.begin();
            parsingAnEntry = true;
            parsingTotal = false;
        } else if (parsingAnEntry && kind >= kFirstField) {
            storingCharacters = true;
        }
    }

    // Any end tag, whatever its name or prefix, closes an open result or total capture. Inside an
    // entry every end tag stops capturing. So for <title>a<b>x</b>y</title> the field gets "ax",
    // because "y" follows b's end tag and is dropped.
    void endElement(int kind, bool prefixed) override {
        if (parsingResult) {
            // clear() after the move makes the buffer reliably empty, since a moved-from string is
            // left unspecified.
            result = std::move(characterBuffer);
            characterBuffer.clear();
            storingCharacters = false;
            parsingResult = false;
            return;
        }
        if (parsingTotal) {
            total = std::move(characterBuffer);
            characterBuffer.clear();
            storingCharacters = false;
            parsingTotal = false;
            return;
        }
        if (!parsingAnEntry) return;
        if (!prefixed && kind == kEntry) {
            std::any entry = builder.finish();
            // An empty std::any from the builder is dropped. onEntry runs here, on the parsing
            // worker.
            if (onEntry && entry.has_value()) onEntry(std::move(entry));
            parsingAnEntry = false;
        } else if (!prefixed && kind >= kFirstField) {
            // The parser hands out UTF-8 only: a reply whose bytes do not decode fails whole.
            builder.field(static_cast<size_t>(kind - kFirstField), std::move(characterBuffer));
            characterBuffer.clear();
        }
        storingCharacters = false;
    }

    void characters(std::string_view text) override {
        if (storingCharacters) characterBuffer.append(text);
    }

    // Only sets the flag; the worker reads it after end().
    void error() override { failed = true; }
};

FeedEntryStream::FeedEntryStream(const FeedShape& shape, FeedEntryBuilder& builder,
                                 std::function<void(std::any)> onEntry)
    : impl_(std::make_unique<Impl>(shape, builder, std::move(onEntry))) {}

FeedEntryStream::~FeedEntryStream() = default;

void FeedEntryStream::feed(std::string_view bytes) { impl_->parser.feed(bytes); }

void FeedEntryStream::flush() { impl_->parser.flush(); }

void FeedEntryStream::end() { impl_->parser.end(); }

bool FeedEntryStream::failed() const { return impl_->failed; }

const std::optional<std::string>& FeedEntryStream::total() const { return impl_->total; }

const std::optional<std::string>& FeedEntryStream::result() const { return impl_->result; }

StreamingFeedReader::~StreamingFeedReader() = default;

std::string StreamingFeedReader::feedUrl(const std::string& pathAndQuery) {
    return NetworkUtils::creatRequestWWAN2(pathAndQuery);
}

// Main thread. Per-request state is reset before posting, so an earlier reply's total, result or
// failure flag cannot leak into this one. The job's copy of self keeps the reader alive until work
// returns.
void StreamingFeedReader::downloadAndParse(const std::string& url) {
    currentUrl_ = url;
    parsedItems.clear();
    failureReported_ = false;
    total_.reset();
    result_.reset();
    auto self = shared_from_this();
    kit::WorkerPool::shared().postLongJob([self, url] { self->work(url); });
}

void StreamingFeedReader::work(const std::string& url) {
    auto self = shared_from_this();
    // A builder per parse, so a cancelled worker still finishing keeps its own.
    const std::unique_ptr<FeedEntryBuilder> builder = makeBuilder();
    FeedEntryStream stream(shape_, *builder, [self](std::any entry) {
        kit::performOnMainThread([self, item = std::move(entry)]() mutable { self->parsedItem(std::move(item)); });
    });

    kit::performOnMainThread([self] { self->downloadStarted(); });

    std::atomic<bool> done{false};  // written and read on this worker; cancel() only wakes the loop
    // The callbacks below capture stream and done by reference, and both live only until work
    // returns.
    auto req = kit::UrlLoader::request(url);
    req->setFailOnHttpError(true);
    FeedTransfer::feedChunks(*req, [&](std::string_view chunk) { stream.feed(chunk); });
    req->setCompletionCallback([&](kit::HttpRequest&) {
        // end() runs first so that failed, total and result are final. They are copied into the
        // closure because the stream dies with work.
        stream.end();
        const bool failed = stream.failed();
        kit::performOnMainThread([self, failed, total = stream.total(), result = stream.result()] {
            self->downloadEnded();
            if (failed) {
                self->parseError(LibXMLParserError{});
            } else {
                self->ended(total, result);
            }
        });
        done = true;
    });
    req->setFailedCallback([&](kit::HttpRequest& r) {
        // Entries already complete go out through onEntry before the error is posted. The main
        // thread therefore sees them before parseError.
        stream.flush();
        LibXMLParserError error;
        error.domain = LibXMLParserError::Domain::Download;
        error.http = r.error();
        error.code = static_cast<int>(error.http.kind);
        kit::performOnMainThread([self, error] {
            self->downloadEnded();
            self->parseError(error);
        });
        done = true;
    });
    // When run answers false, only downloadEnded is posted, balancing downloadStarted. The
    // delegate hears neither an end nor an error.
    if (!transfer_.run(*this, req, done)) kit::performOnMainThread([self] { self->downloadEnded(); });
}

// After this, queued parseEnded and parseError steps return early, because both check isCancelled.
void StreamingFeedReader::cancel() {
    LibXMLParser::cancel();
    transfer_.cancel();
}

void StreamingFeedReader::downloadStarted() { kit::Application::shared().setNetworkActivityIndicatorVisible(true); }

void StreamingFeedReader::downloadEnded() { kit::Application::shared().setNetworkActivityIndicatorVisible(false); }

void StreamingFeedReader::parsedItem(std::any item) { collectItem(std::move(item), kBatchSize); }

void StreamingFeedReader::ended(std::optional<std::string> total, std::optional<std::string> result) {
    total_ = std::move(total);
    result_ = std::move(result);
    parseEnded();
}

// Order: the remaining items, then the result, then the total, then the end. The delegate is
// looked up for each call, so one that is gone midway misses the rest.
void StreamingFeedReader::parseEnded() {
    if (isCancelled()) return;
    flushItems();
    if (!shape_.resultElement.empty()) {
        if (auto d = delegate.lock()) d->parserDidParseResult(this, result_);
    }
    if (!shape_.totalElement.empty()) {
        if (auto d = delegate.lock()) d->parserDidParseTotal(this, total_);
    }
    if (auto d = delegate.lock()) d->parserDidEndParsingData(this);
}

void StreamingFeedReader::parseError(const LibXMLParserError& error) {
    // failureReported_ keeps a second error for the same request from reaching the delegate. With
    // early delivery the partial batch is flushed first; otherwise the clear discards it.
    if (deliversEntriesBeforeFailure() && !failureReported_ && !isCancelled()) flushItems();
    parsedItems.clear();
    if (failureReported_ || isCancelled()) return;
    failureReported_ = true;
    kit::Log::info("feed failed");
    if (auto d = delegate.lock()) d->parserDidFailWithError(this, error);
}
