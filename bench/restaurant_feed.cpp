// The restaurant feed reader, two ways:
// - parse throughput of the streaming reader on 5 and 50 MB feeds fed in 16 KB chunks (records
//   per second; peak heap from one untimed pass) against libxml2's own SAX push parse of the same bytes doing no
//   work, the floor any reader built on it can reach (the ratio is printed at the end);
// - time to the first batch of six on a 1,000-restaurant reply that a loopback server sends
//   in 16 KB chunks, against the time to the whole reply.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <thread>

#include "bench/support/LoopbackServer.h"

#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "Classes/restaurant/model/SaxPushParser.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"

// --- heap accounting: every operator new and every libxml2 allocation ---

namespace {

using bench::sendAll;

// The accounting costs each allocation a few atomic steps, which would weigh on the side that
// allocates more: it is on only for one untimed pass that measures the peak.
std::atomic<bool> gCounting{false};
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void noteAlloc(void* p) {
    if (!p || !gCounting.load(std::memory_order_relaxed)) return;
    const long long now = gLive.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}
void noteFree(void* p) {
    if (p && gCounting.load(std::memory_order_relaxed)) gLive.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

// Kept out of line: inlined into operator new and delete, the compiler takes the malloc and
// free underneath for a mismatched pair.
[[gnu::noinline]] void* countedMalloc(size_t n) {
    void* p = std::malloc(n);
    noteAlloc(p);
    return p;
}
[[gnu::noinline]] void countedFree(void* p) {
    noteFree(p);
    std::free(p);
}
void* countedRealloc(void* p, size_t n) {
    noteFree(p);
    void* q = std::realloc(p, n);
    noteAlloc(q ? q : p);
    return q;
}
char* countedStrdup(const char* s) {
    const size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(countedMalloc(n));
    if (p) std::memcpy(p, s, n);
    return p;
}

// Peak live heap of one run of `pass`, above what was live when it started. Every block the
// pass allocates it frees again, so counting only during the pass stays consistent.
template <typename Pass>
double peakHeapOf(Pass&& pass) {
    gCounting = true;
    const long long base = gLive.load();
    gPeak.store(base);
    pass();
    const double bytes = static_cast<double>(gPeak.load() - base);
    gCounting = false;
    return bytes;
}

}  // namespace

void* operator new(size_t n) {
    void* p = countedMalloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete(void* p, size_t) noexcept { countedFree(p); }

namespace {

constexpr size_t kChunk = 16 * 1024;

std::string restaurantXml(int i) {
    const std::string n = std::to_string(i);
    return "<restaurant><id>" + n + "</id><title>老广早茶&amp;amp;点心 " + n +
           "号店</title><discount>" + std::to_string(i % 2) + "</discount><address>广州市天河区体育西路" + n +
           "号</address><vouch>" + std::to_string(i % 3 == 0) + "</vouch><average>" + std::to_string(40 + i % 90) +
           "</average><area>天河城</area><star>" + std::to_string(i % 6) +
           "</star><dish>粤菜</dish><card>9折</card><location>23.13" + n + ",113.32" + n +
           "</location><maindish>虾饺 烧卖 叉烧包</maindish><tel>020-8888" + n +
           "</tel><intro><![CDATA[环境优雅，出品稳定，适合家庭聚餐。]]></intro><blog-cnt>" + std::to_string(i % 50) +
           "</blog-cnt><pepsi>0</pepsi><distance>" + std::to_string(i * 7 % 3000) +
           "</distance><service>4</service><produce>5</produce><traffic>地铁3号线</traffic><park>有</park>"
           "<shop-hours>07:00-22:00</shop-hours><seat>200</seat></restaurant>\n";
}

std::string makeFeed(size_t minBytes, int* count) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml><result>0000</result><total>0</total>\n";
    int i = 0;
    while (x.size() < minBytes) x += restaurantXml(++i);
    x += "</xml>";
    if (count) *count = i;
    return x;
}

// The feed of about `megabytes` MB, made once.
const std::string& feedOf(int64_t megabytes, int* count) {
    static std::map<int64_t, std::pair<std::string, int>> feeds;
    auto it = feeds.find(megabytes);
    if (it == feeds.end()) {
        int records = 0;
        std::string feed = makeFeed(size_t(megabytes) << 20, &records);
        it = feeds.emplace(megabytes, std::make_pair(std::move(feed), records)).first;
    }
    if (count) *count = it->second.second;
    return it->second.first;
}

void StreamingReader(benchmark::State& state) {
    int expected = 0;
    const std::string& feed = feedOf(state.range(0), &expected);
    auto parse = [&] {
        int records = 0;
        RestaurantFeedStream stream({[&](RestaurantPtr r) {
                                         ++records;
                                         benchmark::DoNotOptimize(r);
                                     },
                                     {}});
        for (size_t at = 0; at < feed.size(); at += kChunk) stream.feed(std::string_view(feed).substr(at, kChunk));
        stream.end();
        return !stream.failed() && records == expected;
    };
    const double peak = peakHeapOf(parse);
    for (auto _ : state) {
        if (!parse()) {
            state.SkipWithError("the feed did not parse whole");
            break;
        }
    }
    state.counters["records/s"] = benchmark::Counter(double(expected), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_heap_KiB"] = peak / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(feed.size()));
}

void noStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) {}
void noEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void noCharacters(void*, const xmlChar*, int) {}

void LibxmlSaxFloor(benchmark::State& state) {
    int expected = 0;
    const std::string& feed = feedOf(state.range(0), &expected);
    auto parse = [&] {
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &noStart;
        sax.endElementNs = &noEnd;
        sax.characters = &noCharacters;
        sax.cdataBlock = &noCharacters;
        xmlParserCtxtPtr ctx = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
        xmlCtxtUseOptions(ctx, XML_PARSE_NONET);
        // In the reader's own blocks, so both sides run libxml2 the same way.
        constexpr size_t block = SaxPushParser::kBlockSize;
        for (size_t at = 0; at < feed.size(); at += block)
            xmlParseChunk(ctx, feed.data() + at, int(std::min(block, feed.size() - at)), 0);
        xmlParseChunk(ctx, nullptr, 0, 1);
        const bool parsed = ctx->wellFormed != 0;
        xmlFreeParserCtxt(ctx);
        return parsed;
    };
    const double peak = peakHeapOf(parse);
    for (auto _ : state) {
        if (!parse()) {
            state.SkipWithError("the feed did not parse");
            break;
        }
    }
    state.counters["records/s"] = benchmark::Counter(double(expected), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_heap_KiB"] = peak / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(feed.size()));
}

// A loopback server that answers every connection with one reply in 16 KB chunks.
class ChunkedServer {
public:
    explicit ChunkedServer(std::string body) : body_(std::move(body)) {}
    std::string url() const { return server_.origin() + "/feed"; }

private:
    void answer(int c) const {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        sendAll(c, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n"
                   "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        for (size_t at = 0; at < body_.size(); at += kChunk) {
            const size_t n = std::min(kChunk, body_.size() - at);
            char head[32];
            std::snprintf(head, sizeof head, "%zx\r\n", n);
            sendAll(c, head);
            sendAll(c, body_.substr(at, n) + "\r\n");
        }
        sendAll(c, "0\r\n\r\n");
    }

    std::string body_;
    bench::LoopbackServer server_{[this](int c) { answer(c); }};
};

struct FirstBatchWatcher : LibXMLParserDelegate {
    std::chrono::steady_clock::time_point start, firstBatch, end;
    bool gotBatch = false, ended = false, failed = false;
    size_t records = 0;
    void parserDidParseItems(LibXMLParser*, const std::vector<std::any>& items) override {
        if (!gotBatch) firstBatch = std::chrono::steady_clock::now();
        gotBatch = true;
        records += items.size();
    }
    void parserDidEndParsingData(LibXMLParser*) override {
        end = std::chrono::steady_clock::now();
        ended = true;
    }
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError&) override { failed = ended = true; }
};

void FirstBatchOfSix(benchmark::State& state) {
    int count = 0;
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml><result>0000</result><total>1000</total>\n";
    for (count = 1; count <= 1000; ++count) body += restaurantXml(count);
    body += "</xml>";
    ChunkedServer server(body);
    double wholeSeconds = 0;
    for (auto _ : state) {
        auto watcher = std::make_shared<FirstBatchWatcher>();
        auto reader = RestaurantAbstractXMLParser::create();
        reader->setDelegate(watcher);
        watcher->start = std::chrono::steady_clock::now();
        reader->request(server.url());
        kit::RunLoop::main().runUntil([&] { return watcher->gotBatch || watcher->ended; }, std::chrono::seconds(30));
        if (!watcher->gotBatch) {
            state.SkipWithError("no batch arrived");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(watcher->firstBatch - watcher->start).count());
        kit::RunLoop::main().runUntil([&] { return watcher->ended; }, std::chrono::seconds(30));
        if (watcher->failed || watcher->records != 1000) {
            state.SkipWithError("the reply did not arrive whole");
            break;
        }
        wholeSeconds += std::chrono::duration<double>(watcher->end - watcher->start).count();
    }
    if (state.iterations() > 0) state.counters["whole_reply_ms"] = wholeSeconds * 1000 / double(state.iterations());
    state.SetLabel(std::to_string(body.size() / 1024) + " KiB reply");
}

// Prints how far the streaming reader is from the bare SAX parse of the same bytes.
class FloorRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Repetitions count by their best run, as the other programs' ratios do.
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            const auto [it, fresh] = times_.emplace(r.benchmark_name(), r.GetAdjustedRealTime());
            if (!fresh) it->second = std::min(it->second, r.GetAdjustedRealTime());
        }
    }
    void printRatio() const {
        for (const char* size : {"5", "50"}) {
            const auto ours = times_.find(std::string("StreamingReader/") + size);
            const auto floor = times_.find(std::string("LibxmlSaxFloor/") + size);
            if (ours != times_.end() && floor != times_.end() && floor->second > 0)
                std::printf("streaming reader / bare SAX parse, %s MB: %.2f\n", size, ours->second / floor->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(StreamingReader)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(LibxmlSaxFloor)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstBatchOfSix)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Before libxml2 allocates anything, so every block it frees was counted.
    xmlMemSetup(countedFree, countedMalloc, countedRealloc, countedStrdup);
    xmlInitParser();
    kit::Log::setLevel(kit::Log::Level::Warning);
    benchmark::Initialize(&argc, argv);
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
