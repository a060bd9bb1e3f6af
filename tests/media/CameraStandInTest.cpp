// The stand-in camera: devices from the settings, the session and its still output over a
// picture folder, the accelerometer, the sound player and the picker's camera source.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/foundation/Files.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Exif.h"
#include "kit/graphics/QuarterTurn.h"
#include "kit/media/Accelerometer.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/CameraScene.h"
#include "kit/media/CaptureOutput.h"
#include "kit/media/picker/CaptureVideoPreviewView.h"
#include "kit/media/picker/ImagePickerController.h"
#include "kit/ui/Snapshot.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace kit {
// Found by argument-dependent lookup because it sits in Size's namespace, so failing checks print
// sizes as "w x h" instead of raw bytes.
void PrintTo(const Size& size, std::ostream* out) { *out << size.width << " x " << size.height; }
}  // namespace kit

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixel(const ImagePtr& image, int x, int y) {
    // The alpha byte is skipped; for the opaque pictures used here the premultiplied values equal
    // the plain ones.
    const auto bytes = image->rgbaPremultipliedBytes();
    // Four bytes per pixel, row by row: (320, 240) in a 640-wide image starts at (240 * 640 + 320)
    // * 4 = 615680.
    const size_t i = (size_t(y) * size_t(image->pixelWidth()) + size_t(x)) * 4;
    return {bytes[i], bytes[i + 1], bytes[i + 2]};
}

// Which of the card's corner colours a pixel is closest to: r(ed), g(reen), b(lue), y(ellow).
char cornerColour(const ImagePtr& image, int x, int y) {
    const Rgb p = pixel(image, x, y);
    // Yellow is tried first because its red is also above 150; red then needs low green, so yellow
    // never lands there.
    if (p.r > 150 && p.g > 150 && p.b < 110) return 'y';
    if (p.r > 150 && p.g < 110) return 'r';
    if (p.g > 130 && p.r < 110 && p.b < 110) return 'g';
    if (p.b > 150 && p.r < 110) return 'b';
    // Anything near none of the four colours gives '?', which makes a failed check show where the
    // colour was lost.
    return '?';
}

// The corners of an upright picture, clockwise from the top left.
std::string corners(const ImagePtr& upright) {
    // Samples sit three pixels in from each edge, clear of any blending at the border: a 40 x 30
    // picture is read at x 3 and 36, y 3 and 26.
    const int w = upright->pixelWidth() - 4, h = upright->pixelHeight() - 4;
    return {cornerColour(upright, 3, 3), cornerColour(upright, w, 3), cornerColour(upright, w, h),
            cornerColour(upright, 3, h)};
}

std::string solidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> bytes;
    // Every pixel is opaque, so premultiplied and plain colour agree.
    for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {r, g, b, 255});
    // The optional from pngData is taken unchecked, so an encoding failure would not be reported
    // here.
    return *Image::createRGBA(w, h, std::move(bytes))->pngData();
}

// A JPEG stored w x h and tagged with the EXIF orientation, with `padding` bytes of APP2
// segments right after its start: its EXIF block and frame header lie that much further in.
std::string taggedJpeg(int w, int h, int orientation, size_t padding = 0) {
    std::vector<uint8_t> bytes;
    // One fixed orange fill; only the stored size and the orientation tag matter to the callers.
    for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {200, 120, 40, 255});
    ExifProperties props;
    props.orientation = orientation;
    const std::string jpeg = *exif::write(*Image::createRGBA(w, h, std::move(bytes))->jpegData(0.9), props);
    std::string pad;
    while (padding > 0) {
        // A segment's length field is two bytes and counts itself, so one segment carries at most
        // 65533 bytes: padding 70000 becomes segments of 65533 and 4467.
        const size_t part = std::min<size_t>(padding, 65533);
        pad += "\xFF\xE2";
        // The length, big-endian, is the payload plus the two length bytes.
        pad += char((part + 2) >> 8);
        pad += char((part + 2) & 0xFF);
        pad.append(part, 'p');
        padding -= part;
    }
    // The padding goes right after the two-byte start-of-image marker, so the file still opens as
    // a JPEG and every later segment is pushed further in.
    return jpeg.substr(0, 2) + pad + jpeg.substr(2);
}

// Runs ask on a thread of its own and says whether it finished within a generous wait; unblock
// then lets a stuck ask go, so that the thread is joined either way.
bool finishesWithoutWaiting(const std::function<void()>& ask, const std::function<void()>& unblock) {
    std::promise<void> done;
    auto finished = done.get_future();
    // The thread captures by reference, which is sound only because it is joined before this
    // function returns.
    std::thread asker([&] {
        ask();
        done.set_value();
    });
    // The scaled wait decides quick; a late finish still counts as not quick even though the
    // thread is then joined.
    const bool quick = finished.wait_for(razoz::test::scaled(10)) == std::future_status::ready;
    // unblock runs whether ask finished or not, so it must do no harm when nothing is stuck.
    unblock();
    asker.join();
    return quick;
}

// Lets a reader that waits to open the pipe go: a writer comes and goes at once.
void openAndClose(const std::string& pipe) {
    // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader has it open, so
    // this call never blocks; when a reader waits, the open succeeds and the close gives that
    // reader end of file.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
}

// Settings::shared and the scene's read hook are process-wide, so TearDown puts the four camera
// switches back to "true", clears the picture folder and removes the hook; a test that changed
// them would otherwise change the next one.
class CameraStandIn : public ::testing::Test {
protected:
    void TearDown() override {
        CameraScene::setReadHook({});
        for (const char* key : {Settings::kCameraBack, Settings::kCameraFront, Settings::kCameraFlash,
                                Settings::kCameraTorch})
            Settings::shared().set(key, "true");
        Settings::shared().set(Settings::kCameraPictureFolder, "");
    }

    // A running session on the back camera with a still output, preset as given.
    std::shared_ptr<CaptureStillImageOutput> stillSession(CaptureSessionPreset preset) {
        // Kept in the fixture so the session stays alive after this helper returns and tests can
        // reach it.
        session = CaptureSession::create();
        session->setSessionPreset(preset);
        EXPECT_TRUE(session->addInput(CaptureDeviceInput::deviceInputWithDevice(
            CaptureDevice::defaultDeviceWithMediaType(CaptureDevice::kMediaTypeVideo))));
        auto still = std::make_shared<CaptureStillImageOutput>();
        EXPECT_TRUE(session->addOutput(still));
        // Started only after the input and output are in place.
        session->startRunning();
        return still;
    }

    // Captures once and waits for the worker's completion.
    std::optional<std::string> capture(const std::shared_ptr<CaptureStillImageOutput>& still,
                                       CaptureVideoOrientation orientation = CaptureVideoOrientation::LandscapeRight) {
        // A session without a connection hands null on to the capture call instead of failing
        // here.
        auto connection = still->connections().empty() ? nullptr : still->connections().front();
        if (connection) connection->setVideoOrientation(orientation);
        // The promise is shared because the completion may run on a worker after this frame has
        // moved on; set_value is called once per capture.
        auto done = std::make_shared<std::promise<std::optional<std::string>>>();
        auto result = done->get_future();
        still->captureStillImageAsynchronouslyFromConnection(
            connection, [done](std::optional<std::string> jpeg, const std::string&) { done->set_value(jpeg); });
        // A missed deadline is recorded as a failure before the result is read.
        EXPECT_EQ(result.wait_for(razoz::test::scaled(20)), std::future_status::ready);
        return result.get();
    }

    std::string folder() {
        // Lives under the temporary home, so it goes away with it; the setting points the scene at
        // it.
        const std::string f = files::join(home.path(), "pictures");
        EXPECT_TRUE(files::makeDirectories(f));
        Settings::shared().set(Settings::kCameraPictureFolder, f);
        return f;
    }

    razoz::test::TempHome home;
    CaptureSessionPtr session;
};

TEST_F(CameraStandIn, DevicesFollowTheSettings) {
    struct Case {
        const char *back, *front, *flash, *torch;
        size_t devices;
        bool backFlash, backTorch;
        CaptureDevicePosition firstPosition;
    };
    // The device count is one per enabled side; the first device is the back camera when it is on,
    // else the front; flash and torch follow their own switches only on the back, as the second
    // row shows with flash off and torch on.
    const Case cases[] = {
        {"true", "true", "true", "true", 2, true, true, CaptureDevicePosition::Back},
        {"true", "false", "false", "true", 1, false, true, CaptureDevicePosition::Back},
        {"false", "true", "true", "true", 1, false, false, CaptureDevicePosition::Front},
        {"false", "false", "true", "true", 0, false, false, CaptureDevicePosition::Unspecified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.back) + c.front + c.flash + c.torch);
        razoz::test::TempHome fresh;  // devices are made anew for a new home
        Settings::shared().set(Settings::kCameraBack, c.back);
        Settings::shared().set(Settings::kCameraFront, c.front);
        Settings::shared().set(Settings::kCameraFlash, c.flash);
        Settings::shared().set(Settings::kCameraTorch, c.torch);
        const auto devices = CaptureDevice::devicesWithMediaType(CaptureDevice::kMediaTypeVideo);
        ASSERT_EQ(devices.size(), c.devices);
        // The picker's camera source is offered exactly when at least one device exists.
        EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera), c.devices > 0);
        auto first = CaptureDevice::defaultDeviceWithMediaType(CaptureDevice::kMediaTypeVideo);
        if (c.devices == 0) {
            // With both sides off there is no default device at all, so the rest of the row is
            // skipped.
            EXPECT_EQ(first, nullptr);
            continue;
        }
        EXPECT_EQ(first->position(), c.firstPosition);
        if (first->position() == CaptureDevicePosition::Back) {
            EXPECT_EQ(first->hasFlash(), c.backFlash);
            EXPECT_EQ(first->hasTorch(), c.backTorch);
        }
        // A front device never has flash or a focus point, whatever the flash switch says, but
        // does accept an exposure point.
        for (const auto& d : devices)
            if (d->position() == CaptureDevicePosition::Front) {
                EXPECT_FALSE(d->hasFlash());
                EXPECT_FALSE(d->isFocusPointOfInterestSupported());
                EXPECT_TRUE(d->isExposurePointOfInterestSupported());
            }
    }
}

TEST_F(CameraStandIn, ChangesNeedTheLockAndASupportedMode) {
    auto back = CaptureDevice::defaultDeviceWithMediaType(CaptureDevice::kMediaTypeVideo);
    ASSERT_NE(back, nullptr);
    // Every setter refuses until lockForConfiguration has succeeded.
    EXPECT_FALSE(back->setFlashMode(FlashMode::On)) << "not locked";
    ASSERT_TRUE(back->lockForConfiguration());
    EXPECT_TRUE(back->setFlashMode(FlashMode::On));
    EXPECT_TRUE(back->setTorchMode(TorchMode::On));
    // Narrowing the supported modes makes an unsupported request fail and leaves the current mode,
    // here Locked, untouched.
    back->setSupportedFocusModes({FocusMode::Locked, FocusMode::AutoFocus});
    EXPECT_FALSE(back->setFocusMode(FocusMode::ContinuousAutoFocus));
    EXPECT_EQ(back->focusMode(), FocusMode::Locked);
    EXPECT_TRUE(back->setFocusMode(FocusMode::AutoFocus));
    back->unlockForConfiguration();

    // Once locking is made to fail it reports a non-empty error, and with no lock held the
    // exposure point stays at its centre default of (0.5, 0.5).
    back->setLockFails(true);
    std::string error;
    EXPECT_FALSE(back->lockForConfiguration(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(back->setExposurePointOfInterest({0.2, 0.3}));
    EXPECT_EQ(back->exposurePointOfInterest(), (Point{0.5, 0.5}));
}

TEST_F(CameraStandIn, DidStartComesOnTheNextLoopTurnAndErrorsOnDemand) {
    auto still = stillSession(CaptureSessionPreset::High);
    int started = 0, errors = 0;
    // The observers are kept in a and b, so they stay registered for the whole test.
    auto a = NotificationCenter::defaultCenter().addObserver(CaptureSession::kDidStartRunningNotification,
                                                             [&](const Notification&) { ++started; });
    auto b = NotificationCenter::defaultCenter().addObserver(CaptureSession::kRuntimeErrorNotification,
                                                             [&](const Notification& n) {
                                                                 // The pointer form of any_cast gives null on a type
                                                                 // mismatch instead of throwing, and only errors from
                                                                 // this test's session are counted.
                                                                 auto* s = std::any_cast<CaptureSession*>(&n.object);
                                                                 if (s && *s == session.get()) ++errors;
                                                             });
    EXPECT_TRUE(session->isRunning());
    // startRunning sets isRunning at once but posts its notification for a later turn of the main
    // loop.
    EXPECT_EQ(started, 0) << "not before the loop turns";
    RunLoop::main().runUntil([&] { return started == 1; }, razoz::test::scaled(5));
    EXPECT_EQ(started, 1);
    // The error notification arrives before simulateRuntimeError returns and leaves the session
    // stopped.
    session->simulateRuntimeError();
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(session->isRunning());
}

TEST_F(CameraStandIn, StillsAreTheFoldersPicturesInNameOrderCyclingAndSkipTheBroken) {
    // Name order is a_red, ab_broken, b_green; the broken JPEG gives no shot and the text file is
    // not taken either, so three shots go red, green, then red again as the cursor wraps.
    const std::string f = folder();
    ASSERT_TRUE(files::writeAtomic(files::join(f, "b_green.png"), solidPng(40, 30, 0, 255, 0)));
    ASSERT_TRUE(files::writeAtomic(files::join(f, "a_red.png"), solidPng(40, 30, 255, 0, 0)));
    ASSERT_TRUE(files::writeAtomic(files::join(f, "ab_broken.jpg"), "not a picture"));
    ASSERT_TRUE(files::writeAtomic(files::join(f, "notes.txt"), "text"));
    auto still = stillSession(CaptureSessionPreset::VGA640x480);
    std::string seen;
    for (int shot = 0; shot < 3; ++shot) {
        auto jpeg = capture(still);
        ASSERT_TRUE(jpeg);
        auto image = Image::decode(*jpeg);
        ASSERT_NE(image, nullptr);
        // Whatever the source's 40 x 30 size, the still has the preset's 640 x 480.
        EXPECT_EQ(image->pixelWidth(), 640);
        EXPECT_EQ(image->pixelHeight(), 480);
        // Red and green are told apart by the red channel at the centre alone.
        seen += pixel(image, 320, 240).r > 128 ? 'r' : 'g';
    }
    EXPECT_EQ(seen, "rgr");
}

TEST_F(CameraStandIn, ThePreviewIsFramedOnAWorkerAndFollowsEachShot) {
    const std::string f = folder();
    ASSERT_TRUE(files::writeAtomic(files::join(f, "a_red.png"), solidPng(40, 30, 255, 0, 0)));
    ASSERT_TRUE(files::writeAtomic(files::join(f, "b_green.png"), solidPng(40, 30, 0, 255, 0)));
    auto still = stillSession(CaptureSessionPreset::VGA640x480);
    razoz::test::ScreenDriver driver;
    // The preview gets the session that stillSession stored in the fixture.
    auto preview = std::make_shared<CaptureVideoPreviewView>(session, Rect{0, 0, 100, 100});
    driver.window().addSubview(preview);
    const auto centre = [&] {
        const Rgb p = pixel(snapshot(preview.get()), 100, 100);
        // 'k' is near-black, the view's own background before any picture arrives; anything else
        // counts as '?'.
        return p.r > 200 && p.g < 50 ? 'r' : p.g > 200 && p.r < 50 ? 'g' : p.r + p.g + p.b < 30 ? 'k' : '?';
    };
    // Drawn before the worker's answer ran: the black background, nothing read or scaled here.
    EXPECT_EQ(centre(), 'k');
    // pumpUntil keeps the main loop turning until the worker's framed picture has been drawn.
    EXPECT_TRUE(driver.pumpUntil([&] { return centre() == 'r'; }));
    // A shot moves the camera on: the preview follows without being told.
    ASSERT_TRUE(capture(still));
    EXPECT_TRUE(driver.pumpUntil([&] { return centre() == 'g'; }));
}

// The main thread asks for the preview's size while it lays out and at every shot, while the
// shot reads and decodes pictures on a worker: the answer never waits for that read.
TEST_F(CameraStandIn, ThePreviewsSizeIsAnsweredWhileAShotReadsAPicture) {
    const std::string f = folder();
    // The two pictures differ in shape, so which one's size comes back shows where the cursor
    // stands.
    ASSERT_TRUE(files::writeAtomic(files::join(f, "a_red.png"), solidPng(40, 30, 255, 0, 0)));
    ASSERT_TRUE(files::writeAtomic(files::join(f, "b_green.png"), solidPng(20, 50, 0, 255, 0)));
    auto still = stillSession(CaptureSessionPreset::Photo);
    // The Photo preset takes the current picture's own size, 40 x 30.
    EXPECT_EQ(session->frameSize(), (Size{40, 30}));
    // The shot takes a_red, then reads b_green to line it up: that read is held.
    struct Gate {
        // reading is set when the worker enters the held read; released blocks it there until the
        // test sets release.
        std::promise<void> reading, release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> held{false};
    };
    auto gate = std::make_shared<Gate>();
    auto inRead = gate->reading.get_future();
    CameraScene::setReadHook([gate](const std::string& path) {
        // exchange lets only the first read of b_green block; any later read of it passes straight
        // through.
        if (path.ends_with("b_green.png") && !gate->held.exchange(true)) {
            gate->reading.set_value();
            gate->released.wait();
        }
    });
    auto shot = std::make_shared<std::promise<bool>>();
    auto taken = shot->get_future();
    still->captureStillImageAsynchronouslyFromConnection(
        still->connections().front(),
        [shot](std::optional<std::string> jpeg, const std::string&) { shot->set_value(jpeg.has_value()); });
    // reached is checked only after the gate is released below, so a failed assertion cannot leave
    // the worker blocked.
    const bool reached = inRead.wait_for(razoz::test::scaled(20)) == std::future_status::ready;
    Size size, frame;
    std::string name;
    // The three queries run while the worker is stuck inside the read; if any of them waited for
    // that read, quick comes back false, and release frees both threads either way.
    const bool quick = finishesWithoutWaiting(
        [&] {
            size = CameraScene::currentSize();
            frame = session->frameSize();
            name = CameraScene::currentName();
        },
        [&] { gate->release.set_value(); });
    ASSERT_TRUE(reached);
    EXPECT_TRUE(quick) << "the main thread waited for the shot's read";
    // The cursor moved on before the read: the next picture's size, from its header.
    EXPECT_EQ(size, (Size{20, 50}));
    // The session's frame is the same picture laid landscape, the long side as width, as
    // photoSensorSize does in PresetSizesAndThePhotoPresetsCap.
    EXPECT_EQ(frame, (Size{50, 20}));
    EXPECT_EQ(name, files::join(f, "b_green.png"));
    // After release the shot finishes, and it finishes with data.
    ASSERT_EQ(taken.wait_for(razoz::test::scaled(20)), std::future_status::ready);
    EXPECT_TRUE(taken.get());
}

// The size comes from the first bytes of the file; a header further in is read by a worker,
// and until then the size last answered for the folder (or the test card's) stands in.
TEST_F(CameraStandIn, ThePreviewsSizeComesFromAFilesHeadOrFromAWorker) {
    const std::string png = solidPng(40, 30, 255, 0, 0);
    // The APP2 padding pushes this JPEG's EXIF block and frame header twice kHeaderBytes in, past
    // what a first look reads.
    const std::string deep = taggedJpeg(40, 30, 8, 2 * CameraScene::kHeaderBytes);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        Size first, settled;
    };
    // An EXIF tag of 6 or 8 is a quarter turn, so a stored 40 x 30 answers 30 x 40; where the head
    // cannot settle the size, 640 x 480 is answered first and a worker settles it later; a short
    // non-picture is skipped at once, while a long one that starts with the JPEG start marker
    // needs the worker to find out before b.png's 40 x 30 stands.
    const Case cases[] = {
        {"a PNG", {{"a.png", png}}, {40, 30}, {40, 30}},
        {"an EXIF turn", {{"a.jpg", taggedJpeg(40, 30, 6)}}, {30, 40}, {30, 40}},
        {"a header past the head", {{"a.jpg", deep}}, {640, 480}, {30, 40}},
        {"no picture, skipped", {{"a.jpg", "not a picture"}, {"b.png", png}}, {40, 30}, {40, 30}},
        {"a large file that is no picture",
         {{"a.jpg", "\xFF\xD8" + std::string(2 * CameraScene::kHeaderBytes, 'j')}, {"b.png", png}},
         {640, 480},
         {40, 30}},
        {"nothing usable", {{"a.png", "x"}}, {640, 480}, {640, 480}},
    };
    int changes = 0;
    // Counts each notice the scene gives that its answer changed.
    auto observing = NotificationCenter::defaultCenter().addObserver(CameraScene::kDidChangeNotification,
                                                                     [&](const Notification&) { ++changes; });
    int n = 0;
    const auto inFolderOf = [&](const std::vector<std::pair<std::string, std::string>>& pictures) {
        // Every call gets a fresh folder, case0, case1 and so on, so no case finds a size
        // remembered from an earlier one.
        const std::string f = files::join(home.path(), "case" + std::to_string(n++));
        EXPECT_TRUE(files::makeDirectories(f));
        for (const auto& [name, bytes] : pictures) EXPECT_TRUE(files::writeAtomic(files::join(f, name), bytes));
        Settings::shared().set(Settings::kCameraPictureFolder, f);
        return f;
    };
    const auto settles = [&](int before, Size size) {
        // Both conditions are needed: the size has to be right and the change must have been
        // announced after before.
        return RunLoop::main().runUntil([&] { return changes > before && CameraScene::currentSize() == size; },
                                        razoz::test::scaled(20));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inFolderOf(c.files);
        const int before = changes;
        EXPECT_EQ(CameraScene::currentSize(), c.first);
        // Only a case whose first answer differs from its settled one waits for the worker.
        if (c.first != c.settled) {
            EXPECT_TRUE(settles(before, c.settled)) << "no word that the size is known";
        }
        EXPECT_EQ(CameraScene::currentSize(), c.settled);
    }
    // The size answered last for the folder stands in for a picture not read yet.
    const std::string f = inFolderOf({{"a.png", png}, {"b.jpg", deep}});
    // a.png is current and its 40 x 30 is read at once, which makes it the size remembered for
    // this folder.
    EXPECT_EQ(CameraScene::currentSize(), (Size{40, 30}));
    // With a.png gone, the deep JPEG is current but its header is not yet read, so the remembered
    // 40 x 30 is answered until the worker settles on 30 x 40.
    ASSERT_TRUE(files::remove(files::join(f, "a.png")));
    const int before = changes;
    EXPECT_EQ(CameraScene::currentSize(), (Size{40, 30}));
    EXPECT_TRUE(settles(before, {30, 40}));
}

// A pipe named as a picture would never end: neither the size nor a shot waits on it.
TEST_F(CameraStandIn, APipeInThePictureFolderIsSkippedUnread) {
    const std::string f = folder();
    const std::string pipe = files::join(f, "a_pipe.png");
    // The FIFO's name puts it first in name order, ahead of the real picture.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(files::writeAtomic(files::join(f, "b_green.png"), solidPng(20, 50, 0, 255, 0)));
    Size size;
    // If reading the size had opened the pipe it would wait for a writer; openAndClose then frees
    // it so the thread can be joined.
    EXPECT_TRUE(finishesWithoutWaiting([&] { size = CameraScene::currentSize(); }, [&] { openAndClose(pipe); }));
    EXPECT_EQ(size, (Size{20, 50}));
    auto still = stillSession(CaptureSessionPreset::VGA640x480);
    std::optional<std::string> jpeg;
    // The same holds for a shot: it must pass over the pipe and take b_green.
    EXPECT_TRUE(finishesWithoutWaiting([&] { jpeg = capture(still); }, [&] { openAndClose(pipe); }));
    ASSERT_TRUE(jpeg);
    auto image = Image::decode(*jpeg);
    ASSERT_NE(image, nullptr);
    // The centre of the 640 x 480 still, shown upright, is green.
    EXPECT_EQ(cornerColour(uprightPixels(image), 320, 240), 'g');
}

TEST_F(CameraStandIn, StillsCarryTheOrientationOfHowThePhoneWasHeld) {
    // No folder: the test card, red top left, green top right, yellow bottom right, blue bottom left.
    struct Case {
        CaptureVideoOrientation orientation;
        int exif;
        int storedWidth, storedHeight;
    };
    // Portrait maps to EXIF 6, upside down to 8, landscape right to 1 and landscape left to 3; the
    // pixels are always stored 640 x 480 and only the tag changes.
    const Case cases[] = {
        {CaptureVideoOrientation::Portrait, 6, 640, 480},
        {CaptureVideoOrientation::PortraitUpsideDown, 8, 640, 480},
        {CaptureVideoOrientation::LandscapeRight, 1, 640, 480},
        {CaptureVideoOrientation::LandscapeLeft, 3, 640, 480},
    };
    auto still = stillSession(CaptureSessionPreset::VGA640x480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exif);
        auto jpeg = capture(still, c.orientation);
        ASSERT_TRUE(jpeg);
        auto props = exif::read(*jpeg);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->orientation, c.exif);
        auto image = Image::decode(*jpeg);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), c.storedWidth) << "stored landscape, as a sensor gives it";
        EXPECT_EQ(image->pixelHeight(), c.storedHeight);
        // Shown upright, the scene's corners are where they were.
        EXPECT_EQ(corners(uprightPixels(image)), "rgyb");
    }
}

TEST_F(CameraStandIn, PresetSizesAndThePhotoPresetsCap) {
    EXPECT_EQ(CaptureSession::presetSize(CaptureSessionPreset::Low, {}), (Size{192, 144}));
    EXPECT_EQ(CaptureSession::presetSize(CaptureSessionPreset::HD1280x720, {}), (Size{1280, 720}));
    // photoSensorSize lays the size landscape and, as the next rows show, caps the width at 3264
    // while keeping the ratio: 6528 x 4896 halves to 3264 x 2448 and 4000 x 1000 becomes 3264 x
    // 816.
    EXPECT_EQ(CameraScene::photoSensorSize({600, 800}), (Size{800, 600})) << "landscape, own size";
    EXPECT_EQ(CameraScene::photoSensorSize({6528, 4896}), (Size{3264, 2448}));
    EXPECT_EQ(CameraScene::photoSensorSize({4000, 1000}), (Size{3264, 816}));
}

TEST_F(CameraStandIn, CapturesWithoutDataOnDemandOrWhenNotRunning) {
    auto still = stillSession(CaptureSessionPreset::Low);
    // A capture made to fail completes without data instead of never completing.
    still->setFailsCaptures(true);
    EXPECT_FALSE(capture(still));
    still->setFailsCaptures(false);
    // A stopped session also yields no data; starting it again is enough for the next shot to
    // succeed.
    session->stopRunning();
    EXPECT_FALSE(capture(still));
    session->startRunning();
    EXPECT_TRUE(capture(still));
}

TEST_F(CameraStandIn, TheAccelerometerHandsEveryReadingToItsDelegate) {
    struct Listener : AccelerometerDelegate {
        std::vector<std::pair<double, double>> readings;
        void accelerometerDidAccelerate(Accelerometer*, const Acceleration& a) override {
            readings.emplace_back(a.x, a.y);
        }
    };
    auto listener = std::make_shared<Listener>();
    auto& accelerometer = Accelerometer::sharedAccelerometer();
    // The accelerometer is shared by the process, so the delegate is cleared again at the end of
    // the test.
    accelerometer.setDelegate(listener);
    accelerometer.hold(Accelerometer::Holding::Upright);
    accelerometer.hold(Accelerometer::Holding::UpsideDown);
    accelerometer.hold(Accelerometer::Holding::OnLeftSide);
    accelerometer.hold(Accelerometer::Holding::OnRightSide);
    // Each way of holding gives one unit reading, handed over at once: upright (0, -1), upside
    // down (0, 1), on the left side (-1, 0), on the right side (1, 0).
    const std::vector<std::pair<double, double>> expected = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    EXPECT_EQ(listener->readings, expected);
    listener.reset();
    accelerometer.accelerate(0.5, 0.5);  // a gone delegate is skipped
    // The reading is still kept even though no delegate gets it.
    EXPECT_EQ(accelerometer.lastAcceleration().x, 0.5);
    accelerometer.setDelegate({});
}

TEST_F(CameraStandIn, TheSoundPlayerRecordsAndNeedsAFile) {
    // A missing file gives no player; any existing file is accepted, even the four bytes written
    // below.
    EXPECT_EQ(AudioPlayer::createWithContentsOfFile(files::join(home.path(), "missing.wav")), nullptr);
    const std::string path = files::join(home.path(), "tick.wav");
    ASSERT_TRUE(files::writeAtomic(path, "RIFF"));
    auto player = AudioPlayer::createWithContentsOfFile(path);
    ASSERT_NE(player, nullptr);
    player->setVolume(0.5f);
    player->setNumberOfLoops(3);
    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    // playCount counts calls to play, not loops: one play with three loops set gives 1.
    EXPECT_EQ(player->playCount(), 1);
    EXPECT_EQ(player->volume(), 0.5f);
    EXPECT_EQ(player->numberOfLoops(), 3);
}

TEST_F(CameraStandIn, QuarterTurnsMoveEachCornerAndFourComeBack) {
    auto card = CameraScene::testCard(40, 30);
    ASSERT_EQ(corners(card), "rgyb");
    // Each clockwise quarter moves every corner one step clockwise, so "rgyb" becomes "brgy"; -1
    // and 3 give the same result and 4 brings back the start.
    const std::pair<int, const char*> turns[] = {{1, "brgy"}, {2, "ybrg"}, {3, "gybr"}, {-1, "gybr"}, {4, "rgyb"}};
    for (const auto& [quarters, expected] : turns) {
        SCOPED_TRACE(quarters);
        auto turned = turnedClockwise(card, quarters);
        EXPECT_EQ(corners(turned), expected);
        // For -1, quarters % 2 is -1, which is non-zero, so the turned width is 30 as it is for 1
        // and 3.
        EXPECT_EQ(turned->pixelWidth(), quarters % 2 ? 30 : 40);
    }
    // Turning by one and then by three quarters must give back the very same bytes, not just the
    // same corners.
    EXPECT_EQ(turnedClockwise(turnedClockwise(card, 1), 3)->rgbaPremultipliedBytes(), card->rgbaPremultipliedBytes());
}

TEST_F(CameraStandIn, ThePickersCameraSourceShootsShowsItsOverlayAndHidesItsControls) {
    struct Recorder : ImagePickerControllerDelegate {
        std::vector<PickedMediaInfo> picks;
        void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController*,
                                                                const PickedMediaInfo& info) override {
            picks.push_back(info);
        }
    };
    razoz::test::ScreenDriver driver;
    auto recorder = std::make_shared<Recorder>();
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(ImagePickerSourceType::Camera);
    picker->setPickerDelegate(recorder);
    auto overlay = std::make_shared<View>(Rect{0, 0, 320, 100});
    picker->setCameraOverlayView(overlay);
    picker->setCameraViewTransform(AffineTransform::scale(1.5, 1.5));
    // The camera bar and preview are checked only after a pump, once the picker has been shown and
    // laid out.
    driver.show(picker);
    driver.pump();
    ASSERT_NE(picker->cameraBarView(), nullptr);
    EXPECT_TRUE(razoz::test::ScreenDriver::isShown(overlay.get()));
    EXPECT_EQ(picker->cameraPreviewView()->transform(), AffineTransform::scale(1.5, 1.5));
    // Hiding the controls hides the bar; turning them back on is needed before the shutter button
    // can be tapped.
    picker->setShowsCameraControls(false);
    EXPECT_TRUE(picker->cameraBarView()->isHidden());
    picker->setShowsCameraControls(true);
    // Tapping the button whose text is 拍照 takes a shot that ends in the delegate call.
    ASSERT_TRUE(driver.tapText("拍照"));
    // This wait is a fixed 20 seconds, not scaled like the others.
    ASSERT_TRUE(driver.pumpUntil([&] { return !recorder->picks.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(recorder->picks[0].mediaType, ImagePickerController::kMediaTypeImage);
    ASSERT_NE(recorder->picks[0].originalImage, nullptr);
    // The rear camera's flash follows the settings TearDown restores; the front camera never has
    // one.
    EXPECT_TRUE(ImagePickerController::isFlashAvailableForCameraDevice(ImagePickerCameraDevice::Rear));
    EXPECT_FALSE(ImagePickerController::isFlashAvailableForCameraDevice(ImagePickerCameraDevice::Front));
    picker->setCameraDevice(ImagePickerCameraDevice::Front);
    // Switching to the front camera mirrors the preview; the cast takes for granted that the
    // preview is a CaptureVideoPreviewView.
    EXPECT_TRUE(static_cast<CaptureVideoPreviewView*>(picker->cameraPreviewView())->isMirrored());
}

}  // namespace
