#pragma once
// The OpenGL ES 2 forms of the layer blend and the Gaussian blur. The library makes no
// context: each operation needs one current on the calling thread (with float textures
// for the blur) and builds and deletes all its GL objects within the call. The dispatchers
// of the blends and blurs take these forms only when the switch is on, and nothing turns
// it on: every image operation runs on the CPU.
#include "VexaImage/base/VexaImage.h"
#include "VexaImage/blend/VexaBlend.h"

namespace vexa {

// The switch (0, fixed: there is no setter) and the size threshold (2097152, fixed). The
// dispatchers take the GPU path only when the switch is on and the threshold is above
// 2097151; the rectangle blend refuses when the switch is on and it is below 2097152.
int gpuEnabled();
int gpuThreshold();

// The base's colour channels blended with the layer's (same size, 32-bit) in one of the
// nine modes colour burn, colour dodge, darken, hard light, lighten, multiply, overlay,
// screen and soft light, weighted by the layer's alpha and then by opacity / 255 (clamped
// to 0..255); the base alpha stays. The channel mask is handed to the shader and not
// applied. 1 when done; 0 (base untouched) for another mode, unusable records, no current
// context, an image beyond the context's texture size, or GL objects that cannot be made.
int blendLayerGpu(_VexaImage* base, const _VexaImage* layer, ChannelMask mask, BlendModeCode mode, int opacity);
// blendLayerGpu of the two whole images; the rectangles are not used.
int blendLayerRectGpu(_VexaImage* base, const _VexaImage* layer, int baseX, int baseY, int baseWidth,
                      int baseHeight, int layerX, int layerY, int layerWidth, int layerHeight, ChannelMask mask,
                      BlendModeCode mode, int opacity);

// Two passes (horizontal, vertical) of the 2r + 1 float kernels of gaussKernelPairFloat over
// all four channels, 8 bits between the passes, linear filtering at steps of 1 / (side - 1)
// texture units. 1 when done, and 1 unchanged for r = 0 or an image one pixel wide or high;
// 0 (untouched) for a missing or non-32-bit record, a negative radius, a sigma that is not
// finite, no current context, a context without float textures, or GL failures. A radius
// above kMaxGaussRadius counts as kMaxGaussRadius.
int gaussianBlurGpu(_VexaImage* image, ChannelMask mask, float sigma, int radius);

// The multi-radius blur's GPU form: does nothing and returns 1.
int multiRadiusBlurGpu();

}  // namespace vexa
