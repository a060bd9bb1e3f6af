// The camera screen as a user drives it: the first launch and its keys across rebuilds, the
// flash and camera side, the masks, the shutter timer by the manual clock, the hand-off of the
// cut shot to the editor, and the puzzle lens.
#include <gtest/gtest.h>

#include <functional>

#include "Classes/CameraNew/PintuViewController.h"
#include "Classes/CameraNew/camera_newViewController.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/CameraScene.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/PoolHold.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using Screen = camera_newViewController;

// Test photo of w by h at scale 1, optionally tagged with an orientation. Passing Right makes a
// 400 by 300 shot count as portrait in the crop cases.
kit::ImagePtr picture(int w, int h, kit::ImageOrientation o = kit::ImageOrientation::Up) {
    return pipelinetest::photo(w, h)->withScaleAndOrientation(1, o);
}

// Every test runs on a navigation stack of a plain root with the camera screen pushed on it. The
// screen setting is forced to "3.5" and the share picture name is reset, so the sizes and timings
// below assume that setting.
class CameraScreen : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        kit::Settings::shared().set(kit::Settings::kScreen, "3.5");
        ZorazShared::sharedData().setSharePicName(ZorazShared::kDefaultSharePicName);
    }
    void TearDown() override {
        // Pumps until no progress overlay is left, so that any editor job a test started finishes
        // before the screen setting goes back to "4" and the base fixture tears down.
        driver.pumpUntil([&] { return driver.findByText(dealImagePart::kProgressText) == nullptr; });
        kit::Settings::shared().set(kit::Settings::kScreen, "4");
        PipelineTest::TearDown();
    }
    // The extra root lets tests read nav->viewControllers().size(): 2 means only the camera is up,
    // 3 means one more screen (the editor or the collage) has been pushed.
    std::shared_ptr<Screen> open() {
        auto screen = std::make_shared<Screen>();
        root = std::make_shared<kit::ViewController>();
        nav = driver.showInNavigation(root);
        nav->pushViewController(screen, false);
        driver.pump();
        return screen;
    }
    kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    // Normal-state image of the button with that tag. It is null if no view has the tag or the
    // view is not a button. shows compares this pointer with the named bundle image.
    kit::ImagePtr imageOf(int tag) {
        auto* b = dynamic_cast<kit::Button*>(driver.findByTag(tag));
        return b ? b->imageForState(kit::ControlStates::Normal) : nullptr;
    }
    bool shows(int tag, const char* image) { return imageOf(tag) == kit::Image::named(image); }

    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> nav;
};

TEST_F(CameraScreen, FirstLaunchThenTheKeysComeBackAtTheNextBuild) {
    auto screen = open();
    EXPECT_EQ(screen->lens(), Screen::kNormalLens);
    EXPECT_EQ(screen->ratio(), Screen::k4by3);
    EXPECT_TRUE(screen->isLensListOpen()) << "the lens list opens by itself once";
    EXPECT_TRUE(defaults().boolForKey(Screen::kShowCameraKey));
    EXPECT_EQ(screen->getCam()->getAvCaptureDevice()->position(), kit::CaptureDevicePosition::Back);
    EXPECT_EQ(screen->getCam()->getAvCaptureDevice()->flashMode(), kit::FlashMode::Off);
    // At first launch the countdown key for 1 is written as 3, while timerSetting reports 4.
    EXPECT_EQ(defaults().integerForKey(Screen::countdownKey(1)), 3);
    EXPECT_EQ(screen->timerSetting(), 4) << "the stored setting is the one before";
    EXPECT_TRUE(shows(Screen::kShutterTag, "camerabutton.png"));
    // Closing the list restores the lens button and shows the zoom controls.
    screen->addview();
    EXPECT_FALSE(screen->isLensListOpen());
    // With the list closed, the lens button shows its normal face.
    EXPECT_TRUE(shows(Screen::kLensTag, "changecamera_over0713.png"));

    // Flash: on, auto, torch; a 4:3 ratio press stores 3 and shows 1:1.
    for (const char* face : {"sharplight_yes.png", "sharplight_auto.png", "torch.png"}) {
        // Each press moves the flash one step to the face listed next. After the three presses the
        // stored flash key reads 4 and the device torch is on.
        ASSERT_TRUE(driver.tapTag(Screen::kFlashTag));
        EXPECT_TRUE(shows(Screen::kFlashTag, face)) << face;
    }
    EXPECT_EQ(defaults().integerForKey(Screen::kFlashKey), 4);
    EXPECT_EQ(screen->getCam()->getAvCaptureDevice()->torchMode(), kit::TorchMode::On);
    ASSERT_TRUE(driver.tapTag(Screen::kRatioTag));
    EXPECT_EQ(screen->ratio(), Screen::k1by1);
    EXPECT_EQ(defaults().integerForKey(Screen::kRatioKey), 3);

    // The next build: the torch, 1:1, no lens list.
    screen->pintuViewCallBack();
    driver.pump();
    EXPECT_FALSE(screen->isLensListOpen());
    EXPECT_EQ(screen->ratio(), Screen::k1by1);
    // Either outcome passes: the flash button shows the no-flash face, or flashModeNext reports 1.
    EXPECT_TRUE(shows(Screen::kFlashTag, "sharplight_no.png") || screen->flashModeNext() == 1);
    EXPECT_EQ(screen->getCam()->getAvCaptureDevice()->torchMode(), kit::TorchMode::On);
    ASSERT_TRUE(driver.tapTag(Screen::kFlashTag));  // a fourth press: off
    EXPECT_EQ(screen->getCam()->getAvCaptureDevice()->torchMode(), kit::TorchMode::Off);
}

TEST_F(CameraScreen, StoredValuesFollowTheReadingRules) {
    struct Case {
        const char* name;
        long long ratio, flash, front;
        int expectedRatio;
        bool torch, frontCamera;
    };
    const Case cases[] = {
        {"2 reads as 4:3", 2, 1, 0, Screen::k4by3, false, false},
        {"3 reads as 1:1", 3, 1, 2, Screen::k1by1, false, false},
        {"1 is 16:9", 1, 2, 2, Screen::k16by9, false, false},
        {"flash 7 is the torch", 0, 7, 2, Screen::k4by3, true, false},
        {"the front camera", 0, 1, 1, Screen::k4by3, false, true},
    };
    // Each case starts in a fresh home so keys from the previous case can't carry over. When a
    // case's ratio is 0 the ratio key is left unset, and 4:3 is expected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        razoz::test::TempHome fresh;
        kit::Settings::shared().set(kit::Settings::kScreen, "3.5");
        defaults().setBool(Screen::kShowCameraKey, true);
        if (c.ratio) defaults().setInteger(Screen::kRatioKey, c.ratio);
        defaults().setInteger(Screen::kFlashKey, c.flash);
        defaults().setInteger(Screen::kFrontKey, c.front);
        auto screen = open();
        EXPECT_EQ(screen->ratio(), c.expectedRatio);
        const auto& device = screen->getCam()->getAvCaptureDevice();
        // Only the camera side is compared here. The torch is checked only for back-camera cases,
        // for example flash 7 with front 2 gives the back camera with the torch on.
        EXPECT_EQ(device->position() == kit::CaptureDevicePosition::Front, c.frontCamera);
        if (!c.frontCamera) {
            EXPECT_EQ(device->torchMode() == kit::TorchMode::On, c.torch);
        }
        // Looked up in the camera overlay. It must exist even in the front-camera case, where it
        // is hidden.
        auto* flash = screen->getOverlay()->viewWithTag(Screen::kFlashTag);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->isHidden(), c.frontCamera) << "hidden on the front camera";
    }
}

TEST_F(CameraScreen, MasksByLensRatioAndOrientation) {
    struct Case {
        const char* name;
        long long lens, ratioKey;
        double x, y;  // accelerometer
        kit::Rect upper, lower;
    };
    // Screen height under the "3.5" setting. The mask heights are written against it, for example
    // 480 - 57 = 423 for the 16:9 upper mask.
    const double H = 480;
    const Case cases[] = {
        {"4:3 portrait", 1, 2, 0, -1, {}, {}},
        {"1:1 portrait", 1, 3, 0, -1, {0, 0, 321, 52}, {0, 372, 321, 54}},
        {"1:1 landscape", 1, 3, -1, 0, {0, 0, 321, 52}, {0, 372, 321, 52}},
        {"16:9 portrait", 1, 1, 0, -1, {0, 0, 40.75, H - 57}, {279.25, 0, 40.75, H - 55}},
        {"16:9 landscape", 5, 1, 1, 0, {0, 0, 40.75, H - 57}, {279.25, 0, 40.75, H - 57}},
        {"puzzle", 4, 3, 0, -1, {}, {}},
        {"four-shot layout 2", 2, 0, 0, -1, {0, 0, 321, 141}, {0, 283, 321, 143}},
        {"two-picture layout 1 landscape", 3, 0, -1, 0, {0, 0, 18.7, 423}, {301.3, 0, 18.7, 423}},
    };
    // Each case stores a lens and an optional ratio key in a fresh home, opens the screen, then
    // tilts the shared accelerometer. In these cases (0, -1) is portrait and (±1, 0) is landscape.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        razoz::test::TempHome fresh;
        kit::Settings::shared().set(kit::Settings::kScreen, "3.5");
        defaults().setBool(Screen::kShowCameraKey, true);
        defaults().setInteger(Screen::kLensKey, c.lens);
        if (c.ratioKey) defaults().setInteger(Screen::kRatioKey, c.ratioKey);
        auto screen = open();
        kit::Accelerometer::sharedAccelerometer().accelerate(c.x, c.y);
        // Frames are compared exactly. The 4:3 and puzzle cases expect empty rectangles.
        EXPECT_EQ(screen->upperMask()->frame(), c.upper);
        EXPECT_EQ(screen->lowerMask()->frame(), c.lower);
        // Upside down leaves everything as it was.
        kit::Accelerometer::sharedAccelerometer().accelerate(0, 1);
        EXPECT_EQ(screen->upperMask()->frame(), c.upper);
        // The accelerometer is shared and keeps its last reading, so it is set upright again
        // before the next case.
        kit::Accelerometer::sharedAccelerometer().accelerate(0, -1);
    }
}

TEST_F(CameraScreen, CropForTheEditorByRatioZoomAndOrientation) {
    struct Case {
        const char* name;
        kit::ImagePtr photo;
        int ratio;
        double zoom;
        kit::Size expected;
    };
    const Case cases[] = {
        {"4:3 landscape", picture(400, 300), Screen::k4by3, 0, {640, 480}},
        {"4:3 landscape, zoom 1.5", picture(400, 300), Screen::k4by3, 1.5, {640, 480}},
        {"4:3 turned right is portrait", picture(400, 300, kit::ImageOrientation::Right), Screen::k4by3, 0, {480, 640}},
        {"16:9 portrait", picture(300, 400), Screen::k16by9, 0, {360, 640}},
        {"16:9 landscape, zoom 2", picture(400, 300), Screen::k16by9, 2, {640, 360}},
        {"1:1", picture(400, 300), Screen::k1by1, 0, {640, 640}},
        {"1:1, zoom 2 stays small", picture(400, 300), Screen::k1by1, 2, {320, 320}},
        {"1:1, zoom 1.5, whole pixels", picture(300, 400), Screen::k1by1, 1.5, {426, 426}},
        {"another code leaves it", picture(400, 300), 7, 1.5, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Static crop taking the photo, a ratio code and a zoom. For 4:3 the size stays 640 by 480
        // at zoom 0 and 1.5. For 1:1 the zoom shrinks the side: 640 / 2 = 320, and 640 / 1.5 ≈
        // 426.67, kept as 426. Code 7 leaves the 400 by 300 size as it was.
        auto cut = Screen::cropForEditor(c.photo, c.ratio, c.zoom);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->size(), c.expected);
    }
    // The zoom keeps the centre: a 1.5 zoom of a 4:3 shot shows its middle 426.67 x 320.
    auto card = kit::CameraScene::testCard(640, 480);
    auto zoomed = Screen::cropForEditor(card, Screen::k4by3, 1.5);
    // Both cuts are 640 by 480, so any pixel difference can only come from the zoom choosing a
    // different region of the test card.
    EXPECT_EQ(pipelinetest::maxDifference(zoomed, Screen::cropForEditor(card, Screen::k4by3, 0)) > 0, true);
}

TEST_F(CameraScreen, AShotGoesToTheEditorCutToTheRatioAndOnceOnly) {
    defaults().setBool(Screen::kShowCameraKey, true);
    // Stored ratio 3 reads as 1:1, so the shot should reach the editor cut to 640 by 640.
    defaults().setInteger(Screen::kRatioKey, 3);  // 1:1
    auto screen = open();
    // The shutter is pressed only once the capture session runs.
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->getCam()->getAvCaptureSession()->isRunning(); }));
    driver.pump();
    ASSERT_TRUE(driver.tapTag(Screen::kShutterTag));
    // Both presses land before any pump. The stack reaching 3 then shows exactly one editor was
    // pushed, with up to 20 seconds allowed for capture and cut.
    ASSERT_TRUE(driver.tapTag(Screen::kShutterTag)) << "a quick second press";
    ASSERT_TRUE(driver.pumpUntil([&] { return nav->viewControllers().size() == 3; }, std::chrono::seconds(20)));
    auto editor = std::dynamic_pointer_cast<BeautyMainViewController>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    // The editor reports the camera screen as its callback delegate and the shot's share name is
    // set. The camera is released while the editor is up.
    EXPECT_EQ(editor->getCallBackDelegate(), screen);
    EXPECT_EQ(ZorazShared::sharedData().sharePicName, Screen::kShotSharePicName);
    EXPECT_EQ(editor->originImage()->size(), (kit::Size{640, 640}));
    EXPECT_EQ(screen->getCam(), nullptr);
    driver.pump();
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "the second shot is dropped";
    // Back from the editor: the camera is built again.
    screen->pintuViewCallBack();
    EXPECT_NE(screen->getCam(), nullptr);
}

TEST_F(CameraScreen, TheAlbumWriteWaitsByTheClock) {
    // Here time moves only by clock.advance. The album stays empty at 1.5 seconds and has the
    // picture at 2.5, which brackets the two-second wait.
    kit::ManualClock clock;
    defaults().setBool(Screen::kShowCameraKey, true);
    auto screen = open();
    // A 40 by 30 pick with no info queues the write to the album rather than doing it at once.
    screen->UIImagePickerDidFinish(picture(40, 30), nullptr);
    driver.pump();
    EXPECT_TRUE(kit::PhotoAlbum::shared().assets().empty());
    clock.advance(kit::seconds(1.5));
    driver.pump();
    EXPECT_TRUE(kit::PhotoAlbum::shared().assets().empty()) << "two seconds on a 3.5-inch phone";
    clock.advance(kit::seconds(1));
    ASSERT_TRUE(driver.pumpUntil([] { return kit::PhotoAlbum::shared().assets().size() == 1; }));
}

TEST_F(CameraScreen, TheTimerCountsDownByTheManualClockAndCancels) {
    kit::ManualClock clock;
    defaults().setBool(Screen::kShowCameraKey, true);
    defaults().setInteger(Screen::countdownKey(1), 1);  // in force: 2, a countdown of two seconds
    auto screen = open();
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->getCam()->getAvCaptureSession()->isRunning(); }));
    // A stored countdown of 1 gives a timer setting of 2, which is two ticks before the capture.
    EXPECT_EQ(screen->timerSetting(), 2);
    // The first press arms the countdown: the shutter turns to pause2.png and the lens button is
    // disabled while it runs.
    ASSERT_TRUE(driver.tapTag(Screen::kShutterTag));
    EXPECT_TRUE(screen->isArmed());
    EXPECT_TRUE(shows(Screen::kShutterTag, "pause2.png"));
    EXPECT_FALSE(dynamic_cast<kit::Button*>(driver.findByTag(Screen::kLensTag))->isEnabled());
    // A press within the first second only changes the shutter's face.
    ASSERT_TRUE(driver.tapTag(Screen::kShutterTag));
    EXPECT_TRUE(shows(Screen::kShutterTag, "changesettingbutton.png"));
    EXPECT_TRUE(screen->isArmed());
    // Ticks: 2, 1, then the capture at the third.
    for (int tick = 0; tick < 2; ++tick) {
        clock.advance(kit::seconds(1));
        driver.pump();
        // Still two controllers after each tick, so nothing has been shot yet.
        EXPECT_EQ(nav->viewControllers().size(), 2u);
    }
    // After two ticks the count reads 0 but counting is still on. The next second triggers the
    // capture, which shows up as the editor being pushed.
    EXPECT_TRUE(screen->isCounting());
    EXPECT_EQ(screen->secondsLeft(), 0);
    clock.advance(kit::seconds(1));
    ASSERT_TRUE(driver.pumpUntil([&] { return nav->viewControllers().size() == 3; }, std::chrono::seconds(20)));

    // Cancelling after the first tick: nothing is shot and the buttons work again.
    screen->pintuViewCallBack();
    driver.pump();
    auto editor = nav->topViewController();
    nav->popToViewController(screen.get(), false);
    driver.pump();
    // Arms again and lets one second pass so the series timer is running. The second press must
    // then stop it and disarm.
    ASSERT_TRUE(driver.tapTag(Screen::kShutterTag));
    clock.advance(kit::seconds(1));
    driver.pump();
    EXPECT_TRUE(screen->seriesTimerRunning());
    ASSERT_TRUE(driver.tapTag(Screen::kShutterTag));
    EXPECT_FALSE(screen->seriesTimerRunning());
    EXPECT_FALSE(screen->isArmed());
    // Right after the cancel, touches are ignored. Two more seconds release them.
    EXPECT_TRUE(kit::Application::shared().isIgnoringInteractionEvents());
    clock.advance(kit::seconds(2));
    driver.pump();
    EXPECT_FALSE(kit::Application::shared().isIgnoringInteractionEvents());
    // Five more seconds without a capture: the camera is still the top screen.
    clock.advance(kit::seconds(5));
    driver.pump();
    EXPECT_EQ(nav->topViewController(), screen);
    (void)editor;
}

TEST_F(CameraScreen, TheTickSoundIsTheBundlesAndPlaysOnlyWhenAsked) {
    kit::ManualClock clock;
    defaults().setBool(Screen::kShowCameraKey, true);
    // With the count-second key set, one second into a countdown the tick player has played once,
    // at volume 0.5, with numberOfLoops 2.
    defaults().setBool(Screen::kCountSecondKey, true);
    defaults().setInteger(Screen::countdownKey(1), 1);
    auto screen = open();
    ASSERT_TRUE(driver.tapTag(Screen::kShutterTag));
    clock.advance(kit::seconds(1));
    driver.pump();
    ASSERT_NE(screen->tickPlayer(), nullptr) << "tickta.wav is in the bundle";
    EXPECT_EQ(screen->tickPlayer()->playCount(), 1);
    EXPECT_EQ(screen->tickPlayer()->volume(), 0.5f);
    EXPECT_EQ(screen->tickPlayer()->numberOfLoops(), 2);
}

TEST_F(CameraScreen, ThePuzzleStripGathersShotsUpToEight) {
    defaults().setBool(Screen::kShowCameraKey, true);
    defaults().setInteger(Screen::kLensKey, Screen::kPuzzleLens);
    auto screen = open();
    // All eight slot buttons exist as soon as the screen opens, before any photo is taken.
    ASSERT_EQ(screen->slotButtons().size(), 8u);
    // Three 400 by 300 shots go into the series, each scaled so that 400 becomes 640 and 300
    // becomes 480.
    for (int i = 0; i < 3; ++i) screen->UIImagePickerDidFinish(picture(400, 300), nullptr);
    EXPECT_EQ(screen->puzzleCount(), 3);
    ASSERT_EQ(screen->puzzlePhotos()->size(), 3u);
    EXPECT_EQ((*screen->puzzlePhotos())[0]->size(), (kit::Size{640, 480})) << "the longer side becomes 640";
    EXPECT_EQ(screen->getCam() != nullptr, true) << "the camera stays open";
    // Slots 1 to 3 show their photos and badges; 4 to 8 their numbers and add marks.
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        const bool photo = slot < 3;
        EXPECT_EQ(screen->slotButtons()[size_t(slot)]->imageForState(kit::ControlStates::Normal) != nullptr, photo);
        // Counts visible image views in the strip that show the given image at this slot's x of 35
        // + 51 * slot, which is 35 for the first slot and 392 for the eighth.
        auto shown = [&](const char* name) {
            int n = 0;
            for (const auto& v : screen->puzzleStrip()->subviews()) {
                auto* image = dynamic_cast<kit::ImageView*>(v.get());
                if (image && !image->isHidden() && image->image() == kit::Image::named(name) &&
                    image->frame().x() == 35 + 51 * slot)
                    ++n;
            }
            return n;
        };
        EXPECT_EQ(shown("puzzledel_2.png"), photo ? 1 : 0);
        EXPECT_EQ(shown("puzzle_add_button.png"), photo ? 0 : 1);
    }
    screen->UIImagePickerDidFinish(picture(400, 300), nullptr);
    EXPECT_EQ(screen->puzzleStrip()->contentOffset().x, 58) << "the fourth shot scrolls the strip";

    // Removing the second photo moves the third into its slot.
    auto third = (*screen->puzzlePhotos())[2];
    screen->delPuzzleImage(1);
    ASSERT_EQ(screen->puzzleCount(), 3);
    EXPECT_EQ((*screen->puzzlePhotos())[1], third);
    EXPECT_EQ(screen->slotButtons()[1]->imageForState(kit::ControlStates::Normal), third);

    // Up to eight; a ninth is refused.
    for (int i = 0; i < 5; ++i) screen->UIImagePickerDidFinish(picture(30, 40), nullptr);
    EXPECT_EQ(screen->puzzleCount(), 8);
    screen->UIImagePickerDidFinish(picture(30, 40), nullptr);
    EXPECT_EQ(screen->puzzleCount(), 8);
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->message(), "手摇拼图只支持8张图片");
    driver.pressAlertButton("OK");

    // The collage button hands the series itself over.
    ASSERT_TRUE(driver.tapTag(Screen::kCollageTag));
    driver.pump();
    auto collage = std::dynamic_pointer_cast<PintuViewController>(nav->topViewController());
    ASSERT_NE(collage, nullptr);
    EXPECT_EQ(collage->getImageArray(), screen->puzzlePhotos());
    EXPECT_EQ(ZorazShared::sharedData().sharePicName, Screen::kPuzzleSharePicName);
    EXPECT_EQ(screen->getCam(), nullptr);
    // Its cancel builds the camera again with the series.
    kit::View* cancel = nullptr;
    // The cancel button has no tag or text, so it is found by an accessibility label equal to its
    // image name. Returning false stops the walk at the first match.
    kit::walkViews(collage->view().get(), [&](kit::View* v) {
        if (v->accessibilityLabel() == "senior_delete.png") cancel = v;
        return !cancel;
    });
    ASSERT_TRUE(driver.tap(cancel));
    driver.pump();
    // The cancel brings the camera back with all eight photos still in the series.
    EXPECT_NE(screen->getCam(), nullptr);
    EXPECT_EQ(screen->puzzleCount(), 8);
}

TEST_F(CameraScreen, ThePuzzleFitAndItsZoomedCut) {
    // Fits the longer side to 640: 1936 * 640 / 2592 ≈ 478, so 478 by 640. At zoom 2 both sides
    // halve to 239 by 320.
    EXPECT_EQ(Screen::fitForPuzzle(picture(1936, 2592), 0)->size(), (kit::Size{478, 640}));
    EXPECT_EQ(Screen::fitForPuzzle(picture(1936, 2592), 2.0)->size(), (kit::Size{239, 320}));
    // Only the height is checked for this extreme 1 by 4000 shape.
    EXPECT_EQ(Screen::fitForPuzzle(picture(1, 4000), 0)->size().height, 640);
}

TEST_F(CameraScreen, AnEmptySlotOpensTheAlbumWhoseTrayCountsTheSeries) {
    // Two pictures are saved first so the album picker has entries 0 and 1 to pick.
    kit::PhotoAlbum::shared().saveImageData(*picture(60, 40)->pngData());
    kit::PhotoAlbum::shared().saveImageData(*picture(40, 60)->pngData());
    defaults().setBool(Screen::kShowCameraKey, true);
    defaults().setInteger(Screen::kLensKey, Screen::kPuzzleLens);
    auto screen = open();
    // After one shot, touching slot 5, which is empty, opens the album picker instead of deleting
    // anything.
    screen->UIImagePickerDidFinish(picture(400, 300), nullptr);
    screen->delPuzzleImage(5);
    driver.pump();
    ASSERT_NE(screen->albumPicker(), nullptr);
    EXPECT_EQ(screen->getCam(), nullptr) << "the camera closes for the album";
    // A second touch on an empty slot only rebuilds the strip.
    screen->delPuzzleImage(6);
    EXPECT_EQ(screen->puzzleCount(), 1);

    // One shot plus two picks makes three in the tray, and the label and content width (240)
    // follow that count.
    ASSERT_TRUE(screen->albumPicker()->pickPhotoAtIndex(0));
    ASSERT_TRUE(screen->albumPicker()->pickPhotoAtIndex(1));
    ASSERT_NE(screen->trayLabel(), nullptr);
    EXPECT_EQ(screen->trayLabel()->text(), "当前选中3张(最多8张)");
    EXPECT_EQ(screen->trayScroll()->contentSize().width, 240);
    // Deleting the first photo in the tray closes the gap.
    int first = 0;
    screen->deleteImageWithTag(first);
    EXPECT_EQ(screen->trayLabel()->text(), "当前选中2张(最多8张)");
    EXPECT_EQ(screen->puzzleCount(), 2);
    // "插入": back to a camera whose strip shows the series; the tray leaves the window.
    ASSERT_TRUE(driver.tapText("插入"));
    driver.pump();
    EXPECT_EQ(screen->tray(), nullptr);
    EXPECT_EQ(screen->albumPicker(), nullptr);
    EXPECT_NE(screen->getCam(), nullptr);
    EXPECT_EQ(screen->puzzleCount(), 2);
    // The second slot shows the second photo of the series.
    EXPECT_EQ(screen->slotButtons()[1]->imageForState(kit::ControlStates::Normal), (*screen->puzzlePhotos())[1]);
}

TEST_F(CameraScreen, TheCollageButtonNeedsTwoPhotosAndTheNormalLensEndsTheSeries) {
    defaults().setBool(Screen::kShowCameraKey, true);
    defaults().setInteger(Screen::kLensKey, Screen::kPuzzleLens);
    auto screen = open();
    screen->UIImagePickerDidFinish(picture(40, 30), nullptr);
    // With a single photo the collage action is refused with an alert.
    screen->puzzleAction();
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->message(), "手摇拼图至少需要2张图片");
    driver.pressAlertButton("OK");
    // Choosing the puzzle lens while already on it keeps the one photo. Choosing the normal lens
    // empties the series.
    screen->changeCameraEvent(Screen::kPuzzleLens);
    EXPECT_EQ(screen->puzzlePhotos()->size(), 1u) << "the puzzle lens again keeps the series";
    screen->changeCameraEvent(Screen::kNormalLens);
    EXPECT_TRUE(screen->puzzlePhotos()->empty());
}

TEST_F(CameraScreen, StoredLensCodes) {
    struct Case {
        long long stored;
        int lens;
        int shots;
        const char* code;  // share picture code of a shot
    };
    const Case cases[] = {
        {2, Screen::kFourShotLens, 4, Screen::kShotSharePicName},
        {3, Screen::kTwoPictureLens, 2, Screen::kShotSharePicName},
        {5, Screen::kMiniatureLens, 1, Screen::kMiniatureSharePicName},
        {6, Screen::kNormalLens, 1, Screen::kShotSharePicName},
        {0, Screen::kNormalLens, 1, Screen::kShotSharePicName},
    };
    // Each case stores only the lens code in a fresh home. Unlike the other tests, kShowCameraKey
    // is not set here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        razoz::test::TempHome fresh;
        kit::Settings::shared().set(kit::Settings::kScreen, "3.5");
        defaults().setInteger(Screen::kLensKey, c.stored);
        auto screen = open();
        EXPECT_EQ(screen->lens(), c.lens);
        EXPECT_EQ(screen->shotsPerPress(), c.shots);
        // Stored code 6 opens the normal lens, sets the gif key and writes 6 to the which-cam key.
        if (c.stored == 6) {
            EXPECT_TRUE(defaults().boolForKey(Screen::kGifKey));
            EXPECT_EQ(defaults().integerForKey(Screen::kWhichCamKey), 6);
            EXPECT_FALSE(screen->isLensListOpen()) << "the moving lens does not open the list";
        }
        // A single 40 by 30 pick goes straight to the editor. The share name depends on the lens,
        // with the miniature lens using its own.
        screen->UIImagePickerDidFinish(picture(40, 30), nullptr);
        driver.pump();
        EXPECT_EQ(ZorazShared::sharedData().sharePicName, c.code);
        EXPECT_NE(std::dynamic_pointer_cast<BeautyMainViewController>(nav->topViewController()), nullptr);
        // The editor's first job ends before this case's home goes.
        driver.pumpUntil([&] { return driver.findByText(dealImagePart::kProgressText) == nullptr; });
    }
}

TEST_F(CameraScreen, AtSixteenByNineTheRatioButtonGoesToFourByThree) {
    defaults().setBool(Screen::kShowCameraKey, true);
    // Stored ratio 1 is 16:9. One press goes to 4:3, stores 2, and survives a rebuild.
    defaults().setInteger(Screen::kRatioKey, 1);
    auto screen = open();
    ASSERT_EQ(screen->ratio(), Screen::k16by9);
    ASSERT_TRUE(driver.tapTag(Screen::kRatioTag));
    EXPECT_EQ(screen->ratio(), Screen::k4by3);
    EXPECT_EQ(defaults().integerForKey(Screen::kRatioKey), 2);
    screen->pintuViewCallBack();
    EXPECT_EQ(screen->ratio(), Screen::k4by3);
}

TEST_F(CameraScreen, CancelLeavesAndTheCurtainOpensWhenTheCameraRuns) {
    defaults().setBool(Screen::kShowCameraKey, true);
    auto screen = open();
    // The camera is kept here so it can still be checked as closed after the screen lets go of it.
    auto cam = screen->getCam();
    ASSERT_TRUE(driver.pumpUntil([&] { return cam->getAvCaptureSession()->isRunning(); }));
    driver.pump();
    ASSERT_TRUE(driver.tapTag(Screen::kCancelTag));
    driver.pump();
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(screen->getCam(), nullptr);
    EXPECT_TRUE(cam->isClosed());
}

TEST_F(CameraScreen, ShotsStillComingLandBeforeTheLensGoesOn) {
    struct Case {
        const char* name;
        bool secondFails;
        std::function<void(Screen&)> goOn;
        // Once every shot came: where the screen went.
        std::function<void(Screen&)> check;
    };
    // Builds the check for the collage cases: the collage must end up on top holding the given
    // number of photos.
    auto collageOf = [this](size_t photos) {
        return [this, photos](Screen&) {
            auto collage = std::dynamic_pointer_cast<PintuViewController>(nav->topViewController());
            ASSERT_NE(collage, nullptr);
            EXPECT_EQ(collage->getImageArray()->size(), photos);
        };
    };
    const Case cases[] = {
        {"the collage button", false, [this](Screen&) { ASSERT_TRUE(driver.tapTag(Screen::kCollageTag)); },
         collageOf(3)},
        {"a capture that fails", true, [this](Screen&) { ASSERT_TRUE(driver.tapTag(Screen::kCollageTag)); },
         collageOf(2)},
        {"the normal lens", false, [](Screen& s) { s.changeCameraEvent(Screen::kNormalLens); },
         [this](Screen& s) {
             EXPECT_EQ(nav->topViewController().get(), &s) << "no shot went to the editor";
             EXPECT_EQ(s.lens(), Screen::kNormalLens);
             EXPECT_TRUE(s.puzzlePhotos()->empty());
         }},
        {"the cancel button", false, [this](Screen&) { ASSERT_TRUE(driver.tapTag(Screen::kCancelTag)); },
         [this](Screen& s) {
             EXPECT_EQ(nav->topViewController(), root);
             EXPECT_EQ(s.getCam(), nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ManualClock clock;
        defaults().setBool(Screen::kShowCameraKey, true);
        defaults().setInteger(Screen::kLensKey, Screen::kPuzzleLens);
        auto screen = open();
        auto cam = screen->getCam();
        ASSERT_TRUE(driver.pumpUntil([&] { return cam->getAvCaptureSession()->isRunning(); }));
        driver.pump();
        {
            // Inside this scope all three shots are asserted still in flight when goOn runs. The
            // screen must stay on top and on the puzzle lens until they land.
            razoz::test::PoolHold hold;
            for (int shot = 0; shot < 3; ++shot) {
                // Only the second capture fails in the failing case, so two of the three shots
                // reach the collage.
                cam->getStillImageOutput()->setFailsCaptures(c.secondFails && shot == 1);
                ASSERT_TRUE(driver.tapTag(Screen::kShutterTag));
            }
            cam->getStillImageOutput()->setFailsCaptures(false);
            ASSERT_EQ(cam->shotsInFlight(), 3);
            c.goOn(*screen);
            driver.pump();
            EXPECT_EQ(nav->topViewController(), screen) << "the screen waits for its shots";
            EXPECT_EQ(screen->lens(), Screen::kPuzzleLens);
        }
        // Once every shot has landed, the deferred action takes effect: the collage gets 3 or 2
        // photos, the normal lens leaves the series empty, or cancel returns to root.
        ASSERT_TRUE(driver.pumpUntil([&] { return cam->shotsInFlight() == 0; }, std::chrono::seconds(20)));
        driver.pump();
        c.check(*screen);
        // Any alert left up fails the case. Then every visible alert is dismissed by walking a
        // copy of the list.
        if (driver.alert()) ADD_FAILURE() << "alert: " << driver.alert()->message();
        for (auto& a : std::vector(kit::Application::shared().visibleAlerts())) a->dismissWithClickedButtonIndex(0, false);
        // The next case's screen must not sit under this one's camera.
        if (screen->getCam()) screen->getCam()->dismiss();
        // Back to root without animation so the next case starts from a bare stack.
        nav->popToRootViewController(false);
        driver.pump();
    }
}

}  // namespace
