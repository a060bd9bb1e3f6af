#pragma once
// Where the looks place the gradients they draw, for a photo of w x h pixels.
#include <algorithm>
#include <cmath>

#include "VexaImage/math/VexaMath.h"

namespace vexa::look {

struct RadialPlacement {
    double x = 0;
    double y = 0;
    int radius = 0;
};

struct LinearPlacement {
    double startX = 0, startY = 0, endX = 0, endY = 0;
};

// The second layer of the yellow and red fever stages: two thirds across, half down.
inline RadialPlacement feverGlowPlacement(int w, int h) { return {double(2 * w / 3), double(h / 2), std::max(w, h)}; }

// The sunset mask: the centre out to the half-diagonal.
inline RadialPlacement sunsetPlacement(int w, int h) {
    const double hw = w * 0.5, hh = h * 0.5;
    return {hw, hh, checkedInt(std::sqrt(hw * hw + hh * hh))};
}

// The amaro burn: top centre out to the bottom corners.
inline RadialPlacement amaroPlacement(int w, int h) {
    const int half = w / 2;
    return {double(half), 0, checkedInt(std::sqrt(double(h) * h + double(half) * half))};
}

// The gradient-blue look: the overlay shade rises from the bottom; the colour-burn and
// soft-light masks run down a slight slant.
inline LinearPlacement gradientBlueShade(int w, int h) { return {w * 0.5, double(h), w * 0.5, 0}; }
inline LinearPlacement gradientBlueSlant(int /*w*/, int h) { return {0, 0, std::trunc(h * 0.18), double(h)}; }

// The third simple-elegant look: corner to corner, and the second mask height first.
inline LinearPlacement simpleElegant3First(int w, int h) { return {0, 0, double(w), double(h)}; }
inline LinearPlacement simpleElegant3Second(int w, int h) { return {0, 0, double(h), double(w)}; }

}  // namespace vexa::look
