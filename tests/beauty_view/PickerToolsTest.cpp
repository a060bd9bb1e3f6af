// The colour, frame and decoration tools driven through the editor: picks, sure and cancel
// against the editor's slots, lists and images; the frame box and pinch; stickers made,
// selected, moved, turned, sized and deleted.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Classes/base/ImageScale.h"
#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/beauty_camera_color_view.h"
#include "Classes/beauty_view/beauty_camera_decorate_view.h"
#include "Classes/beauty_view/beauty_camera_frame_view.h"
#include "Classes/beauty_view/color_main_manager.h"
#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/beauty_view/special_decorate.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/widgets/LXPageControl.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "tests/beauty_view/ToolFixtures.h"
#include "tests/support/Background.h"
#include "tests/support/PoolHold.h"

using layout = vexa_camera_rotation_deal_process;
using tooltest::expectNear;

namespace {

class PickerTools : public tooltest::ToolTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        tall_ = GetParam();
        ToolTest::SetUp();
        editor_->replaceSourceImage(pipelinetest::photo(60, 80));
        settle();
    }
    void backToMain() {
        ASSERT_TRUE(driver_.pumpUntil([&] { return editor_->getTraveView() == BeautyMainViewController::kMainScreen; }));
        settle();
    }
    std::string frameFile() const { return layout::tmpFile(layout::kCurrentFrameFile); }
};

// A preview look that counts its calls, draws each as one grey, and holds call number
// `holdAt` until opened (or until the object goes, so a failed test never hangs a tool).
class HeldLook {
public:
    explicit HeldLook(int holdAt) : holdAt_(holdAt) {}
    kit::ImagePtr draw(const kit::ImagePtr& photo) {
        std::unique_lock<std::mutex> l(lock_);
        ++inside_;
        if (++calls_ == holdAt_) {
            held_ = true;
            wake_.wait(l, [this] { return open_; });
        }
        --inside_;
        return tooltest::RecordingPixels::make(photo->pixelWidth(), photo->pixelHeight(), 77);
    }
    void open() {
        {
            std::lock_guard<std::mutex> l(lock_);
            open_ = true;
        }
        wake_.notify_all();
    }
    bool held() const {
        std::lock_guard<std::mutex> l(lock_);
        return held_;
    }
    int calls() const {
        std::lock_guard<std::mutex> l(lock_);
        return calls_;
    }
    int inside() const {
        std::lock_guard<std::mutex> l(lock_);
        return inside_;
    }

private:
    const int holdAt_;
    mutable std::mutex lock_;  // guards everything below
    std::condition_variable wake_;
    int calls_ = 0, inside_ = 0;
    bool held_ = false, open_ = false;
};

// The colour tool's previews drawn by a held look while it lives.
class InstalledHeldLook {
public:
    explicit InstalledHeldLook(int holdAt)
        : look_(std::make_shared<HeldLook>(holdAt)),
          previous_(beauty_camera_color_view::installPreviewLook(
              [look = look_](const kit::ImagePtr& photo, const std::string&) { return look->draw(photo); })) {}
    ~InstalledHeldLook() {
        look_->open();
        beauty_camera_color_view::installPreviewLook(std::move(previous_));
    }
    HeldLook& operator*() const { return *look_; }
    HeldLook* operator->() const { return look_.get(); }

private:
    std::shared_ptr<HeldLook> look_;
    beauty_camera_color_view::PreviewLook previous_;
};

}  // namespace

// --- colour looks

TEST_P(PickerTools, ColourPickConfirmAndCancelAgainstTheEditorsLists) {
    editor_->set_color_main(std::make_shared<color_main_manager>());
    auto& slots = editor_->return_effectArry();
    slots[2] = "frame_before.png";
    auto tool = open<beauty_camera_color_view>(BeautyMainViewController::kColours);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->strip(), nullptr);
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->strip()->isBuilding(); }));
    EXPECT_EQ(tool->strip()->cells().size(), 9u);  // the source cell and the eight looks
    expectNear(tool->strip()->selectionMark()->frame(), tool->strip()->effectFrames().at("beauty_smart.jpg"));
    EXPECT_TRUE(tool->addButton()->isHidden());
    EXPECT_TRUE(tool->rows().empty());

    struct Pick {
        const char* key;
        const char* slot;
        float opacity;
    };
    for (const Pick& p : {Pick{"beauty_huali.jpg", "beauty_huali.jpg", 0.6f},
                          Pick{"beauty_SourcePicture.jpg", "beauty_SourcePicture.jpg", 0.5f},
                          Pick{"beauty_vale.jpg", "beauty_vale.jpg", 1.0f}}) {
        SCOPED_TRACE(p.key);
        auto cell = tool->strip()->cellForKey(p.key);
        ASSERT_NE(cell, nullptr);
        tool->strip()->scrollRectToVisible(cell->frame(), false);
        ASSERT_TRUE(driver_.tap(cell.get()));
        EXPECT_NE(driver_.findByText(dealImagePart::kProgressText), nullptr);  // one processing job
        settle();
        EXPECT_EQ(slots[0], p.slot);
        EXPECT_EQ(editor_->get_special_alpha(), std::vector<float>{p.opacity});
        EXPECT_EQ(editor_->return_colorEffectArry(), std::vector<std::string>{"beauty_SourcePicture.jpg"});
    }
    const kit::ImagePtr shown = tool->uiimageView()->image();
    ASSERT_TRUE(driver_.tap(tool->confirmButton().get()));
    backToMain();
    EXPECT_EQ(slots[0], "beauty_vale.jpg");
    EXPECT_EQ(slots[2], "beauty_SourcePicture.jpg");  // the list's last entry has no frame
    EXPECT_EQ(editor_->return_source_img_at_one(), shown);
    EXPECT_FALSE(kit::files::exists(frameFile()));

    // Picks then cancel: the entry look and lists come back, the images stay.
    const kit::ImagePtr second = editor_->return_source_img_at_one();
    tool = open<beauty_camera_color_view>(BeautyMainViewController::kColours);
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->strip()->isBuilding(); }));
    tool->color_scroll_view_effect_change("beauty_huali.jpg");
    settle();
    ASSERT_TRUE(driver_.tap(tool->cancelButton().get()));
    backToMain();
    EXPECT_EQ(slots[0], "beauty_vale.jpg");
    EXPECT_EQ(editor_->get_special_alpha(), std::vector<float>{1.0f});
    EXPECT_EQ(editor_->return_source_img_at_one(), second);

    // Opened and confirmed without a pick: slot 2 is left alone.
    slots[2] = "kept_frame.png";
    tool = open<beauty_camera_color_view>(BeautyMainViewController::kColours);
    ASSERT_TRUE(driver_.tap(tool->confirmButton().get()));
    backToMain();
    EXPECT_EQ(slots[2], "kept_frame.png");
}

TEST_P(PickerTools, ColourStripShowsThePhotoAndThePhotoInEachLook) {
    editor_->set_color_main(std::make_shared<color_main_manager>());
    auto tool = open<beauty_camera_color_view>(BeautyMainViewController::kColours);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->strip(), nullptr);
    const int side = int(beauty_camera_color_view::kPreviewSide);
    auto isPreview = [&](const kit::ImagePtr& p) { return p && p->pixelWidth() == side && p->pixelHeight() == side; };
    ASSERT_TRUE(driver_.pumpUntil([&] {
        if (tool->strip()->isBuilding() || tool->strip()->cells().size() != 9) return false;
        for (const auto& cell : tool->strip()->cells())
            if (!isPreview(cell->thumbnail()->image())) return false;
        return true;
    })) << [&] {
        std::string why = std::to_string(tool->strip()->cells().size()) + (tool->strip()->isBuilding() ? " building" : "");
        for (const auto& cell : tool->strip()->cells()) {
            auto p = cell->thumbnail()->image();
            why += " " + cell->key() + "=" + (p ? std::to_string(p->pixelWidth()) + "x" + std::to_string(p->pixelHeight()) : "none");
        }
        return why;
    }();
    // "原图" shows the photo itself, cut square; the looks change it.
    const auto plain = ImageScale::cropCenterAndScaleImageToSize(editor_->getsourceImage(), {double(side), double(side)});
    ASSERT_NE(plain, nullptr);
    const auto source = tool->strip()->cellForKey(beauty_camera_color_view::kSource)->thumbnail()->image();
    EXPECT_EQ(source->rgbaPremultipliedBytes(), plain->rgbaPremultipliedBytes());
    int differing = 0;
    for (const auto& cell : tool->strip()->cells())
        if (cell->key() != beauty_camera_color_view::kSource &&
            cell->thumbnail()->image()->rgbaPremultipliedBytes() != plain->rgbaPremultipliedBytes())
            ++differing;
    EXPECT_GE(differing, 6) << "most looks visibly change the photo";
}

TEST_P(PickerTools, ColourPreviewsStopWithTheToolAndNoneLandsAfterIt) {
    editor_->set_color_main(std::make_shared<color_main_manager>());
    // The tool goes while its job draws the first, a middle or the last of the eight looks.
    for (int holdAt : {1, 4, 8}) {
        SCOPED_TRACE(holdAt);
        InstalledHeldLook look(holdAt);
        auto tool = open<beauty_camera_color_view>(BeautyMainViewController::kColours);
        ASSERT_NE(tool, nullptr);
        const auto strip = tool->strip();
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(driver_.pumpUntil([&] { return look->held(); }));
        std::vector<kit::ImagePtr> before;
        for (const auto& cell : strip->cells()) before.push_back(cell->thumbnail()->image());

        // The held look is let go only once the tool is gone: going, the tool waits for it.
        std::weak_ptr<beauty_camera_color_view> gone = tool;
        tool.reset();
        std::atomic<bool> giveUp{false};
        std::thread opener([&] {
            while (!gone.expired() && !giveUp) std::this_thread::yield();
            look->open();
        });
        editor_->createView(BeautyMainViewController::kMainScreen);
        const bool released = driver_.pumpUntil([&] { return gone.expired(); });
        giveUp = true;
        opener.join();
        ASSERT_TRUE(released) << "the editor still holds the tool";
        EXPECT_EQ(look->inside(), 0) << "the tool went while its job was drawing";

        ASSERT_TRUE(driver_.pumpUntil([] { return razoz::test::backgroundIdle(); }));
        driver_.pump();
        // The job may begin one more look between the last reference going and the destructor
        // raising the stop flag (the opener lets the held look go at the first of the two);
        // the destructor waits for that look and nothing it draws lands. No further one starts.
        EXPECT_LE(look->calls(), std::min(holdAt + 1, 8)) << "no look starts after the tool went";
        ASSERT_EQ(strip->cells().size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(strip->cells()[i]->thumbnail()->image(), before[i]) << strip->cells()[i]->key();
    }
}

TEST_P(PickerTools, ColourDealTypesOtherThanOneAndTwoAskNothingAndTouchesHideTheBars) {
    editor_->set_color_main(std::make_shared<color_main_manager>());
    auto tool = open<beauty_camera_color_view>(BeautyMainViewController::kColours);
    tool->set_deal_image_type(3);
    tool->color_scroll_view_effect_change("beauty_nash.jpg");
    EXPECT_EQ(editor_->return_effectArry()[0], "beauty_nash.jpg");
    EXPECT_EQ(driver_.findByText(dealImagePart::kProgressText), nullptr);
    const kit::Point photo = tool->allView()->convertPointTo({tool->allView()->bounds().midX(), tool->allView()->bounds().midY()}, nullptr);
    driver_.window().touchBegan(1, photo);
    EXPECT_TRUE(tool->bottomBar()->isHidden());
    EXPECT_TRUE(tool->strip()->isHidden());
    EXPECT_TRUE(tool->stripBackground()->isHidden());
    driver_.window().touchEnded(1, photo);
    EXPECT_FALSE(tool->bottomBar()->isHidden());
    EXPECT_FALSE(tool->strip()->isHidden());
}

TEST_P(PickerTools, ColourStackedLooksReachedDirectly) {
    editor_->set_color_main(std::make_shared<color_main_manager>());
    auto tool = open<beauty_camera_color_view>(BeautyMainViewController::kColours);
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->strip()->isBuilding(); }));
    editor_->colorStack() = {"beauty_smart.jpg"};
    editor_->specialAlpha() = {1.0f};
    tool->color_yes(nullptr);
    EXPECT_EQ(editor_->colorStack(), (std::vector<std::string>{"beauty_smart.jpg", "beauty_SourcePicture.jpg"}));
    EXPECT_EQ(editor_->get_special_alpha(), (std::vector<float>{1.0f, 0.5f}));
    EXPECT_EQ(tool->rows().size(), 2u);
    // Sure drops the trailing source entry and its opacity together.
    tool->removeSourceEffect();
    EXPECT_EQ(editor_->colorStack().size(), 1u);
    EXPECT_EQ(editor_->get_special_alpha().size(), 1u);
    // Deleting out of range changes nothing; the last entry becomes the source.
    tool->delete_one_color_effect_at_index(5);
    EXPECT_EQ(editor_->colorStack(), std::vector<std::string>{"beauty_smart.jpg"});
    tool->delete_one_color_effect_at_index(0);
    EXPECT_EQ(editor_->colorStack(), std::vector<std::string>{"beauty_SourcePicture.jpg"});
    EXPECT_EQ(editor_->get_special_alpha(), std::vector<float>{0.5f});
    EXPECT_EQ(tool->currentKey(), "beauty_SourcePicture.jpg");
    // Class tabs: only class 1 holds looks, so the strip never changes.
    EXPECT_EQ(tool->currentClass(), 1);
    EXPECT_EQ(tool->tab(1)->parent(), nullptr);
    tool->pressed_color_class(tool->tab(2).get());
    EXPECT_EQ(tool->currentClass(), 2);
    EXPECT_EQ(tool->tab(2)->imageForState(kit::ControlStates::Normal), kit::Image::named("senior_center_over.png"));
}

// --- frames

TEST(FrameBox, ByPictureRatio) {
    struct Row {
        double ratio;
        kit::Size box;
    };
    for (const Row& r : {Row{0.75, {320, 426.6665}}, Row{4.0 / 3, {320, 240}}, Row{0.5625, {240, 426.6667}},
                         Row{16.0 / 9, {320, 180}}, Row{1, {320, 320}}, Row{2.5, {320, 320}}}) {
        const kit::Size s = beauty_camera_frame_view::frameBox(r.ratio, 0.5);
        EXPECT_NEAR(s.width, r.box.width, 1e-3) << r.ratio;
        EXPECT_NEAR(s.height, r.box.height, 1e-3) << r.ratio;
    }
    EXPECT_NEAR(beauty_camera_frame_view::frameBox(0.5625, 0.25).width, 240, 1e-9);  // never scaled
}

TEST_P(PickerTools, FramePickedPinchedConfirmedAndCancelled) {
    putMaterial("bsquare_frame.png", tooltest::RecordingPixels::make(60, 80, 200));
    auto& slots = editor_->return_effectArry();
    auto tool = open<beauty_camera_frame_view>(BeautyMainViewController::kFrames);
    ASSERT_NE(tool, nullptr);
    tool->frame_scroll_view_effect_change("square_frame.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->framePending(); }));
    ASSERT_NE(tool->frameImageView()->image(), nullptr);
    expectNear(tool->allView()->bounds(), {0, 0, 320, 426.6665});
    if (tall_) {
        EXPECT_NEAR(tool->allView()->center().y, tool->view()->bounds().height() / 2, 1e-6);
    } else {
        EXPECT_NEAR(tool->allView()->frame().y(), 0, 1e-6);
    }

    // Pinch steps add up to the gesture's scale; a step that would flip is held at 0.05.
    auto& pinch = *tool->pinchRecognizer();
    struct Step {
        double scale, factor;
    };
    kit::AffineTransform expected = tool->uiimageView()->transform();
    for (const Step& s : {Step{1.2, 1.2}, Step{1.5, 1.3}, Step{0.2, 0.05}, Step{NAN, 1}}) {
        pinch.scale = s.scale;
        pinch.fire(kit::GestureState::Changed);
        expected = expected.scaled(s.factor, s.factor);
        EXPECT_NEAR(tool->uiimageView()->transform().a, expected.a, 1e-9) << s.scale;
    }
    pinch.fire(kit::GestureState::Ended);
    EXPECT_EQ(tool->lastPinchScale(), 1);

    ASSERT_TRUE(driver_.tap(tool->confirmButton().get()));
    backToMain();
    EXPECT_EQ(slots[2], "square_frame.png");
    EXPECT_TRUE(kit::files::exists(frameFile()));

    // The no-frame cell clears the picture and keeps the group's centre; sure deletes the file.
    tool = open<beauty_camera_frame_view>(BeautyMainViewController::kFrames);
    const kit::Point centre = tool->allView()->center();
    tool->frame_scroll_view_effect_change("beauty_noframe.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->framePending(); }));
    EXPECT_EQ(tool->frameImageView()->image(), nullptr);
    EXPECT_TRUE(tool->uiimageView()->transform().isIdentity());
    EXPECT_EQ(tool->allView()->center(), centre);
    ASSERT_TRUE(driver_.tap(tool->confirmButton().get()));
    backToMain();
    EXPECT_EQ(slots[2], "beauty_noframe.png");
    EXPECT_FALSE(kit::files::exists(frameFile()));

    // Cancel keeps the entry key, or clears it in special mode; the card key counts as none.
    for (bool special : {false, true}) {
        tool = open<beauty_camera_frame_view>(BeautyMainViewController::kFrames);
        if (special) tool->set_special_mode_true();
        tool->frame_scroll_view_effect_change("beauty_Source_heka_Picture.jpg");
        ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->framePending(); }));
        EXPECT_EQ(tool->currentKey(), "beauty_SourcePicture.jpg");
        ASSERT_TRUE(driver_.tap(tool->cancelButton().get()));
        backToMain();
        EXPECT_EQ(slots[2], special ? "beauty_SourcePicture.jpg" : "beauty_noframe.png");
    }
}

// Downloaded frames and stickers come from the picture door: the pick shows when ready, and
// only the last pick of a quick run lands.
TEST_P(PickerTools, DownloadedPicksDecodeOffTheMainThreadAndTheLastOneLands) {
    putMaterial("bfirst_frame.png", tooltest::RecordingPixels::make(60, 80, 200));
    putMaterial("bsecond_frame.png", tooltest::RecordingPixels::make(80, 60, 120));
    auto tool = open<beauty_camera_frame_view>(BeautyMainViewController::kFrames);
    ASSERT_NE(tool, nullptr);
    tool->frame_scroll_view_effect_change("first_frame.png");
    EXPECT_TRUE(tool->framePending());
    EXPECT_EQ(tool->frameImageView()->image(), nullptr) << "decoded in the tap";
    tool->frame_scroll_view_effect_change("second_frame.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->framePending(); }));
    ASSERT_NE(tool->frameImageView()->image(), nullptr);
    EXPECT_EQ(tool->frameImageView()->image()->pixelWidth(), 80);
    EXPECT_EQ(tool->currentKey(), "second_frame.png");
    // A frame, then no frame at once: none stays.
    tool->frame_scroll_view_effect_change("first_frame.png");
    tool->frame_scroll_view_effect_change("beauty_noframe.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->framePending(); }));
    EXPECT_EQ(tool->frameImageView()->image(), nullptr);
    EXPECT_EQ(tool->currentKey(), "beauty_noframe.png");
}

// A frame drawn for the photo (the black or white band) is drawn on a worker, never in the
// tap or on the main loop; whichever way a pick is made, only the last pick lands.
TEST_P(PickerTools, DrawnFramesAreMadeOnAWorkerAndTheLastPickLands) {
    putMaterial("bfirst_frame.png", tooltest::RecordingPixels::make(60, 80, 200));
    auto tool = open<beauty_camera_frame_view>(BeautyMainViewController::kFrames);
    ASSERT_NE(tool, nullptr);
    const auto black = [&] {
        auto frame = tool->frameImageView()->image();
        if (!frame) return false;
        const auto bytes = frame->rgbaPremultipliedBytes();
        return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 255;
    };
    {
        razoz::test::PoolHold hold;
        tool->frame_scroll_view_effect_change(dealImagePart::kBlackFrame);
        driver_.pump();
        EXPECT_TRUE(tool->framePending());
        EXPECT_EQ(tool->frameImageView()->image(), nullptr) << "drawn on the main thread";
    }
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->framePending(); }));
    EXPECT_TRUE(black());
    EXPECT_EQ(tool->currentKey(), dealImagePart::kBlackFrame);
    const kit::Size band = tool->frameImageView()->image()->size();
    EXPECT_NEAR(band.width / band.height, 0.75, 0.01) << "the photo's aspect";

    struct Case {
        const char *first, *last;
        bool drawnLast;
    };
    for (const Case& c : {Case{dealImagePart::kWhiteFrame, "first_frame.png", false},
                          Case{"first_frame.png", dealImagePart::kBlackFrame, true}}) {
        SCOPED_TRACE(c.last);
        tool->frame_scroll_view_effect_change(beauty_camera_frame_view::kNoFrame);
        ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->framePending(); }));
        {
            // The drawing ends only after the door's answer has come.
            razoz::test::PoolHold hold;
            tool->frame_scroll_view_effect_change(c.first);
            tool->frame_scroll_view_effect_change(c.last);
            if (!c.drawnLast) {
                ASSERT_TRUE(driver_.pumpUntil([&] { return !tool->framePending(); }));
            }
        }
        ASSERT_TRUE(driver_.pumpUntil([&] {
            return !tool->framePending() && razoz::test::backgroundIdle() && kit::RunLoop::main().pendingWork({}) == 0;
        }));
        EXPECT_EQ(tool->currentKey(), c.last);
        ASSERT_NE(tool->frameImageView()->image(), nullptr);
        EXPECT_EQ(black(), c.drawnLast);
        if (!c.drawnLast) {
            EXPECT_EQ(tool->frameImageView()->image()->pixelWidth(), 60);
        }
    }
    // The tool gone before its drawing ends: the answer finds nothing to touch.
    std::weak_ptr<beauty_camera_frame_view> gone = tool;
    {
        razoz::test::PoolHold hold;
        tool->frame_scroll_view_effect_change(dealImagePart::kWhiteFrame);
        ASSERT_TRUE(driver_.tap(tool->cancelButton().get()));
        tool.reset();
        ASSERT_TRUE(driver_.pumpUntil([&] { return gone.expired(); }));
    }
    backToMain();
    EXPECT_TRUE(driver_.pumpUntil(
        [] { return razoz::test::backgroundIdle() && kit::RunLoop::main().pendingWork({}) == 0; }));
}

TEST_P(PickerTools, FrameTouchesHideTheBarsButNotFromTheStrip) {
    auto tool = open<beauty_camera_frame_view>(BeautyMainViewController::kFrames);
    auto strip = kit::View::make<frame_scroll_view>(kit::Rect{0, 0, 320, 100});
    strip->initWithFrame({}, {}, {}, 0, "");
    tool->init_with_scroll(strip, "beauty_SourcePicture.jpg");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !strip->isBuilding(); }));
    const kit::Point onStrip = strip->convertPointTo({300, 90}, nullptr);
    driver_.window().touchBegan(1, onStrip);
    EXPECT_FALSE(tool->bottomBar()->isHidden());
    driver_.window().touchEnded(1, onStrip);
    const kit::Point top = tool->allView()->convertPointTo({10, 10}, nullptr);
    driver_.window().touchBegan(2, top);
    EXPECT_TRUE(tool->bottomBar()->isHidden());
    EXPECT_TRUE(strip->isHidden());
    driver_.window().touchEnded(2, top);
    EXPECT_FALSE(tool->bottomBar()->isHidden());
}

// --- decorations and stickers

namespace {

class Stickers : public PickerTools {
protected:
    void SetUp() override {
        PickerTools::SetUp();
        tool_ = open<beauty_camera_decorate_view>(BeautyMainViewController::kDecorations);
        ASSERT_NE(tool_, nullptr);
        tool_->pushScroll(nullptr);
        driver_.pump();
    }
    std::shared_ptr<kit::View> place(int w, int h, kit::Point at) {
        auto s = tool_->alloc_decorate(tooltest::RecordingPixels::make(w, h, 120), at);
        driver_.pump();
        return s;
    }
    kit::Point inWindow(kit::Point p) const { return tool_->decorateImageView()->convertPointTo(p, nullptr); }
    std::shared_ptr<beauty_camera_decorate_view> tool_;
};

}  // namespace

TEST_P(Stickers, StickerGeometryAndTheSelectionTable) {
    auto s = place(200, 100, {100, 100});
    ASSERT_NE(s, nullptr);
    expectNear(s->bounds(), {0, 0, 180, 100});
    expectNear(s->subviews()[0]->frame(), {0, 0, 160, 80});
    expectNear(s->subviews()[1]->frame(), {140, 60, 40, 40});
    EXPECT_NEAR(s->frame().width(), 144, 1e-9);
    EXPECT_NEAR(s->frame().height(), 80, 1e-9);
    EXPECT_EQ(tool_->alloc_decorate(nullptr, {1, 1}), nullptr);

    auto other = place(100, 100, {60, 300});
    // No selection: a touch on a sticker selects it (border, handle, slider).
    driver_.window().touchBegan(1, inWindow({100, 100}));
    driver_.window().touchEnded(1, inWindow({100, 100}));
    EXPECT_EQ(tool_->selectedSticker(), s);
    EXPECT_EQ(s->subviews()[0]->layer().borderWidth, 1);
    EXPECT_FALSE(s->subviews()[1]->isHidden());
    EXPECT_FALSE(tool_->opacitySlider()->isHidden());
    // With a selection, a touch on another sticker only ends it; a second touch selects.
    driver_.window().touchBegan(2, inWindow({60, 300}));
    driver_.window().touchEnded(2, inWindow({60, 300}));
    EXPECT_EQ(tool_->selectedSticker(), nullptr);
    EXPECT_FALSE(tool_->selectionOn());
    EXPECT_EQ(s->subviews()[0]->layer().borderWidth, 0);
    driver_.window().touchBegan(3, inWindow({60, 300}));
    driver_.window().touchMoved(3, inWindow({70, 320}));
    driver_.window().touchEnded(3, inWindow({70, 320}));
    EXPECT_EQ(tool_->selectedSticker(), other);
    EXPECT_EQ(other->center(), (kit::Point{70, 320}));
    // The slider fades the selected sticker's picture only.
    tool_->opacitySlider()->set_slider_value(0.3f);
    tool_->sliderChange();
    EXPECT_NEAR(other->subviews()[0]->alpha(), 0.3, 1e-6);
    EXPECT_NEAR(other->subviews()[1]->alpha(), 1, 1e-9);
    // The garbage button deletes it and forgets its handle; once more does nothing.
    tool_->garbageButton()->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    EXPECT_EQ(other->parent(), nullptr);
    EXPECT_EQ(tool_->focusedHandle(), nullptr);
    EXPECT_EQ(tool_->decorateArray().size(), 1u);
    tool_->delete_current_decorate();
    EXPECT_EQ(tool_->decorateArray().size(), 1u);
}

TEST_P(Stickers, TwoFingersAndTheHandleScaleAndTurn) {
    auto s = place(200, 100, {150, 150});
    tool_->set_decorate_focus(s);
    const kit::AffineTransform start = s->transform();
    // Both fingers in one step, then the same as two single moves: 1.2 either way, no turn,
    // the centre where it was.
    EXPECT_TRUE(tool_->twoFingerStep({100, 100}, {200, 200}, {90, 90}, {210, 210}));
    EXPECT_NEAR(s->transform().a / start.a, 1.2, 1e-9);
    EXPECT_NEAR(s->transform().b, 0, 1e-9);
    EXPECT_EQ(s->center(), (kit::Point{150, 150}));
    EXPECT_NEAR(s->subviews()[1]->transform().a, 1 / 1.2, 1e-9);
    s->setTransform(start);
    s->subviews()[1]->setTransform({});
    driver_.window().touchBegan(1, inWindow({130, 140}));
    driver_.window().touchBegan(2, inWindow({170, 160}));
    driver_.window().touchMoved(1, inWindow({120, 135}));
    driver_.window().touchMoved(2, inWindow({180, 165}));
    driver_.window().touchEnded(1, inWindow({120, 135}));
    driver_.window().touchEnded(2, inWindow({180, 165}));
    EXPECT_NEAR(s->transform().a / start.a, 1.5, 1e-9);
    EXPECT_NEAR(s->center().x, 150, 1e-9);

    // Ignored steps: a level or upright finger line, a turn above 0.5, NaN.
    const kit::AffineTransform before = s->transform();
    struct Ignored {
        kit::Point q0, q1, p0, p1;
    };
    for (const Ignored& i : {Ignored{{100, 100}, {200, 100}, {90, 100}, {210, 100}},
                             Ignored{{100, 100}, {100, 200}, {100, 90}, {100, 210}},
                             Ignored{{100, 100}, {200, 110}, {100, 100}, {120, 200}},
                             Ignored{{100, 100}, {100, 100}, {90, 90}, {210, 210}},
                             Ignored{{NAN, 100}, {200, 200}, {90, 90}, {210, 210}}}) {
        EXPECT_FALSE(tool_->twoFingerStep(i.q0, i.q1, i.p0, i.p1));
        EXPECT_EQ(s->transform(), before);
    }
    // The handle: a step of ratio 2.5 is ignored, one of 1.25 straight out applies.
    const kit::Point c = s->center();
    EXPECT_FALSE(tool_->handleStep({c.x + 40, c.y + 40}, {c.x + 100, c.y + 100}));
    EXPECT_EQ(s->transform(), before);
    EXPECT_TRUE(tool_->handleStep({c.x + 40, c.y + 40}, {c.x + 50, c.y + 50}));
    EXPECT_NEAR(s->transform().a / before.a, 1.25, 1e-9);
    EXPECT_EQ(s->center(), c);
    EXPECT_FALSE(tool_->handleStep({c.x, c.y + 40}, {c.x + 10, c.y + 40}));  // finger above the centre
}

TEST_P(Stickers, OneSizeCorrectionPerStep) {
    auto s = place(100, 100, {150, 150});
    tool_->set_decorate_focus(s);
    s->setTransform({});
    s->setBounds({0, 0, 60, 80});
    // Shrinks the box to 30 x 40: the width rule makes it 40 wide.
    EXPECT_TRUE(tool_->twoFingerStep({100, 100}, {200, 200}, {125, 125}, {175, 175}));
    EXPECT_NEAR(s->frame().width(), 40, 1e-6);
    EXPECT_NEAR(s->frame().height(), 40 * 80 / 60.0, 1e-6);
    EXPECT_NEAR(s->subviews()[1]->transform().a, 2 * 0.75, 1e-9);
    // A huge step: the width rule alone brings it back, the height stays over.
    EXPECT_TRUE(tool_->twoFingerStep({100, 100}, {101, 101}, {0, 0}, {1000, 1000}));
    EXPECT_NEAR(s->frame().width(), 600, 1e-6);
    EXPECT_NEAR(s->frame().height(), 800, 1e-4);
}

TEST_P(Stickers, ChoicesSureAndCancelAgainstTheKeptStickers) {
    // A chosen decoration without a "big_" picture places nothing but is still the key.
    tool_->decorate_scroll_view_effect_change("smoke_missing.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool_->stickerPending(); }));
    EXPECT_TRUE(tool_->decorateArray().empty());
    EXPECT_EQ(tool_->currentKey(), "smoke_missing.png");
    putMaterial("big_smoke1.png", tooltest::RecordingPixels::make(200, 100, 70));
    tool_->decorate_scroll_view_effect_change("smoke1.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool_->stickerPending(); }));
    ASSERT_EQ(tool_->decorateArray().size(), 1u);
    EXPECT_EQ(tool_->selectedSticker(), tool_->decorateArray()[0]);
    EXPECT_EQ(tool_->decorateArray()[0]->center(), tool_->decorateImageView()->center());
    ASSERT_TRUE(driver_.tap(tool_->confirmButton().get()));
    backToMain();
    EXPECT_EQ(editor_->return_effectArry()[3], "smoke1.png");
    ASSERT_EQ(editor_->ReturnDecorateImageView().size(), 1u);
    auto kept = editor_->ReturnDecorateImageView()[0];

    // Back in: the kept sticker returns unfocused, the panel stays down; faded and deleted
    // in a cancelled visit, it comes back at full opacity.
    tool_ = open<beauty_camera_decorate_view>(BeautyMainViewController::kDecorations);
    EXPECT_EQ(tool_->decorateArray().size(), 1u);
    EXPECT_TRUE(kept->subviews()[1]->isHidden());
    EXPECT_EQ(tool_->kind(), "");
    tool_->set_decorate_focus(kept);
    tool_->opacitySlider()->set_slider_value(0.2f);
    tool_->sliderChange();
    tool_->decorate_scroll_view_effect_change("beauty_noframe.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool_->stickerPending(); }));
    EXPECT_TRUE(tool_->decorateArray().empty());
    ASSERT_TRUE(driver_.tap(tool_->cancelButton().get()));
    backToMain();
    EXPECT_EQ(editor_->return_effectArry()[3], "smoke1.png");
    EXPECT_NEAR(kept->subviews()[0]->alpha(), 1, 1e-9);
    tool_ = open<beauty_camera_decorate_view>(BeautyMainViewController::kDecorations);
    EXPECT_EQ(tool_->decorateArray().size(), 1u);

    // The no-decoration cell, then sure: the key and an empty kept list.
    tool_->decorate_scroll_view_effect_change("beauty_noframe.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool_->stickerPending(); }));
    ASSERT_TRUE(driver_.tap(tool_->confirmButton().get()));
    backToMain();
    EXPECT_EQ(editor_->return_effectArry()[3], "beauty_noframe.png");
    EXPECT_TRUE(editor_->ReturnDecorateImageView().empty());
}

TEST_P(Stickers, AStickerStillDecodingGivesWayToNoDecoration) {
    putMaterial("big_smoke1.png", tooltest::RecordingPixels::make(200, 100, 70));
    tool_->decorate_scroll_view_effect_change("smoke1.png");
    EXPECT_TRUE(tool_->stickerPending());
    EXPECT_TRUE(tool_->decorateArray().empty()) << "decoded in the tap";
    tool_->decorate_scroll_view_effect_change("beauty_noframe.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return !tool_->stickerPending(); }));
    EXPECT_TRUE(tool_->decorateArray().empty());
    EXPECT_EQ(tool_->currentKey(), "beauty_noframe.png");
}

TEST_P(Stickers, KindsPanelAndPageDots) {
    EXPECT_EQ(tool_->kind(), "smoke");  // chosen at entry: nothing was kept
    auto grid = kit::View::make<special_decorate>(kit::Rect{0, 50, 320, kit::Screen::mainScreen().bounds().height() - 150});
    scroll_view_base::PlaceMap pos;
    scroll_view_base::TextMap names, flags;
    const int slots = special_decorate::slotsPerPage() + 1;
    for (int i = 0; i < slots - 2; ++i) {
        const std::string key = "d" + std::to_string(100 + i) + ".png";
        putMaterial(key, tooltest::RecordingPixels::make(8, 8, 50));
        pos[key] = i;
        flags[key] = "0";
    }
    grid->initWithFrame(pos, names, flags, 0, "");
    grid->setStripDelegate(tool_);
    tool_->popScroll(grid);
    driver_.pump();
    EXPECT_NEAR(tool_->panel()->frame().y(), 0, 1e-9);
    // The worker's cells in: two pages, two dots, the first one current.
    ASSERT_TRUE(driver_.pumpUntil([&] { return !grid->isBuilding(); }));
    // refreshScrollPage reads the screen's own strip.
    EXPECT_EQ(tool_->pageControl()->numberOfPages(), 0);
    tool_->smoke(nullptr);
    EXPECT_EQ(tool_->kindButton(1)->imageForState(kit::ControlStates::Normal), kit::Image::named("senior_left_over.png"));
    tool_->updatePageControl(int(grid->contentSize().width / 320), 0);
    EXPECT_EQ(tool_->pageControl()->numberOfPages(), 2);
    EXPECT_EQ(tool_->pageControl()->currentPage(), 0);
    // Swiping does not change the remembered page.
    grid->setContentOffset({320, 0});
    tool_->scrollViewDidEndDecelerating(grid.get());
    EXPECT_EQ(tool_->pageControl()->currentPage(), 1);
    EXPECT_EQ(tool_->rememberedPage("smoke"), 0);
    tool_->pushScroll(nullptr);
    driver_.pump();
    EXPECT_NEAR(tool_->panel()->frame().y(), kit::Screen::mainScreen().bounds().height(), 1e-9);
    EXPECT_EQ(tool_->kindButton(4)->imageForState(kit::ControlStates::Normal), kit::Image::named("senior_right.png"));
}

INSTANTIATE_TEST_SUITE_P(BothScreens, PickerTools, testing::Bool());
INSTANTIATE_TEST_SUITE_P(BothScreens, Stickers, testing::Bool());
