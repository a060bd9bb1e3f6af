#pragma once
// The blur family over 32-bit records, in place: the separable integer Gaussian and its
// kernel-size rule, the rectangle Gaussian, the multi-radius blur driven by a guide, the
// unsharp mask, the edge-preserving surface blurs and the zoom blur; plus the direct 2-D
// Gaussian over packed RGBA bytes that the selective-blur masks use. Record operations
// return 1 when done and 0 when refused (missing or non-32-bit record: nothing changes).
#include "VexaImage/base/VexaImage.h"

namespace vexa {

// Largest Gaussian radius: what the kernel-size rule gives for any sigma (its sizes stop
// at 255, since the edge weight of 2e + 1 taps is at most 1 / (2e + 1)). The tools use up
// to 21 (sigma 10).
constexpr int kMaxGaussRadius = 127;
// Largest sigma of the multi-radius blur: four times the purple look's 8 (64 levels).
constexpr int kMaxMultiRadiusSigma = 32;
// Sigma bound of the unsharp mask: from sigma 127 on every integer weight truncates to 0
// and the blur changes nothing, so the bound changes no result.
constexpr double kMaxUnsharpSigma = 1e4;

// Odd kernel size for sigma: 2 * ceil(hint) + 1 when hint > 1e-6 (hint taken up to
// kMaxGaussRadius), 3 for |sigma| <= 1e-6 or a sigma that is not finite, else the first
// size whose edge weight drops below 1/255, minus 2 (at most 255). Callers take the radius
// as (size - 1) / 2 (sigma 4 -> 21, sigma 10 -> 43).
unsigned gaussKernelSize(double hint, double sigma);

// Separable Gaussian, integer weights scaled by 100000 (with the extra exp(-r^2/2s^2)
// factor), normalised by the in-range weights at the borders. A negative radius is
// refused; one above kMaxGaussRadius counts as kMaxGaussRadius.
int gaussianBlur(_VexaImage* image, ChannelMask mask, float sigma, int radius);
// The same Gaussian inside the rectangle (x, y, w, h), clipped to the image; horizontal
// taps from the whole row, vertical taps from the rectangle's rows only. Radius as above.
int eyeBlur(_VexaImage* image, int x, int y, int w, int h, ChannelMask mask, float sigma, int radius);

// Row and column sums of the normalised (2r+1)^2 Gaussian grid, each term scaled by 2^20
// and truncated. Both arrays must hold size == 2r + 1 entries and r lie in
// 0..kMaxGaussRadius; otherwise nothing is written. Always returns 0.
int gaussKernelPairFixed(int* horizontal, int* vertical, int size, float sigma, int radius);
// The same sums as floats, not scaled.
int gaussKernelPairFloat(float* horizontal, float* vertical, int size, float sigma, int radius);

// Per-pixel blur strength from the guide's red byte: 2 * largestSigma levels of sigma
// 0.5, 1.0, ...; a guide red below 255 / levels leaves the pixel sharp. The guide must
// have the image's size. largestSigma is clamped to 0..kMaxMultiRadiusSigma.
int multiRadiusBlur(_VexaImage* image, const _VexaImage* guide, ChannelMask mask, int largestSigma);
// One call over prepared kernels: radii[j] and kernels of 2 * radii[j] + 1 entries per level.
int multiRadiusBlurPass(_VexaImage* image, const _VexaImage* guide, ChannelMask mask, const int* radii,
                        const int* const* horizontal, const int* const* vertical, int levels);

// p + trunc((p - blurred) * trunc(amount) / 100) where 2 * |p - blurred| > trunc(threshold).
// sigma is clamped to +-kMaxUnsharpSigma, amount to +-25500 and threshold to -1..510:
// beyond those every result is already saturated or unchanged.
int unsharpMask(_VexaImage* image, ChannelMask mask, double sigma, double amount, double threshold);

// table[d] = trunc(1000 * (1 - min(1, d / (2.5 k)))); length must be 256.
int surfaceBlurWeights(int* table, int length, int threshold);
// Edge-preserving smoothing whose strength follows brightness around level +- range.
// radius is clamped to 0..10, amount to 0..100; nothing to do still returns 1. Alpha kept.
int surfaceBlur(_VexaImage* image, int radius, int amount, int level, int range);
// Smoothing of the pixels whose guide alpha is 0 (and their neighbours' band). Refuses
// (0) a missing guide or one of another size.
int surfaceBlurPair(_VexaImage* image, const _VexaImage* guide, int radius, int threshold);

// Radial zoom blur of the rectangle around (cx, cy); length is clamped to 0..255 (0 counts
// as 1). outward 0 zooms inward. A 1 x 1 image is returned unchanged.
int zoomMotionBlur(_VexaImage* image, int x, int y, int width, int height, int cx, int cy, int length,
                   int outward);

// Entry points the looks call: radius from gaussKernelSize(0, sigma), then the CPU blur
// (the graphics-processor path is never on).
int gaussianBlurSigma(_VexaImage* image, ChannelMask mask, float sigma);
int gaussianBlurAuto(_VexaImage* image, ChannelMask mask, float sigma, int radius);
int multiRadiusBlurAuto(_VexaImage* image, const _VexaImage* guide, ChannelMask mask, int largestSigma);
int surfaceBlurImage(_VexaImage* image, int radius, int amount, int level, int range);

// Largest radius the direct Gaussian accepts: the selective-blur tool's strength 5 on a
// 2048-pixel photo (2048 * 5 / 320).
constexpr int kMaxMaskBlurRadius = 32;

// Direct (2r+1)^2 Gaussian over packed RGBA bytes (width * 4 per row), borders extended;
// weights scaled by 1000000. Every output alpha is 255. Bytes are left unchanged when the
// arguments are unusable (no bytes, sizes not positive, radius outside 0..kMaxMaskBlurRadius)
// or no buffer could be made. Always returns 0.
int gaussBlurMask(unsigned char* bytes, int width, int height, double sigma, int radius);

}  // namespace vexa
