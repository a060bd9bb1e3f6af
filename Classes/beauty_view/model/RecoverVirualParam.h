#pragma once
// Applies a selective-blur record to a picture: the pixel library's circle or band mask of the
// record's numbers (taken as they are, in pixels of that picture) drawn over the sharp picture.
// Class-wide operations only; any thread.
#include <memory>

#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"

class SeniorVirualParam;
class ToolPixels;

class RecoverVirualParam {
public:
    RecoverVirualParam() = delete;

    // "tpye" 1 the circle, 0 the band; any other type, a missing key, a missing record, no
    // result or one 5 points wide or less: the source unchanged. `pixels` nullptr: the library.
    static kit::ImagePtr recoverVirualDeal(const SeniorVirualParam* record, const kit::ImagePtr& source,
                                           const ToolPixels* pixels = nullptr);
    static kit::ImagePtr RecoverCircleVirual(const kit::ValueDict& dic, const kit::ImagePtr& source,
                                             const ToolPixels* pixels = nullptr);
    static kit::ImagePtr RecoverLineVirual(const kit::ValueDict& dic, const kit::ImagePtr& source,
                                           const ToolPixels* pixels = nullptr);
    // A new picture of the base's size: the base, then the overlay at its own size, both from
    // the top-left corner. Nil without a base; the base alone without an overlay.
    static kit::ImagePtr addImage(const kit::ImagePtr& base, const kit::ImagePtr& overlay);
};
