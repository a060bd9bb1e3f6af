// The editor's tools against their yardsticks:
// - the brightness tool's live preview under a drag of 60 moves a second, on 320 x 427 and
//   320 x 180 bases: the time from the last move to its picture on screen (DragShown) and
//   the time between pictures shown during the drag (DragInterval), against one bare tone +
//   white balance pass on the same base (for the interval, the move period when the pass is
//   quicker: a drag never asks for more passes than it has moves);
// - the blur tool's preview job on 320 x 427 and its sure step on 640 x 853 and 1280 x 1280
//   (circle mask, overlay composed over the sharp picture), against cv::GaussianBlur plus an
//   alpha blend through the same ring's weights.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "bench/support/AppHost.h"
#include "bench/support/PhotoImage.h"
#include "bench/support/RatioMain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/model/RecoverVirualParam.h"
#include "Classes/beauty_view/model/SeniorVirualParam.h"
#include "Classes/beauty_view/model/SliderPreviewWorker.h"
#include "Classes/beauty_view/model/ToolPixels.h"
#include "Classes/beauty_view/vexa_camera_light_compare_view.h"
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {

using Steady = std::chrono::steady_clock;

struct Size {
    int width, height;
    const char* label;
};
// Photos whose preview bases (half their size) are 320 x 427 and 320 x 180.
constexpr Size kDragPhotos[] = {{640, 854, "320x427"}, {640, 360, "320x180"}};
constexpr Size kBlurSizes[] = {{320, 427, "320x427"}, {640, 853, "640x853"}, {1280, 1280, "1280x1280"}};
constexpr int kBrightnessTool = BeautyMainViewController::kLight;
constexpr int kDragMoves = 30;
constexpr double kMovePeriod = 1.0 / 60;
constexpr int kDrags = 6;
// The bare pass runs as many iterations as a drag side, each the mean of a few passes.
constexpr int kPassesPerIteration = 20;

bench::AppHost* gHost = nullptr;

bool pumpUntil(const std::function<bool()>& done) { return gHost->pumpUntil(done); }

double secondsSince(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

// --- the live preview under a drag

// The brightness tool open over the photo in an editor on the main screen.
struct OpenTool {
    std::shared_ptr<BeautyMainViewController> editor;
    std::shared_ptr<vexa_camera_light_compare_view> tool;
};

OpenTool openBrightnessTool(const Size& photoSize) {
    OpenTool o;
    auto nav = kit::NavigationController::create(std::make_shared<kit::ViewController>());
    gHost->window().setRootViewController(nav);
    o.editor = BeautyMainViewController::create();
    nav->pushViewController(o.editor, false);
    o.editor->replaceSourceImage(bench::photoImage(photoSize.width, photoSize.height, 7));
    o.editor->createView(kBrightnessTool);
    o.tool = std::dynamic_pointer_cast<vexa_camera_light_compare_view>(o.editor->currentScreen());
    if (!o.tool || !o.tool->previewWorker() || !o.tool->lightSlider()) return {};
    if (!pumpUntil([&] { return o.tool->previewWorker()->isIdle(); })) return {};
    return o;
}

struct DragResult {
    double lastMoveToShown = 0;  // seconds
    double perPass = 0;          // seconds between pictures shown
    int passes = 0;              // pictures shown
};

// One drag: a move every 1/60 s, the main loop turning in between, then the
// wait for the last move's picture.
DragResult drag(vexa_camera_light_compare_view& tool, int round) {
    auto& worker = *tool.previewWorker();
    auto& slider = *tool.lightSlider()->slider();
    // Every main-loop turn checks the screen's picture, so a change is timed as it lands.
    const auto& view = tool.uiimageView();
    const kit::Image* seen = view->image().get();
    Steady::time_point firstShown{}, lastShown{};
    int shown = 0;
    auto watch = [&] {
        if (view->image().get() == seen) return;
        seen = view->image().get();
        lastShown = Steady::now();
        if (shown++ == 0) firstShown = lastShown;
    };
    const Steady::time_point start = Steady::now();
    Steady::time_point lastMove = start;
    for (int i = 0; i < kDragMoves; ++i) {
        const Steady::time_point due =
            start + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(i * kMovePeriod));
        const double wait = std::chrono::duration<double>(due - Steady::now()).count();
        if (wait > 0) {
            kit::RunLoop::main().runUntil(
                [&] {
                    watch();
                    return false;
                },
                kit::Clock::Duration(wait));
        }
        // Values sweep to and fro and never repeat one move to the next.
        slider.setValue(float(((i + round) % 40) * 5 - 100));
        lastMove = Steady::now();
        slider.sendActionsForControlEvents(kit::ControlEvent::ValueChanged);
    }
    // The worker asleep again: the last change was the last move's picture.
    DragResult r;
    if (!pumpUntil([&] {
            watch();
            return worker.isIdle();
        }))
        return r;
    if (shown < 2 || lastShown < lastMove) return r;
    r.passes = shown;
    r.lastMoveToShown = std::chrono::duration<double>(lastShown - lastMove).count();
    r.perPass = std::chrono::duration<double>(lastShown - firstShown).count() / (shown - 1);
    return r;
}

void dragOurs(benchmark::State& state, bool interval) {
    const Size s = kDragPhotos[state.range(0)];
    OpenTool o = openBrightnessTool(s);
    if (!o.tool) {
        state.SkipWithError("the brightness tool did not open");
        return;
    }
    int round = 0, intervals = 0;
    double dragSeconds = 0;
    for (auto _ : state) {
        const DragResult r = drag(*o.tool, round++);
        if (r.passes == 0) {
            state.SkipWithError("the drag showed no picture");
            break;
        }
        intervals += r.passes - 1;
        dragSeconds += r.perPass * (r.passes - 1);
        state.SetIterationTime(interval ? r.perPass : r.lastMoveToShown);
    }
    if (dragSeconds > 0) state.counters["passes_per_s"] = intervals / dragSeconds;
    const kit::ImagePtr& base = o.tool->previewBase();
    state.SetLabel(base ? std::to_string(base->pixelWidth()) + "x" + std::to_string(base->pixelHeight()) : s.label);
    o.tool.reset();
    o.editor.reset();
    gHost->window().setRootViewController(nullptr);
}

// One bare pass on the same base, with the editor's opening values.
void dragBase(benchmark::State& state, bool interval) {
    const Size s = kDragPhotos[state.range(0)];
    const kit::ImagePtr photo = bench::photoImage(s.width, s.height, 7);
    const kit::ImagePtr base =
        ToolPixels::current()->fillSize(photo, kit::Size{double(s.width / 2), double(s.height / 2)});
    auto editor = BeautyMainViewController::create();
    const std::vector<float> values = editor->ReturnSeniorValueArray();
    auto value = [&](int i) { return i < int(values.size()) ? values[i] : 0.0f; };
    using V = vexa_camera_senior_base_view;
    int round = 0;
    auto pass = [&] {
        const int brightness = ((round++) % 40) * 5 - 100;
        kit::ImagePtr toned = ImageUtil::changeBrightnessContrastSaturation2(
            base, brightness, int(value(V::kContrast)), value(V::kSaturation), int(value(V::kSharpen)));
        toned = ImageFilter::whiteBalance(toned, value(V::kWhiteBalance));
        benchmark::DoNotOptimize(toned.get());
    };
    pass();
    for (auto _ : state) {
        const Steady::time_point t = Steady::now();
        for (int i = 0; i < kPassesPerIteration; ++i) pass();
        const double seconds = secondsSince(t) / kPassesPerIteration;
        state.SetIterationTime(interval ? std::max(seconds, kMovePeriod) : seconds);
    }
    state.SetLabel(base ? std::to_string(base->pixelWidth()) + "x" + std::to_string(base->pixelHeight()) : s.label);
}

void BM_DragShown_Ours(benchmark::State& state) { dragOurs(state, false); }
void BM_DragShown_Base(benchmark::State& state) { dragBase(state, false); }
void BM_DragInterval_Ours(benchmark::State& state) { dragOurs(state, true); }
void BM_DragInterval_Base(benchmark::State& state) { dragBase(state, true); }

// --- blur: the preview job and the sure step

// The tool's opening ring (120 points across on a 320-point screen, outer
// ring 1.3 times it) at the picture's centre, with the default strength, in the
// picture's pixels.
struct Ring {
    int inner, outer, cenx, ceny, sigma, radius;
};
Ring ringFor(int w, int h) {
    const double d = std::max(w, h);
    const int inner = int(std::lround(60.0 * w / 320));
    return {inner, int(std::lround(inner * 1.3)),
            w / 2, h / 2,
            4,     std::clamp(int(d * 3 / 320), 0, vexa::kMaxMaskBlurRadius)};
}

// The preview job's body: the mask over the sharp preview, then the overlay
// composed on it. The sure step: the tool's record applied to the full photo.
void BM_Blur_Ours(benchmark::State& state) {
    const Size s = kBlurSizes[state.range(0)];
    const kit::ImagePtr photo = bench::photoImage(s.width, s.height, 7);
    const Ring r = ringFor(s.width, s.height);
    const auto pixels = ToolPixels::current();
    const SeniorVirualParam record(photo, r.inner, r.outer, r.cenx, r.ceny, r.sigma, r.radius, 0,
                                   SeniorVirualParam::kCircle);
    const bool preview = state.range(0) == 0;
    bench::timedAfterWarmUp(state, [&] {
        kit::ImagePtr out;
        if (preview) {
            kit::ImagePtr overlay =
                pixels->createCircleMask(photo, r.inner, r.outer, r.cenx, r.ceny, r.sigma, r.radius);
            out = overlay ? RecoverVirualParam::addImage(photo, overlay) : nullptr;
        } else {
            out = RecoverVirualParam::recoverVirualDeal(&record, photo, pixels.get());
        }
        if (!out || out == photo) state.SkipWithError("no blurred picture");
        benchmark::DoNotOptimize(out.get());
    });
    state.SetLabel(std::string(preview ? "preview " : "sure ") + s.label);
}

// The same blur, then the sharp picture blended over it through the ring's
// weights (1 inside the inner ring, 0 beyond the outer one, linear between;
// made once, outside the timing).
void BM_Blur_OpenCV(benchmark::State& state) {
    const Size s = kBlurSizes[state.range(0)];
    const cv::Mat photo = bench::matCopyOf(bench::photoImage(s.width, s.height, 7));
    const Ring r = ringFor(s.width, s.height);
    cv::Mat sharpWeight(s.height, s.width, CV_32F), blurWeight;
    for (int y = 0; y < s.height; ++y) {
        float* row = sharpWeight.ptr<float>(y);
        for (int x = 0; x < s.width; ++x) {
            const double d = std::hypot(x - r.cenx, y - r.ceny);
            row[x] = float(std::clamp((r.outer - d) / std::max(1, r.outer - r.inner), 0.0, 1.0));
        }
    }
    blurWeight = 1.0f - sharpWeight;
    const int k = 2 * std::max(r.radius, 1) + 1;
    cv::Mat blurred, out;
    bench::timedAfterWarmUp(state, [&] {
        cv::GaussianBlur(photo, blurred, cv::Size(k, k), r.sigma);
        cv::blendLinear(photo, blurred, sharpWeight, blurWeight, out);
        benchmark::DoNotOptimize(out.data);
    });
    state.SetLabel(std::string(state.range(0) == 0 ? "preview " : "sure ") + s.label);
}

void dragRuns(benchmark::internal::Benchmark* b) {
    b->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kDrags)->Repetitions(3);
}

}  // namespace

// The drags wait on thread wake-ups; each runs a fixed number of drags, and the
// ratio takes the best of a few repetitions on each side.
BENCHMARK(BM_DragShown_Ours)->Apply(dragRuns);
BENCHMARK(BM_DragShown_Base)->Apply(dragRuns);
BENCHMARK(BM_DragInterval_Ours)->Apply(dragRuns);
BENCHMARK(BM_DragInterval_Base)->Apply(dragRuns);
BENCHMARK(BM_Blur_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur_OpenCV)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::AppHost host(kit::Size{320, 480});
    kit::files::makeDirectories(dealImagePart::materialFolder());
    gHost = &host;
    const int rc = bench::runWithRatios(argc, argv);
    gHost = nullptr;
    return rc;
}
