/*
 * Parses restaurant list replies with a libxml2 SAX push parser fed chunk by chunk, running
 * download, parse and caching on a detached worker thread. RestaurantFeedStream turns each
 * restaurant element into a Restaurant record and reads the total text.
 * RestaurantAbstractXMLParser posts each record to the main thread and hands records to the
 * delegate in batches of kBatchSize. It then reports the total and the end, or a single failure.
 * cancel() reaches the worker's request and run loop through members guarded by workerMutex_.
 * Replies cached under the MD5 of their URL can be parsed again with parseCachedReply.
 */
#include "Classes/restaurant/RestaurantAbstractXMLParser.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <chrono>
#include <cstring>

#include "kit/foundation/Digest.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"

// The SAX state of one feed: the push parser and the record being filled.
struct RestaurantFeedStream::Impl {
    Handlers handlers;
    xmlParserCtxtPtr context = nullptr;
    // True between a restaurant start and its end; only then do field elements collect text.
    bool parsingARestaurant = false;
    bool parsingTotal = false;
    // Gates characters(), so text between fields and outside records is not buffered.
    bool storingCharacters = false;
    bool failed = false;
    std::string characterBuffer;
    RestaurantPtr currentRestaurant;
    // Absent until a total element ends, and also absent when its text is not valid UTF-8.
    std::optional<std::string> total;

    // The collected text as UTF-8 (absent when it is not); reading empties the buffer.
    std::optional<std::string> currentString() {
        std::optional<std::string> out;
        // Copied, so that the buffer keeps its room for the next element.
        if (kit::text::isValidUtf8(characterBuffer)) out = characterBuffer;
        characterBuffer.clear();
        return out;
    }

    static Impl* of(void* ctx) { return static_cast<Impl*>(ctx); }

    // The field an element fills: every feed element but "up-down", which only the ranking
    // screens read.
    static OptText Restaurant::*readField(std::string_view name) {
        OptText Restaurant::*field = Restaurant::fieldForFeedElement(name);
        return field == &Restaurant::upDown ? nullptr : field;
    }

    static void startElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int,
                             const xmlChar**, int, int, const xmlChar**) {
        Impl* s = of(ctx);
        const std::string_view name(reinterpret_cast<const char*>(localname));
        // total and restaurant count only without a namespace prefix. A total start also stops the
        // current record from collecting more fields.
        if (!prefix && name == "total") {
            s->parsingTotal = true;
            s->parsingARestaurant = false;
            s->storingCharacters = true;
        } else if (!prefix && name == "restaurant") {
            // A new restaurant start replaces any unfinished record without reporting it.
            s->currentRestaurant = Restaurant::create();
            s->parsingARestaurant = true;
            s->parsingTotal = false;
        } else if (s->parsingARestaurant && !prefix && readField(name)) {
            s->storingCharacters = true;
        }
    }

    static void endElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*) {
        Impl* s = of(ctx);
        const std::string_view name(reinterpret_cast<const char*>(localname));
        // While inside total, the next end of any element closes it and takes the buffered text;
        // for example, <total>25</total> gives "25".
        if (s->parsingTotal) {
            s->total = s->currentString();
            s->storingCharacters = false;
            s->parsingTotal = false;
            return;
        }
        if (!s->parsingARestaurant) return;
        // Prefixed elements only stop collecting; they never end the record or fill a field.
        if (prefix) {
            s->storingCharacters = false;
        } else if (name == "restaurant") {
            // The record is moved to onRecord, and the reset leaves currentRestaurant empty in
            // every case.
            if (s->currentRestaurant && s->handlers.onRecord) s->handlers.onRecord(std::move(s->currentRestaurant));
            s->currentRestaurant.reset();
            s->parsingARestaurant = false;
            s->storingCharacters = false;
        } else if (OptText Restaurant::*field = readField(name)) {
            if (s->currentRestaurant) {
                (*s->currentRestaurant).*field = s->currentString();
                // The title is decoded as soon as it is read, before the record is reported.
                if (field == &Restaurant::title) s->currentRestaurant->replaceTitle();
            }
            s->storingCharacters = false;
        } else {
            s->storingCharacters = false;
        }
    }

    static void characters(void* ctx, const xmlChar* ch, int len) {
        Impl* s = of(ctx);
        // Text and CDATA both arrive here, possibly in several pieces per element, so each piece
        // is appended.
        if (s->storingCharacters && len > 0) s->characterBuffer.append(reinterpret_cast<const char*>(ch), len);
    }

    static void structuredError(void* ctx, xmlErrorPtr error) {
        // A null error, or one at XML_ERR_ERROR or above, fails the stream. Each such call reaches
        // fail(), so onError can run more than once per reply.
        if (error && error->level < XML_ERR_ERROR) return;  // warnings do not fail a reply
        of(ctx)->fail();
    }

    // Marks the stream failed and tells the handler; parsing itself is not stopped.
    void fail() {
        failed = true;
        if (handlers.onError) handlers.onError();
    }
};

RestaurantFeedStream::RestaurantFeedStream(Handlers handlers) : impl_(std::make_unique<Impl>()) {
    impl_->handlers = std::move(handlers);
    xmlSAXHandler sax;
    // Zeroing leaves every other SAX callback unset. The SAX2 magic makes libxml2 use the
    // namespace-aware element callbacks set next.
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &Impl::startElement;
    sax.endElementNs = &Impl::endElement;
    sax.characters = &Impl::characters;
    sax.cdataBlock = &Impl::characters;
    sax.serror = &Impl::structuredError;
    // impl_.get() is passed to every callback. The destructor frees the context before impl_ is
    // destroyed, so no callback outlives Impl. If creation fails the context is null: feed then
    // does nothing and end reports failure.
    impl_->context = xmlCreatePushParserCtxt(&sax, impl_.get(), nullptr, 0, nullptr);
    // Replies never pull in anything from outside.
    if (impl_->context) xmlCtxtUseOptions(impl_->context, XML_PARSE_NONET);
}

RestaurantFeedStream::~RestaurantFeedStream() {
    if (impl_->context) xmlFreeParserCtxt(impl_->context);
}

// False when libxml2 could not create the push parser.
bool RestaurantFeedStream::isOpen() const { return impl_->context != nullptr; }

void RestaurantFeedStream::feed(std::string_view bytes) {
    // Empty chunks are skipped; terminate 0 lets the parser wait for more input.
    if (impl_->context && !bytes.empty()) xmlParseChunk(impl_->context, bytes.data(), static_cast<int>(bytes.size()), 0);
}

void RestaurantFeedStream::end() {
    if (!impl_->context) {
        if (!impl_->failed) impl_->fail();
        return;
    }
    // Terminate 1 tells libxml2 that no more input follows, so a truncated document is judged now.
    xmlParseChunk(impl_->context, nullptr, 0, 1);
    // A document the error handler was never told about still must not pass as clean.
    if (!impl_->context->wellFormed && !impl_->failed) impl_->fail();
}

bool RestaurantFeedStream::failed() const { return impl_->failed; }

const std::optional<std::string>& RestaurantFeedStream::total() const { return impl_->total; }

std::shared_ptr<RestaurantAbstractXMLParser> RestaurantAbstractXMLParser::create() {
    return std::make_shared<RestaurantAbstractXMLParser>(Token{});
}

// The same URL always maps to the same cache entry.
std::string RestaurantAbstractXMLParser::cacheKey(const std::string& url) {
    return kit::Digest::md5Hex(url);
}

void RestaurantAbstractXMLParser::request(const std::string& url) {
    currentUrl_ = url;
    // The URL carries the user's words and position.
    kit::Log::debug("餐厅列表: " + url);
    // The batch buffer is emptied so items from an earlier request do not mix into this one.
    parsedItems.clear();
    auto self = shared_from_this();
    // The worker holds a shared pointer, so the parser stays alive until work returns and the
    // calls it posts to the main thread have run.
    kit::detachThread([self, url] { self->work(url, std::nullopt); });
}

void RestaurantAbstractXMLParser::parseCachedReply(const std::string& url, std::string bytes) {
    currentUrl_ = url;
    parsedItems.clear();
    auto self = shared_from_this();
    kit::detachThread([self, url, bytes = std::move(bytes)]() mutable { self->work(url, std::move(bytes)); });
}

void RestaurantAbstractXMLParser::work(const std::string& url, std::optional<std::string> cached) {
    auto self = shared_from_this();
    // The stream lives on this worker's stack. onRecord moves each record to the main thread;
    // onError runs on the worker and goes straight to parseError.
    RestaurantFeedStream stream({
        [self](RestaurantPtr r) {
            kit::performOnMainThread([self, item = std::any(std::move(r))]() mutable { self->parsedItem(std::move(item)); });
        },
        [this] { parseError(LibXMLParserError{}); },
    });

    // Cached bytes are parsed as one chunk, without the network indicator and without being cached
    // again.
    if (cached) {
        stream.feed(*cached);
        stream.end();
        kit::performOnMainThread([self, total = stream.total()] { self->finishParse(total); });
        return;
    }

    kit::performOnMainThread([self] { self->downloadStarted(); });

    auto loop = kit::RunLoop::currentShared();
    std::atomic<bool> done{false};  // written and read on this worker; cancel() only wakes the loop
    std::string receData;
    auto req = kit::UrlLoader::request(url);
    req->setTimeOutSeconds(kTimeOutSeconds);
    req->setFailOnHttpError(true);
    // These callbacks capture this frame by reference (stream, receData, done), so they must not
    // run after work returns; see the cancel below.
    req->setDataReceivedCallback([&](kit::HttpRequest& r, std::string_view chunk) {
        const int status = r.responseStatusCode();
        // An error page is not a feed: the failure comes with the end of the transfer.
        if (status < 200 || status >= 300) return;
        // Raw bytes are kept only when caching is wanted, and are stored once the transfer
        // completes.
        if (needCache_) receData.append(chunk);
        stream.feed(chunk);
    });
    req->setCompletionCallback([&](kit::HttpRequest& r) {
        kit::performOnMainThread([self] { self->downloadEnded(); });
        // end() runs before the cache check. A parse error found at the end has therefore already
        // set parsingErr_, and the reply is not stored.
        stream.end();
        // Stored before the end is reported, so an owner that hears of it finds the reply.
        if (needCache_ && !parsingErr_ && r.responseStatusCode() == 200 && !receData.empty() && !isCancelled()) {
            kit::Log::debug("cacheUrl :" + currentUrl_);
            kit::DiskCache::shared().storeData(cacheKey(currentUrl_), receData);
        }
        kit::performOnMainThread([self, total = stream.total()] { self->finishParse(total); });
        done = true;
    });
    req->setFailedCallback([&](kit::HttpRequest& r) {
        kit::performOnMainThread([self] { self->downloadEnded(); });
        // On failure the indicator goes off and the HTTP error is reported; finishParse is never
        // posted on this path.
        kit::performOnMainThread([self, error = r.error()] { self->connectionError(error); });
        done = true;
    });
    {
        // Published under the lock so cancel() on another thread can cancel this request and wake
        // this loop.
        std::lock_guard<std::mutex> lock(workerMutex_);
        workerLoop_ = loop;
        request_ = req;
    }
    // A cancel that arrived before this point skips the start entirely.
    if (!isCancelled()) {
        // The wait runs in one-second slices, checking done and the cancel flag each time, so a
        // cancel is noticed even without a wake-up.
        req->startAsynchronous();
        while (!done && !isCancelled()) loop->runUntil([&] { return done.load() || isCancelled(); }, std::chrono::seconds(1));
    }
    req->cancel();  // the callbacks hold this frame: none may run after it
    // When neither completion nor failure ran, as after a cancel, the indicator is still turned
    // off.
    if (!done) kit::performOnMainThread([self] { self->downloadEnded(); });
    std::lock_guard<std::mutex> lock(workerMutex_);
    // Cleared under the lock so a later cancel() finds no request left to cancel.
    request_.reset();
}

// Sets the base cancel flag first, then cancels the request and posts an empty task so runUntil
// returns and rechecks. Copies are taken under the lock and used outside it.
void RestaurantAbstractXMLParser::cancel() {
    LibXMLParser::cancel();
    std::shared_ptr<kit::RunLoop> loop;
    std::shared_ptr<kit::HttpRequest> req;
    {
        std::lock_guard<std::mutex> lock(workerMutex_);
        loop = workerLoop_.lock();
        req = request_;
    }
    if (req) req->cancel();
    if (loop) loop->post([] {});  // wakes the worker to see the flag
}

void RestaurantAbstractXMLParser::downloadStarted() {
    kit::Application::shared().setNetworkActivityIndicatorVisible(true);
}

void RestaurantAbstractXMLParser::downloadEnded() {
    kit::Application::shared().setNetworkActivityIndicatorVisible(false);
}

// Items that arrive after a cancel are dropped. The item that brings the count to kBatchSize sends
// the whole batch, which is then emptied.
void RestaurantAbstractXMLParser::parsedItem(std::any item) {
    if (isCancelled()) return;
    parsedItems.push_back(std::move(item));
    if (parsedItems.size() >= kBatchSize) {
        if (auto d = delegate.lock()) d->parserDidParseItems(this, parsedItems);
        parsedItems.clear();
    }
}

// The remaining partial batch goes first, then the total, then the end. Nothing is sent after a
// parse error or a cancel. Each call locks the delegate again, so one that goes away midway misses
// the later calls.
void RestaurantAbstractXMLParser::finishParse(std::optional<std::string> total) {
    kit::Log::debug("parseEnded");
    if (parsingErr_ || isCancelled()) return;
    if (!parsedItems.empty()) {
        if (auto d = delegate.lock()) d->parserDidParseItems(this, parsedItems);
    }
    parsedItems.clear();
    if (auto d = delegate.lock()) d->parserDidParseTotal(this, total);
    if (auto d = delegate.lock()) d->parserDidEndParsingData(this);
}

// Worker thread, from the push parser.
void RestaurantAbstractXMLParser::parseError(const LibXMLParserError& error) {
    // libxml2 may report several errors for one reply; the first decides.
    if (parsingErr_.exchange(true)) return;
    kit::Log::info("parseError");
    // Gone before the owner hears of the failure, so a retry finds no stale reply.
    kit::DiskCache::shared().remove(cacheKey(currentUrl_));
    auto self = shared_from_this();
    // Reported on the main thread through reportFailure, which shares one report guard with
    // connection errors.
    kit::performOnMainThread([self, error] { self->reportFailure(error); });
}

// Wraps the HTTP error as a Download-domain error, with its kind as the code, so the delegate gets
// one error type on both paths.
void RestaurantAbstractXMLParser::connectionError(const kit::HttpError& error) {
    kit::Log::info("connectionError");
    LibXMLParserError e;
    e.domain = LibXMLParserError::Domain::Download;
    e.code = static_cast<int>(error.kind);
    e.http = error;
    reportFailure(e);
}

void RestaurantAbstractXMLParser::reportFailure(const LibXMLParserError& error) {
    // Only the first failure goes through, from either path, and none goes through after a cancel.
    if (failureReported_ || isCancelled()) return;
    failureReported_ = true;
    if (auto d = delegate.lock()) d->parserDidFailWithError(this, error);
}
