// The editor adjustment, table apply and premultiply against the nearest OpenCV
// operations on the same generated photos; prints ours/OpenCV for each pair.
#include <benchmark/benchmark.h>

#include "bench/support/PixelBench.h"
#include "bench/support/RatioMain.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "VexaImage/VexaAdjust.h"
#include "VexaImage/VexaKernels.h"
#include "VexaImage/VexaSharpen.h"
#include "VexaImage/balance/VexaColorBalance.h"

namespace {

using bench::PhotoSize;
using bench::kSizes;
using bench::matOf;

// A photo-like picture: smooth colour ramps, a little noise, some translucent pixels.
vexa::ScopedImage makePhoto(int w, int h) {
    // Every seventh column gets a pseudo-random alpha from the top byte of the generator state, 0
    // to 255, so the premultiply pair has translucent pixels to work on; every other pixel is
    // opaque.
    return bench::makePicture(w, h, [w, h](unsigned char* p, int x, int y, int noise, unsigned state) {
        p[0] = vexa::clampByte(x * 255 / w + noise);
        p[1] = vexa::clampByte(y * 255 / h - noise);
        p[2] = vexa::clampByte(128 + static_cast<int>(100 * std::sin(x * 0.01 + y * 0.02)) + noise);
        p[3] = (x % 7 == 0) ? static_cast<unsigned char>(state >> 24) : 255;
    });
}

// Restores the untouched photo into the work buffer, so each in-place chain starts from the same
// pixels rather than from its own previous output.
void copyInto(vexa::ScopedImage& dst, const vexa::ScopedImage& src) { vexa::copyImagePixels(dst.get(), src.get()); }

void BM_EditorAdjust_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height);
    // A second picture of the same size, used only for its buffer; its pixels are replaced from
    // photo at the top of each iteration.
    vexa::ScopedImage work = makePhoto(s.width, s.height);
    const float wb = 0.35f;
    for (auto _ : state) {
        copyInto(work, photo);
        vexa::adjustBrightnessContrastSaturation(work.get(), 18, 12, 8.0f);
        vexa::sharpen(work.get(), 0, 0, work->nWidth, work->nHeight, 46);
        // The two non-zero shifts are ±60 scaled by wb and truncated to int; every other argument
        // stays zero.
        vexa::colorBalance(work.get(), 0, static_cast<int>(60 * wb), 0, 0, 0, 0, 0, static_cast<int>(-60 * wb), 0, 1);
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_EditorAdjust_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height));
    // The three weights sum to 1.0, so each matrix row sums to sat + k = 1: a grey pixel maps to
    // itself while colours move away from grey by the factor 1.24.
    const float sat = 1.24f, k = 1 - sat;
    const cv::Matx44f matrix(sat + k * 0.3086f, k * 0.6094f, k * 0.082f, 0,  //
                             k * 0.3086f, sat + k * 0.6094f, k * 0.082f, 0,  //
                             k * 0.3086f, k * 0.6094f, sat + k * 0.082f, 0,  //
                             0, 0, 0, 1);
    cv::Mat lut(1, 256, CV_8UC1);
    // Contrast about 128: i = 128 stays 128, i = 0 gives -15.36 and saturates to 0, and i = 255
    // gives 270.24 and saturates to 255.
    for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = cv::saturate_cast<uint8_t>((i - 128) * 1.12f + 128);
    const float a = 46.0f / 54.0f;
    // A 3 x 3 sharpen: the centre is 1 + a and the eight neighbours share -a, so the weights sum
    // to 1 and flat areas keep their value; with a = 46/54 ≈ 0.85 each neighbour is about -0.106.
    cv::Mat kernel = (cv::Mat_<float>(3, 3) << -a / 8, -a / 8, -a / 8, -a / 8, 1 + a, -a / 8, -a / 8, -a / 8, -a / 8);
    cv::Mat work, rgb, hls;
    bench::timedAfterWarmUp(state, [&] {
        // Brightness +18 on the three colour channels, saturating at 255; alpha gets 0 added and
        // is unchanged.
        cv::add(photo, cv::Scalar(18, 18, 18, 0), work);
        cv::transform(work, work, matrix);
        cv::LUT(work, lut, work);
        cv::filter2D(work, work, -1, kernel);
        // Alpha is dropped before the trip to HLS and back, so this side ends with a three-channel
        // picture.
        cv::cvtColor(work, rgb, cv::COLOR_RGBA2RGB);
        cv::cvtColor(rgb, hls, cv::COLOR_RGB2HLS);
        cv::cvtColor(hls, rgb, cv::COLOR_HLS2RGB);
        benchmark::DoNotOptimize(rgb.data);
    });
}

void BM_TableApply_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    // Each side gets the same strength 30 and a photo built before its helper is called.
    bench::timeContrastTable(state, makePhoto(s.width, s.height), 30);
}

void BM_TableApply_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    bench::timeContrastLut(state, matOf(makePhoto(s.width, s.height)), 30);
}

void BM_Premultiply_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    vexa::ScopedImage work = makePhoto(s.width, s.height);
    for (auto _ : state) {
        // No copy resets the picture here: each iteration runs the round trip on the previous
        // iteration's result, and the OpenCV side likewise converts back into its own input.
        vexa::premultiplyAlpha(work.get());
        vexa::unpremultiplyAlpha(work.get());
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_Premultiply_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    cv::Mat work = matOf(makePhoto(s.width, s.height));
    cv::Mat premultiplied;
    bench::timedAfterWarmUp(state, [&] {
        // mRGBA is OpenCV's premultiplied layout; converting back into work keeps this side on one
        // evolving buffer too.
        cv::cvtColor(work, premultiplied, cv::COLOR_RGBA2mRGBA);
        cv::cvtColor(premultiplied, work, cv::COLOR_mRGBA2RGBA);
        benchmark::DoNotOptimize(work.data);
    });
}

void BM_Sharpen_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    vexa::ScopedImage work = makePhoto(s.width, s.height);
    for (auto _ : state) {
        // Sharpens the whole picture, from the origin over its full width and height, in place
        // with no reset between iterations.
        vexa::sharpen(work.get(), 0, 0, work->nWidth, work->nHeight, 46);
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_Sharpen_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    cv::Mat work = matOf(makePhoto(s.width, s.height));
    const float a = 46.0f / 54.0f;
    // The same kernel as the editor chain's sharpen step, with a = 46/54.
    cv::Mat kernel = (cv::Mat_<float>(3, 3) << -a / 8, -a / 8, -a / 8, -a / 8, 1 + a, -a / 8, -a / 8, -a / 8, -a / 8);
    cv::Mat out;
    bench::timedAfterWarmUp(state, [&] {
        cv::filter2D(work, out, -1, kernel);
        benchmark::DoNotOptimize(out.data);
    });
}

// Registers both variants for size indexes 0 and 1 into kSizes, reported in milliseconds.
#define PAIR(name)                                                              \
    BENCHMARK(BM_##name##_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_##name##_OpenCV)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

PAIR(EditorAdjust)
PAIR(TableApply)
PAIR(Premultiply)
PAIR(Sharpen)

}  // namespace

// Hands the command line to the shared runner, which also prints the ours/OpenCV ratios.
int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
