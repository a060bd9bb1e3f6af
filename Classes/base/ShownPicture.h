#pragma once
// Wishes for outside pictures asked at the size they show: the picture door then decodes no
// more pixels than the view that shows it covers at the screen's scale, while the picture's
// size in points stays what it was (PictureWish::shownPixels), so layouts measured from it do
// not change. Asks for the same picture at the same size share one decode.
#include <cstdint>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/OutsidePictures.h"

namespace kit {
class View;
}

class ShownPicture {
public:
    ShownPicture() = delete;

    // The screen pixels of `points`, each side rounded up to a whole pixel; empty for a size
    // without area or not finite, which leaves the budget alone to bound the picture.
    static kit::Size pixelsOf(kit::Size points);
    // A picture shown in (or cut to) `points`: a cell's picture frame, a button's bounds.
    static kit::PictureWish wish(kit::Size points, uint64_t maxPixels = kit::kOutsidePicturePixels);
    static kit::PictureWish wish(const kit::View& view, uint64_t maxPixels = kit::kOutsidePicturePixels);
    // A picture shown at most `points` wide, as tall as its shape makes it (a feed's picture).
    static kit::PictureWish wishForWidth(double points, uint64_t maxPixels = kit::kOutsidePicturePixels);
    // A picture shown across the whole screen (the photo viewer, a campaign's page).
    static kit::PictureWish fullScreenWish(uint64_t maxPixels = kit::kOutsidePicturePixels);
};
