#pragma once
// The saturation ("饱和") and white-balance ("白平衡") tool, tool view 2014: a three-part
// slider for saturation and a plain slider over a colour strip for white balance, shown as a
// colour temperature in kelvin. Works as the brightness tool does, on a 320-wide preview base.
#include <memory>

#include "Classes/beauty_view/vexa_camera_senior_base_view.h"

namespace kit {
class Slider;
}

class vexa_camera_bh_white_view : public vexa_camera_senior_base_view {
public:
    static constexpr double kPreviewWidth = 320;

    vexa_camera_bh_white_view() = default;

    void init_UI() override;

    void selectbh();
    void selectWhiteBalance();
    void bhSliderchange();
    void WhiteBalanceSliderchange();
    void bhSliderTouchUp();
    void WhiteBalanceSliderTouchUp();
    void savebhparam(float value) { setAdjustment(kSaturation, value); }
    void saveWhiteBalanceparam(float value) { setAdjustment(kWhiteBalance, value); }
    // 2500 K at -1, 5500 K at 0, 8500 K at 1 (truncated toward zero).
    static int CalculationValueToShow(float value);
    // The preview pass on a saturation (truncated) and a white balance.
    kit::ImagePtr sliderChange_deal_one_image_bh(int saturation, float balance) const;
    // The main-thread preview from the current slider values; nothing for deal type 2.
    // Nothing in the editor calls these.
    void sliderChange_deal_image_depend_type();
    void sliderChange_deal_one_image();
    void pressyes_eixt_bh_white_view() { pressyes_eixt(); }
    void pressno_eixt_bh_white_view() { pressno_eixt(); }

    const std::shared_ptr<VexaSlider>& bhSlider() const { return bhSlider_; }
    const std::shared_ptr<kit::Slider>& WhiteBalanceSlider() const { return WhiteBalanceSlider_; }
    const std::shared_ptr<kit::View>& whiteBalanceGroup() const { return white_bg_view; }
    const std::shared_ptr<kit::Button>& bhSelectButton() const { return bhSelectButton_; }
    const std::shared_ptr<kit::Button>& whitebalanceSelectButton() const { return whitebalanceSelectButton_; }
    const std::shared_ptr<kit::Label>& percentLabel() const { return percentLable; }

protected:
    kit::Size previewBaseSize(kit::Size photo) const override;
    PreviewPass makePreviewPass() const override;
    void writeSureValues() override;
    void writeCancelValues() override;

private:
    void select(bool saturation);

    float bh_value = 0;
    float WhiteBalance_value = 0;
    std::shared_ptr<VexaSlider> bhSlider_;
    std::shared_ptr<kit::View> white_bg_view;
    std::shared_ptr<kit::Slider> WhiteBalanceSlider_;
    std::shared_ptr<kit::Button> bhSelectButton_;
    std::shared_ptr<kit::Button> whitebalanceSelectButton_;
    std::shared_ptr<kit::Label> bhlable;
    std::shared_ptr<kit::Label> wblable;
};
