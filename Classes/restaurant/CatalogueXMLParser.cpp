#include "Classes/restaurant/CatalogueXMLParser.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "Classes/shell/NetworkUtils.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Application.h"

// The SAX state of one feed: the push parser and the entry being filled.
struct CatalogueFeedStream::Impl {
    const CatalogueFeedFormat& format;
    std::function<void(LocationPtr)> onEntry;
    xmlParserCtxtPtr context = nullptr;
    bool parsingAnEntry = false;
    bool storingCharacters = false;
    bool failed = false;
    std::string characterBuffer;
    LocationPtr currentEntry;

    Impl(const CatalogueFeedFormat& f, std::function<void(LocationPtr)> fn) : format(f), onEntry(std::move(fn)) {}

    static Impl* of(void* ctx) { return static_cast<Impl*>(ctx); }

    CatalogueFeedFormat::Field fieldFor(const char* name) const {
        for (const auto& [element, field] : format.fields) {
            if (element == name) return field;
        }
        return nullptr;
    }

    static void startElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int,
                             const xmlChar**, int, int, const xmlChar**) {
        Impl* s = of(ctx);
        if (prefix) return;
        const char* name = reinterpret_cast<const char*>(localname);
        if (s->format.entryElement == name) {
            s->currentEntry = s->format.makeEntry();
            s->parsingAnEntry = true;
        } else if (s->parsingAnEntry && s->fieldFor(name)) {
            s->storingCharacters = true;
        }
    }

    static void endElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*) {
        Impl* s = of(ctx);
        if (!s->parsingAnEntry) return;
        const char* name = reinterpret_cast<const char*>(localname);
        if (!prefix && s->format.entryElement == name) {
            if (s->currentEntry && s->onEntry) s->onEntry(std::move(s->currentEntry));
            s->currentEntry.reset();
            s->parsingAnEntry = false;
        } else if (auto field = prefix ? nullptr : s->fieldFor(name)) {
            // Text that is not UTF-8 leaves the field absent.
            std::optional<std::string> value;
            if (kit::text::isValidUtf8(s->characterBuffer)) value = s->characterBuffer;
            if (s->currentEntry) (*s->currentEntry).*field = std::move(value);
            s->characterBuffer.clear();
        }
        s->storingCharacters = false;
    }

    static void characters(void* ctx, const xmlChar* ch, int len) {
        Impl* s = of(ctx);
        if (s->storingCharacters && len > 0) s->characterBuffer.append(reinterpret_cast<const char*>(ch), len);
    }

    static void structuredError(void* ctx, xmlErrorPtr error) {
        if (error && error->level < XML_ERR_ERROR) return;  // warnings do not fail a reply
        of(ctx)->failed = true;
    }
};

CatalogueFeedStream::CatalogueFeedStream(const CatalogueFeedFormat& format, std::function<void(LocationPtr)> onEntry)
    : impl_(std::make_unique<Impl>(format, std::move(onEntry))) {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &Impl::startElement;
    sax.endElementNs = &Impl::endElement;
    sax.characters = &Impl::characters;
    sax.cdataBlock = &Impl::characters;
    sax.serror = &Impl::structuredError;
    impl_->context = xmlCreatePushParserCtxt(&sax, impl_.get(), nullptr, 0, nullptr);
    // Replies never pull in anything from outside.
    if (impl_->context) xmlCtxtUseOptions(impl_->context, XML_PARSE_NONET);
}

CatalogueFeedStream::~CatalogueFeedStream() {
    if (impl_->context) xmlFreeParserCtxt(impl_->context);
}

void CatalogueFeedStream::feed(std::string_view bytes) {
    if (impl_->context && !bytes.empty()) xmlParseChunk(impl_->context, bytes.data(), static_cast<int>(bytes.size()), 0);
}

void CatalogueFeedStream::end() {
    if (!impl_->context) {
        impl_->failed = true;
        return;
    }
    xmlParseChunk(impl_->context, nullptr, 0, 1);
    if (!impl_->context->wellFormed) impl_->failed = true;
}

bool CatalogueFeedStream::failed() const { return impl_->failed; }

CatalogueXMLParser::CatalogueXMLParser(CatalogueFeedFormat format) : format_(std::move(format)) {}

CatalogueXMLParser::~CatalogueXMLParser() = default;

std::string CatalogueXMLParser::feedUrl(const std::string& pathAndQuery) {
    return NetworkUtils::creatRequestWWAN2(pathAndQuery);
}

void CatalogueXMLParser::downloadAndParse(const std::string& url) {
    currentUrl_ = url;
    parsedItems.clear();
    failureReported_ = false;
    auto self = shared_from_this();
    kit::detachThread([self, url] { self->work(url); });
}

void CatalogueXMLParser::work(const std::string& url) {
    auto self = shared_from_this();
    CatalogueFeedStream stream(format_, [self](LocationPtr entry) {
        kit::performOnMainThread([self, item = self->deliverable(entry)]() mutable { self->parsedItem(std::move(item)); });
    });

    kit::performOnMainThread([self] { self->downloadStarted(); });

    auto loop = kit::RunLoop::currentShared();
    std::atomic<bool> done{false};  // written and read on this worker; cancel() only wakes the loop
    auto req = kit::UrlLoader::request(url);
    req->setFailOnHttpError(true);
    req->setDataReceivedCallback([&](kit::HttpRequest& r, std::string_view chunk) {
        const int status = r.responseStatusCode();
        // An error page is not a feed: the failure comes with the end of the transfer.
        if (status < 200 || status >= 300) return;
        stream.feed(chunk);
    });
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

void CatalogueXMLParser::cancel() {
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

void CatalogueXMLParser::downloadStarted() { kit::Application::shared().setNetworkActivityIndicatorVisible(true); }

void CatalogueXMLParser::downloadEnded() { kit::Application::shared().setNetworkActivityIndicatorVisible(false); }

void CatalogueXMLParser::parsedItem(std::any item) {
    if (isCancelled()) return;
    parsedItems.push_back(std::move(item));
    if (parsedItems.size() >= kBatchSize) {
        if (auto d = delegate.lock()) d->parserDidParseItems(this, parsedItems);
        parsedItems.clear();
    }
}

void CatalogueXMLParser::parseEnded() {
    if (isCancelled()) return;
    if (!parsedItems.empty()) {
        if (auto d = delegate.lock()) d->parserDidParseItems(this, parsedItems);
    }
    parsedItems.clear();
    if (auto d = delegate.lock()) d->parserDidEndParsingData(this);
}

void CatalogueXMLParser::parseError(const LibXMLParserError& error) {
    // Entries short of a batch are dropped with the failed reply.
    parsedItems.clear();
    if (failureReported_ || isCancelled()) return;
    failureReported_ = true;
    kit::Log::info("catalogue feed failed");
    if (auto d = delegate.lock()) d->parserDidFailWithError(this, error);
}
