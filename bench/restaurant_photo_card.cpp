// The photo card: a 640 x 480 JPEG to the 200 x 200 card picture and the card drawn at +7
// and -7 degrees, against OpenCV decoding the same bytes, resizing with INTER_AREA and
// turning the result with warpAffine into a card of the same size. Ratio printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "Classes/restaurant/QuartzImageView.h"
#include "bench/support/PhotoImage.h"
#include "bench/support/RatioMain.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Snapshot.h"

namespace {

constexpr int kCardWidth = 250, kCardHeight = 260;

// A photo-like 640 x 480 JPEG.
const std::string& jpeg() {
    static const std::string bytes = bench::photoJpeg(640, 480);
    return bytes;
}

void BM_PhotoCard_Ours(benchmark::State& state) {
    const std::string& bytes = jpeg();
    auto card = std::make_shared<QuartzImageView>(kit::Rect(0, 0, kCardWidth, kCardHeight));
    // The card is drawn into a bitmap kept across runs, as OpenCV's output matrix is.
    auto ctx = kit::BitmapContext::create(kCardWidth, kCardHeight);
    ctx->translateCTM(0, kCardHeight);
    ctx->scaleCTM(1, -1);  // the y-down space a view draws in
    bench::timedAfterWarmUp(state, [&] {
        card->setCustImgData(bytes);
        for (float tilt : {7.0f, -7.0f}) {
            card->setDegre(tilt);
            card->drawInContext(*ctx);
            benchmark::DoNotOptimize(ctx.get());
        }
    });
}

void BM_PhotoCard_OpenCV(benchmark::State& state) {
    const std::string& bytes = jpeg();
    const cv::Mat encoded(1, int(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data()));
    cv::Mat photo, square, card;
    bench::timedAfterWarmUp(state, [&] {
        photo = cv::imdecode(encoded, cv::IMREAD_COLOR);
        const int side = std::min(photo.cols, photo.rows);
        const cv::Rect crop((photo.cols - side) / 2, (photo.rows - side) / 2, side, side);
        cv::resize(photo(crop), square, cv::Size(200, 200), 0, 0, cv::INTER_AREA);
        for (double tilt : {7.0, -7.0}) {
            const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(100, 100), tilt, 1.0);
            cv::warpAffine(square, card, turn, cv::Size(kCardWidth, kCardHeight), cv::INTER_LINEAR,
                           cv::BORDER_CONSTANT, cv::Scalar(231, 253, 255));
            benchmark::DoNotOptimize(card.data);
        }
    });
}

BENCHMARK(BM_PhotoCard_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhotoCard_OpenCV)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
