#pragma once
// The brightness ("明暗") and contrast ("对比度") tool, tool view 2013: one slider shows at a
// time, two select buttons switch between them; a move previews on the worker, a lift stores
// the value and asks the hub for the full-quality picture.
#include <memory>

#include "Classes/beauty_view/vexa_camera_senior_base_view.h"

class vexa_camera_light_compare_view : public vexa_camera_senior_base_view {
public:
    vexa_camera_light_compare_view() = default;

    void init_UI() override;

    void selectlight();
    void selectcompare();
    void lightSliderchange();
    void compareSlierchange();
    void lightSliderTouchUp();
    void compareSliderTouchUp();
    // The main-thread preview from the current slider values (no white balance); nothing
    // for deal type 2. Nothing in the editor calls these.
    void sliderChange_deal_image_depend_type();
    void sliderChange_deal_one_image();
    void pressyes_eixt_light_compare_view() { pressyes_eixt(); }
    void pressno_eixt_light_compare_view() { pressno_eixt(); }

    const std::shared_ptr<VexaSlider>& lightSlider() const { return lightSlider_; }
    const std::shared_ptr<VexaSlider>& compareSlider() const { return compareSlider_; }
    const std::shared_ptr<kit::Button>& lightSelectButton() const { return lightSelectButton_; }
    const std::shared_ptr<kit::Button>& compareSelectButton() const { return compareSelectButton_; }
    const std::shared_ptr<kit::Label>& lightCaption() const { return ldlable; }
    const std::shared_ptr<kit::Label>& compareCaption() const { return cplable; }
    float openingBrightness() const { return light_value; }
    float openingContrast() const { return compare_value; }

protected:
    PreviewPass makePreviewPass() const override;
    void writeSureValues() override;
    void writeCancelValues() override;

private:
    void select(bool light);
    void moved(bool light);

    float light_value = 0;
    float compare_value = 0;
    std::shared_ptr<VexaSlider> lightSlider_;
    std::shared_ptr<VexaSlider> compareSlider_;
    std::shared_ptr<kit::Button> lightSelectButton_;
    std::shared_ptr<kit::Button> compareSelectButton_;
    std::shared_ptr<kit::Label> ldlable;
    std::shared_ptr<kit::Label> cplable;
};
