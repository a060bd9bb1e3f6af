#pragma once
// Colour corrections by colour range over 32-bit records, in place: selective colour
// (hues, tones, all nine ranges), channel scaling, the channel mixer and the HDR local
// contrast. Red, green and blue change, alpha never. 1 done, 0 refused (nothing changes).
// Amounts are percent, per range cyan, magenta, yellow, black; positive cyan takes red
// away, magenta green, yellow blue.
#include <array>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

// Reds, greens, blues, cyans, magentas, yellows; each cyan, magenta, yellow, black.
int selectiveColorHues(_VexaImage* image, const std::array<int, 24>& amounts);
// Whites, then blacks; each cyan, magenta, yellow, black.
int selectiveColorTones(_VexaImage* image, const std::array<int, 8>& amounts);
// Reds, yellows, greens, cyans, blues, magentas, whites, neutrals, blacks; each cyan,
// magenta, yellow, black. method 0 is proportional, any other value fixed.
int selectiveColorAll(_VexaImage* image, const std::array<int, 36>& amounts, int method);

// Each channel times its percentage, clamped.
int scaleChannels(_VexaImage* image, int red, int green, int blue);
// Output red, green, blue each as (red%, green%, blue%, constant%) of the incoming pixel;
// only channels in the mask (1 red, 2 green, 4 blue) are written.
int channelMixer(_VexaImage* image, ChannelMask mask, const std::array<int, 12>& coefficients);

// Offsets from a radius-10 box-blurred grey copy: dark surroundings lift, mid-grey darken.
int hdrLocalContrast(_VexaImage* image);

}  // namespace vexa
