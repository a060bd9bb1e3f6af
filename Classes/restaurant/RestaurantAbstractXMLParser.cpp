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

// What one worker owns while it downloads and parses: the push parser and the SAX state.
struct RestaurantAbstractXMLParser::Session {
    RestaurantAbstractXMLParser* owner = nullptr;
    std::shared_ptr<RestaurantAbstractXMLParser> keepAlive;
    xmlParserCtxtPtr context = nullptr;
    bool parsingARestaurant = false;
    bool parsingTotal = false;
    bool storingCharacters = false;
    std::string characterBuffer;
    RestaurantPtr currentRestaurant;
    std::optional<std::string> total;
    std::string receData;

    // The collected text as UTF-8 (absent when it is not); reading empties the buffer.
    std::optional<std::string> currentString() {
        std::optional<std::string> out;
        if (kit::text::isValidUtf8(characterBuffer)) out = std::move(characterBuffer);
        characterBuffer.clear();
        return out;
    }

    static Session* of(void* ctx) { return static_cast<Session*>(ctx); }

    static void startElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int,
                             const xmlChar**, int, int, const xmlChar**) {
        Session* s = of(ctx);
        const char* name = reinterpret_cast<const char*>(localname);
        if (!prefix && std::strcmp(name, "total") == 0) {
            s->parsingTotal = true;
            s->parsingARestaurant = false;
            s->storingCharacters = true;
        } else if (!prefix && std::strcmp(name, "restaurant") == 0) {
            s->currentRestaurant = Restaurant::create();
            s->parsingARestaurant = true;
            s->parsingTotal = false;
        } else if (s->parsingARestaurant && !prefix && isReadField(name)) {
            s->storingCharacters = true;
        }
    }

    static void endElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*) {
        Session* s = of(ctx);
        const char* name = reinterpret_cast<const char*>(localname);
        if (s->parsingTotal) {
            s->total = s->currentString();
            s->storingCharacters = false;
            s->parsingTotal = false;
            return;
        }
        if (!s->parsingARestaurant) return;
        if (prefix) {
            s->storingCharacters = false;
        } else if (std::strcmp(name, "restaurant") == 0) {
            s->finishRestaurant();
            s->parsingARestaurant = false;
            s->storingCharacters = false;
        } else if (isReadField(name)) {
            if (s->currentRestaurant) {
                (*s->currentRestaurant).*(Restaurant::fieldForFeedElement(name)) = s->currentString();
                if (std::strcmp(name, "title") == 0) s->currentRestaurant->replaceTitle();
            }
            s->storingCharacters = false;
        } else {
            s->storingCharacters = false;
        }
    }

    static void characters(void* ctx, const xmlChar* ch, int len) {
        Session* s = of(ctx);
        if (s->storingCharacters && len > 0) s->characterBuffer.append(reinterpret_cast<const char*>(ch), len);
    }

    static void structuredError(void* ctx, xmlErrorPtr error) {
        if (error && error->level < XML_ERR_ERROR) return;  // warnings do not fail a reply
        of(ctx)->owner->parseError(LibXMLParserError{});
    }

    // Every feed element but "up-down", which only the ranking screens read.
    static bool isReadField(const char* name) {
        return std::strcmp(name, "up-down") != 0 && Restaurant::fieldForFeedElement(name) != nullptr;
    }

    void finishRestaurant() {
        if (!currentRestaurant) return;
        auto self = keepAlive;
        std::any item = std::move(currentRestaurant);
        currentRestaurant.reset();
        kit::performOnMainThread([self, item = std::move(item)]() mutable { self->parsedItem(std::move(item)); });
    }

    bool open() {
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &Session::startElement;
        sax.endElementNs = &Session::endElement;
        sax.characters = &Session::characters;
        sax.cdataBlock = &Session::characters;
        sax.serror = &Session::structuredError;
        context = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
        if (!context) return false;
        // Replies never pull in anything from outside.
        xmlCtxtUseOptions(context, XML_PARSE_NONET);
        return true;
    }

    void feed(std::string_view bytes) {
        if (context && !bytes.empty()) xmlParseChunk(context, bytes.data(), static_cast<int>(bytes.size()), 0);
    }

    void end() {
        if (!context) return;
        xmlParseChunk(context, nullptr, 0, 1);
        // A document the handler was never told about still must not pass as clean.
        if (!context->wellFormed && !owner->parsingErr()) owner->parseError(LibXMLParserError{});
    }

    ~Session() {
        if (context) xmlFreeParserCtxt(context);
    }
};

std::shared_ptr<RestaurantAbstractXMLParser> RestaurantAbstractXMLParser::create() {
    return std::make_shared<RestaurantAbstractXMLParser>();
}

std::string RestaurantAbstractXMLParser::cacheKey(const std::string& url) {
    return kit::Digest::md5Hex(url);
}

void RestaurantAbstractXMLParser::request(const std::string& url) {
    currentUrl_ = url;
    // The URL carries the user's words and position.
    kit::Log::debug("餐厅列表: " + url);
    parsedItems.clear();
    auto self = shared_from_this();
    kit::detachThread([self, url] { self->work(url, std::nullopt); });
}

void RestaurantAbstractXMLParser::parseCachedReply(const std::string& url, std::string bytes) {
    currentUrl_ = url;
    parsedItems.clear();
    auto self = shared_from_this();
    kit::detachThread([self, url, bytes = std::move(bytes)]() mutable { self->work(url, std::move(bytes)); });
}

void RestaurantAbstractXMLParser::work(const std::string& url, std::optional<std::string> cached) {
    Session session;
    session.owner = this;
    session.keepAlive = shared_from_this();
    if (!session.open()) {
        parseError(LibXMLParserError{});
        return;
    }

    if (cached) {
        session.feed(*cached);
        session.end();
        auto self = session.keepAlive;
        kit::performOnMainThread([self, total = session.total] { self->finishParse(total); });
        return;
    }

    auto self = session.keepAlive;
    kit::performOnMainThread([self] { self->downloadStarted(); });

    auto loop = kit::RunLoop::currentShared();
    std::atomic<bool> done{false};  // written and read on this worker; cancel() only wakes the loop
    auto req = kit::UrlLoader::request(url);
    req->setTimeOutSeconds(kTimeOutSeconds);
    req->setFailOnHttpError(true);
    int status = 0;
    req->setDataReceivedCallback([&](kit::HttpRequest& r, std::string_view chunk) {
        status = r.responseStatusCode();
        // An error page is not a feed: the failure comes with the end of the transfer.
        if (status < 200 || status >= 300) return;
        if (needCache_) session.receData.append(chunk);
        session.feed(chunk);
    });
    req->setCompletionCallback([&](kit::HttpRequest& r) {
        status = r.responseStatusCode();
        kit::performOnMainThread([self] { self->downloadEnded(); });
        session.end();
        // Stored before the end is reported, so an owner that hears of it finds the reply.
        if (needCache_ && !parsingErr_ && status == 200 && !session.receData.empty() && !isCancelled()) {
            kit::Log::debug("cacheUrl :" + currentUrl_);
            kit::DiskCache::shared().storeData(cacheKey(currentUrl_), session.receData);
        }
        kit::performOnMainThread([self, total = session.total] { self->finishParse(total); });
        done = true;
    });
    req->setFailedCallback([&](kit::HttpRequest& r) {
        kit::performOnMainThread([self] { self->downloadEnded(); });
        kit::performOnMainThread([self, error = r.error()] { self->connectionError(error); });
        done = true;
    });
    {
        std::lock_guard<std::mutex> lock(workerMutex_);
        workerLoop_ = loop;
        request_ = req;
    }
    if (!isCancelled()) {
        req->startAsynchronous();
        while (!done && !isCancelled()) loop->runUntil([&] { return done.load() || isCancelled(); }, std::chrono::seconds(1));
    }
    req->cancel();  // the callbacks hold this frame: none may run after it
    if (!done) kit::performOnMainThread([self] { self->downloadEnded(); });
    std::lock_guard<std::mutex> lock(workerMutex_);
    request_.reset();
}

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

void RestaurantAbstractXMLParser::parsedItem(std::any item) {
    if (isCancelled()) return;
    parsedItems.push_back(std::move(item));
    if (parsedItems.size() >= kBatchSize) {
        if (auto d = delegate.lock()) d->parserDidParseItems(this, parsedItems);
        parsedItems.clear();
    }
}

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
    kit::performOnMainThread([self, error] { self->reportFailure(error); });
}

void RestaurantAbstractXMLParser::connectionError(const kit::HttpError& error) {
    kit::Log::info("connectionError");
    LibXMLParserError e;
    e.domain = LibXMLParserError::Domain::Download;
    e.code = static_cast<int>(error.kind);
    e.http = error;
    reportFailure(e);
}

void RestaurantAbstractXMLParser::reportFailure(const LibXMLParserError& error) {
    if (failureReported_ || isCancelled()) return;
    failureReported_ = true;
    if (auto d = delegate.lock()) d->parserDidFailWithError(this, error);
}
