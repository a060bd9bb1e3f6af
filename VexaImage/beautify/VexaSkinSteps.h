#pragma once
// The two smoothing passes the presets share.
#include "VexaImage/base/VexaImage.h"
#include "VexaImage/blend/VexaBlend.h"

namespace vexa::skin {

// The skin-smoothing core with the detail's blend mode and the opacity the untouched image
// is laid back at.
int smoothSkinWith(_VexaImage* image, BlendModeCode detailMode, int originalOpacity);
// Surface blur at Otsu's level, a light Gaussian (radius 1, or sized by sigma) and the
// untouched image laid back over it in normal mode at opacity.
int lightSmooth(_VexaImage* image, int radius, int amount, float sigma, bool radiusOne, int opacity);

}  // namespace vexa::skin
