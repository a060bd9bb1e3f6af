#pragma once
// The phone's screen: 320 x 480 points (3.5") or 320 x 568 (4") at scale 2, chosen by the
// "screen" setting and read anew on every call. Tests may force any size.
#include <optional>

#include "kit/graphics/Geometry.h"

namespace kit {

class Screen {
public:
    static Screen& mainScreen();

    Rect bounds() const;
    double scale() const { return 2.0; }
    // The current mode in pixels: 640 x 960 or 640 x 1136.
    Size currentModeSize() const;
    // Bounds minus the status bar when it shows.
    Rect applicationFrame() const;
    bool isFourInch() const;

    // Tests: a fixed size in points (nullopt goes back to the setting).
    static void setOverrideSize(std::optional<Size> size);

    static constexpr double kStatusBarHeight = 20;
    static constexpr double kKeyboardHeight = 216;
};

}  // namespace kit
