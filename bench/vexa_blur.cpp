// The blurs against the nearest OpenCV operations on the same generated photos; prints
// ours/OpenCV for each pair. The surface blur and OpenCV's bilateral filter differ in
// their maths: that pair compares speed only.
#include <benchmark/benchmark.h>

#include "bench/support/PixelBench.h"
#include "bench/support/RatioMain.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "VexaImage/VexaKernels.h"
#include "VexaImage/blur/VexaBlur.h"

namespace {

using bench::PhotoSize;
using bench::kSizes;
using bench::matOf;
// The selective-blur tool's preview and full photo widths (3:4 photos).
constexpr PhotoSize kMaskSizes[] = {{320, 427}, {640, 853}};
// The sigma for each value of the Gaussian benchmarks' second argument.
constexpr float kSigmas[] = {1.5f, 4.0f, 10.0f};
// The radii for the mask benchmarks' second argument; sigma stays 4.0 for all of them.
constexpr int kMaskRadii[] = {3, 5, 13};

vexa::ScopedImage makePhoto(int w, int h, unsigned seed) {
    vexa::ScopedImage img = vexa::ScopedImage::create(w, h);
    unsigned state = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A linear congruential step; state >> 28 minus 8 gives noise in -8..7, the same for
            // the same seed.
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 28) - 8;
            unsigned char* p = img->pData + static_cast<size_t>(y) * img->nBytesPerRow + x * 4;
            p[0] = vexa::clampByte(x * 255 / w + noise);
            p[1] = vexa::clampByte(y * 255 / h - noise);
            p[2] = vexa::clampByte(128 + static_cast<int>(100 * std::sin(x * 0.01 + y * 0.02 + seed)) + noise);
            p[3] = 255;
        }
    }
    return img;
}

// Half the kernel size after removing the centre tap: a size of 9 gives radius 4, and 2r + 1 on
// the OpenCV side rebuilds the same width.
int radiusFor(float sigma) { return (static_cast<int>(vexa::gaussKernelSize(0, sigma)) - 1) / 2; }

// Gaussian: arg 0 photo size, arg 1 sigma index. The copy is timed on both sides.
void BM_Gaussian_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const float sigma = kSigmas[state.range(1)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height, 7);
    vexa::ScopedImage work = makePhoto(s.width, s.height, 7);
    for (auto _ : state) {
        vexa::copyImagePixels(work.get(), photo.get());
        // Both sides derive the radius through radiusFor, so the two kernels have the same width
        // for each sigma.
        vexa::gaussianBlur(work.get(), vexa::kChannelsAll, sigma, radiusFor(sigma));
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_Gaussian_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const float sigma = kSigmas[state.range(1)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height, 7));
    const int size = 2 * radiusFor(sigma) + 1;
    cv::Mat work, out;
    bench::timedAfterWarmUp(state, [&] {
        photo.copyTo(work);
        cv::GaussianBlur(work, out, cv::Size(size, size), sigma);
        benchmark::DoNotOptimize(out.data);
    });
}

// Direct mask Gaussian: arg 0 mask size, arg 1 radius index.
void BM_MaskBlur_Ours(benchmark::State& state) {
    const PhotoSize s = kMaskSizes[state.range(0)];
    const int r = kMaskRadii[state.range(1)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height, 7);
    vexa::ScopedImage work = makePhoto(s.width, s.height, 7);
    for (auto _ : state) {
        vexa::copyImagePixels(work.get(), photo.get());
        // Called on the raw buffer with width and height but no row stride, with sigma fixed at
        // 4.0 and the radius from the table.
        vexa::gaussBlurMask(work->pData, s.width, s.height, 4.0, r);
        benchmark::DoNotOptimize(work->pData);
    }
}

// The same 2-D kernel as a direct filter, and as the separable pair it factors into.
void maskBlurOpenCV(benchmark::State& state, bool separable) {
    const PhotoSize s = kMaskSizes[state.range(0)];
    const int r = kMaskRadii[state.range(1)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height, 7));
    // A normalised 1-D Gaussian column of 2r + 1 float taps.
    const cv::Mat k1 = cv::getGaussianKernel(2 * r + 1, 4.0, CV_32F);
    // The outer product of the column with itself gives the full (2r + 1) x (2r + 1) kernel: 729
    // taps at r = 13, against 2 x 27 for the separable pair.
    const cv::Mat k2 = k1 * k1.t();
    cv::Mat work, out;
    bench::timedAfterWarmUp(state, [&] {
        photo.copyTo(work);
        // Replicated edges on both paths, so the two OpenCV variants differ only in how the same
        // kernel is applied.
        if (separable) cv::sepFilter2D(work, out, -1, k1, k1, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        else cv::filter2D(work, out, -1, k2, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    });
}
void BM_MaskBlur_OpenCV(benchmark::State& state) { maskBlurOpenCV(state, false); }
// The same Ours body under a second name, so its time is listed beside both the direct and the
// separable OpenCV filter.
void BM_MaskBlurSep_Ours(benchmark::State& state) { BM_MaskBlur_Ours(state); }
void BM_MaskBlurSep_OpenCV(benchmark::State& state) { maskBlurOpenCV(state, true); }

void BM_BoxPlane_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height, 7);
    // One byte per pixel: the grey plane and its output are each width x height long.
    const size_t n = static_cast<size_t>(s.width) * s.height;
    std::vector<unsigned char> grey(n), out(n);
    // The grey plane is extracted once, outside the timed loop, as the OpenCV side also converts
    // before timing.
    vexa::extractGreyPlane(photo.get(), grey.data(), n);
    for (auto _ : state) {
        // Radius 10; out is separate from grey, so the input never changes and no reset is needed
        // between iterations.
        vexa::boxBlurPlane(out.data(), grey.data(), n, s.width, s.height, 10);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_BoxPlane_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    cv::Mat grey, out;
    cv::cvtColor(matOf(makePhoto(s.width, s.height, 7)), grey, cv::COLOR_RGBA2GRAY);
    bench::timedAfterWarmUp(state, [&] {
        // A 21 x 21 box is a radius of 10 on each side: 2 x 10 + 1.
        cv::blur(grey, out, cv::Size(21, 21));
        benchmark::DoNotOptimize(out.data);
    });
}

void BM_Unsharp_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height, 7);
    vexa::ScopedImage work = makePhoto(s.width, s.height, 7);
    for (auto _ : state) {
        vexa::copyImagePixels(work.get(), photo.get());
        vexa::unsharpMask(work.get(), vexa::kChannelsColour, 10, 50, 0);
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_Unsharp_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height, 7));
    // radiusFor(10) sets the window OpenCV uses for sigma 10, sized the same way as in the
    // Gaussian benchmarks.
    const int size = 2 * radiusFor(10) + 1;
    cv::Mat blurred, out;
    bench::timedAfterWarmUp(state, [&] {
        cv::GaussianBlur(photo, blurred, cv::Size(size, size), 10);
        // 1.5 times the photo minus 0.5 times the blur is the photo plus half its difference from
        // the blur: 100 against a blurred 80 gives 110.
        cv::addWeighted(photo, 1.5, blurred, -0.5, 0, out);
        benchmark::DoNotOptimize(out.data);
    });
}

void BM_Surface_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height, 7);
    vexa::ScopedImage work = makePhoto(s.width, s.height, 7);
    for (auto _ : state) {
        vexa::copyImagePixels(work.get(), photo.get());
        vexa::surfaceBlur(work.get(), 10, 60, 128, 100);
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_Surface_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    cv::Mat rgb, out;
    // bilateralFilter takes one- or three-channel bytes, so alpha is dropped before timing.
    cv::cvtColor(matOf(makePhoto(s.width, s.height, 7)), rgb, cv::COLOR_RGBA2RGB);
    bench::timedAfterWarmUp(state, [&] {
        cv::bilateralFilter(rgb, out, 21, 60, 10);
        benchmark::DoNotOptimize(out.data);
    });
}

// Registers both variants over every combination of the two ranges: 2 sizes x 3 parameters gives 6
// runs each.
#define GRID(name, sizes, params)                                                                        \
    BENCHMARK(BM_##name##_Ours)->ArgsProduct({sizes, params})->Unit(benchmark::kMillisecond);           \
    BENCHMARK(BM_##name##_OpenCV)->ArgsProduct({sizes, params})->Unit(benchmark::kMillisecond);
// Single-argument pairs for size indexes 0 and 1.
#define PAIR(name)                                                              \
    BENCHMARK(BM_##name##_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_##name##_OpenCV)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// CreateDenseRange(0, 1, 1) is {0, 1} and CreateDenseRange(0, 2, 1) is {0, 1, 2}: the indexes into
// kSizes or kMaskSizes, and into kSigmas or kMaskRadii.
GRID(Gaussian, benchmark::CreateDenseRange(0, 1, 1), benchmark::CreateDenseRange(0, 2, 1))
GRID(MaskBlur, benchmark::CreateDenseRange(0, 1, 1), benchmark::CreateDenseRange(0, 2, 1))
GRID(MaskBlurSep, benchmark::CreateDenseRange(0, 1, 1), benchmark::CreateDenseRange(0, 2, 1))
PAIR(BoxPlane)
PAIR(Unsharp)
PAIR(Surface)

}  // namespace

// The shared runner also prints the ours/OpenCV ratio of each pair.
int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
