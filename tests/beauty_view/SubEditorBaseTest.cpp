// The pickers' common base: its layer stack with and without the hub's saved positions,
// the confirm/delete bar and its touch-down buttons, the reprocessing by deal type; and the
// pickers standing on it.
#include <gtest/gtest.h>

#include "Classes/beauty_view/BeautyMainView.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/beauty_camera_color_view.h"
#include "Classes/beauty_view/beauty_camera_decorate_view.h"
#include "Classes/beauty_view/beauty_camera_frame_view.h"
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "tests/beauty_view/EditorSetUp.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

using layout = vexa_camera_rotation_deal_process;
using pipelinetest::photo;

namespace {

// The whole overridden screen, so a picker made with it fills the hub's view.
const kit::Rect kHubFrame(0, 0, 320, 480);

// A picker that records what reaches the base's hooks and result operations.
struct Recorder : vexa_camera_beauaty_base_view {
    explicit Recorder(const kit::Rect& frame) : vexa_camera_beauaty_base_view(frame) {}
    std::vector<std::string> calls;
    // Records "sure" only when the sender is the base's own sureButton, so the test can tell
    // whether the handler got that button or some other one.
    void pressedsure(kit::Button* b) override { calls.push_back(b == sureButton.get() ? "sure" : "sure?"); }
    void pressedno(kit::Button* b) override { calls.push_back(b == deleteButton.get() ? "no" : "no?"); }
    // A null image is recorded as "img nil", so a delivery that carries no image still shows up in
    // the record.
    void finished_img(const kit::ImagePtr& i) override { calls.push_back(i ? "img" : "img nil"); }
    void finished_view(const kit::ImagePtr& i) override { calls.push_back(i ? "view" : "view nil"); }
};

// Checks with a tolerance of 1e-3, since fitted sizes such as 426.666… are not exact.
void expectNear(kit::Rect a, kit::Rect b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-3);
    EXPECT_NEAR(a.y(), b.y(), 1e-3);
    EXPECT_NEAR(a.width(), b.width(), 1e-3);
    EXPECT_NEAR(a.height(), b.height(), 1e-3);
}

}  // namespace

class SubEditorBase : public pipelinetest::PipelineTest {
protected:
    // Marks set-up, creates the hub, and waits until the marker reports that set-up ran, so every
    // test starts with the hub fully prepared.
    void SetUp() override {
        PipelineTest::SetUp();
        kit::Screen::setOverrideSize(kit::Size{320, 480});
        std::string setUp;
        ASSERT_TRUE(editorsetup::mark(setUp));
        editor_ = BeautyMainViewController::create();
        driver_.showInNavigation(editor_);
        ASSERT_TRUE(driver_.pumpUntil([&] { return editorsetup::ran(setUp); }));
    }
    // Waits for any running job's progress text to go before the screen size is restored.
    void TearDown() override {
        settle();
        kit::Screen::setOverrideSize(std::nullopt);
        PipelineTest::TearDown();
    }
    void settle() {
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.findByText(dealImagePart::kProgressText) == nullptr; }));
    }
    // Made in the hub's order, shown in the hub's view.
    std::shared_ptr<Recorder> recorder(int dealType = 0) {
        auto r = std::make_shared<Recorder>(kHubFrame);
        r->setiPhoneView(editor_);
        r->set_deal_image_type(dealType);
        r->init_UI();
        // Inserted at index 0, beneath the hub's existing subviews, as the hub places its pickers.
        editor_->view()->insertSubview(r->view(), 0);
        return r;
    }

    razoz::test::ScreenDriver driver_;
    std::shared_ptr<BeautyMainViewController> editor_;
};

TEST_F(SubEditorBase, WithoutSavedPositionsThePhotoIsCentredAtItsFittedSize) {
    auto p = photo(30, 40);  // 3:4
    editor_->replaceSourceImage(p);
    auto second = photo(40, 40);
    auto base = recorder();
    EXPECT_EQ(base->view()->frame(), kHubFrame);
    EXPECT_EQ(base->view()->backgroundColor(), kit::Color::rgba(1.0, 0.952941, 0.952941));
    auto& stack = *base->allView();
    // A 3:4 photo fitted to the width 320 is 320 × 40/30 ≈ 426.67 tall; centred on y 240, its top
    // is 240 − 213.33 ≈ 26.67.
    expectNear(stack.frame(), {0, 240 - 426.66666 / 2, 320, 426.66666});
    // The layer stack is the base view's second subview; index 0 is the bottom bar, as a later
    // test checks.
    EXPECT_EQ(base->view()->subviews().at(1).get(), &stack);
    EXPECT_EQ(stack.backgroundColor(), kit::Color::white());
    ASSERT_EQ(stack.subviews().size(), 3u);
    // Layer order from bottom to top: photo, frame, decorations.
    EXPECT_EQ(stack.subviews()[0], base->uiimageView());
    EXPECT_EQ(stack.subviews()[1], base->frameImageView());
    EXPECT_EQ(stack.subviews()[2], base->decorateImageView());
    // In the base only the photo layer takes touches; the pickers change this, as
    // PickersSetWhichLayersTakeTouches shows.
    EXPECT_TRUE(base->uiimageView()->isUserInteractionEnabled());
    EXPECT_FALSE(base->frameImageView()->isUserInteractionEnabled());
    EXPECT_FALSE(base->decorateImageView()->isUserInteractionEnabled());
    EXPECT_EQ(base->uiimageView()->image(), p);
    EXPECT_EQ(base->frameImageView()->image(), nullptr);
    EXPECT_TRUE(base->decorateArray().empty());

    // Two working images: the second is the one shown.
    editor_->replaceSourceImageAtOne(second);
    auto again = recorder();
    EXPECT_EQ(again->uiimageView()->image(), second);
    // A square photo fitted to 320 wide is 320 × 320, and centred on y 240 its top is 240 − 160 =
    // 80.
    expectNear(again->allView()->frame(), {0, 80, 320, 320});
}

TEST_F(SubEditorBase, SavedPositionsFrameFileAndDecorationsComeBack) {
    editor_->replaceSourceImage(photo(40, 30));
    auto top = kit::View::make<kit::View>(kit::Rect{10, 20, 300, 225});
    auto image = kit::View::make<kit::View>(kit::Rect{0, 0, 300, 225});
    // A rotation is set so the test can check that the saved transform, not just the frame, comes
    // back.
    image->setTransform(kit::AffineTransform::rotation(0.5));
    auto frame = kit::View::make<kit::View>(kit::Rect{0, 0, 300, 225});
    auto decorate = kit::View::make<kit::View>(kit::Rect{0, 0, 300, 225});
    editor_->save_xy_transform(*top, *image, *frame, *decorate);
    auto framePicture = photo(8, 6);
    // The current frame is read back from this temporary file, not from memory.
    ASSERT_TRUE(kit::writePngFile(framePicture, layout::tmpFile(layout::kCurrentFrameFile)));
    auto sticker = kit::View::make<kit::View>(kit::Rect{0, 0, 40, 40});
    auto handle = kit::View::make<kit::View>(kit::Rect{0, 0, 10, 10});
    // The handle carries the decoration handle tag, so the restore step can find it and hide it.
    handle->setTag(layout::kDecorationHandleTag);
    sticker->addSubview(handle);
    sticker->setCenter({50, 60});
    editor_->save_xy_transform_with_decorate_array({sticker});

    auto base = recorder();
    // With saved positions the stack takes the saved top frame exactly, instead of the fitted
    // size.
    expectNear(base->allView()->frame(), {10, 20, 300, 225});
    EXPECT_TRUE(base->allView()->clipsToBounds());
    EXPECT_EQ(base->uiimageView()->transform(), kit::AffineTransform::rotation(0.5));
    EXPECT_TRUE(pipelinetest::sameBytes(base->frameImageView()->image(), framePicture));
    // The base leaves the frame layer untagged (the main screen tags its own).
    EXPECT_NE(base->frameImageView()->tag(), layout::kFrameLayerTag);
    // The saved sticker is moved into the decoration layer at its saved centre.
    EXPECT_EQ(sticker->parent(), base->decorateImageView().get());
    EXPECT_EQ(sticker->center(), (kit::Point{50, 60}));
    EXPECT_TRUE(handle->isHidden());
    EXPECT_EQ(base->decorateArray(), std::vector<std::shared_ptr<kit::View>>{sticker});
    // Neither string counts as a flag, and neither does the empty string.
    EXPECT_FALSE(base->_is_heka_flag("新年"));
    EXPECT_FALSE(base->_is_heka_flag(""));
}

TEST_F(SubEditorBase, BarsStartBelowTheViewAndTheirButtonsFireOnTouchDown) {
    editor_->replaceSourceImage(photo(40, 30));
    auto base = recorder();
    // Both bars start at y 480, the screen height, so they sit just below the view until they
    // slide in.
    EXPECT_EQ(base->stripBackground()->frame(), (kit::Rect{0, 480, 320, 30}));
    EXPECT_EQ(base->stripBackground()->backgroundColor(), kit::Color::rgba(0.513726, 0.0235294, 0.027451, 0.9));
    EXPECT_EQ(base->bottomBar()->frame(), (kit::Rect{0, 480, 320, 40}));
    EXPECT_EQ(base->view()->subviews().front(), base->bottomBar());
    EXPECT_TRUE(base->bottomBar()->isUserInteractionEnabled());
    // The confirm button sits at x 278 (320 − 40 − 2) and the cancel button at x 2, giving each a
    // 2-point margin.
    EXPECT_EQ(base->confirmButton()->frame(), (kit::Rect{278, 0, 40, 40}));
    EXPECT_EQ(base->cancelButton()->frame(), (kit::Rect{2, 0, 40, 40}));
    for (auto* b : {base->confirmButton().get(), base->cancelButton().get()}) {
        // Each button has exactly one target, on touch-down, and none on touch-up-inside.
        EXPECT_EQ(b->targetCount(kit::ControlEvent::TouchUpInside), 0u);
        EXPECT_EQ(b->targetCount(kit::ControlEvent::TouchDown), 1u);
    }
    base->confirmButton()->sendActionsForControlEvents(kit::ControlEvent::TouchDown);
    base->cancelButton()->sendActionsForControlEvents(kit::ControlEvent::TouchDown);
    // Each touch-down reaches its own hook once, in the order pressed, with the base's own button
    // as sender.
    EXPECT_EQ(base->calls, (std::vector<std::string>{"sure", "no"}));
}

TEST_F(SubEditorBase, ReprocessingFollowsTheDealType) {
    editor_->replaceSourceImage(photo(40, 30));
    // Type 1 reprocesses the shown photo and delivers it through finished_img.
    auto single = recorder(1);
    single->deal_image_depend_type();
    settle();
    EXPECT_EQ(single->calls, std::vector<std::string>{"img"});

    auto collage = kit::View::make<kit::View>(kit::Rect{0, 0, 200, 300});
    collage->addSubview(kit::View::make<kit::ImageView>(photo(20, 30)));
    collage->addSubview(kit::View::make<kit::ImageView>(photo(20, 30)));
    // Type 2 needs the hub's collage view, so one is set before that picker is made.
    editor_->setImageViewOfBeautyNew(collage);
    auto views = recorder(2);
    views->deal_image_depend_type();
    settle();
    EXPECT_EQ(views->calls, std::vector<std::string>{"view"});

    // Types 0 and 3 start nothing: no progress text appears right after the call, and nothing is
    // delivered.
    for (int other : {0, 3}) {
        auto none = recorder(other);
        none->deal_image_depend_type();
        EXPECT_EQ(driver_.findByText(dealImagePart::kProgressText), nullptr);
        settle();
        EXPECT_TRUE(none->calls.empty());
    }
}

TEST_F(SubEditorBase, PickersSetWhichLayersTakeTouchesAndFlipTheStripButton) {
    editor_->replaceSourceImage(photo(40, 30));
    auto color = std::make_shared<beauty_camera_color_view>(kHubFrame);
    color->setiPhoneView(editor_);
    color->init_UI();
    // The colour picker turns touches off on all three layers.
    for (const auto& l : {color->uiimageView(), color->frameImageView(), color->decorateImageView()}) {
        EXPECT_FALSE(l->isUserInteractionEnabled());
    }
    EXPECT_DOUBLE_EQ(color->rate(), 0.5);
    auto button = kit::View::make<kit::Button>(kit::Rect(0, 0, 40, 40));
    button->setTag(20000);
    // Each press swaps the button's tag between the two values, so two presses bring it back to
    // where it started.
    color->pressedscrollButton(button.get());
    EXPECT_EQ(button->tag(), 30000);
    color->pressedscrollButton(button.get());
    EXPECT_EQ(button->tag(), 20000);

    auto decorate = std::make_shared<beauty_camera_decorate_view>(kHubFrame);
    decorate->setiPhoneView(editor_);
    decorate->init_UI();
    // The decoration picker lets touches reach the sticker layer and not the photo layer.
    EXPECT_FALSE(decorate->uiimageView()->isUserInteractionEnabled());
    EXPECT_TRUE(decorate->decorateImageView()->isUserInteractionEnabled());

    auto frame = std::make_shared<beauty_camera_frame_view>(kHubFrame);
    frame->setiPhoneView(editor_);
    frame->init_UI();
    EXPECT_TRUE(frame->uiimageView()->isUserInteractionEnabled());
    // Splice mode is set before init, so the frame picker made after it turns off touches on the
    // photo layer.
    editor_->set_is_pinjie(true);
    auto spliced = std::make_shared<beauty_camera_frame_view>(kHubFrame);
    spliced->setiPhoneView(editor_);
    spliced->init_UI();
    EXPECT_FALSE(spliced->uiimageView()->isUserInteractionEnabled());
}

TEST_F(SubEditorBase, PickerBarButtonsReturnToTheMainScreenAndAGoneHubIsHarmless) {
    editor_->replaceSourceImage(photo(40, 30));
    for (int number : {BeautyMainViewController::kFrames, BeautyMainViewController::kColours,
                       BeautyMainViewController::kDecorations}) {
        for (bool confirm : {true, false}) {
            SCOPED_TRACE(number);
            editor_->createView(number);
            auto* picker = dynamic_cast<vexa_camera_beauaty_base_view*>(editor_->currentScreen().get());
            ASSERT_NE(picker, nullptr);
            // Every picker type is tried with each of its two buttons.
            auto& b = confirm ? *picker->confirmButton() : *picker->cancelButton();
            b.sendActionsForControlEvents(kit::ControlEvent::TouchDown);
            // Back once the bars have slid away.
            EXPECT_TRUE(driver_.pumpUntil([&] { return editor_->getTraveView() == BeautyMainViewController::kMainScreen; }));
        }
    }
    auto color = std::make_shared<beauty_camera_color_view>(kHubFrame);
    {
        auto gone = BeautyMainViewController::create();
        color->setiPhoneView(gone);
        color->set_deal_image_type(1);
        color->init_UI();
    }
    // Null senders go to the real handlers, and with no hub left, nothing follows from them.
    color->pressedsure(nullptr);
    color->pressedno(nullptr);
    color->deal_image_depend_type();
    EXPECT_EQ(driver_.findByText(dealImagePart::kProgressText), nullptr);
}
