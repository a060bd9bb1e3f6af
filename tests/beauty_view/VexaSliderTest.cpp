// The three-part slider: its highlighted bar and left cap follow the value only when the
// screen redraws it, its parts lie in their order, and without four picture names there is
// no platform slider.
#include <gtest/gtest.h>

#include "Classes/beauty_view/VexaSlider.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"

namespace {

// The standard assembly of the tool screens for a control of width w.
std::shared_ptr<VexaSlider> standard(double w, float minimum, float maximum, float value, int* changes = nullptr) {
    auto s = kit::View::make<VexaSlider>(kit::Rect{0, 0, w, 34});
    s->init_slider({-15, 0, w + 30, 34}, {"sliderThumb.png", "sliderThumb_hover.png", "zoomtop.png", "zoomtop.png"},
                   [changes] {
                       if (changes) ++*changes;
                   },
                   {}, minimum, maximum, value);
    s->init_slider_left_view("slider_left.png", "slider_left_over.png", {0, 14, 5, 5});
    s->init_slider_right_view("slider_right.png", "slider_right_over.png", {w - 5, 14, 5, 5});
    s->init_slider_center_view("slider_center.png", "slider_center_over.png", {5, 14, w - 10, 5});
    s->update_slider();
    return s;
}

}  // namespace

TEST(VexaSlider, HighlightedBarWidthAndLeftCapByValue) {
    struct Case {
        double width;
        float minimum, maximum, value;
        double bar;
        const char* leftCap;
    };
    const Case cases[] = {
        {238, -50, 50, 0, 114, "slider_left_over.png"},       // negative minimum: half the 228-point bar
        {238, -50, 50, -50, 0, "slider_left.png"},            // at the minimum: empty, plain cap
        {238, -50, 50, 50, 228, "slider_left_over.png"},      // at the maximum: the whole bar
        {238, 0, 70, 0.001f, 228 * 0.001 / 70, "slider_left_over.png"},  // any value above the minimum
        {150, 1, 2, 1.3f, 140 * 0.3, "slider_left_over.png"},  // the blur tool's ratio slider
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.value);
        auto s = standard(c.width, c.minimum, c.maximum, c.value);
        EXPECT_NEAR(s->centerOver()->frame().width(), c.bar, 1e-3);
        EXPECT_EQ(s->centerOver()->frame().x(), 5);
        EXPECT_EQ(s->centerOver()->frame().height(), 5);
        EXPECT_EQ(s->leftCapName(), c.leftCap);
        EXPECT_EQ(s->leftCap()->image()->scale(), std::string(c.leftCap) == "slider_left.png" ? 1.0 : 1.5);
    }
}

TEST(VexaSlider, SettingTheValueWaitsForTheRedraw) {
    auto s = standard(238, -100, 100, 0);
    const kit::ImagePtr rightBefore = s->rightCap()->image();
    s->set_slider_value(100);
    EXPECT_EQ(s->get_slider_value(), 100);
    EXPECT_NEAR(s->centerOver()->frame().width(), 114, 1e-3);
    s->update_slider();
    EXPECT_NEAR(s->centerOver()->frame().width(), 228, 1e-3);
    s->set_slider_value(-100);
    s->update_slider();
    EXPECT_EQ(s->centerOver()->frame().width(), 0);
    EXPECT_EQ(s->leftCapName(), "slider_left.png");
    // The right cap never changes.
    EXPECT_EQ(s->rightCap()->image(), rightBefore);
    // Outside the range the platform slider clamps.
    s->set_slider_value(400);
    EXPECT_EQ(s->get_slider_value(), 100);
}

TEST(VexaSlider, PartsLieInOrderAndTheThumbIsDrawnAtOneAndAHalf) {
    int changes = 0;
    auto s = standard(238, -50, 50, 0, &changes);
    const auto& subs = s->subviews();
    ASSERT_EQ(subs.size(), 5u);
    // Caps behind the bars, the platform slider in front of everything.
    EXPECT_EQ(subs[0], s->leftCap());
    EXPECT_EQ(subs[1], s->rightCap());
    EXPECT_EQ(subs[2], s->centerBar());
    EXPECT_EQ(subs[3], s->centerOver());
    EXPECT_EQ(subs[4], s->slider());
    const auto& slider = *s->slider();
    ASSERT_NE(slider.currentThumbImage(), nullptr);
    EXPECT_EQ(slider.currentThumbImage()->scale(), 1.5);
    EXPECT_NEAR(slider.currentThumbImage()->size().width, slider.currentThumbImage()->pixelWidth() / 1.5, 1e-9);
    EXPECT_EQ(slider.thumbImageForState(kit::ControlStates::Highlighted), slider.currentThumbImage());
    EXPECT_EQ(slider.frame(), (kit::Rect{-15, 0, 268, 34}));
    EXPECT_EQ(slider.backgroundColor(), kit::Color::clear());
    // The value-changed action reaches the target on every change.
    s->slider()->setValue(10);
    s->slider()->sendActionsForControlEvents(kit::ControlEvent::ValueChanged);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(s->slider()->targetCount(kit::ControlEvent::TouchUpInside), 0u);
}

TEST(VexaSlider, WithoutFourNamesThereIsNoPlatformSlider) {
    auto s = kit::View::make<VexaSlider>(kit::Rect{0, 0, 238, 34});
    s->init_slider({-15, 0, 268, 34}, {"sliderThumb.png", "sliderThumb_hover.png", "zoomtop.png"}, {}, {}, -50, 50, 10);
    s->init_slider_center_view("slider_center.png", "slider_center_over.png", {5, 14, 228, 5});
    EXPECT_EQ(s->slider(), nullptr);
    s->set_slider_value(20);
    s->set_slider_max_value(80);
    EXPECT_EQ(s->get_slider_value(), 0);
    EXPECT_EQ(s->get_slider_min_value(), 0);
    EXPECT_EQ(s->get_slider_max_value(), 0);
    s->update_slider();
    EXPECT_EQ(s->centerOver()->frame().width(), 0);
}
