#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Classes/base/HtmlEntities.h"
#include "Classes/restaurant/model/SaxPushParser.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"

// The SAX state of one feed: the push parser and the record being filled.
struct RestaurantFeedStream::Impl : SaxPushParser::Handler {
    // Element kinds: the two the reader looks for, then the fields, by their place in `fields`.
    static constexpr int kOther = 0, kTotal = 1, kRestaurant = 2, kFirstField = 3;

    Handlers handlers;
    bool parsingARestaurant = false;
    bool parsingTotal = false;
    bool storingCharacters = false;
    bool failed = false;
    // The collected text. It keeps its capacity from field to field, so that after the first
    // few records appending never allocates; each field takes a copy of just its own size.
    std::vector<char> characterBuffer;
    size_t characterCount = 0;
    // A field's text goes straight into the field when it comes right after the field's start
    // with no other element in between (nearly always): one copy instead of two. Any other
    // element event first moves it back into the buffer, so what the record holds is as if it
    // had always been collected there.
    OptText Restaurant::*openField = nullptr;  // set by a field's start, cleared by any other event
    std::string* direct = nullptr;             // the field being filled in place
    std::string decoded;                       // a title's references decoded
    RestaurantPtr currentRestaurant;
    std::optional<std::string> total;
    std::vector<OptText Restaurant::*> fields;  // the fields this document's elements fill
    SaxPushParser parser{*this};

    std::string_view collected() const { return {characterBuffer.data(), characterCount}; }

    // The collected text into `to`; the buffer is emptied. The parser hands out UTF-8 only (a
    // reply whose bytes do not decode fails whole), so the text is taken as it is.
    void takeString(std::optional<std::string>& to) {
        if (to) to->assign(collected());
        else to.emplace(collected());
        characterCount = 0;
    }

    // The text collected in place goes back into the buffer.
    void spill() {
        if (!direct) return;
        const std::string_view text = *direct;
        if (text.size() > characterBuffer.size()) characterBuffer.resize(std::max(text.size(), 2 * characterBuffer.size()));
        std::memcpy(characterBuffer.data(), text.data(), text.size());
        characterCount = text.size();
        direct = nullptr;
    }

    int elementKind(std::string_view name) override {
        if (name == "total") return kTotal;
        if (name == "restaurant") return kRestaurant;
        // Every feed element but "up-down", which only the ranking screens read.
        OptText Restaurant::*field = Restaurant::fieldForFeedElement(name);
        if (!field || field == &Restaurant::upDown) return kOther;
        fields.push_back(field);
        return kFirstField + static_cast<int>(fields.size() - 1);
    }

    // The three calls below come dozens of times a record: their common paths stay small and
    // everything else goes out of line.
    void startElement(int kind, bool prefixed) override {
        if (direct) [[unlikely]]
            spill();
        openField = nullptr;
        if (kind >= kFirstField && parsingARestaurant && !prefixed) [[likely]] {
            storingCharacters = true;
            if (characterCount == 0) openField = fields[static_cast<size_t>(kind - kFirstField)];
            return;
        }
        startOther(kind, prefixed);
    }

    [[gnu::noinline]] void startOther(int kind, bool prefixed) {
        if (!prefixed && kind == kTotal) {
            parsingTotal = true;
            parsingARestaurant = false;
            storingCharacters = true;
        } else if (!prefixed && kind == kRestaurant) {
            currentRestaurant = Restaurant::create();
            parsingARestaurant = true;
            parsingTotal = false;
        }
    }

    void endElement(int kind, bool prefixed) override {
        openField = nullptr;
        // Most ends close a field whose text went straight into it: only this field's own end
        // can follow text taken in place.
        if (direct && kind >= kFirstField && !prefixed && !parsingTotal && parsingARestaurant && currentRestaurant)
            [[likely]] {
            OptText Restaurant::*field = fields[static_cast<size_t>(kind - kFirstField)];
            OptText& to = (*currentRestaurant).*field;
            if (to && direct == &*to) [[likely]] {
                direct = nullptr;
                storingCharacters = false;
                if (field == &Restaurant::title) decodeTitle(*to);
                return;
            }
        }
        endOther(kind, prefixed);
    }

    // A title's references decoded through a kept buffer, which then changes places with the
    // title's: no allocation.
    [[gnu::noinline]] void decodeTitle(std::string& title) {
        if (title.find('&') == std::string::npos) return;
        HtmlEntities::decodeInto(title, decoded);
        title.swap(decoded);
    }

    [[gnu::noinline]] void endOther(int kind, bool prefixed) {
        if (!parsingTotal && parsingARestaurant && !prefixed && kind >= kFirstField) {
            OptText Restaurant::*field = fields[static_cast<size_t>(kind - kFirstField)];
            if (currentRestaurant) {
                OptText& to = (*currentRestaurant).*field;
                spill();
                // A title's references decoded straight from the buffer: one string, not two.
                if (field == &Restaurant::title && collected().find('&') != std::string_view::npos) {
                    to = HtmlEntities::decode(collected());
                    characterCount = 0;
                } else {
                    takeString(to);
                }
            }
            storingCharacters = false;
            return;
        }
        spill();
        if (parsingTotal) {
            takeString(total);
            storingCharacters = false;
            parsingTotal = false;
            return;
        }
        if (!parsingARestaurant) return;
        if (!prefixed && kind == kRestaurant) {
            if (currentRestaurant && handlers.onRecord) handlers.onRecord(std::move(currentRestaurant));
            currentRestaurant.reset();
            parsingARestaurant = false;
        }
        storingCharacters = false;
    }

    void characters(std::string_view text) override {
        if (!storingCharacters) return;
        if (openField && currentRestaurant) [[likely]] {
            fillField(text);
            return;
        }
        moreCharacters(text);
    }

    [[gnu::noinline]] void fillField(std::string_view text) {
        OptText& to = (*currentRestaurant).*openField;
        if (to) to->assign(text);
        else to.emplace(text);
        direct = &*to;
        openField = nullptr;
    }

    [[gnu::noinline]] void moreCharacters(std::string_view text) {
        if (direct) {
            direct->append(text);
            return;
        }
        const size_t needed = characterCount + text.size();
        if (needed > characterBuffer.size()) characterBuffer.resize(std::max(needed, 2 * characterBuffer.size()));
        std::memcpy(characterBuffer.data() + characterCount, text.data(), text.size());
        characterCount = needed;
    }

    void error() override {
        failed = true;
        if (handlers.onError) handlers.onError();
    }
};

RestaurantFeedStream::RestaurantFeedStream(Handlers handlers) : impl_(std::make_unique<Impl>()) {
    impl_->handlers = std::move(handlers);
}

RestaurantFeedStream::~RestaurantFeedStream() = default;

bool RestaurantFeedStream::isOpen() const { return impl_->parser.isOpen(); }

void RestaurantFeedStream::feed(std::string_view bytes) { impl_->parser.feed(bytes); }

void RestaurantFeedStream::flush() { impl_->parser.flush(); }

void RestaurantFeedStream::end() { impl_->parser.end(); }

bool RestaurantFeedStream::failed() const { return impl_->failed; }

const std::optional<std::string>& RestaurantFeedStream::total() const { return impl_->total; }

std::shared_ptr<RestaurantAbstractXMLParser> RestaurantAbstractXMLParser::create() {
    return std::make_shared<RestaurantAbstractXMLParser>(Token{});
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
    kit::WorkerPool::shared().postLongJob([self, url] { self->work(url, std::nullopt); });
}

void RestaurantAbstractXMLParser::parseCachedReply(const std::string& url, std::string bytes) {
    currentUrl_ = url;
    parsedItems.clear();
    auto self = shared_from_this();
    kit::WorkerPool::shared().post([self, url, bytes = std::move(bytes)]() mutable { self->work(url, std::move(bytes)); });
}

void RestaurantAbstractXMLParser::work(const std::string& url, std::optional<std::string> cached) {
    auto self = shared_from_this();
    RestaurantFeedStream stream({
        [self](RestaurantPtr r) {
            kit::performOnMainThread([self, item = std::any(std::move(r))]() mutable { self->parsedItem(std::move(item)); });
        },
        [this] { parseError(LibXMLParserError{}); },
    });

    if (cached) {
        stream.feed(*cached);
        stream.end();
        kit::performOnMainThread([self, total = stream.total()] { self->finishParse(total); });
        return;
    }

    kit::performOnMainThread([self] { self->downloadStarted(); });

    std::atomic<bool> done{false};  // written and read on this worker; cancel() only wakes the loop
    std::string receData;
    auto req = kit::UrlLoader::request(url);
    req->setTimeOutSeconds(kTimeOutSeconds);
    req->setFailOnHttpError(true);
    FeedTransfer::feedChunks(*req, [&](std::string_view chunk) {
        if (stream.failed()) return;
        if (needCache_) receData.append(chunk);
        stream.feed(chunk);
    });
    req->setCompletionCallback([&](kit::HttpRequest& r) {
        kit::performOnMainThread([self] { self->downloadEnded(); });
        stream.end();
        // Stored before the end is reported, so an owner that hears of it finds the reply. A
        // reply that failed anywhere is never stored: an earlier good one stays.
        if (needCache_ && !stream.failed() && !parsingErr_ && r.responseStatusCode() == 200 && !receData.empty() &&
            !isCancelled()) {
            kit::Log::debug("cacheUrl :" + currentUrl_);
            kit::DiskCache::shared().storeData(cacheKey(currentUrl_), receData);
        }
        kit::performOnMainThread([self, total = stream.total()] { self->finishParse(total); });
        done = true;
    });
    req->setFailedCallback([&](kit::HttpRequest& r) {
        stream.flush();
        kit::performOnMainThread([self] { self->downloadEnded(); });
        kit::performOnMainThread([self, error = r.error()] { self->connectionError(error); });
        done = true;
    });
    if (!transfer_.run(*this, req, done)) kit::performOnMainThread([self] { self->downloadEnded(); });
}

void RestaurantAbstractXMLParser::cancel() {
    LibXMLParser::cancel();
    transfer_.cancel();
}

void RestaurantAbstractXMLParser::downloadStarted() {
    kit::Application::shared().setNetworkActivityIndicatorVisible(true);
}

void RestaurantAbstractXMLParser::downloadEnded() {
    kit::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void RestaurantAbstractXMLParser::parsedItem(std::any item) { collectItem(std::move(item), kBatchSize); }

void RestaurantAbstractXMLParser::finishParse(std::optional<std::string> total) {
    kit::Log::debug("parseEnded");
    if (parsingErr_ || isCancelled()) return;
    flushItems();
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
