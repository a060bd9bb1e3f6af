#pragma once
// The photo sizes every pixel benchmark uses, the photos drawn for them, a record viewed as
// an OpenCV matrix and the OpenCV yardstick of a byte table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <opencv2/core.hpp>

#include "bench/support/RatioMain.h"
#include "VexaImage/VexaKernels.h"
#include "VexaImage/base/VexaImage.h"

namespace bench {

struct PhotoSize {
    int width, height;
};
constexpr PhotoSize kSizes[] = {{640, 853}, {2048, 1536}};

// A copy, so the OpenCV side never shares pixels with ours.
inline cv::Mat matOf(const vexa::ScopedImage& img) {
    return cv::Mat(img->nHeight, img->nWidth, CV_8UC4, img->pData, static_cast<size_t>(img->nBytesPerRow)).clone();
}

// A w x h picture drawn pixel by pixel from the top left: fill(p, x, y, noise, state) writes
// the RGBA pixel p, given a small repeatable noise in [-8, 7] and the generator state it came from.
template <class Fill>
vexa::ScopedImage makePicture(int w, int h, Fill fill) {
    vexa::ScopedImage img = vexa::ScopedImage::create(w, h);
    unsigned state = 2024;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 28) - 8;
            fill(img->pData + static_cast<size_t>(y) * img->nBytesPerRow + x * 4, x, y, noise, state);
        }
    }
    return img;
}

// Our byte-table step, in place, applying the contrast table to every channel.
inline void timeContrastTable(benchmark::State& state, vexa::ScopedImage work, int amount) {
    int table[256];
    vexa::buildContrastTable(table, 256, amount);
    for (auto _ : state) {
        vexa::applyTableChannels(work.get(), table, 256, vexa::kChannelsAll);
        benchmark::DoNotOptimize(work->pData);
    }
}

// OpenCV's table lookup, in place, of the contrast table our byte-table step applies.
inline void timeContrastLut(benchmark::State& state, cv::Mat work, int amount) {
    int table[256];
    vexa::buildContrastTable(table, 256, amount);
    cv::Mat lut(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = static_cast<uint8_t>(table[i]);
    timedAfterWarmUp(state, [&] {
        cv::LUT(work, lut, work);
        benchmark::DoNotOptimize(work.data);
    });
}

}  // namespace bench
