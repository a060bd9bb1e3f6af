// Layer blends, integer HSL and the lightness-keeping colour balance against the nearest
// OpenCV operations on the same generated photos; prints ours/OpenCV for each pair.
#include <benchmark/benchmark.h>

#include "bench/support/PixelBench.h"
#include "bench/support/RatioMain.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "VexaImage/VexaColorSpace.h"
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/blend/VexaBlend.h"

namespace {

using bench::PhotoSize;
using bench::kSizes;
using bench::matOf;

// A photo-like picture: smooth colour ramps and a little noise. Layers are opaque, as the
// looks' texture layers are.
vexa::ScopedImage makePhoto(int w, int h, unsigned seed) {
    vexa::ScopedImage img = vexa::ScopedImage::create(w, h);
    unsigned state = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // One linear congruential step per pixel; the top four bits minus 8 give noise from -8
            // to 7, and the same seed gives the same sequence.
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 28) - 8;
            unsigned char* p = img->pData + static_cast<size_t>(y) * img->nBytesPerRow + x * 4;
            p[0] = vexa::clampByte(x * 255 / w + noise);
            p[1] = vexa::clampByte(y * 255 / h - noise);
            // The seed also shifts the sine's phase, so seeds 7 and 99 give the photo and the
            // layer different colour waves.
            p[2] = vexa::clampByte(128 + static_cast<int>(100 * std::sin(x * 0.01 + y * 0.02 + seed)) + noise);
            p[3] = 255;
        }
    }
    return img;
}

void blendOurs(benchmark::State& state, vexa::BlendModeCode mode) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height, 7);
    const vexa::ScopedImage layer = makePhoto(s.width, s.height, 99);
    // Built from the same seed as photo only to get a buffer of the right size; it is overwritten
    // from photo at the top of every iteration.
    vexa::ScopedImage work = makePhoto(s.width, s.height, 7);
    for (auto _ : state) {
        vexa::copyImagePixels(work.get(), photo.get());
        // The mode is the only argument the two callers below change, so the pair differs in blend
        // maths alone.
        vexa::blendLayer(work.get(), layer.get(), vexa::kChannelsColour, mode, 255);
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_BlendMultiply_Ours(benchmark::State& state) { blendOurs(state, vexa::kBlendMultiply); }
void BM_BlendOverlay_Ours(benchmark::State& state) { blendOurs(state, vexa::kBlendOverlay); }

// The copy is timed on both sides, so the two loops do the same memory work.
void BM_BlendMultiply_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height, 7));
    const cv::Mat layer = matOf(makePhoto(s.width, s.height, 99));
    cv::Mat work;
    bench::timedAfterWarmUp(state, [&] {
        photo.copyTo(work);
        // The 1/255 scale keeps the product in byte range: 255 x 255 gives 255, and 128 x 128
        // gives about 64.
        cv::multiply(work, layer, work, 1.0 / 255);
        benchmark::DoNotOptimize(work.data);
    });
}

// OpenCV has no overlay; a weighted sum is the nearest single pass over two pictures.
void BM_BlendOverlay_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height, 7));
    const cv::Mat layer = matOf(makePhoto(s.width, s.height, 99));
    cv::Mat work;
    bench::timedAfterWarmUp(state, [&] {
        photo.copyTo(work);
        // Each output is half the photo plus half the layer: 200 and 100 give 150.
        cv::addWeighted(work, 0.5, layer, 0.5, 0, work);
        benchmark::DoNotOptimize(work.data);
    });
}

void BM_RgbToHsl_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height, 7);
    vexa::ScopedImage work = makePhoto(s.width, s.height, 7);
    for (auto _ : state) {
        // Row starts come from nBytesPerRow, so rows are found by stride rather than by width x 4.
        for (int y = 0; y < photo->nHeight; ++y) {
            // A whole row a call, as OpenCV converts whole rows.
            vexa::rgbToHslRow(photo->pData + static_cast<size_t>(y) * photo->nBytesPerRow,
                              work->pData + static_cast<size_t>(y) * work->nBytesPerRow, photo->nWidth);
        }
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_RgbToHsl_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height, 7));
    cv::Mat hls;
    bench::timedAfterWarmUp(state, [&] {
        // The output has three channels; the alpha of the four-channel input is not carried over.
        cv::cvtColor(photo, hls, cv::COLOR_RGB2HLS);
        benchmark::DoNotOptimize(hls.data);
    });
}

// The white-balance pass: lookups, then an HSL trip keeping each pixel's lightness.
void BM_WhiteBalance_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height, 7);
    vexa::ScopedImage work = makePhoto(s.width, s.height, 7);
    for (auto _ : state) {
        vexa::copyImagePixels(work.get(), photo.get());
        // The same call shape as the editor chain's white-balance step, with fixed shifts of 21
        // and -21, on a fresh copy each iteration.
        vexa::colorBalance(work.get(), 0, 21, 0, 0, 0, 0, 0, -21, 0, 1);
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_WhiteBalance_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    cv::Mat rgb;
    // Dropped to three channels outside the timed part, so only the lookups and the HLS trip are
    // timed.
    cv::cvtColor(matOf(makePhoto(s.width, s.height, 7)), rgb, cv::COLOR_RGBA2RGB);
    cv::Mat lut(1, 256, CV_8UC3), work, hls;
    // Only the first channel is shifted, by 14 with saturation (250 becomes 255); the other two
    // map to themselves.
    for (int i = 0; i < 256; ++i) lut.at<cv::Vec3b>(i) = cv::Vec3b(cv::saturate_cast<uint8_t>(i + 14), i, i);
    bench::timedAfterWarmUp(state, [&] {
        cv::LUT(rgb, lut, work);
        cv::cvtColor(work, hls, cv::COLOR_RGB2HLS);
        cv::cvtColor(hls, work, cv::COLOR_HLS2RGB);
        benchmark::DoNotOptimize(work.data);
    });
}

// Registers both variants of a pair for size indexes 0 and 1, timed in milliseconds.
#define PAIR(name)                                                              \
    BENCHMARK(BM_##name##_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_##name##_OpenCV)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

PAIR(BlendMultiply)
PAIR(BlendOverlay)
PAIR(RgbToHsl)
PAIR(WhiteBalance)

}  // namespace

// The shared runner also prints each pair's ours/OpenCV ratio.
int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
