/*
 * Streams a catalogue feed through a SAX push parser on a worker thread and delivers its entries
 * on the main thread. CatalogueFeedStream wraps Impl, which maps element names to kinds and fills
 * one Location record per entry element through member pointers. downloadAndParse resets
 * per-request state and posts work. work wires the request's chunks into the stream, posts each
 * entry as a deliverable item, then posts the end or the error. The main-thread steps collect
 * items in batches and report to the delegate, which is looked up at each step.
 */
#include "Classes/restaurant/CatalogueXMLParser.h"

#include <atomic>

#include "Classes/restaurant/SaxPushParser.h"
#include "Classes/shell/NetworkUtils.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Application.h"

// The SAX state of one feed: the entry being filled.
struct CatalogueFeedStream::Impl : SaxPushParser::Handler {
    // Element kinds: the entry element, then the fields by their place in the format.
    static constexpr int kOther = 0, kEntry = 1, kFirstField = 2;

    // Held by reference: the format must outlive the stream. The reader passes its own format_.
    const CatalogueFeedFormat& format;
    std::function<void(LocationPtr)> onEntry;
    // True between an entry's start and end tags; field text outside an entry is ignored.
    bool parsingAnEntry = false;
    // True only while inside an unprefixed field element of an entry. Any end tag within an entry
    // clears it.
    bool storingCharacters = false;
    bool failed = false;
    std::string characterBuffer;
    LocationPtr currentEntry;
    SaxPushParser parser{*this};

    Impl(const CatalogueFeedFormat& f, std::function<void(LocationPtr)> fn) : format(f), onEntry(std::move(fn)) {}

    // Kinds follow the format. The entry element is 1, and fields[i] is 2 + i, so with two fields
    // the second one is kind 3. Unknown names are 0.
    int elementKind(std::string_view name) override {
        if (format.entryElement == name) return kEntry;
        for (size_t i = 0; i < format.fields.size(); ++i) {
            if (format.fields[i].first == name) return kFirstField + static_cast<int>(i);
        }
        return kOther;
    }

    // Prefixed elements are ignored even when their local name matches. A new entry start replaces
    // any record in progress.
    void startElement(int kind, bool prefixed) override {
        if (prefixed) return;
        if (kind == kEntry) {
            currentEntry = format.makeEntry();
            parsingAnEntry = true;
        } else if (parsingAnEntry && kind >= kFirstField) {
            storingCharacters = true;
        }
    }

    void endElement(int kind, bool prefixed) override {
        // End tags outside an entry change nothing, including storingCharacters.
        if (!parsingAnEntry) return;
        if (!prefixed && kind == kEntry) {
            if (currentEntry && onEntry) onEntry(std::move(currentEntry));
            currentEntry.reset();
            parsingAnEntry = false;
        } else if (!prefixed && kind >= kFirstField) {
            // The parser hands out UTF-8 only: a reply whose bytes do not decode fails whole.
            std::optional<std::string> value(std::move(characterBuffer));
            // Writes the text through the field's member pointer. A field that closes with no text
            // still sets the member, to an empty string.
            if (currentEntry) (*currentEntry).*(format.fields[static_cast<size_t>(kind - kFirstField)].second) = std::move(value);
            // The buffer is reused for the next field, so leftover text must not leak into it.
            characterBuffer.clear();
        }
        storingCharacters = false;
    }

    void characters(std::string_view text) override {
        if (storingCharacters) characterBuffer.append(text);
    }

    // Only records the failure; end() and the caller's failed() check turn it into a report.
    void error() override { failed = true; }
};

CatalogueFeedStream::CatalogueFeedStream(const CatalogueFeedFormat& format, std::function<void(LocationPtr)> onEntry)
    : impl_(std::make_unique<Impl>(format, std::move(onEntry))) {}

CatalogueFeedStream::~CatalogueFeedStream() = default;

void CatalogueFeedStream::feed(std::string_view bytes) { impl_->parser.feed(bytes); }

void CatalogueFeedStream::flush() { impl_->parser.flush(); }

void CatalogueFeedStream::end() { impl_->parser.end(); }

bool CatalogueFeedStream::failed() const { return impl_->failed; }

CatalogueXMLParser::CatalogueXMLParser(CatalogueFeedFormat format) : format_(std::move(format)) {}

CatalogueXMLParser::~CatalogueXMLParser() = default;

// Always uses the cellular host, whatever the current network.
std::string CatalogueXMLParser::feedUrl(const std::string& pathAndQuery) {
    return NetworkUtils::creatRequestWWAN2(pathAndQuery);
}

void CatalogueXMLParser::downloadAndParse(const std::string& url) {
    currentUrl_ = url;
    // A new start drops items left from the last request and re-arms the one-time failure report.
    parsedItems.clear();
    failureReported_ = false;
    // The worker holds a shared reference, so the reader outlives its own download even if the
    // caller drops it.
    auto self = shared_from_this();
    kit::WorkerPool::shared().postLongJob([self, url] { self->work(url); });
}

void CatalogueXMLParser::work(const std::string& url) {
    auto self = shared_from_this();
    // Each entry is converted on the worker and posted as its own main-thread step, in document
    // order.
    CatalogueFeedStream stream(format_, [self](LocationPtr entry) {
        kit::performOnMainThread([self, item = self->deliverable(entry)]() mutable { self->parsedItem(std::move(item)); });
    });

    // The start step is queued before any entry step, so the activity indicator turns on first.
    kit::performOnMainThread([self] { self->downloadStarted(); });

    std::atomic<bool> done{false};  // written and read on this worker; cancel() only wakes the loop
    auto req = kit::UrlLoader::request(url);
    req->setFailOnHttpError(true);
    // Chunks go straight into the push parser as they arrive, so entries can reach the main thread
    // before the download ends.
    FeedTransfer::feedChunks(*req, [&](std::string_view chunk) { stream.feed(chunk); });
    // On completion the document is ended first, so a malformed tail is counted as a failure
    // before the end-or-error step is posted.
    req->setCompletionCallback([&](kit::HttpRequest&) {
        stream.end();
        const bool failed = stream.failed();
        kit::performOnMainThread([self, failed] {
            self->downloadEnded();
            if (failed) {
                self->parseError(LibXMLParserError{});
            } else {
                self->parseEnded();
            }
        });
        done = true;
    });
    req->setFailedCallback([&](kit::HttpRequest& r) {
        // On a download failure, entries already received are still flushed out. They are then
        // dropped by parseError's clear, unless a full batch already went to the delegate.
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
    // When run returns false, only the indicator is turned off; no end or error reaches the
    // delegate.
    if (!transfer_.run(*this, req, done)) kit::performOnMainThread([self] { self->downloadEnded(); });
}

void CatalogueXMLParser::cancel() {
    // Both the parser state and the transfer are cancelled.
    LibXMLParser::cancel();
    transfer_.cancel();
}

void CatalogueXMLParser::downloadStarted() { kit::Application::shared().setNetworkActivityIndicatorVisible(true); }

void CatalogueXMLParser::downloadEnded() { kit::Application::shared().setNetworkActivityIndicatorVisible(false); }

// Items are handed to the delegate six at a time; parseEnded sends any remainder.
void CatalogueXMLParser::parsedItem(std::any item) { collectItem(std::move(item), kBatchSize); }

void CatalogueXMLParser::parseEnded() {
    // A cancelled reader sends neither the remainder nor the end.
    if (isCancelled()) return;
    flushItems();
    if (auto d = delegate.lock()) d->parserDidEndParsingData(this);
}

void CatalogueXMLParser::parseError(const LibXMLParserError& error) {
    // Entries short of a batch are dropped with the failed reply.
    parsedItems.clear();
    // Reports at most one failure per downloadAndParse, even if the completion and failure paths
    // both post an error.
    if (failureReported_ || isCancelled()) return;
    failureReported_ = true;
    kit::Log::info("catalogue feed failed");
    if (auto d = delegate.lock()) d->parserDidFailWithError(this, error);
}
