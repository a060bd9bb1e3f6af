/*
 * Every geometry call goes through bounds, which uses the test override under the lock and
 * otherwise reads the setting, so a setting change shows on the next call.
 */
#include "kit/ui/Screen.h"

#include <mutex>

#include "kit/foundation/Settings.h"
#include "kit/ui/Application.h"

namespace kit {

namespace {
std::mutex gMutex;  // guards gOverride
std::optional<Size> gOverride;
}  // namespace

Screen& Screen::mainScreen() {
    static Screen s;
    return s;
}

void Screen::setOverrideSize(std::optional<Size> size) {
    std::lock_guard<std::mutex> lock(gMutex);
    gOverride = size;
}

Rect Screen::bounds() const {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gOverride) return Rect({0, 0}, *gOverride);
    }
    // Any value other than "4" gives the 480-point height.
    bool four = Settings::shared().get(Settings::kScreen) == "4";
    return Rect(0, 0, 320, four ? 568 : 480);
}

Size Screen::currentModeSize() const {
    Rect b = bounds();
    return {b.width() * scale(), b.height() * scale()};
}

// Only 320 x 568 point bounds give 640 x 1136 pixels at scale 2, so an override of another size is
// not four-inch.
bool Screen::isFourInch() const { return currentModeSize() == Size{640, 1136}; }

Rect Screen::applicationFrame() const {
    Rect b = bounds();
    if (Application::shared().isStatusBarHidden()) return b;
    // With the bar showing, bounds 480 high give a frame at y 20 that is 460 high. x is always 0.
    return Rect(0, kStatusBarHeight, b.width(), b.height() - kStatusBarHeight);
}

}  // namespace kit
