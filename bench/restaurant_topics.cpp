// The featured and editor's topics, each beside its yardstick in the same run:
// - a topic card's picture: a 640 x 480 JPEG read from the disk cache, centre-cropped and
//   scaled to 440 x 440 through the picture door, against OpenCV decoding the same bytes and resizing the centre square
//   with INTER_AREA;
// - the topic reader parsing a 1,000-topic reply fed in 16 KB chunks, against libxml2's bare
//   SAX push parse of the same bytes doing no work (the floor any reader on it can reach).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <stdlib.h>

#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "Classes/base/ImageCache.h"
#include "Classes/base/ImageScale.h"
#include "Classes/restaurant/model/Subject.h"
#include "bench/support/PhotoBytes.h"
#include "bench/support/RatioMain.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Image.h"

namespace {

// Both reader benchmarks cut the reply into pieces of this size, so our reader and the bare
// libxml2 parse see the same chunk boundaries; the last piece holds whatever remains.
constexpr size_t kChunk = 16 * 1024;
// The card JPEG is cached under this key and then asked for by it; the host uses the reserved
// .invalid domain, which never resolves.
const std::string kPictureUrl = "http://pictures.invalid/topic/1.jpg";

// A scratch home for one benchmark: mkdtemp makes the folder, which becomes the kit home with its
// layout, and the destructor removes it with everything cached inside.
struct TempHome {
    std::string path;
    TempHome() {
        // mkdtemp rewrites the trailing XXXXXX in place, so it is handed the string's own mutable
        // buffer.
        std::string tmpl = "/tmp/razoz-bench-XXXXXX";
        if (::mkdtemp(tmpl.data())) path = tmpl;
        kit::Paths::setHome(path);
        kit::Paths::ensureLayout();
    }
    ~TempHome() { kit::files::removeAll(path); }
};

// Encoded once at quality 0.8, on first call, and shared by both card benchmarks so each decodes
// identical bytes; a failed create or encode leaves them empty.
const std::string& cardJpeg() {
    static const std::string bytes = [] {
        auto image = kit::Image::createRGBA(640, 480, bench::photoBytes(640, 480));
        return image ? image->jpegData(0.8).value_or("") : std::string();
    }();
    return bytes;
}

void BM_TopicCard_Ours(benchmark::State& state) {
    TempHome home;
    // The picture is stored before timing; if storing fails the benchmark is skipped instead of
    // timing a miss.
    if (!ImageCache::cacheImageImageData(kPictureUrl, cardJpeg())) {
        state.SkipWithError("the picture was not cached");
        return;
    }
    // As a topic screen asks for it: decoded and cut by the picture door, answered on this loop.
    kit::PictureAsks asks;
    // Runs on the decoded picture: the centre square is cut and scaled to 440 x 440, the same work
    // the OpenCV side does.
    kit::PictureWish wish;
    wish.shape = [](const kit::ImagePtr& image) {
        return ImageScale::cropCenterAndScaleImageToSize(image, kit::Size(440, 440));
    };
    bench::timedAfterWarmUp(state, [&] {
        kit::ImagePtr card;
        bool answered = false;
        // The picture comes back through the callback, so the loop is turned until it sets
        // answered; the 30-second limit bounds the wait if no answer comes.
        ImageCache::getImageByCache(asks, kPictureUrl, wish, [&](const kit::ImagePtr& image) {
            card = image;
            answered = true;
        });
        kit::RunLoop::main().runUntil([&] { return answered; }, kit::Clock::Duration(30.0));
        benchmark::DoNotOptimize(card);
    });
}

void BM_TopicCard_OpenCV(benchmark::State& state) {
    const std::string& jpeg = cardJpeg();
    // Views the JPEG bytes as a 1 x N byte matrix without copying, the form imdecode reads; the
    // const_cast is needed only because cv::Mat takes a non-const pointer.
    const cv::Mat bytes(1, int(jpeg.size()), CV_8UC1, const_cast<char*>(jpeg.data()));
    cv::Mat card;
    bench::timedAfterWarmUp(state, [&] {
        cv::Mat photo = cv::imdecode(bytes, cv::IMREAD_COLOR);
        const int side = std::min(photo.cols, photo.rows);
        // For 640 x 480, side is 480 and the square starts at x = (640 - 480) / 2 = 80, y = 0.
        const cv::Rect square((photo.cols - side) / 2, (photo.rows - side) / 2, side, side);
        // card is reused, so after the warm-up its 440 x 440 buffer already exists and timed runs
        // only overwrite it.
        cv::resize(photo(square), card, cv::Size(440, 440), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(card.data);
    });
}

// Built once: a header with result and total, then 1000 topic elements, each ending in a newline,
// closed by </xml>.
const std::string& topicReply() {
    static const std::string reply = [] {
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><total>1000</total>";
        for (int i = 1; i <= 1000; ++i) {
            const std::string n = std::to_string(i);
            x += "<topic><id>" + n + "</id><title>第" + n + "期：弄堂里的本帮小馆</title><top-image>http://img.invalid/t/" +
                 n + ".jpg</top-image><discription>浓油赤酱的红烧肉、草头圈子和腌笃鲜，老上海的味道一条街就能吃全。第" + n +
                 "期为你挑了五家。</discription><return-url>http://web.invalid/topic/" + n +
                 "</return-url></topic>\n";
        }
        return x + "</xml>";
    }();
    return reply;
}

void BM_TopicReader_Ours(benchmark::State& state) {
    const std::string& reply = topicReply();
    // The format and its shape are made once, untimed; each iteration gets a fresh builder and
    // stream so nothing carries over between runs.
    const auto& format = SubjectXMLParser::subjectFormat();
    const FeedShape shape = format.shape();
    bench::timedAfterWarmUp(state, [&] {
        FeedRecordFormat<Subject>::Builder builder(format);
        size_t topics = 0;
        FeedEntryStream stream(shape, builder, [&](std::any) { ++topics; });
        // substr clamps at the end, so the last feed is the shorter remainder; end() then closes
        // the stream.
        for (size_t at = 0; at < reply.size(); at += kChunk) stream.feed(std::string_view(reply).substr(at, kChunk));
        stream.end();
        // Exactly 1000 counted topics and no failure are required, otherwise the run is flagged.
        if (stream.failed() || topics != 1000) state.SkipWithError("the reply did not parse whole");
    });
    // Only timed iterations count, so the warm-up parse adds no bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}

// Empty handlers: the baseline tokenizes and checks well-formedness but builds nothing.
void noStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) {}
void noEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void noCharacters(void*, const xmlChar*, int) {}

void BM_TopicReader_Base(benchmark::State& state) {
    const std::string& reply = topicReply();
    bench::timedAfterWarmUp(state, [&] {
        xmlSAXHandler sax;
        // Zeroing leaves every unset handler null; XML_SAX2_MAGIC makes libxml2 call the
        // namespace-aware startElementNs and endElementNs.
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &noStart;
        sax.endElementNs = &noEnd;
        sax.characters = &noCharacters;
        sax.cdataBlock = &noCharacters;
        xmlParserCtxtPtr ctx = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
        // XML_PARSE_NONET forbids fetching any external resource over the network.
        xmlCtxtUseOptions(ctx, XML_PARSE_NONET);
        for (size_t at = 0; at < reply.size(); at += kChunk)
            xmlParseChunk(ctx, reply.data() + at, int(std::min(kChunk, reply.size() - at)), 0);
        // A null, empty chunk with terminate set to 1 tells libxml2 the input is complete, so it
        // finishes and reports unclosed elements.
        xmlParseChunk(ctx, nullptr, 0, 1);
        if (!ctx->wellFormed) state.SkipWithError("the reply did not parse");
        xmlFreeParserCtxt(ctx);
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}

}  // namespace

BENCHMARK(BM_TopicCard_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopicCard_OpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopicReader_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopicReader_Base)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // libxml2's global setup runs once here, so the first timed parse does not pay for it.
    xmlInitParser();
    kit::Log::setLevel(kit::Log::Level::Warning);
    return bench::runWithRatios(argc, argv);
}
