#pragma once
// The pixel library's looks: each takes a picture and returns a new one made through a
// record (vexa::withRecord); nil in gives nil out.
#include "VexaImage/base/VexaImage.h"
#include "kit/graphics/Image.h"

class ImageFilter {
public:
    ImageFilter() = delete;

    // curves, blends, colour balance, colour spaces: declared below
};
