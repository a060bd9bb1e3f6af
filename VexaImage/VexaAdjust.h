#pragma once
// The editor's adjustment on a record: brightness, then the saturation matrix and the
// contrast table in one pass (single precision throughout).
#include <cstdint>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

struct SaturationLuts {
    int redToOther[256], redToRed[256], greenToOther[256], greenToGreen[256], blueToOther[256], blueToBlue[256];
};

// saturation -100..100 gives a factor 0..4 (positive values count three times).
void buildSaturationLuts(SaturationLuts* luts, float saturation);
// Slope (contrast + 100) / 100 around 128.
void buildContrastLut(uint8_t* lut, int contrast);

// Brightness (when non-zero) then the table pass, which runs even when it is the
// identity. 0 for a record that is not 32-bit.
int adjustBrightnessContrastSaturation(_VexaImage* image, int brightness, int contrast, float saturation);

}  // namespace vexa
