/*
 * Shows the sharpen slider over four level captions and marks, previews while it moves, and stores
 * a level when it is released. init_UI builds the slider and then the per-level labels and marks
 * from kLevelParts, all on slider_bg. While the thumb is dragged, sharpenSliderchange moves the
 * gap among the marks and redraws the preview on the main thread. On lift, sharpenSliderTouchUp
 * snaps the value to the nearest level, saves it and reprocesses. sharpen_value holds the stored
 * value read when the UI was built, so cancel can put it back.
 */
#include "Classes/beauty_view/vexa_camera_sharpen_view.h"

#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/model/ToolPixels.h"
#include "kit/foundation/Bundle.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {

// Placement of one level, in design units that toPoints converts: the caption below the bar and
// the mark on the bar.
struct LevelPart {
    const char* caption;
    kit::Rect captionDesign;
    kit::Rect markDesign;
};

// The slider's range; the four levels split it into three equal steps of 70 / 3 ≈ 23.33.
constexpr float kMinimum = 0;
constexpr float kMaximum = 70;

const LevelPart kLevelParts[vexa_camera_sharpen_view::kLevels] = {
    {"不锐化", {62, 50, 140, 40}, {84, 18, 28, 28}},
    {"轻度", {227, 50, 140, 40}, {247, 18, 28, 28}},
    {"中度", {372, 50, 140, 40}, {392, 18, 28, 28}},
    {"重度", {522, 50, 140, 40}, {552, 14, 28, 28}},
};

kit::Rect toPoints(const kit::Rect& d) {
    return vexa_camera_senior_base_view::design(d.x(), d.y(), d.width(), d.height());
}

}  // namespace

// Adds half a step before truncating, so a value goes to the nearest level and an exact half goes
// up. For example, 30 gives (30 + 11.67) / 23.33 ≈ 1.79, which is level 1.
int vexa_camera_sharpen_view::levelOf(float value, float minimum, float maximum) {
    const float step = (maximum - minimum) / 3;
    // A range that is empty, inverted or NaN gives no positive step; this returns level 0 instead
    // of dividing by it.
    if (!(step > 0)) return 0;
    return int((value - minimum + step / 2) / step);
}

// Level 1 of 0..70 gives 23.33 and level 3 gives 70, so levelOf maps each stored level back to
// itself.
float vexa_camera_sharpen_view::levelValue(int level, float minimum, float maximum) {
    const float step = (maximum - minimum) / 3;
    return step * float(level);
}

void vexa_camera_sharpen_view::init_UI() {
    // Kept unchanged from here on: writeCancelValues writes it back, and writeSureValues falls
    // back to it when no slider exists.
    sharpen_value = adjustment(kSharpen);
    sharpenSlider_ = makeStandardSlider({44, 0, 238, 34}, kMinimum, kMaximum, sharpen_value,
                                        action(&vexa_camera_sharpen_view::sharpenSliderchange),
                                        action(&vexa_camera_sharpen_view::sharpenSliderTouchUp));
    slider_bg->addSubview(sharpenSlider_);
    // The captions come first and the marks after, so each mark is added above the captions on
    // slider_bg.
    for (int i = 0; i < kLevels; ++i) {
        auto caption = kit::View::make<kit::Label>(toPoints(kLevelParts[i].captionDesign));
        caption->setText(kit::Bundle::main().localizedString(kLevelParts[i].caption));
        caption->setTextColor(kit::Color::white());
        caption->setBackgroundColor(kit::Color::clear());
        caption->setFont(kit::Font::named("ArialHebrew-Bold", 11));
        // Captions and marks sit over the slider, so they take no touches and a drag on them still
        // reaches the thumb.
        caption->setUserInteractionEnabled(false);
        slider_bg->addSubview(caption);
        captions_[i] = caption;
    }
    for (int i = 0; i < kLevels; ++i) {
        auto mark = kit::View::make<kit::ImageView>(toPoints(kLevelParts[i].markDesign));
        mark->setImage(kit::Image::named("senior_block.png"));
        mark->setUserInteractionEnabled(false);
        slider_bg->addSubview(mark);
        marks_[i] = mark;
    }
    // Runs after the slider exists, so the mark under the starting value is hidden from the first
    // frame.
    didShowSharpenBlock();
    makeSureAndCancel({556, 5, 80, 80}, {4, 5, 80, 80});
}

void vexa_camera_sharpen_view::barsToFront() {
    // The slider bar's captions reach below it: it lies over the bottom bar.
    view()->bringSubviewToFront(bottom_bg.get());
    // Raising the slider bar second leaves it above the bottom bar, which is what lets its
    // captions show over that bar.
    view()->bringSubviewToFront(slider_bg.get());
}

void vexa_camera_sharpen_view::didShowSharpenBlock() {
    for (const auto& mark : marks_) {
        if (mark) mark->setHidden(false);
    }
    // The marks are reset to shown before this return, so with no slider every mark stays visible.
    if (!sharpenSlider_) return;
    const int level = levelOf(sharpenSlider_->get_slider_value(), sharpenSlider_->get_slider_min_value(),
                              sharpenSlider_->get_slider_max_value());
    // The bounds check drops values outside the slider's range, such as a negative level, and then
    // no mark is hidden.
    if (level >= 0 && level < kLevels && marks_[level]) marks_[level]->setHidden(true);
}

void vexa_camera_sharpen_view::sharpenSliderchange() {
    // The gap moves first so it follows the thumb while it is dragged; the preview is rendered
    // afterwards.
    didShowSharpenBlock();
    sharpenSlider_->update_slider();
    sliderChange_deal_image_depend_type();
}

void vexa_camera_sharpen_view::sliderChange_deal_image_depend_type() {
    // Only deal_image_type 1 draws a live preview; any other value leaves the preview as it is.
    if (deal_image_type == 1) sliderChange_deal_one_image();
}

void vexa_camera_sharpen_view::sliderChange_deal_one_image() {
    if (!previewBase_ || !sharpenSlider_) return;
    // The other adjustments are read from the stored values, and only sharpen comes from the
    // slider. Brightness, contrast and the slider value are truncated, so 23.33 is passed as 23.
    showMainThreadPreview(pixels_->changeBrightnessContrastSaturation2(
        previewBase_, int(adjustment(kBrightness)), int(adjustment(kContrast)), adjustment(kSaturation),
        int(sharpenSlider_->get_slider_value())));
}

void vexa_camera_sharpen_view::sharpenSliderTouchUp() {
    const float minimum = sharpenSlider_->get_slider_min_value();
    const float maximum = sharpenSlider_->get_slider_max_value();
    // The same value the marks show: a lift at 30 snaps to 23.33 before it is saved.
    const float snapped = levelValue(levelOf(sharpenSlider_->get_slider_value(), minimum, maximum), minimum, maximum);
    sharpenSlider_->set_slider_value(snapped);
    sharpenSlider_->update_slider();
    saveSharpenparam(snapped);
    liftAndReprocess();
}

// Uses the slider's current value, which after a lift is always a snapped level.
void vexa_camera_sharpen_view::writeSureValues() {
    saveSharpenparam(sharpenSlider_ ? sharpenSlider_->get_slider_value() : sharpen_value);
}

void vexa_camera_sharpen_view::writeCancelValues() { saveSharpenparam(sharpen_value); }
