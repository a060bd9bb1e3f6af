// The collage start of the album picker: eight 3264 x 2448 camera photos brought to 640 on
// their long side (resizedForPuzzle, what the picker's worker runs) against cv::resize with
// INTER_AREA of the same photos to the same sizes. Peak memory is the process's resident
// high-water mark after each benchmark, in MiB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/support/RatioMain.h"

#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "Classes/CameraNew/MyImagePickerViewController.h"
#include "kit/graphics/Image.h"

namespace {

constexpr int kWidth = 3264, kHeight = 2448, kPhotos = 8;

// Each seed gives the same picture on every call through a linear congruential generator. Red is a
// horizontal ramp plus the top four state bits as noise, wrapping in uint8_t near the right edge;
// green runs vertically and blue in diagonal bands. Each photo is 31,961,088 bytes.
std::vector<uint8_t> photoBytes(unsigned seed) {
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    unsigned state = seed;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            uint8_t* p = &bytes[(size_t(y) * kWidth + size_t(x)) * 4];
            p[0] = uint8_t((x * 255) / kWidth + (state >> 28));
            p[1] = uint8_t((y * 255) / kHeight);
            p[2] = uint8_t(((x + y) * 3) & 0xff);
            p[3] = 255;
        }
    return bytes;
}

// Built once and shared by both benchmarks, with seeds 1 to 8.
const std::vector<std::vector<uint8_t>>& allBytes() {
    static const std::vector<std::vector<uint8_t>> bytes = [] {
        std::vector<std::vector<uint8_t>> out;
        for (int i = 0; i < kPhotos; ++i) out.push_back(photoBytes(unsigned(i + 1)));
        return out;
    }();
    return bytes;
}

// Treats ru_maxrss as KiB. It is a process high-water mark that never falls, so a later
// benchmark's figure includes every earlier peak.
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_CollageStart_Ours(benchmark::State& state) {
    PickedPhotoList photos;
    for (const auto& b : allBytes()) photos.push_back(kit::Image::createRGBA(kWidth, kHeight, b));
    bench::timedAfterWarmUp(state, [&] {
        auto resized = MyImagePickerViewController::resizedForPuzzle(photos);
        benchmark::DoNotOptimize(resized.data());
    });
    state.counters["peak_MiB"] = peakMiB();
}

void BM_CollageStart_OpenCV(benchmark::State& state) {
    std::vector<cv::Mat> photos;
    // These Mats wrap the shared bytes without copying. out is created outside the timed part so
    // later iterations can reuse its buffers.
    for (const auto& b : allBytes()) photos.emplace_back(kHeight, kWidth, CV_8UC4, const_cast<uint8_t*>(b.data()));
    std::vector<cv::Mat> out(photos.size());
    // 2448 x 640 / 3264 is 480; int() truncates the double product.
    const double k = 640.0 / kWidth;
    const cv::Size size(640, int(kHeight * k));
    bench::timedAfterWarmUp(state, [&] {
        for (size_t i = 0; i < photos.size(); ++i) cv::resize(photos[i], out[i], size, 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(out.data());
    });
    state.counters["peak_MiB"] = peakMiB();
}

// Wall-clock time counts work done on any thread, not only this one's CPU time.
BENCHMARK(BM_CollageStart_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollageStart_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
