#pragma once
// Shared pieces of the editor-tool tests: a pixel set that records every call the tools make
// (and can hold a call at a gate until the test opens it), and an editor hub shown in a
// window with a photo, on either screen.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/model/ToolPixels.h"
#include "kit/ui/Screen.h"
#include "tests/beauty_view/EditorSetUp.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

namespace tooltest {

// One recorded call: its name and its numbers, in argument order.
struct Call {
    std::string name;
    std::vector<double> args;
    kit::Size imageSize;
    const kit::Image* image = nullptr;
};

class RecordingPixels : public ToolPixels {
public:
    // Each call returns a fresh opaque picture of the input's size, one grey per operation.
    kit::ImagePtr fillSize(const kit::ImagePtr& image, kit::Size size) const override {
        record("fillSize", {size.width, size.height}, image);
        return image ? make(int(size.width), int(size.height), 10) : nullptr;
    }
    kit::ImagePtr changeBrightnessContrastSaturation2(const kit::ImagePtr& image, int brightness, int contrast,
                                                      float saturation, int sharpen) const override {
        record("adjust", {double(brightness), double(contrast), double(saturation), double(sharpen)}, image);
        waitAtGate();
        return same(image, 20);
    }
    kit::ImagePtr whiteBalance(const kit::ImagePtr& image, float value) const override {
        record("whiteBalance", {double(value)}, image);
        return same(image, 30);
    }
    kit::ImagePtr CreateGaussBlur(const kit::ImagePtr& image, int sigma, int radius) const override {
        record("blur", {double(sigma), double(radius)}, image);
        return same(image, 40);
    }
    kit::ImagePtr createCircleMask(const kit::ImagePtr& image, int r1, int r2, int x, int y, int sigma,
                                   int radius) const override {
        record("circle", {double(r1), double(r2), double(x), double(y), double(sigma), double(radius)}, image);
        waitAtGate();
        return same(image, 50);
    }
    kit::ImagePtr createLinearMask(const kit::ImagePtr& image, int inner, int outer, float angle, int x, int y,
                                   int sigma, int radius) const override {
        record("band",
               {double(inner), double(outer), double(angle), double(x), double(y), double(sigma), double(radius)},
               image);
        waitAtGate();
        return same(image, 60);
    }

    std::vector<Call> calls(const std::string& name = {}) const {
        std::lock_guard<std::mutex> l(lock_);
        std::vector<Call> out;
        for (const auto& c : calls_)
            if (name.empty() || c.name == name) out.push_back(c);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> l(lock_);
        calls_.clear();
    }
    // While closed, a gated call waits; `held` counts the calls waiting at it.
    void closeGate() {
        std::lock_guard<std::mutex> l(lock_);
        gateOpen_ = false;
    }
    void openGate() {
        {
            std::lock_guard<std::mutex> l(lock_);
            gateOpen_ = true;
        }
        wake_.notify_all();
    }
    int held() const {
        std::lock_guard<std::mutex> l(lock_);
        return held_;
    }

    static kit::ImagePtr make(int w, int h, uint8_t value) {
        if (w <= 0 || h <= 0) return nullptr;
        std::vector<uint8_t> bytes(size_t(w) * h * 4, value);
        for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
        return kit::Image::createRGBA(w, h, std::move(bytes));
    }

private:
    static kit::ImagePtr same(const kit::ImagePtr& image, uint8_t value) {
        return image ? make(image->pixelWidth(), image->pixelHeight(), value) : nullptr;
    }
    void record(const char* name, std::vector<double> args, const kit::ImagePtr& image) const {
        std::lock_guard<std::mutex> l(lock_);
        calls_.push_back({name, std::move(args), image ? image->size() : kit::Size{}, image.get()});
    }
    void waitAtGate() const {
        std::unique_lock<std::mutex> l(lock_);
        ++held_;
        wake_.wait(l, [this] { return gateOpen_; });
        --held_;
    }
    mutable std::mutex lock_;
    mutable std::condition_variable wake_;
    mutable std::vector<Call> calls_;
    mutable int held_ = 0;
    bool gateOpen_ = true;
};

// The editor hub in a window on a 320-point screen (480 or 568 high), the recording pixel
// set installed for the screens it makes.
class ToolTest : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        kit::Screen::setOverrideSize(kit::Size{320, tall_ ? 568.0 : 480.0});
        pixels_ = std::make_shared<RecordingPixels>();
        previous_ = ToolPixels::install(pixels_);
        std::string setUp;
        ASSERT_TRUE(editorsetup::mark(setUp));
        editor_ = BeautyMainViewController::create();
        driver_.showInNavigation(editor_);
        ASSERT_TRUE(driver_.pumpUntil([&] { return editorsetup::ran(setUp); }));
    }
    void TearDown() override {
        pixels_->openGate();
        settle();
        ToolPixels::install(previous_);
        kit::Screen::setOverrideSize(std::nullopt);
        PipelineTest::TearDown();
    }
    // Every processing job has ended (its overlay is down).
    void settle() {
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.findByText(dealImagePart::kProgressText) == nullptr; }));
    }
    template <typename T>
    std::shared_ptr<T> open(int number) {
        editor_->createView(number);
        driver_.pump();
        return std::dynamic_pointer_cast<T>(editor_->currentScreen());
    }

    bool tall_ = false;
    razoz::test::ScreenDriver driver_;
    std::shared_ptr<RecordingPixels> pixels_;
    std::shared_ptr<const ToolPixels> previous_;
    std::shared_ptr<BeautyMainViewController> editor_;
};

inline void expectNear(kit::Rect a, kit::Rect b, double tolerance = 1e-3) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
    EXPECT_NEAR(a.width(), b.width(), tolerance);
    EXPECT_NEAR(a.height(), b.height(), tolerance);
}

}  // namespace tooltest
