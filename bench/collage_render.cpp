// The collage screen's three renders with eight 640 x 480 photos: the shake canvas at
// 640 x 640, the free collage at 480 x 640 with turned pieces (template 3), the splice column
// 440 wide; against OpenCV composing the same photos the same way (cv::resize with INTER_AREA
// into each cell and copyTo, cv::warpAffine for the turned pieces).
#include <benchmark/benchmark.h>

#include "bench/support/AppHost.h"
#include "bench/support/PhotoBytes.h"
#include "bench/support/RatioMain.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "Classes/CameraNew/PintuViewController.h"
#include "Classes/CameraNew/model/PintuShakeLayouts.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"

namespace {

constexpr int kPhotos = 8, kWidth = 640, kHeight = 480;

// A home of its own and a collage screen in a key window, in each of its modes.
class Host {
public:
    // All eight photos are copies of the same bytes. The screen gets its photos before it goes
    // into the window, and settle then lets the run loop carry out what that set off.
    Host() {
        // The free collage asks the material host for its catalogue: a loopback port where
        // nothing listens.
        kit::Settings::shared().set(kit::Settings::kMaterialHost, "127.0.0.1:1");
        photos_ = std::make_shared<std::vector<kit::ImagePtr>>();
        const auto bytes = bench::photoBytes(kWidth, kHeight);
        for (int i = 0; i < kPhotos; ++i) photos_->push_back(kit::Image::createRGBA(kWidth, kHeight, bytes));
        collage_ = std::make_shared<PintuViewController>();
        collage_->setImageArray(photos_);
        app_.window().setRootViewController(kit::NavigationController::create(collage_));
        settle();
    }
    // A fixed five passes of the main loop, not a wait until it is idle.
    void settle() {
        for (int i = 0; i < 5; ++i) kit::RunLoop::main().runOnce();
    }
    PintuViewController& collage() { return *collage_; }
    const std::vector<kit::ImagePtr>& photos() const { return *photos_; }

private:
    // Declared first so it is built before the photos and the screen, and destroyed after them.
    bench::AppHost app_;
    std::shared_ptr<std::vector<kit::ImagePtr>> photos_;
    std::shared_ptr<PintuViewController> collage_;
};

// A function-local static built by whichever benchmark first asks and shared by all six. Each Ours
// benchmark switches the screen's mode and settles before it times anything.
Host& host() {
    static Host h;
    return h;
}

// Wraps the image's bytes with their row stride and no copy. const_cast only satisfies the Mat
// constructor; the OpenCV benchmarks only read from it.
cv::Mat matOf(const kit::ImagePtr& img) {
    return cv::Mat(img->pixelHeight(), img->pixelWidth(), CV_8UC4, const_cast<uint8_t*>(img->bytes()),
                   img->bytesPerRow());
}

// --- shake

void BM_ShakeRender_Ours(benchmark::State& state) {
    auto& c = host().collage();
    c.shakephotoed();
    host().settle();
    bench::timedAfterWarmUp(state, [&] { benchmark::DoNotOptimize(c.renderShakeCollage()); });
}

void BM_ShakeRender_OpenCV(benchmark::State& state) {
    const auto& layout = *pintu_shake::initialLayout(kPhotos);
    cv::Mat canvas(640, 640, CV_8UC4);
    cv::Mat fitted;
    bench::timedAfterWarmUp(state, [&] {
        // The white opaque background is reset on every pass so each render starts alike.
        canvas.setTo(cv::Scalar(255, 255, 255, 255));
        for (size_t i = 0; i < layout.size(); ++i) {
            // Layout cells are doubled onto the 640 canvas. Each photo is resized to buildFit's
            // size for the cell, and its centred w x h part is copied into the cell.
            const kit::Rect cell(layout[i].x() * 2, layout[i].y() * 2, layout[i].width() * 2, layout[i].height() * 2);
            const kit::Size fit = pintu_shake::buildFit(cell.size, {double(kWidth), double(kHeight)});
            cv::resize(matOf(host().photos()[i]), fitted, cv::Size(int(std::lround(fit.width)), int(std::lround(fit.height))),
                       0, 0, cv::INTER_AREA);
            const int w = int(cell.width()), h = int(cell.height());
            const cv::Rect from((fitted.cols - w) / 2, (fitted.rows - h) / 2, w, h);
            fitted(from).copyTo(canvas(cv::Rect(int(cell.x()), int(cell.y()), w, h)));
        }
        benchmark::DoNotOptimize(canvas.data);
    });
}

// --- free

void BM_FreeRender_Ours(benchmark::State& state) {
    auto& c = host().collage();
    c.puzzleFree();
    host().settle();
    c.puzzleCon()->changerightRect();
    c.puzzleCon()->changerightRect();  // template 3: turned pieces
    bench::timedAfterWarmUp(state, [&] { benchmark::DoNotOptimize(c.puzzleCon()->makeImagePuzzle()); });
}

void BM_FreeRender_OpenCV(benchmark::State& state) {
    // Row 2 of the widths, centres and angles tables is used; widths and angles are strings parsed
    // with stod, and all values are doubled to canvas pixels.
    const auto t = PuzzleControllerView::freePuzzleRect(kPhotos);
    cv::Mat canvas(640, 480, CV_8UC4), piece;
    bench::timedAfterWarmUp(state, [&] {
        canvas.setTo(cv::Scalar(255, 255, 255, 255));
        for (size_t i = 0; i < size_t(kPhotos); ++i) {
            // The height keeps the photo's 4:3 shape.
            const double w = 2 * std::stod(t.widths[2][i]), h = w * kHeight / kWidth;
            cv::resize(matOf(host().photos()[i]), piece, cv::Size(int(w), int(h)), 0, 0, cv::INTER_AREA);
            const cv::Point2f centre(float(2 * t.centres[2][i].x), float(2 * t.centres[2][i].y));
            // Turns the piece about its own centre by the negated angle in degrees, then moves
            // that centre onto the target centre. BORDER_TRANSPARENT leaves canvas pixels outside
            // the piece alone, so earlier pieces stay beneath later ones.
            cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(w / 2), float(h / 2)),
                                                -std::stod(t.angles[2][i]) * 180 / M_PI, 1.0);
            m.at<double>(0, 2) += centre.x - w / 2;
            m.at<double>(1, 2) += centre.y - h / 2;
            cv::warpAffine(piece, canvas, m, canvas.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        }
        benchmark::DoNotOptimize(canvas.data);
    });
}

// --- splice

void BM_SpliceRender_Ours(benchmark::State& state) {
    auto& c = host().collage();
    c.puzzleSplice();
    host().settle();
    bench::timedAfterWarmUp(state, [&] { benchmark::DoNotOptimize(c.renderSpliceCollage().picture); });
}

void BM_SpliceRender_OpenCV(benchmark::State& state) {
    // Scales a 320-wide layout to 440. Tiles come out 426 x 320 with a gap of 7, so the column is
    // 7 + 8 x 327 = 2623 rows.
    const double k = 440.0 / 320;
    const int tileW = int(std::lround(310 * k)), tileH = int(std::lround(310.0 * kHeight / kWidth * k));
    const int gap = int(std::lround(5 * k));
    cv::Mat column(gap + kPhotos * (tileH + gap), 440, CV_8UC4), tile;
    bench::timedAfterWarmUp(state, [&] {
        // The background is cleared to transparent black on each pass.
        column.setTo(cv::Scalar(0, 0, 0, 0));
        for (int i = 0; i < kPhotos; ++i) {
            cv::resize(matOf(host().photos()[size_t(i)]), tile, cv::Size(tileW, tileH), 0, 0, cv::INTER_AREA);
            tile.copyTo(column(cv::Rect(gap, gap + i * (tileH + gap), tileW, tileH)));
        }
        benchmark::DoNotOptimize(column.data);
    });
}

}  // namespace

BENCHMARK(BM_ShakeRender_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShakeRender_OpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeRender_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeRender_OpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpliceRender_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpliceRender_OpenCV)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
