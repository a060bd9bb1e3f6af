#pragma once
// The phone's cameras, as the settings describe them (kit::Settings kCameraBack, kCameraFront,
// kCameraFlash, kCameraTorch): the back camera with focus and exposure points of interest and,
// when the settings say so, a flash and a torch; the front camera with an exposure point only.
// A device changes only between lockForConfiguration and unlockForConfiguration, and refuses a
// mode it does not support with false (nothing changes). Devices belong to the app home: a
// new home (each test's) starts with fresh devices. Main thread only.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"

namespace kit {

enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class FlashMode { Off = 0, On = 1, Auto = 2 };
enum class TorchMode { Off = 0, On = 1, Auto = 2 };
enum class FocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class ExposureMode { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2 };

class CaptureDevice {
public:
    static constexpr const char* kMediaTypeVideo = "vide";
    static constexpr const char* kMediaTypeAudio = "soun";

    // The cameras present now (back first); the same objects until the app home changes.
    static std::vector<std::shared_ptr<CaptureDevice>> devicesWithMediaType(const std::string& mediaType);
    // The back camera when there is one, else the front one, else nullptr.
    static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);

    CaptureDevice(CaptureDevicePosition position, bool flash, bool torch);

    CaptureDevicePosition position() const { return position_; }
    bool hasMediaType(const std::string& mediaType) const { return mediaType == kMediaTypeVideo; }
    std::string uniqueID() const;

    // Configuration. False when the lock cannot be had (see setLockFails); the reason goes to
    // *error when given.
    bool lockForConfiguration(std::string* error = nullptr);
    void unlockForConfiguration();
    bool isLockedForConfiguration() const { return locked_; }

    bool hasFlash() const { return flash_; }
    bool isFlashModeSupported(FlashMode m) const { return flash_ || m == FlashMode::Off; }
    FlashMode flashMode() const { return flashMode_; }
    bool setFlashMode(FlashMode m);
    bool hasTorch() const { return torch_; }
    bool isTorchModeSupported(TorchMode m) const { return torch_ || m == TorchMode::Off; }
    TorchMode torchMode() const { return torchMode_; }
    bool setTorchMode(TorchMode m);

    bool isFocusPointOfInterestSupported() const { return position_ == CaptureDevicePosition::Back; }
    bool isFocusModeSupported(FocusMode m) const { return focusModes_.count(m) > 0; }
    FocusMode focusMode() const { return focusMode_; }
    bool setFocusMode(FocusMode m);
    Point focusPointOfInterest() const { return focusPoint_; }
    bool setFocusPointOfInterest(Point p);
    bool isAdjustingFocus() const { return false; }

    bool isExposurePointOfInterestSupported() const { return true; }
    bool isExposureModeSupported(ExposureMode) const { return true; }
    ExposureMode exposureMode() const { return exposureMode_; }
    bool setExposureMode(ExposureMode m);
    Point exposurePointOfInterest() const { return exposurePoint_; }
    bool setExposurePointOfInterest(Point p);

    // Tests: the lock fails from now on (as when another app holds the camera).
    void setLockFails(bool fails) { lockFails_ = fails; }
    // Tests: the focus modes this device offers (the back camera offers all three).
    void setSupportedFocusModes(std::set<FocusMode> modes) { focusModes_ = std::move(modes); }
    // Counts of successful changes, for tests that check nothing was set.
    int changeCount() const { return changes_; }

private:
    bool changeAllowed() { return locked_; }

    CaptureDevicePosition position_;
    bool flash_;
    bool torch_;
    bool locked_ = false;
    bool lockFails_ = false;
    FlashMode flashMode_ = FlashMode::Off;
    TorchMode torchMode_ = TorchMode::Off;
    std::set<FocusMode> focusModes_;
    FocusMode focusMode_ = FocusMode::Locked;
    ExposureMode exposureMode_ = ExposureMode::ContinuousAutoExposure;
    Point focusPoint_{0.5, 0.5};
    Point exposurePoint_{0.5, 0.5};
    int changes_ = 0;
};

using CaptureDevicePtr = std::shared_ptr<CaptureDevice>;

}  // namespace kit
