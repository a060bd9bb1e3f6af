#pragma once
// Blend modes: per-channel kernels and the layer, solid-colour and radial-gradient blends.
// Every blend changes the base in place, writes only the masked colour channels (bits 1,
// 2, 4; never alpha), weighs by the top's alpha where it has one, then by the opacity.
#include <cstdint>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

// Any code not listed blends as normal (the top value replaces the base value).
using BlendModeCode = int;
constexpr BlendModeCode kBlendNormal = 0;
constexpr BlendModeCode kBlendColorBurn = 8;
constexpr BlendModeCode kBlendColorDodge = 9;
constexpr BlendModeCode kBlendDarken = 20;
constexpr BlendModeCode kBlendDifference = 26;
constexpr BlendModeCode kBlendExclusion = 29;
constexpr BlendModeCode kBlendHardLight = 30;
constexpr BlendModeCode kBlendLighten = 33;
constexpr BlendModeCode kBlendLinearLight = 34;
constexpr BlendModeCode kBlendMultiply = 38;
constexpr BlendModeCode kBlendOverlay = 41;
constexpr BlendModeCode kBlendScreen = 45;
constexpr BlendModeCode kBlendSoftLight = 46;
constexpr BlendModeCode kBlendVividLight = 59;
constexpr BlendModeCode kBlendPinLight = 60;
constexpr BlendModeCode kBlendLinearDodge = 61;
constexpr BlendModeCode kBlendLinearBurn = 62;

// Kernels: (top value s, base value d) -> blended byte.
uint8_t colorBurnByte(uint8_t s, uint8_t d);
uint8_t colorDodgeByte(uint8_t s, uint8_t d);
uint8_t minByte(uint8_t s, uint8_t d);
uint8_t differenceByte(uint8_t s, uint8_t d);
uint8_t exclusionByte(uint8_t s, uint8_t d);
uint8_t hardLightByte(uint8_t s, uint8_t d);
uint8_t maxByte(uint8_t s, uint8_t d);
uint8_t linearLightByte(uint8_t s, uint8_t d);
uint8_t multiplyByte(uint8_t s, uint8_t d);
uint8_t overlayByte(uint8_t s, uint8_t d);
uint8_t screenByte(uint8_t s, uint8_t d);
uint8_t softLightByte(uint8_t s, uint8_t d);
uint8_t vividLightByte(uint8_t s, uint8_t d);
uint8_t pinLightByte(uint8_t s, uint8_t d);
uint8_t linearDodgeByte(uint8_t s, uint8_t d);
uint8_t linearBurnByte(uint8_t s, uint8_t d);
// The kernel of a mode code (normal for unknown codes).
uint8_t blendByMode(BlendModeCode mode, uint8_t s, uint8_t d);

// a when w is 0, b when w is 65536, else (b * w + a * v) >> 16; callers pass v = 65536 - w.
int blendByte16(int a, int b, int w, int v);

// Layer of the base's size over the whole base. 0 when a record is missing or not 32-bit,
// or the sizes differ. Opacity 0..255 (values outside are clamped).
int blendLayer(_VexaImage* base, const _VexaImage* layer, ChannelMask mask, BlendModeCode mode, int opacity);
int blendLayerCpu(_VexaImage* base, const _VexaImage* layer, ChannelMask mask, BlendModeCode mode, int opacity);

// A rectangle of the layer onto a rectangle of the base, pixel for pixel. 0 when a record
// is missing or not 32-bit, or the rectangles differ in size; the part of the rectangles
// that lies outside either image is left out.
int blendLayerRect(_VexaImage* base, const _VexaImage* layer, int baseX, int baseY, int baseWidth, int baseHeight,
                   int layerX, int layerY, int layerWidth, int layerHeight, ChannelMask mask, BlendModeCode mode,
                   int opacity);
int blendLayerRectCpu(_VexaImage* base, const _VexaImage* layer, int baseX, int baseY, int baseWidth, int baseHeight,
                      int layerX, int layerY, int layerWidth, int layerHeight, ChannelMask mask, BlendModeCode mode,
                      int opacity);

// An opaque solid colour (channels clamped to 0..255) onto a rectangle / the whole record.
int blendColorRect(_VexaImage* image, int red, int green, int blue, int x, int y, int width, int height,
                   ChannelMask mask, BlendModeCode mode, int opacity);
int blendColor(_VexaImage* image, int red, int green, int blue, ChannelMask mask, BlendModeCode mode, int opacity);

// A radial colour-stop gradient (its alpha weighs like a layer's) over the whole record /
// a rectangle of it. 0 when the record is missing or not 32-bit, the radius is negative
// or the stops are not valid. The centre is taken within kMaxSide of the record.
int blendRadialGradient(_VexaImage* image, int centerX, int centerY, int radius, const uint32_t* colors,
                        const float* locations, int count, ChannelMask mask, BlendModeCode mode, int opacity);
int blendRadialGradientRect(_VexaImage* image, int centerX, int centerY, int radius, const uint32_t* colors,
                            const float* locations, int count, int x, int y, int width, int height, ChannelMask mask,
                            BlendModeCode mode, int opacity);

}  // namespace vexa
