#pragma once
// The sharpen tool, tool view 2015: one slider from 0 to 70 with four levels, "不锐化",
// "轻度", "中度" and "重度"; a lift snaps to the nearest level and stores it. Its live preview
// runs on the main thread (no worker) and applies no white balance.
#include <array>
#include <memory>

#include "Classes/beauty_view/vexa_camera_senior_base_view.h"

class vexa_camera_sharpen_view : public vexa_camera_senior_base_view {
public:
    static constexpr int kLevels = 4;

    vexa_camera_sharpen_view() = default;

    void init_UI() override;

    // All marks shown but the current level's, so the thumb sits in a gap.
    void didShowSharpenBlock();
    void sharpenSliderchange();
    void sharpenSliderTouchUp();
    void saveSharpenparam(float value) { setAdjustment(kSharpen, value); }
    void sliderChange_deal_image_depend_type();
    void sliderChange_deal_one_image();

    // The nearest level of a value, halves going up, and its stored value.
    static int levelOf(float value, float minimum, float maximum);
    static float levelValue(int level, float minimum, float maximum);

    const std::shared_ptr<VexaSlider>& sharpenSlider() const { return sharpenSlider_; }
    const std::array<std::shared_ptr<kit::ImageView>, kLevels>& marks() const { return marks_; }
    const std::array<std::shared_ptr<kit::Label>, kLevels>& captions() const { return captions_; }

protected:
    bool wantsPreviewWorker() const override { return false; }
    void barsToFront() override;
    void writeSureValues() override;
    void writeCancelValues() override;

private:
    float sharpen_value = 0;
    std::shared_ptr<VexaSlider> sharpenSlider_;
    std::array<std::shared_ptr<kit::ImageView>, kLevels> marks_;
    std::array<std::shared_ptr<kit::Label>, kLevels> captions_;
};
