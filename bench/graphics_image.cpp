// Picture operations of the screens and the JPEG codec against OpenCV on the same generated
// photo; prints ours/OpenCV for each pair.
#include <benchmark/benchmark.h>

#include "bench/support/PhotoBytes.h"
#include "bench/support/RatioMain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Classes/base/ImageHelper.h"
#include "Classes/base/ImageScale.h"
#include "kit/graphics/Image.h"

namespace {

// 3264 * 2448 = 7,990,272 pixels, so at 4 bytes each the RGBA photo is 31,961,088 bytes.
constexpr int kWidth = 3264, kHeight = 2448;

// A photo-like 8 Mpx picture.
const std::vector<uint8_t>& photo() {
    // A function-local static is built once, on the first call. Every benchmark then shares the
    // same pixels, and their generation happens in setup rather than in a timed loop.
    static const std::vector<uint8_t> bytes = bench::photoBytes(kWidth, kHeight);
    return bytes;
}

kit::ImagePtr photoImage(kit::ImageOrientation o = kit::ImageOrientation::Up) {
    return kit::Image::createRGBA(kWidth, kHeight, photo())->withScaleAndOrientation(1.0, o);
}

// cv::Mat built on outside bytes does not own them, and its constructor takes a non-const pointer.
// The clone gives each benchmark its own copy, so nothing it does can touch the shared photo.
cv::Mat photoMat() { return cv::Mat(kHeight, kWidth, CV_8UC4, const_cast<uint8_t*>(photo().data())).clone(); }

const std::string& photoJpeg() {
    // The photo is encoded once at quality 0.8. Both decode benchmarks read these exact bytes, and
    // BM_JpegEncode_Ours starts from them.
    static const std::string jpeg = *photoImage()->jpegData(0.8);
    return jpeg;
}

constexpr const char* kPhotoTo640 = "3264x2448 turned to 640";

void BM_ScaleAndRotate_Ours(benchmark::State& state) {
    const kit::ImagePtr img = photoImage(kit::ImageOrientation::Right);
    for (auto _ : state) benchmark::DoNotOptimize(ImageHelper::scaleAndRotateImage(img, 640, true));
    state.SetLabel(kPhotoTo640);
}

void BM_ScaleAndRotate_OpenCV(benchmark::State& state) {
    const cv::Mat img = photoMat();
    // Both outputs are made before timing, so resize and rotate write into existing matrices. The
    // sizes keep the aspect: 3264 / 640 = 2448 / 480 = 5.1. The turned matrix has 640 rows of 480
    // columns.
    cv::Mat small(480, 640, CV_8UC4), turned(640, 480, CV_8UC4);
    bench::timedAfterWarmUp(state, [&] {
        cv::resize(img, small, cv::Size(640, 480), 0, 0, cv::INTER_AREA);
        cv::rotate(small, turned, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(turned.data);
    });
    state.SetLabel(kPhotoTo640);
}

// A first call: the allocator has handed every free page back to the system, as after a
// quiet spell, so buffers made in the call fault their pages in again.
void coldRun(benchmark::State& state, const std::function<void()>& body) {
    for (auto _ : state) {
        // The trim happens with the clock paused, so only the refaulting it causes is counted.
        state.PauseTiming();
        ::malloc_trim(0);
        state.ResumeTiming();
        body();
    }
    state.SetLabel(std::string(kPhotoTo640) + ", first call");
}

void BM_ScaleAndRotateFirstCall_Ours(benchmark::State& state) {
    const kit::ImagePtr img = photoImage(kit::ImageOrientation::Right);
    coldRun(state, [&] { benchmark::DoNotOptimize(ImageHelper::scaleAndRotateImage(img, 640, true)); });
}

void BM_ScaleAndRotateFirstCall_OpenCV(benchmark::State& state) {
    const cv::Mat img = photoMat();
    // These matrices stay alive across the trims, so they are not released by them. Only
    // allocations made inside the body can start cold.
    cv::Mat small(480, 640, CV_8UC4), turned(640, 480, CV_8UC4);
    coldRun(state, [&] {
        cv::resize(img, small, cv::Size(640, 480), 0, 0, cv::INTER_AREA);
        cv::rotate(small, turned, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(turned.data);
    });
}

// Only turned: a 640 x 480 picture labelled "right" comes out 480 x 640; the bound is a
// plain copy of the same bytes into a buffer that already exists.
std::vector<uint8_t> smallPhoto() {
    std::vector<uint8_t> px(640 * 480 * 4);
    const std::vector<uint8_t>& big = photo();
    // This copies the top-left 640 x 480 corner of the big photo, row by row. Source rows are 3264
    // * 4 = 13,056 bytes apart and destination rows are 2,560.
    for (int y = 0; y < 480; ++y)
        std::copy_n(&big[size_t(y) * kWidth * 4], 640 * 4, &px[size_t(y) * 640 * 4]);
    return px;
}

void BM_TurnOnly_Ours(benchmark::State& state) {
    const kit::ImagePtr img =
        kit::Image::createRGBA(640, 480, smallPhoto())->withScaleAndOrientation(1.0, kit::ImageOrientation::Right);
    for (auto _ : state) benchmark::DoNotOptimize(ImageHelper::scaleAndRotateImage(img, 640, true));
    state.SetLabel("640x480");
}

void BM_TurnOnly_Copy(benchmark::State& state) {
    std::vector<uint8_t> px = smallPhoto();  // the matrix below only borrows these bytes
    const cv::Mat src(480, 640, CV_8UC4, px.data());
    // out has the source's shape and type, so copyTo fills it without allocating in the loop.
    cv::Mat out(480, 640, CV_8UC4);
    bench::timedAfterWarmUp(state, [&] {
        src.copyTo(out);
        benchmark::DoNotOptimize(out.data);
    });
    state.SetLabel("640x480");
}

void BM_TurnOnly_OpenCV(benchmark::State& state) {
    std::vector<uint8_t> px = smallPhoto();  // the matrix below only borrows these bytes
    const cv::Mat src(480, 640, CV_8UC4, px.data());
    // 640 rows of 480 columns is the shape of the 480-row source after a quarter turn, so rotate
    // reuses this buffer.
    cv::Mat out(640, 480, CV_8UC4);
    bench::timedAfterWarmUp(state, [&] {
        cv::rotate(src, out, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(out.data);
    });
    state.SetLabel("640x480");
}

void BM_JpegDecode_Ours(benchmark::State& state) {
    const std::string& jpeg = photoJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(kit::Image::decode(jpeg));
    state.SetLabel("3264x2448");
}

// imdecode has no form that decodes into an existing matrix.
void BM_JpegDecode_OpenCV(benchmark::State& state) {
    const std::string& jpeg = photoJpeg();
    // This is a one-row, one-byte-per-element view of the static JPEG string, made without
    // copying. The string is static, so it outlives the loop.
    const cv::Mat data(1, int(jpeg.size()), CV_8UC1, const_cast<char*>(jpeg.data()));
    // IMREAD_COLOR decodes to three-channel BGR.
    for (auto _ : state) benchmark::DoNotOptimize(cv::imdecode(data, cv::IMREAD_COLOR).data);
    state.SetLabel("3264x2448");
}

void BM_JpegEncode_Ours(benchmark::State& state) {
    // The source is the decoded JPEG, so it has already been through one lossy round.
    const kit::ImagePtr img = kit::Image::decode(photoJpeg());
    // A quality of 0.8 here matches the 80 on OpenCV's 0 to 100 scale below.
    for (auto _ : state) benchmark::DoNotOptimize(img->jpegData(0.8));
    state.SetLabel("3264x2448");
}

void BM_JpegEncode_OpenCV(benchmark::State& state) {
    cv::Mat bgr;
    // imencode takes BGR channel order, so the conversion, which drops alpha, is done once and
    // kept out of the timing.
    cv::cvtColor(photoMat(), bgr, cv::COLOR_RGBA2BGR);
    // out is reused across iterations, and imencode resizes it to each result.
    std::vector<uchar> out;
    bench::timedAfterWarmUp(state, [&] {
        cv::imencode(".jpg", bgr, out, {cv::IMWRITE_JPEG_QUALITY, 80});
        benchmark::DoNotOptimize(out.data());
    });
    state.SetLabel("3264x2448");
}

void BM_CropCenterAndScale_Ours(benchmark::State& state) {
    const kit::ImagePtr img = photoImage();
    for (auto _ : state) benchmark::DoNotOptimize(ImageScale::cropCenterAndScaleImageToSize(img, {100, 100}));
    state.SetLabel("3264x2448 to 100x100");
}

void BM_CropCenterAndScale_OpenCV(benchmark::State& state) {
    const cv::Mat img = photoMat();
    // Shrinking by 2448 / 100 = 24.48 gives a width of 3264 / 24.48 ≈ 133. The centre crop then
    // starts at (133 - 100) / 2 = 16.
    cv::Mat small(100, 133, CV_8UC4), cropped(100, 100, CV_8UC4);
    bench::timedAfterWarmUp(state, [&] {
        cv::resize(img, small, cv::Size(133, 100), 0, 0, cv::INTER_AREA);
        // The Rect is a view into small. copyTo makes the actual crop into the existing 100 x 100
        // buffer.
        small(cv::Rect(16, 0, 100, 100)).copyTo(cropped);
        benchmark::DoNotOptimize(cropped.data);
    });
    state.SetLabel("3264x2448 to 100x100");
}

// PAIR registers a benchmark's ours and OpenCV variants with the default run time, both in
// milliseconds.
#define PAIR(name)                                                     \
    BENCHMARK(BM_##name##_Ours)->Unit(benchmark::kMillisecond);       \
    BENCHMARK(BM_##name##_OpenCV)->Unit(benchmark::kMillisecond);

// Large pictures run at least two seconds, past the first calls, to a steady state.
BENCHMARK(BM_ScaleAndRotate_Ours)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleAndRotate_OpenCV)->MinTime(2)->Unit(benchmark::kMillisecond);
// The first-call runs are fixed at 20 iterations, each starting from a fresh trim.
BENCHMARK(BM_ScaleAndRotateFirstCall_Ours)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleAndRotateFirstCall_OpenCV)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnOnly_Ours)->Unit(benchmark::kMillisecond);
// The plain copy sits between the two turns as the floor both can be measured against.
BENCHMARK(BM_TurnOnly_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnOnly_OpenCV)->Unit(benchmark::kMillisecond);
PAIR(JpegDecode)
PAIR(JpegEncode)
BENCHMARK(BM_CropCenterAndScale_Ours)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropCenterAndScale_OpenCV)->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
