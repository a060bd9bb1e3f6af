#pragma once
// What every look face shares: fresh drawing contexts like an image context's, gradients
// from colour words, and the conversions of overlays and masks into records.
#include <cstdint>
#include <memory>
#include <string>

#include "VexaImage/base/VexaImage.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace vexa::look {

// A picture's size in points, each side truncated; 0 x 0 for nil.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};
PixelSize pixelSizeOf(const kit::ImagePtr& image);

// A transparent width x height context whose user space has its origin at the top left,
// y down, as a fresh image context at scale 1; null for a size without pixels.
std::unique_ptr<kit::BitmapContext> beginDrawing(int width, int height);
// The picture stretched into (0, 0, width, height) of such a context.
void drawPicture(kit::BitmapContext* context, const kit::ImagePtr& image, int width, int height);

// Device-RGB stops from 0xAARRGGBB words (each component / 255). Stops the process with
// "colors != NULL" when the component buffer cannot be had, as the library always has.
kit::Gradient gradientFromWords(const uint32_t* colors, const float* locations, int count);
constexpr unsigned kExtendBothEnds =
    kit::GradientDrawing::DrawsBeforeStartLocation | kit::GradientDrawing::DrawsAfterEndLocation;

// The picture converted into a record (no pixels for nil).
ScopedImage recordOf(const kit::ImagePtr& image);
// Aspect-filled (fillSize) or stretched (ScaleSize) to size first.
ScopedImage filledRecord(const kit::ImagePtr& picture, kit::Size size);
ScopedImage stretchedRecord(const kit::ImagePtr& picture, kit::Size size);

// A bundle picture by its exact name; a missing one gives nil and is logged once per name.
kit::ImagePtr bundlePicture(const std::string& name);

}  // namespace vexa::look
