#pragma once
// The tool screens' three-part slider: a track drawn from a left cap, a centre bar and a
// right cap, a highlighted copy of the centre bar that grows from the left end to the value,
// and over everything a platform slider whose own track pictures are invisible. It does not
// redraw itself when the value changes: its screen calls update_slider after every change.
// The control owns its parts. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/ui/View.h"

namespace kit {
class ImageView;
class Slider;
}  // namespace kit

class VexaSlider : public kit::View {
public:
    using Action = std::function<void()>;
    // Scale the thumb and the highlighted left cap are drawn at.
    static constexpr double kPictureScale = 1.5;

    explicit VexaSlider(const kit::Rect& frame = {});
    ~VexaSlider() override;

    // The platform slider in `frame` from names 0 (thumb), 2 (minimum track) and 3 (maximum
    // track); name 1 is not used. Fewer than four names: nothing. An empty action registers
    // nothing; the actions stand for the target's value-changed and touch-up selectors.
    void init_slider(const kit::Rect& frame, const std::vector<std::string>& names, Action change, Action touchUp,
                     float minValue, float maxValue, float value);
    void init_slider_left_view(const std::string& normal, const std::string& highlighted, const kit::Rect& frame);
    // The highlighted name is not used: the right cap never changes.
    void init_slider_right_view(const std::string& normal, const std::string& highlighted, const kit::Rect& frame);
    // Remembers the bar's rectangle, puts the caps behind it and the platform slider in front.
    void init_slider_center_view(const std::string& normal, const std::string& highlighted, const kit::Rect& frame);
    void init_slider_nomal_bg_view(const kit::Rect& frame, const std::string& image);

    // The highlighted bar and the left cap from the current value.
    void update_slider();

    // 0 without a platform slider.
    float get_slider_value() const;
    float get_slider_min_value() const;
    float get_slider_max_value() const;
    // Without redrawing; nothing without a platform slider.
    void set_slider_value(float v);
    void set_slider_min_value(float v);
    void set_slider_max_value(float v);

    const std::shared_ptr<kit::Slider>& slider() const { return slider_; }
    const std::shared_ptr<kit::ImageView>& leftCap() const { return left_; }
    const std::shared_ptr<kit::ImageView>& rightCap() const { return right_; }
    const std::shared_ptr<kit::ImageView>& centerBar() const { return center_; }
    const std::shared_ptr<kit::ImageView>& centerOver() const { return center_over_; }
    // The name of the picture the left cap shows now.
    const std::string& leftCapName() const { return left_shown_; }

private:
    std::shared_ptr<kit::Slider> slider_;
    std::shared_ptr<kit::ImageView> left_;
    std::string left_img_name;
    std::string left_over_img_name;
    std::string left_shown_;
    std::shared_ptr<kit::ImageView> right_;
    std::shared_ptr<kit::ImageView> center_;
    std::shared_ptr<kit::ImageView> center_over_;
    kit::Rect center_frame;
};
