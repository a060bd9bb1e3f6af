// The composer's send on an 8 Mpx photo, two ways:
// - the picture step (upright, scale to 640 wide, JPEG at 0.7, write to tmp/) against
//   cv::resize + cv::imencode + a plain write of the same photo;
// - the own-community upload of that JPEG (SendStateEngine's multipart POST to a loopback
//   server, reply judged on the main run loop) against a bare libcurl multipart POST of the
//   same fields and bytes.
// Prints ours / yardstick for both at the end.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/support/LoopbackServer.h"
#include "bench/support/PhotoBytes.h"

#include "Classes/base/ImageHelper.h"
#include "Classes/posting/model/SendStateEngine.h"
#include "Classes/posting/model/ZorazShared.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"

namespace {

using bench::sendAll;

// 3264 x 2448 is 7,990,272 pixels, the 8 Mpx photo; both picture steps start from it, and the
// yardstick's 640-wide target comes out at 640 * 2448 / 3264 = 480 rows exactly.
constexpr int kWidth = 3264, kHeight = 2448;
// Body of every 200 the upload server sends; its strlen goes into the Content-Length header.
constexpr const char* kReply = "<xml><result>0000</result><blog-id>1</blog-id></xml>";

// A photo-like 8 Mpx picture.
const std::vector<uint8_t>& photo() {
    // Built on first use and then shared by every benchmark; the bytes are read as four per pixel
    // (createRGBA and CV_8UC4 below), so 7,990,272 pixels take 31,961,088 bytes.
    static const std::vector<uint8_t> bytes = bench::photoBytes(kWidth, kHeight);
    return bytes;
}

// The JPEG the composer sends for the photo.
const std::string& sentJpeg() {
    // Made once with the same scale, rotate and 0.7 quality as PictureStep_Ours, so both upload
    // benchmarks send identical bytes and the final report can print their size.
    static const std::string jpeg = [] {
        auto upright = ImageHelper::scaleAndRotateImage(kit::Image::createRGBA(kWidth, kHeight, photo()), 640, true);
        return *upright->jpegData(0.7f);
    }();
    return jpeg;
}

// A loopback server taking one POST per connection and answering the upload's success reply.
class UploadServer {
public:
    // Used both as the engine's upload host and as the base of the libcurl URL, so both sides
    // reach the same listener.
    std::string origin() const { return server_.origin(); }

private:
    // Reads up to the blank line, reads the length header, reads and counts the body without
    // keeping it, then replies once; if the peer closes or recv fails first, it returns without
    // replying.
    static void answer(int c) {
        std::string in;
        char buf[65536];
        size_t headEnd;
        while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, size_t(n));
        }
        std::string head = in.substr(0, headEnd);
        // Lowercased so the header lookups below match whatever case the client writes.
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        size_t length = 0;
        // 15 is the length of "content-length:", so strtoul starts right after the colon and skips
        // the spaces. With no such header the length stays 0 and no body is awaited.
        if (auto at = head.find("content-length:"); at != std::string::npos)
            length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
        // A client that sent this header waits for the interim reply before sending the body, so
        // without it the body loop below would stall.
        if (head.find("expect: 100-continue") != std::string::npos) sendAll(c, "HTTP/1.1 100 Continue\r\n\r\n");
        // Body bytes that came in with the head. Example: 300 bytes read with headEnd at 200 gives
        // 300 - 200 - 4 = 96 already held.
        size_t have = in.size() - headEnd - 4;
        while (have < length) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            have += size_t(n);
        }
        // Connection: close tells the client not to reuse the socket, which matches one POST per
        // connection.
        sendAll(c, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                       std::to_string(std::strlen(kReply)) + "\r\nConnection: close\r\n\r\n" + kReply);
    }

    // answer is static, so the handler needs no object pointer.
    bench::LoopbackServer server_{answer};
};

// Started on first call and kept until exit, so both upload benchmarks talk to one listener.
UploadServer& server() {
    static UploadServer s;
    return s;
}

void PictureStep_Ours(benchmark::State& state) {
    // Built outside the loop, so making the RGBA image is not timed; each iteration times scaling,
    // encoding and the atomic write with mode 0600.
    auto image = kit::Image::createRGBA(kWidth, kHeight, photo());
    const std::string path = kit::files::join(kit::Paths::tmp(), "bench-send.jpg");
    for (auto _ : state) {
        auto upright = ImageHelper::scaleAndRotateImage(image, 640, true);
        // A failed scale gives no JPEG, and that is reported the same way as a failed write.
        auto jpeg = upright ? upright->jpegData(0.7f) : std::nullopt;
        if (!jpeg || !kit::files::writeAtomic(path, *jpeg, 0600)) state.SkipWithError("picture step failed");
    }
}

void PictureStep_Yardstick(benchmark::State& state) {
    // The Mat points at the shared photo bytes rather than owning a copy; the const_cast only
    // satisfies the constructor, and the bytes are only read.
    cv::Mat rgba(kHeight, kWidth, CV_8UC4, const_cast<uint8_t*>(photo().data()));
    const std::string path = kit::files::join(kit::Paths::tmp(), "bench-send-cv.jpg");
    // 70 on OpenCV's 0-100 scale is the 0.7 the composer uses.
    const std::vector<int> quality{cv::IMWRITE_JPEG_QUALITY, 70};
    for (auto _ : state) {
        cv::Mat small, bgr;
        cv::resize(rgba, small, cv::Size(640, 640 * kHeight / kWidth), 0, 0, cv::INTER_AREA);
        // imencode takes BGR, so the alpha channel is dropped here, as JPEG carries none.
        cv::cvtColor(small, bgr, cv::COLOR_RGBA2BGR);
        std::vector<uint8_t> jpeg;
        cv::imencode(".jpg", bgr, jpeg, quality);
        // A plain fopen and fwrite, compared against the atomic write on the other side.
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(jpeg.data(), 1, jpeg.size(), f) != jpeg.size()) state.SkipWithError("write failed");
        if (f) std::fclose(f);
    }
}

// Counts the engine's callbacks; Upload_Ours waits for their sum to grow by one.
struct Reported : SendStateDelegate {
    int ok = 0, failed = 0;
    void sendStateOK(const std::string&, const std::string&) override { ++ok; }
    void sendStateFail(const std::string&) override { ++failed; }
};

// The same values Upload_Ours passes to zorazPost, in the form parts libcurl builds.
const std::vector<std::pair<std::string, std::string>>& uploadFields() {
    static const std::vector<std::pair<std::string, std::string>> fields = {
        {"uid", "9"}, {"content", "好吃"}, {"ctype", "16"}, {"stime", "t"}, {"ttime", "t"}, {"cid", "C1"}};
    return fields;
}

void Upload_Ours(benchmark::State& state) {
    // Must be set before the engine posts, so the upload goes to the loopback server.
    kit::Settings::shared().set(kit::Settings::kUploadHost, server().origin());
    // The yardstick names its file part FI1.jpg to match.
    ZorazShared::sharedData().setSharePicName("FI1");
    auto heard = std::make_shared<Reported>();
    auto engine = SendStateEngine::initWithId("C1", heard);
    const std::string& jpeg = sentJpeg();
    for (auto _ : state) {
        // The total before this post, so the wait below ends on this post's callback and not on an
        // earlier one.
        const int before = heard->ok + heard->failed;
        engine->zorazPost("9", "", "C1", "好吃", "16", jpeg, "t", "t", "", "", "");
        // The reply is judged on the main run loop, so it has to run; after 10 s with no callback
        // the iteration ends anyway.
        kit::RunLoop::main().runUntil([&] { return heard->ok + heard->failed > before; }, kit::seconds(10));
    }
    // Checked once after all runs, so a single failed upload marks the whole result.
    if (heard->failed) state.SkipWithError("an upload failed");
}

// Appends spaces, so only the reply's length is kept; returning size * n tells libcurl every byte
// was taken.
size_t discard(char*, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(size * n, ' ');
    return size * n;
}

void Upload_Yardstick(benchmark::State& state) {
    const std::string url = server().origin() + SendStateEngine::kPath;
    const std::string& jpeg = sentJpeg();
    for (auto _ : state) {
        // A new handle and form each iteration, freed at its end, so each POST opens its own
        // connection.
        CURL* curl = curl_easy_init();
        curl_mime* mime = curl_mime_init(curl);
        for (auto& [k, v] : uploadFields()) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, k.c_str());
            curl_mime_data(part, v.c_str(), v.size());
        }
        curl_mimepart* file = curl_mime_addpart(mime);
        curl_mime_name(file, "picture");
        curl_mime_filename(file, "FI1.jpg");
        curl_mime_type(file, "image/jpeg");
        curl_mime_data(file, jpeg.data(), jpeg.size());
        std::string reply;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        // Bypasses any proxy set in the environment, so the POST reaches the loopback server.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
        curl_mime_free(mime);
        curl_easy_cleanup(curl);
    }
}

class PairReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then keeps each iteration run's adjusted real time by name; aggregate rows
    // are skipped, and a repeated name overwrites the earlier time.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // For each pair, ours divided by yardstick: 12 ms against 8 ms prints 1.50. A pair with a side
    // filtered out, or with a zero yardstick time, is skipped.
    void printRatios() const {
        std::printf("\nours / yardstick (%zu-byte JPEG sent):\n", sentJpeg().size());
        for (const char* pair : {"PictureStep", "Upload"}) {
            const auto ours = times_.find(std::string(pair) + "_Ours");
            const auto other = times_.find(std::string(pair) + "_Yardstick");
            if (ours != times_.end() && other != times_.end() && other->second > 0)
                std::printf("  %-12s %6.2f\n", pair, ours->second / other->second);
        }
    }

private:
    // All four benchmarks report in milliseconds, so the ratios have no unit.
    std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(PictureStep_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureStep_Yardstick)->Unit(benchmark::kMillisecond);
BENCHMARK(Upload_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Upload_Yardstick)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // A home of its own: the picture step writes into tmp/.
    char home[] = "/tmp/razoz-bench-send-XXXXXX";
    // mkdtemp fills in the XXXXXX; if no directory can be made, the program stops before any
    // benchmark runs.
    if (!mkdtemp(home)) return 1;
    // Set before the first kit::Paths::tmp() call below.
    setenv("RAZOZ_HOME", home, 1);
    // Created up front, so the picture step's writes have a directory to go into.
    std::filesystem::create_directories(kit::Paths::tmp());
    kit::Log::setLevel(kit::Log::Level::Warning);
    // OpenCV runs on one thread, so the yardstick does not gain from extra cores.
    cv::setNumThreads(1);
    // Done once, before any curl_easy_init in Upload_Yardstick.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    std::error_code ignored;
    // The error_code overload, so a failed cleanup does not throw at exit.
    std::filesystem::remove_all(home, ignored);
    return 0;
}
