// The byte table applied to every channel of a photo against its bounds: a copy of the same
// bytes (memcpy) and OpenCV's table lookup, each into a buffer that already exists.
#include <benchmark/benchmark.h>

#include "bench/support/PixelBench.h"
#include "bench/support/RatioMain.h"

#include <cmath>
#include <cstring>
#include <opencv2/core.hpp>
#include <string>

#include "VexaImage/VexaAdjust.h"
#include "VexaImage/VexaKernels.h"

namespace {

using bench::PhotoSize;
using bench::kSizes;
using bench::matOf;

// Red ramps across the width with noise, green down the height, blue follows a sine wave, alpha
// opaque; at w = 640, x = 320 red is 320 * 255 / 640 = 127 plus noise.
vexa::ScopedImage makePhoto(int w, int h) {
    return bench::makePicture(w, h, [w, h](unsigned char* p, int x, int y, int noise, unsigned) {
        p[0] = vexa::clampByte(x * 255 / w + noise);
        p[1] = vexa::clampByte(y * 255 / h);
        p[2] = vexa::clampByte(128 + static_cast<int>(100 * std::sin(x * 0.01 + y * 0.02)));
        p[3] = 255;
    });
}

// For kSizes[0] this gives "640x853".
std::string sizeLabel(const PhotoSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

void BM_ByteTable_Ours(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    // Amount 30 matches the LUT side, so both apply the same table; the photo is changed in place
    // each iteration.
    bench::timeContrastTable(state, makePhoto(s.width, s.height), 30);
    state.SetLabel(sizeLabel(s));
}

void BM_ByteTable_Memcpy(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    const vexa::ScopedImage photo = makePhoto(s.width, s.height);
    vexa::ScopedImage work = makePhoto(s.width, s.height);
    // Rows times bytes per row, so any row padding is copied too.
    const size_t n = static_cast<size_t>(photo->nBytesPerRow) * photo->nHeight;
    // Both buffers exist before timing, so only the copy itself is measured.
    bench::timedAfterWarmUp(state, [&] {
        std::memcpy(work->pData, photo->pData, n);
        benchmark::DoNotOptimize(work->pData);
    });
    state.SetLabel(sizeLabel(s));
}

void BM_ByteTable_LUT(benchmark::State& state) {
    const PhotoSize s = kSizes[state.range(0)];
    // matOf copies the pixels, so the OpenCV matrix never shares them with a vexa image.
    bench::timeContrastLut(state, matOf(makePhoto(s.width, s.height)), 30);
    state.SetLabel(sizeLabel(s));
}

// The argument indexes kSizes: 0 is 640 x 853, 1 is 2048 x 1536.
BENCHMARK(BM_ByteTable_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteTable_Memcpy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteTable_LUT)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
