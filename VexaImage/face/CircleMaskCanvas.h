#pragma once
// The focus tool's circle mask drawn on a canvas of the whole photo: what
// ImageUtil::createCircleMask gives for any photo, which its shortcut for plain photos
// (drawing only round the ring) must match byte for byte.
#include "kit/graphics/Image.h"

namespace vexa {

kit::ImagePtr circleMaskOnCanvas(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny, int sigma,
                                 int radius);

}  // namespace vexa
