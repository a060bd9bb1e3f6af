#pragma once
// The pixel-library calls the editor's tool screens make for their own previews and blur
// records, behind one seam so a test can record their arguments (or hold a pass at a gate).
// The process-wide set is the library itself; a screen takes the set current when it is made
// and keeps it for its life, so its workers never look the set up again. Thread-safe.
#include <memory>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

class ToolPixels {
public:
    virtual ~ToolPixels() = default;

    virtual kit::ImagePtr fillSize(const kit::ImagePtr& image, kit::Size size) const;
    virtual kit::ImagePtr changeBrightnessContrastSaturation2(const kit::ImagePtr& image, int brightness,
                                                              int contrast, float saturation, int sharpen) const;
    virtual kit::ImagePtr whiteBalance(const kit::ImagePtr& image, float value) const;
    virtual kit::ImagePtr CreateGaussBlur(const kit::ImagePtr& image, int sigma, int radius) const;
    virtual kit::ImagePtr createCircleMask(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny,
                                           int sigma, int radius) const;
    virtual kit::ImagePtr createLinearMask(const kit::ImagePtr& image, int inner, int outer, float angle, int cenx,
                                           int ceny, int sigma, int radius) const;

    // The set screens made from now on take.
    static std::shared_ptr<const ToolPixels> current();
    // Replaces the process-wide set (nullptr: the library again); returns the one it replaced.
    static std::shared_ptr<const ToolPixels> install(std::shared_ptr<const ToolPixels> pixels);
};
