/*
 * Shows the saturation and white-balance tool with one bar holding either a saturation slider or a
 * white-balance group, switched by two select buttons that also recolour their captions and
 * images. A slider move updates the value label and calls the base's preview move. A lift stores
 * the value through setAdjustment and asks for a reprocess. The preview pass captured by
 * makePreviewPass tones the base picture with the opening brightness, contrast and sharpen, then
 * applies white balance. Sure writes the live slider values and cancel writes back the values read
 * when the view was built.
 */
#include "Classes/beauty_view/vexa_camera_bh_white_view.h"

#include <cmath>

#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/model/ToolPixels.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {

// Caption colour for the part that is not selected; the selected caption is white.
const kit::Color kQuietCaption = kit::Color::fromWords(216, 161, 160);

// Gives nullptr when no picture has that name, otherwise the same picture re-scaled with its
// orientation kept.
kit::ImagePtr atScale(const char* name, double scale) {
    kit::ImagePtr image = kit::Image::named(name);
    return image ? image->withScaleAndOrientation(scale, image->orientation()) : nullptr;
}

// For example, 5500 becomes "5500K".
std::string kelvinText(int kelvin) { return std::to_string(kelvin) + "K"; }

}  // namespace

// Both branches give 5500 at zero. For example, -0.5 gives 2500 + 0.5 * 3000 = 4000 and 0.5 gives
// 5500 + 1500 = 7000, then the double is cut to an int.
int vexa_camera_bh_white_view::CalculationValueToShow(float value) {
    const double k = value < 0 ? 2500 + (1 - std::fabs(double(value))) * 3000 : 5500 + 3000 * double(value);
    return int(k);
}

// Keeps the photo's shape at a width of 320; a 3000 by 4000 photo gives 320 by 426.67. A width of
// zero or less gives an empty size, so nothing is divided by zero.
kit::Size vexa_camera_bh_white_view::previewBaseSize(kit::Size photo) const {
    if (photo.width <= 0) return {};
    return {kPreviewWidth, kPreviewWidth * photo.height / photo.width};
}

void vexa_camera_bh_white_view::init_UI() {
    bh_value = adjustment(kSaturation);
    WhiteBalance_value = adjustment(kWhiteBalance);
    // The preview positions start from the opening values; only saturation is truncated here, so
    // 37.6 starts at 37 while the balance keeps its fraction.
    setPreviewPositions(float(int(bh_value)), WhiteBalance_value);

    // The saturation slider runs from -100 to 100 from its opening value, calling the change
    // handler on each move and the touch-up handler on lift.
    bhSlider_ = makeStandardSlider({65, 15, 238, 34}, -100, 100, bh_value,
                                   action(&vexa_camera_bh_white_view::bhSliderchange),
                                   action(&vexa_camera_bh_white_view::bhSliderTouchUp));
    slider_bg->addSubview(bhSlider_);
    centreInBar(*bhSlider_, *slider_bg);

    // The white-balance group is a clear view over the same bar, brought to the front, and stays
    // hidden until its part is selected.
    white_bg_view = kit::View::make<kit::View>(design(131, 24, 475, 68));
    white_bg_view->setBackgroundColor(kit::Color::clear());
    slider_bg->addSubview(white_bg_view);
    centreInBar(*white_bg_view, *slider_bg);
    slider_bg->bringSubviewToFront(white_bg_view.get());
    auto strip = kit::View::make<kit::ImageView>(design(0, 24, 475, 20));
    strip->setImage(atScale("WhiteBalance.png", VexaSlider::kPictureScale));
    white_bg_view->addSubview(strip);
    // The slider's frame starts 10 left of the strip and is wider than it, and it sits over the
    // strip inside the group.
    WhiteBalanceSlider_ = kit::View::make<kit::Slider>(design(-10, -2, 496, 68));
    WhiteBalanceSlider_->setBackgroundColor(kit::Color::clear());
    WhiteBalanceSlider_->setThumbImage(atScale("sliderThumb.png", VexaSlider::kPictureScale));
    WhiteBalanceSlider_->setMinimumTrackImage(kit::Image::named("zoomtop.png"));
    WhiteBalanceSlider_->setMaximumTrackImage(kit::Image::named("zoomtop.png"));
    // The -1 to 1 range is the input CalculationValueToShow maps to 2500 K through 8500 K.
    WhiteBalanceSlider_->setMinimumValue(-1.0);
    WhiteBalanceSlider_->setMaximumValue(1.0);
    WhiteBalanceSlider_->setValue(WhiteBalance_value);
    WhiteBalanceSlider_->addAction(action(&vexa_camera_bh_white_view::WhiteBalanceSliderchange),
                                   kit::ControlEvent::ValueChanged);
    WhiteBalanceSlider_->addAction(action(&vexa_camera_bh_white_view::WhiteBalanceSliderTouchUp),
                                   kit::ControlEvent::TouchUpInside);
    white_bg_view->addSubview(WhiteBalanceSlider_);
    white_bg_view->setHidden(true);

    // The label starts with the truncated saturation as a percentage, matching the saturation part
    // that is shown first.
    percentLable = makeValueLabel({0, 16, 133, 60}, std::to_string(int(bh_value)) + "%");
    makeSureAndCancel({556, 5, 80, 80}, {4, 5, 80, 80});
    bhSelectButton_ = makeSelectButton({210, 13, 110, 62}, "senior_left_over.png",
                                       action(&vexa_camera_bh_white_view::selectbh));
    whitebalanceSelectButton_ = makeSelectButton({320, 13, 110, 62}, "senior_right.png",
                                                 action(&vexa_camera_bh_white_view::selectWhiteBalance));
    bhlable = makeCaption(*bhSelectButton_, "饱和", true);
    wblable = makeCaption(*whitebalanceSelectButton_, "白平衡", false);
}

void vexa_camera_bh_white_view::selectbh() { select(true); }
void vexa_camera_bh_white_view::selectWhiteBalance() { select(false); }

// Shows one part and hides the other, swaps caption colours and button images, and rewrites the
// label in that part's unit.
void vexa_camera_bh_white_view::select(bool saturation) {
    bhSlider_->setHidden(!saturation);
    white_bg_view->setHidden(saturation);
    bhlable->setTextColor(saturation ? kit::Color::white() : kQuietCaption);
    wblable->setTextColor(saturation ? kQuietCaption : kit::Color::white());
    bhSelectButton_->setImage(kit::Image::named(saturation ? "senior_left_over.png" : "senior_left.png"));
    whitebalanceSelectButton_->setImage(kit::Image::named(saturation ? "senior_right.png" : "senior_right_over.png"));
    // Here the kelvin figure is shown as computed; a move shows it rounded down to hundreds.
    percentLable->setText(saturation ? valueText(bhSlider_->get_slider_value())
                                     : kelvinText(CalculationValueToShow(float(WhiteBalanceSlider_->value()))));
}

void vexa_camera_bh_white_view::bhSliderchange() {
    const float v = bhSlider_->get_slider_value();
    percentLable->setText(valueText(v));
    // update_slider runs after the label text is set from the same value read at the start.
    bhSlider_->update_slider();
    // The record keeps the value as given; the pass truncates it.
    previewMoveFirst(v);
}

void vexa_camera_bh_white_view::WhiteBalanceSliderchange() {
    const float v = float(WhiteBalanceSlider_->value());
    // Cuts the kelvin figure down to hundreds; 0.123 gives 5500 + 369 = 5869, shown as "5800K".
    percentLable->setText(kelvinText(CalculationValueToShow(v) / 100 * 100));
    previewMoveSecond(v);
}

kit::ImagePtr vexa_camera_bh_white_view::sliderChange_deal_one_image_bh(int saturation, float balance) const {
    return makePreviewPass()(float(saturation), balance);
}

// The pass captures copies of the base picture, the pixel tool and the other tools' opening
// values, so when it runs it reads no field of this view. Brightness, contrast and sharpen stay at
// their values from when the tool opened.
vexa_camera_senior_base_view::PreviewPass vexa_camera_bh_white_view::makePreviewPass() const {
    const kit::ImagePtr base = previewBase_;
    const std::shared_ptr<const ToolPixels> pixels = pixels_;
    const int brightness = int(openingValues_[kBrightness]);
    const int contrast = int(openingValues_[kContrast]);
    const int sharpen = int(openingValues_[kSharpen]);
    return [base, pixels, brightness, contrast, sharpen](float saturation, float balance) -> kit::ImagePtr {
        // Without a base picture the pass gives nullptr and calls neither pixel step.
        if (!base) return nullptr;
        // Saturation is truncated toward zero before toning, so 37.9 becomes 37 and -12.9 becomes
        // -12; white balance is then applied to the toned picture.
        kit::ImagePtr toned = pixels->changeBrightnessContrastSaturation2(base, brightness, contrast,
                                                                          float(int(saturation)), sharpen);
        return pixels->whiteBalance(toned, balance);
    };
}

void vexa_camera_bh_white_view::bhSliderTouchUp() {
    // The stored saturation is the slider value untruncated, unlike the one the preview pass uses.
    savebhparam(bhSlider_->get_slider_value());
    liftAndReprocess();
}

void vexa_camera_bh_white_view::WhiteBalanceSliderTouchUp() {
    saveWhiteBalanceparam(float(WhiteBalanceSlider_->value()));
    liftAndReprocess();
}

void vexa_camera_bh_white_view::writeSureValues() {
    // When init_UI has not built the sliders, the opening values are written instead, so sure
    // never dereferences a null slider.
    setAdjustment(kSaturation, bhSlider_ ? bhSlider_->get_slider_value() : bh_value);
    setAdjustment(kWhiteBalance, WhiteBalanceSlider_ ? float(WhiteBalanceSlider_->value()) : WhiteBalance_value);
}

void vexa_camera_bh_white_view::writeCancelValues() {
    // Cancel restores the values read in init_UI, undoing what any lift stored.
    setAdjustment(kSaturation, bh_value);
    setAdjustment(kWhiteBalance, WhiteBalance_value);
}

void vexa_camera_bh_white_view::sliderChange_deal_image_depend_type() {
    // Deal types other than 1 do nothing.
    if (deal_image_type == 1) sliderChange_deal_one_image();
}

void vexa_camera_bh_white_view::sliderChange_deal_one_image() {
    // Does nothing until both sliders exist.
    if (!bhSlider_ || !WhiteBalanceSlider_) return;
    showMainThreadPreview(
        sliderChange_deal_one_image_bh(int(bhSlider_->get_slider_value()), float(WhiteBalanceSlider_->value())));
}
