/*
 * Checks the create_active_factory helpers against a 640-by-960 design space: widths and x scale
 * by 320/640 = 0.5, y by the screen height over 960. Each DesignSpace case sets a screen, or the
 * screen setting's profile, then compares converted numbers, autoresized frames and picked names
 * with worked values. The ViewFactory tests build controls, alerts and a loading animation and
 * fire their events to see that the callbacks are wired. The last test chains UIAnimaitionFactory
 * moves on one view to show which moves add up and which replace.
 */
#include <gtest/gtest.h>

#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;
using F = create_active_factory;
using razoz::test::ScopedScreen;
using razoz::test::ScopedSetting;

// Of these four screens only 320x568 passes the four-inch test; 320x480, the 768x1024 screen and
// the square 320x320 fail it. Both name pickers follow the same test, taking the -I5 name only
// when it passes.
TEST(DesignSpace, FourInchTestOnEveryScreen) {
    razoz::test::TempHome home;
    struct Case {
        Size screen;
        bool iphone5;
    };
    const Case cases[] = {{{320, 480}, false}, {{320, 568}, true}, {{768, 1024}, false}, {{320, 320}, false}};
    for (const auto& c : cases) {
        ScopedScreen screen(c.screen);
        EXPECT_EQ(F::isIphone5(), c.iphone5) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(F::image_name_iphone("a.png", "a-I5.png"), c.iphone5 ? "a-I5.png" : "a.png");
        EXPECT_EQ(F::xib_name_iphone("V", "V-I5"), c.iphone5 ? "V-I5" : "V");
    }
    // The screen setting's two profiles agree with the screen's own test.
    for (const char* profile : {"3.5", "4"}) {
        ScopedSetting setting(Settings::kScreen, profile);
        EXPECT_EQ(F::isIphone5(), Screen::mainScreen().isFourInch()) << profile;
        EXPECT_EQ(F::isIphone5(), std::string(profile) == "4");
    }
}

// On both profiles fit_x(640) and fit_width(100) halve, while fit_y(960) gives the whole screen
// height, 480 or 568. fit_height uses the width factor 0.5 rather than the height factor.
TEST(DesignSpace, ConversionsOnBothScreens) {
    razoz::test::TempHome home;
    struct Case {
        const char* profile;
        float x640, y960, w100, h100;
        Rect view;
    };
    // The view rows trace Rect(20, 100, 100, 50): x 20*0.5 = 10, size 50x25 by the width factor,
    // and y 100*480/960 = 50 or 100*568/960 = 59.1666.
    const Case cases[] = {
        {"3.5", 320, 480, 50, 50, Rect(10, 50, 50, 25)},
        {"4", 320, 568, 50, 50, Rect(10, 59.166666, 50, 25)},
    };
    for (const auto& c : cases) {
        ScopedSetting setting(Settings::kScreen, c.profile);
        EXPECT_FLOAT_EQ(F::fit_x_to_bound(640), c.x640) << c.profile;
        EXPECT_FLOAT_EQ(F::fit_y_to_bound(960), c.y960) << c.profile;
        EXPECT_FLOAT_EQ(F::fit_width_to_bound(100), c.w100) << c.profile;
        EXPECT_FLOAT_EQ(F::fit_height_to_bound(100), c.h100) << "height by the width factor";
        Rect v = F::create_view_with_frame(Rect(20, 100, 100, 50))->frame();
        EXPECT_FLOAT_EQ(float(v.x()), float(c.view.x()));
        // 59.1666... is not exact in float, so y is compared within 1e-4 instead of for equality.
        EXPECT_NEAR(v.y(), c.view.y(), 1e-4) << c.profile;
        EXPECT_EQ(v.size, c.view.size);
        auto label = F::create_uilable_with_frame(Rect(0, 0, 200, 60), "t", Color::red());
        EXPECT_EQ(label->font().size, 15);
        EXPECT_EQ(label->backgroundColor(), Color::red());
        // The sub-label gives (10, 50, 50, 25) on the 4-inch profile too, so unlike
        // create_view_with_frame its y uses the width factor.
        EXPECT_EQ(F::create_sub_uilable_with_frame(Rect(20, 100, 100, 50), "t", Color::clear())->frame(),
                  Rect(10, 50, 50, 25));
    }
}

// align picks where the frame is anchored and type how its height is sized. The cases walk each
// known value plus an unknown one of each, which falls back to 0, so everything scales by 0.5.
TEST(DesignSpace, AutoresizeByAlignAndResizeType) {
    razoz::test::TempHome home;
    struct Case {
        Size screen;
        Rect design;
        int align, type;
        Rect expected;
    };
    const Size s35{320, 480}, s4{320, 568};
    // Bottom-anchored: the design frame ends at 960, so its 100-point height becomes 50 and y =
    // 568 - 50 = 518, or 480 - 50 = 430. Type 2 keeps the 100-point bottom margin at half scale:
    // height 568 - 50 = 518. Types 1 and 3 scale height by 568/960, about 508.83. Align 3 scales y
    // by 568/960. Align 4 ignores the design origin and centres the scaled 100x50: x = (320-100)/2
    // = 110, y = (568-50)/2 = 259.
    const Case cases[] = {
        {s4, Rect(0, 860, 640, 100), 1, 0, Rect(0, 518, 320, 50)},   // bottom-anchored
        {s35, Rect(0, 860, 640, 100), 1, 0, Rect(0, 430, 320, 50)},
        {s4, Rect(0, 0, 640, 860), 0, 2, Rect(0, 0, 320, 518)},      // stretched
        {s4, Rect(0, 0, 640, 860), 0, 1, Rect(0, 0, 320, 860.0 * 568 / 960)},
        {s4, Rect(0, 0, 640, 860), 0, 3, Rect(0, 0, 320, 860.0 * 568 / 960)},
        {s4, Rect(20, 100, 200, 100), 2, 0, Rect(10, 50, 100, 50)},
        {s4, Rect(20, 100, 200, 100), 3, 0, Rect(10, 100.0 * 568 / 960, 100, 50)},
        {s4, Rect(20, 100, 200, 100), 4, 0, Rect(110, 259, 100, 50)},  // centred both ways
        {s4, Rect(20, 100, 200, 100), 9, 0, Rect(10, 50, 100, 50)},    // unknown align: as 0
        {s4, Rect(20, 100, 200, 100), 0, -4, Rect(10, 50, 100, 50)},   // unknown type: as 0
    };
    for (const auto& c : cases) {
        ScopedScreen screen(c.screen);
        Rect r = F::autoresize_to_main_bound(c.design, c.align, c.type);
        // Ratios like 860*568/960 are not exact, hence the 1e-3 tolerance on every edge.
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-3) << "align " << c.align << " type " << c.type;
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-3) << "align " << c.align << " type " << c.type;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-3);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-3) << "align " << c.align << " type " << c.type;
    }
}

// The button keeps the frame it is given, (1, 2, 30, 40), with no design-space scaling.
// TouchUpInside runs the passed action once.
TEST(ViewFactory, ControlsAreWiredAsAsked) {
    razoz::test::TempHome home;
    auto normal = razoz::test::solidPicture(4, 4, {0, 0, 0, 255});
    auto high = razoz::test::solidPicture(4, 4, {255, 0, 0, 255});
    int taps = 0, changes = 0, ups = 0;
    auto b = F::create_button_with_frame(Rect(1, 2, 30, 40), normal, high, [&] { ++taps; });
    EXPECT_EQ(b->frame(), Rect(1, 2, 30, 40));
    EXPECT_EQ(b->imageForState(ControlStates::Highlighted), high);
    b->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(taps, 1);
    // Picture names that load nothing leave the normal state without an image, and an empty action
    // is accepted.
    auto missing = F::create_button_with_frame(Rect(), std::string("nope.png"), std::string("nope2.png"), {});
    EXPECT_EQ(missing->imageForState(ControlStates::Normal), nullptr);

    // The slider starts at 40 in 0..100. ValueChanged runs the first callback and TouchUpInside
    // the second, each exactly once.
    auto slider = F::create_slider_with_frame(Rect(0, 0, 200, 30), normal, high, normal, 0, 100, 40, [&] { ++changes; },
                                              [&] { ++ups; });
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(slider->maximumValue(), 100);
    EXPECT_EQ(slider->thumbImageForState(ControlStates::Highlighted), normal);
    slider->sendActionsForControlEvents(ControlEvent::ValueChanged);
    slider->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ups, 1);

    auto scroll = F::create_scroll_with_frame(Rect(0, 0, 320, 100), {640, 100}, {}, true);
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_FALSE(scroll->showsVerticalScrollIndicator());
    EXPECT_EQ(scroll->contentSize(), (Size{640, 100}));

    // The bundle provides the three numbered frame pictures. The animation takes all three, runs
    // at once over 1.0 second and ignores touches.
    razoz::test::PictureBundle frames({{"beauty_start_load_1.png", {8, 8}},
                                       {"beauty_start_load_2.png", {8, 8}},
                                       {"beauty_start_load_3.png", {8, 8}}});
    auto loading = F::create_loading_animate_image(Rect(0, 0, 40, 40));
    EXPECT_TRUE(loading->isAnimating());
    EXPECT_EQ(loading->animationImages().size(), 3u);
    EXPECT_EQ(loading->animationDuration(), 1.0);
    EXPECT_FALSE(loading->isUserInteractionEnabled());
}

TEST(ViewFactory, AlertsPutConfirmAtTheCancelIndex) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    struct Owner : AlertViewDelegate {
        std::vector<int> clicked;
        void alertViewClickedButtonAtIndex(AlertView*, int index) override { clicked.push_back(index); }
    };
    auto owner = std::make_shared<Owner>();
    // The tag 12 is kept for the owner to tell alerts apart. The confirm title sits at index 0,
    // which is also the cancel index, and the cancel title at 1, so pressing the cancel title
    // reports index 1.
    F::create_alertview_with_title("删除", "确定删除吗？", owner, 12);
    auto alert = driver.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->tag(), 12);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确认");
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "取消");
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    EXPECT_EQ(owner->clicked, std::vector<int>{1});

    // This alert gets a fixed title, takes the given text as its message and has the confirm title
    // as its only button.
    F::showAlterWithTitle("网络不给力");
    alert = driver.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "网络不给力");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确认"});
}

TEST(SlideAnimations, MovesAddUpOnYReplaceOnXAndFadesEndAtTheEndValue) {
    razoz::test::ScreenDriver driver;
    auto v = View::make(Rect(0, 0, 100, 100));
    std::vector<std::string> calls;
    auto started = [&](const std::string&) { calls.push_back("start"); };
    auto stopped = [&](const std::string&, bool) { calls.push_back("stop"); };
    UIAnimaitionFactory::moveToY(50, 0.3f, v.get(), started, stopped);
    EXPECT_EQ(ViewAnimation::lastCommitted().duration, 0.3f);
    // A second 50-point Y move adds to the first, giving a translation of (0, 100).
    UIAnimaitionFactory::moveToY(50, 0.3f, v.get());
    EXPECT_EQ(v->transform(), AffineTransform::translation(0, 100));
    // X moves replace the whole translation: after (0, 100), two 50-point X moves leave (50, 0),
    // not (100, 100).
    UIAnimaitionFactory::moveToX(50, 0.3f, v.get());
    UIAnimaitionFactory::moveToX(50, 0.3f, v.get());
    EXPECT_EQ(v->transform(), AffineTransform::translation(50, 0));
    UIAnimaitionFactory::moveToPoint({7, 9}, 0.3f, v.get());
    EXPECT_EQ(v->transform(), AffineTransform::translation(7, 9));
    // The fade sets alpha to its end value 0.5 at once, whatever the current 0.2 or the start
    // value 1.
    v->setAlpha(0.2);
    UIAnimaitionFactory::fadeStartAlpha(1, 0.5f, 0.3f, v.get());
    EXPECT_EQ(v->alpha(), 0.5);
    EXPECT_TRUE(calls.empty()) << "the delegate hears on the next loop turn";
    // Only the first moveToY was given callbacks, so one pump yields exactly one start followed by
    // one stop.
    driver.pump();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "stop"}));
    UIAnimaitionFactory::moveToY(1, 0.1f, nullptr);  // no view: nothing
}
