/*
 * Shows the brightness and contrast tool, two sliders in one bar, one shown at a time. select
 * swaps visibility, caption colours, button images and the label. A move goes through moved, which
 * truncates the value before the base's preview move. A lift stores the untruncated value and asks
 * for a reprocess. The preview pass tones the base with these two values and the opening
 * saturation and sharpen, then applies the opening white balance. Sure and cancel write live or
 * opening values as in the saturation tool.
 */
#include "Classes/beauty_view/vexa_camera_light_compare_view.h"

#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/model/ToolPixels.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {
// Caption colour for the part that is not selected.
const kit::Color kQuietCaption = kit::Color::fromWords(216, 161, 160);
}

void vexa_camera_light_compare_view::init_UI() {
    light_value = adjustment(kBrightness);
    compare_value = adjustment(kContrast);
    // Both opening values are truncated toward zero before they set the preview positions.
    setPreviewPositions(float(int(light_value)), float(int(compare_value)));

    // Brightness runs from -50 to 50 and contrast from -100 to 100. Both sliders are centred in
    // the same bar and the contrast one starts hidden.
    lightSlider_ = makeStandardSlider({65, 15, 238, 34}, -50, 50, light_value,
                                      action(&vexa_camera_light_compare_view::lightSliderchange),
                                      action(&vexa_camera_light_compare_view::lightSliderTouchUp));
    slider_bg->addSubview(lightSlider_);
    centreInBar(*lightSlider_, *slider_bg);
    compareSlider_ = makeStandardSlider({65, 15, 238, 34}, -100, 100, compare_value,
                                        action(&vexa_camera_light_compare_view::compareSlierchange),
                                        action(&vexa_camera_light_compare_view::compareSliderTouchUp));
    slider_bg->addSubview(compareSlider_);
    centreInBar(*compareSlider_, *slider_bg);
    compareSlider_->setHidden(true);
    // The label starts on the truncated opening brightness as a percentage, the part that is shown
    // first.
    percentLable = makeValueLabel({0, 12, 133, 60}, std::to_string(int(light_value)) + "%");

    makeSureAndCancel({556, 5, 80, 80}, {4, 5, 84, 86});
    lightSelectButton_ = makeSelectButton({210, 13, 110, 62}, "senior_left_over.png",
                                          action(&vexa_camera_light_compare_view::selectlight));
    compareSelectButton_ = makeSelectButton({320, 13, 110, 62}, "senior_right.png",
                                            action(&vexa_camera_light_compare_view::selectcompare));
    ldlable = makeCaption(*lightSelectButton_, "明暗", true);
    cplable = makeCaption(*compareSelectButton_, "对比度", false);
}

void vexa_camera_light_compare_view::selectlight() { select(true); }
void vexa_camera_light_compare_view::selectcompare() { select(false); }

// Exactly one slider is visible after each call, and the label takes the value of the one now
// shown.
void vexa_camera_light_compare_view::select(bool light) {
    lightSlider_->setHidden(!light);
    compareSlider_->setHidden(light);
    ldlable->setTextColor(light ? kit::Color::white() : kQuietCaption);
    cplable->setTextColor(light ? kQuietCaption : kit::Color::white());
    lightSelectButton_->setImage(kit::Image::named(light ? "senior_left_over.png" : "senior_left.png"));
    compareSelectButton_->setImage(kit::Image::named(light ? "senior_right.png" : "senior_right_over.png"));
    percentLable->setText(valueText((light ? lightSlider_ : compareSlider_)->get_slider_value()));
}

void vexa_camera_light_compare_view::lightSliderchange() { moved(true); }
void vexa_camera_light_compare_view::compareSlierchange() { moved(false); }

// The label shows the slider value as read, while the preview move gets it truncated toward zero;
// -12.7 previews as -12.
void vexa_camera_light_compare_view::moved(bool light) {
    const auto& slider = light ? lightSlider_ : compareSlider_;
    const float v = slider->get_slider_value();
    percentLable->setText(valueText(v));
    slider->update_slider();
    if (light) previewMoveFirst(float(int(v)));
    else previewMoveSecond(float(int(v)));
}

// The pass captures copies, not this view. Saturation goes in untruncated, and sharpen and white
// balance stay at their opening values.
vexa_camera_senior_base_view::PreviewPass vexa_camera_light_compare_view::makePreviewPass() const {
    const kit::ImagePtr base = previewBase_;
    const std::shared_ptr<const ToolPixels> pixels = pixels_;
    const float saturation = openingValues_[kSaturation];
    const int sharpen = int(openingValues_[kSharpen]);
    const float balance = openingValues_[kWhiteBalance];
    return [base, pixels, saturation, sharpen, balance](float brightness, float contrast) -> kit::ImagePtr {
        // With no base picture the pass gives nullptr.
        if (!base) return nullptr;
        kit::ImagePtr toned =
            pixels->changeBrightnessContrastSaturation2(base, int(brightness), int(contrast), saturation, sharpen);
        return pixels->whiteBalance(toned, balance);
    };
}

void vexa_camera_light_compare_view::lightSliderTouchUp() {
    // The stored value is the slider's untruncated value.
    setAdjustment(kBrightness, lightSlider_->get_slider_value());
    liftAndReprocess();
}

void vexa_camera_light_compare_view::compareSliderTouchUp() {
    setAdjustment(kContrast, compareSlider_->get_slider_value());
    liftAndReprocess();
}

void vexa_camera_light_compare_view::writeSureValues() {
    // When init_UI has not built the sliders, the opening values are written instead.
    setAdjustment(kBrightness, lightSlider_ ? lightSlider_->get_slider_value() : light_value);
    setAdjustment(kContrast, compareSlider_ ? compareSlider_->get_slider_value() : compare_value);
}

void vexa_camera_light_compare_view::writeCancelValues() {
    // Cancel puts back the values read when the tool opened.
    setAdjustment(kBrightness, light_value);
    setAdjustment(kContrast, compare_value);
}

void vexa_camera_light_compare_view::sliderChange_deal_image_depend_type() {
    // Deal types other than 1 do nothing.
    if (deal_image_type == 1) sliderChange_deal_one_image();
}

void vexa_camera_light_compare_view::sliderChange_deal_one_image() {
    // Unlike the pass, this reads the live saturation and sharpen adjustments and does no
    // white-balance step.
    if (!previewBase_ || !lightSlider_ || !compareSlider_) return;
    showMainThreadPreview(pixels_->changeBrightnessContrastSaturation2(
        previewBase_, int(lightSlider_->get_slider_value()), int(compareSlider_->get_slider_value()),
        adjustment(kSaturation), int(adjustment(kSharpen))));
}
