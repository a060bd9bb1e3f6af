/*
 * Gives out camera devices that follow the settings. A registry keyed on the app home makes each
 * position's device on first request: flash and torch come from the settings for the back camera
 * only. Every setter changes its value only while locked and only when the mode is supported, and
 * counts each successful change.
 */
#include "kit/media/CaptureDevice.h"

#include <map>

#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"

namespace kit {
namespace {

// The devices of the current app home, made when first asked for.
struct Registry {
    // The home the devices were made for; when it changes, devices is emptied.
    std::string home;
    std::map<CaptureDevicePosition, CaptureDevicePtr> devices;
};
Registry& registry() {
    static Registry r;
    return r;
}

CaptureDevicePtr deviceAt(CaptureDevicePosition position) {
    Registry& r = registry();
    const std::string home = Paths::home();
    // A new home drops every device, so the next request builds fresh ones from the current
    // settings.
    if (home != r.home) {
        r.home = home;
        r.devices.clear();
    }
    // For a new position, operator[] inserts an empty pointer that is filled below.
    auto& slot = r.devices[position];
    if (!slot) {
        const auto& s = Settings::shared();
        const bool back = position == CaptureDevicePosition::Back;
        // The front camera gets neither flash nor torch whatever the settings say; unset settings
        // count as true.
        slot = std::make_shared<CaptureDevice>(position, back && s.getBool(Settings::kCameraFlash, true),
                                               back && s.getBool(Settings::kCameraTorch, true));
    }
    return slot;
}

}  // namespace

CaptureDevice::CaptureDevice(CaptureDevicePosition position, bool flash, bool torch)
    : position_(position), flash_(flash), torch_(torch) {
    // focusMode_ starts as Locked, which both lists contain.
    if (position == CaptureDevicePosition::Back)
        focusModes_ = {FocusMode::Locked, FocusMode::AutoFocus, FocusMode::ContinuousAutoFocus};
    else
        focusModes_ = {FocusMode::Locked};
}

std::vector<CaptureDevicePtr> CaptureDevice::devicesWithMediaType(const std::string& mediaType) {
    std::vector<CaptureDevicePtr> out;
    // Any other type, audio included, gives an empty list.
    if (mediaType != kMediaTypeVideo) return out;
    const auto& s = Settings::shared();
    // With kCameraBack false, the front camera comes first, so defaultDeviceWithMediaType returns
    // it.
    if (s.getBool(Settings::kCameraBack, true)) out.push_back(deviceAt(CaptureDevicePosition::Back));
    if (s.getBool(Settings::kCameraFront, true)) out.push_back(deviceAt(CaptureDevicePosition::Front));
    return out;
}

CaptureDevicePtr CaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
    auto all = devicesWithMediaType(mediaType);
    return all.empty() ? nullptr : all.front();
}

std::string CaptureDevice::uniqueID() const {
    // Unspecified also gives "camera-back".
    return position_ == CaptureDevicePosition::Front ? "camera-front" : "camera-back";
}

bool CaptureDevice::lockForConfiguration(std::string* error) {
    // locked_ is left as it was.
    if (lockFails_) {
        if (error) *error = "the camera is in use by another application";
        return false;
    }
    locked_ = true;
    return true;
}

// Locks are not counted: one unlock ends any number of locks.
void CaptureDevice::unlockForConfiguration() { locked_ = false; }

bool CaptureDevice::setFlashMode(FlashMode m) {
    // The lock is checked first; a refused call changes nothing and is not counted.
    if (!changeAllowed() || !isFlashModeSupported(m)) return false;
    flashMode_ = m;
    // This is counted even when the mode set equals the current one.
    ++changes_;
    return true;
}

bool CaptureDevice::setTorchMode(TorchMode m) {
    if (!changeAllowed() || !isTorchModeSupported(m)) return false;
    torchMode_ = m;
    ++changes_;
    return true;
}

bool CaptureDevice::setFocusMode(FocusMode m) {
    if (!changeAllowed() || !isFocusModeSupported(m)) return false;
    focusMode_ = m;
    ++changes_;
    return true;
}

bool CaptureDevice::setFocusPointOfInterest(Point p) {
    // Only the back camera accepts a focus point.
    if (!changeAllowed() || !isFocusPointOfInterestSupported()) return false;
    focusPoint_ = p;
    ++changes_;
    return true;
}

bool CaptureDevice::setExposureMode(ExposureMode m) {
    // Every exposure mode is supported, so only the lock decides.
    if (!changeAllowed() || !isExposureModeSupported(m)) return false;
    exposureMode_ = m;
    ++changes_;
    return true;
}

bool CaptureDevice::setExposurePointOfInterest(Point p) {
    if (!changeAllowed() || !isExposurePointOfInterestSupported()) return false;
    exposurePoint_ = p;
    ++changes_;
    return true;
}

}  // namespace kit
