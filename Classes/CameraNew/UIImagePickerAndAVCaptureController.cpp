/*
 * The camera screen. init picks a camera by cameraPosition and builds a capture session with
 * either a frame output (type 1) or a JPEG still output (type 0), plus a preview inside localView.
 * viewWillAppear stacks localView, the focus and exposure overlay and topView, adds the pan and
 * tap gestures, and queues openCamera for a later run-loop turn. The session is started and
 * stopped under the shared g_CamLock; stopping happens on a worker. takePhoto numbers each
 * capture, and shotArrived hands results to the delegate in request order. dismiss tears
 * everything down and sets closed_, so a queued openCamera does nothing.
 */
#include "Classes/CameraNew/UIImagePickerAndAVCaptureController.h"

#include <cmath>

#include "kit/foundation/Log.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/media/AudioRecorder.h"
#include "kit/media/picker/CaptureVideoPreviewView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

// True only for a non-null device that carries video and sits at the back; applyFlashStep skips
// every other input with it.
bool isVideoAtBack(const kit::CaptureDevicePtr& d) {
    return d && d->hasMediaType(kit::CaptureDevice::kMediaTypeVideo) &&
           d->position() == kit::CaptureDevicePosition::Back;
}

// Maps quality 0..5 to a preset. Any other value clears *known and returns High, which init then
// does not apply: quality 7 gives known false and no setSessionPreset call, so the session keeps
// its own preset.
kit::CaptureSessionPreset presetForQuality(int quality, bool* known) {
    *known = true;
    switch (quality) {
        case 0: return kit::CaptureSessionPreset::Low;
        case 1: return kit::CaptureSessionPreset::Medium;
        case 2: return kit::CaptureSessionPreset::High;
        case 3: return kit::CaptureSessionPreset::Photo;
        case 4: return kit::CaptureSessionPreset::VGA640x480;
        case 5: return kit::CaptureSessionPreset::HD1280x720;
        default: *known = false; return kit::CaptureSessionPreset::High;
    }
}

}  // namespace

UIImagePickerAndAVCaptureController::UIImagePickerAndAVCaptureController() = default;

UIImagePickerAndAVCaptureController::~UIImagePickerAndAVCaptureController() {
    invalidateBlinkTimers();
    kit::Log::info("AV dealloc");
}

// Returns false if a device or session already exists, if no camera or input can be had, or if
// type is neither 0 nor 1. The views made at the top stay built in every case.
bool UIImagePickerAndAVCaptureController::init(int type, int qualityArgument, const kit::Rect& localViewFrame,
                                               bool usingDefaultUI) {
    kit::Log::info("AV init");
    // The accelerometer delegate is set before any early return, so orientation tracking starts
    // even when init fails.
    kit::Accelerometer::sharedAccelerometer().setDelegate(weakAs<kit::AccelerometerDelegate>());
    topView = kit::View::make(kit::Rect{0, 0, kit::Screen::mainScreen().bounds().width(),
                                        kit::Screen::mainScreen().bounds().height()});
    usedefaultUI = usingDefaultUI;
    // The mutex is made once and shared by every controller; closeCamera's worker copies the
    // shared_ptr, so the mutex outlives this controller.
    if (!g_CamLock) g_CamLock = std::make_shared<std::mutex>();
    // Until the accelerometer reports, orientation is 1, which deviceOrientationDidChange's table
    // names Portrait.
    orientation = 1;
    localView = kit::View::make(localViewFrame);
    focusAndExposureView = kit::View::make(localView->bounds());

    if (avCaptureDevice || avCaptureSession) return false;
    // cameraPosition 1 asks for the front camera and any other value the back; both fall back to
    // the default video device.
    avCaptureDevice = cameraPosition == 1 ? getFrontCamera() : getBackCamera();
    if (!avCaptureDevice) return false;
    videoInput = kit::CaptureDeviceInput::deviceInputWithDevice(avCaptureDevice);
    // Clearing the device lets a later init pass the guard above and retry.
    if (!videoInput) {
        avCaptureDevice.reset();
        return false;
    }

    avCaptureSession = kit::CaptureSession::create();
    bool known = false;
    const auto preset = presetForQuality(qualityArgument, &known);
    if (known) avCaptureSession->setSessionPreset(preset);
    avCaptureSession->addInput(videoInput);

    if (type == 1) {
        sourceType = 1;
        auto frames = std::make_shared<kit::CaptureVideoDataOutput>();
        // The four characters B, G, R, A packed into one 32-bit code; a minimum frame duration of
        // 1/15 s allows at most 15 frames per second.
        frames->setPixelFormat('B' << 24 | 'G' << 16 | 'R' << 8 | 'A');
        frames->setMinFrameDuration(1.0 / 15);
        frames->setSampleBufferQueueLabel("camera.frames");
        avCaptureSession->addOutput(frames);
    } else if (type == 0) {
        sourceType = 0;
        stillImageOutput = std::make_shared<kit::CaptureStillImageOutput>();
        stillImageOutput->setOutputSettings(
            {{kit::CaptureStillImageOutput::kVideoCodecKey, kit::CaptureStillImageOutput::kVideoCodecJPEG}});
        avCaptureSession->addOutput(stillImageOutput);
    } else {
        // The session already exists with its input here, so a second init on this controller
        // stops at the guard above.
        return false;
    }

    // The preview covers localView's bounds; aspect fill crops the picture rather than
    // letterboxing it.
    previewLayer_ = std::make_shared<kit::CaptureVideoPreviewView>(avCaptureSession, localView->bounds());
    previewLayer_->setPortrait(true);
    previewLayer_->setVideoGravity(kit::VideoGravity::ResizeAspectFill);
    localView->addSubview(previewLayer_);

    auto& center = kit::NotificationCenter::defaultCenter();
    // The observers capture only a weak reference, so a notification after the controller is gone
    // does nothing; dismiss drops the observation tokens.
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    focusStartObservation_ = center.addObserver(kDidStartFocusNotification, [weak](const kit::Notification&) {
        if (auto self = weak.lock()) self->startFouce();
    });
    focusEndObservation_ = center.addObserver(kDidCompleteFocusNotification, [weak](const kit::Notification&) {
        if (auto self = weak.lock()) self->endFouce();
    });
    return true;
}

// The observer checks no sender, so any session's start notification leads to onStartView and the
// delegate's openCameraDidFinish.
void UIImagePickerAndAVCaptureController::viewDidLoad() {
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    didStartObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        kit::CaptureSession::kDidStartRunningNotification, [weak](const kit::Notification&) {
            if (auto self = weak.lock()) self->onStartView();
        });
}

// Resets getImg and piece on every appearance, then stacks the views bottom to top: localView,
// focusAndExposureView, topView.
void UIImagePickerAndAVCaptureController::viewWillAppear(bool) {
    getImg = false;
    piece = 0;
    view()->setBackgroundColor(kit::Color::gray());
    if (localView) view()->addSubview(localView);
    if (focusAndExposureView) {
        const kit::Point c{focusAndExposureView->bounds().midX(), focusAndExposureView->bounds().midY()};
        // Both frames are centred in the overlay; a frame that was never set is skipped.
        for (auto* frame : {focusFrame.get(), exposureFrame.get()}) {
            if (!frame) continue;
            frame->setCenter(c);
            focusAndExposureView->addSubview(frame->self());
        }
        focusAndExposureView->setBackgroundColor(kit::Color::clear());
        // Putting the overlay directly above localView keeps the preview beneath the frames even
        // when other subviews already exist.
        if (localView) view()->insertSubviewAbove(focusAndExposureView, localView.get());
        else view()->addSubview(focusAndExposureView);
    }
    if (usedefaultUI) buildDefaultInterface();
    if (topView) view()->addSubview(topView);
    addGestures();
    showPhotoView = true;
    focusAndExposure2Center();
    hideFramesWithoutPointsOfInterest();
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    // openCamera runs on a later run-loop turn, after viewWillAppear returns; if dismiss runs
    // first, the reset session or closed_ makes it return.
    kit::Timer::scheduled(kit::seconds(0), false, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->openCamera();
    });
}

// Positions assume a 320-point-wide screen: the bar spans y 427 to 480, and the shutter and close
// button sit on topView.
void UIImagePickerAndAVCaptureController::buildDefaultInterface() {
    auto bar = std::make_shared<kit::ImageView>(kit::Rect{0, 427, 320, 53});
    bar->setImage(kit::Image::named("bar_bg_camera.jpg"));
    topView->addSubview(bar);
    conbutton = std::make_shared<kit::Button>(kit::Rect{102.5, 427, 117, 50});
    conbutton->setBackgroundColor(kit::Color::clear());
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    // In frame mode the shutter gets images but no action, and only this mode gets the label p.
    if (sourceType == 1) {
        conbutton->setImage(kit::Image::named("cam.png"));
        conbutton->setImage(kit::Image::named("cam_over.png"), kit::ControlStates::Highlighted);
        // The video-frame mode delivers no frames: its shutter has nothing to start.
    } else {
        conbutton->setImage(kit::Image::named("camerabutton.png"));
        conbutton->setImage(kit::Image::named("camerabutton.png"), kit::ControlStates::Highlighted);
        conbutton->addAction([weak] {
            if (auto self = weak.lock()) self->takePhoto();
        }, kit::ControlEvent::TouchUpInside);
    }
    topView->addSubview(conbutton);
    auto close = std::make_shared<kit::Button>(kit::Rect{10, 10, 40, 40});
    close->setBackgroundColor(kit::Color::clear());
    close->setAlpha(0.5);
    close->setImage(kit::Image::named("cha.png"));
    close->addAction([weak] {
        if (auto self = weak.lock()) self->dismiss();
    }, kit::ControlEvent::TouchUpInside);
    topView->addSubview(close);
    if (sourceType == 1) {
        p = std::make_shared<kit::Label>(kit::Rect{120, 400, 100, 30});
        p->setBackgroundColor(kit::Color::clear());
        topView->addSubview(p);
    }
}

void UIImagePickerAndAVCaptureController::addGestures() {
    auto root = view();
    while (!root->gestureRecognizers().empty()) root->removeGestureRecognizer(root->gestureRecognizers().front().get());
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    // Both handlers report locations in the root view's coordinates: pan, with its state, to
    // moveToExposure, and tap to tapToFocusAndExposure.
    auto pan = std::make_shared<kit::PanGestureRecognizer>([weak](kit::GestureRecognizer& g) {
        auto self = weak.lock();
        if (self) self->moveToExposure(g.state(), g.locationInView(self->view().get()));
    });
    auto tap = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& g) {
        auto self = weak.lock();
        if (self) self->tapToFocusAndExposure(g.locationInView(self->view().get()));
    });
    for (const auto& g : {std::static_pointer_cast<kit::GestureRecognizer>(pan),
                          std::static_pointer_cast<kit::GestureRecognizer>(tap)}) {
        g->setDelegate(weakAs<kit::GestureRecognizerDelegate>());
        root->addGestureRecognizer(g);
    }
    root->setExclusiveTouch(false);
}

// A frame is hidden when there is no device or when the device cannot take that point of interest;
// it is re-run after each camera swap.
void UIImagePickerAndAVCaptureController::hideFramesWithoutPointsOfInterest() {
    if (exposureFrame) exposureFrame->setHidden(!avCaptureDevice || !avCaptureDevice->isExposurePointOfInterestSupported());
    if (focusFrame) focusFrame->setHidden(!avCaptureDevice || !avCaptureDevice->isFocusPointOfInterestSupported());
}

// --- cameras

kit::CaptureDevicePtr UIImagePickerAndAVCaptureController::cameraWithPosition(int position) const {
    // Position 1 means back and 2 means front; any other value returns null. The first listed
    // device on that side wins.
    const auto wanted = position == 2 ? kit::CaptureDevicePosition::Front : kit::CaptureDevicePosition::Back;
    if (position != 1 && position != 2) return nullptr;
    for (const auto& d : kit::CaptureDevice::devicesWithMediaType(kit::CaptureDevice::kMediaTypeVideo))
        if (d->position() == wanted) return d;
    return nullptr;
}

// When no back camera is listed, the default video device is used, whichever side it faces.
kit::CaptureDevicePtr UIImagePickerAndAVCaptureController::getBackCamera() const {
    if (auto d = cameraWithPosition(1)) return d;
    return kit::CaptureDevice::defaultDeviceWithMediaType(kit::CaptureDevice::kMediaTypeVideo);
}

kit::CaptureDevicePtr UIImagePickerAndAVCaptureController::getFrontCamera() const {
    if (auto d = cameraWithPosition(2)) return d;
    return kit::CaptureDevice::defaultDeviceWithMediaType(kit::CaptureDevice::kMediaTypeVideo);
}

// Acts only on back-facing video inputs and does nothing without a session. It loops over a copied
// list of inputs.
void UIImagePickerAndAVCaptureController::applyFlashStep(FlashStep step) {
    if (!avCaptureSession) return;
    // Each step under its own lock; a device that cannot be locked is skipped silently.
    auto configure = [this](const kit::CaptureDevicePtr& d, auto&& condition, auto&& apply) {
        if (!condition(*d)) return;
        if (!d->lockForConfiguration()) return;
        avCaptureSession->beginConfiguration();
        apply(*d);
        avCaptureSession->commitConfiguration();
        d->unlockForConfiguration();
    };
    for (const auto& input : std::vector<kit::CaptureDeviceInputPtr>(avCaptureSession->inputs())) {
        const auto& d = input->device();
        if (!isVideoAtBack(d)) continue;
        switch (step) {
            case FlashStep::On:
                configure(d, [](auto& c) { return c.hasFlash() && c.flashMode() != kit::FlashMode::On; },
                          [](auto& c) { c.setFlashMode(kit::FlashMode::On); });
                // In frame mode (sourceType 1), On and Off also switch the torch, each as a
                // separate locked step.
                if (sourceType == 1)
                    configure(d, [](auto& c) { return c.hasTorch() && c.flashMode() != kit::FlashMode::On; },
                              [](auto& c) { c.setTorchMode(kit::TorchMode::On); });
                break;
            case FlashStep::Auto:
                configure(d, [](auto& c) { return c.hasFlash() && c.flashMode() != kit::FlashMode::Auto; },
                          [](auto& c) { c.setFlashMode(kit::FlashMode::Auto); });
                break;
            case FlashStep::Off:
                configure(d, [](auto& c) { return c.hasFlash() && c.flashMode() != kit::FlashMode::Off; },
                          [](auto& c) { c.setFlashMode(kit::FlashMode::Off); });
                if (sourceType == 1)
                    configure(d, [](auto& c) { return c.hasTorch() && c.flashMode() != kit::FlashMode::Off; },
                              [](auto& c) { c.setTorchMode(kit::TorchMode::Off); });
                break;
            case FlashStep::Torch:
                configure(d, [](auto& c) { return c.hasTorch() && c.flashMode() != kit::FlashMode::On; },
                          [](auto& c) { c.setTorchMode(kit::TorchMode::On); });
                break;
            case FlashStep::TorchOff:
                // TorchOff runs on any device with a torch, whatever its current mode.
                configure(d, [](auto& c) { return c.hasTorch(); }, [](auto& c) { c.setTorchMode(kit::TorchMode::Off); });
                break;
        }
    }
}

void UIImagePickerAndAVCaptureController::openFlash() { applyFlashStep(FlashStep::On); }
void UIImagePickerAndAVCaptureController::openFlashAuto() { applyFlashStep(FlashStep::Auto); }
void UIImagePickerAndAVCaptureController::closeFlash() { applyFlashStep(FlashStep::Off); }
void UIImagePickerAndAVCaptureController::useTorch() { applyFlashStep(FlashStep::Torch); }
void UIImagePickerAndAVCaptureController::shutDownTorch() { applyFlashStep(FlashStep::TorchOff); }

// Finds the first input that carries video. cameraPosition 1 asks cameraWithPosition for 2, and 0
// asks for 1. Any other value moves away from the current input's side, and records 1 only when
// moving to the front.
void UIImagePickerAndAVCaptureController::swapFrontAndBackCameras() {
    if (avCaptureSession) {
        kit::CaptureDeviceInputPtr current;
        for (const auto& input : avCaptureSession->inputs())
            if (input->device()->hasMediaType(kit::CaptureDevice::kMediaTypeVideo)) {
                current = input;
                break;
            }
        if (current) {
            kit::CaptureDevicePtr target;
            if (cameraPosition == 1) target = cameraWithPosition(2);
            else if (cameraPosition == 0) target = cameraWithPosition(1);
            else if (current->device()->position() != kit::CaptureDevicePosition::Front) {
                target = cameraWithPosition(2);
                cameraPosition = 1;
            } else {
                target = cameraWithPosition(1);
            }
            // When no input can be made for the target, the session keeps its current input and
            // only a warning is logged.
            if (auto input = kit::CaptureDeviceInput::deviceInputWithDevice(target)) {
                // The removal and the addition happen inside one begin/commit pair, so the session
                // applies the swap as a single change.
                avCaptureSession->beginConfiguration();
                avCaptureSession->removeInput(current);
                avCaptureSession->addInput(input);
                avCaptureSession->commitConfiguration();
                videoInput = input;
                avCaptureDevice = target;
            } else {
                kit::Log::warning("camera: the other camera is not there");
            }
            if (previewLayer_) previewLayer_->setNeedsDisplay();
        }
    }
    // Runs even without a session, so the frames always match the current device.
    hideFramesWithoutPointsOfInterest();
}

void UIImagePickerAndAVCaptureController::setLocalViewTransform(const kit::AffineTransform& t) {
    if (localView) localView->setTransform(t);
}

void UIImagePickerAndAVCaptureController::topViewAddSubView(const kit::ViewPtr& v) {
    if (topView && v) topView->addSubview(v);
}

// --- shots

std::shared_ptr<kit::CaptureConnection> UIImagePickerAndAVCaptureController::connectionWithMediaType(
    const std::string& mediaType, const std::vector<std::shared_ptr<kit::CaptureConnection>>& connections) {
    // Returns the first connection with an input port of the given media type, or null when none
    // has one.
    for (const auto& connection : connections)
        for (const auto& port : connection->inputPorts())
            if (port.mediaType == mediaType) return connection;
    return nullptr;
}

void UIImagePickerAndAVCaptureController::stopToRecorder() {
    if (!recorder) return;
    if (recorder->isRecording()) recorder->stop();
    recorder.reset();
}

// Stops any recorder first. Returns false in frame mode (no still output) or when there is no
// video connection; true means only that the capture was requested.
bool UIImagePickerAndAVCaptureController::takePhoto() {
    stopToRecorder();
    if (!stillImageOutput) return false;
    auto connection = connectionWithMediaType(kit::CaptureDevice::kMediaTypeVideo, stillImageOutput->connections());
    if (!connection) return false;
    if (connection->isVideoOrientationSupported())
        connection->setVideoOrientation(static_cast<kit::CaptureVideoOrientation>(orientation));
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    // Each request takes the next number; shotArrived delivers numbers in the same order, so each
    // result reaches the delegate once.
    const uint64_t shot = nextShot_++;
    stillImageOutput->captureStillImageAsynchronouslyFromConnection(
        connection, [weak, shot](std::optional<std::string> jpeg, const std::string& error) {
            // On a worker: decode here, deliver on the main loop.
            kit::ImagePtr image = jpeg ? kit::Image::decode(*jpeg) : nullptr;
            if (!image) kit::Log::warning("camera: a shot brought no picture: " + (jpeg ? "undecodable" : error));
            // The reply holds only a weak reference, so a result arriving after the controller is
            // gone is dropped.
            kit::RunLoop::main().post([weak, shot, image] {
                if (auto self = weak.lock()) self->shotArrived(shot, image);
            });
        });
    return true;
}

// Stores the result, then delivers every consecutive number from nextDelivery_. With shots 0, 1
// and 2: 2 arrives first and waits; 0 arrives and is delivered; 1 arrives and 1 and 2 go out
// together.
void UIImagePickerAndAVCaptureController::shotArrived(uint64_t shot, kit::ImagePtr image) {
    arrivedEarly_[shot] = std::move(image);
    // Captures run side by side on workers and may end out of order.
    for (auto it = arrivedEarly_.find(nextDelivery_); it != arrivedEarly_.end(); it = arrivedEarly_.find(nextDelivery_)) {
        auto picture = std::move(it->second);
        arrivedEarly_.erase(it);
        ++nextDelivery_;
        auto d = getDelegate();
        // nextDelivery_ has already advanced, so with no delegate a result is dropped rather than
        // kept for later.
        if (!d) continue;
        if (picture) d->UIImagePickerDidFinish(picture, nullptr);
        else d->UIImagePickerShotFailed();
    }
}

// --- orientation

int UIImagePickerAndAVCaptureController::orientationForAngle(float angle) {
    // The angle from atan2 lies in -π..π. Shared edges go to the earlier test, so -0.75 gives 1
    // and 0.75 gives 3; beyond ±2.25 gives 4. Example: x 0, y -1 gives -1.57, which is 1.
    if (angle >= -2.25f && angle <= -0.75f) return 1;
    if (angle >= -0.75f && angle <= 0.75f) return 3;
    if (angle >= 0.75f && angle <= 2.25f) return 2;
    return 4;
}

void UIImagePickerAndAVCaptureController::accelerometerDidAccelerate(kit::Accelerometer*,
                                                                     const kit::Acceleration& acceleration) {
    const float x = float(acceleration.x), y = float(acceleration.y);
    // The angle uses y against -x: x -1, y 0 gives 0, which is 3; x 1, y 0 gives π, which is 4.
    const int next = orientationForAngle(std::atan2(y, -x));
    if (next == orientation) return;
    orientation = next;
    // The notification is posted only when the band changes, not on every reading.
    kit::NotificationCenter::defaultCenter().post(kChangeOrientationNotification);
}

void UIImagePickerAndAVCaptureController::deviceOrientationDidChange(int deviceOrientation) {
    static const char* const names[] = {"", "Portrait", "PortraitUpsideDown", "LandscapeRight", "LandscapeLeft"};
    // Only 1..4 are accepted, matching the table's names; index 0 is never used.
    if (deviceOrientation < 1 || deviceOrientation > 4) return;
    orientation = deviceOrientation;
    kit::Log::info(std::string("video orientation: ") + names[orientation]);
}

// --- running and closing

void UIImagePickerAndAVCaptureController::openCamera() {
    // startRunning holds g_CamLock, so it cannot overlap a stopRunning that closeCamera's worker
    // holds under the same mutex.
    if (!avCaptureSession || closed_) return;
    {
        std::lock_guard<std::mutex> lock(*g_CamLock);
        avCaptureSession->startRunning();
    }
    kit::Log::info("打开镜头");
    std::weak_ptr<UIImagePickerAndAVCaptureController> weak = sharedAs<UIImagePickerAndAVCaptureController>();
    // The raw pointer serves only to compare identity with the notification's sender; errors from
    // other sessions, or with a sender of another type, are ignored.
    const kit::CaptureSession* session = avCaptureSession.get();
    // Each openCamera replaces the earlier runtime-error observation, so at most one is held.
    runtimeErrorObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        kit::CaptureSession::kRuntimeErrorNotification, [weak, session](const kit::Notification& n) {
            auto sender = std::any_cast<kit::CaptureSession*>(&n.object);
            if (!sender || *sender != session) return;
            if (auto self = weak.lock()) self->onVideoError();
        });
}

void UIImagePickerAndAVCaptureController::onStartView() {
    kit::Log::info("打开镜头完毕");
    if (auto d = getDelegate()) d->openCameraDidFinish();
}

// Restarts the same session under the camera lock; after closeCamera the session is null and
// nothing happens.
void UIImagePickerAndAVCaptureController::onVideoError() {
    kit::Log::info(std::string("notification ") + kit::CaptureSession::kRuntimeErrorNotification + " 重新打开镜头");
    if (!avCaptureSession) return;
    std::lock_guard<std::mutex> lock(*g_CamLock);
    avCaptureSession->startRunning();
}

void UIImagePickerAndAVCaptureController::dismiss(bool clearDelegate) {
    // Closing the camera first nulls the session, so a queued openCamera or a late runtime error
    // finds nothing to start.
    closeCamera();
    auto& accelerometer = kit::Accelerometer::sharedAccelerometer();
    // The accelerometer delegate is cleared only while it is still this controller.
    if (accelerometer.delegate().get() == this) accelerometer.setDelegate({});
    invalidateBlinkTimers();
    exposureFrame.reset();
    focusFrame.reset();
    p.reset();
    conbutton.reset();
    // closeMe passes false, keeping the delegate so it can be told about the close after teardown.
    if (clearDelegate) delegate.reset();
    avCaptureDevice.reset();
    videoInput.reset();
    if (topView) topView->removeFromSuperview();
    topView.reset();
    stillImageOutput.reset();
    if (focusAndExposureView) focusAndExposureView->removeFromSuperview();
    focusAndExposureView.reset();
    if (localView) localView->removeFromSuperview();
    localView.reset();
    previewLayer_.reset();
    focusStartObservation_.reset();
    focusEndObservation_.reset();
    runtimeErrorObservation_.reset();
    didStartObservation_.reset();
    closed_ = true;
    if (presentingViewController()) dismissViewController(false);
}

void UIImagePickerAndAVCaptureController::closeMe() {
    // keep holds the controller alive until closeMe returns, even if the dismissal releases every
    // other owner.
    auto keep = sharedAs<UIImagePickerAndAVCaptureController>();
    auto d = getDelegate();
    dismiss(false);
    if (d) d->imagePickerAndAVCaptureClose();
    delegate.reset();
}

void UIImagePickerAndAVCaptureController::closeCamera() {
    // Moving the session out nulls the member at once, so the main-thread checks see no session
    // while the worker stops it.
    auto session = std::move(avCaptureSession);
    avCaptureSession.reset();
    if (!session) return;
    auto lock = g_CamLock;
    // Stopping a camera blocks on the platform: a worker does it, under the camera lock.
    kit::WorkerPool::shared().post([session, lock] {
        kit::Log::info("closeCamera");
        std::lock_guard<std::mutex> guard(*lock);
        session->stopRunning();
    });
}

void UIImagePickerAndAVCaptureController::captureManagerDidFailWithError(const std::string& error) {
    // The alert is posted to the main loop, so this may be called from any thread; the error text
    // is its title and OK its only button.
    kit::RunLoop::main().post([error] { kit::AlertView::create(error, "", {}, std::string("OK"))->show(); });
}

std::string UIImagePickerAndAVCaptureController::judgeImageOrientation(int value) {
    static const char* const names[] = {"up", "down", "left", "right", "up mirrored", "down mirrored", "left mirrored"};
    // Values 0..6 index the table; any other value, negative ones included, gives "right
    // mirrored". The name is logged and returned.
    const std::string name = value >= 0 && value <= 6 ? names[value] : "right mirrored";
    kit::Log::info("图片方向：" + name);
    return name;
}
