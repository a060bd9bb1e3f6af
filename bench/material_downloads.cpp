// The download host draining 200 small icons from a loopback material host, one after
// another on its worker (each fetched, checked as a picture and written into the material
// folder), against bare libcurl GETs of the same 200 files on one thread.
#include <benchmark/benchmark.h>

#include "bench/support/AppHost.h"
#include "bench/support/RatioMain.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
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

void BM_HostDrain_Base(benchmark::State& state) {
    bench::LoopbackServer server(answer);
    const std::string folder = server.origin() + "/ios_food_frame/";
    bench::timedAfterWarmUp(state, [&] {
        for (int i = 0; i < kFiles; ++i) {
            std::string body;
            CURL* curl = curl_easy_init();
            const std::string url = folder + "f" + std::to_string(i) + ".png";
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            curl_easy_perform(curl);
            curl_easy_cleanup(curl);
            benchmark::DoNotOptimize(body.size());
        }
    });
}

BENCHMARK(BM_HostDrain_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostDrain_Base)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
