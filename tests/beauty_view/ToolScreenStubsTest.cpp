/*
 * Builds each of four editor tool screens by hand, the way a hub would, and runs them against a
 * fake hub. For each screen the test checks that its title text is present and that there is no
 * "返回" text. It then taps "确定" and expects the hub to be asked for screen 9997 while the screen
 * stays alive through that request. A second test checks that the blur screen displays the very
 * image it was handed and also returns it from photo().
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Classes/beauty_view/VirualOpertator.h"
#include "Classes/beauty_view/vexa_camera_bh_white_view.h"
#include "Classes/beauty_view/vexa_camera_light_compare_view.h"
#include "Classes/beauty_view/vexa_camera_sharpen_view.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

// Holds one tool screen, as the hub does, and lets go of it when asked to switch.
struct FakeHub : BeautyEditorHub {
    // This is the hub's only owning reference to the screen. createView drops it, so if the screen
    // survives the switch, some other holder must be keeping it alive.
    std::shared_ptr<EditorToolStub> screen;
    std::vector<int> shown;
    bool screenAliveDuringSwitch = false;
    std::weak_ptr<EditorToolStub> watched;
    // Records the number, then releases the screen and checks through the weak pointer whether any
    // other owner still holds it. If screen was already null, watched is empty and the flag comes
    // out false.
    void createView(int number) override {
        shown.push_back(number);
        watched = screen;
        screen.reset();
        screenAliveDuringSwitch = !watched.expired();
    }
};

// A 320 by 480 frame, set only on the blur screen's view.
const kit::Rect kHubFrame(0, 0, 320, 480);

// Each screen built in the order the hub builds it.
struct Tool {
    int number;
    const char* title;
    std::function<std::shared_ptr<EditorToolStub>(const std::shared_ptr<FakeHub>&)> build;
};

std::vector<Tool> tools() {
    // The three slider screens share one fixed build sequence, wrapped here once. make creates the
    // concrete screen, and the returned builder runs the setup calls on it in this order.
    auto slider = [](auto make) {
        return [make](const std::shared_ptr<FakeHub>& hub) -> std::shared_ptr<EditorToolStub> {
            auto t = make();
            t->setIphoneMainView(hub);
            t->init_deault_view();
            t->set_deal_image_type(1);
            t->deal_image_depend_type();
            t->init_UI();
            t->init_effectarry({}, {});
            t->setAllview(nullptr, nullptr, nullptr, nullptr);
            t->someViewToTop();
            return t;
        };
    };
    return {
        {2012, "虚化",
         [](const std::shared_ptr<FakeHub>& hub) -> std::shared_ptr<EditorToolStub> {
             auto t = std::make_shared<VirualOpertator>();
             t->view()->setFrame(kHubFrame);
             t->setiPhoneView(hub);
             t->InitVirualUI();
             // A 4 by 3 RGBA picture needs 4 * 3 * 4 = 48 bytes, all set to 200 here.
             t->virualImageView(kit::Image::createRGBA(4, 3, std::vector<uint8_t>(48, 200)));
             return t;
         }},
        {2013, "明暗", slider([] { return std::make_shared<vexa_camera_light_compare_view>(); })},
        {2014, "调色", slider([] { return std::make_shared<vexa_camera_bh_white_view>(); })},
        {2015, "锐化", slider([] { return std::make_shared<vexa_camera_sharpen_view>(); })},
    };
}

}  // namespace

TEST(ToolScreenStubs, EachShowsItsTitleAndItsConfirmReturnsToTheMainScreen) {
    razoz::test::TempHome home;
    for (const auto& tool : tools()) {
        SCOPED_TRACE(tool.number);
        razoz::test::ScreenDriver driver;
        auto hub = std::make_shared<FakeHub>();
        // The hub owns the screen through hub->screen, and the driver shows that same pointer.
        hub->screen = tool.build(hub);
        driver.show(hub->screen);
        driver.pump();
        EXPECT_NE(driver.findByText(tool.title), nullptr);
        EXPECT_EQ(driver.findByText("返回"), nullptr);
        // Fails the case if no "确定" text can be found. After the pump, shown must hold exactly one
        // request, for 9997.
        ASSERT_TRUE(driver.tapText("确定"));
        driver.pump();
        EXPECT_EQ(hub->shown, std::vector<int>{9997});
        // The hub let go of the screen during the press; the press kept it until it returned.
        EXPECT_TRUE(hub->screenAliveDuringSwitch);
    }
}

TEST(ToolScreenStubs, BlurToolShowsThePhotoItWasGiven) {
    auto blur = std::make_shared<VirualOpertator>();
    auto photo = kit::Image::createRGBA(6, 8, std::vector<uint8_t>(6 * 8 * 4, 90));
    blur->InitVirualUI();
    blur->virualImageView(photo);
    // The photo view is found by VirualOpertator::kPhotoTag, and the cast fails to null if that
    // view is not an ImageView.
    auto* shown = dynamic_cast<kit::ImageView*>(blur->view()->viewWithTag(VirualOpertator::kPhotoTag));
    ASSERT_NE(shown, nullptr);
    // The displayed image and photo() must both be the same pointer that was passed in.
    EXPECT_EQ(shown->image(), photo);
    EXPECT_EQ(blur->photo(), photo);
}
