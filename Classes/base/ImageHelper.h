#pragma once
// Everyday picture operations of the screens: the upright redraw with a size cap used
// before posting, aspect scaling with border, corners and shadow, alpha-mask drawing,
// and pictures from a URL or the bundle's resource folder.
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

class ImageHelper {
public:
    ImageHelper() = delete;

    // Redrawn upright, never enlarged: with onlyWidth only the width is capped at
    // maxResolution, else the longer side. Orientation up, scale 1; nullptr for an
    // orientation value outside the eight.
    static kit::ImagePtr scaleAndRotateImage(const kit::ImagePtr& image, double maxResolution, bool onlyWidth);
    static kit::ImagePtr scaleAndRotateImage(const kit::ImagePtr& image, double maxResolution);

    // Fetches an http(s) URL synchronously (time-out, size cap); nullptr when nothing usable
    // arrives. Blocks: never call it on the main thread.
    static kit::ImagePtr imageWithContentsOfURL(const std::string& url);
    static constexpr double kUrlTimeOutSeconds = 20;
    // Above the request default (16 MiB): a full-size photo may be larger.
    static constexpr uint64_t kUrlMaxBytes = 20ull * 1024 * 1024;

    // A file of the bundle's resource folder; plain names only (no "/" or "..").
    static kit::ImagePtr imageWithResourcesPathCompontent(const std::string& component);

    // The picture scaled so its longer side is maxSize (small pictures are enlarged), framed
    // by a border of borderSize (black without a colour), corners rounded by cornerRadius, on
    // a canvas grown by the shadow's blur on every side when shadowBlurRadius > 0.
    static kit::ImagePtr aspectScaleToMaxSize(const kit::ImagePtr& image, double maxSize, double borderSize,
                                              std::optional<kit::Color> borderColor, double cornerRadius,
                                              kit::Size shadowOffset, double shadowBlurRadius,
                                              std::optional<kit::Color> shadowColor);
    static kit::ImagePtr aspectScaleToMaxSize(const kit::ImagePtr& image, double maxSize, kit::Size shadowOffset,
                                              double blurRadius, std::optional<kit::Color> color);
    static kit::ImagePtr aspectScaleToMaxSize(const kit::ImagePtr& image, double maxSize, double cornerRadius);
    static kit::ImagePtr aspectScaleToMaxSize(const kit::ImagePtr& image, double maxSize);

    // Fitted and centred in a canvas of exactly size; the margins stay transparent.
    static kit::ImagePtr aspectScaleToSize(const kit::ImagePtr& image, kit::Size size);
    // The fitted size within maxSize x maxSize.
    static kit::Size aspectScaleSize(const kit::ImagePtr& image, double maxSize);

    // Into the current context: rect filled with the colour (or a vertical two-colour
    // gradient) where the picture is opaque.
    static void drawInRect(const kit::ImagePtr& image, const kit::Rect& rect, const kit::Color& color);
    static void drawInRect(const kit::ImagePtr& image, const kit::Rect& rect, const std::vector<kit::Color>& colors);
};
