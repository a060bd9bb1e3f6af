// The editor hub and its main screen: working images, entries, screen switching, layout,
// saved positions, back confirmation, the tool bar's offset and turning.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainView.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/VirualOpertator.h"
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "tests/beauty_view/EditorSetUp.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/PoolHold.h"
#include "tests/support/ui/ScreenDriver.h"

using layout = vexa_camera_rotation_deal_process;
using pipelinetest::photo;

namespace {

const std::string kNone = dealImagePart::kNoEffect;

// Stands in as the navigation root and counts pintuViewCallBack calls, so the back tests can check
// that the editor reported exactly once on leaving.
struct Opener : kit::ViewController, PintuViewCallBackDelegate {
    int callBacks = 0;
    void pintuViewCallBack() override { ++callBacks; }
};

// Layout produces fractional values such as 426.666667, so rects are compared field by field
// within 1e-3 instead of exactly.
void expectNear(kit::Rect a, kit::Rect b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-3);
    EXPECT_NEAR(a.y(), b.y(), 1e-3);
    EXPECT_NEAR(a.width(), b.width(), 1e-3);
    EXPECT_NEAR(a.height(), b.height(), 1e-3);
}

}  // namespace

// Each test gets an editor pushed without animation onto a navigation stack rooted at an Opener,
// on a 320 x 480 screen, and the test body starts only once the editor's setup has run.
class EditorHub : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        // The override must be set before the editor is built because screen fitting and bar
        // placement read the screen size; TearDown clears it.
        kit::Screen::setOverrideSize(kit::Size{320, 480});
        opener_ = std::make_shared<Opener>();
        nav_ = driver_.showInNavigation(opener_);
        std::string setUp;
        // mark fills a token that ran() reports on; pumping until then means the editor's views
        // exist before the test body touches them.
        ASSERT_TRUE(editorsetup::mark(setUp));
        editor_ = BeautyMainViewController::create();
        // The delegate is set before the push, so the callback on leaving reaches the Opener.
        editor_->setCallBackDelegate(opener_);
        nav_->pushViewController(editor_, false);
        ASSERT_TRUE(driver_.pumpUntil([&] { return editorsetup::ran(setUp); }));
    }
    void TearDown() override {
        // Jobs are settled before the screen override is cleared, so they finish under the size
        // they started with.
        settle();
        kit::Screen::setOverrideSize(std::nullopt);
        PipelineTest::TearDown();
    }
    // Lets every processing job end (its overlay comes down).
    void settle() {
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.findByText(dealImagePart::kProgressText) == nullptr; }));
    }
    // Dereferences without a check: only valid while the main screen is showing, since unknown
    // screen numbers leave mainScreen null.
    BeautyMainView& main() { return *editor_->mainScreen(); }

    razoz::test::ScreenDriver driver_;
    std::shared_ptr<Opener> opener_;
    std::shared_ptr<kit::NavigationController> nav_;
    std::shared_ptr<BeautyMainViewController> editor_;
};

// The working image table holds at most two entries: entry 0 is the source and entry 1 the
// processed one, which get_image_from_iphoneView reads as the last entry held.
TEST_F(EditorHub, WorkingImageTable) {
    auto a = photo(4, 3), b = photo(3, 4), c = photo(2, 2), origin = photo(5, 5);
    EXPECT_EQ(editor_->getsourceImage(), nullptr);
    EXPECT_EQ(editor_->get_image_from_iphoneView(), nullptr);
    editor_->resetVirualImage();  // no origin: nothing
    EXPECT_EQ(editor_->returnSourceImageCount(), 0);

    // From empty, the first AtOne call fills both slots with the same image, so the count jumps
    // from 0 to 2.
    editor_->replaceSourceImageAtOne(a);  // none held: twice
    EXPECT_EQ(editor_->returnSourceImageCount(), 2);
    EXPECT_EQ(editor_->getsourceImage(), a);
    EXPECT_EQ(editor_->return_source_img_at_one(), a);

    auto one = BeautyMainViewController::create();
    // replaceSourceImage on an empty table adds only entry 0, so entry 1 reads null while the last
    // entry is a.
    one->replaceSourceImage(a);
    EXPECT_EQ(one->return_source_img_at_one(), nullptr);
    EXPECT_EQ(one->get_image_from_iphoneView(), a);
    one->replaceSourceImageAtOne(b);  // one held: appended
    EXPECT_EQ(one->returnSourceImageCount(), 2);
    one->replaceSourceImageAtOne(c);  // two held: entry 1 only
    EXPECT_EQ(one->getsourceImage(), a);
    EXPECT_EQ(one->get_image_from_iphoneView(), c);
    one->replaceSourceImage(b);
    EXPECT_EQ(one->getsourceImage(), b);
    EXPECT_EQ(one->return_source_img_at_one(), c);

    // replaceImageOfArray both writes entry 1 and sets the origin image, which resetVirualImage
    // later copies into both entries.
    one->replaceImageOfArray(origin);  // replaces entry 1 and becomes the origin
    EXPECT_EQ(one->return_source_img_at_one(), origin);
    EXPECT_EQ(one->originImage(), origin);
    one->replaceSourceImage(a);
    one->replaceSourceImageAtOne(c);
    one->resetVirualImage();  // two held: both become the origin
    EXPECT_EQ(one->getsourceImage(), origin);
    EXPECT_EQ(one->return_source_img_at_one(), origin);
}

// The start state is one smart colour in slot 0 with the other three slots empty, a single special
// alpha of 1, and no saved positions.
TEST_F(EditorHub, StartStateAndBlurParameterList) {
    EXPECT_EQ(editor_->return_effectArry(), (std::vector<std::string>{"beauty_smart.jpg", kNone, kNone, kNone}));
    EXPECT_EQ(editor_->ReturnSeniorValueArray(), (std::vector<float>{0, 0, 0, 23, 0}));
    EXPECT_EQ(editor_->get_special_alpha(), std::vector<float>{1.0f});
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kCreated);
    EXPECT_EQ(editor_->get_senior_xy_transform(), nullptr);

    // Setting an empty list or null is ignored and the earlier list stays; only
    // SetViuralParamArryNull clears it.
    auto list = std::make_shared<std::vector<kit::ValueDict>>(1);
    editor_->SetViuralParamArry(list);
    editor_->SetViuralParamArry(std::make_shared<std::vector<kit::ValueDict>>());  // empty: kept
    editor_->SetViuralParamArry(nullptr);
    EXPECT_EQ(editor_->ReturnVirualParamArry(), list);
    editor_->SetViuralParamArryNull();
    EXPECT_EQ(editor_->ReturnVirualParamArry(), nullptr);
}

// Floats are truncated toward zero: -12.9, 5.5, 7.9 and 23.7 become -12, 5, 7 and 23. The job
// passes entries 0, 1, 3 and 2 in that order, and the last value 0.35 stays a float.
TEST_F(EditorHub, JobsTakeTruncatedValuesInTheJobsOrder) {
    auto& v = editor_->ReturnSeniorValueArray();
    v = {-12.9f, 5.5f, 7.9f, 23.7f, 0.35f};
    auto direct = deal_image_with_param::init_with_img(photo(4, 4), -12, 5, 23, 7, 1.0f, 0.35f,
                                                       &editor_->return_effectArry(), {}, 1);
    auto job = editor_->makePhotoJob(photo(4, 4), {}, 1);
    // The tone step shows the argument order: the same bytes as the job made by hand.
    auto p = photo(6, 5);
    EXPECT_TRUE(pipelinetest::sameBytes(job->toneStep(p), direct->toneStep(p)));
    // Swapping the third and fourth integers changes the tone output, so the match above really
    // does fix the argument order.
    auto swapped = deal_image_with_param::init_with_img(photo(4, 4), -12, 5, 7, 23, 1.0f, 0.35f,
                                                        &editor_->return_effectArry(), {}, 1);
    EXPECT_FALSE(pipelinetest::sameBytes(job->toneStep(p), swapped->toneStep(p)));
}

// fromBili shows the main screen, sets type 1, keeps the photo as origin and starts a job; the
// progress overlay shows it is running.
TEST_F(EditorHub, FromBiliProcessesOnTheFirstShowingOnly) {
    auto p = photo(64, 48);
    editor_->fromBili(p);
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kMainScreen);
    EXPECT_EQ(editor_->get_deal_image_type(), 1);
    EXPECT_EQ(editor_->originImage(), p);
    EXPECT_NE(driver_.findByText(dealImagePart::kProgressText), nullptr);
    settle();
    // The result came back as the second working image and shows on the photo layer.
    ASSERT_EQ(editor_->returnSourceImageCount(), 2);
    EXPECT_EQ(main().uiimageView()->image(), editor_->return_source_img_at_one());
    EXPECT_NE(editor_->return_source_img_at_one(), p);

    // Leaving for a tool and coming back shows no overlay, so the photo is processed only on the
    // first showing of the main screen.
    editor_->createView(BeautyMainViewController::kColours);
    editor_->createView(BeautyMainViewController::kMainScreen);
    EXPECT_EQ(driver_.findByText(dealImagePart::kProgressText), nullptr);
}

// Two image subviews make a spliced collage: it is flagged, type 3 is kept, no job starts and six
// tools are disabled, leaving only the frame tool.
TEST_F(EditorHub, SplicedCollageNeverProcessesAndRefusesTools) {
    auto collage = kit::View::make<kit::View>(kit::Rect{0, 0, 200, 300});
    collage->addSubview(kit::View::make<kit::ImageView>(photo(20, 30)));
    collage->addSubview(kit::View::make<kit::ImageView>(photo(20, 30)));
    editor_->replaceSourceImage(photo(20, 30));
    editor_->fromPintu(collage, 77, 3);
    EXPECT_TRUE(editor_->return_flag_is_pinjie());
    EXPECT_EQ(editor_->get_deal_image_type(), 3);
    EXPECT_EQ(driver_.findByText(dealImagePart::kProgressText), nullptr);
    // Several photos: the working images stay as they were.
    EXPECT_EQ(editor_->returnSourceImageCount(), 1);
    EXPECT_EQ(editor_->collagePhotos().size(), 2u);
    EXPECT_TRUE(main().rotationButton()->isHidden());
    for (int tag : {BeautyMainView::kToneTag, BeautyMainView::kLightTag, BeautyMainView::kSharpenTag,
                    BeautyMainView::kBlurTag, BeautyMainView::kDecorateTag, BeautyMainView::kColourTag}) {
        EXPECT_FALSE(main().toolButton(tag)->isEnabled()) << tag;
    }
    EXPECT_TRUE(main().toolButton(BeautyMainView::kFrameTag)->isEnabled());
    // The colour action answers a splice with an alert and stays on the main screen, while the
    // frame action still switches.
    main().pressedColor();
    ASSERT_NE(driver_.alert(), nullptr);
    EXPECT_EQ(driver_.alert()->message(), "该模式不支持颜色");
    driver_.pressAlertButton("确定");
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kMainScreen);
    main().pressedFrame();
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kFrames);
}

// With a single image subview the collage is not a splice: its photo becomes source and origin,
// and the stack takes the collage's 300 x 400 bounds.
TEST_F(EditorHub, OnePhotoCollageReplacesTheWorkingImages) {
    auto p = photo(30, 40);
    auto collage = kit::View::make<kit::View>(kit::Rect{0, 0, 300, 400});
    collage->addSubview(kit::View::make<kit::ImageView>(p));
    editor_->fromPintu(collage, 0, 1);
    EXPECT_FALSE(editor_->return_flag_is_pinjie());
    EXPECT_EQ(editor_->getsourceImage(), p);
    EXPECT_EQ(editor_->originImage(), p);
    EXPECT_TRUE(editor_->collagePhotos().empty());
    expectNear(main().allView()->bounds(), {0, 0, 300, 400});
}

// Each known number replaces the editor's only subview with its screen's view and records the
// number; 2017 and 2018 have no label to look for.
TEST_F(EditorHub, CreateViewPerNumber) {
    editor_->replaceSourceImage(photo(40, 30));
    struct Row {
        int number;
        const char* shows;
    };
    for (const Row& row : {Row{2012, "模糊:"}, Row{2013, "明暗"}, Row{2014, "饱和"}, Row{2015, "不锐化"},
                           Row{2017, nullptr}, Row{2018, nullptr}, Row{2023, "烟雾"}, Row{9997, "保存与分享"}}) {
        SCOPED_TRACE(row.number);
        editor_->createView(row.number);
        EXPECT_EQ(editor_->getTraveView(), row.number);
        ASSERT_EQ(editor_->view()->subviews().size(), 1u);
        EXPECT_EQ(editor_->view()->subviews()[0], editor_->currentScreen()->view());
        if (row.shows) {
            EXPECT_NE(driver_.findByText(row.shows), nullptr);
        }
    }
    // Unknown numbers clear the subviews and drop the main screen, but they leave the recorded
    // number at 9997, the last known one shown.
    for (int unknown : {2016, 2019, 2022, 9998}) {
        editor_->createView(unknown);
        EXPECT_TRUE(editor_->view()->subviews().empty());
        EXPECT_EQ(editor_->getTraveView(), 9997);
        EXPECT_EQ(editor_->mainScreen(), nullptr);
    }
}

// Opening blur writes the working image to the pre-blur file. When that file already exists, the
// screen shows its contents, here 8 x 6, instead of the working image.
TEST_F(EditorHub, BlurToolShowsTheStoredPhotoBeforeBlur) {
    auto working = photo(40, 30), stored = photo(8, 6);
    editor_->replaceSourceImage(working);
    editor_->createView(BeautyMainViewController::kBlur);
    const std::string pre = layout::tmpFile(BeautyMainViewController::kPreBlurFile);
    auto written = kit::Image::fromFile(pre);
    EXPECT_TRUE(pipelinetest::sameBytes(written, working));
    ASSERT_TRUE(kit::writePngFile(stored, pre));
    editor_->createView(BeautyMainViewController::kBlur);
    auto* blur = dynamic_cast<VirualOpertator*>(editor_->currentScreen().get());
    ASSERT_NE(blur, nullptr);
    EXPECT_TRUE(pipelinetest::sameBytes(blur->photo(), stored));
    // removeViuralimagefromdisk deletes the pre-blur file, so the next blur opening writes it
    // afresh.
    editor_->removeViuralimagefromdisk();
    EXPECT_FALSE(kit::files::exists(pre));
}

// The weak pointers show that the tool and the main screen are each released by the switch their
// own button starts, and nothing runs on them afterwards.
TEST_F(EditorHub, ToolConfirmReturnsAndOutlivesItsOwnSwitch) {
    editor_->replaceSourceImage(photo(40, 30));
    editor_->createView(BeautyMainViewController::kColours);
    std::weak_ptr<kit::ViewController> tool = editor_->currentScreen();
    auto* colours = dynamic_cast<vexa_camera_beauaty_base_view*>(editor_->currentScreen().get());
    ASSERT_NE(colours, nullptr);
    ASSERT_TRUE(driver_.tap(colours->confirmButton().get()));
    ASSERT_TRUE(driver_.pumpUntil([&] { return editor_->getTraveView() == BeautyMainViewController::kMainScreen; }));
    EXPECT_TRUE(tool.expired());
    // The main screen's own tool action replaces it the same way.
    std::weak_ptr<BeautyMainView> screen = editor_->mainScreen();
    ASSERT_TRUE(driver_.tap(main().toolButton(BeautyMainView::kFrameTag)));
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kFrames);
    EXPECT_TRUE(screen.expired());
}

// screenFit at width 320: ratios near 3:4 (0.75, 0.66) become 320 x 426.67, and 9:16 (640 x 1136)
// becomes 240 x 426.67. Wide shapes keep width 320 (1000 x 300 gives 96 high), other tall ones are
// capped at 448 high (300 x 1000 gives 448 x 0.3 = 134.4), and a zero width passes through.
TEST(EditorLayout, FitAndPlacementTables) {
    struct Fit {
        kit::Size photo;
        kit::Size screen;
    };
    for (const Fit& f : {Fit{{640, 853}, {320, 426.666667}}, Fit{{480, 640}, {320, 426.666667}},
                         Fit{{660, 1000}, {320, 426.666667}},  // 0.66 is 3:4, not 9:16
                         Fit{{500, 500}, {320, 320}}, Fit{{640, 480}, {320, 240}}, Fit{{1600, 900}, {320, 180}},
                         Fit{{640, 1136}, {240, 426.66666}}, Fit{{1000, 300}, {320, 96}},
                         Fit{{300, 1000}, {134.4, 448}}, Fit{{200, 500}, {179.2, 448}}, Fit{{0, 50}, {0, 50}}}) {
        SCOPED_TRACE(testing::Message() << f.photo.width << "x" << f.photo.height);
        const kit::Size s = layout::screenFit(f.photo, 320);
        EXPECT_NEAR(s.width, f.screen.width, 1e-3);
        EXPECT_NEAR(s.height, f.screen.height, 1e-3);
    }
    // The blur screen's variant.
    const kit::Size blur = layout::fitSize({720, 1280}, 320, 448, {216.5625, 385});
    EXPECT_EQ(blur, (kit::Size{216.5625, 385}));

    struct Place {
        kit::Size stack;
        bool fourInch;
        kit::Point origin;
    };
    auto screen = kit::View::make<kit::View>(kit::Rect{0, 0, 320, 480});
    // The stack is centred horizontally, e.g. (320 - 300) / 2 = 10. A 426.67-high stack sits at y
    // 0 unless fourInch, which centres it at (480 - 426.67) / 2 = 26.67; the 400- and 240-high
    // stacks are centred at 40 and 120.
    for (const Place& p : {Place{{320, 426.666667}, false, {0, 0}}, Place{{320, 426.666667}, true, {0, 26.6666665}},
                           Place{{300, 400}, false, {10, 40}}, Place{{240, 426.66666}, false, {40, 0}},
                           Place{{320, 240}, false, {0, 120}}}) {
        auto stack = kit::View::make<kit::View>(kit::Rect{5, 5, p.stack.width, p.stack.height});
        layout::placeStack(*stack, *screen, p.fourInch);
        expectNear(stack->frame(), {p.origin.x, p.origin.y, p.stack.width, p.stack.height});
    }
    // A square gives no ratio name, while 30 x 40 and 90 x 160 are named 3_4 and 9_16.
    EXPECT_EQ(layout::get_heka_img_rate(pipelinetest::photo(4, 4)), std::nullopt);
    EXPECT_EQ(layout::get_heka_img_rate(pipelinetest::photo(30, 40)), "3_4");
    EXPECT_EQ(layout::get_heka_img_rate(pipelinetest::photo(90, 160)), "9_16");
}

// The bar's y is the screen height less 55: 480 - 55 = 425 and 568 - 55 = 513, read again after
// the main screen is rebuilt.
TEST_F(EditorHub, ToolBarSitsByTheScreenMode) {
    editor_->fromBili(photo(40, 30));
    EXPECT_EQ(main().bottomImgView()->frame().y(), 425);
    settle();
    kit::Screen::setOverrideSize(kit::Size{320, 568});
    editor_->createView(BeautyMainViewController::kMainScreen);
    EXPECT_EQ(main().bottomImgView()->frame().y(), 513);
}

TEST_F(EditorHub, SavedPositionsOfAScaledTurnedLayerComeBack) {
    editor_->fromBili(photo(64, 48));
    settle();
    auto turned = kit::AffineTransform::rotation(0.5).scaled(2, 2);
    main().uiimageView()->setTransform(turned);
    main().uiimageView()->setCenter({150, 130});
    const kit::Rect photoFrame = main().uiimageView()->frame();
    const kit::Rect stackFrame = main().allView()->frame();
    // A tool opens with the positions saved; the next main screen puts them back.
    main().pressedDecorate();
    ASSERT_NE(editor_->get_senior_xy_transform(), nullptr);
    editor_->createView(BeautyMainViewController::kMainScreen);
    EXPECT_EQ(main().uiimageView()->transform(), turned);
    expectNear(main().uiimageView()->frame(), photoFrame);
    expectNear(main().allView()->frame(), stackFrame);
    EXPECT_TRUE(main().allView()->clipsToBounds());
    EXPECT_EQ(main().frameImageView()->tag(), layout::kFrameLayerTag);
}

// These three keys alone are not enough for restoreStack: it returns false and leaves the
// container frame and the photo transform as they were.
TEST_F(EditorHub, MissingPositionLeavesTheStackAlone) {
    auto container = kit::View::make<kit::View>(kit::Rect{0, 0, 100, 100});
    auto photoLayer = kit::View::make<kit::ImageView>(kit::Rect{0, 0, 100, 100});
    auto frameLayer = kit::View::make<kit::ImageView>(kit::Rect{0, 0, 100, 100});
    auto decorate = kit::View::make<kit::ImageView>(kit::Rect{0, 0, 100, 100});
    layout::Positions positions;
    for (const char* key : {"top", "image", "frame"}) {
        positions[key] = std::make_shared<const decorate_xy_tran>(kit::Point{7, 7}, kit::AffineTransform::scale(3, 3),
                                                                  kit::Rect{1, 1, 2, 2});
    }
    EXPECT_FALSE(layout::restoreStack(positions, *container, *photoLayer, *frameLayer, *decorate));
    EXPECT_EQ(container->frame(), (kit::Rect{0, 0, 100, 100}));
    EXPECT_TRUE(photoLayer->transform().isIdentity());
}

TEST_F(EditorHub, DecorationsComeBackWithHandlesHidden) {
    auto decoration = kit::View::make<kit::View>(kit::Rect{0, 0, 40, 40});
    auto handle = kit::View::make<kit::View>(kit::Rect{0, 0, 10, 10});
    handle->setTag(layout::kDecorationHandleTag);
    auto art = kit::View::make<kit::View>(kit::Rect{0, 0, 40, 40});
    art->layer().borderColor = kit::Color::red();
    decoration->addSubview(handle);
    decoration->addSubview(art);
    decoration->setCenter({60, 70});
    decoration->setTransform(kit::AffineTransform::rotation(1));
    // Saved decorations come back on the decorate layer of the next main screen at their old
    // centre, with tagged handles hidden and borders cleared.
    editor_->save_xy_transform_with_decorate_array({decoration});
    editor_->fromBili(photo(64, 48));
    settle();
    main().pressedFrame();
    editor_->createView(BeautyMainViewController::kMainScreen);
    EXPECT_EQ(decoration->parent(), main().decorateImageView().get());
    EXPECT_EQ(decoration->center(), (kit::Point{60, 70}));
    EXPECT_TRUE(handle->isHidden());
    EXPECT_EQ(art->layer().borderColor, kit::Color::clear());
}

// Slot 0 holds the smart colour from the start state, so back asks first: cancel stays on the
// editor, and confirm pops to the Opener and calls it once.
TEST_F(EditorHub, BackAsksOnlyWhenColourOrFrameIsSet) {
    editor_->fromBili(photo(40, 30));
    settle();
    // The start state has the smart colour: edited.
    main().pressedPhoto();
    ASSERT_NE(driver_.alert(), nullptr);
    EXPECT_EQ(driver_.alert()->title(), "提示");
    EXPECT_EQ(driver_.alert()->message(), "正在编辑的内容将会丢失\n是否继续？");
    driver_.pressAlertButton("取消");
    EXPECT_EQ(nav_->topViewController(), editor_);
    main().pressedPhoto();
    driver_.pressAlertButton("确认");
    EXPECT_EQ(nav_->topViewController(), opener_);
    EXPECT_EQ(opener_->callBacks, 1);
}

// A special in slot 1 and a decoration in slot 3 count as edited for isSourcePicture, yet back
// leaves without an alert.
TEST_F(EditorHub, BackLeavesAtOnceWithOnlySpecialOrDecorationSet) {
    editor_->fromBili(photo(40, 30));
    settle();
    auto& slots = editor_->return_effectArry();
    slots = {kNone, "beauty_LomoFi.jpg", kNone, "some_decoration.png"};
    EXPECT_FALSE(main().isSourcePicture());
    main().pressedPhoto();
    EXPECT_EQ(driver_.alert(), nullptr);
    EXPECT_EQ(nav_->topViewController(), opener_);
    EXPECT_EQ(opener_->callBacks, 1);
}

// The strip's offset is captured on touch down (pressedDown), not when the tool opens, and that
// value is restored when the main screen returns.
TEST_F(EditorHub, ToolBarOffsetIsKeptFromTheTouchDown) {
    editor_->fromBili(photo(40, 30));
    settle();
    main().buttonStrip()->setContentOffset({120, 0});
    main().pressedDown();
    main().buttonStrip()->setContentOffset({0, 0});  // scrolled elsewhere before the tool opens
    main().pressedFrame();
    auto* frames = dynamic_cast<vexa_camera_beauaty_base_view*>(editor_->currentScreen().get());
    ASSERT_NE(frames, nullptr);
    // A touch down on the confirm button is enough to bring the main screen back.
    frames->confirmButton()->sendActionsForControlEvents(kit::ControlEvent::TouchDown);
    ASSERT_TRUE(driver_.pumpUntil([&] { return editor_->getTraveView() == BeautyMainViewController::kMainScreen; }));
    EXPECT_EQ(main().buttonStrip()->contentOffset(), (kit::Point{120, 0}));
}

// Turning 64 x 48 gives 48 x 64, a 3:4 shape, so the photo layer refits to 320 x 426.67 around the
// same centre. A single-aspect frame leaves the frame layer's frame unchanged.
TEST_F(EditorHub, RotateWithAOneAspectFrameKeepsThePhotosCentre) {
    editor_->fromBili(photo(64, 48));
    settle();
    editor_->set_more_rate_frame_flag(false);
    main().frameImageView()->setImage(photo(64, 48));
    const kit::Point centre = main().uiimageView()->center();
    const kit::Rect frameLayer = main().frameImageView()->frame();
    main().rotate();
    EXPECT_EQ(editor_->getsourceImage()->size(), (kit::Size{48, 64}));
    EXPECT_EQ(main().uiimageView()->center(), centre);
    EXPECT_NEAR(main().uiimageView()->frame().width(), 320, 1e-3);
    EXPECT_NEAR(main().uiimageView()->frame().height(), 426.666667, 1e-3);
    EXPECT_EQ(main().frameImageView()->frame(), frameLayer);
    settle();
    // Reprocessed: the result is the second working image, turned as well.
    EXPECT_EQ(editor_->return_source_img_at_one()->size(), (kit::Size{48, 64}));
}

// The black frame has several aspects, so turning redraws it on a worker; before turning, the 64 x
// 48 stack is 320 x 240.
TEST_F(EditorHub, RotateWithASeveralAspectFrameRefitsTheFrame) {
    editor_->return_effectArry()[2] = dealImagePart::kBlackFrame;
    ASSERT_TRUE(dealImagePart::isMultipleFrame(dealImagePart::kBlackFrame));
    editor_->fromBili(photo(64, 48));
    settle();
    ASSERT_TRUE(driver_.pumpUntil([&] { return main().frameImageView()->image() != nullptr; }));
    EXPECT_NEAR(main().allView()->frame().height(), 240, 1e-3);
    {
        // The frame is drawn on a worker: while every worker is busy the stack keeps the old one.
        razoz::test::PoolHold hold;
        main().rotate();
        driver_.pump();
        auto frame = main().frameImageView()->image();
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(frame->size().width, frame->size().height) << "drawn on the main thread";
    }
    // The stack is refitted when it arrives.
    ASSERT_TRUE(driver_.pumpUntil([&] {
        auto frame = main().frameImageView()->image();
        return frame && frame->size().width < frame->size().height;
    }));
    const kit::Size f = main().frameImageView()->image()->size();
    // The arrived frame is 3:4, and the stack refits to 320 x 426.67 with the photo and frame
    // layers sharing one frame.
    EXPECT_NEAR(f.width / f.height, 0.75, 0.01);
    EXPECT_NEAR(main().allView()->frame().width(), 320, 1e-3);
    EXPECT_NEAR(main().allView()->frame().height(), 426.666667, 1e-3);
    EXPECT_EQ(main().uiimageView()->frame(), main().frameImageView()->frame());
    settle();
}

// A touch held inside the stack hides both bars until it ends.
TEST_F(EditorHub, HoldingThePhotoHidesBothBars) {
    editor_->fromBili(photo(40, 30));
    settle();
    auto& window = driver_.window();
    const kit::Point inside = main().allView()->convertPointTo({50, 50}, &window);
    window.touchBegan(1, inside);
    EXPECT_TRUE(main().barView()->isHidden());
    EXPECT_TRUE(main().bottomImgView()->isHidden());
    window.touchEnded(1, inside);
    EXPECT_FALSE(main().barView()->isHidden());
    EXPECT_FALSE(main().bottomImgView()->isHidden());
}
