/*
 * Assembles a slider from picture views. The caps and centre bar form the visible track, and a
 * zero-width highlighted copy of the bar is stretched by update_slider to the value's share of the
 * bar. A platform slider on top takes the touches. In the order the screens use (slider, caps,
 * then centre bar), the centre call ends with the caps at the back and the platform slider in
 * front. The value accessors pass through to the platform slider and fall back to 0, or to
 * nothing, when init_slider did not create one.
 */
#include "Classes/beauty_view/VexaSlider.h"

#include "kit/graphics/Color.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"

namespace {

// The named picture redrawn at the given scale with its orientation kept; a missing picture gives
// null.
kit::ImagePtr scaled(const std::string& name, double scale) {
    kit::ImagePtr image = kit::Image::named(name);
    return image ? image->withScaleAndOrientation(scale, image->orientation()) : nullptr;
}

// The platform slider's track: the named picture's size, nothing drawn (the three-part
// track shows through). The camera's zoom track shares the name and is visible there.
kit::ImagePtr clearLike(const std::string& name) {
    kit::ImagePtr image = kit::Image::named(name);
    if (!image) return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    // w × h × 4 zero bytes at the source's scale: every channel, alpha included, is zero, so the
    // track keeps the picture's size but draws nothing. A missing picture gives null.
    return kit::Image::createRGBA(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0), image->scale());
}

}  // namespace

VexaSlider::VexaSlider(const kit::Rect& frame) : kit::View(frame) {}

VexaSlider::~VexaSlider() = default;

void VexaSlider::init_slider(const kit::Rect& frame, const std::vector<std::string>& names, Action change,
                             Action touchUp, float minValue, float maxValue, float value) {
    // Returning here leaves slider_ null, so later getters read 0 and setters do nothing.
    if (names.size() < 4) return;
    slider_ = kit::View::make<kit::Slider>(frame);
    kit::ImagePtr thumb = scaled(names[0], kPictureScale);
    // The same scaled thumb is used for both states, so pressing does not change its look.
    slider_->setThumbImage(thumb, kit::ControlStates::Normal);
    slider_->setThumbImage(thumb, kit::ControlStates::Highlighted);
    slider_->setMinimumTrackImage(clearLike(names[2]), kit::ControlStates::Normal);
    slider_->setMaximumTrackImage(clearLike(names[3]), kit::ControlStates::Normal);
    slider_->setBackgroundColor(kit::Color::clear());
    slider_->setMinimumValue(minValue);
    slider_->setMaximumValue(maxValue);
    slider_->setValue(value);
    // An empty action is not registered, so a screen can leave out either event.
    if (change) slider_->addAction(std::move(change), kit::ControlEvent::ValueChanged);
    if (touchUp) slider_->addAction(std::move(touchUp), kit::ControlEvent::TouchUpInside);
    addSubview(slider_);
}

void VexaSlider::init_slider_left_view(const std::string& normal, const std::string& highlighted,
                                       const kit::Rect& frame) {
    left_img_name = normal;
    left_over_img_name = highlighted;
    // left_shown_ starts at the normal name; update_slider later switches it between the two
    // names.
    left_shown_ = normal;
    left_ = kit::View::make<kit::ImageView>(frame);
    left_->setImage(kit::Image::named(normal));
    addSubview(left_);
}

void VexaSlider::init_slider_right_view(const std::string& normal, const std::string& highlighted,
                                        const kit::Rect& frame) {
    (void)highlighted;
    right_ = kit::View::make<kit::ImageView>(frame);
    right_->setImage(kit::Image::named(normal));
    addSubview(right_);
    // The right cap goes behind every subview already present.
    sendSubviewToBack(right_.get());
}

void VexaSlider::init_slider_center_view(const std::string& normal, const std::string& highlighted,
                                         const kit::Rect& frame) {
    center_frame = frame;
    // The highlight starts with zero width at the bar's left end, so nothing shows as highlighted
    // until update_slider runs.
    center_over_ = kit::View::make<kit::ImageView>(kit::Rect{frame.x(), frame.y(), 0, frame.height()});
    center_over_->setImage(kit::Image::named(highlighted));
    center_ = kit::View::make<kit::ImageView>(frame);
    center_->setImage(kit::Image::named(normal));
    addSubview(center_);
    // Added after the bar, so the highlight draws over it.
    addSubview(center_over_);
    if (right_) sendSubviewToBack(right_.get());
    if (left_) sendSubviewToBack(left_.get());
    // Caps go to the back and the platform slider to the front, so the slider stays the touch
    // target above all the track pictures.
    if (slider_) bringSubviewToFront(slider_.get());
}

void VexaSlider::init_slider_nomal_bg_view(const kit::Rect& frame, const std::string& image) {
    auto bg = kit::View::make<kit::ImageView>(frame);
    bg->setImage(kit::Image::named(image));
    addSubview(bg);
    // The background goes behind everything added so far, including the right cap.
    sendSubviewToBack(bg.get());
}

void VexaSlider::update_slider() {
    const double m = get_slider_min_value();
    const double M = get_slider_max_value();
    const double v = get_slider_value();
    // b is the bar's full width, read from its frame on each call.
    const double b = center_ ? center_->frame().width() : 0;
    // An empty range has no position: the bar stays empty rather than dividing by zero.
    const double width = M > m ? b * (v - m) / (M - m) : 0;
    // Example: range 1 to 2, value 1.5, bar 140 wide gives width = 140 × 0.5 / 1 = 70, so half the
    // bar is highlighted.
    if (center_over_) center_over_->setFrame({center_frame.x(), center_frame.y(), width, center_frame.height()});
    if (!left_) return;
    // Only at exactly the minimum does the left cap show its plain picture. Any other value shows
    // the highlighted picture at kPictureScale.
    if (v == m) {
        left_shown_ = left_img_name;
        left_->setImage(kit::Image::named(left_img_name));
    } else {
        left_shown_ = left_over_img_name;
        left_->setImage(scaled(left_over_img_name, kPictureScale));
    }
}

// The platform slider's values are narrowed to float.
float VexaSlider::get_slider_value() const { return slider_ ? float(slider_->value()) : 0.0f; }
float VexaSlider::get_slider_min_value() const { return slider_ ? float(slider_->minimumValue()) : 0.0f; }
float VexaSlider::get_slider_max_value() const { return slider_ ? float(slider_->maximumValue()) : 0.0f; }

void VexaSlider::set_slider_value(float v) {
    // false sets the value without animation. Nothing is redrawn here, so the caller follows with
    // update_slider.
    if (slider_) slider_->setValue(v, false);
}
void VexaSlider::set_slider_min_value(float v) {
    if (slider_) slider_->setMinimumValue(v);
}
void VexaSlider::set_slider_max_value(float v) {
    if (slider_) slider_->setMaximumValue(v);
}
