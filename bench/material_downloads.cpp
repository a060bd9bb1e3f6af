// The download host draining 200 small icons from a loopback material host, one after
// another on its worker (each fetched, checked as a picture and written into the material
// folder), against the same work done by hand on one thread: a bare libcurl GET, OpenCV's
// decode as the picture check, and a write to a temporary file renamed into the folder.
#include <benchmark/benchmark.h>

#include "bench/support/AppHost.h"
#include "bench/support/RatioMain.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "Classes/down_load_code/DownloadHost.h"
#include "Classes/down_load_code/frame_down_load.h"
#include "bench/support/LoopbackServer.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/Image.h"

namespace {

constexpr int kFiles = 200;

std::string icon() {
    std::vector<uint8_t> px(size_t(24) * 24 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 37) % 251);
    return *kit::Image::createRGBA(24, 24, std::move(px))->pngData();
}

// One GET per connection: reads the request head, answers the icon with its length.
void answer(int c) {
    static const std::string body = icon();
    std::string head;
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, size_t(n));
    }
    bench::sendAll(c, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body);
}


void BM_HostDrain_Ours(benchmark::State& state) {
    bench::BenchHome home;
    bench::LoopbackServer server(answer);
    const std::string folder = server.origin() + "/ios_food_frame/";
    auto owner = std::make_shared<int>(0);
    auto host = DownloadHost::create(owner, {});
    std::mutex mutex;
    std::condition_variable cv;
    int drained = 0;
    host->setWorkerEndedHook([&] {
        std::lock_guard lock(mutex);
        ++drained;
        cv.notify_all();
    });
    int round = 0;
    bench::timedAfterWarmUp(state, [&] {
        // New keys each round: an icon already in the folder is not fetched again.
        for (int i = 0; i < kFiles; ++i)
            host->down_load_all_info(down_load_base::init_with_img<frame_tubiao_down_load>(
                "r" + std::to_string(round) + "_" + std::to_string(i) + ".png", {}, folder));
        ++round;
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return drained == round; });
    });
}

size_t discard(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// Written whole into a temporary sibling, then renamed over the name, as a store must.
bool storeFile(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written && ::rename(tmp.c_str(), path.c_str()) == 0;
}

void BM_HostDrain_Base(benchmark::State& state) {
    bench::BenchHome home;
    bench::LoopbackServer server(answer);
    const std::string origin = server.origin() + "/ios_food_frame/";
    const std::string folder = home.path() + "/icons/";
    ::mkdir(folder.c_str(), 0700);
    int round = 0;
    bench::timedAfterWarmUp(state, [&] {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "r" + std::to_string(round) + "_" + std::to_string(i) + ".png";
            struct stat st {};
            if (::stat((folder + name).c_str(), &st) == 0) continue;
            std::string body;
            CURL* curl = curl_easy_init();
            const std::string url = origin + name;
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            curl_easy_perform(curl);
            curl_easy_cleanup(curl);
            const cv::Mat bytes(1, int(body.size()), CV_8UC1, body.data());
            if (cv::imdecode(bytes, cv::IMREAD_UNCHANGED).empty() || !storeFile(folder + name, body))
                state.SkipWithError("an icon did not arrive as a picture");
        }
        ++round;
    });
}

BENCHMARK(BM_HostDrain_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostDrain_Base)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
