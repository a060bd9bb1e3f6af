#pragma once
// Scaling, cropping, rounding and turning pictures for list cells, avatars and the album.
#include <string>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

// Degrees to radians in double precision, returned in single precision.
float DegreesToRadians(float degrees);

class ImageScale {
public:
    ImageScale() = delete;

    // A bundle file "name.type", read afresh (not through the named-picture cache).
    static kit::ImagePtr imageAdapterOfName(const std::string& name, const std::string& type);
    // The named bundle picture shown at half its size.
    static kit::ImagePtr properImageWithName(const std::string& name);

    // Exactly size, the picture stretched over it.
    static kit::ImagePtr scaleToSize(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr rescaleImageToSize(const kit::ImagePtr& image, kit::Size size);
    // The part inside rect (picture points, origin top-left), at rect's size.
    static kit::ImagePtr cropImageToRect(const kit::ImagePtr& image, const kit::Rect& rect);
    // The size that covers box while keeping the picture's aspect.
    static kit::Size calculateNewSizeForCroppingBox(const kit::ImagePtr& image, kit::Size box);
    // Covers size, the overflow cut evenly on both sides.
    static kit::ImagePtr cropCenterAndScaleImageToSize(const kit::ImagePtr& image, kit::Size size);

    // The same three in a fresh ARGB bitmap of exactly the pixel size asked for, from the
    // bitmap as stored (orientation label not applied).
    static kit::ImagePtr exRescaleImageToSize(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr exCropImageToRect(const kit::ImagePtr& image, const kit::Rect& rect);
    static kit::ImagePtr exCropCenterAndScaleImageToSize(const kit::ImagePtr& image, kit::Size size);

    // The largest centred square.
    static kit::ImagePtr cropCenterOfImage(const kit::ImagePtr& image);
    // The same square cut from the stored pixels as they are, at the picture's scale and
    // orientation: nothing is drawn, so a picture reduced to a few pixels keeps them.
    static kit::ImagePtr cropCenterSquarePixels(const kit::ImagePtr& image);
    // The avatar with 5-pixel rounded corners, size cut to whole pixels.
    static kit::ImagePtr createRoundedRectImage(const kit::ImagePtr& image, kit::Size size);

    // Turned clockwise (as shown) by the angle, on a canvas of the turned bounding box.
    static kit::ImagePtr rotateUIImage(const kit::ImagePtr& image, float angleDegrees);
    static kit::ImagePtr rotateImage(const kit::ImagePtr& image, float degrees);
    // The same bitmap labelled "right" at scale 1; nothing is redrawn, the angle is unused.
    static kit::ImagePtr imageRotated(const kit::ImagePtr& image, double unused);
    // 5 x 5 opaque white.
    static kit::ImagePtr whiteImage();
};
