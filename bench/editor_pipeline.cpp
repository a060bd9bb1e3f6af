// The editor's pipeline against its yardsticks:
// - a single-photo job in the editor's start state, from the request to finished_img:, against
//   the bare pixel library calls of its steps on the same photo (the job's hand-offs, overlay
//   and mix are what ours adds; target ours/Base <= 1.1);
// - the opacity mix at 0.5 against cv::addWeighted;
// - turns 6 (anti-diagonal reflection) and 7 (90° clockwise) against cv::transpose + cv::flip
//   and cv::rotate;
// - the save (layers composed, rendered at 640, PNG written to tmp/) against cv::imwrite of
//   the same picture at the same deflate level.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "bench/support/AppHost.h"
#include "bench/support/PhotoImage.h"
#include "bench/support/RatioMain.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainView.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/model/vexa_camera_deal_img_delegate.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {

struct Size {
    int width, height;
    const char* label;
};
// The editor works on photos 640 wide; the large one is a full camera picture.
constexpr Size kEditorSizes[] = {{640, 853, "640x853"}, {640, 640, "640x640"}};
constexpr Size kTurnSizes[] = {{640, 853, "640x853"}, {3264, 2448, "3264x2448"}};

bench::AppHost* gHost = nullptr;

bool pumpUntil(const std::function<bool()>& done) { return gHost->pumpUntil(done); }

class Receiver : public vexa_camera_deal_img_delegate {
public:
    kit::ImagePtr image;
    void finished_img(const kit::ImagePtr& i) override { image = i; }
};

// --- a single-photo job in the start state

void BM_StartStateJob_Ours(benchmark::State& state) {
    const Size s = kEditorSizes[state.range(0)];
    const kit::ImagePtr photo = bench::photoImage(s.width, s.height, 7);
    auto editor = BeautyMainViewController::create();
    auto receiver = std::make_shared<Receiver>();
    auto once = [&] {
        receiver->image.reset();
        editor->deal_img_with_param(photo, receiver, 1);
        if (!pumpUntil([&] { return receiver->image != nullptr; })) state.SkipWithError("the job delivered nothing");
        benchmark::DoNotOptimize(receiver->image.get());
    };
    bench::timedAfterWarmUp(state, once);
    state.SetLabel(s.label);
}

// The start state's steps as plain calls: tone (sharpen 23), white balance 0, the smart colour.
void BM_StartStateJob_Base(benchmark::State& state) {
    const Size s = kEditorSizes[state.range(0)];
    const kit::ImagePtr photo = bench::photoImage(s.width, s.height, 7);
    bench::timedAfterWarmUp(state, [&] {
        kit::ImagePtr toned = ImageUtil::changeBrightnessContrastSaturation2(photo, 0, 0, 0.0f, 23);
        toned = ImageFilter::whiteBalance(toned, 0.0f);
        kit::ImagePtr look = ImageUtil::changeBrightnessContrastSaturation2(toned, 18, 12, 8.0f, 46);
        benchmark::DoNotOptimize(look.get());
    });
    state.SetLabel(s.label);
}

// --- the opacity mix

void BM_MixHalf_Ours(benchmark::State& state) {
    const Size s = kEditorSizes[state.range(0)];
    const kit::ImagePtr photo = bench::photoImage(s.width, s.height, 7);
    const kit::ImagePtr look = bench::photoImage(s.width, s.height, 99);
    const float alpha = 0.5f;
    bench::timedAfterWarmUp(state, [&] {
        kit::ImagePtr mixed = dealImagePart::get_image_by_alpha(&alpha, look, photo);
        benchmark::DoNotOptimize(mixed.get());
    });
    state.SetLabel(s.label);
}

void BM_MixHalf_OpenCV(benchmark::State& state) {
    const Size s = kEditorSizes[state.range(0)];
    const cv::Mat photo = bench::matCopyOf(bench::photoImage(s.width, s.height, 7));
    const cv::Mat look = bench::matCopyOf(bench::photoImage(s.width, s.height, 99));
    cv::Mat mixed;
    bench::timedAfterWarmUp(state, [&] {
        cv::addWeighted(look, 0.5, photo, 0.5, 0, mixed);
        benchmark::DoNotOptimize(mixed.data);
    });
    state.SetLabel(s.label);
}

// --- turns

void turnOurs(benchmark::State& state, int type) {
    const Size s = kTurnSizes[state.range(0)];
    const kit::ImagePtr photo = bench::photoImage(s.width, s.height, 7);
    bench::timedAfterWarmUp(state, [&] {
        kit::ImagePtr turned = dealImagePart::rotateImage(photo, type);
        benchmark::DoNotOptimize(turned.get());
    });
    state.SetLabel(s.label);
}

void BM_Turn6_Ours(benchmark::State& state) { turnOurs(state, 6); }
void BM_Turn7_Ours(benchmark::State& state) { turnOurs(state, 7); }

// Type 6 reflects about the anti-diagonal: the transpose flipped both ways.
void BM_Turn6_OpenCV(benchmark::State& state) {
    const Size s = kTurnSizes[state.range(0)];
    const cv::Mat photo = bench::matCopyOf(bench::photoImage(s.width, s.height, 7));
    cv::Mat transposed, turned;
    bench::timedAfterWarmUp(state, [&] {
        cv::transpose(photo, transposed);
        cv::flip(transposed, turned, -1);
        benchmark::DoNotOptimize(turned.data);
    });
    state.SetLabel(s.label);
}

void BM_Turn7_OpenCV(benchmark::State& state) {
    const Size s = kTurnSizes[state.range(0)];
    const cv::Mat photo = bench::matCopyOf(bench::photoImage(s.width, s.height, 7));
    cv::Mat turned;
    bench::timedAfterWarmUp(state, [&] {
        cv::rotate(photo, turned, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(turned.data);
    });
    state.SetLabel(s.label);
}

// --- the save

// An editor on the main screen with a 640 x 853 photo, its layers' places recorded as the
// save button records them.
std::shared_ptr<BeautyMainViewController> editorReadyToSave() {
    kit::Screen::setOverrideSize(kit::Size{320, 480});
    auto nav = kit::NavigationController::create(std::make_shared<kit::ViewController>());
    gHost->window().setRootViewController(nav);
    auto editor = BeautyMainViewController::create();
    nav->pushViewController(editor, false);
    const size_t baseline = gHost->window().subviews().size();
    editor->fromBili(bench::photoImage(640, 853, 7));
    if (!pumpUntil([&] { return gHost->window().subviews().size() <= baseline; })) return nullptr;
    const auto& screen = editor->mainScreen();
    if (!screen || !screen->allView()) return nullptr;
    editor->save_xy_transform(*screen->allView(), *screen->uiimageView(), *screen->frameImageView(),
                              *screen->decorateImageView());
    return editor;
}

void BM_Save_Ours(benchmark::State& state) {
    auto editor = editorReadyToSave();
    if (!editor) {
        state.SkipWithError("the editor did not reach its main screen");
        return;
    }
    const std::string path = vexa_camera_rotation_deal_process::tmpFile(BeautyMainViewController::kSaveFile);
    kit::ImagePtr picture;
    bench::timedAfterWarmUp(state, [&] {
        picture = editor->compose_beauty_img();
        auto png = picture ? picture->pngData() : std::nullopt;
        if (!png || !kit::files::writeAtomic(path, *png)) state.SkipWithError("the save failed");
    });
    state.SetLabel(picture ? std::to_string(picture->pixelWidth()) + "x" + std::to_string(picture->pixelHeight()) : "");
}

// At our encoder's deflate level (1). Left to its defaults OpenCV also writes level 1, but with
// run-length matching only, whose files of these photos are two fifths larger.
const std::vector<int> kPngLevel{cv::IMWRITE_PNG_COMPRESSION, 1};

void BM_Save_OpenCV(benchmark::State& state) {
    auto editor = editorReadyToSave();
    kit::ImagePtr picture = editor ? editor->compose_beauty_img() : nullptr;
    if (!picture) {
        state.SkipWithError("the editor composed nothing");
        return;
    }
    cv::Mat bgra;
    cv::cvtColor(bench::matCopyOf(picture), bgra, cv::COLOR_RGBA2BGRA);
    const std::string path = kit::files::join(kit::Paths::tmp(), "opencv_save.png");
    bench::timedAfterWarmUp(state, [&] {
        if (!cv::imwrite(path, bgra, kPngLevel)) state.SkipWithError("imwrite failed");
    });
    state.SetLabel(std::to_string(picture->pixelWidth()) + "x" + std::to_string(picture->pixelHeight()));
}

}  // namespace

// The job's hand-offs wait on thread wake-ups, which a busy machine delays now and then: the
// ratio takes the best of a few repetitions on each side.
BENCHMARK(BM_StartStateJob_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_StartStateJob_Base)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_MixHalf_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixHalf_OpenCV)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turn6_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turn6_OpenCV)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turn7_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turn7_OpenCV)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    bench::AppHost host;
    kit::files::makeDirectories(dealImagePart::materialFolder());
    gHost = &host;
    const int rc = bench::runWithRatios(argc, argv);
    gHost = nullptr;
    return rc;
}
