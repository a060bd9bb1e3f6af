// A work piece's picture step as the worker runs it: decode a 1000 x 1500 JPEG, turn it
// upright and cover-scale it to 640 x 960, against OpenCV decoding the same bytes and resizing
// with INTER_AREA. Ratio and peak memory printed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "Classes/community/RichPicViewController.h"
#include "bench/support/PhotoImage.h"
#include "bench/support/RatioMain.h"
#include "kit/graphics/Image.h"

namespace {

constexpr int kWidth = 1000, kHeight = 1500;

// A photo-like JPEG of the work piece's size.
const std::string& jpeg() {
    static const std::string bytes = bench::photoJpeg(kWidth, kHeight);
    return bytes;
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_WorkPiece_Ours(benchmark::State& state) {
    const std::string& bytes = jpeg();
    bench::timedAfterWarmUp(state, [&] {
        auto image = kit::Image::decode(bytes);
        auto scaled = ImagesManager::resizeImageToNewSize(image, kit::Size(640, 960));
        benchmark::DoNotOptimize(scaled.get());
    });
    state.counters["peak_MiB"] = peakMiB();
}

void BM_WorkPiece_OpenCV(benchmark::State& state) {
    const std::string& bytes = jpeg();
    const cv::Mat encoded(1, int(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data()));
    cv::Mat photo, scaled;
    bench::timedAfterWarmUp(state, [&] {
        photo = cv::imdecode(encoded, cv::IMREAD_COLOR);
        cv::resize(photo, scaled, cv::Size(640, 960), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(scaled.data);
    });
    state.counters["peak_MiB"] = peakMiB();
}

BENCHMARK(BM_WorkPiece_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkPiece_OpenCV)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
