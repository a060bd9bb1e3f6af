#pragma once
// What a capture session delivers: still JPEGs (CaptureStillImageOutput) and video frames
// (CaptureVideoDataOutput, accepted but never delivering: the stand-in has no live frames).
// An output's one connection joins it to the session's video input.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/media/CaptureSession.h"

namespace kit {

// The platform's video orientation numbering.
enum class CaptureVideoOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

// The EXIF orientation a still taken in that video orientation carries: 6, 8, 1 and 3.
int exifOrientationForVideoOrientation(CaptureVideoOrientation orientation);

class CaptureConnection {
public:
    // The input ports feeding the connection: the session's video ports.
    std::vector<CaptureInputPort> inputPorts() const;
    bool isVideoOrientationSupported() const { return true; }
    CaptureVideoOrientation videoOrientation() const { return orientation_; }
    void setVideoOrientation(CaptureVideoOrientation o) { orientation_ = o; }
    std::shared_ptr<CaptureSession> session() const { return session_.lock(); }

private:
    friend class CaptureOutput;
    std::weak_ptr<CaptureSession> session_;
    CaptureVideoOrientation orientation_ = CaptureVideoOrientation::Portrait;
};

class CaptureOutput {
public:
    virtual ~CaptureOutput() = default;
    // One connection once the output is in a session; none before.
    std::vector<std::shared_ptr<CaptureConnection>> connections() const;

private:
    friend class CaptureSession;
    void attach(const std::shared_ptr<CaptureSession>& session);
    std::shared_ptr<CaptureConnection> connection_;
};

class CaptureStillImageOutput : public CaptureOutput {
public:
    // JPEG data, or nothing and the error's text.
    using Completion = std::function<void(std::optional<std::string> jpeg, const std::string& error)>;

    void setOutputSettings(std::map<std::string, std::string> settings) { settings_ = std::move(settings); }
    const std::map<std::string, std::string>& outputSettings() const { return settings_; }
    static constexpr const char* kVideoCodecKey = "codec";
    static constexpr const char* kVideoCodecJPEG = "jpeg";

    // Takes the scene's next picture at the session preset's size, tagged with the
    // connection's orientation, on a pool worker; the completion runs there. A connection
    // outside a running session, or a test's failure, completes without data.
    void captureStillImageAsynchronouslyFromConnection(const std::shared_ptr<CaptureConnection>& connection,
                                                       Completion completion);

    // Tests: the next captures complete without data.
    void setFailsCaptures(bool fails) { failsCaptures_ = fails; }
    int captureCount() const { return captures_; }

private:
    std::map<std::string, std::string> settings_;
    bool failsCaptures_ = false;
    int captures_ = 0;
};

class CaptureVideoDataOutput : public CaptureOutput {
public:
    // Four-character code, e.g. 'BGRA'.
    void setPixelFormat(uint32_t fourCC) { pixelFormat_ = fourCC; }
    uint32_t pixelFormat() const { return pixelFormat_; }
    void setMinFrameDuration(double seconds) { minFrameDuration_ = seconds; }
    double minFrameDuration() const { return minFrameDuration_; }
    // The queue the frames would arrive on; recorded only.
    void setSampleBufferQueueLabel(std::string label) { queueLabel_ = std::move(label); }
    const std::string& sampleBufferQueueLabel() const { return queueLabel_; }

private:
    uint32_t pixelFormat_ = 0;
    double minFrameDuration_ = 0;
    std::string queueLabel_;
};

}  // namespace kit
