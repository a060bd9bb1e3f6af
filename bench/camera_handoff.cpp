// The camera's shot hand-off against OpenCV on the same photo: an 8 Mpx JPEG shot held upright
// (EXIF orientation 6) decoded, filled to 480 x 640, its centre cut for a 1.5 zoom and
// stretched back; and the quarter turn of a turned crop, which moves pixels exactly.
#include <benchmark/benchmark.h>

#include "bench/support/PhotoBytes.h"
#include "bench/support/RatioMain.h"

#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Classes/CameraNew/camera_newViewController.h"
#include "kit/graphics/Exif.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/QuarterTurn.h"

namespace {

constexpr int kWidth = 3264, kHeight = 2448;
constexpr double kZoom = 1.5;

// The shot as the camera stores it: landscape pixels tagged to be shown turned right.
const std::string& shotJpeg() {
    static const std::string jpeg = [] {
        auto image = kit::Image::createRGBA(kWidth, kHeight, bench::photoBytes(kWidth, kHeight));
        kit::ExifProperties properties;
        properties.orientation = 6;
        return *kit::exif::write(*image->jpegData(0.9), properties);
    }();
    return jpeg;
}

void BM_Handoff_Ours(benchmark::State& state) {
    const std::string& jpeg = shotJpeg();
    bench::timedAfterWarmUp(state, [&] {
        auto shot = kit::Image::decode(jpeg);
        auto cut = camera_newViewController::cropForEditor(shot, camera_newViewController::k4by3, kZoom);
        benchmark::DoNotOptimize(cut);
    });
}

void BM_Handoff_OpenCV(benchmark::State& state) {
    const std::string& jpeg = shotJpeg();
    const cv::Mat data(1, int(jpeg.size()), CV_8UC1, const_cast<char*>(jpeg.data()));
    bench::timedAfterWarmUp(state, [&] {
        // IMREAD_COLOR applies the EXIF orientation: a 2448 x 3264 portrait.
        cv::Mat shot = cv::imdecode(data, cv::IMREAD_COLOR);
        const double k = std::max(480.0 / shot.cols, 640.0 / shot.rows);
        cv::Mat filled;
        cv::resize(shot, filled, cv::Size(int(shot.cols * k + 0.5), int(shot.rows * k + 0.5)), 0, 0, cv::INTER_AREA);
        filled = filled(cv::Rect((filled.cols - 480) / 2, (filled.rows - 640) / 2, 480, 640));
        const int cw = int(480 / kZoom), ch = int(640 / kZoom);
        cv::Mat out;
        cv::resize(filled(cv::Rect((480 - cw) / 2, (640 - ch) / 2, cw, ch)), out, cv::Size(480, 640), 0, 0,
                   cv::INTER_LINEAR);
        benchmark::DoNotOptimize(out.data);
    });
}

void BM_QuarterTurn_Ours(benchmark::State& state) {
    static const auto photo = kit::Image::createRGBA(kWidth, kHeight, bench::photoBytes(kWidth, kHeight));
    bench::timedAfterWarmUp(state, [&] { benchmark::DoNotOptimize(kit::turnedClockwise(photo, 1)); });
}

void BM_QuarterTurn_OpenCV(benchmark::State& state) {
    static std::vector<uint8_t> bytes = bench::photoBytes(kWidth, kHeight);
    const cv::Mat photo(kHeight, kWidth, CV_8UC4, bytes.data());
    cv::Mat out;
    bench::timedAfterWarmUp(state, [&] {
        cv::rotate(photo, out, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(out.data);
    });
}

}  // namespace

BENCHMARK(BM_Handoff_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Handoff_OpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterTurn_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterTurn_OpenCV)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
