#include "Classes/base/ShownPicture.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

using namespace kit;

Size ShownPicture::pixelsOf(Size points) {
    if (!(points.width > 0 && points.height > 0) || !std::isfinite(points.width) || !std::isfinite(points.height))
        return {};
    const double scale = Screen::mainScreen().scale();
    // A hair over a whole pixel from floating-point noise is not another pixel.
    const auto side = [scale](double v) { return std::max(1.0, std::ceil(v * scale - 1e-6)); };
    return {side(points.width), side(points.height)};
}

PictureWish ShownPicture::wish(Size points, uint64_t maxPixels) {
    PictureWish wish;
    wish.maxPixels = maxPixels;
    wish.shownPixels = pixelsOf(points);
    return wish;
}

PictureWish ShownPicture::wish(const View& view, uint64_t maxPixels) { return wish(view.bounds().size, maxPixels); }

PictureWish ShownPicture::wishForWidth(double points, uint64_t maxPixels) {
    PictureWish wish;
    wish.maxPixels = maxPixels;
    // Covering a row one pixel high bounds the width alone; the height follows the shape.
    if (const Size row = pixelsOf({points, 1}); row.width > 0) wish.shownPixels = {row.width, 1};
    return wish;
}

PictureWish ShownPicture::fullScreenWish(uint64_t maxPixels) {
    return wish(Screen::mainScreen().bounds().size, maxPixels);
}
