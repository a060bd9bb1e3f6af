/*
 * Models a camera capture session in memory. Device inputs are checked against the video devices
 * listed now, then attached to a session that holds a preset, inputs and outputs; frame sizes come
 * from that preset. Inputs keep a weak back-pointer to their session, and outputs get a connection
 * that also reaches the session through a lock, so port and frame-size queries go from input or
 * connection to session to preset. Starting, stopping and simulated errors change the running flag
 * and post notifications through the default notification center. The still output reads session
 * state on the calling thread, then renders and encodes a JPEG on the shared worker pool and calls
 * its completion there.
 */
#include "kit/media/CaptureSession.h"

#include <algorithm>

#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/media/CameraScene.h"
#include "kit/media/CaptureOutput.h"

namespace kit {

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(const CaptureDevicePtr& device,
                                                                              std::string* error) {
    // Null is refused outright; otherwise the device must be one of the pointers now listed for
    // the video media type, compared by identity, so a device object that has left the list gives
    // no input.
    if (device) {
        for (const auto& present : CaptureDevice::devicesWithMediaType(CaptureDevice::kMediaTypeVideo))
            if (present == device) return std::make_shared<CaptureDeviceInput>(device);
    }
    // Null and unlisted devices both end here with the same message; error may be null when the
    // caller does not want the reason.
    if (error) *error = "the camera is not available";
    return nullptr;
}

std::vector<CaptureInputPort> CaptureDeviceInput::ports() const {
    // The session is held weakly, so an input that is removed from its session, or outlives it,
    // reports a zero clean aperture and does not keep the session alive.
    auto session = session_.lock();
    return {{CaptureDevice::kMediaTypeVideo, session ? session->frameSize() : Size{}}};
}

// The constructor is private, so every session is owned by a shared_ptr; addOutput's
// shared_from_this and the weak pointers taken in addInput and startRunning rely on that.
std::shared_ptr<CaptureSession> CaptureSession::create() {
    return std::shared_ptr<CaptureSession>(new CaptureSession());
}

const char* CaptureSession::presetName(CaptureSessionPreset preset) {
    switch (preset) {
        case CaptureSessionPreset::Low: return "Low";
        case CaptureSessionPreset::Medium: return "Medium";
        case CaptureSessionPreset::High: return "High";
        case CaptureSessionPreset::Photo: return "Photo";
        case CaptureSessionPreset::VGA640x480: return "640x480";
        case CaptureSessionPreset::HD1280x720: return "1280x720";
    }
    // Reached only for a value outside the enumerators, which falls back to the default preset's
    // name.
    return "High";
}

Size CaptureSession::presetSize(CaptureSessionPreset preset, Size scene) {
    switch (preset) {
        case CaptureSessionPreset::Low: return {192, 144};
        case CaptureSessionPreset::Medium: return {480, 360};
        case CaptureSessionPreset::High: return {1920, 1080};
        case CaptureSessionPreset::Photo: return CameraScene::photoSensorSize(scene);
        case CaptureSessionPreset::VGA640x480: return {640, 480};
        case CaptureSessionPreset::HD1280x720: return {1280, 720};
    }
    // Values outside the enumerators fall back to High's 1920 x 1080, as presetName falls back to
    // "High".
    return {1920, 1080};
}

Size CaptureSession::frameSize() const {
    // Every preset but Photo has a fixed size, so no scene is consulted; for example, Medium gives
    // 480 x 360 whatever the camera sees.
    if (preset_ != CaptureSessionPreset::Photo) return presetSize(preset_, {});
    // Only the size: the main thread asks while laying out and at every shot.
    return presetSize(preset_, CameraScene::currentSize());
}

void CaptureSession::commitConfiguration() {
    // The depth never drops below zero, so an unmatched commit is harmless, but it is still
    // counted in commits_.
    if (configurationDepth_ > 0) --configurationDepth_;
    ++commits_;
}

bool CaptureSession::canAddInput(const CaptureDeviceInputPtr& input) const {
    if (!input) return false;
    // One camera at a time.
    return std::none_of(inputs_.begin(), inputs_.end(), [&](const CaptureDeviceInputPtr& i) {
        // Refuses the same input twice and, because any present input with a video device blocks
        // the add, a second camera until the first is removed.
        return i == input || i->device()->hasMediaType(CaptureDevice::kMediaTypeVideo);
    });
}

bool CaptureSession::addInput(const CaptureDeviceInputPtr& input) {
    if (!canAddInput(input)) return false;
    // The back-pointer lets ports() find the frame size; it is weak so that inputs_ and the input
    // do not form a cycle.
    input->session_ = weak_from_this();
    inputs_.push_back(input);
    return true;
}

void CaptureSession::removeInput(const CaptureDeviceInputPtr& input) {
    auto it = std::find(inputs_.begin(), inputs_.end(), input);
    if (it == inputs_.end()) return;
    (*it)->session_.reset();
    inputs_.erase(it);
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const {
    return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

bool CaptureSession::addOutput(const std::shared_ptr<CaptureOutput>& output) {
    if (!canAddOutput(output)) return false;
    // attach builds a fresh connection to this session, replacing any earlier one the output had.
    output->attach(shared_from_this());
    outputs_.push_back(output);
    return true;
}

void CaptureSession::startRunning() {
    // Starting a session that is already running does nothing, so starts_ counts only real
    // transitions and did-start is queued at most once per start.
    if (running_) return;
    running_ = true;
    ++starts_;
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    RunLoop::main().post([weak] {
        auto self = weak.lock();
        // Checked again on the main loop's turn: a stop or runtime error in between, or the
        // session being destroyed, suppresses did-start.
        if (self && self->running_)
            NotificationCenter::defaultCenter().post(kDidStartRunningNotification, self.get());
    });
}

void CaptureSession::stopRunning() {
    if (!running_) return;
    running_ = false;
    // Posted directly rather than through the main loop, and only when the session was running.
    NotificationCenter::defaultCenter().post(kDidStopRunningNotification, this);
}

void CaptureSession::simulateRuntimeError(const std::string& error) {
    // Clears the flag whether or not the session was running, and posts no did-stop; observers
    // learn of the failure only through the runtime-error notification.
    running_ = false;
    Log::warning("capture session: " + error);
    NotificationCenter::defaultCenter().post(kRuntimeErrorNotification, this, {{"error", error}});
}

// --- outputs

int exifOrientationForVideoOrientation(CaptureVideoOrientation orientation) {
    switch (orientation) {
        case CaptureVideoOrientation::Portrait: return 6;
        case CaptureVideoOrientation::PortraitUpsideDown: return 8;
        case CaptureVideoOrientation::LandscapeRight: return 1;
        case CaptureVideoOrientation::LandscapeLeft: return 3;
    }
    // Out-of-range values fall back to Portrait's tag.
    return 6;
}

std::vector<CaptureInputPort> CaptureConnection::inputPorts() const {
    std::vector<CaptureInputPort> out;
    // Ports are gathered from every input of the session at call time; a connection whose session
    // is gone has none.
    if (auto session = session_.lock()) {
        for (const auto& input : session->inputs())
            for (const auto& port : input->ports()) out.push_back(port);
    }
    return out;
}

std::vector<std::shared_ptr<CaptureConnection>> CaptureOutput::connections() const {
    // Empty until the output is attached to a session, then exactly one connection.
    if (!connection_) return {};
    return {connection_};
}

void CaptureOutput::attach(const std::shared_ptr<CaptureSession>& session) {
    connection_ = std::make_shared<CaptureConnection>();
    connection_->session_ = session;
}

void CaptureStillImageOutput::captureStillImageAsynchronouslyFromConnection(
    const std::shared_ptr<CaptureConnection>& connection, Completion completion) {
    // Counted for every request, failed ones included.
    ++captures_;
    auto session = connection ? connection->session() : nullptr;
    // Readiness, preset and orientation are read here on the calling thread and copied into the
    // task, so the worker never touches the session; a stop after this call does not fail a
    // capture already judged ready.
    const bool ready = session && session->isRunning() && !session->inputs().empty() && !failsCaptures_;
    const CaptureSessionPreset preset = session ? session->sessionPreset() : CaptureSessionPreset::High;
    const int exifTag = exifOrientationForVideoOrientation(connection ? connection->videoOrientation()
                                                                      : CaptureVideoOrientation::Portrait);
    auto work = [ready, preset, exifTag, completion = std::move(completion)] {
        if (!ready) {
            completion(std::nullopt, "the capture failed");
            return;
        }
        auto scene = CameraScene::take();
        // The sensor size comes from the scene the worker takes, so for Photo it follows that
        // scene, not the one frameSize saw; a missing scene passes an empty size.
        const Size sensor = CaptureSession::presetSize(preset, scene ? scene->size() : Size{});
        auto jpeg = CameraScene::stillJpeg(scene, sensor, exifTag);
        if (jpeg) completion(std::move(jpeg), "");
        else completion(std::nullopt, "the still could not be encoded");
    };
    // A refusal is only logged; the completion is called only from inside work, on the pool's
    // thread.
    if (!WorkerPool::shared().post(work)) Log::warning("capture: the worker pool refused a still");
}

}  // namespace kit
