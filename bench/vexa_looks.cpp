// The live looks and skin smoothing against the nearest OpenCV chains on the same
// generated photos (different maths: speed only); prints ours/OpenCV for each pair.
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

#include "VexaImage/VexaAdjust.h"
#include "VexaImage/VexaSharpen.h"
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/beautify/VexaBeautify.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/looks/VexaLooks.h"

namespace {

using bench::PhotoSize;
using bench::kSizes;
using bench::matOf;

// A photo-like picture: smooth ramps, a skin-toned disc, a little noise; opaque.
vexa::ScopedImage makePhoto(int w, int h) {
    // The generator state parameter is unused here; the noise value still comes from the shared
    // picture helper.
    return bench::makePicture(w, h, [w, h](unsigned char* p, int x, int y, int noise, unsigned) {
        const double dx = x - w / 2.0, dy = y - h / 2.0;
        // Inside a disc about the centre whose squared radius is a tenth of w x h: for a 1000 x
        // 1000 picture, a radius of about 316.
        if (dx * dx + dy * dy < 0.1 * w * h) {
            // A fixed skin tone with noise on the first two channels only.
            p[0] = vexa::clampByte(220 + noise), p[1] = vexa::clampByte(160 + noise), p[2] = vexa::clampByte(130);
        } else {
            p[0] = vexa::clampByte(x * 255 / w + noise);
            p[1] = vexa::clampByte(y * 255 / h - noise);
            p[2] = vexa::clampByte(128 + static_cast<int>(100 * std::sin(x * 0.01 + y * 0.02)) + noise);
        }
        p[3] = 255;
    });
}

// Restores the untouched photo before each in-place chain, so every iteration starts from the same
// pixels.
void copyInto(vexa::ScopedImage& dst, const vexa::ScopedImage& src) { vexa::copyImagePixels(dst.get(), src.get()); }

// --- the editor's whitening preset: surface blur, light Gaussian, tone curves, sharpen
void BM_SkinDefault_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height);
    vexa::ScopedImage work = makePhoto(s.width, s.height);
    for (auto _ : state) {
        copyInto(work, photo);
        vexa::beautyDefault(work.get());
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_SkinDefault_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height));
    cv::Mat lut(1, 256, CV_8UC1);
    // A tone lift that keeps the ends: 0 and 255 map to themselves, and mid-grey 128 gains about
    // 20, to 148.
    for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = cv::saturate_cast<uint8_t>(i + 20 * std::sin(i * CV_PI / 255));
    const float a = 15.0f / 85.0f;
    // The sharpen kernel with a = 15/85 ≈ 0.18; its weights still sum to 1.
    cv::Mat kernel = (cv::Mat_<float>(3, 3) << -a / 8, -a / 8, -a / 8, -a / 8, 1 + a, -a / 8, -a / 8, -a / 8, -a / 8);
    cv::Mat bgr, smooth, out;
    bench::timedAfterWarmUp(state, [&] {
        // bilateralFilter takes one or three channels, so alpha is dropped here, inside the timed
        // part.
        cv::cvtColor(photo, bgr, cv::COLOR_RGBA2RGB);
        cv::bilateralFilter(bgr, smooth, 21, 45, 10);
        cv::GaussianBlur(smooth, smooth, cv::Size(3, 3), 0.65);
        // Keeps 98/255 ≈ 38% of the original and about 62% of the smoothed picture.
        cv::addWeighted(bgr, 98 / 255.0, smooth, 1 - 98 / 255.0, 0, smooth);
        cv::LUT(smooth, lut, smooth);
        cv::filter2D(smooth, out, -1, kernel);
        benchmark::DoNotOptimize(out.data);
    });
}

// --- LomoFi: levels, a light overlay, a multiplied vignette
void BM_LomoFi_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height);
    vexa::ScopedImage work = makePhoto(s.width, s.height);
    for (auto _ : state) {
        copyInto(work, photo);
        vexa::filterLomoFi(work.get());
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_LomoFi_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height));
    cv::Mat lut(1, 256, CV_8UC1);
    // Integer levels: 45 and below go to 0, 225 and above to 255, and 135 to 127 ((135 - 45) x 255
    // / 180 = 127.5, truncated).
    for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = cv::saturate_cast<uint8_t>((i - 45) * 255 / 180);
    cv::Mat vignette(photo.size(), CV_8UC4);
    for (int y = 0; y < vignette.rows; ++y) {
        for (int x = 0; x < vignette.cols; ++x) {
            // Distance from the centre divided by the half-diagonal: 0 in the middle and 1 at each
            // corner.
            const double d = std::hypot(x - vignette.cols / 2.0, y - vignette.rows / 2.0) /
                             std::hypot(vignette.cols / 2.0, vignette.rows / 2.0);
            // Darkens with the square of that distance: 255 at the centre and 100 in the corners.
            const auto v = cv::saturate_cast<uint8_t>(255 - 155 * d * d);
            // An alpha of 255 keeps the 1/255-scaled multiply below from changing the photo's
            // alpha.
            vignette.at<cv::Vec4b>(y, x) = cv::Vec4b(v, v, v, 255);
        }
    }
    cv::Mat work;
    bench::timedAfterWarmUp(state, [&] {
        cv::LUT(photo, lut, work);
        // Each value becomes 0.2 of itself plus 204, so black lifts to 204 and white stays 255.
        cv::addWeighted(work, 0.2, cv::Scalar::all(255), 0.8, 0, work);
        // The vignette is built once, outside the timing, and multiplied in with a 1/255 scale.
        cv::multiply(work, vignette, work, 1.0 / 255);
        benchmark::DoNotOptimize(work.data);
    });
}

// --- the toaster's gradient map: four channel tables
void BM_GradientMap_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height);
    vexa::ScopedImage work = makePhoto(s.width, s.height);
    const uint32_t colors[] = {0xFF31368D, 0xFFE6884A};
    // Two stops, at the start and the end of the 0..1 range.
    const float locations[] = {0.0f, 1.0f};
    for (auto _ : state) {
        copyInto(work, photo);
        vexa::gradientMap(work.get(), colors, locations, 2);
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_GradientMap_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height));
    cv::Mat lut(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i) {
        // A linear ramp on each channel: index 0 gives (49, 54, 141) and index 255 gives (230,
        // 136, 74), with alpha 255.
        lut.at<cv::Vec4b>(i) = cv::Vec4b(static_cast<uint8_t>(49 + i * 181 / 255), static_cast<uint8_t>(54 + i * 82 / 255),
                                         static_cast<uint8_t>(141 - i * 67 / 255), 255);
    }
    cv::Mat work;
    bench::timedAfterWarmUp(state, [&] {
        // One table lookup on each of the four channels is the whole gradient map on this side.
        cv::LUT(photo, lut, work);
        benchmark::DoNotOptimize(work.data);
    });
}

// --- sketch: grey, 5 x 5 erosion, colour dodge onto the inverted grey
void BM_Sketch_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height);
    vexa::ScopedImage work = makePhoto(s.width, s.height);
    for (auto _ : state) {
        copyInto(work, photo);
        vexa::filterSketch(work.get(), 2);
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_Sketch_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height));
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
    cv::Mat work, grey, eroded, inverted, out;
    bench::timedAfterWarmUp(state, [&] {
        photo.copyTo(work);  // ours works in place on a fresh copy: the same copy here
        cv::cvtColor(work, grey, cv::COLOR_RGBA2GRAY);
        // Erodes the grey with the 5 x 5 rectangle, taking the minimum over each neighbourhood.
        cv::erode(grey, eroded, element);
        cv::bitwise_not(grey, inverted);
        // Dodge: 255 x inverted / (255 - eroded), with the divisor formed in place in eroded.
        cv::subtract(cv::Scalar::all(255), eroded, eroded);
        cv::divide(inverted, eroded, out, 255);
        benchmark::DoNotOptimize(out.data);
    });
}

// --- a finished photo: adjustment, white balance, the whitening preset, a frame
void BM_FinishedPhoto_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height);
    vexa::ScopedImage work = makePhoto(s.width, s.height);
    vexa::ScopedImage frame = makePhoto(s.width, s.height);
    // A frame layer that is opaque in the first 30 columns of each row and transparent elsewhere;
    // i % width is the column because i runs over the pixels row by row.
    for (int i = 0; i < s.width * s.height; ++i) frame->pData[i * 4 + 3] = (i % s.width < 30) ? 255 : 0;
    for (auto _ : state) {
        copyInto(work, photo);
        vexa::adjustBrightnessContrastSaturation(work.get(), 10, 8, 6.0f);
        vexa::sharpen(work.get(), 0, 0, work->nWidth, work->nHeight, 30);
        vexa::colorBalance(work.get(), 0, 12, 0, 0, 0, 0, 0, -12, 0, 1);
        vexa::beautyDefault(work.get());
        vexa::blendLayer(work.get(), frame.get(), vexa::kChannelsColour, vexa::kBlendNormal, 255);
        benchmark::DoNotOptimize(work->pData);
    }
}

void BM_FinishedPhoto_OpenCV(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const cv::Mat photo = matOf(makePhoto(s.width, s.height));
    cv::Mat frame = matOf(makePhoto(s.width, s.height));
    cv::Mat lut(1, 256, CV_8UC1);
    // Brightness and contrast in one table: 128 maps to 138, and each step away from 128 is scaled
    // by 1.08.
    for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = cv::saturate_cast<uint8_t>((i - 128) * 1.08f + 138);
    const float a = 30.0f / 70.0f;
    cv::Mat kernel = (cv::Mat_<float>(3, 3) << -a / 8, -a / 8, -a / 8, -a / 8, 1 + a, -a / 8, -a / 8, -a / 8, -a / 8);
    cv::Mat work, bgr, smooth, framed;
    bench::timedAfterWarmUp(state, [&] {
        cv::LUT(photo, lut, work);
        cv::filter2D(work, work, -1, kernel);
        // Shifts the first channel up by 12 and the third down by 12, saturating at 0 and 255.
        cv::add(work, cv::Scalar(12, 0, -12, 0), work);
        cv::cvtColor(work, bgr, cv::COLOR_RGBA2RGB);
        cv::bilateralFilter(bgr, smooth, 21, 45, 10);
        cv::GaussianBlur(smooth, smooth, cv::Size(3, 3), 0.65);
        // 0.38 and 0.62 round the 98/255 mix that the skin preset benchmark uses.
        cv::addWeighted(bgr, 0.38, smooth, 0.62, 0, smooth);
        // Back to four channels, so the result can be mixed with the four-channel frame.
        cv::cvtColor(smooth, framed, cv::COLOR_RGB2RGBA);
        // Mixes a tenth of the frame picture into the whole image.
        cv::addWeighted(framed, 0.9, frame, 0.1, 0, framed);
        benchmark::DoNotOptimize(framed.data);
    });
}

// Registers both variants for size indexes 0 and 1, reported in milliseconds.
#define PAIR(name)                                                                  \
    BENCHMARK(BM_##name##_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);     \
    BENCHMARK(BM_##name##_OpenCV)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

PAIR(SkinDefault)
PAIR(LomoFi)
PAIR(GradientMap)
PAIR(Sketch)
PAIR(FinishedPhoto)

}  // namespace

// The shared runner also prints the ours/OpenCV ratio of each pair.
int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
