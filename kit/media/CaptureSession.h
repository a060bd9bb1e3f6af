#pragma once
// The capture session of the stand-in camera: a preset, camera inputs and outputs, started and
// stopped. The did-start notification comes on the main loop's next turn after startRunning;
// runtime errors come when a test asks for one. Main thread only, except the still output's
// completion, which runs on a worker as the platform's does.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/media/CaptureDevice.h"

namespace kit {

class CaptureSession;
class CaptureOutput;

enum class CaptureSessionPreset { Low, Medium, High, Photo, VGA640x480, HD1280x720 };

// One stream of an input; its clean aperture is the frame size of the session's preset.
struct CaptureInputPort {
    std::string mediaType;
    Size cleanAperture;
};

class CaptureDeviceInput {
public:
    // Nullptr (and the reason in *error) when the device has gone from the settings.
    static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(const CaptureDevicePtr& device,
                                                                     std::string* error = nullptr);
    explicit CaptureDeviceInput(CaptureDevicePtr device) : device_(std::move(device)) {}

    const CaptureDevicePtr& device() const { return device_; }
    // One video port; its clean aperture follows the session the input is in (zero outside one).
    std::vector<CaptureInputPort> ports() const;

private:
    friend class CaptureSession;
    CaptureDevicePtr device_;
    std::weak_ptr<CaptureSession> session_;
};

using CaptureDeviceInputPtr = std::shared_ptr<CaptureDeviceInput>;

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    static constexpr const char* kDidStartRunningNotification = "CaptureSessionDidStartRunning";
    static constexpr const char* kDidStopRunningNotification = "CaptureSessionDidStopRunning";
    // Posted with the session (CaptureSession*) as object; the user info's "error" is a text.
    static constexpr const char* kRuntimeErrorNotification = "CaptureSessionRuntimeError";

    static std::shared_ptr<CaptureSession> create();

    // High until a preset is set.
    CaptureSessionPreset sessionPreset() const { return preset_; }
    bool canSetSessionPreset(CaptureSessionPreset) const { return true; }
    void setSessionPreset(CaptureSessionPreset preset) { preset_ = preset; }
    static const char* presetName(CaptureSessionPreset preset);
    // A preset's landscape frame size; Photo is the scene's own size, capped at 3264 x 2448.
    static Size presetSize(CaptureSessionPreset preset, Size scene);
    // The frame size of the current preset for the scene the camera looks at now.
    Size frameSize() const;

    void beginConfiguration() { ++configurationDepth_; }
    void commitConfiguration();
    int configurationDepth() const { return configurationDepth_; }
    int commitCount() const { return commits_; }

    const std::vector<CaptureDeviceInputPtr>& inputs() const { return inputs_; }
    bool canAddInput(const CaptureDeviceInputPtr& input) const;
    bool addInput(const CaptureDeviceInputPtr& input);
    void removeInput(const CaptureDeviceInputPtr& input);
    const std::vector<std::shared_ptr<CaptureOutput>>& outputs() const { return outputs_; }
    bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
    bool addOutput(const std::shared_ptr<CaptureOutput>& output);

    // Running: did-start is posted on the main loop's next turn (once per start).
    void startRunning();
    void stopRunning();
    bool isRunning() const { return running_; }
    int startCount() const { return starts_; }

    // Tests: the session fails as a camera does when the media server resets.
    void simulateRuntimeError(const std::string& error = "media services were reset");

private:
    CaptureSession() = default;

    CaptureSessionPreset preset_ = CaptureSessionPreset::High;
    std::vector<CaptureDeviceInputPtr> inputs_;
    std::vector<std::shared_ptr<CaptureOutput>> outputs_;
    int configurationDepth_ = 0;
    int commits_ = 0;
    std::atomic<bool> running_{false};  // read by the preview, written by the closing worker
    int starts_ = 0;
};

using CaptureSessionPtr = std::shared_ptr<CaptureSession>;

}  // namespace kit
