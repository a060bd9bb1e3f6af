// The capture controller on the stand-in camera: set-up, flash and torch, the accelerometer's
// orientation, point-of-interest conversion, taps, and shots reaching the delegate.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/CameraNew/UIImagePickerAndAVCaptureController.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/media/AudioRecorder.h"
#include "kit/media/picker/CaptureVideoPreviewView.h"
#include "kit/ui/ImageView.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using Controller = UIImagePickerAndAVCaptureController;

// Collects every delegate callback so the tests can count them: delivered images go to shots,
// openCameraDidFinish bumps started, imagePickerAndAVCaptureClose bumps closed, and each reported
// failure message is kept in errors.
struct Listener : UIImagePickerAndAVCaptureControllerDelegate {
    std::vector<kit::ImagePtr> shots;
    int started = 0, closed = 0;
    std::vector<std::string> errors;
    void UIImagePickerDidFinish(const kit::ImagePtr& image, kit::ImagePickerController*) override {
        shots.push_back(image);
    }
    void openCameraDidFinish() override { ++started; }
    void imagePickerAndAVCaptureClose() override { ++closed; }
    void captureManagerDidFailWithError(Controller*, const std::string& error) override { errors.push_back(error); }
};

class CaptureController : public ::testing::Test {
protected:
    // Settings::shared() outlives each test, so the four camera keys go back to "true" here;
    // otherwise a case that wrote "false" for a camera would carry into later tests.
    void TearDown() override {
        for (const char* key : {kit::Settings::kCameraBack, kit::Settings::kCameraFront, kit::Settings::kCameraFlash,
                                kit::Settings::kCameraTorch})
            kit::Settings::shared().set(key, "true");
    }
    // The position is set before init because init chooses the device from it. The init result is
    // kept in ok rather than returned, so callers still get the controller when set-up fails. The
    // 69 x 69 frames and the delegate are attached only after init. The defaults are source 0, the
    // still mode, and quality 3, which the set-up table maps to the Photo preset.
    std::shared_ptr<Controller> made(int source = 0, int quality = 3, int position = 0) {
        auto c = std::make_shared<Controller>();
        c->setCameraPosition(position);
        ok = c->init(source, quality, {0, 0, 320, 427}, false);
        c->setFocusFrame(std::make_shared<kit::ImageView>(kit::Rect{0, 0, 69, 69}));
        c->setExposureFrame(std::make_shared<kit::ImageView>(kit::Rect{0, 0, 69, 69}));
        c->setDelegate(listener);
        return c;
    }
    // Presented and running, as the camera screen shows it.
    std::shared_ptr<Controller> shown(int position = 0) {
        // Uses the same defaults as made() apart from the camera position.
        auto c = made(0, 3, position);
        auto root = std::make_shared<kit::ViewController>();
        driver.show(root);
        // Presenting without animation is what starts the session; openCameraDidFinish arrives
        // later through the run loop.
        root->presentViewController(c, false);
        // There is no timeout here, so a session that never reports started would hang the test
        // rather than fail it.
        driver.pumpUntil([&] { return listener->started > 0; });
        return c;
    }

    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    // Holds the result of the most recent init call made by made().
    bool ok = false;
};

// Each row gives source, quality, the two camera-availability settings and the position, and
// checks init's answer, which objects exist, and the chosen preset. Quality 3 gives Photo and 0
// gives Low, while 6 and -1 fall outside the mapping and keep High. Source 1 gives VGA640x480
// frames with no still output. Source 2 gives a session at HD1280x720, but init answers false and
// no preview is made.
TEST_F(CaptureController, SetUpTable) {
    struct Case {
        const char* name;
        int source, quality;
        // These strings are written as-is to kCameraBack and kCameraFront before set-up.
        const char* back;  // the back camera present
        const char* front;
        int position;
        bool answer;
        bool hasSession, hasStill, hasPreview;
        kit::CaptureSessionPreset preset;
    };
    using P = kit::CaptureSessionPreset;
    const Case cases[] = {
        {"photo quality", 0, 3, "true", "true", 0, true, true, true, true, P::Photo},
        {"low quality", 0, 0, "true", "true", 0, true, true, true, true, P::Low},
        {"quality 6 keeps the default", 0, 6, "true", "true", 0, true, true, true, true, P::High},
        {"quality -1 keeps the default", 0, -1, "true", "true", 0, true, true, true, true, P::High},
        {"video frames", 1, 4, "true", "true", 0, true, true, false, true, P::VGA640x480},
        {"unknown source type", 2, 5, "true", "true", 0, false, true, false, false, P::HD1280x720},
        {"no camera at all", 0, 3, "false", "false", 0, false, false, false, false, P::High},
        {"front wanted, only a back one", 0, 3, "true", "false", 1, true, true, true, true, P::Photo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate TempHome for each row keeps one row's set-up from touching the next.
        razoz::test::TempHome fresh;
        kit::Settings::shared().set(kit::Settings::kCameraBack, c.back);
        kit::Settings::shared().set(kit::Settings::kCameraFront, c.front);
        auto controller = made(c.source, c.quality, c.position);
        EXPECT_EQ(ok, c.answer);
        // This is an ASSERT because the branch below dereferences the session whenever hasSession
        // is true.
        ASSERT_EQ(controller->getAvCaptureSession() != nullptr, c.hasSession);
        EXPECT_EQ(controller->getStillImageOutput() != nullptr, c.hasStill);
        EXPECT_EQ(controller->previewLayer() != nullptr, c.hasPreview);
        EXPECT_NE(controller->getLocalView(), nullptr) << "views are made before the checks";
        if (c.hasSession) {
            EXPECT_EQ(controller->getAvCaptureSession()->sessionPreset(), c.preset);
            // The session holds exactly one input, including the row where the front camera was
            // wanted but only the back one exists.
            EXPECT_EQ(controller->getAvCaptureSession()->inputs().size(), 1u);
        }
        if (c.hasPreview) {
            EXPECT_EQ(controller->previewLayer()->videoGravity(), kit::VideoGravity::ResizeAspectFill);
        }
        // Every row, including those whose first init failed, must refuse a second init on the
        // same controller.
        EXPECT_FALSE(controller->init(c.source, c.quality, {0, 0, 320, 427}, false)) << "a second set-up";
    }
}

// The rows map (x, y) readings to orientations: (0, -1) gives 1, (0, 1) gives 2, (-1, 0) gives 3
// and (1, 0) gives 4. A notification is posted only when the value actually changes.
// orientationForAngle is tested directly at ±0.75 and ±2.25, where the earlier row wins, and at
// 3.0, which falls to 4.
TEST_F(CaptureController, OrientationFromTheAccelerometerTakesTheEarlierRowAtBoundaries) {
    struct Case {
        double x, y;
        int orientation;
    };
    const Case cases[] = {{0, -1, 1}, {0, 1, 2}, {-1, 0, 3}, {1, 0, 4}};
    auto c = made();
    int posts = 0;
    // The observer counts each kChangeOrientationNotification posted while the readings below are
    // fed in.
    auto observe = kit::NotificationCenter::defaultCenter().addObserver(Controller::kChangeOrientationNotification,
                                                                        [&](const kit::Notification&) { ++posts; });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.orientation);
        kit::Accelerometer::sharedAccelerometer().accelerate(k.x, k.y);
        EXPECT_EQ(c->getOrientation(), k.orientation);
    }
    EXPECT_EQ(posts, 3) << "the first reading left it at 1";
    kit::Accelerometer::sharedAccelerometer().accelerate(1, 0);
    EXPECT_EQ(posts, 3) << "unchanged: nothing posted";
    EXPECT_EQ(Controller::orientationForAngle(-0.75f), 1);
    EXPECT_EQ(Controller::orientationForAngle(0.75f), 3);
    EXPECT_EQ(Controller::orientationForAngle(2.25f), 2);
    EXPECT_EQ(Controller::orientationForAngle(-2.25f), 1);
    EXPECT_EQ(Controller::orientationForAngle(3.0f), 4);
    c->dismiss();
}

// Each row calls one operation, through a member pointer, on a freshly made controller. It then
// checks the device's flash and torch modes, and that the configuration lock was released. Rows
// with source 1 show that the video-frame mode accepts flash changes too.
TEST_F(CaptureController, FlashAndTorchInStillAndVideoFrameModes) {
    struct Case {
        int source;
        void (Controller::*op)();
        kit::FlashMode flash;
        kit::TorchMode torch;
    };
    using F = kit::FlashMode;
    using T = kit::TorchMode;
    const Case cases[] = {
        {0, &Controller::openFlash, F::On, T::Off},          {0, &Controller::openFlashAuto, F::Auto, T::Off},
        {0, &Controller::useTorch, F::Off, T::On},           {1, &Controller::openFlash, F::On, T::Off},
        {1, &Controller::closeFlash, F::Off, T::Off},        {0, &Controller::shutDownTorch, F::Off, T::Off},
    };
    for (const Case& c : cases) {
        razoz::test::TempHome fresh;
        auto controller = made(c.source);
        (controller.get()->*c.op)();
        const auto& d = controller->getAvCaptureDevice();
        EXPECT_EQ(d->flashMode(), c.flash);
        EXPECT_EQ(d->torchMode(), c.torch);
        EXPECT_FALSE(d->isLockedForConfiguration());
    }
    // Torch after closing the flash (the screen's order), then a failed lock skips silently.
    auto controller = made(0);
    controller->openFlash();
    controller->useTorch();
    // The torch only comes on once the flash mode is Off, which is why the screen closes the flash
    // first.
    EXPECT_EQ(controller->getAvCaptureDevice()->torchMode(), kit::TorchMode::Off) << "the flash mode guards the torch";
    controller->closeFlash();
    controller->useTorch();
    EXPECT_EQ(controller->getAvCaptureDevice()->torchMode(), kit::TorchMode::On);
    controller->getAvCaptureDevice()->setLockFails(true);
    // With the lock failing, shutDownTorch leaves the torch On and reports nothing to the
    // delegate. Compare exposureAtPoint, which does report a lock failure.
    controller->shutDownTorch();
    EXPECT_EQ(controller->getAvCaptureDevice()->torchMode(), kit::TorchMode::On);
    EXPECT_TRUE(listener->errors.empty());
    controller->getAvCaptureDevice()->setLockFails(false);
    // The front camera is never touched.
    controller->setCameraPosition(1);
    controller->swapFrontAndBackCameras();
    controller->openFlash();
    EXPECT_EQ(controller->getAvCaptureDevice()->position(), kit::CaptureDevicePosition::Front);
    // A changeCount of zero means openFlash altered no property on the front device.
    EXPECT_EQ(controller->getAvCaptureDevice()->changeCount(), 0);
}

TEST_F(CaptureController, PointOfInterestConversion) {
    struct Case {
        const char* name;
        kit::VideoGravity gravity;
        kit::CaptureSessionPreset preset;  // the clean aperture
        int position;                      // 0 back, 1 front (mirrored)
        kit::Point tap, expected;
    };
    using G = kit::VideoGravity;
    using P = kit::CaptureSessionPreset;
    const Case cases[] = {
        {"fill, 4:3 at the centre", G::ResizeAspectFill, P::VGA640x480, 0, {160, 240}, {0.5, 0.5}},
        // 640 x 480: ratio 0.75 is not below 2/3, x2 = 480 * 480 / 640 = 360.
        {"fill, 4:3 off centre", G::ResizeAspectFill, P::VGA640x480, 0, {80, 120}, {0.25, 1 - (80 + 20) / 360.0}},
        // 1280 x 720: ratio 0.5625 is below, y2 = 1280 * 320 / 720.
        {"fill, 16:9", G::ResizeAspectFill, P::HD1280x720, 0, {160, 100},
         {(100 + (1280 * 320 / 720.0 - 480) / 2) / (1280 * 320 / 720.0), 0.5}},
        {"resize", G::Resize, P::VGA640x480, 0, {80, 120}, {0.25, 0.75}},
        {"mirrored", G::Resize, P::VGA640x480, 1, {80, 120}, {0.25, 0.25}},
        // Aspect, 16:9: x2 = 480 * 0.5625 = 270, bars of 25.
        {"aspect, inside", G::ResizeAspect, P::HD1280x720, 0, {160, 240}, {0.5, 0.5}},
        {"aspect, in the bar", G::ResizeAspect, P::HD1280x720, 0, {10, 100}, {0.5, 0.5}},
        // Aspect, 4:3: y2 = 320 / 0.75, bars of (480 - 426.67) / 2.
        {"aspect, 4:3", G::ResizeAspect, P::VGA640x480, 0, {160, 240}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        razoz::test::TempHome fresh;
        auto controller = made(0, 3, c.position);
        // The preset and gravity are changed after init, so the conversion must read the current
        // values, not those chosen at set-up.
        controller->getAvCaptureSession()->setSessionPreset(c.preset);
        controller->previewLayer()->setVideoGravity(c.gravity);
        const kit::Point poi = controller->convertToPointOfInterestFromViewCoordinates(c.tap);
        EXPECT_NEAR(poi.x, c.expected.x, 1e-4);
        EXPECT_NEAR(poi.y, c.expected.y, 1e-4);
    }
}

TEST_F(CaptureController, TapsFocusTheFirstAtTheCentreAndRespectTheirArea) {
    auto c = shown();
    const auto& back = c->getAvCaptureDevice();
    // Before any tap, the back camera is in continuous autofocus at the centre point.
    EXPECT_EQ(back->focusMode(), kit::FocusMode::ContinuousAutoFocus);
    EXPECT_EQ(back->focusPointOfInterest(), (kit::Point{0.5, 0.5}));
    // The first tap after appearing acts at the preview centre wherever it lands.
    c->tapToFocusAndExposure({60, 60});
    EXPECT_EQ(c->getFocusFrame()->center(), c->getLocalView()->center());
    // A focus tap leaves the photo view hidden.
    EXPECT_FALSE(c->getShowPhotoView());
    // Then the touched point.
    c->tapToFocusAndExposure({60, 60});
    EXPECT_EQ(c->getFocusFrame()->center(), (kit::Point{60, 60}));
    EXPECT_EQ(c->getExposureFrame()->center(), (kit::Point{60, 60}));
    EXPECT_NE(back->focusPointOfInterest(), (kit::Point{0.5, 0.5}));
    // The centre zone brings the frames back to the centre.
    c->tapToFocusAndExposure({150, 190});
    EXPECT_EQ(c->getFocusFrame()->center(), c->getLocalView()->center());
    // Below the active area nothing moves.
    c->tapToFocusAndExposure({10, 430});
    EXPECT_EQ(c->getFocusFrame()->center(), c->getLocalView()->center());
    // Taps on the preview never change the flash count.
    EXPECT_EQ(c->getFlashCount(), 0);
    // A drag where both frames lie moves the exposure frame only.
    c->moveToExposure(kit::GestureState::Changed, c->getLocalView()->center());
    c->moveToExposure(kit::GestureState::Changed, {100, 300});
    EXPECT_EQ(c->getExposureFrame()->center(), (kit::Point{100, 300}));
    EXPECT_EQ(c->getFocusFrame()->center(), c->getLocalView()->center());
    c->dismiss();
}

// When the camera lacks continuous autofocus, AutoFocus is used at the given point. A lock failure
// in exposureAtPoint produces exactly one delegate error and leaves the exposure point at (0.3,
// 0.4). That shows autoFocusAndExposureAtPoint had already set the exposure point as well.
TEST_F(CaptureController, ContinuousFocusOnlyWhereTheCameraOffersItAndLockFailuresAreReported) {
    auto c = made();
    auto back = c->getAvCaptureDevice();
    back->setSupportedFocusModes({kit::FocusMode::Locked, kit::FocusMode::AutoFocus});
    c->autoFocusAndExposureAtPoint({0.3, 0.4});
    EXPECT_EQ(back->focusMode(), kit::FocusMode::AutoFocus);
    EXPECT_EQ(back->focusPointOfInterest(), (kit::Point{0.3, 0.4}));
    back->setLockFails(true);
    c->exposureAtPoint({0.1, 0.1});
    ASSERT_EQ(listener->errors.size(), 1u);
    EXPECT_EQ(back->exposurePointOfInterest(), (kit::Point{0.3, 0.4}));
    // The front camera has no focus point: only its exposure is set; its focus frame hides.
    razoz::test::TempHome fresh;
    auto front = shown(1);
    EXPECT_EQ(front->getAvCaptureDevice()->position(), kit::CaptureDevicePosition::Front);
    EXPECT_TRUE(front->getFocusFrame()->isHidden());
    EXPECT_FALSE(front->getExposureFrame()->isHidden());
    front->dismiss();
}

TEST_F(CaptureController, ShotsReachTheDelegateAndClosingReportsOnlyThroughCloseMe) {
    auto c = shown();
    EXPECT_EQ(listener->started, 1);
    // As in the orientation test, (-1, 0) sets orientation 3.
    kit::Accelerometer::sharedAccelerometer().accelerate(-1, 0);  // landscape right: EXIF 1
    c->takePhoto();
    // pumpUntil returns false once 20 seconds pass, so a shot that never arrives fails the
    // assertion instead of hanging.
    ASSERT_TRUE(driver.pumpUntil([&] { return !listener->shots.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(listener->shots[0]->orientation(), kit::ImageOrientation::Up);
    kit::Accelerometer::sharedAccelerometer().accelerate(0, -1);  // upright: EXIF 6, shown turned right
    c->takePhoto();
    ASSERT_TRUE(driver.pumpUntil([&] { return listener->shots.size() == 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(listener->shots[1]->orientation(), kit::ImageOrientation::Right);
    // The upright shot is tagged Right, so its reported size is portrait.
    EXPECT_GT(listener->shots[1]->size().height, listener->shots[1]->size().width);

    // A capture without data delivers nothing; a runtime error restarts the session.
    c->getStillImageOutput()->setFailsCaptures(true);
    c->takePhoto();
    // One pump lets the failed capture finish. The final count of two shots confirms it delivered
    // nothing.
    driver.pump();
    c->getAvCaptureSession()->simulateRuntimeError();
    EXPECT_TRUE(c->getAvCaptureSession()->isRunning());

    c->dismiss();
    // dismiss detaches the delegate and the shared accelerometer's delegate, without calling
    // imagePickerAndAVCaptureClose.
    EXPECT_EQ(c->getDelegate(), nullptr);
    EXPECT_EQ(listener->closed, 0);
    EXPECT_EQ(kit::Accelerometer::sharedAccelerometer().delegate(), nullptr);

    auto again = shown();
    // closeMe, unlike dismiss, notifies the delegate exactly once before clearing it.
    again->closeMe();
    EXPECT_EQ(listener->closed, 1);
    EXPECT_EQ(again->getDelegate(), nullptr);
    EXPECT_EQ(listener->shots.size(), 2u);
}

// takePhoto stops the attached recorder and drops it at once, before any shot is pumped through.
// It does this in both modes. stopToRecorder also releases a recorder that is not recording, or
// does nothing if none is attached.
TEST_F(CaptureController, AShotEndsAndDropsTheRecorderFirst) {
    const std::string path = kit::files::join(kit::Paths::tmp(), "memo.wav");
    auto recording = [&] {
        auto r = kit::AudioRecorder::create(path);
        EXPECT_TRUE(r && r->record());
        return r;
    };
    // In the still mode, with a shot delivered after it.
    auto c = shown();
    auto recorder = recording();
    c->setRecorder(recorder);
    c->takePhoto();
    EXPECT_EQ(c->getRecorder(), nullptr);
    EXPECT_FALSE(recorder->isRecording());
    // The recording was completed, not left open: a whole WAV whose data size matches the file
    // (how much silence it holds depends on how long the shot took).
    const auto wav = kit::files::read(path);
    ASSERT_TRUE(wav && wav->size() >= 44u);
    // Reads a 32-bit little-endian field by folding the bytes from at + 3 down to at. For example,
    // the bytes 24 00 00 00 give 36.
    auto field = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>((*wav)[at + size_t(i)]);
        return v;
    };
    EXPECT_EQ(wav->substr(0, 4), "RIFF");
    // A canonical 44-byte header is assumed: the RIFF size at offset 4 is the file size minus 8,
    // and the data size at offset 40 is the file size minus 44.
    EXPECT_EQ(field(4), wav->size() - 8);
    EXPECT_EQ(wav->substr(36, 4), "data");
    EXPECT_EQ(field(40), wav->size() - 44);
    ASSERT_TRUE(driver.pumpUntil([&] { return listener->shots.size() == 1; }, std::chrono::seconds(20)));

    // In the video-frame mode there is no shot, and the recorder still ends.
    auto frames = made(1);
    ASSERT_TRUE(ok);
    recorder = recording();
    frames->setRecorder(recorder);
    // In the video-frame mode takePhoto delivers no image, and the shot count stays 1 to the end.
    frames->takePhoto();
    EXPECT_EQ(frames->getRecorder(), nullptr);
    EXPECT_FALSE(recorder->isRecording());

    // A recorder that is not recording is only let go of; none at all is fine.
    auto idle = kit::AudioRecorder::create(path);
    frames->setRecorder(idle);
    frames->stopToRecorder();
    EXPECT_EQ(frames->getRecorder(), nullptr);
    EXPECT_FALSE(idle->isRecording());
    // A second stopToRecorder with no recorder attached must be harmless.
    frames->stopToRecorder();
    EXPECT_EQ(listener->shots.size(), 1u);
}

// From position 0 a swap still puts in a new input object, yet the device stays on the back. After
// the position is set to 2, the swap goes to the front and the position reads 1. The diagnostic
// names orientation 3 "right" and orientation 9 "right mirrored".
TEST_F(CaptureController, TheSwapAlwaysPutsInANewInputAndTheDiagnosticNamesOrientations) {
    auto c = made();
    auto firstInput = c->getAvCaptureSession()->inputs().front();
    c->swapFrontAndBackCameras();
    EXPECT_NE(c->getAvCaptureSession()->inputs().front(), firstInput);
    EXPECT_EQ(c->getAvCaptureDevice()->position(), kit::CaptureDevicePosition::Back);
    c->setCameraPosition(2);  // any other value toggles
    c->swapFrontAndBackCameras();
    EXPECT_EQ(c->getAvCaptureDevice()->position(), kit::CaptureDevicePosition::Front);
    EXPECT_EQ(c->getCameraPosition(), 1);
    EXPECT_EQ(Controller::judgeImageOrientation(3), "right");
    EXPECT_EQ(Controller::judgeImageOrientation(9), "right mirrored");
}

}  // namespace
